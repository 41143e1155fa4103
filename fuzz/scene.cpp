// Scene and template files: any bytes either load, or throw SceneFileError naming the file while the running
// scene stays exactly as it was. A loaded scene, and a template copied from the same bytes, then run frames.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/JsonFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/MeshFilter.h"
#include "platform/Template.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"

namespace {
// Feeds one input to the engine twice, first as a scene and then as a template copied into a small
// base scene. FuzzProbe is the component both can name: its fields exercise the codecs while
// loading, and its frame methods follow the loaded references and copy further templates. Meshes
// and templates come from a scratch asset folder written once, before the world is made. A refused
// file is judged by comparing the world with its state before the attempt. The world outlives each
// input, so a run has to empty it at its end.
enum class Gear { Park, Drive, Reverse };
// Has no EnumNames, unlike Gear, so an enum without a name table is registered too.
enum class Plain { Zero, One };
}  // namespace

// The names follow the order of the enumerators: Reverse has the value 2 and names[2] is
// "Reverse". The specialization has to stand before the code that uses the names of Gear, so keep
// it above FuzzProbe.
template <>
struct kb::EnumNames<Gear> {
    static constexpr const char* names[] = {"Park", "Drive", "Reverse"};
};

namespace {

// A plain struct with a field list of its own. FuzzProbe holds it both as list elements and behind
// a pointer that may be null, and its Anchor puts an object reference inside a nested value.
struct Weld {
    bool Enabled = true;
    float Distance = 0.01f;
    std::vector<int> Ids;
    kb::Handle<kb::GameObject> Anchor;
    static void describeFields(kb::FieldList<Weld>& f) {
        f.field("Enabled", &Weld::Enabled)
            .field("Distance", &Weld::Distance)
            .field("Ids", &Weld::Ids)
            .field("Anchor", &Weld::Anchor);
    }
};

// One field of every kind a component can register, so the codecs see every shape of value.
class FuzzProbe : public kb::Component {
public:
    bool Flag = false;
    int Count = 0;
    std::uint8_t Small = 0;
    long long Big = 0;
    unsigned Unsigned = 0;
    float Scale = 1.0f;
    double Precise = 0.0;
    std::string Label;
    Gear Mode = Gear::Park;
    Plain Number = Plain::Zero;
    kb::Vector2 V2;
    kb::Vector3 V3;
    kb::Vector4 V4;
    kb::Quaternion Q;
    kb::Color C;
    kb::Handle<kb::GameObject> Target;
    kb::Handle<FuzzProbe> Peer;
    kb::Handle<kb::MeshFilter> Filter;
    std::vector<kb::Handle<kb::GameObject>> Items;
    std::vector<kb::Handle<FuzzProbe>> Peers;
    std::vector<Weld> Welds;
    std::vector<std::vector<float>> Grid;
    std::shared_ptr<Weld> Optional;
    kb::MeshPtr Mesh;
    kb::TemplatePtr Spawn;

    // Copies the template it names once, where the scene puts it; a bad template is a file error too.
    void onFirstFrame() override {
        if (!Spawn) return;
        // Counted before the copy, so that a template failing halfway shows up as a higher count
        // in the handler.
        const std::size_t before = countObjects(world());
        try {
            world().instantiate(*Spawn, V3, kb::Quaternion::identity(), &transform());
        } catch (const kb::SceneFileError& e) {
            kb::fuzz::check(countObjects(world()) == before, "a bad template left objects behind");
        }
    }
    void onFrame() override {
        // Reading through every reference: none may dangle.
        if (Target) (void)Target->name();
        // The value read is thrown away; the access itself is the test. An empty handle is
        // skipped, since a scene may leave any reference out.
        if (Peer) (void)Peer->Count;
        if (Filter) (void)Filter->sharedMesh();
        for (auto& h : Items)
            if (h) (void)h->name();
        for (auto& w : Welds)
            if (w.Anchor) (void)w.Anchor->name();
    }

    static std::size_t countObjects(kb::World& w) {
        std::size_t n = 0;
        w.forEachObject([&](kb::GameObject&) { ++n; });
        return n;
    }

