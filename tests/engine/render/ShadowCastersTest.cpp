// Casters that stand still are kept apart from those that move, and the still set's fingerprint changes exactly
// when a kept shadow map of it would have to be redrawn.
#include <gtest/gtest.h>

#include "engine/render/ShadowCasters.h"

using namespace kb;
using render::MeshItem;
using render::ShadowCasters;

namespace {

// The classifier only tells renderers apart by address; these stand in for real ones.
const MeshRenderer* rendererNo(std::uintptr_t n) { return reinterpret_cast<const MeshRenderer*>(n * 64); }

MeshItem item(std::uintptr_t renderer, const MeshPtr& mesh, const Vector3& at) {
    MeshItem m;
    m.renderer = rendererNo(renderer);
    m.mesh = mesh.get();
    m.meshRef = mesh;
    m.model = Matrix4x4::trs(at, Quaternion::identity(), Vector3::one());
    return m;
}

ShadowCasters::Split run(ShadowCasters& c, const std::vector<MeshItem>& items) {
    std::vector<const MeshItem*> p;
    for (const MeshItem& m : items) p.push_back(&m);
    return c.split(p);
}

}  // namespace

TEST(ShadowCasters, StillAfterStandingStillAndMovingFromTheFirstChange) {
    MeshPtr box = Mesh::create("box");
    box->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ShadowCasters c;
    std::vector<MeshItem> items{item(1, box, {0, 0, 0}), item(2, box, {5, 0, 0})};
    for (int i = 1; i < ShadowCasters::kStillFrames; ++i) {
        const auto s = run(c, items);
        ASSERT_EQ(s.moving.size(), 2u) << "call " << i;
        ASSERT_TRUE(s.still.empty());
    }
    const auto settled = run(c, items);
    ASSERT_EQ(settled.still.size(), 2u);
    EXPECT_EQ(run(c, items).stillFingerprint, settled.stillFingerprint);

    // One moves: it leaves the still set at once, which changes the fingerprint.
    items[1].model = Matrix4x4::trs({6, 0, 0}, Quaternion::identity(), Vector3::one());
    const auto moved = run(c, items);
    ASSERT_EQ(moved.still.size(), 1u);
    EXPECT_EQ(moved.still[0]->renderer, rendererNo(1));
    ASSERT_EQ(moved.moving.size(), 1u);
    EXPECT_NE(moved.stillFingerprint, settled.stillFingerprint);

    // Its mesh changing in place counts as moving too.
    for (int i = 0; i < ShadowCasters::kStillFrames; ++i) run(c, items);
    const auto before = run(c, items);
    ASSERT_EQ(before.still.size(), 2u);
    box->setVertices({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    const auto edited = run(c, items);
    EXPECT_TRUE(edited.still.empty());
    EXPECT_NE(edited.stillFingerprint, before.stillFingerprint);
}

TEST(ShadowCasters, FingerprintFollowsTheStillSetNotItsOrder) {
    MeshPtr box = Mesh::create("box");
    ShadowCasters c;
    std::vector<MeshItem> items{item(1, box, {0, 0, 0}), item(2, box, {5, 0, 0}), item(3, box, {9, 0, 0})};
    for (int i = 0; i < ShadowCasters::kStillFrames; ++i) run(c, items);
    const auto all = run(c, items);
    ASSERT_EQ(all.still.size(), 3u);

    std::vector<MeshItem> reordered{items[2], items[0], items[1]};
    EXPECT_EQ(run(c, reordered).stillFingerprint, all.stillFingerprint);

    // A caster that goes (destroyed, hidden, no longer casting) changes it; one that comes back starts moving.
    std::vector<MeshItem> fewer{items[0], items[1]};
    const auto less = run(c, fewer);
    EXPECT_EQ(less.still.size(), 2u);
    EXPECT_NE(less.stillFingerprint, all.stillFingerprint);
    const auto back = run(c, items);
    EXPECT_EQ(back.still.size(), 2u);
    EXPECT_EQ(back.moving.size(), 1u);
}
