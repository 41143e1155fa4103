#pragma once
// The track editor: a scene being edited (EditSession: its document, history, selection and status), the view
// over it (EditorView), the tools of the view (NodeTool, HandleTool, SplinePlacement while a new spline is
// placed), the keys, a test drive of the scene as edited (TestDrive), saving and exporting. Headless logic: the
// window adds the inspector panel (EditorPanel.h) and the wheel.
//
// The editor lives in the world as an object of its own (a camera and EditorControls), first among the roots
// and tagged "MainCamera" so that its camera is the one drawn; it is never saved with the scene.
//
// Keys: N adds a node after the selected one, Delete removes what is selected, Ctrl+C copies it and Ctrl+V
// pastes it at the pointer, F frames it, T toggles the top view, G grid
// snapping, Ctrl+Z undoes, Ctrl+Shift+Z or Ctrl+Y redoes, F5 test-drives (Shift+F5 from the camera; Esc
// returns), Ctrl+S saves, X exports.
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "editor/Clipboard.h"
#include "editor/EditSession.h"
#include "editor/EditorView.h"
#include "editor/HandleTool.h"
#include "editor/NodeTool.h"
#include "editor/ObjectTool.h"
#include "editor/RoadChecks.h"
#include "editor/SplineExport.h"
#include "editor/SplinePlacement.h"
#include "editor/TestDrive.h"
#include "engine/editor/Snapping.h"
#include "platform/Component.h"
#include "platform/SceneValidation.h"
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
    Editor(World& world, std::filesystem::path sceneFile, std::filesystem::path exportRoot);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    World& world() const { return world_; }
    EditSession& session() { return session_; }
    EditorView& view() { return view_; }
    Camera& camera() const { return view_.camera(); }
    GameObject& object() const { return *object_; }
    SnapSettings& snap() { return snap_; }
    const NodeTool& nodeTool() const { return nodes_; }
    ObjectTool& objectTool() { return objects_; }
    const std::filesystem::path& exportRoot() const { return exportRoot_; }

    // --- the frame (EditorControls) ---
    void update();
    void drawGuides();
    // Runs at the start of every update (the window's panel attaches itself there).
    std::function<void(Editor&)> onUpdate;
    // The panel has the pointer (a widget in use) or the keyboard: presses and keys are not the scene's then.
    void setPointerCaptured(bool captured) { pointerCaptured_ = captured; }
    void setKeyboardCaptured(bool captured) { keyboardCaptured_ = captured; }
    // Where the panel is: the pointer over it is the panel's, whatever the last frame said (pixels, origin
    // bottom-left).
    std::function<bool(Vector2)> panelContains;

    void toggleTopView();
    // Ctrl+C and Ctrl+V (the panel's buttons too): a paste goes where the pointer meets the ground.
    void copySelection() { clipboard_.copy(session_); }
    void paste();
    bool canPaste() const { return !clipboard_.empty(); }

    // --- a new spline ---
    // Starts one with the lofting set-up of `like`: the clicks that follow place its nodes on the ground (the
    // first click makes the spline), until Enter, Esc or a right-click.
    bool startNewSpline(SplineFormer& like);
    // The same with the new-track template's plain road (surface, kerbs, barriers), for a scene with no road to
    // copy or a road unlike the others.
    bool startPlainSpline();
    bool placing() const { return placement_ != nullptr; }
    void stopPlacing();
    // One placement click at a world point.
    bool placeAt(const Vector3& worldPoint);

    // --- test drive ---
    // Plays the scene as edited, straight from the countdown; the car starts at its start point, or with
    // `atPointer` on the road at the pointer (the point of a road nearest to it on screen), facing along it. Esc
    // (or stopTestDrive) returns to the editor with the view and the selection as they were.
    bool startTestDrive(bool atPointer);
    // The same from a screen point (the panel's button: the middle of the view).
    bool startTestDriveAt(Vector2 screenPoint);
    void stopTestDrive();
    bool testDriving() const { return drive_ != nullptr; }

    // The road checks (RoadChecks.h) and what the scene validator finds in the document (what the game would
    // refuse or warn of), as of the last recorded step: the panel lists them as the scene changes.
    const std::vector<RoadProblem>& roadProblems() const { return problems_; }
    const SceneFindings& sceneFindings() const { return findings_; }

private:
    void updateKeys(bool ctrl, bool shift);
    bool beginDrive(std::optional<DriveStart> start);
    void commandKeys(bool shift);
    // The road checks and the validator over the document once a change has settled.
    void checkWhenSettled();
    // The tools that take the pointer this frame, in order.
    std::vector<Tool*> tools();

    World& world_;
    std::filesystem::path exportRoot_;
    Handle<GameObject> object_;
    Handle<EditorControls> controls_;
    EditSession session_;
    EditorView view_;
    SnapSettings snap_;
    HandleTool handles_;
    ObjectTool objects_;
    NodeTool nodes_;
    std::unique_ptr<SplinePlacement> placement_;
    std::unique_ptr<TestDrive> drive_;
    Clipboard clipboard_;
    bool pointerCaptured_ = false, keyboardCaptured_ = false;
    std::vector<RoadProblem> problems_;
    SceneFindings findings_;
    std::string checkedDocument_;  // the document the problems are of
    std::string seenDocument_;     // the document as of the last frame
    long long nextCheckFrame_ = 0;
};

}  // namespace kb::editor
