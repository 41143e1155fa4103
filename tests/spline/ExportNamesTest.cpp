// Names of exported lofted meshes with every switch, and the export action that writes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <stdexcept>

#include "editor/SplineExport.h"
#include "engine/assets/MeshFiles.h"
#include "platform/GameObject.h"
#include "platform/MeshPrimitives.h"
#include "spline/SplineFormer.h"
#include "tests/spline/SplineFixtures.h"
#include "tests/support/TestWorld.h"

namespace {

using Options = SplineFormer::ExportOptionsContainer;

// Builds a scene with one spline, loads it into a test world, and checks first the names that
// GetName composes and then the files that exportLoftingGroup writes. A test sets switches on the
// spline's ExportOptions, or gives a group a ResultMesh, before it asks for a name or an export.
// The options live in the loaded component, so a switch or the counter keeps its value from one
// call to the next within a test. The world owns the spline and its groups; the raw pointers kept
// here are valid only while this object lives.
struct Spline {
    explicit Spline(const std::string& name = "Road", int groups = 1) {
        splinetest::SplineSpec s;
        s.name = name;
        s.nodes = {{{0, 0, 0}}, {{0, 0, 10}}};
        s.groups.resize(static_cast<size_t>(groups));
        w.load(splinetest::sceneText(s));
        sf = &w.component<SplineFormer>(name);
    }
    // Gives a bare pointer into the spline's own list. The index is not checked, so it has to stay
    // below the group count passed to the constructor.
    SplineFormer::LoftingGroup* group(size_t i) { return (*sf->LoftingGroups)[i].get(); }
    kb::test::TestWorld w;
    SplineFormer* sf = nullptr;
};

// One row of the table: the switches to set, the group to ask about and the exact name expected.
// Every switch is given, so a row does not depend on the options' defaults.
struct NameCase {
    const char* what;
    bool extended, objectName, groupIndex, dateTime, autoIncrement;
    const char* customName;
    int group;  // -1: a group that is not the spline's
    const char* expected;
};

// The rows show how parts are joined: those present are separated by one space, and those switched
// off or empty leave no space behind. "Road" with no index and an empty custom name gives "Road",
// not "Road " with a trailing blank.
TEST(ExportNames, EverySwitch) {
    const NameCase cases[] = {
        {"fixed pattern", false, true, true, false, false, "result", 0, "Road Lg#0 result"},
        {"fixed pattern ignores the switches", false, false, false, true, true, "", 1, "Road Lg#1 result"},
        {"extended defaults", true, true, true, false, false, "result", 0, "Road Lg#0 result"},
        {"second group", true, true, true, false, false, "result", 1, "Road Lg#1 result"},
        {"nothing at all", true, false, false, false, false, "", 0, ""},
        {"custom only", true, false, false, false, false, "bridge", 0, "bridge"},
        {"object only", true, true, false, false, false, "", 0, "Road"},
        {"index of a foreign group", true, false, true, false, false, "", -1, "Lg#-1"},
        {"fixed pattern, foreign group", false, true, true, false, false, "result", -1, "Road Lg#-1 result"},
    };
    // Never added to a spline's list, so looking up its index finds nothing and the name shows -1.
    SplineFormer::LoftingGroup foreign;
    for (const NameCase& c : cases) {
        // A new spline for each row keeps the counter and switches of one case out of the next.
        // Two groups are made so that index 1 exists.
        Spline s("Road", 2);
        Options& o = *s.sf->ExportOptions;
        o.ExtendedNaming = c.extended;
        o.AddObjectName = c.objectName;
        o.AddLoftingGroupIndex = c.groupIndex;
        o.AddDateTime = c.dateTime;
        o.AddAutoIncrementNumber = c.autoIncrement;
        o.CustomName = c.customName;
        const SplineFormer::LoftingGroup* g = c.group < 0 ? &foreign : s.group(static_cast<size_t>(c.group));
        EXPECT_EQ(o.GetName(*s.sf, g), c.expected) << c.what;
    }
}

// The expected order is object name, group index, custom name, date and then counter.
TEST(ExportNames, DateAndCounterComeLastAndTheCounterCountsOnFromTheScene) {
    Spline s;
    Options& o = *s.sf->ExportOptions;
    o.ExtendedNaming = true;
    o.AddDateTime = true;
    o.AddAutoIncrementNumber = true;
    // The counter is raised before it is printed: from 5 the next name ends in 6 and the one after
    // in 7.
    o._uk = 5;  // as a scene file leaves it
    // The culture's date separator "/" is not allowed in file names.
    const std::regex shape(R"(Road Lg#0 result \d\d_\d\d_\d{4} \d\d:\d\d:\d\d 6)");
    // Kept in a variable because asking for a name changes the counter; a second call for the
    // failure message would print a different name from the one checked.
    const std::string first = o.GetName(*s.sf, s.group(0));
    EXPECT_TRUE(std::regex_match(first, shape)) << first;
    // Without the date the name no longer depends on the clock and can be compared exactly.
    o.AddDateTime = false;
    EXPECT_EQ(o.GetName(*s.sf, s.group(0)), "Road Lg#0 result 7");
    EXPECT_EQ(o._uk, 7);
    // The fixed pattern does not count.
    o.ExtendedNaming = false;
    // The name itself is of no interest here; the call is made to show that it leaves the counter
    // at 7, although the auto-increment switch is still on.
    o.GetName(*s.sf, s.group(0));
    EXPECT_EQ(o._uk, 7);
}

TEST(ExportNames, CounterIsReadFromTheSceneFile) {
    splinetest::SplineSpec spec;
    spec.nodes = {{{0, 0, 0}}, {{0, 0, 10}}};
    std::string text = splinetest::sceneText(spec);
    // The new fields go right after the component's type, inside the same JSON object. The marker
    // has to match the fixture's text exactly, including the space after the comma.
    const std::string at = "\"SplineFormer\", ";
    text.insert(text.find(at) + at.size(),
                "\"ExportOptions\": {\"ExtendedNaming\": true, \"AddAutoIncrementNumber\": true, \"_uk\": 41}, ");
    kb::test::TestWorld w;
    w.load(text);
    SplineFormer& sf = w.component<SplineFormer>("Road");
    // The stored 41 is raised to 42 before use. The switches missing from the JSON keep their
    // defaults, which is why the object name, index and "result" still appear.
    EXPECT_EQ(sf.ExportOptions->GetName(sf, (*sf.LoftingGroups)[0].get()), "Road Lg#0 result 42");
}

TEST(ExportNames, OnlyTheExtendedNameIsCleaned) {
    Spline s;
    // The explicit length of 5 keeps the zero byte and the "c" after it; without it the string
    // would end at "b".
    s.sf->gameObject().setName(std::string("a/b\0c", 5));
    Options& o = *s.sf->ExportOptions;
    // 17 is the 5 bytes of the object name plus the 12 of " Lg#0 result". The fixed pattern passes
    // both the slash and the zero byte through.
    EXPECT_EQ(o.GetName(*s.sf, s.group(0)), std::string("a/b\0c Lg#0 result", 17));
    o.ExtendedNaming = true;
    EXPECT_EQ(o.GetName(*s.sf, s.group(0)), "a_b_c Lg#0 result");
}

// Gives every export test its own temporary folder, with "project" below it as the usual export
// root.
class ExportAction : public ::testing::Test {
protected:
    std::filesystem::path folder() const { return dir.path() / "project" / "Generated" / "Splines"; }
    // Every file under the temporary folder, relative to it.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        // Walks the whole temporary folder rather than the export folder, so a file written beside
        // or above the target shows up too.
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), dir.path()).string());
        // The order of directory iteration is unspecified, so the list is sorted before it is
        // compared.
        std::sort(out.begin(), out.end());
        return out;
    }
    kb::test::TempDir dir;
};

