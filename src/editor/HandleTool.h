#pragma once
// The selected node's handles in the view: its tangent rings (Shift: both sides as long), its roll ring and its
// width ring (across the road),
// picked under the pointer and dragged on the plane through them that faces the camera.
#include <optional>

#include "editor/EditSession.h"
#include "editor/NodeHandles.h"
#include "editor/Tool.h"
#include "engine/editor/NodePicking.h"

namespace kb::editor {

class HandleTool final : public Tool {
public:
    explicit HandleTool(EditSession& session) : session_(session) {}
    bool pointer(const PointerFrame& frame) override;
    void pointerTaken() override { hovered_.reset(); }
    bool busy() const override { return dragging_.has_value(); }
    void drawGuides(const Transform& view) override;
    void cancel() override { dragging_.reset(); }

private:
    EditSession& session_;
    NodeDrag drag_;
    std::optional<HandleKind> dragging_, hovered_;
};

}  // namespace kb::editor
