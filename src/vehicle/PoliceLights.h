#pragma once
// A light bar: while switched on, its lamps flash one after another (each lit for 1 / flashesPerSecond s of game
// time, so they stand still while the game is paused); switched off, every lamp is dark. The car's light switch
// (VehicleCamera::PoliceLightSwitch) turns the bar of the spawned car on and off.
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

class PoliceLights : public kb::Component {
public:
    std::vector<kb::Handle<kb::GameObject>> lamps;  // the lit look of each lamp, shown while it flashes
    float flashesPerSecond = 6.0f;
    bool on = false;

    void Switch();
    // The lamp lit now, or -1 (off, no lamps, or a rate that flashes nothing).
    int litLamp() const;
    void onFirstFrame() override { show(); }
    void onFrame() override { show(); }
    static void describe(kb::TypeBuilder<PoliceLights>& t);

private:
    void show();
    double since_ = 0.0;  // game time of the last switch on
};
