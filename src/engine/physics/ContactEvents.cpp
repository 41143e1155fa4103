/*
 * Turns the manifolds Bullet holds after a step into one event for each pair that begins to touch.
 * collect() compares the pairs with the sorted set from its previous run, queues the new ones and
 * replaces the set; deliver() then runs the hooks on both sides. It has to run before the next
 * collect(), which drops whatever is still queued. A hook may destroy objects, so forget() clears
 * an actor's pointers in the queue, and delivery looks objects up again through handles.
 */
#include "engine/physics/ContactEvents.h"

#include <algorithm>
#include <limits>

#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/GameObject.h"

namespace kb::engine {
namespace {
// A solid pair counts as touching from this separation on (Bullet keeps resting contacts near zero).
constexpr float kTouchDistance = 0.005f;
}  // namespace

void ContactEvents::collect(btDispatcher& dispatcher) {
    std::vector<PairKey> now;
    pending_.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        Actor* a = PhysicsSystem::actorOf(m->getBody0());
        Actor* b = PhysicsSystem::actorOf(m->getBody1());
        if (!a || !b || !a->inWorld || !b->inWorld) continue;
        const bool trigger = a->isTrigger() || b->isTrigger();
        // Finds the deepest point, the one with the smallest distance (negative when overlapping).
        // It decides whether touching starts and gives the event its place and normal.
        int best = 0;
        float bestDistance = std::numeric_limits<float>::max();
        for (int p = 0; p < points; ++p) {
            const float d = m->getContactPoint(p).getDistance();
            if (d < bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
        // The smaller serial goes first, so a pair reported as (7, 3) or (3, 7) has the same key.
        const PairKey key{std::min(a->serial, b->serial), std::max(a->serial, b->serial)};
        const bool was = std::binary_search(touching_.begin(), touching_.end(), key);
        // Touching starts at contact (overlap for triggers) and lasts while Bullet keeps the manifold.
        if (!was && bestDistance > (trigger ? 0.0f : kTouchDistance)) continue;
        // Known pairs are kept too, or they would count as new after the next step. A solid pair
        // that began at 0.004 and drifts to 0.01 still touches while it has contact points, but a
        // new pair at 0.01 does not begin.
        now.push_back(key);
        if (was) continue;
        // Two actors can share several manifolds in one step; the first one that qualifies
        // supplies the event.
        const bool queued = std::any_of(pending_.begin(), pending_.end(), [&](const PendingEvent& e) {
            return e.a && e.b && PairKey{std::min(e.a->serial, e.b->serial), std::max(e.a->serial, e.b->serial)} == key;
        });
        if (queued) continue;
        const btManifoldPoint& pt = m->getContactPoint(best);
        PendingEvent e;
        e.a = a;
        e.b = b;
        e.trigger = trigger;
        e.point = fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        e.normalOnB = fromBt(pt.m_normalWorldOnB);
        // By now the solver has changed the bodies' current velocities, so the impact speed comes
        // from the velocity kept in the body's record. A side without a body counts as still.
        const btVector3 va = a->body ? a->body->preVelocity : btVector3(0, 0, 0);
        const btVector3 vb = b->body ? b->body->preVelocity : btVector3(0, 0, 0);
        e.relVelocityAB = fromBt(va - vb);
        pending_.push_back(e);
    }
    // The next collect() searches this set with a binary search, which needs it sorted; pairs with
    // several manifolds are reduced to one entry.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    touching_ = std::move(now);
    // Contacts first, then trigger entries, each in manifold order.
    std::stable_partition(pending_.begin(), pending_.end(), [](const PendingEvent& e) { return !e.trigger; });
}

void ContactEvents::deliverOne(const PendingEvent& e) {
    // Either side may be destroyed by an earlier hook; forget() clears the pointers then. The side whose
    // component was enabled first hears first.
    const PendingEvent* ev = &e;
    if (!ev->a || !ev->b) return;
    const bool aFirst = ev->a->serial < ev->b->serial;
    for (int i = 0; i < 2; ++i) {
        // True in the first pass if a has the lower serial and in the second if it does not, so
        // both sides get exactly one turn.
        const bool sideA = (i == 0) == aFirst;
        Actor* self = sideA ? ev->a : ev->b;
        Actor* other = sideA ? ev->b : ev->a;
        // The pointers are read again for each side, so a forget() during the first side's hooks
        // stops the second delivery.
        if (!self || !other) return;
        Contact c;
        c.point = ev->point;
        // Each side gets the normal that points from the other object towards itself, and the
        // velocity of itself relative to the other.
        c.normal = sideA ? ev->normalOnB : -ev->normalOnB;
        c.relativeVelocity = sideA ? ev->relVelocityAB : -ev->relVelocityAB;
        deliverTo(*self, *other, ev->trigger, c);
    }
}

void ContactEvents::deliverTo(Actor& self, Actor& other, bool trigger, const Contact& contactIn) {
    GameObject* receivers[2] = {self.receiver(0), self.receiver(1)};
    Handle<GameObject> otherObject(other.identity());
    Handle<GameObject> recv[2] = {Handle<GameObject>(receivers[0]), Handle<GameObject>(receivers[1])};
    for (auto& h : recv) {
        GameObject* g = h.get();
        GameObject* o = otherObject.get();
        if (!g || !o || g->isBeingDestroyed() || o->isBeingDestroyed() || !g->activeInHierarchy()) continue;
        // The components are copied as handles first, because a hook may add or remove components
        // while the loop runs.
        std::vector<Handle<Component>> comps;
        comps.reserve(g->components().size());
        for (const auto& c : g->components()) comps.emplace_back(c.get());
        for (auto& hc : comps) {
            Component* c = hc.get();
            // Earlier hooks may have destroyed anything, so all is looked up again. Losing either
            // object ends the delivery to this side, while a dead or disabled component is only
            // passed over.
            g = h.get();
            o = otherObject.get();
            if (!g || !o || g->isBeingDestroyed() || o->isBeingDestroyed()) return;
            if (!c || !c->enabled() || !g->activeInHierarchy()) continue;
            if (trigger) {
                TriggerContact t{o, o->tag()};
                c->onTriggerEntered(t);
            } else {
                Contact contact = contactIn;
                contact.other = o;
                contact.otherTag = o->tag();
                c->onContact(contact);
            }
        }
    }
}

void ContactEvents::deliver() {
    // forget() clears pointers but erases nothing, so the event passed by reference stays valid if
    // a hook leads to it.
    for (size_t i = 0; i < pending_.size(); ++i) deliverOne(pending_[i]);
    pending_.clear();
}

void ContactEvents::forget(const Actor& a) {
    for (auto& e : pending_) {
        if (e.a == &a) e.a = nullptr;
        if (e.b == &a) e.b = nullptr;
    }
}

}  // namespace kb::engine
