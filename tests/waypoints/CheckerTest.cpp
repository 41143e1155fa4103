// The path intersection checker: its line, debug rays, guides, on-screen text and pointer following.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/ImmediateUi.h"
#include "platform/render/RenderService.h"
#include "tests/waypoints/SceneFixtures.h"
#include "waypoints/demos/PathIntersectionDataChecker.h"

using kb::GuideShape;
using kb::Vector3;
using namespace Curvewright::Demos::Scripts;

namespace {

struct CheckerScene {
    // The road is loaded and stepped before its waypoints are replaced, and the checker is added
    // after that. The checker's first frame is therefore the test's own step, with the given path
    // already in place.
    explicit CheckerScene(const std::vector<Vector3>& path) {
        w.load(pathtest::scene(pathtest::roadObjects({})));
        w.step();
        pathtest::setPath(*pathtest::spline(w).WaypointsModule, path, false);
        kb::GameObject& g = w->createObject("Checker");
        // Beside the middle of a segment: straight(6) has waypoints 10 units apart along x, so the
        // nearest path point is (35, 0, 0), two units away and halfway between x = 30 and x = 40.
        g.transform().setPosition({35, 0, 2});
        checker = &g.addComponent<PathIntersectionDataChecker>();
        checker->_splineFormer = &pathtest::spline(w);
        checker->_lineMaterial = kb::Material::create(kb::Color(0.2f, 0.4f, 0.6f, 1));
        w->setGuidesVisible(true);
    }
    const kb::RenderFrame& frame() { return w->service<kb::RenderService>()->lastFrame(); }
    // The shapes of the last frame of one kind and colour.
    std::vector<GuideShape> shapes(GuideShape::Kind kind, const kb::Color& c) {
        // Matches are copied in the order of the frame's list, so the result stays usable after
        // later steps and tests can index it.
        std::vector<GuideShape> out;
        for (const GuideShape& g : frame().guides)
            if (g.kind == kind && g.color == c) out.push_back(g);
        return out;
    }
    kb::test::TestWorld w;
    PathIntersectionDataChecker* checker = nullptr;
};

// The line works in the object's own space, so its ends are offsets: the first is zero and the
// second is (0, 0, -2), which from (35, 0, 2) reaches the path at (35, 0, 0).
TEST(Checker, LineJoinsTheObjectToItsNearestPathPoint) {
    CheckerScene s(pathtest::straight(6));
    s.w.step();
    const kb::LineRenderer* line = s.checker->gameObject().getComponent<kb::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line, &s.checker->Line());
    EXPECT_FALSE(line->useWorldSpace);
    EXPECT_EQ(line->startColor, kb::Color::red());
    EXPECT_EQ(line->endColor, kb::Color::red());
    EXPECT_EQ(line->startWidth, 0.1f);
    EXPECT_EQ(line->endWidth, 0.1f);
    ASSERT_NE(line->sharedMaterial(), nullptr);
    // The renderer holds a separate material that takes its colour from _lineMaterial, so identity
    // differs while colour agrees.
    EXPECT_NE(line->sharedMaterial(), s.checker->_lineMaterial);
    EXPECT_EQ(line->sharedMaterial()->color, s.checker->_lineMaterial->color);
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->getPosition(0), Vector3::zero());
    EXPECT_EQ(line->getPosition(1), Vector3(0, 0, -2));
    EXPECT_EQ(s.checker->ClosestPoint(), Vector3(35, 0, 0));
}

TEST(Checker, RaysAndGuidesMarkThePointAndItsSegment) {
    CheckerScene s(pathtest::straight(6));
    s.w.step();
    const auto red = s.shapes(GuideShape::Kind::Ray, kb::Color::red());
    // For a ray, "to" holds the offset from its start and not an end point. Red runs from the
    // object to the path; cyan runs from the segment's first waypoint, (30, 0, 0) plus (5, 0, 0),
    // to the same nearest point.
    ASSERT_EQ(red.size(), 1u);
    EXPECT_EQ(red[0].from, Vector3(35, 0, 2));
    EXPECT_EQ(red[0].to, Vector3(0, 0, -2));
    const auto cyanRays = s.shapes(GuideShape::Kind::Ray, kb::Color::cyan());
    ASSERT_EQ(cyanRays.size(), 1u);
    EXPECT_EQ(cyanRays[0].from, Vector3(30, 0, 0));
    EXPECT_EQ(cyanRays[0].to, Vector3(5, 0, 0));

    const auto cyanSpheres = s.shapes(GuideShape::Kind::Sphere, kb::Color::cyan());
    // One sphere for each end of the segment that holds the nearest point, start first.
    ASSERT_EQ(cyanSpheres.size(), 2u);
    EXPECT_EQ(cyanSpheres[0].from, Vector3(30, 0, 0));
    EXPECT_EQ(cyanSpheres[1].from, Vector3(40, 0, 0));
    // The marker on the nearest point is recognised by place and radius, whatever its colour, and
    // must be drawn exactly once.
    int atPoint = 0;
    for (const GuideShape& g : s.frame().guides)
        if (g.kind == GuideShape::Kind::Sphere && g.from == Vector3(35, 0, 0) && g.radius == 0.1f) ++atPoint;
    EXPECT_EQ(atPoint, 1);
}

