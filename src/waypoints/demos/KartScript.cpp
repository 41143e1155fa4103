/*
 * Runs one kart: the first frame looks up the track and the kart's own parts, and each physics
 * step refreshes the nearest waypoint, fills the throttle and steering axes and then applies them.
 * The player's axes come from the keys, the bot's from driveBot, which eases them from their
 * previous values. driveBot relies on the step having found a non-empty path and set _closestNode
 * first.
 */
#include "waypoints/demos/KartScript.h"

#include <cfloat>
#include <cmath>

#include "platform/Audio.h"
#include "platform/DriveInput.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/RigidBody.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "spline/SplineFormer.h"  // the scene's reference to the spline is described by its type
#include "waypoints/WaypointTables.h"
#include "waypoints/WaypointsModule.h"

namespace Curvewright::Demos::Scripts {

void KartScript::describe(kb::TypeBuilder<KartScript>& t) { t.field("controlType", &KartScript::controlType); }

void KartScript::onFirstFrame() {
    if (const kb::GameObject* road = world().findObject("Road")) _splineFormer = road->getComponent<SplineFormer>();
    _random = kb::random::value();
    _body = gameObject().getComponent<kb::RigidBody>();
    _engineSound = gameObject().getComponent<kb::AudioSource>();
}

const std::shared_ptr<Waypoint>& KartScript::GetClosest(const WaypointsModule& path) const {
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const std::shared_ptr<Waypoint> none;
    const auto& list = path.Waypoints();
    const kb::Vector3 p = transform().position();
    const std::shared_ptr<Waypoint>* best = &none;
    float bestDistance = FLT_MAX;
    // Iterate by reference: best keeps the address of the list's element, and the address of a
    // loop copy would dangle.
    for (const auto& w : list) {
        const float d = kb::Vector3::distance(w->Position, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = &w;
        }
    }
    return *best;
}

void KartScript::onPhysicsStep() {
    const WaypointsModule* module = WaypointTables::of(world()).path(_splineFormer.get());
    if (!module || module->Waypoints().empty()) {
        // Steering and fall recovery both need the track's waypoints.
        if (!_reportedNoTrack)
            kb::log::warning("KartScript on \"" + gameObject().name() +
                             "\": no track (an object named \"Road\" with a spline whose path has waypoints); "
                             "the kart idles");
        // Never reset, so each kart warns once, while the track is still looked up again in every
        // step.
        _reportedNoTrack = true;
        return;
    }

    const float dt = world().time().deltaTime();
    kb::RigidBody* body = _body.get();
    const float speed = body ? body->velocity().magnitude() : 0.0f;

    if (const auto& closest = GetClosest(*module); _closestNode.get() != closest.get()) _closestNode = closest;

    switch (controlType) {
        case ControlType::Player: {
            const kb::DriveInput keys = kb::DriveInput::fromKeys(world().input());
            _accelerateAxis = keys.throttleAxis();
            _turnAxis = keys.steerInput;
            break;
        }
        case ControlType::Bot: driveBot(*module, dt, speed); break;
        default: break;
    }

    // With throttle 1, dt 0.02 and _random 0.5 the acceleration is 1 * 0.02 * 450 = 9. Speed
    // includes vertical motion, so a fast fall also cuts the drive.
    if (body && speed < _maxSpeed)
        body->addRelativeForce(kb::Vector3::forward() * (_accelerateAxis * dt * (500.0f - 100.0f * _random)),
                               kb::ForceMode::Acceleration);

    transform().rotate({0.0f, dt * 180.0f * _turnAxis, 0.0f});

    // The return on an empty path above keeps _closestNode from being null here.
    if (transform().position().y < -15.0f) transform().setPosition(_closestNode->Position + kb::Vector3::up() * 5.0f);

    if (kb::AudioSource* sound = _engineSound.get()) sound->setPitch(speed / _maxSpeed * 8.0f);
}

void KartScript::driveBot(const WaypointsModule& path, float dt, float speed) {
    const auto& list = path.Waypoints();
    // After the last waypoint of an open path the bot heads back to the first.
    auto following = [&list](const std::shared_ptr<Waypoint>& w) -> const std::shared_ptr<Waypoint>& {
        return w->Next ? w->Next : list.front();
    };
    // The nearest waypoint only seeds the bot; from then on it advances node by node along the
    // path.
    if (!_currentNode) _currentNode = _closestNode;
    if (!_nextNode) _nextNode = following(_currentNode);

    const kb::Vector3 p = transform().position();
    if (kb::Vector3::distance(p, _nextNode->Position) < 2.0f) {
        _currentNode = _nextNode;
        _nextNode = std::shared_ptr<Waypoint>(following(_currentNode));
    }

    // From halfway between the last reached waypoint and the kart towards the next one.
    const kb::Vector3 target = _nextNode->Position - (_currentNode->Position + p) / 2.0f;
    float a = kb::Quaternion::fromToRotation(transform().forward(), target).eulerAngles().y;
    // Fold the yaw into a signed angle: 350 becomes -10, a slight left that falls inside the 15
    // degree band where the steering keeps its value.
    if (a > 180.0f) a -= 360.0f;

    if (a > 15.0f)
        _turnAxis = kb::math::lerp(_turnAxis, 1.0f, dt);
    else if (a < -15.0f)
        _turnAxis = kb::math::lerp(_turnAxis, -1.0f, dt);
    _accelerateAxis = kb::math::lerp(_accelerateAxis, std::fabs(a) < 60.0f ? 1.0f : 0.0f, 3.0f * dt);
    // Between 11 and 12; set before the caller's drive check, so it already counts in this step.
    _maxSpeed = 12.0f - _random;

    // Only while the bot is slower than half a unit per second does the clamped factor let this act.
    if (std::fabs(a) < 30.0f && std::fabs(_accelerateAxis) > 0.95f) {
        const float t = world().time().timeSinceLevelLoad();
        // _random shifts the phase so that karts differ: 0 starts near 1, 0.5 near -1.
        const float wander = std::cos(0.001f * t + 2.0f * kb::math::Pi * _random);
        // At full throttle a speed of 0.2 gives a factor of 0.6, and 0.5 gives 0.
        _turnAxis = kb::math::lerp(_turnAxis, wander, std::fabs(_accelerateAxis) - 2.0f * speed);
    }
}

}  // namespace Curvewright::Demos::Scripts
