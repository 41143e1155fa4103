#pragma once
// Scenes and meshes for the spline tests: a spline object with child nodes written as a scene file, and segment
// meshes made in code (registered as assets under "test/...").
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Mesh.h"
#include "platform/World.h"

namespace splinetest {

// `rings` rings of `ringVertices` vertices around the z axis (an elliptic cross-section of the given width and
// height) at z = 0 .. length, joined by quads; normals point outwards, tangents along the ring, uv (ring, z).
kb::MeshPtr ringMesh(int ringVertices, int rings, float length, float width = 8.0f, float height = 1.0f);
// A flat road slice: a strip across x of `ringVertices` vertices, at z = 0 and z = length.
kb::MeshPtr stripMesh(int ringVertices, float length, float width = 8.0f);
// Random vertices inside a box with random triangles, normals and tangents.
kb::MeshPtr randomMesh(std::mt19937& rng, int vertices, int triangles);
// Bounds recomputed, registered with the world's assets under `path`.
void addMesh(kb::World& world, const std::string& path, const kb::MeshPtr& mesh);

// Shortest text that reads back as the same float.
std::string num(float v);
std::string vec(const kb::Vector3& v);

struct NodeSpec {
    kb::Vector3 position;  // local to the spline object
    float loftAngle = 0.0f;
    bool manual = false;
    float leftP = 1.0f, rightP = 1.0f;
};

struct GroupSpec {
    std::string segmentMesh;  // asset path; empty for none
    std::string startPiece, endPiece;
    bool filter = true, collider = true;
    bool processNormals = true, processTangents = true, recalculateNormals = false;
    bool smoothNormals = false, weld = true;
    float weldingDistance = 0.01f;
    float startPosition = 0.0f, endPosition = 1.0f;
};

struct SplineSpec {
    std::string name = "Road";
    kb::Vector3 position;
    kb::Vector3 rotation;  // Euler degrees
    kb::Vector3 scale{1, 1, 1};
    bool loop = false;
    float coefficient = 0.25f;
    float loftAngle = 0.0f;
    kb::Vector3 loftDirection{0, 0, 1};
    kb::Vector3 segmentScale{1, 1, 1};
    int segmentsNumber = 0;
    bool quadraticSmooth = true;
    bool rollerCoasterFix = false;
    int endTangentsMode = 0;
    std::vector<NodeSpec> nodes;
    std::vector<GroupSpec> groups;  // none: the field is left out (the spline makes one default group)
    bool waypointsEnabled = false;
    int waypointsNumber = 3;
    bool waypointsLoop = false;
    kb::Vector3 waypointsShift;
    std::string extraObjects;  // more objects, as JSON text with a leading comma
};

// The scene text: the spline object (with a MeshFilter and a MeshCollider), node objects n0, n1, ... under it.
std::string sceneText(const SplineSpec& spec);

// A random spline for the fast-path comparisons.
SplineSpec randomSpline(std::mt19937& rng, const std::vector<std::string>& meshes);

// Bitwise equality of arrays of plain floats and ints: none, or the first difference.
template <class T>
std::optional<std::string> firstDifference(const std::vector<T>& expected, const std::vector<T>& actual) {
    if (expected.size() != actual.size())
        return "sizes differ: " + std::to_string(expected.size()) + " vs " + std::to_string(actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::memcmp(&expected[i], &actual[i], sizeof(T)) != 0) return "first difference at " + std::to_string(i);
    return std::nullopt;
}

}  // namespace splinetest
