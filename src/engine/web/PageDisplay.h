#pragma once
// Fullscreen in a page: the page's own document goes fullscreen (not SDL's canvas mode, which holds the canvas at
// the size it had and misses rotations), requested at once while the tap that asked for it still counts as the
// player's gesture; the page's kbSetFullscreen keeps a refused request for the next tap (web/page/lifecycle.js).
// The page's size is the browser's: a window size asked for changes nothing.
#include "platform/Display.h"

namespace kb::engine::web {

class PageDisplay final : public DisplayService {
public:
    bool fullscreen() const override;
    void setFullscreen(bool on) override;
    Vector2 windowSize() const override;
    void setWindowSize(int, int) override {}
};

}  // namespace kb::engine::web
