/*
 * Turns the state of a world into ImGui draw lists and reads the finished geometry back. begin()
 * opens an ImGui frame, paint() puts widgets, focus frame and immediate-mode items into the
 * background list and ads and frame text into the foreground list, and end() renders, after which
 * drawData(), drawCalls() and snapshot() have something to report. Widgets are painted in local
 * units through a WidgetSpace, which flips y; ad rects are flipped by corners(). ImGui keeps its
 * current context in a global, so the layer's methods set their own before they use it.
 */
#include "engine/ui/InterfaceLayer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "engine/ads/AdOverlay.h"
#include "engine/ui/UiFont.h"
#include "engine/ui/UiSystem.h"
#include "platform/GameObject.h"
#include "platform/render/ImmediateUi.h"
#include "platform/render/RenderService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace kb::engine {
namespace {

// Non-finite input counts as 0, since lround gives no defined result for it. The rest is clamped
// and rounded: 0.5 gives 127.5, then 128.
int channel(float v) { return static_cast<int>(std::lround(math::clamp01(std::isfinite(v) ? v : 0.0f) * 255.0f)); }
ImU32 packed(const Color& c) { return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a)); }
Color tinted(const Color& c, const Color& t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a}; }

// A widget's local space (canvas units, origin at its pivot, y up) mapped to ImGui pixels (origin top-left, y down).
// Only the screen-plane part of the transform counts: a tilted widget is drawn as projected flat onto the screen.
struct WidgetSpace {
    // Read below as at(row, column): column 0 is the local x axis in pixels, column 1 the local y
    // axis.
    Matrix4x4 m;
    float screenHeight = 0;

    ImVec2 at(float x, float y) const {
        // World y counts up from the bottom: on a screen 720 high, y = 700 lands at 20.
        const Vector3 p = m.multiplyPoint({x, y, 0});
        return {p.x, screenHeight - p.y};
    }
    // Screen pixels per local unit along the local axes.
    float scaleX() const { return std::hypot(m.at(0, 0), m.at(1, 0)); }
    float scaleY() const { return std::hypot(m.at(0, 1), m.at(1, 1)); }
    // No rotation, shear or mirroring: rects stay rects and text can be drawn where it is laid out.
    bool upright() const {
        // The tolerance grows with the scale, so a large widget isn't taken for a rotated one by
        // rounding alone. With both scales at 1, off-axis terms up to 0.0002 pass.
        const float eps = 1e-4f * (scaleX() + scaleY());
        return std::fabs(m.at(1, 0)) <= eps && std::fabs(m.at(0, 1)) <= eps && m.at(0, 0) > 0 && m.at(1, 1) > 0;
    }
    // The negated comparisons are also true for NaN, so a broken transform counts as degenerate,
    // like a zero or infinite scale. paintTextBlock divides by these scales and relies on this
    // test.
    bool degenerate() const {
        const float sx = scaleX(), sy = scaleY();
        return !(sx > 1e-6f) || !(sy > 1e-6f) || !std::isfinite(sx) || !std::isfinite(sy);
    }
};

bool visible(const Color& c) { return c.a > 0.0f; }

// A filled part of the rect (local units), axis-aligned when the widget is upright, else a (rotated) quad.
void fillRect(ImDrawList& dl, const WidgetSpace& w, float x0, float y0, float x1, float y1, ImU32 col) {
    if (w.upright()) {
        const ImVec2 a = w.at(x0, y1), b = w.at(x1, y0);
        dl.AddRectFilled(a, b, col);
    } else {
        dl.AddQuadFilled(w.at(x0, y1), w.at(x1, y1), w.at(x1, y0), w.at(x0, y0), col);
    }
}

// Draws the left part of the sprite, up to texture coordinate u1. The caller has already cut the
// rect by the same share, so a partly filled image is cropped and not squeezed.
void imageRect(ImDrawList& dl, const WidgetSpace& w, const SpriteTexture& tex, float x0, float y0, float x1, float y1,
               float u1, ImU32 col) {
    const auto id = reinterpret_cast<ImTextureID>(tex.id);
    // Sprites are uploaded top row first: v = 0 at the top.
    if (w.upright())
        dl.AddImage(id, w.at(x0, y1), w.at(x1, y0), ImVec2(0, 0), ImVec2(u1, 1), col);
    else
        dl.AddImageQuad(id, w.at(x0, y1), w.at(x1, y1), w.at(x1, y0), w.at(x0, y0), ImVec2(0, 0), ImVec2(u1, 0),
                        ImVec2(u1, 1), ImVec2(0, 1), col);
}

