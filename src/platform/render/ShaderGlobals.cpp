/*
 * Keeps the shader floats as a service of the world, so every caller passing the same world shares
 * one map.
 */
#include "platform/render/ShaderGlobals.h"

#include <memory>

#include "platform/World.h"

namespace kb {

ShaderGlobals& ShaderGlobals::of(World& world) {
    if (ShaderGlobals* g = world.service<ShaderGlobals>()) return *g;
    auto made = std::make_shared<ShaderGlobals>();
    world.setService<ShaderGlobals>(made);
    return *made;
}

// The map's transparent comparator searches by view; a std::string key is built only for a new
// name.
void ShaderGlobals::setFloat(std::string_view name, float value) {
    auto it = values_.find(name);
    if (it != values_.end())
        it->second = value;
    else
        values_.emplace(std::string(name), value);
}

// Uses find because operator[] would insert the missing name and make hasFloat true.
float ShaderGlobals::getFloat(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? 0.0f : it->second;
}

bool ShaderGlobals::hasFloat(std::string_view name) const { return values_.find(name) != values_.end(); }

}  // namespace kb
