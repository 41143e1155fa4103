#pragma once
// The on-screen steering wheel. It turns the wheel image with the pointer, limits its travel to +-maxAngle
// and publishes its steering value `axis` to the car that reads it; on release its companion spins it back to
// the centre.
//
// The wheel lives on a screen-space canvas: its world position is in screen pixels and it turns about the
// screen normal (world z). Put the component on the wheel's object (or an ancestor of it) and the UI hands it
// the press, drag and drag-end of the pointer that grabbed the wheel.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/PointerEvents.h"

class SteeringWheelRotateBack;

class SteeringWheel : public kb::Component, public kb::PointerDownHandler, public kb::DragHandler {
public:
    kb::Handle<kb::GameObject> steeringWheel;  // the image that turns
    kb::Handle<SteeringWheelRotateBack> backToZeroDegreeRotation;
    float maxAngle = 360.0f;     // travel each way, degrees
    float returnValue = 180.0f;  // `axis` at full travel
    bool spinBackToCenter = true;
    int spinBackToCenterPositionSpeed = 500;  // degrees per second

    // --- run-time state ---
    float rotation = 0.0f;  // accumulated turn, degrees; positive = clockwise on screen (steering right)
    float zRot = 0.0f;      // grab reference: wheel angle + pointer angle at the last pointer event, degrees
    float angle = 0.0f;     // pointer angle of the last pointer event, radians

    // The steering this wheel publishes to its reader (CarExample): -returnValue .. +returnValue, positive =
    // right. Each wheel has its own.
    float axis = 0.0f;

    // The pointer operations; a missing event (not a pointer event) is ignored.
    void OnPointerDown(const kb::PointerEvent* data);
    void RotateWheel(const kb::PointerEvent* data);
    void OnDragEnd();

    // `axis` for the current rotation.
    float axisFor(float turned) const { return maxAngle != 0.0f ? returnValue / maxAngle * turned : 0.0f; }

    void onPointerDown(const kb::PointerEvent& e) override { OnPointerDown(&e); }
    void onDrag(const kb::PointerEvent& e) override { RotateWheel(&e); }
    void onEndDrag(const kb::PointerEvent&) override { OnDragEnd(); }

    static void describe(kb::TypeBuilder<SteeringWheel>& t);

private:
    float pointerAngle(const kb::PointerEvent& e) const;
    float wheelAngle() const;
    void setWheelAngle(float degrees);
};

// Spins the wheel back to the centre at a fixed angular speed while enabled, then disables itself.
class SteeringWheelRotateBack : public kb::Component {
public:
    kb::Handle<SteeringWheel> steeringWheel;

    void onFrame() override;
    static void describe(kb::TypeBuilder<SteeringWheelRotateBack>& t);
};
