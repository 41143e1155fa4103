// Selecting several things at once on the fixture's road: Shift+click, a box, a click on a road; a drag of one
// moves them all, Delete removes them all, each one step that undo takes back to the byte.
#include "editor/Clipboard.h"
#include "editor/SelectionCommands.h"
#include "editor/SplineCommands.h"
#include "tests/editor/EditorFixture.h"

namespace {

using namespace editortest;

class SelectionTest : public EditorTest {
public:
    void SetUp() override {
        EditorTest::SetUp();
        settle();
    }
    void click(Vector2 at, bool shift = false) {
        kb::Input& in = world->input();
        if (shift) in.pressKey(kb::Key::LeftShift);
        in.movePointer(at);
        in.pressMouse(0);
        world->step();
        in.releaseMouse(0);
        world->step();
        if (shift) in.releaseKey(kb::Key::LeftShift);
    }
    void press(kb::Key key) {
        world->input().pressKey(key);
        world->step();
        world->input().releaseKey(key);
        settle();
    }
    Vector2 at(size_t i) const { return screenOf(node(i).transform().position()); }
    std::vector<kb::GameObject*> selection() const { return editor->session().selection().objects(); }
    kb::GameObject* obj(size_t i) const { return &node(i).gameObject(); }
};

TEST_F(SelectionTest, ShiftClickAddsAndTakesOutABoxSelectsWhatItHolds) {
    click(at(1));
    click(at(3), true);
    EXPECT_EQ(selection(), (std::vector<kb::GameObject*>{obj(1), obj(3)}));
    EXPECT_EQ(selected(), &node(3)) << "the last one added is the primary one";
    click(at(1), true);
    EXPECT_EQ(selection(), (std::vector<kb::GameObject*>{obj(3)}));
    // A box around nodes 1 and 2 (and nothing else) selects them; with Shift it adds to what is selected.
    const Vector2 lo(std::min(at(1).x, at(2).x) - 6, std::min(at(1).y, at(2).y) - 6);
    const Vector2 hi(std::max(at(1).x, at(2).x) + 6, std::max(at(1).y, at(2).y) + 6);
    for (size_t i : {0u, 3u}) ASSERT_FALSE(kb::editor::boxBetween(lo, hi).contains(at(i))) << "node " << i;
    drag(lo, hi);
    std::vector<kb::GameObject*> picked = selection();
    std::sort(picked.begin(), picked.end());
    std::vector<kb::GameObject*> want{obj(1), obj(2)};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(picked, want);
    click(at(3), true);
    EXPECT_EQ(selection().size(), 3u);
    // A click on empty space clears it all.
    click({5, 5});
    EXPECT_TRUE(selection().empty());
}

// A click on a road away from its nodes selects the spline alone: closing, opening and splitting need no node.
TEST_F(SelectionTest, AClickOnTheRoadSelectsItsSplineForTheSplineCommands) {
    editor->view().scroll(2);
    world->step();
    click(screenOf(kb::editor::curvePointAt(road(), 1, 0.5f)));
    EXPECT_EQ(editor->session().selection().spline(), &road());
    EXPECT_EQ(selected(), nullptr);
    ASSERT_TRUE(kb::editor::setSelectedLoop(editor->session(), true)) << editor->session().status();
    settle();
    EXPECT_TRUE(road().Loop);
    click(screenOf(kb::editor::curvePointAt(road(), 0, 0.5f)));
    ASSERT_EQ(editor->session().selection().spline(), &road());
    ASSERT_TRUE(kb::editor::setSelectedLoop(editor->session(), false)) << editor->session().status();
    settle();
    EXPECT_FALSE(road().Loop);
    click(screenOf(kb::editor::curvePointAt(road(), 0, 0.5f)));
    const size_t before = road().Nodes.size();
    ASSERT_TRUE(
        kb::editor::splitSegmentAt(editor->session(), camera(), screenOf(kb::editor::curvePointAt(road(), 2, 0.4f))));
    settle();
    EXPECT_EQ(road().Nodes.size(), before + 1);
}

TEST_F(SelectionTest, ADragOfOneMovesThemAllInOneStep) {
    kb::editor::EditSession& session = editor->session();
    const std::string before = session.document();
    session.select(std::vector<kb::GameObject*>{obj(0), obj(2), obj(3)});
    const Vector3 p0 = node(0).transform().position(), p2 = node(2).transform().position(),
                  p3 = node(3).transform().position(), p1 = node(1).transform().position();
    const size_t steps = session.history().size();
    drag(at(2), at(2) + Vector2(40, 25), false, 6);
    settle();
    const Vector3 moved = node(2).transform().position() - p2;
    ASSERT_GT(moved.magnitude(), 1.0f);
    EXPECT_LT(Vector3::distance(node(0).transform().position(), p0 + moved), 1e-3f);
    EXPECT_LT(Vector3::distance(node(3).transform().position(), p3 + moved), 1e-3f);
    EXPECT_EQ(node(1).transform().position(), p1) << "not selected";
    EXPECT_EQ(selection().size(), 3u) << "the drag keeps the selection";
    EXPECT_EQ(session.history().size(), steps + 1);
    ASSERT_TRUE(session.undo());
    settle();
    EXPECT_EQ(session.document(), before);
}

TEST_F(SelectionTest, DeleteRemovesTheSelectionAndEachSplineKeepsWhatItNeeds) {
    kb::editor::EditSession& session = editor->session();
    const std::string before = session.document();
    session.select(std::vector<kb::GameObject*>{obj(0), obj(1), obj(2), obj(3)});
    press(kb::Key::Delete);
    EXPECT_EQ(road().Nodes.size(), 2u) << "an open spline keeps two nodes";
    EXPECT_NE(session.status().find("at least 2"), std::string::npos) << session.status();
    EXPECT_TRUE(selection().empty());
    ASSERT_TRUE(session.undo());
    settle();
    EXPECT_EQ(session.document(), before);
    // A selected spline goes whole; with nothing selected Delete says so and changes nothing.
    session.select(&road().gameObject());
    ASSERT_TRUE(kb::editor::deleteSelection(session));
    settle();
    EXPECT_EQ(world->findObject("Road"), nullptr);
    EXPECT_FALSE(kb::editor::deleteSelection(session));
}

// Copied nodes go after the selected node, in their spline's order, with their fields, centred where asked.
TEST_F(SelectionTest, CopiedNodesPasteAfterTheSelectedNodeWithTheirFields) {
    kb::editor::EditSession& session = editor->session();
    ASSERT_TRUE(kb::editor::editField(session, node(2), "LoftWidthScale", {}, 1.5));
    settle();
    const std::string before = session.document();
    const Vector3 p1 = node(1).transform().position(), p2 = node(2).transform().position();
    session.select(std::vector<kb::GameObject*>{obj(2), obj(1)});
    kb::editor::Clipboard clipboard;
    ASSERT_EQ(clipboard.copy(session), 2u);
    session.select(obj(3));
    const size_t steps = session.history().size();
    const Vector3 centre(50, 0, 80);
    ASSERT_TRUE(clipboard.paste(session, centre)) << session.status();
    settle();
    ASSERT_EQ(road().Nodes.size(), 6u);
    const Vector3 offset = centre - (p1 + p2) * 0.5f;
    EXPECT_LT(Vector3::distance(node(4).transform().position(), p1 + offset), 1e-3f);
    EXPECT_LT(Vector3::distance(node(5).transform().position(), p2 + offset), 1e-3f);
    EXPECT_EQ(node(5).LoftWidthScale, 1.5f);
    EXPECT_EQ(node(4).LoftWidthScale, 1.0f);
    EXPECT_EQ(selection(), (std::vector<kb::GameObject*>{obj(4), obj(5)}));
    EXPECT_EQ(session.history().size(), steps + 1);
    ASSERT_TRUE(session.undo());
    settle();
    EXPECT_EQ(session.document(), before);
    // Nothing selected to copy: the clipboard keeps what it had.
    session.select(nullptr);
    EXPECT_EQ(clipboard.copy(session), 0u);
    EXPECT_FALSE(clipboard.empty());
}

}  // namespace
