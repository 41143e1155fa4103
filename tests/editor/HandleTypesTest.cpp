// Handle types in the editor: a node turned Aligned or Free keeps its shape until a handle is dragged, then its
// tangent points go anywhere (Aligned: the other side turns opposite); back to Manual it keeps its lengths; the
// types and tangents survive a save and undo.
#include "tests/editor/EditorFixture.h"

namespace {

using namespace editortest;
using kb::editor::HandleKind;
using Mode = SplineNode::SplineTangentGuidesMode;

class HandleTypesTest : public EditorTest {
public:
    void SetUp() override {
        EditorTest::SetUp();
        settle();
    }
    bool setType(Mode m) { return kb::editor::setSelectedHandleType(editor->session(), m); }
    bool dragTo(HandleKind k, const Vector3& p, bool mirrored = false) {
        const bool ok = kb::editor::dragSelectedHandle(editor->session(), k, p, mirrored);
        settle();
        return ok;
    }
};

void expectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
    EXPECT_LT(Vector3::distance(a, b), tolerance)
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST_F(HandleTypesTest, AlignedAndFreeHandlesTakeAnyDirection) {
    kb::editor::EditSession& session = editor->session();
    const std::string before = session.document();
    select(&node(1));
    const auto start = handles();
    ASSERT_TRUE(start && start->leftFree && start->rightFree);
    // Aligned keeps the shape it had.
    ASSERT_TRUE(setType(Mode::Aligned));
    settle();
    EXPECT_FALSE(setType(Mode::Aligned)) << "already aligned";
    expectNear(handles()->left, start->left);
    expectNear(handles()->right, start->right);
    // The right handle goes off the neighbours' line; the left turns opposite with its length.
    const Vector3 at = start->node;
    const float leftLength = Vector3::distance(start->left, at);
    const Vector3 target = at + Vector3(6, 2, 3);
    ASSERT_TRUE(dragTo(HandleKind::Right, target));
    expectNear(handles()->right, target);
    expectNear(handles()->left, at - Vector3(6, 2, 3).normalized() * leftLength);
    // Free: one side moves alone.
    ASSERT_TRUE(setType(Mode::Free));
    settle();
    const Vector3 right = handles()->right;
    ASSERT_TRUE(dragTo(HandleKind::Left, at + Vector3(-4, 0, -3)));
    expectNear(handles()->left, at + Vector3(-4, 0, -3));
    expectNear(handles()->right, right);
    // Back to Manual: on the neighbours' line again, the lengths measured along it.
    ASSERT_TRUE(setType(Mode::Manual));
    settle();
    EXPECT_GT(node(1).LeftPCoefficient, 0.0f);
    EXPECT_GT(node(1).RightPCoefficient, 0.0f);
    const Vector3 axis = handles()->axis;
    EXPECT_NEAR(std::fabs(Vector3::dot((handles()->right - at).normalized(), axis)), 1.0f, 1e-4f);
    // The end node of an open spline: only its side facing the road is free.
    select(&node(0));
    ASSERT_TRUE(setType(Mode::Free));
    settle();
    EXPECT_TRUE(handles()->rightFree);
    EXPECT_FALSE(handles()->leftFree);
    EXPECT_FALSE(dragTo(HandleKind::Left, node(0).transform().position() + Vector3(1, 0, 0)));
    ASSERT_TRUE(dragTo(HandleKind::Right, node(0).transform().position() + Vector3(3, 0, 2)));
    expectNear(handles()->right, node(0).transform().position() + Vector3(3, 0, 2));
    // Undone to the start it is the file's scene to the byte; redone, saved and opened again, the tangents are
    // where they were.
    const Vector3 savedRight = handles()->right;
    while (session.history().canUndo()) ASSERT_TRUE(session.undo());
    settle();
    EXPECT_EQ(session.document(), before);
    while (session.history().canRedo()) ASSERT_TRUE(session.redo());
    settle();
    ASSERT_TRUE(session.save());
    open();
    settle();
    select(&node(0));
    EXPECT_EQ(node(0).TangentGuidesMode, Mode::Free);
    expectNear(handles()->right, savedRight);
}

}  // namespace
