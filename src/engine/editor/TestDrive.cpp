/*
 * Runs a play session inside the editor and puts the editor back afterwards. The constructor saves
 * the document, view and selection, hides the editor camera, turns play on and restores the
 * document into the playing world. frame() then tries for up to 30 frames to move a vehicle to the
 * chosen spot, and end() leaves play before it restores what was saved.
 */
#include "engine/editor/TestDrive.h"

#include <stdexcept>

#include "engine/editor/Editor.h"
#include "engine/editor/Snapping.h"
#include "platform/GameObject.h"
#include "platform/RigidBody.h"

namespace kb::editor {
namespace {

void showEditorCamera(Editor& editor, bool shown) {
    editor.object().setTag(shown ? "MainCamera" : "Untagged");
    editor.camera().setEnabled(shown);
}

}  // namespace

TestDrive::TestDrive(Editor& editor, bool atCamera) : editor_(editor), atCamera_(atCamera) {
    document_ = editor.document();
    view_ = editor.view();
    selection_ = editor.selectionPath();
    if (atCamera) {
        // The ray starts 500 units above the pivot, so ground higher than the pivot is found too.
        // Without a hit the pivot height serves, and either way the car goes one unit higher.
        const Vector3 above = view_.pivot + Vector3::up() * 500.0f;
        const std::optional<Vector3> ground = groundUnder(editor.world(), Ray(above, Vector3::down()), 5000.0f);
        carPosition_ = (ground ? *ground : view_.pivot) + Vector3::up();
        carYaw_ = view_.yaw;
        framesToPlace_ = 30;
    }
    editor.select(nullptr);
    showEditorCamera(editor, false);
    World& world = editor.world();
    world.setPlaying(true);
    try {
        // If this throws, end() can never run on the half-built object, so the handler leaves play
        // mode and restores the document itself.
        editor.restore(document_);
    } catch (...) {
        world.setPlaying(false);
        showEditorCamera(editor, true);
        editor.restore(document_);
        throw;
    }
}

void TestDrive::frame() {
    if (framesToPlace_ <= 0) return;
    --framesToPlace_;
    // The car appears in its scene's first frames; once there, it moves under the pivot, facing the view.
    editor_.world().forEachObject([&](GameObject& g) {
        if (framesToPlace_ <= 0 || g.tag() != "Vehicle" || !g.activeInHierarchy() || g.transform().parent()) return;
        g.transform().setPositionAndRotation(carPosition_, Quaternion::euler(0.0f, carYaw_, 0.0f));
        if (RigidBody* body = g.getComponent<RigidBody>()) {
            body->setVelocity(Vector3::zero());
            body->setAngularVelocity(Vector3::zero());
        }
        // Ends the search at the first match: the test above then skips the remaining objects of
        // this walk, and later frames return at once.
        framesToPlace_ = 0;
    });
}

void TestDrive::end() {
    editor_.world().setPlaying(false);
    showEditorCamera(editor_, true);
    editor_.restore(document_);
    editor_.view() = view_;
    view_.apply(editor_.camera().transform());
    editor_.selectPath(selection_);
}

}  // namespace kb::editor
