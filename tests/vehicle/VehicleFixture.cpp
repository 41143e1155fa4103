/*
 * Builds JSON scene and template text for vehicle tests and prepares a fresh world for each one.
 * SetUp writes the car templates and twelve build scenes to the temporary directory, then creates
 * the world over that directory. A test then calls load, which turns its LevelSpec into scene text
 * and steps the world once. The camera, dashboard and car are looked up by object name, so the ids
 * and names written here must match the strings the tests use.
 */
#include "tests/vehicle/VehicleFixture.h"

#include "ads/AdsController.h"
#include "platform/TypeRegistry.h"

using namespace kb;

namespace vehicletest {

void FakeDrive::describe(TypeBuilder<FakeDrive>& t) {
    using Points = std::vector<Handle<GameObject>>;
    // Naming the inherited member through FakeDrive still yields a pointer to a member of the base
    // that declares it, so the cast gives it the FakeDrive type.
    t.field("viewPoints", static_cast<Points FakeDrive::*>(&FakeDrive::viewPoints_));
}

namespace {
// The registered string must equal CarSpec's default driveType, since the template text names the
// component by it.
void registerTestTypes(TypeRegistry& r) { r.add<FakeDrive>("FakeDrive"); }
}  // namespace
KB_REGISTER_TYPES(registerTestTypes)

std::string carTemplate(const CarSpec& c) {
    std::string points, objects;
    for (int i = 0; i < c.viewPoints; ++i) {
        const std::string id = c.name + "_view" + std::to_string(i);
        points += std::string(i ? ", " : "") + "{\"ref\": \"" + id + "\"}";
        // Each entry starts with a comma because it follows the root object. With i = 1 the view
        // point sits at [0, 2, -2], pitched 20 degrees.
        objects += ", {\"id\": \"" + id + "\", \"name\": \"" + id + "\", \"parent\": \"car\", \"position\": [0, " +
                   std::to_string(1 + i) + ", " + std::to_string(-2 * i) + "], \"rotation\": [" +
                   std::to_string(10 * (i + 1)) + ", 0, 0]}";
    }
    std::string components;
    // The trailing comma is fine because the drive controller is appended in either case.
    if (c.body)
        components =
            "{\"type\": \"RigidBody\", \"Mass\": 1000}, {\"type\": \"BoxCollider\", \"Size\": [1.8, 0.5, "
            "4]}, ";
    components += "{\"type\": \"" + c.driveType + "\", \"viewPoints\": [" + points + "]}";
    return "{\"objects\": [{\"id\": \"car\", \"name\": \"" + c.name + "\", \"tag\": \"Vehicle\", \"components\": [" +
           components + "]}" + objects + "]}";
}

std::string levelScene(const LevelSpec& s) {
    std::string prefabs;
    for (size_t i = 0; i < s.prefabs.size(); ++i)
        prefabs += std::string(i ? ", " : "") + "{\"template\": \"" + s.prefabs[i] + "\"}";
    auto v = [](const Vector3& p) {
        return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
    };
    auto widget = [](const char* id, const char* type) {
        return std::string(",\n {\"id\": \"") + id + "\", \"name\": \"" + id + "\", \"parent\": \"canvas\", " +
               "\"components\": [{\"type\": \"UiRect\"}, {\"type\": \"" + type + "\"}]}";
    };
    // The mask goes in as raw JSON, so it must be an array such as [8]. Widget ids have to agree
    // with the CarUI references.
    return std::string("{\"objects\": [\n") +
           " {\"id\": \"cam\", \"name\": \"Camera\", \"tag\": \"MainCamera\", \"components\": [{\"type\": "
           "\"Camera\"},\n"
           "   {\"type\": \"VehicleCamera\", \"Race_info_Panel\": {\"ref\": \"panel\"}, \"StartPoint\": "
           "{\"ref\": \"start\"},\n"
           "    \"Car_prefab\": [" +
           prefabs + "], \"lineOfSightMask\": " + s.mask + ", \"Angle\": " + std::to_string(s.angle) +
           ", \"farDistance\": " + std::to_string(s.farDistance) + ", \"farHeight\": 3" +
           ",\n"
           "    \"CarUI\": {\"tachometerNeedle\": {\"ref\": \"needle\", \"component\": \"Image\"},"
           " \"barShiftGUI\": {\"ref\": \"bar\", \"component\": \"Image\"},"
           " \"speedText\": {\"ref\": \"speed\", \"component\": \"Text\"},"
           " \"GearText\": {\"ref\": \"gear\", \"component\": \"Text\"}}}]},\n"
           " {\"id\": \"start\", \"name\": \"Start\", \"position\": " +
           v(s.startPosition) + ", \"rotation\": " + v(s.startRotation) +
           "},\n"
           " {\"id\": \"canvas\", \"name\": \"Canvas\", \"components\": [{\"type\": \"Canvas\"}]},\n"
           " {\"id\": \"panel\", \"name\": \"RacePanel\", \"parent\": \"canvas\", \"components\": "
           "[{\"type\": \"UiRect\"}, "
           "{\"type\": \"Panel\"}]}" +
           widget("needle", "Image") + widget("bar", "Image") + widget("speed", "Text") + widget("gear", "Text") +
           s.extraObjects + "\n]}";
}

void Level::SetUp() {
    dir.write("templates/car0.json", carTemplate({"Car0", 2, false}));
    dir.write("templates/car1.json", carTemplate({"Car1", 0, false}));
    dir.write("templates/car2.json", carTemplate({"Car2", 0, true}));
    std::vector<std::string> build;
    for (int i = 0; i < 12; ++i) {
        const std::string path = "scenes/s" + std::to_string(i) + ".json";
        dir.write(path, i == kLevelBuildIndex
                            ? levelScene({})
                            : "{\"objects\": [{\"id\": \"m\", \"name\": \"scene " + std::to_string(i) + "\"}]}");
        build.push_back(path);
    }
    // Runs before the world exists, so a derived fixture's templates are on disk when it starts.
    writeFiles();
    w = std::make_unique<test::TestWorld>(dir.path());
    world().setBuild(build);
    world().setService<PreferenceStore>(store);
    // These counters are static and would otherwise carry over from an earlier test in the same
    // process.
    AdsController::adcounter = 0;
    AdsController::banner_hide = 0;
}

void Level::load(const LevelSpec& spec, int buildIndex) {
    w->load(levelScene(spec), buildIndex);
    w->step();
}

}  // namespace vehicletest
