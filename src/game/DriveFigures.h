#pragma once
// What a car's tuning gives on a flat road, worked out from its DriveController fields as the drive simulation
// uses them (torque curve, gears, final drive, drivetrain, tyres, air, boost): the figures the garage shows.
// Estimates, not a drive: no slopes, no wheel spin beyond the tyres' limit, no suspension.
#include "platform/DriveController.h"
#include "platform/Template.h"

struct DriveFigures {
    float topSpeedKmh = 0.0f;   // where the best gear's pull meets the air drag (or the limiter in top gear)
    float zeroTo100s = 0.0f;    // seconds from a standstill to 100 km/h, the automatic box shifting
    float gripG = 0.0f;         // sideways hold at 100 km/h in g: tyre grip with the downforce's extra load
    float boostPercent = 0.0f;  // extra pull while boosting
    float boostSeconds = 0.0f;  // how long a full charge lasts

    static constexpr float kNoFigure = 99.0f;  // zeroTo100s of a car that never gets there
};

// `centreOfMass` in the car's frame, as the chassis body's CenterOfMass.
DriveFigures driveFigures(const kb::DriveController& drive, float massKg, kb::Vector3 centreOfMass);

// A car template's drive tuning and chassis mass, read from its root object as a scene load would read them
// (fields it does not name keep the controller's defaults). False when the root has no DriveController.
// Throws kb::SceneFileError (naming the template) for a field of the wrong kind.
struct CarTuning {
    kb::DriveController drive;
    float massKg = 1.0f;
    kb::Vector3 centreOfMass;
};
bool readCarTuning(const kb::Template& car, CarTuning& out);