// Picks the texture, shrinks the rect to the sprite's proportions if asked, then cuts it from the
// right by the fill amount. Without a texture the remaining rect is filled with the plain colour.
void paintImage(ImDrawList& dl, const WidgetSpace& w, const Rect& r, const Image& img, const Color& tint,
                const SpriteLookup& sprites) {
    const Color c = tinted(img.color, tint);
    if (!visible(c)) return;
    SpriteTexture tex;
    if (!img.sprite.empty() && sprites) tex = sprites(img.sprite);
    float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    if (tex.id && img.preserveAspect && tex.width > 0 && tex.height > 0 && r.width > 0 && r.height > 0) {
        const float aspect = static_cast<float>(tex.width) / static_cast<float>(tex.height);
        if (r.width / r.height > aspect) {
            // The rect is wider than the sprite, so the height stays and the width is centred: a
            // 200x100 sprite in a 400x100 rect gets wfit = 200 and starts 100 from the left.
            const float wfit = r.height * aspect;
            x0 = r.x + (r.width - wfit) * 0.5f, x1 = x0 + wfit;
        } else {
            const float hfit = r.width / aspect;
            y0 = r.y + (r.height - hfit) * 0.5f, y1 = y0 + hfit;
        }
    }
    // A fill amount that isn't finite shows the whole picture. The cut comes after the aspect
    // correction, so the empty margins don't use up part of the fill.
    const float fill = math::clamp01(std::isfinite(img.fillAmount) ? img.fillAmount : 1.0f);
    if (fill <= 0.0f) return;
    const float xf = x0 + (x1 - x0) * fill;
    if (tex.id)
        imageRect(dl, w, tex, x0, y0, xf, y1, fill, packed(c));
    else
        fillRect(dl, w, x0, y0, xf, y1, packed(c));
}

// Lines of a paragraph wrapped at `wrapWidth` pixels (0: no wrapping); blanks at a wrap are dropped.
struct Line {
    const char* begin;
    const char* end;
};

// Steps over one UTF-8 character: continuation bytes have the form 10xxxxxx, which the mask picks
// out. s must lie before end, as the first byte is skipped unchecked.
const char* nextChar(const char* s, const char* end) {
    ++s;
    while (s < end && (static_cast<unsigned char>(*s) & 0xC0) == 0x80) ++s;
    return s;
}

// Splits at newlines first, then wraps each paragraph. Empty paragraphs, also one after a final
// newline, give an empty line, so they keep their height in the block. The lines point into the
// caller's text and must not outlive it.
std::vector<Line> wrapLines(const ImFont& face, float px, std::string_view text, float wrapWidth) {
    std::vector<Line> lines;
    const char* s = text.data();
    const char* end = s + text.size();
    const float scale = px / face.FontSize;
    while (true) {
        const char* nl = std::find(s, end, '\n');
        const char* ls = s;
        if (ls == nl) lines.push_back({ls, ls});
        while (ls < nl) {
            const char* eol = wrapWidth > 0 ? face.CalcWordWrapPositionA(scale, ls, nl, wrapWidth) : nl;
            // Moving on by at least one whole character is also what lets the loop end at such
            // widths.
            if (eol <= ls) eol = nextChar(ls, nl);  // narrower than one character: one per line
            // Trailing blanks go, so centring and right alignment measure only what is seen; the
            // \r of a \r\n ending goes with them.
            const char* trimmed = eol;
            while (trimmed > ls && (trimmed[-1] == ' ' || trimmed[-1] == '\t' || trimmed[-1] == '\r')) --trimmed;
            lines.push_back({ls, trimmed});
            ls = eol;
            while (ls < nl && (*ls == ' ' || *ls == '\t')) ++ls;
        }
        if (nl == end) break;
        s = nl + 1;
    }
    return lines;
}

enum class HAlign { Left, Center, Right };
enum class VAlign { Upper, Middle, Lower };

