// Registers the physics folder's component types by the names that scene files use. All of them are known to
// the physics while a scene is edited too, so that editor queries see them (nothing is stepped then).
#include "platform/Collider.h"
#include "platform/MeshCollider.h"
#include "platform/Physics2D.h"
#include "platform/RigidBody.h"
#include "platform/TypeRegistry.h"

namespace kb {
namespace {
void registerPhysicsTypes(TypeRegistry& r) {
    r.add<RigidBody>("RigidBody").runsWhileEditing();
    r.add<BoxCollider>("BoxCollider").runsWhileEditing();
    r.add<SphereCollider>("SphereCollider").runsWhileEditing();
    r.add<CapsuleCollider>("CapsuleCollider").runsWhileEditing();
    r.add<MeshCollider>("MeshCollider").runsWhileEditing();
    r.add<RigidBody2D>("RigidBody2D").runsWhileEditing();
    r.add<BoxCollider2D>("BoxCollider2D").runsWhileEditing();
    r.add<CircleCollider2D>("CircleCollider2D").runsWhileEditing();
}
}  // namespace
KB_REGISTER_TYPES(registerPhysicsTypes)

}  // namespace kb
