/*
 * Drives editing frame by frame from an object of its own in the world. EditorControls on that
 * object forwards the frame and guide hooks to Editor, whose update() first lets the session
 * record settled changes, then moves the view, handles keys, offers the pointer to the tools in
 * order and checks the scene. Tools and commands share one session, so they work on the same
 * selection and history. While a test drive runs, update() serves only the drive after calling
 * onUpdate. The session calls back before an undo, a redo or a scene change, so that a placement
 * or drag ends first.
 */
#include "editor/Editor.h"

#include <string>

#include "editor/NodeCommands.h"
#include "editor/RoadChecks.h"
#include "editor/SelectionCommands.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

namespace kb::editor {

void EditorControls::onFrame() {
    if (editor) editor->update();
}

void EditorControls::onGuidePass() {
    if (editor) editor->drawGuides();
}

// The editing world does not play, and there only types marked this way get their hooks.
void EditorControls::describe(TypeBuilder<EditorControls>& t) { t.runsWhileEditing(); }

namespace {

void registerEditorTypes(TypeRegistry& r) { r.add<EditorControls>("EditorControls"); }

// The editor's own object, its camera the one drawn.
GameObject& makeEditorObject(World& world) {
    GameObject& g = world.createObject("Editor Camera");
    g.setTag("MainCamera");
    g.transform().setSiblingIndex(0);  // the first camera tagged "MainCamera" is the one drawn
    world.keepAlive(g);
    Camera& cam = g.addComponent<Camera>();
    cam.nearClipPlane = 0.1f;
    cam.farClipPlane = 5000.0f;
    return g;
}

}  // namespace
KB_REGISTER_TYPES(registerEditorTypes)

Editor::Editor(World& world, std::filesystem::path sceneFile, std::filesystem::path exportRoot)
    : world_(world),
      exportRoot_(std::move(exportRoot)),
      object_(&makeEditorObject(world)),
      session_(world, std::move(sceneFile), *object_),
      view_(world, *object_->getComponent<Camera>()),
      handles_(session_),
      objects_(session_),
      nodes_(session_, snap_) {
    EditorControls& controls = object_->addComponent<EditorControls>();
    controls.editor = this;
    controls_ = &controls;
    // Ends a placement before undo, redo, a jump or opening a file, so that its last change can
    // still be recorded as a step.
    session_.onLeaveStep = [this] { stopPlacing(); };
    // Called just before another document is loaded: a drag carried on after that would work on
    // objects that are gone.
    session_.onRestore = [this] {
        handles_.cancel();
        objects_.cancel();
        nodes_.cancel();
    };
    view_.frameAll();
    view_.apply();
}

Editor::~Editor() {
    // The component lives until its object is destroyed, so its pointer is cleared first and its
    // hooks then do nothing. Either handle may already be empty.
    if (EditorControls* c = controls_.get()) c->editor = nullptr;
    if (GameObject* g = object_.get()) world_.destroyImmediate(*g);
}

// The order is the priority for pointer and keys: a placement under way comes before the handles,
// then objects, then nodes.
std::vector<Tool*> Editor::tools() {
    std::vector<Tool*> out;
    if (placement_) out.push_back(placement_.get());
    out.push_back(&handles_);
    out.push_back(&objects_);
    out.push_back(&nodes_);
    return out;
}

void Editor::update() {
    if (onUpdate) onUpdate(*this);
    if (!object_) return;
    const Input& in = world_.input();
    if (drive_) {
        if (!keyboardCaptured_ && in.keyDown(Key::Escape))
            stopTestDrive();
        else
            drive_->frame();
        return;
    }
    // Runs before this frame's input, with the tools' state from the last frame: a change made
    // then has had time to settle, and a drag still held keeps its step pending.
    session_.frame(handles_.busy() || objects_.busy() || nodes_.busy());
    const bool ctrl = in.key(Key::LeftControl) || in.key(Key::RightControl);
    const bool shift = in.key(Key::LeftShift) || in.key(Key::RightShift);
    // Decided by where the pointer is now: a click that moves onto the panel (or off it) in one frame goes
    // where it lands.
    const bool captured = pointerCaptured_ || (panelContains && panelContains(in.pointerPosition()));
    view_.update(in, world_.time().deltaTime(), captured, keyboardCaptured_);
    updateKeys(ctrl, shift);
    const PointerFrame frame{in, camera(), in.pointerPosition(), ctrl, shift, captured};
    bool taken = false;
    // The list is built after the keys are handled, since a key may have ended the placement. The
    // first tool to take the pointer keeps it, and those after it are told so.
    for (Tool* tool : tools()) {
        if (taken)
            tool->pointerTaken();
        else
            taken = tool->pointer(frame);
    }
    // Freed only after the loop, whose list holds a plain pointer to the placement.
    if (placement_ && placement_->done()) stopPlacing();
    checkWhenSettled();
}

void Editor::checkWhenSettled() {
    // Checked again once a recorded change has stood for a few frames: a step that keeps merging (a number
    // dragged in the panel) is checked when it stops, not on every frame of it.
    const std::string& now = session_.history().current();
    const long long frame = world_.time().frameCount();
    if (now != seenDocument_) {
        seenDocument_ = now;
        // A change seen at frame 100 is checked at 110; another at 105 moves that to 115.
        nextCheckFrame_ = frame + 10;
    }
    if (now == checkedDocument_ || frame < nextCheckFrame_) return;
    checkedDocument_ = now;
    problems_ = checkRoads(world_);
    findings_ = session_.validate(now);
}

void Editor::updateKeys(bool ctrl, bool shift) {
    if (keyboardCaptured_) return;
    const Input& in = world_.input();
    if (ctrl) {
        if (in.keyDown(Key::S)) session_.save();
        if (in.keyDown(Key::Z)) shift ? session_.redo() : session_.undo();
        if (in.keyDown(Key::Y)) session_.redo();
        if (in.keyDown(Key::C)) copySelection();
        if (in.keyDown(Key::V)) paste();
        // Returns even when no shortcut matched, so Ctrl+X or Ctrl+N does not fall through to the
        // plain commands.
        return;
    }
    for (Tool* tool : tools())
        if (tool->keys(in)) return;
    if (placement_ && placement_->done()) stopPlacing();
    commandKeys(shift);
}

void Editor::commandKeys(bool shift) {
    const Input& in = world_.input();
    if (in.keyDown(Key::F5)) startTestDrive(shift);
    if (in.keyDown(Key::N)) addNode(session_);
    if (in.keyDown(Key::Delete)) deleteSelection(session_);
    if (in.keyDown(Key::X)) exportMeshes(session_, exportRoot_);
    if (in.keyDown(Key::F)) view_.frame(session_.selection().primary());
    if (in.keyDown(Key::T)) toggleTopView();
    if (in.keyDown(Key::G)) {
        snap_.grid = !snap_.grid;
        session_.notify(snap_.grid ? "Grid snapping on" : "Grid snapping off");
    }
}

void Editor::drawGuides() {
    if (!object_) return;
    const Transform& view = camera().transform();
    nodes_.drawGuides(view);
    handles_.drawGuides(view);
    objects_.drawGuides(view);
    if (snap_.showGrid) {
        // Lines a few tens of pixels apart whatever the distance: the snap step times a power of ten.
        float step = std::max(snap_.step, SnapSettings::kMinStep);
        while (step * 40.0f < view_.orbit().distance * 0.5f) step *= 10.0f;
        drawGrid(view_.orbit().pivot, step, 40);
    }
}

void Editor::paste() {
    const Vector2 pointer = world_.input().pointerPosition();
    // Stays empty with the pointer over the panel, and the copies then go beside the originals.
    std::optional<Vector3> at;
    if (!panelContains || !panelContains(pointer))
        at = groundUnder(world_, camera().screenPointToRay(pointer), camera().effectiveFar());
    session_.flushCommit();
    clipboard_.paste(session_, at);
}

void Editor::toggleTopView() {
    view_.toggleTopView();
    session_.notify(view_.topView() ? "Top view" : "Perspective view");
}

bool Editor::startNewSpline(SplineFormer& like) {
    if (like.gameObject().id().empty()) {
        session_.notify("Cannot copy spline \"" + like.gameObject().name() + "\": save the scene first", true);
        return false;
    }
    session_.flushCommit();
    placement_ = std::make_unique<SplinePlacement>(session_, &like, snap_);
    session_.notify("New spline like " + like.gameObject().name() +
                    ": click the ground to place its nodes; Enter, Esc or a right-click ends");
    return true;
}

bool Editor::startPlainSpline() {
    session_.flushCommit();
    placement_ = std::make_unique<SplinePlacement>(session_, nullptr, snap_);
    session_.notify("New plain road: click the ground to place its nodes; Enter, Esc or a right-click ends");
    return true;
}

void Editor::stopPlacing() {
    if (!placement_) return;
    // Moved out first, so placement_ is already empty should finish() lead back here.
    const std::unique_ptr<SplinePlacement> done = std::move(placement_);
    done->finish();
}

bool Editor::placeAt(const Vector3& worldPoint) {
    if (!placement_) return false;
    try {
        return placement_->place(worldPoint);
    } catch (const std::exception& e) {
        session_.notify(std::string("No new spline: ") + e.what(), true);
        // One failed node ends the whole placement, not just this click.
        stopPlacing();
        return false;
    }
}

bool Editor::startTestDrive(bool atPointer) {
    if (atPointer) return startTestDriveAt(world_.input().pointerPosition());
    return beginDrive({});
}

bool Editor::startTestDriveAt(Vector2 screenPoint) {
    const std::optional<DriveStart> start = roadPointNear(world_, camera(), screenPoint);
    if (!start) {
        session_.notify("No test drive from here: no road in view", true);
        return false;
    }
    return beginDrive(start);
}

bool Editor::beginDrive(std::optional<DriveStart> start) {
    if (drive_) return false;
    // The road and scene checks come before stopPlacing(), so a refusal by them leaves a placement
    // under way.
    if (const std::vector<RoadProblem> problems = checkRoads(world_); !problems.empty()) {
        session_.notify("No test drive: " + describe(problems), true);
        return false;
    }
    session_.flushCommit();
    if (const SceneFinding* error = session_.validate(session_.document()).firstError()) {
        session_.notify("No test drive: the game would refuse the scene: " + error->text(), true);
        return false;
    }
    stopPlacing();
    // Finishing the placement may have committed a change of its own, which is recorded before the
    // drive begins.
    session_.flushCommit();
    try {
        drive_ = std::make_unique<TestDrive>(session_, view_, start);
    } catch (const std::exception& e) {
        session_.notify(std::string("No test drive: ") + e.what(), true);
        return false;
    }
    session_.notify(start ? "Test drive from the road at the pointer: Esc returns to the editor"
                          : "Test drive: Esc returns to the editor");
    return true;
}

void Editor::stopTestDrive() {
    if (!drive_) return;
    std::unique_ptr<TestDrive> drive = std::move(drive_);
    drive->end();
    session_.notify("Back in the editor");
}

}  // namespace kb::editor
