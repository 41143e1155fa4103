#pragma once
// The display mode of the window that shows the world: a service of the world while a window is open (none in
// headless runs, where asking for fullscreen has nothing to act on).

namespace kb {

class DisplayService {
public:
    virtual ~DisplayService() = default;
    virtual bool fullscreen() const = 0;
    virtual void setFullscreen(bool on) = 0;
};

}  // namespace kb
