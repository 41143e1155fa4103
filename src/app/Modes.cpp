#include "app/Modes.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>

#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/core/ScriptedInput.h"
#include "engine/core/Session.h"
#include "engine/core/TargetPlatform.h"
#include "engine/web/BrowserPage.h"
#include "engine/window/Window.h"
#include "game/Autopilot.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/render/GraphicsSettings.h"

namespace kb::app {

namespace {

// The session both modes play in: assets, progress store, seed and the simulated ad network's settings.
std::unique_ptr<World> openGameSession(const RunOptions& options) {
    engine::SessionOptions session;
    if (!options.assetDir.empty()) session.assetRoot = options.assetDir;
    if (!options.dataDir.empty()) session.dataDir = std::filesystem::path(options.dataDir);
    if (options.seed) random::setSeed(*options.seed);
    std::unique_ptr<World> world = engine::openSession(session);
    if (!options.adSettings.empty())
        engine::SimulatedAdNetwork::install(*world, engine::parseAdSettings(options.adSettings));
    GraphicsSettings& graphics = GraphicsSettings::of(*world);
    if (const auto preset = parsePreset(options.quality))
        graphics.overridePreset(*preset);
    else if (!options.screenshot.empty())
        graphics.overridePreset(QualityPreset::High);  // screenshots repeat exactly; Auto follows the clock
    return world;
}

// The scene a run starts with: a track file when one is given (refused with the validator's reason, naming the
// file and the place), else the scene of the build.
void loadFirstScene(World& world, const RunOptions& options) {
    if (options.track.empty()) return world.loadScene(options.scene);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(options.track, ec))
        throw std::runtime_error(options.track + ": no such track file");
    world.playSceneFile(options.track);
}

// The game in a window: the same session as headless runs, drawn by the GL renderer.
int runInWindow(const RunOptions& options) {
    std::string why;
    if (!engine::canOpenWindow(&why)) {
        std::cerr << "kerbstone: no display to open a window on (" << why
                  << "); run `kerbstone --headless --scene N --frames M` instead\n";
        return 2;
    }
    if ((!options.screenshot.empty() || !options.layoutDump.empty()) && options.frames < 1) {
        std::cerr << "kerbstone: --screenshot and --dump-layout need --frames M (M >= 1): the last of the M frames "
                     "is written\n";
        return 2;
    }
    try {
        std::unique_ptr<World> world = openGameSession(options);
        loadFirstScene(*world, options);
        if (options.autopilot) Autopilot::install(*world).playFinish = true;  // attract mode
        engine::WindowOptions window;
        window.vsync = GraphicsSettings::of(*world).vsync();
        window.vsyncFromSettings = true;
        window.frames = options.frames;
        window.screenshot = options.screenshot;
        window.layoutDump = options.layoutDump;
        window.report = options.report;
        if (!options.screenshot.empty()) {
            // Screenshots repeat exactly: fixed game time per frame, no waiting for the display.
            window.fixedFrameTime = static_cast<float>(options.frameTime);
            window.vsync = window.vsyncFromSettings = false;
        }
        if (options.report) window.vsync = window.vsyncFromSettings = false;  // the frame, not the refresh
        if (!options.inputFile.empty()) {
            // A scripted run: the same events on the same frames as headless, so it repeats too.
            auto script = std::make_shared<engine::ScriptedInput>(engine::ScriptedInput::fromFile(options.inputFile));
            window.beforeFrame = [script, w = world.get()](Input& in, long long frame) {
                script->feed(in, frame, nullptr, engine::ScriptedInput::clockOf(*w));
            };
            window.fixedFrameTime = static_cast<float>(options.frameTime);
            window.pauseOnFocusLoss = false;
        }
        // Bounded runs (tools, screenshots, reports) run to the end whether or not the window has the focus.
        if (options.frames >= 0) window.pauseOnFocusLoss = false;
        if constexpr (engine::kBrowser)
            return engine::web::runInPage(std::move(world), window);  // the page's animation frames go on
        else
            return withProgressSaved(*world, engine::runWindowed(*world, window));
    } catch (const std::exception& e) {
        std::cerr << "kerbstone: " << e.what() << "\n";
        return 1;
    }
}

// One window run per scene of the build, each with its heading and report (300 frames unless told).
int reportEveryScene(const RunOptions& options) {
    RunOptions one = options;
    one.everyScene = false;
    if (one.frames < 0) one.frames = 300;
    const std::vector<std::string> scenes = openGameSession(options)->build();
    int status = 0;
    for (size_t i = 0; i < scenes.size(); ++i) {
        one.scene = static_cast<int>(i);
        std::cout << "Scene " << i << " (" << scenes[i] << ")\n" << std::flush;
        if (const int s = runInWindow(one); s != 0) status = s;
    }
    return status;
}

}  // namespace

int withProgressSaved(World& world, int status) {
    PreferenceStore* store = world.service<PreferenceStore>();
    return store && !store->flushAtClose() ? (status != 0 ? status : 1) : status;
}

int run(const RunOptions& options) {
    if (options.headless) return runHeadless(options);
    if (options.everyScene) return reportEveryScene(options);
    return runInWindow(options);
}

int runHeadless(const RunOptions& options) {
    if (options.frames < 0) {
        std::cerr << "kerbstone: --headless needs --frames M\n";
        return 2;
    }
    try {
        std::unique_ptr<World> world = openGameSession(options);
        world->setFixedFrameTime(static_cast<float>(options.frameTime));
        std::optional<engine::ScriptedInput> script;
        if (!options.inputFile.empty()) script = engine::ScriptedInput::fromFile(options.inputFile);
        loadFirstScene(*world, options);
        if (options.autopilot) Autopilot::install(*world).playFinish = true;
        for (long long f = 1; f <= options.frames; ++f) {
            if (script) script->feed(world->input(), f, nullptr, engine::ScriptedInput::clockOf(*world));
            world->step();
        }
        log::info("Ran " + std::to_string(options.frames) + " frames of scene " +
                  std::to_string(world->activeSceneBuildIndex()) + " (" + world->activeSceneName() + ")");
        return withProgressSaved(*world, 0);
    } catch (const std::exception& e) {
        std::cerr << "kerbstone: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace kb::app
