#pragma once
// Where the 3D scene is drawn when the render scale is below 1: a colour and depth target of that fraction of the
// window's size, stretched over the window afterwards by one drawn triangle: each target pixel repeated when the
// window is a whole multiple of the target (Low's half size), else one bilinear lookup a pixel. The interface is drawn
// over the result at the window's full resolution. At scale 1 the scene goes straight into the window and this holds
// nothing.
#include <epoxy/gl.h>

#include "engine/render/GlShaders.h"

namespace kb::render {

// Whether a target of w x h covers a window of width x height by repeating each pixel the same whole number of
// times along both axes. Then the scale-up repeats pixels (nearest lookups: even blocks, none wider than another,
// at half a bilinear lookup's cost on a software rasteriser); at other ratios it filters, as repeated pixels
// would come out of uneven widths.
bool repeatsWhole(int width, int height, int w, int h);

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
    GLint filter_ = 0;  // of the colour texture, by repeatsWhole
    bool active_ = false, refused_ = false;
};

}  // namespace kb::render