// Text laid out in a local rect: lines of `fontSize` local units, wrapped at the rect's width (unless `wrap` is
// false), aligned in the rect; the block may run past the rect's top and bottom. Drawn at its laid-out place on
// screen, then (for rotated widgets) carried through the widget's transform vertex by vertex.
void paintTextBlock(ImDrawList& dl, const WidgetSpace& w, const Rect& r, std::string_view text, float fontSize,
                    HAlign h, VAlign v, ImU32 col, bool wrap = true, const ImVec2& nudge = {0, 0}) {
    if (text.empty() || w.degenerate() || !(fontSize > 0)) return;
    const float kx = w.scaleX(), ky = w.scaleY();
    // Glyphs follow the vertical scale alone, while wrapping and alignment use kx, so uneven
    // scales don't stretch the letters.
    const float px = fontSize * ky;
    if (px < 1.0f || !std::isfinite(px)) return;
    const ImFont& face = *UiFont::shared().faceFor(px);
    const float widthPx = r.width * kx;
    const std::vector<Line> lines = wrapLines(face, px, text, wrap && widthPx > 0 ? widthPx : 0.0f);
    // Lines are one font size apart. With r.y = -50, height 100, ky = 1 and two lines of 20,
    // Middle gives topPx = 0 - 20 = -20: the block is centred on the pivot.
    const float blockPx = static_cast<float>(lines.size()) * px;
    // Offsets in pixels from the pivot, unrotated, y down.
    const float topPx = v == VAlign::Upper    ? -(r.y + r.height) * ky
                        : v == VAlign::Middle ? -(r.y + r.height * 0.5f) * ky - blockPx * 0.5f
                                              : -r.y * ky - blockPx;
    const ImVec2 pivot = w.at(0, 0);
    const bool upright = w.upright();
    const int firstVertex = dl.VtxBuffer.Size;
    // RenderText leaves out glyphs outside the clip rect, judged by their unrotated place, so a
    // huge rect is pushed. The false keeps it from being cut to the current one.
    if (!upright) dl.PushClipRect(ImVec2(-1e6f, -1e6f), ImVec2(1e6f, 1e6f), false);  // cull after the rotation
    const ImVec4 clip = dl._ClipRectStack.back();
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        // An empty line still counts in i and so keeps its height.
        if (l.begin == l.end) continue;
        const float lw = face.CalcTextSizeA(px, FLT_MAX, 0.0f, l.begin, l.end).x;
        const float leftPx = h == HAlign::Left     ? r.x * kx
                             : h == HAlign::Center ? r.x * kx + (widthPx - lw) * 0.5f
                                                   : (r.x + r.width) * kx - lw;
        const ImVec2 pos(pivot.x + leftPx + nudge.x, pivot.y + topPx + static_cast<float>(i) * px + nudge.y);
        face.RenderText(&dl, px, pos, col, clip, l.begin, l.end);
    }
    if (!upright) {
        dl.PopClipRect();
        for (int i = firstVertex; i < dl.VtxBuffer.Size; ++i) {
            ImDrawVert& vert = dl.VtxBuffer[i];
            // Takes out the layout scale and the y flip to get local units, then applies the full
            // transform. Vertices before firstVertex belong to earlier drawing and must not move.
            vert.pos = w.at((vert.pos.x - pivot.x) / kx, -(vert.pos.y - pivot.y) / ky);
        }
    }
}

HAlign hAlignOf(TextAlignment a) {
    switch (a) {
        case TextAlignment::UpperLeft:
        case TextAlignment::MiddleLeft:
        case TextAlignment::LowerLeft: return HAlign::Left;
        case TextAlignment::UpperRight:
        case TextAlignment::MiddleRight:
        case TextAlignment::LowerRight: return HAlign::Right;
        default: return HAlign::Center;
    }
}

VAlign vAlignOf(TextAlignment a) {
    switch (a) {
        case TextAlignment::UpperLeft:
        case TextAlignment::UpperCenter:
        case TextAlignment::UpperRight: return VAlign::Upper;
        case TextAlignment::LowerLeft:
        case TextAlignment::LowerCenter:
        case TextAlignment::LowerRight: return VAlign::Lower;
        default: return VAlign::Middle;
    }
}

// Background, fill and knob are painted in that order, each over the last. The fill runs from the
// left edge: a bar 200 wide at a normalized value of 0.25 is filled up to 50.
void paintSlider(ImDrawList& dl, const WidgetSpace& w, const Rect& r, const Slider& s, const Color& tint) {
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const Color bg = tinted(s.backgroundColor, tint), fg = tinted(s.fillColor, tint);
    if (visible(bg)) fillRect(dl, w, x0, y0, x1, y1, packed(bg));
    const float t = s.normalizedValue();
    const float xf = x0 + (x1 - x0) * t;
    if (visible(fg) && t > 0.0f) fillRect(dl, w, x0, y0, xf, y1, packed(fg));
    if (s.interactable && !w.degenerate()) {
        // The handle: a round knob at the end of the fill, a little taller than the bar.
        const float radius = r.height * 0.75f * w.scaleY();
        // Only the centre goes through the transform, so the knob stays round under rotation and
        // uneven scales. A bar 20 units high at scale 1 gives a radius of 15, a knob 30 high.
        const ImVec2 c = w.at(xf, y0 + r.height * 0.5f);
        dl.AddCircleFilled(c, radius, packed(tinted(Color(0.95f, 0.95f, 0.95f, 1.0f), tint)));
        dl.AddCircle(c, radius, packed(tinted(Color(0.3f, 0.3f, 0.3f, 1.0f), tint)), 0, std::max(1.0f, radius * 0.12f));
    }
}

