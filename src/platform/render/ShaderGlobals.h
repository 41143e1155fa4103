#pragma once
// Float parameters visible to every shader the world draws ("_CurvatureX", "_CurvatureY", "_Dist" bend the
// world). Unset names read as 0. Each world has its own (ShaderGlobals::of), so that two worlds, or a test and the
// next, never see each other's; main thread only, like the rest of the frame.
#include <map>
#include <string>
#include <string_view>

namespace kb {

class World;

class ShaderGlobals {
public:
    // The world's parameters, made on first use.
    static ShaderGlobals& of(World& world);

    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    bool hasFloat(std::string_view name) const;
    // Forgets every parameter (a fresh start).
    void clear() { values_.clear(); }

private:
    std::map<std::string, float, std::less<>> values_;
};

}  // namespace kb
