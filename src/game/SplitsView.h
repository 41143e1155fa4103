#pragma once
// The splits against the best run, on the driving interface and the finish panel. While driving, `liveText`
// shows how far ahead (green, "-0.42") or behind (red, "+0.42") of the best run the car is where it is now (the
// best run's time at its nearest point, against the clock); each split passed shows on `splitText` for a few
// seconds with its time and its difference from the best run's split. At the finish, `finishCells` (one per
// split, then the finish) show each time with its difference. Without a best run the times show alone.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "platform/math/Color.h"
#include "platform/ui/Text.h"

class LevelTimer;
class RunRecorder;
class VehicleCamera;

class SplitsView : public kb::Component {
public:
    kb::Handle<RunRecorder> recorder;
    kb::Handle<LevelTimer> timer;
    kb::Handle<VehicleCamera> camera;
    kb::Handle<kb::Text> liveText, splitText;
    // What shows and hides with each text (its backing); the text itself when unset.
    kb::Handle<kb::GameObject> livePanel, splitPanel;
    std::vector<kb::Handle<kb::Text>> finishCells;

    static constexpr float kSplitSeconds = 3.0f;
    // "-0.42" ahead, "+1.05" behind, "+0.00" level; from hundredths.
    static std::string deltaText(int centiseconds);
    static kb::Color deltaColor(int centiseconds);
    // "SPLIT 2  0:14.50  -0.42" (the difference only with a best split), or the name on a line of its own.
    static std::string cellText(const std::string& name, int centiseconds, int bestCentiseconds,
                                bool nameAbove = false);

    void onFirstFrame() override;
    void onLateFrame() override;
    static void describe(kb::TypeBuilder<SplitsView>& t);

private:
    void showLive();
    void showSplit(int index);
    void showFinish();
    int shownSplit_ = -1;
    float splitShownAt_ = 0.0f;
    int cursor_ = 0;
    bool finishShown_ = false;
};
