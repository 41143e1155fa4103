// Quality presets and the graphics settings: the table's order, names, what lasts in the store, what a one-run
// override does, and what a damaged stored value falls back to.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/render/GraphicsSettings.h"

using namespace kb;

TEST(GraphicsQuality, HighIsTheFullLookAndEachStepDownCostsLess) {
    const QualityLevers& high = leversOf(QualityPreset::High);
    EXPECT_EQ(high.renderScale, 1.0f);
    EXPECT_EQ(high.shadows, ShadowQuality::Full);
    EXPECT_TRUE(high.filteredTextures && high.fog && high.fullSky);
    // Zero stands for no limit on the draw distance, not for drawing nothing; the comparison of
    // neighbouring presets below depends on this.
    EXPECT_EQ(high.drawDistance, 0.0f);
    EXPECT_EQ(high.detailDistance, 1.0f);
    const QualityPreset order[] = {QualityPreset::Low, QualityPreset::Medium, QualityPreset::High};
    // Compares neighbours only, Low with Medium and then Medium with High, which is enough to
    // order all three.
    for (int i = 0; i + 1 < 3; ++i) {
        const QualityLevers& lo = leversOf(order[i]);
        const QualityLevers& hi = leversOf(order[i + 1]);
        SCOPED_TRACE(std::string(presetName(order[i])));
        // Only the render scale must strictly rise; the other levers may be equal in two
        // neighbouring presets.
        EXPECT_LT(lo.renderScale, hi.renderScale);
        EXPECT_GE(lo.renderScale, GraphicsSettings::kMinScale);
        // Comparing the numbers relies on ShadowQuality listing its values from cheapest to
        // dearest, so reordering that enum would break this check.
        EXPECT_LE(static_cast<int>(lo.shadows), static_cast<int>(hi.shadows));
        EXPECT_LE(lo.detailDistance, hi.detailDistance);
        // Zero counts as the farthest distance. With 0 on the higher preset anything passes below
        // it, but with 500 there the lower one needs a value above 0 and up to 500, so an
        // unlimited 0 is refused.
        EXPECT_TRUE(hi.drawDistance == 0.0f || (lo.drawDistance > 0.0f && lo.drawDistance <= hi.drawDistance));
    }
    EXPECT_EQ(leversOf(QualityPreset::Low).shadows, ShadowQuality::Off);
    EXPECT_FALSE(leversOf(QualityPreset::Low).fullSky);
}

TEST(GraphicsQuality, NamesReadBackInAnyCaseAndNothingElseIsAPreset) {
    for (QualityPreset p : {QualityPreset::Low, QualityPreset::Medium, QualityPreset::High, QualityPreset::Auto})
        EXPECT_EQ(parsePreset(presetName(p)), p);
    EXPECT_EQ(parsePreset("low"), QualityPreset::Low);
    EXPECT_EQ(parsePreset("HIGH"), QualityPreset::High);
    // The whole text has to match: a shortened name, a trailing space or an extra digit is enough
    // to refuse it.
    for (const char* bad : {"", "ultra", "lo", "high ", "Auto1"}) EXPECT_FALSE(parsePreset(bad)) << bad;
    EXPECT_EQ(cheaperPreset(QualityPreset::High), QualityPreset::Medium);
    // At either end of the range a step stays where it is, so callers can keep stepping without a
    // check of their own.
    EXPECT_EQ(cheaperPreset(QualityPreset::Low), QualityPreset::Low);
    EXPECT_EQ(dearerPreset(QualityPreset::Medium), QualityPreset::High);
    EXPECT_EQ(dearerPreset(QualityPreset::High), QualityPreset::High);
}

TEST(GraphicsSettings, AFreshStoreGivesAutoAt60FramesWithVsync) {
    MemoryPreferenceStore store;
    GraphicsSettings s(&store);
    EXPECT_EQ(s.preset(), QualityPreset::Auto);
    // 16.7 ms is one frame at 60 per second, 1000 / 60 rounded to a tenth.
    EXPECT_FLOAT_EQ(s.frameBudgetMs(), 16.7f);
    EXPECT_TRUE(s.vsync());
    EXPECT_FALSE(s.hasAutoState());
    EXPECT_FALSE(s.renderScaleSettable());
}

TEST(GraphicsSettings, EverySettingLastsToTheNextRun) {
    MemoryPreferenceStore store;
    {
        // The inner block destroys the first object before the second is made, so only what
        // reached the store can carry over.
        GraphicsSettings s(&store);
        // The preset has to come before the render scale: under Auto the scale would be ignored,
        // and a later preset would replace it.
        s.setPreset(QualityPreset::Medium);
        s.setRenderScale(0.7f);
        s.setFrameBudgetMs(33.3f);
        s.setVsync(false);
        // The state found by Auto is stored beside the chosen preset, so it lasts even while
        // Medium is selected.
        s.setAutoState(QualityPreset::Low, 0.65f);
    }
    GraphicsSettings again(&store);
    EXPECT_EQ(again.preset(), QualityPreset::Medium);
    EXPECT_FLOAT_EQ(again.renderScale(), 0.7f);
    EXPECT_FLOAT_EQ(again.frameBudgetMs(), 33.3f);
    EXPECT_FALSE(again.vsync());
    ASSERT_TRUE(again.hasAutoState());
    EXPECT_EQ(again.autoPreset(), QualityPreset::Low);
    EXPECT_FLOAT_EQ(again.autoScale(), 0.65f);
    EXPECT_EQ(store.getString(GraphicsSettings::kPresetKey), "Medium");
}

