#pragma once
// The editor's camera over the scene: right-drag orbits about the pivot, middle-drag pans, the wheel (or a
// two-finger pinch) zooms, W/A/S/D fly (Q/E down and up, Shift faster); framing a node or the whole track, and
// the top view (straight down, north up) and back. The state is an OrbitView (EditorCamera.h).
#include "engine/editor/EditorCamera.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/World.h"
#include "platform/render/Camera.h"

namespace kb::editor {

class EditorView {
public:
    EditorView(World& world, Camera& camera);

    Camera& camera() const { return *camera_; }
    OrbitView& orbit() { return view_; }
    const OrbitView& orbit() const { return view_; }

    // Once per frame, before the tools. `pointerCaptured` and `keyboardCaptured`: the panel has them.
    void update(const Input& input, float seconds, bool pointerCaptured, bool keyboardCaptured);
    // Wheel steps since the last frame (positive: zoom in).
    void scroll(float steps) { scroll_ += steps; }
    // Puts the orbit view on the camera (after it was changed from outside).
    void apply();

    // Frames a node's guide sphere, or the whole track when `object` is none or draws no guide.
    void frame(const GameObject* object);
    // The whole track from above (the view at the start).
    void frameAll();
    void toggleTopView();
    bool topView() const { return topView_; }
    // The view shows the track as a whole (the top view, or farther out than the scene's fog begins): the
    // camera draws it without the fog.
    bool overview() const;

private:
    void updatePinch(const Input& in, bool pointerCaptured);

    World& world_;
    Handle<Camera> camera_;
    OrbitView view_;
    bool orbiting_ = false, panning_ = false;
    float scroll_ = 0.0f;
    float pinchDistance_ = 0.0f;
    bool topView_ = false;
    float savedYaw_ = 0.0f, savedPitch_ = 60.0f;  // the view's angles before the top view
};

}  // namespace kb::editor
