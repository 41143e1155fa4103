/*
 * Works out a car's showroom figures from its driving parameters, without running the physics.
 * readCarTuning can fill those parameters from a car template's data without creating the car;
 * driveFigures then builds a Drivetrain and passes it to a search for the top speed and a small
 * time-stepped simulation of the sprint to 100 km/h. Both use the same pull and drag, in SI units,
 * and conversion to km/h comes at the end.
 */
#include "game/DriveFigures.h"

#include <algorithm>
#include <cmath>

#include "platform/FieldCodec.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace {

constexpr float kGravity = 9.81f;
// 100 km/h in metres per second, about 27.8.
constexpr float kHundredKmh = 100.0f / 3.6f;
constexpr float kLaunchRpm = 2500.0f;  // what the engine holds at full throttle before the wheels take it over

// Keeps a reference to the controller, which therefore has to outlive it.
struct Drivetrain {
    const kb::DriveController& d;
    float mass;
    float radius = 0.34f;
    float tyreLimit = 0.0f;  // N: the driven wheels' share of the weight times the tyres' grip

    Drivetrain(const kb::DriveController& drive, float massKg, kb::Vector3 centreOfMass) : d(drive), mass(massKg) {
        int driven = 0;
        float sum = 0.0f;
        for (const kb::DriveWheel& w : d.wheels)
            if (w.driven) sum += w.radius, ++driven;
        // The mean radius of the driven wheels, kept above zero because rpm and pull divide by it.
        // With no driven wheel the default stays.
        if (driven > 0) radius = std::max(0.01f, sum / static_cast<float>(driven));
        tyreLimit = std::max(0.0f, d.tireGrip) * mass * kGravity * launchLoad(centreOfMass);
    }
    // The share of the weight on the driven wheels in a hard launch: the static share by where the centre of
    // mass lies between the axles, and for a driven rear axle the load the pull moves back onto it.
    float launchLoad(kb::Vector3 com) const {
        // Steered wheels count as the front axle and the rest as the rear. The ground height is
        // the mean of the wheels' lowest points.
        float front = 0.0f, rear = 0.0f, ground = 0.0f;
        int nFront = 0, nRear = 0, nDriven = 0, nDrivenRear = 0;
        for (const kb::DriveWheel& w : d.wheels) {
            (w.steered ? front : rear) += w.position.z;
            ++(w.steered ? nFront : nRear);
            ground += w.position.y - w.radius;
            nDriven += w.driven ? 1 : 0;
            nDrivenRear += w.driven && !w.steered ? 1 : 0;
        }
        if (d.wheels.empty() || nDriven == 0) return 0.0f;
        // With all wheels driven, or one axle only, no split is needed: the full weight counts.
        if (nDriven == static_cast<int>(d.wheels.size()) || nFront == 0 || nRear == 0) return 1.0f;
        front /= static_cast<float>(nFront);
        rear /= static_cast<float>(nRear);
        const float base = front - rear;
        // If a steered wheel is driven, or the axles nearly coincide, the share is simply by wheel
        // count: two driven of four give 0.5. The check also keeps the divisions by base below
        // well away from zero.
        if (base < 0.1f || nDrivenRear != nDriven) return static_cast<float>(nDriven) / d.wheels.size();
        const float height = std::max(0.0f, com.y - ground / static_cast<float>(d.wheels.size()));
        // Example: axles at 1.3 and -1.3 with the centre of mass midway give a share of 0.5. At a
        // height of 0.5 and grip 1, transfer is 1 - 0.5 / 2.6 = 0.81, so the rear carries about
        // 0.62. The lower bound of 0.2 and the cap at 1 keep tall or very grippy cars within the
        // car's weight.
        const float rearShare = std::clamp((front - com.z) / base, 0.0f, 1.0f);
        // a = mu g (share + (a / g) h / base)  =>  the load grows by 1 / (1 - mu h / base)
        const float transfer = std::max(0.2f, 1.0f - std::max(0.0f, d.tireGrip) * height / base);
        return std::min(1.0f, rearShare / transfer);
    }
    // Entry 0 of the ratios is not used as a driving gear: six entries make 5 the top gear. The
    // result is at least 1 even for an empty list, where ratio gives 0 and so no pull.
    int topGear() const { return std::max(1, static_cast<int>(d.gearRatios.size()) - 1); }
    float ratio(int gear) const {
        if (d.gearRatios.empty()) return 0.0f;
        return d.gearRatios[static_cast<size_t>(std::min(gear, static_cast<int>(d.gearRatios.size()) - 1))];
    }
    float rpm(int gear, float v) const {
        // Wheel speed in radians per second times the gearing, turned into revolutions per minute.
        // At 20 m/s with radius 0.34, ratio 1 and final drive 4 that is about 2250.
        return std::fabs(v / radius * ratio(gear) * d.finalDrive) * 60.0f / (2.0f * kb::math::Pi);
    }
    // Full-throttle pull at the wheels in a gear; none past the limiter.
    float pull(int gear, float v) const {
        const float wheelRpm = rpm(gear, v);
        if (wheelRpm >= d.maxRpm) return 0.0f;
        // At low speed the wheels alone would put the engine near zero rpm, so the torque is read
        // at launch rpm, or at the limiter if that is lower.
        const float engineRpm = std::max(wheelRpm, std::min(kLaunchRpm, d.maxRpm));
        const float force = d.torqueAt(engineRpm) * ratio(gear) * d.finalDrive * d.drivetrainEfficiency / radius;
        // Pull beyond the tyres' limit is lost, and a negative force counts as none.
        return std::clamp(force, 0.0f, tyreLimit);
    }
    float drag(float v) const { return std::max(0.0f, d.aeroDrag) * v * v; }
};

