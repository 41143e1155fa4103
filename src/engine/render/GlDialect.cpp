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

}  // namespace kb::render
