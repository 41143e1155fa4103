#pragma once
// Collision shapes. A solid collider belongs to the nearest RigidBody on its object or an ancestor and moves
// with it; without one it is static and follows its own transform. A trigger raises trigger events instead of
// touching; it senses bodies (and the triggers of bodies), never static colliders.
// Sizes are local to the object and scaled by its world scale.
#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Math.h"

namespace kb {

class RigidBody;
namespace engine {
class PhysicsSystem;
struct ColliderRecord;
}  // namespace engine

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    // Surface friction (>= 0) and bounciness (0..1); two surfaces in contact use the average of each.
    float friction() const { return friction_; }
    void setFriction(float f);
    float bounciness() const { return bounciness_; }
    void setBounciness(float b);

    // The body this collider is part of (the nearest RigidBody on this object or its ancestors), or null.
    RigidBody* attachedRigidBody() const;

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    void onFieldEdited(std::string_view field) override;

protected:
    Collider() = default;
    // The shape changed: it is rebuilt before the next physics step or query.
    void shapeChanged();

    template <class C, class B>
    static void describeCommon(B& t) {
        t.template field<bool>("IsTrigger", static_cast<bool C::*>(&Collider::isTrigger_))
            .template field<float>("Friction", static_cast<float C::*>(&Collider::friction_))
            .template field<float>("Bounciness", static_cast<float C::*>(&Collider::bounciness_));
    }

    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;

private:
    friend class engine::PhysicsSystem;
    engine::ColliderRecord* record_ = nullptr;
};

class BoxCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void setCenter(const Vector3& c);
    Vector3 size() const { return size_; }
    void setSize(const Vector3& s);  // each component >= 0

    template <class B>
    static void describe(B& t) {
        t.field("Center", &BoxCollider::center_).field("Size", &BoxCollider::size_);
        describeCommon<BoxCollider>(t);
    }

private:
    Vector3 center_;
    Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void setCenter(const Vector3& c);
    float radius() const { return radius_; }
    void setRadius(float r);

    template <class B>
    static void describe(B& t) {
        t.field("Center", &SphereCollider::center_).field("Radius", &SphereCollider::radius_);
        describeCommon<SphereCollider>(t);
    }

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

// A cylinder with hemispherical ends along one local axis; `height` includes the ends.
class CapsuleCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void setCenter(const Vector3& c);
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }  // 0 = x, 1 = y, 2 = z
    void setDirection(int axis);                  // clamped into 0..2

    template <class B>
    static void describe(B& t) {
        t.field("Center", &CapsuleCollider::center_)
            .field("Radius", &CapsuleCollider::radius_)
            .field("Height", &CapsuleCollider::height_)
            .field("Direction", &CapsuleCollider::direction_);
        describeCommon<CapsuleCollider>(t);
    }

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace kb
