#pragma once
// Where the 3D scene is drawn when the render scale is below 1: a colour and depth target of that fraction of the
// window's size, stretched over the window afterwards (one bilinear lookup a pixel). The interface is drawn over the
// result at the window's full resolution. At scale 1 the scene goes straight into the window and this holds nothing.
#include <epoxy/gl.h>

#include "engine/render/GlShaders.h"

namespace kb::render {

class SceneTarget {
public:
    SceneTarget();
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // Binds the framebuffer the scene of a width x height window is to be drawn into at `scale` and sets the
    // viewport to it: the target (made or resized as needed), or the window's own at scale 1 (or when the driver
    // refuses the target, warned once). Returns the height drawn at.
    int bind(int width, int height, float scale);
    bool active() const { return active_; }
    // Stretches the target's colour into the window (and its depth as well when `withDepth`, for what is drawn
    // into the window over it with depth testing). Leaves the window's framebuffer bound at full size.
    void present(int width, int height, bool withDepth) const;

private:
    void release();
    GlProgram scaleUp_;
    GLuint emptyVao_ = 0;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;  // colour is a texture, depth a renderbuffer
    int width_ = 0, height_ = 0;
    bool active_ = false, refused_ = false;
};

}  // namespace kb::render
