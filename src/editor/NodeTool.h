#pragma once
// Nodes in the view: a left-click selects the node whose guide sphere is under the pointer (Shift+click adds it to
// the selection or takes it out), a click on a road's curve away from its nodes selects the spline, a click on
// empty space clears the selection and a left-drag from empty space selects what the box holds (Shift: adds it).
// A left-drag of a node moves it, with the rest of the selection, on the plane through it that faces the camera
// (Shift: the ground plane; X, Y or Z during the drag locks it to that axis). Ctrl+click on a road's curve
// splits the segment there.
#include <optional>
#include <vector>

#include "editor/CurveGuides.h"
#include "editor/EditSession.h"
#include "editor/Tool.h"
#include "engine/editor/NodePicking.h"
#include "engine/editor/Snapping.h"

namespace kb::editor {

class NodeTool final : public Tool {
public:
    NodeTool(EditSession& session, const SnapSettings& snap) : session_(session), snap_(snap) {}
    bool pointer(const PointerFrame& frame) override;
    // Keeps the guides current for the highlights (the hover stays as it was).
    void pointerTaken() override;
    bool keys(const Input& input) override;
    bool busy() const override { return dragging_; }
    void drawGuides(const Transform& view) override;
    void cancel() override;

    SplineNode* hovered() const { return hovered_.get(); }
    bool dragging() const { return dragging_; }
    AxisLock axisLock() const { return axisLock_; }
    // The guide spheres as this frame found them.
    const std::vector<NodeGuide>& guides() const { return guides_; }
    // A box being drawn from empty space: its corners on the screen.
    std::optional<Rect> box() const;

private:
    void press(const PointerFrame& f);
    void release(const PointerFrame& f);
    void drag(const PointerFrame& f, SplineNode& n);
    void drawAxis() const;
    void drawBox(const Transform& view) const;

    EditSession& session_;
    const SnapSettings& snap_;
    std::vector<NodeGuide> guides_;
    CurveGuides curveGuides_;  // the selected splines' curves, sampled again when they rebuild
    Handle<SplineNode> hovered_, dragged_;
    NodeDrag drag_;
    bool dragging_ = false;
    std::optional<Vector2> boxFrom_;  // where a press on empty space went down
    Vector2 boxTo_;
    bool boxAdds_ = false;            // Shift was held: the box adds to the selection
    const Camera* camera_ = nullptr;  // the view of the box being drawn
    AxisLock axisLock_ = AxisLock::None;
    Vector3 dragOrigin_;  // where the dragged node started (the axis lock runs through it)
};

// The node whose guide sphere is under a screen point (pixels, origin bottom-left), if any.
SplineNode* nodeAt(World& world, const Camera& camera, Vector2 screenPoint);

}  // namespace kb::editor
