// The scene validator as its callers use it (the editor's panel, a track check): findings with the file and the
// JSON path, errors and warnings in file order, the world left as it was; and the loader applying the same rules.
#include <gtest/gtest.h>

#include <string>

#include "platform/Log.h"
#include "platform/SceneValidation.h"
#include "platform/TypeRegistry.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

// A component with a single number, there for the lane rule to judge.
class RuleProbe : public Component {
public:
    int Lanes = 1;
    static void describe(TypeBuilder<RuleProbe>& t) { t.field("Lanes", &RuleProbe::Lanes); }
};
// The name given here is what "type" in the JSON and the rule below both refer to, so the three
// must match.
void registerRuleProbe(TypeRegistry& r) { r.add<RuleProbe>("RuleProbe"); }
KB_REGISTER_TYPES(registerRuleProbe)

// Lanes: 0 is refused, above 4 warned of.
void checkLanes(const Value& component, SceneRuleReport& report) {
    // The rule sees the raw JSON of the component, before a RuleProbe is built from it, so the
    // field may be absent or of the wrong type.
    const Value* lanes = component.find("Lanes");
    // Neither case is the rule's to report: an absent field keeps its default of 1, and a wrong
    // type is found by the build. With "x" this leaves one finding, "expected a number, got a
    // string".
    if (!lanes || !lanes->isNumber()) return;
    if (lanes->asNumber() == 0) report.error("Lanes", "\"" + report.objectName() + "\" has no lane");
    if (lanes->asNumber() > 4) report.warning("Lanes", "\"" + report.objectName() + "\" has more than 4 lanes");
}
// Ties the rule to the component's type name, so it runs for RuleProbe components in validation
// and in loading alike.
void registerLaneRule() { addSceneRule("RuleProbe", checkLanes); }
KB_REGISTER_SCENE_RULE(registerLaneRule)

std::string lanes(const std::string& a, const std::string& b) {
    // The arguments are pasted in as raw JSON, so "6" becomes the number 6, not a string.
    return R"({"objects": [{"name": "A", "components": [{"type": "RuleProbe", "Lanes": )" + a +
           R"(}]}, {"name": "B", "components": [{"type": "RuleProbe", "Lanes": )" + b + "}]}]}";
}

// One finding as a test expects it; error is false for a warning, and message need only be the
// beginning of the real text.
struct Expected {
    bool error;
    std::string path, message;
};

// Compares findings in order, so a test also fixes the sequence in which they are reported.
void expectFindings(const SceneFindings& found, const std::vector<Expected>& expected, const std::string& file) {
    // Has to be the fatal kind: it leaves the function on a mismatch, before the loop could index
    // past the end of the shorter list.
    ASSERT_EQ(found.items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found.items[i].file, file);
        EXPECT_EQ(found.items[i].isError(), expected[i].error);
        EXPECT_EQ(found.items[i].path, expected[i].path);
        EXPECT_EQ(found.items[i].message.substr(0, expected[i].message.size()), expected[i].message);
    }
    // The two ways of asking about errors must agree, also for an empty list or one with warnings
    // only.
    EXPECT_EQ(found.hasErrors(), found.firstError() != nullptr);
}

TEST(SceneValidation, FindingsNameTheFileAndThePlaceAndLeaveTheWorld) {
    struct Case {
        const char* name;
        std::string json;
        std::vector<Expected> findings;
    };
    // The truncated text is 13 characters long, so column 14 is the place just past its end. In
    // the last case the warning from the rule and the error from the build both appear, so a
    // warning does not stop the later checks.
    const Case cases[] = {
        {"a sound scene", lanes("2", "3"), {}},
        {"rules: a warning, then an error",
         lanes("6", "0"),
         {{false, "objects[0].components[0].Lanes", "\"A\" has more than 4 lanes"},
          {true, "objects[1].components[0].Lanes", "\"B\" has no lane"}}},
        {"malformed JSON", "{\"objects\": [", {{true, "line 1, column 14", "malformed JSON"}}},
        {"a key twice",
         R"({"objects": [{"name": "A", "name": "B"}]})",
         {{true, "objects[0].name", "duplicate key \"name\""}}},
        {"what only a build finds",
         R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         {{true, "objects[0].components[0].type", "unknown component type \"Nope\""}}},
        {"a warning and what a build finds",
         R"({"objects": [{"name": "A", "components": [{"type": "RuleProbe",
            "Lanes": 9}, {"type": "RuleProbe", "Lanes": "x"}]}]})",
         {{false, "objects[0].components[0].Lanes", "\"A\" has more than 4 lanes"},
          {true, "objects[0].components[1].Lanes", "expected a number, got a string"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld w;
        // A scene with its own name is loaded first, so that the checks below can tell if
        // validation replaced it or added to it.
        w->loadSceneText(R"({"objects": [{"name": "Keep"}]})", "base.json");
        log::Capture log;
        expectFindings(validateSceneText(w.world(), c.json, "level.json"), c.findings, "level.json");
        EXPECT_TRUE(log.lines().empty());  // findings are returned, not logged
        EXPECT_EQ(w->activeSceneName(), "base.json");
        EXPECT_EQ(w->objectCount(), 1u);
    }
}

TEST(SceneValidation, FilesAndTheLoaderGoThroughTheSameRules) {
    test::TempDir dir;
    test::TestWorld w;
    // With no file there is no place in it to name, so the path is empty.
    expectFindings(validateSceneFile(w.world(), dir / "none.json"), {{true, "", "cannot open the file"}},
                   (dir / "none.json").string());
    const auto refused = dir.write("refused.json", lanes("0", "1"));
    expectFindings(validateSceneFile(w.world(), refused),
                   {{true, "objects[0].components[0].Lanes", "\"A\" has no lane"}}, refused.string());
    // The error that validation returned as a finding makes the loader throw.
    EXPECT_THROW(w->loadSceneFile(refused), SceneFileError);

    const auto warned = dir.write("warned.json", lanes("5", "1"));
    const SceneFindings found = validateSceneFile(w.world(), warned);
    ASSERT_EQ(found.warnings().size(), 1u);
    // Starts after validation, so the lines counted are the loader's own.
    log::Capture log;
    w->loadSceneFile(warned);
    // A warning does not stop the load; it is logged once, with the same text the validator gives.
    EXPECT_EQ(log.count(found.warnings()[0]->text()), 1);
    EXPECT_EQ(found.warnings()[0]->text(),
              warned.string() + ": at objects[0].components[0].Lanes: \"A\" has more than 4 lanes");
}

}  // namespace
