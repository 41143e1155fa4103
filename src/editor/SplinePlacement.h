#pragma once
// A new spline placed click by click: the first click copies the lofting set-up of an existing spline into the
// document as a new spline object there (SplineDocument.h), or, with no spline to copy, the plain road of the
// new-track template (its spline object and mesh objects, under fresh ids), and puts the document in place;
// every click after that places the next node. Each click is one step of the session's history. Enter, Esc or a
// right-click ends the placement (done()).
#include "editor/EditSession.h"
#include "editor/Tool.h"
#include "engine/editor/Snapping.h"
#include "platform/Object.h"
#include "spline/SplineFormer.h"

namespace kb::editor {

class SplinePlacement final : public Tool {
public:
    // `like` none: the template's plain road.
    SplinePlacement(EditSession& session, SplineFormer* like, const SnapSettings& snap)
        : session_(session), snap_(snap), like_(like), plain_(like == nullptr) {}
    // Places the next node at a world point (the first makes the spline). Throws std::invalid_argument when
    // the spline to copy is gone or cannot be copied.
    bool place(const Vector3& worldPoint);
    SplineFormer* spline() const { return spline_.get(); }
    int placed() const { return placed_; }
    // The designer asked to end the placement.
    bool done() const { return done_; }
    // Says what was placed and ends the step.
    void finish();

    bool pointer(const PointerFrame& frame) override;
    bool keys(const Input& input) override;

private:
    bool makeSpline(const Vector3& worldPoint);

    EditSession& session_;
    const SnapSettings& snap_;
    Handle<SplineFormer> like_, spline_;
    int placed_ = 0;
    bool done_ = false;
    bool plain_ = false;
};

}  // namespace kb::editor
