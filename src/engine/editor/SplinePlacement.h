#pragma once
// A new spline placed click by click: the first click copies the lofting set-up of an existing spline into the
// document as a new spline object there (SplineDocument.h) and puts the document in place; every click after
// that places the next node. Each click is one step of the editor's history.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace kb::editor {

class Editor;

class SplinePlacement {
public:
    SplinePlacement(Editor& editor, Component& like) : editor_(editor), like_(&like) {}
    // Places the next node at a world point (the first makes the spline). Throws std::invalid_argument when
    // the spline to copy is gone or cannot be copied.
    bool place(const Vector3& worldPoint);
    Component* spline() const { return spline_.get(); }
    int placed() const { return placed_; }

private:
    bool makeSpline(const Vector3& worldPoint);

    Editor& editor_;
    Handle<Component> like_, spline_;
    int placed_ = 0;
};

}  // namespace kb::editor
