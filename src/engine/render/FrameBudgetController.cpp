#include "engine/render/FrameBudgetController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace kb::render {
namespace {

int slot(QualityPreset p) { return p == QualityPreset::Low ? 0 : p == QualityPreset::Medium ? 1 : 2; }

float onGrid(float s) {
    return std::clamp(std::round(s / FrameBudgetController::kStep) * FrameBudgetController::kStep,
                      FrameBudgetController::kFloor, 1.0f);
}

constexpr int kSkipAfterChange = 2;

}  // namespace

FrameBudgetController::FrameBudgetController(QualityPreset start, float startScale, float budgetMs)
    : preset_(start == QualityPreset::Auto ? QualityPreset::High : start),
      scale_(onGrid(std::isfinite(startScale) ? startScale : 1.0f)),
      budgetMs_(budgetMs) {}

void FrameBudgetController::setBudget(float ms) {
    if (ms == budgetMs_) return;
    budgetMs_ = ms;
    forgetLimits();
    forget();
}

void FrameBudgetController::forgetLimits() {
    std::fill(std::begin(ceiling_), std::end(ceiling_), 1.0f);
    std::fill(std::begin(failed_), std::end(failed_), false);
}

void FrameBudgetController::forget() {
    window_.clear();
    windowMs_ = 0;
}

void FrameBudgetController::sceneReplaced() {
    forget();
    forgetLimits();  // what was too dear in the last scene says nothing of this one
    skip_ = std::max(skip_, kSettleAfterSceneFrames);
    skipMs_ = kSettleAfterSceneMs;
}

bool FrameBudgetController::addFrame(double workMs, std::optional<double> intervalMs) {
    const double realMs = intervalMs.value_or(workMs);
    if (!std::isfinite(workMs) || workMs < 0 || !std::isfinite(realMs) || realMs < 0) return false;
    if (skip_ > 0 || skipMs_ > 0) {
        if (skip_ > 0) --skip_;
        skipMs_ -= realMs;
        return false;
    }
    window_.push_back(workMs);
    windowMs_ += realMs;
    if (windowMs_ < kDecisionSeconds * 1000.0 || window_.size() < 4) return false;
    std::nth_element(window_.begin(), window_.begin() + static_cast<long>(window_.size() / 2), window_.end());
    const double median = window_[window_.size() / 2];
    forget();
    const bool changed = decide(median);
    if (changed) skip_ = kSkipAfterChange;
    return changed;
}

bool FrameBudgetController::decide(double medianMs) {
    if (medianMs > budgetMs_) return lower(medianMs);
    if (medianMs < budgetMs_ * kRaiseBelow) return raise(medianMs);
    return false;
}

bool FrameBudgetController::lower(double medianMs) {
    if (scale_ > kFloor) {
        // Leaving a scale for being too slow: this preset does not go back up to it.
        ceiling_[slot(preset_)] = std::min(ceiling_[slot(preset_)], scale_ - kStep);
        const float wanted = scale_ * static_cast<float>(std::sqrt(budgetMs_ * 0.9 / medianMs));
        scale_ = onGrid(std::min(wanted, scale_ - kStep));
        return true;
    }
    if (preset_ == QualityPreset::Low) return false;  // nothing cheaper left
    failed_[slot(preset_)] = true;
    preset_ = cheaperPreset(preset_);
    return true;  // at the floor still: the cheaper preset raises it again if there is room
}

bool FrameBudgetController::raise(double medianMs) {
    const float ceiling = ceiling_[slot(preset_)];
    if (scale_ < ceiling) {
        // What the square law (pixel cost with the scale squared) allows up to 85 % of the budget, and at least
        // four steps: the law undershoots where the frame's fixed part (triangles, interface, presenting) is
        // most of it. A raise that turns out too far comes back at once, as a ceiling.
        const float room = scale_ * static_cast<float>(std::sqrt(budgetMs_ * 0.85 / std::max(medianMs, 0.1)));
        scale_ = onGrid(std::min(std::max(room, scale_ + 4 * kStep), ceiling));
        return true;
    }
    const QualityPreset dearer = dearerPreset(preset_);
    if (scale_ < 1.0f || dearer == preset_ || failed_[slot(dearer)]) return false;
    // Room to spare at full scale: the dearer preset, at the scale that holds 85 % of the budget if it costs
    // twice as much (full scale when the frame takes under about half the budget, the floor when it has little
    // room); from there it climbs or comes back as above.
    preset_ = dearer;
    const float twice = static_cast<float>(std::sqrt(budgetMs_ * 0.85 / (2.0 * std::max(medianMs, 0.1))));
    scale_ = onGrid(std::min(twice, ceiling_[slot(dearer)]));
    return true;
}

QualityPreset FrameBudgetController::guessFor(std::string_view rendererName) {
    std::string lower(rendererName);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software"})
        if (lower.find(soft) != std::string::npos) return QualityPreset::Low;
    return QualityPreset::High;
}

}  // namespace kb::render
