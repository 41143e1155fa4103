/*
 * Turns CPU meshes into GL buffers and tests boxes against a view. MeshCache::get compares the
 * cached owner and version with the mesh it is given and uploads on a mismatch: vertices are
 * interleaved, indices are grouped into spatial chunks, and coarse triangle lists are appended
 * behind them. The destructor and purge delete what get created, so all three need a current GL
 * context. A reference returned by get holds until purge erases its entry.
 */
#include "engine/render/MeshCache.h"

#include <algorithm>

#include "engine/render/DistantDetail.h"
#include "engine/render/GlVertex.h"

namespace kb::render {
namespace {

constexpr size_t kChunkMinTriangles = 1024;
// Compared with Bounds::extents, which are half sizes, so 30 here means a side of 60 units.
constexpr float kChunkMinExtent = 30.0f;  // local units, half the mesh's largest side
constexpr int kChunkGrid = 8;             // at most 8 x 8 chunks across the two largest axes

// Zeroing the names afterwards makes a second release harmless, and a zero vao is what tells
// upload to create new objects.
void release(GpuMesh& m) {
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    m.vao = m.vbo = m.ibo = 0;
}

// Area-weighted face normals, for meshes without normals (front faces wind clockwise: cross(b - a, c - a) points
// out).
std::vector<Vector3> faceNormals(const Mesh& mesh) {
    const auto& pos = mesh.vertices();
    const auto& tri = mesh.triangles();
    std::vector<Vector3> computed(pos.size(), Vector3::zero());
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        const auto a = static_cast<size_t>(tri[i]), b = static_cast<size_t>(tri[i + 1]),
                   c = static_cast<size_t>(tri[i + 2]);
        // The cross product is left unnormalized on purpose: its length is twice the triangle's
        // area, so large faces weigh more in the sums. A right triangle with legs 2 and 2 adds a
        // vector of length 4.
        const Vector3 n = Vector3::cross(pos[b] - pos[a], pos[c] - pos[a]);
        computed[a] += n;
        computed[b] += n;
        computed[c] += n;
    }
    // Vertices used by no triangle, or only by degenerate ones, have a zero sum that cannot be
    // normalized; they get the up vector.
    for (Vector3& n : computed) n = n.sqrMagnitude() > 0 ? n.normalized() : Vector3::up();
    return computed;
}

std::vector<Vertex> verticesOf(const Mesh& mesh) {
    const auto& pos = mesh.vertices();
    const auto& uv = mesh.uv();
    // Normals count only when there is one for each vertex; a partial list is ignored and all
    // normals are computed.
    const bool given = mesh.normals().size() == pos.size();
    const std::vector<Vector3> computed = given ? std::vector<Vector3>{} : faceNormals(mesh);
    // Refers to one of two lists that both outlive the loop, so the mesh's own normals are not
    // copied.
    const std::vector<Vector3>& normals = given ? mesh.normals() : computed;
    std::vector<Vertex> verts(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        const Vector3& p = pos[i];
        const Vector3& n = normals[i];
        const Vector2 t = uv.size() == pos.size() ? uv[i] : Vector2{};
        verts[i] = Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}, {255, 255, 255, 255}};
    }
    return verts;
}

