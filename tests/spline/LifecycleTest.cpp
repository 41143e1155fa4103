// The spline's life cycle: initialisation, repair of bad settings, the rebuild flag and the editor behaviour.
#include <gtest/gtest.h>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "spline/SplineFormer.h"
#include "tests/spline/SplineFixtures.h"
#include "tests/support/TestWorld.h"

namespace {

using kb::Vector3;
using splinetest::GroupSpec;
using splinetest::SplineSpec;

// Writes a scene from a SplineSpec, loads it and watches how the spline repairs, builds and
// rebuilds itself. Loading already creates missing parts and lofts the groups; step() runs frames,
// in which a pending rebuild is carried out. The tests therefore follow a fixed order: register
// meshes, load, step to settle, change something, then step again and compare. The helpers here
// supply tolerant vector comparison, node positions in list order and a group that uses a box.
void expectNear(const Vector3& expected, const Vector3& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}

std::vector<Vector3> nodePositions(SplineFormer& sf) {
    std::vector<Vector3> out;
    for (const auto& n : sf.Nodes) out.push_back(n->transform().position());
    return out;
}

// The name is only a key: a test using this group has to register a mesh as "test/box" before it
// loads the scene.
GroupSpec boxGroup() {
    GroupSpec g;
    g.segmentMesh = "test/box";
    return g;
}

TEST(SplineLifecycleTest, ANewSplineWithoutNodesMakesItsOwn) {
    struct Case {
        bool loop;
        std::vector<Vector3> nodes;
    };
    // The made nodes start at the spline's position, here (3, 0, 2). An open spline gets a second
    // node 5 further along z; a loop gets one more at 5 towards negative x and a last one on top
    // of the first, which closes it.
    for (const Case& c :
         {Case{false, {{3, 0, 2}, {3, 0, 7}}}, Case{true, {{3, 0, 2}, {3, 0, 7}, {-2, 0, 2}, {3, 0, 2}}}}) {
        SplineSpec s;
        s.position = {3, 0, 2};
        s.loop = c.loop;
        kb::test::TestWorld w;
        w.load(splinetest::sceneText(s));
        SplineFormer& sf = w.component<SplineFormer>("Road");
        const auto positions = nodePositions(sf);
        ASSERT_EQ(c.nodes.size(), positions.size());
        for (size_t i = 0; i < positions.size(); ++i) expectNear(c.nodes[i], positions[i]);
        // The scene text lists no groups, yet one exists after loading.
        ASSERT_TRUE(sf.LoftingGroups);
        EXPECT_EQ(1u, sf.LoftingGroups->size());
        EXPECT_TRUE(sf.ExportOptions && sf.VisualOptions && sf.WaypointsModule);
        EXPECT_EQ("Generated/Splines", sf.ExportOptions->DefaultExportFolder);
        // Created and rebuilt; enabling asks for one more rebuild on the first frame.
        EXPECT_TRUE(sf.NeedsRebuild());
        // One frame is enough to carry out the rebuild and lower the flag.
        w.step();
        EXPECT_FALSE(sf.NeedsRebuild());
    }
}

TEST(SplineLifecycleTest, ANodeOfAnotherSplineIsDroppedWithALogLine) {
    SplineSpec s;
    s.nodes = {{{0, 0, 0}}, {{10, 0, 0}}, {{20, 0, 0}}};
    // Starts with a comma because it is appended to the objects already in the scene's list. The
    // second object is a spline itself, so the altered reference leads to a valid component.
    s.extraObjects =
        ",\n{\"id\": \"other\", \"name\": \"Other\", \"position\": [0, 0, 40], \"components\": "
        "[{\"type\": \"SplineFormer\"}]}";
    std::string scene = splinetest::sceneText(s);
    // Node n2 names Other as its spline.
    const std::string mine = "\"id\": \"n2\"";
    // The inner find locates n2, and the outer one starts from there, so the references of earlier
    // nodes are not hit.
    const size_t at = scene.find("{\"ref\": \"spline\", \"component\": \"SplineFormer\"}", scene.find(mine));
    // Replaces the id part alone; the component part behind it stays as it was.
    scene.replace(at, std::string("{\"ref\": \"spline\"").size(), "{\"ref\": \"other\"");
    // Has to exist before loading, since that is when the node is dropped and the line is logged.
    kb::log::Capture log;
    kb::test::TestWorld w;
    w.load(scene);
    SplineFormer& sf = w.component<SplineFormer>("Road");
    EXPECT_EQ(1, log.count("Removed: 1 nodes"));
    EXPECT_EQ(2u, sf.Nodes.size());
    // The end node must follow the shortened list and not point at the dropped node.
    EXPECT_EQ(sf.Nodes.back().get(), sf.EndNode());
}

// The settings written to the scene and the values expected once it is loaded. The group flag
// decides whether there is something to loft, which changes the outcome for the direction.
struct RepairCase {
    const char* name;
    Vector3 loftDirection, segmentScale;
    bool group;
    Vector3 direction, scale;  // after creation
};
class Repair : public ::testing::TestWithParam<RepairCase> {};

TEST_P(Repair, FixesBadSettingsAndLeavesGoodOnes) {
    const RepairCase& c = GetParam();
    SplineSpec s;
    s.nodes = {{{0, 0, 0}}, {{0, 0, 10}}};
    s.loftDirection = c.loftDirection;
    s.segmentScale = c.segmentScale;
    if (c.group) s.groups = {boxGroup()};
    kb::test::TestWorld w;
    // Registered for all cases, though only those with a group use it.
    splinetest::addMesh(w.world(), "test/box", SplineFormer::DummyBox());
    w.load(splinetest::sceneText(s));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    EXPECT_EQ(c.direction, sf.LoftDirection);
    EXPECT_EQ(c.scale, sf.SegmentScale);
}
// A direction of length 0.3 is replaced by (0, 0, 1), while 0.5 is long enough to be kept. In the
// scale, 0 and -1 are raised to 0.001 and the good 2 between them stays, so axes are repaired one
// by one.
INSTANTIATE_TEST_SUITE_P(
    Settings, Repair,
    ::testing::Values(RepairCase{"NearZeroDirection", {0, 0, 0.3f}, {1, 1, 1}, false, {0, 0, 1}, {1, 1, 1}},
                      // Passes the repair; only a rebuild of a group normalises it.
                      RepairCase{"ShortDirection", {0, 0, 0.5f}, {1, 1, 1}, false, {0, 0, 0.5f}, {1, 1, 1}},
                      RepairCase{"ShortDirectionRebuilt", {0, 0, 0.5f}, {1, 1, 1}, true, {0, 0, 1}, {1, 1, 1}},
                      RepairCase{"Scale", {0, 0, 1}, {0, 2, -1}, false, {0, 0, 1}, {0.001f, 2, 0.001f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplineLifecycleTest, ASplineLeftWithOneNodeGetsASecondOnTheNextFrame) {
    SplineSpec s;
    s.position = {1, 0, 1};
    s.nodes = {{{0, 0, 0}}, {{0, 0, 10}}};
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(s));
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    // Takes effect within the call, as the size check below needs; the replacement node does not
    // come until a frame is run.
    sf.RemoveNodeImmediately(sf.Nodes[1].get());
    ASSERT_EQ(1u, sf.Nodes.size());
    w.step();
    ASSERT_EQ(2u, sf.Nodes.size());
    // The remaining node stands at the spline's position (1, 0, 1), and the new one is put 5
    // further along z, which gives the length of 5 checked next.
    expectNear({1, 0, 6}, sf.Nodes[1]->transform().position());
    EXPECT_FLOAT_EQ(5.0f, sf.SplineLength());
}

TEST(SplineLifecycleTest, AfterClearEachGroupGetsANewMesh) {
    SplineSpec s;
    s.nodes = {{{0, 0, 0}}, {{0, 0, 10}}};
    s.groups = {boxGroup()};
    kb::test::TestWorld w;
    splinetest::addMesh(w.world(), "test/box", SplineFormer::DummyBox());
    w.load(splinetest::sceneText(s));
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    // Holding the pointer keeps the old mesh alive after the spline lets go of it, so its emptied
    // state can be read and its identity compared.
    const kb::MeshPtr old = (*sf.LoftingGroups)[0]->ResultMesh;
    // Without this the check for 0 after Clear would also pass for a mesh that never had vertices.
    ASSERT_GT(old->vertexCount(), 0);
    sf.Clear();
    EXPECT_EQ(0, old->vertexCount());  // emptied, not destroyed
    EXPECT_FALSE(w.component<kb::MeshFilter>("Road").sharedMesh());
    EXPECT_FALSE(w.component<kb::MeshCollider>("Road").sharedMesh());
    EXPECT_TRUE(sf.NeedsRebuild());
    w.step();
    const kb::MeshPtr fresh = (*sf.LoftingGroups)[0]->ResultMesh;
    // The group must not refill the emptied mesh, as others may still hold it.
    EXPECT_NE(old, fresh);
    EXPECT_EQ(24, fresh->vertexCount());
    EXPECT_EQ(fresh, w.component<kb::MeshFilter>("Road").sharedMesh());
}

TEST(SplineLifecycleTest, ASplineMadeWhileEditingRebuildsEverySpline) {
    for (bool playing : {false, true}) {
        SplineSpec s;
        s.nodes = {{{0, 0, 0}}, {{0, 0, 10}}};
        s.groups = {boxGroup()};
        kb::test::TestWorld w;
        // Set before loading so that the spline is created in the mode under test.
        w->setPlaying(playing);
        splinetest::addMesh(w.world(), "test/box", SplineFormer::DummyBox());
        w.load(splinetest::sceneText(s));
        w.step();
        SplineFormer& road = w.component<SplineFormer>("Road");
        // A copy of the number, not of the mesh: a rebuild changes the version even if the
        // vertices come out the same.
        const auto version = (*road.LoftingGroups)[0]->ResultMesh->version();
        // No step follows, so a change seen below comes from creating the component and not from a
        // frame.
        w->createObject("New spline").addComponent<SplineFormer>();
        // Reads as "changed exactly when not playing": the version has to differ while editing and
        // stay equal during play.
        EXPECT_EQ(!playing, (*road.LoftingGroups)[0]->ResultMesh->version() != version) << "playing " << playing;
    }
}

TEST(SplineLifecycleTest, RunTimeMovesWaitForSomethingToAskForARebuild) {
    SplineSpec s;
    s.nodes = {{{0, 0, 0}}, {{0, 0, 10}}};
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(s));
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    sf.Nodes[1]->transform().setPosition({0, 0, 30});
    // Two frames show that the move is not merely picked up late: the length stays at 10 until a
    // rebuild is requested.
    w.step(2);
    EXPECT_FLOAT_EQ(10.0f, sf.SplineLength());
    // Node values are worked out in list order: the first node's segment still sees where its right neighbour
    // stood, and settles on the next recalculation.
    sf.InvalidateMesh();
    w.step();
    EXPECT_FLOAT_EQ(10.0f, sf.SplineLength());
    // The moved node has its new position after this first rebuild, though the length is still the
    // old one.
    EXPECT_EQ((Vector3{0, 0, 30}), sf.Nodes[1]->LocalPosition());
    sf.InvalidateMesh();
    w.step();
    EXPECT_FLOAT_EQ(30.0f, sf.SplineLength());
}

}  // namespace
