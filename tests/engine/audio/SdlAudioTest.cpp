// The SDL output on SDL's dummy driver: the mixer runs on SDL's audio thread in real time and plays nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "engine/audio/NullAudio.h"
#include "engine/audio/SdlAudio.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "tests/support/TestWorld.h"

using namespace kb;
using engine::SdlAudioOutput;

namespace {

std::shared_ptr<AudioClip> tone(int frames, int rate = 22050) {
    auto c = std::make_shared<AudioClip>();
    c->path = "tone";
    c->sampleRate = rate;
    for (int i = 0; i < frames; ++i) c->samples.push_back(0.5f * std::sin(static_cast<float>(i) * 0.1f));
    return c;
}

AudioSource& source(test::TestWorld& w, const std::string& name, std::shared_ptr<AudioClip> clip) {
    auto& s = w->createObject(name).addComponent<AudioSource>();
    s.clip = std::move(clip);
    return s;
}

SdlAudioOutput& sdlOutput(test::TestWorld& w) {
    auto* out = dynamic_cast<SdlAudioOutput*>(w->service<AudioOutput>());
    if (!out) throw std::runtime_error("the SDL output is not installed");
    return *out;
}

// Steps frames while real time passes until `done` holds; false after 5 s.
bool stepUntil(test::TestWorld& w, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        w.step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

engine::SdlAudioOptions dummy() {
    engine::SdlAudioOptions o;
    o.driver = "dummy";
    return o;
}

}  // namespace

TEST(SdlAudio, PitchChangesThePlayedLengthOnTheDevice) {
    test::TestWorld w;
    EXPECT_FALSE(engine::installSdlAudio(w.world(), dummy()));
    SdlAudioOutput& out = sdlOutput(w);
    EXPECT_EQ(out.driver(), "dummy");
    ASSERT_EQ(out.sampleRate(), 48000);

    // 0.1 s of sound at three pitches, all at once.
    auto clip = tone(2205);
    AudioSource& slow = source(w, "slow", clip);
    AudioSource& normal = source(w, "normal", clip);
    AudioSource& fast = source(w, "fast", clip);
    slow.setPitch(0.5f);
    fast.setPitch(2.0f);
    for (AudioSource* s : {&slow, &normal, &fast}) s->play();
    w.step();
    EXPECT_TRUE(out.isSounding(slow));
    ASSERT_TRUE(stepUntil(w, [&] { return out.voiceCount() == 0; }));
    EXPECT_FALSE(out.isSounding(slow));
    EXPECT_NEAR(static_cast<double>(out.framesPlayed(slow)), 9600.0, 1.0);
    EXPECT_NEAR(static_cast<double>(out.framesPlayed(normal)), 4800.0, 1.0);
    EXPECT_NEAR(static_cast<double>(out.framesPlayed(fast)), 2400.0, 1.0);
}

TEST(SdlAudio, FallsBackToTheDummyDriverWhenNoDeviceOpens) {
    log::Capture log;
    test::TestWorld w;
    engine::SdlAudioOptions o;
    o.driver = "no-such-driver";
    EXPECT_FALSE(engine::installSdlAudio(w.world(), o));
    EXPECT_EQ(sdlOutput(w).driver(), "dummy");
    bool said = false;
    for (const auto& line : log.texts()) said = said || line.find("dummy driver") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_EQ(log.errorCount(), 0);
}

// Without a sound card the sound library under SDL writes its own error lines on stderr; the game says it in one
// line of its own log instead. A device name that names no card makes ALSA fail as a machine without one does.
TEST(SdlAudio, NoSoundCardLeavesStderrToTheGamesOneLine) {
    const char* oldDev = std::getenv("AUDIODEV");
    const std::string keptDev = oldDev ? oldDev : "";
    setenv("AUDIODEV", "kb-no-such-card", 1);
    std::fflush(stderr);
    test::TempDir dir;
    const std::string errPath = (dir.path() / "stderr.txt").string();
    const int saved = dup(STDERR_FILENO);
    const int file = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    close(file);
    log::Capture log;
    bool real = true;
    {
        test::TestWorld w;
        engine::SdlAudioOptions o;
        o.driver = "alsa";
        real = engine::installSdlAudio(w.world(), o);
        engine::uninstallSdlAudio(w.world());
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    if (oldDev)
        setenv("AUDIODEV", keptDev.c_str(), 1);
    else
        unsetenv("AUDIODEV");
    std::ifstream in(errPath);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int notices = 0;
    std::string why;
    for (const auto& line : log.texts())
        if (line.find("no audio device") != std::string::npos) ++notices, why = line;
    if (why.find("ALSA") == std::string::npos) GTEST_SKIP() << "SDL has no ALSA driver here: " << why;
    EXPECT_FALSE(real);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(written, why + "\n") << "stderr holds the game's line alone";
}

// Sources that play before the device opens carry on; stop, loop and volume reach the mixer; the master volume
// survives the change of output both ways.
TEST(SdlAudio, TakesOverPlayingSourcesAndFollowsTheirSettings) {
    test::TestWorld w;
    w->service<AudioOutput>()->setMasterVolume(0.4f);
    AudioSource& engineSound = source(w, "engine", tone(2205));
    engineSound.loop = true;
    engineSound.play();
    AudioSource& oneShot = source(w, "shot", tone(2205));
    oneShot.play();
    w.step(3);  // the one-shot is 0.05 s in

    ASSERT_FALSE(engine::installSdlAudio(w.world(), dummy()));
    SdlAudioOutput& out = sdlOutput(w);
    EXPECT_FLOAT_EQ(out.masterVolume(), 0.4f);
    EXPECT_TRUE(out.isSounding(engineSound));
    EXPECT_TRUE(out.isSounding(oneShot));
    ASSERT_TRUE(stepUntil(w, [&] { return !out.isSounding(oneShot); }));
    EXPECT_NEAR(static_cast<double>(out.framesPlayed(oneShot)), 4800.0 - 0.05 * 48000.0, 48.0);  // the rest of it
    EXPECT_TRUE(out.isSounding(engineSound));

    // Fields set directly are picked up at the end of the frame: the loop ends where the clip does.
    engineSound.loop = false;
    ASSERT_TRUE(stepUntil(w, [&] { return !out.isSounding(engineSound); }));
    EXPECT_GE(out.framesPlayed(engineSound), 4800);

    engineSound.loop = true;
    engineSound.play();
    ASSERT_TRUE(stepUntil(w, [&] { return out.framesPlayed(engineSound) > 0; }));
    // Paused, the voice stays where it is.
    out.setPaused(true);
    w.step();
    const long long held = out.framesPlayed(engineSound);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    w.step();
    EXPECT_EQ(out.framesPlayed(engineSound), held);
    out.setPaused(false);
    ASSERT_TRUE(stepUntil(w, [&] { return out.framesPlayed(engineSound) > held; }));
    EXPECT_TRUE(out.isSounding(engineSound));
    engineSound.stop();
    EXPECT_FALSE(out.isSounding(engineSound));
    ASSERT_TRUE(stepUntil(w, [&] { return out.voiceCount() == 0; }));

    // Installing again keeps the output.
    const size_t systems = w->systems().size();
    EXPECT_FALSE(engine::installSdlAudio(w.world(), dummy()));
    EXPECT_EQ(&sdlOutput(w), &out);
    EXPECT_EQ(w->systems().size(), systems);

    out.setMasterVolume(0.7f);
    engine::uninstallSdlAudio(w.world());
    ASSERT_NE(dynamic_cast<NullAudioOutput*>(w->service<AudioOutput>()), nullptr);
    EXPECT_FLOAT_EQ(w->service<AudioOutput>()->masterVolume(), 0.7f);
}

// A source destroyed while it plays loses its voice; so does a restarted one (the new play takes over). A world
// that ends with sounds playing closes the device first.
TEST(SdlAudio, VoicesEndWithTheirSources) {
    test::TestWorld w;
    engine::installSdlAudio(w.world(), dummy());
    SdlAudioOutput& out = sdlOutput(w);
    AudioSource& a = source(w, "a", tone(22050));
    a.loop = true;
    a.play();
    a.play();  // from the start again: one voice sounds, the old one fades out
    EXPECT_EQ(out.voiceCount(), 2);
    ASSERT_TRUE(stepUntil(w, [&] { return out.voiceCount() == 1; }));
    EXPECT_TRUE(out.isSounding(a));
    w->destroy(a.gameObject());
    ASSERT_TRUE(stepUntil(w, [&] { return out.voiceCount() == 0; }));

    for (int i = 0; i < 5; ++i) {
        AudioSource& s = source(w, "s" + std::to_string(i), tone(22050));
        s.loop = true;
        s.play();
    }
    w.step();
    EXPECT_EQ(out.voiceCount(), 5);
}

TEST(SdlAudio, MoreSoundsThanVoicesWarnsOnce) {
    log::Capture log;
    test::TestWorld w;
    engine::installSdlAudio(w.world(), dummy());
    SdlAudioOutput& out = sdlOutput(w);
    auto clip = tone(22050);
    for (int i = 0; i < engine::audio::kMaxVoices + 3; ++i) source(w, "s" + std::to_string(i), clip).play();
    EXPECT_EQ(out.voiceCount(), engine::audio::kMaxVoices);
    EXPECT_EQ(log.count("more than 64 sounds at once; tone is not played"), 1);
}
