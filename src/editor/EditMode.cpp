/*
 * Runs the editor from its options to an exit code, and holds back a close that would lose
 * changes. runEditor() settles the scene file, loads it into a world that does not play, builds
 * the editor, panel and close guard over it, and hands the world to the window loop. While the
 * loop runs, the editor's update calls back into the panel and the guard; in a run without a frame
 * limit, SDL also passes close events through closeFilter() to the same guard. The guard remembers
 * a refusal until it finds the session without unsaved changes.
 */
#include "editor/EditMode.h"

#include <SDL.h>

#include <iostream>
#include <optional>

#include "editor/Editor.h"
#include "editor/EditorPanel.h"
#include "editor/TrackFiles.h"
#include "engine/core/ScriptedInput.h"
#include "engine/window/Window.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace kb::editor {
namespace {

// SDL drops an event when its filter returns 0 and queues it on 1. Events other than a quit or a
// window close pass without asking the guard.
int SDLCALL closeFilter(void* guard, SDL_Event* e) {
    const bool closing =
        e->type == SDL_QUIT || (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_CLOSE);
    return !closing || static_cast<CloseGuard*>(guard)->allowClose(SDL_GetTicks()) ? 1 : 0;
}

}  // namespace

bool CloseGuard::allowClose(std::uint32_t nowMs) {
    if (!editor_.session().modified()) return true;
    // The events of one click arrive within moments: after a refusal at 1000 ms, a quit at 1010 ms
    // is only 10 ms later and refused too, while a close at 2000 ms goes through. Unsigned
    // subtraction keeps the difference right when the tick count wraps.
    if (refused_) return nowMs - refusedAt_ > kSameCloseMs;
    refused_ = true;
    refusedAt_ = nowMs;
    editor_.session().notify("Unsaved changes: Ctrl+S saves them; close the window again to leave without saving",
                             true);
    return false;
}

void CloseGuard::frame() {
    if (!editor_.session().modified()) refused_ = false;
}

std::unique_ptr<World> openEditingWorld(const std::filesystem::path& assetRoot) {
    auto world = std::make_unique<World>(assetRoot);
    world->setPlaying(false);
    return world;
}

int runEditor(const EditOptions& options) {
    EditOptions o = options;
    if (!o.screenshot.empty() && o.frames < 1) {
        std::cerr << "kerbstone edit: --screenshot needs --frames M (M >= 1): the last of the M frames is "
                     "written\n";
        return 2;
    }
    try {
        std::unique_ptr<World> world = openEditingWorld(o.assetRoot);
        if (!o.newTrack.empty()) {
            // The new track's path replaces any scene given, so the rest of the run treats it like
            // an existing file.
            o.scene = createTrack(PlayerTracks(o.tracksFolder), o.newTrack, world->assetRoot());
            std::cout << "New track " << o.scene.string() << "\n";
        }
        // The error_code form makes a failed lookup end in the message below instead of an
        // exception.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(o.scene, ec)) {
            std::cerr << "kerbstone edit: " << o.scene.string() << ": no such scene file\n";
            return 1;
        }
        world->loadSceneFile(o.scene);
        const std::filesystem::path exportRoot = o.exportRoot.empty() ? std::filesystem::current_path() : o.exportRoot;
        Editor editor(*world, o.scene, exportRoot);
        editor.session().setTracksFolder(o.tracksFolder);
        if (!o.select.empty()) {
            GameObject* found = nullptr;
            world->forEachObject([&](GameObject& g) {
                // The first visited match wins, whether by id or by name; an object without a
                // SplineNode is passed over.
                if (!found && (g.id() == o.select || g.name() == o.select) && g.getComponent<SplineNode>()) found = &g;
            });
            if (!found) {
                std::cerr << "kerbstone edit: --select " << o.select
                          << ": no spline node object with that id or name in " << o.scene.string() << "\n";
                return 2;
            }
            editor.session().select(found);
            editor.view().frame(found);
        }
        std::optional<engine::ScriptedInput> script;
        if (!o.input.empty()) script = engine::ScriptedInput::fromFile(o.input);
        // After the files: a bad scene is reported as such with or without a display.
        std::string why;
        if (!engine::canOpenWindow(&why)) {
            std::cerr << "kerbstone edit: no display to open a window on (" << why
                      << "); the editor needs one (xvfb-run works for screenshots)\n";
            return 2;
        }
        EditorPanel panel(editor);
        CloseGuard guard(editor);
        editor.onUpdate = [&panel, &guard](Editor&) {
            panel.attach();
            guard.frame();
        };
        editor.panelContains = [&panel](Vector2 p) { return panel.contains(p); };

        engine::WindowOptions window;
        window.title = "Kerbstone editor - " + o.scene.filename().string();
        window.frames = o.frames;
        // The script comes as the window's events, so it reaches the panel as a hand's would.
        if (script) window.script = &*script;
        window.pressTaken = [&panel](Vector2 p) { return panel.contains(p); };
        window.screenshot = o.screenshot;
        if (!o.screenshot.empty()) {
            // Screenshots repeat exactly: fixed game time per frame, no waiting for the display.
            window.fixedFrameTime = static_cast<float>(o.frameTime);
            window.vsync = false;
        }
        if (o.frames >= 0) window.pauseOnFocusLoss = false;
        // Bounded runs (tools, screenshots) close when their frames are done.
        if (o.frames < 0) SDL_SetEventFilter(&closeFilter, &guard);
        const int result = engine::runWindowed(*world, window);
        SDL_SetEventFilter(nullptr, nullptr);
        // The callbacks hold references to the panel and the guard, which are destroyed before the
        // editor because they are declared after it.
        editor.onUpdate = nullptr;
        editor.panelContains = nullptr;
        if (editor.session().modified()) log::warning("Closed with unsaved changes to " + o.scene.string());
        return result;
    } catch (const std::exception& e) {
        std::cerr << "kerbstone edit: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace kb::editor
