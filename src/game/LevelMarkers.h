#pragma once
// The marker of each level scene: writes its value to "Level" when the scene starts. The values skip 6 and 7.
#include "platform/Component.h"

class LevelMarker : public kb::Component {
public:
    virtual int markerValue() const = 0;
    void onFirstFrame() override;
};

#define KB_LEVEL_MARKER(name, value)                       \
    class name final : public LevelMarker {                \
    public:                                                \
        static constexpr int Value = value;                \
        int markerValue() const override { return Value; } \
    };

KB_LEVEL_MARKER(level_1, 0)
KB_LEVEL_MARKER(level_2, 1)
KB_LEVEL_MARKER(level_3, 2)
KB_LEVEL_MARKER(level_4, 3)
KB_LEVEL_MARKER(level_5, 4)
KB_LEVEL_MARKER(level_6, 5)
KB_LEVEL_MARKER(level_7, 8)
KB_LEVEL_MARKER(level_8, 9)
KB_LEVEL_MARKER(level_9, 10)
KB_LEVEL_MARKER(level_10, 11)
KB_LEVEL_MARKER(level_11, 12)
KB_LEVEL_MARKER(level_12, 13)
#undef KB_LEVEL_MARKER
