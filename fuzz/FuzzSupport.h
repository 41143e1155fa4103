#pragma once
// Shared by the fuzz targets: a broken invariant stops the run with a message (libFuzzer then keeps the
// input), and scratch files live in a folder of their own that goes away with the process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/Log.h"

namespace kb::fuzz {

[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
    std::abort();
}

inline void check(bool ok, const std::string& what) {
    if (!ok) broken(what);
}

// A fresh folder (in memory when /dev/shm is there: the preference store syncs every write).
class ScratchFolder {
public:
    ScratchFolder() {
        namespace fs = std::filesystem;
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "kb-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) broken("cannot make a scratch folder under " + base.string());
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::filesystem::path path_;
};

// Inputs that make themselves large: a first byte 0xFF, a count N (two bytes, little-endian), then pieces
// separated by zero bytes, A\0B\0C\0D\0E; the input becomes A + B×N + C + D×N + E (every second piece
// repeated). Mutating N reaches nestings, lists and counts far longer than the fuzzer's input length, as
// "[" × 20000 with "]" × 20000 (which overflowed the glTF parser's stack). Other inputs stay as they are.
inline std::string expanded(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    if (size < 3 || data[0] != 0xFF) return std::string(in);
    const std::size_t count = data[1] | (std::size_t{data[2]} << 8);
    std::string out;
    std::size_t piece = 0;
    for (std::size_t at = 3; at <= size; ++piece) {
        std::size_t end = in.find('\0', at);
        if (end == std::string_view::npos) end = size;
        const std::string_view part = in.substr(at, end - at);
        for (std::size_t i = 0, n = piece % 2 ? count : 1; i < n; ++i) out += part;
        at = end + 1;
    }
    return out;
}

// Warnings and errors of bad inputs are expected by the thousand; keep the fuzzer's output readable.
inline void quietLog() { log::setConsoleEnabled(false); }

}  // namespace kb::fuzz
