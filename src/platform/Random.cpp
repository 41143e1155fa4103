/*
 * All draws share one generator with a fixed starting seed, so a run repeats only while the calls
 * keep their order.
 */
#include "platform/Random.h"

#include <random>

namespace kb::random {
namespace {
std::mt19937& engine() {
    static std::mt19937 e(5489u);
    return e;
}
}  // namespace

void setSeed(std::uint32_t seed) { engine().seed(seed); }

float value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine()); }

float range(float min, float max) {
    if (max < min) return min;
    return min + (max - min) * value();
}

int range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Both ends are inclusive here: range(0, 3) draws from 0 to 2.
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine());
}

}  // namespace kb::random
