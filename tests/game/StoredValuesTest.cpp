// Damaged values in the player's store, as the game reads them: each reader warns once naming the key and
// the value, and goes on with the default; the stored value is left alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/prefs/SqlitePreferenceStore.h"
#include "game/InputBindings.h"
#include "game/RaceRecords.h"
#include "game/SoundLevels.h"
#include "platform/Log.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/render/GraphicsSettings.h"
#include "progress/ProgressKeys.h"
#include "tests/support/TestWorld.h"

namespace kb::test {
namespace {

// One row of the table: what to put in the store, the warning expected for it, and how to read it
// back through the game's own code.
struct Damaged {
    const char* key;
    std::string value;  // written as a text, or as an integer when it is one and `asInt`
    bool asInt;
    const char* warning;
    // Reads the key as the game does; true when it got the default.
    std::function<bool(World&, PreferenceStore&)> readsDefault;
};

// Volumes are stored as 0 to 100 and read as a fraction, so the default of 100 comes back as
// exactly 1.0.
bool fullVolume(World& w, SoundChannel c) { return SoundLevels::stored(w, c) == 1.0f; }

// Total_Coin has two rows because text that is no number and a negative number bring different
// warnings, though both read as 0.
const Damaged kCases[] = {
    {"Total_Coin", "lots", false, "Stored \"Total_Coin\" = \"lots\" is not a whole number; using 0",
     [](World&, PreferenceStore& s) { return ProgressKeys::coins(s) == 0; }},
    {"Total_Coin", "-75", true, "Stored \"Total_Coin\" = \"-75\" is negative; using 0",
     [](World&, PreferenceStore& s) { return ProgressKeys::coins(s) == 0; }},
    {"Current_Level_number", "-3", true, "Stored \"Current_Level_number\" = \"-3\" is negative; using 0",
     [](World&, PreferenceStore& s) { return ProgressKeys::levelNumber(s) == 0; }},
    {"Current_Car", "12", true, "Stored \"Current_Car\" = \"12\" is outside the garage's list of 10; using entry 0",
     [](World&, PreferenceStore& s) {
         // The caller passes the raw value and the length of the list. For a length of 10 the
         // valid indexes are 0 to 9, so 12 falls back to entry 0.
         return ProgressKeys::validIndex(s.getInt("Current_Car"), 10, "Current_Car", "garage") == 0;
     }},
    {"Music_Volume", "-20", false, "Stored \"Music_Volume\" = \"-20\" is outside 0 to 100; using 100",
     [](World& w, PreferenceStore&) { return fullVolume(w, SoundChannel::Music); }},
    {"Effects_Volume", "250", false, "Stored \"Effects_Volume\" = \"250\" is outside 0 to 100; using 100",
     [](World& w, PreferenceStore&) { return fullVolume(w, SoundChannel::Effects); }},
    {"Sound_Volume", "loud", false, "Stored \"Sound_Volume\" = \"loud\" is no volume; using 100",
     [](World& w, PreferenceStore&) { return fullVolume(w, SoundChannel::Master); }},
    {"Graphics_Render_Scale", "7", false,
     "Stored \"Graphics_Render_Scale\" = \"7\" is outside 0.5 to 1; using the preset's render scale",
     [](World&, PreferenceStore& s) {
         // Both stores get the same preset, so the damaged scale is the one difference between
         // them. Equal results then mean that the scale came from the preset.
         s.setString(GraphicsSettings::kPresetKey, "Medium");
         MemoryPreferenceStore plain;
         plain.setString(GraphicsSettings::kPresetKey, "Medium");
         return GraphicsSettings(&s).renderScale() == GraphicsSettings(&plain).renderScale();
     }},
    {"Graphics_Frame_Budget", "5", false,
     "Stored \"Graphics_Frame_Budget\" = \"5\" is neither 16.7 nor 33.3; using 16.7 ms",
     [](World&, PreferenceStore& s) { return GraphicsSettings(&s).frameBudgetMs() == GraphicsSettings::kBudget60; }},
    {"Best_Time_9_A", "abc", false, "Stored \"Best_Time_9_A\" = \"abc\" is not a whole number; using 0",
     [](World&, PreferenceStore& s) {
         // The stars are valid, so the missing record can be blamed on the unreadable time alone.
         s.setInt("Stars_9_A", 2);
         return !RaceRecords::best(s, 9, "A");
     }},
    {"Stars_10_A", "9", true, "Stored \"Stars_10_A\" = \"9\" is not 1 to 3 stars; using no record for the level",
     [](World&, PreferenceStore& s) {
         // The reverse of the row above it: the time is valid and the star count is out of range,
         // and the record as a whole is still refused.
         s.setInt("Best_Time_10_A", 3000);
         return !RaceRecords::best(s, 10, "A");
     }},
    {"Bind_Key_Boost", "Hyper", false, "Stored \"Bind_Key_Boost\" = \"Hyper\" names no key; using LeftShift",
     [](World&, PreferenceStore& s) {
         // Compares with the default table and not with a key written out here, so the reader and
         // the table have to agree.
         return InputBindings::load(s).key(PlayerAction::Boost) == InputBindings::defaults(PlayerAction::Boost).key;
     }},
};

// Each row gets a new database, world and log capture, so one row's damage and warnings cannot be
// counted in another.
TEST(StoredValues, EachDamagedValueWarnsOnceAndReadsAsTheDefault) {
    for (const Damaged& c : kCases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        // Declared first and so destroyed last, which keeps the directory in place until the world
        // and the store that use the database in it are gone.
        TempDir dir;
        auto store = std::shared_ptr<PreferenceStore>(engine::SqlitePreferenceStore::open(dir / "progress.sqlite"));
        if (c.asInt)
            store->setInt(c.key, std::stoi(c.value));
        else
            store->setString(c.key, c.value);
        TestWorld w;
        w->setService<PreferenceStore>(store);
        // Starts after the damaged value is written, so what it counts comes from reading.
        log::Capture capture;
        // Three reads against one expected warning: the later reads must stay quiet and still
        // return the default.
        for (int read = 0; read < 3; ++read) EXPECT_TRUE(c.readsDefault(w.world(), *store));
        EXPECT_EQ(capture.count(c.warning), 1) << (capture.texts().empty() ? "no warning" : capture.texts().front());
        // Reads the value back in the type it was written in, to show that falling back to the
        // default did not overwrite it.
        if (c.asInt)
            EXPECT_EQ(store->getInt(c.key), std::stoi(c.value)) << "left as it was";
        else
            EXPECT_EQ(store->getString(c.key), c.value) << "left as it was";
    }
}

}  // namespace
}  // namespace kb::test
