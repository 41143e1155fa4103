// In the browser the GL functions are WebGL 2's, declared by OpenGL ES 3.0's header; nothing to load.
#pragma once
#include <GLES3/gl3.h>

// The context's version as libepoxy reports it (major * 10 + minor): WebGL 2 is OpenGL ES 3.0.
inline int epoxy_gl_version() { return 30; }
inline bool epoxy_is_desktop_gl() { return false; }
