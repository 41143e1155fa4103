/*
 * Mirrors 2D body and collider components into a Box2D world and carries the results back.
 * Component notifications mostly just set flags on per-component records; sync then creates, moves
 * or rebuilds Box2D objects, bodies before colliders, because a fixture needs its owner's body. A
 * step runs sync, the simulation, the write-back to transforms and the collection of new trigger
 * pairs, in that order. Callbacks wait for deliverEvents, outside the Box2D step. Transform change
 * counts tell moves made by game code from those made by the simulation.
 */
#include "engine/physics/Physics2DWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsSystem.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace kb::engine {

struct Collider2DRecord;

// Links a RigidBody2D to its Box2D body. The component, the body's user data and collider records
// hold raw pointers to it, so its address must stay fixed for as long as it lives.
struct Body2DRecord {
    RigidBody2D* component = nullptr;
    b2Body* body = nullptr;
    bool active = false;
    // Type, gravity scale and rotation lock must be applied again before the next step.
    bool dirty = true;
    // The transform's change count when body and transform last agreed; a different count means
    // something else moved the transform.
    unsigned writtenCount = ~0u;
    float writtenAngle = 0.0f;  // radians, what the transform's turn about z was when written or read
    // Identifies the body in trigger pairs. Bodies and colliders draw from one counter, so their
    // numbers cannot clash.
    std::uint64_t serial = 0;
};

// Links a Collider2D to its fixture, which sits either on the owner's body or on a static body of
// its own. At most one of owner and ownBody is set.
struct Collider2DRecord {
    Collider2D* component = nullptr;
    bool active = false;
    bool dirty = true;
    Body2DRecord* owner = nullptr;  // the body it is a fixture of, or null when it has its own static body
    b2Body* ownBody = nullptr;
    b2Fixture* fixture = nullptr;
    unsigned seenCount = ~0u;
    // Pose relative to the owner when the fixture was built, compared later to tell whether the
    // collider shifted on its body.
    b2Vec2 relPosition{0, 0};
    float relAngle = 0.0f;
    std::uint64_t serial = 0;
};

namespace {

// Angle in radians of the rotated x axis as seen in the xy plane. If the right vector becomes (0,
// 1, 0), the result is atan2(1, 0), a quarter turn.
float turnAboutZ(const Transform& t) {
    const Vector3 right = t.rotation() * Vector3::right();
    return std::atan2(right.y, right.x);
}

Collider2DRecord* recordOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2DRecord*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

}  // namespace

struct Physics2DWorld::Impl final : b2ContactFilter {
    explicit Impl(PhysicsSystem& s) : system(s), world(b2Vec2(0.0f, -9.81f)) { world.SetContactFilter(this); }

    PhysicsSystem& system;
    b2World world;
    std::vector<std::unique_ptr<Body2DRecord>> bodies;
    std::vector<std::unique_ptr<Collider2DRecord>> colliders;
    std::uint64_t nextSerial = 1;
    // Set when bodies appear, disappear or change state; makes the next sync look up the owner of
    // each active collider again, even those that did not move.
    bool structureDirty = true;

    struct PairKey {
        std::uint64_t a, b;
        auto operator<=>(const PairKey&) const = default;
    };
    // Sensor pairs touching after the last collected step, kept sorted for the binary search in
    // collect.
    std::vector<PairKey> touching;
    struct Pending {
        Handle<GameObject> receivers[2][2];  // per side: the collider's object and its body's object
        Handle<GameObject> identity[2];
    };
    // Filled by collect and emptied by deliver, so entries from several steps can pile up before
    // one delivery. Handles are stored because objects may die in between.
    std::vector<Pending> pending;

    static bool emulatedKinematic(const Collider2DRecord* r) {
        return r && r->owner && r->owner->component->bodyType() == BodyType2D::Kinematic;
    }

