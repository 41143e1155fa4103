/*
 * Ends a run when the vehicle reaches the finish and turns its time into stars, coins and panel
 * texts. Both contact callbacks pass the other body's tag to touchedBy, which stops the
 * LevelTimer, records the time through RaceRecords and then calls fillPanel and setReward.
 * fillPanel reads newRecord_ and stars_, so both have to be set before it runs. The scene
 * references are handles tested before use, so a level may leave panel parts out; without a timer
 * nothing is recorded.
 */
#include "game/FinishRecorder.h"

#include "game/CollectingEffectController.h"
#include "game/LevelContact.h"
#include "game/LevelTimer.h"
#include "game/RaceRecords.h"
#include "game/RewardedCoins.h"
#include "game/RunRecorder.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"

namespace {
const kb::Color kStarEarned{1, 1, 1, 1};
const kb::Color kStarMissed{0.2f, 0.2f, 0.25f, 0.6f};
}  // namespace

void FinishRecorder::onContact(const kb::Contact& contact) { touchedBy(LevelContact::tagOf(contact)); }
void FinishRecorder::onTriggerEntered(const kb::TriggerContact& contact) { touchedBy(LevelContact::tagOf(contact)); }

void FinishRecorder::onFirstFrame() {
    if (kb::Text* x = briefingText.get(); x && timer) x->text = RaceRecords::medalsText(timer->targetSeconds);
}

// The coin panel's burst: 50 coins a flying coin.
void FinishRecorder::setReward(int coins) {
    coins_ = coins;
    // Whole division drops the remainder: 120 coins fly as 2 and fewer than 50 as none, while the
    // reward text still names the full amount.
    if (CollectingEffectController* c = coinEffect.get()) c->_callQuantity = coins / 50;
    if (RewardedCoins* r = doubleOffer.get()) r->coins = coins;
    if (kb::Text* x = rewardText.get()) x->text = coins > 0 ? "+" + std::to_string(coins) : "+0: no new star or best";
}

// Only the first finish of a run counts; a crash hides the finish object, so a crashed run records nothing.
void FinishRecorder::touchedBy(std::string_view otherTag) {
    if (recorded_ || !isActiveAndEnabled() || otherTag != LevelContact::kVehicleTag) return;
    LevelTimer* t = timer.get();
    // A touch outside the race leaves recorded_ false, so a later touch during the race still
    // counts.
    if (!t || !t->racing()) return;
    t->stop();
    recorded_ = true;
    kb::PreferenceStore& store = ProgressKeys::store(world());
    const std::string level = RaceRecords::levelOf(world());
    const std::string carClass = RaceRecords::carClass(store.getInt(ProgressKeys::Current_Car));
    const float seconds = t->elapsed();
    // Read before record() can replace it, because coinsFor below needs the stars held before this
    // run.
    const auto before = RaceRecords::best(store, level, carClass);
    newRecord_ = RaceRecords::record(store, level, carClass, seconds, t->targetSeconds);
    if (RunRecorder* r = runRecorder.get()) r->finished(store, level, carClass, seconds, newRecord_);
    // Stars are judged on the time in whole centiseconds, the unit of the stored best, not on the
    // raw float.
    stars_ = RaceRecords::starsFor(static_cast<float>(RaceRecords::toCentiseconds(seconds)) / 100.0f, t->targetSeconds);
    const auto best = RaceRecords::best(store, level, carClass);
    // If the store holds no best even after recording, this run's own time fills the BEST line.
    fillPanel(seconds, t->targetSeconds, best ? best->centiseconds : RaceRecords::toCentiseconds(seconds));
    setReward(RaceRecords::coinsFor(before ? before->stars : 0, stars_, newRecord_));
}

void FinishRecorder::fillPanel(float seconds, float target, int bestCentiseconds) {
    if (kb::Text* x = timeText.get()) x->text = "TIME " + RaceRecords::formatSeconds(seconds);
    if (kb::Text* x = targetText.get()) x->text = "TARGET " + RaceRecords::formatSeconds(target);
    if (kb::Text* x = bestText.get()) x->text = "BEST " + RaceRecords::format(bestCentiseconds);
    if (kb::GameObject* b = recordBadge.get()) b->setActive(newRecord_);
    if (kb::Text* x = medalText.get()) x->text = RaceRecords::nextMedalText(seconds, target);
    // Stars fill from the left: with stars_ at 2, images 0 and 1 get the earned colour and image 2
    // the missed one.
    for (const auto* row : {&stars, &victoryStars})
        for (size_t i = 0; i < row->size(); ++i)
            if (kb::Image* s = (*row)[i].get()) s->color = static_cast<int>(i) < stars_ ? kStarEarned : kStarMissed;
}

void FinishRecorder::describe(kb::TypeBuilder<FinishRecorder>& t) {
    t.field("timer", &FinishRecorder::timer)
        .field("timeText", &FinishRecorder::timeText)
        .field("targetText", &FinishRecorder::targetText)
        .field("bestText", &FinishRecorder::bestText)
        .field("recordBadge", &FinishRecorder::recordBadge)
        .field("stars", &FinishRecorder::stars)
        .field("victoryStars", &FinishRecorder::victoryStars)
        .field("briefingText", &FinishRecorder::briefingText)
        .field("medalText", &FinishRecorder::medalText)
        .field("rewardText", &FinishRecorder::rewardText)
        .field("coinEffect", &FinishRecorder::coinEffect)
        .field("doubleOffer", &FinishRecorder::doubleOffer)
        .field("runRecorder", &FinishRecorder::runRecorder);
}
