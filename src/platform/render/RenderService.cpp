/*
 * Looks up the running world's renderer; without a current world it yields null.
 */
#include "platform/render/RenderService.h"

#include "platform/World.h"

namespace kb {

RenderService* RenderService::ofCurrentWorld() {
    World* w = World::current();
    return w ? w->service<RenderService>() : nullptr;
}

}  // namespace kb
