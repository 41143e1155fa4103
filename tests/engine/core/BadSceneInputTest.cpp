// Bad scene files beyond the field errors of SceneFileTest: JSON the reader must refuse cleanly, numbers
// beyond what a field holds, and assets and templates that are missing or bad. Every case names the file and
// the place, and leaves the running scene as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/JsonFile.h"
#include "platform/FieldCodec.h"
#include "platform/MeshFilter.h"
#include "platform/SceneValidation.h"
#include "platform/Template.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

// One byte wide, so it holds 0 to 255; the case that gives Side the number 300 goes past the type
// itself, not just past the two names.
enum class Lane : std::uint8_t { Left, Right };

// Has one field for each kind of value the cases get wrong: signed, wide and unsigned integers, an
// enum, a template and a reference to another object. It has no behaviour of its own; probe()
// writes the scenes that fill it.
class BadInputProbe : public Component {
public:
    int Count = 0;
    // The widest integer field, for numbers that a conversion to long long could not hold. Its
    // largest value is 9223372036854775807.
    long long Big = 0;
    unsigned Unsigned = 0;
    Lane Side = Lane::Left;
    TemplatePtr Car;
    Handle<GameObject> Target;
    // The names given here are the keys probe() callers write in the JSON and the last part of the
    // paths the cases expect, such as objects[0].components[0].Count. Renaming one means changing
    // both.
    static void describe(TypeBuilder<BadInputProbe>& t) {
        t.field("Count", &BadInputProbe::Count)
            .field("Big", &BadInputProbe::Big)
            .field("Unsigned", &BadInputProbe::Unsigned)
            .field("Side", &BadInputProbe::Side)
            .field("Car", &BadInputProbe::Car)
            .field("Target", &BadInputProbe::Target);
    }
};
// The string must equal the "type" that probe() writes, or its cases would fail on an unknown
// component before reaching the field under test.
void registerBadInputProbe(TypeRegistry& r) { r.add<BadInputProbe>("BadInputProbe"); }
KB_REGISTER_TYPES(registerBadInputProbe)

std::string probe(const std::string& fields) {
    // The fields are pasted in unchecked, as one or more "key": value pairs, so a caller can write
    // the same key twice or a number no field can hold. The component lands at
    // objects[0].components[0].
    return R"({"objects": [{"id": "a", "components": [{"type": "BadInputProbe", )" + fields + "}]}]}";
}
std::string meshFilter(const std::string& mesh) {
    // Takes the raw JSON value of Mesh, not a path, so that a bare 5 can stand where an object
    // belongs.
    return R"({"objects": [{"id": "a", "components": [{"type": "MeshFilter", "Mesh": )" + mesh + "}]}]}";
}

// Objects 0..n-1, each the parent of the next.
std::string chain(int n) {
    // The root is written apart because it alone has no parent. With 256 levels allowed,
    // chain(257) ends in o256, the first object too deep, which is why that case expects
    // objects[256].parent.
    std::string json = R"({"objects": [{"id": "o0"})";
    for (int i = 1; i < n; ++i)
        json += R"(, {"id": "o)" + std::to_string(i) + R"(", "parent": "o)" + std::to_string(i - 1) + "\"}";
    return json + "]}";
}

// A glTF file of one triangle whose first x is `x` (bytes of a float, little-endian).
std::string triangleGltf(const char* xBase64) {
    // The buffer is 36 bytes: three vertices of three 4-byte floats. The argument must be exactly
    // six base64 characters. They carry 36 bits, the 32 of x and the first four of y, and any
    // other length would shift all the text that follows.
    return std::string(R"({"asset": {"version": "2.0"},
      "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,)") +
           xBase64 +
           R"(AAAAAAAAAAAAAIA/AAAAAAAAAAAAAAAAAAAAAAAAgD8="}],
      "bufferViews": [{"buffer": 0, "byteLength": 36}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}]})";
}

}  // namespace

