// Helper of tools/screenshots: lists the scenes of a build file, and checks screenshots for blank images.
//   image_check scenes assets/build.json   prints one scene path per line
//   image_check check A.png B.png ...      fails (exit 1) when an image cannot be read or is of one colour
//   image_check alike REFDIR A.png ...     fails when the mean colour of any 40 x 40 block of an image differs
//                                          from that of its reference (same name in REFDIR) by over 150 of 255:
//                                          a lower quality may lose detail, shading and far hills to its fog,
//                                          not whole parts of the scene (a black or missing block differs more)
#include <stb/stb_image.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

// Two small commands share this program, and main() picks one by its first argument. Listing
// parses JSON and writes to standard output, with errors on standard error; checking decodes each
// image and counts its colours. Both return 0 for success and 1 for failure, which main() passes
// on as the exit code.
int listScenes(const char* file) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", file);
        return 1;
    }
    // A parse error, a missing "scenes" key and an entry that is not a string all throw and end up
    // in the handler. Paths printed before a bad entry stay printed.
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        for (const auto& s : j.at("scenes")) std::printf("%s\n", s.get<std::string>().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", file, e.what());
        return 1;
    }
    return 0;
}

int check(int n, char** files) {
    int failures = 0;
    for (int i = 0; i < n; ++i) {
        int w = 0, h = 0, c = 0;
        // The last argument forces three bytes per pixel whatever the file holds, which the p * 3
        // indexing relies on; c receives the file's own channel count.
        unsigned char* px = stbi_load(files[i], &w, &h, &c, 3);
        if (!px) {
            std::printf("FAIL %s: %s\n", files[i], stbi_failure_reason() ? stbi_failure_reason() : "cannot read");
            ++failures;
            // The remaining images are still checked, so one run reports them all.
            continue;
        }
        std::map<unsigned, long> counts;
        const long pixels = static_cast<long>(w) * h;
        for (long p = 0; p < pixels; ++p) {
            const unsigned rgb = px[p * 3] | px[p * 3 + 1] << 8 | px[p * 3 + 2] << 16;
            // Caps the map at 4096 colours. Later pixels count only if their colour is already
            // known, so the size is then a lower bound, printed with ">=".
            if (counts.size() < 4096 || counts.count(rgb)) ++counts[rgb];
        }
        stbi_image_free(px);
        long dominant = 0;
        for (const auto& [k, v] : counts) dominant = v > dominant ? v : dominant;
        // An image without pixels counts as 100% to avoid dividing by zero.
        const double share = pixels ? 100.0 * static_cast<double>(dominant) / static_cast<double>(pixels) : 100.0;
        if (counts.size() <= 1) {
            std::printf("FAIL %s: %dx%d, blank (one colour)\n", files[i], w, h);
            ++failures;
        } else {
            // A share above 99% adds a note but still passes: 995 of 1000 pixels in one colour
            // prints 99.5% and "nearly blank".
            std::printf("ok   %s: %dx%d, %s%zu colours, the commonest covers %.1f%%%s\n", files[i], w, h,
                        counts.size() >= 4096 ? ">=" : "", counts.size(), share, share > 99.0 ? " (nearly blank)" : "");
        }
    }
    return failures ? 1 : 0;
}

// The mean colour of each 40 x 40 block, the largest mean difference of any block between two images (0..255),
// or -1 when they cannot be read or differ in size.
double blockDifference(const std::string& a, const std::string& b) {
    int w = 0, h = 0, c = 0, w2 = 0, h2 = 0;
    unsigned char* pa = stbi_load(a.c_str(), &w, &h, &c, 3);
    unsigned char* pb = stbi_load(b.c_str(), &w2, &h2, &c, 3);
    double worst = -1;
    if (pa && pb && w == w2 && h == h2) {
        constexpr int kBlock = 40;
        worst = 0;
        for (int by = 0; by + kBlock <= h; by += kBlock)
            for (int bx = 0; bx + kBlock <= w; bx += kBlock) {
                double sum[3] = {0, 0, 0};
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x)
                        for (int k = 0; k < 3; ++k) {
                            const long i = (static_cast<long>(y) * w + x) * 3 + k;
                            sum[k] += static_cast<double>(pa[i]) - static_cast<double>(pb[i]);
                        }
                for (double& v : sum) {
                    const double d = (v < 0 ? -v : v) / (kBlock * kBlock);
                    worst = d > worst ? d : worst;
                }
            }
    }
    stbi_image_free(pa);
    stbi_image_free(pb);
    return worst;
}

int alike(const char* reference, int n, char** files) {
    const std::string folder = std::string(reference);
    int failures = 0;
    for (int i = 0; i < n; ++i) {
        const std::string file = files[i];
        const std::string ref = folder + "/" + file.substr(file.find_last_of('/') + 1);
        const double d = blockDifference(ref, file);
        const bool ok = d >= 0 && d <= 150.0;
        std::printf(
            "%s %s against %s: %s\n", ok ? "ok  " : "FAIL", file.c_str(), ref.c_str(),
            d < 0 ? "cannot compare" : ("largest block difference " + std::to_string(static_cast<int>(d))).c_str());
        failures += ok ? 0 : 1;
    }
    return failures ? 1 : 0;
}

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "scenes" && argc == 3) return listScenes(argv[2]);
    if (mode == "check" && argc >= 3) return check(argc - 2, argv + 2);
    if (mode == "alike" && argc >= 4) return alike(argv[2], argc - 3, argv + 3);
    std::fprintf(stderr,
                 "usage: image_check scenes BUILD.json | image_check check IMAGE... | "
                 "image_check alike REFERENCE_FOLDER IMAGE...\n");
    return 2;
}
