// MT19937, as its authors published it (init_genrand and genrand_int32).
#include "script/random_numbers.h"

// Seeding fills the shared state and marks it used up, so the first draw regenerates all words in
// place and later draws temper one word each until the index runs out. Unseeded, the zeroed state
// yields only zeros.
uint32_t g_mtState[MT_STATE_WORDS];
int32_t g_mtIndex = MT_STATE_WORDS;

namespace {

constexpr int MT_SHIFT = 397;
constexpr uint32_t MATRIX_A = 0x9908B0DFu, UPPER_MASK = 0x80000000u, LOWER_MASK = 0x7FFFFFFFu;

uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t shifted)
{
    const uint32_t y = (upper & UPPER_MASK) | (lower & LOWER_MASK);
    return shifted ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
}

void RegenerateWords()
{
    int k = 0;
    for (; k < MT_STATE_WORDS - MT_SHIFT; k++)
        g_mtState[k] = Twist(g_mtState[k], g_mtState[k + 1], g_mtState[k + MT_SHIFT]);
    // From k = 227 the partner index wraps: word 227 mixes in word 0, already regenerated in this
    // pass, so the words must be rewritten in ascending order.
    for (; k < MT_STATE_WORDS - 1; k++)
        g_mtState[k] = Twist(g_mtState[k], g_mtState[k + 1], g_mtState[k + MT_SHIFT - MT_STATE_WORDS]);
    g_mtState[MT_STATE_WORDS - 1] =
        Twist(g_mtState[MT_STATE_WORDS - 1], g_mtState[0], g_mtState[MT_SHIFT - 1]);
    g_mtIndex = 0;
}

}  // namespace

void SeedMersenneTwister(uint32_t seed)
{
    g_mtState[0] = seed;
    for (int k = 1; k < MT_STATE_WORDS; k++) {
        const uint32_t prev = g_mtState[k - 1];
        // The product wraps modulo 2^32; adding k keeps a zero seed from leaving every word zero.
        g_mtState[k] = 1812433253u * (prev ^ (prev >> 30)) + uint32_t(k);
    }
    g_mtIndex = MT_STATE_WORDS;
}

uint32_t GenerateRandom32()
{
    if (g_mtIndex < 0 || g_mtIndex >= MT_STATE_WORDS) RegenerateWords();
    uint32_t y = g_mtState[g_mtIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}
