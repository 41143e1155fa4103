/*
 * Loads scenes and templates from JSON text and checks either the objects, fields and references
 * that come out or the error raised instead. The Holder component has fields of many kinds, and
 * its describe list ties their JSON names to its members, so a scene naming that type runs the
 * readers for numbers, text, enums, references and nested options. Bad input must end in a
 * SceneFileError with file, path and reason while the loaded scene stays. Template copies must
 * each keep their references inside themselves.
 */
#include <gtest/gtest.h>

#include "platform/Assets.h"
#include "platform/FieldCodec.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {
enum class Mode { Auto = 0, Manual = 1 };
}  // namespace

// The unnamed namespace is closed around this because a template of kb can only be specialized
// from a namespace that encloses kb, and it must come before Holder uses Mode as a field.
template <>
struct kb::EnumNames<Mode> {
    // Position follows the enumerator's value: "Manual" at index 1 stands for Mode::Manual = 1.
    // Keep both in the same order when adding a mode.
    static constexpr const char* names[] = {"Auto", "Manual"};
};

namespace {

struct Options {
    bool Weld = true;
    float WeldingDistance = 0.01f;
    // Lets Options be read as a nested JSON object inside a component, though it is not a
    // component itself.
    static void describeFields(FieldList<Options>& f) {
        f.field("Weld", &Options::Weld).field("WeldingDistance", &Options::WeldingDistance);
    }
};

class Holder : public Component {
public:
    int Count = 3;
    float Scale = 1.0f;
    std::string Label = "x";
    Vector3 Offset{0, 0, 1};
    Color Tint = Color::white();
    Mode TangentMode = Mode::Auto;
    Handle<GameObject> Target;
    Handle<Holder> Peer;
    std::vector<Handle<GameObject>> Items;
    std::shared_ptr<Options> Opts;
    // Left out of describe, so a scene cannot set it; only the hook below does.
    bool sawPeerAtCreation = false;
    // Records whether Peer already resolves when the hook runs, which a check after loading could
    // not tell.
    void onCreated() override { sawPeerAtCreation = static_cast<bool>(Peer); }
    static void describe(TypeBuilder<Holder>& t) {
        // These strings are the keys a scene may use; a key outside the list, such as "Bogus", is
        // an error and is not skipped.
        t.field("Count", &Holder::Count)
            .field("Scale", &Holder::Scale)
            .field("Label", &Holder::Label)
            .field("Offset", &Holder::Offset)
            .field("Tint", &Holder::Tint)
            .field("TangentMode", &Holder::TangentMode)
            .field("Target", &Holder::Target)
            .field("Peer", &Holder::Peer)
            .field("Items", &Holder::Items)
            .field("Opts", &Holder::Opts);
    }
};
void registerHolder(TypeRegistry& r) { r.add<Holder>("Holder"); }
KB_REGISTER_TYPES(registerHolder)
}  // namespace

// "a" refers to "b" before "b" appears in the text, so references can only be resolved once the
// objects exist. A reference with "component" yields that component, one without it the object.
TEST(SceneFile, ReadsFieldsReferencesAndHierarchy) {
    test::TestWorld w;
    w.load(R"({"objects": [
      {"id": "a", "name": "A", "tag": "Vehicle", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Holder", "Count": 7, "Scale": 2.5, "Label": "hi", "Offset": [1, 0, 0],
                       "Tint": [1, 0, 0, 1], "TangentMode": "Manual", "Target": {"ref": "b"},
                       "Peer": {"ref": "b", "component": "Holder"}, "Items": [{"ref": "a"}, {"ref": "b"}],
                       "Opts": {"Weld": false}}]},
      {"id": "b", "name": "B", "parent": "a", "position": [0, 0, 1], "active": false,
       "components": [{"type": "Holder"}]},
      {"id": "c", "name": "C", "parent": "a"}]})");
    GameObject& a = w.object("A");
    Holder& h = *a.getComponent<Holder>();
    EXPECT_EQ(h.Count, 7);
    EXPECT_EQ(h.Scale, 2.5f);
    EXPECT_EQ(h.Label, "hi");
    EXPECT_EQ(h.Tint, Color::red());
    EXPECT_EQ(h.TangentMode, Mode::Manual);
    EXPECT_EQ(h.Target.get(), &w.object("B"));
    EXPECT_EQ(h.Peer.get(), w.object("B").getComponent<Holder>());
    EXPECT_TRUE(h.sawPeerAtCreation);  // references are set before any hook runs
    ASSERT_EQ(h.Items.size(), 2u);
    ASSERT_TRUE(h.Opts);
    EXPECT_FALSE(h.Opts->Weld);
    EXPECT_EQ(h.Opts->WeldingDistance, 0.01f);  // defaults stay for fields not in the file
    EXPECT_EQ(a.tag(), "Vehicle");
    EXPECT_EQ(a.layer(), 3);
    // Children keep the order of the file: B is listed before C.
    EXPECT_EQ(a.transform().child(0), &w.object("B").transform());
    EXPECT_EQ(a.transform().child(1), &w.object("C").transform());
    // The turn takes (0, 0, 1) to (1, 0, 0), and adding the parent's (1, 2, 3) gives (2, 2, 3).
    // Without the turn it would be (1, 2, 4).
    const Vector3 bp = w.object("B").transform().position();
    EXPECT_NEAR(bp.x, 2, 1e-5);  // (0,0,1) turned 90 degrees about up, then moved by the parent
    EXPECT_NEAR(bp.z, 3, 1e-5);
    EXPECT_FALSE(w.object("B").activeInHierarchy());
}