TEST_F(ExportAction, WritesTheResultMeshUnderTheExportFolder) {
    Spline s;
    SplineFormer::LoftingGroup& g = *s.group(0);
    // The default group has no segment mesh and lofts nothing, so a result is put in by hand.
    g.ResultMesh = kb::primitives::box(kb::Vector3(1, 2, 3));
    const auto path = kb::editor::exportLoftingGroup(*s.sf, g, dir.path() / "project");
    EXPECT_EQ(path, folder() / "Road Lg#0 result.obj");
    EXPECT_EQ(kb::loadMesh(path)->vertexCount(), g.ResultMesh->vertexCount());
    const auto gltf = kb::editor::exportLoftingGroup(*s.sf, g, dir.path() / "project", ".gltf");
    EXPECT_EQ(gltf.filename(), "Road Lg#0 result.gltf");
    // The .obj export brings a .mtl along, while the .gltf export adds a single file.
    EXPECT_EQ(files(), (std::vector<std::string>{"project/Generated/Splines/Road Lg#0 result.gltf",
                                                 "project/Generated/Splines/Road Lg#0 result.mtl",
                                                 "project/Generated/Splines/Road Lg#0 result.obj"}));
}

TEST_F(ExportAction, NamesNeverLeaveTheFolder) {
    struct Case {
        const char* object;
        bool extended;
        const char* file;
    };
    // Slashes become underscores even where GetName leaves them in, so "../../escape" turns into
    // one file name. In the extended rows only the object name is left: ".." plus ".obj" gives
    // "...obj".
    const Case cases[] = {
        {"../../escape", false, ".._.._escape Lg#0 result.obj"},
        {"/etc/passwd", false, "_etc_passwd Lg#0 result.obj"},
        {"..", true, "...obj"},
        {"sub/..", true, "sub_...obj"},
    };
    for (const Case& c : cases) {
        Spline s(c.object);
        s.sf->ExportOptions->ExtendedNaming = c.extended;
        // These two settings matter only to the extended rows; the fixed pattern still writes
        // "Lg#0 result".
        s.sf->ExportOptions->AddLoftingGroupIndex = false;
        s.sf->ExportOptions->CustomName = "";
        SplineFormer::LoftingGroup& g = *s.group(0);
        g.ResultMesh = kb::primitives::box(kb::Vector3(1, 1, 1));
        const auto path = kb::editor::exportLoftingGroup(*s.sf, g, dir.path() / "project");
        EXPECT_EQ(path.parent_path(), folder()) << c.object;
        EXPECT_EQ(path.filename(), c.file) << c.object;
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << c.object;
    }
    // rfind with position 0 can match only at the start, which makes this a prefix test over all
    // files from all cases.
    for (const std::string& f : files()) EXPECT_EQ(f.rfind("project/Generated/Splines/", 0), 0u) << f;
}

TEST_F(ExportAction, RefusesWhatItCannotWriteAndWritesNothing) {
    Spline s;
    SplineFormer::LoftingGroup& g = *s.group(0);
    EXPECT_THROW(kb::editor::exportLoftingGroup(*s.sf, g, dir.path()), std::invalid_argument);  // no result mesh
    g.ResultMesh = kb::primitives::box(kb::Vector3(1, 1, 1));
    Options& o = *s.sf->ExportOptions;
    o.ExtendedNaming = true;
    // With the date and counter off by default, no part of the name remains.
    o.AddObjectName = o.AddLoftingGroupIndex = false;
    o.CustomName = "";
    EXPECT_THROW(kb::editor::exportLoftingGroup(*s.sf, g, dir.path()), std::invalid_argument);  // empty name
    EXPECT_TRUE(files().empty());
    // EXPECT_THROW does not hand over the exception, so the call is repeated to read its message.
    try {
        kb::editor::exportLoftingGroup(*s.sf, g, dir.path());
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("empty"), std::string::npos) << e.what();
    }
}

}  // namespace
