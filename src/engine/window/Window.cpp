#include "engine/window/Window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cfloat>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "engine/ads/AdOverlay.h"
#include "engine/audio/SdlAudio.h"
#include "engine/core/TargetPlatform.h"
#include "engine/render/GlDialect.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/InterfaceLayer.h"
#include "engine/ui/LayoutDump.h"
#include "engine/ui/SolidRuns.h"
#include "engine/window/FrameReport.h"
#include "engine/window/ScriptedWindowEvents.h"
#include "engine/window/SdlInput.h"
#include "platform/Display.h"
#include "platform/Log.h"
#include "platform/render/GraphicsSettings.h"

namespace kb::engine {
namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void printNoDisplay(const std::string& why) {
    std::cerr << "kerbstone: no display to open a window on (" << why
              << "); run `kerbstone --headless --scene N --frames M` instead\n";
}

// Everything the window owns, released in the right order (GL objects while the context is current).
struct WindowSession {
    World& world;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::shared_ptr<render::GlRenderer> renderer;
    std::unique_ptr<InterfaceLayer> ui;
    // These and the null pointers above record how far startup got, so the destructor skips what
    // was not set up.
    bool imguiSdl = false, imguiGl = false, audio = false;
    Uint32 subsystems = 0;

    explicit WindowSession(World& w) : world(w) {}
    ~WindowSession() {
        // The display service keeps a bare pointer to the window, so it leaves the world before
        // the window is destroyed.
        world.setService<DisplayService>(nullptr);
        if (audio) uninstallSdlAudio(world);
        if (ui) {
            // The ImGui backends work on ImGui's current context, so the interface's own is
            // selected first, and it is destroyed after both have shut down.
            ui->makeCurrent();
            if (imguiGl) ImGui_ImplOpenGL3_Shutdown();  // while the GL context is current
            if (imguiSdl) ImGui_ImplSDL2_Shutdown();
            ui.reset();
        }
        if (renderer) {
            // The world shares ownership of the renderer through its service. Replacing that first
            // lets the reset below free the GL objects while the context still exists.
            render::installNullRenderer(world);  // the world keeps its requests and can go on headless
            renderer.reset();
        }
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (subsystems) SDL_QuitSubSystem(subsystems);
    }
};

// Fullscreen from the game's settings; the size change reaches the loop as a window event.
class SdlDisplay final : public DisplayService {
public:
    explicit SdlDisplay(SDL_Window* window) : window_(window) {}
    bool fullscreen() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
    void setFullscreen(bool on) override { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }
    Vector2 windowSize() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    void setWindowSize(int width, int height) override {
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

private:
    // Not owned; the session destroys it.
    SDL_Window* window_;
};

// The context the renderer's shaders are written for: OpenGL 3.3 core, or OpenGL ES 3.0 (WebGL 2 in a browser).
void requestGlContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, render::kGlEs ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        render::kGlEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
}

std::string fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

// SDL falls back to its offscreen driver when there is no display; a player would get a window nobody can see
// or close. That driver (or the dummy one) is used only when SDL_VIDEODRIVER asks for it.
static bool displayReachable(std::string* why) {
    if constexpr (kBrowser) return true;  // the page's canvas
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (requested && *requested) return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x && *x) || (wayland && *wayland)) return true;
    if (why) *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
}

std::function<bool(Vector2)> adPressFilter(World& world) {
    return [&world](Vector2 p) {
        auto* ads = world.service<AdOverlay>();
        return ads && ads->pointerPressed(p);
    };
}

