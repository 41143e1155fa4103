#pragma once
// The editor's view: a camera orbiting a pivot (yaw, pitch, distance), panned in the view plane, zoomed by
// distance and flown with the keys. Pure state; apply() puts it on a transform.
#include "platform/Math.h"
#include "platform/Transform.h"

namespace kb::editor {

class OrbitView {
public:
    Vector3 pivot;
    float yaw = 30.0f;    // degrees about world up; 0 looks along +z
    float pitch = 30.0f;  // degrees down from the horizon, within +-89
    float distance = 30.0f;

    static constexpr float kMinDistance = 0.25f;
    static constexpr float kMaxDistance = 20000.0f;
    static constexpr float kDegreesPerPixel = 0.3f;

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    Quaternion rotation() const;
    Vector3 position() const { return pivot - forward() * distance; }

    // Right-drag: the pointer moved by `pixels` (y up).
    void orbit(Vector2 pixels);
    // Middle-drag: the point under the pointer at the pivot's depth follows the pointer. `fieldOfView` is the
    // vertical one in degrees, `screenHeight` in pixels.
    void pan(Vector2 pixels, float fieldOfView, float screenHeight);
    // Wheel steps (positive: in). Each step takes 15 % of the distance off.
    void zoom(float steps);
    // Keys: x right, y up, z forward, each -1..1, for `seconds`; faster when `fast`.
    void fly(Vector3 direction, float seconds, bool fast);
    // Looks at a sphere so that it fills the view.
    void frame(const Vector3& center, float radius, float fieldOfView);

    void apply(Transform& t) const;

private:
    void sanitize();
};

}  // namespace kb::editor
