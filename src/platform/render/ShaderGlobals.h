#pragma once
// Float parameters visible to every shader of the process ("_CurvatureX", "_CurvatureY", "_Dist" bend the
// world). Unset names read as 0. Main thread only, like the rest of the frame.
#include <string>
#include <string_view>

namespace kb {

class ShaderGlobals {
public:
    static void setFloat(std::string_view name, float value);
    static float getFloat(std::string_view name);
    static bool hasFloat(std::string_view name);
    // Forgets every parameter (tests; a fresh start).
    static void clear();
};

}  // namespace kb
