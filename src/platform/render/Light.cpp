/*
 * Picks the first active directional light in findAll order, or null when there is none.
 */
#include "platform/render/Light.h"

#include "platform/World.h"

namespace kb {

Light* Light::main(const World& world) {
    for (Light* l : world.findAll<Light>())
        if (l->type == LightType::Directional && l->isActiveAndEnabled()) return l;
    return nullptr;
}

}  // namespace kb
