#include "engine/render/GlDialect.h"

#include <epoxy/gl.h>

#include "engine/web/WebGlInfo.h"

namespace kb::render {

std::string glRendererName() {
    if constexpr (kGlEs) {
        if (std::string name = engine::web::unmaskedRendererName(); !name.empty()) return name;
    }
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return text ? text : "";
}

bool glHasTimerQueries() {
    if constexpr (kGlEs) {
        return engine::web::hasTimerQueryExtension();
    } else {
        // GL_QUERY_COUNTER_BITS, which OpenGL ES 3.0's header lacks (the browser build compiles this line too).
        constexpr GLenum kQueryCounterBits = 0x8864;
        GLint bits = 0;
        glGetQueryiv(GL_TIME_ELAPSED, kQueryCounterBits, &bits);
        return bits > 0;
    }
}

}  // namespace kb::render
