/*
 * Turns runs into text and back through GhostCodec and keeps one text per level and class in the
 * preference store. Empty text stands for no run, and both load and erase depend on that.
 */
#include "game/BestRun.h"

#include "game/RaceRecords.h"
#include "platform/PreferenceStore.h"
#include "platform/StoredValues.h"

std::string BestRun::key(const std::string& level, const std::string& carClass) {
    return "Ghost_" + level + "_" + carClass;
}

std::optional<GhostRun> BestRun::load(kb::PreferenceStore& store, const std::string& level,
                                      const std::string& carClass) {
    const std::string k = key(level, carClass);
    const std::string text = store.getString(k);
    if (text.empty()) return std::nullopt;
    std::string problem;
    std::optional<GhostRun> run = GhostCodec::decode(text, problem);
    // Only text that is present but does not decode warns; a level without a run returns quietly
    // above.
    if (!run) kb::stored::warnOnce(k, text, problem, "no ghost or splits for the level");
    return run;
}

void BestRun::keep(kb::PreferenceStore& store, const std::string& level, const std::string& carClass,
                   const GhostRun& run) {
    store.setString(key(level, carClass), GhostCodec::encode(run));
}

void BestRun::erase(kb::PreferenceStore& store, int first, int last) {
    // Both ends count: 3 to 4 checks six keys, three classes for each level. Keys that already
    // read as empty are not written.
    for (int i = first; i <= last; ++i)
        for (const char* c : {"A", "B", "C"})
            if (!store.getString(key(RaceRecords::levelName(i), c)).empty())
                store.setString(key(RaceRecords::levelName(i), c), "");
}

bool BestRun::ghostShown(kb::PreferenceStore& store) {
    const std::string v = store.getString(kShownKey);
    if (v.empty() || v == "1") return true;
    if (v == "0") return false;
    // An unknown value warns and falls back to the same answer as an unset one.
    kb::stored::warnOnce(kShownKey, v, "is neither 1 nor 0", "the ghost shown");
    return true;
}

void BestRun::setGhostShown(kb::PreferenceStore& store, bool shown) { store.setString(kShownKey, shown ? "1" : "0"); }
