// The platform side of rendering: component helpers, guides and immediate-mode requests.
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/GameObject.h"
#include "platform/MeshFilter.h"
#include "platform/MeshPrimitives.h"
#include "platform/World.h"
#include "platform/render/Guides.h"
#include "platform/render/ImmediateUi.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderService.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/TextMetrics.h"

namespace kb {
namespace {

// Null when no world is current or the world has no rendering service; the drawing helpers below
// then do nothing.
RenderService* currentService() {
    World* w = World::current();
    return w ? w->service<RenderService>() : nullptr;
}

// Packs one shape for the service. `from` and `to` are the two ends of a line, the origin and
// direction of a ray, or the same centre twice for a sphere.
void addGuide(GuideShape::Kind kind, const Vector3& from, const Vector3& to, float radius, const Color& c) {
    if (RenderService* s = currentService()) {
        GuideShape g;
        g.kind = kind;
        g.from = from;
        g.to = to;
        g.radius = radius;
        g.color = c;
        s->addGuide(g);
    }
}

// Copies the text, since the view may point at a buffer that is gone by the time the request is
// drawn.
void addInterface(InterfaceDraw::Kind kind, const Rect& rect, std::string_view text) {
    if (RenderService* s = currentService()) s->addInterface(InterfaceDraw{kind, rect, std::string(text)});
}

}  // namespace

// ---------------------------------------------------------------- materials

const MaterialPtr& Material::defaultMaterial() {
    // Initialised once, on the first call. Every caller gets the same object, so a change to it
    // shows wherever it is used.
    static const MaterialPtr m = [] {
        auto d = std::make_shared<Material>(Color(0.85f, 0.85f, 0.85f, 1.0f));
        d->name = "Default";
        return d;
    }();
    return m;
}

// ---------------------------------------------------------------- components

MeshFilter* MeshRenderer::meshFilter() const { return gameObject().getComponent<MeshFilter>(); }

// Existing points up to the new count keep their values. The sign is tested first because casting
// -1 to size_t would ask for an enormous vector.
void LineRenderer::setPositionCount(int count) { positions_.resize(count > 0 ? static_cast<size_t>(count) : 0); }

void LineRenderer::setPosition(int index, const Vector3& p) {
    // Tested while still signed, so a negative index is reported as it was given. Points are not
    // added here: setPositionCount() must have made room.
    if (index < 0 || index >= positionCount())
        throw std::out_of_range("LineRenderer::setPosition: index " + std::to_string(index) + " is outside 0.." +
                                std::to_string(positionCount() - 1) + " (" + std::to_string(positionCount()) +
                                " points)");
    positions_[static_cast<size_t>(index)] = p;
}

// Returns a copy; to move a point, pass the changed value back through setPosition().
Vector3 LineRenderer::getPosition(int index) const {
    if (index < 0 || index >= positionCount())
        throw std::out_of_range("LineRenderer::getPosition: index " + std::to_string(index) + " is outside 0.." +
                                std::to_string(positionCount() - 1) + " (" + std::to_string(positionCount()) +
                                " points)");
    return positions_[static_cast<size_t>(index)];
}

std::vector<Vector3> LineRenderer::worldPositions() const {
    // World-space points need no transform and are copied out as they are.
    if (useWorldSpace) return positions_;
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    const Matrix4x4& m = transform().localToWorldMatrix();
    for (const Vector3& p : positions_) out.push_back(m.multiplyPoint(p));
    return out;
}

// Width scales directly from the measured block, while height is rebuilt from the line count so
// that lineSpacing can apply. Example: a block measured at 250 x 200 with characterSize 0.5 and
// lineSpacing 1.2 has 2 lines, giving a width of 1.25 and a height of 0.5 * (1 + 1 * 1.2) = 1.1.
Vector2 TextMesh::localSize() const {
    // Measured in the interface font at a large size and scaled: the window draws 3D text with that font too.
    constexpr float kMeasureSize = 100.0f;
    const float unit = characterSize / kMeasureSize;
    const Vector2 block = measureText(text, kMeasureSize);
    // Recovers the number of lines from the block's height, which relies on each line measuring
    // kMeasureSize high; rounding absorbs float error.
    const float lines = std::round(block.y / kMeasureSize);
    // The first line takes one full characterSize and only the lines after it are scaled by
    // lineSpacing, so a single line ignores that setting.
    return {block.x * unit, characterSize * (1.0f + (lines - 1.0f) * lineSpacing)};
}

// The shift that brings the anchored point of the block to the origin, for text laid out from its
// upper left. For a 4 x 2 block, anchor value 0 gives (0, 0), 4 gives (-2, 1) and 8 gives (-4, 2).
Vector2 TextMesh::anchorOffset() const {
    const Vector2 s = localSize();
    const int a = static_cast<int>(anchor);
    // Relies on the anchor enum running row by row, three values to a row; reordering it would
    // misplace text.
    const int col = a % 3, row = a / 3;  // columns left/centre/right, rows upper/middle/lower
    return {-s.x * 0.5f * static_cast<float>(col), s.y * 0.5f * static_cast<float>(row)};
}

// A disabled light is passed over, so the next directional one in the list takes its place.
// Callers must handle null.
Light* Light::main(const World& world) {
    for (Light* l : world.findAll<Light>())
        if (l->type == LightType::Directional && l->isActiveAndEnabled()) return l;
    return nullptr;
}

// ---------------------------------------------------------------- primitives

const MeshPtr& primitiveMesh(PrimitiveType type) {
    // Each mesh is made and named inside its initialiser, so callers only see it finished. All
    // four are built on the first call, whatever the type.
    static const MeshPtr sphere = [] {
        MeshPtr m = primitives::sphere(0.5f, 24);
        m->setName("Sphere");
        return m;
    }();
    static const MeshPtr cube = [] {
        MeshPtr m = primitives::box(Vector3::one());
        m->setName("Cube");
        return m;
    }();
    static const MeshPtr cylinder = [] {
        MeshPtr m = primitives::cylinder(0.5f, 2.0f, 24);
        m->setName("Cylinder");
        return m;
    }();
    static const MeshPtr plane = [] {
        MeshPtr m = primitives::plane(10.0f, 10.0f, 10);
        m->setName("Plane");
        return m;
    }();
    switch (type) {
        case PrimitiveType::Sphere: return sphere;
        case PrimitiveType::Cube: return cube;
        case PrimitiveType::Cylinder: return cylinder;
        case PrimitiveType::Plane: return plane;
    }
    // Only a value outside the enum gets here.
    return sphere;
}

GameObject& createPrimitive(World& world, PrimitiveType type, Transform* parent) {
    // Must stay in the enum's order, because the type's value is the index.
    static const char* const names[] = {"Sphere", "Cube", "Cylinder", "Plane"};
    GameObject& g = world.createObject(names[static_cast<int>(type)], parent);
    // The mesh is shared, not copied: altering its vertices through one object alters every object
    // of that shape.
    g.addComponent<MeshFilter>().setSharedMesh(primitiveMesh(type));
    g.addComponent<MeshRenderer>().setSharedMaterial(Material::defaultMaterial());
    return g;
}

// ---------------------------------------------------------------- guides

Color Guides::color() {
    RenderService* s = currentService();
    return s ? s->guideColor() : Color::white();
}

// Without a service the colour is not kept anywhere, and color() goes on returning white.
void Guides::setColor(const Color& c) {
    if (RenderService* s = currentService()) s->setGuideColor(c);
}

// Reads the current colour at the time of the call, so setColor() affects only shapes added after
// it.
void Guides::line(const Vector3& from, const Vector3& to) { addGuide(GuideShape::Kind::Line, from, to, 0, color()); }

void Guides::line(const Vector3& from, const Vector3& to, const Color& c) {
    addGuide(GuideShape::Kind::Line, from, to, 0, c);
}

// A sphere has no second point, so the centre fills both `from` and `to`.
void Guides::sphere(const Vector3& center, float radius) {
    addGuide(GuideShape::Kind::Sphere, center, center, radius, color());
}

// The direction is passed on as it is, not added to `from`; the Ray kind tells the service how to
// read it.
void Guides::ray(const Vector3& from, const Vector3& direction) {
    addGuide(GuideShape::Kind::Ray, from, direction, 0, color());
}

void Guides::ray(const Vector3& from, const Vector3& direction, const Color& c) {
    addGuide(GuideShape::Kind::Ray, from, direction, 0, c);
}

// ---------------------------------------------------------------- immediate-mode interface

void ImmediateUi::label(const Rect& rect, std::string_view text) {
    addInterface(InterfaceDraw::Kind::Label, rect, text);
}

void ImmediateUi::box(const Rect& rect, std::string_view text) { addInterface(InterfaceDraw::Kind::Box, rect, text); }

// Padding is added on both sides of each axis, so text measuring 60 x 24 needs a 64 x 28 rect.
Vector2 ImmediateUi::labelSize(std::string_view text) {
    const Vector2 t = measureText(text, kFontSize);  // the interface font, as a window draws it
    return {t.x + 2.0f * kPadding, t.y + 2.0f * kPadding};
}

}  // namespace kb
