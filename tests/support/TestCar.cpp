/*
 * Builds test scenery in code: a drivable car written as template JSON, and static boxes and
 * meshes to drive on. testCarTemplateJson() writes the car as text, and spawnTestCar() parses it
 * and instantiates it, so the car passes through the same template code as one from a file. The
 * static helpers create an object, place it and add a collider. A mesh from makeStripMesh() can be
 * handed to addStaticMesh() as ground.
 */
#include "tests/support/TestCar.h"

#include "engine/core/JsonFile.h"
#include "platform/Collider.h"
#include "platform/MeshCollider.h"
#include "platform/Template.h"

namespace kb::test {

std::string testCarTemplateJson(const TestCarOptions& o) {
    // One entry of the controller's wheel list. Front wheels steer; rear wheels are driven and
    // take the hand brake. The model reference must equal the id that wheelObject writes.
    auto wheel = [](const char* id, float x, float z, bool front) {
        return std::string("{\"position\": [") + std::to_string(x) + ", -0.3, " + std::to_string(z) +
               "], \"radius\": 0.34, \"steered\": " + (front ? "true" : "false") +
               ", \"driven\": " + (front ? "false" : "true") + ", \"handBrake\": " + (front ? "false" : "true") +
               ", \"model\": {\"ref\": \"" + id + "\"}}";
    };
    // The object a wheel entry refers to, a child of the car at the same x, height and z as that
    // entry; both calls must get the same numbers.
    auto wheelObject = [](const char* id, float x, float z) {
        return std::string("{\"id\": \"") + id + "\", \"name\": \"" + id + "\", \"parent\": \"car\", \"position\": [" +
               std::to_string(x) + ", -0.3, " + std::to_string(z) + "]}";
    };
    std::string drive = std::string("{\"type\": \"DriveController\", \"controlMode\": \"") + o.controlMode +
                        "\", \"automaticGearbox\": " + (o.automaticGearbox ? "true" : "false") +
                        ", \"viewPoints\": [{\"ref\": \"view0\"}, {\"ref\": \"view1\"}], \"wheels\": [" +
                        wheel("wfl", -0.8f, 1.3f, true) + ", " + wheel("wfr", 0.8f, 1.3f, true) + ", " +
                        wheel("wrl", -0.8f, -1.3f, false) + ", " + wheel("wrr", 0.8f, -1.3f, false) + "]";
    // Extra fields are pasted in as raw JSON after the wheel list. They need no leading comma but
    // must be valid members.
    if (!o.extraDriveFields.empty()) drive += ", " + o.extraDriveFields;
    drive += "}";
    return std::string("{\"objects\": [") + "{\"id\": \"car\", \"name\": \"" + o.name + "\", \"tag\": \"" + o.tag +
           "\", \"layer\": " + std::to_string(o.layer) +
           ", \"components\": [{\"type\": \"RigidBody\", \"Mass\": 1200, \"CenterOfMass\": [0, -0.2, 0]}, "
           "{\"type\": \"BoxCollider\", \"Size\": [1.8, 0.5, 4.0]}, " +
           drive + "]}, " + wheelObject("wfl", -0.8f, 1.3f) + ", " + wheelObject("wfr", 0.8f, 1.3f) + ", " +
           wheelObject("wrl", -0.8f, -1.3f) + ", " + wheelObject("wrr", 0.8f, -1.3f) + ", " +
           "{\"id\": \"view0\", \"name\": \"ViewDriver\", \"parent\": \"car\", \"position\": [0, 0.6, 0.2]}, "
           "{\"id\": \"view1\", \"name\": \"ViewBonnet\", \"parent\": \"car\", \"position\": [0, 0.5, "
           "1.6]}]}";
}

GameObject& spawnTestCar(World& world, const Vector3& position, const Quaternion& rotation, const TestCarOptions& o) {
    const Template t("test car", parseJsonText(testCarTemplateJson(o), "test car"));
    return world.instantiate(t, position, rotation);
}

GameObject& addStaticBox(World& world, const std::string& name, const Vector3& center, const Vector3& size,
                         const Quaternion& rotation) {
    GameObject& g = world.createObject(name);
    g.transform().setPositionAndRotation(center, rotation);
    g.addComponent<BoxCollider>().setSize(size);
    return g;
}

// A grid of along * across quads, centred on x and running from z = 0 to `length`. Both counts
// must be at least 1, as they are divisors below. Without a height function the strip is flat.
MeshPtr makeStripMesh(float length, float width, int along, int across,
                      const std::function<float(float, float)>& height) {
    std::vector<Vector3> v;
    v.reserve(static_cast<size_t>((along + 1) * (across + 1)));
    for (int j = 0; j <= along; ++j)
        for (int i = 0; i <= across; ++i) {
            const float x = -width * 0.5f + width * static_cast<float>(i) / static_cast<float>(across);
            const float z = length * static_cast<float>(j) / static_cast<float>(along);
            v.emplace_back(x, height ? height(x, z) : 0.0f, z);
        }
    std::vector<int> t;
    t.reserve(static_cast<size_t>(along * across * 6));
    const int row = across + 1;
    for (int j = 0; j < along; ++j)
        for (int i = 0; i < across; ++i) {
            // Vertices are stored row by row along x. With across = 2 a row has 3, so the first
            // quad has corners 0, 1, 3 and 4 and gives the triangles (0, 3, 1) and (1, 3, 4).
            const int p00 = j * row + i, p10 = p00 + 1, p01 = p00 + row, p11 = p01 + 1;
            t.insert(t.end(), {p00, p01, p10, p10, p01, p11});  // clockwise from above: faces up
        }
    auto mesh = Mesh::create("strip");
    mesh->setVertices(std::move(v));
    mesh->setTriangles(std::move(t));
    mesh->recalculateBounds();
    return mesh;
}

GameObject& addStaticMesh(World& world, const std::string& name, MeshPtr mesh, const Vector3& position,
                          const Quaternion& rotation) {
    GameObject& g = world.createObject(name);
    g.transform().setPositionAndRotation(position, rotation);
    g.addComponent<MeshCollider>().setSharedMesh(std::move(mesh));
    return g;
}

}  // namespace kb::test
