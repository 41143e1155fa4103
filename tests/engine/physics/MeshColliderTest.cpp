// Mesh colliders follow their mesh, refuse meshes that cannot collide, and carry bodies.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Collider.h"
#include "platform/Log.h"
#include "platform/MeshCollider.h"
#include "platform/MeshPrimitives.h"
#include "platform/Physics.h"
#include "platform/RigidBody.h"
#include "tests/support/TestCar.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

// Checks mesh colliders by what the physics world reports: where a downward ray lands, where a
// falling crate comes to rest and which warnings are logged. The fixture supplies a world, a flat
// strip mesh at a chosen height and a probe ray from y 10, so a surface at height h reads as 10 -
// h. Tests that build a world of their own cast their rays in it directly, since the probe sees
// only the fixture's.
class MeshColliders : public ::testing::Test {
protected:
    std::optional<float> down(float x = 0, float z = 5) {
        auto hit = PhysicsWorld::of(w.world()).raycast({x, 10, z}, {0, -1, 0}, 50.0f);
        if (!hit) return std::nullopt;
        return hit->distance;
    }
    static MeshPtr strip(float height) {
        return test::makeStripMesh(10, 10, 4, 4, [height](float, float) { return height; });
    }
    test::TestWorld w;
};

TEST_F(MeshColliders, FollowTheirMeshWhenReplacedOrRewritten) {
    GameObject& road = test::addStaticMesh(w.world(), "Road", strip(0.0f));
    auto& collider = *road.getComponent<MeshCollider>();
    EXPECT_NEAR(down().value(), 10.0f, 1e-4f);
    collider.setSharedMesh(strip(2.0f));  // replaced
    EXPECT_NEAR(down().value(), 8.0f, 1e-4f);
    // Rewritten in place, as a lofted road is when its nodes move.
    MeshPtr mesh = collider.sharedMesh();
    // The edit is made on a copy and handed back to the mesh, not to the collider, so the next
    // distance shows that the collider notices changes to a mesh it already holds.
    std::vector<Vector3> v = mesh->vertices();
    for (auto& p : v) p.y += 1.0f;
    mesh->setVertices(v);
    EXPECT_NEAR(down().value(), 7.0f, 1e-4f);
    w.step();
    EXPECT_NEAR(down().value(), 7.0f, 1e-4f);
    // The surface stood at 2 + 1 = 3; doubling y puts it at 6, and the ray travels 10 - 6 = 4.
    road.transform().setLocalScale({1, 2, 1});  // scale applies to the mesh
    EXPECT_NEAR(down().value(), 4.0f, 1e-4f);
    collider.setSharedMesh(nullptr);
    EXPECT_FALSE(down().has_value());
}

TEST_F(MeshColliders, CannotCollideMeshesAreRefusedWithOneLogLine) {
    struct Case {
        const char* name;
        std::function<MeshPtr()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"no triangles", [] { return Mesh::create("empty"); }, "has no triangles"},
        {"a non-finite vertex",
         [] {
             MeshPtr m = strip(0.0f);
             auto v = m->vertices();
             v[3].y = std::nanf("");
             m->setVertices(v);
             return m;
         },
         "vertex 3 is not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld tw;
        // Has to exist before the road is added, or a refusal logged at that moment would be
        // missed.
        log::Capture capture;
        GameObject& road = test::addStaticMesh(tw.world(), "Road", c.make());
        GameObject& crate = test::addStaticBox(tw.world(), "Crate", {0, 2, 5}, {1, 1, 1});
        crate.addComponent<RigidBody>();
        tw.advance(2.0);
        // Two seconds of free fall from y 2 cover about 19.6 m; a road that still collided would
        // have held the crate at 0.5.
        EXPECT_LT(crate.transform().position().y, -5.0f);  // nothing to land on
        int refused = 0;
        for (const auto& line : capture.lines())
            if (line.text.find("\"Road\": MeshCollider refused") == 0) {
                ++refused;
                EXPECT_NE(line.text.find(c.reason), std::string::npos) << line.text;
                EXPECT_EQ(line.level, log::Level::Warning);
            }
        EXPECT_EQ(refused, 1);
        // A good mesh later is taken.
        road.getComponent<MeshCollider>()->setSharedMesh(strip(0.0f));
        // The crate is on the same vertical line but far below by now, so the road is the first
        // thing the ray meets.
        auto hit = PhysicsWorld::of(tw.world()).raycast({0, 10, 5}, {0, -1, 0}, 50.0f);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->gameObject, &road);
    }
}

TEST_F(MeshColliders, CarryBodiesAndRefuseToRideOnADynamicBody) {
    test::addStaticMesh(w.world(), "Road", strip(0.0f));
    GameObject& crate = test::addStaticBox(w.world(), "Crate", {0, 2, 5}, {1, 1, 1});
    crate.addComponent<RigidBody>();
    log::Capture capture;
    GameObject& part = w->createObject("Part", &crate.transform());
    // The box mesh has triangles and finite vertices, so the refusal comes from the parent's
    // dynamic body.
    part.addComponent<MeshCollider>().setSharedMesh(primitives::box());
    w.advance(2.0);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);  // resting on the road on its box
    EXPECT_EQ(capture.count("\"Part\": MeshCollider refused: a mesh collider is static and cannot move with the "
                            "rigid body of \"Crate\""),
              1);
}

TEST_F(MeshColliders, LoadFromASceneFileWithTheirFields) {
    test::TempDir dir;
    // A flat 10 by 10 square at y 0, its two triangles wound to face up, towards the ray and the
    // falling box.
    dir.write("meshes/quad.obj", "v -5 0 -5\nv 5 0 -5\nv -5 0 5\nv 5 0 5\nf 1 3 2\nf 2 3 4\n");
    test::TestWorld tw(dir.path());
    tw.load(R"({"objects": [
        {"id": "road", "name": "Road", "position": [0, 1, 5], "components": [
            {"type": "MeshCollider", "Mesh": {"asset": "meshes/quad.obj"}, "Friction": 0.9, "IsTrigger": false}]},
        {"id": "box", "name": "Box", "layer": 7, "position": [0, 3, 5], "components": [
            {"type": "BoxCollider", "Size": [1, 1, 1], "Center": [0, 0.5, 0], "Bounciness": 0.2},
            {"type": "RigidBody", "Mass": 3, "FreezeRotationY": true}]}]})");
    auto& road = tw.component<MeshCollider>("Road");
    EXPECT_FLOAT_EQ(road.friction(), 0.9f);
    EXPECT_EQ(road.sharedMesh()->triangleCount(), 2);
    EXPECT_FLOAT_EQ(tw.component<RigidBody>("Box").mass(), 3.0f);
    EXPECT_TRUE(tw.component<RigidBody>("Box").rotationFrozen(1));
    // The box spans y 3 to 4 on layer 7 and would stop the ray at 6; asking for layer 0 alone lets
    // it reach the road at y 1, 9 below the start.
    EXPECT_NEAR(PhysicsWorld::of(tw.world()).raycast({0, 10, 5}, {0, -1, 0}, 50.0f, LayerMask::of({0}))->distance, 9.0f,
                1e-3f);
    tw.advance(2.0);
    // The collider's centre is 0.5 above the origin and its half height is 0.5, so its underside
    // is level with the origin and rests at the road's y 1.
    EXPECT_NEAR(tw.object("Box").transform().position().y, 1.0f, 0.02f);  // its box sits above its origin
}

}  // namespace
