// The scene editor without a window: picking node guides, dragging nodes and the live rebuild, adding and
// removing nodes, inspector edits, saving the scene back to its file, exporting the lofted meshes.
#include "tests/editor/EditorFixture.h"

namespace {

using namespace editortest;

TEST_F(EditorTest, PickingFindsTheNodeUnderThePointer) {
    ASSERT_EQ(road().Nodes.size(), 4u);
    // Closer than the whole-track view it opens with, so that every sphere is several pixels wide.
    editor->view().scroll(2);
    world->step();
    for (size_t i = 0; i < 4; ++i) {
        const Vector3 p = node(i).transform().position();
        const float r = *kb::editor::projectedRadius(camera(), p, road().VisualOptions->NodeSize);
        ASSERT_GT(r, 4.0f) << "node " << i << " is drawn too small for this test";
        const Vector2 c = screenOf(p);
        // Inside the projected sphere: the centre and just inside its rim.
        EXPECT_EQ(kb::editor::nodeAt(*world, camera(), c), &node(i)) << "centre of node " << i;
        EXPECT_EQ(kb::editor::nodeAt(*world, camera(), c + Vector2(r * 0.9f, 0)), &node(i)) << "rim of node " << i;
        EXPECT_EQ(kb::editor::nodeAt(*world, camera(), c + Vector2(0, -r * 0.9f)), &node(i)) << "rim of node " << i;
        // Outside it.
        EXPECT_EQ(kb::editor::nodeAt(*world, camera(), c + Vector2(r * 1.5f, 0)), nullptr) << "beside node " << i;
    }
    // A node behind the camera is not under any point of the screen.
    node(3).transform().setPosition(camera().transform().position() - camera().transform().forward() * 10.0f);
    const Vector3 behind = camera().worldToScreenPoint(node(3).transform().position());
    EXPECT_LT(behind.z, 0.0f);
    EXPECT_EQ(kb::editor::nodeAt(*world, camera(), {behind.x, behind.y}), nullptr);
}

TEST_F(EditorTest, PickingTakesTheNearestOfOverlappingSpheres) {
    const kb::Transform& view = camera().transform();
    const Vector3 near = view.position() + view.forward() * 12.0f, far = view.position() + view.forward() * 25.0f;
    const Vector2 centre = screenOf(near);
    std::vector<kb::editor::NodeGuide> guides = {{&node(0), far, 0.5f}, {&node(1), near, 0.5f}};
    EXPECT_EQ(kb::editor::pickNode(camera(), guides, centre), std::optional<size_t>(1));
    std::reverse(guides.begin(), guides.end());
    EXPECT_EQ(kb::editor::pickNode(camera(), guides, centre), std::optional<size_t>(0));
    // A sphere drawn smaller than a few pixels is still picked within them.
    const std::vector<kb::editor::NodeGuide> tiny = {{&node(0), far, 0.001f}};
    EXPECT_EQ(kb::editor::pickNode(camera(), tiny, screenOf(far) + Vector2(3, 0)), std::optional<size_t>(0));
    EXPECT_EQ(kb::editor::pickNode(camera(), tiny, screenOf(far) + Vector2(6, 0)), std::nullopt);
}

TEST_F(EditorTest, ClickSelectsAndEmptySpaceOrThePanelDoNot) {
    kb::Input& in = world->input();
    auto click = [&](Vector2 at) {
        in.movePointer(at);
        in.pressMouse(0);
        world->step();
        in.releaseMouse(0);
        world->step();
    };
    // The guides: every node's sphere, and a ring of lines around the selected one.
    auto count = [&](kb::GuideShape::Kind kind, const kb::Color& c) {
        int n = 0;
        for (const kb::GuideShape& g : world->service<kb::RenderService>()->lastFrame().guides)
            if (g.kind == kind && g.color == c) ++n;
        return n;
    };
    using Kind = kb::GuideShape::Kind;
    EXPECT_EQ(count(Kind::Sphere, kb::Color::red()) + count(Kind::Sphere, kb::Color::blue()), 2)
        << "the first node red, the last blue";
    EXPECT_EQ(count(Kind::Line, kb::Color::yellow()), 0);
    click(screenOf(node(2).transform().position()));
    EXPECT_EQ(selected(), &node(2));
    EXPECT_GT(count(Kind::Line, kb::Color::yellow()), 0);
    editor->setPointerCaptured(true);  // the pointer is over the inspector
    click(screenOf(node(1).transform().position()));
    EXPECT_EQ(selected(), &node(2));
    editor->setPointerCaptured(false);
    click({5, 5});
    EXPECT_EQ(selected(), nullptr);
}

TEST_F(EditorTest, DragMovesTheNodeWithThePointerAndTheSplineRebuildsNextFrame) {
    SplineNode& n = node(1);
    const Vector3 start = n.transform().position();
    const float depth = camera().worldToScreenPoint(start).z;
    const std::vector<Vector3> before = waypoints();
    const std::uint64_t meshVersion = road().FirstGroup().ResultMesh->version();
    const Vector2 from = screenOf(start), to = from + Vector2(60, 35);

    kb::Input& in = world->input();
    in.movePointer(from);
    in.pressMouse(0);
    world->step();
    EXPECT_EQ(selected(), &n);
    in.movePointer(to);
    world->step();  // the editor moves the node in this frame, after the spline's own step
    const Vector3 moved = n.transform().position();
    EXPECT_NE(moved, start);
    // The node stays under the pointer, at the same depth: on the plane through it facing the camera.
    const Vector3 s = camera().worldToScreenPoint(moved);
    EXPECT_NEAR(s.x, to.x, 0.05f);
    EXPECT_NEAR(s.y, to.y, 0.05f);
    EXPECT_NEAR(s.z, depth, 1e-3f);
    EXPECT_EQ(waypoints(), before) << "the rebuild waits for the spline's next frame";
    world->step();
    const std::vector<Vector3> after = waypoints();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
    EXPECT_NE(road().FirstGroup().ResultMesh->version(), meshVersion);
    // The path passes through the moved node's neighbourhood: some waypoint is nearer to it than to where it
    // was.
    float nearest = std::numeric_limits<float>::max();
    for (const Vector3& w : after) nearest = std::min(nearest, Vector3::distance(w, moved));
    EXPECT_LT(nearest, Vector3::distance(start, moved));
    in.releaseMouse(0);
    world->step();
    EXPECT_FALSE(editor->nodeTool().dragging());
    EXPECT_TRUE(editor->session().modified());
}

TEST_F(EditorTest, ShiftDragsAlongTheGround) {
    SplineNode& n = node(2);
    const Vector3 start = n.transform().position();
    const Vector2 from = screenOf(start), to = from + Vector2(-80, 50);
    drag(from, to, true);
    const Vector3 moved = n.transform().position();
    EXPECT_FLOAT_EQ(moved.y, start.y);
    EXPECT_GT(Vector3::distance(moved, start), 1.0f);
    const Vector2 s = screenOf(moved);
    EXPECT_NEAR(s.x, to.x, 0.05f);
    EXPECT_NEAR(s.y, to.y, 0.05f);
}

TEST_F(EditorTest, ViewOrbitsPansAndZooms) {
    kb::Input& in = world->input();
    const kb::editor::OrbitView start = editor->view().orbit();
    // Middle-drag: the pivot's image follows the pointer.
    const Vector2 pivotBefore = screenOf(start.pivot);
    in.movePointer({640, 360});
    in.pressMouse(2);
    world->step();
    in.movePointer({700, 320});
    world->step();
    in.releaseMouse(2);
    world->step();
    const Vector2 pivotAfter = screenOf(start.pivot);
    EXPECT_NEAR(pivotAfter.x - pivotBefore.x, 60.0f, 0.5f);
    EXPECT_NEAR(pivotAfter.y - pivotBefore.y, -40.0f, 0.5f);
    // Right-drag turns the view about the pivot; the distance stays.
    const float yaw = editor->view().orbit().yaw, distance = editor->view().orbit().distance;
    in.pressMouse(1);
    world->step();
    in.movePointer({800, 320});
    world->step();
    in.releaseMouse(1);
    world->step();
    EXPECT_NEAR(editor->view().orbit().yaw - yaw, 100 * kb::editor::OrbitView::kDegreesPerPixel, 1e-3f);
    EXPECT_FLOAT_EQ(editor->view().orbit().distance, distance);
    // The wheel zooms in.
    editor->view().scroll(2);
    world->step();
    EXPECT_NEAR(editor->view().orbit().distance, distance * 0.85f * 0.85f, 1e-3f);
    EXPECT_NEAR(Vector3::distance(camera().transform().position(), editor->view().orbit().pivot),
                editor->view().orbit().distance, 1e-3f);
}

TEST_F(EditorTest, AddsAfterTheSelectedNodeAndRemovesDownToTheMinimum) {
    kb::log::Capture log;
    SplineNode& a = node(1);
    SplineNode& b = node(2);
    select(&a);
    world->input().pressKey(kb::Key::N);
    world->step();
    world->input().releaseKey(kb::Key::N);
    world->step();
    ASSERT_EQ(road().Nodes.size(), 5u);
    SplineNode& added = node(2);
    EXPECT_EQ(&node(1), &a);
    EXPECT_EQ(&node(3), &b);
    EXPECT_EQ(selected(), &added);
    // Halfway along the segment, so nearer to both ends than they are to each other.
    const Vector3 p = added.transform().position(), pa = a.transform().position(), pb = b.transform().position();
    const float span = Vector3::distance(pa, pb);
    EXPECT_LT(Vector3::distance(p, pa), span * 0.7f);
    EXPECT_LT(Vector3::distance(p, pb), span * 0.7f);
    // After the last node: one segment further on.
    select(&node(4));
    ASSERT_NE(kb::editor::addNode(editor->session()), nullptr);
    EXPECT_EQ(road().Nodes.size(), 6u);
    const Vector3 step = node(4).transform().position() - node(3).transform().position();
    EXPECT_LT(Vector3::distance(node(5).transform().position(), node(4).transform().position() + step), 1e-3f);

    // Delete removes the selected node; the spline keeps the two nodes it needs.
    select(&added);
    world->input().pressKey(kb::Key::Delete);
    world->step();
    world->input().releaseKey(kb::Key::Delete);
    world->step();
    EXPECT_EQ(road().Nodes.size(), 5u);
    EXPECT_EQ(selected(), nullptr);
    while (road().Nodes.size() > 2) {
        select(&node(0));
        ASSERT_TRUE(kb::editor::removeSelected(editor->session()));
        world->step();
    }
    select(&node(0));
    EXPECT_FALSE(kb::editor::removeSelected(editor->session()));
    EXPECT_NE(editor->session().status().find("at least 2"), std::string::npos) << editor->session().status();
    world->step();
    EXPECT_EQ(road().Nodes.size(), 2u);
    // Without a selection nothing happens.
    select(nullptr);
    EXPECT_EQ(kb::editor::addNode(editor->session()), nullptr);
    EXPECT_FALSE(kb::editor::removeSelected(editor->session()));
    EXPECT_EQ(road().Nodes.size(), 2u);
}

TEST_F(EditorTest, InspectorEditsNumbersAndBooleansThroughTheRegisteredFields) {
    SplineNode& n = node(1);
    ASSERT_TRUE(kb::editor::editField(editor->session(), n, "LeftPCoefficient", {}, 0.5));
    EXPECT_FLOAT_EQ(n.LeftPCoefficient, 0.5f);
    // An integer field takes the nearest integer.
    ASSERT_TRUE(kb::editor::editField(editor->session(), road(), "SegmentsNumber", {}, 7.6));
    EXPECT_EQ(road().SegmentsNumber, 8);
    // Inside a container and a vector.
    ASSERT_TRUE(
        kb::editor::editField(editor->session(), road(), "VisualOptions", {std::string("ShowSegmentsPath")}, true));
    EXPECT_TRUE(road().VisualOptions->ShowSegmentsPath);
    ASSERT_TRUE(kb::editor::editField(editor->session(), road(), "SegmentScale", {size_t(0)}, 2.0));
    EXPECT_EQ(road().SegmentScale, Vector3(2, 1, 1));
    // Refused: a field of references and assets, a hidden one, a value of the wrong kind. Nothing changes.
    EXPECT_FALSE(
        kb::editor::editField(editor->session(), road(), "LoftingGroups", {size_t(0), std::string("Weld")}, false));
    EXPECT_TRUE(road().FirstGroup().Weld);
    EXPECT_FALSE(kb::editor::editField(editor->session(), n, "SplineFormer", {}, nullptr));
    EXPECT_FALSE(kb::editor::editField(editor->session(), road(), "Loop", {}, 1.0));
    EXPECT_FALSE(road().Loop);
    EXPECT_FALSE(editor->session().status().empty());
    // The edit rebuilds the spline on its next frame.
    const std::vector<Vector3> before = waypoints();
    ASSERT_TRUE(
        kb::editor::editField(editor->session(), road(), "WaypointsModule", {std::string("WaypointsNumber")}, 30.0));
    world->step();
    EXPECT_EQ(waypoints().size(), 30u);
    EXPECT_NE(waypoints().size(), before.size());
}

TEST_F(EditorTest, SaveRoundTripsTheScene) {
    drag(screenOf(node(1).transform().position()), screenOf(node(1).transform().position()) + Vector2(40, 20));
    select(&node(2));
    ASSERT_NE(kb::editor::addNode(editor->session()), nullptr);
    ASSERT_TRUE(kb::editor::editField(editor->session(), node(3), "LeftPCoefficient", {}, 0.75));
    ASSERT_TRUE(kb::editor::editField(editor->session(), road(), "SegmentsNumber", {}, 9.0));
    world->step();
    const Vector3 dragged = node(1).transform().position();
    const Vector3 added = node(3).transform().position();

    world->input().pressKey(kb::Key::LeftControl);
    world->input().pressKey(kb::Key::S);
    world->step();
    world->input().releaseKey(kb::Key::S);
    world->input().releaseKey(kb::Key::LeftControl);
    world->step();
    EXPECT_FALSE(editor->session().modified()) << editor->session().status();
    const kb::Value written = kb::parseJsonFile(file);  // reads as a scene file
    const kb::Value expected =
        kb::editor::writeScene(*world, &written, [&](const kb::GameObject& g) { return &g == &editor->object(); });
    EXPECT_EQ(written.find("name")->asString(), "Editor test");
    EXPECT_EQ(filesUnder(dir.path() / "scenes"),
              (std::vector<std::string>{"scenes/local/box.obj", "scenes/track.json"}))
        << "no temporary file is left behind";
    const std::string text = read(file);
    EXPECT_EQ(text.find("Editor Camera"), std::string::npos);
    EXPECT_NE(text.find(R"({"asset": "local/box.obj"})"), std::string::npos)
        << "an asset read next to the scene keeps its path";
    EXPECT_NE(text.find(R"("LeftPCoefficient": 0.75)"), std::string::npos)
        << "floats are written in their shortest form";

    open();  // the saved file, as a designer opens it again
    ASSERT_EQ(road().Nodes.size(), 5u);
    EXPECT_EQ(node(1).transform().position(), dragged);
    EXPECT_EQ(node(3).transform().position(), added);
    EXPECT_FLOAT_EQ(node(3).LeftPCoefficient, 0.75f);
    EXPECT_FLOAT_EQ(node(2).LeftPCoefficient, 0.3f);
    EXPECT_EQ(road().SegmentsNumber, 9);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(node(i).SplineFormer.get(), &road()) << i;
    const kb::GameObject* prop = world->findObject("Prop");
    ASSERT_NE(prop, nullptr);
    EXPECT_NE(prop->getComponent<kb::MeshFilter>()->sharedMesh(), nullptr);
    EXPECT_NEAR(prop->transform().eulerAngles().y, 45.0f, 1e-3f);
    // Every field and transform reads back as it was written.
    const kb::Value reloaded =
        kb::editor::writeScene(*world, &written, [&](const kb::GameObject& g) { return &g == &editor->object(); });
    EXPECT_EQ(kb::editor::sceneText(reloaded), kb::editor::sceneText(expected));
}

TEST_F(EditorTest, FailedSaveKeepsTheOldFile) {
    const std::string before = read(file);
    node(1).LeftPCoefficient = std::numeric_limits<float>::quiet_NaN();  // would not read back
    EXPECT_FALSE(editor->session().save());
    EXPECT_NE(editor->session().status().find("LeftPCoefficient"), std::string::npos) << editor->session().status();
    EXPECT_NE(editor->session().status().find("track.json"), std::string::npos) << editor->session().status();
    EXPECT_EQ(read(file), before);
    EXPECT_EQ(filesUnder(dir.path() / "scenes"),
              (std::vector<std::string>{"scenes/local/box.obj", "scenes/track.json"}));
}

TEST_F(EditorTest, SaveThroughALinkReplacesTheTargetAndKeepsItsPermissions) {
    const fs::path real = dir.path() / "real" / "track.json";
    fs::create_directories(real.parent_path());
    fs::rename(file, real);
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(real, file);
    open();
    kb::editor::moveNode(editor->session(), node(1), {2, 0, 20});
    ASSERT_TRUE(editor->session().save()) << editor->session().status();
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
    open();
    EXPECT_EQ(node(1).transform().position(), Vector3(2, 0, 20));
}

TEST_F(EditorTest, ExportWritesEachGroupAsGlbAndObjInsideTheExportFolder) {
    world->input().pressKey(kb::Key::X);
    world->step();
    world->input().releaseKey(kb::Key::X);
    const fs::path folder = dir.path() / "project" / "Generated" / "Splines";
    // The OBJ's materials go beside it.
    EXPECT_EQ(filesUnder(dir.path() / "project"),
              (std::vector<std::string>{"project/Generated/Splines/Road Lg#0 result.glb",
                                        "project/Generated/Splines/Road Lg#0 result.mtl",
                                        "project/Generated/Splines/Road Lg#0 result.obj"}));
    const kb::MeshPtr& result = road().FirstGroup().ResultMesh;
    EXPECT_EQ(kb::loadMesh(folder / "Road Lg#0 result.glb")->triangleCount(), result->triangleCount());
    EXPECT_EQ(kb::loadMesh(folder / "Road Lg#0 result.obj")->triangleCount(), result->triangleCount());

    // Names that try to leave the folder stay in it; one counted name serves both files.
    SplineFormer& sf = road();
    sf.gameObject().setName("../../escape");
    sf.ExportOptions->ExtendedNaming = true;
    sf.ExportOptions->AddAutoIncrementNumber = true;
    const kb::editor::ExportResult r = kb::editor::exportMeshes(editor->session(), editor->exportRoot());
    EXPECT_TRUE(r.errors.empty());
    EXPECT_TRUE(r.sceneChanged);
    EXPECT_EQ(sf.ExportOptions->_uk, 1);
    ASSERT_EQ(r.files.size(), 2u);
    for (const fs::path& f : r.files) EXPECT_EQ(f.parent_path(), folder) << f;
    EXPECT_EQ(r.files[0].filename(), ".._.._escape Lg#0 result 1.glb");
    EXPECT_EQ(r.files[1].filename(), ".._.._escape Lg#0 result 1.obj");
    std::vector<std::string> all = filesUnder(dir.path());
    all.erase(std::remove_if(all.begin(), all.end(), [](const std::string& f) { return f.rfind("scenes/", 0) == 0; }),
              all.end());
    for (const std::string& f : all) EXPECT_EQ(f.rfind("project/Generated/Splines/", 0), 0u) << f;
    EXPECT_EQ(all.size(), 6u);  // .glb, .obj and .mtl, twice
}

}  // namespace

