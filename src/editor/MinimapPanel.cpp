/*
 * Shows the minimap window and lets it steer the view. Each frame builds a new map from the world,
 * reads the pointer on the square, and only then draws, so the drawn pivot already follows the
 * press. Input and drawing share the same origin and kSize; if they differed, a press would move
 * the pivot to another place than the one under the pointer.
 */
#include "editor/MinimapPanel.h"

#include <imgui.h>

#include <cmath>

#include "editor/Editor.h"
#include "editor/Minimap.h"
#include "spline/RoadLength.h"

namespace kb::editor {
namespace {

constexpr float kSize = 200.0f;

ImU32 colourOf(const Color& c, float alpha = 1.0f) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, alpha));
}

ImVec2 im(Vector2 v) { return {v.x, v.y}; }

// Later shapes cover earlier ones: roads lie under the marks, and the view's line and pivot ring
// are on top.
void drawMap(const Minimap& map, Vector2 origin, const EditorView& view) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(im(origin), im(origin + Vector2(kSize, kSize)), IM_COL32(25, 30, 35, 230));
    for (const std::vector<Vector2>& road : map.roads) {
        std::vector<ImVec2> line;
        for (const Vector2& p : road) line.push_back(im(map.toPixels(p, origin, kSize)));
        draw->AddPolyline(line.data(), static_cast<int>(line.size()), IM_COL32(170, 170, 175, 255), 0, 3.0f);
    }
    for (const MinimapMark& m : map.marks) {
        const ImVec2 at = im(map.toPixels(m.at, origin, kSize));
        draw->AddCircleFilled(at, m.selected ? 5.0f : 3.5f, colourOf(kindColour(m.kind)));
        if (m.selected) draw->AddCircle(at, 7.0f, IM_COL32(255, 230, 40, 255));
    }
    for (const Vector2& n : map.selectedNodes)
        draw->AddCircle(im(map.toPixels(n, origin, kSize)), 5.0f, IM_COL32(255, 230, 40, 255), 0, 2.0f);
    // The view: its pivot and where the camera looks from.
    const Vector3 pivot = view.orbit().pivot;
    const Vector3 eye = view.camera().transform().position();
    const ImVec2 p = im(map.toPixels({pivot.x, pivot.z}, origin, kSize));
    const ImVec2 e = im(map.toPixels({eye.x, eye.z}, origin, kSize));
    draw->AddLine(e, p, IM_COL32(120, 200, 255, 200), 1.5f);
    draw->AddCircle(p, 4.0f, IM_COL32(120, 200, 255, 255), 0, 2.0f);
}

}  // namespace

void drawMinimap(Editor& editor) {
    const ImGuiIO& io = ImGui::GetIO();
    // The last argument anchors the window by its top right corner, so it stays 12 pixels from the
    // edge whatever width it takes.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 12.0f, 12.0f), ImGuiCond_Always, ImVec2(1.0f, 0.0f));
    ImGui::SetNextWindowBgAlpha(0.8f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove;
    if (ImGui::Begin("Minimap", nullptr, flags)) {
        const Minimap map = minimapOf(editor.world(), editor.session().selection());
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const Vector2 origin(at.x, at.y);
        // Reserves the square in the layout and takes the mouse there; draw list shapes do not
        // advance the cursor, so without it the text would lie over the map.
        ImGui::InvisibleButton("##map", ImVec2(kSize, kSize));
        // Stays active while the button is held, even outside the square, where toPlan continues
        // past the map's edge.
        if (ImGui::IsItemActive()) {
            // The view's pivot goes where the map is pressed, at its own height.
            const Vector2 plan = map.toPlan({io.MousePos.x, io.MousePos.y}, origin, kSize);
            Vector3& pivot = editor.view().orbit().pivot;
            pivot = Vector3(plan.x, pivot.y, plan.y);
            editor.view().apply();
        }
        drawMap(map, origin, editor.view());
        ImGui::Text("Roads: %.0f m", static_cast<double>(RoadLength(editor.world())));
    }
    // ImGui wants End after each Begin, also when Begin returns false.
    ImGui::End();
}

}  // namespace kb::editor
