#pragma once
// What an export writes: a tree of named nodes with local transforms, some carrying a mesh drawn with a
// material, a polyline, a light or a camera, each with the game's meaning as extras. Built from a scene (every
// mesh it draws and its game objects) or from one mesh; written by GltfWriter.h and ObjWriter.h.
// Positions, rotations and scales are the engine's (left-handed); the writers convert.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Mesh.h"
#include "platform/Value.h"

namespace kb {

struct MeshSceneMaterial {
    std::string name;
    Color color = Color::white();
    std::filesystem::path texture;  // the image file (PNG or JPEG); empty for none
    bool lit = true;
    // The engine shades by Lambert's law alone: no metal, no highlight, no emission; back faces culled.
    float metallic = 0.0f;
    float roughness = 1.0f;
    Color emission = Color(0, 0, 0, 1);
    bool doubleSided = false;

    static MeshSceneMaterial of(std::string name, Color color, std::filesystem::path texture, bool lit) {
        MeshSceneMaterial m;
        m.name = std::move(name);
        m.color = color;
        m.texture = std::move(texture);
        m.lit = lit;
        return m;
    }
};

// The scene's sun: a directional light shining along its node's -z (glTF's convention: the builder places it
// on a child node turned to face the way the engine's light shines).
struct MeshSceneLight {
    std::string name;
    Color color = Color::white();  // as the engine stores it (display values)
    float intensity = 1.0f;        // the engine's multiplier
};

// A perspective camera looking along its node's -z, as glTF's (turned the same way as a light).
struct MeshSceneCamera {
    std::string name;
    float yfovDegrees = 60.0f;
    float znear = 0.3f, zfar = 1000.0f;
};

struct MeshSceneNode {
    std::string name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    MeshPtr mesh;       // null: a node that only groups and places its children
    int material = -1;  // index into MeshScene::materials; -1 for the writer's default surface
    std::vector<int> children;
    std::vector<Vector3> line;  // a polyline in the node's space (a curve's centreline); empty for none
    int light = -1;             // index into MeshScene::lights
    int camera = -1;            // index into MeshScene::cameras
    Value extras;               // written as the node's extras: {"kerbstone": extras}; null for none

    static MeshSceneNode placed(std::string name, Vector3 position = {}, Quaternion rotation = {},
                                Vector3 scale = Vector3::one()) {
        MeshSceneNode n;
        n.name = std::move(name);
        n.position = position;
        n.rotation = rotation;
        n.scale = scale;
        return n;
    }
};

struct MeshScene {
    std::vector<MeshSceneNode> nodes;
    std::vector<int> roots;
    std::vector<MeshSceneMaterial> materials;
    std::vector<MeshSceneLight> lights;
    std::vector<MeshSceneCamera> cameras;
    Value extras;  // the scene's extras: {"kerbstone": extras}; null for none

    // A scene of one root node drawing `mesh` with `material` (none: no material).
    static MeshScene single(MeshPtr mesh, const MeshSceneMaterial* material = nullptr);

    // Appends a node (as a child of `parent`, or a root when it is -1) and returns its index.
    int add(MeshSceneNode node, int parent);
};

// How a scene is written (glTF only; an .obj always has its textures beside it and holds floats).
struct MeshExportOptions {
    bool external = false;  // the buffer (of a .gltf) and the images as files beside the file
    bool quantize = false;  // normals, tangents, uv and positions as 16-bit integers where they read back within 1e-4
};

// What a written file holds, as a reader counts it.
struct MeshFileCounts {
    std::size_t nodes = 0, drawing = 0, meshes = 0, triangles = 0, materials = 0, textures = 0, lights = 0, cameras = 0,
                lines = 0;
};

}  // namespace kb
