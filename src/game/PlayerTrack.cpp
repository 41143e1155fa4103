#include "game/PlayerTrack.h"

#include <cmath>
#include <cstdio>

#include "game/LevelTimer.h"
#include "game/RaceRecords.h"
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
    // The briefing a level gives (the stars' times and the coin rule) for this target, after the road's length.
    char length[32];
    std::snprintf(length, sizeof length, "%.0f m. ", static_cast<double>(metres));
    const std::string goal = length + RaceRecords::medalsText(target);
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
