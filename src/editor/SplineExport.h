#pragma once
// Exports of a spline's lofted meshes as files (the editor's X, `kerbstone spline loft`): named by the spline's
// ExportOptions and written through exportMesh (engine/editor/MeshExport.h).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "editor/EditSession.h"
#include "platform/World.h"
#include "spline/SplineFormer.h"

namespace kb::editor {

// Exports a spline's lofting group: its ResultMesh with the material it is drawn with, named by the spline's
// ExportOptions (GetName, which also advances the auto-increment counter when that is on), into
// ExportOptions.DefaultExportFolder; a relative folder is taken under `root`. Throws std::invalid_argument
// naming the spline object when it has no export options or the group has no result mesh.
std::filesystem::path exportLoftingGroup(SplineFormer& splineFormer, const SplineFormer::LoftingGroup& group,
                                         const std::filesystem::path& root, std::string_view extension = ".obj");

struct ExportResult {
    std::vector<std::filesystem::path> files;
    std::vector<std::string> errors;  // one line per lofting group that could not be written
    bool sceneChanged = false;        // a name's auto-increment counter, stored with the scene, moved on
};

// Writes every lofting group's result mesh as .glb and .obj under the same name into its spline's export
// folder (a relative folder is taken under `root`). A group without a mesh, or with an empty one, is skipped.
ExportResult exportAllGroups(World& world, const std::filesystem::path& root);

// The editor's export (X): every group as exportAllGroups writes it, a step when the name counter moved on,
// and what was written (or why not) in the session's status.
ExportResult exportMeshes(EditSession& session, const std::filesystem::path& root);

}  // namespace kb::editor
