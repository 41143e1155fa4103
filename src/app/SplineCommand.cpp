/*
 * Loads a scene file, finds the spline in it and writes its lofted mesh to a file or prints its
 * points or waypoints as JSON. runSplineCommand parses the command line into one Target shared by
 * the three subcommands and calls loft, sample or waypoints. Each of these loads the scene into a
 * world of its own and gets the spline from checkedSpline, so bad spline input stops it before any
 * output. Errors end up in the handlers of runSplineCommand, which print them to standard error
 * and return 1.
 */
#include "app/SplineCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "app/CommandScene.h"
#include "engine/assets/MeshFiles.h"
#include "engine/editor/MeshExport.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "spline/SplineFormer.h"
#include "spline/SplineInputCheck.h"
#include "waypoints/WaypointsModule.h"

namespace {

// Numbers in single precision print in their shortest exact form (1.5625, not 1.5625000000000000).
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// The most points `sample` prints: 1,000,000 points are about 40 MB of text.
constexpr int kMaxPoints = 1'000'000;

using Failure = kb::app::CommandFailure;

struct Target {
    std::string scene;
    std::string object;  // empty: the first object with a SplineFormer
};

// The reference points into `world` and is good only as long as that world lives. When several
// objects match, the first in scene order wins.
SplineFormer& findSpline(kb::World& world, const Target& target) {
    // In scene order: the roots as the file lists them, each with its children.
    for (SplineFormer* s : world.findAll<SplineFormer>())
        if (target.object.empty() || s->gameObject().name() == target.object) return *s;
    if (target.object.empty()) throw Failure(target.scene + ": no object carries a SplineFormer");
    throw Failure(target.scene + ": no object named \"" + target.object + "\" carries a SplineFormer");
}

// The spline the command works on, refused when its input makes its results nonsense (the scene's rules said
// their warnings as it loaded).
SplineFormer& checkedSpline(kb::World& world, const Target& target) {
    SplineFormer& spline = findSpline(world, target);
    const std::string where = target.scene + ": the spline \"" + spline.gameObject().name() + "\": ";
    const SplineInputProblems problems = checkSplineInput(spline);
    // Only the first error is shown, so mending it may bring up another.
    if (!problems.errors.empty()) throw Failure(where + problems.errors.front());
    return spline;
}

Json vec(const kb::Vector3& v) { return Json::array({v.x, v.y, v.z}); }

int loft(const Target& target, int groupIndex, const std::string& out) {
    kb::World world;
    kb::app::loadCommandScene(world, target.scene);
    SplineFormer& spline = checkedSpline(world, target);
    const std::string name = "\"" + spline.gameObject().name() + "\"";
    // A spline without a group list counts as having 0 groups, so the check below refuses it
    // before the list is read.
    const size_t groups = spline.LoftingGroups ? spline.LoftingGroups->size() : 0;
    // The sign is tested before the cast, which would turn -1 into a huge number. With 2 groups, 0
    // and 1 pass.
    if (groupIndex < 0 || static_cast<size_t>(groupIndex) >= groups)
        throw Failure(target.scene + ": the spline " + name + " has no lofting group " + std::to_string(groupIndex) +
                      " (it has " + std::to_string(groups) + ")");
    const auto& group = (*spline.LoftingGroups)[static_cast<size_t>(groupIndex)];
    if (!group || !group->ResultMesh)
        throw Failure(target.scene + ": lofting group " + std::to_string(groupIndex) + " of the spline " + name +
                      " made no mesh (it needs a SegmentMesh and a MeshFilter or MeshCollider)");
    kb::MeshScene scene = kb::editor::meshSceneOf(group->ResultMesh, group->MeshFilter.get());
    kb::Value meaning = kb::Value::object();
    meaning.set("kind", "road");
    meaning.set("spline", spline.gameObject().name());
    meaning.set("group", groupIndex);
    // The extras go on the first node, so the scene must hold at least one; they record which
    // spline and group the mesh came from.
    scene.nodes.front().extras = std::move(meaning);
    kb::MeshFileCounts counts;
    std::vector<std::filesystem::path> files;
    try {
        files = kb::saveMeshScene(scene, out, {}, &counts);
    } catch (const std::exception& e) {
        // A write error concerns the output file, not the scene. Rethrown as a Failure, it is
        // printed without the scene's path in front.
        throw Failure(e.what());
    }
    std::cout << kb::app::exportSummary(files, counts) << "\n";
    return 0;
}

int sample(const Target& target, int points) {
    kb::World world;
    kb::app::loadCommandScene(world, target.scene);
    SplineFormer& spline = checkedSpline(world, target);
    // Written point by point: a million points make tens of megabytes of text, which need not sit in memory.
    std::cout << "{\"object\":" << Json(spline.gameObject().name()).dump() << ",\"points\":[";
    // The comma goes before each point but the first, so none trails at the end and an empty
    // result prints as [].
    bool first = true;
    for (const kb::Vector3& p : spline.GetSplinePoints(points)) {
        std::cout << (first ? "" : ",") << vec(p).dump();
        first = false;
    }
    std::cout << "]}\n";
    return 0;
}

int waypoints(const Target& target) {
    kb::World world;
    kb::app::loadCommandScene(world, target.scene);
    SplineFormer& spline = checkedSpline(world, target);
    Json result = Json::object();
    result["object"] = spline.gameObject().name();
    Json list = Json::array();
    // A spline need not have a waypoints module: the answer is then loop false, length 0 and an
    // empty list, with status 0.
    const WaypointsModule* module = spline.WaypointsModule.get();
    result["loop"] = module ? module->Looped() : false;
    result["pathLength"] = module ? module->PathLength() : 0.0f;
    if (module)
        for (const auto& w : module->Waypoints()) {
            Json e = Json::object();
            e["number"] = w->Number;
            e["position"] = vec(w->Position);
            e["distance"] = w->DistancePosition;
            list.push_back(std::move(e));
        }
    result["waypoints"] = std::move(list);
    std::cout << result.dump() << "\n";
    return 0;
}

}  // namespace

