// Object trees and asset links: the bytes choose a scene's objects (up to 600), each one's parent (none, the
// object before it, or any object: itself, a later one, a cycle) and the mesh it names from an asset folder
// that holds links of every kind: inside, to a file outside, to a folder, to a device, to itself, and paths
// that leave the folder by `..` or are absolute. What must hold: the scene loads, with no object deeper than
// the stated limit and no mesh holding the outside file's triangle (its first x is drawn at random when the
// run starts, so no input can carry it); or it throws SceneFileError naming the file, and the running scene is
// as it was. A loaded scene runs a frame and is destroyed (every walk over its tree without recursion).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/MeshFilter.h"
#include "platform/SceneValidation.h"
#include "platform/World.h"

namespace {

constexpr std::size_t kMaxObjects = 600;  // past the depth limit, and quick to build

float outside() {
    static const float x = 1000.0f + static_cast<float>(std::random_device()() % 1000000) / 16.0f;
    return x;
}

std::string triangleObj(float x) { return "v " + std::to_string(x) + " 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n"; }

const kb::fuzz::ScratchFolder& folder() {
    static const kb::fuzz::ScratchFolder f;
    return f;
}

std::filesystem::path assets() { return folder().path() / "assets"; }

// The meshes an object may name, each a different way in or out of the asset folder.
std::string g_meshes[] = {
    "meshes/tri.obj",          "meshes/inside.obj",
    "meshes/outside.obj",      "meshes/folder.obj",
    "meshes/device.obj",       "meshes/self.obj",
    "meshes/dangling.obj",     "../secret.obj",
    "meshes/../../secret.obj", "",  // the absolute path of the outside file, filled in at start
};

void link(const std::filesystem::path& target, const std::string& name) {
    std::error_code ec;
    std::filesystem::create_symlink(target, assets() / name, ec);
    if (ec) kb::fuzz::broken("cannot make the link " + name + ": " + ec.message());
}

int depthOf(const kb::GameObject& g) {
    int depth = 1;
    for (const kb::Transform* t = g.transform().parent(); t; t = t->parent()) ++depth;
    return depth;
}

// Object i of the scene from the input's bytes, read round and round.
std::string objectJson(const std::string& in, std::size_t i, std::size_t count) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(in[k % in.size()]); };
    const unsigned p = at(2 + 2 * i), a = at(3 + 2 * i);
    std::string parent = "null";
    if (p & 0x80)
        parent = i > 0 ? "\"o" + std::to_string(i - 1) + "\"" : "null";
    else if (p & 0x40)
        parent = "\"o" + std::to_string((p & 0x3f) % count) + "\"";
    std::string json =
        "{\"id\": \"o" + std::to_string(i) + "\", \"name\": \"o" + std::to_string(i) + "\", \"parent\": " + parent;
    if (a & 0x80) {
        const std::string& mesh = g_meshes[(a & 0x7f) % std::size(g_meshes)];
        json += ", \"components\": [{\"type\": \"MeshFilter\", \"Mesh\": {\"asset\": \"" + mesh + "\"}}]";
    }
    return json + "}";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kb::fuzz::quietLog();
    folder().write("assets/meshes/tri.obj", triangleObj(1.0f));
    folder().write("secret.obj", triangleObj(outside()));
    std::filesystem::create_directories(folder().path() / "a-folder.obj");
    link("tri.obj", "meshes/inside.obj");
    link(folder().path() / "secret.obj", "meshes/outside.obj");
    link(folder().path() / "a-folder.obj", "meshes/folder.obj");
    link("/dev/zero", "meshes/device.obj");
    link("self.obj", "meshes/self.obj");
    link("nothing-here.obj", "meshes/dangling.obj");
    g_meshes[std::size(g_meshes) - 1] = (folder().path() / "secret.obj").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in = kb::fuzz::expanded(data, size);
    if (in.size() < 2) return 0;
    const std::size_t count = std::max<std::size_t>(
        1,
        (static_cast<unsigned char>(in[0]) | std::size_t{static_cast<unsigned char>(in[1])} << 8) % (kMaxObjects + 1));
    std::string scene = "{\"objects\": [";
    for (std::size_t i = 0; i < count; ++i) scene += (i ? ", " : "") + objectJson(in, i, count);
    scene += "]}";

    kb::World world(assets());
    world.createObject("before");
    try {
        world.loadSceneText(scene, "tree.json");
    } catch (const kb::SceneFileError& e) {
        kb::fuzz::check(e.file() == "tree.json", std::string("the error names another file: ") + e.what());
        kb::fuzz::check(world.findObject("before") != nullptr, "a refused scene changed the running one");
        return 0;
    }
    world.forEachObject([](kb::GameObject& g) {
        kb::fuzz::check(depthOf(g) <= kb::kMaxObjectDepth, "an object deeper than the limit was loaded");
        if (const kb::MeshFilter* f = g.getComponent<kb::MeshFilter>(); f && f->sharedMesh())
            for (const kb::Vector3& v : f->sharedMesh()->vertices())
                kb::fuzz::check(v.x != outside() && v.x != -outside(), "a mesh holds a file outside the assets");
    });
    world.step();
    if (kb::GameObject* first = world.findObject("o0")) world.destroyImmediate(first->transform().root().gameObject());
    return 0;
}
