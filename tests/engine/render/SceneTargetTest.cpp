// When the scale-up repeats pixels instead of filtering: only when the window is the same whole multiple of the
// target along both axes.
#include <gtest/gtest.h>

#include "engine/render/SceneTarget.h"

using kb::render::repeatsWhole;

TEST(SceneTarget, RepeatsPixelsOnlyAtTheSameWholeRatioOnBothAxes) {
    struct Case {
        int width, height, w, h;
        bool repeats;
    } cases[] = {
        {1280, 720, 640, 360, true},   // Low at 1280 x 720
        {1280, 720, 1280, 720, true},  // no scaling at all
        {1920, 1080, 640, 360, true},  // three times
        {1280, 720, 960, 540, false},  // 75 %
        {1281, 720, 641, 360, false},  // an odd width rounds the target up
        {1280, 720, 640, 240, false},  // different ratios along the axes
        {1280, 720, 0, 360, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repeatsWhole(c.width, c.height, c.w, c.h), c.repeats)
            << c.width << "x" << c.height << " from " << c.w << "x" << c.h;
}
