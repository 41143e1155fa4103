#pragma once
// Contact and trigger begin events of the 3D physics. Bullet reports touching pairs many times per touch, so
// the begin events come from comparing the set of touching pairs after each step with the set after the step
// before. Private to the physics sources.
#include <btBulletDynamicsCommon.h>

#include <compare>
#include <cstdint>
#include <vector>

#include "platform/Physics.h"

namespace kb::engine {

struct Actor;

class ContactEvents {
public:
    // Finds the pairs touching after a step and queues an event for each pair that did not touch before.
    void collect(btDispatcher& dispatcher);
    // Runs the queued events' hooks (contacts first, then trigger entries) and empties the queue.
    void deliver();
    // The actor leaves the simulation: queued events no longer reach it.
    void forget(const Actor& a);

private:
    struct PairKey {
        std::uint64_t a, b;
        auto operator<=>(const PairKey&) const = default;
    };
    struct PendingEvent {
        Actor* a;
        Actor* b;
        bool trigger;
        Vector3 point, normalOnB, relVelocityAB;  // normal points from b to a
    };

    void deliverOne(const PendingEvent& e);
    static void deliverTo(Actor& self, Actor& other, bool trigger, const Contact& contact);

    std::vector<PairKey> touching_;  // sorted; pairs touching after the last step
    std::vector<PendingEvent> pending_;
};

}  // namespace kb::engine
