#pragma once
// Triangle mesh shared by the renderer, the mesh colliders and the spline lofting.
//
// The mesh keeps these invariants; a setter that would break one throws and leaves the mesh exactly as it
// was:
// - at most `MaxVertices` (65535) vertices, so every index fits 16 bits:
//   setVertices throws std::length_error naming the mesh and the count;
// - triangles hold three indices per triangle (std::invalid_argument otherwise), each in [0, vertexCount())
//   (std::out_of_range naming the mesh, the index and its position otherwise);
// - uv, normals and tangents are either empty or hold one entry per vertex (std::invalid_argument otherwise).
// Setting vertices of a different count than before empties triangles, uv, normals and tangents: they
// described the old vertices. Setting the same count keeps them (moving vertices in place).
//
// Setters only copy (or move) the data and check triangle indices; bounds change only on recalculateBounds().
// Every data change (any channel, clear, bounds) gives the mesh a new version(); versions come from one
// process-wide counter, so a (mesh, version) pair cached by a renderer or collider never matches stale data.
//
// Front faces are wound clockwise when seen from outside in the left-handed, y-up frame: for a triangle
// (a, b, c), cross(b - a, c - a) points out of the surface.
//
// A mesh is not safe to change from several threads at once; reading from many threads is fine.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Math.h"

namespace kb {

class Mesh;
using MeshPtr = std::shared_ptr<Mesh>;

// A mesh's channels as a loader or a generator builds them, to be moved into a mesh at once.
struct MeshChannels {
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Vector4> tangents;
    std::vector<int> triangles;
};

class Mesh {
public:
    static constexpr int MaxVertices = 65535;

    explicit Mesh(std::string name = {});
    // A copy holds the same data under a version of its own.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    static MeshPtr create(std::string name = {});
    // A mesh holding `channels` (checked as the setters check them), with its bounds computed.
    static MeshPtr create(std::string name, MeshChannels channels);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector4>& tangents() const { return tangents_; }
    const Bounds& bounds() const { return bounds_; }

    // By value, so callers can move their arrays in; the pointer forms copy into the mesh's own storage
    // (reusing its capacity). A null pointer is allowed only with a count of 0.
    void setVertices(std::vector<Vector3> vertices);
    void setVertices(const Vector3* data, std::size_t count);
    void setTriangles(std::vector<int> triangles);
    void setTriangles(const int* data, std::size_t count);
    void setUv(std::vector<Vector2> uv);
    void setUv(const Vector2* data, std::size_t count);
    void setNormals(std::vector<Vector3> normals);
    void setNormals(const Vector3* data, std::size_t count);
    void setTangents(std::vector<Vector4> tangents);
    void setTangents(const Vector4* data, std::size_t count);

    // Empties every channel and zeroes the bounds; name and flags stay.
    void clear();
    // Axis-aligned box around the vertices; zero for a mesh without vertices.
    void recalculateBounds();

    // The data is rewritten often (lofted roads): renderers keep it in a buffer meant for updates.
    void markDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }
    // The data is rebuilt at run time and is not written with the scene.
    void markNotSaved() { saved_ = false; }
    bool isSaved() const { return saved_; }

    std::uint64_t version() const { return version_; }

    // Whether a collider can be built from the mesh: at least one triangle, every vertex finite, every index
    // in range. On false, `why` (when given) receives the reason, naming the mesh.
    bool isValidForCollision(std::string* why = nullptr) const;
    // Whether every value of every channel is finite; on false, `why` names the mesh, the channel and the
    // entry.
    bool hasFiniteValues(std::string* why = nullptr) const;

private:
    void touch();
    std::string label() const;
    void checkVertexCount(std::size_t count) const;
    void checkTriangles(const int* data, std::size_t count) const;
    void checkChannel(const char* channel, std::size_t count) const;
    void verticesChanged(std::size_t oldCount);

    std::string name_;
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    std::vector<Vector2> uv_;
    std::vector<Vector3> normals_;
    std::vector<Vector4> tangents_;
    Bounds bounds_{};
    bool dynamic_ = false;
    bool saved_ = true;
    std::uint64_t version_ = 0;
};

// Meshes are assets: scene files name them by path ({"asset": "meshes/road.obj"}).
template <class T>
struct IsAsset;
template <>
struct IsAsset<Mesh> : std::true_type {};

}  // namespace kb
