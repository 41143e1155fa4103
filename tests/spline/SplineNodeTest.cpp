// Control nodes: tangent points, refresh, splitting, moving under another spline, orphans.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/GameObject.h"
#include "spline/SplineFormer.h"
#include "tests/spline/SplineFixtures.h"
#include "tests/support/TestWorld.h"

namespace {

using kb::Vector3;
using splinetest::NodeSpec;
using splinetest::SplineSpec;

// Sets only what the tangent and node tests vary; the rest keeps the defaults of SplineSpec.
SplineSpec specOf(std::vector<NodeSpec> nodes, bool loop = false, int endTangents = 0, float coefficient = 0.25f) {
    SplineSpec s;
    s.nodes = std::move(nodes);
    s.loop = loop;
    s.endTangentsMode = endTangents;
    s.coefficient = coefficient;
    return s;
}

SplineNode& node(SplineFormer& sf, int i) { return *sf.Nodes[static_cast<size_t>(i)]; }

// Compares each axis on its own with an absolute tolerance, so a failure names the axis that is
// off.
void expectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-5f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// One node of one spline and where its tangent points must lie. leftP and rightP are points in the
// spline's space, not offsets from the node.
struct TangentCase {
    const char* name;
    std::vector<NodeSpec> nodes;
    bool loop;
    int endTangents;
    int node;
    Vector3 leftP, rightP;
};

class TangentPoints : public ::testing::TestWithParam<TangentCase> {};

TEST_P(TangentPoints, AreWhereTheModeSays) {
    const TangentCase& c = GetParam();
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(specOf(c.nodes, c.loop, c.endTangents)));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    // A second recalculation lets every node see its neighbours' current values.
    sf.RecalculateValues();
    expectNear(c.leftP, node(sf, c.node).LeftP());
    expectNear(c.rightP, node(sf, c.node).RightP());
}

const std::vector<NodeSpec> kBent = {{{0, 0, 0}}, {{10, 0, 0}}, {{10, 0, 10}}};
// Middle node of kBent: prev (0,0,0), next (10,0,10), d = (10,0,10), |d| = 14.142; both neighbours 10 away.
const Vector3 kBentLeft = Vector3{10, 0, 0} - Vector3{10, 0, 10} * (10.0f / std::sqrt(200.0f)) * 0.25f;
// In numbers: the neighbour distance over |d| is 0.7071, times 0.25 and d gives an offset of
// (1.768, 0, 1.768). The right point is then (11.768, 0, 1.768) and the left one (8.232, 0,
// -1.768).
const Vector3 kBentRight = Vector3{10, 0, 0} + Vector3{10, 0, 10} * (10.0f / std::sqrt(200.0f)) * 0.25f;

