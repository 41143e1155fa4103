/*
 * Draws a frame with OpenGL: the scene pass first, at the render scale the quality asks for, then
 * guides straight onto the window. The public methods mostly forward to one Impl, which owns the
 * caches, the targets, the frame timer and Auto quality's controller. Timing runs in a loop over
 * frames: renderScene starts it, frameDrawn closes the GPU part, frameWaited reports the waits,
 * and the next renderScene turns these into a frame time that may change the quality. A current
 * OpenGL context is needed from construction on.
 */
#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/FrameBudgetController.h"
#include "engine/render/FrameTimer.h"
#include "engine/render/GlDialect.h"
#include "engine/render/MeshCache.h"
#include "engine/render/SceneEnvironment.h"
#include "engine/render/ScenePass.h"
#include "engine/render/SceneTarget.h"
#include "engine/render/ShadowMaps.h"
#include "engine/render/TextureCache.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/ShaderGlobals.h"

namespace kb::render {
namespace {

using Clock = std::chrono::steady_clock;

std::string glText(GLenum e) {
    // glGetString gives null on an error, from which a std::string must not be built.
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
}

// The scene's fog as the quality asks: none, or closing by the draw distance so that nothing pops at the limit.
void applyFogQuality(Environment& env, const QualityLevers& q) {
    if (!q.fog) env.fog = false;
    // Start and end shrink by the same factor, so the fog keeps its shape: 60 to 300 with a draw
    // distance of 150 becomes 30 to 150. Fog that already ends nearer is left alone, and a draw
    // distance of 0 sets no limit.
    if (env.fog && q.drawDistance > 0.0f && env.fogEnd > q.drawDistance) {
        const float k = q.drawDistance / env.fogEnd;
        env.fogStart *= k;
        env.fogEnd = q.drawDistance;
    }
}

}  // namespace

struct GlRenderer::Impl {
    MeshCache meshes;
    TextureCache textures;
    ShadowMaps shadows;
    // Takes the two caches by name, so they have to stay declared above it: members are
    // constructed in the order of declaration.
    ScenePass scene{meshes, textures};
    SceneTarget target;
    FrameTimer timer;
    std::optional<FrameBudgetController> autoQuality;  // while the preset is Auto
    int width = 1280, height = 720;
    int shadowSize = 1024;  // of full shadows
    bool synchronous = false;
    double sceneSeconds = 0, overlaySeconds = 0;
    long long passes = 0;
    std::optional<Clock::time_point> firstScene;
    int autoChanges = 0;
    double autoLastChange = 0;  // seconds from the first scene pass
    int sceneDrawCalls = 0, guideDrawCalls = 0;

    // The levers of this frame: the world's graphics settings (High without them), with Auto's controller fed
    // the last frame's time.
    QualityLevers quality(World& world, std::optional<FrameTime> lastFrame) {
        GraphicsSettings* settings = world.service<GraphicsSettings>();
        if (!settings) return leversOf(QualityPreset::High);
        if (settings->preset() != QualityPreset::Auto) {
            // Leaving Auto drops the controller with its ceilings and failed presets; coming back
            // builds a new one from the settings' saved state.
            autoQuality.reset();
            return settings->levers();
        }
        if (!autoQuality) {
            // A saved state resumes where Auto last stood. Without one the renderer's name picks
            // the preset, and that preset's own scale is the start.
            const bool known = settings->hasAutoState();
            const QualityPreset start =
                known ? settings->autoPreset() : FrameBudgetController::guessFor(glRendererName());
            const float scale = known ? settings->autoScale() : leversOf(start).renderScale;
            autoQuality.emplace(start, scale, settings->frameBudgetMs());
            autoQuality->sceneReplaced();  // the first frames upload what the scene draws
            settings->setAutoState(autoQuality->preset(), autoQuality->scale());
        }
        // Called on every Auto frame: an unchanged budget returns at once, a changed one clears
        // what the controller has learnt.
        autoQuality->setBudget(settings->frameBudgetMs());
        // The new preset and scale go into the settings before their levers are read below, so a
        // change applies to this very frame.
        if (lastFrame && autoQuality->addFrame(lastFrame->workMs, lastFrame->intervalMs)) {
            settings->setAutoState(autoQuality->preset(), autoQuality->scale());
            ++autoChanges;
            autoLastChange = std::chrono::duration<double>(Clock::now() - *firstScene).count();
        }
        return settings->levers();
    }