    // The strings are the keys a scene file uses: "Count": 7 in kBase sets Count. A field added
    // above needs a line here, or no input can reach it.
    static void describe(kb::TypeBuilder<FuzzProbe>& t) {
        t.field("Flag", &FuzzProbe::Flag)
            .field("Count", &FuzzProbe::Count)
            .field("Small", &FuzzProbe::Small)
            .field("Big", &FuzzProbe::Big)
            .field("Unsigned", &FuzzProbe::Unsigned)
            .field("Scale", &FuzzProbe::Scale)
            .field("Precise", &FuzzProbe::Precise)
            .field("Label", &FuzzProbe::Label)
            .field("Mode", &FuzzProbe::Mode)
            .field("Number", &FuzzProbe::Number)
            .field("V2", &FuzzProbe::V2)
            .field("V3", &FuzzProbe::V3)
            .field("V4", &FuzzProbe::V4)
            .field("Q", &FuzzProbe::Q)
            .field("C", &FuzzProbe::C)
            .field("Target", &FuzzProbe::Target)
            .field("Peer", &FuzzProbe::Peer)
            .field("Filter", &FuzzProbe::Filter)
            .field("Items", &FuzzProbe::Items)
            .field("Peers", &FuzzProbe::Peers)
            .field("Welds", &FuzzProbe::Welds)
            .field("Grid", &FuzzProbe::Grid)
            .field("Optional", &FuzzProbe::Optional)
            .field("Mesh", &FuzzProbe::Mesh)
            .field("Spawn", &FuzzProbe::Spawn);
    }
};
// This name is what "type" holds in kBase and kCarTemplate, so they have to change together.
void registerFuzzTypes(kb::TypeRegistry& r) { r.add<FuzzProbe>("FuzzProbe"); }
KB_REGISTER_TYPES(registerFuzzTypes)

constexpr const char* kTriangleObj = "o tri\nv 0 0 0\nv 1 0 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";
// The lengths have to agree: 3 corners of 3 floats of 4 bytes make the 36 bytes given for both the
// buffer and its view.
constexpr const char* kTriangleGltf = R"({"asset": {"version": "2.0"},
  "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAAAAAAIA/"}],
  "bufferViews": [{"buffer": 0, "byteLength": 36}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}]})";
// The body refers to the wheel before the wheel is listed, so references must resolve after all
// objects are known. Its probe names no Spawn, so copying this template adds two objects and goes
// no deeper.
constexpr const char* kCarTemplate = R"({"objects": [
  {"id": "body", "name": "Car", "components": [{"type": "FuzzProbe", "Target": {"ref": "wheel"}},
                                               {"type": "MeshFilter", "Mesh": {"asset": "meshes/tri.obj"}}]},
  {"id": "wheel", "name": "Wheel", "parent": "body", "position": [1, 0, 0]}]})";
// One object that refers to itself. It is loaded outside any try block, so it must stay valid: an
// error in it would end every run.
constexpr const char* kBase = R"({"objects": [{"id": "keep", "name": "Keep",
  "components": [{"type": "FuzzProbe", "Count": 7, "Target": {"ref": "keep"}}]}]})";

// The asset folder the scenes may name: good and bad meshes and templates.
const kb::fuzz::ScratchFolder& assetFolder() {
    static const kb::fuzz::ScratchFolder folder;  // removed at exit
    // The initializer of this static runs once, on the first call, after the folder above exists.
    // Later calls just return the folder.
    static const bool written = [] {
        folder.write("meshes/tri.obj", kTriangleObj);
        folder.write("meshes/tri.gltf", kTriangleGltf);
        folder.write("meshes/bad.obj", "v 0 0\n");
        folder.write("meshes/bad.gltf", "{\"asset\": {}}");
        folder.write("meshes/road.fbx", "not a mesh");
        folder.write("templates/car.json", kCarTemplate);
        // This one parses as JSON but has a number as its id, where the good files have a string.
        // The next one is cut off and does not parse, so both stages of refusal can be reached.
        folder.write("templates/bad.json", "{\"objects\": [{\"id\": 1}]}");
        folder.write("templates/broken.json", "{\"objects\": [");
        return true;
    }();
    (void)written;
    return folder;
}

