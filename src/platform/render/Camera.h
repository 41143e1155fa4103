#pragma once
// A view into the scene. The renderer draws the main camera's view over the whole screen.
//
// Conventions (shared with the GL renderer, which takes its matrices from here):
// - the camera looks along its transform's +z with +y up (scale is ignored);
// - the projection is Matrix4x4::perspective(fieldOfView, aspect, near, far): clip z -1..1 from near to far;
// - screen points are pixels with the origin at the bottom-left of the screen (Input::screenSize()), and the
//   z of worldToScreenPoint is the distance along the view direction (negative behind the camera).
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace kb {

class World;

enum class CameraClearFlags { Skybox, SolidColor };
template <>
struct EnumNames<CameraClearFlags> {
    static constexpr const char* names[] = {"Skybox", "SolidColor"};
};

class Camera : public Component {
public:
    // Vertical field of view in degrees. Values outside 0.01..179 are clamped when projecting.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Skybox: the sky gradient of the scene's light; SolidColor: `backgroundColor`.
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // The scene's fog is drawn through this camera (an editor's overview of a whole track turns it off). Not
    // stored with the scene.
    bool drawsFog = true;

    // The first enabled camera (in scene order) tagged "MainCamera", else the first enabled one; null if none.
    static Camera* main(const World& world);
    static Camera* main();  // of World::current()

    // Screen size in pixels (the world's input screen size) and its width / height.
    Vector2 pixelSize() const;
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 projectionMatrix(float aspect) const;

    Vector3 worldToScreenPoint(const Vector3& worldPoint) const;
    // Viewport points run 0..1 over the screen (z as for screen points).
    Vector3 worldToViewportPoint(const Vector3& worldPoint) const;
    // The ray from the near plane through a screen point (pixels, origin bottom-left).
    Ray screenPointToRay(const Vector2& screenPoint) const;
    // The world point at screen (x, y) and distance z along the view direction.
    Vector3 screenToWorldPoint(const Vector3& screenPoint) const;

    // Near / far / field of view as used for projecting (kept in sane ranges).
    float effectiveFieldOfView() const;
    float effectiveNear() const;
    float effectiveFar() const;

    static void describe(TypeBuilder<Camera>& t) {
        t.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClipPlane", &Camera::nearClipPlane)
            .field("farClipPlane", &Camera::farClipPlane)
            .field("clearFlags", &Camera::clearFlags)
            .field("backgroundColor", &Camera::backgroundColor);
    }
};

}  // namespace kb
