// The race map: outline, dots, lap counting, ranking and the standings text; the follower.
#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "tests/waypoints/SceneFixtures.h"
#include "waypoints/demos/Follower.h"
#include "waypoints/demos/PathIntersectionDataChecker.h"
#include "waypoints/demos/WaypointMap.h"

using kb::Vector3;
using namespace Curvewright::Demos::Scripts;

namespace {

// A road whose module gets an exact path, a map made in code and karts moved by the test.
struct MapScene {
    explicit MapScene(const std::vector<Vector3>& path, bool loop = true,
                      std::vector<std::string> karts = {"KartA", "KartB", "KartC"}) {
        w.load(pathtest::scene(pathtest::roadObjects({})));
        // The frame comes before setPath so that the spline's first build is over. A rebuild
        // samples the waypoints afresh, so one that ran later would replace the exact path.
        w.step();
        pathtest::setPath(*pathtest::spline(w).WaypointsModule, path, loop);
        kb::GameObject& m = w->createObject("Map");
        // Away from the origin on purpose: with the map at x = 100, world positions and the map's
        // own coordinates differ, and mixing them up shows in the outline and the dots.
        m.transform().setPosition({100, 0, 0});
        map = &m.addComponent<WaypointMap>();
        map->_splineFormer = &pathtest::spline(w);
        map->_lineMaterial = kb::Material::create(kb::Color::gray());
        map->_dotsMaterial = kb::Material::create(kb::Color::white());
        text = &w->createObject("Text").addComponent<kb::TextMesh>();
        // A marker that lets a test tell "nothing was written" from "an empty text was written".
        text->text = "untouched";
        map->_text = text;
        const kb::Color colours[] = {kb::Color::red(), kb::Color::green(), kb::Color::blue(), kb::Color::yellow()};
        for (size_t i = 0; i < karts.size(); ++i) {
            KartPlace p;
            // Despite the field's name this is the address of the game object, which the world
            // owns; the place only points to it.
            p.KartTransform = &w->createObject(karts[i]);
            p.Color = colours[i % 4];
            map->_places.push_back(p);
        }
    }
    kb::GameObject& kart(size_t i) { return *map->_places[i].KartTransform; }
    std::string standings() const { return text->text; }

    // The two pointers below lead to components on objects of this world and are valid only while
    // it lives.
    kb::test::TestWorld w;
    WaypointMap* map = nullptr;
    kb::TextMesh* text = nullptr;
};

// A square of side 25 (path length 100 when looped), waypoint k at a corner.
const std::vector<Vector3> kSquare = {{0, 0, 0}, {25, 0, 0}, {25, 0, 25}, {0, 0, 25}};

TEST(RaceMap, OutlineIsClosedInMapCoordinatesAndDotsAreOwnedCopies) {
    MapScene s(kSquare);
    s.w.step();
    const kb::LineRenderer* line = s.map->gameObject().getComponent<kb::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->useWorldSpace);
    // The ground plane is laid onto the map's x and y, so the world corner (25, 0, 25) becomes
    // (25, 25, 0). Four waypoints give five positions because the first is repeated to close the
    // outline.
    const std::vector<Vector3> expected = {{0, 0, 0}, {25, 0, 0}, {25, 25, 0}, {0, 25, 0}, {0, 0, 0}};
    EXPECT_EQ(line->positions(), expected);
    ASSERT_NE(line->sharedMaterial(), nullptr);
    // The renderer must hold a copy with the same colour, not the material assigned to the map,
    // which other objects may share.
    EXPECT_NE(line->sharedMaterial(), s.map->_lineMaterial);
    EXPECT_EQ(line->sharedMaterial()->color, kb::Color::gray());

    for (const KartPlace& p : s.map->_places) {
        kb::GameObject* dot = p.Dot();
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->name(), p.KartTransform->name() + "LR");
        EXPECT_EQ(dot->transform().parent(), &s.map->transform());
        const kb::MeshRenderer* renderer = dot->getComponent<kb::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->sharedMaterial(), p.Material());
        EXPECT_NE(p.Material(), s.map->_dotsMaterial);
        EXPECT_EQ(p.Material()->color, p.Color);
    }
    // Colouring the dots must happen on their own copies. If it reached the common material, it
    // would no longer be white.
    EXPECT_EQ(s.map->_dotsMaterial->color, kb::Color::white());
}

