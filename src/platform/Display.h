#pragma once
// The display mode of the window that shows the world: a service of the world while a window is open (none in
// headless runs, where asking for fullscreen has nothing to act on).
#include "platform/Math.h"

namespace kb {

class DisplayService {
public:
    virtual ~DisplayService() = default;
    virtual bool fullscreen() const = 0;
    virtual void setFullscreen(bool on) = 0;
    // The window's size in screen points when it is not fullscreen.
    virtual Vector2 windowSize() const = 0;
    virtual void setWindowSize(int width, int height) = 0;
};

}  // namespace kb
