/*
 * Steers the editor's camera through view_, which holds the angles and the distance. update turns
 * drags, wheel steps, keys and pinches into changes of view_ and writes the result to the camera.
 * frame and frameAll change view_ alone, so the camera follows at the next update or apply, while
 * toggleTopView applies at once.
 */
#include "editor/EditorView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/SplineOperations.h"
#include "platform/render/Light.h"

namespace kb::editor {

EditorView::EditorView(World& world, Camera& camera) : world_(world), camera_(&camera) {}

void EditorView::apply() {
    if (Camera* cam = camera_.get()) view_.apply(cam->transform());
}

// A drag begins only with a press the panel has not captured, but ends with the release in any
// case. One begun in the view therefore goes on if the pointer is captured later.
void EditorView::update(const Input& in, float seconds, bool pointerCaptured, bool keyboardCaptured) {
    Camera& cam = *camera_;
    const bool ctrl = in.key(Key::LeftControl) || in.key(Key::RightControl);
    const bool shift = in.key(Key::LeftShift) || in.key(Key::RightShift);
    // Movement counts from the frame after the press: the press frame's movement happened before it.
    const bool wasOrbiting = orbiting_, wasPanning = panning_;
    if (in.mouseButtonDown(1) && !pointerCaptured) orbiting_ = true;
    if (in.mouseButtonDown(2) && !pointerCaptured) panning_ = true;
    if (!in.mouseButton(1)) orbiting_ = false;
    if (!in.mouseButton(2)) panning_ = false;
    if (orbiting_ && wasOrbiting) view_.orbit(in.pointerDelta());
    if (panning_ && wasPanning) view_.pan(in.pointerDelta(), cam.effectiveFieldOfView(), cam.pixelSize().y);
    if (scroll_ != 0.0f) {
        view_.zoom(scroll_);
        // Cleared once used, so that a wheel step zooms only once.
        scroll_ = 0.0f;
    }
    // Ctrl is left out because Ctrl+S would otherwise also fly backwards.
    if (!keyboardCaptured && !ctrl) {
        auto axis = [&](Key minus, Key plus) { return (in.key(plus) ? 1.0f : 0.0f) - (in.key(minus) ? 1.0f : 0.0f); };
        const Vector3 dir(axis(Key::A, Key::D), axis(Key::Q, Key::E), axis(Key::S, Key::W));
        if (dir != Vector3::zero()) view_.fly(dir, seconds, shift);
    }
    // Depth range that follows the view, from a node up close to a whole track.
    cam.nearClipPlane = math::clamp(view_.distance * 0.002f, 0.02f, 5.0f);
    cam.farClipPlane = std::max(2000.0f, view_.distance * 20.0f);
    cam.drawsFog = !overview();
    view_.apply(cam.transform());
    updatePinch(in, pointerCaptured);
}

bool EditorView::overview() const {
    // From above, or from farther out than the level's fog begins: the fog would hide the track being shaped.
    const Light* light = Light::main(world_);
    return topView_ || (light && light->fog && view_.distance > light->fogStart);
}

// A pinchDistance_ of 0 means no pinch is under way: the first frame with two fingers only records
// their distance, so the view does not jump.
void EditorView::updatePinch(const Input& in, bool pointerCaptured) {
    if (in.touchCount() != 2 || pointerCaptured) {
        pinchDistance_ = 0.0f;
        return;
    }
    const float d = Vector2::distance(in.touch(0).position, in.touch(1).position);
    // Fingers spread: closer, as the wheel's steps in are.
    if (pinchDistance_ > 1.0f && d > 1.0f) view_.zoom(std::log(d / pinchDistance_) / -std::log(0.85f));
    pinchDistance_ = d;
    apply();
}

void EditorView::frame(const GameObject* object) {
    const std::vector<NodeGuide> guides = nodeGuides(world_);
    const auto it = std::find_if(guides.begin(), guides.end(),
                                 [&](const NodeGuide& g) { return object && &g.node->gameObject() == object; });
    if (!object) {
        frameAll();
        return;
    }
    // A node with guide radius 2 is framed at 16, one with 0.5 at the minimum of 5, as is an
    // object that is no node.
    const float radius = it == guides.end() ? 5.0f : std::max(5.0f, it->radius * 8.0f);
    view_.frame(object->transform().position(), radius, camera_ ? camera_->effectiveFieldOfView() : 60.0f);
}

void EditorView::frameAll() {
    const std::vector<NodeGuide> guides = nodeGuides(world_);
    const float fov = camera_ ? camera_->effectiveFieldOfView() : 60.0f;
    if (guides.empty()) {
        view_.frame(Vector3::zero(), 10.0f, fov);
        return;
    }
    Vector3 lo = guides.front().position, hi = lo;
    for (const NodeGuide& g : guides) {
        lo = Vector3::min(lo, g.position);
        hi = Vector3::max(hi, g.position);
    }
    const Bounds b = Bounds::fromMinMax(lo, hi);
    // From above and a little aslant, so that heights still read.
    if (!topView_) view_.pitch = 60.0f;
    // A single node gives a box of no size, so the minimum keeps the radius at 5.
    view_.frame(b.center, std::max(b.extents.magnitude(), 5.0f), fov);
}

// Turns made in the top view are dropped on leaving it: the angles saved on entry return, while
// the distance stays as it is.
void EditorView::toggleTopView() {
    topView_ = !topView_;
    if (topView_) {
        savedYaw_ = view_.yaw;
        savedPitch_ = view_.pitch;
        view_.yaw = 0.0f;
        view_.pitch = 89.0f;
    } else {
        view_.yaw = savedYaw_;
        view_.pitch = savedPitch_;
    }
    apply();
}

}  // namespace kb::editor
