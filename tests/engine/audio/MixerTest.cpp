/*
 * Checks the mixing arithmetic without a sound device. The first tests call mixVoice on a single
 * Voice, which carries its own position from call to call, so consecutive calls continue the same
 * sound. The later ones send MixCommands to a Mixer and render, which brings in slots, play ids,
 * the master volume and the fade after a stop. Clips are either constant, where the output shows
 * the gain, or a ramp, where it shows the position being read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/audio/Mixer.h"

using namespace kb;
using namespace kb::engine::audio;

namespace {

// Samples are stored frame by frame with the channels of a frame side by side. The generator is a
// plain function pointer, so only lambdas without captures fit.
AudioClip makeClip(int rate, int channels, int frames, float (*sample)(int frame, int channel)) {
    AudioClip c;
    c.sampleRate = rate;
    c.channels = channels;
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch) c.samples.push_back(sample(i, ch));
    return c;
}
// A level other than zero lets the tests tell a playing clip from silence.
AudioClip constant(int rate, int frames, float value = 0.5f) {
    AudioClip c;
    c.sampleRate = rate;
    c.samples.assign(static_cast<size_t>(frames), value);
    return c;
}
// Sample i is i / 1000 (a ramp shows where the mixer reads).
AudioClip ramp(int rate, int frames) {
    return makeClip(rate, 1, frames, [](int i, int) { return static_cast<float>(i) / 1000.0f; });
}

// Mixes a voice in blocks of `block` frames until it ends; returns its output (mono) frame by frame.
std::vector<float> playToEnd(Voice v, int rate, int block, long long* frames = nullptr, int limit = 1 << 20) {
    // The voice is a copy, so the caller's own does not move; the number of frames it played goes
    // back through the pointer.
    std::vector<float> out;
    bool playing = true;
    // The limit ends the loop for a voice that would never finish, such as a looping one. It is
    // checked between blocks, so the output can run over it by less than one block.
    while (playing && static_cast<int>(out.size()) < limit) {
        std::vector<float> buf(static_cast<size_t>(block), 0.0f);
        playing = mixVoice(v, buf.data(), block, 1, rate, 1.0f);
        out.insert(out.end(), buf.begin(), buf.end());
    }
    // The output is a whole number of blocks, and its tail may be silence. Only framesPlayed tells
    // where the sound stopped.
    if (frames) *frames = v.framesPlayed;
    return out;
}

}  // namespace

// The played length of a clip is its length in output frames divided by the pitch, whatever the block size.
TEST(Mixer, PitchScalesThePlayedLength) {
    struct Case {
        int clipRate, outRate, clipFrames;
        float pitch;
        long long expected;
    } cases[] = {
        {1000, 1000, 1000, 1.0f, 1000},   {1000, 1000, 1000, 2.0f, 500},    {1000, 1000, 1000, 0.5f, 2000},
        {1000, 1000, 1000, 4.0f, 250},    {1000, 1000, 1000, 0.25f, 4000},  {1000, 1000, 999, 2.0f, 500},
        {22050, 48000, 2205, 1.0f, 4800}, {22050, 48000, 2205, 2.0f, 2400}, {22050, 48000, 2205, 0.5f, 9600},
    };
    for (const Case& c : cases) {
        // 97 divides none of the expected lengths, so with it each clip ends in the middle of a
        // block. 4096 takes the shorter clips in a single call.
        for (int block : {1, 97, 4096}) {
            SCOPED_TRACE(testing::Message() << c.clipFrames << " frames at " << c.clipRate << " Hz into " << c.outRate
                                            << " Hz, pitch " << c.pitch << ", blocks of " << block);
            AudioClip clip = constant(c.clipRate, c.clipFrames);
            Voice v;
            v.clip = &clip;
            v.pitch = c.pitch;
            long long frames = 0;
            std::vector<float> out = playToEnd(v, c.outRate, block, &frames);
            // 2205 frames at 22050 Hz last 0.1 s, which is 4800 frames at 48000 Hz and 2400 at
            // pitch 2. The tolerance of one frame is for lengths that do not come out even, such
            // as 999 / 2 = 499.5.
            EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(c.expected), 1.0);
            // Sound in exactly those frames, silence after them.
            for (long long i = 0; i < static_cast<long long>(out.size()); ++i) {
                if (i < frames)
                    ASSERT_GT(out[static_cast<size_t>(i)], 0.0f) << "frame " << i;
                else
                    ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f) << "frame " << i;
            }
        }
    }
}

// Pitch reads the clip faster or slower, interpolating between its samples.
TEST(Mixer, PitchResamplesTheClip) {
    AudioClip clip = ramp(1000, 100);
    for (float pitch : {0.5f, 1.0f, 2.0f, 0.3f}) {
        SCOPED_TRACE(pitch);
        Voice v;
        v.clip = &clip;
        v.pitch = pitch;
        std::vector<float> out = playToEnd(v, 1000, 64);
        // Output frame k reads clip position k * pitch: at pitch 0.3, frame 5 reads position 1.5,
        // halfway between 0.001 and 0.002. The check stops before position 99, the last sample,
        // because beyond it there is no next one to interpolate with.
        for (int k = 0; k * pitch < 99.0f; ++k)
            ASSERT_NEAR(out[static_cast<size_t>(k)], k * pitch / 1000.0f, 1e-5f) << k;
    }
}

TEST(Mixer, LoopWrapsAroundTheClip) {
    AudioClip clip = ramp(1000, 100);
    Voice v;
    v.clip = &clip;
    v.loop = true;
    v.pitch = 3.0f;  // does not divide the length: every pass reads other samples
    std::vector<float> out(400, 0.0f);
    // Two calls on one voice: the second must go on where the first stopped. Both return true
    // because a looping voice does not end by itself.
    ASSERT_TRUE(mixVoice(v, out.data(), 200, 1, 1000, 1.0f));
    ASSERT_TRUE(mixVoice(v, out.data() + 200, 200, 1, 1000, 1.0f));
    for (int k = 0; k < 400; ++k) ASSERT_NEAR(out[static_cast<size_t>(k)], ((3 * k) % 100) / 1000.0f, 1e-5f) << k;
    // Counts frames of output, not of the clip, through which the voice has passed twelve times
    // (400 * 3 / 100).
    EXPECT_EQ(v.framesPlayed, 400);

    // Between the last frame and the first the loop interpolates across the seam.
    Voice half;
    half.clip = &clip;
    half.loop = true;
    half.position = 99.5;
    float seam = 0.0f;
    mixVoice(half, &seam, 1, 1, 1000, 1.0f);
    // Position 99.5 lies halfway between the last sample, 0.099, and the first, 0, which gives
    // 0.0495.
    EXPECT_NEAR(seam, (0.099f + 0.0f) / 2.0f, 1e-6f);
    // A clip that does not loop fades to silence there instead.
    Voice once = half;
    once.loop = false;
    // Mixing has moved the voice this one was copied from, so the position is set again.
    once.position = 99.5;
    float end = 0.0f;
    mixVoice(once, &end, 1, 1, 1000, 1.0f);
    EXPECT_NEAR(end, 0.099f / 2.0f, 1e-6f);
}

TEST(Mixer, VolumeAndMasterScaleTheSamples) {
    struct Case {
        float volume, master, expected;
    } cases[] = {{1.0f, 1.0f, 0.5f},
                 {0.5f, 1.0f, 0.25f},
                 {0.5f, 0.5f, 0.125f},
                 {0.0f, 1.0f, 0.0f},
                 {2.0f, 1.0f, 0.5f},  // volumes stop at 1
                 {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f},
                 {1.0f, std::numeric_limits<float>::infinity(), 0.0f}};
    AudioClip clip = constant(1000, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << ", master " << c.master);
        Mixer m;
        MixCommand master;
        master.kind = MixCommand::Kind::Master;
        master.volume = c.master;
        m.apply(master);
        MixCommand play;
        // The kind is left at its default, which starts a voice; the master level and the stop
        // need theirs set.
        play.slot = 3;
        play.id = 1;
        play.clip = &clip;
        play.volume = c.volume;
        m.apply(play);
        // No expected value is -7, so a sample that render skipped would show. The clip is mono
        // and the output stereo, so the loop below also checks that both channels get the same
        // sound.
        std::vector<float> out(2 * 10, -7.0f);  // render overwrites
        m.render(out.data(), 10, 2, 1000);
        for (float s : out) ASSERT_FLOAT_EQ(s, c.expected);
    }
}

TEST(Mixer, ChannelsMapToTheOutput) {
    AudioClip stereo = makeClip(1000, 2, 10, [](int, int ch) { return ch == 0 ? 0.2f : 0.6f; });
    Voice v;
    v.clip = &stereo;
    float both[2] = {0, 0};
    mixVoice(v, both, 1, 2, 1000, 1.0f);
    // A stereo clip keeps left and right apart in stereo output. In mono output the two are
    // averaged: (0.2 + 0.6) / 2 = 0.4.
    EXPECT_FLOAT_EQ(both[0], 0.2f);
    EXPECT_FLOAT_EQ(both[1], 0.6f);
    float mono = 0;
    mixVoice(v, &mono, 1, 1, 1000, 1.0f);  // folded down
    EXPECT_FLOAT_EQ(mono, 0.4f);
}

// Pitch 0 (the kart at rest) holds the voice silent where it is; it carries on from there.
TEST(Mixer, PitchZeroHoldsTheVoiceSilent) {
    AudioClip clip = ramp(1000, 100);
    Voice v;
    v.clip = &clip;
    std::vector<float> out(10, 0.0f);
    mixVoice(v, out.data(), 10, 1, 1000, 1.0f);
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        v.pitch = bad;
        std::vector<float> held(50, 0.0f);
        // True means still playing: a held voice must not count as ended, or it could not carry on
        // later.
        EXPECT_TRUE(mixVoice(v, held.data(), 50, 1, 1000, 1.0f));
        for (float s : held) ASSERT_EQ(s, 0.0f);
    }
    v.pitch = 1.0f;
    float next = 0.0f;
    mixVoice(v, &next, 1, 1, 1000, 1.0f);
    // Ten frames were played before the three holds, so the next one is sample 10 of the ramp,
    // 0.010.
    EXPECT_NEAR(next, 0.010f, 1e-6f);
}

TEST(Mixer, StopFadesOutAndReportsTheEnd) {
    AudioClip clip = constant(1000, 100, 1.0f);
    Mixer m;
    MixCommand play;
    play.slot = 0;
    play.id = 5;
    play.clip = &clip;
    // With the loop on, the clip cannot run out, so only the stop can end this voice. Its samples
    // are all 1, so the output is the fade's gain itself.
    play.loop = true;
    m.apply(play);
    std::vector<float> out(1000, 0.0f);
    m.render(out.data(), 500, 1, 1000);
    EXPECT_EQ(m.activeVoices(), 1);
    // 0 means that no play in this slot has ended yet.
    EXPECT_EQ(m.endedId(0), 0u);
    EXPECT_EQ(m.framesPlayed(0), 500);

    MixCommand old;  // a stop for an earlier play of the slot changes nothing
    old.kind = MixCommand::Kind::Stop;
    old.slot = 0;
    old.id = 4;
    m.apply(old);
    m.render(out.data(), 10, 1, 1000);
    EXPECT_FLOAT_EQ(out[9], 1.0f);

    // Copies the kind and the slot; only the id changes, now matching the play that is running.
    MixCommand stop = old;
    stop.id = 5;
    m.apply(stop);
    m.render(out.data(), 1000, 1, 1000);
    // The gain must fall with every frame of the fade, without steps or plateaus, and be exactly 0
    // after it.
    for (int i = 1; i < kStopFadeFrames; ++i) ASSERT_LT(out[static_cast<size_t>(i)], out[static_cast<size_t>(i - 1)]);
    for (int i = kStopFadeFrames; i < 1000; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f);
    EXPECT_EQ(m.activeVoices(), 0);
    EXPECT_EQ(m.endedId(0), 5u);
    // 500 and 10 frames came before the stop, and the frames of the fade count as played too.
    EXPECT_EQ(m.framesPlayed(0), 510 + kStopFadeFrames);
}

TEST(Mixer, VoicesAddUpWithinTheLimits) {
    AudioClip a = constant(1000, 20, 0.25f);
    AudioClip b = constant(1000, 10, 0.5f);
    AudioClip loud = constant(1000, 10, 0.9f);
    Mixer m;
    auto play = [&](int slot, std::uint32_t id, const AudioClip* c) {
        MixCommand p;
        p.slot = slot;
        p.id = id;
        p.clip = c;
        m.apply(p);
    };
    play(0, 1, &a);
    play(1, 2, &b);
    std::vector<float> out(20, 0.0f);
    m.render(out.data(), 20, 1, 1000);
    EXPECT_FLOAT_EQ(out[0], 0.75f);
    EXPECT_FLOAT_EQ(out[15], 0.25f);  // b has ended
    EXPECT_EQ(m.endedId(1), 2u);
    // Clip a has exactly as many frames as were rendered, so it ends within this call and is
    // reported right after it.
    EXPECT_EQ(m.endedId(0), 1u);

    play(0, 3, &loud);
    play(1, 4, &loud);
    m.render(out.data(), 5, 1, 1000);
    // The sum would be 0.9 + 0.9 = 1.8 and is held at 1. Both slots are used again here under new
    // ids.
    EXPECT_FLOAT_EQ(out[0], 1.0f);

    // A clip with no samples, or none at all, ends at once.
    AudioClip empty;
    play(2, 5, &empty);
    play(3, 6, nullptr);
    m.render(out.data(), 5, 1, 1000);
    // The ids are reported as ended after a single render, so whoever waits for these plays is not
    // left waiting.
    EXPECT_EQ(m.endedId(2), 5u);
    EXPECT_EQ(m.endedId(3), 6u);
}
