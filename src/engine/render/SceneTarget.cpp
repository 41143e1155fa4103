/*
 * Draws the scene at a reduced size and stretches it over the window: bind() comes before the
 * scene's draw calls, present() after them. bind() works out the target's size, rebuilds the GL
 * objects only when that size changes and records in active_ whether a target is in use. present()
 * reads active_ and does nothing when the scene went straight into the window.
 */
#include "engine/render/SceneTarget.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace kb::render {

// A 1920 x 1080 window over 960 x 540 passes with 2 on both axes. A window 1367 wide at half scale
// gets a target 684 wide, leaves a remainder and fails. The zero checks come first because the
// remainders divide by w and h.
bool repeatsWhole(int width, int height, int w, int h) {
    return w > 0 && h > 0 && width % w == 0 && height % h == 0 && width / w == height / h;
}

SceneTarget::SceneTarget() : scaleUp_("scale-up", shaders::kScaleUpVertex, shaders::kScaleUpFragment) {
    glGenVertexArrays(1, &emptyVao_);
    scaleUp_.use();
    glUniform1i(scaleUp_.uniform("uScene"), 0);
}

SceneTarget::~SceneTarget() {
    release();
    glDeleteVertexArrays(1, &emptyVao_);
}

// Zeroed names make a second call harmless, and the zeroed size makes the next scaled bind() build
// a new target.
void SceneTarget::release() {
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    fbo_ = color_ = depth_ = 0;
    width_ = height_ = 0;
    filter_ = 0;
}

int SceneTarget::bind(int width, int height, float scale) {
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    // Rounding can give the window's own size back: 40 pixels at 0.99 round to 40. A target would
    // then save nothing, so the scene goes straight into the window.
    active_ = !refused_ && scale < 1.0f && (w < width || h < height);
    if (!active_) {
        release();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        return height;
    }
    if (w != width_ || h != height_) {
        release();
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log::warning("the scaled scene target is incomplete; drawing the scene at the window's size");
            // Stays set for the object's life, so the driver is not asked again each frame. The
            // call below takes the unscaled branch, which frees the partly made objects, and so
            // recurses only once.
            refused_ = true;
            return bind(width, height, 1.0f);
        }
        width_ = w;
        height_ = h;
        // Neither GL_NEAREST nor GL_LINEAR is 0, so the new texture is sure to be given its
        // filters below. It needs them: GL's default minifying filter expects mipmaps, which this
        // texture does not have.
        filter_ = 0;
    }
    // The window can change size under a target of the same size: the filter follows the pair.
    const GLint filter = repeatsWhole(width, height, w, h) ? GL_NEAREST : GL_LINEAR;
    if (filter != filter_) {
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glBindTexture(GL_TEXTURE_2D, 0);
        filter_ = filter;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, w, h);
    return h;
}

void SceneTarget::present(int width, int height, bool withDepth) const {
    if (!active_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A drawn triangle rather than glBlitFramebuffer: on a software rasteriser the two cost about the same
    // (docs/rendering.md), and the triangle leaves nothing to the driver's choice of path.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // With the depth test off the triangle covers every pixel and writes no depth.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    scaleUp_.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
    if (withDepth) {  // depth is copied without filtering
        // Binding GL_FRAMEBUFFER above pointed reading at the window too, so the target is bound
        // for reading again; drawing still goes to the window.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace kb::render
