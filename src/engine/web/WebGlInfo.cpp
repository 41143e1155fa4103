#include "engine/web/WebGlInfo.h"

#include <emscripten/emscripten.h>

// Asking for the extension first keeps the browser from warning about an unknown parameter where it is missing.
EM_JS(int, kb_unmasked_renderer, (char* out, int size), {
    var gl = Module.ctx;
    var info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    var name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : '';
    if (!name) return 0;
    stringToUTF8(name, out, size);
    return 1;
});

// Emscripten turns the extension on with the context where the browser has it.
EM_JS(int, kb_has_timer_queries, (), {
    var gl = Module.ctx;
    return gl && gl.getExtension('EXT_disjoint_timer_query_webgl2') ? 1 : 0;
});

namespace kb::engine::web {

std::string unmaskedRendererName() {
    char name[256];
    return kb_unmasked_renderer(name, sizeof name) ? std::string(name) : std::string();
}

bool hasTimerQueryExtension() { return kb_has_timer_queries() != 0; }

}  // namespace kb::engine::web
