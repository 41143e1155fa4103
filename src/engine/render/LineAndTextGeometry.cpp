/*
 * Turns line renderers and text meshes into triangle lists appended to a caller's vector, six
 * vertices per quad, without touching GL. Lines become ribbons turned towards the camera, so they
 * hold only for the camera position given. Text becomes one textured quad per visible glyph, laid
 * out in the font face's pixels, then scaled and placed by the object's matrix.
 */
#include "engine/render/LineAndTextGeometry.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/ui/UiFont.h"
#include "platform/GameObject.h"

namespace kb::render {
namespace {

Color multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The text's glyph quads of one line (from `p` to `eol`) starting at x, y in the face's pixels.
void appendTextLine(std::vector<Vertex>& out, const ImFont& face, const char* p, const char* eol, float x, float y,
                    float s, const Vector2& o, const Matrix4x4& m, const Color& c) {
    for (const char* q = p; q < eol;) {
        unsigned int ch = 0;
        const int bytes = ImTextCharFromUtf8(&ch, q, eol);
        // Advancing by at least one byte guarantees that the loop ends.
        q += bytes > 0 ? bytes : 1;
        if (ch == '\r' || ch == 0) continue;
        // Codes above 16 bits become '?', as a narrowing cast could turn them into an unrelated
        // character.
        const ImFontGlyph* g = face.FindGlyph(static_cast<ImWchar>(ch <= 0xFFFF ? ch : '?'));
        if (!g) continue;
        if (g->Visible) {
            // Glyph coordinates grow downwards and the mesh's y upwards, hence the minus.
            auto at = [&](float gx, float gy) { return m.multiplyPoint({o.x + gx * s, o.y - gy * s, 0}); };
            const Vertex a = vertex(at(x + g->X0, y + g->Y0), c, Vector3::up(), {g->U0, g->V0});
            const Vertex b = vertex(at(x + g->X1, y + g->Y0), c, Vector3::up(), {g->U1, g->V0});
            const Vertex d = vertex(at(x + g->X0, y + g->Y1), c, Vector3::up(), {g->U0, g->V1});
            const Vertex e = vertex(at(x + g->X1, y + g->Y1), c, Vector3::up(), {g->U1, g->V1});
            out.insert(out.end(), {a, b, e, a, e, d});
        }
        // Outside the visibility test, so that spaces still move the pen.
        x += g->AdvanceX;
    }
}

}  // namespace

void appendLine(std::vector<Vertex>& out, const LineRenderer& l, const Vector3& cameraPosition) {
    std::vector<Vector3> pts = l.worldPositions();
    // Repeating the first point makes the segment loop below draw the closing side.
    if (l.loop && pts.size() >= 3) pts.push_back(pts.front());
    const size_t n = pts.size();
    if (n < 2) return;
    const Color tint = l.sharedMaterial() ? l.sharedMaterial()->color : Color::white();
    std::vector<float> along(n, 0.0f);
    for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Vector3::distance(pts[i - 1], pts[i]);
    const float total = along.back();
    std::vector<Vector3> left(n), right(n);
    std::vector<Color> colors(n);
    for (size_t i = 0; i < n; ++i) {
        // t is the share of the length covered: points at 0, 1 and 4 along a line get 0, 0.25 and
        // 1. When all points coincide the index stands in, avoiding 0/0.
        const float t = total > 0 ? along[i] / total : static_cast<float>(i) / static_cast<float>(n - 1);
        Vector3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
        if (tangent.sqrMagnitude() < 1e-12f) tangent = Vector3::right();
        Vector3 toCamera = cameraPosition - pts[i];
        // Perpendicular to both the line and the view, so the ribbon faces the camera. It vanishes
        // where the line points at the camera; up, then right, take over, so that a usable
        // direction is always left to normalise.
        Vector3 side = Vector3::cross(tangent, toCamera);
        if (side.sqrMagnitude() < 1e-12f) side = Vector3::cross(tangent, Vector3::up());
        if (side.sqrMagnitude() < 1e-12f) side = Vector3::right();
        side = side.normalized() * (std::fabs(l.widthAt(t)) * 0.5f);
        left[i] = pts[i] - side;
        right[i] = pts[i] + side;
        colors[i] = multiply(l.colorAt(t), tint);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vertex a = vertex(left[i], colors[i]), b = vertex(right[i], colors[i]);
        const Vertex c = vertex(left[i + 1], colors[i + 1]), e = vertex(right[i + 1], colors[i + 1]);
        out.insert(out.end(), {a, b, e, a, e, c});
    }
}

void appendText(std::vector<Vertex>& out, const TextMesh& t) {
    const ImFont& face = *engine::UiFont::shared().faceFor(1e6f);
    const float s = t.characterSize / face.FontSize;
    // Also rejects NaN, and must come before the division by s.
    if (!(std::fabs(s) > 0.0f) || !std::isfinite(s)) return;
    const float blockWidth = t.localSize().x / s;  // in the face's pixels
    const Vector2 o = t.anchorOffset();
    const Matrix4x4& m = t.transform().localToWorldMatrix();
    const char* p = t.text.data();
    const char* const end = p + t.text.size();
    for (int line = 0;; ++line) {
        const char* eol = std::find(p, end, '\n');
        const float width = face.CalcTextSizeA(face.FontSize, FLT_MAX, 0.0f, p, eol).x;
        // For a block 100 wide and a line of 60, x is 0, 20 or 40.
        const float x = t.alignment == TextAlignment::Left     ? 0.0f
                        : t.alignment == TextAlignment::Center ? (blockWidth - width) * 0.5f
                                                               : blockWidth - width;
        const float y = static_cast<float>(line) * face.FontSize * t.lineSpacing;
        appendTextLine(out, face, p, eol, x, y, s, o, m, t.color);
        // Must break before p steps past the end. Empty text still makes one pass, which adds
        // nothing.
        if (eol == end) break;
        p = eol + 1;
    }
}

}  // namespace kb::render
