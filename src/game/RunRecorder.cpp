/*
 * Builds up one run while the level's clock is racing and offers it to BestRun at the finish.
 * onFirstFrame sizes the split list, onLateFrame adds poses, passSplit fills in times and finished
 * completes the run. The number of poses already stored tells when the next is due, so poses may
 * only be appended in order.
 */
#include "game/RunRecorder.h"

#include <algorithm>

#include "game/BestRun.h"
#include "game/LevelTimer.h"
#include "game/RaceRecords.h"
#include "game/SplitGate.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"
#include "vehicle/VehicleCamera.h"

const std::optional<GhostRun>& RunRecorder::best() {
    // A separate flag, so that a level without a best run is not looked up again. The result is
    // kept after finished stores a new best, so the finish is still compared with the run that was
    // beaten.
    if (!bestRead_) {
        bestRead_ = true;
        kb::PreferenceStore& store = ProgressKeys::store(world());
        best_ = BestRun::load(store, RaceRecords::levelOf(world()),
                              RaceRecords::carClass(store.getInt(ProgressKeys::Current_Car)));
    }
    return best_;
}

void RunRecorder::onFirstFrame() {
    // Sized by the highest index, not the number of gates: gates 0 and 2 give 3 splits, and split
    // 1 stays at kNoSplit.
    for (SplitGate* g : world().findAll<SplitGate>()) splitCount_ = std::max(splitCount_, g->index + 1);
    splitCount_ = std::min(splitCount_, GhostRun::kMaxSplits);
    run_.splits.assign(static_cast<std::size_t>(splitCount_), GhostRun::kNoSplit);
    best();
}

void RunRecorder::passSplit(int index) {
    LevelTimer* t = timer.get();
    if (!t || !t->racing() || index < 0 || index >= splitCount_) return;
    int& split = run_.splits[static_cast<std::size_t>(index)];
    if (split != GhostRun::kNoSplit) return;
    // At least one hundredth, so a recorded split is above zero even when the clock has barely
    // started.
    split = std::max(1, RaceRecords::toCentiseconds(t->elapsed()));
    lastSplit_ = index;
}

// Poses fall at whole multiples of the interval; each is placed between the last frame's pose and this one's.
void RunRecorder::sampleUpTo(float seconds, const GhostPose& now) {
    for (;;) {
        const float at = static_cast<float>(run_.poses.size()) * GhostRun::kInterval;
        if (at > seconds + 1e-4f) break;
        // Once set, tooLong_ stays set and finished will not keep the run.
        if (static_cast<int>(run_.poses.size()) >= GhostRun::kMaxPoses) {
            tooLong_ = true;
            break;
        }
        const float span = seconds - lastSeconds_;
        // A sample due at 2.00 s between frames at 1.98 and 2.02 gets t = 0.5. With almost no time
        // between frames, the present pose is taken instead of dividing by zero.
        const float t = span > 1e-6f ? std::clamp((at - lastSeconds_) / span, 0.0f, 1.0f) : 1.0f;
        run_.poses.push_back({kb::Vector3::lerp(last_.position, now.position, t),
                              kb::Quaternion::slerp(last_.rotation, now.rotation, t)});
    }
}

void RunRecorder::onLateFrame() {
    LevelTimer* t = timer.get();
    VehicleCamera* c = camera.get();
    kb::GameObject* car = c ? c->target.get() : nullptr;
    if (!t || !car) return;
    const GhostPose now{car->transform().position(), car->transform().rotation()};
    if (t->racing()) {
        // the start: the pose of the frame before the clock ran
        if (!started_) run_.poses.push_back(haveLast_ ? last_ : now);
        started_ = true;
        sampleUpTo(t->elapsed(), now);
    }
    last_ = now;
    haveLast_ = true;
    // Held at zero until the clock runs, so the first racing frame is interpolated from the start.
    lastSeconds_ = t->racing() ? t->elapsed() : 0.0f;
}

bool RunRecorder::finished(kb::PreferenceStore& store, const std::string& level, const std::string& carClass,
                           float seconds, bool newRecord) {
    if (kb::GameObject* car = camera ? camera->target.get() : nullptr) {
        const GhostPose now{car->transform().position(), car->transform().rotation()};
        // Fills in samples due since the last frame before the closing pose, which need not fall
        // on a multiple of the interval.
        if (started_) sampleUpTo(seconds, now);
        // the line itself: the last pose is where the car touched it
        if (!tooLong_ && static_cast<int>(run_.poses.size()) < GhostRun::kMaxPoses) run_.poses.push_back(now);
    }
    // Set even when the run is not kept: SplitsView waits for a time above zero before it shows
    // the finish.
    run_.centiseconds = RaceRecords::toCentiseconds(seconds);
    run_.carIndex = std::clamp(store.getInt(ProgressKeys::Current_Car), 0, GhostRun::kMaxCars - 1);
    if (!newRecord || tooLong_ || run_.poses.empty() || run_.centiseconds <= 0) return false;
    BestRun::keep(store, level, carClass, run_);
    return true;
}

void RunRecorder::describe(kb::TypeBuilder<RunRecorder>& t) {
    t.field("timer", &RunRecorder::timer).field("camera", &RunRecorder::camera);
}
