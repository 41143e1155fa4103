/*
 * Draws the controls that create a track and save the scene under a chosen path, handing the work
 * to the editor's session; a track that was really created also resets the path field and the
 * view.
 */
#include "editor/FilePanel.h"

#include <imgui.h>

#include <cstdio>

#include "editor/Editor.h"

namespace kb::editor {

void FilePanel::draw(Editor& editor) {
    if (!ImGui::CollapsingHeader("File")) return;
    EditSession& session = editor.session();
    // Filled only while empty, so typed text survives the next frames; a cleared field shows the
    // session's file again.
    if (path_[0] == '\0') std::snprintf(path_, sizeof path_, "%s", session.sceneFile().string().c_str());
    ImGui::InputText("Track name", name_, sizeof name_);
    ImGui::BeginDisabled(session.tracksFolder().empty());
    if (ImGui::Button("New track") && session.newTrack(name_)) {
        std::snprintf(path_, sizeof path_, "%s", session.sceneFile().string().c_str());
        editor.view().frameAll();
        editor.view().apply();
    }
    ImGui::EndDisabled();
    if (!session.tracksFolder().empty()) {
        ImGui::SameLine();
        ImGui::TextDisabled("in %s", session.tracksFolder().string().c_str());
    }
    ImGui::InputText("File", path_, sizeof path_);
    if (ImGui::Button("Save as")) session.saveAs(path_);
}

}  // namespace kb::editor
