// The processor probe: which instruction-set extensions the processor reports through CPUID.
#include "graphics/span_kernels.h"
#include "platform/system.h"

uint8_t g_cpuFeatures[CPU_FEATURE_COUNT];

namespace {

enum CpuidRegister { REG_EBX, REG_ECX, REG_EDX };

struct FeatureBit {
    CpuidRegister reg;
    int bit;
    CpuFeature feature;
};

const FeatureBit kLeaf1Bits[] = {
    {REG_EDX, 23, CPU_MMX},   {REG_EDX, 25, CPU_SSE},   {REG_EDX, 26, CPU_SSE2},  {REG_ECX, 0, CPU_SSE3},
    {REG_ECX, 9, CPU_SSSE3},  {REG_ECX, 19, CPU_SSE41}, {REG_ECX, 20, CPU_SSE42},
};

const FeatureBit kExtendedLeaf1Bits[] = {
    {REG_EDX, 31, CPU_3DNOW},
    {REG_EDX, 30, CPU_3DNOW_EXT},
    {REG_ECX, 6, CPU_SSE4A},
    {REG_ECX, 11, CPU_XOP},
};

const FeatureBit kLeaf7Bits[] = {
    {REG_EBX, 5, CPU_AVX2},
};

// Asks `featureLeaf` when the range's highest leaf (CPUID of `rangeLeaf`) lies above `rangeLeaf`, and sets
// the flags of its bits.
template <size_t N>
void ReadFeatureLeaf(uint32_t rangeLeaf, uint32_t featureLeaf, const FeatureBit (&bits)[N])
{
    uint32_t eax, ebx, ecx, edx;
    if (SystemCpuid(rangeLeaf, &eax, &ebx, &ecx, &edx) != 0 || eax <= rangeLeaf) return;
    if (SystemCpuid(featureLeaf, &eax, &ebx, &ecx, &edx) != 0) return;
    for (const FeatureBit& b : bits) {
        uint32_t reg = b.reg == REG_EBX ? ebx : b.reg == REG_ECX ? ecx : edx;
        g_cpuFeatures[b.feature] = uint8_t((reg >> b.bit) & 1);
    }
}

// AVX2 counts only where leaf 1 reports OSXSAVE (ECX bit 27) and the system saves the AVX state.
void ReadAvx2()
{
    uint32_t eax, ebx, ecx, edx;
    if (SystemCpuid(0, &eax, &ebx, &ecx, &edx) != 0 || eax < 7) return;
    if (SystemCpuid(1, &eax, &ebx, &ecx, &edx) != 0 || ((ecx >> 27) & 1) == 0) return;
    if (!SystemAvxStateEnabled()) return;
    ReadFeatureLeaf(0, 7, kLeaf7Bits);
}

}  // namespace

int IsCpuidSupported()
{
    return SystemHasCpuid() ? 1 : 0;
}

void DetectCpuFeatures()
{
    for (uint8_t& flag : g_cpuFeatures) flag = 0;
    if (!IsCpuidSupported()) return;
    ReadFeatureLeaf(0, 1, kLeaf1Bits);
    ReadFeatureLeaf(0x80000000u, 0x80000001u, kExtendedLeaf1Bits);
    ReadAvx2();
}
