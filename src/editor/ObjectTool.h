#pragma once
// Level objects in the view: with a kind armed in the palette, each left-click on the road (or the ground) places
// one there, facing along the road, until Esc or a right-click; otherwise a left-click on an object's guide ring
// selects it and a left-drag moves it, on the surface under the pointer (snapped to the road) or, with surface
// snapping off, across the plane at its height (Shift+click adds it to the selection or takes it out; a drag of
// one of several selected moves them all). 1, 2 and 3 arm a coin, a crash obstacle and a checkpoint. R turns the
// selected object 15 degrees (Shift+R back).
#include <optional>

#include "editor/EditSession.h"
#include "editor/LevelObjects.h"
#include "editor/Tool.h"

namespace kb::editor {

class ObjectTool final : public Tool {
public:
    explicit ObjectTool(EditSession& session) : session_(session) {}
    bool pointer(const PointerFrame& frame) override;
    bool keys(const Input& input) override;
    bool busy() const override { return dragging_; }
    void drawGuides(const Transform& view) override;
    void cancel() override;

    // The kind each click places; none: clicks select and drag.
    void arm(std::optional<LevelObjectKind> kind) { armed_ = kind; }
    std::optional<LevelObjectKind> armed() const { return armed_; }
    // Placed and dragged objects go onto the surface under the pointer (else across the plane at their height).
    bool snapToSurface = true;

    // The level object whose guide ring is under a screen point, if any.
    GameObject* objectAt(const Camera& camera, Vector2 screenPoint);
    // The selected object, when it is a level object.
    GameObject* selectedObject() const;

private:
    std::optional<Vector3> pointAt(const PointerFrame& f, float planeHeight) const;
    EditSession& session_;
    std::optional<LevelObjectKind> armed_;
    bool dragging_ = false;
    Handle<GameObject> dragged_;
    float heightAbove_ = 0.0f;  // the dragged object's height over the surface it stood on
};

}  // namespace kb::editor
