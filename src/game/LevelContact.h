#pragma once
// What the finish and the crash obstacles read from a touch: the tag of the other side, and the car's tag.
#include <string_view>

#include "platform/GameObject.h"
#include "platform/Physics.h"

struct LevelContact {
    // The tag every car template bears; only a body with it finishes or crashes.
    static constexpr std::string_view kVehicleTag = "Vehicle";

    // The other side's object tag; the contact's own copy when the object is already gone.
    template <class ContactT>
    static std::string_view tagOf(const ContactT& contact) {
        return contact.other ? std::string_view(contact.other->tag()) : std::string_view(contact.otherTag);
    }
};
