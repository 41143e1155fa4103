/*
 * Checks the files a glTF names before parsing and again whenever the loader opens one.
 * checkGltfInput() finds the JSON, limits its depth, then tests each buffer and image uri;
 * keepFilesInside() installs callbacks that apply the same folder test to the paths the loader
 * builds itself. Both rest on isInsideFolder(), so a change to that rule reaches both stages.
 */
#include "engine/assets/GltfInput.h"

#include <tiny_gltf.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/InputFile.h"
#include "engine/core/JsonFile.h"

namespace kb {
namespace {

namespace fs = std::filesystem;

// The parser's own decoding of a uri into a file name: %XX escapes, and '+' for a space.
std::string decodedUri(const std::string& uri) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 0;
    };
    std::string out;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '+') {
            out += ' ';
        } else if (uri[i] == '%' && i + 2 < uri.size()) {
            // "%2E" gives 2 << 4 | 14 = 46, a dot, so "%2E%2E/x.bin" is checked as "../x.bin". A
            // character that is not a hex digit counts as 0, and a '%' without two characters
            // after it is kept as it stands.
            out += static_cast<char>((hex(uri[i + 1]) << 4) | hex(uri[i + 2]));
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}

// A bare name such as "a.gltf" has an empty parent path; "." names the same folder and also reads
// properly in messages.
fs::path folderOrHere(const fs::path& folder) { return folder.empty() ? fs::path(".") : folder; }

void checkUri(const std::string& uri, const std::string& field, const fs::path& file, const fs::path& root) {
    if (tinygltf::IsDataURI(uri)) return;
    const fs::path named(decodedUri(uri));
    const std::string place = file.string() + ": " + field + " \"" + uri + "\"";
    // Tested before the join below, because `/` drops its left side when the right side is
    // absolute. An absolute path is refused even if it points into the asset folder.
    if (named.has_root_path())
        throw std::runtime_error(place + " is an absolute path; the files a mesh names must lie in its asset folder " +
                                 folderOrHere(root).string());
    // The uri is relative to the glTF file but judged against `root`: from ROOT/meshes,
    // "../textures/a.png" is accepted and "../../a.png" is not.
    if (!isInsideFolder(folderOrHere(file.parent_path()) / named, root))
        throw std::runtime_error(place + " leaves the asset folder " + folderOrHere(root).string());
}

bool existsInside(const std::string& file, void* root) {
    // The folder test comes first, so a path outside is reported as absent without the disk being
    // asked.
    return isInsideFolder(file, *static_cast<const fs::path*>(root)) && tinygltf::FileExists(file, nullptr);
}

bool readInside(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* root) {
    if (!isInsideFolder(file, *static_cast<const fs::path*>(root))) {
        if (err) *err = "outside the asset folder";
        return false;
    }
    // The loader expects a result and a message, so a read error is turned into false and `err`
    // here.
    try {
        const std::string bytes = readInputFile(file, InputKind::MeshData, *static_cast<const fs::path*>(root));
        out->assign(bytes.begin(), bytes.end());
        return true;
    } catch (const InputFileError& e) {
        if (err) *err = e.detail();
        return false;
    }
}

}  // namespace

bool isInsideFolder(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path f = fs::absolute(file, ec).lexically_normal();
    const fs::path d = fs::absolute(folderOrHere(folder), ec).lexically_normal();
    // Compares whole path components, not text: against "/a/mesh", "/a/mesh2/x" gives "../mesh2/x"
    // and is outside, while the folder itself gives "." and is inside. The result is empty when no
    // relative path exists, as between two Windows drives.
    const fs::path rel = f.lexically_relative(d);
    return !rel.empty() && *rel.begin() != "..";
}

std::string_view gltfJson(std::span<const std::uint8_t> bytes) {
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    if (bytes.size() < 4 || std::memcmp(text, "glTF", 4) != 0) return {text, bytes.size()};
    // Header (magic, version, length), then the first chunk: its length, its type "JSON", its bytes.
    if (bytes.size() < 20) return {};
    std::uint32_t length = 0, type = 0;
    std::memcpy(&length, text + 12, 4);
    std::memcpy(&type, text + 16, 4);
    // The 20 bytes are known to be there, so the subtraction cannot wrap; adding 20 to a huge
    // length could. With 100 bytes, a length of 80 passes and 81 does not. The returned view
    // points into `bytes` and must not outlive them.
    if (type != 0x4E4F534Au || length > bytes.size() - 20) return {};
    return {text + 20, length};
}

void checkGltfInput(std::span<const std::uint8_t> bytes, const fs::path& file, const fs::path& root) {
    const std::string_view json = gltfJson(bytes);
    try {
        // Comes before the parse below, so that text nested too deeply is not parsed at all.
        checkJsonDepth(json, file.string());
    } catch (const std::runtime_error& e) {
        // A plain error like the other mesh errors, so that a scene naming the mesh adds its own place.
        throw std::runtime_error(e.what());
    }
    // Malformed JSON is left to the parser, which says what is wrong with it.
    const nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    // With exceptions turned off, a failed parse gives a discarded value, which is not an object,
    // so malformed or empty JSON also returns here.
    if (!doc.is_object()) return;
    for (const char* list : {"buffers", "images"}) {
        const auto it = doc.find(list);
        if (it == doc.end() || !it->is_array()) continue;
        for (std::size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& entry = (*it)[i];
            if (!entry.is_object()) continue;
            const auto uri = entry.find("uri");
            if (uri != entry.end() && uri->is_string())
                checkUri(uri->get<std::string>(), std::string(list) + "[" + std::to_string(i) + "].uri", file, root);
        }
    }
}

void keepFilesInside(tinygltf::TinyGLTF& loader, const fs::path& root) {
    // The loader keeps the bare address of `root` and hands it to both callbacks, which only read
    // it; the cast is there because the callback field is a plain void pointer.
    loader.SetFsCallbacks({&existsInside, &tinygltf::ExpandFilePath, &readInside, &tinygltf::WriteWholeFile,
                           const_cast<fs::path*>(&root)});
}

}  // namespace kb
