// Component types of the engine itself.
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/TypeRegistry.h"

namespace kb {
namespace {
void registerEngineTypes(TypeRegistry& r) {
    r.add<MeshFilter>("MeshFilter");
    r.add<MeshCollider>("MeshCollider");
}
}  // namespace
KB_REGISTER_TYPES(registerEngineTypes)
}  // namespace kb