    // Kinematic bodies are Box2D dynamic bodies without gravity that only meet sensors, so that they still
    // enter static trigger areas (Box2D makes no contacts between kinematic and static bodies).
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const Collider2DRecord* a = recordOf(fa);
        const Collider2DRecord* b = recordOf(fb);
        // Fixtures without a record meet nothing, since the layer test needs both components.
        if (!a || !b) return false;
        if (!system.layersCollide(a->component->gameObject().layer(), b->component->gameObject().layer())) return false;
        if (!fa->IsSensor() && !fb->IsSensor() && (emulatedKinematic(a) || emulatedKinematic(b))) return false;
        return b2ContactFilter::ShouldCollide(fa, fb);
    }

    // Creates the record on first use. Records are held by unique_ptr, so growth of the vector
    // does not move them and the raw pointers stay valid.
    Body2DRecord& bodyRecord(RigidBody2D& rb) {
        if (rb.record_) return *rb.record_;
        auto r = std::make_unique<Body2DRecord>();
        r->component = &rb;
        r->serial = nextSerial++;
        rb.record_ = r.get();
        bodies.push_back(std::move(r));
        return *rb.record_;
    }

    // Walks from the collider's own object up through its parents and takes the first living body,
    // enabled or not. This may create a record for a body that was never activated; that record is
    // inactive and keeps the collider out of the simulation.
    Body2DRecord* findOwner(const Collider2D& c) {
        for (const Transform* t = &c.transform(); t; t = t->parent())
            for (const auto& comp : t->gameObject().components())
                if (comp->isAlive())
                    if (auto* rb = dynamic_cast<RigidBody2D*>(comp.get())) return &bodyRecord(*rb);
        return nullptr;
    }

    // Leaves the record with no fixture, own body or owner, and may be called again on an empty
    // one. The fixture has to go first, while the body that holds it still exists.
    void destroyFixture(Collider2DRecord& r) {
        if (r.fixture) {
            if (r.owner && r.owner->body)
                r.owner->body->DestroyFixture(r.fixture);
            else if (r.ownBody)
                r.ownBody->DestroyFixture(r.fixture);
            r.fixture = nullptr;
        }
        if (r.ownBody) {
            world.DestroyBody(r.ownBody);
            r.ownBody = nullptr;
        }
        r.owner = nullptr;
    }

    void destroyBody(Body2DRecord& b) {
        if (!b.body) return;
        // Box2D frees a body's fixtures along with it, so the colliders must forget their pointers
        // first or destroyFixture would free them a second time. Marking them dirty has them
        // placed again at the next sync.
        for (auto& c : colliders)
            if (c->owner == &b) {
                c->fixture = nullptr;  // destroyed with the body
                c->owner = nullptr;
                c->dirty = true;
            }
        world.DestroyBody(b.body);
        b.body = nullptr;
    }

    // Turns the component's type into Box2D settings. Static becomes a static body; Dynamic keeps
    // its gravity scale; Kinematic becomes a dynamic body with gravity scale 0 and locked
    // rotation. Needs an existing body.
    void applyBodyType(Body2DRecord& b) {
        const RigidBody2D& rb = *b.component;
        const BodyType2D t = rb.bodyType();
        b.body->SetType(t == BodyType2D::Static ? b2_staticBody : b2_dynamicBody);
        b.body->SetGravityScale(t == BodyType2D::Dynamic ? rb.gravityScale() : 0.0f);
        b.body->SetFixedRotation(rb.freezeRotation() || t == BodyType2D::Kinematic);
        b.body->SetAwake(true);
        b.dirty = false;
    }

    // Brings one body in line with its component: removes it when inactive, creates it when
    // missing, then applies settings and outside moves.
    void syncBody(Body2DRecord& b) {
        if (!b.active) {
            destroyBody(b);
            return;
        }
        const Transform& t = b.component->transform();
        if (!b.body) {
            b2BodyDef def;
            const Vector3 p = t.position();
            def.position.Set(p.x, p.y);
            def.angle = turnAboutZ(t);
            def.type = b2_dynamicBody;
            def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
            b.body = world.CreateBody(&def);
            // Set while the body is still dynamic, as Box2D ignores velocities on static bodies.
            // The real type follows in applyBodyType, which the dirty flag below forces.
            b.body->SetLinearVelocity(b2Vec2(b.component->velocity_.x, b.component->velocity_.y));
            b.writtenCount = t.changeCount();
            b.writtenAngle = def.angle;
            b.dirty = true;
            // Colliders that waited for this body can attach in the same sync, because they are
            // handled after the bodies.
            structureDirty = true;
        }
        if (b.dirty) applyBodyType(b);
        // The count differs only if something other than writeBack changed the transform. The body
        // is then teleported to the new pose and keeps its velocity.
        if (t.changeCount() != b.writtenCount) {
            const Vector3 p = t.position();
            b.writtenAngle = turnAboutZ(t);
            b.body->SetTransform(b2Vec2(p.x, p.y), b.writtenAngle);
            b.body->SetAwake(true);
            b.writtenCount = t.changeCount();
        }
    }

    // Pose of the collider in its body's frame, flattened to the plane. A collider without an
    // owner gets zero, since its own static body already carries the full pose.
    void relativePose(const Collider2DRecord& r, b2Vec2& pos, float& angle) const {
        const Transform& t = r.component->transform();
        if (!r.owner) {
            pos.SetZero();
            angle = 0.0f;
            return;
        }
        const Transform& bt = r.owner->component->transform();
        const Vector3 local = Quaternion::inverse(bt.rotation()) * (t.position() - bt.position());
        pos.Set(local.x, local.y);
        angle = turnAboutZ(t) - turnAboutZ(bt);
    }

    // Replaces the fixture from scratch, because size, offset and relative pose are baked into the
    // Box2D shape.
    void buildFixture(Collider2DRecord& r, Body2DRecord* owner) {
        destroyFixture(r);
        r.dirty = false;
        Collider2D& c = *r.component;
        const Transform& t = c.transform();
        const Vector3 scale = t.lossyScale();
        const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
        r.owner = owner && owner->body ? owner : nullptr;
        b2Body* target = nullptr;
        if (r.owner) {
            target = r.owner->body;
        } else {
            b2BodyDef def;
            const Vector3 p = t.position();
            def.position.Set(p.x, p.y);
            def.angle = turnAboutZ(t);
            def.type = b2_staticBody;
            r.ownBody = world.CreateBody(&def);
            target = r.ownBody;
        }
        relativePose(r, r.relPosition, r.relAngle);
        const b2Vec2 offset(c.offset().x * sx, c.offset().y * sy);
        const float ca = std::cos(r.relAngle), sa = std::sin(r.relAngle);
        // Turns the scaled offset by the relative angle and adds the relative position. With
        // position (2, 0), a quarter turn and offset (1, 0), the centre is (2, 1).
        const b2Vec2 centre(r.relPosition.x + ca * offset.x - sa * offset.y,
                            r.relPosition.y + sa * offset.x + ca * offset.y);
        b2FixtureDef fd;
        fd.isSensor = c.isTrigger();
        fd.density = 1.0f;
        fd.friction = 0.4f;
        // Lets the contact filter and collect get from a fixture back to this record.
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&r);
        b2PolygonShape box;
        b2CircleShape circle;
        if (auto* bc = dynamic_cast<BoxCollider2D*>(&c)) {
            // Half extents: size 1 by 2 at scale 2 gives 1 and 2. The minimum keeps a zero size
            // from making a box without area.
            const float hx = std::max(1e-3f, bc->size().x * sx * 0.5f), hy = std::max(1e-3f, bc->size().y * sy * 0.5f);
            box.SetAsBox(hx, hy, centre, r.relAngle);
            fd.shape = &box;
        } else if (auto* cc = dynamic_cast<CircleCollider2D*>(&c)) {
            // A circle cannot become an ellipse, so the larger scale counts: radius 0.5 at scale
            // (2, 3) gives 1.5.
            circle.m_radius = std::max(1e-3f, cc->radius() * std::max(sx, sy));
            circle.m_p = centre;
            fd.shape = &circle;
        } else {
            return;
        }
        // Box2D copies the shape, so the local box and circle may go out of scope afterwards.
        r.fixture = target->CreateFixture(&fd);
        target->SetAwake(true);
    }

    // Does the least work that brings the fixture up to date: nothing, a move of its static body,
    // or a full rebuild. Runs after syncBody, so owner->body is current.
    void syncCollider(Collider2DRecord& r) {
        if (!r.active) {
            destroyFixture(r);
            return;
        }
        const Transform& t = r.component->transform();
        const bool moved = t.changeCount() != r.seenCount;
        if (structureDirty || moved || r.dirty) {
            Body2DRecord* owner = findOwner(*r.component);
            if (owner && (!owner->active || !owner->body)) {
                // Its body is out of the simulation, and the collider with it.
                destroyFixture(r);
                r.dirty = false;
                r.seenCount = t.changeCount();
                return;
            }
            const bool placementChanged = (owner ? owner : nullptr) != r.owner || (!r.fixture);
            bool relChanged = false;
            // When a body moves its children, their transforms change but their pose on the body
            // does not, so the fixture can stay. The tolerance absorbs rounding: 1e-8 is a squared
            // length, so shifts up to 0.0001 units are ignored, while one of 0.01 rebuilds.
            if (!placementChanged && r.owner && moved) {
                b2Vec2 p;
                float a;
                relativePose(r, p, a);
                relChanged = (p - r.relPosition).LengthSquared() > 1e-8f || std::fabs(a - r.relAngle) > 1e-4f;
            }
            if (placementChanged || relChanged || r.dirty)
                buildFixture(r, owner);
            else if (!r.owner && r.ownBody && moved) {
                // A collider with its own static body that only moved keeps its fixture; shifting
                // the body is enough.
                const Vector3 p = t.position();
                r.ownBody->SetTransform(b2Vec2(p.x, p.y), turnAboutZ(t));
            }
        }
        r.seenCount = t.changeCount();
    }

    void sync() {
        for (auto& b : bodies) syncBody(*b);
        for (auto& c : colliders) syncCollider(*c);
        // Cleared only after the colliders, which read the flag in this same pass.
        structureDirty = false;
    }

    void writeBack() {
        for (auto& b : bodies) {
            // Static bodies are placed by their transforms alone, and sleeping ones have not moved
            // since they were last written.
            if (!b->body || b->component->bodyType() == BodyType2D::Static || !b->body->IsAwake()) continue;
            Transform& t = b->component->transform();
            const b2Vec2 p = b->body->GetPosition();
            const float angle = b->body->GetAngle();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(angle)) continue;
            const Vector3 old = t.position();
            // Only the change in angle is applied, in front of the present rotation, so any tilt
            // out of the plane survives. From 0.5 to 0.6 radians the transform turns by about 5.7
            // degrees about z.
            const float delta = angle - b->writtenAngle;
            Quaternion rot = t.rotation();
            if (std::fabs(delta) > 1e-7f) rot = Quaternion::angleAxis(delta * math::Rad2Deg, Vector3::forward()) * rot;
            // Box2D knows no depth, so the old z is kept.
            t.setPositionAndRotation(Vector3(p.x, p.y, old.z), rot);
            b->writtenAngle = angle;
            // Taken after the write, so that the next syncBody does not mistake this change for a
            // move by game code.
            b->writtenCount = t.changeCount();
        }
    }

    // The object others see for a fixture, and the objects that hear about its trigger entries.
    static GameObject* identityOf(const Collider2DRecord& r) {
        return r.owner ? &r.owner->component->gameObject() : &r.component->gameObject();
    }
    // Colliders of one body share its serial, so together they count as one side of a pair.
    static std::uint64_t sideSerial(const Collider2DRecord& r) { return r.owner ? r.owner->serial : r.serial; }

    // Finds sensor pairs that touch now but did not after the previous collected step, and queues
    // one event for each. Pairs that parted drop out of the list, so touching again later reports
    // again.
    void collect() {
        std::vector<PairKey> now;
        for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
            if (!c->IsTouching()) continue;
            b2Fixture* fa = c->GetFixtureA();
            b2Fixture* fb = c->GetFixtureB();
            if (!fa->IsSensor() && !fb->IsSensor()) continue;
            Collider2DRecord* a = recordOf(fa);
            Collider2DRecord* b = recordOf(fb);
            if (!a || !b) continue;
            // A trigger pairs with the other side as a whole (all colliders of one body count once).
            const std::uint64_t ka = fa->IsSensor() ? a->serial : sideSerial(*a);
            const std::uint64_t kb = fb->IsSensor() ? b->serial : sideSerial(*b);
            // Ordered so that A-B and B-A match. A sensor with serial 5 touching two colliders of
            // body 2 gives {2, 5} twice, and the second is skipped.
            const PairKey key{std::min(ka, kb), std::max(ka, kb)};
            if (std::find(now.begin(), now.end(), key) != now.end()) continue;
            now.push_back(key);
            if (std::binary_search(touching.begin(), touching.end(), key)) continue;
            Pending p;
            const Collider2DRecord* sides[2] = {a, b};
            for (int s = 0; s < 2; ++s) {
                GameObject* own = &sides[s]->component->gameObject();
                GameObject* body = sides[s]->owner ? &sides[s]->owner->component->gameObject() : nullptr;
                p.receivers[s][0] = Handle<GameObject>(own);
                // Left null when body and collider share an object, so its components do not hear
                // of the entry twice.
                p.receivers[s][1] = Handle<GameObject>(body != own ? body : nullptr);
                p.identity[s] = Handle<GameObject>(identityOf(*sides[s]));
            }
            pending.push_back(std::move(p));
        }
        std::sort(now.begin(), now.end());
        touching = std::move(now);
    }

    // Calls onTriggerEntered2D on both sides of each queued pair; each side is told about the
    // other's identity object.
    void deliver() {
        // Takes the queue out first, so the loop runs over a list that callbacks cannot alter.
        auto events = std::move(pending);
        pending.clear();
        for (auto& e : events) {
            for (int s = 0; s < 2; ++s) {
                for (auto& h : e.receivers[s]) {
                    GameObject* g = h.get();
                    GameObject* other = e.identity[1 - s].get();
                    if (!g || !other || g->isBeingDestroyed() || other->isBeingDestroyed() || !g->activeInHierarchy())
                        continue;
                    // Works on handles to a snapshot, since a callback may add or remove
                    // components of this object.
                    std::vector<Handle<Component>> comps;
                    for (const auto& c : g->components()) comps.emplace_back(c.get());
                    for (auto& hc : comps) {
                        Component* c = hc.get();
                        // Resolved again for each component: the previous callback may have
                        // destroyed or deactivated either object.
                        other = e.identity[1 - s].get();
                        g = h.get();
                        if (!g || !other || g->isBeingDestroyed() || other->isBeingDestroyed()) break;
                        if (!c || !c->enabled() || !g->activeInHierarchy()) continue;
                        TriggerContact2D t{other, other->tag()};
                        c->onTriggerEntered2D(t);
                    }
                }
            }
        }
    }
};

