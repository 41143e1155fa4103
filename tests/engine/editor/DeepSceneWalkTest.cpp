// The editor's walks over a scene (writing it, exporting what it draws) take no stack per level: a chain of
// parents made in code (a file is held to its depth limit) is written and exported on a small stack, in scene
// order, the parent before its subtree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor/MeshExport.h"
#include "engine/editor/SceneWriter.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "tests/support/SmallStack.h"

namespace {

constexpr int kDepth = 8'000;

TEST(DeepSceneWalk, AChainDeeperThanTheStackAllowsIsWrittenAndExportedInOrder) {
    kb::World world;
    kb::GameObject* at = &world.createObject("o0");
    std::vector<const kb::GameObject*> chain{at};
    for (int i = 1; i < kDepth; ++i) {
        at = &world.createObject("o" + std::to_string(i), &at->transform());
        chain.push_back(at);
    }
    world.createObject("beside");  // a second root, after the chain
    kb::Value written;
    kb::MeshScene exported;
    kb::test::onSmallStack(256 * 1024, [&] {
        written = kb::editor::snapshotScene(world);
        exported = kb::editor::drawnMeshScene(world, {chain.back()});
    });

    const kb::Value* objects = written.find("objects");
    ASSERT_TRUE(objects && objects->isArray());
    ASSERT_EQ(objects->size(), static_cast<size_t>(kDepth) + 1);
    EXPECT_EQ(objects->asArray()[1].find("name")->asString(), "o1");
    EXPECT_EQ(objects->asArray()[kDepth].find("name")->asString(), "beside");

    // The chain and nothing else (the second root draws nothing and is not asked for), each node the parent of
    // the next.
    ASSERT_EQ(exported.nodes.size(), static_cast<size_t>(kDepth));
    EXPECT_EQ(exported.roots, std::vector<int>{0});
    for (int i = 0; i + 1 < kDepth; ++i) ASSERT_EQ(exported.nodes[i].children, std::vector<int>{i + 1}) << i;
    EXPECT_EQ(exported.nodes.back().name, "o" + std::to_string(kDepth - 1));
}

}  // namespace
