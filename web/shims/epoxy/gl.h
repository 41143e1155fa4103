// In the browser the GL functions are WebGL 2's, declared by OpenGL ES 3.0's header; nothing to load.
#pragma once
#include <GLES3/gl3.h>

// The context's version as libepoxy reports it (major * 10 + minor): WebGL 2 is OpenGL ES 3.0.
inline int epoxy_gl_version() { return 30; }
inline bool epoxy_is_desktop_gl() { return false; }

// Timer queries are not OpenGL ES 3.0: the names the desktop's frame timer uses, as the timer-query extension
// gives them, so that its code compiles here. The frame timer does not use them on OpenGL ES (it times frames
// by the CPU clock), and Emscripten 3.1.6 reads WebGL 2's timer queries through entry points of WebGL 1's
// extension that WebGL 2's lacks.
#define GL_TIME_ELAPSED 0x88BF        // GL_TIME_ELAPSED_EXT
#define GL_QUERY_COUNTER_BITS 0x8864  // GL_QUERY_COUNTER_BITS_EXT
extern "C" void glGetQueryObjectivEXT(GLuint id, GLenum pname, GLint* params);
extern "C" void glGetQueryObjectui64vEXT(GLuint id, GLenum pname, GLuint64* params);
inline void glGetQueryObjectiv(GLuint id, GLenum pname, GLint* params) { glGetQueryObjectivEXT(id, pname, params); }
inline void glGetQueryObjectui64v(GLuint id, GLenum pname, GLuint64* params) {
    glGetQueryObjectui64vEXT(id, pname, params);
}
