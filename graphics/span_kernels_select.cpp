// The kernel table: which routine each slot holds at each level, in which forms, and the choice made once
// at start-up.
#include "core/config.h"
#include "graphics/span_kernels_routines.h"

// Fills g_spanKernels, the table of entry points, one per slot, from a fixed list of routines and
// their forms. A level picks one of two routines for a slot, and the processor flags then pick the
// form of that routine. SelectSpanKernels does this in order: detect the processor, derive the
// level, fill the table. The flags have to be set before the fill, because the choice of form
// reads them at that moment. The remaining functions look up names, entries and runnability in the
// same lists without touching the table, and a forced form only counts at the next fill.
SpanKernelEntry g_spanKernels[SPAN_KERNEL_COUNT];

namespace {

// Index into a routine's list of forms, or negative for the automatic choice. It applies to the
// whole table at once, so a routine with a shorter list, or a form the processor lacks, falls back
// to the automatic choice.
int g_spanKernelForcedVariant = -1;

// A routine of the slot table with its reference form. Faster forms go after it in the same list, each
// with the processor flag it needs.
#define SPAN_ROUTINE(var, slot, name, fn)                                                  \
    const SpanKernelVariant var##Variants[] = {                                            \
        {"scalar", MakeSpanKernelEntry<slot>(fn), nullptr},                                \
    };                                                                                     \
    const SpanKernelRoutine var = {name, var##Variants,                                    \
                                   int(sizeof var##Variants / sizeof var##Variants[0])}

// A routine of levels 2 and 3 with its reference form `fn` and, on x86-64, the SSE2 and AVX2 forms
// `vec`Sse2 and `vec`Avx2.
#if defined(__x86_64__)
#define SPAN_ROUTINE_VECTOR(var, slot, name, fn, vec)                                      \
    const SpanKernelVariant var##Variants[] = {                                            \
        {"scalar", MakeSpanKernelEntry<slot>(fn), nullptr},                                \
        {"sse2", MakeSpanKernelEntry<slot>(vec##Sse2), &g_cpuFeatures[CPU_SSE2]},          \
        {"avx2", MakeSpanKernelEntry<slot>(vec##Avx2), &g_cpuFeatures[CPU_AVX2]},          \
    };                                                                                     \
    const SpanKernelRoutine var = {name, var##Variants,                                    \
                                   int(sizeof var##Variants / sizeof var##Variants[0])}
#else
// Here `vec` is dropped unused, so its Sse2 and Avx2 functions need not exist on other processors.
#define SPAN_ROUTINE_VECTOR(var, slot, name, fn, vec) SPAN_ROUTINE(var, slot, name, fn)
#endif

// Each line below defines two constants, the list of forms and the routine that points at it. The
// slot is a template argument of MakeSpanKernelEntry, so it must be a compile-time constant.
SPAN_ROUTINE(kZero, SPAN_ZERO, "ZeroSpan", ZeroSpan);
SPAN_ROUTINE(kFillBytes, SPAN_FILL_BYTE, "FillSpanBytes", FillSpanBytes);
// Runs the same function as kFillBytes; only the reported name tells the two levels apart. The
// dword fill, multiply, lighten and darken pairs work the same way.
SPAN_ROUTINE(kFillBytesAligned, SPAN_FILL_BYTE, "FillSpanBytesAligned", FillSpanBytes);
SPAN_ROUTINE(kFillDwords, SPAN_FILL_DWORD, "FillSpanDwords", FillSpanDwords);
SPAN_ROUTINE(kFillDwordsAligned, SPAN_FILL_DWORD, "FillSpanDwordsAligned", FillSpanDwords);
SPAN_ROUTINE(kCopy, SPAN_COPY, "CopySpan", CopySpan);
SPAN_ROUTINE(kLerpMmx, SPAN_LERP, "LerpSpanMmx", LerpSpanMmx);
SPAN_ROUTINE(kLerpSse, SPAN_LERP, "LerpSpanSse", LerpSpanSse);
SPAN_ROUTINE(kAlphaMmx, SPAN_ALPHA, "AlphaBlendSpanMmx", AlphaBlendSpanMmx);
// The reference and the prefix differ here: AlphaBlendSpanSse is the scalar form, while the prefix
// AlphaBlendSpan gives AlphaBlendSpanSse2 and AlphaBlendSpanAvx2.
SPAN_ROUTINE_VECTOR(kAlphaSse, SPAN_ALPHA, "AlphaBlendSpanSse", AlphaBlendSpanSse, AlphaBlendSpan);
SPAN_ROUTINE(kAlphaOpacityMmx, SPAN_ALPHA_OPACITY, "AlphaBlendSpanOpacityMmx", AlphaBlendSpanOpacityMmx);
SPAN_ROUTINE_VECTOR(kAlphaOpacitySse, SPAN_ALPHA_OPACITY, "AlphaBlendSpanOpacitySse", AlphaBlendSpanOpacitySse,
                    AlphaBlendSpanOpacity);
SPAN_ROUTINE(kMask, SPAN_MASK, "MaskBlendSpan", MaskBlendSpan);
SPAN_ROUTINE(kMaskSse, SPAN_MASK, "MaskBlendSpanSse", MaskBlendSpanSse);
SPAN_ROUTINE(kLerp3Mmx, SPAN_LERP3, "LerpTwoSpansMmx", LerpTwoSpansMmx);
SPAN_ROUTINE(kLerp3Sse, SPAN_LERP3, "LerpTwoSpansSse", LerpTwoSpansSse);
SPAN_ROUTINE(kAdd, SPAN_ADD, "AddSpan", AddSpan);
SPAN_ROUTINE(kAddOpacity, SPAN_ADD_OPACITY, "AddSpanOpacity", AddSpanOpacity);
SPAN_ROUTINE(kSubtract, SPAN_SUBTRACT, "SubtractSpan", SubtractSpan);
SPAN_ROUTINE(kMultiplyMmx, SPAN_MULTIPLY, "MultiplySpanMmx", MultiplySpan);
SPAN_ROUTINE(kMultiplySse, SPAN_MULTIPLY, "MultiplySpanSse", MultiplySpan);
SPAN_ROUTINE(kScreenMmx, SPAN_SCREEN, "ScreenSpanMmx", ScreenSpanMmx);
SPAN_ROUTINE(kScreenSse, SPAN_SCREEN, "ScreenSpanSse", ScreenSpanSse);
SPAN_ROUTINE(kScreenOpacity, SPAN_SCREEN_OPACITY, "ScreenSpanOpacity", ScreenSpanOpacity);
SPAN_ROUTINE(kLightenTable, SPAN_LIGHTEN, "LightenSpanTable", LightenSpan);
SPAN_ROUTINE(kLightenSse, SPAN_LIGHTEN, "LightenSpanSse", LightenSpan);
SPAN_ROUTINE(kDarkenTable, SPAN_DARKEN, "DarkenSpanTable", DarkenSpan);
SPAN_ROUTINE(kDarkenSse, SPAN_DARKEN, "DarkenSpanSse", DarkenSpan);
SPAN_ROUTINE(kLinearBurn, SPAN_LINEAR_BURN, "LinearBurnSpan", LinearBurnSpan);
SPAN_ROUTINE(kLinearLight, SPAN_LINEAR_LIGHT, "LinearLightSpan", LinearLightSpan);
SPAN_ROUTINE(kDownscaleMmx, SPAN_DOWNSCALE_2X2, "Downscale2x2SpanMmx", Downscale2x2SpanMmx);
SPAN_ROUTINE(kDownscaleSse, SPAN_DOWNSCALE_2X2, "Downscale2x2SpanSse", Downscale2x2SpanSse);
// Level 1 keeps the over family in its plain form only.
SPAN_ROUTINE(kOverPlain, SPAN_OVER, "OverSpan", OverSpan);
SPAN_ROUTINE(kOverOpacityPlain, SPAN_OVER_OPACITY, "OverSpanOpacity", OverSpanOpacity);
SPAN_ROUTINE(kFadeOverPlain, SPAN_FADE_OVER, "FadeDestOverSpan", FadeDestOverSpan);
SPAN_ROUTINE(kFadeOverOpacityPlain, SPAN_FADE_OVER_OPACITY, "FadeDestOverSpanOpacity", FadeDestOverSpanOpacity);
// Carries the same name as the level 1 routine and the same reference, but adds the vector forms,
// so form 1 of this slot exists at levels 2 and 3 and not at level 1.
SPAN_ROUTINE_VECTOR(kOver, SPAN_OVER, "OverSpan", OverSpan, OverSpan);
SPAN_ROUTINE_VECTOR(kOverOpacity, SPAN_OVER_OPACITY, "OverSpanOpacity", OverSpanOpacity, OverSpanOpacity);
SPAN_ROUTINE_VECTOR(kFadeOver, SPAN_FADE_OVER, "FadeDestOverSpan", FadeDestOverSpan, FadeDestOverSpan);
SPAN_ROUTINE_VECTOR(kFadeOverOpacity, SPAN_FADE_OVER_OPACITY, "FadeDestOverSpanOpacity", FadeDestOverSpanOpacity,
                    FadeDestOverSpanOpacity);
#undef SPAN_ROUTINE_VECTOR
#undef SPAN_ROUTINE

// The routine of each slot at level 1 and at levels 2 and 3.
const SpanKernelRoutine* const kSlotRoutines[SPAN_KERNEL_COUNT][2] = {
    {&kZero, &kZero},
    {&kFillBytes, &kFillBytesAligned},
    {&kFillDwords, &kFillDwordsAligned},
    {&kCopy, &kCopy},
    {&kLerpMmx, &kLerpSse},
    {&kAlphaMmx, &kAlphaSse},
    {&kAlphaOpacityMmx, &kAlphaOpacitySse},
    {&kMask, &kMaskSse},
    {&kLerp3Mmx, &kLerp3Sse},
    {&kAdd, &kAdd},
    {&kAddOpacity, &kAddOpacity},
    {&kSubtract, &kSubtract},
    {&kMultiplyMmx, &kMultiplySse},
    {&kScreenMmx, &kScreenSse},
    {&kScreenOpacity, &kScreenOpacity},
    {&kLightenTable, &kLightenSse},
    {&kDarkenTable, &kDarkenSse},
    {&kLinearBurn, &kLinearBurn},
    {&kLinearLight, &kLinearLight},
    {&kDownscaleMmx, &kDownscaleSse},
    {&kOverPlain, &kOver},
    {&kOverOpacityPlain, &kOverOpacity},
    {&kFadeOverPlain, &kFadeOver},
    {&kFadeOverOpacityPlain, &kFadeOverOpacity},
};

// Answers null for a slot or level out of range, which the query functions turn into 0 or null.
const SpanKernelRoutine* RoutineAt(int slot, int level)
{
    if (slot < 0 || slot >= SPAN_KERNEL_COUNT || level < 1 || level > 3) return nullptr;
    // Levels 2 and 3 share the second column, so they differ in nothing the table holds.
    return kSlotRoutines[slot][level >= 2 ? 1 : 0];
}

// The variant is an index into the list of the routine at that level, with 0 as the reference.
// Null covers a bad slot, a bad level and an index past the list alike.
const SpanKernelVariant* VariantAt(int slot, int level, int variant)
{
    const SpanKernelRoutine* routine = RoutineAt(slot, level);
    if (!routine || variant < 0 || variant >= routine->variantCount) return nullptr;
    return &routine->variants[variant];
}

bool CanRun(const SpanKernelVariant& variant)
{
    // `needs` points at the live flag instead of holding a copy. The lists can therefore be built
    // before detection has run, but an answer is only meaningful afterwards.
    return variant.needs == nullptr || *variant.needs != 0;
}

// The forced variant where it exists and can run, else the last one that can (the reference always can).
const SpanKernelVariant& ChooseVariant(const SpanKernelRoutine& routine)
{
    int forced = g_spanKernelForcedVariant;
    // With 1 forced, kOver yields its SSE2 form where the flag is set, while kAdd, which has one
    // form, fails the range test and goes on to the loop.
    if (forced >= 0 && forced < routine.variantCount && CanRun(routine.variants[forced]))
        return routine.variants[forced];
    // Walks from the end, so a list must run from least to most preferred. With SSE2 set and AVX2
    // clear, v = 2 is refused and v = 1 is taken.
    for (int v = routine.variantCount - 1; v > 0; --v)
        if (CanRun(routine.variants[v])) return routine.variants[v];
    // The reference is returned untested, so entry 0 of a list must need no processor flag.
    return routine.variants[0];
}

}  // namespace

// The later test wins: SSE2 gives level 3 even when the SSE switch is off. With both switches off
// the level stays 1, whatever the processor offers.
int ChooseSpanKernelLevel()
{
    int level = 1;
    if (g_cpuHasSse && g_useSseKernels) level = 2;
    if (g_cpuHasSse2 && g_useSse2Kernels) level = 3;
    return level;
}

void FillSpanKernels(int level)
{
    // Clamping (0 becomes 1, 7 becomes 3) keeps RoutineAt from answering null, which the loop
    // dereferences without a test.
    if (level < 1) level = 1;
    if (level > 3) level = 3;
    for (int slot = 0; slot < SPAN_KERNEL_COUNT; ++slot)
        g_spanKernels[slot] = ChooseVariant(*RoutineAt(slot, level)).entry;
}

void SelectSpanKernels()
{
    // Must come first: both the level and the choice of each form read what detection finds.
    DetectCpuFeatures();
    FillSpanKernels(ChooseSpanKernelLevel());
}

int SpanKernelVariantCount(int slot, int level)
{
    const SpanKernelRoutine* routine = RoutineAt(slot, level);
    return routine ? routine->variantCount : 0;
}

const char* SpanKernelRoutineName(int slot, int level)
{
    const SpanKernelRoutine* routine = RoutineAt(slot, level);
    return routine ? routine->name : nullptr;
}

const char* SpanKernelVariantName(int slot, int level, int variant)
{
    const SpanKernelVariant* found = VariantAt(slot, level, variant);
    return found ? found->name : nullptr;
}

// Hands out the entry even where the processor cannot run it, so ask SpanKernelVariantRunnable
// before calling through it.
SpanKernelEntry SpanKernelVariantEntry(int slot, int level, int variant)
{
    const SpanKernelVariant* found = VariantAt(slot, level, variant);
    return found ? found->entry : nullptr;
}

int SpanKernelVariantRunnable(int slot, int level, int variant)
{
    const SpanKernelVariant* found = VariantAt(slot, level, variant);
    // 0 means either that there is no such form or that the processor lacks its flag;
    // SpanKernelVariantCount tells the two apart.
    return found && CanRun(*found) ? 1 : 0;
}

void ForceSpanKernelVariant(int variant)
{
    // The table keeps its present entries until FillSpanKernels runs again. A negative number
    // brings back the automatic choice.
    g_spanKernelForcedVariant = variant;
}
