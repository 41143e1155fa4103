/*
 * Draws the section afresh each frame from the object tool, the level and the selection, and acts
 * at once when a button is pressed. It keeps no state of its own.
 */
#include "editor/ObjectPanel.h"

#include <imgui.h>

#include <string>

#include "editor/Editor.h"
#include "editor/LevelObjects.h"

namespace kb::editor {

void drawObjectPanel(Editor& editor) {
    if (!ImGui::CollapsingHeader("Level objects")) return;
    ObjectTool& tool = editor.objectTool();
    EditSession& session = editor.session();
    ImGui::TextUnformatted("Place (each click on the road):");
    for (LevelObjectKind kind : kPlacedKinds) {
        ImGui::SameLine();
        // Read once, because the button below can change the tool's armed kind, and the colour
        // push and pop must agree.
        const bool armed = tool.armed() == kind;
        if (armed) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.2f, 0.6f, 0.3f, 1.0f));
        std::string label = kindName(kind);
        // Turns "coin" into "Coin". The sum holds only for a name that starts with a small letter
        // a to z.
        label[0] = static_cast<char>(label[0] - 'a' + 'A');
        if (ImGui::Button(label.c_str())) tool.arm(armed ? std::nullopt : std::optional<LevelObjectKind>(kind));
        if (armed) ImGui::PopStyleColor();
    }
    if (tool.armed() && ImGui::Button("Done placing (Esc)")) tool.arm(std::nullopt);
    ImGui::Checkbox("Snap to the road surface", &tool.snapToSurface);
    for (const LevelObject& o : levelObjects(editor.world())) {
        if (o.kind != LevelObjectKind::Start && o.kind != LevelObjectKind::Finish) continue;
        if (ImGui::Button(o.kind == LevelObjectKind::Start ? "Select the start" : "Select the finish"))
            session.select(o.object);
        ImGui::SameLine();
    }
    // Ends the row that the last SameLine left open.
    ImGui::NewLine();
    if (GameObject* g = tool.selectedObject()) {
        // The kind can be read without a test, since selectedObject returns only objects that have
        // one.
        ImGui::Text("%s (%s)", g->name().c_str(), kindName(*kindOf(*g)));
        if (ImGui::Button("Turn -15 (Shift+R)")) rotateLevelObject(session, *g, -15.0f);
        ImGui::SameLine();
        if (ImGui::Button("Turn +15 (R)")) rotateLevelObject(session, *g, 15.0f);
        ImGui::SameLine();
        // Comes last because g shouldn't be used once its object is deleted.
        if (ImGui::Button("Delete")) deleteLevelObject(session, *g);
    }
}

}  // namespace kb::editor
