/*
 * Drives a level's car without a player: each frame onFrame() makes sure of the camera, the car
 * and the route, checks whether the run has ended and then writes the car's DriveInput. The route
 * is a chain of points with running distances, and progress_, the car's distance along it, ties
 * the parts together: the speed limits, the lane past obstacles and the point steered at are
 * looked up from it. beginLevel() has to come before buildRoute(), because it collects the
 * obstacles that buildRoute() places along the route. After the end of a run drive() goes on
 * braking the car.
 */
#include "game/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "game/Game_over_script.h"
#include "game/finishScript.h"
#include "platform/DriveController.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "spline/SplineFormer.h"
#include "vehicle/VehicleCamera.h"
#include "waypoints/WaypointTables.h"
#include "waypoints/WaypointsModule.h"

namespace {
constexpr float kRadToDeg = 57.2957795f;

// The angle in radians between two directions seen from above, without a sign. A nearly vertical
// direction has no heading, so it counts as no turn.
float horizontalAngle(kb::Vector3 a, kb::Vector3 b) {
    a.y = 0;
    b.y = 0;
    const float la = a.magnitude(), lb = b.magnitude();
    if (la < 1e-4f || lb < 1e-4f) return 0.0f;
    // Rounding can push the quotient just past 1, where acos gives NaN; the clamp prevents that.
    const float c = std::clamp(kb::Vector3::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c);
}

std::string fixed1(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}
}  // namespace

Autopilot& Autopilot::install(kb::World& world) {
    // An autopilot already on a root object is returned, so a second call does not add another one
    // writing to the same car.
    for (kb::GameObject* root : world.roots())
        if (Autopilot* a = root->getComponent<Autopilot>()) return *a;
    kb::GameObject& g = world.createObject("Autopilot");
    world.keepAlive(g);
    return g.addComponent<Autopilot>();
}

void Autopilot::beginLevel(VehicleCamera& camera) {
    camera_ = kb::Handle<VehicleCamera>(&camera);
    // Emptying the car and the route is what makes onFrame() pick up the new level's car and build
    // its route.
    car_ = {};
    route_.clear();
    obstacles_.clear();
    crashPanels_.clear();
    finishHud_.clear();
    run_ = Run{};
    run_.buildIndex = world().activeSceneBuildIndex();
    progress_ = 0.0f;
    segment_ = 0;
    stuckFor_ = upsideDownFor_ = reverseFor_ = 0.0f;
    offset_ = 0.0f;
    ended_ = false;
    // The press time counts from the level's load; one kept from a longer former level would hold
    // back the first presses in this one.
    nextPress_ = 0.0f;
    for (Game_over_script* g : world().findAll<Game_over_script>()) {
        // Distance and side stay 0 until buildRoute() has a route to measure them on.
        obstacles_.push_back({kb::Handle<kb::GameObject>(&g->gameObject()), 0.0f, 0.0f});
        if (g->gameover_panel) crashPanels_.push_back(g->gameover_panel);
    }
    for (finishScript* f : world().findAll<finishScript>())
        if (f->Hide_Ui) finishHud_.push_back(f->Hide_Ui);
}