// The index buffer, grouped into chunks by where the triangles' centres fall on a grid over the mesh.
std::vector<MeshChunk> chunked(const std::vector<Vector3>& pos, const std::vector<int>& tri, const Bounds& bounds,
                               std::vector<std::uint16_t>& idx) {
    const size_t triangles = tri.size() / 3;
    idx.clear();
    idx.reserve(triangles * 3);
    const float e[3] = {bounds.extents.x, bounds.extents.y, bounds.extents.z};
    int axes[3] = {0, 1, 2};  // largest extent first
    // Sorts axis numbers, not sizes: extents (50, 5, 40) give the order 0, 2, 1, so the grid lies
    // over x and z and the thin y axis is not split.
    std::sort(axes, axes + 3, [&](int x, int y) { return e[x] > e[y]; });
    const int a = axes[0], b = axes[1];
    // Small meshes stay one chunk in their original triangle order, with the mesh's own bounds. An
    // empty mesh also ends here, as one chunk of zero indices.
    if (triangles < kChunkMinTriangles || e[a] < kChunkMinExtent) {
        for (size_t i = 0; i < triangles * 3; ++i) idx.push_back(static_cast<std::uint16_t>(tri[i]));
        return {MeshChunk{0, static_cast<GLsizei>(idx.size()), bounds}};
    }
    const Vector3 lo = bounds.min();
    auto comp = [](const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    auto cellOf = [&](const Vector3& c, int axis) {
        const float size = 2.0f * e[axis];
        // On a side of 100 units, a centre 30 from the low edge gives 30 / 100 * 8 = 2.4, so cell
        // 2. A centre exactly on the high edge gives 8, which the clamp brings back to 7.
        const int cell = size > 0 ? static_cast<int>((comp(c, axis) - comp(lo, axis)) / size * kChunkGrid) : 0;
        return std::clamp(cell, 0, kChunkGrid - 1);
    };
    std::vector<std::vector<size_t>> cells(kChunkGrid * kChunkGrid);
    for (size_t t = 0; t < triangles; ++t) {
        // The centre alone picks the cell, so each triangle lands in exactly one chunk even when
        // it crosses a cell border.
        const Vector3 c = (pos[static_cast<size_t>(tri[t * 3])] + pos[static_cast<size_t>(tri[t * 3 + 1])] +
                           pos[static_cast<size_t>(tri[t * 3 + 2])]) /
                          3.0f;
        cells[static_cast<size_t>(cellOf(c, a) * kChunkGrid + cellOf(c, b))].push_back(t);
    }
    std::vector<MeshChunk> out;
    for (const auto& cell : cells) {
        if (cell.empty()) continue;
        MeshChunk ch;
        ch.firstIndex = static_cast<GLint>(idx.size());
        // Bounds grow from the vertices actually used, not from the grid cell, because triangles
        // may reach beyond their cell and culling by the cell would drop visible parts.
        Vector3 cmin = pos[static_cast<size_t>(tri[cell[0] * 3])], cmax = cmin;
        for (size_t t : cell)
            for (int k = 0; k < 3; ++k) {
                const int v = tri[t * 3 + static_cast<size_t>(k)];
                idx.push_back(static_cast<std::uint16_t>(v));
                cmin = Vector3::min(cmin, pos[static_cast<size_t>(v)]);
                cmax = Vector3::max(cmax, pos[static_cast<size_t>(v)]);
            }
        ch.indexCount = static_cast<GLsizei>(idx.size()) - ch.firstIndex;
        ch.bounds = Bounds::fromMinMax(cmin, cmax);
        out.push_back(ch);
    }
    return out;
}

// Appends each chunk's clustered triangles to the index list, where they save a fair share of the triangles.
void addDistantDetail(const std::vector<Vector3>& pos, std::vector<MeshChunk>& chunks,
                      std::vector<std::uint16_t>& idx) {
    for (MeshChunk& c : chunks) {
        // Starts with the full list as the far list, which is what stays if clustering is rejected
        // below.
        c.farFirst = c.firstIndex;
        c.farCount = c.indexCount;
        // The pointer into idx is taken anew for each chunk, because the insert below may move the
        // vector's storage.
        const std::vector<std::uint16_t> coarse =
            clusteredTriangles(pos, idx.data() + c.firstIndex, static_cast<size_t>(c.indexCount), kDistantCell);
        // With 3000 indices the coarse list is kept at 2250 or fewer. Far lists go behind all the
        // full ones, so no firstIndex shifts.
        if (coarse.size() * 4 > static_cast<size_t>(c.indexCount) * 3) continue;
        c.farFirst = static_cast<GLint>(idx.size());
        c.farCount = static_cast<GLsizei>(coarse.size());
        idx.insert(idx.end(), coarse.begin(), coarse.end());
    }
}

void upload(GpuMesh& g, const Mesh& mesh, bool sameOwner) {
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        // The vertex array must be bound first: it records the attribute setup and the index
        // buffer binding made here, which is why later uploads and draws bind only the vertex
        // array to reach the index buffer.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        setupVertexFormat();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    }
    const std::vector<Vertex> verts = verticesOf(mesh);
    std::vector<std::uint16_t> idx;
    g.chunks = chunked(mesh.vertices(), mesh.triangles(), mesh.bounds(), idx);
    addDistantDetail(mesh.vertices(), g.chunks, idx);
    // Meshes rewritten at run time (lofted roads) keep a buffer meant for updates.
    const bool dynamic = mesh.isDynamic() || (sameOwner && g.version != ~0ull);
    const GLenum usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint16_t)), idx.data(),
                 usage);
    // Unbinding keeps a later index buffer binding from being recorded in this mesh's vertex
    // array.
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(idx.size());
    g.version = mesh.version();
    g.dynamic = dynamic;
}

}  // namespace

MeshCache::~MeshCache() {
    for (auto& [k, m] : meshes_) release(m);
}

GpuMesh& MeshCache::get(const MeshPtr& mesh) {
    GpuMesh& g = meshes_[mesh.get()];
    // The map's key is a bare address, which a new mesh may reuse after the old one is destroyed.
    // The weak pointer tells the two apart, so equal version numbers cannot pass off old buffers
    // as the new mesh's.
    const bool sameOwner = !g.owner.expired() && g.owner.lock() == mesh;
    if (!sameOwner || g.version != mesh->version()) upload(g, *mesh, sameOwner);
    g.owner = mesh;
    return g;
}

void MeshCache::purge() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

bool mayBeVisible(const Bounds& b, const Matrix4x4& modelViewProj) {
    // One bit for each clip plane; a bit survives only while every corner so far is beyond that
    // plane. If the first corner gives 1 and the second 2, the result is 0 and the box counts as
    // visible.
    unsigned outside = 0x3F;
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner{b.center.x + ((i & 1) ? b.extents.x : -b.extents.x),
                             b.center.y + ((i & 2) ? b.extents.y : -b.extents.y),
                             b.center.z + ((i & 4) ? b.extents.z : -b.extents.z)};
        // Tested before the division by w, so corners behind the camera need no special case. A
        // box outside near a corner of the volume may still pass, which costs a draw but loses
        // nothing.
        const Vector4 c = modelViewProj * Vector4(corner.x, corner.y, corner.z, 1.0f);
        unsigned bits = 0;
        if (c.x < -c.w) bits |= 1;
        if (c.x > c.w) bits |= 2;
        if (c.y < -c.w) bits |= 4;
        if (c.y > c.w) bits |= 8;
        if (c.z < -c.w) bits |= 16;
        if (c.z > c.w) bits |= 32;
        outside &= bits;
        if (!outside) return true;
    }
    return false;
}

}  // namespace kb::render
