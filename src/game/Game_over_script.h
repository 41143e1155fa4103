#pragma once
// A crash obstacle: the car touching it shows the crash panel and hides the finish, so the run cannot finish.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

class Game_over_script : public kb::Component {
public:
    kb::Handle<kb::GameObject> gameover_panel;
    kb::Handle<kb::GameObject> Finish_cube;

    // A body touched the obstacle; only the car (tag "Vehicle") crashes.
    void touchedBy(const kb::GameObject& other);

    static void describe(kb::TypeBuilder<Game_over_script>& t);
};
