#pragma once
// Meshes on the GPU, uploaded on first use and again whenever the mesh's version changes, and dropped some time
// after the mesh itself is gone.
//
// Big meshes (terrain, a level's merged scenery, lofted roads: 1024 triangles or more spanning over 60 units)
// are uploaded in up to 8 x 8 spatial chunks over their two largest axes, so that a pass transforms only the
// parts its view can reach. Every chunk also keeps a clustered triangle list (DistantDetail) for where a cell of
// kDistantCell shows smaller than a pixel, kept where it saves a quarter of the triangles or more.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Mesh.h"

namespace kb::render {

constexpr float kDistantCell = 0.5f;  // mesh units: the grid distant chunks' vertices are snapped to

struct MeshChunk {
    GLint firstIndex = 0;
    GLsizei indexCount = 0;
    Bounds bounds;  // local
    // The clustered triangles (the full list again when clustering saves little).
    GLint farFirst = 0;
    GLsizei farCount = 0;
};

struct GpuMesh {
    std::weak_ptr<Mesh> owner;
    std::uint64_t version = ~0ull;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    std::vector<MeshChunk> chunks;  // cover every index, in buffer order
    bool dynamic = false;
};

class MeshCache {
public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The mesh's buffers, uploaded when new or changed.
    GpuMesh& get(const MeshPtr& mesh);
    // Frees the buffers of meshes that no longer exist.
    void purge();

private:
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
};

// Whether any part of a box (local bounds under a model matrix) can be inside the clip volume of modelViewProj:
// false only when all eight corners lie beyond one of its planes.
bool mayBeVisible(const Bounds& b, const Matrix4x4& modelViewProj);

// Draws the chunks of a mesh that may be seen through modelViewProj (all of them when cull is false) and that
// `keep` accepts, joining neighbours in the buffer into one call; counts the calls in `calls`.
// `order`, when not empty, is the order to draw the chunks in (indices into g.chunks); `far`, when given,
// marks the chunks (by index) to draw with their clustered triangles.
template <typename Keep>
void drawChunks(const GpuMesh& g, const Matrix4x4& modelViewProj, bool cull, int& calls, Keep keep,
                const std::vector<std::uint16_t>& order = {}, const std::vector<std::uint8_t>* far = nullptr) {
    glBindVertexArray(g.vao);
    GLint first = 0;
    GLsizei count = 0;
    auto flush = [&] {
        if (count > 0) {
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint16_t)));
            ++calls;
        }
        count = 0;
    };
    const size_t n = order.empty() ? g.chunks.size() : order.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t index = order.empty() ? i : order[i];
        const MeshChunk& c = g.chunks[index];
        if ((cull && !mayBeVisible(c.bounds, modelViewProj)) || !keep(c)) {
            flush();
            continue;
        }
        const bool coarse = far && (*far)[index];
        const GLint from = coarse ? c.farFirst : c.firstIndex;
        const GLsizei indices = coarse ? c.farCount : c.indexCount;
        if (count > 0 && from != first + count) flush();  // not what follows in the buffer
        if (count == 0) first = from;
        count += indices;
    }
    flush();
}

// Every chunk, in buffer order.
inline void drawChunks(const GpuMesh& g, const Matrix4x4& modelViewProj, bool cull, int& calls) {
    drawChunks(g, modelViewProj, cull, calls, [](const MeshChunk&) { return true; });
}

}  // namespace kb::render
