#pragma once
// Keeps its object on the path at a fixed path distance ahead of (positive shift) or behind (negative) the
// nearest path point of a PathIntersectionDataChecker. Wraps round a looped path, stops at the ends of an open
// one. Runs in the editor as well as in play.
#include "platform/Component.h"
#include "platform/Object.h"

namespace kb {
template <class C>
class TypeBuilder;
}
class SplineFormer;

namespace Curvewright::Demos::Scripts {

class PathIntersectionDataChecker;

class Follower : public kb::Component {
public:
    kb::Handle<SplineFormer> _splineFormer;
    kb::Handle<PathIntersectionDataChecker> _target;
    float _shift = 0.0f;  // path distance from the target's nearest point

    void onFrame() override;

    static void describe(kb::TypeBuilder<Follower>& t);
};

}  // namespace Curvewright::Demos::Scripts
