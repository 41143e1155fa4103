#pragma once
// What an export writes: a tree of named nodes with local transforms, some carrying a mesh drawn with a
// material. Built from a scene (every mesh it draws) or from one mesh; written by GltfWriter.h and ObjWriter.h.
// Positions, rotations and scales are the engine's (left-handed); the writers convert.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Mesh.h"

namespace kb {

struct MeshSceneMaterial {
    std::string name;
    Color color = Color::white();
    std::filesystem::path texture;  // the image file (PNG or JPEG); empty for none
    bool lit = true;
};

struct MeshSceneNode {
    std::string name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    MeshPtr mesh;       // null: a node that only groups and places its children
    int material = -1;  // index into MeshScene::materials; -1 for the writer's default surface
    std::vector<int> children;
};

struct MeshScene {
    std::vector<MeshSceneNode> nodes;
    std::vector<int> roots;
    std::vector<MeshSceneMaterial> materials;

    // A scene of one root node drawing `mesh` with `material` (none: no material).
    static MeshScene single(MeshPtr mesh, const MeshSceneMaterial* material = nullptr);
};

}  // namespace kb