// A button with no picture of its own still shows where it is.
void paintPlainButton(ImDrawList& dl, const WidgetSpace& w, const Rect& r, const Color& tint) {
    const Color face = tinted(kPlainButtonColor, tint);
    const Color edge = tinted(Color(0.35f, 0.35f, 0.4f, 1.0f), tint);
    if (w.upright()) {
        const ImVec2 a = w.at(r.x, r.y + r.height), b = w.at(r.x + r.width, r.y);
        const float round = std::min(b.x - a.x, b.y - a.y) * 0.15f;
        dl.AddRectFilled(a, b, packed(face), round);
        dl.AddRect(a, b, packed(edge), round, 0, 2.0f);
    } else {
        fillRect(dl, w, r.x, r.y, r.x + r.width, r.y + r.height, packed(face));
    }
}

// Colour tint of a button's pictures: darker while pressed, dimmed while not interactable (opaque: a dimmed
// picture needs no backdrop to read as such, and blending it would cost every pixel it covers).
Color buttonTint(const Button& b) {
    // Checked first, so a button switched off while held down shows as dimmed, not pressed.
    if (!b.interactable) return {0.55f, 0.55f, 0.55f, 1.0f};
    if (b.isPressed()) return {0.78f, 0.78f, 0.78f, 1.0f};
    return Color::white();
}

// Goes over the components of an object twice: first to find the button's tint and whether there
// is a picture, then to paint. A single pass would miss the tint for an image listed before its
// button.
void paintCanvases(ImDrawList& dl, const World& world, float screenHeight, const SpriteLookup& sprites) {
    const UiSystem* ui = UiSystem::of(world);
    if (!ui) return;
    ui->forEachInDrawingOrder([&](GameObject& g) {
        const UiRect* rect = g.getComponent<UiRect>();
        if (!rect || !rect->enabled()) return;
        const WidgetSpace w{g.transform().localToWorldMatrix(), screenHeight};
        if (w.degenerate()) return;
        const Rect r = rect->localRect();
        Color tint = Color::white();
        const Button* button = nullptr;
        bool hasGraphic = false;
        for (const auto& c : g.components()) {
            // Both passes use this test, so a disabled Image is not painted and doesn't keep the
            // plain button from showing either.
            if (!c->isAlive() || !c->enabled()) continue;
            if (auto* b = dynamic_cast<const Button*>(c.get())) button = b, tint = buttonTint(*b);
            // Text is left out here: a button with only a label still needs its plain face.
            if (dynamic_cast<const Graphic*>(c.get()) && !dynamic_cast<const Text*>(c.get())) hasGraphic = true;
        }
        // Comes before the second pass, so the label lands on top of the face.
        if (button && !hasGraphic) paintPlainButton(dl, w, r, tint);
        for (const auto& c : g.components()) {
            if (!c->isAlive() || !c->enabled()) continue;
            const Component* comp = c.get();
            if (auto* img = dynamic_cast<const Image*>(comp)) {
                paintImage(dl, w, r, *img, tint, sprites);
            } else if (auto* panel = dynamic_cast<const Panel*>(comp)) {
                const Color col = tinted(panel->color, tint);
                if (visible(col)) fillRect(dl, w, r.x, r.y, r.x + r.width, r.y + r.height, packed(col));
            } else if (auto* text = dynamic_cast<const Text*>(comp)) {
                const Color col = tinted(text->color, tint);
                const Canvas* canvas = g.getComponentInParent<Canvas>();
                const auto designed = static_cast<float>(text->fontSize);
                if (visible(col))
                    paintTextBlock(dl, w, r, text->text, canvas ? canvas->drawnFontSize(designed) : designed,
                                   hAlignOf(text->alignment), vAlignOf(text->alignment), packed(col));
            } else if (auto* slider = dynamic_cast<const Slider*>(comp)) {
                // A bar grown for a finger is drawn at its designed thickness, the whole rect takes the touch.
                const float bar = std::min(r.height, rect->designSize().y);
                // The bar is centred in the rect: designed 20 high and grown to 60, it starts 20
                // above the lower edge.
                const Rect drawn{r.x, r.y + (r.height - bar) * 0.5f, r.width, bar};
                // The tint comes from a Button on the same object; a slider that isn't
                // interactable ignores it.
                paintSlider(dl, w, drawn, *slider, slider->interactable ? tint : Color::white());
            }
        }
    });
}