float topSpeed(const Drivetrain& t) {
    float top = 0.0f;
    // Climbs in steps of 0.25 m/s (0.9 km/h) until even the best gear no longer beats the drag,
    // and returns the last speed that did. Past the limiter in every gear the pull is 0, which
    // ends the search too. 200 m/s bounds the loop.
    for (float v = 0.25f; v < 200.0f; v += 0.25f) {
        float best = 0.0f;
        for (int g = 1; g <= t.topGear(); ++g) best = std::max(best, t.pull(g, v));
        if (best <= t.drag(v)) break;
        top = v;
    }
    return top;
}

float zeroTo100(const Drivetrain& t) {
    constexpr float dt = 0.005f;
    int gear = 1;
    float v = 0.0f, shifting = 0.0f;
    // Steps of 5 ms from standstill in first gear. During a gear change there is no pull but drag
    // still acts, so each change costs time: a shiftTime of 0.2 takes about 40 steps. Without an
    // automatic gearbox the car stays in first, and may never reach the target.
    for (float time = 0.0f; time < DriveFigures::kNoFigure; time += dt) {
        if (v >= kHundredKmh) return time;
        float force = 0.0f;
        if (shifting > 0.0f) {
            shifting -= dt;
        } else if (t.d.automaticGearbox() && gear < t.topGear() && t.rpm(gear, v) > t.d.upshiftRpm) {
            ++gear;
            shifting = t.d.shiftTime;
        } else {
            force = t.pull(gear, v);
        }
        v += (force - t.drag(v)) / t.mass * dt;
        // Ends at once for a car that cannot move, instead of stepping through the whole time
        // limit.
        if (v <= 0.0f && force <= 0.0f) break;  // no pull at all
    }
    return DriveFigures::kNoFigure;
}

