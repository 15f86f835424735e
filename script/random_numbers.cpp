// The scripts' random numbers. The generator comes with the math commands; seeding has nothing to seed yet.
#include "core/startup_steps.h"

void SeedMersenneTwister(uint32_t) {}
