#pragma once
// What the game sees of the physics engine: contact and trigger events, collision layers, ray casts and the
// world's settings. The bodies and colliders themselves are components (RigidBody.h, Collider.h,
// Physics2D.h).
//
// Units: metres, kilograms, seconds, newtons; angular velocities in radians per second.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/FieldCodec.h"
#include "platform/Math.h"

namespace kb {

class GameObject;
class World;
class Collider;
class RigidBody;

// Passed to `onContact` on both sides when two solid bodies start touching (once per new pair).
struct Contact {
    GameObject* other =
        nullptr;               // the other side's body object (a static collider's own object); valid during the hook
    std::string otherTag;      // that object's tag
    Vector3 point;             // where they touch, in world space
    Vector3 normal;            // unit, pointing from the other side towards this one
    Vector3 relativeVelocity;  // this side's velocity minus the other's, just before they met
};

// Passed to `onTriggerEntered` on both sides when something enters a trigger collider.
struct TriggerContact {
    GameObject* other = nullptr;  // for the trigger: the entering body's object; for the body: the trigger's object
    std::string otherTag;
};

// Passed to `onTriggerEntered2D` when a 2D body enters a 2D trigger area (on both sides).
struct TriggerContact2D {
    GameObject* other = nullptr;
    std::string otherTag;
};

// A set of the 32 collision layers (a scene object's `layer()`).
struct LayerMask {
    std::uint32_t bits = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(std::uint32_t b) : bits(b) {}
    static constexpr LayerMask all() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask none() { return LayerMask(); }
    // Throws std::out_of_range for a layer outside 0..31.
    static LayerMask of(std::initializer_list<int> layers);

    constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && ((bits >> layer) & 1u) != 0; }
    constexpr bool empty() const { return bits == 0; }
    LayerMask& add(int layer);     // throws std::out_of_range outside 0..31
    LayerMask& remove(int layer);  // throws std::out_of_range outside 0..31
    constexpr bool operator==(const LayerMask&) const = default;
};

// In files: a list of layer numbers ([8, 9]) or the bit mask as one integer; written as the list.
template <>
struct FieldCodec<LayerMask> {
    static void read(const Value& v, LayerMask& out, FieldReader& r);
    static Value write(const LayerMask& m, FieldWriter& w);
};

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    float distance = 0.0f;             // from the ray's origin
    Vector3 point;                     // world space
    Vector3 normal;                    // unit surface normal, facing the ray
    GameObject* gameObject = nullptr;  // the hit collider's object
    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr;  // the body the collider belongs to, if any
};

// The 3D and 2D physics of one World: world.service<kb::PhysicsWorld>(), or PhysicsWorld::of(world).
class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;
    // Throws std::logic_error when the world has no physics.
    static PhysicsWorld& of(const World& world);

    // The nearest collider on one of `layers` along the ray within maxDistance. Triggers are skipped unless
    // asked for; mesh colliders are hit from both sides. A ray from inside a convex collider does not hit it.
    // Pending transform and collider changes are taken into account first.
    virtual std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance, LayerMask layers = LayerMask::all(),
                                              QueryTriggers triggers = QueryTriggers::Ignore) = 0;
    std::optional<RaycastHit> raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                      LayerMask layers = LayerMask::all(),
                                      QueryTriggers triggers = QueryTriggers::Ignore) {
        return raycast(Ray(origin, direction), maxDistance, layers, triggers);
    }

    virtual Vector3 gravity() const = 0;  // (0, -9.81, 0) by default
    virtual void setGravity(const Vector3& g) = 0;
    virtual Vector2 gravity2D() const = 0;  // (0, -9.81) by default
    virtual void setGravity2D(const Vector2& g) = 0;

    // The layer collision matrix (symmetric; every pair collides by default). Bodies on layers that do not
    // collide pass through each other and raise no events; wheel rays of a car follow the car's layer.
    virtual bool layersCollide(int a, int b) const = 0;
    virtual void setLayersCollide(int a, int b, bool collide) = 0;  // throws std::out_of_range outside 0..31

    // Pushes transform and collider changes made since the last physics step to the physics engine now
    // (queries do this by themselves).
    virtual void syncTransforms() = 0;
};

}  // namespace kb
