#pragma once
// A small procedural car and ground pieces for tests and benchmarks that need real physics.
//
// The car: a 1200 kg chassis box 1.8 x 0.5 x 4 m (its origin at the box centre, the centre of mass 0.2 m
// lower), four wheels of radius 0.34 at (+-0.8, -0.3, +-1.3), front wheels steered, rear wheels driven and
// held by the hand brake, two view points. At rest its origin sits about 0.57 m above flat ground.
#include <functional>
#include <string>

#include "platform/Mesh.h"
#include "platform/World.h"

namespace kb::test {

struct TestCarOptions {
    std::string name = "TestCar";
    std::string tag = "Vehicle";
    int layer = 0;
    bool automaticGearbox = true;
    std::string controlMode = "Touch";
    std::string extraDriveFields;  // more "key": value pairs for the DriveController, without a leading comma
};

// The car's template in scene-file form.
std::string testCarTemplateJson(const TestCarOptions& options = {});
GameObject& spawnTestCar(World& world, const Vector3& position, const Quaternion& rotation = Quaternion::identity(),
                         const TestCarOptions& options = {});

// A static box collider object.
GameObject& addStaticBox(World& world, const std::string& name, const Vector3& center, const Vector3& size,
                         const Quaternion& rotation = Quaternion::identity());

// A road-like strip along +z from z = 0 to `length`, centred on x = 0, facing up: (segmentsAcross + 1) x
// (segmentsAlong + 1) vertices, 2 x segmentsAlong x segmentsAcross triangles. `height(x, z)` lifts the
// surface.
MeshPtr makeStripMesh(float length, float width, int segmentsAlong, int segmentsAcross,
                      const std::function<float(float, float)>& height = {});

// A static mesh collider object carrying `mesh`.
GameObject& addStaticMesh(World& world, const std::string& name, MeshPtr mesh,
                          const Vector3& position = Vector3::zero(),
                          const Quaternion& rotation = Quaternion::identity());

}  // namespace kb::test
