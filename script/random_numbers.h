// The scripts' random numbers: one MT19937 generator, seeded once at start-up and drawn only by the math
// command's random integer.
#pragma once
#include <cstdint>

constexpr int MT_STATE_WORDS = 624;

// The generator's state and the index of its next word (MT_STATE_WORDS: all words to be regenerated).
extern uint32_t g_mtState[MT_STATE_WORDS];
extern int32_t g_mtIndex;

// The published MT19937 initialisation of all 624 words from the seed; the index becomes 624.
void SeedMersenneTwister(uint32_t seed);
// The published MT19937 output: the words are regenerated when the index is past the last, then the word
// at the index is tempered and returned and the index advances.
uint32_t GenerateRandom32();
