// Walks over the object tree take no stack per level: a chain of parents as deep as code can build (a file is
// held to its limit) is collected for drawing and marked moved on a small stack. Each level used to take a frame
// of the walk's recursion, and a 60,000-deep chain from a file ended on SIGSEGV.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <vector>

#include "engine/render/DrawList.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/render/RenderService.h"

namespace {

// Runs `work` on a thread with a 256 KiB stack and waits for it.
void onSmallStack(const std::function<void()>& work) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    auto run = [](void* w) -> void* {
        (*static_cast<const std::function<void()>*>(w))();
        return nullptr;
    };
    ASSERT_EQ(0, pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)));
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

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
    onSmallStack([&] {
        draws = kb::render::collectDraws(world);
        chain.front()->transform().setLocalPosition({1, 2, 3});
    });
    EXPECT_EQ(draws.camera, &camera);
    EXPECT_GT(chain.back()->transform().changeCount(), before);
}

}  // namespace
