// What a scene file may not say of a spline, as every mode that loads the file sees it: the game's loader
// refuses a node listed twice and warns of counts it repairs, and the validator's findings say the same.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/Log.h"
#include "platform/SceneValidation.h"
#include "tests/support/TestWorld.h"

namespace {

const std::string kScene = std::string(KB_TEST_DATA_DIR) + "/spline/loop_road.json";
// This and the next constant are search texts: they must match the scene file character for
// character, spaces included.
const std::string kNode2 = R"({ "ref": "n2", "component": "SplineNode" })";
const std::string kNodeType = R"({ "type": "SplineNode", )";

// Reads the scene afresh and replaces the first occurrence of `from`. A text that is not there
// makes replace() throw std::out_of_range, so a case cannot run on an unedited scene by mistake.
std::string edited(const std::string& from, const std::string& to) {
    std::ifstream in(kScene);
    std::stringstream s;
    s << in.rdbuf();
    std::string scene = s.str();
    scene.replace(scene.find(from), from.size(), to);
    return scene;
}

TEST(SplineSceneRules, TheGameRefusesWhatTheToolsRefuseAndWarnsAlike) {
    struct Case {
        const char* name;
        std::string scene;
        bool refused;
        std::string path, says;
    };
    // The edit of kNodeType hits the first node in the file, which is why those findings name
    // objects[1] and "n0". Doubling the n2 entry makes Nodes[3] repeat Nodes[2].
    const Case cases[] = {
        {"a node listed twice", edited(kNode2, kNode2 + ", " + kNode2), true, "objects[0].components[2].Nodes[3]",
         "the spline \"Road\": Nodes[3] (node \"n2\") is listed again: it is Nodes[2] already; a node may "
         "appear once"},
        {"segments below 0", edited("\"SegmentsNumber\": 24", "\"SegmentsNumber\": -5"), false,
         "objects[0].components[2].SegmentsNumber",
         "the spline \"Road\": SegmentsNumber -5 is below 0: each lofting group lofts one copy"},
        {"segments above the most a loft holds", edited("\"SegmentsNumber\": 24", "\"SegmentsNumber\": 1e9"), false,
         "objects[0].components[2].SegmentsNumber", "the spline \"Road\": SegmentsNumber 1000000000 is above 65535"},
        {"a node's width of 0", edited(kNodeType, kNodeType + R"("LoftWidthScale": 0, )"), true,
         "objects[1].components[0].LoftWidthScale", "the node \"n0\": LoftWidthScale 0 is outside 0.05 to 20"},
        {"a node's width above the most", edited(kNodeType, kNodeType + R"("LoftWidthScale": 1e6, )"), true,
         "objects[1].components[0].LoftWidthScale", "the node \"n0\": LoftWidthScale 1e+06 is outside 0.05 to 20"},
    };
    const std::string folder = std::string(KB_TEST_DATA_DIR) + "/spline";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kb::test::TestWorld w;
        // A small scene to start from, so that a refused load can be seen to leave it active.
        w->loadSceneText(R"({"objects": [{"name": "Keep"}]})", "base.json");
        const kb::SceneFindings found = kb::validateSceneText(w.world(), c.scene, "road.json", folder);
        ASSERT_EQ(found.items.size(), 1u);
        EXPECT_EQ(found.items[0].isError(), c.refused);
        EXPECT_EQ(found.items[0].path, c.path);
        // Only the start of the message is compared; it may go on after the part given in the
        // case.
        EXPECT_EQ(found.items[0].message.substr(0, c.says.size()), c.says);
        // Capturing starts after the validation, so only lines logged by the load are counted.
        kb::log::Capture log;
        if (c.refused) {
            EXPECT_THROW(w->loadSceneText(c.scene, "road.json", -1, folder), kb::SceneFileError);
            EXPECT_EQ(w->activeSceneName(), "base.json");
        } else {
            w->loadSceneText(c.scene, "road.json", -1, folder);
            // The loader must log the validator's finding word for word, and once only.
            EXPECT_EQ(log.count(found.items[0].text()), 1);
        }
    }
}

}  // namespace
