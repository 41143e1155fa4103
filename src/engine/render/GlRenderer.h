#pragma once
// The OpenGL 3.3 core renderer (through libepoxy). Needs a current GL context for its whole life: the window
// makes it after creating the context and destroys it before the context goes.
//
// Each frame: the world's render step calls renderScene (sky or background, shadow map of the light, meshes,
// then blended meshes, polylines and 3D text, all bent by the global curvature parameters); after the frame
// the window calls drawGuides (editor guides, when visible), draws the interface over it (engine/ui's
// InterfaceLayer through Dear ImGui's OpenGL backend, with sprites from spriteTexture) and swaps.
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "platform/render/RenderService.h"

namespace kb::render {

class GlRenderer final : public RenderService {
public:
    // Throws std::runtime_error when the context is older than 3.3 or a shader does not build.
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    std::string_view backendName() const override { return "gl"; }
    // "vendor / renderer / version" of the context.
    std::string contextDescription() const;

    // Size of the default framebuffer in pixels.
    void setDrawableSize(int width, int height);
    void renderScene(World& world) override;
    void sceneReplaced() override;
    void drawGuides(const World& world);
    // An interface sprite (a file under assets/) as a texture, loaded once; id 0 when it cannot be read (warned
    // once). Its first row is the image's top row.
    using SpriteTexture = render::SpriteTexture;
    SpriteTexture spriteTexture(World& world, const std::string& path);
    unsigned whiteTexel();  // TextureCache::whiteTexel
    // Draw calls of the last scene pass and guides.
    int lastDrawCalls() const;
    // The back buffer as drawn so far (call before swapping).
    Image readBackBuffer() const;

    // Waits for the GPU at the end of each pass, so that pass times include the drawing (frame reports).
    void setSynchronous(bool on);
    // With setSynchronous: waits for the GPU to finish what was drawn so far (the window's interface pass).
    void waitIfSynchronous() const;
    double lastSceneSeconds() const;
    double lastOverlaySeconds() const;  // the guides
    // While Auto quality ran: where it stands, how often it changed the preset or scale, and when it last did
    // (seconds from the first frame), for frame reports; empty when it did not run.
    std::string autoQualitySummary() const;

    // The frame's drawing is done (call before swapping): the end of its GPU time.
    void frameDrawn();
    // What the frame waited for after its drawing, for Auto's frame time (FrameTimer::waited).
    void frameWaited(double idleSeconds, double displaySeconds);

    // Side of the square shadow map (default 1024); 0 turns shadows off.
    void setShadowMapSize(int size);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kb::render
