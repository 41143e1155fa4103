/*
 * Builds the four stock meshes once and assembles scene objects around them. Objects of one shape
 * share a mesh, and all of them start with the same default material, so editing either in place
 * shows on every holder.
 */
#include "platform/render/Primitives.h"

#include "platform/GameObject.h"
#include "platform/MeshFilter.h"
#include "platform/MeshPrimitives.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"

namespace kb {

// The statics stand before the switch, so the first call builds all four meshes whichever type it
// asks for.
const MeshPtr& primitiveMesh(PrimitiveType type) {
    static const MeshPtr sphere = [] {
        MeshPtr m = primitives::sphere(0.5f, 24);
        m->setName("Sphere");
        return m;
    }();
    static const MeshPtr cube = [] {
        MeshPtr m = primitives::box(Vector3::one());
        m->setName("Cube");
        return m;
    }();
    static const MeshPtr cylinder = [] {
        MeshPtr m = primitives::cylinder(0.5f, 2.0f, 24);
        m->setName("Cylinder");
        return m;
    }();
    static const MeshPtr plane = [] {
        MeshPtr m = primitives::plane(10.0f, 10.0f, 10);
        m->setName("Plane");
        return m;
    }();
    switch (type) {
        case PrimitiveType::Sphere: return sphere;
        case PrimitiveType::Cube: return cube;
        case PrimitiveType::Cylinder: return cylinder;
        case PrimitiveType::Plane: return plane;
    }
    // Reached only by a value outside the enum.
    return sphere;
}

GameObject& createPrimitive(World& world, PrimitiveType type, Transform* parent) {
    // Indexed by the enum's value, so the order must match PrimitiveType.
    static const char* const names[] = {"Sphere", "Cube", "Cylinder", "Plane"};
    GameObject& g = world.createObject(names[static_cast<int>(type)], parent);
    g.addComponent<MeshFilter>().setSharedMesh(primitiveMesh(type));
    g.addComponent<MeshRenderer>().setSharedMaterial(Material::defaultMaterial());
    return g;
}

}  // namespace kb
