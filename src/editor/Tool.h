#pragma once
// A tool of the 3D view: what a left-click and a drag do there (pick and drag nodes, drag the selected node's
// handles, place a new spline's nodes). The editor hands each frame's pointer to its tools in order; the first
// that takes it ends the round. A new tool (placing level objects, say) derives from Tool and joins the
// editor's list.
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Transform.h"
#include "platform/render/Camera.h"

namespace kb::editor {

// The frame's pointer as the tools see it.
struct PointerFrame {
    const Input& input;
    const Camera& camera;
    Vector2 pointer;
    bool ctrl = false, shift = false;
    bool captured = false;  // the pointer is over the panel: no press is the view's

    // The left button went down in the view this frame.
    bool pressed() const { return !captured && input.mouseButtonDown(0); }
};

class Tool {
public:
    virtual ~Tool() = default;
    // The frame's pointer; true when the tool took it (the tools after it do not see it this frame).
    virtual bool pointer(const PointerFrame& frame) = 0;
    // A tool before this one took the pointer this frame.
    virtual void pointerTaken() {}
    // The frame's keys, before the pointer; true when the tool took them all (keys during a drag).
    virtual bool keys(const Input&) { return false; }
    // A drag is under way: the session records its step once it ends.
    virtual bool busy() const { return false; }
    virtual void drawGuides(const Transform&) {}
    // The scene was replaced: let go of whatever is held.
    virtual void cancel() {}
};

// A circle of guide lines facing the view.
void drawRing(const Transform& view, const Vector3& center, float radius, const Color& colour);

}  // namespace kb::editor
