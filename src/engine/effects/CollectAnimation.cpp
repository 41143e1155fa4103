/*
 * Flies a collected item's image outward from its start and then into a destination object, which
 * is credited on landing. setup() places the item and records where it goes; start() reads that
 * placement to fix the origin, spread and duration, so it comes after setup(). onFrame() moves the
 * item through both phases and ends in arrive(), or stops without credit when the destination is
 * gone. The count of started flights is kept in the world, so items of one world share one
 * sequence.
 */
#include "platform/CollectAnimation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/Image.h"

namespace kb {

namespace {
// Spreads successive flights evenly (golden-ratio sequence), so a burst fans out the same way on every run.
float spreadSequence(unsigned n) {
    // For n = 1, 2, 3 this gives about 0.618, 0.236 and 0.854. The product is a double because a
    // float would lose the fraction's digits as n grows.
    const double v = n * 0.6180339887498949;
    return static_cast<float>(v - std::floor(v));
}
// The flights a world has started: each world spreads its own bursts, whatever else the process runs.
struct CollectFlights {
    unsigned started = 0;
};

unsigned nextFlight(World& world) {
    CollectFlights* f = world.service<CollectFlights>();
    if (!f) {
        auto made = std::make_shared<CollectFlights>();
        f = made.get();
        world.setService<CollectFlights>(made);
    }
    // Returns the count before adding one, so a world's first flight is number 0.
    return f->started++;
}

// Fast first, then slowing: u = 0.5 gives 1 - 0.125 = 0.875.
float easeOutCubic(float u) {
    const float a = 1.0f - u;
    return 1.0f - a * a * a;
}
// Slow first, then speeding up: u = 0.5 gives 0.25.
float easeInQuad(float u) { return u * u; }
}  // namespace

void CollectAnimation::describe(TypeBuilder<CollectAnimation>& t) {
    t.field("expansionTime", &CollectAnimation::expansionTime)
        .field("expansionDistance", &CollectAnimation::expansionDistance)
        .field("travelTime", &CollectAnimation::travelTime)
        .field("endScale", &CollectAnimation::endScale);
}

void CollectAnimation::setup(GameObject* destination, GameObject* parent, const Vector3& localPosition,
                             const Vector3& localScale, CollectSoundMode soundMode, CollectExpansionMode expansionMode,
                             Component* controller) {
    transform().setParent(parent ? &parent->transform() : nullptr, false);
    // Makes placeAt() compute the inverse afresh, even if a new parent has the old one's address
    // and change count.
    parentSeen_ = nullptr;
    transform().setLocalPosition(localPosition);
    transform().setLocalScale(localScale);
    destination_ = Handle<GameObject>(destination);
    // The first live component that is a CollectTarget takes the credit; without one the item
    // still flies but credits nothing.
    target_.reset();
    if (destination)
        for (const auto& c : destination->components())
            if (c->isAlive() && dynamic_cast<CollectTarget*>(c.get())) {
                target_ = Handle<Component>(c.get());
                break;
            }
    controller_ = Handle<Component>(controller);
    soundMode_ = soundMode;
    expansionMode_ = expansionMode;
}

void CollectAnimation::start() {
    running_ = true;
    elapsed_ = 0.0f;
    showImage(true);
    origin_ = transform().position();
    startScale_ = transform().localScale();

    const unsigned n = nextFlight(world());
    // The second draw lies further along the sequence, so the distance and time factor is not the
    // same number as the direction factor.
    const float a = spreadSequence(n), b = spreadSequence(n + 7919);
    // Canvas units to screen pixels: the scale the item is drawn at.
    const Transform* parent = transform().parent();
    // The spread is added to a world position, so a distance of 100 under a parent scaled by 0.5
    // becomes 50.
    const float unit = parent ? std::fabs(parent->lossyScale().x) : 1.0f;
    Vector3 dir;
    float dist;
    if (expansionMode_ == CollectExpansionMode::Explosion) {
        // A full circle, at 60 to 100 percent of the distance. The other mode fans upward: at most
        // 0.4 sideways for 1 up, about 22 degrees to either side, at 70 to 100 percent.
        const float angle = a * 2.0f * math::Pi;
        dir = {std::cos(angle), std::sin(angle), 0.0f};
        dist = expansionDistance * (0.6f + 0.4f * b);
    } else {
        dir = Vector3{(a - 0.5f) * 0.8f, 1.0f, 0.0f}.normalized();
        dist = expansionDistance * (0.7f + 0.3f * b);
    }
    spread_ = dir * (dist * unit);
    // Varies the time by up to ten percent either way; the floor keeps the division in onFrame()
    // away from zero.
    travel_ = std::max(0.05f, travelTime * (0.9f + 0.2f * b));

    if (soundMode_ == CollectSoundMode::OnStart)
        if (auto* p = dynamic_cast<CollectSoundPlayer*>(controller_.get())) p->PlayCollectingSound();
}

void CollectAnimation::onFrame() {
    if (!running_) return;
    elapsed_ += world().time().deltaTime();
    const float spreadTime = std::max(1e-4f, expansionTime);
    GameObject* dest = destination_.get();
    if (!dest) {  // the display is gone: nothing to fly to or credit
        running_ = false;
        showImage(false);
        return;
    }
    if (elapsed_ < spreadTime) {
        placeAt(origin_ + spread_ * easeOutCubic(elapsed_ / spreadTime));
        return;
    }
    // Time past the end of the spread counts towards the travel, so a long frame loses nothing.
    // The target is read each frame, so a moving destination is followed.
    const float u = (elapsed_ - spreadTime) / travel_;
    const Vector3 target = dest->transform().position();
    if (u >= 1.0f) {
        placeAt(target);
        arrive();
        return;
    }
    // This is where the spread phase ends, so the path has no jump between the phases.
    const Vector3 from = origin_ + spread_;
    placeAt(from + (target - from) * easeInQuad(u));
    // The scale changes evenly with time: endScale 0.5 at u = 0.5 gives 0.75 of the starting
    // scale.
    transform().setLocalScale(startScale_ * (1.0f + (endScale - 1.0f) * u));
}

// Every flying item moves every frame under the same unmoving parent: invert its matrix once, not per item per frame.
void CollectAnimation::placeAt(const Vector3& worldPosition) {
    const Transform* parent = transform().parent();
    if (!parent) {
        transform().setPosition(worldPosition);
        return;
    }
    // The cached inverse holds only for the same parent with the same change count; either
    // difference rebuilds it.
    if (parent != parentSeen_ || parent->changeCount() != parentChanges_) {
        parentInverse_ = parent->worldToLocalMatrix();
        parentSeen_ = parent;
        parentChanges_ = parent->changeCount();
    }
    transform().setLocalPosition(parentInverse_.multiplyPoint(worldPosition));
}

void CollectAnimation::arrive() {
    if (soundMode_ == CollectSoundMode::OnArrival)
        if (auto* p = dynamic_cast<CollectSoundPlayer*>(controller_.get())) p->PlayCollectingSound();
    if (auto* t = dynamic_cast<CollectTarget*>(target_.get())) t->AddItem(kValuePerItem);
    running_ = false;
    showImage(false);
    // start() takes the current scale as its starting scale, so leaving the final one here would
    // carry it into the next flight.
    transform().setLocalScale(startScale_);
    ++arrivals_;
}

void CollectAnimation::showImage(bool visible) {
    if (Image* img = gameObject().getComponentInChildren<Image>()) img->setEnabled(visible);
}

namespace {
void registerEffectTypes(TypeRegistry& r) { r.add<CollectAnimation>("CollectAnimation"); }
}  // namespace
KB_REGISTER_TYPES(registerEffectTypes)

}  // namespace kb
