#pragma once
// The parts of a track export that are added to the drawn node tree (TrackExport.h): colliders, curves, the
// sun and the camera. Vectors in extras are in the file's frame (right-handed: x mirrored), as node
// transforms are once written.
#include <unordered_map>

#include "engine/assets/MeshScene.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace kb::app {

using NodeOf = std::unordered_map<const GameObject*, int>;

// [x, y, z] of a vector in the file's frame.
Value fileVector(const Vector3& v);

// A "-col" child for every enabled collider on a kept object, drawn with the see-through "Collider" material.
void addColliders(World& world, MeshScene& scene, const NodeOf& nodeOf);

// For every spline: its control points in the spline node's extras and a "-centreline" child holding the
// sampled curve as a polyline.
void addCurves(World& world, MeshScene& scene, const NodeOf& nodeOf);

// The scene's sun (a "-light" child of its object), its ambient light, fog and sky (scene extras), and the main
// camera (a "-camera" child).
void addLightAndCamera(World& world, MeshScene& scene, const NodeOf& nodeOf);

}  // namespace kb::app