// Chains the enabled roads into one route, beginning with the road that has the waypoint nearest
// to `from`. With no usable road it returns false and leaves the route empty, so onFrame() tries
// again on the next frame.
bool Autopilot::buildRoute(const kb::Vector3& from) {
    struct Road {
        const WaypointTable* table;
        const std::vector<std::shared_ptr<Waypoint>>* points;
    };
    std::vector<Road> roads;
    // The roads' tables in the scene's order of their splines.
    const WaypointTables& tables = WaypointTables::of(world());
    for (const SplineFormer* s : world().findAll<SplineFormer>()) {
        const WaypointTable* t = tables.find(s);
        if (!t || !t->path || !t->path->Enabled) continue;
        const auto& w = t->path->Waypoints();
        if (w.size() >= 2) roads.push_back({t, &w});
    }
    if (roads.empty()) return false;
    // the road the car starts on, then each road that begins where the last one ended
    size_t current = 0;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < roads.size(); ++i)
        for (const auto& w : *roads[i].points) {
            const float d = (w->Position - from).sqrMagnitude();
            if (d < best) best = d, current = i;
        }
    std::vector<bool> used(roads.size(), false);
    route_.clear();
    while (true) {
        used[current] = true;
        const Road& r = roads[current];
        for (const auto& w : *r.points) {
            // Points within 0.5 m of the last one are dropped, so that two roads meeting at the
            // same spot leave no tiny segment with a meaningless direction.
            if (!route_.empty() && (route_.back().position - w->Position).magnitude() < 0.5f) continue;
            route_.push_back({w->Position, 0.0f, r.table->rollerCoaster});
        }
        if (r.table->closed) route_.push_back({r.points->front()->Position, 0.0f, r.table->rollerCoaster});
        const kb::Vector3 end = r.points->back()->Position;
        size_t next = roads.size();
        // Squared like the distances compared with it: the next road must begin within 40 m of
        // this one's last waypoint. A gap of 30 m gives 900, below 1600, and is bridged. Each road
        // is used once, so the chain ends.
        float nearest = 40.0f * 40.0f;
        for (size_t i = 0; i < roads.size(); ++i) {
            if (used[i]) continue;
            const float d = (roads[i].points->front()->Position - end).sqrMagnitude();
            if (d < nearest) nearest = d, next = i;
        }
        if (next == roads.size()) break;
        current = next;
    }
    // Points 10 m and then 5 m apart get the distances 0, 10 and 15. They must never decrease,
    // since pointAfter() does a binary search on them.
    float d = 0.0f;
    for (size_t i = 0; i < route_.size(); ++i) {
        if (i > 0) d += (route_[i].position - route_[i - 1].position).magnitude();
        route_[i].distance = d;
    }
    // keep the speed up on the run-up to a loop
    for (size_t i = 0; i < route_.size(); ++i)
        if (route_[i].fullThrottle)
            for (size_t j = i; j-- > 0 && route_[i].distance - route_[j].distance < 90.0f;)
                route_[j].fullThrottle = true;
    // where each obstacle stands along the route, and on which side
    for (Obstacle& o : obstacles_) {
        if (!o.object) continue;
        const kb::Vector3 p = o.object->transform().position();
        const RoutePlace at = nearestOnRoute(p, 0, route_.size());
        if (at.segment == kNoSegment) continue;
        o.distance = at.distance;
        const kb::Vector3 along = route_[at.segment + 1].position - route_[at.segment].position;
        // Up crossed with the travel direction points to the right: driving along +z gives +x, so
        // an obstacle at x = 2 beside a road at x = 0 has side +2.
        const kb::Vector3 right = kb::Vector3::cross(kb::Vector3::up(), along).normalized();
        o.side = kb::Vector3::dot(p - at.point, right);
    }
    kb::log::info("Autopilot: driving " + std::to_string(static_cast<int>(routeLength())) + " m of road in scene " +
                  std::to_string(run_.buildIndex));
    return true;
}

std::vector<Autopilot::Point>::const_iterator Autopilot::pointAfter(float distance) const {
    // Strictly beyond: with points at 0, 10 and 15, a distance of 10 finds the point at 15, and 15
    // finds the end.
    return std::upper_bound(route_.begin(), route_.end(), distance,
                            [](float d, const Point& p) { return d < p.distance; });
}

// Interpolates between the route points on either side of the distance. With points at 0, 10 and
// 15, a distance of 12 lies on the segment from 10 at t = 0.4. An empty route leaves `direction`
// untouched.
kb::Vector3 Autopilot::pointAt(float distance, kb::Vector3* direction) const {
    if (route_.empty()) return {};
    distance = std::clamp(distance, 0.0f, route_.back().distance);
    auto it = pointAfter(distance);
    size_t i = it == route_.begin() ? 0 : static_cast<size_t>(it - route_.begin()) - 1;
    // At the full length the search lands on the last point, which starts no segment, so the
    // segment before it is used with t = 1.
    if (i + 1 >= route_.size()) i = route_.size() - 2;
    const Point& a = route_[i];
    const Point& b = route_[i + 1];
    const float span = b.distance - a.distance;
    const float t = span > 0 ? std::clamp((distance - a.distance) / span, 0.0f, 1.0f) : 0.0f;
    if (direction) *direction = (b.position - a.position).normalized();
    return a.position + (b.position - a.position) * t;
}

