#pragma once
// The flight of one collected item (a coin) to the display that counts it. The item appears at a pop point,
// spreads out (upwards or in an explosion), then flies to its destination, shrinking on the way. On arrival it
// credits the destination and hides its image; the object stays for reuse.
//
// Coordinates are those of the screen-space canvas: world positions in screen pixels.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/TypeRegistry.h"

namespace kb {

class GameObject;
class Transform;

// What the destination of a flight does with an arriving item.
class CollectTarget {
public:
    virtual ~CollectTarget() = default;
    virtual void AddItem(int quantity) = 0;
};

// The owner of the flights: asked to play its sound at the moments the sound mode names.
class CollectSoundPlayer {
public:
    virtual ~CollectSoundPlayer() = default;
    virtual void PlayCollectingSound() = 0;
};

enum class CollectSoundMode { None = 0, OnStart = 1, OnArrival = 2 };
enum class CollectExpansionMode { Upward = 0, Explosion = 1 };
template <>
struct EnumNames<CollectSoundMode> {
    static constexpr const char* names[] = {"None", "OnStart", "OnArrival"};
};
template <>
struct EnumNames<CollectExpansionMode> {
    static constexpr const char* names[] = {"Upward", "Explosion"};
};

class CollectAnimation : public Component {
public:
    // Each arrival credits the destination with this many.
    static constexpr int kValuePerItem = 50;

    // Flight settings (canvas units and seconds).
    float expansionTime = 0.25f;
    float expansionDistance = 90.0f;
    float travelTime = 0.55f;
    float endScale = 0.45f;

    // Makes the item a child of `parent` (none: a root) at the local position and scale, and remembers the
    // destination, the CollectTarget on it and the controller (a component that is a CollectSoundPlayer).
    void setup(GameObject* destination, GameObject* parent, const Vector3& localPosition, const Vector3& localScale,
               CollectSoundMode soundMode, CollectExpansionMode expansionMode, Component* controller);
    // Marks the item running, shows its image and begins the flight.
    void start();
    // True from start() until arrival.
    bool isRunning() const { return running_; }
    // Seconds since the flight began.
    float elapsed() const { return elapsed_; }
    // Whole flight time of the current flight.
    float duration() const { return expansionTime + travel_; }
    int arrivals() const { return arrivals_; }

    void onFrame() override;
    static void describe(TypeBuilder<CollectAnimation>& t);

private:
    void arrive();
    void showImage(bool visible);
    void placeAt(const Vector3& worldPosition);

    Handle<GameObject> destination_;
    Handle<Component> target_;
    Handle<Component> controller_;
    CollectSoundMode soundMode_ = CollectSoundMode::None;
    CollectExpansionMode expansionMode_ = CollectExpansionMode::Upward;
    bool running_ = false;
    float elapsed_ = 0.0f;
    float travel_ = 0.55f;
    Vector3 origin_, spread_;
    Vector3 startScale_{1, 1, 1};
    int arrivals_ = 0;
    // The parent's world-to-local matrix, kept while the parent does not move.
    Matrix4x4 parentInverse_;
    const Transform* parentSeen_ = nullptr;
    unsigned parentChanges_ = 0;
};

}  // namespace kb