struct RankCase {
    const char* what;
    int laps[3];
    float distance[3];      // along the first side of the square, so path distance = x
    const char* standings;  // player is KartB
};

// In "a lap ahead" KartA leads with 2 laps at distance 2 over KartB with 1 lap at 20. In "equal
// pairs" KartA and KartC tie on 3 laps at 8, so KartC, the later place, comes first. The lap in
// the heading is the player's, not the leader's: it reads 1 in both cases.
TEST(RaceMap, RankingByLapsThenDistanceWithLaterPlacesFirstOnTies) {
    const RankCase cases[] = {
        {"same lap", {1, 1, 1}, {5, 15, 10}, "Lap: 1\n1:KartB\n2:KartC\n3:KartA"},
        {"a lap ahead beats distance", {2, 1, 1}, {2, 20, 10}, "Lap: 1\n1:KartA\n2:KartB\n3:KartC"},
        {"all equal: later first", {0, 0, 0}, {10, 10, 10}, "Lap: 0\n1:KartC\n2:KartB\n3:KartA"},
        {"equal pairs", {3, 1, 3}, {8, 4, 8}, "Lap: 1\n1:KartC\n2:KartA\n3:KartB"},
    };
    for (const RankCase& c : cases) {
        MapScene s(kSquare);
        s.map->_player = &s.kart(1);
        for (size_t i = 0; i < 3; ++i) {
            // Laps are set before the first frame, and the expected texts need them to survive the
            // first tracking. The karts stand 1 beside the path, so their path distance is x and
            // has to be found by projection.
            s.map->_places[i].Laps = c.laps[i];
            s.kart(i).transform().setPosition({c.distance[i], 0, 1});
        }
        s.w.step();  // ranks the default records, then tracks
        // The first frame stored the distances; only this second one ranks by them and writes the
        // text the test reads.
        s.w.step();
        EXPECT_EQ(s.standings(), c.standings) << c.what;
    }
}

TEST(RaceMap, DotsUseTheRankingFromBeforeTheFrame) {
    MapScene s(kSquare);
    // Karts 0, 1 and 2 stand at 5, 10 and 15, so the last one leads and its dot alone gets scale
    // 4, the others 3.
    for (size_t i = 0; i < 3; ++i) s.kart(i).transform().setPosition({5.0f + 5.0f * static_cast<float>(i), 0, 1});
    s.w.step();
    s.w.step();
    auto scale = [&](size_t i) { return s.map->_places[i].Dot()->transform().localScale().x; };
    EXPECT_EQ(scale(2), 4.0f);
    EXPECT_EQ(scale(0), 3.0f);
    EXPECT_EQ(scale(1), 3.0f);
    // The dot sits at the kart's nearest path point, in map coordinates.
    EXPECT_EQ(s.map->_places[2].Dot()->transform().localPosition(), Vector3(15, 0, 0));

    // At 20 it passes kart 2 at 15, but the dots show this one frame late, because the sizes are
    // chosen before the new distance is stored.
    s.kart(0).transform().setPosition({20, 0, 1});  // now furthest along
    s.w.step();
    EXPECT_EQ(scale(2), 4.0f);  // ranked on the records of the frame before
    EXPECT_EQ(scale(0), 3.0f);
    s.w.step();
    EXPECT_EQ(scale(0), 4.0f);
    EXPECT_EQ(scale(2), 3.0f);
}

TEST(RaceMap, PlayerOutsideThePlacesLeavesTheTextAlone) {
    MapScene s(kSquare);
    // An object that is in the world but not among the places. Without a place it has no lap to
    // show, so the standings are not written, even though three karts are tracked.
    s.map->_player = &s.w->createObject("Spectator");
    s.w.step();
    s.w.step();
    EXPECT_EQ(s.standings(), "untouched");
}

