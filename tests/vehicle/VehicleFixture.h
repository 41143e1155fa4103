#pragma once
// Level scenes for the follow camera: a build whose level scene (build index 10) holds the camera with its
// dashboard, a start point and a race-information panel, car templates written as files, an in-memory
// progress store, and a drive-controller double whose readouts tests set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/DriveController.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/World.h"
#include "tests/support/TestWorld.h"
#include "vehicle/VehicleCamera.h"

namespace vehicletest {

// A drive controller without wheels: the engine never overwrites its readouts.
class FakeDrive : public kb::DriveController {
public:
    void setGear(int gear) { gearIndex_ = gear; }
    void setNeutral(bool neutral) { inNeutral_ = neutral; }
    void setAutomatic(bool automatic) { automaticGearbox_ = automatic; }
    void setSpeed(float speed) { roadSpeed_ = speed; }
    void setRpm(float rpm) { engineRpm_ = rpm; }
    void setBoost(float charge) { boostCharge_ = charge; }
    static void describe(kb::TypeBuilder<FakeDrive>& t);
};

struct CarSpec {
    std::string name;
    int viewPoints = 0;
    bool body = false;  // a 1000 kg rigid body with a box collider
    std::string driveType = "FakeDrive";
};

// A car template in scene-file form: the root (tag "Vehicle") with the drive controller and view points
// "<name>_view0", ... as children.
std::string carTemplate(const CarSpec& car);

struct LevelSpec {
    std::vector<std::string> prefabs{"templates/car0.json", "templates/car1.json", "templates/car2.json"};
    kb::Vector3 startPosition{10, 0, 20};
    kb::Vector3 startRotation{0, 90, 0};
    std::string mask = "[]";  // lineOfSightMask
    float angle = 20.0f;
    float farDistance = 0.0f;  // 0: no far chase
    std::string extraObjects;  // more objects, with a leading comma
};

std::string levelScene(const LevelSpec& spec);

class Level : public ::testing::Test {
protected:
    static constexpr int kLevelBuildIndex = 10;

    kb::test::TempDir dir;
    std::unique_ptr<kb::test::TestWorld> w;
    std::shared_ptr<kb::MemoryPreferenceStore> store = std::make_shared<kb::MemoryPreferenceStore>();

    void SetUp() override;
    // Extra files before the world starts.
    virtual void writeFiles() {}

    kb::test::TestWorld& tw() { return *w; }
    kb::World& world() { return w->world(); }
    // Loads the level at build index 10 and runs its first frame.
    void load(const LevelSpec& spec = {}, int buildIndex = kLevelBuildIndex);
    VehicleCamera& cam() { return w->component<VehicleCamera>("Camera"); }
    kb::GameObject& car() { return *cam().target; }
    FakeDrive& drive() { return *car().getComponent<FakeDrive>(); }
    kb::Transform& camera() { return w->object("Camera").transform(); }
};

}  // namespace vehicletest
