// The scripts' random numbers. No script command draws from the generator, so seeding has nothing to seed.
#include "script/random_numbers.h"

void SeedMersenneTwister(uint32_t) {}