bool canOpenWindow(std::string* why) {
    if (!displayReachable(why)) return false;
    // With video already running there is nothing to try, and its state is left alone.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    // SDL counts initialisations per subsystem; this gives back the one made for the test, leaving
    // SDL as it was found.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

namespace {
// When each step of a frame ended.
struct FrameMarks {
    Clock::time_point start, events, stepped, drawn, presented;
};
}  // namespace

// One window's frame loop, kept between frames: the desktop loop calls frame() and pace() in turn, the browser's
// animation frame calls frame() alone.
struct WindowLoop::State {
    World& world;
    const WindowOptions o;
    WindowSession s;
    std::unique_ptr<SdlInput> input;
    std::unique_ptr<ScriptedWindowEvents> scripted;
    float pointsToPixels = 1.0f;
    bool vsyncOn = false, vsyncWanted = false;
    FrameReport report{{"events", "update", "render", "overlay", "present"}};
    std::deque<double> recent;  // frame times for the overlay
    std::string overlayText;
    bool showOverlay = false;
    bool running = true, paused = false;
    int exitCode = 0;
    long long frames = 0;
    Clock::time_point last = Clock::now(), deadline = last;
    std::optional<Clock::time_point> lastFrameEnd;  // for the wait between frames (pace(), the browser's)
    double lastSwapWait = 0;                        // seconds in the last swap, when vsync was on
    Clock::time_point overlayUpdated{};             // the overlay's first text comes with the first frame
    Clock::time_point sceneShownAt = Clock::now();  // when the scene on screen came (the report's worst frame)
    float lastLevelTime = 0.0f;
    int lastSceneIndex = -2;
    double partEvents = 0, partUpdate = 0, partRender = 0, partOverlay = 0, partPresent = 0;

    State(World& w, const WindowOptions& options) : world(w), o(options), s(w) {}
    int open();
    // The frame's steps (WindowLoop::frame).
    void handleEvents();
    float stepWorld(Clock::time_point now);
    bool draw(float dt);
    void present();
    void account(const FrameMarks& marks);
    bool sceneSettled(Clock::time_point now);
    void updateSizes();
    void followVsync();
    void process(const SDL_Event& e);
    void drawOverlays(float dt, const std::string& frameText);
    void updateOverlayText(Clock::time_point now);
    bool writeLastFrameFiles();
};

int WindowLoop::State::open() {
    std::string why;
    if (!displayReachable(&why)) {
        printNoDisplay(why);
        return 2;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        printNoDisplay(SDL_GetError());
        return 2;
    }
    s.subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        s.subsystems |= SDL_INIT_GAMECONTROLLER;
    else
        log::warning(std::string("game controllers are not available: ") + SDL_GetError());

    requestGlContext();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!s.window) {
        std::cerr << "kerbstone: cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        std::cerr << "kerbstone: cannot create an " << render::kGlContextName << " context: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    vsyncWanted = o.vsync;
    vsyncOn = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) SDL_GL_SetSwapInterval(0);

    try {
        s.renderer = std::make_shared<render::GlRenderer>();
    } catch (const std::exception& e) {
        std::cerr << "kerbstone: cannot start the renderer: " << e.what() << "\n";
        return 1;
    }
    s.renderer->setShadowMapSize(o.shadowMapSize);
    s.renderer->setSynchronous(o.report);
    if (RenderService* old = world.service<RenderService>()) s.renderer->takeRequestsFrom(*old);
    world.setService<RenderService>(s.renderer);
    world.setService<DisplayService>(std::make_shared<SdlDisplay>(s.window));

    // The interface over the scene: Dear ImGui draw lists through its SDL and OpenGL backends.
    s.ui = std::make_unique<InterfaceLayer>();
    s.imguiSdl = ImGui_ImplSDL2_InitForOpenGL(s.window, s.context);
    s.imguiGl = ImGui_ImplOpenGL3_Init(render::kGlslVersionLine);
    if (!s.imguiGl) {
        std::cerr << "kerbstone: cannot start the interface renderer\n";
        return 1;
    }
    s.ui->sprites = [&w = world, r = s.renderer.get()](const std::string& path) {
        const auto t = r->spriteTexture(w, path);
        return SpriteTexture{t.id, t.width, t.height};
    };
    s.audio = true;
    installSdlAudio(world);

    input = std::make_unique<SdlInput>(world.input());
    input->openControllers();
    input->pressTaken = [ads = adPressFilter(world), over = o.pressTaken](Vector2 p) {
        return ads(p) || (over && over(p));
    };
    if (o.script) scripted = std::make_unique<ScriptedWindowEvents>(s.window);
    if (o.keyboardAssumed) world.input().noteKeyboard();
    updateSizes();
    showOverlay = o.showFrameTimes;
    running = o.frames != 0;
    last = deadline = Clock::now();
    return 0;
}

void WindowLoop::State::updateSizes() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(s.window, &ww, &wh);
    SDL_GL_GetDrawableSize(s.window, &dw, &dh);
    input->setSizes(ww, wh, dw, dh);
    s.renderer->setDrawableSize(dw, dh);
    pointsToPixels = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    if (scripted) scripted->setSizes(1.0f / pointsToPixels, dh);
}

// The settings' vsync, applied live (runs that measure or take screenshots keep theirs).
void WindowLoop::State::followVsync() {
    const GraphicsSettings* g = o.vsyncFromSettings ? world.service<GraphicsSettings>() : nullptr;
    if (!g || g->vsync() == vsyncWanted) return;
    vsyncWanted = g->vsync();
    vsyncOn = vsyncWanted && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsyncWanted) SDL_GL_SetSwapInterval(0);
}

