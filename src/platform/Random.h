#pragma once
// Uniform random numbers with a settable seed (the same seed gives the same run).
#include <cstdint>

namespace kb::random {

void setSeed(std::uint32_t seed);
float value();                         // [0, 1]
float range(float min, float max);     // [min, max]
int range(int min, int maxExclusive);  // [min, maxExclusive); min when the range is empty

}  // namespace kb::random
