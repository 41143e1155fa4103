// Moving untextured interface triangles onto the white texel's texture: the order, offsets and clip rects of
// the draw stay as they were, only long enough runs move, and other commands are left alone.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <vector>

#include "engine/ui/SolidRuns.h"

using namespace kb::engine;

namespace {

const auto kAtlas = reinterpret_cast<ImTextureID>(std::uintptr_t{7});
const auto kWhite = reinterpret_cast<ImTextureID>(std::uintptr_t{9});
const auto kSprite = reinterpret_cast<ImTextureID>(std::uintptr_t{11});
const ImVec2 kWhiteUv{0.25f, 0.5f};

// Quads (two triangles each) of `size` pixels, each on the white texel or not, in one command per texture run.
struct ListBuilder {
    ImDrawList list{nullptr};  // filled by hand: no ImGui call needs the shared data
    void quad(float size, bool solid) {
        const auto base = static_cast<ImDrawIdx>(list.VtxBuffer.Size);
        const ImVec2 uv = solid ? kWhiteUv : ImVec2(0.9f, 0.9f);
        for (ImVec2 p : {ImVec2(0, 0), ImVec2(size, 0), ImVec2(size, size), ImVec2(0, size)})
            list.VtxBuffer.push_back({p, uv, 0xff00ff00u});
        for (int k : {0, 1, 2, 0, 2, 3}) list.IdxBuffer.push_back(static_cast<ImDrawIdx>(base + k));
    }
    void command(ImTextureID tex, unsigned firstIndex, unsigned count) {
        ImDrawCmd c{};
        c.ClipRect = ImVec4(1, 2, 300, 400);
        c.TextureId = tex;
        c.IdxOffset = firstIndex;
        c.ElemCount = count;
        list.CmdBuffer.push_back(c);
    }
};

struct Expected {
    ImTextureID tex;
    unsigned first, count;
};

void expectCommands(const ImDrawList& l, const std::vector<Expected>& want) {
    ASSERT_EQ(l.CmdBuffer.Size, static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        const ImDrawCmd& c = l.CmdBuffer[static_cast<int>(i)];
        EXPECT_EQ(c.TextureId, want[i].tex) << "command " << i;
        EXPECT_EQ(c.IdxOffset, want[i].first) << "command " << i;
        EXPECT_EQ(c.ElemCount, want[i].count) << "command " << i;
        EXPECT_EQ(c.ClipRect.z, 300.0f) << "command " << i;
    }
}

}  // namespace

TEST(SolidRuns, LargeSolidRunsMoveInOrderAndSmallOnesStay) {
    ListBuilder b;
    b.quad(200, true);  // 40000 px: moves
    b.quad(20, false);  // a glyph
    b.quad(10, true);   // 100 px: too small to be worth a draw call
    b.quad(20, false);
    b.quad(100, true);  // 10000 px: moves
    b.command(kAtlas, 0, 30);
    moveSolidRuns(b.list, {kAtlas, kWhiteUv, kWhite, 4096.0f});
    expectCommands(b.list, {{kWhite, 0, 6}, {kAtlas, 6, 18}, {kWhite, 24, 6}});
}

TEST(SolidRuns, OneCornerOffTheWhiteTexelKeepsTheTriangleOnTheAtlas) {
    ListBuilder b;
    b.quad(200, true);
    b.list.VtxBuffer[2].uv = ImVec2(0.3f, 0.5f);  // a corner of both triangles
    b.quad(200, true);
    b.command(kAtlas, 0, 12);
    moveSolidRuns(b.list, {kAtlas, kWhiteUv, kWhite, 4096.0f});
    expectCommands(b.list, {{kAtlas, 0, 6}, {kWhite, 6, 6}});
}

TEST(SolidRuns, OtherTexturesAndCallbacksAreLeftAlone) {
    ListBuilder b;
    b.quad(200, true);
    b.quad(200, true);
    b.command(kSprite, 0, 6);
    b.command(kAtlas, 6, 6);
    b.list.CmdBuffer.back().UserCallback = [](const ImDrawList*, const ImDrawCmd*) {};
    moveSolidRuns(b.list, {kAtlas, kWhiteUv, kWhite, 4096.0f});
    expectCommands(b.list, {{kSprite, 0, 6}, {kAtlas, 6, 6}});
}
