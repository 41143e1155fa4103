// PhysicsSystem: the records of colliders, where each lives (in a body's compound or as its own actor) and
// their Bullet shapes.
#include <algorithm>
#include <cmath>

#include "engine/physics/GridMeshShape.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/MeshCollider.h"

namespace kb::engine {
namespace {
// Relative pose changes of a compound child below these are rounding, not a move.
constexpr float kPoseTolerance = 1e-4f;

std::string quoted(const GameObject& g) { return "\"" + g.name() + "\""; }

// Squared lengths are compared, so the tolerance is squared too: a shift of 0.00005 passes and one
// of 0.0002 does not. The dot product is taken without its sign because q and -q are the same
// rotation.
bool nearlySame(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > kPoseTolerance * kPoseTolerance) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < kPoseTolerance;
}
}  // namespace

void PhysicsSystem::colliderActivated(Collider& c) {
    anyDirty_ = true;
    // The record is made once and outlives disabling, so the serial stays the same when the
    // collider is enabled again.
    if (!c.record_) {
        auto rec = std::make_unique<ColliderRecord>();
        rec->component = &c;
        rec->serial = nextSerial_++;
        rec->isMesh = dynamic_cast<MeshCollider*>(&c) != nullptr;
        c.record_ = rec.get();
        colliders_.push_back(std::move(rec));
    }
    c.record_->active = true;
    // Size, scale or mesh may have changed while the collider was off, so the shape is built
    // afresh.
    c.record_->shapeDirty = true;
    structureDirty_ = true;
}

void PhysicsSystem::colliderDeactivated(Collider& c) {
    anyDirty_ = true;
    if (!c.record_) return;
    c.record_->active = false;
    // The record keeps its shape, because the owner's compound may point at it until the next
    // rebuild.
    detachCollider(*c.record_);
    structureDirty_ = true;
}

void PhysicsSystem::colliderDestroyed(Collider& c) {
    ColliderRecord* r = c.record_;
    if (!r) return;
    // Detaching comes before the record is erased, as the owner's children list holds a raw
    // pointer to it.
    detachCollider(*r);
    // A compound still points at the shape until it is rebuilt at the next sync.
    if (r->shape) retired_.push_back(std::move(r->shape));
    c.record_ = nullptr;
    colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), [r](const auto& p) { return p.get() == r; }),
                     colliders_.end());
    structureDirty_ = true;
}

void PhysicsSystem::colliderShapeChanged(Collider& c) {
    anyDirty_ = true;
    if (c.record_) c.record_->shapeDirty = true;
}

void PhysicsSystem::colliderFlagsChanged(Collider& c) {
    anyDirty_ = true;
    if (!c.record_) return;
    c.record_->shapeDirty = true;
    // Without this mark syncCollider would skip updatePlacement for a collider that has not moved,
    // and a changed trigger flag would go unnoticed.
    structureDirty_ = true;
}

BodyRecord* PhysicsSystem::findOwner(const Collider& c) const {
    // The search starts at the collider's own object and climbs, so the nearest body wins: a
    // collider under a wheel with a body belongs to the wheel, not to the car above it. Disabled
    // bodies count as owners, destroyed ones do not.
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        for (const auto& comp : t->gameObject().components()) {
            if (!comp->isAlive()) continue;
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get())) {
                if (rb->destroyed_) continue;
                return &const_cast<PhysicsSystem*>(this)->bodyRecord(*rb);
            }
        }
    }
    return nullptr;
}

btTransform PhysicsSystem::colliderWorldPose(const ColliderRecord& r) const {
    const Transform& t = r.component->transform();
    const Quaternion rot = t.rotation();
    // rebuildShape has already scaled shapeCenter, so it is only rotated here. A centre of (0, 1,
    // 0) at scale 2 is stored as (0, 2, 0); on an unturned object at (5, 0, 0) the shape sits at
    // (5, 2, 0).
    const Vector3 pos = t.position() + rot * r.shapeCenter;
    return btTransform(toBt(rot), toBt(pos));
}

void PhysicsSystem::detachCollider(ColliderRecord& r) {
    if (r.placement == ColliderRecord::Placement::Child && r.owner) {
        // Only the list changes now. Bullet's compound still holds the shape until rebuildCompound
        // runs.
        auto& ch = r.owner->children;
        ch.erase(std::remove(ch.begin(), ch.end(), &r), ch.end());
        r.owner->compoundDirty = true;
    }
    if (r.actor) {
        // Bullet and the touching pairs refer to the actor, so both let go of it before it is
        // freed.
        removeActor(*r.actor);
        forgetActor(*r.actor);
        r.actor.reset();
        r.object.reset();
    }
    r.owner = nullptr;
    r.childIndex = -1;
    r.placement = ColliderRecord::Placement::None;
}

