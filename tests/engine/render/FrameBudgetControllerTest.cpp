// Auto quality's controller on synthetic frame-time series (no clock): a model machine whose frame costs a fixed
// part plus a part that grows with the pixels drawn, dearer by preset.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/FrameBudgetController.h"

using namespace kb;
using kb::render::FrameBudgetController;

namespace {

struct Machine {
    double fixedMs;     // triangles, interface, presenting
    double pixelMs[3];  // a full-scale frame's pixel cost at Low, Medium, High
    double noise = 0;   // +- this fraction, alternating
    double frameMs(QualityPreset p, float scale, long long n) const {
        const int i = p == QualityPreset::Low ? 0 : p == QualityPreset::Medium ? 1 : 2;
        const double t = fixedMs + pixelMs[i] * scale * scale;
        return t * (1.0 + ((n % 2) ? noise : -noise));
    }
};

struct Trace {
    double settledAt = 0;  // seconds of frames up to the last change
    int changes = 0;
    int changesAfter2s = 0;
    QualityPreset preset;
    float scale;
};

Trace drive(FrameBudgetController& c, const Machine& m, double seconds) {
    Trace r{};
    double t = 0;
    for (long long n = 0; t < seconds * 1000.0; ++n) {
        const double ms = m.frameMs(c.preset(), c.scale(), n);
        t += ms;
        if (c.addFrame(ms)) {
            ++r.changes;
            r.settledAt = t / 1000.0;
            if (t > 2000.0) ++r.changesAfter2s;
        }
    }
    r.preset = c.preset();
    r.scale = c.scale();
    return r;
}

}  // namespace

TEST(FrameBudgetController, SettlesWithinTwoSecondsAndHoldsTheBudget) {
    struct Case {
        const char* name;
        Machine machine;
        QualityPreset start;
        float startScale;
        float budget;
        QualityPreset expectPreset;
    };
    const Case cases[] = {
        // A slow software renderer started at Low: scale comes down to fit 16.7 ms.
        {"software 60", {9.0, {14.0, 20.0, 28.0}, 0.05}, QualityPreset::Low, 1.0f, 16.7f, QualityPreset::Low},
        // High does not fit even at the floor: down to Medium, which does.
        {"step down", {12.0, {12.0, 14.0, 40.0}, 0.05}, QualityPreset::High, 1.0f, 16.7f, QualityPreset::Medium},
        // A fast machine started low climbs to High.
        {"fast", {3.0, {3.0, 4.0, 6.0}, 0.05}, QualityPreset::Low, 0.5f, 16.7f, QualityPreset::High},
        // 30 frames a second leaves the slow machine at Low with room.
        {"software 30", {9.0, {14.0, 20.0, 28.0}, 0.05}, QualityPreset::Low, 0.6f, 33.3f, QualityPreset::Medium},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FrameBudgetController c(k.start, k.startScale, k.budget);
        const Trace r = drive(c, k.machine, 10.0);
        EXPECT_LE(r.settledAt, 2.0);
        EXPECT_EQ(r.changesAfter2s, 0);
        EXPECT_EQ(r.preset, k.expectPreset);
        EXPECT_GE(r.scale, FrameBudgetController::kFloor);
        EXPECT_LE(r.scale, 1.0f);
        // Held: the settled frame fits the budget, and not with so much room that a step up would also fit.
        const double settled = k.machine.frameMs(r.preset, r.scale, 0) / (1 - k.machine.noise);
        EXPECT_LE(settled, k.budget * 1.01);
        if (r.scale < 1.0f) {
            EXPECT_GT(k.machine.frameMs(r.preset, r.scale + 0.1f, 0), k.budget * FrameBudgetController::kRaiseBelow);
        }
    }
}

TEST(FrameBudgetController, NoiseAndSingleSlowFramesAroundTheBudgetDoNotMakeItFlicker) {
    // Pixel cost chosen so that the frame sits just inside the hold band at 0.75.
    const Machine m{8.0, {12.0, 12.0, 12.0}, 0.12};
    FrameBudgetController c(QualityPreset::Low, 0.75f, 16.7f);
    int changes = 0;
    double t = 0;
    for (long long n = 0; t < 20000.0; ++n) {
        double ms = m.frameMs(c.preset(), c.scale(), n);
        if (n % 50 == 0) ms *= 4;  // a hitch now and then
        t += ms;
        changes += c.addFrame(ms) ? 1 : 0;
    }
    EXPECT_EQ(changes, 0);
    EXPECT_FLOAT_EQ(c.scale(), 0.75f);
}

TEST(FrameBudgetController, AMachineThatGetsBusyIsFollowedDownAndBackUpWithoutSwinging) {
    Machine calm{4.0, {6.0, 8.0, 12.0}, 0.03};
    Machine busy{14.0, {10.0, 14.0, 20.0}, 0.03};
    FrameBudgetController c(QualityPreset::High, 1.0f, 16.7f);
    const Trace before = drive(c, calm, 3.0);
    EXPECT_EQ(before.preset, QualityPreset::High);
    EXPECT_FLOAT_EQ(before.scale, 1.0f);
    const Trace loaded = drive(c, busy, 5.0);
    EXPECT_LE(loaded.settledAt, 2.0);
    EXPECT_EQ(loaded.changesAfter2s, 0);
    EXPECT_LE(busy.frameMs(c.preset(), c.scale(), 0), 16.7 * 1.04);
    const Trace after = drive(c, calm, 5.0);
    EXPECT_EQ(after.changesAfter2s, 0);
    EXPECT_LT(calm.frameMs(c.preset(), c.scale(), 0), 16.7);
}

