// A player's own track in the editor: made from the template by name, opened on its level base, saved with only
// its own objects (the base's stay in the base) and its road's length, and written back to the byte when opened
// and saved again.
#include <cmath>
#include <map>
#include <set>

#include "editor/LevelObjects.h"
#include "editor/NodeCommands.h"
#include "editor/TrackFiles.h"
#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

// Drives a real editor over track files in a temporary folder: a track is made from the template,
// opened in an editing world, changed through session calls or simulated mouse and keys, saved and
// compared as text. Opening builds a fresh world and editor, so object pointers and references
// taken earlier do not survive it. Input takes effect only when the world steps, which is why the
// helpers step between press and release. Checks on the result read the live scene, the session's
// status and history, or the file on disk.
class TrackFilesTest : public ::testing::Test {
public:
    // Declaration order matters here: the tracks folder is built from this path, and since members
    // are destroyed in reverse, the editor goes before the world it refers to and the folder goes
    // last.
    kb::test::TempDir dir;
    kb::PlayerTracks tracks{dir.path() / "tracks"};
    std::unique_ptr<kb::World> world;
    std::unique_ptr<Editor> editor;

    void open(const fs::path& file) {
        // The old editor was constructed on the old world, so it has to go before the next line
        // replaces that world.
        editor.reset();
        world = kb::editor::openEditingWorld();
        world->loadSceneFile(file);
        editor = std::make_unique<Editor>(*world, file, dir.path());
        editor->session().setTracksFolder(tracks.folder());
        world->step();
        world->step();
    }
    kb::editor::EditSession& session() { return editor->session(); }
    Vector2 screenOf(const Vector3& p) const {
        const Vector3 s = editor->camera().worldToScreenPoint(p);
        return {s.x, s.y};
    }
    // Press and release fall in separate steps, so the editor sees the button down for one step
    // and up in the next; both in one step could hide the click.
    void click(Vector2 at) {
        world->input().movePointer(at);
        world->input().pressMouse(0);
        world->step();
        world->input().releaseMouse(0);
        world->step();
    }
    // Releases only its own key, so a modifier pressed beforehand stays down over several taps.
    void tap(kb::Key k) {
        world->input().pressKey(k);
        world->step();
        world->input().releaseKey(k);
        world->step();
    }
    // Looked up by name on each call, so it follows the scene after a reload or an undo where a
    // kept reference might not.
    SplineFormer& road() const { return *world->findObject("Road")->getComponent<SplineFormer>(); }
    Vector3 nodeAt(size_t i) const { return road().Nodes.at(i)->transform().position(); }
    static std::string read(const fs::path& p) { return kb::readJsonFileText(p); }
};

