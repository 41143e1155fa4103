#pragma once
// The home garage's card for the displayed car: its name and four bars with their figures (top speed, 0-100
// km/h, grip, boost), worked out from the level templates' drive tuning (DriveFigures). A bar shows where the
// car stands among the garage's cars: the best of them fills it, the weakest shows a stub.
#include <vector>

#include "game/DriveFigures.h"
#include "platform/Component.h"
#include "platform/Template.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class Car_Select;

class CarStats : public kb::Component {
public:
    kb::Handle<Car_Select> garage;
    // The cars as the levels spawn them, in car index order.
    std::vector<kb::TemplatePtr> Car_templates;
    kb::Handle<kb::Text> carName;
    // Speed, acceleration, grip and boost, in that order.
    std::vector<kb::Handle<kb::Image>> bars;
    std::vector<kb::Handle<kb::Text>> values;

    static constexpr int kFigureCount = 4;
    static constexpr float kStub = 0.12f;  // the weakest car's bar

    // The figures of car i (none for a car without a readable template), read when the scene starts.
    const DriveFigures* figures(int car) const;
    // A bar's fill for a figure of car i: kStub .. 1 across the garage's cars.
    float fill(int car, int figure) const;

    void onFirstFrame() override;
    void onFrame() override;
    static void describe(kb::TypeBuilder<CarStats>& t);

private:
    void show(int car);

    std::vector<DriveFigures> figures_;
    std::vector<bool> known_;
    int shown_ = -1;
};
