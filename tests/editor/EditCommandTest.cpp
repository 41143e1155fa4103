// `kerbstone edit` as a designer runs it: a scripted drag, Ctrl+S and X in a real window (under the display
// it finds, or xvfb-run; skipped without either), and a bad scene file reported with no window at all.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/JsonFile.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "tests/support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kScene = R"({"objects": [
{"id": "Sun", "name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]},
{"id": "Road", "name": "Road", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}, {"type": "MeshCollider"},
  {"type": "SplineFormer", "SegmentsNumber": 10,
   "Nodes": [{"ref": "n0", "component": "SplineNode"}, {"ref": "n1", "component": "SplineNode"},
             {"ref": "n2", "component": "SplineNode"}],
   "LoftingGroups": [{"SegmentMesh": {"asset": "meshes/roads/road_surface.obj"},
                      "MeshFilter": {"ref": "Road", "component": "MeshFilter"},
                      "MeshCollider": {"ref": "Road", "component": "MeshCollider"}}]}]},
{"id": "n0", "name": "node0", "parent": "Road", "position": [0, 0, 0],
 "components": [{"type": "SplineNode", "SplineFormer": {"ref": "Road", "component": "SplineFormer"}}]},
{"id": "n1", "name": "node1", "parent": "Road", "position": [0, 0, 20],
 "components": [{"type": "SplineNode", "SplineFormer": {"ref": "Road", "component": "SplineFormer"}}]},
{"id": "n2", "name": "node2", "parent": "Road", "position": [0, 0, 40],
 "components": [{"type": "SplineNode", "SplineFormer": {"ref": "Road", "component": "SplineFormer"}}]}
]})";

// --select frames the node in the middle of the view: grab it there and drag it with Shift along the ground,
// then save and export.
constexpr const char* kScript = R"({"events": [
{"frame": 3, "pointer": [640, 360]}, {"frame": 3, "key": "LeftShift", "down": true},
{"frame": 4, "mouse": 0, "down": true},
{"frame": 6, "pointer": [700, 380]}, {"frame": 8, "pointer": [760, 400]},
{"frame": 10, "mouse": 0, "down": false}, {"frame": 10, "key": "LeftShift", "down": false},
{"frame": 14, "key": "LeftControl", "down": true}, {"frame": 15, "key": "S", "down": true},
{"frame": 16, "key": "S", "down": false}, {"frame": 16, "key": "LeftControl", "down": false},
{"frame": 18, "key": "X", "down": true}, {"frame": 19, "key": "X", "down": false}
]})";

// A drag to the right, undone with Ctrl+Z, a drag to the left, then Ctrl+S: only the second drag is saved.
constexpr const char* kUndoScript = R"({"events": [
{"frame": 3, "pointer": [640, 360]}, {"frame": 3, "key": "LeftShift", "down": true},
{"frame": 4, "mouse": 0, "down": true},
{"frame": 6, "pointer": [700, 360]}, {"frame": 8, "pointer": [760, 360]},
{"frame": 10, "mouse": 0, "down": false}, {"frame": 10, "key": "LeftShift", "down": false},
{"frame": 13, "key": "LeftControl", "down": true}, {"frame": 14, "key": "Z", "down": true},
{"frame": 15, "key": "Z", "down": false}, {"frame": 15, "key": "LeftControl", "down": false},
{"frame": 18, "pointer": [640, 360]}, {"frame": 18, "key": "LeftShift", "down": true},
{"frame": 19, "mouse": 0, "down": true},
{"frame": 21, "pointer": [580, 360]}, {"frame": 23, "pointer": [520, 360]},
{"frame": 25, "mouse": 0, "down": false}, {"frame": 25, "key": "LeftShift", "down": false},
{"frame": 28, "key": "LeftControl", "down": true}, {"frame": 29, "key": "S", "down": true},
{"frame": 30, "key": "S", "down": false}, {"frame": 30, "key": "LeftControl", "down": false}
]})";

// A click as a hand makes it: the pointer moves there and the button goes down in one frame, up in the next.
std::string click(int frame, int x, int y) {
    const std::string f = std::to_string(frame), up = std::to_string(frame + 1);
    return R"({"frame": )" + f + R"(, "pointer": [)" + std::to_string(x) + ", " + std::to_string(y) + "]}, " +
           R"({"frame": )" + f + R"(, "mouse": 0, "down": true}, {"frame": )" + up +
           R"(, "mouse": 0, "down": false}, )";
}

std::string keyTap(int frame, const char* key) {
    return std::string(R"({"frame": )") + std::to_string(frame) + R"(, "key": ")" + key + R"(", "down": true}, )" +
           R"({"frame": )" + std::to_string(frame + 1) + R"(, "key": ")" + key + R"(", "down": false}, )";
}

