#include "engine/web/BrowserPage.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/web/PageDisplay.h"
#include "engine/web/PageEvents.h"
#include "engine/web/PageFiles.h"
#include "engine/web/PageProbe.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"

namespace kb::engine::web {
namespace {

struct Page {
    std::unique_ptr<World> world;
    WindowLoop loop;
    bool firstFrameDrawn = false;

    Page(std::unique_ptr<World> w, const WindowOptions& options) : world(std::move(w)), loop(*world, options) {}
};

void animationFrame(void* data) {
    Page& page = *static_cast<Page*>(data);
    const bool more = page.loop.frame();
    if (!page.firstFrameDrawn && page.loop.frames() > 0) {
        page.firstFrameDrawn = true;
        // The page's own measure of start-up: load to the first drawn frame.
        EM_ASM({
            Module.kbFirstFrame = performance.now();
            if (Module.setStatus) Module.setStatus("");
            if (Module.kbAfterFirstFrame) Module.kbAfterFirstFrame();
        });
    }
    if (!more) {
        emscripten_cancel_main_loop();
        page.loop.finish();
        EM_ASM({ Module.kbFinished = true; });
    }
}

}  // namespace

int runInPage(std::unique_ptr<World> world, WindowOptions options) {
    // The window takes the canvas's size on the page, in CSS pixels (the drawable is larger on dense screens).
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) == EMSCRIPTEN_RESULT_SUCCESS &&
        cssWidth >= 1 && cssHeight >= 1) {
        options.width = static_cast<int>(std::lround(cssWidth));
        options.height = static_cast<int>(std::lround(cssHeight));
    }
    options.vsync = false;  // the animation frame is the display's pace
    // and stays so: SDL would turn a swap interval of 0 into a timer loop that draws frames nobody sees.
    options.vsyncFromSettings = false;
    options.pauseOnFocusLoss = false;                  // the browser stops animation frames of a hidden page itself
    options.keyboardAssumed = false;                   // a phone has none: keyboard hints wait for the first key
    auto* page = new Page(std::move(world), options);  // lives as long as the page
    if (const int failed = page->loop.open()) {
        delete page;
        return failed;
    }
    page->world->setService<DisplayService>(std::make_shared<PageDisplay>());
    persistDataAfterWrites(*page->world);
    fetchDeferredFilesFromPage();
    setProbedWorld(page->world.get());
    setPageWorld(page->world.get());
    emscripten_set_main_loop_arg(animationFrame, page, 0, 0);
    return 0;
}

void persistDataAfterWrites(World& world) {
    auto* store = dynamic_cast<SqlitePreferenceStore*>(world.service<PreferenceStore>());
    if (!store) {
        log::warning("the preference store is not on disk: progress will not outlast the page");
        return;
    }
    store->setAfterCommit([] {
        EM_ASM({
            if (Module.kbPersistData) Module.kbPersistData();
        });
    });
}

}  // namespace kb::engine::web