TEST(GraphicsSettings, RenderScaleFollowsThePresetAndIsSettableOnlyOutsideAuto) {
    MemoryPreferenceStore store;
    GraphicsSettings s(&store);
    // A fresh store means Auto, where scale and levers are taken from this state: the scale is the
    // given 0.55, not Medium's own, while the shadows are Medium's.
    s.setAutoState(QualityPreset::Medium, 0.55f);
    s.setRenderScale(0.9f);  // ignored under Auto
    EXPECT_FLOAT_EQ(s.renderScale(), 0.55f);
    EXPECT_EQ(s.levers().shadows, leversOf(QualityPreset::Medium).shadows);
    s.setPreset(QualityPreset::High);
    EXPECT_FLOAT_EQ(s.renderScale(), 1.0f);
    s.setRenderScale(0.2f);  // clamped to the floor
    EXPECT_FLOAT_EQ(s.renderScale(), GraphicsSettings::kMinScale);
    s.setPreset(QualityPreset::Low);  // a new preset brings its own scale
    EXPECT_FLOAT_EQ(s.renderScale(), leversOf(QualityPreset::Low).renderScale);
    // 20 lies 3.3 from 16.7 and 13.3 from 33.3, so it settles on 16.7.
    s.setFrameBudgetMs(20.0f);  // the nearer budget
    EXPECT_FLOAT_EQ(s.frameBudgetMs(), 16.7f);
}

TEST(GraphicsSettings, ACommandLineOverrideLastsOneRunUntilThePlayerChooses) {
    MemoryPreferenceStore store;
    GraphicsSettings s(&store);
    s.setPreset(QualityPreset::High);
    s.overridePreset(QualityPreset::Low);
    EXPECT_EQ(s.preset(), QualityPreset::Low);
    // A second object on the same store sees only what was written, so it still reads High while
    // the first one runs with Low.
    EXPECT_EQ(GraphicsSettings(&store).preset(), QualityPreset::High);  // nothing stored
    // An explicit choice ends the override; otherwise the player's pick would seem to do nothing
    // until the next run.
    s.setPreset(QualityPreset::Medium);
    EXPECT_EQ(s.preset(), QualityPreset::Medium);
}

TEST(GraphicsSettings, DamagedStoredValuesFallBackWithAWarning) {
    struct Case {
        std::string_view key;
        const char* value;
        const char* warning;
    };
    // Some values are only partly wrong: "-5" is a number but no usable budget, and "0.7x" begins
    // with a number but does not end with one.
    const Case cases[] = {
        {GraphicsSettings::kPresetKey, "Ultra", "Stored \"Graphics_Quality\" = \"Ultra\" cannot be read; using Auto"},
        {GraphicsSettings::kBudgetKey, "fast",
         "Stored \"Graphics_Frame_Budget\" = \"fast\" cannot be read; using 16.7 ms"},
        {GraphicsSettings::kBudgetKey, "-5", "Stored \"Graphics_Frame_Budget\" = \"-5\" cannot be read; using 16.7 ms"},
        {GraphicsSettings::kScaleKey, "0.7x",
         "Stored \"Graphics_Render_Scale\" = \"0.7x\" cannot be read; using the preset's render scale"},
        {GraphicsSettings::kVsyncKey, "yes", "Stored \"Graphics_Vsync\" = \"yes\" cannot be read; using on"},
        {GraphicsSettings::kAutoStateKey, "Auto 2",
         "Stored \"Graphics_Auto_State\" = \"Auto 2\" cannot be read; using a fresh guess"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        MemoryPreferenceStore store;
        store.setString(c.key, c.value);
        // Must exist before the settings do, because the stored values are read, and the warnings
        // given, in the constructor.
        log::Capture capture;
        GraphicsSettings s(&store);
        EXPECT_TRUE(capture.contains(c.warning));
        // Each case starts with a new store holding one bad entry, so the same defaults are
        // expected whichever key is damaged.
        EXPECT_EQ(s.preset(), QualityPreset::Auto);
        EXPECT_FLOAT_EQ(s.frameBudgetMs(), 16.7f);
        EXPECT_TRUE(s.vsync());
        EXPECT_FALSE(s.hasAutoState());
        EXPECT_EQ(store.getString(c.key), c.value);  // left as it was until the player sets it
    }
}
