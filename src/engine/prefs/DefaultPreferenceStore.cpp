// Every world starts with an in-memory preference store, so progress code always has one; the app replaces it
// with the SQLite store under the data folder.
#include <memory>

#include "platform/MemoryPreferenceStore.h"
#include "platform/World.h"

namespace kb {
namespace {
void installMemoryPreferenceStore(World& world) {
    if (!world.service<PreferenceStore>()) world.setService<PreferenceStore>(std::make_shared<MemoryPreferenceStore>());
}
}  // namespace
KB_REGISTER_WORLD_SETUP(installMemoryPreferenceStore)
}  // namespace kb
