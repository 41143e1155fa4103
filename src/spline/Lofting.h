#pragma once
// Lofting as a function of the curve: the copies of a lofting group's segment mesh bent along a curve, their
// normals recomputed, their seams welded and smoothed, and the copies concatenated into one mesh. It reads the
// curve, the group and the spline's loft settings, and keeps its working buffers in a scratch the caller owns
// from rebuild to rebuild; it knows nothing of the spline component.
#include <memory>
#include <string>

#include "platform/Math.h"
#include "platform/Mesh.h"
#include "spline/Curve.h"
#include "spline/SplineFormer.h"

namespace curvewright {

namespace detail {
struct LoftScratch;
}

// The most vertices a lofted mesh may hold, so that its indices fit 16 bits.
constexpr int kMaxLoftedVertices = 65535;

// The settings of the spline that shape its copies.
struct LoftSettings {
    kb::Vector3 loftDirection{0.0f, 0.0f, 1.0f};  // the segment mesh's axis laid along the curve, normalised
    float loftAngle = 0.0f;                       // degrees of roll of every copy
    kb::Vector3 segmentScale{1.0f, 1.0f, 1.0f};   // of the cross-section
    bool quadraticSmooth = true;
    bool rollerCoasterFix = false;
};

// Working buffers reused from rebuild to rebuild: the prepared source meshes, the frames, the seam tables.
class LoftScratch {
public:
    LoftScratch();
    ~LoftScratch();
    LoftScratch(const LoftScratch&) = delete;
    LoftScratch& operator=(const LoftScratch&) = delete;
    detail::LoftScratch& buffers() { return *buffers_; }

private:
    std::unique_ptr<detail::LoftScratch> buffers_;
};

// Lofts a valid group whose buffers are prepared (LoftingGroup::Fix) along `curve` into `result`, which is
// cleared first. `flipNext` is the roller-coaster roll state carried from copy to copy and from rebuild to
// rebuild. `where` names the group in the log lines of a result that cannot be made whole.
void loftGroup(const Curve& curve, const LoftSettings& settings, SplineFormer::LoftingGroup& group,
               LoftScratch& scratch, bool& flipNext, kb::Mesh& result, const std::string& where);

// The welding and normal smoothing across the seam between two copies (b onto a), by the group's settings.
void weldAndSmooth(LoftScratch& scratch, const SplineFormer::LoftingGroup& group, SplineFormer::ManagedMesh& a,
                   SplineFormer::ManagedMesh& b);

}  // namespace curvewright
