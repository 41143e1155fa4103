// Per-frame cost of the follow camera, stepped headless at 60 frames per second: with a car that has no
// physics (the camera, its dashboard and, with a mask, the line-of-sight ray), and with the physics test car
// driving on flat ground behind the relays.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/MemoryPreferenceStore.h"
#include "tests/support/TestCar.h"
#include "tests/support/TestWorld.h"
#include "vehicle/VehicleCamera.h"

namespace {

std::string level(const std::string& mask) {
    return R"({"objects": [
  {"id": "cam", "name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"},
    {"type": "VehicleCamera", "Race_info_Panel": {"ref": "panel"}, "StartPoint": {"ref": "start"},
     "Car_prefab": [{"template": "templates/car.json"}], "lineOfSightMask": )" +
           mask + R"(,
     "CarUI": {"tachometerNeedle": {"ref": "needle", "component": "Image"},
               "barShiftGUI": {"ref": "bar", "component": "Image"},
               "speedText": {"ref": "speed", "component": "Text"},
               "GearText": {"ref": "gear", "component": "Text"}}}]},
  {"id": "start", "name": "Start", "position": [0, 0.6, 0]},
  {"id": "ground", "name": "Ground", "layer": 8, "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "Size": [3000, 1, 3000]}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
  {"id": "panel", "name": "Panel", "parent": "canvas", "components": [{"type": "UiRect"}, {"type": "Panel"}]},
  {"id": "needle", "name": "needle", "parent": "canvas", "components": [{"type": "UiRect"}, {"type": "Image"}]},
  {"id": "bar", "name": "bar", "parent": "canvas", "components": [{"type": "UiRect"}, {"type": "Image"}]},
  {"id": "speed", "name": "speed", "parent": "canvas", "components": [{"type": "UiRect"}, {"type": "Text"}]},
  {"id": "gear", "name": "gear", "parent": "canvas", "components": [{"type": "UiRect"}, {"type": "Text"}]}
]})";
}

// A car without a body: its drive controller keeps still, so frames measure the camera side only.
const char* kBareCar = R"({"objects": [{"id": "car", "name": "Car", "tag": "Vehicle",
  "components": [{"type": "DriveController"}]}]})";

void run(benchmark::State& state, const std::string& carJson, bool drive) {
    kb::test::TempDir dir;
    dir.write("templates/car.json", carJson);
    kb::test::TestWorld w(dir.path());
    w->setService<kb::PreferenceStore>(std::make_shared<kb::MemoryPreferenceStore>());
    w.load(level(state.range(0) ? "[8]" : "[]"), 10);
    w.step(2);
    VehicleCamera& cam = w.component<VehicleCamera>("Camera");
    if (!cam.target) state.SkipWithError("no car spawned");
    if (drive) {
        w.advance(1.0);
        cam.CarAccelForward(1.0f);
        cam.CarSteer(0.3f);  // circles, so it stays on the ground however long the run
    }
    for (auto _ : state) w.step();
    state.counters["speed"] = cam.carScript ? cam.carScript->roadSpeed() : 0.0f;
}

void cameraFrame(benchmark::State& state) { run(state, kBareCar, false); }
void drivingFrame(benchmark::State& state) { run(state, kb::test::testCarTemplateJson(), true); }

BENCHMARK(cameraFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(drivingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
