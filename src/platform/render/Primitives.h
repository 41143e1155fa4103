#pragma once
// Scene objects of the built-in shapes: a MeshFilter with the shape's shared mesh and a MeshRenderer with the
// default material (call renderer.material() for a copy to colour). Unit sizes: the sphere has radius 0.5, the
// cube side 1, the cylinder radius 0.5 and height 2, the plane 10 x 10 facing up. No colliders are added.
#include "platform/Mesh.h"

namespace kb {

class GameObject;
class Transform;
class World;

enum class PrimitiveType { Sphere, Cube, Cylinder, Plane };

// Named "Sphere", "Cube", "Cylinder" or "Plane".
GameObject& createPrimitive(World& world, PrimitiveType type, Transform* parent = nullptr);
// The shared mesh of a shape (made once per process).
const MeshPtr& primitiveMesh(PrimitiveType type);

}  // namespace kb
