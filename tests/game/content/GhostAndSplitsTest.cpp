// The best run as a player meets it on level 1: a record keeps its path and splits; the next run races its
// translucent ghost, with the difference from it live on the driving interface, at each split and on the finish
// panel; a slower run keeps the best; the ghost can be switched off; a damaged stored run is refused and replaced.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "game/BestRun.h"
#include "game/GhostCar.h"
#include "game/RaceRecords.h"
#include "game/RunRecorder.h"
#include "game/SplitGate.h"
#include "game/SplitsView.h"
#include "platform/Collider.h"
#include "platform/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "tests/game/content/PlayerLoopFixture.h"

using namespace kb;

namespace {

class GhostAndSplits : public PlayerLoop {
protected:
    RunRecorder& recorder() { return *world->findFirst<RunRecorder>(); }
    const Text& text(const std::string& name) { return *anyObject(name).getComponent<Text>(); }
    std::optional<GhostRun> stored() { return BestRun::load(store(), "9", "C"); }
    // Level 1 with the starter car: the throttle held after `waitFrames` at the green light; the first split
    // passed `splitFrames` later and the line `finishFrames` after that.
    FinishRecorder& drive(int waitFrames, int splitFrames, int finishFrames, const std::function<void()>& during = {}) {
        startRace(kFirstLevel);
        world->run(waitFrames);
        world->input().pressKey(Key::W);
        world->run(splitFrames);
        anyObject("SplitGate0").getComponent<SplitGate>()->touchedBy("Vehicle");
        world->step();
        if (during) during();
        world->run(finishFrames);
        world->input().releaseKey(Key::W);
        object("Finish").getComponent<finishScript>()->touchedBy("Vehicle");
        FinishRecorder& rec = *object("Finish").getComponent<FinishRecorder>();
        rec.touchedBy("Vehicle");
        return rec;
    }
    // The difference a text ends with ("SPLIT 1  0:02.50  -1.00" gives -1).
    float shownDelta(const std::string& name) {
        const std::string& t = text(name).text;
        const std::size_t at = t.rfind(' ');
        return std::strtof(t.c_str() + (at == std::string::npos ? 0 : at + 1), nullptr);
    }
};

// The colour of a difference: green ahead, red behind.
bool green(const Color& c) { return c.g > 0.8f && c.r < 0.5f; }
bool red(const Color& c) { return c.r > 0.9f && c.g < 0.5f; }

TEST_F(GhostAndSplits, ARecordKeepsItsRunAndTheNextRunsRaceItsGhost) {
    store().setInt("Current_Car", 0);
    // a slow first run: a second at the green light
    ASSERT_TRUE(drive(60, 90, 90).newRecord());
    EXPECT_FALSE(shown("Ghost")) << "nothing to race on a first run";
    const std::optional<GhostRun> slow = stored();
    ASSERT_TRUE(slow.has_value());
    EXPECT_EQ(slow->carIndex, 0);
    EXPECT_EQ(slow->centiseconds, store().getInt(RaceRecords::timeKey(kFirstLevel, "C")));
    ASSERT_EQ(slow->splits.size(), 3u);
    EXPECT_NEAR(slow->splits[0], 250, 3);
    EXPECT_EQ(slow->splits[1], GhostRun::kNoSplit);
    EXPECT_NEAR(slow->duration(), slow->centiseconds / 100.0f, 0.11f) << "the path reaches the line";
    ASSERT_TRUE(stepUntil([&] { return shown("FinishSplit0"); }, 5.0f));
    EXPECT_EQ(text("FinishSplit0").text, "SPLIT 1\n" + RaceRecords::format(slow->splits[0])) << "no best to hold it to";
    EXPECT_EQ(text("FinishSplit1").text, "SPLIT 2\n--");
    EXPECT_EQ(text("FinishSplit3").text, "FINISH\n" + RaceRecords::format(slow->centiseconds));

    // a faster run: a second ahead of the ghost, live, at the split and at the finish; it becomes the best
    FinishRecorder& fast = drive(0, 90, 90, [&] {
        EXPECT_TRUE(shown("Ghost"));
        ASSERT_TRUE(shown("LiveDelta"));
        EXPECT_NEAR(shownDelta("LiveDelta_text"), -1.0f, 0.1f) << text("LiveDelta_text").text;
        EXPECT_TRUE(green(text("LiveDelta_text").color));
        ASSERT_TRUE(shown("SplitTime"));
        EXPECT_EQ(text("SplitTime_text").text.rfind("SPLIT 1  ", 0), 0u) << text("SplitTime_text").text;
        EXPECT_NEAR(shownDelta("SplitTime_text"), -1.0f, 0.02f) << text("SplitTime_text").text;
        EXPECT_TRUE(green(text("SplitTime_text").color));
    });
    EXPECT_TRUE(fast.newRecord());
    ASSERT_TRUE(stepUntil([&] { return shown("FinishSplit3"); }, 5.0f));
    EXPECT_NEAR(shownDelta("FinishSplit3"), -1.0f, 0.02f) << text("FinishSplit3").text;
    EXPECT_TRUE(green(text("FinishSplit3").color));
    const std::optional<GhostRun> best = stored();
    ASSERT_TRUE(best.has_value());
    EXPECT_NEAR(best->centiseconds, slow->centiseconds - 100, 1) << "the record replaced the best run";

    // the same drive again: the ghost is where the car is; it touches nothing and is see-through
    const std::string bestText = store().getString(BestRun::key("9", "C"));
    FinishRecorder& again = drive(0, 90, 90, [&] {
        GameObject* ghost = world->findFirst<GhostCar>()->ghost();
        ASSERT_NE(ghost, nullptr);
        EXPECT_LT((ghost->transform().position() - camera().target->transform().position()).magnitude(), 0.3f);
        EXPECT_NEAR(shownDelta("LiveDelta_text"), 0.0f, 0.05f);
        EXPECT_EQ(ghost->getComponentInChildren<Collider>(), nullptr);
        EXPECT_EQ(ghost->getComponentInChildren<RigidBody>(), nullptr);
        EXPECT_NE(ghost->tag(), "Vehicle");
        int surfaces = 0;
        std::function<void(GameObject&)> look = [&](GameObject& g) {
            if (const MeshRenderer* m = g.getComponent<MeshRenderer>()) {
                ++surfaces;
                EXPECT_LT(m->drawMaterial()->color.a, 0.6f) << g.name();
                EXPECT_FALSE(m->castShadows) << g.name();
            }
            for (Transform* c : g.transform().children()) look(c->gameObject());
        };
        look(*ghost);
        EXPECT_GT(surfaces, 4);
    });
    EXPECT_FALSE(again.newRecord());
    EXPECT_EQ(store().getString(BestRun::key("9", "C")), bestText) << "a run that is no record keeps the best";

    // slower than the best: behind, in red
    drive(30, 90, 90, [&] {
        EXPECT_NEAR(shownDelta("LiveDelta_text"), 0.5f, 0.1f);
        EXPECT_TRUE(red(text("LiveDelta_text").color));
        EXPECT_TRUE(red(text("SplitTime_text").color));
    });
    ASSERT_TRUE(stepUntil([&] { return shown("FinishSplit0"); }, 5.0f));
    EXPECT_NEAR(shownDelta("FinishSplit0"), 0.5f, 0.02f) << text("FinishSplit0").text;
    EXPECT_TRUE(red(text("FinishSplit0").color));
}

// The settings' race section switches the ghost: at once in a running level, and in the next one.
TEST_F(GhostAndSplits, TheGhostCanBeSwitchedOffInTheSettings) {
    store().setInt("Current_Car", 3);
    ASSERT_TRUE(drive(0, 30, 30).newRecord());
    startRace(kFirstLevel);
    ASSERT_TRUE(shown("Ghost"));
    tapKey(Key::Escape);
    click("Pause_settings");
    click("Tab_Settings_race");
    world->step();
    EXPECT_EQ(text("GhostSwitch_label").text, "Ghost of the best run: on");
    click("GhostSwitch");
    world->step();
    EXPECT_FALSE(shown("Ghost"));
    EXPECT_EQ(text("GhostSwitch_label").text, "Ghost of the best run: off");
    EXPECT_EQ(store().getString(BestRun::kShownKey), "0");
    tapKey(Key::Escape);
    click("Pause_resume");
    startRace(kFirstLevel);
    world->run(30);
    EXPECT_FALSE(shown("Ghost"));
    EXPECT_TRUE(shown("LiveDelta")) << "the splits stay without the ghost";
    BestRun::setGhostShown(store(), true);
    startRace(kFirstLevel);
    EXPECT_TRUE(shown("Ghost"));
}

// A stored run that does not read: one warning, the level plays without a ghost and keeps its best time; the next
// record writes a sound one over it.
TEST_F(GhostAndSplits, ADamagedBestRunIsRefusedAndTheNextRecordReplacesIt) {
    store().setInt("Current_Car", 0);
    store().setInt(RaceRecords::timeKey(kFirstLevel, "C"), 99000);
    store().setInt(RaceRecords::starsKey(kFirstLevel, "C"), 1);
    std::string damaged = GhostCodec::encode(GhostRun{0, 500, {}, {GhostPose{}, GhostPose{}}});
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    store().setString(BestRun::key("9", "C"), damaged);
    log::Capture capture;
    startRace(kFirstLevel);
    world->run(30);
    EXPECT_FALSE(shown("Ghost"));
    EXPECT_FALSE(shown("LiveDelta"));
    int warned = 0;
    for (const auto& line : capture.lines())
        if (line.level == log::Level::Warning && line.text.find("Stored \"Ghost_9_C\"") != std::string::npos) {
            ++warned;
            EXPECT_NE(line.text.find("fails its checksum; using no ghost or splits for the level"), std::string::npos)
                << line.text;
        }
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(store().getInt(RaceRecords::timeKey(kFirstLevel, "C")), 99000) << "the best time is kept";
    ASSERT_TRUE(drive(0, 30, 30).newRecord());
    EXPECT_TRUE(stored().has_value());
}

}  // namespace
