#pragma once
// On the base every player's track plays on: names the level after the track and sets its target from the road's
// length, as the shipped levels' targets go with theirs, and gives the briefing the road's length and the times
// of the stars for that target (a level's briefing, RaceRecords::medalsText). The track's name is its file's (the
// running scene's); the length is that of every road of the scene, measured once the roads have laid out their nodes.
#include <string>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Text.h"

class LevelTimer;

class PlayerTrack : public kb::Component {
public:
    kb::Handle<LevelTimer> timer;
    kb::Handle<kb::Text> levelName, infoTitle, infoName, infoGoal;

    // The target of a road of this length: about 15 m/s (the shipped levels ask 14 to 18) and 5 s for the start,
    // up to whole 5 s.
    static float targetSecondsFor(float metres);

    float lengthMetres() const { return length_; }
    void onFrame() override;
    static void describe(kb::TypeBuilder<PlayerTrack>& t);

private:
    void fill(const std::string& name, float metres);
    float length_ = 0.0f;
};
