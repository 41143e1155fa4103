#pragma once
// Shows or hides a scene object that a component refers to; a reference the scene left empty is skipped.
#include "platform/GameObject.h"

inline void setShown(const kb::Handle<kb::GameObject>& object, bool shown) {
    if (kb::GameObject* g = object.get()) g->setActive(shown);
}