// Finds the highest speed from which the car can still slow down for what lies ahead. The road is
// sampled every 4 m; a limit v at distance s permits sqrt(v * v + 2 * kBrake * s) now, and the
// lowest result wins.
float Autopilot::targetSpeed(float speed, float grip) const {
    constexpr float kBrake = 6.5f;  // m/s^2 planned when slowing for a bend
    constexpr float kSpan = 12.0f;  // metres over which a bend's heading change is measured
    constexpr float kLoopSpeed = 31.0f;
    constexpr float kCrestPitch = 0.12f;  // the heading's fall over kSpan that makes a crest a kicker
    constexpr float kCrestSpeed = 40.0f;
    float allowed = 90.0f;
    // The braking distance to a standstill plus 40 m: at 26 m/s that is 676 / 13 = 52, so 92 m are
    // searched.
    const float reach = speed * speed / (2 * kBrake) + 40.0f;
    for (float ahead = 0.0f; ahead < reach; ahead += 4.0f) {
        const float d = progress_ + ahead;
        // Closer to the end, pointAt() would clamp the second sample, and the measured change
        // would no longer span kSpan.
        if (d + kSpan > routeLength()) break;
        auto it = pointAfter(d);
        if (it != route_.end() && it->fullThrottle) {
            // loops: fast enough to stay on the road over the top, not so fast that the springs bottom out
            if (ahead < 60.0f) allowed = std::min(allowed, kLoopSpeed);
            continue;
        }
        kb::Vector3 d0, d1;
        pointAt(d, &d0);
        pointAt(d + kSpan, &d1);
        // a kicker: fast enough to clear it, not so fast that the car lands beyond the road's slope; the speed
        // is settled on the run-up, never by braking on the lip (the nose would dip into the flight)
        if (d0.y - d1.y > kCrestPitch && ahead >= kSpan)
            allowed = std::min(allowed, std::sqrt(kCrestSpeed * kCrestSpeed + 2 * kBrake * (ahead - kSpan)));
        if (std::fabs(d0.y) > 0.35f || std::fabs(d1.y) > 0.35f) continue;  // climbs and drops are not bends
        const float turn = horizontalAngle(d0, d1);
        // Skipping nearly straight road also keeps the division below away from zero.
        if (turn < 0.02f) continue;
        // Arc length over angle: 0.3 rad in 12 m is a radius of 40 m. With a grip of 10 the bend
        // allows 20 m/s, and 50 m before it sqrt(400 + 650), about 32 m/s.
        const float radius = kSpan / turn;
        const float v = std::sqrt(grip * radius);
        allowed = std::min(allowed, std::sqrt(v * v + 2 * kBrake * ahead));
    }
    return allowed;
}

float Autopilot::avoidance(float at) const {
    // the nearest obstacle ahead (or just passed) decides the lane
    float desired = 0.0f, nearest = std::numeric_limits<float>::max();
    for (const Obstacle& o : obstacles_) {
        if (!o.object || !o.object->activeInHierarchy()) continue;
        // drive() asks from 10 m in front of the car, so the window from -8 to 55 covers obstacles
        // 2 to 65 m ahead of it.
        const float rel = o.distance - at;
        if (rel < -8.0f || rel > 55.0f) continue;
        if (std::fabs(rel) < nearest) {
            nearest = std::fabs(rel);
            // Passes on the side away from the obstacle; one exactly on the centre line is passed
            // on the left.
            desired = o.side >= 0 ? -laneOffset : laneOffset;
        }
    }
    return desired;
}