void PhysicsSystem::placeCollider(ColliderRecord& r, ColliderRecord::Placement where, BodyRecord* owner) {
    // Detaching first clears whatever place the collider had, so it is never in a compound and in
    // the world at once.
    detachCollider(r);
    r.placement = where;
    r.owner = owner;
    if (where == ColliderRecord::Placement::Child) {
        // The child's pose is not known yet. Its index of -1 makes syncCollider work it out later
        // in the same pass.
        owner->children.push_back(&r);
        owner->compoundDirty = true;
        return;
    }
    if (where != ColliderRecord::Placement::Own) return;
    Collider& c = *r.component;
    r.actor = std::make_unique<Actor>();
    Actor& a = *r.actor;
    a.kind = c.isTrigger() ? ActorKind::Trigger : ActorKind::Static;
    // Actors come and go with each new placement; the serial is the record's and does not change.
    a.serial = r.serial;
    a.collider = &r;
    // Only a trigger carries an owner here, since solid colliders under a body go into its
    // compound.
    a.body = a.kind == ActorKind::Trigger ? owner : nullptr;
    a.layer = c.gameObject().layer();
    r.object = std::make_unique<btCollisionObject>();
    a.object = r.object.get();
    r.object->setUserPointer(&a);
    int flags = 0;
    // Bullet still finds overlaps with such an object but pushes nothing apart.
    if (a.kind == ActorKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // A trigger riding on a body moves with it and is marked kinematic; the rest are static.
    flags |= a.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    r.object->setCollisionFlags(flags);
    refreshOwnObject(r);
}

// A collider's own Bullet object takes its surface, pose and shape, and is in the world while it has a shape.
void PhysicsSystem::refreshOwnObject(ColliderRecord& r) {
    const Collider& c = *r.component;
    r.object->setFriction(c.friction());
    r.object->setRestitution(c.bounciness());
    r.object->setWorldTransform(colliderWorldPose(r));
    if (r.shape) {
        r.object->setCollisionShape(r.shape.get());
        addActor(*r.actor);
    } else if (r.object->getCollisionShape()) {
        r.object->setCollisionShape(nullptr);
    }
}

void PhysicsSystem::rebuildShape(ColliderRecord& r, const Vector3& scale) {
    r.shapeDirty = false;
    r.builtScale = scale;
    // A compound or an own object may still use the old shape, so it is retired, not freed on the
    // spot.
    if (r.shape) retired_.push_back(std::move(r.shape));
    // Sizes take the scale without its sign, while centres keep it so that mirroring moves them
    // across. With scale (-2, 1, 1), centre (1, 0, 0) and size (1, 1, 1), the centre becomes (-2,
    // 0, 0) and the half size (1, 0.5, 0.5).
    const Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    Collider& c = *r.component;
    if (r.isMesh) {
        r.shapeCenter = Vector3::zero();
        buildMeshShape(r, scale);
    } else if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        r.shapeCenter = Vector3::scale(box->center(), scale);
        Vector3 half = Vector3::scale(box->size(), s) * 0.5f;
        // A flat or zero-sized box keeps a little thickness, since Bullet needs a box with volume.
        half = Vector3::max(half, Vector3(1e-3f, 1e-3f, 1e-3f));
        auto shape = std::make_unique<btBoxShape>(toBt(half));
        // The margin shrinks with thin boxes: a smallest half size of 0.05 gives 0.01, and one of
        // 1 gives the cap of 0.04.
        shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        r.shape = std::move(shape);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
        r.shapeCenter = Vector3::scale(sphere->center(), scale);
        // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 3, 2)
        // gives 1.5.
        const float radius = std::max(1e-3f, sphere->radius() * std::max({s.x, s.y, s.z}));
        r.shape = std::make_unique<btSphereShape>(radius);
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
        r.shapeCenter = Vector3::scale(cap->center(), scale);
        const int axis = cap->direction();
        const float along = s[axis];
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float radius = std::max(1e-3f, cap->radius() * across);
        // Bullet's capsule height leaves out the round ends. For a y capsule of radius 0.5 and
        // height 2 at scale (2, 3, 1), the radius is 1 and the cylinder 2 * 3 - 2 = 4. A height
        // shorter than both ends gives 0, which is a sphere.
        const float cylinder = std::max(0.0f, cap->height() * along - 2.0f * radius);
        if (axis == 0)
            r.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        else if (axis == 2)
            r.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        else
            r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
    } else {
        r.shape.reset();
    }
    if (r.placement == ColliderRecord::Placement::Child && r.owner) {
        r.owner->compoundDirty = true;
    } else if (r.actor) {
        // The object leaves the world before its shape changes, and refreshOwnObject adds it again
        // only if there is a new shape.
        removeActor(*r.actor);
        refreshOwnObject(r);
    }
}

