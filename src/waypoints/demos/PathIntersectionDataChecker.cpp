/*
 * Each frame measures the object's position against the path, keeps the result in _data and draws
 * from it; the guide and interface passes only read that record. While playing, the object is
 * moved to the pointer last, so the record and the line describe the position before the move and
 * the next frame picks up the new one.
 */
#include "waypoints/demos/PathIntersectionDataChecker.h"

#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Guides.h"
#include "platform/render/ImmediateUi.h"
#include "spline/SplineFormer.h"  // the scene's reference to the spline is described by its type
#include "waypoints/WaypointTables.h"
#include "waypoints/WaypointsModule.h"

namespace Curvewright::Demos::Scripts {

void PathIntersectionDataChecker::describe(kb::TypeBuilder<PathIntersectionDataChecker>& t) {
    t.field("_splineFormer", &PathIntersectionDataChecker::_splineFormer)
        .field("_lineMaterial", &PathIntersectionDataChecker::_lineMaterial)
        .runsWhileEditing();
}

kb::LineRenderer& PathIntersectionDataChecker::Line() {
    // The setup below runs again only if the cached handle no longer yields a renderer.
    if (kb::LineRenderer* cached = _lineRenderer.get()) return *cached;
    kb::LineRenderer* line = gameObject().getComponent<kb::LineRenderer>();
    if (!line) line = &gameObject().addComponent<kb::LineRenderer>();
    line->useWorldSpace = false;
    line->startColor = line->endColor = kb::Color::red();
    line->startWidth = line->endWidth = 0.1f;
    line->setMaterial(kb::Material::copyOf(_lineMaterial));
    _lineRenderer = line;
    return *line;
}

void PathIntersectionDataChecker::onFrame() {
    kb::LineRenderer& line = Line();
    const WaypointsModule* path = WaypointTables::of(world()).path(_splineFormer.get());
    // Without a path the last record stays in place, so the other two passes go on showing it, and
    // the object stops following the pointer.
    if (!path) return;
    const kb::Vector3 p = transform().position();
    path->UpdatePathIntersectionData(p, _data);

    kb::Guides::ray(p, _data.VectorToPath, kb::Color::red());
    if (_data.Waypoints.Behind) kb::Guides::ray(_data.Waypoints.Behind->Position, _data.Projection, kb::Color::cyan());

    // From the object to its nearest path point, in the object's own coordinates.
    line.setPositionCount(2);
    line.setPosition(0, kb::Vector3::zero());
    line.setPosition(1, transform().inverseTransformPoint(_data.ClosestPoint));

    if (!world().isPlaying()) return;
    const kb::Camera* camera = kb::Camera::main(world());
    if (!camera) return;
    const kb::Ray ray = camera->screenPointToRay(world().input().pointerPosition());
    const kb::Plane ground(kb::Vector3::up(), kb::Vector3::zero());
    // When the pointer's ray misses the ground plane the object stays where it is.
    if (const auto hit = ground.raycast(ray)) transform().setPosition(ray.getPoint(*hit));
}

void PathIntersectionDataChecker::onGuidePass() {
    kb::Guides::sphere(_data.ClosestPoint, 0.1f);
    // Set after the first sphere, so cyan applies to the two segment ends and not to the nearest
    // point.
    kb::Guides::setColor(kb::Color::cyan());
    if (_data.Waypoints.Behind) kb::Guides::sphere(_data.Waypoints.Behind->Position, 0.1f);
    if (_data.Waypoints.InFront) kb::Guides::sphere(_data.Waypoints.InFront->Position, 0.1f);
}

void PathIntersectionDataChecker::onInterfacePass() {
    const kb::Camera* camera = kb::Camera::main(world());
    if (!camera) return;
    // On a camera 1080 pixels high, a screen y of 300 becomes 780 in the rectangle below.
    const kb::Vector3 screen = camera->worldToScreenPoint(transform().position());
    const std::string text = _data.ToString();
    const kb::Vector2 size = kb::ImmediateUi::labelSize(text);
    // Interface coordinates run down from the top of the screen.
    const kb::Rect rect{screen.x, camera->pixelSize().y - screen.y, size.x, size.y};
    // The box goes first so that the text is drawn over it.
    kb::ImmediateUi::box(rect, "");
    kb::ImmediateUi::label(rect, text);
}

}  // namespace Curvewright::Demos::Scripts
