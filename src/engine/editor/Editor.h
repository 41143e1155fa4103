#pragma once
// The scene editor: an orbit camera over a scene being edited, picking and dragging of spline nodes, adding
// and removing nodes, saving the scene to its file and exporting the lofted meshes. Headless logic: the
// window adds the inspector panel (EditorPanel.h) and the wheel.
//
// The editor lives in the world as an object of its own (a camera and EditorControls), first among the roots
// and tagged "MainCamera" so that its camera is the one drawn; it is never saved with the scene.
//
// Controls: right-drag orbits, middle-drag pans, the wheel zooms, W/A/S/D fly (Q/E down and up, Shift
// faster). Left-click selects the node whose guide sphere is under the pointer (empty space clears the
// selection); left-drag moves it on the plane through it that faces the camera, or with Shift along the
// ground plane. N adds a node after the selected one, Delete removes it, F frames it, Ctrl+S saves, X
// exports.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/editor/EditorCamera.h"
#include "engine/editor/FieldEditing.h"
#include "engine/editor/NodePicking.h"
#include "engine/editor/SplineAccess.h"
#include "platform/Component.h"
#include "platform/Value.h"
#include "platform/World.h"
#include "platform/render/Camera.h"

namespace kb::editor {

class Editor;

// The editor's place in the frame: input and camera in the per-frame step, its highlights in the guide pass.
class EditorControls final : public Component {
public:
    Editor* editor = nullptr;  // set by the editor, cleared when it goes
    void onFrame() override;
    void onGuidePass() override;
    static void describe(TypeBuilder<EditorControls>& t);
};

class Editor {
public:
    // `world` is being edited (setPlaying(false)) and holds the scene read from `sceneFile`, which Ctrl+S
    // writes back. Relative export folders are taken under `exportRoot`.
    Editor(World& world, std::unique_ptr<SplineAccess> splines, std::filesystem::path sceneFile,
           std::filesystem::path exportRoot);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    World& world() const { return world_; }
    Camera& camera() const;
    GameObject& object() const;
    OrbitView& view() { return view_; }
    SplineAccess& splines() { return *splines_; }
    const std::filesystem::path& sceneFile() const { return sceneFile_; }
    const std::filesystem::path& exportRoot() const { return exportRoot_; }

    // --- the frame (EditorControls) ---
    void update();
    void drawGuides();
    // Runs at the start of every update (the window's panel attaches itself there).
    std::function<void(Editor&)> onUpdate;
    // Wheel steps since the last frame (positive: zoom in).
    void scroll(float steps) { scroll_ += steps; }
    // The panel has the pointer or the keyboard: presses and keys are not the scene's then.
    void setPointerCaptured(bool captured) { pointerCaptured_ = captured; }
    void setKeyboardCaptured(bool captured) { keyboardCaptured_ = captured; }

    // --- selection ---
    Component* selected() const { return selected_.get(); }
    Component* hovered() const { return hovered_.get(); }
    void select(Component* node);
    // The node whose guide sphere is under a screen point (pixels, origin bottom-left), if any.
    Component* nodeAt(Vector2 screenPoint);
    bool dragging() const { return dragging_; }

    // --- commands (keys and the panel); each says what it did in status() and the log ---
    Component* addNode();  // after the selected one; the new node is selected
    bool removeSelected();
    bool save();
    ExportResult exportMeshes();
    void frameSelected();  // the whole spline when nothing is selected
    void frameAll();
    void frameStart();  // behind the first node, looking along its spline (the view at the start)
    void setNodePosition(Component& node, const Vector3& worldPosition);
    // An inspector edit (see editField); false with the reason in status() when it is refused.
    bool editField(Component& c, std::string_view field, const ValuePath& path, const Value& leaf);

    bool modified() const { return modified_; }
    const std::string& status() const { return status_; }

    // Shows a line in the panel's status and writes it to the log (a warning when it is a problem).
    void notify(std::string text, bool problem = false);

private:
    void updateView(bool ctrl, bool shift);
    void updateKeys(bool ctrl);
    void updateNodes(bool shift);

    World& world_;
    std::unique_ptr<SplineAccess> splines_;
    std::filesystem::path sceneFile_, exportRoot_;
    Value original_;  // the file as last read or written
    Handle<GameObject> object_;
    Handle<Camera> camera_;
    Handle<EditorControls> controls_;
    OrbitView view_;
    std::vector<NodeGuide> guides_;
    Handle<Component> selected_, hovered_;
    NodeDrag drag_;
    bool dragging_ = false, orbiting_ = false, panning_ = false;
    bool pointerCaptured_ = false, keyboardCaptured_ = false;
    float scroll_ = 0.0f;
    bool modified_ = false;
    std::string status_;
};

}  // namespace kb::editor
