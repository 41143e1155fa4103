/*
 * Keeps the line's points and converts them to world space on request. Single-point access is
 * range-checked; changing the count is the way to make room before setPosition().
 */
#include "platform/render/LineRenderer.h"

#include <stdexcept>
#include <string>

#include "platform/GameObject.h"

namespace kb {
namespace {

// With no points every index fails, and the message reads "0..-1 (0 points)".
void checkIndex(const char* what, int index, int count) {
    if (index < 0 || index >= count)
        throw std::out_of_range(std::string("LineRenderer::") + what + ": index " + std::to_string(index) +
                                " is outside 0.." + std::to_string(count - 1) + " (" + std::to_string(count) +
                                " points)");
}

}  // namespace

// Negative counts are caught before the cast, which would turn them into huge sizes.
void LineRenderer::setPositionCount(int count) { positions_.resize(count > 0 ? static_cast<size_t>(count) : 0); }

void LineRenderer::setPosition(int index, const Vector3& p) {
    checkIndex("setPosition", index, positionCount());
    positions_[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::getPosition(int index) const {
    checkIndex("getPosition", index, positionCount());
    return positions_[static_cast<size_t>(index)];
}

// Returns a fresh vector either way, so changing the result does not move the line.
std::vector<Vector3> LineRenderer::worldPositions() const {
    if (useWorldSpace) return positions_;
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    const Matrix4x4& m = transform().localToWorldMatrix();
    for (const Vector3& p : positions_) out.push_back(m.multiplyPoint(p));
    return out;
}

}  // namespace kb
