#pragma once
// A static triangle mesh for Bullet indexed by a uniform grid instead of a BVH. Lofted roads are rebuilt
// whenever a spline node moves; Bullet's BVH costs about 40 ms for a 60,000-triangle road, this grid about a
// millisecond, and it answers the small queries of a race (wheel rays, karts, the camera's line of sight) as
// fast. Internal to the engine (pulls in Bullet).
#include <BulletCollision/CollisionShapes/btConcaveShape.h>

#include <cstdint>
#include <vector>

namespace kb::engine {

ATTRIBUTE_ALIGNED16(class) GridMeshShape final : public btConcaveShape {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    // `vertices` holds x, y, z per vertex (already scaled); `indices` three per triangle, all in range.
    GridMeshShape(std::vector<float> vertices, std::vector<int> indices);

    void processAllTriangles(btTriangleCallback * callback, const btVector3& aabbMin, const btVector3& aabbMax)
        const override;
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
    void setLocalScaling(const btVector3& scaling) override { scaling_ = scaling; }
    const btVector3& getLocalScaling() const override { return scaling_; }
    void calculateLocalInertia(btScalar, btVector3 & inertia) const override { inertia.setZero(); }
    const char* getName() const override { return "GridMesh"; }

private:
    // Building: per-triangle bounds (returns the sum of their largest extents), the grid's cell size and
    // counts, the cells a bounds box covers, and the cell lists.
    double boundTriangles();
    void chooseCells(double meanSize);
    void cellRange(const float* bounds, float inv, int r[6]) const;  // inv: 1 / cell size
    void fillCells();
    void triangle(int t, btVector3 out[3]) const;

    std::vector<float> vertices_;
    std::vector<int> indices_;
    std::vector<float> triBounds_;      // min x, y, z, max x, y, z per triangle
    std::vector<std::uint32_t> start_;  // per cell: first entry in entries_, plus one at the end
    std::vector<std::uint32_t> entries_;
    std::vector<std::uint32_t> large_;  // triangles spanning too many cells, tested by every query
    btVector3 lo_, hi_;                 // local bounds
    btVector3 scaling_{1, 1, 1};
    float cell_ = 1.0f;
    int nx_ = 1, ny_ = 1, nz_ = 1;
    mutable std::vector<std::uint32_t> stamp_;  // per triangle: the query that last visited it
    mutable std::uint32_t query_ = 0;
};

}  // namespace kb::engine
