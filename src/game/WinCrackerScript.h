#pragma once
// A celebration volume: anything entering it switches its particle objects on (they stay on).
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/TypeRegistry.h"

class WinCrackerScript : public kb::Component {
public:
    std::vector<kb::Handle<kb::GameObject>> WinCrackerParticle;

    void entered();
    void onTriggerEntered(const kb::TriggerContact& contact) override;

    static void describe(kb::TypeBuilder<WinCrackerScript>& t);
};
