/*
 * Answers CPUID queries from the processor or from a table that a caller puts in its place. The
 * query functions look at one shared override object first and reach the hardware only while it is
 * inactive. SystemOverrideCpuid turns the table on, and it stays in force until
 * SystemClearCpuidOverride. The object has no lock, so install or clear it while no other thread
 * is querying.
 */
#include "system.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

struct CpuidOverride {
    bool active = false;
    int hasCpuid = 0;
    std::vector<SystemCpuidLeaf> leaves;
};

CpuidOverride& Override()
{
    static CpuidOverride value;
    return value;
}

int RealHasCpuid()
{
#if defined(__x86_64__)
    return 1;
#elif defined(__i386__)
    // Some 32-bit processors lack the instruction; the maximum leaf then reads as 0.
    return __get_cpuid_max(0, nullptr) != 0 ? 1 : 0;
#else
    return 0;
#endif
}

void RealCpuid(uint32_t leaf, uint32_t regs[4])
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    // Subleaf 0 is asked for every leaf, so further subleaves cannot be reached from here.
    __cpuid_count(leaf, 0, a, b, c, d);
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
#else
    (void)leaf;
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
#endif
}

}  // namespace

int SystemHasCpuid()
{
    const CpuidOverride& o = Override();
    return o.active ? o.hasCpuid : RealHasCpuid();
}

int SystemCpuid(uint32_t leaf, uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx)
{
    uint32_t regs[4] = {0, 0, 0, 0};
    int result = -1;
    if (SystemHasCpuid()) {
        result = 0;
        const CpuidOverride& o = Override();
        if (!o.active) {
            RealCpuid(leaf, regs);
        } else {
            // The first entry for the leaf wins. A leaf not in the table still succeeds, with four
            // zero registers.
            for (const SystemCpuidLeaf& entry : o.leaves) {
                if (entry.leaf != leaf) continue;
                regs[0] = entry.eax;
                regs[1] = entry.ebx;
                regs[2] = entry.ecx;
                regs[3] = entry.edx;
                break;
            }
        }
    }
    *eax = regs[0];
    *ebx = regs[1];
    *ecx = regs[2];
    *edx = regs[3];
    return result;
}

int SystemAvxStateEnabled()
{
    // The table carries no register state, so AVX counts as off while an override is active.
    if (Override().active) return 0;
#if defined(__x86_64__) || defined(__i386__)
    uint32_t low = 0, high = 0;
    // ECX 0 selects XCR0. The instruction faults unless the system has enabled XSAVE, so check the
    // OSXSAVE bit of leaf 1 before calling.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    // Bits 1 (SSE) and 2 (AVX) must both be set: 7 passes, 3 does not.
    return (low & 6u) == 6u ? 1 : 0;
#else
    return 0;
#endif
}

void SystemOverrideCpuid(int hasCpuid, const std::vector<SystemCpuidLeaf>& leaves)
{
    CpuidOverride& o = Override();
    o.active = true;
    o.hasCpuid = hasCpuid ? 1 : 0;
    o.leaves = leaves;
}

void SystemClearCpuidOverride()
{
    CpuidOverride& o = Override();
    o.active = false;
    o.hasCpuid = 0;
    o.leaves.clear();
}
