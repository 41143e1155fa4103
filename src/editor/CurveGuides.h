#pragma once
// The curves of splines as the editor draws them (a selected spline in yellow). A spline's guide points are
// sampled from its curve again only after its change notice said it rebuilt (at most once a frame, and never
// while nothing changes), instead of from its nodes on every frame.
#include <memory>
#include <unordered_map>
#include <vector>

#include "editor/SplineOperations.h"
#include "platform/Object.h"
#include "spline/SplineFormer.h"

namespace kb::editor {

class CurveGuides {
public:
    // The spline's curve, `kPerSegment` + 1 points a segment, in world space (as curvePoints gives them).
    std::vector<CurvePoint> of(SplineFormer& spline);
    // Lines along the spline's curve, one segment at a time.
    void draw(SplineFormer& spline, const Color& colour);

    static constexpr int kPerSegment = 8;

private:
    struct Entry {
        Handle<SplineFormer> spline;
        CurveNotice::Subscription notice;
        std::vector<CurvePoint> local;  // in the spline's space, from its curve
        bool stale = true;
    };
    Entry& entryOf(SplineFormer& spline);

    std::unordered_map<const SplineFormer*, std::unique_ptr<Entry>> entries_;
};

}  // namespace kb::editor