// Reads a template's fields: references and assets are not needed for the figures, so none is looked up.
class TuningReader : public kb::FieldReader {
public:
    // Stores a reference, so the string passed in has to live as long as the reader.
    explicit TuningReader(const std::string& file) : file_(file) {}
    void resolveLater(const kb::Value&, std::string, std::function<void(kb::GameObject*, kb::Component*)>) override {}
    std::shared_ptr<void> loadAsset(std::type_index, const std::string&) override { return nullptr; }
    kb::TemplatePtr loadTemplate(const std::string&) override { return nullptr; }
    const std::string& fileName() const override { return file_; }

private:
    const std::string& file_;
};

const kb::Value* rootObject(const kb::Template& car) {
    const kb::Value* objects = car.root().find("objects");
    if (!objects || !objects->isArray()) return nullptr;
    for (const kb::Value& o : objects->asArray()) {
        // The root is the first object whose parent is absent or null.
        const kb::Value* parent = o.find("parent");
        if (!parent || parent->isNull()) return &o;
    }
    return nullptr;
}

const kb::Value* componentOf(const kb::Value& object, std::string_view type) {
    const kb::Value* list = object.find("components");
    if (!list || !list->isArray()) return nullptr;
    for (const kb::Value& c : list->asArray()) {
        const kb::Value* t = c.find("type");
        if (t && t->isString() && t->asString() == type) return &c;
    }
    return nullptr;
}

}  // namespace

DriveFigures driveFigures(const kb::DriveController& drive, float massKg, kb::Vector3 centreOfMass) {
    // A mass of at least 1 kg keeps the divisions by mass finite.
    const Drivetrain t(drive, std::max(1.0f, massKg), centreOfMass);
    DriveFigures f;
    f.topSpeedKmh = topSpeed(t) * 3.6f;
    f.zeroTo100s = zeroTo100(t);
    // Grip at 100 km/h, where downforce adds to the weight: grip 1, downforce 3 and 1200 kg give 1
    // + 3 * 771.6 / 11772, about 1.2 g.
    f.gripG = std::max(0.0f, drive.tireGrip) *
              (1.0f + std::max(0.0f, drive.downforce) * kHundredKmh * kHundredKmh / (t.mass * kGravity));
    // The gain over normal drive: a multiplier of 1.5 gives 50, and anything below 1 gives 0.
    f.boostPercent = (std::max(1.0f, drive.boostMultiplier) - 1.0f) * 100.0f;
    // Time to drain a full 100 units: a rate of 25 gives 4 seconds. A rate of zero or less yields
    // 0, not infinity.
    f.boostSeconds = drive.boostDrainRate > 0.0f ? 100.0f / drive.boostDrainRate : 0.0f;
    return f;
}

bool readCarTuning(const kb::Template& car, CarTuning& out) {
    const kb::Value* root = rootObject(car);
    const kb::Value* drive = root ? componentOf(*root, "DriveController") : nullptr;
    // Without a root or a DriveController nothing in `out` has been touched.
    if (!drive) return false;
    TuningReader reader(car.path());
    const kb::ComponentType& type = kb::ComponentType::of<kb::DriveController>();
    // Members that are not registered fields, such as the component's type, are skipped, and
    // fields the template leaves out keep the value already in `out`.
    for (const auto& [key, value] : drive->members())
        if (const kb::FieldInfo* field = type.field(key)) field->read(out.drive, value, reader);
    const kb::Value* body = componentOf(*root, "RigidBody");
    // The body is optional: without it, or with a malformed entry, the mass and centre of mass
    // already in `out` stand.
    if (!body) return true;
    if (const kb::Value* mass = body->find("Mass"); mass && mass->isNumber())
        out.massKg = static_cast<float>(mass->asNumber());
    if (const kb::Value* com = body->find("CenterOfMass"); com && com->isArray() && com->size() == 3) {
        const auto& c = com->asArray();
        // An element that is not a number reads as 0, and the other two are still used.
        auto at = [&](size_t k) { return c[k].isNumber() ? static_cast<float>(c[k].asNumber()) : 0.0f; };
        out.centreOfMass = {at(0), at(1), at(2)};
    }
    return true;
}
