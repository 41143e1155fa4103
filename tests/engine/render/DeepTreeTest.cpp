// Walks over the object tree take no stack per level: a chain of parents as deep as code can build (a file is
// held to its limit) is collected for drawing and marked moved on a small stack. Each level used to take a frame
// of the walk's recursion, and a 60,000-deep chain from a file ended on SIGSEGV.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/render/DrawList.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/render/RenderService.h"
#include "tests/support/SmallStack.h"

namespace {

TEST(DeepTree, ACollectionAndAMoveReachTheBottomOfAChainOnASmallStack) {
    kb::World world;
    std::vector<kb::GameObject*> chain;
    // Built from the bottom up, so that each parenting finds its new parent at the top.
    for (int i = 0; i < 8000; ++i) chain.push_back(&world.createObject("o" + std::to_string(i)));
    for (size_t i = chain.size() - 1; i > 0; --i) chain[i]->transform().setParent(&chain[i - 1]->transform(), false);
    kb::Camera& camera = chain.back()->addComponent<kb::Camera>();
    world.step();
    kb::render::DrawList draws;
    const unsigned before = chain.back()->transform().changeCount();
    kb::test::onSmallStack(256 * 1024, [&] {
        draws = kb::render::collectDraws(world);
        chain.front()->transform().setLocalPosition({1, 2, 3});
    });
    EXPECT_EQ(draws.camera, &camera);
    EXPECT_GT(chain.back()->transform().changeCount(), before);
}

}  // namespace
