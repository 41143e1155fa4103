// The editor's undo history over every kind of change, the handles, snapping, new and closed splines, the view
// and the test drive, on the fixture's road without a window.
#include <functional>

#include "editor/NodeFields.h"
#include "editor/SplineCommands.h"
#include "platform/Collider.h"
#include "tests/editor/EditorFixture.h"

namespace {

using namespace editortest;
using kb::editor::HandleKind;

class EditorHistoryTest : public EditorTest {
public:
    size_t steps() const { return editor->session().history().size(); }
};

struct Change {
    const char* name;
    std::function<bool(EditorHistoryTest&)> run;
};

// Every kind of change: done, undone and redone, the scene document comes back to the bit each time.
TEST_F(EditorHistoryTest, EveryChangeUndoesAndRedoesToTheSameDocument) {
    const Change changes[] = {
        {"move a node",
         [](EditorHistoryTest& t) {
             kb::editor::moveNode(t.editor->session(), t.node(1), {3, 1, 22});
             return true;
         }},
        {"add a node",
         [](EditorHistoryTest& t) {
             t.select(&t.node(1));
             return kb::editor::addNode(t.editor->session()) != nullptr;
         }},
        {"remove a node",
         [](EditorHistoryTest& t) {
             t.select(&t.node(2));
             return kb::editor::removeSelected(t.editor->session());
         }},
        {"edit a field",
         [](EditorHistoryTest& t) {
             return kb::editor::editField(t.editor->session(), t.road(), "Coefficient", {}, 0.4);
         }},
        {"drag a tangent",
         [](EditorHistoryTest& t) {
             t.select(&t.node(1));
             return kb::editor::dragSelectedHandle(t.editor->session(), HandleKind::Right, {0, 0, 30}, false);
         }},
        {"roll a node",
         [](EditorHistoryTest& t) {
             t.select(&t.node(2));
             const Vector3 p = t.node(2).transform().position();
             return kb::editor::dragSelectedHandle(t.editor->session(), HandleKind::Roll, p + Vector3(3, 3, 0), false);
         }},
        {"split a segment",
         [](EditorHistoryTest& t) {
             const auto curve = kb::editor::curvePoints(t.road(), 8);
             return kb::editor::splitSegmentAt(t.editor->session(), t.camera(), t.screenOf(curve.at(12).position));
         }},
        {"close the spline",
         [](EditorHistoryTest& t) {
             t.select(&t.node(0));
             return kb::editor::setSelectedLoop(t.editor->session(), true);
         }},
        {"make a new spline",
         [](EditorHistoryTest& t) {
             if (!t.editor->startNewSpline(t.road())) return false;
             const bool placed =
                 t.editor->placeAt({40, 0, 0}) && t.editor->placeAt({40, 0, 30}) && t.editor->placeAt({60, 0, 50});
             t.editor->stopPlacing();
             return placed;
         }},
        {"delete the spline",
         [](EditorHistoryTest& t) {
             t.select(&t.node(0));
             return kb::editor::deleteSelectedSpline(t.editor->session());
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        open();
        settle();
        const std::string before = editor->session().document();
        const size_t stepsBefore = steps();
        ASSERT_TRUE(change.run(*this)) << editor->session().status();
        settle();
        const std::string after = editor->session().document();
        EXPECT_NE(after, before);
        EXPECT_TRUE(editor->session().modified());
        EXPECT_GT(steps(), stepsBefore);
        while (editor->session().history().cursor() > 0) ASSERT_TRUE(editor->session().undo());
        settle();
        EXPECT_EQ(editor->session().document(), before);
        EXPECT_FALSE(editor->session().modified());
        while (editor->session().history().cursor() + 1 < steps()) ASSERT_TRUE(editor->session().redo());
        settle();
        EXPECT_EQ(editor->session().document(), after);
    }
}

TEST_F(EditorHistoryTest, ADragIsOneStepAndTheKeysUndoAndRedoIt) {
    settle();
    const std::string before = editor->session().document();
    const Vector3 start = node(1).transform().position();
    drag(screenOf(start), screenOf(start) + Vector2(60, 30), false, 8);
    settle();
    ASSERT_EQ(steps(), 2u);
    const std::string after = editor->session().document();
    ASSERT_NE(after, before);
    kb::Input& in = world->input();
    auto chord = [&](std::initializer_list<kb::Key> keys) {
        for (kb::Key k : keys) in.pressKey(k);
        world->step();
        for (kb::Key k : keys) in.releaseKey(k);
        settle();
    };
    chord({kb::Key::LeftControl, kb::Key::Z});
    EXPECT_EQ(editor->session().document(), before);
    EXPECT_FLOAT_EQ(Vector3::distance(node(1).transform().position(), start), 0.0f);
    chord({kb::Key::LeftControl, kb::Key::LeftShift, kb::Key::Z});
    EXPECT_EQ(editor->session().document(), after);
    chord({kb::Key::LeftControl, kb::Key::Z});
    chord({kb::Key::LeftControl, kb::Key::Y});
    EXPECT_EQ(editor->session().document(), after);
    // The selection survives: it is found again by its object's path.
    ASSERT_NE(selected(), nullptr);
    EXPECT_EQ(selected()->gameObject().name(), "node1");
}

// Ctrl+click splits where the pointer is within 12 px of the curve as drawn, between its samples too: close up,
// where the samples lie far apart on screen, five clicks beside the curve are five splits; one further off none.
TEST_F(EditorHistoryTest, SplitPicksTheCurveItself) {
    for (const int k : {3, 9, 16, 22, 28}) {
        SCOPED_TRACE(k);
        open();
        settle();
        // Halfway between two of the 32 samples per segment, 9 px to the side of the curve's image, looked at
        // from close by.
        const float t = (static_cast<float>(k) + 0.5f) / 32.0f;
        editor->view().orbit().pivot = kb::editor::curvePointAt(road(), 1, t);
        editor->view().orbit().distance = 5.0f;
        settle();
        const Vector2 at = screenOf(kb::editor::curvePointAt(road(), 1, t));
        const Vector2 before = screenOf(kb::editor::curvePointAt(road(), 1, t - 0.5f / 32.0f));
        const Vector2 after = screenOf(kb::editor::curvePointAt(road(), 1, t + 0.5f / 32.0f));
        ASSERT_GT(Vector2::distance(before, after), 20.0f) << "the samples are not far apart on screen here";
        const Vector2 along = (after - before) * (1.0f / Vector2::distance(before, after)), side(-along.y, along.x);
        EXPECT_FALSE(kb::editor::splitSegmentAt(editor->session(), camera(), at + side * 30.0f));
        ASSERT_TRUE(kb::editor::splitSegmentAt(editor->session(), camera(), at + side * 9.0f))
            << editor->session().status();
        EXPECT_EQ(road().Nodes.size(), 5u);
        EXPECT_EQ(selected(), road().Nodes[2].get()) << "the new node is the segment's middle one";
        EXPECT_LT(Vector2::distance(screenOf(selected()->transform().position()), at), 10.0f);
    }
}

// Redone, a step selects what it left selected: the node a split made, not what undo left.
TEST_F(EditorHistoryTest, RedoingASplitSelectsTheSplitNode) {
    settle();
    const auto curve = kb::editor::curvePoints(road(), 8);
    ASSERT_TRUE(kb::editor::splitSegmentAt(editor->session(), camera(), screenOf(curve.at(12).position)));
    settle();
    ASSERT_NE(selected(), nullptr);
    const std::string split = selected()->gameObject().name();
    const Vector3 at = selected()->transform().position();
    ASSERT_TRUE(editor->session().undo());
    select(&node(0));
    ASSERT_TRUE(editor->session().redo());
    settle();
    ASSERT_NE(selected(), nullptr);
    EXPECT_EQ(selected()->gameObject().name(), split);
    EXPECT_EQ(selected()->transform().position(), at);
}

// An automatic node shows the coefficients that shape it: its spline's, not the ones it keeps for manual mode.
TEST_F(EditorHistoryTest, AnAutoNodeShowsTheSplinesCoefficient) {
    settle();
    ASSERT_EQ(node(2).TangentGuidesMode, SplineNode::SplineTangentGuidesMode::Auto);
    int shown = 0;
    for (const kb::editor::InspectedField& f : kb::editor::nodeFields(*world, node(2)))
        if (f.name.rfind("LeftPCoefficient", 0) == 0 || f.name.rfind("RightPCoefficient", 0) == 0) {
            ++shown;
            EXPECT_DOUBLE_EQ(f.value.asNumber(), road().Coefficient) << f.name;
            EXPECT_FALSE(f.editable) << f.name;
        }
    EXPECT_EQ(shown, 2);
    // Manual, its own values show and edit.
    select(&node(2));
    ASSERT_TRUE(kb::editor::dragSelectedHandle(editor->session(), HandleKind::Right, {10, 0, 48}, false));
    for (const kb::editor::InspectedField& f : kb::editor::nodeFields(*world, node(2)))
        if (f.name == "LeftPCoefficient") {
            EXPECT_TRUE(f.editable);
            EXPECT_FLOAT_EQ(static_cast<float>(f.value.asNumber()), node(2).LeftPCoefficient);
        }
}

TEST_F(EditorHistoryTest, SavingMarksTheCleanPoint) {
    settle();
    kb::editor::moveNode(editor->session(), node(2), {12, 0, 41});
    settle();
    ASSERT_TRUE(editor->session().modified());
    ASSERT_TRUE(editor->session().save());
    EXPECT_FALSE(editor->session().modified());
    editor->session().undo();
    EXPECT_TRUE(editor->session().modified()) << "the file holds the moved node";
    editor->session().redo();
    EXPECT_FALSE(editor->session().modified());
    // The saved file is the document at the clean point.
    open();
    settle();
    EXPECT_FLOAT_EQ(node(2).transform().position().x, 12.0f);
}

TEST_F(EditorHistoryTest, TangentHandlesFollowTheNodesModes) {
    settle();
    select(&node(1));
    auto h = handles();
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->leftFree && h->rightFree);
    EXPECT_FALSE(h->manual);
    const Vector3 leftBefore = h->left;
    // Dragging an automatic handle makes the node manual with the shape it had; the handle stays on its line.
    const Vector3 along = (h->right - h->node).normalized();
    ASSERT_TRUE(kb::editor::dragSelectedHandle(editor->session(), HandleKind::Right,
                                               h->node + along * 9.0f + Vector3(0, 4, 0), false));
    settle();
    EXPECT_EQ(node(1).TangentGuidesMode, SplineNode::SplineTangentGuidesMode::Manual);
    EXPECT_FLOAT_EQ(node(1).LeftPCoefficient, road().Coefficient);
    h = handles();
    EXPECT_NEAR(Vector3::distance(h->right, h->node), 9.0f, 1e-3f);
    EXPECT_LT(Vector3::distance(h->left, leftBefore), 1e-4f);
    // Mirrored: both sides as long.
    ASSERT_TRUE(kb::editor::dragSelectedHandle(editor->session(), HandleKind::Left, h->node - along * 5.0f, true));
    settle();
    h = handles();
    EXPECT_NEAR(Vector3::distance(h->left, h->node), 5.0f, 1e-3f);
    EXPECT_NEAR(Vector3::distance(h->right, h->node), 5.0f, 1e-3f);
    // Dragged behind the node, a handle collapses onto it rather than turning round.
    ASSERT_TRUE(kb::editor::dragSelectedHandle(editor->session(), HandleKind::Right, h->node - along * 5.0f, false));
    settle();
    EXPECT_FLOAT_EQ(node(1).RightPCoefficient, 0.0f);
    // The ends of an open spline follow EndTangentsMode: nothing to drag there.
    select(&node(0));
    h = handles();
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->leftFree || h->rightFree);
    EXPECT_FALSE(kb::editor::dragSelectedHandle(editor->session(), HandleKind::Right, {0, 0, 5}, false));
    // The roll handle turns the node about the curve.
    select(&node(2));
    h = handles();
    const Vector3 side = Vector3::cross(h->axis, Vector3::up()).normalized();
    ASSERT_TRUE(kb::editor::dragSelectedHandle(editor->session(), HandleKind::Roll, h->node + side * 3.0f, false));
    EXPECT_NEAR(std::fabs(node(2).AdditionalLoftAngle), 90.0f, 0.5f);
}

// The width ring sits across the road at the node's width scale; dragged, it scales the road there (within
// the node's limits), and undo takes it back to the file's scene.
TEST_F(EditorHistoryTest, TheWidthHandleScalesTheRoadAtTheNode) {
    settle();
    const std::string before = editor->session().document();
    select(&node(1));
    auto h = handles();
    ASSERT_TRUE(h);
    EXPECT_FLOAT_EQ(h->widthScale, 1.0f);
    const Vector3 across = h->width - h->node;
    EXPECT_NEAR(across.magnitude(), h->size * kb::editor::kWidthHandleReach, 1e-4f);
    EXPECT_NEAR(Vector3::dot(across, h->axis), 0.0f, 1e-4f) << "square to the curve";
    const std::uint64_t mesh = road().FirstGroup().ResultMesh->version();
    ASSERT_TRUE(kb::editor::dragSelectedHandle(editor->session(), HandleKind::Width, h->node + across * 2.0f, false));
    settle();
    EXPECT_FLOAT_EQ(node(1).LoftWidthScale, 2.0f);
    EXPECT_NE(road().FirstGroup().ResultMesh->version(), mesh);
    h = handles();
    EXPECT_NEAR(Vector3::distance(h->width, h->node), 2.0f * across.magnitude(), 1e-3f);
    // Dragged across the node to the other side: the narrowest width, not a mirrored road.
    ASSERT_TRUE(kb::editor::dragSelectedHandle(editor->session(), HandleKind::Width, h->node - across, false));
    EXPECT_FLOAT_EQ(node(1).LoftWidthScale, SplineNode::kMinLoftWidthScale);
    settle();
    while (editor->session().history().cursor() > 0) ASSERT_TRUE(editor->session().undo());
    settle();
    EXPECT_FLOAT_EQ(node(1).LoftWidthScale, 1.0f);
    EXPECT_EQ(editor->session().document(), before);
}

TEST_F(EditorHistoryTest, SnapsToTheGridAlongAnAxisAndOntoTheSurfaceBelow) {
    settle();
    editor->snap().grid = true;
    editor->snap().step = 2.0f;
    EXPECT_EQ(kb::editor::snapped(*world, editor->snap(), {3.1f, 1.3f, -4.9f}, nullptr), Vector3(4, 1.3f, -4));
    editor->snap().grid = false;
    // A ground box under the road; the road's own collider is left out for its nodes.
    kb::GameObject& ground = world->createObject("Ground");
    ground.transform().setPosition({0, -3, 0});
    ground.addComponent<kb::BoxCollider>().setSize(Vector3(200, 2, 200));
    editor->snap().surface = true;
    const Vector3 onGround = kb::editor::snapped(*world, editor->snap(), {5, 10, 5}, &node(1));
    EXPECT_NEAR(onGround.y, -2.0f, 1e-3f);
    editor->snap().surface = false;

    // X during a drag locks it to the x axis through where the node was.
    const Vector3 start = node(2).transform().position();
    kb::Input& in = world->input();
    in.movePointer(screenOf(start));
    in.pressMouse(0);
    world->step();
    in.pressKey(kb::Key::X);
    world->step();
    in.releaseKey(kb::Key::X);
    EXPECT_EQ(editor->nodeTool().axisLock(), kb::editor::AxisLock::X);
    in.movePointer(screenOf(start) + Vector2(50, 40));
    world->step();
    in.releaseMouse(0);
    world->step();
    const Vector3 moved = node(2).transform().position();
    EXPECT_GT(std::fabs(moved.x - start.x), 0.5f);
    EXPECT_FLOAT_EQ(moved.y, start.y);
    EXPECT_FLOAT_EQ(moved.z, start.z);
}

TEST_F(EditorHistoryTest, ANewSplineCopiesTheLoftingSetUpAndTakesItsNodesFromClicks) {
    settle();
    ASSERT_TRUE(editor->startNewSpline(road()));
    for (const Vector3& p : {Vector3(50, 0, 0), Vector3(50, 0, 25), Vector3(70, 0, 40), Vector3(90, 0, 40)})
        ASSERT_TRUE(editor->placeAt(p)) << editor->session().status();
    editor->stopPlacing();
    settle();
    kb::GameObject* copy = world->findObject("Road 2");
    ASSERT_NE(copy, nullptr);
    SplineFormer& s = *copy->getComponent<SplineFormer>();
    ASSERT_EQ(s.Nodes.size(), 4u);
    EXPECT_EQ(s.Nodes[0]->transform().position(), Vector3(50, 0, 0));
    EXPECT_EQ(s.Nodes[3]->transform().position(), Vector3(90, 0, 40));
    EXPECT_EQ(s.SegmentsNumber, road().SegmentsNumber);
    // Its lofting group hands the road to its own filter and collider.
    EXPECT_EQ(&s.FirstGroup().MeshFilter->gameObject(), copy);
    ASSERT_TRUE(s.FirstGroup().ResultMesh);
    EXPECT_GT(s.FirstGroup().ResultMesh->triangleCount(), 0);
    EXPECT_EQ(road().Nodes.size(), 4u) << "the template spline keeps its nodes";
    // Close it, then delete it: one step each.
    select(s.Nodes[1].get());
    const size_t before = steps();
    ASSERT_TRUE(kb::editor::setSelectedLoop(editor->session(), true));
    settle();
    EXPECT_TRUE(world->findObject("Road 2")->getComponent<SplineFormer>()->Loop);
    select(world->findObject("Road 2")->getComponent<SplineFormer>()->Nodes[0].get());
    ASSERT_TRUE(kb::editor::deleteSelectedSpline(editor->session()));
    settle();
    EXPECT_EQ(world->findObject("Road 2"), nullptr);
    EXPECT_EQ(steps(), before + 2);
}

// A road whose lofting group draws into a child object, as the shipped levels' roads do: a new spline like it
// gets mesh objects of its own, and the template keeps drawing into its own.
// With no road to copy: the new-track template's plain road, each of its groups drawing into an object of its own.
TEST_F(EditorHistoryTest, ANewSplineFromNothingIsAPlainRoadOfItsOwn) {
    settle();
    const std::string before = editor->session().document();
    ASSERT_TRUE(editor->startPlainSpline());
    for (const Vector3& p : {Vector3(50, 0, 0), Vector3(50, 0, 25), Vector3(70, 0, 40)})
        ASSERT_TRUE(editor->placeAt(p)) << editor->session().status();
    editor->stopPlacing();
    settle();
    kb::GameObject* made = world->findObject("Road 2");
    ASSERT_NE(made, nullptr);
    SplineFormer& s = *made->getComponent<SplineFormer>();
    EXPECT_EQ(s.Nodes.size(), 3u);
    ASSERT_TRUE(s.LoftingGroups);
    ASSERT_GE(s.LoftingGroups->size(), 3u) << "surface, kerbs and barriers";
    for (const auto& g : *s.LoftingGroups) {
        ASSERT_TRUE(g && g->MeshFilter);
        EXPECT_EQ(g->MeshFilter->gameObject().transform().parent(), &made->transform());
        ASSERT_NE(g->ResultMesh, nullptr);
        EXPECT_GT(g->ResultMesh->triangleCount(), 0);
    }
    EXPECT_EQ(road().Nodes.size(), 4u) << "the scene's road as it was";
    while (editor->session().history().cursor() > 0) ASSERT_TRUE(editor->session().undo());
    settle();
    EXPECT_EQ(editor->session().document(), before);
}

TEST_F(EditorHistoryTest, ANewSplineGetsItsOwnMeshObjects) {
    std::string scene = kScene;
    const std::string filterOnRoad = R"("MeshFilter": {"ref": "Road", "component": "MeshFilter"})";
    scene.replace(scene.find(filterOnRoad), filterOnRoad.size(),
                  R"("MeshFilter": {"ref": "Road_Surface0", "component": "MeshFilter"})");
    const std::string firstNode = R"({"id": "n0")";
    scene.insert(scene.find(firstNode), R"({"id": "Road_Surface0", "name": "Surface0", "parent": "Road",
 "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]},
)");
    dir.write("scenes/track.json", scene);
    open();
    settle();
    const std::string before = editor->session().document();
    ASSERT_TRUE(editor->startNewSpline(road()));
    for (const Vector3& p : {Vector3(50, 0, 0), Vector3(50, 0, 25), Vector3(70, 0, 40)})
        ASSERT_TRUE(editor->placeAt(p));
    editor->stopPlacing();
    settle();
    kb::GameObject* copy = world->findObject("Road 2");
    ASSERT_NE(copy, nullptr);
    SplineFormer& s = *copy->getComponent<SplineFormer>();
    const kb::GameObject& drawnInto = s.FirstGroup().MeshFilter->gameObject();
    EXPECT_EQ(drawnInto.transform().parent(), &copy->transform()) << "the copy's own child";
    EXPECT_EQ(drawnInto.name(), "Surface0");
    EXPECT_EQ(drawnInto.id(), "Road_2_Surface0");
    EXPECT_EQ(s.FirstGroup().MeshFilter->sharedMesh(), s.FirstGroup().ResultMesh);
    // The template still draws its road into its own object.
    const kb::GameObject* surface = world->findObject("Surface0");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(&road().FirstGroup().MeshFilter->gameObject(), surface);
    EXPECT_EQ(road().FirstGroup().MeshFilter->sharedMesh(), road().FirstGroup().ResultMesh);
    ASSERT_NE(road().FirstGroup().ResultMesh, nullptr);
    EXPECT_GT(road().FirstGroup().ResultMesh->triangleCount(), 0);
    while (editor->session().history().cursor() > 0) ASSERT_TRUE(editor->session().undo());
    settle();
    EXPECT_EQ(editor->session().document(), before);
}

TEST_F(EditorHistoryTest, OpensOnTheWholeTrackFromAboveAndTogglesTheTopView) {
    settle();
    EXPECT_GE(editor->view().orbit().pitch, 45.0f);
    for (size_t i = 0; i < 4; ++i) {
        const Vector3 s = camera().worldToScreenPoint(node(i).transform().position());
        EXPECT_GT(s.z, 0.0f);
        EXPECT_TRUE(s.x > 0 && s.x < 1280 && s.y > 0 && s.y < 720) << "node " << i << " at " << s.x << ", " << s.y;
    }
    const kb::editor::OrbitView before = editor->view().orbit();
    editor->toggleTopView();
    EXPECT_NEAR(editor->view().orbit().pitch, 89.0f, 1e-3f);
    editor->toggleTopView();
    EXPECT_FLOAT_EQ(editor->view().orbit().pitch, before.pitch);
    EXPECT_FLOAT_EQ(editor->view().orbit().yaw, before.yaw);
    // Two fingers spreading zoom in.
    kb::Input& in = world->input();
    const float distance = editor->view().orbit().distance;
    in.touchBegan(1, {600, 360});
    in.touchBegan(2, {680, 360});
    world->step();
    in.touchMoved(1, {560, 360});
    in.touchMoved(2, {720, 360});
    world->step();
    in.touchEnded(1, {560, 360});
    in.touchEnded(2, {720, 360});
    world->step();
    EXPECT_NEAR(editor->view().orbit().distance, distance / 2.0f, distance * 0.01f);
}

TEST_F(EditorHistoryTest, ATestDriveLeavesTheDocumentTheViewAndTheSelectionAsTheyWere) {
    settle();
    select(&node(2));
    const std::string before = editor->session().document();
    const kb::editor::OrbitView view = editor->view().orbit();
    ASSERT_TRUE(editor->startTestDrive(false)) << editor->session().status();
    EXPECT_TRUE(world->isPlaying());
    EXPECT_TRUE(editor->testDriving());
    EXPECT_FALSE(editor->session().save()) << "no save while driving";
    world->run(20);
    // What play does to the scene stays in play.
    world->findObject("Road")->transform().setPosition({0, 50, 0});
    world->input().pressKey(kb::Key::Escape);
    world->step();
    world->input().releaseKey(kb::Key::Escape);
    settle();
    EXPECT_FALSE(world->isPlaying());
    EXPECT_FALSE(editor->testDriving());
    EXPECT_EQ(editor->session().document(), before);
    EXPECT_FALSE(editor->session().modified());
    EXPECT_EQ(editor->view().orbit().pivot, view.pivot);
    EXPECT_FLOAT_EQ(editor->view().orbit().distance, view.distance);
    ASSERT_NE(selected(), nullptr);
    EXPECT_EQ(selected()->gameObject().name(), "node2");
}

}  // namespace
