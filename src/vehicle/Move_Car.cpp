/*
 * Steps the object forward each frame, scaled by the frame time.
 */
#include "vehicle/Move_Car.h"

#include "platform/World.h"

void Move_Car::onFrame() { transform().translate({0.0f, 0.0f, kSpeed * world().time().deltaTime()}); }
