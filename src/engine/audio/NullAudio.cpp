/*
 * Gives a world without an audio output the silent one, and teaches the asset store to read WAV
 * files into clips. Both are hooked up by registrations at the end, so no other code here calls
 * them. The loader reads the whole file into memory, walks its chunks in order and returns at the
 * first data chunk, with samples converted to floats. Any failure is thrown with the file's path
 * in front.
 */
#include "engine/audio/NullAudio.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "engine/core/InputFile.h"
#include "platform/Assets.h"
#include "platform/World.h"

namespace kb {
namespace {

// Every world starts with the null output; the app replaces it with the sound device when it has one.
void installNullAudio(World& world) {
    // An output that is already set stays, so the setup never replaces a sound device.
    if (!world.service<AudioOutput>()) world.setService<AudioOutput>(std::make_shared<NullAudioOutput>());
}

std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// RIFF WAVE with 8/16-bit integer or 32-bit float samples.
std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& file, const std::filesystem::path& root) {
    const std::string read = readInputFile(file, InputKind::Sound, root);
    const std::vector<unsigned char> bytes(read.begin(), read.end());
    auto fail = [&](const std::string& what) -> std::runtime_error {
        return std::runtime_error(file.string() + ": " + what);
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw fail("not a RIFF WAVE file");
    auto clip = std::make_shared<AudioClip>();
    clip->path = file.string();
    int format = 0, bits = 0;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::uint32_t size = le32(&bytes[pos + 4]);
        const size_t body = pos + 8;
        // The loop condition keeps body within the file, so this subtraction cannot wrap, whereas
        // body + size could where size_t has 32 bits.
        if (size > bytes.size() - body) throw fail("chunk at byte " + std::to_string(pos) + " runs past the end");
        if (std::memcmp(&bytes[pos], "fmt ", 4) == 0) {
            if (size < 16) throw fail("format chunk too short");
            format = le16(&bytes[body]);
            clip->channels = le16(&bytes[body + 2]);
            clip->sampleRate = static_cast<int>(le32(&bytes[body + 4]));
            bits = le16(&bytes[body + 14]);
            haveFormat = true;
        } else if (std::memcmp(&bytes[pos], "data", 4) == 0) {
            // Channels, rate and sample width come from the format chunk, so samples met before it
            // could not be decoded.
            if (!haveFormat) throw fail("data chunk before the format chunk");
            if (clip->channels < 1 || clip->sampleRate < 1) throw fail("bad channel count or sample rate");
            const unsigned char* d = &bytes[body];
            if (format == 1 && bits == 16) {
                // 16-bit samples are signed: bytes 00 80 give -32768 and so -1.0, FF 7F give 32767
                // and so just under 1. An odd last byte is dropped.
                for (size_t i = 0; i + 1 < size; i += 2)
                    clip->samples.push_back(static_cast<std::int16_t>(le16(d + i)) / 32768.0f);
            } else if (format == 1 && bits == 8) {
                // 8-bit samples are unsigned with silence at 128: 0 becomes -1.0, 255 becomes
                // about 0.992.
                for (size_t i = 0; i < size; ++i) clip->samples.push_back((d[i] - 128) / 128.0f);
            } else if (format == 3 && bits == 32) {
                for (size_t i = 0; i + 3 < size; i += 4) {
                    // The bits are put together from little-endian bytes, then copied unchanged
                    // into the float; a cast would convert the number instead.
                    const std::uint32_t u = le32(d + i);
                    float f;
                    std::memcpy(&f, &u, 4);
                    clip->samples.push_back(f);
                }
            } else {
                throw fail("unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) +
                           " bits");
            }
            return clip;
        }
        // Chunks start on even offsets, so an odd size has a pad byte after it: a 5-byte chunk at
        // 12 has its body at 20 and the next chunk at 26.
        pos = body + size + (size & 1);
    }
    throw fail("no data chunk");
}

// The comma expression exists for its side effect: initializing the constant registers the loader.
const bool kbWavLoader = (Assets::registerLoader<AudioClip>(loadWav), true);

}  // namespace
KB_REGISTER_WORLD_SETUP(installNullAudio)
}  // namespace kb
