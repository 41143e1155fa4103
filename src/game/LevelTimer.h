#pragma once
// The level's clock. It waits while the race-information panel has not yet been closed (shown one second after
// the start, closed by its OK button), then counts `countdownSeconds` down on `countdownText` ("3", "2", "1",
// "GO!") and starts: from then on it shows the time since the start against the target ("0:42.17 / 1:30"), red
// once over it. It stops when `running` (the driving interface) is hidden, at the finish, or when stop() is
// called. A scene without a panel, or a start that skips it (a test drive, LevelStart), starts the countdown at
// once.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Text.h"

class LevelTimer : public kb::Component {
public:
    kb::Handle<kb::Text> label;
    float targetSeconds = 60.0f;
    kb::Handle<kb::GameObject> running;
    kb::Handle<kb::GameObject> raceInfo;
    kb::Handle<kb::Text> countdownText;
    float countdownSeconds = 0.0f;

    enum class Phase { Waiting, Countdown, Racing, Stopped };
    Phase phase() const { return phase_; }
    // Whether the player may drive: the countdown is over and the clock has not stopped.
    bool racing() const { return phase_ == Phase::Racing; }
    // Seconds since the start (the end of the countdown).
    float elapsed() const { return elapsed_; }
    void stop();
    // A target set once the level knows it (a player's track, from its road's length).
    void setTarget(float seconds);
    void hideCountdown() {
        if (kb::Text* c = countdownText.get()) c->gameObject().setActive(false);
    }

    // The timer of the running scene, or none.
    static LevelTimer* of(kb::World& world);
    // Whether the player may drive: not before the start (after the stop the finish holds the car itself).
    bool mayDrive() const { return phase_ != Phase::Waiting && phase_ != Phase::Countdown; }

    void onFirstFrame() override;
    void onFrame() override;
    void onLateFrame() override { watchInfo(); }
    static void describe(kb::TypeBuilder<LevelTimer>& t);

private:
    void watchInfo();
    void count(float dt);
    void show();
    Phase phase_ = Phase::Waiting;
    bool infoSeen_ = false;
    float countdown_ = 0.0f;
    float elapsed_ = 0.0f;
    int shown_ = -1;
};
