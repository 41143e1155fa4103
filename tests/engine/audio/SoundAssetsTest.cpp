// The synthesised sounds in assets/sounds (written by tools/content-audio) load and are fit to play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {
const std::filesystem::path kSounds = std::filesystem::path(KB_ASSET_DIR) / "sounds";

struct Sound {
    const char* name;
    float minSeconds, maxSeconds;
    bool loops;
} const kSoundList[] = {
    {"engine_loop", 0.1f, 2.0f, true}, {"coin", 0.05f, 1.0f, false},  {"finish", 0.5f, 4.0f, false},
    {"crash", 0.2f, 2.0f, false},      {"click", 0.01f, 0.2f, false},
};
}  // namespace

TEST(SoundAssets, EachIsShortMonoPcmThatStartsAndEndsCleanly) {
    test::TestWorld w(KB_ASSET_DIR);
    std::uintmax_t total = 0;
    for (const Sound& s : kSoundList) {
        SCOPED_TRACE(s.name);
        const auto file = kSounds / (std::string(s.name) + ".wav");
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        total += std::filesystem::file_size(file);
        // 16-bit integer samples (format 1): the loader takes other kinds too.
        std::ifstream in(file, std::ios::binary);
        char header[36];
        in.read(header, sizeof header);
        std::uint16_t format = 0, bits = 0;
        std::memcpy(&format, header + 20, 2);
        std::memcpy(&bits, header + 34, 2);
        EXPECT_EQ(format, 1);
        EXPECT_EQ(bits, 16);

        auto clip = w->assets().load<AudioClip>("sounds/" + std::string(s.name) + ".wav");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->sampleRate, 22050);
        EXPECT_EQ(clip->channels, 1);
        EXPECT_GE(clip->length(), s.minSeconds);
        EXPECT_LE(clip->length(), s.maxSeconds);
        const auto& x = clip->samples;
        float peak = 0.0f;
        double mean = 0.0;
        double meanStep = 0.0;
        for (size_t i = 0; i < x.size(); ++i) {
            peak = std::max(peak, std::abs(x[i]));
            mean += x[i];
            if (i > 0) meanStep += std::abs(x[i] - x[i - 1]);
        }
        mean /= static_cast<double>(x.size());
        meanStep /= static_cast<double>(x.size() - 1);
        EXPECT_GT(peak, 0.3f);            // audible
        EXPECT_LT(peak, 0.95f);           // headroom for several at once
        EXPECT_LT(std::abs(mean), 0.01);  // no offset to click when it starts or stops
        if (s.loops) {
            // The end runs into the start like neighbouring samples do (a loop cut anywhere else jumps ten times
            // as far).
            EXPECT_LE(std::abs(x.front() - x.back()), 3.0 * meanStep);
        } else {
            EXPECT_LT(std::abs(x.front()), 0.01f);
            EXPECT_LT(std::abs(x.back()), 0.01f);
        }
    }
    EXPECT_LT(total, 200u * 1024u);
}
