#pragma once
// Beside the finish sequence on the finish object: the car touching the finish stops the level's clock, keeps the
// time when it beats the best of this level and car class (RaceRecords), and fills the finish panel: the time,
// the level's target, the best time, the new-record badge and the stars of this run, in the panel's row and in the
// victory sequence's row alike, with the stars reached and how far the next one was. The coins of the finish
// follow from it (RaceRecords::coinsFor): the coin panel's burst carries them and its reward text says so. At
// the level's start it writes the times of the stars and the coin rule into the briefing. A new record's run
// (path and splits) replaces the best run beside it (RunRecorder).
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class CollectingEffectController;
class LevelTimer;
class RewardedCoins;
class RunRecorder;

class FinishRecorder : public kb::Component {
public:
    kb::Handle<LevelTimer> timer;
    kb::Handle<kb::Text> timeText, targetText, bestText;
    kb::Handle<kb::GameObject> recordBadge;
    std::vector<kb::Handle<kb::Image>> stars;
    std::vector<kb::Handle<kb::Image>> victoryStars;
    kb::Handle<kb::Text> briefingText, medalText, rewardText;
    kb::Handle<CollectingEffectController> coinEffect;
    kb::Handle<RewardedCoins> doubleOffer;  // "x2 coins": as many again
    kb::Handle<RunRecorder> runRecorder;    // keeps a record's path and splits (the ghost)

    bool recorded() const { return recorded_; }
    int starsEarned() const { return stars_; }
    bool newRecord() const { return newRecord_; }
    int coinsEarned() const { return coins_; }

    void touchedBy(std::string_view otherTag);
    void onFirstFrame() override;
    void onContact(const kb::Contact& contact) override;
    void onTriggerEntered(const kb::TriggerContact& contact) override;
    static void describe(kb::TypeBuilder<FinishRecorder>& t);

private:
    void fillPanel(float seconds, float target, int bestCentiseconds);
    void setReward(int coins);
    bool recorded_ = false;
    bool newRecord_ = false;
    int stars_ = 0;
    int coins_ = 0;
};
