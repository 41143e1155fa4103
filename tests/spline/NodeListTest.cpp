// The spline's node list: adding, removing and moving nodes between splines.
#include <gtest/gtest.h>

#include "platform/GameObject.h"
#include "spline/SplineFormer.h"
#include "tests/spline/SplineFixtures.h"
#include "tests/support/TestWorld.h"

namespace {

using kb::Vector3;

// Three nodes in a row; the size checks below count from three: four after an add, two after a
// removal or a move.
splinetest::SplineSpec threeNodes() {
    splinetest::SplineSpec s;
    s.nodes = {{{0, 0, 0}}, {{10, 0, 0}}, {{20, 0, 0}}};
    return s;
}

// The new node takes the index of the given one and pushes it a place to the right: with `after`
// 1, nodes 0, 1, 2 become 0, new, 1, 2.
struct AddCase {
    const char* name;
    int after;       // index of `after`, -1 for none
    int expectedAt;  // index of the new node
};
class AddNodeImmediately : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddNodeImmediately, InsertsBeforeTheGivenNodeOrAppends) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(threeNodes()));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    // A copy of the handles from before the call, because the add changes sf.Nodes itself.
    const std::vector<kb::Handle<SplineNode>> before = sf.Nodes;
    SplineNode* after = GetParam().after >= 0 ? before[static_cast<size_t>(GetParam().after)].get() : nullptr;
    SplineNode* added = sf.AddNodeImmediately(after);
    // Fatal on mismatch, because the next line indexes the list with up to 3.
    ASSERT_EQ(4u, sf.Nodes.size());
    EXPECT_EQ(added, sf.Nodes[static_cast<size_t>(GetParam().expectedAt)].get());
    // With the new node left out, the old three must still stand in their old order: an insert may
    // shift nodes but not swap or replace them.
    std::vector<SplineNode*> others;
    for (const auto& h : sf.Nodes)
        if (h.get() != added) others.push_back(h.get());
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(before[i].get(), others[i]);
    EXPECT_EQ(&sf, added->SplineFormer.get());
    EXPECT_EQ(&sf.transform(), added->transform().parent());
    // Both ends must follow the list at once, with no frame in between; inserting at 0 changes the
    // first node and appending changes the last.
    EXPECT_EQ(sf.Nodes.front().get(), sf.StartNode());
    EXPECT_EQ(sf.Nodes.back().get(), sf.EndNode());
}
INSTANTIATE_TEST_SUITE_P(Places, AddNodeImmediately,
                         ::testing::Values(AddCase{"BeforeTheMiddle", 1, 1}, AddCase{"BeforeTheFirst", 0, 0},
                                           AddCase{"Append", -1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NodeListTest, AddingAfterANodeOfAnotherSplineFailsBeforeMakingAnything) {
    splinetest::SplineSpec s = threeNodes();
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(s));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    // A node that belongs to no list of this spline.
    SplineNode& stranger = w->createObject("stranger").addComponent<SplineNode>();
    // Counted after the stranger is made, so a further object can only come from the failing call.
    const size_t objects = w->objectCount();
    EXPECT_THROW(sf.AddNodeImmediately(&stranger), std::out_of_range);
    EXPECT_EQ(objects, w->objectCount());  // no orphaned node object
    EXPECT_EQ(3u, sf.Nodes.size());
}

TEST(NodeListTest, RemovingANodeThatIsNotListedStillAsksForARebuild) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(threeNodes()));
    // This frame does the rebuild that loading asks for. Without it the flag would already be up
    // and the check after the removal would prove nothing.
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    ASSERT_FALSE(sf.NeedsRebuild());
    SplineNode& stranger = w->createObject("stranger").addComponent<SplineNode>();
    sf.RemoveNodeImmediately(&stranger);
    EXPECT_EQ(3u, sf.Nodes.size());
    EXPECT_TRUE(sf.NeedsRebuild());
    // The node's object is left alone.
    SplineNode* second = sf.Nodes[1].get();
    // This node is listed, so it leaves the list. The flag is already up from the call before, so
    // this half checks only the list and the object.
    sf.RemoveNodeImmediately(second);
    EXPECT_EQ(2u, sf.Nodes.size());
    EXPECT_TRUE(second->isAlive());
}

TEST(NodeListTest, RemapMovesANodeToTheEndOfTheOtherSpline) {
    splinetest::SplineSpec s = threeNodes();
    // The other spline is declared without nodes, and the leading comma joins its object to those
    // before it.
    s.extraObjects =
        ",\n{\"id\": \"other\", \"name\": \"Other\", \"position\": [0, 0, 40], \"components\": "
        "[{\"type\": \"SplineFormer\"}]}";
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(s));
    w.step();
    SplineFormer& road = w.component<SplineFormer>("Road");
    SplineFormer& other = w.component<SplineFormer>("Other");
    ASSERT_EQ(2u, other.Nodes.size());  // the repair gave it two
    SplineNode* moved = road.Nodes[1].get();
    road.Remap(moved, &other);
    EXPECT_EQ(2u, road.Nodes.size());
    ASSERT_EQ(3u, other.Nodes.size());
    EXPECT_EQ(moved, other.Nodes.back().get());
    EXPECT_EQ(&other, moved->SplineFormer.get());
    // One spline lost a node and the other gained one, so both have to ask for a rebuild.
    EXPECT_TRUE(road.NeedsRebuild());
    EXPECT_TRUE(other.NeedsRebuild());
}

TEST(NodeListTest, TwoRequestsBeforeAFrameAddOneNode) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(threeNodes()));
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    // A call only notes the request: the list stays at three until the frame runs, and a second
    // call before then adds nothing to the first.
    sf.AddNewNode();
    sf.AddNewNode();
    EXPECT_EQ(3u, sf.Nodes.size());
    w.step();
    EXPECT_EQ(4u, sf.Nodes.size());
    // A further frame shows that the request was used up; if it were still pending, there would be
    // five nodes.
    w.step();
    EXPECT_EQ(4u, sf.Nodes.size());
}

}  // namespace
