// A chain of objects made in code (no file limits its depth) is walked without recursion by every walk of the
// core: world poses, activity, search by name, destruction and the world's end. The test runs on a thread with a
// small stack, so a walk that recursed per level would overflow it at any build's frame size. (The chain is short
// of the 60,000 levels that overflowed an 8 MiB stack because an object's activity is still read up its chain:
// a frame over a chain N deep costs N^2/2 steps.)
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/World.h"
#include "tests/support/SmallStack.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

int enabledCount = 0, disabledCount = 0, destroyedCount = 0;

class Counted : public Component {
public:
    void onEnabled() override { ++enabledCount; }
    void onDisabled() override { ++disabledCount; }
    void onDestroyed() override { ++destroyedCount; }
};

void registerDeepTypes(TypeRegistry& r) { r.add<Counted>("DeepHierarchyCounted"); }
KB_REGISTER_TYPES(registerDeepTypes)

constexpr int kDepth = 5'000;
constexpr size_t kStackBytes = 128 * 1024;

// A root with `depth` descendants, each one unit further along z; the leaf is named "leaf".
GameObject& chain(World& world, int depth) {
    GameObject& root = world.createObject("root");
    GameObject* at = &root;
    for (int i = 1; i <= depth; ++i) {
        at = &world.createObject(i == depth ? "leaf" : "link", &at->transform());
        at->transform().setLocalPosition({0, 0, 1});
        at->addComponent<Counted>();
    }
    return root;
}

}  // namespace

TEST(DeepHierarchy, EveryWalkOfAChainDeeperThanTheStackAllows) {
    test::onSmallStack(kStackBytes, [] {
        enabledCount = disabledCount = destroyedCount = 0;
        test::TestWorld w;
        w->setPlaying(true);
        GameObject& root = chain(w.world(), kDepth);
        w.step();
        GameObject* leaf = w->findObject("leaf");
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(w->findObject("nothing of that name"), nullptr);
        root.transform().setLocalPosition({5, 0, 0});
        EXPECT_EQ(leaf->transform().position(), Vector3(5, 0, static_cast<float>(kDepth)));

        root.setActive(false);
        EXPECT_FALSE(leaf->activeInHierarchy());
        EXPECT_EQ(disabledCount, kDepth);
        EXPECT_EQ(w->findObject("leaf"), nullptr);  // an inactive object hides its subtree
        root.setActive(true);
        EXPECT_EQ(enabledCount, 2 * kDepth);
        w.step();

        w->destroyImmediate(root);
        EXPECT_EQ(destroyedCount, kDepth);
        EXPECT_EQ(w->findObject("leaf"), nullptr);
        w.step();

        // A chain left to the world's end (and one destroyed at the end of a frame) goes the same way.
        GameObject& second = chain(w.world(), kDepth);
        w->destroy(second.transform().child(0)->child(0)->gameObject());
        w.step();
        EXPECT_EQ(destroyedCount, 2 * kDepth - 1);
        chain(w.world(), kDepth);
    });
    EXPECT_EQ(destroyedCount, 3 * kDepth);
}
