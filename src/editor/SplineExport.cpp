/*
 * Writes the lofted meshes of splines to disk. exportLoftingGroup handles one group and throws
 * when something is missing, exportAllGroups runs it over the scene and turns exceptions into
 * error lines, and exportMeshes adds the commit and the status text for the editor. Asking for a
 * name can advance a counter stored in the scene, so names are requested sparingly and the counter
 * is watched for changes.
 */
#include "editor/SplineExport.h"

#include <stdexcept>

#include "engine/editor/MeshExport.h"
#include "platform/GameObject.h"

namespace kb::editor {

std::filesystem::path exportLoftingGroup(SplineFormer& splineFormer, const SplineFormer::LoftingGroup& group,
                                         const std::filesystem::path& root, std::string_view extension) {
    const std::string& object = splineFormer.gameObject().name();
    // Both checks come before GetName, so a group that cannot be exported does not use up a
    // number.
    if (!splineFormer.ExportOptions)
        throw std::invalid_argument("export of spline \"" + object + "\": it has no export options");
    if (!group.ResultMesh)
        throw std::invalid_argument("export of spline \"" + object + "\": the lofting group has no result mesh");
    const std::string name = splineFormer.ExportOptions->GetName(splineFormer, &group);
    // With std::filesystem, joining an absolute folder replaces `root` altogether, while a
    // relative one is added to it.
    return exportMesh(meshSceneOf(group.ResultMesh, group.MeshFilter.get()),
                      root / splineFormer.ExportOptions->DefaultExportFolder, name, extension);
}

ExportResult exportAllGroups(World& world, const std::filesystem::path& root) {
    ExportResult result;
    for (SplineFormer* sf : world.findAll<SplineFormer>()) {
        if (!sf->LoftingGroups) continue;
        // Remembered so that the value after the groups shows whether naming changed the scene.
        const int counter = sf->ExportOptions ? sf->ExportOptions->_uk : 0;
        for (const auto& group : *sf->LoftingGroups) {
            if (!group || !group->ResultMesh || group->ResultMesh->triangleCount() == 0) continue;
            // Each group has its own try, so one failure does not stop the rest. If the .glb is
            // written and the .obj fails, the .glb stays listed and an error is added as well.
            try {
                // One name for both files: the name may count on with every call.
                const std::filesystem::path glb = exportLoftingGroup(*sf, *group, root, ".glb");
                result.files.push_back(glb);
                // The name is taken from the .glb just written instead of calling GetName again,
                // which could give the pair different numbers.
                result.files.push_back(exportMesh(meshSceneOf(group->ResultMesh, group->MeshFilter.get()),
                                                  glb.parent_path(), glb.stem().string(), ".obj"));
            } catch (const std::exception& e) {
                result.errors.push_back(e.what());
            }
        }
        // Compared even when exports failed, since the counter may have moved before the writing
        // went wrong.
        if (sf->ExportOptions && sf->ExportOptions->_uk != counter) result.sceneChanged = true;
    }
    return result;
}

ExportResult exportMeshes(EditSession& session, const std::filesystem::path& root) {
    ExportResult r = exportAllGroups(session.world(), root);
    if (r.sceneChanged) session.commit("Export (the name counter moved on)");
    std::string text;
    if (r.files.empty() && r.errors.empty()) {
        text = "Nothing to export: no lofting group has a mesh";
    } else {
        // Counts files, not groups: three groups give 6. The folder named is that of the first
        // file, though splines may have different ones.
        text = "Exported " + std::to_string(r.files.size()) + " files";
        if (!r.files.empty()) text += " to " + r.files.front().parent_path().string();
        for (const std::string& e : r.errors) text += "\n" + e;
    }
    session.notify(text, !r.errors.empty() || r.files.empty());
    return r;
}

}  // namespace kb::editor
