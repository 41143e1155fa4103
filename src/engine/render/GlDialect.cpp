#include "engine/render/GlDialect.h"

#include <epoxy/gl.h>

#ifdef __EMSCRIPTEN__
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
#endif

namespace kb::render {

std::string glRendererName() {
#ifdef __EMSCRIPTEN__
    char name[256];
    if (kb_unmasked_renderer(name, sizeof name)) return name;
#endif
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return text ? text : "";
}

bool glHasTimerQueries() {
#ifdef __EMSCRIPTEN__
    return kb_has_timer_queries() != 0;
#else
    GLint bits = 0;
    glGetQueryiv(GL_TIME_ELAPSED, GL_QUERY_COUNTER_BITS, &bits);
    return bits > 0;
#endif
}

}  // namespace kb::render
