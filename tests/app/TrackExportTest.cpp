// `kerbstone export` of a shipped level as another tool reads it: every node named once and carrying its game
// meaning, the objects that only collide or trigger, their colliders, the roads' curves, the sun and the
// camera, and the options that leave parts out.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "tests/support/KerbstoneProcess.h"
#include "tests/support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The names, counts and curves expected of exportLevel's result belong to this one level, so
// editing its scene file means going over those numbers again.
const fs::path kLevel = fs::path(KB_ASSET_DIR) / "scenes" / "level_12.json";

// Runs the export into the test's own folder, with the options after the fixed arguments, and
// parses what was written. ASSERT_TRUE can't be used in a function that returns a value, so a
// failed run is recorded with its output and parsing is still tried. A second call with the same
// folder writes to the same track.gltf, but each returned document stands on its own.
Json exportLevel(const kb::test::TempDir& dir, const std::vector<std::string>& options) {
    std::vector<std::string> args{"export", kLevel.string(), "--out", (dir / "track.gltf").string()};
    args.insert(args.end(), options.begin(), options.end());
    const kb::test::ProgramRun run = kb::test::runKerbstone(args);
    EXPECT_TRUE(run.exited && run.status == 0) << run.output;
    return Json::parse(kb::test::readBytes(dir / "track.gltf"));
}

// The fallback is static because a reference is returned: a node without extras gives an empty
// object that outlives the call, on which value() and contains() still work. Otherwise the
// reference points into the node, so the document has to stay alive while it is used.
const Json& extrasOf(const Json& node) {
    static const Json none = Json::object();
    return node.contains("extras") ? node["extras"]["kerbstone"] : none;
}

// The node named `name`, and its children named with `suffix`.
const Json* named(const Json& doc, const std::string& name) {
    // The first match wins, and the pointer is into `doc`; callers assert that it isn't null
    // before following it.
    for (const Json& n : doc["nodes"])
        if (n.value("name", "") == name) return &n;
    return nullptr;
}

std::vector<const Json*> childrenEndingWith(const Json& doc, const Json& node, const std::string& suffix) {
    std::vector<const Json*> out;
    // glTF lists children as indices into the document's node array; a leaf has no such list, and
    // the empty default makes the loop do nothing.
    for (const int c : node.value("children", std::vector<int>{})) {
        const Json& child = doc["nodes"][static_cast<std::size_t>(c)];
        const std::string name = child.value("name", "");
        // The name has to be longer than the suffix, which also keeps the subtraction from
        // wrapping: "RoadCoin-col" has 12 characters, so the 4 from position 8 are compared with
        // "-col". An empty suffix takes every child that has a name.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(&child);
    }
    return out;
}

