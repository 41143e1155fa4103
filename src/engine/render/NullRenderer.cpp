/*
 * Turns the world's draw list into frame statistics without drawing, and becomes the rendering
 * service after taking over the requests held by the previous one.
 */
#include "engine/render/NullRenderer.h"

#include "engine/render/DrawList.h"

namespace kb::render {

void NullRenderer::renderScene(World& world) {
    ++scenePasses_;
    current().stats = statsOf(collectDraws(world));
}

std::shared_ptr<NullRenderer> installNullRenderer(World& world) {
    auto r = std::make_shared<NullRenderer>();
    if (RenderService* old = world.service<RenderService>()) r->takeRequestsFrom(*old);
    world.setService<RenderService>(r);
    return r;
}

}  // namespace kb::render
