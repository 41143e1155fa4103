/*
 * Reads every car template once on the first frame and keeps its drive figures by car index, with
 * a flag for those that could be read. Each later frame compares the garage's car index with the
 * one shown and redraws the card only on a change. Bar lengths are relative to all readable cars,
 * so one template's tuning can change the bars of the others.
 */
#include "game/CarStats.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/Car_Select.h"
#include "platform/FieldCodec.h"
#include "platform/Log.h"

namespace {

// Higher is better for every bar: a quicker sprint is a shorter time, a boost counts by its length too.
float score(const DriveFigures& f, int figure) {
    switch (figure) {
        case 0: return f.topSpeedKmh;
        // The floor of 0.1 s keeps the division finite: 5 s scores 0.2, and 0 s scores 10.
        case 1: return 1.0f / std::max(0.1f, f.zeroTo100s);
        case 2: return f.gripG;
        default: return f.boostPercent * f.boostSeconds;
    }
}

std::string valueText(const DriveFigures& f, int figure) {
    char buf[32];
    switch (figure) {
        case 0: std::snprintf(buf, sizeof buf, "%.0f km/h", f.topSpeedKmh); break;
        case 1:
            if (f.zeroTo100s >= DriveFigures::kNoFigure) return "-";
            std::snprintf(buf, sizeof buf, "%.1f s", f.zeroTo100s);
            break;
        case 2: std::snprintf(buf, sizeof buf, "%.2f g", f.gripG); break;
        // Only the percentage is printed, while score also counts the length: 20 % for 3 s and for
        // 2 s read alike but score 60 and 40.
        default: std::snprintf(buf, sizeof buf, "+%.0f %%", f.boostPercent); break;
    }
    return buf;
}

}  // namespace

void CarStats::describe(kb::TypeBuilder<CarStats>& t) {
    t.field("garage", &CarStats::garage)
        .field("Car_templates", &CarStats::Car_templates)
        .field("carName", &CarStats::carName)
        .field("bars", &CarStats::bars)
        .field("values", &CarStats::values);
}

const DriveFigures* CarStats::figures(int car) const {
    if (car < 0 || car >= static_cast<int>(figures_.size()) || !known_[static_cast<size_t>(car)]) return nullptr;
    return &figures_[static_cast<size_t>(car)];
}

float CarStats::fill(int car, int figure) const {
    const DriveFigures* f = figures(car);
    if (!f) return 0.0f;
    // The range starts at this car's own score, so it lies between lo and hi whatever the others
    // hold.
    float lo = score(*f, figure), hi = lo;
    for (size_t i = 0; i < figures_.size(); ++i)
        if (known_[i]) lo = std::min(lo, score(figures_[i], figure)), hi = std::max(hi, score(figures_[i], figure));
    // With one readable car, or all cars equal, there is no range to divide by and the bar is
    // full.
    if (hi - lo < 1e-6f) return 1.0f;
    // For scores 100, 150 and 200 the middle car gets 0.12 + 0.88 * 50 / 100 = 0.56.
    return kStub + (1.0f - kStub) * (score(*f, figure) - lo) / (hi - lo);
}

void CarStats::onFirstFrame() {
    // Both lists get a slot for each template, even an empty or unreadable one, so a position
    // remains the car index.
    figures_.assign(Car_templates.size(), DriveFigures{});
    known_.assign(Car_templates.size(), false);
    for (size_t i = 0; i < Car_templates.size(); ++i) {
        const kb::TemplatePtr& car = Car_templates[i];
        if (!car) continue;
        CarTuning tuning;
        // A template that fails costs only its own figures; the loop goes on with the next car.
        try {
            if (!readCarTuning(*car, tuning)) {
                kb::log::warning("\"" + gameObject().name() + "\": CarStats.Car_templates[" + std::to_string(i) +
                                 "] (" + car->path() + ") has no DriveController; its figures are not shown");
                continue;
            }
        } catch (const kb::SceneFileError& e) {
            kb::log::warning(e.what());
            continue;
        }
        figures_[i] = driveFigures(tuning.drive, tuning.massKg, tuning.centreOfMass);
        known_[i] = true;
    }
    // No car has index -1, so the next onFrame draws the card for whichever car the garage has.
    shown_ = -1;
}

void CarStats::onFrame() {
    const Car_Select* g = garage.get();
    const int car = g ? g->car_index : -1;
    if (car != shown_) show(car);
}

// The name comes from the garage's Car_prefabs and the figures from Car_templates. A car missing
// from one list can still show its part from the other; without figures its bars are empty and its
// values blank.
void CarStats::show(int car) {
    shown_ = car;
    const Car_Select* g = garage.get();
    if (kb::Text* name = carName.get()) {
        const kb::GameObject* shownCar = g && car >= 0 && car < static_cast<int>(g->Car_prefabs.size())
                                             ? g->Car_prefabs[static_cast<size_t>(car)].vehicle.get()
                                             : nullptr;
        name->text = shownCar ? shownCar->name() : "";
    }
    const DriveFigures* f = figures(car);
    for (int k = 0; k < kFigureCount; ++k) {
        if (k < static_cast<int>(bars.size()))
            if (kb::Image* bar = bars[static_cast<size_t>(k)].get()) bar->fillAmount = fill(car, k);
        if (k < static_cast<int>(values.size()))
            if (kb::Text* value = values[static_cast<size_t>(k)].get()) value->text = f ? valueText(*f, k) : "";
    }
}
