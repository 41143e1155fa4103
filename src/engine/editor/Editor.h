#pragma once
// The scene editor: an orbit camera over a scene being edited, picking and dragging of spline nodes and their
// handles, snapping, adding and removing nodes and splines, one undo history over every change, a test drive of
// the scene as edited, saving the scene to its file and exporting the lofted meshes. Headless logic: the window
// adds the inspector panel (EditorPanel.h) and the wheel.
//
// The editor lives in the world as an object of its own (a camera and EditorControls), first among the roots
// and tagged "MainCamera" so that its camera is the one drawn; it is never saved with the scene.
//
// Controls: right-drag orbits, middle-drag pans, the wheel (or a two-finger pinch) zooms, W/A/S/D fly (Q/E
// down and up, Shift faster), T toggles the top view. Left-click selects the node whose guide sphere is under
// the pointer (empty space clears the selection); left-drag moves it on the plane through it that faces the
// camera, or with Shift along the ground plane; X, Y or Z during a drag locks it to that axis. The selected
// node's tangent points and roll handle drag too (Shift: both tangents as long). Ctrl+click on the road's curve
// splits the segment there. N adds a node after the selected one, Delete removes it, F frames it, G toggles grid
// snapping, Ctrl+Z undoes, Ctrl+Shift+Z or Ctrl+Y redoes, F5 test-drives (Esc returns), Ctrl+S saves, X exports.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/editor/CommandHistory.h"
#include "engine/editor/EditorCamera.h"
#include "engine/editor/FieldEditing.h"
#include "engine/editor/NodePicking.h"
#include "engine/editor/SceneWriter.h"
#include "engine/editor/Snapping.h"
#include "engine/editor/SplineAccess.h"
#include "platform/Component.h"
#include "platform/Value.h"
#include "platform/World.h"
#include "platform/render/Camera.h"

namespace kb::editor {

class Editor;
class TestDrive;
class SplinePlacement;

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

    // The selected node's handles, when it has them.
    std::optional<NodeHandles> selectedHandles();
    // The spline of the selection (the selected node's).
    Component* selectedSpline();

    // --- commands (keys and the panel); each says what it did in status() and the log ---
    Component* addNode();  // after the selected one; the new node is selected
    bool removeSelected();
    bool save();
    ExportResult exportMeshes();
    void frameSelected();  // the whole spline when nothing is selected
    void frameAll();       // the whole track from above (the view at the start)
    void toggleTopView();
    bool topView() const { return topView_; }
    void setNodePosition(Component& node, const Vector3& worldPosition);
    // An inspector edit (see editField); false with the reason in status() when it is refused.
    bool editField(Component& c, std::string_view field, const ValuePath& path, const Value& leaf);
    // A handle of the selected node moved towards a world point (see SplineAccess::dragHandle).
    bool dragHandle(HandleKind kind, const Vector3& worldPoint, bool mirrored);

    // --- splines ---
    // Starts a new spline with the lofting set-up of `like`: the clicks that follow place its nodes on the ground
    // (the first click makes the spline), until Enter, Esc or a right-click.
    bool startNewSpline(Component& like);
    bool placing() const { return placement_ != nullptr; }
    void stopPlacing();
    // One placement click at a world point.
    bool placeAt(const Vector3& worldPoint);
    // (Splitting, closing and deleting splines: SplineEditing.h.)

    // --- history ---
    // The scene as a document (what a save would write).
    std::string document();
    // Records a change as a step once it has settled (the next frame's update, or any history action). A step
    // with the same non-empty merge key as the last one, while unsealed, joins it (a drag is one step).
    void commit(std::string label, std::string mergeKey = {});
    void flushCommit();
    // Ends merging: the next change is a step of its own.
    void sealHistory();
    bool undo();
    bool redo();
    bool jumpTo(size_t step);
    // Puts a document in place of the scene, keeping the selection (by its object's path of names).
    void restore(const std::string& document);
    std::string selectionPath() const;
    void selectPath(const std::string& path);
    const CommandHistory& history() const { return history_; }
    CommandHistory& history() { return history_; }

    // --- test drive ---
    // Plays the scene as edited (meshes, colliders and waypoints rebuilt from it); the car starts at its start
    // point, or under the camera's pivot when `atCamera`. Esc (or stopTestDrive) returns to the editor with the
    // view and the selection as they were; nothing of the drive reaches the document.
    bool startTestDrive(bool atCamera);
    void stopTestDrive();
    bool testDriving() const { return drive_ != nullptr; }

    // --- snapping ---
    SnapSettings& snap() { return snap_; }
    AxisLock axisLock() const { return axisLock_; }
    // A node position after grid and surface snapping (the surface below leaves out the selected spline).
    Vector3 snapped(const Vector3& p, const Component* movingNode);

    bool modified() const { return !history_.isClean() || pending_.has_value(); }
    const std::string& status() const { return status_; }

    // Shows a line in the panel's status and writes it to the log (a warning when it is a problem).
    void notify(std::string text, bool problem = false);

private:
    struct PendingCommit {
        std::string label, mergeKey;
    };
    void resetHistory();
    void updateView(bool ctrl, bool shift);
    void updatePinch();
    void updateKeys(bool ctrl, bool shift);
    void updateNodes(bool ctrl, bool shift);
    bool updateHandles(bool shift);
    void dragNode(Component& n, bool shift);

    World& world_;
    std::unique_ptr<SplineAccess> splines_;
    std::filesystem::path sceneFile_, exportRoot_;
    SceneSource source_;  // the file as last read or written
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
    std::string status_;
    CommandHistory history_;
    std::optional<PendingCommit> pending_;
    SnapSettings snap_;
    AxisLock axisLock_ = AxisLock::None;
    Vector3 dragOrigin_;  // where the dragged node started (the axis lock runs through it)
    std::optional<HandleKind> handleDrag_;
    std::optional<HandleKind> hoveredHandle_;
    bool topView_ = false;
    float savedYaw_ = 0.0f, savedPitch_ = 60.0f;  // the view's angles before the top view
    float pinchDistance_ = 0.0f;
    std::unique_ptr<SplinePlacement> placement_;
    std::unique_ptr<TestDrive> drive_;
    int settleFrames_ = 2;
};

}  // namespace kb::editor