// Collinear: d = (20, 0, 0), so the offset is 20 * (10 / 20) * 0.25 = 2.5 to either side of x =
// 10. ManualZeroRight: the node's own factors 1 and 0 take the place of the 0.25, so the left
// point lies the full 10 away, on node 0, and the right one on the node itself. BalancedFirst:
// half of kBentLeft, about (4.116, 0, -0.884).
INSTANTIATE_TEST_SUITE_P(
    Modes, TangentPoints,
    ::testing::Values(
        TangentCase{"ClampFirst", kBent, false, 0, 0, {0, 0, 0}, {0, 0, 0}},
        TangentCase{"ClampLast", kBent, false, 0, 2, {10, 0, 10}, {10, 0, 10}},
        // Balanced: halfway to the neighbour's facing tangent point.
        TangentCase{"BalancedFirst", kBent, false, 1, 0, {0, 0, 0}, (kBentLeft)*0.5f},
        TangentCase{"BalancedLast",
                    kBent,
                    false,
                    1,
                    2,
                    Vector3{10, 0, 10} + (kBentRight - Vector3{10, 0, 10}) * 0.5f,
                    {10, 0, 10}},
        TangentCase{"Inner", kBent, false, 0, 1, kBentLeft, kBentRight},
        TangentCase{"Collinear", {{{0, 0, 0}}, {{10, 0, 0}}, {{20, 0, 0}}}, false, 0, 1, {7.5f, 0, 0}, {12.5f, 0, 0}},
        TangentCase{"ManualZeroRight",
                    {{{0, 0, 0}}, {{10, 0, 0}, 0, true, 1.0f, 0.0f}, {{20, 0, 0}}},
                    false,
                    0,
                    1,
                    {0, 0, 0},
                    {10, 0, 0}},
        // Neighbours on one spot (a track that returns to where it came from): no direction, no NaN.
        TangentCase{
            "NeighboursOnOneSpot", {{{0, 0, 0}}, {{10, 0, 0}}, {{0, 0, 0}}}, false, 0, 1, {10, 0, 0}, {10, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The fifth node starts at (5, 0, 5), away from the first, so the test also covers the repair that
// closes the loop. Only directions are compared; the lengths of the tangents at the two ends may
// differ.
TEST(SplineNodeTest, LoopEndsShareTheTangentDirection) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(specOf({{{0, 0, 0}}, {{20, 0, 0}}, {{20, 0, 20}}, {{0, 0, 20}}, {{5, 0, 5}}}, true)));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    sf.RecalculateValues();
    SplineNode& first = node(sf, 0);
    SplineNode& last = node(sf, 4);
    expectNear(first.LocalPosition(), last.LocalPosition());  // the repair put the last node on the first
    expectNear((first.RightP() - first.LocalPosition()).normalized(),
               (last.RightP() - last.LocalPosition()).normalized());
    expectNear((first.LeftP() - first.LocalPosition()).normalized(),
               (last.LeftP() - last.LocalPosition()).normalized());
}

TEST(SplineNodeTest, AnEndTangentsModeOutsideTheEnumerationIsAnError) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(specOf(kBent)));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    // The cast puts in a value that the enumeration does not name, as a bad number in a file
    // could.
    sf.EndTangentsMode = static_cast<SplineFormer::EndTangentsModes>(7);
    EXPECT_THROW(sf.RecalculateValues(), std::out_of_range);
    // The failed pass leaves nothing behind: the next one gives each node the distances of its segments before.
    sf.EndTangentsMode = SplineFormer::EndTangentsModes::Clamp;
    // Moving the last node changes the length of the segment before it, so distances kept from an
    // earlier pass would not match.
    sf.Nodes[2]->transform().setPosition(sf.Nodes[2]->transform().position() + kb::Vector3(0, 0, 7));
    sf.RecalculateValues();
    // Compared exactly: any length left over from the pass that threw would show up in the sum.
    EXPECT_EQ(sf.Nodes[2]->DistanceFromStart(), sf.Nodes[0]->DistanceToNext() + sf.Nodes[1]->DistanceToNext());
}

TEST(SplineNodeTest, NodesAreNamedAndOrderedByTheirIndex) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(specOf(kBent)));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    // Only the list is swapped; names and sibling order still follow the old one, so the step has
    // to bring them into line with the list.
    std::swap(sf.Nodes[0], sf.Nodes[2]);
    // Swapping entries of the public list tells the spline nothing, so the rebuild is asked for by
    // hand.
    sf.InvalidateMesh();
    w.step();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ("node" + std::to_string(i), node(sf, i).gameObject().name());
        EXPECT_EQ(i, node(sf, i).Number());
        EXPECT_EQ(i, node(sf, i).transform().siblingIndex());
    }
    // An open spline has no neighbour beyond either end.
    EXPECT_EQ(nullptr, node(sf, 0).LeftNeighbor());
    EXPECT_EQ(&node(sf, 1), node(sf, 0).RightNeighbor());
    EXPECT_EQ(nullptr, node(sf, 2).RightNeighbor());
    EXPECT_FLOAT_EQ(node(sf, 0).DistanceToNext() + node(sf, 1).DistanceToNext(), node(sf, 2).DistanceFromStart());
}

// How far the node moves along x and whether the spline must then ask for a rebuild.
struct MoveCase {
    float distance;
    bool invalidates;
};
class RefreshAfterMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(RefreshAfterMove, InvalidatesTheMeshOnlyForRealMoves) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(specOf(kBent)));
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    SplineNode& n = node(sf, 1);
    // Settles the node at its present position first, so that the flag checked below can only come
    // from the move.
    n.RefreshNode();
    ASSERT_FALSE(sf.NeedsRebuild());
    // Near x = 10 neighbouring floats are about 1e-6 apart, so even the smallest move, 5e-6,
    // really changes the position. The limit for a real move lies between 5e-6 and 5e-5.
    n.transform().setPosition(n.transform().position() + Vector3{GetParam().distance, 0, 0});
    n.RefreshNode();
    EXPECT_EQ(GetParam().invalidates, sf.NeedsRebuild());
}
INSTANTIATE_TEST_SUITE_P(Distances, RefreshAfterMove,
                         ::testing::Values(MoveCase{5e-6f, false}, MoveCase{5e-5f, true}, MoveCase{2.0f, true}));