// The frame around the widget that keyboard or controller navigation focused.
void paintFocus(ImDrawList& dl, const World& world, float screenHeight) {
    const UiSystem* ui = UiSystem::of(world);
    GameObject* g = ui ? ui->focused() : nullptr;
    const UiRect* rect = g ? g->getComponent<UiRect>() : nullptr;
    if (!rect) return;
    const Rect r = rect->screenRect();
    // The frame stands 4 pixels off the widget. On a screen 720 high, a rect at y = 100 and 50
    // high is framed from 720 - 150 - 4 = 566 to 720 - 100 + 4 = 624.
    const ImVec2 a(r.x - 4, screenHeight - (r.y + r.height) - 4), b(r.x + r.width + 4, screenHeight - r.y + 4);
    dl.AddRect(a, b, packed(Color(0.98f, 0.72f, 0.12f, 1)), 6.0f, 0, 4.0f);
}

// ---------------------------------------------------------------- immediate mode

// Immediate-mode rects are in pixels, origin top-left: a pixel space with the origin at the rect's top-left.
WidgetSpace pixelSpace(float screenHeight, const Rect& r) {
    // at() flips y again, so local (0, 0) lands at screenHeight - (screenHeight - r.y) = r.y.
    // Local y still points up, which makes y negative inside the rect.
    return WidgetSpace{Matrix4x4::translate({r.x, screenHeight - r.y, 0}), screenHeight};
}

void paintImmediate(ImDrawList& dl, const std::vector<InterfaceDraw>& draws, float screenHeight) {
    const float pad = ImmediateUi::kPadding, size = ImmediateUi::kFontSize;
    for (const InterfaceDraw& d : draws) {
        const Rect& r = d.rect;
        if (!(r.width > 0) || !(r.height > 0) || !std::isfinite(r.x) || !std::isfinite(r.y)) continue;
        // Text is not wrapped here; this clip cuts a long line at the edge.
        dl.PushClipRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), true);
        const WidgetSpace w = pixelSpace(screenHeight, r);
        // The text area inside the padding, in the space's local units (y up from the rect's top).
        const Rect inner{pad, -r.height + pad, r.width - 2 * pad, r.height - 2 * pad};
        // A box gets a dark backdrop and centred text. Other kinds get the text twice, first as a
        // dark shadow one pixel right and down, so that white letters stand out on a bright scene.
        if (d.kind == InterfaceDraw::Kind::Box) {
            dl.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height),
                             packed(Color(0.08f, 0.08f, 0.1f, 0.72f)));
            paintTextBlock(dl, w, inner, d.text, size, HAlign::Center, VAlign::Upper, IM_COL32_WHITE, false);
        } else {
            paintTextBlock(dl, w, inner, d.text, size, HAlign::Left, VAlign::Upper, packed(Color(0, 0, 0, 0.6f)), false,
                           ImVec2(1, 1));
            paintTextBlock(dl, w, inner, d.text, size, HAlign::Left, VAlign::Upper, IM_COL32_WHITE, false);
        }
        dl.PopClipRect();
    }
}

// ---------------------------------------------------------------- ads

