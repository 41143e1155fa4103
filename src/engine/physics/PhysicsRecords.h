#pragma once
// The physics' own records: one per body, one per collider, and one per Bullet collision object (an actor).
// Private to the physics sources; other engine parts reach bodies through PhysicsSystem.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Collider.h"
#include "platform/Mesh.h"
#include "platform/Object.h"
#include "platform/RigidBody.h"

namespace kb::engine {

struct BodyRecord;
struct ColliderRecord;

// Where a collider lives: inside a body's compound (Child), as its own actor (Own: static, or a trigger
// riding on a body), refused (a mesh under a body), or waiting for its inactive body (Dormant).
enum class ColliderPlacement : std::uint8_t { None, Child, Own, Refused, Dormant };

enum class ActorKind : std::uint8_t { Body, Static, Trigger };

// One Bullet collision object: a body (with all its solid colliders), a static collider, or a trigger (riding
// on a body or static).
struct Actor {
    ActorKind kind = ActorKind::Static;
    std::uint64_t serial = 0;
    BodyRecord* body = nullptr;          // Body: its record; Trigger: the body it rides on, if any
    ColliderRecord* collider = nullptr;  // Static and Trigger: the collider
    btCollisionObject* object = nullptr;
    int layer = 0;
    bool inWorld = false;

    bool isTrigger() const { return kind == ActorKind::Trigger; }
    bool movesWithBody() const { return body != nullptr; }
    bool dynamicBody() const;
    // Which object the other side of a contact sees, and which objects hear about it.
    GameObject* identity() const;
    GameObject* receiver(int index) const;  // 0 and 1; null when absent
};

struct ColliderRecord {
    Collider* component = nullptr;
    std::uint64_t serial = 0;  // its own actor's, when it has one
    bool active = false;
    bool shapeDirty = true;
    std::unique_ptr<btCollisionShape> shape;  // null: no usable shape
    MeshPtr builtMesh;
    std::uint64_t builtVersion = 0;
    Vector3 builtScale{1, 1, 1};
    Vector3 shapeCenter;  // the collider's centre, in its object's frame with scale applied
    bool isMesh = false;
    using Placement = ColliderPlacement;
    Placement placement = Placement::None;
    BodyRecord* owner = nullptr;  // Child: the body; Own: the body a trigger rides on
    int childIndex = -1;
    btTransform childPose = btTransform::getIdentity();  // in the owner's centre-of-mass frame
    std::unique_ptr<Actor> actor;
    std::unique_ptr<btCollisionObject> object;
    unsigned seenCount = ~0u;
};

struct BodyRecord {
    RigidBody* component = nullptr;
    Handle<RigidBody> handle;  // a record made for a body that was never enabled goes when the body does
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    Actor actor;
    std::vector<ColliderRecord*> children;
    std::vector<ColliderRecord*> compoundOrder;  // the collider of each child shape
    Vector3 comLocal;  // centre of mass from the object's origin, in its rotated frame (scale applied)
    btVector3 pendingAngularAccel{0, 0, 0};
    bool active = false;
    bool compoundDirty = true;
    bool propsDirty = true;
    unsigned writtenCount = ~0u;
    btVector3 preVelocity{0, 0, 0};
    btVector3 ccdCentre{0, 0, 0};  // inside the shape, in the body's frame: where the swept sphere sits
    bool kinematic = false;
};

}  // namespace kb::engine
