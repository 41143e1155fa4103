#pragma once
// The buffers a spline keeps from mesh rebuild to mesh rebuild (internal to the toolkit): the prepared data of its
// source meshes, the frames of the copy being lofted, what the seams need of each copy, and the combined result.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "spline/LoftKernel.h"
#include "spline/SeamWelder.h"
#include "spline/SplineFormer.h"

namespace curvewright::detail {

using ManagedMesh = SplineFormer::ManagedMesh;

struct LoftScratch {
    // What the copies need of a source mesh, independent of the copy. Kept from rebuild to rebuild while the
    // source's data, the loft axis and the scale stay the same (the usual case: only nodes move).
    struct Source {
        // The inputs, to recognise the source next time.
        int vertexCount = -1;
        kb::Bounds bounds{};
        std::vector<kb::Vector3> vertices, normals;
        std::vector<kb::Vector4> tangents;
        kb::Vector3 loft, scale;

        LoftSource kernel;
        std::vector<std::uint32_t> slotOf;   // distinct-u slot per vertex
        std::vector<float> us;               // distinct u values, in order of first use
        std::vector<std::uint32_t> lastUse;  // last vertex of each slot
        std::vector<double> slotReach;       // largest |offset| per slot
        std::vector<double> slotLo, slotHi;  // box of the offsets per slot
        LoftedSource lofted;
        int lastUsed = 0;
    };
    // What the seams need of a copy: its vertex groups (the slots of its source) with boxes around them, and
    // how it was lofted.
    struct Copy {
        const SplineFormer::ManagedMesh* mesh = nullptr;
        const std::uint32_t* groupOf = nullptr;  // none: the copy is one group
        std::vector<Box> boxes;
        std::vector<LoftFrame> frames;
        std::vector<double> displacement;
        LoftedCopy lofted;
        bool hasLofted = false;
    };
    std::vector<std::unique_ptr<Source>> sources;
    std::vector<std::pair<const SplineFormer::ManagedMesh*, Source*>> resolved;  // in the rebuild under way
    int rebuilds = 0;
    int nextSourceId = 0;
    std::vector<LoftFrame> frames;
    std::vector<int> flips;  // per frame: -1 leaves _flipNext, 0 / 1 sets it
    std::vector<Copy> copies;
    std::size_t seamHint = 0;
    SeamWelder welder;

    // The prepared data of a source, prepared again only when its inputs changed.
    Source& sourceFor(const SplineFormer::ManagedMesh& mesh, const kb::Vector3& loft, const kb::Vector3& scale);
    Source& find(const SplineFormer::ManagedMesh& mesh, const kb::Vector3& loft, const kb::Vector3& scale);
    static void prepare(Source& s, const SplineFormer::ManagedMesh& src, const kb::Vector3& loft,
                        const kb::Vector3& segmentScale);
    // The offsets across the loft axis and the distinct-u slot of every vertex.
    static void assignSlots(Source& s, const SplineFormer::ManagedMesh& src, const kb::Vector3& loft,
                            const kb::Vector3& segmentScale);
    // The reach and the box of the offsets per slot, and the view of the source that the seams read.
    static void measureSlots(Source& s);
    Copy* copyOf(const SplineFormer::ManagedMesh* mesh) {
        for (std::size_t tries = 0; tries < copies.size(); ++tries) {
            const std::size_t i = (seamHint + tries) % copies.size();
            if (copies[i].mesh == mesh) {
                seamHint = i;
                return &copies[i];
            }
        }
        return nullptr;
    }
};

// The copies concatenated as ManagedMesh::Combine does, filled copy by copy as each copy is final.
struct Combined {
    std::vector<kb::Vector3> vertices, normals;
    std::vector<int> triangles;
    std::vector<kb::Vector2> uv;
    std::vector<kb::Vector4> tangents;
    size_t nv = 0, nt = 0, nu = 0, nn = 0, ng = 0;  // filled so far
    // The vector types are not trivial (they zero themselves), so a sized vector would be filled twice: they are
    // appended.
    Combined(size_t vertexCount, size_t triangleCount, size_t uvCount) {
        triangles.reserve(triangleCount);
        vertices.reserve(vertexCount);
        normals.reserve(vertexCount);
        tangents.reserve(vertexCount);
        uv.reserve(uvCount);
    }
    template <class T>
    static void add(std::vector<T>& out, size_t& at, const SplineFormer::Array<T>& a) {
        if (!a || a->empty()) return;
        out.insert(out.end(), a->begin(), a->end());
        at += a->size();
    }
    // Appends a copy; its triangle indices move past the vertices of the copies before.
    void append(const ManagedMesh& m);
};

}  // namespace curvewright::detail
