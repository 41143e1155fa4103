// The cars' figures as the garage shows them: worked out from the shipped templates' tuning, rising with each
// dearer car, close to what the car does when driven flat out on flat ground, and on the garage's card.
#include <gtest/gtest.h>

#include <string>

#include "game/CarStats.h"
#include "game/Car_Select.h"
#include "game/DriveFigures.h"
#include "platform/Assets.h"
#include "platform/DriveController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/game/content/GameContentFixture.h"
#include "tests/support/TestCar.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

constexpr int kCars = 10;

DriveFigures figuresOf(World& world, int car) {
    CarTuning tuning;
    EXPECT_TRUE(readCarTuning(*world.assets().loadTemplate("templates/car" + std::to_string(car) + ".json"), tuning));
    return driveFigures(tuning.drive, tuning.massKg, tuning.centreOfMass);
}

TEST(CarFigures, EachDearerCarIsFasterQuickerGrippierAndBoostsMore) {
    test::TestWorld w;
    DriveFigures last = figuresOf(w.world(), 0);
    for (int car = 1; car < kCars; ++car) {
        const DriveFigures f = figuresOf(w.world(), car);
        const std::string what = "car " + std::to_string(car);
        EXPECT_GT(f.topSpeedKmh, last.topSpeedKmh) << what;
        EXPECT_LT(f.zeroTo100s, last.zeroTo100s) << what;
        EXPECT_GT(f.gripG, last.gripG) << what;
        EXPECT_GT(f.boostPercent, last.boostPercent) << what;
        last = f;
    }
}

// Flat out from a standstill on a long flat slab: the time to 100 km/h and the speed it settles at agree with
// the figures (which leave out the suspension, the tyres' slip and the shifts' own dynamics).
TEST(CarFigures, AgreeWithTheCarDrivenFlatOut) {
    for (int car : {0, 5, 9}) {
        test::TestWorld w;
        w.load(R"({"objects": []})");
        test::addStaticBox(w.world(), "Ground", {0, -0.5f, 2400}, {40, 1, 5000});
        const DriveFigures f = figuresOf(w.world(), car);
        GameObject& body = w->instantiate(*w->assets().loadTemplate("templates/car" + std::to_string(car) + ".json"),
                                          {0, 0.7f, 0}, Quaternion::identity());
        DriveController& drive = *body.getComponent<DriveController>();
        float reached100 = -1.0f, top = 0.0f;
        const int frames = 60 * 60;
        for (int i = 0; i < frames; ++i) {
            drive.input.throttleForward = 1.0f;
            w.step();
            const float kmh = drive.forwardSpeed() * 3.6f;
            if (reached100 < 0 && kmh >= 100.0f) reached100 = static_cast<float>(i + 1) / 60.0f;
            top = std::max(top, kmh);
        }
        const std::string what = "car " + std::to_string(car);
        ASSERT_GT(reached100, 0.0f) << what;
        EXPECT_NEAR(reached100, f.zeroTo100s, 0.1f * f.zeroTo100s) << what;
        EXPECT_NEAR(top, f.topSpeedKmh, 0.05f * f.topSpeedKmh) << what;
    }
}

// The card follows the displayed car: its name, a value per figure, and bars that the best of the cars fills.
TEST_F(GameContent, TheGarageCardShowsTheDisplayedCarsFigures) {
    world->loadScene(kHome);
    world->step();
    const CarStats& card = *object("CarStatsView").getComponent<CarStats>();
    for (int car = 0; car < kCars; ++car) {
        const std::string what = "car " + std::to_string(car);
        EXPECT_EQ(
            object("CarStats_name").getComponent<Text>()->text,
            object("Main Camera").getComponent<Car_Select>()->Car_prefabs[static_cast<size_t>(car)].vehicle->name())
            << what;
        const DriveFigures* f = card.figures(car);
        ASSERT_NE(f, nullptr) << what;
        char speed[32];
        std::snprintf(speed, sizeof speed, "%.0f km/h", f->topSpeedKmh);
        EXPECT_EQ(object("CarStats_0_value").getComponent<Text>()->text, speed) << what;
        for (int k = 0; k < CarStats::kFigureCount; ++k) {
            const float fill = object("CarStats_" + std::to_string(k) + "_fill").getComponent<Image>()->fillAmount;
            EXPECT_FLOAT_EQ(fill, car == 0 ? CarStats::kStub : car == kCars - 1 ? 1.0f : card.fill(car, k)) << what;
        }
        click("Next");
        world->step();
    }
}

}  // namespace
