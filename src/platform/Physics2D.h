#pragma once
// 2D bodies and trigger areas on the x-y plane of the world (the screen plane of the user interface): x and y
// of an object's world position, its turn about z. Objects moved by code follow their transforms. A collider
// belongs to the nearest RigidBody2D on its object or an ancestor, or is static. `onTriggerEntered2D` runs
// when a body's collider starts overlapping a trigger collider, once per new pair, on both objects.
#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Math.h"

namespace kb {

namespace engine {
class Physics2DWorld;
struct Body2DRecord;
struct Collider2DRecord;
}  // namespace engine

// Dynamic bodies fall and collide; kinematic ones move only by their velocity or transform, pass through
// solid colliders and still enter triggers; static ones never move.
enum class BodyType2D { Dynamic, Kinematic, Static };
template <>
struct EnumNames<BodyType2D> {
    static constexpr const char* names[] = {"Dynamic", "Kinematic", "Static"};
};

class RigidBody2D : public Component {
public:
    RigidBody2D();
    ~RigidBody2D() override;

    BodyType2D bodyType() const { return bodyType_; }
    void setBodyType(BodyType2D t);
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float s);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);

    Vector2 velocity() const;
    void setVelocity(const Vector2& v);
    Vector2 position() const;  // world x, y

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    void onFieldEdited(std::string_view field) override;

    template <class B>
    static void describe(B& t) {
        t.field("BodyType", &RigidBody2D::bodyType_)
            .field("GravityScale", &RigidBody2D::gravityScale_)
            .field("FreezeRotation", &RigidBody2D::freezeRotation_);
    }

private:
    friend class engine::Physics2DWorld;
    BodyType2D bodyType_ = BodyType2D::Dynamic;
    float gravityScale_ = 1.0f;
    bool freezeRotation_ = false;
    Vector2 velocity_;  // kept while the body is not in the simulation
    engine::Body2DRecord* record_ = nullptr;
};

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    Vector2 offset() const { return offset_; }
    void setOffset(const Vector2& o);
    RigidBody2D* attachedRigidBody() const;

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    void onFieldEdited(std::string_view field) override;

protected:
    Collider2D() = default;
    void shapeChanged();

    template <class C, class B>
    static void describeCommon(B& t) {
        t.template field<bool>("IsTrigger", static_cast<bool C::*>(&Collider2D::isTrigger_))
            .template field<Vector2>("Offset", static_cast<Vector2 C::*>(&Collider2D::offset_));
    }

    bool isTrigger_ = false;
    Vector2 offset_;

private:
    friend class engine::Physics2DWorld;
    engine::Collider2DRecord* record_ = nullptr;
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size() const { return size_; }
    void setSize(const Vector2& s);

    template <class B>
    static void describe(B& t) {
        t.field("Size", &BoxCollider2D::size_);
        describeCommon<BoxCollider2D>(t);
    }

private:
    Vector2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return radius_; }
    void setRadius(float r);

    template <class B>
    static void describe(B& t) {
        t.field("Radius", &CircleCollider2D::radius_);
        describeCommon<CircleCollider2D>(t);
    }

private:
    float radius_ = 0.5f;
};

}  // namespace kb
