/*
 * A Bullet collision shape for a triangle mesh, with a uniform grid to find the triangles near a
 * box. The constructor bounds the triangles, derives the cell size from their mean size and files
 * each under the cells its box covers. processAllTriangles() visits the cells the query box
 * reaches, plus a list of large triangles, and stamps each triangle so that none is reported
 * twice. Queries write those stamps and the query number, so two queries on one shape must not run
 * at the same time or inside each other.
 */
#include "engine/physics/GridMeshShape.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <algorithm>
#include <cmath>

namespace kb::engine {
namespace {
// That is 2,097,152 cells, or for example 128 along each axis.
constexpr long long kMaxCells = 1 << 21;  // the dense grid's size limit
constexpr int kMaxCellsPerTriangle = 64;  // larger triangles go on the list every query tests
}  // namespace

GridMeshShape::GridMeshShape(std::vector<float> vertices, std::vector<int> indices)
    : vertices_(std::move(vertices)), indices_(std::move(indices)) {
    // A concave type no Bullet algorithm treats specially (its custom type doubles as the signed-distance
    // one).
    m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
    m_collisionMargin = 0.0f;
    const size_t triangles = indices_.size() / 3;
    const double sizeSum = boundTriangles();
    if (triangles == 0) {
        lo_.setZero();
        hi_.setZero();
        // Two zeros describe a single cell with no entries.
        start_.assign(2, 0);
        return;
    }
    chooseCells(sizeSum / static_cast<double>(triangles));
    fillCells();
}

double GridMeshShape::boundTriangles() {
    const size_t triangles = indices_.size() / 3;
    triBounds_.resize(triangles * 6);
    stamp_.assign(triangles, 0);
    // The bounds start inside out, so the first vertex replaces both ends.
    lo_.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    hi_ = -lo_;
    double sizeSum = 0.0;
    for (size_t t = 0; t < triangles; ++t) {
        float mn[3] = {BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT},
              mx[3] = {-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
        for (int k = 0; k < 3; ++k) {
            const float* p = &vertices_[static_cast<size_t>(indices_[t * 3 + static_cast<size_t>(k)]) * 3];
            for (int a = 0; a < 3; ++a) {
                mn[a] = std::min(mn[a], p[a]);
                mx[a] = std::max(mx[a], p[a]);
            }
        }
        float* b = &triBounds_[t * 6];
        float size = 0.0f;
        for (int a = 0; a < 3; ++a) {
            b[a] = mn[a];
            b[3 + a] = mx[a];
            lo_[a] = std::min(lo_[a], mn[a]);
            hi_[a] = std::max(hi_[a], mx[a]);
            // A triangle's size is the longest side of its box; the mean of these sets the cell
            // size.
            size = std::max(size, mx[a] - mn[a]);
        }
        sizeSum += size;
    }
    return sizeSum;
}

void GridMeshShape::chooseCells(double meanSize) {
    // Cells about twice the typical triangle, grown until the dense grid fits.
    const btVector3 extent = hi_ - lo_;
    // A mean size of 1.5 gives cells of 3. The minimum keeps the cell size above zero when the
    // triangles have shrunk to points.
    cell_ = std::max(1e-3f, static_cast<float>(meanSize * 2.0));
    auto cellsFor = [&](float c) {
        // An extent of 10 with cells of 3 gives 4.33, cut to 4 cells. The product is a long long
        // because three large counts could overflow an int.
        return static_cast<long long>(extent.x() / c + 1) * static_cast<long long>(extent.y() / c + 1) *
               static_cast<long long>(extent.z() / c + 1);
    };
    while (cellsFor(cell_) > kMaxCells) cell_ *= 1.5f;
    // The added one gives the far edge a cell and leaves a flat mesh with one layer.
    nx_ = static_cast<int>(extent.x() / cell_) + 1;
    ny_ = static_cast<int>(extent.y() / cell_) + 1;
    nz_ = static_cast<int>(extent.z() / cell_) + 1;
}

// Fills r with the first cell on x, y and z and then the last, both inclusive. Clamping keeps
// rounding at the far edge from giving an index outside the grid.
void GridMeshShape::cellRange(const float* bounds, float inv, int r[6]) const {
    for (int a = 0; a < 3; ++a) {
        const int n = a == 0 ? nx_ : (a == 1 ? ny_ : nz_);
        r[a] = std::clamp(static_cast<int>((bounds[a] - lo_[a]) * inv), 0, n - 1);
        r[3 + a] = std::clamp(static_cast<int>((bounds[3 + a] - lo_[a]) * inv), 0, n - 1);
    }
}

void GridMeshShape::fillCells() {
    // Counting sort of (cell, triangle) entries into one array.
    const size_t triangles = indices_.size() / 3;
    const float inv = 1.0f / cell_;
    start_.assign(static_cast<size_t>(nx_) * ny_ * nz_ + 1, 0);
    std::vector<std::uint8_t> isLarge(triangles, 0);
    for (size_t t = 0; t < triangles; ++t) {
        int r[6];
        cellRange(&triBounds_[t * 6], inv, r);
        // A box covering 5 x 1 x 13 = 65 cells is over the limit of 64, so the triangle goes on
        // the large list and does not fill the grid with copies of itself.
        const long long count = static_cast<long long>(r[3] - r[0] + 1) * (r[4] - r[1] + 1) * (r[5] - r[2] + 1);
        if (count > kMaxCellsPerTriangle) {
            isLarge[t] = 1;
            large_.push_back(static_cast<std::uint32_t>(t));
            continue;
        }
        for (int z = r[2]; z <= r[5]; ++z)
            for (int y = r[1]; y <= r[4]; ++y)
                for (int x = r[0]; x <= r[3]; ++x) ++start_[(static_cast<size_t>(z) * ny_ + y) * nx_ + x + 1];
    }
    // Counts were stored one slot late, so the running sum turns them into offsets: cells with 2,
    // 0 and 3 entries give 0, 2, 2, 5. Cell c then owns the entries from start_[c] up to start_[c
    // + 1].
    for (size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];
    entries_.resize(start_.back());
    // Holds the next free slot of each cell; a copy, because start_ itself must keep the offsets
    // for queries.
    std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
    // This pass must cover the same triangles and cells as the counting pass, or entries would run
    // into the next cell's slots.
    for (size_t t = 0; t < triangles; ++t) {
        if (isLarge[t]) continue;
        int r[6];
        cellRange(&triBounds_[t * 6], inv, r);
        for (int z = r[2]; z <= r[5]; ++z)
            for (int y = r[1]; y <= r[4]; ++y)
                for (int x = r[0]; x <= r[3]; ++x)
                    entries_[fill[(static_cast<size_t>(z) * ny_ + y) * nx_ + x]++] = static_cast<std::uint32_t>(t);
    }
}

void GridMeshShape::triangle(int t, btVector3 out[3]) const {
    for (int k = 0; k < 3; ++k) {
        const float* p =
            &vertices_[static_cast<size_t>(indices_[static_cast<size_t>(t) * 3 + static_cast<size_t>(k)]) * 3];
        out[k].setValue(p[0], p[1], p[2]);
    }
}

void GridMeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                        const btVector3& aabbMax) const {
    if (indices_.empty()) return;
    for (int a = 0; a < 3; ++a)
        if (aabbMax[a] < lo_[a] || aabbMin[a] > hi_[a]) return;
    if (++query_ == 0) {  // wrapped: old stamps could match again
        std::fill(stamp_.begin(), stamp_.end(), 0);
        query_ = 1;
    }
    const float q[6] = {aabbMin.x(), aabbMin.y(), aabbMin.z(), aabbMax.x(), aabbMax.y(), aabbMax.z()};
    auto visit = [&](std::uint32_t t) {
        // A triangle filed under several cells is handled at its first visit. It is stamped before
        // the box test, so a rejected one is not tested again either.
        if (stamp_[t] == query_) return;
        stamp_[t] = query_;
        const float* b = &triBounds_[static_cast<size_t>(t) * 6];
        // Sharing a cell does not mean the boxes meet, so the triangle's own bounds decide whether
        // the callback sees it.
        if (b[3] < q[0] || b[0] > q[3] || b[4] < q[1] || b[1] > q[4] || b[5] < q[2] || b[2] > q[5]) return;
        btVector3 tri[3];
        triangle(static_cast<int>(t), tri);
        callback->processTriangle(tri, 0, static_cast<int>(t));
    };
    for (std::uint32_t t : large_) visit(t);
    const float inv = 1.0f / cell_;
    int r[6];
    for (int a = 0; a < 3; ++a) {
        const int n = a == 0 ? nx_ : (a == 1 ? ny_ : nz_);
        // The query box may reach past the mesh; clamping limits it to the edge cells, so cell -2
        // becomes 0.
        r[a] = std::clamp(static_cast<int>(std::floor((q[a] - lo_[a]) * inv)), 0, n - 1);
        r[3 + a] = std::clamp(static_cast<int>(std::floor((q[3 + a] - lo_[a]) * inv)), 0, n - 1);
    }
    for (int z = r[2]; z <= r[5]; ++z)
        for (int y = r[1]; y <= r[4]; ++y) {
            const size_t row = (static_cast<size_t>(z) * ny_ + y) * nx_;
            // Cells along x lie next to each other in the array, so a whole row is one run: cells
            // 2 to 4 are read from start_[row + 2] up to start_[row + 5].
            for (std::uint32_t i = start_[row + r[0]], end = start_[row + r[3] + 1]; i < end; ++i) visit(entries_[i]);
        }
}

void GridMeshShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
    const btVector3 half = (hi_ - lo_) * 0.5f + btVector3(m_collisionMargin, m_collisionMargin, m_collisionMargin);
    const btVector3 centre = t((hi_ + lo_) * 0.5f);
    // The absolute rotation applied to the half sizes gives the box around the turned box: half
    // sizes (2, 1, 1) turned 90 degrees about z become (1, 2, 1).
    const btMatrix3x3 abs = t.getBasis().absolute();
    const btVector3 e(abs[0].dot(half), abs[1].dot(half), abs[2].dot(half));
    aabbMin = centre - e;
    aabbMax = centre + e;
}

}  // namespace kb::engine
