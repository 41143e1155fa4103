#pragma once
// One driver's controls of one car. Every source fills the same value: the keys and the pad (by the player's
// bindings), the on-screen pedals and steering buttons (through the follow camera's relays), the autopilot and
// a player's kart; the car's DriveController reads it every physics step. Each car holds its own (no source
// writes a shared global), and the last writer of a field wins.
namespace kb {

class Input;

struct DriveInput {
    float throttleForward = 0.0f;  // throttle, 0..1
    float throttleReverse = 0.0f;  // brake, 0..1: brakes, then reverses; taken only while throttleForward is 0
    float steerInput = 0.0f;       // -1..1, positive turns right; the wheels follow at the car's steering rate
    bool handBrakeHeld = false;
    bool boostHeld = false;
    // Asks to put the car back on its wheels: the level's follow camera honours it at the end of the frame's
    // updates (and takes it back, honoured or not: a reset is not kept for later).
    bool resetAsked = false;

    // Throttle less brake, -1..1: one axis for drivers that know no separate brake.
    float throttleAxis() const { return throttleForward - throttleReverse; }

    // The keys' default driving: the "Vertical" axis as throttle (up) and brake (down), "Horizontal" as the
    // steering, Space the hand brake, LeftShift the boost; no reset.
    static DriveInput fromKeys(const Input& in);
};

}  // namespace kb