// Every scene load brings a few slow frames (uploads, first draws): twenty loads in a row must leave Auto where
// the scenes' own frames put it. Without the settling after a load each one cost a step of scale for good.
TEST(FrameBudgetController, SceneLoadsDoNotWearTheScaleDown) {
    const Machine calm{3.0, {2.0, 3.0, 4.0}, 0.03};
    FrameBudgetController c(QualityPreset::High, 1.0f, 16.7f);
    drive(c, calm, 2.0);
    ASSERT_EQ(c.preset(), QualityPreset::High);
    ASSERT_FLOAT_EQ(c.scale(), 1.0f);
    for (int load = 0; load < 20; ++load) {
        c.sceneReplaced();
        for (double hitch : {400.0, 120.0, 60.0, 40.0, 25.0}) c.addFrame(hitch);
        drive(c, calm, 1.0);
    }
    EXPECT_EQ(c.preset(), QualityPreset::High);
    EXPECT_FLOAT_EQ(c.scale(), 1.0f);
}

// A scene that needed a lower scale (and a cheaper preset) leaves no cap on the next, cheaper one.
TEST(FrameBudgetController, ADearSceneDoesNotCapTheNextOne) {
    const Machine dear{10.0, {10.0, 14.0, 30.0}, 0.03};
    const Machine cheap{3.0, {2.0, 3.0, 4.0}, 0.03};
    FrameBudgetController c(QualityPreset::High, 1.0f, 16.7f);
    drive(c, dear, 4.0);
    ASSERT_NE(c.preset(), QualityPreset::High);
    c.sceneReplaced();
    const Trace r = drive(c, cheap, 4.0);
    EXPECT_EQ(r.preset, QualityPreset::High);
    EXPECT_FLOAT_EQ(r.scale, 1.0f);
    EXPECT_LE(r.settledAt, 2.0);
}

TEST(FrameBudgetController, AtLowAndTheFloorItStaysThere) {
    const Machine hopeless{30.0, {10.0, 12.0, 14.0}, 0.0};
    FrameBudgetController c(QualityPreset::High, 1.0f, 16.7f);
    const Trace r = drive(c, hopeless, 6.0);
    EXPECT_EQ(r.preset, QualityPreset::Low);
    EXPECT_FLOAT_EQ(r.scale, FrameBudgetController::kFloor);
    EXPECT_LE(r.settledAt, 2.0);
}

TEST(FrameBudgetController, ASoftwareRendererIsGuessedLow) {
    EXPECT_EQ(FrameBudgetController::guessFor("llvmpipe (LLVM 15.0.6, 256 bits)"), QualityPreset::Low);
    EXPECT_EQ(FrameBudgetController::guessFor("Software Rasterizer"), QualityPreset::Low);
    EXPECT_EQ(FrameBudgetController::guessFor(
                  "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)"),
              QualityPreset::Low);
    EXPECT_EQ(FrameBudgetController::guessFor("WebKit WebGL"), QualityPreset::High);  // a browser's masked name
    EXPECT_EQ(FrameBudgetController::guessFor("AMD Radeon RX 6600 (radeonsi, navi23)"), QualityPreset::High);
    EXPECT_EQ(FrameBudgetController::guessFor(""), QualityPreset::High);
}

TEST(FrameBudgetController, ARaiseTakesFourStepsWhereTheFixedPartHidesThePixels) {
    // Mostly fixed cost: the square law alone would ask for about 0.6 from 0.5.
    const Machine m{9.0, {3.0, 6.0, 9.0}, 0.0};
    FrameBudgetController c(QualityPreset::Low, 0.5f, 16.7f);
    bool changed = false;
    for (int n = 0; n < 100 && !changed; ++n) changed = c.addFrame(m.frameMs(c.preset(), c.scale(), n));
    ASSERT_TRUE(changed);
    EXPECT_FLOAT_EQ(c.scale(), 0.7f);
}

TEST(FrameBudgetController, FramesAtTheDisplaysPaceStillShowTheRoom) {
    // Vsync or a browser's animation frames: a frame never comes sooner than 16.7 ms, whatever its work. The
    // controller steers by the work and counts its fifth of a second in real time, so it climbs from a cold
    // start to High at full scale on a machine that draws that in 9 ms, within 2 s of real time.
    const Machine m{2.0, {2.0, 4.0, 7.0}, 0.05};
    FrameBudgetController c(QualityPreset::Low, FrameBudgetController::kFloor, 16.7f);
    double t = 0, settledAt = 0;
    for (long long n = 0; t < 6000.0; ++n) {
        const double work = m.frameMs(c.preset(), c.scale(), n);
        const double interval = std::max(work, 16.7);
        t += interval;
        if (c.addFrame(work, interval)) settledAt = t;
    }
    EXPECT_EQ(c.preset(), QualityPreset::High);
    EXPECT_FLOAT_EQ(c.scale(), 1.0f);
    EXPECT_LE(settledAt, 2000.0);
}
