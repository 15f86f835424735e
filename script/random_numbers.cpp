// The scripts' random numbers. No script command draws from the generator, so seeding has nothing to seed.
#include "core/startup_steps.h"

void SeedMersenneTwister(uint32_t) {}
