#pragma once
// The Bullet world behind kb::PhysicsWorld, one per World. Internal to the engine: it pulls in Bullet, so
// only engine sources include it.
//
// Components register themselves when enabled and are built lazily: before every physics step and every query
// the system brings Bullet up to date with the scene (new, changed and moved colliders, teleported bodies,
// mesh versions, layers). After the step it writes body poses back and derives contact and trigger begin
// events from the set of touching pairs, comparing it with the previous step's set (ContactEvents).
//
// Implemented by aspect: PhysicsSystem.cpp (set-up, rules, the step, queries), PhysicsSystemBodies.cpp and
// PhysicsSystemColliders.cpp (keeping Bullet in step with the components), BulletAdapters.cpp (Bullet's
// classes under these rules).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/ContactEvents.h"
#include "platform/Collider.h"
#include "platform/Physics.h"
#include "platform/RigidBody.h"
#include "platform/World.h"

namespace kb::engine {

class Physics2DWorld;

inline btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// The physics' records of bodies, colliders and Bullet objects (PhysicsRecords.h, private to the physics).
struct Actor;
struct BodyRecord;
struct ColliderRecord;
enum class ColliderPlacement : std::uint8_t;

// What the physics tells an engine part's ray filter about a Bullet object of its world.
struct RayTarget {
    bool trigger = false;
    const btRigidBody* body = nullptr;  // the body the object is part of, or the body a trigger rides on
    bool simulated = true;              // false for a body that is out of the simulation
    int layer = 0;
};

// Engine parts that act on every physics step around the Bullet step (the drive controllers).
class StepListener {
public:
    virtual ~StepListener() = default;
    virtual void prePhysics(float dt) = 0;                 // after the scene is synced, before the Bullet step
    virtual void postPhysics(float dt) = 0;                // after body poses are written back, before events
    virtual void bodyRemoved(const btRigidBody& /*b*/) {}  // the body is about to be deleted
};

class PhysicsSystem final : public WorldSystem, public PhysicsWorld {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    static PhysicsSystem* of(const World& world) { return world.service<PhysicsSystem>(); }

    // --- WorldSystem ---
    void physicsStep(float dt) override;

    // --- PhysicsWorld ---
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance, LayerMask layers,
                                      QueryTriggers triggers) override;
    using PhysicsWorld::raycast;
    Vector3 gravity() const override;
    void setGravity(const Vector3& g) override;
    Vector2 gravity2D() const override;
    void setGravity2D(const Vector2& g) override;
    bool layersCollide(int a, int b) const override;
    void setLayersCollide(int a, int b, bool collide) override;
    void syncTransforms() override { sync(); }

    // --- components ---
    void bodyActivated(RigidBody& rb);
    void bodyDeactivated(RigidBody& rb);
    void bodyDestroyed(RigidBody& rb);
    void bodyPropsChanged(RigidBody& rb);
    void colliderActivated(Collider& c);
    void colliderDeactivated(Collider& c);
    void colliderDestroyed(Collider& c);
    void colliderShapeChanged(Collider& c);
    void colliderFlagsChanged(Collider& c);  // trigger flag: may move it to its own actor
    // A live body's Bullet side with pending changes applied (mass, shape), for forces and velocities; null for
    // a destroyed body or in a world without physics.
    static btRigidBody* preparedBody(const RigidBody& rb);
    // Adds to the angular velocity over the next step, like a force (ForceMode::Acceleration for torques).
    void addAngularAcceleration(RigidBody& rb, const btVector3& a);

    // --- engine parts that drive a body of their own (the wheeled-vehicle controller) ---
    // The Bullet body of `rb` while it is simulated (enabled, dynamic, in the world), else null.
    btRigidBody* simulatedBody(RigidBody& rb);
    // Where a body's centre of mass sits from its object's origin, in the object's rotated frame (scale
    // applied).
    Vector3 centreOfMassOffset(const btRigidBody& body) const;
    // What a ray filter may know of a Bullet object; none for an object that is not this physics' own.
    std::optional<RayTarget> rayTarget(const btCollisionObject* o) const;

    // --- engine parts ---
    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }
    Physics2DWorld& physics2D() { return *physics2D_; }
    void sync();
    void addListener(StepListener* l);
    void removeListener(StepListener* l);
    static Actor* actorOf(const btCollisionObject* o) { return o ? static_cast<Actor*>(o->getUserPointer()) : nullptr; }
    // Whether two actors may touch (layers, trigger rules, bodies).
    bool actorsMayTouch(const Actor& a, const Actor& b) const;
    // Bullet's ray test, with boxes intersected exactly (its convex cast misses large boxes, such as a ground
    // slab, from a short ray).
    void rayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const;
    // Resolves a ray hit on a compound to the collider that was hit.
    Collider* colliderOfHit(const Actor& a, int childIndex) const;

private:
    BodyRecord& bodyRecord(RigidBody& rb);  // made on first use
    // Whether the layer matrix lets layers a and b (both in 0..31) collide.
    bool masksAllow(int a, int b) const { return ((layerMasks_[a] >> b) & 1u) != 0; }
    void syncCollider(ColliderRecord& r);
    void updatePlacement(ColliderRecord& r);
    void syncBody(BodyRecord& b);
    void rebuildShape(ColliderRecord& r, const Vector3& scale);
    void buildMeshShape(ColliderRecord& r, const Vector3& scale);
    void placeCollider(ColliderRecord& r, ColliderPlacement where, BodyRecord* owner);
    void detachCollider(ColliderRecord& r);
    void refreshOwnObject(ColliderRecord& r);
    void rebuildCompound(BodyRecord& b);
    void applyBodyProps(BodyRecord& b);
    void addActor(Actor& a);
    void removeActor(Actor& a);
    void refreshPairs(Actor& a);
    btTransform colliderWorldPose(const ColliderRecord& r) const;
    btTransform bodyWorldPose(const BodyRecord& b) const;
    BodyRecord* findOwner(const Collider& c) const;
    void writeBack();
    void forgetActor(const Actor& a);
    void dropBody(BodyRecord& b);
    void staticChanged(const Actor& a);  // wakes bodies resting where a static collider was or is
    void wakeTouched();

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<Physics2DWorld> physics2D_;

    std::vector<std::unique_ptr<BodyRecord>> bodies_;
    std::vector<std::unique_ptr<ColliderRecord>> colliders_;
    std::vector<StepListener*> listeners_;
    std::uint32_t layerMasks_[32];
    std::uint64_t nextSerial_ = 1;
    bool structureDirty_ = true;
    bool anyDirty_ = true;  // something waits for the next sync
    ContactEvents events_;
    std::vector<std::unique_ptr<btCollisionShape>> retired_;  // kept until the compounds using them are rebuilt
    std::vector<std::pair<btVector3, btVector3>> wakeBoxes_;  // where static colliders changed since the last sync
};

}  // namespace kb::engine
