/*
 * Builds the light grey fallback material on first use and returns that same one afterwards.
 */
#include "platform/render/Material.h"

namespace kb {

const MaterialPtr& Material::defaultMaterial() {
    static const MaterialPtr m = [] {
        auto d = std::make_shared<Material>(Color(0.85f, 0.85f, 0.85f, 1.0f));
        d->name = "Default";
        return d;
    }();
    return m;
}

}  // namespace kb