// Text centred on a point (pixels, top-left origin).
void centredText(ImDrawList& dl, std::string_view text, float px, ImVec2 centre, ImU32 col) {
    const ImFont& face = *UiFont::shared().faceFor(px);
    const ImVec2 s = face.CalcTextSizeA(px, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    face.RenderText(&dl, px, ImVec2(centre.x - s.x * 0.5f, centre.y - s.y * 0.5f), col, dl._ClipRectStack.back(),
                    text.data(), text.data() + text.size());
}

// An overlay rect (pixels, origin bottom-left) in ImGui corners.
void corners(const Rect& r, float screenHeight, ImVec2& min, ImVec2& max) {
    // The upper edge, y + height, gives the smaller ImGui y: a rect at y = 0 and 90 high on a
    // screen 720 high spans 630 to 720.
    min = ImVec2(r.x, screenHeight - (r.y + r.height));
    max = ImVec2(r.x + r.width, screenHeight - r.y);
}

void paintBanner(ImDrawList& dl, const AdOverlay::BannerOverlay& b, float screenHeight) {
    ImVec2 a, z;
    corners(b.rect, screenHeight, a, z);
    const float h = z.y - a.y, w = z.x - a.x;
    if (!(h > 0) || !(w > 0)) return;
    dl.AddRectFilled(a, z, packed(kBannerColor));
    dl.AddRect(a, z, packed({1, 1, 1, 0.85f}), 0, 0, 1.0f);
    // "Ad" badge at the left.
    const float badge = std::min(h * 0.6f, 40.0f);
    // The badge is centred vertically and 0.7 times as high as wide: a banner 90 high gives
    // min(54, 40) = 40, so 40x28, placed 18 from the left and 31 down.
    const ImVec2 ba(a.x + h * 0.2f, a.y + (h - badge * 0.7f) * 0.5f), bz(ba.x + badge, ba.y + badge * 0.7f);
    dl.AddRectFilled(ba, bz, packed({1.0f, 0.8f, 0.15f, 1}), 3.0f);
    centredText(dl, "Ad", badge * 0.5f, ImVec2((ba.x + bz.x) * 0.5f, (ba.y + bz.y) * 0.5f),
                packed({0.1f, 0.1f, 0.1f, 1}));
    const std::string caption = std::string(b.testAd ? "Test ad" : "Advertisement") + " - " + b.adUnitId;
    const float px = math::clamp(h * 0.38f, 10.0f, 28.0f);
    // The ad unit id can be long; without the clip the caption would run past the banner's ends.
    dl.PushClipRect(a, z, true);
    // Adding the badge before halving moves the caption right by half a badge width.
    centredText(dl, caption, px, ImVec2((a.x + z.x + badge) * 0.5f, (a.y + z.y) * 0.5f), IM_COL32_WHITE);
    dl.PopClipRect();
}

void paintCloseButton(ImDrawList& dl, const Rect& rect, float screenHeight, bool highlight) {
    ImVec2 a, z;
    corners(rect, screenHeight, a, z);
    const ImVec2 c((a.x + z.x) * 0.5f, (a.y + z.y) * 0.5f);
    const float radius = std::min(z.x - a.x, z.y - a.y) * 0.5f;
    if (!(radius > 0)) return;
    dl.AddCircleFilled(c, radius, packed(highlight ? kCloseReadyColor : kCloseColor));
    dl.AddCircle(c, radius, packed({1, 1, 1, 0.9f}), 0, 2.0f);
    const float k = radius * 0.42f, t = std::max(2.0f, radius * 0.16f);
    const ImU32 cross = packed(highlight ? Color(0.1f, 0.1f, 0.1f, 1) : Color(1, 1, 1, 1));
    dl.AddLine(ImVec2(c.x - k, c.y - k), ImVec2(c.x + k, c.y + k), cross, t);
    dl.AddLine(ImVec2(c.x - k, c.y + k), ImVec2(c.x + k, c.y - k), cross, t);
}

// Fills the overlay rect, then draws the card and its texts, with a playback bar for a rewarded
// video. The close button comes last, so no part of the ad covers it.
void paintFullScreen(ImDrawList& dl, const AdOverlay::FullScreenOverlay& o, float rewardedSeconds, float screenHeight) {
    ImVec2 a, z;
    corners(o.rect, screenHeight, a, z);
    const float w = z.x - a.x, h = z.y - a.y;
    if (!(w > 0) || !(h > 0)) return;
    const bool rewarded = o.format == AdFormat::RewardedVideo;
    dl.AddRectFilled(a, z, packed(kFullScreenColor));
    // The layout is made for 1280x720 and the tighter side decides, so the card fits: 1080x1920
    // gives min(0.84, 2.67) = 0.84.
    const float unit = std::min(w / 1280.0f, h / 720.0f);  // sizes follow the screen
    const ImVec2 mid((a.x + z.x) * 0.5f, (a.y + z.y) * 0.5f);
    // The "creative": a framed card in the middle.
    const ImVec2 ca(mid.x - 420 * unit, mid.y - 200 * unit), cz(mid.x + 420 * unit, mid.y + 170 * unit);
    dl.AddRectFilled(ca, cz, packed(rewarded ? Color(0.20f, 0.42f, 0.28f, 1) : Color(0.22f, 0.30f, 0.55f, 1)),
                     16 * unit);
    dl.AddRect(ca, cz, packed({1, 1, 1, 0.6f}), 16 * unit, 0, std::max(1.0f, 2 * unit));
    centredText(dl, rewarded ? "Rewarded video" : "Interstitial ad", 60 * unit, ImVec2(mid.x, mid.y - 110 * unit),
                IM_COL32_WHITE);
    centredText(dl, std::string(o.testAd ? "Test ad - " : "") + o.adUnitId, 24 * unit, ImVec2(mid.x, mid.y - 50 * unit),
                packed({0.85f, 0.88f, 0.95f, 1}));
    if (rewarded) {
        // Playback bar and countdown.
        const float total = rewardedSeconds > 0 ? rewardedSeconds : 1.0f;
        // The countdown runs down from total: with 12 of 30 seconds left, 1 - 12 / 30 = 0.6 of the
        // bar is filled. An earned reward shows a full bar whatever the countdown says.
        const float done = o.rewardEarned ? 1.0f : math::clamp01(1.0f - o.countdown / total);
        const ImVec2 pa(ca.x + 60 * unit, mid.y + 20 * unit), pz(cz.x - 60 * unit, mid.y + 44 * unit);
        dl.AddRectFilled(pa, pz, packed({0, 0, 0, 0.45f}), 12 * unit);
        if (done > 0) dl.AddRectFilled(pa, ImVec2(pa.x + (pz.x - pa.x) * done, pz.y), packed(kRewardBarColor));
        char line[64];
        // The seconds are rounded up, so 0.2 left still reads as 1 and 0 appears only when the
        // time is used up.
        if (o.rewardEarned)
            std::snprintf(line, sizeof line, "Reward earned - close to continue");
        else
            std::snprintf(line, sizeof line, "Reward in %d s",
                          static_cast<int>(std::ceil(std::max(0.0f, o.countdown))));
        centredText(dl, line, 34 * unit, ImVec2(mid.x, mid.y + 100 * unit), IM_COL32_WHITE);
        if (!o.rewardEarned)
            centredText(dl, "Closing now forfeits the reward", 20 * unit, ImVec2(mid.x, mid.y + 140 * unit),
                        packed({0.8f, 0.8f, 0.8f, 1}));
    } else {
        centredText(dl, "Tap the close button to return to the game", 26 * unit, ImVec2(mid.x, mid.y + 70 * unit),
                    packed({0.9f, 0.9f, 0.9f, 1}));
    }
    if (o.queued > 0) {
        char more[48];
        std::snprintf(more, sizeof more, "%d more after this", o.queued);
        centredText(dl, more, 20 * unit, ImVec2(mid.x, z.y - 30 * unit), packed({0.7f, 0.7f, 0.75f, 1}));
    }
    // Only a rewarded video changes its button, at the moment when closing no longer forfeits the
    // reward.
    paintCloseButton(dl, o.closeButton, screenHeight, rewarded && o.rewardEarned);
}

void paintAds(ImDrawList& dl, const World& world, float screenHeight) {
    const auto* net = world.service<AdOverlay>();
    if (!net) return;
    // Banners go first, so a full-screen ad covers them.
    for (const auto& b : net->banners()) paintBanner(dl, b, screenHeight);
    if (auto o = net->fullScreenAd()) paintFullScreen(dl, *o, net->rewardedSeconds(), screenHeight);
}

void paintFrameOverlay(ImDrawList& dl, std::string_view text) {
    if (text.empty()) return;
    const float px = 18.0f, pad = 8.0f;
    const Vector2 size = UiFont::shared().measure(text, px);
    // The box starts 8 pixels from the corner and the text 8 further in, at 16, with the same
    // padding at the far sides.
    dl.AddRectFilled(ImVec2(8, 8), ImVec2(8 + size.x + 2 * pad, 8 + size.y + 2 * pad), packed({0, 0, 0, 0.7f}), 4.0f);
    const ImFont& face = *UiFont::shared().faceFor(px);
    face.RenderText(&dl, px, ImVec2(8 + pad, 8 + pad), packed({0.75f, 1.0f, 0.75f, 1.0f}), dl._ClipRectStack.back(),
                    text.data(), text.data() + text.size());
}

}  // namespace