TEST(SplineNodeTest, NodesRefreshThemselvesOnlyWhileEditing) {
    for (bool playing : {false, true}) {
        kb::test::TestWorld w;
        w->setPlaying(playing);
        w.load(splinetest::sceneText(specOf(kBent)));
        w.step();
        SplineFormer& sf = w.component<SplineFormer>("Road");
        // Taken after the first step, as the length of the spline already built.
        const float length = sf.SplineLength();
        // Takes the last node from z = 10 to z = 30, which makes the path about 20 longer, well
        // over the 10 asked for below. While playing, the length must stay as it was.
        node(sf, 2).transform().setPosition({10, 0, 30});
        w.step(2);  // the node notices in one frame, the spline rebuilds in the next
        if (playing)
            EXPECT_FLOAT_EQ(length, sf.SplineLength());
        else
            EXPECT_GT(sf.SplineLength(), length + 10.0f);
    }
}

TEST(SplineNodeTest, SplitInsertsANodeAndMovesBothAlongTheirTangents) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(specOf({{{0, 0, 0}}, {{10, 0, 0}}, {{20, 0, 0}}, {{30, 0, 0}}})));
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    // The split distance follows the node size: two sizes are 1.5, so from x = 20 the nodes go to
    // 18.5 and 21.5.
    sf.VisualOptions->NodeSize = 0.75f;
    SplineNode& old = node(sf, 2);
    old.Split();
    ASSERT_EQ(5u, sf.Nodes.size());
    // The new node takes index 2, and the one that was split keeps its identity and moves up to
    // index 3.
    EXPECT_EQ(&old, sf.Nodes[3].get());
    expectNear({18.5f, 0, 0}, node(sf, 2).transform().position());  // two node sizes towards the left tangent
    expectNear({21.5f, 0, 0}, old.transform().position());          // and towards the right one
}

TEST(SplineNodeTest, ANodeUnderAnotherSplineMovesToThatSplineBeforeItsFirstFrame) {
    SplineSpec s = specOf(kBent);
    // A second spline, Other, with a node object "stray" that still names Road as its spline.
    s.extraObjects =
        ",\n{\"id\": \"other\", \"name\": \"Other\", \"position\": [50, 0, 0], \"components\": [{\"type\": "
        "\"SplineFormer\", "
        "\"Nodes\": [{\"ref\": \"o0\", \"component\": \"SplineNode\"}, {\"ref\": \"o1\", \"component\": "
        "\"SplineNode\"}]}]},"
        "\n{\"id\": \"o0\", \"parent\": \"other\", \"components\": [{\"type\": \"SplineNode\", \"SplineFormer\": "
        "{\"ref\": \"other\", \"component\": \"SplineFormer\"}}]},"
        "\n{\"id\": \"o1\", \"parent\": \"other\", \"position\": [0, 0, 9], \"components\": [{\"type\": "
        "\"SplineNode\", "
        "\"SplineFormer\": {\"ref\": \"other\", \"component\": \"SplineFormer\"}}]},"
        "\n{\"id\": \"stray\", \"name\": \"stray\", \"parent\": \"other\", \"position\": [0, 0, 20], \"components\": "
        "[{\"type\": \"SplineNode\", \"SplineFormer\": {\"ref\": \"spline\", \"component\": \"SplineFormer\"}}]}";
    // Road lists the stray node as its last node.
    const std::string text = splinetest::sceneText(s);
    // The closing bracket is part of the text, so it matches the end of Road's node list and not a
    // mention of n2 elsewhere.
    const std::string list = "{\"ref\": \"n2\", \"component\": \"SplineNode\"}]";
    std::string scene = text;
    // If the list text is not found, replace() throws std::out_of_range, so a change in how the
    // scene is written cannot pass unnoticed.
    scene.replace(
        scene.find(list), list.size(),
        "{\"ref\": \"n2\", \"component\": \"SplineNode\"}, {\"ref\": \"stray\", \"component\": \"SplineNode\"}]");
    kb::test::TestWorld w;
    w.load(scene);
    SplineFormer& road = w.component<SplineFormer>("Road");
    SplineFormer& other = w.component<SplineFormer>("Other");
    // Loading alone moves nothing: Road still holds the stray node until the first step.
    ASSERT_EQ(4u, road.Nodes.size());
    // Keeps hold of the node itself, as its place in Road's list is gone after the step.
    kb::Handle<SplineNode> stray = road.Nodes[3];
    w.step();
    EXPECT_EQ(3u, road.Nodes.size());
    ASSERT_EQ(3u, other.Nodes.size());
    EXPECT_EQ(stray.get(), other.Nodes.back().get());
    // List, back reference and name must all change together; a node listed by one spline but
    // naming another would be inconsistent.
    EXPECT_EQ(&other, stray->SplineFormer.get());
    EXPECT_EQ("node2", stray->gameObject().name());  // its index in its new list
}

