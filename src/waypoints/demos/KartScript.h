#pragma once
// Drives a kart (a rigid body with an audio source) round the track on the object named "Road": by the input
// axes for the player, or by a simple driver that steers from waypoint to waypoint for a bot. Both get the same
// drive, turning, fall recovery and engine pitch in every physics step.
#include <cstdint>
#include <memory>

#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Object.h"
#include "waypoints/Waypoint.h"

namespace kb {
template <class C>
class TypeBuilder;
class RigidBody;
class AudioSource;
}  // namespace kb
class SplineFormer;
class WaypointsModule;

namespace Curvewright::Demos::Scripts {

class KartScript : public kb::Component {
public:
    enum class ControlType : std::int32_t { Player = 0, Bot = 1 };

    ControlType controlType = ControlType::Player;
    float _maxSpeed = 8.0f;  // no drive above it; also scales the engine pitch. Bots rewrite it
    kb::Handle<SplineFormer> _splineFormer;
    std::shared_ptr<Waypoint> _closestNode;  // nearest waypoint, every physics step
    float _accelerateAxis = 0.0f;            // throttle
    float _turnAxis = 0.0f;                  // steering, positive turns clockwise seen from above
    std::shared_ptr<Waypoint> _nextNode;     // the bot's target
    std::shared_ptr<Waypoint> _currentNode;  // the waypoint the bot reached last
    float _random = 0.0f;                    // per kart, in [0, 1]: varies top speed, drive and wander

    void onFirstFrame() override;
    void onPhysicsStep() override;

    static void describe(kb::TypeBuilder<KartScript>& t);

private:
    // The nearest waypoint of the track (none for an empty path): a reference into the module's list.
    const std::shared_ptr<Waypoint>& GetClosest(const WaypointsModule& path) const;
    void driveBot(const WaypointsModule& path, float dt, float speed);

    kb::Handle<kb::RigidBody> _body;
    kb::Handle<kb::AudioSource> _engineSound;
    bool _reportedNoTrack = false;
};

}  // namespace Curvewright::Demos::Scripts

template <>
struct kb::EnumNames<Curvewright::Demos::Scripts::KartScript::ControlType> {
    static constexpr const char* names[] = {"Player", "Bot"};
};
