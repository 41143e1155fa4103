#include "editor/NodeTool.h"

#include <string>
#include <utility>

#include "editor/NodeCommands.h"
#include "editor/SplineCommands.h"
#include "editor/SplineOperations.h"
#include "platform/render/Guides.h"

namespace kb::editor {

bool NodeTool::pointer(const PointerFrame& f) {
    guides_ = nodeGuides(session_.world());
    const std::optional<size_t> hit = f.captured ? std::nullopt : pickNode(f.camera, guides_, f.pointer);
    hovered_ = hit ? static_cast<SplineNode*>(guides_[*hit].node) : nullptr;
    if (f.pressed()) {
        if (f.ctrl && !hovered_) {
            splitSegmentAt(session_, f.camera, f.pointer);
            return true;
        }
        press(f);
    }
    if (!dragging_) return true;
    SplineNode* n = session_.selection().node();
    if (!n || !f.input.mouseButton(0)) {
        dragging_ = false;
        axisLock_ = AxisLock::None;
        session_.sealHistory();
        return true;
    }
    drag(f, *n);
    return true;
}

void NodeTool::pointerTaken() { guides_ = nodeGuides(session_.world()); }

void NodeTool::press(const PointerFrame& f) {
    session_.select(hovered_ ? &hovered_->gameObject() : nullptr);
    dragging_ = false;
    if (SplineNode* n = session_.selection().node(); n && f.input.mouseButton(0)) {
        drag_.begin(f.camera, n->transform().position(), f.pointer, f.shift);
        dragOrigin_ = n->transform().position();
        axisLock_ = AxisLock::None;
        dragging_ = true;
    }
}

void NodeTool::drag(const PointerFrame& f, SplineNode& n) {
    std::optional<Vector3> p;
    if (axisLock_ != AxisLock::None) {
        p = closestOnAxis(f.camera.screenPointToRay(f.pointer), dragOrigin_, axisLock_);
    } else {
        // Shift pressed or let go mid-drag: carry on from here on the other plane.
        if (f.shift != drag_.ground()) drag_.begin(f.camera, n.transform().position(), f.pointer, f.shift);
        p = drag_.update(f.camera, f.pointer);
    }
    if (!p) return;
    Vector3 target = snapped(session_.world(), snap_, *p, &n);
    // Locked to an axis, the other two coordinates stay where the drag started.
    if (axisLock_ == AxisLock::X) target = {target.x, dragOrigin_.y, dragOrigin_.z};
    if (axisLock_ == AxisLock::Y) target = {dragOrigin_.x, p->y, dragOrigin_.z};
    if (axisLock_ == AxisLock::Z) target = {dragOrigin_.x, dragOrigin_.y, target.z};
    if (target != n.transform().position()) moveNode(session_, n, target);
}

bool NodeTool::keys(const Input& in) {
    if (!dragging_) return false;
    // An axis key locks the drag to that axis; the same key again frees it.
    const std::pair<Key, AxisLock> keys[] = {{Key::X, AxisLock::X}, {Key::Y, AxisLock::Y}, {Key::Z, AxisLock::Z}};
    for (const auto& [key, axis] : keys)
        if (in.keyDown(key)) {
            axisLock_ = axisLock_ == axis ? AxisLock::None : axis;
            session_.notify(std::string("Drag along ") +
                            (axisLock_ == AxisLock::None ? "the plane" : axisName(axisLock_)));
        }
    return true;
}

void NodeTool::cancel() {
    hovered_.reset();
    dragging_ = false;
}

void NodeTool::drawGuides(const Transform& view) {
    // Through the guides of this frame's pointer: a node may have moved or gone since.
    auto radiusOf = [&](const Component* n) {
        for (const NodeGuide& g : guides_)
            if (g.node == n) return g.radius;
        return 0.5f;
    };
    SplineNode* selected = session_.selection().node();
    if (selected) {
        const float r = radiusOf(selected);
        drawRing(view, selected->transform().position(), r * 1.5f, Color::yellow());
        drawRing(view, selected->transform().position(), r * 1.6f, Color::yellow());
    }
    if (SplineNode* hovered = hovered_.get(); hovered && hovered != selected)
        drawRing(view, hovered->transform().position(), radiusOf(hovered) * 1.4f, Color::white());
    drawAxis();
}

void NodeTool::drawAxis() const {
    if (!dragging_ || axisLock_ == AxisLock::None) return;
    const Vector3 u = axisLock_ == AxisLock::X   ? Vector3::right()
                      : axisLock_ == AxisLock::Y ? Vector3::up()
                                                 : Vector3::forward();
    const Color c = axisLock_ == AxisLock::X ? Color::red() : axisLock_ == AxisLock::Y ? Color::green() : Color::blue();
    Guides::line(dragOrigin_ - u * 1000.0f, dragOrigin_ + u * 1000.0f, c);
}

SplineNode* nodeAt(World& world, const Camera& camera, Vector2 screenPoint) {
    const std::vector<NodeGuide> guides = nodeGuides(world);
    const std::optional<size_t> hit = pickNode(camera, guides, screenPoint);
    return hit ? static_cast<SplineNode*>(guides[*hit].node) : nullptr;
}

}  // namespace kb::editor
