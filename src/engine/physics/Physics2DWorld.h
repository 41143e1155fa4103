#pragma once
// The Box2D world of the 2D bodies and trigger areas. Internal to the engine; stepped by the PhysicsSystem
// right after the Bullet step. Box2D headers stay in Physics2DWorld.cpp.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/Physics2D.h"

namespace kb::engine {

class PhysicsSystem;

class Physics2DWorld {
public:
    explicit Physics2DWorld(PhysicsSystem& system);
    ~Physics2DWorld();

    Vector2 gravity() const;
    void setGravity(const Vector2& g);

    void sync();
    // Steps Box2D and writes poses back; events are kept for deliverEvents().
    void step(float dt);
    void deliverEvents();

    // --- components ---
    void bodyActivated(RigidBody2D& b);
    void bodyDeactivated(RigidBody2D& b);
    void bodyDestroyed(RigidBody2D& b);
    void bodyChanged(RigidBody2D& b);
    Vector2 bodyVelocity(const RigidBody2D& b) const;
    void setBodyVelocity(RigidBody2D& b, const Vector2& v);
    void colliderActivated(Collider2D& c);
    void colliderDeactivated(Collider2D& c);
    void colliderDestroyed(Collider2D& c);
    void colliderChanged(Collider2D& c);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kb::engine
