#pragma once
// The OpenGL the renderer speaks: 3.3 core with GLSL 3.30 on the desktop, OpenGL ES 3.0 with GLSL ES 3.00 in a
// browser (WebGL 2). The shaders are written once; shaderPrelude() is put in front of each stage's source.
#include <string>

#include "engine/core/TargetPlatform.h"

namespace kb::render {

inline constexpr bool kGlEs = engine::kBrowser;
inline constexpr const char* kGlContextName = kGlEs ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
inline constexpr const char* kGlslVersionLine = kGlEs ? "#version 300 es" : "#version 330 core";

// The version line and, for GLSL ES, the default precisions (ES fragment shaders have none for floats, and
// shadow samplers have none in either stage).
inline constexpr const char* shaderPrelude() {
    return kGlEs ? "#version 300 es\n"
                   "precision highp float;\n"
                   "precision highp int;\n"
                   "precision highp sampler2D;\n"
                   "precision highp sampler2DShadow;\n"
                 : "#version 330 core\n";
}

// The renderer as its driver names it (GL_RENDERER). A browser answers GL_RENDERER with its own name ("WebKit
// WebGL"); where it offers WEBGL_debug_renderer_info the name behind it is given (e.g. "ANGLE (Google, Vulkan
// 1.3.0 (SwiftShader Device ...), SwiftShader driver)"), so that Auto can tell a software renderer.
std::string glRendererName();

// Whether the context times GPU work (GL_TIME_ELAPSED queries): OpenGL 3.3 where the driver gives the counter
// bits, WebGL 2 where the browser offers EXT_disjoint_timer_query_webgl2.
bool glHasTimerQueries();

}  // namespace kb::render
