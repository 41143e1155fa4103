// The static mesh collider (platform/MeshCollider.h); the physics builds its shape (PhysicsSystem).
#include "platform/MeshCollider.h"

#include "platform/TypeRegistry.h"

namespace kb {

void MeshCollider::setSharedMesh(MeshPtr mesh) {
    mesh_ = std::move(mesh);
    shapeChanged();
}

namespace {
void registerMeshColliderType(TypeRegistry& r) {
    // Known to the physics while a scene is edited, so that editor queries hit the road.
    r.add<MeshCollider>("MeshCollider").runsWhileEditing();
}
}  // namespace
KB_REGISTER_TYPES(registerMeshColliderType)

}  // namespace kb