int runSplineCommand(int argc, char** argv) {
    CLI::App app{
        "Curvewright spline tools: loft a spline into a mesh file, sample its points and waypoints.\n"
        "SCENE.json is an ordinary scene file; NAME defaults to the first object carrying a SplineFormer.\n"
        "Results are those after the spline's creation and first frame.",
        "kerbstone spline"};
    // Exactly one subcommand must be given, so waypoints can be the plain remaining case below,
    // and the shared variables serve one subcommand at a time.
    app.require_subcommand(1);
    Target target;
    int group = 0, points = 0;
    std::string out;

    CLI::App* loftCommand =
        app.add_subcommand("loft", "Write the result mesh of a lofting group with its material (.gltf, .glb or .obj)");
    loftCommand->add_option("scene", target.scene, "Scene file")->required();
    loftCommand->add_option("--object", target.object, "Object carrying the SplineFormer");
    loftCommand->add_option("--group", group, "Index of the lofting group (default 0)");
    loftCommand->add_option("--out", out, "Mesh file to write; an existing one is replaced")->required();

    CLI::App* sampleCommand = app.add_subcommand("sample", "Print GetSplinePoints(N) as JSON");
    sampleCommand->add_option("scene", target.scene, "Scene file")->required();
    sampleCommand->add_option("--object", target.object, "Object carrying the SplineFormer");
    sampleCommand->add_option("--points", points, "Number of points")->required();

    CLI::App* waypointsCommand = app.add_subcommand("waypoints", "Print the waypoints as JSON");
    waypointsCommand->add_option("scene", target.scene, "Scene file")->required();
    waypointsCommand->add_option("--object", target.object, "Object carrying the SplineFormer");

    // A status here means that parsing already settled the outcome, so no scene is loaded.
    if (const std::optional<int> exit = kb::app::parseCommandLine(app, argc, argv, "kerbstone spline")) return *exit;
    try {
        if (*loftCommand) return loft(target, group, out);
        if (*sampleCommand) {
            // Both limits are checked before the scene is loaded: 0 and 1,000,000 points pass,
            // 1,000,001 are refused.
            if (points < 0)
                throw Failure("--points: the number of points must not be negative, got " + std::to_string(points));
            if (points > kMaxPoints)
                throw Failure("--points: at most " + std::to_string(kMaxPoints) + " points, got " +
                              std::to_string(points));
            return sample(target, points);
        }
        return waypoints(target);
    } catch (const Failure& e) {
        std::cerr << "kerbstone spline: " << e.what() << "\n";
    } catch (const std::exception& e) {
        // Unlike a Failure, whose text is printed as it stands, other exceptions may not say which
        // scene they arose in, so its path is put in front.
        std::cerr << "kerbstone spline: " << target.scene << ": " << e.what() << "\n";
    }
    // Reached only from the two handlers, as each way through the try block returns or throws.
    return 1;
}
