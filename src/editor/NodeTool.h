#pragma once
// Nodes in the view: a left-click selects the node whose guide sphere is under the pointer (empty space clears
// the selection), a left-drag moves it on the plane through it that faces the camera (Shift: the ground plane;
// X, Y or Z during the drag locks it to that axis), and Ctrl+click on a road's curve splits the segment there.
#include <optional>
#include <vector>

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

private:
    void press(const PointerFrame& f);
    void drag(const PointerFrame& f, SplineNode& n);
    void drawAxis() const;

    EditSession& session_;
    const SnapSettings& snap_;
    std::vector<NodeGuide> guides_;
    Handle<SplineNode> hovered_;
    NodeDrag drag_;
    bool dragging_ = false;
    AxisLock axisLock_ = AxisLock::None;
    Vector3 dragOrigin_;  // where the dragged node started (the axis lock runs through it)
};

// The node whose guide sphere is under a screen point (pixels, origin bottom-left), if any.
SplineNode* nodeAt(World& world, const Camera& camera, Vector2 screenPoint);

}  // namespace kb::editor
