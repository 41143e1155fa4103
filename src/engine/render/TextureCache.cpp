/*
 * Turns asset files and the font atlas into GL textures on first request and hands out the stored
 * ids afterwards. Material textures and sprites go through the same reading and upload steps but
 * are kept in separate maps, because they differ in row order and wrapping; a file used both ways
 * is uploaded twice. Failures are stored as well. Everything lives until the destructor, so ids
 * stay valid as long as the cache does.
 */
#include "engine/render/TextureCache.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/render/Image.h"
#include "engine/ui/UiFont.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace kb::render {
namespace {

// The image of an asset file, or nothing with the reason in `why`.
std::optional<Image> readAssetImage(World& world, const std::string& path, std::string& why) {
    // The side limit is the smaller of kMaxImageSide and what the driver reports. glMost stays 0
    // if the query gives nothing, and then kMaxImageSide alone applies. Exceptions become a reason
    // in `why`, so a bad path costs one texture and not the frame.
    try {
        GLint glMost = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glMost);
        const int most = glMost > 0 ? std::min(kMaxImageSide, static_cast<int>(glMost)) : kMaxImageSide;
        return readImage(world.assets().resolve(path), &why, world.assetRoot(), most);
    } catch (const std::exception& e) {  // a path outside the asset folder
        why = e.what();
        return std::nullopt;
    }
}

// RGBA pixels, first row at v = 0, as a mipmapped texture.
GLuint upload(int width, int height, const std::uint8_t* rgba, GLint wrap) {
    // glTexImage2D copies the pixels before it returns, so callers may pass a buffer that dies
    // right after the call. The mipmaps are required by the minifying filter set below; without
    // them the texture would be incomplete.
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

// Images are stored top row first; material texture coordinates have v = 0 at the bottom.
std::vector<std::uint8_t> bottomRowFirst(const Image& img) {
    const size_t row = static_cast<size_t>(img.width) * 4;
    std::vector<std::uint8_t> flipped(img.rgba.size());
    // Row y lands in row height - 1 - y: of three rows, 0 goes to 2, 1 stays and 2 goes to 0.
    for (int y = 0; y < img.height; ++y)
        std::copy_n(&img.rgba[static_cast<size_t>(y) * row], row,
                    &flipped[static_cast<size_t>(img.height - 1 - y) * row]);
    return flipped;
}

}  // namespace

// Needs the GL context still current. Entries with id 0 are files that failed to load and own
// nothing.
TextureCache::~TextureCache() {
    for (auto& [k, t] : textures_)
        if (t) glDeleteTextures(1, &t);
    for (auto& [k, t] : sprites_)
        if (t.id) glDeleteTextures(1, &t.id);
    if (textAtlas_) glDeleteTextures(1, &textAtlas_);
    if (whiteTexel_) glDeleteTextures(1, &whiteTexel_);
}

// Made on first use. It has no mipmaps, so the minifying filter must be one that does not ask for
// them.
unsigned TextureCache::whiteTexel() {
    if (whiteTexel_) return whiteTexel_;
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexel_);
    glBindTexture(GL_TEXTURE_2D, whiteTexel_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return whiteTexel_;
}

// The path is the key exactly as written, so two spellings of one file give two textures.
unsigned TextureCache::texture(World& world, const std::string& path) {
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    GLuint id = 0;
    std::string why;
    if (const std::optional<Image> img = readAssetImage(world, path, why))
        id = upload(img->width, img->height, bottomRowFirst(*img).data(), GL_REPEAT);
    else
        log::warning("texture " + why + "; drawing without it");
    // A failed load is stored as 0 too, so the file is not read again and the warning is not
    // repeated on later frames.
    textures_.emplace(path, id);
    return id;
}

// Rows stay in the image's own order, unlike in texture(). On failure the id and both sizes stay
// 0, and that result is kept like any other.
SpriteTexture TextureCache::sprite(World& world, const std::string& path) {
    auto it = sprites_.find(path);
    if (it != sprites_.end()) return it->second;
    SpriteTexture t;
    std::string why;
    if (const std::optional<Image> img = readAssetImage(world, path, why))
        t = {upload(img->width, img->height, img->rgba.data(), GL_CLAMP_TO_EDGE), img->width, img->height};
    else
        log::warning("sprite " + why + "; drawing a plain rect instead");
    sprites_.emplace(path, t);
    return t;
}

unsigned TextureCache::textAtlas() {
    if (textAtlas_) return textAtlas_;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // The atlas keeps ownership of these pixels, so they are not freed here. The copy is taken
    // once: later changes to the atlas do not reach this texture.
    engine::UiFont::shared().atlas()->GetTexDataAsRGBA32(&pixels, &w, &h);
    textAtlas_ = upload(w, h, pixels, GL_CLAMP_TO_EDGE);
    return textAtlas_;
}

}  // namespace kb::render
