#pragma once
// The editor's export of lofted meshes: a group's result mesh written as a mesh file (.obj, .gltf or .glb)
// into the spline's export folder, under the name its export options build.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/GameObject.h"
#include "platform/Mesh.h"

namespace kb::editor {

// Writes `mesh` as <folder>/<fileName><extension>, making the folder when it is missing, and returns that path.
// `fileName` is a file name, never a path: every character the platform does not allow in file names (the path
// separator among them) becomes "_", so nothing is written outside `folder`, whatever the name holds.
// Throws std::invalid_argument for an empty name, std::runtime_error naming the file when writing fails (an
// existing file is then left as it was).
std::filesystem::path exportMesh(const Mesh& mesh, const std::filesystem::path& folder, std::string_view fileName,
                                 std::string_view extension = ".obj");

// Exports a spline's lofting group: its ResultMesh, named by the spline's ExportOptions (GetName, which also
// advances the auto-increment counter when that is on), into ExportOptions.DefaultExportFolder; a relative
// folder is taken under `root`. Throws std::invalid_argument naming the spline object when it has no export
// options or the group has no result mesh. A template so that the engine does not depend on the toolkit.
template <class SplineFormerT, class LoftingGroupT>
std::filesystem::path exportLoftingGroup(SplineFormerT& splineFormer, const LoftingGroupT& group,
                                         const std::filesystem::path& root, std::string_view extension = ".obj") {
    const std::string& object = splineFormer.gameObject().name();
    if (!splineFormer.ExportOptions)
        throw std::invalid_argument("export of spline \"" + object + "\": it has no export options");
    if (!group.ResultMesh)
        throw std::invalid_argument("export of spline \"" + object + "\": the lofting group has no result mesh");
    const std::string name = splineFormer.ExportOptions->GetName(splineFormer, &group);
    return exportMesh(*group.ResultMesh, root / splineFormer.ExportOptions->DefaultExportFolder, name, extension);
}

}  // namespace kb::editor
