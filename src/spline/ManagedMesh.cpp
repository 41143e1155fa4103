// SplineFormer::ManagedMesh: plain-array mesh buffers.
#include <stdexcept>
#include <string>

#include "spline/SplineFormer.h"

using ManagedMesh = SplineFormer::ManagedMesh;

// Copies each channel into a new array, so later edits here leave the source mesh alone. An empty
// channel becomes an empty array, not a null one; a null mesh leaves the members at their
// defaults.
ManagedMesh::ManagedMesh(const kb::Mesh* mesh) {
    if (!mesh) return;
    vertexCount = mesh->vertexCount();
    vertices = std::make_shared<std::vector<kb::Vector3>>(mesh->vertices());
    triangles = std::make_shared<std::vector<int>>(mesh->triangles());
    uv = std::make_shared<std::vector<kb::Vector2>>(mesh->uv());
    normals = std::make_shared<std::vector<kb::Vector3>>(mesh->normals());
    tangents = std::make_shared<std::vector<kb::Vector4>>(mesh->tangents());
    bounds = mesh->bounds();
}

// Drops only this mesh's hold on the arrays: loftCopy shares triangles and uv with the source
// mesh, which keeps them.
void ManagedMesh::Clear() {
    vertexCount = 0;
    vertices.reset();
    triangles.reset();
    uv.reset();
    normals.reset();
    tangents.reset();
}

// Gives the three corners of each triangle its face normal, overwriting in place without
// averaging: a vertex shared by several triangles ends with the normal of the last one listed.
void ManagedMesh::RecalculateNormals() {
    if (!triangles) return;
    const std::vector<int>& tri = *triangles;
    const size_t vertexLimit = vertices ? vertices->size() : 0;
    const size_t normalLimit = normals ? normals->size() : 0;
    // One or two leftover indices are ignored: 7 indices make two triangles. Adding to i avoids
    // the unsigned wrap of size() - 2 on a short list.
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        for (size_t j = i; j < i + 3; ++j) {
            const auto index = static_cast<size_t>(tri[j]);
            // Checks all three corners before any is read. A missing normals array has limit 0, so
            // the first triangle throws.
            if (tri[j] < 0 || index >= vertexLimit || index >= normalLimit)
                throw std::out_of_range("RecalculateNormals: triangle index " + std::to_string(tri[j]) +
                                        " at position " + std::to_string(j) + " is outside the " +
                                        std::to_string(vertexLimit) + " vertices and " + std::to_string(normalLimit) +
                                        " normals of the buffer");
        }
        const kb::Vector3& a = (*vertices)[static_cast<size_t>(tri[i])];
        const kb::Vector3& b = (*vertices)[static_cast<size_t>(tri[i + 1])];
        const kb::Vector3& c = (*vertices)[static_cast<size_t>(tri[i + 2])];
        // Winding sets the side: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping two corners
        // negates it.
        const kb::Vector3 n = kb::Vector3::cross(b - a, c - a).normalized();
        (*normals)[static_cast<size_t>(tri[i])] = n;
        (*normals)[static_cast<size_t>(tri[i + 1])] = n;
        (*normals)[static_cast<size_t>(tri[i + 2])] = n;
    }
}

namespace {

template <class T>
size_t lengthOf(const SplineFormer::Array<T>& a) {
    return a ? a->size() : 0;
}

template <class T>
void append(std::vector<T>& out, const SplineFormer::Array<T>& a) {
    if (a) out.insert(out.end(), a->begin(), a->end());
}

}  // namespace

// Sums the lengths first so that the appends never reallocate. Null segments are skipped, and the
// resulting arrays are never null, though they may be empty.
ManagedMesh ManagedMesh::Combine(const std::vector<std::shared_ptr<ManagedMesh>>& segments) {
    size_t nv = 0, nt = 0, nu = 0, nn = 0, ng = 0;
    for (const auto& s : segments) {
        if (!s) continue;
        nv += lengthOf(s->vertices);
        nt += lengthOf(s->triangles);
        nu += lengthOf(s->uv);
        nn += lengthOf(s->normals);
        ng += lengthOf(s->tangents);
    }
    ManagedMesh m;
    m.vertices = std::make_shared<std::vector<kb::Vector3>>();
    m.triangles = std::make_shared<std::vector<int>>();
    m.uv = std::make_shared<std::vector<kb::Vector2>>();
    m.normals = std::make_shared<std::vector<kb::Vector3>>();
    m.tangents = std::make_shared<std::vector<kb::Vector4>>();
    m.vertices->reserve(nv);
    m.triangles->reserve(nt);
    m.uv->reserve(nu);
    m.normals->reserve(nn);
    m.tangents->reserve(ng);
    for (const auto& s : segments) {
        if (!s) continue;
        // Taken before this segment's vertices are appended: after a first segment of 4 vertices,
        // index 2 of the second becomes 6.
        const int vertexOffset = static_cast<int>(m.vertices->size());
        if (s->triangles)
            for (int index : *s->triangles) m.triangles->push_back(index + vertexOffset);
        append(*m.vertices, s->vertices);
        append(*m.uv, s->uv);
        append(*m.normals, s->normals);
        append(*m.tangents, s->tangents);
    }
    return m;
}
