#pragma once
// Textures of the GL renderer, each loaded once: material textures of the scene, interface sprites and the
// interface font's atlas (for 3D text). All are mipmapped and sampled bilinearly within the nearest mip level
// (trilinear costs a software rasteriser twice the lookups). A file that cannot be read is warned about once and
// gives id 0.
#include <string>
#include <unordered_map>

namespace kb {
class World;
}

namespace kb::render {

// An interface sprite as a texture: top row first (v = 0 at the top), clamped at the edges; with its size.
struct SpriteTexture {
    unsigned id = 0;
    int width = 0, height = 0;
};

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // A material texture (a file under assets/): bottom row at v = 0, repeating.
    unsigned texture(World& world, const std::string& path);
    SpriteTexture sprite(World& world, const std::string& path);
    // The interface font's atlas: white, coverage in alpha, top row at v = 0.
    unsigned textAtlas();
    // One white texel read without filtering: what untextured interface shapes are drawn with (the cheapest
    // lookup a software rasteriser has).
    unsigned whiteTexel();

private:
    std::unordered_map<std::string, unsigned> textures_;
    std::unordered_map<std::string, SpriteTexture> sprites_;
    unsigned textAtlas_ = 0;
    unsigned whiteTexel_ = 0;
};

}  // namespace kb::render
