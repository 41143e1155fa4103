// The drive controller over Bullet's raycast vehicle.
//
// Per physics step, before the Bullet step: inputs, steering at a bounded rate, gearbox, engine torque from
// the curve, brakes and hand brake, boost, air drag and downforce. Inside the step, right after the vehicle's
// own suspension and tyre impulses: anti-roll bars and the hold on a stop. After the step: readouts and wheel
// models.
//
// The weak spots of raycast vehicles are handled here:
// - creeping and shaking at rest: tyre friction is velocity based, so gravity along a slope moves the car a
//   little every step before friction stops it; a held car instead gets the tangential velocity that gravity
//   will cancel in the next step (within the grip of its tyres), and once it has settled it is put to sleep;
// - kerbs: a wheel ray that meets a near-vertical face takes the ray's own direction as the contact normal
//   (Bullet would push the car sideways with ten times the spring force), sideways grip acts near the height
//   of the centre of mass (rollInfluence) and anti-roll bars share load across each axle;
// - tunnelling: wheel rays ignore triggers and sweep from the suspension top (WheelRaycaster), and the chassis
//   has continuous collision against thin meshes (see PhysicsSystem).
#include "engine/drive/DriveSim.h"

#include <algorithm>
#include <cmath>

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/RigidBody.h"
#include "platform/World.h"