TEST(TrackExport, EveryNodeIsNamedOnceAndSaysWhatItIsInTheGame) {
    kb::test::TempDir dir;
    const Json doc = exportLevel(dir, {});
    const std::set<std::string> kinds{"road", "coin", "obstacle", "checkpoint", "spawn", "finish", "prop", "terrain"};
    std::set<std::string> names;
    std::map<std::string, int> count;
    for (const Json& n : doc["nodes"]) {
        // insert() reports false in `second` when the name is already in the set, which is how a
        // repeat shows.
        EXPECT_TRUE(names.insert(n.value("name", "")).second) << "two nodes named " << n.value("name", "");
        const std::string kind = extrasOf(n).value("kind", "");
        // A node without extras gives the empty kind, which isn't in the set, so collider nodes
        // too have to say what they are.
        EXPECT_TRUE(kinds.count(kind)) << n.value("name", "") << ": kind \"" << kind << "\"";
        ++count[kind];
    }
    // The level's five coins, each a trigger box; its eight obstacles, each a solid box; the finish trigger.
    for (const std::string name : {"RoadCoin", "RoadCoin.001", "RoadCoin.002", "RoadCoin.003", "RoadCoin.004"}) {
        const Json* coin = named(doc, name);
        ASSERT_TRUE(coin) << name;
        EXPECT_EQ(extrasOf(*coin)["kind"], "coin");
        const auto cols = childrenEndingWith(doc, *coin, "-col");
        // Exactly one collider, asserted before cols[0] is read: with an empty list that read
        // would be out of bounds.
        ASSERT_EQ(cols.size(), 1u) << name;
        EXPECT_EQ(cols[0]->value("name", ""), name + "-col");
        EXPECT_EQ(extrasOf(*cols[0])["collider"]["shape"], "box");
        EXPECT_EQ(extrasOf(*cols[0])["collider"]["trigger"], true);
        EXPECT_TRUE(cols[0]->contains("mesh"));
    }
    // Repeated names count up from .001, so a sixth coin would be .005; its absence makes the
    // number exactly five.
    EXPECT_FALSE(named(doc, "RoadCoin.005"));
    for (int i = 0; i < 8; ++i) {
        // The first has the bare name and the last, i = 7, is "CrashObstacle.007"; the fixed "00"
        // holds only while i has one digit.
        const std::string name = i == 0 ? "CrashObstacle" : "CrashObstacle.00" + std::to_string(i);
        const Json* obstacle = named(doc, name);
        ASSERT_TRUE(obstacle) << name;
        EXPECT_EQ(extrasOf(*obstacle)["kind"], "obstacle");
        const auto cols = childrenEndingWith(doc, *obstacle, "-col");
        ASSERT_EQ(cols.size(), 1u) << name;
        EXPECT_EQ(extrasOf(*cols[0])["collider"]["trigger"], false);
    }
    const Json* finish = named(doc, "Finish");
    ASSERT_TRUE(finish);
    EXPECT_EQ(extrasOf(*finish)["kind"], "finish");
    ASSERT_EQ(childrenEndingWith(doc, *finish, "-col").size(), 1u);
    EXPECT_EQ(extrasOf(*named(doc, "StartPoint"))["kind"], "spawn");
    // Five volumes with one box each: (2 + 3) * 2 = 10, as the loop above counts collider nodes
    // under their own kind.
    EXPECT_EQ(count["checkpoint"], 10);  // two celebration volumes, three splits and their trigger boxes
    // A lofted surface names its spline and group.
    const Json* surface = named(doc, "Surface0");
    ASSERT_TRUE(surface);
    // The whole object is compared, so an additional key fails here as much as a missing one; the
    // order of keys doesn't matter.
    EXPECT_EQ(extrasOf(*surface), Json::parse(R"({"kind": "road", "spline": "Road", "group": 0})"));
    EXPECT_EQ(extrasOf(*named(doc, "Terrain"))["kind"], "terrain");
}

// A player's track with a gate from the editor's palette: the gate and its parts are checkpoints.
TEST(TrackExport, ATracksCheckpointGateIsACheckpoint) {
    kb::test::TempDir dir;
    const fs::path assets = KB_ASSET_DIR;
    Json track = Json::parse(kb::test::readBytes(assets / "tracks" / "new_track.json"));
    const Json palette = Json::parse(kb::test::readBytes(assets / "tracks" / "palette.json"));
    // rfind with position 0 can match only at the start, so this takes the palette objects whose
    // id begins with "Checkpoint", the gate's parts along with the gate.
    for (const Json& o : palette["objects"])
        if (o.value("id", "").rfind("Checkpoint", 0) == 0) track["objects"].push_back(o);
    dir.write("tracks/Gate.json", track.dump());
    const kb::test::ProgramRun run = kb::test::runKerbstone(
        {"export", (dir / "tracks" / "Gate.json").string(), "--out", (dir / "gate.gltf").string()});
    ASSERT_TRUE(run.exited && run.status == 0) << run.output;
    const Json doc = Json::parse(kb::test::readBytes(dir / "gate.gltf"));
    const Json* gate = named(doc, "Checkpoint");
    ASSERT_TRUE(gate);
    EXPECT_EQ(extrasOf(*gate)["kind"], "checkpoint");
    // The empty suffix asks for all of the gate's named children.
    for (const Json* part : childrenEndingWith(doc, *gate, "")) EXPECT_EQ(extrasOf(*part)["kind"], "checkpoint");
}

