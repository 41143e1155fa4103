// The best run as the store keeps it: a recorded run's text and back (to the centimetre), its bounds, every way a
// stored text can be damaged (refused with one warning, the rest of the store untouched), the pose between two
// samples, and where the best run was when the car is at a place.
#include <gtest/gtest.h>

#include <cmath>

#include "game/BestRun.h"
#include "game/GhostRun.h"
#include "platform/Base64.h"
#include "platform/Log.h"
#include "platform/MemoryPreferenceStore.h"

using namespace kb;

namespace {

// A drive along z at 20 m/s turning slowly, with a reset that takes it back 400 m (too far for a difference).
GhostRun sampleRun(int poses = 300) {
    GhostRun run;
    run.carIndex = 7;
    run.centiseconds = (poses - 1) * 10;
    run.splits = {run.centiseconds / 4, GhostRun::kNoSplit, run.centiseconds * 3 / 4};
    for (int i = 0; i < poses; ++i) {
        const float t = static_cast<float>(i) * GhostRun::kInterval;
        const float z = i > 200 ? 20.0f * t - 400.0f : 20.0f * t;
        run.poses.push_back({Vector3(3.0f * std::sin(t), 1.25f + 0.01f * t, z), Quaternion::euler(0, 10.0f * t, 0)});
    }
    return run;
}

TEST(BestRun, ARunComesBackFromItsTextToTheCentimetre) {
    const GhostRun run = sampleRun();
    const std::string text = GhostCodec::encode(run);
    std::string problem;
    const auto back = GhostCodec::decode(text, problem);
    ASSERT_TRUE(back.has_value()) << problem;
    EXPECT_EQ(back->carIndex, 7);
    EXPECT_EQ(back->centiseconds, run.centiseconds);
    EXPECT_EQ(back->splits, run.splits);
    ASSERT_EQ(back->poses.size(), run.poses.size());
    for (std::size_t i = 0; i < run.poses.size(); ++i) {
        EXPECT_LE((back->poses[i].position - run.poses[i].position).magnitude(), 0.009f) << i;
        EXPECT_LT(Quaternion::angle(back->poses[i].rotation, run.poses[i].rotation), 0.05f) << i;
    }
    // compact: about 14 bytes a pose before base64
    EXPECT_LT(text.size(), run.poses.size() * 20);
}

TEST(BestRun, TheLongestRunStaysWithinItsBoundAndALongerOneIsNotWritten) {
    GhostRun longest = sampleRun(GhostRun::kMaxPoses);
    longest.splits.assign(GhostRun::kMaxSplits, 100);
    for (std::size_t i = 1; i < longest.poses.size(); i += 2) longest.poses[i].position.x += 500.0f;  // all jumps
    const std::string text = GhostCodec::encode(longest);
    EXPECT_LE(text.size(), GhostCodec::kMaxTextBytes);
    std::string problem;
    EXPECT_TRUE(GhostCodec::decode(text, problem).has_value()) << problem;

    GhostRun tooLong = sampleRun(GhostRun::kMaxPoses + 1);
    EXPECT_THROW(GhostCodec::encode(tooLong), std::invalid_argument);
    GhostRun lost = sampleRun(10);
    lost.poses[3].position.y = std::nanf("");
    EXPECT_THROW(GhostCodec::encode(lost), std::invalid_argument);
}

// What a damaged text gives: nothing, and the reason.
TEST(BestRun, ADamagedTextIsRefusedWithItsReason) {
    const std::string good = GhostCodec::encode(sampleRun(40));
    std::vector<std::uint8_t> bytes = *base64Decode(good);
    auto withBytes = [](std::vector<std::uint8_t> b) { return base64Encode(b); };
    std::vector<std::uint8_t> flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x10;
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 9);
    std::vector<std::uint8_t> other = bytes;
    other[0] = 'X';
    // damage the checksum does not see (it was worked out again): the reader's own checks
    auto resealed = [](std::vector<std::uint8_t> b) {
        std::uint32_t h = 2166136261u;
        for (std::size_t i = 0; i + 4 < b.size(); ++i) h = (h ^ b[i]) * 16777619u;
        for (int j = 0; j < 4; ++j) b[b.size() - 4 + j] = static_cast<std::uint8_t>(h >> (8 * j));
        return base64Encode(b);
    };
    std::vector<std::uint8_t> far = bytes;  // the first pose's x (after 3 splits) a world away
    for (int j = 0; j < 4; ++j) far[29 + j] = j == 3 ? 0x7f : 0xff;
    std::vector<std::uint8_t> noTime = bytes;
    for (int j = 0; j < 4; ++j) noTime[6 + j] = 0;
    std::vector<std::uint8_t> longer = bytes;
    longer.insert(longer.end() - 4, 7);
    struct Case {
        std::string text, problem;
    };
    for (const Case& c :
         {Case{"not a run at all", "is not base64"}, Case{withBytes(other), "is not a recorded run"},
          Case{withBytes(flipped), "fails its checksum"}, Case{withBytes(cut), "fails its checksum"},
          Case{"QUJD", "is not a recorded run"}, Case{std::string(GhostCodec::kMaxTextBytes + 4, 'A'), "over the"},
          Case{resealed(far), "has a pose out of shape"}, Case{resealed(noTime), "has no finish time"},
          Case{resealed(longer), "goes on past its end"}}) {
        std::string problem;
        EXPECT_FALSE(GhostCodec::decode(c.text, problem).has_value()) << c.problem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

TEST(BestRun, AStoredRunThatDoesNotReadIsRefusedOnceAndNothingElseIsLost) {
    MemoryPreferenceStore store;
    BestRun::keep(store, "9", "C", sampleRun(50));
    store.setString(BestRun::key("10", "C"), "Z2hvc3Q=");  // base64, but of no run
    store.setInt("Best_Time_10_C", 4321);
    log::Capture capture;
    EXPECT_TRUE(BestRun::load(store, "9", "C").has_value());
    EXPECT_FALSE(BestRun::load(store, "10", "C").has_value());
    EXPECT_FALSE(BestRun::load(store, "10", "C").has_value());
    EXPECT_FALSE(BestRun::load(store, "11", "C").has_value()) << "never written: no run, no warning";
    int warnings = 0;
    for (const auto& line : capture.lines())
        if (line.level == log::Level::Warning) {
            ++warnings;
            EXPECT_NE(line.text.find("Stored \"Ghost_10_C\" = \"Z2hvc3Q=\" is not a recorded run"), std::string::npos)
                << line.text;
        }
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(store.getString(BestRun::key("10", "C")), "Z2hvc3Q=") << "the stored text is left as it is";
    EXPECT_EQ(store.getInt("Best_Time_10_C"), 4321);
    BestRun::keep(store, "10", "C", sampleRun(20));  // the next record writes over it
    EXPECT_TRUE(BestRun::load(store, "10", "C").has_value());
    BestRun::erase(store, 9, 10);
    EXPECT_FALSE(BestRun::load(store, "9", "C").has_value());
    EXPECT_EQ(store.getInt("Best_Time_10_C"), 4321) << "the best times are RaceRecords' to forget";
}

TEST(BestRun, TheGhostIsShownUnlessThePlayerSwitchedItOff) {
    MemoryPreferenceStore store;
    EXPECT_TRUE(BestRun::ghostShown(store));
    BestRun::setGhostShown(store, false);
    EXPECT_FALSE(BestRun::ghostShown(store));
    store.setString(BestRun::kShownKey, "maybe");
    log::Capture capture;
    EXPECT_TRUE(BestRun::ghostShown(store));
    EXPECT_EQ(capture.count("Stored \"Ghost_Shown\" = \"maybe\" is neither 1 nor 0; using the ghost shown"), 1);
}

TEST(BestRun, APoseBetweenSamplesAndTheTimeNearestToAPlace) {
    GhostRun run;
    for (int i = 0; i < 5; ++i) run.poses.push_back({Vector3(0, 0, 10.0f * i), Quaternion::euler(0, 20.0f * i, 0)});
    const GhostPose mid = run.poseAt(0.125f);
    EXPECT_NEAR(mid.position.z, 12.5f, 1e-4f);
    EXPECT_NEAR(mid.rotation.eulerAngles().y, 25.0f, 0.01f);
    EXPECT_EQ(run.poseAt(-1.0f).position, run.poses.front().position);
    EXPECT_EQ(run.poseAt(9.0f).position, run.poses.back().position);

    // a road that comes back past its start (a loop): the later pass is found only once the car got there
    GhostRun loop;
    for (int i = 0; i <= 100; ++i) {
        const float a = 6.2832f * static_cast<float>(i) / 80.0f;  // a circle and a quarter more
        loop.poses.push_back({Vector3(50.0f * std::sin(a), 0, 50.0f - 50.0f * std::cos(a)), Quaternion::identity()});
    }
    int cursor = 0;
    EXPECT_NEAR(loop.secondsNear(Vector3(0, 0, 0.5f), cursor), 0.0f, 0.051f) << "at the start, not a lap on";
    for (int i = 0; i <= 84; i += 4) loop.secondsNear(loop.poses[static_cast<std::size_t>(i)].position, cursor);
    EXPECT_NEAR(loop.secondsNear(loop.poses[84].position, cursor), 8.4f, 0.051f) << "the second pass, at the end";
    // between two poses: along the path
    int c2 = 10;
    const Vector3 between = Vector3::lerp(loop.poses[10].position, loop.poses[11].position, 0.5f);
    EXPECT_NEAR(loop.secondsNear(between, c2), 1.05f, 0.01f);
}

}  // namespace