namespace kb::engine {

namespace {
constexpr float kGearSwitchSpeed = 1.0f;  // m/s: below this an automatic box changes between reverse and drive
constexpr float kHoldSpeed = 0.5f;        // m/s: below this, with no throttle, the car is held
constexpr float kParkDelay = 0.5f;        // s settled before the car sleeps
constexpr float kLaunchRpm = 2500.0f;

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

void Vehicle::updateAction(btCollisionWorld*, btScalar step) {
    // A sleeping chassis is not integrated: suspension impulses would pile up and throw it when it wakes.
    if (!getRigidBody()->isActive()) return;
    updateVehicle(step);
    sim_.afterVehicle(step);
}

DriveSim::~DriveSim() {
    unbind();
    sys_.removeListener(this);
}

void DriveSim::disable() {
    unbind();
    sys_.removeListener(this);
}

// ---------------------------------------------------------------- binding to the chassis

std::vector<float> DriveSim::geometry() const {
    std::vector<float> g;
    const Transform& t = c_.transform();
    const Vector3 s = t.lossyScale();
    g.insert(g.end(), {s.x, s.y, s.z, c_.suspensionRestLength});
    if (body_) {
        const Vector3 com = sys_.centreOfMassOffset(*body_);
        g.insert(g.end(), {com.x, com.y, com.z});
    }
    for (const DriveWheel& w : c_.wheels)
        g.insert(g.end(), {w.position.x, w.position.y, w.position.z, w.radius, w.steered ? 1.0f : 0.0f});
    return g;
}

bool DriveSim::bind() {
    RigidBody* rb = c_.gameObject().getComponent<RigidBody>();
    if (!rb) {
        if (body_) unbind();
        return false;
    }
    btRigidBody* body = sys_.simulatedBody(*rb);
    if (!body) return false;
    if (body_ == body && vehicle_ && built_ == geometry()) return true;
    unbind();
    body_ = body;
    if (c_.wheels.empty()) return false;
    built_ = geometry();
    raycaster_ = std::make_unique<WheelRaycaster>(sys_, *body);
    btRaycastVehicle::btVehicleTuning tuning;
    vehicle_ = std::make_unique<Vehicle>(tuning, body, raycaster_.get(), *this);
    vehicle_->setCoordinateSystem(0, 1, 2);
    addWheels(tuning);
    findAxles();
    modelRest_.assign(c_.wheels.size(), Quaternion::identity());
    const Quaternion inv = Quaternion::inverse(c_.transform().rotation());
    for (size_t i = 0; i < c_.wheels.size(); ++i)
        if (GameObject* m = c_.wheels[i].model.get()) modelRest_[i] = inv * m->transform().rotation();
    contact_.clear();
    contactNormal_.clear();
    sys_.dynamics().addAction(vehicle_.get());
    body->forceActivationState(DISABLE_DEACTIVATION);
    parked_ = false;
    parkTimer_ = 0.0f;
    if (rpm_ <= 0.0f) rpm_ = c_.idleRpm;
    return true;
}

void DriveSim::addWheels(const btRaycastVehicle::btVehicleTuning& tuning) {
    const Vector3 scale = c_.transform().lossyScale();
    const Vector3 com = sys_.centreOfMassOffset(*body_);
    const float rest = std::max(0.01f, c_.suspensionRestLength);
    for (const DriveWheel& w : c_.wheels) {
        const Vector3 hard = Vector3::scale(w.position, scale) + Vector3(0, rest, 0) - com;
        vehicle_->addWheel(toBt(hard), btVector3(0, -1, 0), btVector3(-1, 0, 0), rest, std::max(0.01f, w.radius),
                           tuning, w.steered);
    }
}

void DriveSim::findAxles() {
    // Axles: wheels mirrored across the car's centre line.
    partner_.assign(c_.wheels.size(), -1);
    for (size_t i = 0; i < c_.wheels.size(); ++i)
        for (size_t j = i + 1; j < c_.wheels.size(); ++j) {
            const Vector3 a = c_.wheels[i].position, b = c_.wheels[j].position;
            if (std::fabs(a.z - b.z) < 0.05f && std::fabs(a.x + b.x) < 0.05f && std::fabs(a.x) > 0.05f &&
                partner_[i] < 0 && partner_[j] < 0) {
                partner_[i] = static_cast<int>(j);
                partner_[j] = static_cast<int>(i);
            }
        }
}

void DriveSim::unbind() {
    if (vehicle_) sys_.dynamics().removeAction(vehicle_.get());
    if (body_ && body_->getActivationState() == DISABLE_DEACTIVATION) body_->forceActivationState(ACTIVE_TAG);
    vehicle_.reset();
    raycaster_.reset();
    body_ = nullptr;
    built_.clear();
}

// ---------------------------------------------------------------- inputs and drivetrain

void DriveSim::readInputs() {
    if (c_.controlMode == DriveControlMode::Keyboard) {
        const bool resetAsked = c_.input.resetAsked;  // the keys ask for none: the level's own keys do
        c_.input = DriveInput::fromKeys(c_.world().input());
        c_.input.resetAsked = resetAsked;
    }
    const DriveInput& in = c_.input;
    const bool bad =
        !std::isfinite(in.throttleForward) || !std::isfinite(in.throttleReverse) || !std::isfinite(in.steerInput);
    if (bad && !warnedInput_) {
        log::warning("\"" + c_.gameObject().name() + "\": DriveController ignored non-finite inputs");
        warnedInput_ = true;
    }
}

void DriveSim::frame() {
    if (c_.controlMode != DriveControlMode::Keyboard || c_.automaticGearbox()) return;
    const Input& in = c_.world().input();
    if (in.keyDown(Key::E)) c_.shiftUp();
    if (in.keyDown(Key::Q)) c_.shiftDown();
}

float DriveSim::ratio(int gear) const {
    const auto& r = c_.gearRatios;
    if (r.empty()) return 0.0f;
    if (gear <= 0) return -std::fabs(r[0]);
    return r[static_cast<size_t>(std::min(gear, static_cast<int>(r.size()) - 1))];
}

int DriveSim::drivenWheels(float& meanRadius) const {
    float radius = 0.0f;
    int n = 0;
    for (const DriveWheel& w : c_.wheels)
        if (w.driven) {
            radius += w.radius;
            ++n;
        }
    meanRadius = n ? radius / static_cast<float>(n) : 0.34f;
    return n;
}

float DriveSim::rpmAtSpeed(int gear, float forwardSpeed) const {
    float radius = 0.0f;
    drivenWheels(radius);
    const float wheelRadPerSec = forwardSpeed / std::max(0.01f, radius);
    return std::fabs(wheelRadPerSec * ratio(gear) * c_.finalDrive) * 60.0f / (2.0f * math::Pi);
}

// ---------------------------------------------------------------- wheel contacts

void DriveSim::captureContacts() {
    const int n = vehicle_->getNumWheels();
    contact_.assign(static_cast<size_t>(n), 0);
    contactNormal_.assign(static_cast<size_t>(n), btVector3(0, 1, 0));
    for (int i = 0; i < n; ++i) {
        const btWheelInfo& w = vehicle_->getWheelInfo(i);
        contact_[static_cast<size_t>(i)] = w.m_raycastInfo.m_isInContact ? 1 : 0;
        contactNormal_[static_cast<size_t>(i)] = w.m_raycastInfo.m_contactNormalWS;
    }
}

btVector3 DriveSim::groundNormal(int& grounded) const {
    // From the last vehicle update (Bullet clears its contact flags when wheel poses are refreshed).
    btVector3 n(0, 0, 0);
    grounded = 0;
    for (size_t i = 0; i < contact_.size(); ++i) {
        if (!contact_[i]) continue;
        n += contactNormal_[i];
        ++grounded;
    }
    return grounded ? n.normalized() : btVector3(0, 1, 0);
}

void DriveSim::wake() {
    btRigidBody& body = *body_;
    if (body.getActivationState() != DISABLE_DEACTIVATION) body.forceActivationState(DISABLE_DEACTIVATION);
    body.setDeactivationTime(0);
    parked_ = false;
    parkTimer_ = 0.0f;
}

// ---------------------------------------------------------------- before the Bullet step

void DriveSim::prePhysics(float dt) {
    readInputs();
    if (!bind()) return;
    Step s;
    s.dt = dt;
    s.fwdIn = math::clamp01(finiteOr(c_.input.throttleForward, 0.0f));
    s.revIn = s.fwdIn > 0.0f ? 0.0f : math::clamp01(finiteOr(c_.input.throttleReverse, 0.0f));
    s.v = body_->getLinearVelocity();
    s.vf = s.v.dot(body_->getWorldTransform().getBasis().getColumn(2));
    steer(s, math::clamp(finiteOr(c_.input.steerInput, 0.0f), -1.0f, 1.0f));
    shiftGears(s);
    runEngine(s);
    holdOnStop(s);
    if (!wakeWhenAsked(s)) return;
    driveWheels(s);
    applyAir(s);
}

void DriveSim::steer(const Step& s, float steerIn) {
    // The wheel follows the input at a bounded rate; the lock narrows with speed.
    steer_ = math::moveTowards(steer_, steerIn, std::max(0.0f, c_.steerSpeed) * s.dt);
    const float lock = math::lerp(c_.maxSteerAngle, c_.highSpeedSteerAngle,
                                  c_.highSpeedSteerKmh > 0 ? std::fabs(s.vf) * 3.6f / c_.highSpeedSteerKmh : 0.0f);
    c_.steerAngle_ = steer_ * lock;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i)
        vehicle_->setSteeringValue(c_.wheels[static_cast<size_t>(i)].steered ? c_.steerAngle_ * math::Deg2Rad : 0.0f,
                                   i);
}

void DriveSim::shiftGears(Step& s) {
    int gear = c_.gearIndex_;
    if (c_.automaticGearbox_) {
        c_.inNeutral_ = false;
        if (s.fwdIn > 0.0f) {
            if (gear == 0 && s.vf < -kGearSwitchSpeed)
                s.brake = s.fwdIn;
            else {
                if (gear == 0) gear = 1;
                s.drive = s.fwdIn;
            }
        } else if (s.revIn > 0.0f) {
            if (gear != 0 && s.vf > kGearSwitchSpeed)
                s.brake = s.revIn;
            else {
                gear = 0;
                s.drive = s.revIn;
            }
        }
        if (gear >= 1 && shiftTimer_ <= 0.0f) {
            const float rpmHere = rpmAtSpeed(gear, s.vf);
            if (rpmHere > c_.upshiftRpm && gear < topGear()) {
                ++gear;
                shiftTimer_ = c_.shiftTime;
            } else if (gear > 1 && rpmHere < c_.downshiftRpm && rpmAtSpeed(gear - 1, s.vf) < c_.upshiftRpm * 0.9f) {
                --gear;
                shiftTimer_ = c_.shiftTime * 0.5f;
            }
        }
    } else {
        s.brake = s.revIn;
        if (!c_.inNeutral_) s.drive = s.fwdIn;
    }
    c_.gearIndex_ = std::clamp(gear, 0, topGear());
    if (shiftTimer_ > 0.0f) {
        shiftTimer_ -= s.dt;
        s.drive = 0.0f;
    }
}

void DriveSim::runEngine(Step& s) {
    const int gear = c_.gearIndex_;
    const float wheelRpm = rpmAtSpeed(gear, s.vf);
    const float idle = std::max(0.0f, c_.idleRpm), top = std::max(idle + 1.0f, c_.maxRpm);
    float targetRpm;
    if (c_.inNeutral_ || shiftTimer_ > 0.0f)
        targetRpm = idle + (top - idle) * s.fwdIn;
    else
        targetRpm = std::max(wheelRpm, idle + s.drive * (std::min(kLaunchRpm, top) - idle));
    rpm_ = math::clamp(math::moveTowards(rpm_, targetRpm, 12000.0f * s.dt), idle, top);
    float torque = s.drive * c_.torqueAt(rpm_);
    if (rpm_ >= top - 1.0f && wheelRpm >= top - 1.0f) torque = 0.0f;  // limiter
    float radius = 0.0f;
    drivenWheels(radius);
    s.force = torque * ratio(gear) * c_.finalDrive * c_.drivetrainEfficiency / std::max(0.01f, radius);
    const bool boosting = c_.input.boostHeld && c_.boostCharge_ > 0.0f && s.drive > 0.0f && shiftTimer_ <= 0.0f;
    if (boosting) {
        s.force *= std::max(1.0f, c_.boostMultiplier);
        c_.boostCharge_ = std::max(0.0f, c_.boostCharge_ - c_.boostDrainRate * s.dt);
    } else if (!c_.input.boostHeld) {
        c_.boostCharge_ = std::min(100.0f, c_.boostCharge_ + c_.boostRechargeRate * s.dt);
    }
}

void DriveSim::holdOnStop(const Step& s) {
    // Held: no drive, nearly still, on the ground.
    int grounded = 0;
    groundNormal(grounded);
    holding_ = s.drive == 0.0f && std::fabs(s.vf) < kHoldSpeed && s.v.length() < 2.0f * kHoldSpeed &&
               grounded >= std::min(3, vehicle_->getNumWheels());
    c_.holding_ = holding_;
}

bool DriveSim::wakeWhenAsked(const Step& s) {
    // A parked car wakes when it is asked to move (or something else woke it).
    const btRigidBody& body = *body_;
    if (body.isActive() && body.getActivationState() == DISABLE_DEACTIVATION) return true;
    if (!(s.drive > 0.0f || s.brake > 0.0f || body.isActive())) return false;
    wake();
    return true;
}

void DriveSim::driveWheels(const Step& s) {
    // Suspension and grip from the tuning; engine force on the driven wheels, else brakes, the hand brake,
    // the hold and rolling resistance.
    const float mass = c_.gameObject().getComponent<RigidBody>()->mass();
    const float g = static_cast<float>(sys_.dynamics().getGravity().length());
    const int nWheels = vehicle_->getNumWheels();
    float radius = 0.0f;
    const int driven = drivenWheels(radius);
    for (int i = 0; i < nWheels; ++i) {
        const DriveWheel& w = c_.wheels[static_cast<size_t>(i)];
        btWheelInfo& wi = vehicle_->getWheelInfo(i);
        wi.m_suspensionStiffness = c_.suspensionStiffness;
        wi.m_wheelsDampingCompression = c_.suspensionCompression;
        wi.m_wheelsDampingRelaxation = c_.suspensionRelaxation;
        wi.m_maxSuspensionTravelCm = c_.suspensionTravel * 100.0f;
        wi.m_maxSuspensionForce = c_.maxSuspensionForce;
        wi.m_rollInfluence = c_.rollInfluence;
        const bool handBrake = c_.input.handBrakeHeld && w.handBrake;
        wi.m_frictionSlip = c_.tireGrip * (handBrake ? math::clamp01(c_.handBrakeGrip) : 1.0f);
        float engine = w.driven && driven ? s.force / static_cast<float>(driven) : 0.0f;
        float brakeImpulse = c_.brakeForce * s.brake / static_cast<float>(nWheels) * s.dt;
        if (handBrake) {
            int held = 0;
            for (const DriveWheel& x : c_.wheels) held += x.handBrake ? 1 : 0;
            brakeImpulse += c_.handBrakeForce / static_cast<float>(std::max(1, held)) * s.dt;
        }
        if (holding_)
            brakeImpulse = std::max(brakeImpulse, c_.tireGrip * mass * g / static_cast<float>(nWheels) * s.dt);
        if (brakeImpulse <= 0.0f && engine == 0.0f)
            brakeImpulse = c_.rollingResistance * mass * g / static_cast<float>(nWheels) * s.dt;
        if (brakeImpulse > 0.0f && (s.brake > 0.0f || handBrake || holding_)) engine = 0.0f;
        vehicle_->applyEngineForce(engine, i);
        vehicle_->setBrake(engine != 0.0f ? 0.0f : brakeImpulse, i);
    }
}

void DriveSim::applyAir(const Step& s) {
    const float speed = s.v.length();
    if (speed > 0.01f) body_->applyCentralForce(-s.v * (c_.aeroDrag * speed));
    const btVector3 up = body_->getWorldTransform().getBasis().getColumn(1);
    body_->applyCentralForce(-up * (c_.downforce * s.vf * s.vf));
}

// ---------------------------------------------------------------- inside the Bullet step

void DriveSim::afterVehicle(float dt) {
    if (!vehicle_ || !body_) return;
    captureContacts();
    if (c_.antiRoll > 0.0f) antiRollBars(dt);
    holdBias_.setZero();
    if (!holding_) {
        parkTimer_ = 0.0f;
        return;
    }
    holdStill(dt);
    parkWhenSettled(dt);
}

void DriveSim::antiRollBars(float dt) {
    // The more compressed wheel of an axle takes extra load, its partner loses as much.
    btRigidBody& body = *body_;
    const float mass = body.getInvMass() > 0 ? 1.0f / body.getInvMass() : 0.0f;
    const btVector3 up = body.getWorldTransform().getBasis().getColumn(1);
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
        const int j = partner_[static_cast<size_t>(i)];
        if (j < i) continue;
        const btWheelInfo& a = vehicle_->getWheelInfo(i);
        const btWheelInfo& b = vehicle_->getWheelInfo(j);
        const float ca =
            a.m_raycastInfo.m_isInContact ? a.getSuspensionRestLength() - a.m_raycastInfo.m_suspensionLength : 0.0f;
        const float cb =
            b.m_raycastInfo.m_isInContact ? b.getSuspensionRestLength() - b.m_raycastInfo.m_suspensionLength : 0.0f;
        const float f = c_.antiRoll * mass * (ca - cb);
        const btVector3 com = body.getCenterOfMassPosition();
        if (a.m_raycastInfo.m_isInContact) body.applyImpulse(up * (f * dt), a.m_raycastInfo.m_hardPointWS - com);
        if (b.m_raycastInfo.m_isInContact) body.applyImpulse(up * (-f * dt), b.m_raycastInfo.m_hardPointWS - com);
    }
}

