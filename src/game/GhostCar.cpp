/*
 * Replays the best run by moving a copy of its car in step with the level's clock. The copy is
 * made once the timer has left its waiting phase, stripped of physics and tinted, then posed late
 * in each frame from the recording. shown_ holds the player's wish, spawned_ that a spawn was
 * tried, and ghost_ the copy itself, if there is one.
 */
#include "game/GhostCar.h"

#include "game/BestRun.h"
#include "game/LevelTimer.h"
#include "game/RunRecorder.h"
#include "platform/Collider.h"
#include "platform/RigidBody.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "progress/ProgressKeys.h"

GhostCar* GhostCar::of(kb::World& world) { return world.findFirst<GhostCar>(); }

void GhostCar::onFirstFrame() { shown_ = BestRun::ghostShown(ProgressKeys::store(world())); }

void GhostCar::setShown(bool shown) {
    shown_ = shown;
    // Switching on during a run spawns at once; before the grid phase only the wish is kept and
    // onLateFrame spawns later.
    if (shown && !ghost_ && onGrid()) spawn();
    if (!shown && ghost_) {
        world().destroy(*ghost_);
        ghost_ = {};
    }
}

void GhostCar::spawn() {
    // Set before the checks, so a level without a best run or a matching template is not tried
    // again every frame.
    spawned_ = true;
    RunRecorder* r = recorder.get();
    if (!r || !r->best()) return;
    const GhostRun& best = *r->best();
    if (best.carIndex >= static_cast<int>(carTemplates.size())) return;
    const kb::TemplatePtr& t = carTemplates[static_cast<std::size_t>(best.carIndex)];
    if (!t) return;
    const GhostPose start = best.poseAt(0.0f);
    kb::GameObject& copy = world().instantiate(*t, start.position, start.rotation);
    copy.setName("Ghost");
    makeGhostly(copy);
    ghost_ = kb::Handle<kb::GameObject>(&copy);
}

// Nothing of it touches the world: no body, no collider; every surface drawn in the ghost's tint, unshadowed.
void GhostCar::makeGhostly(kb::GameObject& object) {
    // Removed immediately, so the copy has no physics left when spawn() returns.
    for (kb::Collider* c : object.getComponents<kb::Collider>()) world().destroyImmediate(*c);
    for (kb::RigidBody* b : object.getComponents<kb::RigidBody>()) world().destroyImmediate(*b);
    for (kb::MeshRenderer* m : object.getComponents<kb::MeshRenderer>()) {
        const kb::MaterialPtr& material = m->material();
        material->color = tint;
        material->texture.clear();
        m->castShadows = false;
        m->receiveShadows = false;
    }
    // Child objects such as separate body parts carry their own components, so the whole tree is
    // walked.
    for (kb::Transform* child : object.transform().children()) makeGhostly(child->gameObject());
}

bool GhostCar::onGrid() const {
    const LevelTimer* t = timer.get();
    // True in every phase but Waiting, so also during and after the race; without a timer it is
    // false.
    return t && t->phase() != LevelTimer::Phase::Waiting;
}

void GhostCar::onLateFrame() {
    if (shown_ && !spawned_ && onGrid()) spawn();
    kb::GameObject* g = ghost_.get();
    LevelTimer* t = timer.get();
    RunRecorder* r = recorder.get();
    if (!g || !t || !r || !r->best()) return;
    const GhostRun& best = *r->best();
    // The pose follows the level's clock and not a counter of its own, so the ghost cannot drift
    // from the player's time.
    const float seconds = t->elapsed();
    if (seconds > best.duration() + kLingerSeconds) {
        g->setActive(false);
        return;
    }
    const GhostPose p = best.poseAt(seconds);
    g->transform().setPosition(p.position);
    g->transform().setRotation(p.rotation);
}

void GhostCar::describe(kb::TypeBuilder<GhostCar>& t) {
    t.field("recorder", &GhostCar::recorder)
        .field("timer", &GhostCar::timer)
        .field("carTemplates", &GhostCar::carTemplates)
        .field("tint", &GhostCar::tint);
}
