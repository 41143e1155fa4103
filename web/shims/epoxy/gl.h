// In the browser the GL functions are WebGL 2's, declared by OpenGL ES 3.0's header; nothing to load.
#pragma once
#include <GLES3/gl3.h>

// The context's version as libepoxy reports it (major * 10 + minor): WebGL 2 is OpenGL ES 3.0.
inline int epoxy_gl_version() { return 30; }
inline bool epoxy_is_desktop_gl() { return false; }

// Timer queries are not OpenGL ES 3.0 but WebGL 2's extension (EXT_disjoint_timer_query_webgl2), which takes
// the core query calls with this target; the frame timer asks whether the browser has it (glHasTimerQueries).
#define GL_TIME_ELAPSED 0x88BF  // GL_TIME_ELAPSED_EXT