void WindowLoop::State::process(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: running = false; break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (o.pauseOnFocusLoss) {
                        paused = true;
                        input->releaseAll();
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: paused = false; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: updateSizes(); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) {
                const bool fs = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                SDL_SetWindowFullscreen(s.window, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                updateSizes();
            }
            if (!e.key.repeat && e.key.keysym.sym == SDLK_F3) showOverlay = !showOverlay;
            break;
        default: break;
    }
    s.ui->makeCurrent();
    ImGui_ImplSDL2_ProcessEvent(&e);
    input->handle(e);
}

// Guides, then the interface (canvases, immediate-mode labels and boxes, ads, the F3 text) over the scene.
void WindowLoop::State::drawOverlays(float dt, const std::string& frameText) {
    s.renderer->drawGuides(world);
    s.ui->makeCurrent();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    if (io.MousePos.x > -FLT_MAX) io.MousePos = ImVec2(io.MousePos.x * pointsToPixels, io.MousePos.y * pointsToPixels);
    if (const std::optional<Vector2> p = scripted ? scripted->interfacePointer() : std::nullopt)
        io.MousePos = ImVec2(p->x, p->y);
    s.ui->begin(world.input().screenSize(), dt);
    s.ui->paint(world, frameText);
    s.ui->end();
    if (ImDrawData* d = s.ui->drawData()) {
        const ImFontAtlas& fonts = *io.Fonts;
        moveSolidRuns(*d, {fonts.TexID, fonts.TexUvWhitePixel,
                           reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(s.renderer->whiteTexel()))});
        ImGui_ImplOpenGL3_RenderDrawData(d);
    }
    s.renderer->waitIfSynchronous();
}

// The last frame's screenshot and layout, when asked for; false (and the run ends with 1) when one cannot be
// written.
bool WindowLoop::State::writeLastFrameFiles() {
    try {
        if (!o.screenshot.empty()) {
            render::writePng(o.screenshot, s.renderer->readBackBuffer());
            log::info("Wrote the screenshot " + o.screenshot);
        }
        if (!o.layoutDump.empty()) {
            std::ofstream out(o.layoutDump);
            out << layoutDump(world) << "\n";
            if (!out) throw std::runtime_error("cannot write the layout to " + o.layoutDump);
            log::info("Wrote the layout " + o.layoutDump);
        }
        return true;
    } catch (const std::exception& ex) {
        std::cerr << "kerbstone: " << ex.what() << "\n";
        exitCode = 1;
        running = false;
        return false;
    }
}

void WindowLoop::State::updateOverlayText(Clock::time_point now) {
    if (!showOverlay || seconds(now - overlayUpdated) <= 0.25) return;
    overlayUpdated = now;
    double sum = 0, worst = 0;
    for (double r : recent) {
        sum += r;
        worst = std::max(worst, r);
    }
    const double mean = sum / static_cast<double>(recent.size());
    const RenderStats& st = s.renderer->lastFrame().stats;
    overlayText = "frame " + fixed(mean * 1e3, 2) + " ms (" + fixed(mean > 0 ? 1.0 / mean : 0.0, 0) + " fps), worst " +
                  fixed(worst * 1e3, 2) + " ms\n" + "update " + fixed(partUpdate * 1e3, 2) + "  render " +
                  fixed(partRender * 1e3, 2) + "  overlay " + fixed(partOverlay * 1e3, 2) + "  present " +
                  fixed(partPresent * 1e3, 2) + " ms\n" + "meshes " + std::to_string(st.meshes) + "  triangles " +
                  std::to_string(st.triangles) + "  lines " + std::to_string(st.lines) + "  texts " +
                  std::to_string(st.texts) + "\ndraw calls " +
                  std::to_string(s.renderer->lastDrawCalls() + s.ui->drawCalls()) + " (scene " +
                  std::to_string(s.renderer->lastDrawCalls()) + ", interface " + std::to_string(s.ui->drawCalls()) +
                  ")" + (vsyncOn ? "  vsync" : "");
}

WindowLoop::WindowLoop(World& world, const WindowOptions& options) : state_(std::make_unique<State>(world, options)) {}

WindowLoop::~WindowLoop() = default;

int WindowLoop::open() { return state_->open(); }

// The loop's named steps, in the order of a frame: events, step, draw, present (then pace(), between frames).
bool WindowLoop::frame() {
    State& st = *state_;
    if (!st.running) return false;
    FrameMarks marks;
    marks.start = Clock::now();
    // Auto quality's frame time leaves out what the last frame waited for: the time between frames and the
    // swap's wait for the display.
    st.s.renderer->frameWaited(st.lastFrameEnd ? seconds(marks.start - *st.lastFrameEnd) : 0.0, st.lastSwapWait);
    st.handleEvents();
    if (!st.running) return false;
    if (st.paused) {
        st.last = st.deadline = Clock::now();  // no jump in game time on return
        st.lastFrameEnd.reset();
        return true;
    }
    marks.events = Clock::now();
    const float dt = st.stepWorld(marks.events);
    marks.stepped = Clock::now();
    if (!st.draw(dt)) return false;
    marks.drawn = Clock::now();
    st.present();
    marks.presented = Clock::now();
    st.account(marks);
    st.lastFrameEnd = Clock::now();
    return st.running;
}