TEST(TrackExport, SplinesSunAndCameraCanBeFollowedInAnotherTool) {
    kb::test::TempDir dir;
    const Json doc = exportLevel(dir, {});
    for (const std::string spline : {"Road", "LoopRoad", "Road2"}) {
        const Json* node = named(doc, spline);
        ASSERT_TRUE(node) << spline;
        const Json& curve = extrasOf(*node)["curve"];
        ASSERT_TRUE(curve.is_object()) << spline;
        // None of the three is a closed curve, LoopRoad included.
        EXPECT_EQ(curve["loop"], false);
        ASSERT_GE(curve["points"].size(), 2u);
        for (const Json& p : curve["points"]) {
            for (const char* key : {"position", "inTangent", "outTangent"}) EXPECT_EQ(p[key].size(), 3u) << key;
            EXPECT_TRUE(p["roll"].is_number() && p["width"].is_number()) << p.dump();
        }
        const auto lines = childrenEndingWith(doc, *node, "-centreline");
        ASSERT_EQ(lines.size(), 1u) << spline;
        // From the line's node by index to its mesh, and below from the primitive's POSITION to
        // its accessor, whose count gives the number of points without decoding the buffer.
        const Json& prim = doc["meshes"][(*lines[0])["mesh"].get<std::size_t>()]["primitives"][0];
        // Mode 3 is glTF's LINE_STRIP: one open line through the points in order.
        EXPECT_EQ(prim["mode"], 3);
        // About a point a metre along the road.
        const float length = curve["length"];
        const std::size_t points = doc["accessors"][prim["attributes"]["POSITION"].get<std::size_t>()]["count"];
        // A strip has one point more than it has pieces, so 100 m in one-metre steps would be 101
        // points; the tolerance of 2 takes in that end point and the rounding of the last step.
        EXPECT_NEAR(static_cast<float>(points), length, 2.0f) << spline;
    }
    const Json& lights = doc["extensions"]["KHR_lights_punctual"]["lights"];
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0]["type"], "directional");
    EXPECT_EQ(doc["cameras"].size(), 1u);
    const Json& environment = doc["scenes"][0]["extras"]["kerbstone"];
    EXPECT_EQ(environment["sun"], "Sun");
    EXPECT_EQ(environment["ambient"].size(), 3u);
    // The engine's shading as it is: diffuse only, back faces culled.
    for (const Json& m : doc["materials"]) {
        // glTF takes a missing metallicFactor as 1, full metal, so the zero has to be written out.
        // A missing doubleSided means false, hence the default below.
        EXPECT_EQ(m["pbrMetallicRoughness"]["metallicFactor"], 0.0);
        EXPECT_EQ(m["pbrMetallicRoughness"]["roughnessFactor"], 1.0);
        EXPECT_FALSE(m.value("doubleSided", false));
    }
}

TEST(TrackExport, OptionsLeaveOutCollidersAndCurves) {
    kb::test::TempDir dir;
    // Only the number of nodes is kept from the full export, as the next call writes over its
    // file.
    const std::size_t all = exportLevel(dir, {})["nodes"].size();
    const Json doc = exportLevel(dir, {"--no-colliders", "--no-curves"});
    // Fewer nodes than in the full export shows that the options took something out; the loop then
    // checks that no collider, centreline or curve data is left.
    EXPECT_LT(doc["nodes"].size(), all);
    for (const Json& n : doc["nodes"]) {
        const std::string name = n.value("name", "");
        EXPECT_EQ(name.find("-col"), std::string::npos) << name;
        EXPECT_EQ(name.find("-centreline"), std::string::npos) << name;
        EXPECT_FALSE(extrasOf(n).contains("curve")) << name;
    }
    // The objects that only trigger stay, with their meaning.
    ASSERT_TRUE(named(doc, "Finish"));
    EXPECT_EQ(extrasOf(*named(doc, "Finish"))["kind"], "finish");
    const kb::test::ProgramRun bad =
        kb::test::runKerbstone({"export", kLevel.string(), "--out", (dir / "t.obj").string(), "--quantize"});
    // `exited` tells a refusal with an error status from a run ended by a signal.
    EXPECT_TRUE(bad.exited && bad.status != 0);
    EXPECT_NE(bad.output.find("--quantize is for glTF"), std::string::npos) << bad.output;
}

}  // namespace
