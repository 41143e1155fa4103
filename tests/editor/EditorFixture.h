/*
 * Each test gets its own temporary folder, world and editor, and drives them frame by frame
 * without a window. SetUp writes the files and calls open, which can be called again to start over
 * from whatever the scene file then holds. Edits and input take effect as the world steps, so a
 * test changes something, calls settle, then reads the result through the lookup helpers. Those
 * helpers query the current world or selection on each call, whereas references kept from before
 * open go stale.
 */
#pragma once
// The editor's test fixture: a scene file in a temporary folder (a four-node road and a prop with a mesh read
// next to the file), opened for editing, with helpers for pointer drags and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "editor/EditMode.h"
#include "editor/Editor.h"
#include "editor/NodeCommands.h"
#include "editor/SplineOperations.h"
#include "engine/assets/MeshFiles.h"
#include "engine/core/JsonFile.h"
#include "engine/editor/SceneWriter.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/MeshFilter.h"
#include "platform/MeshPrimitives.h"
#include "platform/render/RenderService.h"
#include "spline/SplineFormer.h"
#include "spline/SplineNode.h"
#include "tests/support/TestWorld.h"

namespace editortest {

namespace fs = std::filesystem;
using kb::Vector2;
using kb::Vector3;
using kb::editor::Editor;

// The order of Nodes sets the index that node(i) takes, and ids (n0) differ from object names
// (node0). n2 sets LeftPCoefficient but no tangent mode, which lets a test tell its own value from
// the spline's. Some tests search this text for exact fragments, so even a change of spacing can
// break them.
constexpr const char* kScene = R"({"name": "Editor test", "objects": [
{"id": "Sun", "name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]},
{"id": "Road", "name": "Road", "components": [{"type": "MeshFilter"}, {"type": "MeshCollider"},
  {"type": "SplineFormer", "SegmentsNumber": 12,
   "Nodes": [{"ref": "n0", "component": "SplineNode"}, {"ref": "n1", "component": "SplineNode"},
             {"ref": "n2", "component": "SplineNode"}, {"ref": "n3", "component": "SplineNode"}],
   "LoftingGroups": [{"SegmentMesh": {"asset": "meshes/roads/road_surface.obj"},
                      "MeshFilter": {"ref": "Road", "component": "MeshFilter"},
                      "MeshCollider": {"ref": "Road", "component": "MeshCollider"}}],
   "WaypointsModule": {"Enabled": true, "WaypointsNumber": 20}}]},
{"id": "n0", "name": "node0", "parent": "Road", "position": [0, 0, 0],
 "components": [{"type": "SplineNode", "SplineFormer": {"ref": "Road", "component": "SplineFormer"}}]},
{"id": "n1", "name": "node1", "parent": "Road", "position": [0, 0, 20],
 "components": [{"type": "SplineNode", "SplineFormer": {"ref": "Road", "component": "SplineFormer"}}]},
{"id": "n2", "name": "node2", "parent": "Road", "position": [10, 0, 40],
 "components": [{"type": "SplineNode", "SplineFormer": {"ref": "Road", "component": "SplineFormer"}, "LeftPCoefficient": 0.3}]},
{"id": "n3", "name": "node3", "parent": "Road", "position": [10, 0, 60],
 "components": [{"type": "SplineNode", "SplineFormer": {"ref": "Road", "component": "SplineFormer"}}]},
{"id": "Prop", "name": "Prop", "position": [5, 0.5, 5], "rotation": [0, 45, 0],
 "components": [{"type": "MeshFilter", "Mesh": {"asset": "local/box.obj"}}, {"type": "MeshRenderer"}]}
]})";

// A scene file in a temporary folder (with a mesh next to it), opened for editing.
class EditorTest : public ::testing::Test {
public:
    void SetUp() override {
        fs::create_directories(dir.path() / "scenes" / "local");
        // The prop's mesh has to be on disk before open loads the scene that refers to it.
        kb::saveMesh(*kb::primitives::box(Vector3(1, 1, 1)), dir.path() / "scenes" / "local" / "box.obj");
        file = dir.path() / "scenes" / "track.json";
        dir.write("scenes/track.json", kScene);
        open();
    }

    void open() {
        // The old editor was built on the old world, so it goes first; the assignment below
        // destroys that world.
        editor.reset();
        world = kb::editor::openEditingWorld();
        world->loadSceneFile(file);
        editor = std::make_unique<Editor>(*world, file, dir.path() / "project");
        world->step();
        world->step();
    }

    // Two frames: the change is recorded and the splines have rebuilt.
    void settle() {
        world->step();
        world->step();
    }
    // Null is passed on as no object.
    void select(kb::Component* c) { editor->session().select(c ? &c->gameObject() : nullptr); }
    SplineNode* selected() const { return editor->session().selection().node(); }
    std::optional<kb::editor::NodeHandles> handles() const {
        SplineNode* n = selected();
        return n ? kb::editor::handlesOf(*n) : std::nullopt;
    }
    SplineFormer& road() const { return *world->findObject("Road")->getComponent<SplineFormer>(); }
    // An index past the last node throws instead of reading out of bounds.
    SplineNode& node(size_t i) const { return *road().Nodes.at(i); }
    kb::Camera& camera() const { return editor->camera(); }
    Vector2 screenOf(const Vector3& p) const {
        const Vector3 s = camera().worldToScreenPoint(p);
        // Depth is dropped, so the result can't show whether the point lies behind the camera.
        return {s.x, s.y};
    }
    std::vector<Vector3> waypoints() const {
        std::vector<Vector3> out;
        for (const auto& w : road().WaypointsModule->Waypoints()) out.push_back(w->Position);
        return out;
    }
    // A left-button drag from `from` to `to`, one frame per step, with Shift held when `ground`.
    void drag(Vector2 from, Vector2 to, bool ground = false, int steps = 4) {
        kb::Input& in = world->input();
        // Shift goes down before the button, so the frame that sees the press sees Shift too.
        if (ground) in.pressKey(kb::Key::LeftShift);
        in.movePointer(from);
        in.pressMouse(0);
        // The press gets a frame of its own at the start point, before any movement.
        world->step();
        for (int i = 1; i <= steps; ++i) {
            // With 4 steps the pointer stops at 0.25, 0.5, 0.75 and 1 of the way, ending on the
            // target. Without the cast, integer division would give 0 until the last step.
            in.movePointer(Vector2::lerp(from, to, static_cast<float>(i) / steps));
            world->step();
        }
        in.releaseMouse(0);
        if (ground) in.releaseKey(kb::Key::LeftShift);
        world->step();
    }
    std::vector<std::string> filesUnder(const fs::path& root) const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir.path()).string());
        // Directory iteration has no set order, so sorting makes lists comparable.
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::string read(const fs::path& p) {
        // Binary mode keeps line endings as stored; a file that can't be opened reads as an empty
        // string.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Members are destroyed in reverse order: the editor, then its world, then the folder.
    kb::test::TempDir dir;
    fs::path file;
    std::unique_ptr<kb::World> world;
    std::unique_ptr<Editor> editor;
};

}  // namespace editortest
