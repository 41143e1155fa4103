/*
 * Shows how the car stands against the best run: a running difference, a passing note at each
 * split and a table at the finish. onLateFrame drives it all from the timer's phase and the
 * recorder's state. Differences are this run minus the best in hundredths, so negative means
 * faster. The helper methods use recorder and timer unchecked, relying on onLateFrame having
 * tested both.
 */
#include "game/SplitsView.h"

#include <cstdlib>

#include "game/GhostRun.h"
#include "game/LevelTimer.h"
#include "game/RaceRecords.h"
#include "game/RunRecorder.h"
#include "platform/World.h"
#include "vehicle/VehicleCamera.h"

namespace {
const kb::Color kAhead{0.3f, 0.92f, 0.4f, 1};
const kb::Color kBehind{1, 0.35f, 0.3f, 1};
const kb::Color kLevel{0.92f, 0.93f, 0.96f, 1};

// The text's backing when it has one, else the text.
void setShown(kb::Text* t, const kb::Handle<kb::GameObject>& panel, bool shown) {
    // Hiding the panel takes its text along. With neither panel nor text there is nothing to
    // switch.
    kb::GameObject* g = panel ? panel.get() : t ? &t->gameObject() : nullptr;
    if (g && g->activeSelf() != shown) g->setActive(shown);
}
}  // namespace

std::string SplitsView::deltaText(int cs) {
    // The sign is written apart from the digits because whole seconds can be zero: -5 must read
    // "-0.05", not "0.05". Zero reads "+0.00".
    const int a = std::abs(cs);
    return (cs < 0 ? "-" : "+") + std::to_string(a / 100) + "." + (a % 100 < 10 ? "0" : "") + std::to_string(a % 100);
}

kb::Color SplitsView::deltaColor(int cs) { return cs < 0 ? kAhead : cs > 0 ? kBehind : kLevel; }

std::string SplitsView::cellText(const std::string& name, int cs, int bestCs, bool nameAbove) {
    const std::string gap = nameAbove ? "\n" : "  ";
    // A split the car missed shows dashes, without a difference.
    if (cs == GhostRun::kNoSplit) return name + gap + "--";
    std::string text = name + gap + RaceRecords::format(cs);
    if (bestCs != GhostRun::kNoSplit) text += "  " + deltaText(cs - bestCs);
    return text;
}

void SplitsView::onFirstFrame() {
    setShown(liveText.get(), livePanel, false);
    setShown(splitText.get(), splitPanel, false);
}

void SplitsView::onLateFrame() {
    RunRecorder* r = recorder.get();
    LevelTimer* t = timer.get();
    if (!r || !t) return;
    if (t->phase() == LevelTimer::Phase::Stopped) {
        // The clock may stop before the recorder has its finish time, so this waits for one. The
        // flag makes the table fill only once.
        if (!finishShown_ && r->run().centiseconds > 0) showFinish();
        return;
    }
    if (!t->racing()) return;
    // Compares with the split already shown, so each newly passed one is announced once.
    if (r->lastSplit() != shownSplit_ && r->lastSplit() >= 0) showSplit(r->lastSplit());
    if (kb::Text* s = splitText.get(); s && shownSplit_ >= 0 && t->elapsed() - splitShownAt_ > kSplitSeconds)
        setShown(s, splitPanel, false);
    showLive();
}

void SplitsView::showLive() {
    kb::Text* live = liveText.get();
    RunRecorder* r = recorder.get();
    kb::GameObject* car = camera ? camera->target.get() : nullptr;
    if (!live || !car || !r->best()) return;
    const GhostRun& best = *r->best();
    const float bestSeconds = best.secondsNear(car->transform().position(), cursor_);
    // past the best run's end there is nothing left to hold the car against
    if (bestSeconds >= best.duration()) {
        setShown(live, livePanel, false);
        return;
    }
    // Both times are cut to hundredths first, like the times shown elsewhere. At 42.5 s, where the
    // best run was at 43.25, this is 4250 - 4325 = -75, shown as "-0.75" in the ahead colour.
    const int delta = RaceRecords::toCentiseconds(timer->elapsed()) - RaceRecords::toCentiseconds(bestSeconds);
    live->text = deltaText(delta);
    live->color = deltaColor(delta);
    setShown(live, livePanel, true);
}

void SplitsView::showSplit(int index) {
    // Noted before the text is looked up, so a scene without the text does not come back here
    // every frame.
    shownSplit_ = index;
    splitShownAt_ = timer->elapsed();
    kb::Text* s = splitText.get();
    if (!s) return;
    const int now = recorder->run().split(index);
    // The best run may lack this split; the text then shows the time alone in the neutral colour.
    const int best = recorder->best() ? recorder->best()->split(index) : GhostRun::kNoSplit;
    s->text = cellText("SPLIT " + std::to_string(index + 1), now, best);
    s->color = best == GhostRun::kNoSplit ? kLevel : deltaColor(now - best);
    setShown(s, splitPanel, true);
}

void SplitsView::showFinish() {
    finishShown_ = true;
    RunRecorder& r = *recorder;
    // Still the best run read at the level's start, even if this finish has just replaced it in
    // the store.
    const GhostRun* best = r.best() ? &*r.best() : nullptr;
    const int splits = r.splitCount();
    // a cell for each split, then the finish; cells beyond those go
    for (std::size_t i = 0; i < finishCells.size(); ++i) {
        kb::Text* cell = finishCells[i].get();
        const int index = static_cast<int>(i);
        if (!cell) continue;
        // With 3 splits, cells 0 to 2 hold them, cell 3 the finish, and later ones are hidden. The
        // finish appears only if the scene has at least one cell more than there are splits.
        if (index > splits) {
            setShown(cell, {}, false);
            continue;
        }
        const bool isFinish = index == splits;
        const int now = isFinish ? r.run().centiseconds : r.run().split(index);
        const int old = best ? (isFinish ? best->centiseconds : best->split(index)) : GhostRun::kNoSplit;
        cell->text = cellText(isFinish ? "FINISH" : "SPLIT " + std::to_string(index + 1), now, old, true);
        // A difference needs both times; a split missing from either run leaves the cell neutral.
        cell->color = old == GhostRun::kNoSplit || now == GhostRun::kNoSplit ? kLevel : deltaColor(now - old);
        setShown(cell, {}, true);
    }
}

void SplitsView::describe(kb::TypeBuilder<SplitsView>& t) {
    t.field("recorder", &SplitsView::recorder)
        .field("timer", &SplitsView::timer)
        .field("camera", &SplitsView::camera)
        .field("liveText", &SplitsView::liveText)
        .field("splitText", &SplitsView::splitText)
        .field("livePanel", &SplitsView::livePanel)
        .field("splitPanel", &SplitsView::splitPanel)
        .field("finishCells", &SplitsView::finishCells);
}
