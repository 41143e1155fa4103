#pragma once
// Drivers that fill the spawned car's DriveInput, as the on-screen controls do through the camera's relays:
// - Autopilot (tests and attract mode): on a kept-alive object, it takes over the car of every level scene that
//   starts, closes the race-information panel when it opens, and drives along the waypoints of the level's roads
//   in driving order, slowing for bends and before kickers, boosting on straights, steering round crash obstacles and
//   asking for a reset when the car is stuck or on its roof, and closes a full-screen ad with Escape as a player would.
//   It logs when a run ends at the finish or at an obstacle.
// - KeyboardDriving: arrows / WASD, Space (hand brake) and Shift (boost) for players at a keyboard, and a game
//   controller's stick ("Horizontal" / "Vertical") and its bound buttons and triggers; it writes a value
//   only when the keys change it, so the on-screen controls keep working. When the finish hides the driving
//   controls it lets go of everything and holds the hand brake, so the car stops past the line.
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace kb {
template <class C>
class TypeBuilder;
class World;
class DriveController;
}  // namespace kb
class VehicleCamera;

class Autopilot : public kb::Component {
public:
    float lookAhead = 7.0f;     // metres, plus 0.35 s of travel
    float cornerGrip = 0.0f;    // lateral acceleration planned for in bends, m/s^2; 0: from the car's tyres
    float laneOffset = 2.4f;    // how far from the centre line obstacles are passed
    bool closeRaceInfo = true;  // presses the race-information panel's OK when it opens
    // Attract mode: after the finish, presses the buttons of the finish panels (collect the coins, see the new
    // car, claim it), so the run goes on to the next level.
    bool playFinish = false;

    // One run: the level scene it drove in.
    struct Run {
        int buildIndex = -1;
        bool finished = false;
        bool crashed = false;
        float seconds = 0.0f;  // from the level start to the end of the run (or until now)
        float topSpeedKmh = 0.0f;
        int resets = 0;
    };
    const Run& run() const { return run_; }
    float routeLength() const { return route_.empty() ? 0.0f : route_.back().distance; }
    float progress() const { return progress_; }  // metres along the route

    // Puts an autopilot on a kept-alive object of its own (once per world) and returns it.
    static Autopilot& install(kb::World& world);

    void onFrame() override;
    static void describe(kb::TypeBuilder<Autopilot>& t);

private:
    struct Point {
        kb::Vector3 position;
        float distance = 0.0f;
        bool fullThrottle = false;  // loops: keep the speed up whatever the curvature says
    };
    struct Obstacle {
        kb::Handle<kb::GameObject> object;
        float distance = 0.0f;  // along the route
        float side = 0.0f;      // offset from the centre line, + right
    };
    // The nearest point to a position on the route segments from `first` to before `last` (those that exist).
    static constexpr size_t kNoSegment = static_cast<size_t>(-1);
    struct RoutePlace {
        size_t segment = kNoSegment;
        float distance = 0.0f;  // along the route
        kb::Vector3 point;
    };
    RoutePlace nearestOnRoute(const kb::Vector3& p, size_t first, size_t last) const;
    void recoverIfStuck(kb::DriveController& drive, bool pushing, float speed, float dt);
    void beginLevel(VehicleCamera& camera);
    bool buildRoute(const kb::Vector3& from);
    void drive(float dt);
    void watchEnd();
    void pressFinishButtons();
    // The first route point beyond `distance` along the route (the end when there is none).
    std::vector<Point>::const_iterator pointAfter(float distance) const;
    kb::Vector3 pointAt(float distance, kb::Vector3* direction = nullptr) const;
    float targetSpeed(float speed, float grip) const;
    float avoidance(float at) const;

    kb::Handle<VehicleCamera> camera_;
    kb::Handle<kb::GameObject> car_;
    std::vector<Point> route_;
    std::vector<Obstacle> obstacles_;
    std::vector<kb::Handle<kb::GameObject>> crashPanels_;
    std::vector<kb::Handle<kb::GameObject>> finishHud_;
    Run run_;
    float progress_ = 0.0f;
    size_t segment_ = 0;
    float stuckFor_ = 0.0f, upsideDownFor_ = 0.0f, reverseFor_ = 0.0f;
    float offset_ = 0.0f;
    bool ended_ = false;
    float nextPress_ = 0.0f;
    int sceneSerial_ = -1;
};
