// Registration of the components that drive a spline from code.
#include "platform/TypeRegistry.h"
#include "spline/ProceduralSpline.h"

namespace {
void registerProceduralTypes(kb::TypeRegistry& r) {
    r.add<ProceduralSpline>("ProceduralSpline");
    r.add<Randomizer>("Randomizer");
}
}  // namespace
KB_REGISTER_TYPES(registerProceduralTypes)