Physics2DWorld::Physics2DWorld(PhysicsSystem& system) : impl_(std::make_unique<Impl>(system)) {}

// Clears the components' back pointers, as the records they point to die with this object.
Physics2DWorld::~Physics2DWorld() {
    for (auto& c : impl_->colliders)
        if (c->component) c->component->record_ = nullptr;
    for (auto& b : impl_->bodies)
        if (b->component) b->component->record_ = nullptr;
}

Vector2 Physics2DWorld::gravity() const {
    const b2Vec2 g = impl_->world.GetGravity();
    return {g.x, g.y};
}

void Physics2DWorld::setGravity(const Vector2& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) {
        log::warning("Physics: ignored a non-finite 2D gravity");
        return;
    }
    impl_->world.SetGravity(b2Vec2(g.x, g.y));
    // Sleeping bodies are not integrated, so without waking them they would not respond to the new
    // gravity.
    for (auto& b : impl_->bodies)
        if (b->body) b->body->SetAwake(true);
}

void Physics2DWorld::sync() { impl_->sync(); }

// Advances by dt seconds with 8 velocity and 3 position iterations. Trigger callbacks do not run
// here; deliverEvents has to be called afterwards.
void Physics2DWorld::step(float dt) {
    if (impl_->bodies.empty() && impl_->colliders.empty()) return;
    impl_->sync();
    impl_->world.Step(dt, 8, 3);
    impl_->writeBack();
    impl_->collect();
}

