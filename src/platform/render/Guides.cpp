/*
 * Turns the static drawing calls into GuideShape records and hands them to the current world's
 * rendering service. Without a service the shapes are dropped and the colour reads as white.
 */
#include "platform/render/Guides.h"

#include "platform/render/RenderService.h"

namespace kb {
namespace {

// What `to` means depends on the kind: an end point for a line, a direction for a ray, the centre
// again for a sphere. Only spheres use a radius other than 0.
void addGuide(GuideShape::Kind kind, const Vector3& from, const Vector3& to, float radius, const Color& c) {
    if (RenderService* s = RenderService::ofCurrentWorld()) {
        GuideShape g;
        g.kind = kind;
        g.from = from;
        g.to = to;
        g.radius = radius;
        g.color = c;
        s->addGuide(g);
    }
}

}  // namespace

Color Guides::color() {
    RenderService* s = RenderService::ofCurrentWorld();
    return s ? s->guideColor() : Color::white();
}

void Guides::setColor(const Color& c) {
    if (RenderService* s = RenderService::ofCurrentWorld()) s->setGuideColor(c);
}

// The current colour is copied into the shape now, so a later setColor() does not recolour it.
void Guides::line(const Vector3& from, const Vector3& to) { addGuide(GuideShape::Kind::Line, from, to, 0, color()); }

void Guides::line(const Vector3& from, const Vector3& to, const Color& c) {
    addGuide(GuideShape::Kind::Line, from, to, 0, c);
}

void Guides::sphere(const Vector3& center, float radius) {
    addGuide(GuideShape::Kind::Sphere, center, center, radius, color());
}

void Guides::ray(const Vector3& from, const Vector3& direction) {
    addGuide(GuideShape::Kind::Ray, from, direction, 0, color());
}

void Guides::ray(const Vector3& from, const Vector3& direction, const Color& c) {
    addGuide(GuideShape::Kind::Ray, from, direction, 0, c);
}

}  // namespace kb
