#pragma once
// A coin along a level's road: the car (tag "Vehicle") driving through its trigger picks up the CollectableItem on
// the same object, whose coins fly to the driving interface's coin display and are credited there.
#include "platform/Component.h"
#include "platform/Physics.h"
#include "platform/TypeRegistry.h"

class RoadCoin : public kb::Component {
public:
    void onTriggerEntered(const kb::TriggerContact& contact) override;
    static void describe(kb::TypeBuilder<RoadCoin>&) {}
};
