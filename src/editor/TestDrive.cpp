#include "editor/TestDrive.h"

#include <stdexcept>

#include "engine/editor/Snapping.h"
#include "platform/GameObject.h"
#include "platform/RigidBody.h"

namespace kb::editor {
namespace {

void showEditorCamera(EditorView& view, bool shown) {
    view.camera().gameObject().setTag(shown ? "MainCamera" : "Untagged");
    view.camera().setEnabled(shown);
}

}  // namespace

TestDrive::TestDrive(EditSession& session, EditorView& view, bool atCamera) : session_(session), view_(view) {
    document_ = session.document();
    orbit_ = view.orbit();
    selection_ = session.selection().paths();
    World& world = session.world();
    if (atCamera) {
        const Vector3 above = orbit_.pivot + Vector3::up() * 500.0f;
        const std::optional<Vector3> ground = groundUnder(world, Ray(above, Vector3::down()), 5000.0f);
        carPosition_ = (ground ? *ground : orbit_.pivot) + Vector3::up();
        carYaw_ = orbit_.yaw;
        framesToPlace_ = 30;
    }
    session.select(nullptr);
    showEditorCamera(view, false);
    world.setPlaying(true);
    try {
        session.restore(document_);
    } catch (...) {
        world.setPlaying(false);
        showEditorCamera(view, true);
        session.restore(document_);
        throw;
    }
}

void TestDrive::frame() {
    if (framesToPlace_ <= 0) return;
    --framesToPlace_;
    // The car appears in its scene's first frames; once there, it moves under the pivot, facing the view.
    session_.world().forEachObject([&](GameObject& g) {
        if (framesToPlace_ <= 0 || g.tag() != "Vehicle" || !g.activeInHierarchy() || g.transform().parent()) return;
        g.transform().setPositionAndRotation(carPosition_, Quaternion::euler(0.0f, carYaw_, 0.0f));
        if (RigidBody* body = g.getComponent<RigidBody>()) {
            body->setVelocity(Vector3::zero());
            body->setAngularVelocity(Vector3::zero());
        }
        framesToPlace_ = 0;
    });
}

void TestDrive::end() {
    session_.world().setPlaying(false);
    showEditorCamera(view_, true);
    session_.restore(document_);
    view_.orbit() = orbit_;
    view_.apply();
    session_.selection().selectPaths(session_.world(), selection_, session_.own());
}

}  // namespace kb::editor