TEST(SplineNodeTest, AnOrphanedNodeDestroysItsObject) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(specOf(kBent)));
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    kb::Handle<SplineNode> n = sf.Nodes[1];
    // The handles turn false once their targets are destroyed, which lets the test ask about them
    // afterwards without touching freed objects.
    kb::Handle<kb::GameObject> object(&n->gameObject());
    sf.Nodes.erase(sf.Nodes.begin() + 1);  // out of the list, behind the spline's back
    // The node finds that its spline no longer lists it and destroys its object within this call;
    // no step is needed before the checks.
    n->RefreshNode();
    EXPECT_FALSE(n);
    EXPECT_FALSE(object);
    // It had dropped its spline, so its destruction does not touch the list.
    EXPECT_EQ(2u, sf.Nodes.size());
}

TEST(SplineNodeTest, DestroyingANodeRemovesItFromItsSpline) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(specOf({{{0, 0, 0}}, {{10, 0, 0}}, {{20, 0, 0}}, {{30, 0, 0}}})));
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    // Unlike the orphan above, this node is still listed, so its destruction must take it off the
    // list and ask for a rebuild.
    w->destroyImmediate(node(sf, 1).gameObject());
    EXPECT_EQ(3u, sf.Nodes.size());
    EXPECT_TRUE(sf.NeedsRebuild());
    w.step();
    // The former node 2 has moved up to index 1, and the rebuild renames it to match.
    EXPECT_EQ("node1", node(sf, 1).gameObject().name());
}

}  // namespace

namespace {

// A node with its own tangents: Free takes both as they are, Aligned turns the left opposite the right keeping
// its length; at an end of an open spline only the side facing the neighbour is the node's own.
TEST(SplineNodeTest, OwnTangentsGoWhereTheNodeSays) {
    using Mode = SplineNode::SplineTangentGuidesMode;
    // One node with tangents of its own. All four vectors are offsets from the node, unlike the
    // points in TangentCase.
    struct Case {
        const char* name;
        int node;
        Mode mode;
        Vector3 left, right;          // the node's own offsets
        Vector3 wantLeft, wantRight;  // offsets of the tangent points from the node
    };
    // In "aligned inner" the right offset (3, 0, 4) has length 5 and direction (0.6, 0, 0.8); the
    // left keeps its length 2 and turns to (-1.2, 0, -1.6). With a zero right there is no
    // direction to oppose, so the left stays as given. At the ends, the side without a neighbour
    // falls on the node, whatever offset it was given.
    const Case cases[] = {
        {"free inner", 1, Mode::Free, {0, 3, 1}, {3, 0, 4}, {0, 3, 1}, {3, 0, 4}},
        {"aligned inner", 1, Mode::Aligned, {0, 0, -2}, {3, 0, 4}, Vector3(-0.6f, 0, -0.8f) * 2.0f, {3, 0, 4}},
        {"aligned without a right", 1, Mode::Aligned, {0, 0, -2}, {0, 0, 0}, {0, 0, -2}, {0, 0, 0}},
        {"free first", 0, Mode::Free, {1, 1, 1}, {2, 0, 1}, {0, 0, 0}, {2, 0, 1}},
        {"free last", 2, Mode::Free, {-1, 0, -3}, {5, 5, 5}, {-1, 0, -3}, {0, 0, 0}},
    };
    // Each case loads a fresh world, so tangents set for one cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kb::test::TestWorld w;
        w.load(splinetest::sceneText(specOf(kBent)));
        SplineFormer& sf = w.component<SplineFormer>("Road");
        SplineNode& n = node(sf, c.node);
        n.TangentGuidesMode = c.mode;
        n.LeftTangent = c.left;
        n.RightTangent = c.right;
        sf.RecalculateValues();
        sf.RecalculateValues();
        // LeftP() and RightP() are in the spline's space, so the offsets are added to the node's
        // local position.
        expectNear(n.LocalPosition() + c.wantLeft, n.LeftP());
        expectNear(n.LocalPosition() + c.wantRight, n.RightP());
    }
}

}  // namespace