void WindowLoop::State::handleEvents() {
    if (o.script && !paused) o.script->feed(world.input(), frames + 1, scripted.get(), ScriptedInput::clockOf(world));
    SDL_Event e;
    // While paused, sleep in the event queue instead of spinning.
    bool got = paused ? SDL_WaitEventTimeout(&e, 250) != 0 : SDL_PollEvent(&e) != 0;
    while (got) {
        process(e);
        got = SDL_PollEvent(&e) != 0;
    }
}

float WindowLoop::State::stepWorld(Clock::time_point now) {
    double dt = o.fixedFrameTime > 0 ? o.fixedFrameTime : seconds(now - last);
    if (dt > 0.25) dt = 0.25;  // a stall (debugger, window drag) does not fast-forward the game
    last = now;
    if (o.beforeFrame) o.beforeFrame(world.input(), frames + 1);
    world.step(static_cast<float>(dt));
    return static_cast<float>(dt);
}

// The overlays over the scene, the screenshot and layout of the last frame; false when one cannot be written.
bool WindowLoop::State::draw(float dt) {
    drawOverlays(dt, showOverlay ? overlayText : std::string());
    ++frames;
    if (o.frames >= 0 && frames == o.frames && !writeLastFrameFiles()) return false;
    followVsync();
    s.renderer->frameDrawn();
    return true;
}

void WindowLoop::State::present() {
    const Clock::time_point before = Clock::now();
    SDL_GL_SwapWindow(s.window);
    lastSwapWait = vsyncOn ? seconds(Clock::now() - before) : 0.0;
}

// Whether the scene on screen has been there a second of wall-clock time (game time may stand still in it): a
// new scene starts its level clock again, or comes under another build index.
bool WindowLoop::State::sceneSettled(Clock::time_point now) {
    const float levelTime = world.time().timeSinceLevelLoad();
    const int index = world.activeSceneBuildIndex();
    if (levelTime < lastLevelTime || index != lastSceneIndex) sceneShownAt = now;
    lastLevelTime = levelTime;
    lastSceneIndex = index;
    return seconds(now - sceneShownAt) > 1.0;
}

// The frame's parts for the report and the overlay, and the end of a bounded run.
void WindowLoop::State::account(const FrameMarks& m) {
    partEvents = seconds(m.events - m.start);
    partRender = s.renderer->lastSceneSeconds();
    partUpdate = std::max(0.0, seconds(m.stepped - m.events) - partRender);
    partOverlay = seconds(m.drawn - m.stepped);
    partPresent = seconds(m.presented - m.drawn);
    const double total = seconds(m.presented - m.start);
    // The first frame builds shaders and uploads every mesh: not a typical frame.
    if (o.report && frames > 1)
        report.add(total, {partEvents, partUpdate, partRender, partOverlay, partPresent}, sceneSettled(m.start));
    recent.push_back(total);
    if (recent.size() > 60) recent.pop_front();
    updateOverlayText(m.presented);
    if (o.frames >= 0 && frames >= o.frames) running = false;
}

void WindowLoop::pace() {
    // Without vsync the loop keeps to the target frame rate (when there is one).
    State& st = *state_;
    const int fps = st.world.time().targetFrameRate();
    if (st.running && !st.paused && !st.vsyncOn && fps > 0) {
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        st.deadline += period;
        const Clock::time_point now = Clock::now();
        if (st.deadline < now - period) st.deadline = now;  // fell behind: start over instead of racing
        std::this_thread::sleep_until(st.deadline);
    } else {
        st.deadline = Clock::now();
    }
}

long long WindowLoop::frames() const { return state_->frames; }

int WindowLoop::finish() {
    State& st = *state_;
    if (st.o.report && st.exitCode == 0) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(st.s.window, &dw, &dh);
        std::cout << st.report.text("Frame times at " + std::to_string(dw) + "x" + std::to_string(dh) + ", " +
                                    st.s.renderer->contextDescription() + (st.vsyncOn ? ", vsync" : ", no vsync"));
        if (const std::string a = st.s.renderer->autoQualitySummary(); !a.empty()) std::cout << "  " << a << "\n";
        std::cout << std::flush;
    }
    return st.exitCode;
}

int runWindowed(World& world, const WindowOptions& o) {
    WindowLoop loop(world, o);
    if (const int failed = loop.open()) return failed;
    while (loop.frame()) loop.pace();
    return loop.finish();
}

}  // namespace kb::engine
