/*
 * Gives a trigger the name of the object it sits on.
 */
#include "platform/ui/PointerEventTrigger.h"

#include "platform/GameObject.h"

namespace kb {

std::string_view PointerEventTrigger::gameObjectName() const { return gameObject().name(); }

}  // namespace kb
