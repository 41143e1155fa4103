#pragma once
// Where a dragged or placed node lands: on the ground grid, on the surface below it, along one world axis.
#include <optional>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/World.h"

namespace kb::editor {

struct SnapSettings {
    bool grid = false;     // positions snap to the grid's points on the ground plane (x and z)
    float step = 1.0f;     // the grid's spacing
    bool surface = false;  // positions drop (or rise) onto the terrain or road surface below them
    bool showGrid = true;
    static constexpr float kMinStep = 0.05f, kMaxStep = 1000.0f;
};

// A drag locked to one world axis: the node moves only along it.
enum class AxisLock { None, X, Y, Z };
const char* axisName(AxisLock axis);

// The nearest grid point in x and z (the height stays).
Vector3 snapToGrid(const Vector3& p, float step);

// The point of the line through `origin` along `axis` that comes closest to the ray; none when the ray runs
// along the line (or the axis is None).
std::optional<Vector3> closestOnAxis(const Ray& ray, const Vector3& origin, AxisLock axis);

// The first surface straight below (or above) `p` that is not part of `ignore` (the spline being edited: its
// own road would lift it on every frame); none when there is no such surface or no physics.
std::optional<Vector3> surfaceBelow(World& world, const Vector3& p, const GameObject* ignore);

// Where the pointer's ray meets the scene: a collider, else the ground plane (y = 0); none when it points away
// from both.
std::optional<Vector3> groundUnder(World& world, const Ray& ray, float maxDistance);

// The ground grid around `center` at its height (snapped to the step in x and z), `cells` cells each way, every
// tenth line brighter.
void drawGrid(const Vector3& center, float step, int cells);

}  // namespace kb::editor
