/*
 * Plays a generated WAV clip through an AudioSource in a headless world and follows its clock. The
 * world advances in fixed frames of 0.1 s, so each playback time can be worked out from the number
 * of steps and the pitch. A second test checks that a broken sound file is reported by name while
 * the world loads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/audio/NullAudio.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/World.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {
// A mono 16-bit WAV file of `samples` samples at 1000 Hz.
std::string wav(int samples) {
    // Copies the number's bytes as they lie in memory, which on a little-endian machine is the
    // order WAV files use.
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    std::string data(static_cast<size_t>(samples) * 2, '\0');
    // PCM, one channel, 1000 samples and so 2000 bytes a second, 2 bytes per frame, 16 bits per
    // sample.
    std::string fmt = u16(1) + u16(1) + u32(1000) + u32(2000) + u16(2) + u16(16);
    std::string body =
        "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" + u32(static_cast<std::uint32_t>(data.size())) + data;
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}
}  // namespace

TEST(AudioSource, PlaysFromTheStartAtItsPitchUntilTheClipEnds) {
    test::TempDir dir;
    dir.write("sounds/beep.wav", wav(500));  // half a second
    test::TestWorld w(dir.path());
    w->setFixedFrameTime(0.1f);
    ASSERT_NE(w->service<AudioOutput>(), nullptr);  // headless worlds get the null output
    // The cast to a reference throws if the world has some other output, so the test cannot go on
    // with the wrong one.
    auto& out = dynamic_cast<NullAudioOutput&>(*w->service<AudioOutput>());
    w.load(R"({"objects": [{"id": "s", "name": "s", "components": [
        {"type": "AudioSource", "clip": {"asset": "sounds/beep.wav"}}]}]})");
    AudioSource& s = w.component<AudioSource>("s");
    ASSERT_TRUE(s.clip);
    EXPECT_FLOAT_EQ(s.clip->length(), 0.5f);
    s.play();
    w.step(3);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.playbackTime(), 0.3f, 1e-4f);
    s.play();  // again from the start
    EXPECT_NEAR(s.playbackTime(), 0.0f, 1e-6f);
    s.setPitch(2.0f);
    w.step(2);
    // Two steps of 0.1 s at pitch 2 move the clock by 0.4 s. One more would reach 0.6 s, past the
    // clip's 0.5 s, and the sound ends.
    EXPECT_NEAR(s.playbackTime(), 0.4f, 1e-4f);
    w.step(1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 2);
    EXPECT_EQ(out.plays(), 2);
    // A pitch that is not a number holds the sound where it is instead of spoiling its clock.
    s.play();
    w.step(1);
    s.setPitch(std::nanf(""));
    w.step(5);
    EXPECT_TRUE(s.isPlaying());
    // The pitch was still 2 for the one step before it became NaN, hence 0.2; the five steps after
    // that add nothing.
    EXPECT_NEAR(s.playbackTime(), 0.2f, 1e-4f);
}

TEST(AudioSource, BadSoundFileNamesTheFile) {
    test::TempDir dir;
    dir.write("sounds/bad.wav", "RIFF....WAVEjunk");
    test::TestWorld w(dir.path());
    try {
        w.load(R"({"objects": [{"id": "s", "name": "s", "components": [
            {"type": "AudioSource", "clip": {"asset": "sounds/bad.wav"}}]}]})");
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("bad.wav"), std::string::npos) << e.what();
    }
}