TEST_F(TrackFilesTest, ANewTrackIsNamedSafelyAndNeverReplacesOne) {
    const fs::path made = kb::editor::createTrack(tracks, "Dunes 2", KB_ASSET_DIR);
    EXPECT_EQ(made, dir.path() / "tracks" / "Dunes 2.json");
    EXPECT_EQ(kb::parseJsonFile(made).find("name")->asString(), "Dunes 2");
    const std::string before = read(made);
    struct Case {
        const char* name;
        const char* why;
    };
    // The first name is taken by the file made above. The others are refused as names: a path out
    // of the folder, an empty name, a leading space, a separator and a letter outside ASCII.
    for (const Case& c :
         {Case{"Dunes 2", "there already"}, Case{"../escape", "no track name"}, Case{"", "no track name"},
          Case{" lead", "no track name"}, Case{"a/b", "no track name"}, Case{"Dünen", "no track name"}}) {
        SCOPED_TRACE(c.name);
        try {
            kb::editor::createTrack(tracks, c.name, KB_ASSET_DIR);
            // Reached only if no exception came, so a name that is wrongly accepted fails the test
            // instead of passing silently.
            ADD_FAILURE() << "made";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
    // A refusal must leave no trace: the first track keeps its text, the folder still holds one
    // entry, and "../escape" has not produced a file one level up.
    EXPECT_EQ(read(made), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(tracks.folder()), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(dir.path() / "escape.json"));
}

TEST_F(TrackFilesTest, SavesItsOwnObjectsOnItsBaseAndReopensByteIdentical) {
    const fs::path file = kb::editor::createTrack(tracks, "Dunes", KB_ASSET_DIR);
    open(file);
    // The base's objects are in the scene (the level's camera, interface and panels), not in the file.
    ASSERT_NE(world->findObject("Main Camera"), nullptr);
    // This local hides the fixture's method of the same name and is valid only until the track is
    // opened again further down.
    SplineFormer& road = *world->findObject("Road")->getComponent<SplineFormer>();
    ASSERT_EQ(road.Nodes.size(), 6u);
    kb::editor::moveNode(session(), *road.Nodes[3], road.Nodes[3]->transform().position() + Vector3(6, 0, 0));
    world->step();
    ASSERT_TRUE(session().save()) << session().status();

    const kb::Value saved = kb::parseJsonFile(file);
    EXPECT_EQ(saved.find("base")->find("asset")->asString(), "tracks/base.json");
    const kb::Value base = kb::parseJsonFile(fs::path(KB_ASSET_DIR) / "tracks" / "base.json");
    // Collects the ids the base defines; a saved object sharing one of them would mean that the
    // base had been copied into the track.
    std::set<std::string> baseIds;
    for (const kb::Value& o : base.find("objects")->asArray()) baseIds.insert(o.find("id")->asString());
    for (const kb::Value& o : saved.find("objects")->asArray())
        EXPECT_EQ(baseIds.count(o.find("id")->asString()), 0u) << o.find("id")->asString();
    const kb::Value* length = saved.find("length");
    ASSERT_NE(length, nullptr);
    // The length is measured after node 3 was moved by 6, and the tolerance accepts 407 to 419.
    EXPECT_NEAR(length->asNumber(), 413.0, 6.0);
    // References into the base keep their ids.
    EXPECT_NE(read(file).find(R"("Finish_panel": {"ref": "FinishPanel"})"), std::string::npos);

    // Taken after the first save, so the comparison is between two saves by the editor and not
    // with the template's text.
    const std::string text = read(file);
    open(file);
    ASSERT_TRUE(session().save()) << session().status();
    EXPECT_EQ(read(file), text) << "opened and saved again: the same bytes";
}

TEST_F(TrackFilesTest, FileNewOpensTheTrackAndSaveAsMovesTheSceneOn) {
    const fs::path first = kb::editor::createTrack(tracks, "First", KB_ASSET_DIR);
    open(first);
    SplineFormer* road = world->findObject("Road")->getComponent<SplineFormer>();
    kb::editor::moveNode(session(), *road->Nodes[2], road->Nodes[2]->transform().position() + Vector3(3, 0, 0));
    world->step();
    // The node moved above is not saved yet, so the session refuses, says why in its status and
    // creates no file. After the save the same call goes through.
    EXPECT_FALSE(session().newTrack("Second")) << "unsaved changes are not dropped";
    EXPECT_NE(session().status().find("Unsaved"), std::string::npos);
    EXPECT_FALSE(fs::exists(tracks.fileOf("Second")));
    ASSERT_TRUE(session().save());
    ASSERT_TRUE(session().newTrack("Second")) << session().status();
    world->step();
    EXPECT_EQ(session().sceneFile(), tracks.fileOf("Second"));
    EXPECT_FALSE(session().modified());
    EXPECT_FALSE(session().history().canUndo()) << "a history of its own";

    const fs::path copy = dir.path() / "elsewhere" / "Copy.json";
    // The target folder is made first, so the save tests only the change of file, here to a place
    // outside the tracks folder.
    fs::create_directories(copy.parent_path());
    ASSERT_TRUE(session().saveAs(copy)) << session().status();
    EXPECT_EQ(session().sceneFile(), copy);
    // A refused name must not move the session on: a later save still goes to the copy.
    EXPECT_FALSE(session().saveAs(dir.path() / "no.txt"));
    EXPECT_EQ(session().sceneFile(), copy);
    // Saving under another name leaves the earlier file where it was.
    EXPECT_TRUE(fs::exists(tracks.fileOf("Second")));
}

// F5 plays the track straight from the countdown (no race-information panel); Shift+F5 puts the car on the
// road at the pointer, facing along it.
TEST_F(TrackFilesTest, ATestDriveSkipsTheIntroAndStartsOnTheRoadAtThePointer) {
    open(kb::editor::createTrack(tracks, "Dunes", KB_ASSET_DIR));
    SplineFormer& road = *world->findObject("Road")->getComponent<SplineFormer>();
    // Position and direction are copied as values before the drive starts, because the road's
    // nodes are gone once the scene is loaded again.
    const Vector3 at = road.Nodes[3]->transform().position();
    // The line from node 2 to node 4 stands in for the road's direction at node 3, between them.
    const Vector3 along = road.Nodes[4]->transform().position() - road.Nodes[2]->transform().position();
    const Vector3 s = editor->camera().worldToScreenPoint(at);
    ASSERT_TRUE(editor->startTestDriveAt({s.x, s.y})) << session().status();
    // (The drive loads the scene again: what was read of it before is gone.)
    bool infoShown = false, countdown = false;
    kb::GameObject* car = nullptr;
    // Both panels may come and go within the 90 steps, so each flag stays set once its object has
    // been seen in any step.
    for (int i = 0; i < 90; ++i) {
        world->step();
        infoShown = infoShown || world->findObject("RaceInfoPanel");
        countdown = countdown || world->findObject("Countdown");
        world->forEachObject([&](kb::GameObject& g) {
            // Only a tagged object without a parent counts, which leaves out tagged parts below
            // the car. The pointer is refreshed in each step that finds one.
            if (g.tag() == "Vehicle" && !g.transform().parent()) car = &g;
        });
    }
    EXPECT_FALSE(infoShown);
    EXPECT_TRUE(countdown) << "the countdown runs at once";
    ASSERT_NE(car, nullptr);
    EXPECT_LT((car->transform().position() - at).magnitude(), 4.0f);
    // For unit vectors a dot product of 0.8 is an angle of about 37 degrees, enough slack for a
    // curve between the nodes.
    EXPECT_GT(kb::Vector3::dot(car->transform().forward(), along.normalized()), 0.8f) << "facing along the road";
    editor->stopTestDrive();
    world->step();
    EXPECT_FALSE(world->isPlaying());
    EXPECT_FALSE(session().modified());
}

// The palette places the shipped levels' objects on the road, facing along it; each placement, move, turn and
// deletion is a step of the history, and a saved track holds them as placed.
TEST_F(TrackFilesTest, LevelObjectsArePlacedOnTheRoadMovedTurnedDeletedAndUndone) {
    const fs::path file = kb::editor::createTrack(tracks, "Dunes", KB_ASSET_DIR);
    open(file);
    kb::editor::ObjectTool& tool = editor->objectTool();
    using Kind = kb::editor::LevelObjectKind;
    // Copies of the positions, used as click targets and as expected places throughout the test.
    const Vector3 n2 = nodeAt(2), n3 = nodeAt(3), n4 = nodeAt(4);
    tool.arm(Kind::Coin);
    click(screenOf(n2));
    tool.arm(Kind::Obstacle);
    click(screenOf(n3));
    tool.arm(Kind::Checkpoint);
    click(screenOf(n4));
    // Puts the tool down, so the presses below act on objects already there instead of placing
    // more.
    tap(kb::Key::Escape);
    EXPECT_FALSE(tool.armed());
    std::map<std::string, kb::GameObject*> placed;
    for (const kb::editor::LevelObject& o : kb::editor::levelObjects(*world)) placed[o.object->id()] = o.object;
    ASSERT_EQ(placed.size(), 5u) << "three placed, the start and the finish";
    kb::GameObject* coin = placed.at("RoadCoin");
    EXPECT_NEAR((coin->transform().position() - n2).magnitude(), 1.0f, 0.3f) << "a metre over the road";
    ASSERT_EQ(coin->transform().children().size(), 1u) << "with its model";
    EXPECT_EQ(coin->transform().children()[0]->gameObject().id(), "RoadCoin_model");
    const Vector3 along = (nodeAt(3) - nodeAt(1)).normalized();
    EXPECT_GT(kb::Vector3::dot(coin->transform().forward(), along), 0.9f) << "facing along the road";
    // Three placements give a size of 4, one more than the number of steps made.
    EXPECT_EQ(session().history().size(), 4u);

    // Dragged along the road, turned, and the turn undone.
    const Vector3 before = coin->transform().position();
    world->input().movePointer(screenOf(before));
    world->input().pressMouse(0);
    world->step();
    // The pointer goes from node 2 to node 1 in quarters, 0.25 to 1, with a step after each, so
    // the last one lands exactly on node 1. The float divisor avoids integer division, which would
    // give 0 until the end.
    for (int i = 1; i <= 4; ++i) {
        world->input().movePointer(screenOf(Vector3::lerp(n2, nodeAt(1), i / 4.0f)));
        world->step();
    }
    world->input().releaseMouse(0);
    world->step();
    coin = world->findObject("RoadCoin");
    EXPECT_NEAR((coin->transform().position() - nodeAt(1)).magnitude(), 1.0f, 0.5f);
    const float yaw = coin->transform().eulerAngles().y;
    tap(kb::Key::R);
    // The remainder wraps the difference into -180 to 180. A turn from 350 to 5 degrees gives 5 -
    // 350 - 15 = -360, which becomes 0, so crossing the full circle does not fail the check.
    EXPECT_NEAR(std::remainder(coin->transform().eulerAngles().y - yaw - 15.0f, 360.0f), 0.0f, 0.01f);
    ASSERT_TRUE(session().undo());
    coin = world->findObject("RoadCoin");
    EXPECT_NEAR(std::remainder(coin->transform().eulerAngles().y - yaw, 360.0f), 0.0f, 0.01f);

    // The obstacle goes, the start stays.
    session().select(world->findObject("CrashObstacle"));
    tap(kb::Key::Delete);
    EXPECT_EQ(world->findObject("CrashObstacle"), nullptr);
    // The refused deletion must also record nothing: the undo that follows has to bring back the
    // obstacle, and an extra step would be undone in its place.
    EXPECT_FALSE(kb::editor::deleteLevelObject(session(), *world->findObject("StartPoint")));
    ASSERT_TRUE(session().undo());
    EXPECT_NE(world->findObject("CrashObstacle"), nullptr);

    // Copied and pasted at the pointer: a coin of its own, with its model, under fresh ids; undone it goes.
    session().select(world->findObject("RoadCoin"));
    // Control is held across both taps, and the pointer moves between them because the paste goes
    // where the pointer is at that moment.
    world->input().pressKey(kb::Key::LeftControl);
    tap(kb::Key::C);
    world->input().movePointer(screenOf(n4));
    tap(kb::Key::V);
    world->input().releaseKey(kb::Key::LeftControl);
    world->step();
    kb::GameObject* pasted = session().selection().primary();
    ASSERT_NE(pasted, nullptr) << session().status();
    EXPECT_EQ(pasted->id(), "RoadCoin_2");
    EXPECT_NEAR((pasted->transform().position() - n4).magnitude(), 1.0f, 0.3f) << "a metre over the road";
    ASSERT_EQ(pasted->transform().children().size(), 1u);
    EXPECT_EQ(pasted->transform().children()[0]->gameObject().id(), "RoadCoin_2_model");
    ASSERT_TRUE(session().undo());
    // One undo removes the pasted coin together with its model, leaving coin, obstacle,
    // checkpoint, start and finish.
    EXPECT_EQ(kb::editor::levelObjects(*world).size(), 5u);

    ASSERT_TRUE(session().save()) << session().status();
    const std::string text = read(file);
    // The obstacle's and the checkpoint's links to other objects are written as ids, which lets
    // the reopened track find them again.
    EXPECT_NE(text.find(R"("gameover_panel": {"ref": "CrashPanel"})"), std::string::npos);
    EXPECT_NE(text.find(R"("passedMarker": {"ref": "Checkpoint_passed"})"), std::string::npos);
    open(file);
    EXPECT_EQ(kb::editor::levelObjects(*world).size(), 5u);
    ASSERT_TRUE(session().save());
    EXPECT_EQ(read(file), text);
}

}  // namespace
}  // namespace editortest
