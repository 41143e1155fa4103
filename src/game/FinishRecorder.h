#pragma once
// Beside the finish sequence on the finish object: the car touching the finish stops the level's clock, keeps the
// time when it beats the best of this level and car class (RaceRecords), and fills the finish panel: the time,
// the level's target, the best time, the new-record badge and the stars of this run, in the panel's row and in the
// victory sequence's row alike.
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class LevelTimer;

class FinishRecorder : public kb::Component {
public:
    kb::Handle<LevelTimer> timer;
    kb::Handle<kb::Text> timeText, targetText, bestText;
    kb::Handle<kb::GameObject> recordBadge;
    std::vector<kb::Handle<kb::Image>> stars;
    std::vector<kb::Handle<kb::Image>> victoryStars;

    bool recorded() const { return recorded_; }
    int starsEarned() const { return stars_; }
    bool newRecord() const { return newRecord_; }

    void touchedBy(std::string_view otherTag);
    void onContact(const kb::Contact& contact) override;
    void onTriggerEntered(const kb::TriggerContact& contact) override;
    static void describe(kb::TypeBuilder<FinishRecorder>& t);

private:
    void fillPanel(float seconds, float target, int bestCentiseconds);
    bool recorded_ = false;
    bool newRecord_ = false;
    int stars_ = 0;
};
