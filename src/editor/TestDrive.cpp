/*
 * Runs a drive in the editor's own world and puts the editor back afterwards. The constructor
 * saves the document, orbit and selection, switches the world to playing and reloads the document;
 * frame() then moves the car if a start was given, and end() reverses the switch and restores what
 * was saved. The playing state is set before each restore, so that the scene loads in the right
 * mode.
 */
#include "editor/TestDrive.h"

#include <cmath>
#include <stdexcept>

#include "editor/SplineOperations.h"
#include "platform/GameObject.h"
#include "platform/RigidBody.h"

namespace kb::editor {
namespace {

void showEditorCamera(EditorView& view, bool shown) {
    view.camera().gameObject().setTag(shown ? "MainCamera" : "Untagged");
    view.camera().setEnabled(shown);
}

}  // namespace

std::optional<DriveStart> roadPointNear(World& world, const Camera& camera, Vector2 screenPoint) {
    std::optional<DriveStart> best;
    float bestDistance = 0.0f;
    for (SplineFormer* spline : world.findAll<SplineFormer>()) {
        const std::vector<CurvePoint> curve = curvePoints(*spline, 32);
        for (size_t i = 0; i + 1 < curve.size(); ++i) {
            const Vector3 s = camera.worldToScreenPoint(curve[i].position);
            // Points behind the camera would project to misleading screen positions. Points in
            // front of it count even outside the window.
            if (s.z <= 0.0f) continue;
            const float d = (Vector2(s.x, s.y) - screenPoint).magnitude();
            if (best && d >= bestDistance) continue;
            const Vector3 along = curve[i + 1].position - curve[i].position;
            bestDistance = d;
            // The start is lifted one unit above the road. Yaw is measured from +z towards +x, in
            // degrees: a road along +x gives atan2(1, 0), or 90.
            best = DriveStart{curve[i].position + Vector3::up(), std::atan2(along.x, along.z) * 180.0f / 3.14159265f};
        }
    }
    return best;
}

TestDrive::TestDrive(EditSession& session, EditorView& view, std::optional<DriveStart> start)
    : session_(session), view_(view) {
    document_ = session.document();
    orbit_ = view.orbit();
    // Kept as paths, because the restores replace the objects and pointers to them would not last.
    selection_ = session.selection().paths();
    World& world = session.world();
    if (start) {
        start_ = *start;
        framesToPlace_ = 30;
    }
    levelStart_ = std::make_shared<LevelStart>();
    levelStart_->skipIntro = true;
    // Registered before the scene is loaded, so that the setting is already there when the level
    // starts.
    world.setService<LevelStart>(levelStart_);
    session.select(nullptr);
    showEditorCamera(view, false);
    world.setPlaying(true);
    try {
        session.restore(document_);
    } catch (...) {
        // end() cannot be called on an object whose constructor threw, so the switch to playing is
        // undone here before the error goes on.
        levelStart_->skipIntro = false;
        world.setPlaying(false);
        showEditorCamera(view, true);
        session.restore(document_);
        throw;
    }
}

void TestDrive::frame() {
    if (framesToPlace_ <= 0) return;
    --framesToPlace_;
    // The car appears in its scene's first frames; once there, it moves to the start, facing along the road.
    session_.world().forEachObject([&](GameObject& g) {
        // Only an active root object tagged "Vehicle" is taken. The first match sets the counter
        // to 0, which skips the rest of this walk and all later frames; with no match the search
        // gives up after 30 frames.
        if (framesToPlace_ <= 0 || g.tag() != "Vehicle" || !g.activeInHierarchy() || g.transform().parent()) return;
        g.transform().setPositionAndRotation(start_.position, Quaternion::euler(0.0f, start_.yaw, 0.0f));
        if (RigidBody* body = g.getComponent<RigidBody>()) {
            // Speed gained before the move would otherwise carry on from the new spot.
            body->setVelocity(Vector3::zero());
            body->setAngularVelocity(Vector3::zero());
        }
        framesToPlace_ = 0;
    });
}

void TestDrive::end() {
    levelStart_->skipIntro = false;
    session_.world().setPlaying(false);
    showEditorCamera(view_, true);
    session_.restore(document_);
    // The view and selection come last: the paths have to be looked up among the objects the
    // restore has just created.
    view_.orbit() = orbit_;
    view_.apply();
    session_.selection().selectPaths(session_.world(), selection_, session_.own());
}

}  // namespace kb::editor
