#pragma once
// A body moved by the physics engine. Its shape is the union of the solid colliders on its object and on
// descendants that have no body of their own; its pose is the object's world pose. Moving the object's
// transform from code teleports the body (velocity kept). A disabled body, or one on an inactive object,
// leaves the simulation together with its colliders.
#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Math.h"

namespace kb {

namespace engine {
class PhysicsSystem;
struct BodyRecord;
}  // namespace engine

// How addForce & co. treat their vector:
// Force          newtons, acting over the next physics step (then cleared), scaled by 1/mass;
// Acceleration   m/s², acting over the next physics step, mass ignored;
// Impulse        N·s, changes the velocity at once, scaled by 1/mass;
// VelocityChange m/s, changes the velocity at once, mass ignored.
// For torques the same, with the inertia in place of the mass.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
template <>
struct EnumNames<ForceMode> {
    static constexpr const char* names[] = {"Force", "Acceleration", "Impulse", "VelocityChange"};
};

class RigidBody : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    // Mass in kg (> 0; other values are refused with a log line).
    float mass() const { return mass_; }
    void setMass(float kg);
    // Linear and angular drag: velocities shrink by 1 / (1 + drag * dt) per step (>= 0).
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    // A kinematic body is moved only by its transform; it pushes dynamic bodies and is not pushed.
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    // Frozen rotation: the physics never turns the body about those world axes (its transform still may).
    bool freezeRotation() const { return freezeX_ && freezeY_ && freezeZ_; }
    void setFreezeRotation(bool frozen) { setFreezeRotation(frozen, frozen, frozen); }
    void setFreezeRotation(bool x, bool y, bool z);
    bool rotationFrozen(int axis) const { return axis == 0 ? freezeX_ : (axis == 1 ? freezeY_ : freezeZ_); }
    // Centre of mass in the object's local frame (the object's origin by default).
    Vector3 centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(const Vector3& local);
    Vector3 worldCenterOfMass() const;

    Vector3 velocity() const;
    void setVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // world axes, rad/s
    void setAngularVelocity(const Vector3& w);
    // The velocity of a world point moving with the body.
    Vector3 pointVelocity(const Vector3& worldPoint) const;

    // The object's world pose, as the body sees it; setting it teleports the body (velocity kept).
    Vector3 position() const;
    void setPosition(const Vector3& p);
    Quaternion rotation() const;
    void setRotation(const Quaternion& q);

    // Forces and torques (see ForceMode). Non-finite vectors are ignored with a log line.
    void addForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void wakeUp();

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    void onFieldEdited(std::string_view field) override;

    template <class B>
    static void describe(B& t) {
        t.field("Mass", &RigidBody::mass_)
            .field("Drag", &RigidBody::drag_)
            .field("AngularDrag", &RigidBody::angularDrag_)
            .field("UseGravity", &RigidBody::useGravity_)
            .field("IsKinematic", &RigidBody::isKinematic_)
            .field("FreezeRotationX", &RigidBody::freezeX_)
            .field("FreezeRotationY", &RigidBody::freezeY_)
            .field("FreezeRotationZ", &RigidBody::freezeZ_)
            .field("CenterOfMass", &RigidBody::centerOfMass_);
    }

private:
    friend class engine::PhysicsSystem;
    bool checkFinite(const Vector3& v, const char* what) const;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool freezeX_ = false, freezeY_ = false, freezeZ_ = false;
    Vector3 centerOfMass_;
    bool destroyed_ = false;
    engine::BodyRecord* record_ = nullptr;  // the engine's side, while the body is known to it
};

}  // namespace kb
