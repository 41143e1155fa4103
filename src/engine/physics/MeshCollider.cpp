// The static mesh collider (platform/MeshCollider.h); the physics builds its shape (PhysicsSystem).
#include "platform/MeshCollider.h"

#include "platform/TypeRegistry.h"

namespace kb {

void MeshCollider::setSharedMesh(MeshPtr mesh) {
    mesh_ = std::move(mesh);
    shapeChanged();
}

}  // namespace kb
