/*
 * Runs the scene editor from inside the world it edits: a camera object carries an EditorControls
 * component whose callbacks drive update and drawGuides. Each frame turns input into view
 * movement, commands, and handle or node drags, and the edits go through SplineAccess. A change
 * calls commit, which only notes a pending step; flushCommit later writes the scene to text and
 * records it in the history. Undo, redo and jumps load such a text back and find the selection
 * again by its path of names. During a test drive the editing part of update is skipped.
 */
#include "engine/editor/Editor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/JsonFile.h"
#include "engine/editor/SceneWriter.h"
#include "engine/editor/SplineEditing.h"
#include "engine/editor/SplinePlacement.h"
#include "engine/editor/TestDrive.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Guides.h"

namespace kb::editor {

// The pointer is cleared by the Editor's destructor, so a component that outlives its editor does
// nothing.
void EditorControls::onFrame() {
    if (editor) editor->update();
}

void EditorControls::onGuidePass() {
    if (editor) editor->drawGuides();
}

void EditorControls::describe(TypeBuilder<EditorControls>& t) { t.runsWhileEditing(); }

namespace {
void registerEditorTypes(TypeRegistry& r) { r.add<EditorControls>("EditorControls"); }
}  // namespace
KB_REGISTER_TYPES(registerEditorTypes)

Editor::Editor(World& world, std::unique_ptr<SplineAccess> splines, std::filesystem::path sceneFile,
               std::filesystem::path exportRoot)
    : world_(world),
      splines_(std::move(splines)),
      sceneFile_(std::move(sceneFile)),
      exportRoot_(std::move(exportRoot)) {
    try {
        source_ = SceneSource::read(sceneFile_);
    } catch (const std::exception&) {
        source_ = SceneSource();  // a scene that is not (yet) a file: saved from scratch
    }
    GameObject& g = world_.createObject("Editor Camera");
    g.setTag("MainCamera");
    g.transform().setSiblingIndex(0);  // the first camera tagged "MainCamera" is the one drawn
    world_.keepAlive(g);
    Camera& cam = g.addComponent<Camera>();
    cam.nearClipPlane = 0.1f;
    cam.farClipPlane = 5000.0f;
    EditorControls& controls = g.addComponent<EditorControls>();
    controls.editor = this;
    object_ = &g;
    camera_ = &cam;
    controls_ = &controls;
    // Comes after camera_ is set, because framing asks the camera for its field of view and falls
    // back to 60 degrees without one. The view is then applied by hand, since no frame has run
    // yet.
    frameAll();
    view_.apply(g.transform());
    resetHistory();
}

void Editor::resetHistory() {
    try {
        // What the designer changes from here on is what a save writes anew.
        const GameObject* own = object_.get();
        // Taken before document() below, which writes the scene against source_. The predicate
        // marks the editor's own camera object, as it does in document() and save().
        source_.opened = snapshotScene(world_, [own](const GameObject& g) { return &g == own; });
        // document() is evaluated before reset is entered, so if it throws, the history keeps the
        // steps it had.
        history_.reset(document());
    } catch (const std::exception& e) {
        // The scene opens and edits; a change is recorded once the scene can be written again.
        notify(std::string("Undo starts once the scene can be written: ") + e.what(), true);
    }
}

Editor::~Editor() {
    // Cut the link before destroying the object, so no callback during or after the destruction
    // reaches a half-destroyed editor.
    if (EditorControls* c = controls_.get()) c->editor = nullptr;
    if (GameObject* g = object_.get()) world_.destroyImmediate(*g);
}

// Both accessors dereference their handle without a test, so callers need the camera object to be
// alive.
Camera& Editor::camera() const { return *camera_; }
GameObject& Editor::object() const { return *object_; }

void Editor::notify(std::string text, bool problem) {
    status_ = std::move(text);
    if (problem)
        log::warning(status_);
    else
        log::info(status_);
}

// ---------------------------------------------------------------- the frame

void Editor::update() {
    // Runs before the camera check and the test drive branch, so the hook is called in those
    // frames too.
    if (onUpdate) onUpdate(*this);
    if (!camera_) return;
    if (drive_) {
        if (!keyboardCaptured_ && world_.input().keyDown(Key::Escape))
            stopTestDrive();
        else
            drive_->frame();
        return;
    }
    // The scene as it first settles (nodes named and placed by their splines' first frames) is the clean state.
    if (settleFrames_ > 0) {
        --settleFrames_;
        // Only an untouched history is started over. Once a step is recorded or a change is
        // pending, a reset would swallow the user's edit into the clean state.
        if (history_.size() == 1 && !pending_) resetHistory();
    }
    // Writing the whole scene to text for every frame of a drag would be wasted work, so the
    // pending step waits until the drag ends.
    if (!dragging_ && !handleDrag_) flushCommit();
    const Input& in = world_.input();
    const bool ctrl = in.key(Key::LeftControl) || in.key(Key::RightControl);
    const bool shift = in.key(Key::LeftShift) || in.key(Key::RightShift);
    // The view moves first so that the picking below uses this frame's camera. Handles get the
    // pointer before nodes; only when they don't claim it are nodes hovered, selected or dragged.
    updateView(ctrl, shift);
    updatePinch();
    updateKeys(ctrl, shift);
    if (!updateHandles(shift)) updateNodes(ctrl, shift);
}

void Editor::updatePinch() {
    const Input& in = world_.input();
    if (in.touchCount() != 2 || pointerCaptured_) {
        // Zero marks that no pinch is under way, so the first frame with two fingers only stores
        // their distance and does not zoom.
        pinchDistance_ = 0.0f;
        return;
    }
    const float d = Vector2::distance(in.touch(0).position, in.touch(1).position);
    // Fingers spread: closer, as the wheel's steps in are.
    if (pinchDistance_ > 1.0f && d > 1.0f) view_.zoom(std::log(d / pinchDistance_) / -std::log(0.85f));
    pinchDistance_ = d;
    view_.apply(camera_->transform());
}

void Editor::updateView(bool ctrl, bool shift) {
    const Input& in = world_.input();
    Camera& cam = *camera_;
    // Movement counts from the frame after the press: the press frame's movement happened before it.
    const bool wasOrbiting = orbiting_, wasPanning = panning_;
    if (in.mouseButtonDown(1) && !pointerCaptured_) orbiting_ = true;
    if (in.mouseButtonDown(2) && !pointerCaptured_) panning_ = true;
    if (!in.mouseButton(1)) orbiting_ = false;
    if (!in.mouseButton(2)) panning_ = false;
    if (orbiting_ && wasOrbiting) view_.orbit(in.pointerDelta());
    if (panning_ && wasPanning) view_.pan(in.pointerDelta(), cam.effectiveFieldOfView(), cam.pixelSize().y);
    if (scroll_ != 0.0f) {
        view_.zoom(scroll_);
        // Cleared once used, or the same scroll would zoom again in the next frame.
        scroll_ = 0.0f;
    }
    // Ctrl is excluded because S is both a flying key and, with Ctrl, the save command. Opposite
    // keys held together cancel to zero.
    if (!keyboardCaptured_ && !ctrl) {
        auto axis = [&](Key minus, Key plus) { return (in.key(plus) ? 1.0f : 0.0f) - (in.key(minus) ? 1.0f : 0.0f); };
        const Vector3 dir(axis(Key::A, Key::D), axis(Key::Q, Key::E), axis(Key::S, Key::W));
        if (dir != Vector3::zero()) view_.fly(dir, world_.time().deltaTime(), shift);
    }
    // Depth range that follows the view, from a node up close to a whole track.
    cam.nearClipPlane = math::clamp(view_.distance * 0.002f, 0.02f, 5.0f);
    cam.farClipPlane = std::max(2000.0f, view_.distance * 20.0f);
    view_.apply(cam.transform());
}

void Editor::updateKeys(bool ctrl, bool shift) {
    if (keyboardCaptured_) return;
    const Input& in = world_.input();
    // Returns even when no shortcut matched, so a plain key's command does not run while Ctrl is
    // held.
    if (ctrl) {
        if (in.keyDown(Key::S)) save();
        if (in.keyDown(Key::Z)) shift ? redo() : undo();
        if (in.keyDown(Key::Y)) redo();
        return;
    }
    // Comes before the plain commands because X locks an axis during a drag but exports meshes
    // otherwise. The return also keeps Delete and N from changing the node list under a drag.
    if (dragging_) {
        // An axis key locks the drag to that axis; the same key again frees it.
        const std::pair<Key, AxisLock> keys[] = {{Key::X, AxisLock::X}, {Key::Y, AxisLock::Y}, {Key::Z, AxisLock::Z}};
        for (const auto& [key, axis] : keys)
            if (in.keyDown(key)) {
                axisLock_ = axisLock_ == axis ? AxisLock::None : axis;
                notify(std::string("Drag along ") + (axisLock_ == AxisLock::None ? "the plane" : axisName(axisLock_)));
            }
        return;
    }
    if (placing() && (in.keyDown(Key::Return) || in.keyDown(Key::Escape))) stopPlacing();
    if (in.keyDown(Key::F5)) startTestDrive(shift);
    if (in.keyDown(Key::N)) addNode();
    if (in.keyDown(Key::Delete)) removeSelected();
    if (in.keyDown(Key::X)) exportMeshes();
    if (in.keyDown(Key::F)) frameSelected();
    if (in.keyDown(Key::T)) toggleTopView();
    if (in.keyDown(Key::G)) {
        snap_.grid = !snap_.grid;
        notify(snap_.grid ? "Grid snapping on" : "Grid snapping off");
    }
}

void Editor::updateNodes(bool ctrl, bool shift) {
    const Input& in = world_.input();
    const Camera& cam = *camera_;
    const Vector2 pointer = in.pointerPosition();
    // Read anew here because nodes may have moved or gone; drawGuides later takes its ring sizes
    // from the same list.
    guides_ = splines_->nodes(world_);
    const std::optional<size_t> hit = pointerCaptured_ ? std::nullopt : pickNode(cam, guides_, pointer);
    hovered_ = hit ? guides_[*hit].node : nullptr;

    if (placing()) {
        // If both buttons go down in one frame, placing ends here and placeAt below refuses, so no
        // last node is added.
        if (in.mouseButtonDown(1) && !pointerCaptured_) stopPlacing();
        if (in.mouseButtonDown(0) && !pointerCaptured_)
            if (const std::optional<Vector3> p = groundUnder(world_, cam.screenPointToRay(pointer), cam.effectiveFar()))
                placeAt(snapped(*p, nullptr));
        return;
    }
    if (in.mouseButtonDown(0) && !pointerCaptured_) {
        // Ctrl splits a segment only away from nodes; over a node, the click selects as usual.
        if (ctrl && !hovered_) {
            splitSegmentAt(*this, pointer);
            return;
        }
        // A click on empty ground passes null, which clears the selection.
        select(hovered_.get());
        dragging_ = false;
        // A press already released within the same frame selects the node without starting a drag.
        if (Component* n = selected_.get(); n && in.mouseButton(0)) {
            drag_.begin(cam, n->transform().position(), pointer, shift);
            dragOrigin_ = n->transform().position();
            axisLock_ = AxisLock::None;
            dragging_ = true;
        }
    }
    if (!dragging_) return;
    Component* n = selected_.get();
    // The drag also ends when the node has disappeared. Sealing flushes the pending move, so the
    // whole drag becomes one step and the next drag of the same node starts another.
    if (!n || !in.mouseButton(0)) {
        dragging_ = false;
        axisLock_ = AxisLock::None;
        sealHistory();
        return;
    }
    dragNode(*n, shift);
}

void Editor::dragNode(Component& n, bool shift) {
    const Camera& cam = *camera_;
    const Vector2 pointer = world_.input().pointerPosition();
    std::optional<Vector3> p;
    if (axisLock_ != AxisLock::None) {
        // The lock is measured along the line through the drag's starting point, not through the
        // node's present place, so changing axis in mid-drag does not add up offsets.
        p = closestOnAxis(cam.screenPointToRay(pointer), dragOrigin_, axisLock_);
    } else {
        // Shift pressed or let go mid-drag: carry on from here on the other plane.
        if (shift != drag_.ground()) drag_.begin(cam, n.transform().position(), pointer, shift);
        p = drag_.update(cam, pointer);
    }
    if (!p) return;
    Vector3 target = snapped(*p, &n);
    // Locked to an axis, the other two coordinates stay where the drag started.
    if (axisLock_ == AxisLock::X) target = {target.x, dragOrigin_.y, dragOrigin_.z};
    // Uses the height before snapping: surface snapping sets y to the ground and would cancel a
    // vertical drag. X and Z take the snapped value, so a lock on X from (2, 1, 5) with a target
    // of (6, 3, 9) gives (6, 1, 5).
    if (axisLock_ == AxisLock::Y) target = {dragOrigin_.x, p->y, dragOrigin_.z};
    if (axisLock_ == AxisLock::Z) target = {dragOrigin_.x, dragOrigin_.y, target.z};
    // Holding the pointer still causes no change notice and no commit.
    if (target != n.transform().position()) setNodePosition(n, target);
}

// Returns true when a handle owns the pointer this frame, which makes update skip updateNodes.
// Otherwise the press that grabs a handle would also count as a click on empty ground and clear
// the selection.
bool Editor::updateHandles(bool shift) {
    const Input& in = world_.input();
    const Camera& cam = *camera_;
    const Vector2 pointer = in.pointerPosition();
    hoveredHandle_.reset();
    const std::optional<NodeHandles> h = placing() ? std::nullopt : selectedHandles();
    if (!h) {
        handleDrag_.reset();
        return false;
    }
    if (handleDrag_) {
        if (!in.mouseButton(0)) {
            handleDrag_.reset();
            sealHistory();
            // The frame of the release is still claimed, so the node code does not run on it.
            return true;
        }
        if (const std::optional<Vector3> p = drag_.update(cam, pointer)) dragHandle(*handleDrag_, *p, shift);
        return true;
    }
    if (pointerCaptured_) return false;
    // The handles that can move, as spheres to pick.
    std::vector<NodeGuide> spheres;
    // Kept parallel to spheres: the index that pickNode returns is used in both, so every push
    // must go to the two lists together.
    std::vector<HandleKind> kinds;
    Component* node = selected_.get();
    const float r = h->size * 0.6f;
    if (h->leftFree) spheres.push_back({node, h->left, r}), kinds.push_back(HandleKind::Left);
    if (h->rightFree) spheres.push_back({node, h->right, r}), kinds.push_back(HandleKind::Right);
    spheres.push_back({node, h->roll, r});
    kinds.push_back(HandleKind::Roll);
    const std::optional<size_t> hit = pickNode(cam, spheres, pointer, 6.0f);
    if (!hit) return false;
    hoveredHandle_ = kinds[*hit];
    // Hovering alone does not claim the pointer, so node hovering goes on as usual.
    if (!in.mouseButtonDown(0)) return false;
    handleDrag_ = kinds[*hit];
    // The last argument is fixed to false because Shift has another meaning here: it is passed to
    // dragHandle as the mirrored flag instead of choosing the drag plane.
    drag_.begin(cam, spheres[*hit].position, pointer, false);
    return true;
}

void Editor::drawGuides() {
    if (!camera_) return;
    const Transform& view = camera_->transform();
    auto ring = [&](const Vector3& c, float r, const Color& colour) {
        constexpr int kSegments = 32;
        // Built from the camera's right and up axes, so each ring faces the viewer. The 32 chords
        // cover 11.25 degrees each, and the last one ends where the first began.
        const Vector3 x = view.right() * r, y = view.up() * r;
        Vector3 prev = c + x;
        for (int i = 1; i <= kSegments; ++i) {
            const float a = static_cast<float>(i) / kSegments * 2.0f * math::Pi;
            const Vector3 p = c + x * std::cos(a) + y * std::sin(a);
            Guides::line(prev, p, colour);
            prev = p;
        }
    };
    // Through the handles: a node may have moved or gone since this frame's update.
    auto radiusOf = [&](const Component* n) {
        for (const NodeGuide& g : guides_)
            if (g.node == n) return g.radius;
        // A node that joined the scene after guides_ was filled is not in the list yet and gets
        // this size.
        return 0.5f;
    };
    Component* selected = selected_.get();
    if (selected) {
        const float r = radiusOf(selected);
        ring(selected->transform().position(), r * 1.5f, Color::yellow());
        ring(selected->transform().position(), r * 1.6f, Color::yellow());
    }
    if (Component* hovered = hovered_.get(); hovered && hovered != selected)
        ring(hovered->transform().position(), radiusOf(hovered) * 1.4f, Color::white());
    if (const std::optional<NodeHandles> h = selectedHandles()) {
        // Tangent handles: lines to the tangent points, rings where a drag can take them; the roll handle.
        const Color tangent(0.2f, 0.9f, 1.0f), roll(1.0f, 0.55f, 0.1f), hot(1.0f, 1.0f, 1.0f);
        auto colourOf = [&](HandleKind k, const Color& c) { return hoveredHandle_ == k || handleDrag_ == k ? hot : c; };
        Guides::line(h->node, h->left, tangent);
        Guides::line(h->node, h->right, tangent);
        if (h->leftFree) ring(h->left, h->size * 0.6f, colourOf(HandleKind::Left, tangent));
        if (h->rightFree) ring(h->right, h->size * 0.6f, colourOf(HandleKind::Right, tangent));
        Guides::line(h->node, h->roll, colourOf(HandleKind::Roll, roll));
        ring(h->roll, h->size * 0.6f, colourOf(HandleKind::Roll, roll));
    }
    if (dragging_ && axisLock_ != AxisLock::None) {
        const Vector3 u = axisLock_ == AxisLock::X   ? Vector3::right()
                          : axisLock_ == AxisLock::Y ? Vector3::up()
                                                     : Vector3::forward();
        const Color c = axisLock_ == AxisLock::X   ? Color::red()
                        : axisLock_ == AxisLock::Y ? Color::green()
                                                   : Color::blue();
        Guides::line(dragOrigin_ - u * 1000.0f, dragOrigin_ + u * 1000.0f, c);
    }
    if (snap_.showGrid) {
        // Lines a few tens of pixels apart whatever the distance: the snap step times a power of ten.
        float step = std::max(snap_.step, SnapSettings::kMinStep);
        while (step * 40.0f < view_.distance * 0.5f) step *= 10.0f;
        drawGrid(view_.pivot, step, 40);
    }
}

// ---------------------------------------------------------------- selection

void Editor::select(Component* node) {
    // Anything that is not a node counts as no selection, so selected_ is not given a component
    // the handle and spline lookups don't expect.
    if (node && !splines_->isNode(*node)) node = nullptr;
    // Selecting the same node again does not seal, so further edits to it can still merge.
    if (node != selected_.get()) sealHistory();
    selected_ = node;
}

std::optional<NodeHandles> Editor::selectedHandles() {
    Component* n = selected_.get();
    return n ? splines_->handlesOf(*n) : std::nullopt;
}

Component* Editor::selectedSpline() {
    Component* n = selected_.get();
    return n ? splines_->splineOf(*n) : nullptr;
}

Component* Editor::nodeAt(Vector2 screenPoint) {
    if (!camera_) return nullptr;
    // Asks for the nodes afresh instead of using guides_, so it answers correctly outside the
    // frame's own update.
    const std::vector<NodeGuide> guides = splines_->nodes(world_);
    const std::optional<size_t> hit = pickNode(*camera_, guides, screenPoint);
    return hit ? guides[*hit].node : nullptr;
}

// ---------------------------------------------------------------- commands

Component* Editor::addNode() {
    Component* n = selected_.get();
    if (!n) {
        notify("Select a node first: N adds a node after the selected one", true);
        return nullptr;
    }
    const std::string after = n->gameObject().name();
    Component* added = splines_->addNodeAfter(*n);
    if (!added) {
        notify("Cannot add a node after " + after + ": it is not in its spline's list", true);
        return nullptr;
    }
    select(added);
    commit("Add " + added->gameObject().name());
    notify("Added " + added->gameObject().name() + " after the selected node");
    return added;
}

bool Editor::removeSelected() {
    Component* n = selected_.get();
    if (!n) {
        notify("Select a node first: Delete removes the selected node", true);
        return false;
    }
    // Copied now because the node can't be asked for its name once it has been removed.
    const std::string name = n->gameObject().name();
    std::string why;
    if (!splines_->removeNode(*n, why)) {
        notify("Cannot remove " + name + ": " + why, true);
        return false;
    }
    // Drop the references and the drag before the commit, so that the next update finds nothing
    // held and flushes the step.
    selected_.reset();
    hovered_.reset();
    dragging_ = false;
    commit("Remove " + name);
    notify("Removed " + name);
    return true;
}

bool Editor::save() {
    if (drive_) {
        notify("Not saved: end the test drive first (Esc)", true);
        return false;
    }
    // The pending change must be a step first; otherwise the clean mark would land on the step
    // before it, and the saved scene would count as changed as soon as it was recorded.
    flushCommit();
    try {
        const GameObject* own = object_.get();
        saveScene(world_, sceneFile_, source_, [own](const GameObject& g) { return &g == own; });
        // Reached only when the write did not throw, so a failed save leaves the scene marked as
        // it was.
        history_.markClean();
        notify("Saved " + sceneFile_.string());
        return true;
    } catch (const std::exception& e) {
        notify(std::string("Not saved: ") + e.what(), true);
        return false;
    }
}

ExportResult Editor::exportMeshes() {
    ExportResult r = splines_->exportAll(world_, exportRoot_);
    // An export can alter the scene itself, and that change has to be undoable and saved like the
    // others.
    if (r.sceneChanged) commit("Export (the name counter moved on)");
    std::string text;
    if (r.files.empty() && r.errors.empty()) {
        text = "Nothing to export: no lofting group has a mesh";
    } else {
        text = "Exported " + std::to_string(r.files.size()) + " files";
        if (!r.files.empty()) text += " to " + r.files.front().parent_path().string();
        for (const std::string& e : r.errors) text += "\n" + e;
    }
    // An export without files is reported as a problem even when no error was given.
    notify(text, !r.errors.empty() || r.files.empty());
    return r;
}

void Editor::frameSelected() {
    Component* n = selected_.get();
    if (!n) {
        frameAll();
        return;
    }
    float radius = 5.0f;
    // The node's guide radius sets the scale: a radius of 2 frames 16 units, while anything below
    // 0.625 falls back to the minimum of 5. Only view_ changes here; updateView carries it to the
    // camera.
    for (const NodeGuide& g : splines_->nodes(world_))
        if (g.node == n) radius = std::max(radius, g.radius * 8.0f);
    view_.frame(n->transform().position(), radius, camera_ ? camera_->effectiveFieldOfView() : 60.0f);
}

void Editor::frameAll() {
    const std::vector<NodeGuide> guides = splines_->nodes(world_);
    if (guides.empty()) {
        view_.frame(Vector3::zero(), 10.0f, camera_ ? camera_->effectiveFieldOfView() : 60.0f);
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
    // The box spans node positions only. A single node gives an empty box, so the minimum of 5
    // decides the radius.
    view_.frame(b.center, std::max(b.extents.magnitude(), 5.0f), camera_ ? camera_->effectiveFieldOfView() : 60.0f);
}

void Editor::toggleTopView() {
    topView_ = !topView_;
    if (topView_) {
        // Only the angles are saved, so panning or zooming done in the top view is kept on return.
        savedYaw_ = view_.yaw;
        savedPitch_ = view_.pitch;
        view_.yaw = 0.0f;
        view_.pitch = 89.0f;
    } else {
        view_.yaw = savedYaw_;
        view_.pitch = savedPitch_;
    }
    if (camera_) view_.apply(camera_->transform());
    notify(topView_ ? "Top view" : "Perspective view");
}

void Editor::setNodePosition(Component& node, const Vector3& worldPosition) {
    // A position that is not finite is ignored, since it would leave the scene unwritable for undo
    // and saving.
    if (!std::isfinite(worldPosition.x) || !std::isfinite(worldPosition.y) || !std::isfinite(worldPosition.z)) return;
    node.transform().setPosition(worldPosition);
    splines_->changed(node);
    // The key holds the node's name, so successive moves of one node can merge while a move of
    // another starts a new step.
    commit("Move " + node.gameObject().name(), "move:" + node.gameObject().name());
}

bool Editor::editField(Component& c, std::string_view field, const ValuePath& path, const Value& leaf) {
    try {
        // The qualifier is needed: inside this class the plain name finds the member function, not
        // the free one in the namespace.
        editor::editField(world_, c, field, path, leaf);
    } catch (const std::exception& e) {
        notify(std::string("Not changed: ") + e.what(), true);
        return false;
    }
    // Reached only after a successful edit, so a rejected value neither notifies the splines nor
    // leaves a step.
    splines_->changed(c);
    commit("Edit " + std::string(field) + " of " + c.gameObject().name(),
           "field:" + c.gameObject().name() + ":" + std::string(field));
    return true;
}

bool Editor::dragHandle(HandleKind kind, const Vector3& worldPoint, bool mirrored) {
    Component* n = selected_.get();
    if (!n || !splines_->dragHandle(*n, kind, worldPoint, mirrored)) return false;
    const std::string name = n->gameObject().name();
    commit((kind == HandleKind::Roll ? "Roll " : "Tangent of ") + name,
           (kind == HandleKind::Roll ? "roll:" : "tangent:") + name);
    return true;
}

// ---------------------------------------------------------------- snapping

Vector3 Editor::snapped(const Vector3& p, const Component* movingNode) {
    // The grid comes first, so the ground is looked up under the point's final x and z; surface
    // snapping then replaces only the height.
    Vector3 out = snap_.grid ? snapToGrid(p, std::max(snap_.step, SnapSettings::kMinStep)) : p;
    if (snap_.surface) {
        Component* spline = movingNode ? splines_->splineOf(const_cast<Component&>(*movingNode)) : nullptr;
        if (const std::optional<Vector3> ground = surfaceBelow(world_, out, spline ? &spline->gameObject() : nullptr))
            out.y = ground->y;
    }
    return out;
}

// ---------------------------------------------------------------- splines

bool Editor::startNewSpline(Component& like) {
    if (!splines_->isSpline(like)) return false;
    if (like.gameObject().id().empty()) {
        notify("Cannot copy spline \"" + like.gameObject().name() + "\": save the scene first", true);
        return false;
    }
    // Records earlier edits before placing begins, so they stay separate from the new spline's
    // steps.
    flushCommit();
    placement_ = std::make_unique<SplinePlacement>(*this, like);
    notify("New spline like " + like.gameObject().name() +
           ": click the ground to place its nodes; Enter, Esc or a right-click ends");
    return true;
}

void Editor::stopPlacing() {
    if (!placement_) return;
    // Taken out of the member first, so a nested call returns at once and undo or redo can call
    // this freely.
    const std::unique_ptr<SplinePlacement> done = std::move(placement_);
    Component* spline = done->spline();
    notify(spline ? "Placed " + std::to_string(done->placed()) + " nodes of " + spline->gameObject().name()
                  : std::string("No spline placed"));
    sealHistory();
}

bool Editor::placeAt(const Vector3& worldPoint) {
    if (!placement_) return false;
    try {
        return placement_->place(worldPoint);
    } catch (const std::exception& e) {
        notify(std::string("No new spline: ") + e.what(), true);
        // A failed placement ends the mode, so the next click does not run into the same failure.
        stopPlacing();
        return false;
    }
}

// ---------------------------------------------------------------- history

std::string Editor::document() {
    const GameObject* own = object_.get();
    // An unchanged scene must give the same text each time, because the history compares texts to
    // tell whether anything changed.
    return sceneText(writeScene(world_, &source_, [own](const GameObject& g) { return &g == own; }), &source_);
}

void Editor::commit(std::string label, std::string mergeKey) {
    // A later change of another kind settles the one before as its own step.
    if (pending_ && pending_->mergeKey != mergeKey) flushCommit();
    // Commits with the same key replace each other while pending: thirty frames of "move:A" leave
    // one step with the latest label. Two empty keys count as equal as well.
    pending_ = PendingCommit{std::move(label), std::move(mergeKey)};
}

void Editor::flushCommit() {
    if (!pending_) return;
    PendingCommit p = std::move(*pending_);
    // Cleared before the scene is written, so a failure is reported once and not tried again every
    // frame.
    pending_.reset();
    try {
        history_.record(std::move(p.label), document(), std::move(p.mergeKey));
    } catch (const std::exception& e) {
        // The scene cannot be written (a number that is not finite): the change stays, without a step.
        notify(std::string("Not recorded for undo: ") + e.what(), true);
    }
}

void Editor::sealHistory() {
    // The order matters: recording a step with a merge key unseals the history, so sealing first
    // would have no effect.
    flushCommit();
    history_.seal();
}

bool Editor::undo() {
    stopPlacing();
    // Makes the latest edit a step of its own, so that it is what gets undone.
    flushCommit();
    // Read before the cursor moves, because the step being undone is the one at the cursor now.
    // redo reads its label afterwards for the same reason.
    const std::string label = history_.canUndo() ? history_.label(history_.cursor()) : std::string();
    const std::string* doc = history_.undo();
    if (!doc) {
        notify("Nothing to undo");
        return false;
    }
    restore(*doc);
    notify("Undid " + label);
    return true;
}

bool Editor::redo() {
    stopPlacing();
    // A change still pending is recorded here and drops the undone steps, after which there is
    // nothing to redo.
    flushCommit();
    const std::string* doc = history_.redo();
    if (!doc) {
        notify("Nothing to redo");
        return false;
    }
    restore(*doc);
    notify("Redid " + history_.label(history_.cursor()));
    return true;
}

bool Editor::jumpTo(size_t step) {
    stopPlacing();
    flushCommit();
    const std::string* doc = history_.jumpTo(step);
    if (!doc) return false;
    restore(*doc);
    notify("Back to: " + history_.label(history_.cursor()));
    return true;
}

void Editor::restore(const std::string& document) {
    // Taken while the selected node still exists; after the load the selection can only be found
    // again by names.
    const std::string path = selectionPath();
    selected_.reset();
    hovered_.reset();
    dragging_ = false;
    // A drag must not carry on into the loaded scene with a node or handle from the old one.
    handleDrag_.reset();
    world_.loadSceneText(document, sceneFile_.stem().string(), -1, sceneFile_.parent_path());
    selectPath(path);
}

std::string Editor::selectionPath() const {
    const Component* n = selected_.get();
    if (!n) return {};
    std::string path;
    // Climbs from the node to its root and puts each name in front, giving a path such as
    // "Track/Spline/Node".
    for (const Transform* t = &n->transform(); t; t = t->parent())
        path = t->gameObject().name() + (path.empty() ? "" : "/" + path);
    return path;
}

void Editor::selectPath(const std::string& path) {
    if (path.empty()) return;
    const GameObject* at = nullptr;
    size_t from = 0;
    // For "A/B" the slices are "A" from 0 and "B" from 2; then from becomes 4, past the size of 3,
    // and the loop ends. When no slash is left, the minimum takes the rest of the string.
    while (from <= path.size()) {
        const size_t to = std::min(path.find('/', from), path.size());
        const std::string name = path.substr(from, to - from);
        const GameObject* next = nullptr;
        if (!at) {
            // The first of several roots with the same name wins, as it does among children below,
            // and the editor's camera is skipped.
            for (const GameObject* r : world_.roots())
                if (r->name() == name && r != object_.get()) next = next ? next : r;
        } else {
            for (const Transform* c : at->transform().children())
                if (c->gameObject().name() == name) next = next ? next : &c->gameObject();
        }
        // One missing name leaves the selection empty instead of settling for a parent.
        if (!next) return;
        at = next;
        from = to + 1;
    }
    for (const auto& c : at->components())
        if (c->isAlive() && splines_->isNode(*c)) selected_ = c.get();
}

// ---------------------------------------------------------------- test drive

bool Editor::startTestDrive(bool atCamera) {
    if (drive_) return false;
    stopPlacing();
    // update does not flush during a drive, so edits made before it have to be recorded now.
    flushCommit();
    try {
        // If the constructor throws, drive_ stays empty and the editor carries on as before.
        drive_ = std::make_unique<TestDrive>(*this, atCamera);
    } catch (const std::exception& e) {
        notify(std::string("No test drive: ") + e.what(), true);
        return false;
    }
    notify(atCamera ? "Test drive from the camera: Esc returns to the editor"
                    : "Test drive: Esc returns to the editor");
    return true;
}

void Editor::stopTestDrive() {
    if (!drive_) return;
    // Emptied before end() runs, so editor calls made while the drive winds down already see no
    // drive; save, for one, would refuse otherwise.
    std::unique_ptr<TestDrive> drive = std::move(drive_);
    drive->end();
    notify("Back in the editor");
}

}  // namespace kb::editor
