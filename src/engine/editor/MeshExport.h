#pragma once
// Exports of what a scene draws, as mesh files (.obj, .gltf or .glb) with their materials: a lofted group's
// result mesh (the editor's export and `kerbstone spline loft`) or every mesh of a scene (`kerbstone export`).
// All of them go through saveMeshScene (MeshFiles.h), so they share one writer.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/MeshScene.h"
#include "platform/GameObject.h"
#include "platform/Mesh.h"
#include "platform/MeshFilter.h"
#include "platform/render/Material.h"

namespace kb::editor {

// A material as the writers take it; the texture is resolved under the world's asset folder (a path that
// leaves it is dropped with a warning). `fallbackName` names a material that has no name of its own.
MeshSceneMaterial exportMaterial(World& world, const Material& material, const std::string& fallbackName);

// `mesh` at the origin, drawn with the material of the MeshRenderer beside `filter` (no material when there
// is none): a lofted group's result in the spline object's own space.
MeshScene meshSceneOf(const MeshPtr& mesh, const MeshFilter* filter);

// Every mesh the scene draws (active objects, enabled MeshRenderers, meshes with triangles: what the renderer
// draws), as a node tree of the objects that draw and their ancestors, with names, local transforms and
// materials. The objects of `alsoKeep` (and their ancestors) become nodes too, though they draw nothing;
// `nodeOf`, when given, receives the node of every object that became one (an object's first node, for an
// object with two renderers).
MeshScene drawnMeshScene(World& world, const std::vector<const GameObject*>& alsoKeep = {},
                         std::unordered_map<const GameObject*, int>* nodeOf = nullptr);

// Writes `scene` as <folder>/<fileName><extension>, making the folder when it is missing, and returns that path.
// `fileName` is a file name, never a path: every character the platform does not allow in file names (the path
// separator among them) becomes "_", so nothing is written outside `folder`, whatever the name holds.
// Throws std::invalid_argument for an empty name, std::runtime_error naming the file when writing fails (an
// existing file is then left as it was).
std::filesystem::path exportMesh(const MeshScene& scene, const std::filesystem::path& folder, std::string_view fileName,
                                 std::string_view extension = ".obj");

}  // namespace kb::editor
