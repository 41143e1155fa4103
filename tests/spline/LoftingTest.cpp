// Lofting groups: copies over the interval, start and end pieces, seams, normals and tangents, the output mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Log.h"
#include "spline/SplineFormer.h"
#include "tests/spline/SplineFixtures.h"
#include "tests/support/TestWorld.h"

namespace {

using kb::Vector2;
using kb::Vector3;
using kb::Vector4;
using splinetest::GroupSpec;
using splinetest::SplineSpec;

// Lofts small known meshes along splines and compares the output with values worked out by hand.
// The helpers build a two-node spline along z and a group around a mesh name; a test registers the
// mesh in the world, loads the scene and then reads the group. Lofting happens during loading, so
// meshes and log captures have to be in place before it, and most results are read without running
// a frame. Some tests look at ResultMesh, the joined output, and others at ResultSegments, the
// single copies before joining.
SplineSpec straight(float length, int segments, std::vector<GroupSpec> groups) {
    SplineSpec s;
    s.nodes = {{{0, 0, 0}}, {{0, 0, length}}};
    s.segmentsNumber = segments;
    s.groups = std::move(groups);
    return s;
}

// Leaves the other settings at the fixture's defaults; tests change what they need on the returned
// copy.
GroupSpec group(const std::string& mesh) {
    GroupSpec g;
    g.segmentMesh = mesh;
    return g;
}

// Refers to the group inside the spline, so changes made through it stick. Neither the list nor
// the index is checked.
SplineFormer::LoftingGroup& groupOf(SplineFormer& sf, size_t i = 0) { return *(*sf.LoftingGroups)[i]; }

// Two rows of three vertices, at z = 0 and z = 1; the middle vertex of the front row is `shift` off in x.
kb::MeshPtr shiftedStrip(float shift) {
    auto m = kb::Mesh::create("strip");
    // Vertex 1 is the one moved. Vertex 4 in the back row stays at x = 0, so where two copies meet
    // the gap between them is the shift itself.
    m->setVertices({{-1, 0, 0}, {shift, 0, 0}, {1, 0, 0}, {-1, 0, 1}, {0, 0, 1}, {1, 0, 1}});
    m->setTriangles({0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5});
    m->setNormals(std::vector<Vector3>(6, {0, 1, 0}));
    m->setTangents(std::vector<Vector4>(6, {1, 0, 0, -1}));
    m->recalculateBounds();
    return m;
}

TEST(LoftingTest, OneCopyOfABoxIsStretchedAlongAStraightSpline) {
    kb::test::TestWorld w;
    splinetest::addMesh(w.world(), "test/box", SplineFormer::DummyBox());
    // A segments number of 0 still gives one copy.
    w.load(splinetest::sceneText(straight(20, 0, {group("test/box")})));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    const kb::Mesh& source = *SplineFormer::DummyBox();
    const kb::Mesh& result = *groupOf(sf).ResultMesh;
    ASSERT_EQ(source.vertexCount(), result.vertexCount());
    for (int i = 0; i < source.vertexCount(); ++i) {
        const Vector3& s = source.vertices()[static_cast<size_t>(i)];
        const Vector3& r = result.vertices()[static_cast<size_t>(i)];
        EXPECT_NEAR(s.x, r.x, 1e-5f);
        EXPECT_NEAR(s.y, r.y, 1e-5f);
        // The box reaches from -0.5 to 0.5 in z, and its two ends are carried to the two ends of
        // the spline at 0 and 20; x and y stay as they are.
        EXPECT_NEAR(s.z < 0 ? 0.0f : 20.0f, r.z, 1e-4f);
        EXPECT_NEAR(source.normals()[static_cast<size_t>(i)].y, result.normals()[static_cast<size_t>(i)].y, 1e-5f);
    }
    EXPECT_EQ(source.triangles(), result.triangles());
    EXPECT_EQ(source.uv(), result.uv());
    // Handed to the filter and the collider, rebuilt whenever the spline starts.
    EXPECT_EQ(groupOf(sf).ResultMesh, w.component<kb::MeshFilter>("Road").sharedMesh());
    EXPECT_EQ(groupOf(sf).ResultMesh, w.component<kb::MeshCollider>("Road").sharedMesh());
    EXPECT_FALSE(result.isSaved());
    EXPECT_TRUE(result.isDynamic());
    // Half of the length of 20, which shows that the bounds were worked out from the lofted
    // vertices and not taken from the source.
    EXPECT_EQ((Vector3{0, 0, 10}), result.bounds().center);
}

// An interval given in fractions of the spline's length, the segments asked for along the whole
// spline, the mesh to use and the copies that should result.
struct CopiesCase {
    const char* name;
    float start, end;
    int segments;
    const char* mesh;
    int copies;
};
class CopyCount : public ::testing::TestWithParam<CopiesCase> {};

TEST_P(CopyCount, SharesTheCopiesOutByIntervalWithinTheVertexLimit) {
    const CopiesCase& c = GetParam();
    kb::test::TestWorld w;
    splinetest::addMesh(w.world(), "test/box", SplineFormer::DummyBox());
    splinetest::addMesh(w.world(), "test/big", splinetest::ringMesh(100, 100, 1.0f));  // 10000 vertices
    GroupSpec g = group(c.mesh);
    g.startPosition = c.start;
    g.endPosition = c.end;
    w.load(splinetest::sceneText(straight(40, c.segments, {g})));
    SplineFormer::LoftingGroup& lg = groupOf(w.component<SplineFormer>("Road"));
    // MiddleHalf covers half the spline and so gets 5 of the 10 segments. VertexLimit asks for 20
    // copies of 10000 vertices and gets 6: a seventh would make 70000, more than 16-bit indices
    // can reach.
    EXPECT_EQ(c.copies, lg.ActiveSegmentsNumber);
    ASSERT_EQ(static_cast<size_t>(c.copies), lg.ResultSegments->size());
    EXPECT_EQ(c.copies * lg.mSegmentMesh->vertexCount, lg.ResultMesh->vertexCount());
    // The copies cover the interval, from its start to its end; along this spline, z = 40 (3f^2 - 2f^3) at the
    // fraction f of its length.
    auto z = [](float f) { return 40.0f * (3 * f * f - 2 * f * f * f); };
    // For the middle half this is z(0.25) = 6.25 and z(0.75) = 33.75. Equal steps of the fraction
    // are not equal steps in z, so 10 and 30 would be wrong.
    EXPECT_NEAR(z(c.start), lg.ResultMesh->bounds().min().z, 1e-3f);
    EXPECT_NEAR(z(c.end), lg.ResultMesh->bounds().max().z, 1e-3f);
}
INSTANTIATE_TEST_SUITE_P(Cases, CopyCount,
                         ::testing::Values(CopiesCase{"MiddleHalf", 0.25f, 0.75f, 10, "test/box", 5},
                                           CopiesCase{"NoSegmentsNumber", 0.0f, 1.0f, 0, "test/box", 1},
                                           CopiesCase{"Seven", 0.0f, 1.0f, 7, "test/box", 7},
                                           CopiesCase{"VertexLimit", 0.0f, 1.0f, 20, "test/big", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoftingTest, StartAndEndPiecesReplaceTheFirstAndLastCopies) {
    // Expected vertex counts per copy. The three meshes differ in size, so the count alone tells
    // which of them was used.
    struct Case {
        int segments;
        std::vector<size_t> sizes;
    };
    // The meshes have 8, 12 and 16 vertices. With 4 segments the two in the middle keep the
    // group's mesh; with a single segment the end piece wins over the start piece.
    for (const Case& c : {Case{3, {8, 12, 16}}, Case{1, {16}}, Case{4, {8, 12, 12, 16}}}) {
        kb::test::TestWorld w;
        splinetest::addMesh(w.world(), "test/start", splinetest::ringMesh(4, 2, 1.0f));
        splinetest::addMesh(w.world(), "test/seg", splinetest::ringMesh(6, 2, 1.0f));
        splinetest::addMesh(w.world(), "test/end", splinetest::ringMesh(8, 2, 1.0f));
        GroupSpec g = group("test/seg");
        g.startPiece = "test/start";
        g.endPiece = "test/end";
        w.load(splinetest::sceneText(straight(30, c.segments, {g})));
        const auto& copies = *groupOf(w.component<SplineFormer>("Road")).ResultSegments;
        ASSERT_EQ(c.sizes.size(), copies.size());
        for (size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(c.sizes[i], copies[i]->vertices->size()) << i;
    }
}

class WeldingDistance : public ::testing::TestWithParam<std::pair<float, bool>> {};

TEST_P(WeldingDistance, SnapsTheNextCopysVertexOnlyWithinTheDistance) {
    // The strip's front row is moved by the shift and then either pulled back onto the copy before
    // it or left alone.
    const auto [shift, welded] = GetParam();
    kb::test::TestWorld w;
    splinetest::addMesh(w.world(), "test/strip", shiftedStrip(shift));
    // Two copies are the fewest that have a seam between them.
    w.load(splinetest::sceneText(straight(20, 2, {group("test/strip")})));
    const auto& copies = *groupOf(w.component<SplineFormer>("Road")).ResultSegments;
    const Vector3 back = (*copies[0]->vertices)[4];   // middle of the back row of the first copy
    const Vector3 front = (*copies[1]->vertices)[1];  // middle of the front row of the second
    if (welded) {
        // Exact equality is right here, since welding copies the position instead of moving the
        // vertex closer.
        EXPECT_EQ(back, front);
    } else {
        // Outside the distance the vertex keeps its full offset; it is not moved part of the way.
        EXPECT_NEAR(shift, front.x - back.x, 1e-5f);
    }
    // The outer vertices coincide up to rounding and are welded either way.
    EXPECT_EQ((*copies[0]->vertices)[3], (*copies[1]->vertices)[0]);
}
// The limit lies between the two values: an offset of 0.005 is snapped and one of 0.02 is not.
INSTANTIATE_TEST_SUITE_P(Distances, WeldingDistance,
                         ::testing::Values(std::make_pair(0.005f, true), std::make_pair(0.02f, false)));

TEST(LoftingTest, SourceNormalsAndTangentsTurnWithTheirVerticesOrStayZero) {
    kb::test::TestWorld w;
    splinetest::addMesh(w.world(), "test/ring", splinetest::ringMesh(8, 3, 1.0f, 2.0f, 2.0f));  // round
    SplineSpec s;
    // The middle node is off the straight line in all axes, so the frames turn along the way and
    // unturned normals would be noticed.
    s.nodes = {{{0, 0, 0}}, {{10, 2, 5}}, {{20, 0, 0}}};
    s.segmentsNumber = 6;
    GroupSpec plain = group("test/ring");
    // With processing off the normals come out as exact zeros, not as copies of the source's.
    plain.processNormals = false;
    GroupSpec turned = group("test/ring");
    // Keeps vertices where their own copy put them, without snapping at the seams.
    turned.weld = false;
    s.groups = {plain, turned};
    w.load(splinetest::sceneText(s));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    for (const Vector3& n : groupOf(sf, 0).ResultMesh->normals()) EXPECT_EQ(Vector3::zero(), n);
    const kb::Mesh& result = *groupOf(sf, 1).ResultMesh;
    // Keeps the loop below from passing on a mesh that has no tangents.
    ASSERT_FALSE(result.tangents().empty());
    for (const Vector4& t : result.tangents()) EXPECT_EQ(0.0f, t.w);
    for (size_t i = 0; i < result.normals().size(); ++i) {
        EXPECT_NEAR(1.0f, result.normals()[i].magnitude(), 1e-4f);
        // Tangents stay at right angles to their normals.
        EXPECT_NEAR(0.0f, Vector3::dot(result.normals()[i], result.tangents()[i].xyz()), 1e-4f);
    }
}

TEST(LoftingTest, TheClosingSeamIsSmoothedBeforeTheLastCopyGetsItsFlatNormals) {
    kb::test::TestWorld w;
    splinetest::addMesh(w.world(), "test/ring", splinetest::ringMesh(8, 2, 1.0f));
    SplineSpec s;
    s.loop = true;
    // The last node repeats the position of the first, which is how a loop is written in these
    // scenes.
    s.nodes = {{{0, 0, 0}}, {{30, 0, 0}}, {{30, 0, 30}}, {{0, 0, 30}}, {{0, 0, 0}}};
    s.segmentsNumber = 8;
    GroupSpec g = group("test/ring");
    // Normals are worked out anew from the triangles, which makes them flat across a seam, and
    // smoothing then has to bring the two sides together.
    g.recalculateNormals = true;
    g.smoothNormals = true;
    s.groups = {g};
    w.load(splinetest::sceneText(s));
    const auto& copies = *groupOf(w.component<SplineFormer>("Road")).ResultSegments;
    ASSERT_EQ(8u, copies.size());
    // Ring 1 (vertices 8..15) of one copy meets ring 0 (0..7) of the next.
    auto seamNormalsAgree = [&](size_t from, size_t to) {
        int agree = 0;
        // Each ring has 8 vertices, so vertex 8 + k of one copy is the partner of vertex k in the
        // next.
        for (size_t k = 0; k < 8; ++k) {
            EXPECT_EQ((*copies[from]->vertices)[8 + k], (*copies[to]->vertices)[k]);
            // The comparison yields 0 or 1, so the sum is the number of matching normals;
            // positions have to match in any case.
            agree += (*copies[from]->normals)[8 + k] == (*copies[to]->normals)[k];
        }
        return agree;
    };
    // Seams between neighbours along the spline share all 8 normals.
    EXPECT_EQ(8, seamNormalsAgree(0, 1));
    EXPECT_EQ(8, seamNormalsAgree(3, 4));
    // From the last copy back to the first none agree: the last copy's normals are set after this
    // seam was smoothed, which overwrites its side. Positions are still welded.
    EXPECT_EQ(0, seamNormalsAgree(7, 0));
}

TEST(LoftingTest, TheRollerCoasterFrameRemembersClimbsAndDescents) {
    // The height gained between the second and third nodes, the flag before the rebuild and the
    // flag after it.
    struct Case {
        const char* name;
        float climb;
        bool before, after;
    };
    // A climb sets the flag and a descent clears it, each starting from the opposite value so that
    // the change is visible. Level track keeps what was there, tried with both values.
    for (const Case& c : {Case{"climb", 30, false, true}, Case{"descent", -30, true, false},
                          Case{"level", 0, true, true}, Case{"levelFalse", 0, false, false}}) {
        SCOPED_TRACE(c.name);
        kb::test::TestWorld w;
        splinetest::addMesh(w.world(), "test/box", SplineFormer::DummyBox());
        SplineSpec s;
        s.rollerCoasterFix = true;
        s.nodes = {{{0, 0, 0}}, {{0, 0, 10}}, {{0, c.climb, 20}}, {{0, c.climb, 30}}};
        s.segmentsNumber = 6;
        s.groups = {group("test/box")};
        w.load(splinetest::sceneText(s));
        SplineFormer& sf = w.component<SplineFormer>("Road");
        // Loading has already lofted once and may have changed the flag, so it is set here and the
        // groups are rebuilt by hand.
        sf.SetFlipNext(c.before);
        sf.RebuildAllGroups();
        EXPECT_EQ(c.after, sf.FlipNext());
    }
}

TEST(LoftingTest, GroupsWithoutASourceOrAReceiverAreSkipped) {
    kb::test::TestWorld w;
    splinetest::addMesh(w.world(), "test/box", SplineFormer::DummyBox());
    GroupSpec noMesh;
    GroupSpec noReceiver = group("test/box");
    // With neither a filter nor a collider there is nowhere to put a mesh, so none is made.
    noReceiver.filter = noReceiver.collider = false;
    GroupSpec backwards = group("test/box");
    // 1.5 is clamped to 1, which still lies behind the end at 0.2; the interval is therefore empty
    // and the group is skipped.
    backwards.startPosition = 1.5f;
    backwards.endPosition = 0.2f;
    w.load(splinetest::sceneText(straight(20, 4, {noMesh, noReceiver, backwards, group("test/box")})));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(groupOf(sf, i).ResultMesh) << i;
    // The valid group comes last on purpose: the three skipped before it must not stop the loop.
    // Four copies of the 24-vertex box are expected.
    EXPECT_EQ(4 * 24, groupOf(sf, 3).ResultMesh->vertexCount());
    // The interval was clamped in place by the validity check.
    EXPECT_FLOAT_EQ(1.0f, groupOf(sf, 2).StartPosition);
}

TEST(LoftingTest, ASourceWithoutVerticesGivesAnEmptyResult) {
    kb::test::TestWorld w;
    splinetest::addMesh(w.world(), "test/empty", kb::Mesh::create("empty"));
    w.load(splinetest::sceneText(straight(20, 4, {group("test/empty")})));
    SplineFormer::LoftingGroup& g = groupOf(w.component<SplineFormer>("Road"));
    // An empty source is treated differently from a missing one: no copies are made, but the group
    // still gets a result mesh, with nothing in it.
    EXPECT_EQ(0, g.ActiveSegmentsNumber);
    ASSERT_TRUE(g.ResultMesh);
    EXPECT_EQ(0, g.ResultMesh->vertexCount());
}

TEST(LoftingTest, APieceWithoutUvLeavesTheResultWithoutUvAndSaysSo) {
    kb::test::TestWorld w;
    // Opened before the scene is loaded, because the warning is logged while lofting.
    kb::log::Capture log;
    auto bare = splinetest::ringMesh(6, 2, 1.0f);
    // Takes the uv away but leaves normals and vertices, so only one of the arrays falls short.
    bare->setUv(std::vector<Vector2>{});
    splinetest::addMesh(w.world(), "test/bare", bare);
    splinetest::addMesh(w.world(), "test/seg", splinetest::ringMesh(6, 2, 1.0f));
    GroupSpec g = group("test/seg");
    g.startPiece = "test/bare";
    w.load(splinetest::sceneText(straight(20, 3, {g})));
    const kb::Mesh& result = *groupOf(w.component<SplineFormer>("Road")).ResultMesh;
    // Three copies of 12 vertices make 36, but the first brings no uv, which leaves 24. An array
    // of the wrong length cannot be assigned to vertices, so the uv is dropped as a whole while
    // the normals stay.
    EXPECT_EQ(36, result.vertexCount());
    EXPECT_TRUE(result.uv().empty());
    EXPECT_FALSE(result.normals().empty());
    bool warned = false;
    // Both the level and the numbers have to match in the same line; other lines logged during
    // loading do not matter.
    for (const auto& line : log.lines())
        warned |= line.level == kb::log::Level::Warning && line.text.find("24 uv for 36 vertices") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST(LoftingTest, APieceTooLargeForSixteenBitIndicesLeavesAnEmptyResult) {
    kb::test::TestWorld w;
    kb::log::Capture log;
    splinetest::addMesh(w.world(), "test/seg", splinetest::ringMesh(100, 10, 1.0f));    // 1000 vertices
    splinetest::addMesh(w.world(), "test/huge", splinetest::ringMesh(200, 300, 1.0f));  // 60000 vertices
    GroupSpec g = group("test/seg");
    g.startPiece = "test/huge";
    // 65 copies of 1000 vertices would just fit below 65536. With the start piece in place of the
    // first copy the total is 60000 + 64 * 1000 = 124000, which does not.
    w.load(splinetest::sceneText(straight(200, 65, {g})));
    SplineFormer::LoftingGroup& lg = groupOf(w.component<SplineFormer>("Road"));
    // The number of copies is worked out from the segment mesh alone, so the large start piece
    // does not lower it.
    EXPECT_EQ(65, lg.ActiveSegmentsNumber);
    // The result is left empty as a whole, not cut off at the limit.
    EXPECT_EQ(0, lg.ResultMesh->vertexCount());
    EXPECT_GE(log.errorCount(), 1);
}

TEST(LoftingTest, FirstGroupMakesWhatIsMissing) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(straight(20, 0, {})));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    // Removes the list itself, not just its entries, so the call below has to make both the list
    // and a group.
    sf.LoftingGroups.reset();
    SplineFormer::LoftingGroup& made = sf.FirstGroup();
    ASSERT_TRUE(sf.LoftingGroups);
    ASSERT_EQ(1u, sf.LoftingGroups->size());
    EXPECT_EQ(&made, (*sf.LoftingGroups)[0].get());
    EXPECT_TRUE(made.Weld);
    EXPECT_FLOAT_EQ(0.01f, made.WeldingDistance);
    (*sf.LoftingGroups)[0].reset();
    // The slot is still there but holds nothing, a state that differs from an empty list.
    EXPECT_TRUE((*sf.LoftingGroups)[0] == nullptr);
    // The empty slot is filled in place; the new group is not appended behind it.
    SplineFormer::LoftingGroup& replaced = sf.FirstGroup();
    EXPECT_EQ(&replaced, (*sf.LoftingGroups)[0].get());
    // Once a group exists, further calls return that same object and create nothing.
    EXPECT_EQ(&replaced, &sf.FirstGroup());
}

TEST(LoftingTest, TheDummyBoxIsAUnitBoxMadeOnce) {
    const kb::MeshPtr box = SplineFormer::DummyBox();
    ASSERT_TRUE(box);
    // All callers share this one mesh, so changing it in one place would change it for the others.
    EXPECT_EQ(box, SplineFormer::DummyBox());
    // Six faces with four vertices of their own make 24, since corners are not shared between
    // faces with different normals. Two triangles per face give 36 indices.
    EXPECT_EQ(24, box->vertexCount());
    EXPECT_EQ(36u, box->triangles().size());
    EXPECT_EQ((kb::Bounds{{0, 0, 0}, {0.5f, 0.5f, 0.5f}}), box->bounds());
    // Face 0 looks down, face 5 up; each face's uv run (1,1), (0,1), (0,0), (1,0).
    EXPECT_EQ((Vector3{0, -1, 0}), box->normals()[0]);
    // Vertices are stored face by face in fours, so face 5 starts at vertex 20.
    EXPECT_EQ((Vector3{0, 1, 0}), box->normals()[20]);
    // Vertex 6 is the third of face 1 and therefore has the third uv of the run.
    EXPECT_EQ((Vector2{0, 0}), box->uv()[6]);
    EXPECT_EQ((std::vector<int>{3, 1, 0, 3, 2, 1}),
              std::vector<int>(box->triangles().begin(), box->triangles().begin() + 6));
    // Triangles wind clockwise seen from outside: their normals agree with the face normals.
    for (size_t i = 0; i < 36; i += 3) {
        const auto& v = box->vertices();
        const auto& t = box->triangles();
        // The cross product of the two edges from the triangle's first corner points along its
        // normal; reversing the order of the corners would flip the sign.
        const Vector3 n = Vector3::cross(v[static_cast<size_t>(t[i + 1])] - v[static_cast<size_t>(t[i])],
                                         v[static_cast<size_t>(t[i + 2])] - v[static_cast<size_t>(t[i])]);
        // The sign is enough to tell the winding, so the length of the product does not have to be
        // known.
        EXPECT_GT(Vector3::dot(n, box->normals()[static_cast<size_t>(t[i])]), 0.0f) << i;
    }
}

}  // namespace