TEST(SceneFile, ErrorsNameFilePathAndExpectationAndChangeNothing) {
    struct Case {
        const char* json;
        const char* path;
        const char* what;
    };
    // Paths point at the exact element: 1e39 fits a double but not a float, so position[1] is
    // named. Text that does not parse has no JSON path and gets line and column instead; column 25
    // is the brace after the stray comma.
    const Case cases[] = {
        {R"({"objects": [{"id": "a", "components": [{"type": "Nope"}]}]})", "objects[0].components[0].type",
         "unknown component type \"Nope\""},
        {R"({"objects": [{"id": "a", "components": [{"type": "Holder", "Bogus": 1}]}]})",
         "objects[0].components[0].Bogus", "unknown field \"Bogus\" of Holder"},
        {R"({"objects": [{"id": "a", "components": [{"type": "Holder", "Count": "three"}]}]})",
         "objects[0].components[0].Count", "expected a number, got a string"},
        {R"({"objects": [{"id": "a", "components": [{"type": "Holder", "Count": 1.5}]}]})",
         "objects[0].components[0].Count", "expected an integer"},
        {R"({"objects": [{"id": "a", "components": [{"type": "Holder", "Offset": [1, 2]}]}]})",
         "objects[0].components[0].Offset", "expected an array of 3 numbers"},
        {R"({"objects": [{"id": "a", "components": [{"type": "Holder", "Target": {"ref": "zz"}}]}]})",
         "objects[0].components[0].Target", "dangling reference: no object with id \"zz\""},
        {R"({"objects": [{"id": "a", "components": [{"type": "Holder", "Peer": {"ref": "a", "component": "Other"}}]}]})",
         "objects[0].components[0].Peer", "object \"a\" has no Other component"},
        {R"({"objects": [{"id": "a", "parent": "q"}]})", "objects[0].parent", "parent \"q\" is not an object"},
        {R"({"objects": [{"id": "a"}, {"id": "a"}]})", "objects[1].id", "duplicate id \"a\""},
        {R"({"objects": [{"id": "a", "position": [0, 1e39, 0]}]})", "objects[0].position[1]", "not finite"},
        {R"({"objects": [{"id": "a", "layer": 40}]})", "objects[0].layer", "outside 0..31"},
        {R"({"objects": [{"id": "a",}]})", "line 1, column 25", "malformed JSON"},
        {R"({"things": []})", "things", "unknown key"},
    };
    for (const Case& c : cases) {
        test::TestWorld w;
        // Gives each case a scene to lose, so a load that clears or builds before it has checked
        // everything shows up below.
        w.load(R"({"objects": [{"id": "keep", "name": "Keep"}]})");
        try {
            w->loadSceneText(c.json, "level.json");
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const SceneFileError& e) {
            EXPECT_EQ(e.file(), "level.json");
            EXPECT_EQ(e.path(), c.path) << c.json;
            EXPECT_NE(e.detail().find(c.what), std::string::npos) << e.what();
        }
        EXPECT_NO_THROW(w.object("Keep"));  // the old scene is untouched
        EXPECT_EQ(w->objectCount(), 1u);
    }
}

// One template is placed twice, to show that the copies are separate and that each gets its own
// pose.
TEST(SceneFile, TemplatesAreCopiedAtAPose) {
    test::TempDir dir;
    dir.write("templates/car.json", R"({"objects": [
        {"id": "body", "name": "Car", "components": [{"type": "Holder", "Target": {"ref": "wheel"}}]},
        {"id": "wheel", "name": "Wheel", "parent": "body", "position": [1, 0, 0]}]})");
    World world(dir.path());
    TemplatePtr car = world.assets().loadTemplate("templates/car.json");
    GameObject& c1 = world.instantiate(*car, {10, 0, 0}, Quaternion::angleAxis(90, Vector3::up()));
    GameObject& c2 = world.instantiate(*car, {0, 0, 0}, Quaternion::identity());
    EXPECT_NE(&c1, &c2);
    // Target must lead to the wheel of this copy, not to that of the template or of the other car.
    EXPECT_EQ(c1.getComponent<Holder>()->Target.get(), &c1.transform().child(0)->gameObject());
    const Vector3 wheel = c1.transform().child(0)->position();
    // The wheel's local (1, 0, 0) turned 90 degrees about up is (0, 0, -1); the car's (10, 0, 0)
    // added gives (10, 0, -1).
    EXPECT_NEAR(wheel.x, 10, 1e-5);
    EXPECT_NEAR(wheel.z, -1, 1e-5);
    // Two copies of two objects; the loaded template itself adds none to the world.
    EXPECT_EQ(world.objectCount(), 4u);
}
