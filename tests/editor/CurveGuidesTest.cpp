// The editor's curve guides are the spline's curve as its latest rebuild left it: the points curvePoints gives
// once the spline has rebuilt, taken again only when its change notice comes, and placed with the spline's object.
#include "editor/CurveGuides.h"
#include "tests/editor/EditorFixture.h"

namespace {

using editortest::EditorTest;

void expectSame(const std::vector<kb::editor::CurvePoint>& got, const std::vector<kb::editor::CurvePoint>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].position, want[i].position) << i;
        EXPECT_EQ(got[i].segment, want[i].segment) << i;
        EXPECT_EQ(got[i].t, want[i].t) << i;
    }
}

TEST_F(EditorTest, CurveGuidesFollowTheCurvesNotice) {
    kb::editor::CurveGuides guides;
    const int per = kb::editor::CurveGuides::kPerSegment;
    expectSame(guides.of(road()), kb::editor::curvePoints(road(), per));
    const std::vector<kb::editor::CurvePoint> before = guides.of(road());

    // The node moves, the spline has not rebuilt yet: the guides stay with the curve as it was.
    node(1).transform().setPosition({6, 0, 20});
    node(1).RecalculateLocalPosition();
    expectSame(guides.of(road()), before);
    EXPECT_NE(kb::editor::curvePoints(road(), per)[per + 1].position, before[per + 1].position);

    // Its rebuild's notice: the new curve.
    road().InvalidateMesh();
    world->step();
    expectSame(guides.of(road()), kb::editor::curvePoints(road(), per));
    EXPECT_NE(guides.of(road())[per + 1].position, before[per + 1].position);

    // The spline's object moved with its nodes: the same curve, placed where the object now is.
    road().transform().setPosition({0, 5, 0});
    expectSame(guides.of(road()), kb::editor::curvePoints(road(), per));
}

}  // namespace