TEST(RaceMap, CrossingTheStartLineBackwardsLosesALapAndForwardsRegainsIt) {
    MapScene s(kSquare, true, {"Kart"});
    s.map->_player = &s.kart(0);
    kb::Transform& kart = s.kart(0).transform();
    // Moves the kart in a straight line with one frame per step, so the map sees a run of nearby
    // positions and not one jump. Counting from 1 leaves out the starting point, where the kart
    // already is.
    auto drive = [&](Vector3 from, Vector3 to, int steps) {
        for (int i = 1; i <= steps; ++i) {
            kart.setPosition(Vector3::lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
            s.w.step();
        }
    };
    kart.setPosition({5, 0, 1});
    s.w.step();
    // The nearest side changes between the third and fourth step: at (3.8, 3.7) the kart is at
    // path distance 3.8, at (3.4, 4.6) at 100 - 4.6 = 95.4. That jump from near 0 to near 100 must
    // be read as a lap lost, not as most of a lap driven.
    drive({5, 0, 1}, {1, 0, 10}, 10);  // backwards over waypoint 0 onto the closing side
    EXPECT_EQ(s.map->_places[0].Laps, -1);
    EXPECT_EQ(s.standings(), "Lap: -1\n1:Kart");
    drive({1, 0, 10}, {5, 0, 1}, 10);
    EXPECT_EQ(s.map->_places[0].Laps, 0);
    // A whole lap forwards.
    drive({5, 0, 1}, {24, 0, 1}, 10);
    drive({24, 0, 1}, {24, 0, 24}, 10);
    drive({24, 0, 24}, {1, 0, 24}, 10);
    // Here the jump goes the other way, from 94.4 at (4.2, 5.6) to 4.6 at (4.6, 3.3), and
    // completes the lap.
    drive({1, 0, 24}, {5, 0, 1}, 10);
    EXPECT_EQ(s.map->_places[0].Laps, 1);
    EXPECT_EQ(s.standings(), "Lap: 1\n1:Kart");
}

TEST(RaceMap, EmptyPathDrawsNoOutlineAndTracksNothing) {
    MapScene s({}, true);
    s.map->_player = &s.kart(0);
    s.kart(0).transform().setPosition({3, 0, 3});
    s.w.step();
    s.w.step();
    // The renderer is still there, only without points, so code that looks it up does not get
    // null.
    EXPECT_EQ(s.map->gameObject().getComponent<kb::LineRenderer>()->positionCount(), 0);
    // Nothing is tracked, so the three records stay equal and the tie rule alone sets the order;
    // the text is written all the same.
    EXPECT_EQ(s.standings(), "Lap: 0\n1:KartC\n2:KartB\n3:KartA");
    EXPECT_EQ(s.map->_places[0].Data.ClosestWaypoint, nullptr);
}

// The follower should end up at path distance targetDistance + shift, wrapped on a loop and
// clamped on an open path.
struct FollowCase {
    bool loop;
    float targetDistance, shift;
    Vector3 expected;
};

TEST(FollowerTest, KeepsItsPathDistanceFromTheTargetWrappingOrClamping) {
    const FollowCase cases[] = {
        {true, 98, 5, {3, 0, 0}},     // 103 wraps to 3
        {true, 10, -15, {0, 0, 5}},   // -5 wraps to 95
        {true, 30, 20, {25, 0, 25}},  // on waypoint 2
        {false, 70, 10, {0, 0, 25}},  // the open path ends at 75: 80 is clamped
        {false, 3, -5, {0, 0, 0}},
    };
    for (const FollowCase& c : cases) {
        // The scene serves only for its road here, so it gets no karts and its map has no places.
        MapScene s(kSquare, c.loop, {});
        const WaypointsModule& module = *pathtest::spline(s.w).WaypointsModule;
        kb::GameObject& target = s.w->createObject("Checker");
        // Lifted 0.5 off the flat path, so the target's distance has to come from its nearest path
        // point; the height must not change it or carry over to x and z.
        target.transform().setPosition(module.GetPointAtDistance(c.targetDistance) + Vector3(0, 0.5f, 0));
        auto& checker = target.addComponent<PathIntersectionDataChecker>();
        checker._splineFormer = &pathtest::spline(s.w);
        kb::GameObject& f = s.w->createObject("Follower");
        auto& follower = f.addComponent<Follower>();
        follower._splineFormer = &pathtest::spline(s.w);
        follower._target = &checker;
        follower._shift = c.shift;
        // Two frames give the checker time to find the target on the path before the follower's
        // place is read, whichever of the two updates first.
        s.w.step();
        s.w.step();
        const Vector3 p = f.transform().position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.targetDistance << " " << c.shift;
        EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << c.targetDistance << " " << c.shift;
    }
}

}  // namespace
