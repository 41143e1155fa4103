#pragma once
// Keeps the on-screen driving controls off the screen while they cannot be used or something covers them: before
// the start (race information, countdown), while any of `panels` is shown (pause, crash, settings), and once the
// level's clock has stopped. The rest of the driving interface (dashboard, clock, top row) goes while a panel is
// shown, so that no panel leaves it half covered.
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

class LevelTimer;

class ControlsCover : public kb::Component {
public:
    kb::Handle<kb::GameObject> controls;
    kb::Handle<kb::GameObject> underPanels;
    std::vector<kb::Handle<kb::GameObject>> panels;

    bool panelShown() const;
    bool covered() const;
    void onLateFrame() override;
    static void describe(kb::TypeBuilder<ControlsCover>& t);

private:
    mutable kb::Handle<LevelTimer> timer_;
};
