/*
 * Runs the level's clock as a phase machine. Each frame onFrame looks at the panel, then the
 * countdown, then the race, so a single frame can pass through several phases. Both frame hooks
 * feed watchInfo, which starts the countdown once the panel has been seen open and then closed.
 * The label is written by show, which remembers the last centisecond drawn.
 */
#include "game/LevelTimer.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/RaceRecords.h"
#include "platform/LevelStart.h"
#include "platform/World.h"

LevelTimer* LevelTimer::of(kb::World& world) { return world.findFirst<LevelTimer>(); }

void LevelTimer::stop() {
    if (phase_ == Phase::Stopped) return;
    phase_ = Phase::Stopped;
    if (kb::Text* c = countdownText.get()) c->gameObject().setActive(false);
    show();
}

void LevelTimer::setTarget(float seconds) {
    targetSeconds = seconds;
    // show() skips a centisecond it has already drawn, so this reset forces the new target into
    // the label even while the clock stands still.
    shown_ = -1;
    show();
}

void LevelTimer::onFirstFrame() {
    if (!raceInfo || kb::LevelStart::skipsIntro(world())) {
        phase_ = Phase::Countdown;
        countdown_ = countdownSeconds;
    }
    if (kb::Text* c = countdownText.get()) c->gameObject().setActive(false);
    show();
}

void LevelTimer::onFrame() {
    const float dt = world().time().deltaTime();
    watchInfo();
    if (phase_ == Phase::Countdown) count(dt);
    // The frame that ends the countdown passes this test, so its whole dt already counts as race
    // time.
    if (phase_ != Phase::Racing) return;
    if (kb::GameObject* r = running.get(); r && !r->activeInHierarchy()) {
        stop();
        return;
    }
    elapsed_ += dt;
    show();
}

// The panel opens by a delayed call (after the per-frame hooks), and may be closed before the next frame: it is
// looked at after the delayed calls too.
void LevelTimer::watchInfo() {
    if (phase_ != Phase::Waiting) return;
    const bool open = raceInfo && raceInfo->activeInHierarchy();
    if (open) infoSeen_ = true;
    // A panel that has not opened yet also reads as closed; infoSeen_ keeps that from starting the
    // countdown.
    if (infoSeen_ && !open) {
        phase_ = Phase::Countdown;
        countdown_ = countdownSeconds;
    }
}

// The countdown's last second shows "GO!" for a moment while the clock already runs.
void LevelTimer::count(float dt) {
    countdown_ -= dt;
    kb::Text* c = countdownText.get();
    if (countdown_ > 0.0f) {
        if (c) {
            c->gameObject().setActive(true);
            // Rounded up, so 2.3 seconds left reads 3 and the 1 stays until zero.
            c->text = std::to_string(static_cast<int>(std::ceil(countdown_)));
        }
        return;
    }
    phase_ = Phase::Racing;
    if (c) {
        c->text = "GO!";
        // With countdownSeconds at 0 the race starts on the first counted frame and GO! stays
        // hidden, so no delayed hide is needed.
        c->gameObject().setActive(countdownSeconds > 0.0f);
        if (c->gameObject().activeSelf()) invoke("HideCountdown", 0.8f);
    }
}

void LevelTimer::show() {
    const int cs = RaceRecords::toCentiseconds(elapsed_);
    if (cs == shown_) return;
    shown_ = cs;
    kb::Text* t = label.get();
    if (!t) return;
    // Whole seconds for the text only: 89.6 gives 90, shown as 1:30. The colour compares the
    // unrounded target.
    const int target = static_cast<int>(std::lround(targetSeconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, " / %d:%02d", target / 60, target % 60);
    t->text = RaceRecords::format(cs) + buf;
    t->color = elapsed_ > targetSeconds ? kb::Color(1, 0.3f, 0.25f, 1) : kb::Color(0.98f, 0.72f, 0.12f, 1);
}

void LevelTimer::describe(kb::TypeBuilder<LevelTimer>& t) {
    t.field("label", &LevelTimer::label)
        .field("targetSeconds", &LevelTimer::targetSeconds)
        .field("running", &LevelTimer::running)
        .field("raceInfo", &LevelTimer::raceInfo)
        .field("countdownText", &LevelTimer::countdownText)
        .field("countdownSeconds", &LevelTimer::countdownSeconds)
        .method("HideCountdown", &LevelTimer::hideCountdown);
}
