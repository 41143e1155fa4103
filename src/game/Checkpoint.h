#pragma once
// A gate a player's track may set along its road: while any checkpoint of the level is not passed the finish is
// hidden, so a run must pass them all (in any order) to finish; the car passing one shows its `passedMarker`.
// The last one passed shows the finish again, unless the run has crashed (the crash hides the finish for good).
#include <string_view>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/TypeRegistry.h"

class Checkpoint : public kb::Component {
public:
    kb::Handle<kb::GameObject> finish;
    kb::Handle<kb::GameObject> passedMarker;

    bool passed() const { return passed_; }
    void touchedBy(std::string_view otherTag);
    void onFirstFrame() override;
    void onTriggerEntered(const kb::TriggerContact& contact) override;
    void onContact(const kb::Contact& contact) override;
    static void describe(kb::TypeBuilder<Checkpoint>& t);

private:
    bool passed_ = false;
};
