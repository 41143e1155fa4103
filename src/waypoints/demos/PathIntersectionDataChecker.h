#pragma once
// Shows the path intersection live: the object follows the pointer over the ground plane while playing, a red
// line joins it to its nearest path point, the editor guides mark that point and its segment, and the record's
// text floats next to the object on screen. Runs in the editor as well as in play.
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "waypoints/PathIntersectionData.h"

namespace kb {
template <class C>
class TypeBuilder;
}
class SplineFormer;

namespace Curvewright::Demos::Scripts {

class PathIntersectionDataChecker : public kb::Component {
public:
    kb::Handle<SplineFormer> _splineFormer;
    PathIntersectionData _data;  // the tracked record; never stored
    kb::MaterialPtr _lineMaterial;
    kb::Handle<kb::LineRenderer> _lineRenderer;  // cached by Line()

    const kb::Vector3& ClosestPoint() const { return _data.ClosestPoint; }
    // The object's polyline (added when missing), set up on first use: local points, red, 0.1 wide, its own copy
    // of _lineMaterial.
    kb::LineRenderer& Line();

    void onFrame() override;
    void onGuidePass() override;
    void onInterfacePass() override;

    static void describe(kb::TypeBuilder<PathIntersectionDataChecker>& t);
};

}  // namespace Curvewright::Demos::Scripts