// Projects the position onto each segment in the range and keeps the closest foot point. `last`
// may lie beyond the route; when the range holds no segment, the result keeps kNoSegment, which
// callers must check.
Autopilot::RoutePlace Autopilot::nearestOnRoute(const kb::Vector3& p, size_t first, size_t last) const {
    RoutePlace best;
    float bestD = std::numeric_limits<float>::max();
    for (size_t i = first; i < last && i + 1 < route_.size(); ++i) {
        const kb::Vector3 a = route_[i].position, ab = route_[i + 1].position - a;
        const float len2 = ab.sqrMagnitude();
        const float t = len2 > 0 ? std::clamp(kb::Vector3::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const kb::Vector3 q = a + ab * t;
        const float dist = (p - q).sqrMagnitude();
        if (dist < bestD) {
            bestD = dist;
            best = RoutePlace{i, route_[i].distance + std::sqrt(len2) * t, q};
        }
    }
    return best;
}

// Stuck against something, or lying on its roof: put the car back on its wheels.
void Autopilot::recoverIfStuck(kb::DriveController& drive, bool pushing, float speed, float dt) {
    kb::GameObject* car = car_.get();
    const kb::Vector3 pos = car->transform().position();
    const float up = car->transform().up().y;
    // Being upside down is normal in a loop. The car counts as on it when the next point is marked
    // fullThrottle, is less than 2 m above the car, and differs by over 3 m from the route's
    // starting height, which rules out a level run-up.
    const bool onLoop = [&] {
        auto it = pointAfter(progress_);
        return it != route_.end() && it->fullThrottle && it->position.y - pos.y < 2.0f &&
               std::fabs(it->position.y - route_.front().position.y) > 3.0f;
    }();
    if (world().time().timeSinceLevelLoad() > 3.0f) {
        // Both timers measure unbroken time: one frame in which the condition fails sets them back
        // to 0. An up.y below 0.3 means a tilt of more than about 72 degrees.
        stuckFor_ = pushing && std::fabs(speed) < 0.8f ? stuckFor_ + dt : 0.0f;
        upsideDownFor_ = up < 0.3f && !onLoop ? upsideDownFor_ + dt : 0.0f;
        if (stuckFor_ > 2.5f || upsideDownFor_ > 1.5f) {
            drive.input.resetAsked = true;  // the camera honours it when the lock allows
            ++run_.resets;
            kb::log::info("Autopilot: put the car back on its wheels at " +
                          std::to_string(static_cast<int>(progress_)) + " m (" +
                          (stuckFor_ > 2.5f ? "stuck" : "on its roof") + ")");
            // Starting from 0 again gives the reset a full waiting time to work before another is
            // asked for.
            stuckFor_ = upsideDownFor_ = 0.0f;
        }
    }
}

void Autopilot::drive(float dt) {
    kb::GameObject* car = car_.get();
    kb::DriveController* drive = car ? car->getComponent<kb::DriveController>() : nullptr;
    if (!car || !drive) return;
    const kb::Vector3 pos = car->transform().position();
    // progress: the nearest route segment in a window ahead of the last one
    const RoutePlace at = nearestOnRoute(pos, segment_ > 3 ? segment_ - 3 : 0, segment_ + 40);
    if (at.segment != kNoSegment) {
        segment_ = at.segment;
        progress_ = at.distance;
    }

    const float speed = drive->forwardSpeed();
    run_.topSpeedKmh = std::max(run_.topSpeedKmh, drive->roadSpeed());
    const float desiredOffset = avoidance(progress_ + 10.0f);
    // Closes a share of the remaining gap, 4 percent in a frame of 0.02 s, so the lane change is
    // gradual; the cap at 1 stops a long frame from overshooting.
    offset_ += (desiredOffset - offset_) * std::min(1.0f, dt * 2.0f);

    kb::Vector3 dir;
    // At 20 m/s the default aims 7 + 7 = 14 m ahead; a farther point at speed makes for calmer
    // steering.
    const float ahead = lookAhead + 0.35f * std::max(0.0f, speed);
    const kb::Vector3 centre = pointAt(progress_ + ahead, &dir);
    const kb::Vector3 right = kb::Vector3::cross(kb::Vector3::up(), dir).normalized();
    const kb::Vector3 target = centre + right * offset_;
    const kb::Vector3 local = kb::Quaternion::inverse(car->transform().rotation()) * (target - pos);
    // In the car's own frame x is to the right and z ahead: a target at x = 2, z = 10 is about
    // 11.3 degrees off and gives a steer of 0.51, with full lock from 22 degrees. The floor on z
    // turns a target beside or behind the car into hard steering towards its side.
    const float angle = std::atan2(local.x, std::max(0.1f, local.z)) * kRadToDeg;
    const float steer = std::clamp(angle / 22.0f, -1.0f, 1.0f);

    const bool atEnd = ended_ || progress_ > routeLength() - 2.0f;
    float forward = 0.0f, back = 0.0f;
    bool boost = false;
    if (atEnd) {
        // Released at 1 m/s so that braking does not run on into reversing.
        back = speed > 1.0f ? 1.0f : 0.0f;
    } else {
        // a share of what the tyres hold, leaving room for the bumps and the kerbs
        const float grip = cornerGrip > 0.0f ? cornerGrip : 4.5f * drive->tireGrip;
        const float target = targetSpeed(std::max(0.0f, speed), grip);
        // The band around the target keeps the car from flipping between full throttle and brake:
        // for 20 m/s it accelerates below 18.5, brakes above 22.5 and holds 0.4 throttle between.
        if (speed < target - 1.5f) {
            forward = 1.0f;
            boost = target - speed > 6.0f && std::fabs(steer) < 0.35f && drive->boostCharge() > 5.0f;
        } else if (speed > target + 2.5f) {
            back = 1.0f;
        } else {
            forward = 0.4f;
        }
    }

    // At the end the car is meant to stand still, so it is not checked for being stuck.
    if (!atEnd) recoverIfStuck(*drive, forward > 0.0f, speed, dt);

    kb::DriveInput& controls = drive->input;
    controls.throttleForward = forward;
    controls.throttleReverse = forward > 0.0f ? 0.0f : back;
    controls.steerInput = steer;
    controls.handBrakeHeld = false;
    controls.boostHeld = boost;
}

// Reads the outcome from the scene's panels and records it once. Crash panels are checked first,
// so a crash and a finish seen in the same frame count as a crash.
void Autopilot::watchEnd() {
    if (ended_) return;
    for (const auto& p : crashPanels_)
        if (p && p->activeInHierarchy()) {
            ended_ = true;
            run_.crashed = true;
            run_.seconds = world().time().timeSinceLevelLoad();
            kb::log::info("Autopilot: crashed into an obstacle at " + std::to_string(static_cast<int>(progress_)) +
                          " m after " + fixed1(run_.seconds) + " s in scene " + std::to_string(run_.buildIndex));
            return;
        }
    // The finish shows as a driving HUD that is itself switched off; activeSelf() ignores a hidden
    // parent, and a HUD that no longer exists does not count.
    for (const auto& h : finishHud_)
        if (h && !h->activeSelf()) {
            ended_ = true;
            run_.finished = true;
            run_.seconds = world().time().timeSinceLevelLoad();
            kb::log::info("Autopilot: reached the finish of scene " + std::to_string(run_.buildIndex) + " in " +
                          fixed1(run_.seconds) + " s (top speed " + std::to_string(static_cast<int>(run_.topSpeedKmh)) +
                          " km/h, " + std::to_string(run_.resets) + " resets)");
            return;
        }
}

// Presses at most one button per call and then waits 1.5 s, which leaves the panels time to
// change. Buttons are recognised by the method bound to their click, and a method earlier in the
// list wins when several can be pressed.
void Autopilot::pressFinishButtons() {
    const float now = world().time().timeSinceLevelLoad();
    if (now < nextPress_) return;
    // in the order a player goes through the panels
    for (const char* method : {"Claim_car", "Call_Claim_cars", "Call_collectItem", "CollectItem"}) {
        for (kb::Button* b : world().findAll<kb::Button>()) {
            if (!b->interactable || !b->gameObject().activeInHierarchy()) continue;
            for (const kb::UiBinding& binding : b->onClick)
                if (binding.method == method) {
                    kb::log::info(std::string("Autopilot: pressed ") + b->gameObject().name());
                    b->click();
                    nextPress_ = now + 1.5f;
                    // Leaves at once, as the click may have changed the buttons and bindings being
                    // looped over.
                    return;
                }
        }
    }
}

void Autopilot::onFrame() {
    // A full-screen ad holds the game: close it the way a keyboard player does.
    if (world().time().heldByOverlay()) {
        // Press and release together make one complete tap, so Escape is not left held down.
        world().input().pressKey(kb::Key::Escape);
        world().input().releaseKey(kb::Key::Escape);
    }
    // An empty camera handle stands for a level not yet begun, so beginLevel() runs once for each
    // camera taken up.
    VehicleCamera* camera = camera_.get();
    if (!camera) {
        camera = world().findFirst<VehicleCamera>();
        if (!camera) return;
        beginLevel(*camera);
    }
    if (!car_) {
        if (!camera->target) return;
        car_ = camera->target;
    }
    // Needs the car first, because its position decides which road the route starts on.
    if (route_.empty() && !buildRoute(car_->transform().position())) return;
    if (closeRaceInfo && camera->Race_info_Panel && camera->Race_info_Panel->activeSelf())
        camera->Hide_Race_Info_Panel_okbtn();
    // Runs before drive() so that a run ending in this frame is braked in the same frame;
    // watchEnd() has then stored the final time, which the next line leaves alone.
    watchEnd();
    if (!ended_) run_.seconds = world().time().timeSinceLevelLoad();
    if (ended_ && run_.finished && playFinish) pressFinishButtons();
    drive(world().time().deltaTime());
}

void Autopilot::describe(kb::TypeBuilder<Autopilot>& t) {
    t.field("lookAhead", &Autopilot::lookAhead)
        .field("cornerGrip", &Autopilot::cornerGrip)
        .field("laneOffset", &Autopilot::laneOffset)
        .field("closeRaceInfo", &Autopilot::closeRaceInfo)
        .field("playFinish", &Autopilot::playFinish);
}
