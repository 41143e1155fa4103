#pragma once
// Lays the nodes of the spline on the same object out along a sine wave while the game plays: node k at world
// (scale * sin(a), 0, scale * a) with a = k * pi * step. The layout runs before the first frame and again after
// every inspector edit of its fields during play; the spline rebuilds on its next frame.
#include "platform/Component.h"
#include "platform/Object.h"

namespace kb {
template <class C>
class TypeBuilder;
}
class SplineFormer;

class ProceduralSpline : public kb::Component {
public:
    int _nodesNumber = 4;          // 2 .. 30 in the inspector
    float _step = 0.25f;           // phase advance per node, in units of pi; 0.1 .. 0.5
    float _scale = 5.0f;           // amplitude and spacing; 1 .. 10
    kb::Handle<SplineFormer> _sf;  // the spline on this object, found on first use

    void onFirstFrame() override;
    void onFieldEdited(std::string_view field) override;

    static void describe(kb::TypeBuilder<ProceduralSpline>& t);

private:
    void UpdateNodes();
};

// Rolls the lofted geometry of the spline on the same object back and forth every frame while the game plays:
// LoftAngle = sin(seconds since the level was loaded) * 180, with a full rebuild each frame.
class Randomizer : public kb::Component {
public:
    kb::Handle<SplineFormer> splineFormer;  // found before the first frame

    void onFirstFrame() override;
    void onFrame() override;
};
