#pragma once
// A split across the road: a trigger volume that the levels place along their route (a quarter, half and three
// quarters of the way). The car passing it gives the level's RunRecorder the clock's time for split `index`;
// splits are numbered from 0 in the order the route meets them.
#include <string_view>

#include "platform/Component.h"
#include "platform/Physics.h"
#include "platform/TypeRegistry.h"

class SplitGate : public kb::Component {
public:
    int index = 0;

    void touchedBy(std::string_view otherTag);
    void onTriggerEntered(const kb::TriggerContact& contact) override;
    static void describe(kb::TypeBuilder<SplitGate>& t);
};
