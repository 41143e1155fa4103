#pragma once
// Surface of what the renderers draw: a colour, an optional texture and whether the light shades it.
//
// Materials are shared by pointer. Scene files give one either as an asset ({"asset": "materials/road.json"},
// loaded once and shared by every holder) or inline ({"color": [1, 0, 0, 1], "lit": false}), which makes one
// of its own. A colour alpha below 1 draws the surface blended, after the opaque ones.
#include <memory>
#include <string>

#include "platform/FieldCodec.h"
#include "platform/Math.h"

namespace kb {

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material {
public:
    std::string name;
    Color color = Color::white();
    // Image under assets/ (PNG, JPEG...); empty for none. A missing file draws untextured, with one warning.
    std::string texture;
    // Shaded by the scene's light, ambient and shadows; unlit surfaces show their colour as it is.
    bool lit = true;

    Material() = default;
    explicit Material(Color c, bool isLit = true) : color(c), lit(isLit) {}

    static MaterialPtr create(Color c = Color::white(), bool isLit = true) {
        return std::make_shared<Material>(c, isLit);
    }
    // A new material with the same settings (a default one when `source` is null).
    static MaterialPtr copyOf(const MaterialPtr& source) {
        return source ? std::make_shared<Material>(*source) : std::make_shared<Material>();
    }
    // What renderers draw with when they have no material (white, lit). Shared: copy it before changing it.
    static const MaterialPtr& defaultMaterial();

    bool isTransparent() const { return color.a < 0.999f; }

    static void describeFields(FieldList<Material>& f) {
        f.field("name", &Material::name)
            .field("color", &Material::color)
            .field("texture", &Material::texture)
            .field("lit", &Material::lit);
    }
};

template <>
struct IsAsset<Material> : std::true_type {};

// Asset ({"asset": PATH}) or inline object; null for none.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static void read(const Value& v, std::shared_ptr<Material>& out, FieldReader& r) {
        if (v.isNull()) {
            out.reset();
            return;
        }
        r.expect(v, Value::Kind::Object);
        if (const Value* p = v.find("asset")) {
            if (!p->isString()) r.fail("expected {\"asset\": PATH}");
            out = std::static_pointer_cast<Material>(r.loadAsset(typeid(Material), p->asString()));
            return;
        }
        auto m = std::make_shared<Material>();
        FieldCodec<Material>::read(v, *m, r);
        out = std::move(m);
    }
    static Value write(const std::shared_ptr<Material>& m, FieldWriter& w) {
        if (!m) return nullptr;
        const std::string path = w.assetPath(m);
        if (!path.empty()) {
            Value o = Value::object();
            o.set("asset", path);
            return o;
        }
        return FieldCodec<Material>::write(*m, w);
    }
};

}  // namespace kb