void Physics2DWorld::deliverEvents() { impl_->deliver(); }

void Physics2DWorld::bodyActivated(RigidBody2D& b) {
    Body2DRecord& r = impl_->bodyRecord(b);
    r.active = true;
    r.dirty = true;
    impl_->structureDirty = true;
}

void Physics2DWorld::bodyDeactivated(RigidBody2D& b) {
    if (!b.record_) return;
    if (b.record_->body) {
        // Must be read before the body is destroyed. The stored value is what bodyVelocity returns
        // meanwhile and what a recreated body starts with.
        const b2Vec2 v = b.record_->body->GetLinearVelocity();
        b.velocity_ = {v.x, v.y};
    }
    b.record_->active = false;
    impl_->destroyBody(*b.record_);
    impl_->structureDirty = true;
}

// Frees the record, so first the Box2D body goes, then the collider records' and the component's
// pointers to it. The structure flag makes the next sync look for new owners for the colliders.
void Physics2DWorld::bodyDestroyed(RigidBody2D& b) {
    Body2DRecord* r = b.record_;
    if (!r) return;
    impl_->destroyBody(*r);
    for (auto& c : impl_->colliders)
        if (c->owner == r) c->owner = nullptr;
    b.record_ = nullptr;
    auto& v = impl_->bodies;
    v.erase(std::remove_if(v.begin(), v.end(), [r](const auto& p) { return p.get() == r; }), v.end());
    impl_->structureDirty = true;
}

