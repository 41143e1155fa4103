#pragma once
// The windowed game: an SDL2 window with an OpenGL 3.3 core context, the GL renderer in place of the null one,
// SDL input fed into kb::Input, and the frame loop.
//
// Keys of the window itself: F11 toggles fullscreen, F3 the frame-time overlay (both still reach the game).
// The loop pauses while the window has lost the focus (when pauseOnFocusLoss), honours Time's target frame rate
// when vsync is off (or not available), and ends when the window is closed or after `frames` frames.
#include <functional>
#include <memory>
#include <string>

#include "platform/World.h"

namespace kb::engine {

class ScriptedInput;

struct WindowOptions {
    std::string title = "Kerbstone";
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool vsyncFromSettings = false;  // follow the world's GraphicsSettings vsync as it changes
    long long frames = -1;           // stop after this many frames; -1: until the window is closed
    std::string screenshot;          // write the last frame to this PNG file
    std::string layoutDump;          // write the last frame's layout to this JSON file (engine/ui/LayoutDump.h)
    float fixedFrameTime = 0.0f;     // > 0: every frame advances the world by this much (repeatable runs)
    bool report = false;             // print frame time statistics at the end (waits for the GPU per pass)
    bool pauseOnFocusLoss = true;
    bool keyboardAssumed = true;  // a desktop has a keyboard; a phone's page waits for the first key
    bool showFrameTimes = false;  // the F3 overlay from the start
    int shadowMapSize = 1024;     // 0: no shadows
    // Called before each frame's step with the frame's number (1 = the first): scripted input (--input).
    std::function<void(Input&, long long frame)> beforeFrame;
    // Scripted input fed as the window's own events (keys, buttons, the pointer), so that the interface over the
    // scene sees it too; not owned, outlives the loop.
    const ScriptedInput* script = nullptr;
    // An interface drawn over the scene that owns the pointer where it is (the editor's panel): a left press
    // there, and its release, never reach the world's input.
    std::function<bool(Vector2)> pressTaken;
};

// A window and its frame loop, one frame at a time: open() once (0, or the code runWindowed returns), then
// frame() until it returns false, with pace() between frames where the caller waits for the next one itself;
// finish() prints the report and returns the exit code. The browser's animation frame drives frame() alone.
class WindowLoop {
public:
    WindowLoop(World& world, const WindowOptions& options);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    int open();
    bool frame();
    void pace();
    int finish();
    long long frames() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Runs the world in a window until it is closed (or the frame count is reached). Returns 0, 2 when no window
// can be opened (one line on stderr says so and suggests --headless), 1 on other failures (named on stderr).
// The world keeps running with a null renderer afterwards.
int runWindowed(World& world, const WindowOptions& options);

// The overlays' claim on presses that the window's input asks about: true when the world's ad overlay has an
// ad on screen where the press lands (a full-screen ad takes every press and closes at its
// close button); such presses never reach the game.
std::function<bool(Vector2)> adPressFilter(World& world);

// Whether a window can be shown here: DISPLAY or WAYLAND_DISPLAY is set (or SDL_VIDEODRIVER names a driver,
// e.g. "offscreen" for rendering with no display at all) and SDL's video starts. `why` gets the reason.
bool canOpenWindow(std::string* why = nullptr);

}  // namespace kb::engine
