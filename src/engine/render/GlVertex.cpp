/*
 * Packs positions, normals, texture coordinates and colours into one interleaved vertex and
 * streams lists of them to GL. The layout is recorded once in a StreamBuffer's vertex array; each
 * upload then refills the buffer and leaves the array bound for the draw that follows.
 */
#include "engine/render/GlVertex.h"

#include <algorithm>
#include <cmath>

#include "engine/render/GlShaders.h"

namespace kb::render {
namespace {

// Clamped first, as a value outside 0..1 would not fit the byte; 0.5 gives 127.5, rounded to 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(math::clamp01(v) * 255.0f)); }

}  // namespace

Vertex vertex(const Vector3& p, const Color& c, const Vector3& n, Vector2 uv) {
    return Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}};
}

void setupVertexFormat() {
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(AttribPosition);
    glVertexAttribPointer(AttribPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, p)));
    glEnableVertexAttribArray(AttribNormal);
    glVertexAttribPointer(AttribNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, n)));
    glEnableVertexAttribArray(AttribUv);
    glVertexAttribPointer(AttribUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(AttribColor);
    // GL_TRUE maps bytes 0..255 to 0.0..1.0 in the shader.
    glVertexAttribPointer(AttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, c)));
}

StreamBuffer::StreamBuffer() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // The attribute pointers capture the buffer bound at the time, so this must precede
    // setupVertexFormat.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    setupVertexFormat();
    glBindVertexArray(0);
}

StreamBuffer::~StreamBuffer() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

// Capacity never shrinks and at least doubles when exceeded: from 3600 bytes, 4000 gives 7200 and
// 9000 gives 9000.
void StreamBuffer::upload(const std::vector<Vertex>& verts) {
    const size_t bytes = verts.size() * sizeof(Vertex);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Growing or not, new storage each time: the driver need not wait for the draws that still read the old.
    capacity_ = std::max(bytes, bytes > capacity_ ? capacity_ * 2 : capacity_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());
}

}  // namespace kb::render
