#pragma once
// A player's loop around a level over the shipped content: the start to the green light, the car's state from
// frame to frame, and a finish after a given time.
#include <cstring>

#include "game/FinishRecorder.h"
#include "game/LevelTimer.h"
#include "game/PauseMenu.h"
#include "game/finishScript.h"
#include "platform/RigidBody.h"
#include "tests/game/content/GameContentFixture.h"
#include "vehicle/VehicleCamera.h"

namespace kb {

class PlayerLoop : public GameContent {
protected:
    VehicleCamera& camera() { return *world->findFirst<VehicleCamera>(); }
    LevelTimer& timer() { return *world->findFirst<LevelTimer>(); }
    PauseMenu& pause() { return *world->findFirst<PauseMenu>(); }
    // Level start to the green light: the panel opens after 1 s, OK closes it, then the countdown.
    void startRace(int level) {
        loadLevel(level);
        ASSERT_TRUE(stepUntil([&] { return shown("RaceInfoPanel"); }, 2.0f));
        click("Info_ok");
        ASSERT_TRUE(stepUntil([&] { return timer().racing(); }, 4.0f));
    }
    // Everything of the car the physics and the finish chain carry from frame to frame.
    struct Snapshot {
        Vector3 position, velocity;
        Quaternion rotation;
        float elapsed;
        double gameTime;
        size_t calls, routines;
        bool operator==(const Snapshot& o) const {
            return std::memcmp(&position, &o.position, sizeof position) == 0 &&
                   std::memcmp(&velocity, &o.velocity, sizeof velocity) == 0 &&
                   std::memcmp(&rotation, &o.rotation, sizeof rotation) == 0 && elapsed == o.elapsed &&
                   gameTime == o.gameTime && calls == o.calls && routines == o.routines;
        }
    };
    Snapshot snapshot() {
        GameObject& car = *camera().target;
        const RigidBody* body = car.getComponent<RigidBody>();
        return {car.transform().position(), body->velocity(),          car.transform().rotation(), timer().elapsed(),
                world->time().time(),       world->pendingCallCount(), world->routineCount()};
    }
    // Level 1 started, the clock run for `seconds` (against `target` as the level's target when one is given),
    // then the car at the line: both components of the finish object hear it.
    FinishRecorder* finishAfter(float seconds, float target = 0.0f) {
        startRace(kFirstLevel);
        if (target > 0.0f) timer().targetSeconds = target;
        const float start = timer().elapsed();
        stepUntil([&] { return timer().elapsed() - start >= seconds; }, seconds + 1.0f);
        object("Finish").getComponent<finishScript>()->touchedBy("Vehicle");
        FinishRecorder& rec = *object("Finish").getComponent<FinishRecorder>();
        rec.touchedBy("Vehicle");
        return &rec;
    }
};

}  // namespace kb
