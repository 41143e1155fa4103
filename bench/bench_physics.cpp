// Physics costs on a race scene: one car on a lofted road of 60,000 triangles with 8 rigid karts and 50
// static boxes (target: under 0.5 ms median per 0.02 s step on one core), and rebuilding that road's mesh
// collider (target: under 5 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/Collider.h"
#include "platform/DriveController.h"
#include "platform/Log.h"
#include "platform/MeshCollider.h"
#include "platform/Physics.h"
#include "platform/RigidBody.h"
#include "platform/TypeRegistry.h"
#include "tests/support/TestCar.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

constexpr float kRoadLength = 1500.0f;
constexpr float kRoadWidth = 14.0f;

float roadHeight(float, float z) { return 3.0f * std::sin(z / 60.0f); }

// 1500 x 20 cells: 60,000 triangles, 31,521 vertices.
MeshPtr road() { return test::makeStripMesh(kRoadLength, kRoadWidth, 1500, 20, roadHeight); }

// Drives a kart body the way the kart driver does: an acceleration along its heading every physics step.
class BenchKart : public Component {
public:
    void onPhysicsStep() override {
        auto* rb = gameObject().getComponent<RigidBody>();
        if (rb->velocity().magnitude() < 10.0f) rb->addRelativeForce({0, 0, 6.0f}, ForceMode::Acceleration);
        transform().rotate({0, 0.2f, 0});
    }
};
void registerBenchTypes(TypeRegistry& r) { r.add<BenchKart>("BenchKart"); }
KB_REGISTER_TYPES(registerBenchTypes)

struct RaceScene {
    test::TestWorld w;
    GameObject* car = nullptr;
    std::vector<GameObject*> karts;

    RaceScene() {
        log::setConsoleEnabled(false);
        w->setFixedFrameTime(0.02f);  // one physics step per frame
        test::addStaticMesh(w.world(), "Road", road());
        for (int i = 0; i < 50; ++i) {
            const float z = 20.0f + 28.0f * static_cast<float>(i);
            const float x = (i % 2 ? 1.0f : -1.0f) * (kRoadWidth * 0.5f + 1.0f);
            test::addStaticBox(w.world(), "Barrier" + std::to_string(i), {x, roadHeight(x, z) + 0.5f, z}, {1, 1, 3});
        }
        car = &test::spawnTestCar(w.world(), {0, roadHeight(0, 30) + 0.6f, 30});
        car->getComponent<DriveController>()->input.throttleForward = 1.0f;
        for (int i = 0; i < 8; ++i) {
            const float x = -4.5f + 1.3f * static_cast<float>(i);
            const float z = 60.0f + 9.0f * static_cast<float>(i);
            GameObject& k = w->createObject("Kart" + std::to_string(i));
            k.transform().setPosition({x, roadHeight(x, z) + 0.5f, z});
            k.addComponent<BoxCollider>().setSize({1.0f, 0.5f, 1.6f});
            auto& rb = k.addComponent<RigidBody>();
            rb.setMass(150.0f);
            rb.setFreezeRotation(true, false, true);
            k.addComponent<BenchKart>();
            karts.push_back(&k);
        }
        w.advance(3.0);  // everything moving
    }

    // Keeps everyone on the road: back to the start near its end.
    void wrap() {
        auto back = [](GameObject& g, float z) {
            const Vector3 p = g.transform().position();
            g.transform().setPosition({p.x, p.y - roadHeight(p.x, p.z) + roadHeight(p.x, z), z});
        };
        if (car->transform().position().z > kRoadLength - 50.0f) back(*car, 30.0f);
        for (GameObject* k : karts)
            if (k->transform().position().z > kRoadLength - 50.0f || std::fabs(k->transform().position().x) > 6.0f) {
                k->transform().setRotation(Quaternion::identity());
                back(*k, 60.0f);
                k->transform().setPosition({0, k->transform().position().y, 60.0f});
            }
    }
};

void BM_PhysicsStepRaceScene(benchmark::State& state) {
    RaceScene scene;
    int n = 0;
    for (auto _ : state) {
        scene.w.step();
        if (++n % 64 == 0) scene.wrap();
    }
    state.counters["car_kmh"] = scene.car->getComponent<DriveController>()->roadSpeed();
    int moving = 0;
    for (GameObject* k : scene.karts) {
        const Vector3 p = k->transform().position();
        if (std::fabs(p.y - roadHeight(p.x, p.z)) < 1.0f && !k->getComponent<RigidBody>()->isSleeping()) ++moving;
    }
    state.counters["karts_on_road"] = moving;
}
BENCHMARK(BM_PhysicsStepRaceScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A new version of the road's mesh (its nodes moved), rebuilt into the collider before the next step.
void BM_RoadColliderRebuild(benchmark::State& state) {
    log::setConsoleEnabled(false);
    test::TestWorld w;
    GameObject& g = test::addStaticMesh(w.world(), "Road", road());
    auto& collider = *g.getComponent<MeshCollider>();
    auto& physics = PhysicsWorld::of(w.world());
    physics.syncTransforms();
    MeshPtr mesh = collider.sharedMesh();
    std::vector<Vector3> a = mesh->vertices(), b = a;
    for (auto& p : b) p.y += 0.01f;
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        mesh->setVertices(flip ? a : b);
        flip = !flip;
        state.ResumeTiming();
        physics.syncTransforms();
    }
    if (!physics.raycast({0, 50, 700}, {0, -1, 0}, 100.0f)) state.SkipWithError("the rebuilt road is not hit");
}
BENCHMARK(BM_RoadColliderRebuild)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