std::size_t countObjects(kb::World& w) { return FuzzProbe::countObjects(w); }

// Compares two trees by kind, then by content, one call deeper for each level of nesting. Members
// are compared by position, so {"a":1,"b":2} and {"b":2,"a":1} differ.
bool same(const kb::Value& a, const kb::Value& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case kb::Value::Kind::Null: return true;
        case kb::Value::Kind::Bool: return a.asBool() == b.asBool();
        case kb::Value::Kind::Number: return a.asNumber() == b.asNumber();
        case kb::Value::Kind::String: return a.asString() == b.asString();
        case kb::Value::Kind::Array:
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!same(a.asArray()[i], b.asArray()[i])) return false;
            return true;
        case kb::Value::Kind::Object:
            if (a.members().size() != b.members().size()) return false;
            for (std::size_t i = 0; i < a.members().size(); ++i)
                if (a.members()[i].first != b.members()[i].first || !same(a.members()[i].second, b.members()[i].second))
                    return false;
            return true;
    }
    // Reached only if kind() is none of the values above, as each case returns.
    return false;
}

void clearWorld(kb::World& w) {
    // A copy of the list, because destroying objects changes the world's roots. The pointers can
    // still be asked isAlive() in the loop, since the memory is freed in the step that follows it.
    const auto roots = w.roots();
    for (kb::GameObject* r : roots)
        if (r->isAlive()) w.destroyImmediate(*r);
    w.step();  // frees what was destroyed
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kb::fuzz::quietLog();
    (void)assetFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Never deleted, so its destructor does not run at exit among statics that may already be
    // gone.
    static kb::World& world = *new kb::World(assetFolder().path());
    const std::string input = kb::fuzz::expanded(data, size);  // nesting and lists past the input length too
    const std::string_view text(input);

    world.loadSceneText(kBase, "base.json");
    const std::size_t baseObjects = countObjects(world);
    bool loaded = false;
    try {
        world.loadSceneText(text, "fuzz.json");
        loaded = true;
    } catch (const kb::SceneFileError& e) {
        kb::fuzz::check(e.file() == "fuzz.json", std::string("the error names another file: ") + e.what());
        // The count alone proves little: kBase has one object, and so may a half-loaded scene. The
        // object's name and the scene's name tell the two apart.
        kb::fuzz::check(
            countObjects(world) == baseObjects && world.findObject("Keep") && world.activeSceneName() == "base.json",
            std::string("a bad scene changed the running one: ") + e.what());
    }
    // Outside the try block, so an error thrown while frames run is not taken for a refused file.
    if (loaded) world.run(3);

    // The same bytes as a template, copied into the base scene.
    clearWorld(world);
    // Loaded anew, since the input's scene may have replaced it and its frames may have added
    // objects.
    world.loadSceneText(kBase, "base.json");
    try {
        const kb::Value tree = kb::parseJsonText(text, "templates/fuzz.json");
        // What the engine writes it reads back as it was (member order included).
        kb::fuzz::check(same(tree, kb::parseJsonText(kb::toJsonText(tree), "again.json")),
                        "a JSON tree changed when written and read back");
        const kb::Template t("templates/fuzz.json", tree);
        const std::size_t before = countObjects(world);
        // The inner try judges a tree that parsed but cannot be copied; text that does not parse
        // goes to the outer handler, before any object is made.
        try {
            world.instantiate(t, {1, 2, 3}, kb::Quaternion::identity());
            world.run(2);
        } catch (const kb::SceneFileError& e) {
            kb::fuzz::check(e.file() == "templates/fuzz.json",
                            std::string("the error names another file: ") + e.what());
            kb::fuzz::check(countObjects(world) == before,
                            std::string("a bad template left objects behind: ") + e.what());
        }
    } catch (const kb::SceneFileError&) {
        // Not JSON: the scene load above already said so.
    }
    clearWorld(world);
    return 0;
}
