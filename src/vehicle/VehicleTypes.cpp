// Registers the vehicle view and control component types by the names that scene files use.
#include "platform/TypeRegistry.h"
#include "vehicle/CameraFreeflight.h"
#include "vehicle/CarExample.h"
#include "vehicle/CurveController.h"
#include "vehicle/Move_Car.h"
#include "vehicle/PoliceLights.h"
#include "vehicle/SteeringWheel.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/cullFixer.h"

namespace {
void registerVehicleTypes(kb::TypeRegistry& r) {
    r.add<VehicleCamera>("VehicleCamera");
    r.add<SteeringWheel>("SteeringWheel");
    r.add<SteeringWheelRotateBack>("SteeringWheelRotateBack");
    r.add<CurveController>("CurveController");
    r.add<cullFixer>("cullFixer");
    r.add<CameraFreeflight>("CameraFreeflight");
    r.add<CarExample>("CarExample");
    r.add<Move_Car>("Move_Car");
    r.add<PoliceLights>("PoliceLights");
}
}  // namespace
KB_REGISTER_TYPES(registerVehicleTypes)
