#pragma once
// The curved-world look: eases the two global bend parameters of the world shaders towards targets that flip
// sign on two repeating timers, and rolls the main camera with the horizontal bend.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

class CurveController : public kb::Component {
public:
    float startX = 0.0f, startY = 0.0f;  // drawn at random when the component starts
    float CurveX = 0.0f, CurveY = 0.0f;
    float TargetX = 0.0f, TargetY = 0.0f;
    float EndX = 0.0f, EndY = 0.0f;  // bend amplitudes
    float SpeedToChange = 1.0f;      // rate factor of the approach, per second
    float TimeToChange = 1.0f;       // period of the vertical flip; the horizontal one has 4x this period
    float Distance = 0.0f;           // published unchanged as "_Dist"
    bool canUpdate = true;
    kb::Handle<kb::GameObject> camTrans;  // the rolled camera (the main camera)

    // Degrees of camera roll per unit of horizontal bend.
    static constexpr float kRollPerBend = 2000.0f;
    static constexpr float kStartRange = 0.002f;

    void XCurve() { TargetX = -TargetX; }
    void YCurve() { TargetY = -TargetY; }

    void onFirstFrame() override;
    void onFrame() override;
    static void describe(kb::TypeBuilder<CurveController>& t);

private:
    void publish(float x, float y) const;
};
