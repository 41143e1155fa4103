#pragma once
// Auto quality: holds a frame budget by moving the 3D render scale between a floor and 100 %, and steps down a
// preset when the floor is not enough (and back up when there is room). It sees only the frame times it is
// given, so it runs the same on a synthetic series in a test as on the window's clock.
//
// Every fifth of a second of frames it looks at their median (single slow frames do not move it): above the
// budget it lowers the scale at once by about what the overshoot asks for (pixel cost goes with the scale
// squared); below 80 % of it, it raises the scale by what the square law allows up to 85 % of the budget (at
// least 0.2, up to the ceiling), and at full scale steps up a preset (at the scale that would hold the budget if
// the dearer preset cost twice as much, the floor at least). Between the two it holds
// (hysteresis). A scale it had to leave because it was too slow becomes a ceiling for that preset, and a preset it had
// to step down from is not stepped up to again, so it settles instead of swinging. The scale moves in steps of 0.05.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/render/GraphicsQuality.h"

namespace kb::render {

class FrameBudgetController {
public:
    static constexpr float kFloor = 0.5f;
    static constexpr float kStep = 0.05f;
    static constexpr double kDecisionSeconds = 0.2;
    static constexpr float kRaiseBelow = 0.8f;  // of the budget

    // `start` is Low, Medium or High (Auto is taken as High).
    FrameBudgetController(QualityPreset start, float startScale, float budgetMs);

    // Changing the budget forgets what was learnt about the old one.
    void setBudget(float ms);
    float budget() const { return budgetMs_; }
    // One frame: its work (held to the budget) and its share of real time (the decisions' fifth of a second and
    // the settling after a scene are real time; the work itself when omitted, for frames that never wait). True
    // when the preset or the scale changed with it.
    bool addFrame(double workMs, std::optional<double> intervalMs = std::nullopt);
    // A new scene came: its first frames (uploads, first draws) say nothing about the frames to come, so the
    // frames of the next kSettleAfterSceneMs (and at least kSettleAfterSceneFrames) are not counted; the
    // ceilings and failed presets of the last scene are forgotten (a dear level does not cap the garage).
    void sceneReplaced();
    static constexpr double kSettleAfterSceneMs = 250.0;
    static constexpr int kSettleAfterSceneFrames = 10;

    QualityPreset preset() const { return preset_; }
    float scale() const { return scale_; }

    // Where Auto starts without a stored state: Low on a software renderer (the renderer's name names llvmpipe,
    // softpipe, swrast, SwiftShader (a browser's WebGL without a GPU) or "software"), else High.
    static QualityPreset guessFor(std::string_view rendererName);

private:
    bool decide(double medianMs);
    bool lower(double medianMs);
    bool raise(double medianMs);
    void forget();
    void forgetLimits();

    QualityPreset preset_;
    float scale_;
    float budgetMs_;
    float ceiling_[3] = {1, 1, 1};            // by preset: the highest scale known to hold the budget
    bool failed_[3] = {false, false, false};  // presets stepped down from
    std::vector<double> window_;
    double windowMs_ = 0;
    int skip_ = 0;       // frames left to ignore after a change (a resized target's first frames)
    double skipMs_ = 0;  // time left to ignore after a new scene
};

}  // namespace kb::render
