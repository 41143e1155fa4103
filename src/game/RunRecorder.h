#pragma once
// Records the run on a level: the car's pose every GhostRun::kInterval seconds of the level's clock (between
// frames, where a sample falls), and the clock at each split the car passes (SplitGate). At the level's start it
// reads the best run of this level and car class (BestRun), which the ghost drives and the splits are held
// against; at a finish that is a new record it keeps this run in its place, in one write. A run longer than a
// ghost may be (GhostRun::kMaxPoses) keeps its time and splits but no path.
#include <optional>
#include <string>
#include <vector>

#include "game/GhostRun.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

class LevelTimer;
class VehicleCamera;
namespace kb {
class PreferenceStore;
}

class RunRecorder : public kb::Component {
public:
    kb::Handle<LevelTimer> timer;
    kb::Handle<VehicleCamera> camera;

    // The best run so far (read at the level's start), or none.
    const std::optional<GhostRun>& best();
    // This run so far.
    const GhostRun& run() const { return run_; }
    // The splits of the level: one more than the highest SplitGate index in the scene.
    int splitCount() const { return splitCount_; }
    // The split most recently passed, or -1.
    int lastSplit() const { return lastSplit_; }

    // The car passed split `index`: the clock's time is kept the first time, while the clock runs.
    void passSplit(int index);
    // The run finished in `seconds`; kept as the best run when `newRecord`. True when it was kept.
    bool finished(kb::PreferenceStore& store, const std::string& level, const std::string& carClass, float seconds,
                  bool newRecord);

    void onFirstFrame() override;
    void onLateFrame() override;
    static void describe(kb::TypeBuilder<RunRecorder>& t);

private:
    void sampleUpTo(float seconds, const GhostPose& now);
    std::optional<GhostRun> best_;
    bool bestRead_ = false;
    GhostRun run_;
    GhostPose last_;
    float lastSeconds_ = 0.0f;
    bool haveLast_ = false;
    bool started_ = false;
    bool tooLong_ = false;
    int splitCount_ = 0;
    int lastSplit_ = -1;
};
