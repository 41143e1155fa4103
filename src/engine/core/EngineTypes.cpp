// Component types and asset loaders of the engine itself.
#include "engine/assets/MeshFiles.h"
#include "platform/Assets.h"
#include "platform/MeshFilter.h"
#include "platform/TypeRegistry.h"

namespace kb {
namespace {
void registerEngineTypes(TypeRegistry& r) {
    r.add<MeshFilter>("MeshFilter");
    Assets::registerLoader<Mesh>(
        [](const std::filesystem::path& file, const std::filesystem::path& root) { return loadMesh(file, root); });
}
}  // namespace
KB_REGISTER_TYPES(registerEngineTypes)
}  // namespace kb
