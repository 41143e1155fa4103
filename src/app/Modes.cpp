#include "app/Modes.h"

#include <cstdlib>
#include <exception>
#include <iostream>

#include "engine/core/ScriptedInput.h"
#include "engine/core/Session.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace kb::app {

int run(const RunOptions& options) {
    if (options.headless) return runHeadless(options);
    // The windowed game is not built yet: say so, and point at the headless runner.
    std::cerr << "kerbstone: this build has no window yet; run `kerbstone --headless --scene N --frames M`\n";
    return 2;
}

int runHeadless(const RunOptions& options) {
    if (options.frames < 0) {
        std::cerr << "kerbstone: --headless needs --frames M\n";
        return 2;
    }
    try {
        engine::SessionOptions session;
        if (!options.assetDir.empty()) session.assetRoot = options.assetDir;
        if (!options.dataDir.empty()) session.dataDir = std::filesystem::path(options.dataDir);
        if (options.seed) random::setSeed(*options.seed);
        std::unique_ptr<World> world = engine::openSession(session);
        world->setFixedFrameTime(static_cast<float>(options.frameTime));
        std::optional<engine::ScriptedInput> script;
        if (!options.inputFile.empty()) script = engine::ScriptedInput::fromFile(options.inputFile);
        world->loadScene(options.scene);
        for (long long f = 1; f <= options.frames; ++f) {
            if (script) script->feed(world->input(), f);
            world->step();
        }
        log::info("Ran " + std::to_string(options.frames) + " frames of scene " +
                  std::to_string(world->activeSceneBuildIndex()) + " (" + world->activeSceneName() + ")");
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "kerbstone: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace kb::app
