// The scripts' random numbers.
#pragma once
#include <cstdint>

// Seeds the Mersenne Twister of the scripts' random numbers.
void SeedMersenneTwister(uint32_t seed);
