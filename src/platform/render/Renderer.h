#pragma once
// What the drawing components share: the material they draw with.
//
// `sharedMaterial()` is the material the renderer draws with, possibly shared with other renderers (scene
// assets are). `material()` gives the renderer a copy of its own on first use, so changing it (a colour) changes
// this renderer only; the copy then becomes what it draws with, and sharedMaterial() returns it as well.
// Setting a material (either setter) drops the copy.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Material.h"

namespace kb {

class Renderer : public Component {
public:
    const MaterialPtr& sharedMaterial() const { return material_; }
    void setSharedMaterial(MaterialPtr m) {
        material_ = std::move(m);
        ownsCopy_ = false;
    }
    // This renderer's own copy (made from the shared one, or a default material, on first use).
    const MaterialPtr& material() {
        if (!ownsCopy_) {
            material_ = Material::copyOf(material_ ? material_ : Material::defaultMaterial());
            ownsCopy_ = true;
        }
        return material_;
    }
    // Draws with `m` and takes it as this renderer's own (a caller's fresh copy).
    void setMaterial(MaterialPtr m) {
        material_ = std::move(m);
        ownsCopy_ = material_ != nullptr;
    }
    // What the renderer draws with: its material, or the default one.
    const MaterialPtr& drawMaterial() const { return material_ ? material_ : Material::defaultMaterial(); }

protected:
    template <class C>
    static void describeRenderer(TypeBuilder<C>& t) {
        t.field("material", static_cast<MaterialPtr C::*>(&Renderer::material_));
    }
    MaterialPtr material_;

private:
    bool ownsCopy_ = false;
};

}  // namespace kb
