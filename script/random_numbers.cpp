// The scripts' random numbers. The generator comes with the math commands; seeding has nothing to seed yet.
#include "script/random_numbers.h"

void SeedMersenneTwister(uint32_t) {}
