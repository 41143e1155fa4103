// `kerbstone spline ...` end to end: the program's files and JSON against the same scene run in the test.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/assets/MeshFiles.h"
#include "spline/SplineFormer.h"
#include "tests/support/TestWorld.h"

namespace {

// The tests below search this file's text for exact pieces such as "slice.obj", "[45, 4, 30]" and
// "\"SegmentsNumber\": 24", so a change to the scene must keep those pieces or change them here
// too.
const std::string kScene = std::string(KB_TEST_DATA_DIR) + "/spline/loop_road.json";

// One finished run: both streams in full, and the exit code, or -1 if the process did not exit
// normally.
struct Result {
    int status;
    std::string out, err;
};

// Binary mode keeps each byte as written. A file that cannot be opened reads as an empty string,
// with no error.
std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program through the shell, so `args` must bring its own quotes around paths. Both
// streams go to fixed file names in `dir`, so each call overwrites the output of the one before;
// the text is read back into the Result before that can happen.
Result kerbstone(const kb::test::TempDir& dir, const std::string& args) {
    const auto out = dir / "stdout.txt", err = dir / "stderr.txt";
    const std::string command = "\"" + std::string(KB_KERBSTONE_EXE) + "\" spline " + args + " > \"" + out.string() +
                                "\" 2> \"" + err.string() + "\"";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status rather than the exit code, hence the macros. An exit code
    // lies between 0 and 255, so -1 cannot be mistaken for one.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(out), read(err)};
}

// The scene as the command sees it: after the spline's creation and first frame.
struct InProcess {
    kb::test::TestWorld world;
    // Points into `world`, so it may be used only while this InProcess lives.
    SplineFormer* spline;
    InProcess() {
        world->loadSceneFile(kScene);
        world.step();
        spline = &world.component<SplineFormer>("Road");
    }
};

TEST(SplineCommandTest, LoftWritesTheResultMeshAndReplacesAnOldFile) {
    kb::test::TempDir dir;
    InProcess expected;
    const kb::Mesh& mesh = *(*expected.spline->LoftingGroups)[0]->ResultMesh;
    // With no vertices the loop below would compare nothing and the test would pass on an empty
    // loft.
    ASSERT_GT(mesh.vertexCount(), 0);
    for (const char* name : {"road.obj", "road.glb", "road.gltf"}) {
        SCOPED_TRACE(name);
        // The old content is not a mesh, so loading succeeds only if the command really replaced
        // it.
        dir.write(name, "an old file");
        const Result r = kerbstone(dir, "loft \"" + kScene + "\" --out \"" + (dir / name).string() + "\"");
        ASSERT_EQ(0, r.status) << r.err;
        const kb::MeshPtr written = kb::loadMesh(dir / name);
        // Must stop the test on a mismatch, because the loop uses one index for both meshes. It
        // also means that the file has to keep the vertex order.
        ASSERT_EQ(mesh.vertexCount(), written->vertexCount());
        EXPECT_EQ(mesh.triangleCount(), written->triangleCount());
        for (int i = 0; i < mesh.vertexCount(); ++i) {
            const kb::Vector3 a = mesh.vertices()[static_cast<size_t>(i)];
            const kb::Vector3 b = written->vertices()[static_cast<size_t>(i)];
            ASSERT_NEAR(a.x, b.x, 1e-4f) << i;
            ASSERT_NEAR(a.y, b.y, 1e-4f) << i;
            ASSERT_NEAR(a.z, b.z, 1e-4f) << i;
        }
    }
}

TEST(SplineCommandTest, SampleAndWaypointsPrintWhatTheSplineHolds) {
    kb::test::TempDir dir;
    InProcess expected;

    const Result sample = kerbstone(dir, "sample \"" + kScene + "\" --points 7");
    ASSERT_EQ(0, sample.status) << sample.err;
    const auto points = nlohmann::json::parse(sample.out).at("points");
    const auto local = expected.spline->GetSplinePoints(7);
    // Keeps points[i] in range: indexing a const JSON array past its end is undefined.
    ASSERT_EQ(local.size(), points.size());
    for (size_t i = 0; i < local.size(); ++i) {
        // Printed in the shortest form that reads back as the same float.
        EXPECT_EQ(local[i].x, points[i][0].get<float>());
        EXPECT_EQ(local[i].y, points[i][1].get<float>());
        EXPECT_EQ(local[i].z, points[i][2].get<float>());
    }

    const Result waypoints = kerbstone(dir, "waypoints \"" + kScene + "\" --object Road");
    ASSERT_EQ(0, waypoints.status) << waypoints.err;
    const auto path = nlohmann::json::parse(waypoints.out);
    const WaypointsModule& m = *expected.spline->WaypointsModule;
    EXPECT_EQ(m.Looped(), path.at("loop").get<bool>());
    EXPECT_EQ(m.PathLength(), path.at("pathLength").get<float>());
    const auto& list = path.at("waypoints");
    ASSERT_EQ(m.Waypoints().size(), list.size());
    // The fixed count guards against both sides agreeing on an empty or shortened list.
    ASSERT_EQ(12u, list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(static_cast<int>(i), list[i].at("number").get<int>());
        EXPECT_EQ(m.Waypoints()[i]->DistancePosition, list[i].at("distance").get<float>());
        EXPECT_EQ(m.Waypoints()[i]->Position.z, list[i].at("position")[2].get<float>());
    }
}

// The test scene with its segment mesh replaced by `mesh`, written into `dir`.
std::filesystem::path withMesh(const kb::test::TempDir& dir, const std::string& mesh, const std::string& bytes) {
    std::string scene = read(kScene);
    // The 9 is the length of "slice.obj" and must change with that name. Only the first occurrence
    // is replaced, and if there is none, replace throws std::out_of_range, so a changed scene
    // cannot go unnoticed.
    scene.replace(scene.find("slice.obj"), 9, mesh);
    dir.write(mesh, bytes);
    return dir.write("with-" + mesh + ".json", scene);
}

// The test scene with `from` replaced by `to`, written into `dir`.
std::filesystem::path edited(const kb::test::TempDir& dir, const std::string& name, const std::string& from,
                             const std::string& to) {
    std::string scene = read(kScene);
    // Replaces the first match only; a `from` that is not in the scene makes replace throw.
    scene.replace(scene.find(from), from.size(), to);
    // The edited scene still names slice.obj, so a copy of the mesh goes into the same folder.
    dir.write("slice.obj", read(std::string(KB_TEST_DATA_DIR) + "/spline/slice.obj"));
    return dir.write(name + ".json", scene);
}

// The brackets balance, so depth is all that is wrong here. The text before them is 40 characters
// long and its outer object is level 1, so the 256th "[" opens level 257 at column 40 + 256 = 296,
// the column the DeepMesh case expects.
const std::string deepGltf =
    R"({"asset": {"version": "2.0"}, "extras": )" + std::string(20000, '[') + std::string(20000, ']') + "}";

TEST(SplineCommandTest, BadInputGivesOneLineAndAFailingExit) {
    kb::test::TempDir dir;
    const std::string data = KB_TEST_DATA_DIR;
    struct Case {
        const char* name;
        std::string args;
        std::string says;
    };
    // Building this array already writes the edited scenes and meshes, before any command runs.
    // FarNode's expected figures are 3e38 times cos 30° (2.59808e+38) and 3e38 times -sin 30°
    // (-1.5e+38): the message gives the node's position after rotation, not the numbers in the
    // file.
    const Case cases[] = {
        {"MissingFile", "sample \"" + data + "/spline/none.json\" --points 3", "no such scene file"},
        {"MalformedScene", "waypoints \"" + data + "/spline/slice.obj\"", "slice.obj"},
        {"UnknownObject", "waypoints \"" + kScene + "\" --object Nowhere", "\"Nowhere\""},
        {"UnknownGroup", "loft \"" + kScene + "\" --group 4 --out \"" + (dir / "x.obj").string() + "\"",
         "no lofting group 4"},
        {"UnwritableOutput", "loft \"" + kScene + "\" --out \"" + (dir / "missing" / "x.obj").string() + "\"",
         "missing"},
        {"UnknownMeshType", "loft \"" + kScene + "\" --out \"" + (dir / "x.stl").string() + "\"", "x.stl"},
        {"NegativePoints", "sample \"" + kScene + "\" --points -2", "--points"},
        {"TooManyPoints", "sample \"" + kScene + "\" --points 30000000",
         "--points: at most 1000000 points, got 30000000"},
        {"FarNode", "sample \"" + edited(dir, "far", "[45, 4, 30]", "[3e38, 4, 30]").string() + "\" --points 3",
         "the spline \"Road\": Nodes[2] (node \"node2\") lies at (2.59808e+38, 4, -1.5e+38), beyond 1000000 units on "
         "an axis"},
        {"NodeListedTwice",
         "waypoints \"" +
             edited(dir, "twice", R"("ref": "n2", "component": "SplineNode" })",
                    R"("ref": "n2", "component": "SplineNode" }, { "ref": "n2", "component": "SplineNode" })")
                 .string() +
             "\"",
         "the spline \"Road\": Nodes[3] (node \"n2\") is listed again: it is Nodes[2] already"},
        // A mesh the scene names: the error names the mesh file, not the output.
        {"DeepMesh", "waypoints \"" + withMesh(dir, "deep.gltf", deepGltf).string() + "\"",
         "deep.gltf: at line 1, column 296: JSON nested deeper than 256 levels"},
        {"MeshOfNothing",
         "loft \"" + withMesh(dir, "text.obj", "a text file\n").string() + "\" --out \"" + (dir / "x.obj").string() +
             "\"",
         "text.obj: no faces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = kerbstone(dir, c.args);
        EXPECT_NE(0, r.status);
        EXPECT_TRUE(r.out.empty()) << r.out;
        // An empty string would pass the one-line check below, since find gives npos and size() -
        // 1 wraps round to the same value.
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(0u, r.err.rfind("kerbstone spline: ", 0)) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
    }
    // UnknownGroup and MeshOfNothing both name this output, and a failed loft must not leave it
    // behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.obj"));
}

// Settings the spline's own rules repair are said as warnings (the scene rules', as every mode says them) and
// the command goes on; the most points
// `sample` takes are streamed out.
TEST(SplineCommandTest, RepairedSettingsWarnAndTheLargestSampleStreams) {
    kb::test::TempDir dir;
    for (const char* segments : {"-5", "1000000000"}) {
        SCOPED_TRACE(segments);
        const auto scene =
            edited(dir, "segments", "\"SegmentsNumber\": 24", std::string("\"SegmentsNumber\": ") + segments);
        const Result r = kerbstone(dir, "loft \"" + scene.string() + "\" --out \"" + (dir / "out.obj").string() + "\"");
        EXPECT_EQ(0, r.status) << r.err;
        // Only the start of stderr is checked, so further text may follow this warning.
        EXPECT_EQ(0u, r.err.rfind("warning: " + scene.string() +
                                      ": at objects[0].components[2].SegmentsNumber: the spline \"Road\": "
                                      "SegmentsNumber " +
                                      segments,
                                  0))
            << r.err;
        EXPECT_NO_THROW(kb::loadMesh(dir / "out.obj"));
    }
    const Result r = kerbstone(dir, "sample \"" + kScene + "\" --points 1000000");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(0u, r.out.rfind(R"({"object":"Road","points":[[)", 0));
    size_t points = 0;
    // Counts the separators between points: three points have two, hence the + 1 below. Scanning
    // the text avoids parsing a million points.
    for (size_t at = r.out.find("],["); at != std::string::npos; at = r.out.find("],[", at + 3)) ++points;
    EXPECT_EQ(points + 1, 1000000u);
    // The last point as the spline gives it.
    const auto last =
        nlohmann::json::parse(r.out.substr(r.out.rfind("],[") + 2, r.out.size() - r.out.rfind("],[") - 5));
    InProcess in;
    // Two points are enough, because the last sample is the end of the spline whatever the count.
    const auto end = in.spline->GetSplinePoints(2).back();
    // `last` is the final [x,y,z] alone: the cut starts at the "[" of the last "],[" and leaves
    // out the three characters that close the output.
    EXPECT_EQ(last[0].get<float>(), end.x);
    EXPECT_EQ(last[2].get<float>(), end.z);
}

}  // namespace
