#include "game/PlayerTrack.h"

#include <cmath>
#include <cstdio>

#include "game/LevelTimer.h"
#include "platform/World.h"
#include "spline/RoadLength.h"

float PlayerTrack::targetSecondsFor(float metres) {
    const float seconds = std::max(metres, 0.0f) / 15.0f + 5.0f;
    return 5.0f * std::ceil(seconds / 5.0f);
}

// The roads lay out in their own first frames: the length is taken on the first frame it can be.
void PlayerTrack::onFrame() {
    if (length_ > 0.0f) return;
    length_ = RoadLength(world());
    if (length_ > 0.0f) fill(world().activeSceneName(), length_);
}

void PlayerTrack::fill(const std::string& name, float metres) {
    const float target = targetSecondsFor(metres);
    if (LevelTimer* t = timer.get()) t->setTarget(target);
    const int whole = static_cast<int>(std::lround(target));
    char goal[160];
    std::snprintf(goal, sizeof goal,
                  "%.0f m. Reach the finish within %d:%02d.\nStriped barriers and barrels end the run.",
                  static_cast<double>(metres), whole / 60, whole % 60);
    if (kb::Text* x = levelName.get()) x->text = "MY TRACK  " + name;
    if (kb::Text* x = infoTitle.get()) x->text = "MY TRACK";
    if (kb::Text* x = infoName.get()) x->text = name;
    if (kb::Text* x = infoGoal.get()) x->text = goal;
}

void PlayerTrack::describe(kb::TypeBuilder<PlayerTrack>& t) {
    t.field("timer", &PlayerTrack::timer)
        .field("levelName", &PlayerTrack::levelName)
        .field("infoTitle", &PlayerTrack::infoTitle)
        .field("infoName", &PlayerTrack::infoName)
        .field("infoGoal", &PlayerTrack::infoGoal);
}
