// Layer masks and the world's physics service (platform/Physics.h).
#include "platform/Physics.h"

#include <cmath>
#include <stdexcept>

#include "platform/World.h"

namespace kb {

// Builds the mask by adding each listed layer, so a repeated layer changes nothing. Layers {0, 3}
// give bits 1 + 8 = 9, and an empty list gives a default-constructed mask.
LayerMask LayerMask::of(std::initializer_list<int> layers) {
    LayerMask m;
    for (int l : layers) m.add(l);
    return m;
}

LayerMask& LayerMask::add(int layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
    // The shifted one must be unsigned, since layer 31 uses the top bit of the 32.
    bits |= 1u << layer;
    return *this;
}

LayerMask& LayerMask::remove(int layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
    bits &= ~(1u << layer);
    return *this;
}

// Accepts either the raw number or an array of layer numbers; both 9 and [0, 3] read as the same
// mask.
void FieldCodec<LayerMask>::read(const Value& v, LayerMask& out, FieldReader& r) {
    if (v.isNumber()) {
        const double d = v.asNumber();
        // The range is tested ahead of the cast because converting a double outside the integer's
        // range is undefined. NaN fails the first comparison.
        if (d != std::floor(d) || d < 0 || d > 4294967295.0) r.fail("expected a layer mask from 0 to 4294967295");
        out = LayerMask(static_cast<std::uint32_t>(d));
        return;
    }
    r.expect(v, Value::Kind::Array);
    LayerMask m;
    for (size_t i = 0; i < v.size(); ++i) {
        FieldReader::PathScope s(r, i);
        const Value& e = v.asArray()[i];
        r.expect(e, Value::Kind::Number);
        const double d = e.asNumber();
        if (d != std::floor(d) || d < 0 || d > 31) r.fail("expected a layer number from 0 to 31");
        m.add(static_cast<int>(d));
    }
    out = m;
}

// Writes the array form even if the mask was read from a number.
Value FieldCodec<LayerMask>::write(const LayerMask& m, FieldWriter&) {
    Value::Array a;
    for (int i = 0; i < 32; ++i)
        if (m.contains(i)) a.emplace_back(i);
    return a;
}

// Throws when the world has no such service, so callers get a reference they need not test.
PhysicsWorld& PhysicsWorld::of(const World& world) {
    auto* p = world.service<PhysicsWorld>();
    if (!p) throw std::logic_error("this world has no physics");
    return *p;
}

}  // namespace kb