    bool shadowsFor(const QualityLevers& q) {
        if (q.shadows == ShadowQuality::Off) return false;
        const bool full = q.shadows == ShadowQuality::Full;
        // Reduced shadows use half the side length, e.g. 512 for 1024, and go unfiltered. Size and
        // filter are set before ready() is asked.
        shadows.setSize(full ? shadowSize : shadowSize / 2);
        shadows.setFiltered(full);
        return shadows.ready();
    }

    void renderScene(World& world, RenderFrame& frame) {
        const auto start = Clock::now();
        // Set before quality() runs, which dereferences it to time Auto's changes.
        if (!firstScene) firstScene = start;
        // beginFrame runs whatever the preset, so the timer's clock and queries keep in step and a
        // switch to Auto finds a current frame time.
        const QualityLevers q = quality(world, timer.beginFrame());
        ++passes;
        sceneDrawCalls = 0;
        if (passes % 120 == 0) meshes.purge();
        const DrawList d = collectDraws(world);
        frame.stats = statsOf(d);
        // glClear leaves the depth buffer alone while depth writes are off, so a pass that ended
        // with them off would spoil the clears below.
        glDepthMask(GL_TRUE);
        const int sceneHeight = target.bind(width, height, d.camera ? q.renderScale : 1.0f);
        scene.setCamera(d.camera, sceneHeight, q.detailDistance);
        if (!d.camera) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            finish(start, sceneSeconds);
            return;
        }
        Environment env = environmentOf(d.light);
        applyFogQuality(env, q);
        // Comes after the quality's say: a camera can switch the fog off, but not back on.
        if (!d.camera->drawsFog) env.fog = false;
        const ShaderGlobals& globals = ShaderGlobals::of(world);
        const Vector3 curve{globals.getFloat("_CurvatureX"), globals.getFloat("_CurvatureY"),
                            globals.getFloat("_Dist")};
        SceneShadows shadowed;
        // The order of the tests matters: shadowsFor resizes the maps, so it is asked last, once
        // there is a light that casts and something to cast.
        shadowed.on = env.shadows && frame.stats.shadowCasters > 0 && shadowsFor(q);
        if (shadowed.on) {
            float texelWorld = 0;
            shadowed.lightViewProj =
                shadows.lightViewProj(env, scene.cameraPosition(), scene.cameraForward(), texelWorld);
            shadows.draw(d, shadowed.lightViewProj, meshes, sceneDrawCalls);
            // The shadow map was drawn since the first bind, so the scene's target is bound again,
            // at the same size and scale, before it is cleared.
            target.bind(width, height, q.renderScale);
            shadowed.map = shadows.sampled();
            // One and a half shadow texels in world units: a texel of 0.04 gives 0.06.
            // lightViewProj fills in texelWorld, so it has to run first.
            shadowed.normalOffset = texelWorld * 1.5f;
        }
        clearFor(*d.camera, env, q);
        scene.draw(world, d, env, curve, shadowed, q, sceneDrawCalls);
        target.present(width, height, world.guidesVisible());
        finish(start, sceneSeconds);
    }

