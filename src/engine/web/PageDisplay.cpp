/*
 * Answers display queries straight from the page's DOM and hands fullscreen requests to a page
 * script, storing nothing between calls.
 */
#include "engine/web/PageDisplay.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace kb::engine::web {

bool PageDisplay::fullscreen() const {
    return EM_ASM_INT({ return document.fullscreenElement || document.webkitFullscreenElement ? 1 : 0; }) != 0;
}

void PageDisplay::setFullscreen(bool on) {
    EM_ASM(
        {
            if (Module.kbSetFullscreen) Module.kbSetFullscreen($0 != 0);
        },
        on ? 1 : 0);
}

Vector2 PageDisplay::windowSize() const {
    double w = 0, h = 0;
    // When no element matches, w and h keep their zeros, so the size returned is 0 by 0.
    emscripten_get_element_css_size("#canvas", &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace kb::engine::web