// Without waypoints there is no segment to mark, so nothing cyan appears and the closest waypoint
// stays null, while the object's own red ray is still drawn.
TEST(Checker, EmptyPathDrawsNoRayFromAMissingWaypoint) {
    CheckerScene s({});
    s.w.step();
    s.w.step();
    EXPECT_TRUE(s.shapes(GuideShape::Kind::Ray, kb::Color::cyan()).empty());
    EXPECT_TRUE(s.shapes(GuideShape::Kind::Sphere, kb::Color::cyan()).empty());
    EXPECT_EQ(s.shapes(GuideShape::Kind::Ray, kb::Color::red()).size(), 1u);
    EXPECT_EQ(s.checker->_data.ClosestWaypoint, nullptr);
}

TEST(Checker, FollowsThePointerOverTheGroundAndLabelsItself) {
    CheckerScene s(pathtest::straight(6));
    kb::GameObject& cam = s.w->createObject("Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({20, 30, 0});
    cam.transform().setEulerAngles({90, 0, 0});  // looking straight down
    cam.addComponent<kb::Camera>();
    const kb::Vector2 screen = s.w->input().screenSize();
    // The pointer at mid-screen looks straight down from (20, 30, 0), so it meets the ground at
    // (20, 0, 0).
    s.w->input().movePointer(screen * 0.5f);
    s.w.step();
    const Vector3 p = s.checker->transform().position();
    EXPECT_NEAR(p.x, 20.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);

    s.w.step();  // the record now belongs to the new place
    const std::string text = s.checker->_data.ToString();
    // x = 20 is exactly waypoint 2, and the segment reported is the one that starts there, from 2
    // to 3. Only the first line of the text is compared here.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Waypoints:{2;3}");
    const auto& ui = s.frame().interface;
    ASSERT_EQ(ui.size(), 2u);
    EXPECT_EQ(ui[0].kind, kb::InterfaceDraw::Kind::Box);
    EXPECT_EQ(ui[0].text, "");
    EXPECT_EQ(ui[1].kind, kb::InterfaceDraw::Kind::Label);
    EXPECT_EQ(ui[1].text, text);
    // The box is drawn before the label with the same rectangle, which is sized to the text and
    // starts at the object's screen position.
    EXPECT_EQ(ui[0].rect, ui[1].rect);
    const kb::Vector2 size = kb::ImmediateUi::labelSize(text);
    EXPECT_NEAR(ui[1].rect.x, screen.x * 0.5f, 1e-2f);
    EXPECT_NEAR(ui[1].rect.y, screen.y * 0.5f, 1e-2f);  // top-down: the screen centre stays the centre
    EXPECT_EQ(ui[1].rect.width, size.x);
    EXPECT_EQ(ui[1].rect.height, size.y);
}

// With play switched off the object keeps its place at (35, 0, 2), yet its nearest path point is
// still worked out.
TEST(Checker, WhileEditingItDoesNotFollowThePointer) {
    CheckerScene s(pathtest::straight(6));
    kb::GameObject& cam = s.w->createObject("Camera");
    cam.transform().setPosition({20, 30, 0});
    cam.transform().setEulerAngles({90, 0, 0});
    cam.addComponent<kb::Camera>();
    s.w->setPlaying(false);
    s.w->input().movePointer(s.w->input().screenSize() * 0.5f);
    s.w.step();
    EXPECT_EQ(s.checker->transform().position(), Vector3(35, 0, 2));
    EXPECT_EQ(s.checker->ClosestPoint(), Vector3(35, 0, 0));
}

}  // namespace