    // The background: the camera's solid colour, or for a sky the depth only (the sky covers every pixel the
    // meshes leave) or, with the flat sky, one colour between its horizon and top.
    static void clearFor(const Camera& cam, const Environment& env, const QualityLevers& q) {
        if (cam.clearFlags == CameraClearFlags::SolidColor) {
            const Color& b = cam.backgroundColor;
            glClearColor(b.r, b.g, b.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (!q.fullSky) {
            const Vector3 c = (env.skyHorizon + env.skyTop) * 0.5f;
            glClearColor(c.x, c.y, c.z, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
    }

    void finish(Clock::time_point start, double& seconds) const {
        // OpenGL queues its work, so without glFinish the seconds cover only the time the CPU
        // spent issuing it.
        if (synchronous) glFinish();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
};

GlRenderer::GlRenderer() {
    // epoxy_gl_version gives ten times the major version plus the minor, so 33 is 3.3 and the
    // message splits 21 into "2.1".
    const int needed = kGlEs ? 30 : 33;
    if (epoxy_gl_version() < needed)
        throw std::runtime_error(std::string(kGlContextName) + " is needed; the context offers " +
                                 std::to_string(epoxy_gl_version() / 10) + "." +
                                 std::to_string(epoxy_gl_version() % 10));
    // Only after the version check, since the frame timer's constructor already makes OpenGL
    // calls.
    impl_ = std::make_unique<Impl>();
}

// Defined here because destroying the pointer needs the complete Impl.
GlRenderer::~GlRenderer() = default;

std::string GlRenderer::contextDescription() const {
    return glText(GL_VENDOR) + " / " + glText(GL_RENDERER) + " / " + glText(GL_VERSION);
}

void GlRenderer::setDrawableSize(int width, int height) {
    // A size of 0 or less becomes 1, so later passes never get an empty viewport.
    impl_->width = std::max(1, width);
    impl_->height = std::max(1, height);
}

void GlRenderer::renderScene(World& world) { impl_->renderScene(world, current()); }

void GlRenderer::sceneReplaced() {
    // Without Auto there is nothing to tell; a controller created later begins with the same
    // settling time.
    if (impl_->autoQuality) impl_->autoQuality->sceneReplaced();
}

void GlRenderer::drawGuides(const World& world) {
    const auto start = Clock::now();
    // Back to the window's own framebuffer at full size, so guides stay sharp whatever the render
    // scale.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, impl_->width, impl_->height);
    // Reset even when guides are hidden, or lastDrawCalls would go on adding the last visible
    // ones.
    impl_->guideDrawCalls = 0;
    if (world.guidesVisible()) impl_->scene.drawGuides(lastFrame(), impl_->guideDrawCalls);
    impl_->finish(start, impl_->overlaySeconds);
}

GlRenderer::SpriteTexture GlRenderer::spriteTexture(World& world, const std::string& path) {
    return impl_->textures.sprite(world, path);
}

unsigned GlRenderer::whiteTexel() { return impl_->textures.whiteTexel(); }

int GlRenderer::lastDrawCalls() const { return impl_->sceneDrawCalls + impl_->guideDrawCalls; }

Image GlRenderer::readBackBuffer() const {
    Image img;
    img.width = impl_->width;
    img.height = impl_->height;
    const size_t row = static_cast<size_t>(img.width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<size_t>(img.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Has to be called before the swap, after which the back buffer's contents are undefined.
    glReadBuffer(GL_BACK);
    // Rows are then packed without padding, as the size of bottomUp assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    img.rgba.resize(bottomUp.size());
    // OpenGL's first row is the bottom one and the image's is the top: at height 720, row 0 is
    // copied from row 719.
    for (int y = 0; y < img.height; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(img.height - 1 - y) * row], row,
                    &img.rgba[static_cast<size_t>(y) * row]);
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // the window is opaque
    return img;
}

void GlRenderer::frameDrawn() { impl_->timer.endFrame(); }

void GlRenderer::frameWaited(double idleSeconds, double displaySeconds) {
    // The timer counts in milliseconds, so 0.004 s is passed as 4; several waits in one frame add
    // up until the next scene pass.
    impl_->timer.waited(idleSeconds * 1000.0, displaySeconds * 1000.0);
}

void GlRenderer::setSynchronous(bool on) { impl_->synchronous = on; }
void GlRenderer::waitIfSynchronous() const {
    if (impl_->synchronous) glFinish();
}
double GlRenderer::lastSceneSeconds() const { return impl_->sceneSeconds; }
double GlRenderer::lastOverlaySeconds() const { return impl_->overlaySeconds; }

std::string GlRenderer::autoQualitySummary() const {
    const auto& a = impl_->autoQuality;
    // Empty unless the last scene pass ran with Auto.
    if (!a) return {};
    char text[160];
    std::snprintf(text, sizeof text, "Auto quality: %s at %.0f %%, %d changes, the last %.2f s after the first frame",
                  std::string(presetName(a->preset())).c_str(), a->scale() * 100.0f, impl_->autoChanges,
                  impl_->autoLastChange);
    return text;
}
// Only stored here; the next scene pass that draws shadows applies it, halved for reduced shadows.
// Negative sizes count as 0.
void GlRenderer::setShadowMapSize(int size) { impl_->shadowSize = std::max(0, size); }

}  // namespace kb::render
