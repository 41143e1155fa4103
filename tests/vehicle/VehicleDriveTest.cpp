// A headless level end to end: the follow camera spawns the real test car on a straight lofted road, the
// relays drive it for 10 s, and the dashboard and the chase camera follow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/Assets.h"
#include "platform/Mesh.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "tests/support/TestCar.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace kb;
using vehicletest::Level;
using vehicletest::LevelSpec;

namespace {

// One 4 m slice of a flat road 12 m wide, to be lofted along the spline.
MeshPtr roadSlice() {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<Vector4> tg;
    std::vector<int> tri;
    constexpr int across = 5;
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < across; ++i) {
            const float s = static_cast<float>(i) / (across - 1);
            v.push_back({12.0f * (s - 0.5f), 0.0f, 4.0f * static_cast<float>(r)});
            n.push_back({0, 1, 0});
            tg.push_back({1, 0, 0, -1});
            uv.push_back({s, static_cast<float>(r)});
        }
    for (int i = 0; i + 1 < across; ++i) {
        const int a = i, b = i + 1, c = i + across, d = i + 1 + across;
        tri.insert(tri.end(), {a, c, b, b, c, d});
    }
    auto m = Mesh::create("road slice");
    m->setVertices(std::move(v));
    m->setTriangles(std::move(tri));
    m->setUv(std::move(uv));
    m->setNormals(std::move(n));
    m->setTangents(std::move(tg));
    m->recalculateBounds();
    return m;
}

// A straight road on layer 8 from z = -10 to z = 410, lofted from the slice.
const char* kRoad = R"(,
 {"id": "road", "name": "Road", "layer": 8, "components": [
   {"type": "MeshFilter"}, {"type": "MeshCollider"},
   {"type": "SplineFormer", "SegmentsNumber": 105,
    "LoftingGroups": [{"SegmentMesh": {"asset": "test/road_slice"},
                       "MeshFilter": {"ref": "road", "component": "MeshFilter"},
                       "MeshCollider": {"ref": "road", "component": "MeshCollider"}}],
    "Nodes": [{"ref": "rn0", "component": "SplineNode"}, {"ref": "rn1", "component": "SplineNode"},
              {"ref": "rn2", "component": "SplineNode"}]}]},
 {"id": "rn0", "name": "node0", "parent": "road", "position": [0, 0, -10],
  "components": [{"type": "SplineNode", "SplineFormer": {"ref": "road", "component": "SplineFormer"}}]},
 {"id": "rn1", "name": "node1", "parent": "road", "position": [0, 0, 200],
  "components": [{"type": "SplineNode", "SplineFormer": {"ref": "road", "component": "SplineFormer"}}]},
 {"id": "rn2", "name": "node2", "parent": "road", "position": [0, 0, 410],
  "components": [{"type": "SplineNode", "SplineFormer": {"ref": "road", "component": "SplineFormer"}}]})";

class LevelDrive : public Level {
protected:
    void writeFiles() override { dir.write("templates/testcar.json", test::testCarTemplateJson()); }
};

TEST_F(LevelDrive, RelaysDriveTheSpawnedCarTenSecondsDownALoftedRoad) {
    world().assets().add(typeid(Mesh), "test/road_slice", roadSlice());
    LevelSpec spec;
    spec.prefabs = {"templates/testcar.json"};
    spec.startPosition = {0, 0.6f, 5};
    spec.startRotation = {0, 0, 0};
    spec.mask = "[8]";  // the road blocks the view, yet the chase camera looks down from above it
    spec.extraObjects = kRoad;
    load(spec);
    ASSERT_TRUE(cam().target);
    DriveController& drive = *cam().carScript;
    Transform& body = car().transform();

    tw().advance(1.0);  // settles on its wheels
    EXPECT_EQ(drive.groundedWheels(), 4);
    EXPECT_NEAR(drive.roadSpeed(), 0.0f, 0.5f);
    EXPECT_EQ(tw().component<Text>("gear").text, "N");

    cam().call("CarAccelForward", Value(1.0f));
    cam().call("CarSteer", Value(0.0f));
    float lowest = 10.0f, worstDistance = 0.0f;
    const double end = world().time().time() + 10.0;
    while (world().time().time() < end - 1e-9) {
        tw().step();
        lowest = std::min(lowest, body.position().y);
        const Vector3 pivot = body.position() + Vector3(0, 1, 0);
        worstDistance = std::max(worstDistance, std::fabs(Vector3::distance(camera().position(), pivot) - 5.0f));
    }
    const float speed = drive.roadSpeed();
    EXPECT_GT(speed, 100.0f);
    EXPECT_LT(speed, 250.0f);
    EXPECT_GE(drive.gearIndex(), 3);
    EXPECT_GT(body.position().z, 150.0f);
    EXPECT_LT(body.position().z, 400.0f);
    EXPECT_NEAR(body.position().x, 0.0f, 1.0f);
    EXPECT_GT(lowest, 0.3f);  // on the road all the way
    EXPECT_LT(worstDistance, 1e-3f);

    // The dashboard shows the last frame's readouts.
    EXPECT_EQ(tw().component<Text>("gear").text, std::to_string(drive.gearIndex()));
    EXPECT_EQ(tw().component<Text>("gear").color, Color::green());
    EXPECT_EQ(tw().component<Text>("speed").text, std::to_string(static_cast<int>(speed)));
    EXPECT_NEAR(tw().component<Camera>("Camera").fieldOfView, std::min(90.0f, 60.0f + speed / 10.0f), 1e-3f);
    // Behind and above the car, looking down on it.
    EXPECT_LT(camera().position().z, body.position().z - 3.0f);
    EXPECT_GT(camera().position().y, body.position().y + 1.5f);

    // Off the throttle and on the reverse pedal: the car brakes.
    cam().call("CarAccelForward", Value(0.0f));
    cam().call("CarAccelBack", Value(1.0f));
    tw().advance(2.0);
    EXPECT_LT(drive.roadSpeed(), speed - 40.0f);
}

}  // namespace