TEST_F(EditorTest, ClosingWithUnsavedChangesAsksOnce) {
    kb::editor::CloseGuard guard(*editor);
    EXPECT_TRUE(guard.allowClose(1000)) << "nothing to lose";
    kb::editor::moveNode(editor->session(), node(1), {3, 0, 20});
    EXPECT_FALSE(guard.allowClose(2000));
    EXPECT_NE(editor->session().status().find("Unsaved"), std::string::npos);
    EXPECT_FALSE(guard.allowClose(2010)) << "the quit that comes with the same click";
    EXPECT_TRUE(guard.allowClose(4000)) << "closed again: leave without saving";
    // Once saved, the next unsaved change asks again.
    ASSERT_TRUE(editor->session().save());
    guard.frame();
    kb::editor::moveNode(editor->session(), node(1), {4, 0, 20});
    EXPECT_FALSE(guard.allowClose(9000));
}

// Every scene of the build, opened and saved unchanged, is written back to the byte: the defaults it left out
// stay out, its enumerations keep their numbers, its numbers their spelling ("6.0"), its objects their order.
TEST(EditorSave, ShippedScenesSaveByteIdentical) {
    const fs::path assets = KB_ASSET_DIR;
    const kb::Value build = kb::parseJsonFile(assets / "build.json");
    for (const kb::Value& entry : build.find("scenes")->asArray()) {
        const std::string name = entry.asString();
        SCOPED_TRACE(name);
        kb::test::TempDir dir;
        const fs::path file = dir.path() / fs::path(name).filename();
        fs::copy_file(assets / name, file);
        auto world = kb::editor::openEditingWorld();
        ASSERT_NO_THROW(world->loadSceneFile(file));
        Editor editor(*world, file, dir.path());
        world->step();
        world->step();
        ASSERT_TRUE(editor.session().save()) << editor.session().status();
        const std::string shipped = kb::readJsonFileText(assets / name), saved = kb::readJsonFileText(file);
        EXPECT_EQ(saved.size(), shipped.size());
        EXPECT_TRUE(saved == shipped)
            << "first difference at byte "
            << std::mismatch(saved.begin(), saved.end(), shipped.begin(), shipped.end()).first - saved.begin();
    }
}

// A change rewrites what it changed: the moved node's line, and no other.
TEST_F(EditorTest, SaveRewritesOnlyTheChangedObject) {
    const std::string before = read(file);
    kb::editor::moveNode(editor->session(), node(2), {12, 0, 40});
    world->step();
    ASSERT_TRUE(editor->session().save()) << editor->session().status();
    // The moved node's object, and nothing else, is written anew (on one line, in the file's spacing).
    const std::string was = R"({"id": "n2", "name": "node2", "parent": "Road", "position": [10, 0, 40],
 "components": [{"type": "SplineNode", "SplineFormer": {"ref": "Road", "component": "SplineFormer"}, "LeftPCoefficient": 0.3}]})";
    const std::string now = R"({"id": "n2", "name": "node2", "parent": "Road", "position": [12, 0, 40], )"
                            R"("components": [{"type": "SplineNode", "SplineFormer": {"ref": "Road", "component": )"
                            R"("SplineFormer"}, "LeftPCoefficient": 0.3}]})";
    std::string expected = before;
    ASSERT_NE(expected.find(was), std::string::npos);
    expected.replace(expected.find(was), was.size(), now);
    EXPECT_EQ(read(file), expected + "\n");
}