TEST(BadSceneInput, RefusedWithFilePlaceAndReasonAndTheSceneKept) {
    test::TempDir dir;
    // The good mesh. The scene that must survive each case uses it, so it has to load.
    dir.write("meshes/tri.gltf", triangleGltf("AAAAAA"));
    dir.write("meshes/nan.gltf", triangleGltf("AADAfw"));  // x of the first vertex is a NaN
    // Declares 65536 vertices, one more than 16-bit indices can number, without any buffer behind
    // them. The count alone goes over the limit, so the file stays tiny.
    dir.write("meshes/huge.gltf", R"({"asset": {"version": "2.0"},
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
      "accessors": [{"componentType": 5126, "count": 65536, "type": "VEC3"}]})");
    // The second line has two coordinates, which gives the ":2:" and "found 2 numbers" in the
    // expected message.
    dir.write("meshes/bad.obj", "v 0 0 0\nv 1 2\n");
    dir.write("meshes/road.fbx", "binary");
    // Stops after 13 characters with the array still open, so the parse error is expected at
    // column 14. The next two templates are well-formed JSON and fail later, on what they
    // describe.
    dir.write("templates/broken.json", R"({"objects": [)");
    dir.write("templates/unknown_part.json", R"({"objects": [{"id": "car", "components": [{"type": "NoSuchPart"}]}]})");
    dir.write("templates/empty.json", R"({"objects": []})");
    // Messages about asset files carry the full path, and the temporary folder is known only at
    // run time.
    const std::string root = dir.path().string();

    // The path is a line and column when the text itself cannot be read, a place in the tree such
    // as objects[0].layer once it can, and empty for the top-level value. The last field, what,
    // needs to hold only the start of the message.
    struct Case {
        std::string name, json, path, what;
    };
    // Columns count from 1, so editing a case's text can move its expected place. In the first
    // case 1e999 fills columns 42 to 46 and is reported at its end, once the whole number is read;
    // NaN fails at its first letter, column 39. Of the 100,000 brackets the 257th is the first
    // beyond 256 levels. 9223372036854775808 is 2^63, one more than a long long holds. The long
    // long maximum rounds to that same value as a double, so a plain "greater than" check between
    // doubles would let it through.
    const std::vector<Case> cases = {
        // Found by fuzz/scripted_input (the JSON reader is shared): escaped as a JSON library exception.
        {"number beyond double range", R"({"objects": [{"id": "a", "position": [0, 1e999, 0]}]})", "line 1, column 46",
         "number 1e999 is out of range"},
        {"NaN is no JSON", R"({"objects": [{"id": "a", "position": [NaN, 0, 0]}]})", "line 1, column 39",
         "malformed JSON: parse error at line 1, column 39: syntax error while parsing value - invalid literal"},
        {"nesting deeper than any scene", std::string(100000, '['), "line 1, column 257",
         "JSON nested deeper than 256 levels"},
        {"not a scene", "[1, 2]", "", "expected an object, got an array"},
        // A key twice was taken silently (the later value): which one a reader takes is a guess.
        {"a top-level key twice", R"({"objects": [], "objects": [{"id": "b"}]})", "objects",
         "duplicate key \"objects\""},
        {"a field twice", probe(R"("Count": 1, "Count": 2)"), "objects[0].components[0].Count",
         "duplicate key \"Count\""},
        {"a key twice in a list's object", R"({"objects": [{"id": "a"}, {"id": "b", "id": "c"}]})", "objects[1].id",
         "duplicate key \"id\""},
        // A 60,000-deep chain overflowed the stack of the walks over the tree (drawing, exporting).
        {"a parent chain deeper than the limit", chain(kMaxObjectDepth + 1), "objects[256].parent",
         "the object is 257 parents deep; at most 256 levels of objects are allowed"},
        {"unknown key of an object", R"({"objects": [{"id": "a", "colour": "red"}]})", "objects[0].colour",
         "unknown key \"colour\" of a scene object"},
        {"component without a type", R"({"objects": [{"id": "a", "components": [{"Count": 1}]}]})",
         "objects[0].components[0]", "a component needs \"type\": NAME"},
        {"reference of the wrong shape", probe(R"("Target": {"id": "a"})"), "objects[0].components[0].Target",
         "expected {\"ref\": ID} or null"},
        {"parents that make a cycle", R"({"objects": [{"id": "a", "parent": "b"}, {"id": "b", "parent": "a"}]})",
         "objects[1].parent", "parent \"a\" makes a cycle"},
        // Found by fuzz/scene: numbers beyond long long were converted before the range check (undefined).
        {"integer beyond long long", probe(R"("Big": 4.294967296e21)"), "objects[0].components[0].Big",
         "integer 4294967296000000000000.000000 is out of range"},
        {"integer just beyond long long", probe(R"("Big": 9223372036854775808)"), "objects[0].components[0].Big",
         "integer 9223372036854775808.000000 is out of range"},
        {"layer beyond long long", R"({"objects": [{"id": "a", "layer": 1e19}]})", "objects[0].layer",
         "integer 10000000000000000000.000000 is out of range"},
        {"negative unsigned", probe(R"("Unsigned": -1)"), "objects[0].components[0].Unsigned",
         "integer -1.000000 is out of range"},
        {"enum beyond its type", probe(R"("Side": 300)"), "objects[0].components[0].Side",
         "integer 300.000000 is out of range"},
        {"enum number that is no integer", probe(R"("Side": 0.5)"), "objects[0].components[0].Side",
         "expected an integer, got 0.500000"},
        {"wrong kind for a mesh", meshFilter("5"), "objects[0].components[0].Mesh", "expected an object, got a number"},
        {"missing mesh", meshFilter(R"({"asset": "meshes/none.obj"})"), "objects[0].components[0].Mesh",
         "cannot load asset \"meshes/none.obj\": missing asset file " + root + "/meshes/none.obj"},
        {"mesh outside the asset folder", meshFilter(R"({"asset": "../tri.gltf"})"), "objects[0].components[0].Mesh",
         "cannot load asset \"../tri.gltf\": asset path \"../tri.gltf\" leaves the asset folder"},
        {"mesh of an unknown type", meshFilter(R"({"asset": "meshes/road.fbx"})"), "objects[0].components[0].Mesh",
         "cannot load asset \"meshes/road.fbx\": " + root +
             "/meshes/road.fbx: unknown mesh file type '.fbx'; expected .obj, .gltf or .glb"},
        {"malformed mesh", meshFilter(R"({"asset": "meshes/bad.obj"})"), "objects[0].components[0].Mesh",
         "cannot load asset \"meshes/bad.obj\": " + root +
             "/meshes/bad.obj:2: expected 3 coordinates after 'v', found 2 numbers"},
        {"mesh over the vertex limit", meshFilter(R"({"asset": "meshes/huge.gltf"})"), "objects[0].components[0].Mesh",
         "cannot load asset \"meshes/huge.gltf\": " + root +
             "/meshes/huge.gltf: mesh 0 primitive 0: 65536 vertices in all, more than the 65535 a mesh can hold "
             "with 16-bit indices"},
        // Found by fuzz/gltf_mesh: a NaN position was taken into the mesh.
        {"NaN in a mesh", meshFilter(R"({"asset": "meshes/nan.gltf"})"), "objects[0].components[0].Mesh",
         "cannot load asset \"meshes/nan.gltf\": " + root +
             "/meshes/nan.gltf: mesh 0 primitive 0 POSITION (accessor 0): element 0 is not finite"},
        {"missing template", probe(R"("Car": {"template": "templates/none.json"})"), "objects[0].components[0].Car",
         "cannot load template \"templates/none.json\": missing template file " + root + "/templates/none.json"},
        {"malformed template", probe(R"("Car": {"template": "templates/broken.json"})"), "objects[0].components[0].Car",
         "template \"templates/broken.json\" is malformed: " + root +
             "/templates/broken.json: at line 1, column 14: malformed JSON: parse error"},
        // A template is built once on trial when a scene names it: copying it later cannot fail mid-frame.
        {"template with an unknown component", probe(R"("Car": {"template": "templates/unknown_part.json"})"),
         "objects[0].components[0].Car",
         "template \"templates/unknown_part.json\" is malformed: templates/unknown_part.json: at "
         "objects[0].components[0]"},
        {"template without a root", probe(R"("Car": {"template": "templates/empty.json"})"),
         "objects[0].components[0].Car",
         "template \"templates/empty.json\" is malformed: templates/empty.json: at objects: a template needs an "
         "object without a parent"},
        {"template of the wrong kind", probe(R"("Car": {"asset": "templates/broken.json"})"),
         "objects[0].components[0].Car", "expected {\"template\": PATH}"},
    };
    // The files are shared, but each case gets its own World, so nothing an earlier case loaded or
    // damaged can affect the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(dir.path());
        // This scene has to hold a mesh as well as an object, so that the checks after the failed
        // load can tell whether its assets survived too.
        w.loadSceneText(R"({"objects": [{"id": "keep", "name": "Keep",
            "components": [{"type": "MeshFilter", "Mesh": {"asset": "meshes/tri.gltf"}}]}]})",
                        "base.json");
        try {
            w.loadSceneText(c.json, "level.json");
            // Reached only if the load did not throw. It records the failure without leaving the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const SceneFileError& e) {
            // Only a SceneFileError is caught. An exception of another type, such as one from a
            // JSON library, escapes the loop and fails the test.
            EXPECT_EQ(e.file(), "level.json");
            EXPECT_EQ(e.path(), c.path);
            // Compares just the beginning, because some messages go on with details the table
            // leaves out. A message shorter than expected simply compares unequal, and the full
            // text is printed.
            EXPECT_EQ(e.detail().substr(0, c.what.size()), c.what) << e.what();
        }
        // From here on the base scene must look untouched: same name, one object, and its mesh
        // still with the triangle's three vertices.
        EXPECT_EQ(w.activeSceneName(), "base.json");
        EXPECT_EQ(w.objectCount(), 1u);
        // Has to stop the test when the object is gone, since the next line dereferences it.
        ASSERT_NE(w.findObject("Keep"), nullptr);
        EXPECT_EQ(w.findObject("Keep")->getComponent<MeshFilter>()->sharedMesh()->vertexCount(), 3);
    }
}

