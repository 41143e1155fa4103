#pragma once
// Everything drawn over the scene, as Dear ImGui draw lists, in this order: the widgets of every canvas (lowest
// sorting order first), the immediate-mode labels and boxes of the frame, the ad overlays of the world's
// simulated ad network, and the frame-time overlay. A window hands drawData() to ImGui's OpenGL backend; the
// geometry can also be read back headless (snapshot()), which is how the layout is tested without a GPU.
//
// Coordinates: the layer works in drawable pixels with ImGui's origin at the top left (y down); the widgets'
// world space is pixels with the origin at the bottom left (y up), so y is flipped on the way in.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/World.h"

struct ImGuiContext;
struct ImDrawData;

namespace kb::engine {

// A texture the renderer made from a sprite file (id 0: none, the image is drawn as a plain rect).
struct SpriteTexture {
    std::uintptr_t id = 0;
    int width = 0, height = 0;
};
using SpriteLookup = std::function<SpriteTexture(const std::string& path)>;

struct PaintedVertex {
    Vector2 position;  // pixels, origin top-left
    Vector2 uv;
    std::uint32_t rgba = 0;  // ImGui's packing: r in the low byte
    Color color() const;
};

// One frame's geometry in drawing order (all draw lists), with the number of draw calls it takes.
struct PaintedFrame {
    std::vector<PaintedVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, into vertices
    int drawCalls = 0;
    // Bounds of the triangles whose vertices all have this colour (within 1/255 per channel); zero size if none.
    Rect boundsOf(const Color& c) const;
    // Pixel area covered by the triangles of this colour (overlaps counted twice).
    float areaOf(const Color& c) const;
};

// Flat colours of the ad overlays (what tests and screenshots look for).
inline constexpr Color kBannerColor{0.13f, 0.33f, 0.66f, 1.0f};
inline constexpr Color kFullScreenColor{0.08f, 0.09f, 0.14f, 1.0f};
inline constexpr Color kRewardBarColor{0.45f, 0.95f, 0.5f, 1.0f};
inline constexpr Color kCloseColor{0.2f, 0.2f, 0.22f, 1.0f};
inline constexpr Color kCloseReadyColor{0.95f, 0.95f, 0.95f, 1.0f};
// The face of a button that has no picture of its own.
inline constexpr Color kPlainButtonColor{0.86f, 0.86f, 0.88f, 1.0f};

class InterfaceLayer {
public:
    // Makes an ImGui context with the shared interface font and makes it current.
    InterfaceLayer();
    ~InterfaceLayer();
    InterfaceLayer(const InterfaceLayer&) = delete;
    InterfaceLayer& operator=(const InterfaceLayer&) = delete;

    ImGuiContext* context() const { return context_; }
    void makeCurrent() const;

    // One frame: begin() starts an ImGui frame of this size (the window's platform backend may have run its
    // own NewFrame first), paint() adds the world's interface, end() finishes the frame's draw data.
    void begin(Vector2 screenPixels, float deltaSeconds);
    void paint(const World& world, std::string_view frameOverlay = {});
    void end();

    ImDrawData* drawData() const;
    PaintedFrame snapshot() const;
    int drawCalls() const;

    // Textures of Image sprites (unset: sprites are drawn as plain rects of their colour).
    SpriteLookup sprites;

private:
    ImGuiContext* context_ = nullptr;
    Vector2 screen_{1280, 720};
    bool inFrame_ = false;
};

}  // namespace kb::engine