void Physics2DWorld::bodyChanged(RigidBody2D& b) {
    if (b.record_) b.record_->dirty = true;
}

Vector2 Physics2DWorld::bodyVelocity(const RigidBody2D& b) const {
    if (b.record_ && b.record_->body) {
        const b2Vec2 v = b.record_->body->GetLinearVelocity();
        return {v.x, v.y};
    }
    return b.velocity_;
}

// Without a body this does nothing; the component has already stored the velocity for syncBody to
// use on creation.
void Physics2DWorld::setBodyVelocity(RigidBody2D& b, const Vector2& v) {
    if (b.record_ && b.record_->body) {
        b.record_->body->SetLinearVelocity(b2Vec2(v.x, v.y));
        b.record_->body->SetAwake(true);
    }
}

// Makes the record on first activation and reuses it later, so the collider keeps its serial in
// trigger pairs. The fixture follows at the next sync.
void Physics2DWorld::colliderActivated(Collider2D& c) {
    if (!c.record_) {
        auto r = std::make_unique<Collider2DRecord>();
        r->component = &c;
        r->serial = impl_->nextSerial++;
        c.record_ = r.get();
        impl_->colliders.push_back(std::move(r));
    }
    c.record_->active = true;
    c.record_->dirty = true;
    impl_->structureDirty = true;
}

void Physics2DWorld::colliderDeactivated(Collider2D& c) {
    if (!c.record_) return;
    c.record_->active = false;
    // Removed at once, without waiting for a sync, while the record stays for a later activation.
    impl_->destroyFixture(*c.record_);
}

void Physics2DWorld::colliderDestroyed(Collider2D& c) {
    Collider2DRecord* r = c.record_;
    if (!r) return;
    // The Box2D side goes first, because the fixture's user data points at the record erased
    // below.
    impl_->destroyFixture(*r);
    c.record_ = nullptr;
    auto& v = impl_->colliders;
    v.erase(std::remove_if(v.begin(), v.end(), [r](const auto& p) { return p.get() == r; }), v.end());
}

void Physics2DWorld::colliderChanged(Collider2D& c) {
    if (c.record_) c.record_->dirty = true;
}

}  // namespace kb::engine
