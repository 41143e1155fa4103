#pragma once
// A crash obstacle: the car touching it shows the crash panel and hides the finish, so the run cannot finish.
#include <string_view>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/TypeRegistry.h"

class Game_over_script : public kb::Component {
public:
    kb::Handle<kb::GameObject> gameover_panel;
    kb::Handle<kb::GameObject> Finish_cube;

    // A body touched the obstacle; only the car (tag "Vehicle") crashes.
    void touchedBy(std::string_view otherTag);
    void onContact(const kb::Contact& contact) override;
    // A finish or obstacle made a trigger (so the car drives through it) reacts the same way.
    void onTriggerEntered(const kb::TriggerContact& contact) override;

    static void describe(kb::TypeBuilder<Game_over_script>& t);
};
