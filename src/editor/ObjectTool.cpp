/*
 * Places, picks, drags and turns level objects. The pointer goes through three states in a fixed
 * order: an armed kind takes every frame, then a running drag, and only then can a press pick
 * something up. A press that hits no object is answered with false, so the caller can offer it
 * elsewhere. A drag remembers its object and the height it stood at, and seals the history when it
 * ends.
 */
#include "editor/ObjectTool.h"

#include <iterator>
#include <string>

#include "editor/SelectionCommands.h"
#include "engine/editor/Snapping.h"
#include "platform/render/Guides.h"

namespace kb::editor {
namespace {

// Measured on the screen, so a distant object is as easy to hit as a near one.
constexpr float kPickPixels = 16.0f;
constexpr float kRingRadius = 1.2f;

}  // namespace

GameObject* ObjectTool::selectedObject() const {
    GameObject* g = session_.selection().primary();
    return g && kindOf(*g) ? g : nullptr;
}

GameObject* ObjectTool::objectAt(const Camera& camera, Vector2 screenPoint) {
    GameObject* best = nullptr;
    float bestDistance = kPickPixels;
    for (const LevelObject& o : levelObjects(session_.world())) {
        const Vector3 s = camera.worldToScreenPoint(o.object->transform().position());
        // A point behind the camera can still give screen coordinates, so it has to be left out
        // here.
        if (s.z <= 0.0f) continue;
        const float d = (Vector2(s.x, s.y) - screenPoint).magnitude();
        // Strictly nearer wins: an object exactly 16 pixels away isn't hit, and of two equally
        // near the first in the list stays.
        if (d < bestDistance) best = o.object, bestDistance = d;
    }
    return best;
}

std::optional<Vector3> ObjectTool::pointAt(const PointerFrame& f, float planeHeight) const {
    const Ray ray = f.camera.screenPointToRay(f.pointer);
    // With snapping on, the height passed in plays no part.
    if (snapToSurface) return groundUnder(session_.world(), ray, f.camera.effectiveFar());
    // A ray this close to level would divide by almost zero and meet the plane absurdly far away,
    // if at all.
    if (std::abs(ray.direction.y) < 1e-5f) return std::nullopt;
    // From height 10 with a direction of -0.5 down to a plane at 0, t is 20. A negative t means
    // the plane is behind the ray's start.
    const float t = (planeHeight - ray.origin.y) / ray.direction.y;
    return t > 0.0f ? std::optional<Vector3>(ray.origin + ray.direction * t) : std::nullopt;
}

bool ObjectTool::pointer(const PointerFrame& f) {
    if (armed_) {
        if (f.captured) return true;
        if (f.input.mouseButtonDown(1)) armed_.reset();
        // Tested again because the right button may just have disarmed it. The kind stays armed
        // after placing, so the next click places another, at height 0 when snapping is off.
        if (armed_ && f.pressed())
            if (const std::optional<Vector3> p = pointAt(f, 0.0f))
                placeLevelObject(session_, *armed_, *p, roadYawNear(session_.world(), *p));
        return true;
    }
    if (dragging_) {
        GameObject* g = dragged_.get();
        if (!g || !f.input.mouseButton(0)) {
            dragging_ = false;
            dragged_.reset();
            session_.sealHistory();
            return true;
        }
        // The height under the object, which moveLevelObject adds back. At y 3 and standing 1
        // above, the pointer is followed on the plane at 2.
        const float base = g->transform().position().y - heightAbove_;
        if (const std::optional<Vector3> p = pointAt(f, base)) {
            if (session_.selection().size() > 1)
                moveSelectionBy(session_, *p + Vector3::up() * heightAbove_ - g->transform().position());
            else
                moveLevelObject(session_, *g, *p, heightAbove_);
        }
        return true;
    }
    // A Ctrl+press isn't taken here, which leaves it free for another use.
    if (!f.pressed() || f.ctrl) return false;
    GameObject* hit = objectAt(f.camera, f.pointer);
    if (!hit) return false;
    // Shift+click adds it to the selection or takes it out; a press on one of several selected drags them all.
    if (f.shift)
        session_.toggleSelected(*hit);
    else if (!session_.selection().contains(*hit))
        session_.select(hit);
    // Shift has just taken it out of the selection, so there is nothing to drag.
    if (!session_.selection().contains(*hit)) return true;
    // The height it stands over the surface below it stays while it moves.
    const Vector3 at = hit->transform().position();
    const std::optional<Vector3> below = surfaceBelow(session_.world(), at, hit);
    // With snapping off or nothing below, the height is 0 and the drag plane runs through the
    // object's own position.
    heightAbove_ = snapToSurface && below ? at.y - below->y : 0.0f;
    dragged_ = hit;
    dragging_ = true;
    return true;
}

bool ObjectTool::keys(const Input& in) {
    // Escape is taken only while a kind is armed, otherwise it isn't claimed here.
    if (armed_ && in.keyDown(Key::Escape)) {
        armed_.reset();
        return true;
    }
    // 1, 2 and 3 arm the palette's kinds (the same key again disarms).
    const Key keys[] = {Key::Alpha1, Key::Alpha2, Key::Alpha3};
    // The keys index kPlacedKinds by position, so their order must match and there must be at
    // least as many kinds as keys.
    for (size_t i = 0; i < std::size(keys); ++i)
        if (in.keyDown(keys[i])) {
            armed_ = armed_ == kPlacedKinds[i] ? std::nullopt : std::optional<LevelObjectKind>(kPlacedKinds[i]);
            if (armed_) session_.notify(std::string("Placing: each click on the road places a ") + kindName(*armed_));
            return true;
        }
    // Turning acts on the primary selected object alone, even when several are selected.
    GameObject* g = selectedObject();
    if (!g) return false;
    const bool shift = in.key(Key::LeftShift) || in.key(Key::RightShift);
    if (in.keyDown(Key::R)) {
        rotateLevelObject(session_, *g, shift ? -15.0f : 15.0f);
        return true;
    }
    return false;
}

void ObjectTool::drawGuides(const Transform& view) {
    const Selection& selected = session_.selection();
    for (const LevelObject& o : levelObjects(session_.world())) {
        const Vector3 p = o.object->transform().position();
        drawRing(view, p, selected.contains(*o.object) ? kRingRadius * 1.5f : kRingRadius, kindColour(o.kind));
    }
}

// Ends a drag but leaves the armed kind as it is.
void ObjectTool::cancel() {
    dragging_ = false;
    dragged_.reset();
}

}  // namespace kb::editor
