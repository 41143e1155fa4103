#pragma once
// Keeps the on-screen driving controls off the screen while they cannot be used or something covers them: before
// the start (race information, countdown), while any of `panels` is shown (pause, crash, settings), and once the
// level's clock has stopped.
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

class LevelTimer;

class ControlsCover : public kb::Component {
public:
    kb::Handle<kb::GameObject> controls;
    std::vector<kb::Handle<kb::GameObject>> panels;

    bool covered() const;
    void onLateFrame() override;
    static void describe(kb::TypeBuilder<ControlsCover>& t);

private:
    mutable kb::Handle<LevelTimer> timer_;
};