void DriveSim::holdStill(float dt) {
    // Leave the tangential velocity that the next step's gravity cancels, as far as the tyres can.
    btRigidBody& body = *body_;
    int grounded = 0;
    const btVector3 normal = groundNormal(grounded);
    const btVector3 gravity = sys_.dynamics().getGravity();
    const btVector3 gT = gravity - normal * gravity.dot(normal);
    const btVector3 v = body.getLinearVelocity();
    const btVector3 vT = v - normal * v.dot(normal);
    const btVector3 dv = -gT * dt - vT;
    if (dv.length() <= c_.tireGrip * std::fabs(gravity.dot(normal)) * dt + 1e-5f) {
        body.setLinearVelocity(v + dv);
        holdBias_ = -gT * dt;
        const btVector3 w = body.getAngularVelocity();
        body.setAngularVelocity(w - normal * w.dot(normal));
    }
}

void DriveSim::parkWhenSettled(float dt) {
    // Settled: sleep until something moves the car.
    btRigidBody& body = *body_;
    const btTransform& tr = body.getWorldTransform();
    const bool still = (tr.getOrigin() - lastPosition_).length() < 2e-4f &&
                       std::fabs(std::fabs(tr.getRotation().dot(lastRotation_)) - 1.0f) < 1e-7f;
    lastPosition_ = tr.getOrigin();
    lastRotation_ = tr.getRotation();
    parkTimer_ = still ? parkTimer_ + dt : 0.0f;
    if (parkTimer_ >= kParkDelay && !parked_) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(ISLAND_SLEEPING);
        parked_ = true;
    }
}

// ---------------------------------------------------------------- after the Bullet step

void DriveSim::postPhysics(float) {
    if (!vehicle_ || !body_) return;
    btRigidBody& body = *body_;
    const btVector3 forward = body.getWorldTransform().getBasis().getColumn(2);
    // The hold's bias is not motion: the next step's gravity takes it back.
    const float vf = body.isActive() ? (body.getLinearVelocity() - holdBias_).dot(forward) : 0.0f;
    c_.forwardSpeed_ = vf;
    c_.roadSpeed_ = std::fabs(vf) * 3.6f;
    c_.engineRpm_ = rpm_;
    int grounded = 0;
    groundNormal(grounded);
    c_.groundedWheels_ = grounded;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
        GameObject* model = c_.wheels[static_cast<size_t>(i)].model.get();
        if (!model) continue;
        vehicle_->updateWheelTransform(i, true);
        const btTransform& wt = vehicle_->getWheelTransformWS(i);
        model->transform().setPositionAndRotation(
            fromBt(wt.getOrigin()), fromBt(wt.getRotation()).normalized() * modelRest_[static_cast<size_t>(i)]);
    }
}

}  // namespace kb::engine
