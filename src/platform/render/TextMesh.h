#pragma once
// Text drawn in the scene: lines of text (UTF-8) in the object's local xy plane, in the interface font (DejaVu
// Sans; characters it lacks show as '?'), readable from its -z side (a camera looking along the object's +z
// sees it the right way round). `characterSize` is the height of one line in local units; `lineSpacing` scales
// the distance from one line to the next.
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace kb {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
template <>
struct EnumNames<TextAnchor> {
    static constexpr const char* names[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                            "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
};
// Named apart from the interface's TextAlignment (platform/ui/Text.h): two enumerations of one name would be one
// type to the linker, and a program could then read "Center" with the other's names.
enum class TextMeshAlignment { Left, Center, Right };
using TextAlignment = TextMeshAlignment;
template <>
struct EnumNames<TextAlignment> {
    static constexpr const char* names[] = {"Left", "Center", "Right"};
};

class TextMesh : public Component {
public:
    std::string text;
    Color color = Color::white();
    float characterSize = 1.0f;
    float lineSpacing = 1.0f;
    // Which point of the text block sits at the object's origin.
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;

    // Size of the text block in local units (width of the longest line, height of all lines).
    Vector2 localSize() const;
    // Offset of the block's top-left corner from the origin, in local units (x right, y up).
    Vector2 anchorOffset() const;

    static void describe(TypeBuilder<TextMesh>& t) {
        t.field("text", &TextMesh::text)
            .field("color", &TextMesh::color)
            .field("characterSize", &TextMesh::characterSize)
            .field("lineSpacing", &TextMesh::lineSpacing)
            .field("anchor", &TextMesh::anchor)
            .field("alignment", &TextMesh::alignment);
    }
};

}  // namespace kb