// Ctrl+S, closing the list of events.
std::string saveAndEnd(int frame) {
    return R"({"frame": )" + std::to_string(frame) + R"(, "key": "LeftControl", "down": true}, )" +
           keyTap(frame + 1, "S") + R"({"frame": )" + std::to_string(frame + 2) +
           R"(, "key": "LeftControl", "down": false}]})";
}

std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int exitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

bool canOpenWindows() {
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    return display || std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

// `kerbstone edit` in a window (under xvfb-run when there is no display), its output in log.txt.
int runEditor(const kb::test::TempDir& dir, const std::string& arguments) {
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    const std::string run = std::string("ASAN_OPTIONS=detect_leaks=0 ") +
                            (display ? "" : "xvfb-run -a -s '-screen 0 1280x720x24' ") + "'" + KB_KERBSTONE_EXE +
                            "' edit " + arguments + " > '" + (dir / "log.txt").string() + "' 2>&1";
    return exitCode(std::system(run.c_str()));
}

// A left-button drag as a hand makes it: down at `from`, two moves, up at `to` (frames frame .. frame + 5).
std::string drag(int frame, const std::array<int, 2>& from, const std::array<int, 2>& to) {
    auto at = [](int f, int x, int y) {
        return R"({"frame": )" + std::to_string(f) + R"(, "pointer": [)" + std::to_string(x) + ", " +
               std::to_string(y) + "]}, ";
    };
    return at(frame, from[0], from[1]) + R"({"frame": )" + std::to_string(frame) + R"(, "mouse": 0, "down": true}, )" +
           at(frame + 2, (from[0] + to[0]) / 2, (from[1] + to[1]) / 2) + at(frame + 4, to[0], to[1]) + R"({"frame": )" +
           std::to_string(frame + 5) + R"(, "mouse": 0, "down": false}, )";
}

// The component of a type on object `id` in a scene document; null when there is none.
kb::Value componentOf(const kb::Value& scene, const std::string& id, const std::string& type) {
    for (const kb::Value& o : scene.find("objects")->asArray())
        if (o.find("id")->asString() == id)
            for (const kb::Value& c : o.find("components")->asArray())
                if (c.find("type")->asString() == type) return c;
    return {};
}

kb::Value positionOf(const kb::Value& scene, const std::string& id) {
    for (const kb::Value& o : scene.find("objects")->asArray())
        if (o.find("id")->asString() == id) return *o.find("position");
    return {};
}

TEST(EditCommand, ScriptedDragSaveAndExportInAWindow) {
    kb::test::TempDir dir;
    dir.write("track.json", kScene);
    dir.write("script.json", kScript);
    if (!canOpenWindows()) GTEST_SKIP() << "no display and no xvfb-run";
    ASSERT_EQ(runEditor(dir, "'" + (dir / "track.json").string() + "' --select n1 --input '" +
                                 (dir / "script.json").string() + "' --export-dir '" + (dir / "out").string() +
                                 "' --screenshot '" + (dir / "shot.png").string() + "' --frames 24"),
              0)
        << read(dir / "log.txt");
    const std::string log = read(dir / "log.txt");
    EXPECT_NE(log.find("Saved "), std::string::npos) << log;
    EXPECT_TRUE(fs::is_regular_file(dir / "shot.png"));

    // The saved node moved along the ground.
    const kb::Value scene = kb::parseJsonFile(dir / "track.json");
    const kb::Value* moved = nullptr;
    for (const kb::Value& o : scene.find("objects")->asArray())
        if (o.find("id")->asString() == "n1") moved = o.find("position");
    ASSERT_NE(moved, nullptr);
    const double x = moved->asArray()[0].asNumber(), y = moved->asArray()[1].asNumber(),
                 z = moved->asArray()[2].asNumber();
    EXPECT_EQ(y, 0.0);
    EXPECT_GT(std::hypot(x, z - 20.0), 1.0) << x << ", " << z;
    EXPECT_EQ(scene.find("objects")->size(), 5u);

    const fs::path folder = dir / "out" / "Generated" / "Splines";
    EXPECT_TRUE(fs::is_regular_file(folder / "Road Lg#0 result.glb")) << log;
    EXPECT_TRUE(fs::is_regular_file(folder / "Road Lg#0 result.obj")) << log;
}

TEST(EditCommand, ScriptedEditUndoSaveAndReloadInAWindow) {
    if (!canOpenWindows()) GTEST_SKIP() << "no display and no xvfb-run";
    kb::test::TempDir dir;
    dir.write("track.json", kScene);
    dir.write("script.json", kUndoScript);
    const std::string file = "'" + (dir / "track.json").string() + "'";
    ASSERT_EQ(runEditor(dir, file + " --select n1 --input '" + (dir / "script.json").string() + "' --frames 34"), 0)
        << read(dir / "log.txt");
    const std::string log = read(dir / "log.txt");
    EXPECT_NE(log.find("Undid Move node1"), std::string::npos) << log;
    EXPECT_NE(log.find("Saved "), std::string::npos) << log;

    // Screen right is the view's right: the undone drag would have moved the node that way, the saved one went
    // the other way.
    const kb::Value moved = positionOf(kb::parseJsonFile(dir / "track.json"), "n1");
    ASSERT_TRUE(moved.isArray());
    const double x = moved.asArray()[0].asNumber(), z = moved.asArray()[2].asNumber();
    EXPECT_LT(x, -1.0) << x << ", " << z;
    EXPECT_EQ(moved.asArray()[1].asNumber(), 0.0);

    // Reloaded, the saved scene opens and shows the road where it was saved.
    ASSERT_EQ(runEditor(dir, file + " --select n1 --screenshot '" + (dir / "again.png").string() + "' --frames 3"), 0)
        << read(dir / "log.txt");
    EXPECT_TRUE(fs::is_regular_file(dir / "again.png"));
    const kb::Value again = positionOf(kb::parseJsonFile(dir / "track.json"), "n1");
    EXPECT_EQ(again.asArray()[0].asNumber(), x) << "opening and closing changes nothing";
}

// Where the inspector's items are in a 1280x720 window (pixels, origin bottom-left), as it lays them out.
constexpr int kSplinesHeaderWithANode[2] = {60, 414};  // "Splines", below a selected node's fields
constexpr int kRemoveNode[2] = {139, 582};             // "Remove node"
constexpr int kSplinesHeader[2] = {60, 582};           // "Splines", nothing selected
constexpr int kNewSpline[2] = {56, 534};               // "New spline", once "Splines" is open

int splineNodes(const kb::Value& scene, const std::string& id) {
    for (const kb::Value& o : scene.find("objects")->asArray())
        if (o.find("id")->asString() == id)
            for (const kb::Value& c : o.find("components")->asArray())
                if (c.find("type")->asString() == "SplineFormer") return static_cast<int>(c.find("Nodes")->size());
    return -1;
}

// The panel owns the pointer over it: a click there neither clears the selection nor reaches the view, so an
// item shown only while a node is selected can be pressed; and the next click in the view, straight after one
// on the panel, is the view's.
TEST(EditCommand, PanelClicksStayInThePanelAndTheNextClickIsTheViews) {
    if (!canOpenWindows()) GTEST_SKIP() << "no display and no xvfb-run";
    kb::test::TempDir dir;
    dir.write("track.json", kScene);
    dir.write("panel.json", "{\"events\": [" + click(4, kSplinesHeaderWithANode[0], kSplinesHeaderWithANode[1]) +
                                click(8, kRemoveNode[0], kRemoveNode[1]) + saveAndEnd(12));
    const std::string file = "'" + (dir / "track.json").string() + "'";
    ASSERT_EQ(runEditor(dir, file + " --select n1 --input '" + (dir / "panel.json").string() + "' --frames 18"), 0)
        << read(dir / "log.txt");
    std::string log = read(dir / "log.txt");
    EXPECT_NE(log.find("Removed node1"), std::string::npos) << log;
    EXPECT_EQ(splineNodes(kb::parseJsonFile(dir / "track.json"), "Road"), 2) << log;

    // "New spline" pressed, then five clicks on the ground: five nodes.
    dir.write("track.json", kScene);
    std::string script =
        "{\"events\": [" + click(3, kSplinesHeader[0], kSplinesHeader[1]) + click(7, kNewSpline[0], kNewSpline[1]);
    const int ground[5][2] = {{900, 500}, {1000, 450}, {1100, 400}, {1150, 300}, {1000, 200}};
    for (int i = 0; i < 5; ++i) script += click(11 + 3 * i, ground[i][0], ground[i][1]);
    dir.write("place.json", script + keyTap(27, "Return") + saveAndEnd(30));
    ASSERT_EQ(runEditor(dir, file + " --input '" + (dir / "place.json").string() + "' --frames 36"), 0)
        << read(dir / "log.txt");
    log = read(dir / "log.txt");
    EXPECT_NE(log.find("Placed 5 nodes of Road 2"), std::string::npos) << log;
    const kb::Value scene = kb::parseJsonFile(dir / "track.json");
    EXPECT_EQ(splineNodes(scene, "Road_2"), 5) << log;
    EXPECT_EQ(splineNodes(scene, "Road"), 3);
}

TEST(EditCommand, BadSceneIsNamedWithItsPlaceAndNeedsNoWindow) {
    kb::test::TempDir dir;
    dir.write("bad.json", R"({"objects": [{"id": "a", "components": [{"type": "NoSuchType"}]}]})");
    const std::string before = read(dir / "bad.json");
    const std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" + std::string(KB_KERBSTONE_EXE) +
                            "' edit '" + (dir / "bad.json").string() + "' > '" + (dir / "log.txt").string() + "' 2>&1";
    EXPECT_EQ(exitCode(std::system(run.c_str())), 1);
    const std::string log = read(dir / "log.txt");
    EXPECT_NE(log.find("bad.json: at objects[0].components[0].type: unknown component type \"NoSuchType\""),
              std::string::npos)
        << log;
    EXPECT_EQ(read(dir / "bad.json"), before);
    const std::string missing = "'" + std::string(KB_KERBSTONE_EXE) + "' edit '" + (dir / "none.json").string() +
                                "' > '" + (dir / "log.txt").string() + "' 2>&1";
    EXPECT_EQ(exitCode(std::system(missing.c_str())), 1);
    EXPECT_NE(read(dir / "log.txt").find("none.json: no such scene file"), std::string::npos);
}

}  // namespace

