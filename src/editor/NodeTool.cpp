/*
 * Turns the pointer into a selection, a node drag or a selection box, and draws the guides for
 * them. A press starts either a drag or a box, and the following frames carry it on until the left
 * button is up. The hovered and dragged nodes are kept as handles and looked up again before use,
 * so a node that has gone ends its drag. The guide list is refreshed by pointer or pointerTaken
 * and then read when drawing, so one of them should run before drawGuides in a frame.
 */
#include "editor/NodeTool.h"

#include <algorithm>
#include <string>
#include <utility>

#include "editor/NodeCommands.h"
#include "editor/SelectionCommands.h"
#include "editor/SplineCommands.h"
#include "editor/SplineOperations.h"
#include "platform/render/Guides.h"

namespace kb::editor {

namespace {

// A press that moves less than this is a click, not a box.
constexpr float kClickPixels = 4.0f;

}  // namespace

bool NodeTool::pointer(const PointerFrame& f) {
    // Refreshed before picking, because the hit is an index into this very list.
    guides_ = nodeGuides(session_.world());
    // A captured pointer hovers over nothing, but a box or drag already under way still goes on
    // below.
    const std::optional<size_t> hit = f.captured ? std::nullopt : pickNode(f.camera, guides_, f.pointer);
    // The cast relies on each guide's node being a SplineNode.
    hovered_ = hit ? static_cast<SplineNode*>(guides_[*hit].node) : nullptr;
    if (f.pressed()) {
        // Returns before press, so a Ctrl+click away from the nodes starts no box and leaves the
        // selection to the split.
        if (f.ctrl && !hovered_) {
            splitSegmentAt(session_, f.camera, f.pointer);
            return true;
        }
        press(f);
    }
    if (boxFrom_) {
        boxTo_ = f.pointer;
        if (!f.input.mouseButton(0)) release(f);
        return true;
    }
    if (!dragging_) return true;
    SplineNode* n = dragged_.get();
    // The drag ends when the button is up or the node is gone. Sealing the history here keeps the
    // next drag of the same node from merging into this step.
    if (!n || !f.input.mouseButton(0)) {
        dragging_ = false;
        dragged_.reset();
        axisLock_ = AxisLock::None;
        session_.sealHistory();
        return true;
    }
    drag(f, *n);
    return true;
}

void NodeTool::pointerTaken() { guides_ = nodeGuides(session_.world()); }

void NodeTool::press(const PointerFrame& f) {
    dragging_ = false;
    dragged_.reset();
    SplineNode* hovered = hovered_.get();
    if (!hovered) {
        boxFrom_ = boxTo_ = f.pointer;
        boxAdds_ = f.shift;
        // Only the address is kept, and drawBox reads through it later, so the camera has to
        // outlive the box.
        camera_ = &f.camera;
        return;
    }
    GameObject& g = hovered->gameObject();
    const Selection& selection = session_.selection();
    // Shift on the only selected node doesn't take it out. It falls through to the drag below,
    // which then starts on the ground plane.
    if (f.shift && selection.contains(g) && selection.size() > 1) {
        session_.toggleSelected(g);  // Shift+click on a selected node takes it out
        return;
    }
    // A plain press on a node already selected matches neither branch, so a selection of several
    // stays whole for the drag.
    if (f.shift && !selection.contains(g))
        session_.toggleSelected(g);
    else if (!selection.contains(g))
        session_.select(&g);
    // A press on a node of a selection of several drags them all.
    if (!f.input.mouseButton(0)) return;
    drag_.begin(f.camera, hovered->transform().position(), f.pointer, f.shift);
    // Stays put for the whole drag as the line for the axis lock, while drag_ may begin again from
    // a later position.
    dragOrigin_ = hovered->transform().position();
    dragged_ = hovered;
    axisLock_ = AxisLock::None;
    dragging_ = true;
}

void NodeTool::release(const PointerFrame& f) {
    // Copied out first, because the reset on the next line empties it.
    const Vector2 from = *boxFrom_;
    boxFrom_.reset();
    const Rect r = boxBetween(from, f.pointer);
    // One long side is enough: 5 by 0 pixels is a box, 3 by 3 is a click.
    if (r.width >= kClickPixels || r.height >= kClickPixels) {
        // Shift starts from what is selected now. Otherwise the list starts empty, so a box that
        // holds nothing passes on an empty selection.
        std::vector<GameObject*> picked = boxAdds_ ? session_.selection().objects() : std::vector<GameObject*>{};
        for (GameObject* g : objectsInBox(session_.world(), f.camera, r)) picked.push_back(g);
        session_.select(picked);
        session_.notify("Selected " + std::to_string(session_.selection().size()) + " in the box");
        return;
    }
    // A click: the road whose curve is under it, or nothing.
    if (SplineFormer* s = splineUnder(session_, f.camera, from)) {
        if (boxAdds_)
            session_.toggleSelected(s->gameObject());
        else
            session_.select(&s->gameObject());
    } else if (!boxAdds_) {
        session_.select(nullptr);
    }
}

void NodeTool::drag(const PointerFrame& f, SplineNode& n) {
    std::optional<Vector3> p;
    if (axisLock_ != AxisLock::None) {
        // A locked drag doesn't use the drag plane: it takes the point of the axis line through
        // dragOrigin_ for the pointer's ray.
        p = closestOnAxis(f.camera.screenPointToRay(f.pointer), dragOrigin_, axisLock_);
    } else {
        // Shift pressed or let go mid-drag: carry on from here on the other plane.
        if (f.shift != drag_.ground()) drag_.begin(f.camera, n.transform().position(), f.pointer, f.shift);
        p = drag_.update(f.camera, f.pointer);
    }
    // With no point for this pointer the node waits where it is, and the drag goes on next frame.
    if (!p) return;
    Vector3 target = snapped(session_.world(), snap_, *p, &n);
    // Locked to an axis, the other two coordinates stay where the drag started.
    if (axisLock_ == AxisLock::X) target = {target.x, dragOrigin_.y, dragOrigin_.z};
    // Y takes the height from before snapping, while X and Z take the snapped coordinate.
    if (axisLock_ == AxisLock::Y) target = {dragOrigin_.x, p->y, dragOrigin_.z};
    if (axisLock_ == AxisLock::Z) target = {dragOrigin_.x, dragOrigin_.y, target.z};
    // Without this a pointer held still would send a move command every frame.
    if (target == n.transform().position()) return;
    // The others move by the same offset as the dragged node: if it goes from x 2 to x 5, each
    // moves by 3 and the group keeps its shape.
    if (session_.selection().size() > 1)
        moveSelectionBy(session_, target - n.transform().position());
    else
        moveNode(session_, n, target);
}

std::optional<Rect> NodeTool::box() const {
    if (!boxFrom_) return std::nullopt;
    return boxBetween(*boxFrom_, boxTo_);
}

bool NodeTool::keys(const Input& in) {
    // Outside a drag the keys are left to others. During one the answer is true whichever key is
    // down.
    if (!dragging_) return false;
    // An axis key locks the drag to that axis; the same key again frees it.
    const std::pair<Key, AxisLock> keys[] = {{Key::X, AxisLock::X}, {Key::Y, AxisLock::Y}, {Key::Z, AxisLock::Z}};
    for (const auto& [key, axis] : keys)
        if (in.keyDown(key)) {
            // Another axis key switches directly: X then Y locks to Y, and Y again frees the drag.
            axisLock_ = axisLock_ == axis ? AxisLock::None : axis;
            session_.notify(std::string("Drag along ") +
                            (axisLock_ == AxisLock::None ? "the plane" : axisName(axisLock_)));
        }
    return true;
}

void NodeTool::cancel() {
    hovered_.reset();
    dragged_.reset();
    dragging_ = false;
    boxFrom_.reset();
}

void NodeTool::drawGuides(const Transform& view) {
    // Through the guides of this frame's pointer: a node may have moved or gone since.
    auto radiusOf = [&](const Component* n) {
        for (const NodeGuide& g : guides_)
            if (g.node == n) return g.radius;
        // For a node that isn't in this frame's guides, such as one just added.
        return 0.5f;
    };
    SplineNode* selected = session_.selection().node();
    for (SplineNode* n : session_.selection().nodes()) {
        const float r = radiusOf(n);
        drawRing(view, n->transform().position(), r * 1.5f, Color::yellow());
        // A second ring just outside the first marks the node that commands on a single node act
        // on. At radius 0.5 the rings are 0.75 and 0.8.
        if (n == selected) drawRing(view, n->transform().position(), r * 1.6f, Color::yellow());
    }
    // A selected spline: its curve in yellow.
    for (GameObject* g : session_.selection().objects())
        if (SplineFormer* s = g->getComponent<SplineFormer>()) curveGuides_.draw(*s, Color::yellow());
    if (SplineNode* hovered = hovered_.get(); hovered && !session_.selection().contains(hovered->gameObject()))
        drawRing(view, hovered->transform().position(), radiusOf(hovered) * 1.4f, Color::white());
    drawAxis();
    drawBox(view);
}

void NodeTool::drawBox(const Transform& view) const {
    const std::optional<Rect> r = box();
    // The same limit as in release, so no outline shows while letting go would still count as a
    // click.
    if (!r || !camera_ || (r->width < kClickPixels && r->height < kClickPixels)) return;
    // The box's corners just beyond the near plane, so it lies over everything in the view.
    const float depth = camera_->effectiveNear() * 1.5f;
    auto at = [&](float x, float y) {
        const Ray ray = camera_->screenPointToRay({x, y});
        // Stretches slanted rays so that all four corners lie at the same depth along the view.
        // For a depth of 0.15 and a dot product of 0.75 the corner is 0.2 along its ray. The lower
        // bound keeps the division away from zero.
        return ray.origin + ray.direction * (depth / std::max(1e-3f, Vector3::dot(ray.direction, view.forward())));
    };
    const Vector3 a = at(r->x, r->y), b = at(r->x + r->width, r->y), c = at(r->x + r->width, r->y + r->height),
                  d = at(r->x, r->y + r->height);
    const Color white = Color::white();
    Guides::line(a, b, white);
    Guides::line(b, c, white);
    Guides::line(c, d, white);
    Guides::line(d, a, white);
}

void NodeTool::drawAxis() const {
    if (!dragging_ || axisLock_ == AxisLock::None) return;
    const Vector3 u = axisLock_ == AxisLock::X   ? Vector3::right()
                      : axisLock_ == AxisLock::Y ? Vector3::up()
                                                 : Vector3::forward();
    const Color c = axisLock_ == AxisLock::X ? Color::red() : axisLock_ == AxisLock::Y ? Color::green() : Color::blue();
    // Runs through the start of the drag, not the node's present place, because that is the line
    // the lock holds it to.
    Guides::line(dragOrigin_ - u * 1000.0f, dragOrigin_ + u * 1000.0f, c);
}

// Builds its own guide list, so it works without a NodeTool and doesn't depend on when one last
// ran.
SplineNode* nodeAt(World& world, const Camera& camera, Vector2 screenPoint) {
    const std::vector<NodeGuide> guides = nodeGuides(world);
    const std::optional<size_t> hit = pickNode(camera, guides, screenPoint);
    return hit ? static_cast<SplineNode*>(guides[*hit].node) : nullptr;
}

}  // namespace kb::editor
