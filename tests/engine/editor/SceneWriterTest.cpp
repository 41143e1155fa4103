// A scene written while it still is as its file was read is that file; once an object moved it is not, until the
// object is back, wherever in the scene the change is and however the changes follow each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor/SceneWriter.h"
#include "platform/GameObject.h"
#include "tests/support/TestWorld.h"

namespace {

constexpr const char* kScene = R"({"name": "writer test", "objects": [
{"id": "A", "position": [1.0, 0, 0]},
{"id": "B", "position": [2.0, 0, 0]},
{"id": "C", "parent": "B", "position": [3.0, 0, 0]}
]}
)";

TEST(SceneWriter, WritesTheFileOnlyWhileTheSceneIsAsOpened) {
    kb::test::TempDir dir;
    const std::filesystem::path file = dir.write("scene.json", kScene);
    kb::test::TestWorld world;
    world->loadSceneFile(file);
    kb::editor::SceneSource source = kb::editor::SceneSource::read(file);
    source.opened = kb::editor::snapshotScene(world.world());
    auto text = [&] { return kb::editor::sceneText(kb::editor::writeScene(world.world(), &source), &source); };
    ASSERT_EQ(text(), source.text);

    struct Step {
        const char* object;
        float x;
        bool asOpened;  // every object back where the file has it
    };
    // Each change after the first lies elsewhere than the one before, and some undo an earlier one.
    const std::vector<Step> steps = {
        {"B", 9.0f, false}, {"B", 2.0f, true}, {"C", 8.0f, false}, {"A", 7.0f, false},
        {"C", 3.0f, false}, {"A", 1.0f, true}, {"A", 5.0f, false}, {"A", 1.0f, true},
    };
    for (const Step& s : steps) {
        kb::GameObject* g = world->findObject(s.object);
        ASSERT_NE(g, nullptr) << s.object;
        g->transform().setLocalPosition({s.x, 0.0f, 0.0f});
        const std::string written = text();
        EXPECT_EQ(written == source.text, s.asOpened) << s.object << " at " << s.x << ":\n" << written;
        if (!s.asOpened) {
            EXPECT_NE(written.find(std::to_string(static_cast<int>(s.x))), std::string::npos) << written;
        }
    }
}

}  // namespace