namespace {

// A designer's first track, end to end in a window: `kerbstone edit --new`, a coin, a crash obstacle and a
// checkpoint placed with the palette's keys and clicks on the road (in the view --select frames), saved; opened and
// saved again to the byte; driven to the finish by the autopilot with `kerbstone --track`; its record kept under its
// name for the MY TRACKS page.
TEST(EditCommand, AFirstTrackIsMadeFurnishedSavedAndFinished) {
    if (!canOpenWindows()) GTEST_SKIP() << "no display and no xvfb-run";
    kb::test::TempDir dir;
    const fs::path data = dir / "data", track = data / "tracks" / "Journey.json";
    // A coin, an obstacle and a checkpoint placed with the keys and clicks; then node 2 selected again, its
    // violet width ring dragged out across the road and its orange roll ring turned to one side.
    dir.write("place.json", "{\"events\": [" + keyTap(8, "Alpha1") + click(10, 560, 300) + keyTap(14, "Alpha2") +
                                click(16, 805, 520) + keyTap(20, "Alpha3") + click(22, 660, 110) +
                                keyTap(26, "Escape") + click(28, 640, 360) + drag(31, {750, 384}, {800, 384}) +
                                drag(38, {640, 472}, {620, 470}) + saveAndEnd(46));
    ASSERT_EQ(runEditor(dir, "--new Journey --data-dir '" + data.string() + "' --select Road_n2 --input '" +
                                 (dir / "place.json").string() + "' --frames 52"),
              0)
        << read(dir / "log.txt");
    std::string log = read(dir / "log.txt");
    for (const char* placed : {"Placed coin RoadCoin", "Placed crash obstacle CrashObstacle", "Placed checkpoint"})
        EXPECT_NE(log.find(placed), std::string::npos) << placed << "\n" << log;
    const std::string saved = read(track);
    ASSERT_NE(saved.find(R"("id": "Checkpoint")"), std::string::npos) << saved;
    const kb::Value node = componentOf(kb::parseJsonFile(track), "Road_n2", "SplineNode");
    ASSERT_TRUE(node.find("LoftWidthScale") && node.find("AdditionalLoftAngle")) << saved;
    EXPECT_GT(node.find("LoftWidthScale")->asNumber(), 1.1) << "wider at the node";
    EXPECT_GT(std::fabs(node.find("AdditionalLoftAngle")->asNumber()), 3.0) << "banked at the node";
    EXPECT_LT(std::fabs(node.find("AdditionalLoftAngle")->asNumber()), 30.0);

    dir.write("save.json", "{\"events\": [" + saveAndEnd(4));
    ASSERT_EQ(runEditor(dir, "'" + track.string() + "' --input '" + (dir / "save.json").string() + "' --frames 8"), 0)
        << read(dir / "log.txt");
    EXPECT_EQ(read(track), saved) << "opened and saved again: the same bytes";

    const std::string run = "'" + std::string(KB_KERBSTONE_EXE) + "' --headless --track '" + track.string() +
                            "' --autopilot --frames 1500 --data-dir '" + data.string() + "' > '" +
                            (dir / "drive.txt").string() + "' 2>&1";
    ASSERT_EQ(exitCode(std::system(run.c_str())), 0) << read(dir / "drive.txt");
    log = read(dir / "drive.txt");
    EXPECT_NE(log.find("Autopilot: reached the finish of scene 1000"), std::string::npos) << log;
    EXPECT_EQ(log.find("crashed"), std::string::npos) << log;
    auto store = kb::engine::SqlitePreferenceStore::open(data / "progress.sqlite");
    EXPECT_GT(store->getInt("Best_Time_track:Journey_C"), 0) << "the record MY TRACKS shows";
}

}  // namespace
