#pragma once
// Editor guide drawing in a current colour, for onGuidePass (and debug rays from any hook). Shapes go to the
// rendering service of the world whose frame is running; the window draws them while the world's guides are
// visible. The colour is white at the start of each frame's render step.
#include "platform/Math.h"

namespace kb {

class World;

class Guides {
public:
    static Color color();
    static void setColor(const Color& c);
    static void line(const Vector3& from, const Vector3& to);
    // A solid sphere.
    static void sphere(const Vector3& center, float radius);
    // A line from `from` to from + direction (the direction's length is the ray's length).
    static void ray(const Vector3& from, const Vector3& direction);
    // The same in a colour of its own, leaving the current colour as it is.
    static void ray(const Vector3& from, const Vector3& direction, const Color& c);
    static void line(const Vector3& from, const Vector3& to, const Color& c);
};

}  // namespace kb
