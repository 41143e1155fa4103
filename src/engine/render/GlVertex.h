#pragma once
// The one vertex format of the GL renderer (meshes, lines, 3D text and guides), and a buffer for the geometry
// that is made anew each frame.
#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace kb::render {

struct Vertex {
    float p[3];
    float n[3];
    float uv[2];
    std::uint8_t c[4];
};
static_assert(sizeof(Vertex) == 36);

Vertex vertex(const Vector3& p, const Color& c, const Vector3& n = Vector3::up(), Vector2 uv = {});

// Points the bound vertex array's attributes at a buffer of Vertex (bound to GL_ARRAY_BUFFER).
void setupVertexFormat();

// A vertex array over one buffer that is refilled for each draw.
class StreamBuffer {
public:
    StreamBuffer();
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Binds the vertex array and puts `verts` at the start of its buffer.
    void upload(const std::vector<Vertex>& verts);

private:
    GLuint vao_ = 0, vbo_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace kb::render
