// Plain-array mesh buffers: reading an engine mesh, flat normals and concatenation.
#include <gtest/gtest.h>

#include "platform/Mesh.h"
#include "spline/SplineFormer.h"

namespace {

using kb::Vector2;
using kb::Vector3;
using kb::Vector4;
using ManagedMesh = SplineFormer::ManagedMesh;

template <class T>
SplineFormer::Array<T> array(std::vector<T> v) {
    return std::make_shared<std::vector<T>>(std::move(v));
}

// Builds a unit square in the xz plane whose two triangles share the diagonal 0-2. Without UVs the
// channel is an empty array, not a null one. Neither vertexCount nor bounds is filled in, so code
// under test has to take sizes from the arrays.
std::shared_ptr<ManagedMesh> quad(bool withUv = true) {
    auto m = std::make_shared<ManagedMesh>();
    m->vertices = array<Vector3>({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    m->triangles = array<int>({0, 1, 2, 0, 2, 3});
    m->uv = withUv ? array<Vector2>({{0, 0}, {0, 1}, {1, 1}, {1, 0}}) : array<Vector2>({});
    m->normals = array<Vector3>(std::vector<Vector3>(4, {0, 1, 0}));
    m->tangents = array<Vector4>(std::vector<Vector4>(4, {1, 0, 0, -1}));
    return m;
}

TEST(ManagedMeshTest, CombineConcatenatesChannelsAndMovesIndices) {
    const ManagedMesh m = ManagedMesh::Combine({quad(), quad()});
    EXPECT_EQ(8u, m.vertices->size());
    // The second quad's indices move up by the 4 vertices before it, so 0, 1, 2, 0, 2, 3 becomes
    // 4, 5, 6, 4, 6, 7.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), *m.triangles);
    EXPECT_EQ(8u, m.uv->size());
    EXPECT_EQ(8u, m.normals->size());
    EXPECT_EQ(8u, m.tangents->size());
    EXPECT_EQ((Vector3{1, 0, 1}), (*m.vertices)[6]);
    // Combine fills the arrays alone; the count and the bounds keep their defaults even though
    // there are 8 vertices.
    EXPECT_EQ(0, m.vertexCount);
    EXPECT_EQ(kb::Bounds{}, m.bounds);
}

TEST(ManagedMeshTest, CombineOfNothingHasFiveEmptyChannels) {
    const ManagedMesh m = ManagedMesh::Combine({});
    for (size_t n : {m.vertices->size(), m.triangles->size(), m.uv->size(), m.normals->size(), m.tangents->size()})
        EXPECT_EQ(0u, n);
}

TEST(ManagedMeshTest, ChannelsAreConcatenatedIndependently) {
    const ManagedMesh m = ManagedMesh::Combine({quad(true), quad(false)});
    EXPECT_EQ(8u, m.vertices->size());
    // 4 + 0: a piece without UVs adds no padding, so uv can end up shorter than vertices.
    EXPECT_EQ(4u, m.uv->size());
}

TEST(ManagedMeshTest, FlatNormalsTakeTheLastTriangleOfEachVertex) {
    // Bent along the shared edge 0-2: the first triangle faces up, the second leans.
    ManagedMesh bent = *quad();
    (*bent.vertices)[3] = {1, 1, 0};
    bent.RecalculateNormals();
    // Both normals are crosses of edges leaving vertex 0. The first comes to (0, 1, 0), the second
    // to (-1, 1, 1) before normalizing.
    const Vector3 first = Vector3::cross(Vector3{0, 0, 1}, Vector3{1, 0, 1}).normalized();
    const Vector3 second = Vector3::cross(Vector3{1, 0, 1}, Vector3{1, 1, 0}).normalized();
    ASSERT_NE(first, second);
    // Vertices 0 and 2 belong to both triangles and keep what the second one wrote; vertex 1 is
    // only in the first, vertex 3 only in the second.
    EXPECT_EQ(second, (*bent.normals)[0]);
    EXPECT_EQ(first, (*bent.normals)[1]);
    EXPECT_EQ(second, (*bent.normals)[2]);
    EXPECT_EQ(second, (*bent.normals)[3]);

    ManagedMesh flat = *quad();
    flat.RecalculateNormals();
    for (const Vector3& n : *flat.normals) EXPECT_EQ(first, n);

    ManagedMesh point = *quad();
    // With all corners in one place the cross product is zero, and the result has to be a zero
    // vector, not NaN.
    point.vertices = array<Vector3>(std::vector<Vector3>(4, {2, 2, 2}));
    point.RecalculateNormals();
    for (const Vector3& n : *point.normals) EXPECT_EQ(Vector3::zero(), n);
}

TEST(ManagedMeshTest, NormalsWithoutRoomForAnIndexAreAnError) {
    ManagedMesh m = *quad();
    // Index 3 of the second triangle has no slot among three normals.
    m.normals = array<Vector3>(std::vector<Vector3>(3));
    EXPECT_THROW(m.RecalculateNormals(), std::out_of_range);
}

TEST(ManagedMeshTest, ReadsACopyOfAnEngineMeshAndClearsToNone) {
    auto mesh = kb::Mesh::create("slice");
    mesh->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    mesh->setTriangles({0, 2, 1});
    mesh->recalculateBounds();
    ManagedMesh m(mesh);
    EXPECT_EQ(3, m.vertexCount);
    EXPECT_EQ(mesh->vertices(), *m.vertices);
    EXPECT_TRUE(m.uv && m.uv->empty());
    EXPECT_EQ(mesh->bounds(), m.bounds);
    mesh->setVertices({{5, 5, 5}, {1, 0, 0}, {0, 0, 1}});
    EXPECT_EQ((Vector3{0, 0, 0}), (*m.vertices)[0]);  // the buffer owns its arrays

    const kb::Bounds bounds = m.bounds;
    m.Clear();
    EXPECT_EQ(0, m.vertexCount);
    EXPECT_FALSE(m.vertices || m.triangles || m.uv || m.normals || m.tangents);
    // Clear drops the arrays and the count but leaves the bounds as they were.
    EXPECT_EQ(bounds, m.bounds);

    const ManagedMesh none(static_cast<const kb::Mesh*>(nullptr));
    EXPECT_EQ(0, none.vertexCount);
    EXPECT_FALSE(none.vertices);
}

}  // namespace
