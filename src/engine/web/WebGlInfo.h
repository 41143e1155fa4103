#pragma once
// What a browser tells of its WebGL context beyond the GL calls (engine/render/GlDialect.cpp asks it in the
// browser build only).
#include <string>

namespace kb::engine::web {

// The renderer behind the browser's own name (WEBGL_debug_renderer_info), or "" where the browser hides it.
std::string unmaskedRendererName();

// Whether the browser offers EXT_disjoint_timer_query_webgl2 (asking for it turns it on).
bool hasTimerQueryExtension();

}  // namespace kb::engine::web