// Found by fuzz/scene: writing a number beyond long long converted it first (undefined). Every number, and
// member order, survive a write and a read.
TEST(BadSceneInput, JsonTreesWriteAndReadBackAsTheyWere) {
    // The keys are out of alphabetical order on purpose: "b" comes first, so a reader that sorted
    // its members would fail the checks below.
    const Value tree = parseJsonText(
        R"({"b": [true, "s\u00e9\n"], "a": {"x": null},
            "d": [1e39, -9.3e18, 9.2e18, 1e15, 123, -0.5, 4.9e-324, 1.7976931348623157e308], "c": 18446744073709551615})",
        "tree.json");
    ASSERT_EQ(tree.members().size(), 4u);
    EXPECT_EQ(tree.members()[0].first, "b");
    EXPECT_EQ(tree.members()[0].second.asArray()[1].asString(), "s\xc3\xa9\n");
    EXPECT_EQ(tree.members()[1].first, "a");
    // The same numbers as a plain array, to compare them by index. 9.2e18 still fits a long long
    // while -9.3e18 and 1e39 do not, and 4.9e-324 and 1.7976931348623157e308 are the smallest and
    // largest positive doubles.
    const Value numbers = parseJsonText(R"([1e39, -9.3e18, 9.2e18, 1e15, 123, -0.5, 4.9e-324, 1.7976931348623157e308,
                                            18446744073709551615])",
                                        "numbers.json");
    const Value again = parseJsonText(toJsonText(numbers), "again.json");
    // Guards the loop, which indexes both arrays by the size of the first.
    ASSERT_EQ(again.size(), numbers.size());
    // Equality is exact, with no tolerance: a writer that dropped digits would bring back a
    // neighbouring double.
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(again.asArray()[i].asNumber(), numbers.asArray()[i].asNumber()) << i;
    // Comparing text covers what the number check leaves out: nested members, their order, the
    // null and the escaped string. Both sides are written with the same second argument, so only
    // the content can differ.
    EXPECT_EQ(toJsonText(tree, -1), toJsonText(parseJsonText(toJsonText(tree), "again.json"), -1));
}
