/*
 * Checks the OBJ reader and writer mostly in memory, with parseObj on text and writeObj into a
 * string, and uses files where a fixture or a path in an error message matters. The conversion
 * between OBJ's right-handed frame and the engine's left-handed one runs through all of it: x
 * changes sign and each triangle is reversed, in both directions, so a round trip gives back the
 * same mesh. Tables of small texts cover the forms a face reference can take and the errors, which
 * must name file and line. The last test covers the vertex limit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/assets/MeshFiles.h"
#include "engine/assets/ObjMesh.h"
#include "engine/assets/ObjWriter.h"
#include "platform/MeshPrimitives.h"
#include "tests/support/TestWorld.h"

using namespace kb;
namespace fs = std::filesystem;

using kb::test::TempDir;

namespace {

const fs::path Fixtures = fs::path(KB_TEST_DATA_DIR) / "meshes";

// The OBJ text of a mesh without a file, ready to be searched or handed straight to parseObj.
std::string objText(const Mesh& m) {
    std::ostringstream out;
    writeObj(m, out);
    return out.str();
}

// Every triangle's winding must agree with its vertices' normals (the facing survives the conversion).
void expectWindingMatchesNormals(const Mesh& m) {
    const auto& p = m.vertices();
    const auto& t = m.triangles();
    for (std::size_t i = 0; i < t.size(); i += 3) {
        // The cross product of the two edges from the first corner gives the side the triangle
        // faces. For corners (0,0,0), (-1,1,0), (-1,0,0) it is (0,0,1), which agrees with a normal
        // of +z; with the last two swapped it would be (0,0,-1) and the dot product negative.
        const Vector3 face = Vector3::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
        for (int k = 0; k < 3; ++k) EXPECT_GT(Vector3::dot(face, m.normals()[t[i + k]]), 0.0f) << i / 3;
    }
}

}  // namespace

TEST(ObjMesh, ReadsSharedCornersNegativeIndicesAndPolygons) {
    const MeshPtr m = loadObj(Fixtures / "mixed.obj");
    EXPECT_EQ(m->name(), "Fixture Piece");
    // One vertex per distinct v/vt/vn triple, in order of first use; x mirrored into the left-handed frame.
    EXPECT_EQ(m->vertices(),
              (std::vector<Vector3>{
                  {0, 0, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, 1, 0}, {-2, 0, 0}, {-2, 2, 0}, {-1, 2, 0}, {0, 2, 0}}));
    EXPECT_EQ(m->uv(), (std::vector<Vector2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 0}, {1, 1}, {1, 0}, {0, 1}}));
    EXPECT_EQ(m->normals(), std::vector<Vector3>(8, Vector3(0, 0, 1)));
    // Quad, triangle and pentagon fanned from their first corner, each triangle reversed.
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 2, 1, 0, 3, 2, 1, 2, 4, 3, 5, 2, 3, 6, 5, 3, 7, 6}));
    EXPECT_TRUE(m->tangents().empty());
    expectWindingMatchesNormals(*m);
    // The mirrored x runs from -2 to 0, so the bounds must come from the converted positions and
    // not from those in the file.
    EXPECT_EQ(m->bounds().min(), Vector3(-2, 0, 0));
    EXPECT_EQ(m->bounds().max(), Vector3(0, 2, 0));
}

// A file saved with a UTF-8 byte order mark lost its first vertex: "f 1 2 3" then took vertices 2 to 4.
TEST(ObjMesh, AByteOrderMarkIsNoPartOfTheFirstLine) {
    const std::string body = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\nf 1 2 3\n";
    const MeshPtr marked = parseObj("\xEF\xBB\xBF" + body, "marked.obj");
    EXPECT_EQ(marked->vertices(), parseObj(body, "plain.obj")->vertices());
    // Comparing the two parses would not notice if both lost the first vertex, so its value is
    // checked as well.
    EXPECT_EQ(marked->vertices().front(), Vector3(0, 0, 0));
}

// The channels of the mesh follow from the references in its faces. In the expected triangles each
// face keeps its first corner and swaps the other two: "f 3 2 1" has the zero-based corners 2, 1,
// 0 and becomes {2, 0, 1}. In the last case corner 1/2 differs from 1/1 only in its uv, so it
// becomes a new vertex 3, and the second face reads {3, 1, 2}.
TEST(ObjMesh, ReferenceFormsDecideTheChannels) {
    struct Case {
        const char* what;
        std::string text;
        int vertices;
        bool uv, normals;
        std::vector<int> triangles;
    };
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const Case cases[] = {
        {"positions only", tri + "f 1 2 3\n", 3, false, false, {0, 2, 1}},
        {"v/vt", tri + "vt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n", 3, true, false, {0, 2, 1}},
        {"v//vn", tri + "vn 0 0 1\nf 1//1 2//1 3//1\n", 3, false, true, {0, 2, 1}},
        {"CRLF, tabs, plus signs and a one-value vt",
         "v +0 0 0\r\nv\t1 0 0\r\nv 0 1 0\r\nvt 0.5\r\nf 1/1 2/1 3/1\r\n",
         3,
         true,
         false,
         {0, 2, 1}},
        {"faces before their vertices", "f 1 2 3\n" + tri, 3, false, false, {0, 2, 1}},
        {"unused vertices stay when numbering is aligned", tri + "v 5 5 5\nf 3 2 1\n", 4, false, false, {2, 0, 1}},
        {"a corner without vt gets zero uv", tri + "vt 1 1\nf 1/1 2/1 3\n", 3, true, false, {0, 2, 1}},
        {"same position, different uv: two vertices",
         tri + "vt 0 0\nvt 1 1\nf 1/1 2/1 3/1\nf 1/2 3/1 2/1\n",
         4,
         true,
         false,
         {0, 2, 1, 3, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MeshPtr m = parseObj(c.text, "case.obj");
        EXPECT_EQ(m->vertexCount(), c.vertices);
        // A channel is either absent or has one entry per vertex. One corner with a vt is enough
        // to give every vertex a uv.
        EXPECT_EQ(m->uv().size(), c.uv ? static_cast<std::size_t>(c.vertices) : 0u);
        EXPECT_EQ(m->normals().size(), c.normals ? static_cast<std::size_t>(c.vertices) : 0u);
        EXPECT_EQ(m->triangles(), c.triangles);
        // None of the texts has an 'o' line, so the name comes from the file name without its
        // extension.
        EXPECT_EQ(m->name(), "case");
    }
    // A vt with one value gets 0 as its second, and a corner that names no vt gets (0, 0) rather
    // than a neighbour's uv.
    EXPECT_EQ(parseObj(tri + "vt 0.5\nf 1/1 2/1 3/1\n", "x.obj")->uv()[0], Vector2(0.5f, 0.0f));
    EXPECT_EQ(parseObj(tri + "vt 1 1\nf 1/1 2/1 3\n", "x.obj")->uv()[2], Vector2(0.0f, 0.0f));
}

// The expected text shows the whole conversion: x is negated, with 0 written as "0" and not "-0",
// indices start at 1, and triangle 0 1 2 comes out as 1 3 2. The mesh has normals but no uv, which
// leads to the v//vn form.
TEST(ObjMesh, WritesRightHandedCounterClockwiseFaces) {
    Mesh m("Tri");
    m.setVertices({{1, 2, 3}, {0, 5, 6}, {-7, 8, 9.5f}});
    m.setTriangles({0, 1, 2});
    m.setNormals({{0.25f, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    const std::string text = objText(m);
    EXPECT_NE(text.find("o Tri\n"), std::string::npos);
    EXPECT_NE(text.find("v -1 2 3\nv 0 5 6\nv 7 8 9.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("vn -0.25 0 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("f 1//1 3//3 2//2\n"), std::string::npos) << text;
}

TEST(ObjMesh, RoundTripKeepsVerticesTrianglesUvAndNormals) {
    // Rebuilds a cylinder with only the chosen channels, so the writer has to produce each of the
    // reference forms.
    auto partial = [](bool uv, bool normals) {
        auto m = primitives::cylinder(0.7f, 1.3f, 7);
        auto out = Mesh::create("Partial");
        out->setVertices(m->vertices());
        out->setTriangles(m->triangles());
        if (uv) out->setUv(m->uv());
        if (normals) out->setNormals(m->normals());
        return out;
    };
    auto withUnusedVertex = [] {
        auto m = Mesh::create("Loose");
        // Vertex 3 is used by no triangle, and the triangle starts at vertex 2. Numbering by first
        // use would drop the one and renumber the others, so this mesh comes back equal only if
        // the file's own numbering is kept. The values need enough digits in the text to come back
        // as the same floats.
        m->setVertices({{0.1f, 0.2f, 0.3f}, {1, 0, 0}, {0, 1, 0}, {1e-7f, -3.4e5f, 12345.678f}});
        m->setTriangles({2, 0, 1});
        m->setUv({{0.1f, 0.9f}, {1, 0}, {0, 1}, {0.3333333f, 0.7777777f}});
        return m;
    };
    const std::vector<std::pair<const char*, MeshPtr>> meshes = {
        {"box", primitives::box({1.5f, 0.25f, 3})},
        {"sphere", primitives::sphere(0.9f, 11)},
        {"plane", primitives::plane(3, 7, 5)},
        {"positions only", partial(false, false)},
        {"uv only", partial(true, false)},
        {"normals only", partial(false, true)},
        {"unused vertex and awkward numbers", withUnusedVertex()},
    };
    for (const auto& [what, mesh] : meshes) {
        SCOPED_TRACE(what);
        const MeshPtr back = parseObj(objText(*mesh), "roundtrip.obj");
        // parseObj is told "roundtrip.obj", so an equal name can only have come from the text.
        EXPECT_EQ(back->name(), mesh->name());
        EXPECT_EQ(back->vertices(), mesh->vertices());
        EXPECT_EQ(back->triangles(), mesh->triangles());
        EXPECT_EQ(back->uv(), mesh->uv());
        EXPECT_EQ(back->normals(), mesh->normals());
        EXPECT_TRUE(back->tangents().empty());  // OBJ has no tangents
    }
}

TEST(ObjMesh, MalformedFilesNameTheFileTheLineAndWhatWasExpected) {
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* expected;
    };
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const Case cases[] = {
        {"two coordinates", "v 0 0 0\nv 1 2\n", 2, "expected 3 coordinates after 'v', found 2 numbers"},
        {"not a number", "v 0 0 0\nv 1 x 0\n", 2, "expected a number, found 'x'"},
        {"number with junk", "v 0 0 0\nv 1 2.5e 0\n", 2, "expected a number, found '2.5e'"},
        {"not finite", "# c\nv 0 0 nan\n", 2, "expected a finite number, found 'nan'"},
        {"short normal", "vn 0 1\n", 1, "expected 3 normal components after 'vn'"},
        {"empty vt", "vt\n", 1, "expected a texture coordinate after 'vt'"},
        {"two-corner face", tri + "f 1 2\n", 4, "expected at least 3 vertices after 'f', found 2"},
        {"zero index", tri + "f 1 2 0\n", 4, "expected a non-zero v index in '0'"},
        {"index past the end", tri + "f 1 2 4\n", 4, "v index 4 is out of range: expected 1 to 3"},
        {"relative index before the first", tri + "f 1 2 -4\n", 4, "relative v index -4 in '-4' reaches before"},
        {"bad reference", tri + "f 1/a 2 3\n", 4,
         "expected a vertex reference like 1, 1/2, 1//3 or 1/2/3, found '1/a'"},
        {"dangling slash", tri + "f 1/ 2/ 3/\n", 4, "expected a vertex reference"},
        {"uv that does not exist", tri + "\nf 1/1 2/1 3/1\n", 5, "vt index 1 is out of range: no vt defined"},
        {"normal that does not exist", tri + "vn 0 0 1\nf 1//1 2//2 3//1\n", 5, "vn index 2 is out of range"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir.write("broken.obj", c.text);
        try {
            loadMesh(file);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            // Errors in a line carry its number after the path, as in "broken.obj:4: ", unlike
            // errors about the file as a whole.
            EXPECT_EQ(message.rfind(file.string() + ":" + std::to_string(c.line) + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }
}

TEST(ObjMesh, MoreThanSixteenBitVerticesIsRefusedAtTheFaceThatNeedsThem) {
    // 65536 distinct vertices, three per face: the last face makes vertex 65536.
    std::string text;
    text.reserve(2'000'000);
    for (int i = 0; i < Mesh::MaxVertices + 1; ++i) text += "v " + std::to_string(i) + " 0 0\n";
    // Division rounded up: 65536 positions at three per face need 21846 faces.
    const int faces = (Mesh::MaxVertices + 1 + 2) / 3;
    for (int f = 0; f < faces; ++f) {
        // The last face starts at position 65536, the final one, so its other two corners are held
        // there by the min; without it they would be out of range and raise a different error.
        const int a = 3 * f + 1;
        text += "f " + std::to_string(a) + " " + std::to_string(std::min(a + 1, Mesh::MaxVertices + 1)) + " " +
                std::to_string(std::min(a + 2, Mesh::MaxVertices + 1)) + "\n";
    }
    const int lastFaceLine = Mesh::MaxVertices + 1 + faces;
    TempDir dir;
    const fs::path file = dir.write("huge.obj", text);
    try {
        loadMesh(file);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind(file.string() + ":" + std::to_string(lastFaceLine) + ": more than 65535", 0),
            0u)
            << e.what();
    }
    // The same count is fine when the faces use only a few of the positions.
    const std::string few = text.substr(0, text.find("f ")) + "f 1 2 3\n";
    // All 65536 positions are still in this text, but only the three in use become vertices. The
    // limit applies to the vertices of the mesh, not to the v lines.
    EXPECT_EQ(parseObj(few, "few.obj")->vertexCount(), 3);
}