Color PaintedVertex::color() const {
    return {static_cast<float>((rgba >> IM_COL32_R_SHIFT) & 0xFF) / 255.0f,
            static_cast<float>((rgba >> IM_COL32_G_SHIFT) & 0xFF) / 255.0f,
            static_cast<float>((rgba >> IM_COL32_B_SHIFT) & 0xFF) / 255.0f,
            static_cast<float>((rgba >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f};
}

namespace {
bool sameColour(const PaintedVertex& v, const Color& c) {
    const Color a = v.color();
    // Packing a channel moves it by up to half a step of 1/255; the tolerance allows that and one
    // step more.
    const float tol = 1.5f / 255.0f;
    return std::fabs(a.r - c.r) <= tol && std::fabs(a.g - c.g) <= tol && std::fabs(a.b - c.b) <= tol &&
           std::fabs(a.a - c.a) <= tol;
}
}  // namespace

Rect PaintedFrame::boundsOf(const Color& c) const {
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    // Written as i + 2 because size() - 2 would wrap round for an empty list.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const PaintedVertex* t[3] = {&vertices[indices[i]], &vertices[indices[i + 1]], &vertices[indices[i + 2]]};
        // All three corners must match. The soft edge ImGui adds to filled shapes fades to zero
        // alpha and so drops out, which leaves the bounds of the solid part.
        if (!sameColour(*t[0], c) || !sameColour(*t[1], c) || !sameColour(*t[2], c)) continue;
        for (const PaintedVertex* v : t) {
            x0 = std::min(x0, v->position.x), y0 = std::min(y0, v->position.y);
            x1 = std::max(x1, v->position.x), y1 = std::max(y1, v->position.y);
        }
    }
    // Still in their starting order, so no triangle matched.
    if (x0 > x1) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

float PaintedFrame::areaOf(const Color& c) const {
    float area = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const PaintedVertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &d = vertices[indices[i + 2]];
        if (!sameColour(a, c) || !sameColour(b, c) || !sameColour(d, c)) continue;
        const Vector2 u = b.position - a.position, v = d.position - a.position;
        // Half the cross product of two edges, made absolute as the winding can go either way. A
        // 10x20 rect is two triangles of 100 each.
        area += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return area;
}

InterfaceLayer::InterfaceLayer() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    // ImGui doesn't own an atlas passed in, so DestroyContext leaves it for other users. It must
    // outlive this context.
    context_ = ImGui::CreateContext(UiFont::shared().atlas());
    // CreateContext puts back a context that was current before; without this call the settings
    // below would go to that one.
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the interface is kept between runs
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    io.Fonts = UiFont::shared().atlas();
    (void)previous;
}

InterfaceLayer::~InterfaceLayer() {
    if (inFrame_) {
        makeCurrent();
        ImGui::EndFrame();
    }
    ImGui::DestroyContext(context_);
}

void InterfaceLayer::makeCurrent() const { ImGui::SetCurrentContext(context_); }

void InterfaceLayer::begin(Vector2 screen, float dt) {
    makeCurrent();
    // ImGui wants a frame closed before the next NewFrame, so one that end() didn't finish is
    // dropped without being rendered.
    if (inFrame_) ImGui::EndFrame();
    // At least one pixel each way, so a window of size 0 still gives a usable frame.
    screen_ = {std::max(1.0f, screen.x), std::max(1.0f, screen.y)};
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(screen_.x, screen_.y);
    io.DisplayFramebufferScale = ImVec2(1, 1);  // the layer works in drawable pixels
    // ImGui needs a positive time step; zero, negative and non-finite values become a sixtieth of
    // a second.
    io.DeltaTime = dt > 0 && std::isfinite(dt) ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
    inFrame_ = true;
}

void InterfaceLayer::paint(const World& world, std::string_view frameOverlay) {
    if (!inFrame_) return;
    makeCurrent();
    // This list lies under any ImGui windows and the foreground list over them, so ads and frame
    // text cover those too.
    ImDrawList& back = *ImGui::GetBackgroundDrawList();
    paintCanvases(back, world, screen_.y, sprites);
    paintFocus(back, world, screen_.y);
    if (const RenderService* r = world.service<RenderService>())
        paintImmediate(back, r->lastFrame().interface, screen_.y);
    ImDrawList& front = *ImGui::GetForegroundDrawList();
    paintAds(front, world, screen_.y);
    paintFrameOverlay(front, frameOverlay);
}

void InterfaceLayer::end() {
    if (!inFrame_) return;
    makeCurrent();
    // The draw data stays valid until the next NewFrame, so it has to be used before begin() is
    // called again.
    ImGui::Render();
    inFrame_ = false;
}

ImDrawData* InterfaceLayer::drawData() const {
    makeCurrent();
    ImDrawData* d = ImGui::GetDrawData();
    // Null before the first finished frame and between begin() and end(), as NewFrame marks the
    // old data invalid.
    return d && d->Valid ? d : nullptr;
}

int InterfaceLayer::drawCalls() const {
    const ImDrawData* d = drawData();
    if (!d) return 0;
    int n = 0;
    // Callbacks and empty commands draw no triangles and are left out; snapshot() applies the same
    // test, so the counts agree.
    for (int i = 0; i < d->CmdListsCount; ++i)
        for (const ImDrawCmd& c : d->CmdLists[i]->CmdBuffer)
            if (!c.UserCallback && c.ElemCount > 0) ++n;
    return n;
}

// Copies the geometry, so unlike drawData() the result outlives the next begin().
PaintedFrame InterfaceLayer::snapshot() const {
    PaintedFrame f;
    const ImDrawData* d = drawData();
    if (!d) return f;
    for (int i = 0; i < d->CmdListsCount; ++i) {
        const ImDrawList& l = *d->CmdLists[i];
        // Each list numbers its vertices from 0, so its indices move up by what is already copied:
        // after a list of 100 vertices, index 3 of the next becomes 103.
        const auto base = static_cast<std::uint32_t>(f.vertices.size());
        for (const ImDrawVert& v : l.VtxBuffer) f.vertices.push_back({{v.pos.x, v.pos.y}, {v.uv.x, v.uv.y}, v.col});
        for (const ImDrawCmd& c : l.CmdBuffer) {
            if (c.UserCallback || c.ElemCount == 0) continue;
            ++f.drawCalls;
            // Goes through the commands and not straight over the index buffer, as an index counts
            // from its own command's VtxOffset.
            for (unsigned k = 0; k < c.ElemCount; ++k)
                f.indices.push_back(base + c.VtxOffset +
                                    static_cast<std::uint32_t>(l.IdxBuffer[static_cast<int>(c.IdxOffset + k)]));
        }
    }
    return f;
}

}  // namespace kb::engine
