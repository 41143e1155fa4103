#include "platform/render/TextMesh.h"

#include <cmath>

#include "platform/ui/TextMetrics.h"

namespace kb {

Vector2 TextMesh::localSize() const {
    // Measured in the interface font at a large size and scaled: the window draws 3D text with that font too.
    constexpr float kMeasureSize = 100.0f;
    const float unit = characterSize / kMeasureSize;
    const Vector2 block = measureText(text, kMeasureSize);
    const float lines = std::round(block.y / kMeasureSize);
    return {block.x * unit, characterSize * (1.0f + (lines - 1.0f) * lineSpacing)};
}

Vector2 TextMesh::anchorOffset() const {
    const Vector2 s = localSize();
    const int a = static_cast<int>(anchor);
    const int col = a % 3, row = a / 3;  // columns left/centre/right, rows upper/middle/lower
    return {-s.x * 0.5f * static_cast<float>(col), s.y * 0.5f * static_cast<float>(row)};
}

}  // namespace kb
