/*
 * Keeps the parameters in one process-wide map that each method reaches through store(); reading
 * an unset name doesn't add it.
 */
#include "platform/render/ShaderGlobals.h"

#include <map>

namespace kb {
namespace {
// Built on the first call, so start-up order doesn't matter; std::less<> lets find() take a
// string_view without building a string.
std::map<std::string, float, std::less<>>& store() {
    static std::map<std::string, float, std::less<>> values;
    return values;
}
}  // namespace

void ShaderGlobals::setFloat(std::string_view name, float value) {
    auto it = store().find(name);
    if (it != store().end())
        it->second = value;
    else
        store().emplace(std::string(name), value);
}

float ShaderGlobals::getFloat(std::string_view name) {
    auto it = store().find(name);
    return it == store().end() ? 0.0f : it->second;
}

bool ShaderGlobals::hasFloat(std::string_view name) { return store().find(name) != store().end(); }

void ShaderGlobals::clear() { store().clear(); }

}  // namespace kb