void PhysicsSystem::buildMeshShape(ColliderRecord& r, const Vector3& scale) {
    auto& mc = static_cast<MeshCollider&>(*r.component);
    const MeshPtr& mesh = mc.sharedMesh();
    // Mesh and version are noted before the checks, so a refused mesh is not tried and logged
    // again at every sync, only once it changes.
    r.builtMesh = mesh;
    r.builtVersion = mesh ? mesh->version() : 0;
    r.shape.reset();
    if (!mesh) return;
    std::string why;
    if (!mesh->isValidForCollision(&why)) {
        log::warning(quoted(mc.gameObject()) + ": MeshCollider refused " + why);
        return;
    }
    const auto& verts = mesh->vertices();
    // The scale is baked into a copy of the vertices, because a Bullet pose carries no scale. That
    // is why a new scale means a new shape.
    std::vector<float> scaled(verts.size() * 3);
    for (size_t i = 0; i < verts.size(); ++i) {
        scaled[i * 3 + 0] = verts[i].x * scale.x;
        scaled[i * 3 + 1] = verts[i].y * scale.y;
        scaled[i * 3 + 2] = verts[i].z * scale.z;
    }
    r.shape = std::make_unique<GridMeshShape>(std::move(scaled), mesh->triangles());
}

// Where the collider belongs now: in its body's compound, as its own actor, refused, or dormant.
void PhysicsSystem::updatePlacement(ColliderRecord& r) {
    using P = ColliderRecord::Placement;
    Collider& c = *r.component;
    BodyRecord* owner = findOwner(c);
    P where = P::Own;
    BodyRecord* placedOn = nullptr;
    if (c.isTrigger()) {
        placedOn = owner;
        if (owner && !owner->active) where = P::Dormant;  // rides on a body that is out of the simulation
    } else if (owner) {
        where = r.isMesh ? P::Refused : P::Child;
        placedOn = owner;
    }
    // A free collider that becomes a trigger keeps placement Own and no owner, so only its actor's
    // kind shows that it must be made again.
    const bool kindChanged = r.actor && (r.actor->isTrigger() != c.isTrigger());
    if (where != r.placement || placedOn != r.owner || kindChanged) {
        if (where == P::Dormant) {
            detachCollider(r);
            r.placement = P::Dormant;
            r.owner = owner;
        } else if (where == P::Refused) {
            detachCollider(r);
            r.placement = P::Refused;
            r.owner = owner;
            // This runs only when the placement changes, so the warning is not repeated at each
            // sync.
            log::warning(quoted(c.gameObject()) + ": MeshCollider refused: a mesh collider is static and cannot " +
                         "move with the rigid body of " + quoted(owner->component->gameObject()));
        } else {
            placeCollider(r, where, placedOn);
        }
    }
}

void PhysicsSystem::syncCollider(ColliderRecord& r) {
    using P = ColliderRecord::Placement;
    if (!r.active) {
        if (r.placement != P::None) detachCollider(r);
        return;
    }
    Collider& c = *r.component;
    const Transform& t = c.transform();
    const unsigned count = t.changeCount();
    const bool moved = count != r.seenCount;
    if (structureDirty_ || moved || r.placement == P::None) updatePlacement(r);
    // Neither state has anything in Bullet to update. A shapeDirty mark stays set and is dealt
    // with once the collider gets a place.
    if (r.placement == P::Refused || r.placement == P::Dormant) {
        r.seenCount = count;
        return;
    }
    Vector3 scale = r.builtScale;
    if (moved || r.shapeDirty) {
        scale = t.lossyScale();
        if (!(scale == r.builtScale)) r.shapeDirty = true;
    }
    if (r.isMesh) {
        const MeshPtr& mesh = static_cast<MeshCollider&>(c).sharedMesh();
        // A mesh can be edited in place or swapped without a call to the physics, so each sync
        // compares both pointer and version.
        if (mesh != r.builtMesh || (mesh && mesh->version() != r.builtVersion)) r.shapeDirty = true;
    }
    // The shape comes before the poses below, which depend on the shapeCenter it sets.
    if (r.shapeDirty) rebuildShape(r, scale);
    if (r.placement == P::Own && r.actor) {
        if (moved) {
            // staticChanged is called on both sides of the move so that the old place and the new
            // one are covered: a body resting on a floor that slides away must wake and fall.
            staticChanged(*r.actor);
            r.object->setWorldTransform(colliderWorldPose(r));
            if (r.actor->inWorld) dynamics_->updateSingleAabb(r.object.get());
            staticChanged(*r.actor);
        }
        const int layer = c.gameObject().layer();
        if (layer != r.actor->layer) {
            r.actor->layer = layer;
            refreshPairs(*r.actor);
        }
    } else if (r.placement == P::Child && r.owner && (moved || r.childIndex < 0)) {
        // The pose is relative to the body's mass centre. When a whole car drives off, body and
        // collider move together, the relative pose stays the same within the tolerance and the
        // compound is not rebuilt.
        const btTransform rel = bodyWorldPose(*r.owner).inverse() * colliderWorldPose(r);
        if (!nearlySame(rel, r.childPose)) {
            r.childPose = rel;
            r.owner->compoundDirty = true;
        }
    }
    r.seenCount = count;
}

}  // namespace kb::engine
