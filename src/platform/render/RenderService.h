#pragma once
// The rendering service of a world. The engine installs a null renderer into every world (it records and
// counts what it would draw, for headless runs and tests); a window replaces it with the GL renderer.
//
// Besides the scene, a frame collects requests from the hooks: editor guides (kb::Guides, drawn when the
// world's guides are visible) and the immediate-mode interface (kb::ImmediateUi). Requests made from the end
// of one frame to the end of the next belong to that next frame; lastFrame() holds the frame just finished.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace kb {

class World;

struct GuideShape {
    enum class Kind { Line, Sphere, Ray };
    Kind kind = Kind::Line;
    Vector3 from;      // line start, sphere centre, ray origin
    Vector3 to;        // line end; for a ray, its direction (length included)
    float radius = 0;  // spheres
    Color color = Color::white();
};

// Interface rects are in pixels with the origin at the top-left of the screen and y running down.
struct InterfaceDraw {
    enum class Kind { Label, Box };
    Kind kind = Kind::Label;
    Rect rect;
    std::string text;
};

// What the scene pass drew (or, for the null renderer, would have drawn).
struct RenderStats {
    int cameras = 0;  // 1 when a main camera rendered
    int meshes = 0;   // mesh renderers drawn
    long long triangles = 0;
    int lines = 0;          // polylines drawn
    int texts = 0;          // 3D texts drawn
    int shadowCasters = 0;  // meshes drawn into the shadow map
};

struct RenderFrame {
    long long frame = 0;  // Time::frameCount of the frame
    std::vector<GuideShape> guides;
    std::vector<InterfaceDraw> interface;
    RenderStats stats;
};

class RenderService {
public:
    virtual ~RenderService() = default;
    // The rendering service of the world whose frame is running (World::current()), or null.
    static RenderService* ofCurrentWorld();
    virtual std::string_view backendName() const = 0;
    // The scene as seen by the main camera (the frame loop's render step). Fills current().stats.
    virtual void renderScene(World& world) = 0;
    // A new scene replaced the current one (its first frames upload meshes and textures: not typical frames).
    virtual void sceneReplaced() {}

    // --- requests of the frame being built ---
    const Color& guideColor() const { return guideColor_; }
    void setGuideColor(const Color& c) { guideColor_ = c; }
    void addGuide(const GuideShape& g) { current_.guides.push_back(g); }
    void addInterface(InterfaceDraw d) { current_.interface.push_back(std::move(d)); }
    RenderFrame& current() { return current_; }
    const RenderFrame& lastFrame() const { return last_; }

    // Called by the frame loop: before the scene pass, and at the end of the frame.
    void beginRender(long long frame) {
        current_.frame = frame;
        current_.stats = {};
        guideColor_ = Color::white();
    }
    void finishFrame() {
        last_ = std::move(current_);
        current_ = RenderFrame{};
        current_.frame = last_.frame + 1;
    }
    // Moves the recorded requests over from the service this one replaces.
    void takeRequestsFrom(RenderService& other) {
        current_ = std::move(other.current_);
        last_ = other.last_;
        guideColor_ = other.guideColor_;
    }

private:
    RenderFrame current_, last_;
    Color guideColor_ = Color::white();
};

}  // namespace kb
