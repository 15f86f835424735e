// The variable store: element getters and setters with their conversions and silent range checks, the
// compound assignment operators, shapes, resizing and the key counters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/input_state.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "script/variables.h"
#include "tests/support/script_world.h"

namespace {

struct VariableStoreTest : ::testing::Test {
    ScriptWorld world;
};

const int64_t MIN64 = INT64_MIN;
const int64_t MAX64 = INT64_MAX;

// The rows run through g_assignOps, whose integer operators sit at 0 to 8: assign, add, subtract,
// multiply, divide, remainder, and, or, exclusive or.
TEST_F(VariableStoreTest, IntegerAssignmentOperators)
{
    RegisterAssignOps();
    struct Row {
        int op;
        int64_t start, value, want;
    };
    // Results wrap around in 64 bits: MAX64 + 1 gives MIN64 and MAX64 * 2 gives -2. Dividing by 0,
    // or taking the remainder by 0, keeps the old value. MIN64 by -1 has a quotient that does not
    // fit, so it has fixed results here: MIN64 for the division and 0 for the remainder.
    const Row rows[] = {
        {0, 5, -9, -9},         {1, 5, 3, 8},           {1, MAX64, 1, MIN64},  {2, 5, 7, -2},
        {2, MIN64, 1, MAX64},   {3, 6, -7, -42},        {3, MAX64, 2, -2},     {4, 7, 2, 3},
        {4, -7, 2, -3},         {4, 7, 0, 7},           {4, MIN64, -1, MIN64}, {5, -7, 2, -1},
        {5, 7, -2, 1},          {5, 7, 0, 7},           {5, MIN64, -1, 0},     {6, 12, 10, 8},
        {7, 12, 10, 14},        {8, 12, 10, 6},
    };
    world.DeclareInt(1000, {10});
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "op " << row.op << " on " << row.start << " with " << row.value);
        SetVarElementInt(1000, 3, row.start);
        g_assignOps[row.op].intOp(1000, 3, row.value);
        EXPECT_EQ(GetVarElementInt(1000, 3), row.want);
        // Out of range and the wrong element type change nothing.
        g_assignOps[row.op].intOp(1000, 10, row.value);
        g_assignOps[row.op].intOp(1000, -1, row.value);
        g_assignOps[row.op].intOp(1100, 0, row.value);
        // Element 9 is the last one, so it would show a write to index 10 that had been clamped
        // instead of dropped.
        EXPECT_EQ(GetVarElementInt(1000, 9), 0);
    }
}

TEST_F(VariableStoreTest, FloatingAssignmentOperators)
{
    RegisterAssignOps();
    struct Row {
        int op;
        double start, value, want;
    };
    // Remainder and the bit operators first cut both sides to whole numbers: 7.9 and 2.5 become 7
    // and 2, which leaves 1. A divisor of 0.5 becomes 0, so 7.5 stays as it was, just as when
    // dividing by 0.0.
    const Row rows[] = {
        {0, 5.5, -1.25, -1.25}, {1, 5.5, 0.25, 5.75}, {2, 5.5, 0.25, 5.25}, {3, 1.5, -3.0, -4.5},
        {4, 7.5, 2.0, 3.75},    {4, 7.5, 0.0, 7.5},   {5, 7.9, 2.5, 1.0},   {5, 7.5, 0.5, 7.5},
        {5, -7.9, 2.0, -1.0},   {6, 12.7, 10.2, 8.0}, {7, 12.7, 10.2, 14.0}, {8, 12.7, 10.2, 6.0},
    };
    world.DeclareFloat(1000, {4});
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "op " << row.op << " on " << row.start << " with " << row.value);
        SetVarElementFloat(1000, 2, row.start);
        // The floating operators follow the nine integer ones in the same table, in the same
        // order.
        g_assignOps[9 + row.op].floatOp(1000, 2, row.value);
        EXPECT_EQ(GetVarElementFloat(1000, 2), row.want);
        // Index 4 is the first one past the end. The last element, 3, must still be 0 afterwards.
        g_assignOps[9 + row.op].floatOp(1000, 4, row.value);
        EXPECT_EQ(GetVarElementFloat(1000, 3), 0.0);
    }
    // An integer operator on a floating variable (and the reverse) leaves it alone.
    SetVarElementFloat(1000, 0, 2.5);
    g_assignOps[1].intOp(1000, 0, 1);
    EXPECT_EQ(GetVarElementFloat(1000, 0), 2.5);
}

TEST_F(VariableStoreTest, SettersConvertAndIgnoreOutOfRange)
{
    world.DeclareInt(1000, {3});
    world.DeclareFloat(1001, {3});
    world.DeclareText(1002, {3}, "t");

    EXPECT_EQ(SetVarElementInt(1001, 0, 7), 0);
    EXPECT_EQ(GetVarElementFloat(1001, 0), 7.0);
    // Conversion to an integer cuts towards zero, so -2.7 becomes -2 and not -3.
    EXPECT_EQ(SetVarElementFloat(1000, 0, -2.7), 0);
    EXPECT_EQ(GetVarElementInt(1000, 0), -2);
    // NaN and 1e30 have no 64-bit integer value, and C++ leaves a plain cast of them undefined.
    // The setter must give MIN64 for both and report nothing.
    EXPECT_EQ(SetVarElementFloat(1000, 1, std::nan("")), 0);
    EXPECT_EQ(GetVarElementInt(1000, 1), MIN64);
    EXPECT_EQ(SetVarElementFloat(1000, 2, 1e30), 0);
    EXPECT_EQ(GetVarElementInt(1000, 2), MIN64);
    EXPECT_EQ(ScriptWorld::LastError(), 0);

    struct OutOfRange {
        int32_t id, element;
    };
    // The first two places miss the elements of a declared variable, and the other three name ids
    // that have none. Storing "x" at 1000/3 raises no error although variable 1000 holds integers,
    // so the range is judged before the value type.
    for (OutOfRange at : {OutOfRange{1000, 3}, {1000, -1}, {1100, 0}, {-1, 0}, {1003, 0}}) {
        SCOPED_TRACE(testing::Message() << at.id << "/" << at.element);
        EXPECT_EQ(SetVarElementInt(at.id, at.element, 1), -1);
        EXPECT_EQ(SetVarElementFloat(at.id, at.element, 1.0), -1);
        EXPECT_EQ(SetVarElementString(at.id, at.element, "x"), -1);
        EXPECT_EQ(GetVarElementInt(at.id, at.element), 0);
        EXPECT_EQ(GetVarElementFloat(at.id, at.element), 0.0);
        EXPECT_EQ(GetVarElementString(at.id, at.element), nullptr);
    }
    EXPECT_EQ(ScriptWorld::LastError(), 0) << "out-of-range writes are silent";
    EXPECT_EQ(SetVarElementString(1002, 3, "x"), -1);
    EXPECT_STREQ(GetVarElementString(1002, 2), "t");
}

TEST_F(VariableStoreTest, WrongValueTypesAreFatal)
{
    world.DeclareInt(1000);
    world.DeclareText(1001, {}, "keep");
    struct Row {
        const char* what;
        int (*store)();
        int result;
    };
    // The return value alone does not show the failure: a number stored into a text returns 0, a
    // text stored into a number returns -1, and both raise the same fatal error.
    const Row rows[] = {
        {"text into an integer", [] { return SetVarElementString(1000, 0, "5"); }, -1},
        {"counted text into an integer", [] { return SetVarElementStringN(1000, 0, "5", 1); }, -1},
        {"integer into a text", [] { return SetVarElementInt(1001, 0, 5); }, 0},
        {"floating into a text", [] { return SetVarElementFloat(1001, 0, 5.0); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Without this, an error left by the row before could satisfy the check of the next one.
        ScriptWorld::ClearErrors();
        EXPECT_EQ(row.store(), row.result);
        EXPECT_EQ(ScriptWorld::LastError(), ERR_WRONG_VALUE_TYPE);
        EXPECT_EQ(g_quitRequested.load(), 1);
    }
    EXPECT_EQ(GetVarElementInt(1000, 0), 0);
    EXPECT_STREQ(GetVarElementString(1001, 0), "keep");
    EXPECT_EQ(GetVarElementString(1000, 0), nullptr) << "an integer variable has no text";
}

TEST_F(VariableStoreTest, TextElementsHoldAnyLengthAndCountedBytes)
{
    world.DeclareText(1000, {2}, "ab");
    std::string big(10000, 'q');
    // 10000 bytes must arrive whole, so a text element has no small fixed capacity.
    EXPECT_EQ(SetVarElementString(1000, 0, big.c_str()), 0);
    EXPECT_EQ(std::strlen(GetVarElementString(1000, 0)), big.size());
    EXPECT_EQ(SetVarElementStringN(1000, 1, "xyz", 2), 0);
    EXPECT_STREQ(GetVarElementString(1000, 1), "xy");
    // Storing an element's own text into it.
    char* own = GetVarElementString(1000, 1);
    EXPECT_EQ(SetVarElementStringN(1000, 1, own + 1, 1), 0);
    EXPECT_STREQ(GetVarElementString(1000, 1), "y");
}

TEST_F(VariableStoreTest, ShapesAndTheirLimits)
{
    struct Row {
        const char* what;
        std::vector<int32_t> dims;
        int32_t error;
        int64_t count;
    };
    // The limit is inclusive: 4,000,000 elements pass, while 2000 x 2001 = 4,002,000 do not. 65536
    // cubed is 0 in 32 bits, so a narrow product would miss the limit. -2 x -3 gives a harmless
    // looking 6, so each dimension needs its own check.
    const Row rows[] = {
        {"single value", {}, 0, 1},
        {"2 x 3", {2, 3}, 0, 6},
        {"eight dimensions", {2, 2, 2, 2, 2, 2, 2, 2}, 0, 256},
        {"exactly 4,000,000", {2000, 2000}, 0, 4000000},
        {"2000 x 2001", {2000, 2001}, ERR_TOO_MANY_ELEMENTS, 0},
        {"a large product that would overflow", {65536, 65536, 65536}, ERR_TOO_MANY_ELEMENTS, 0},
        {"a zero dimension", {3, 0}, ERR_NO_ELEMENTS, 0},
        {"a negative dimension", {-1}, ERR_NO_ELEMENTS, 0},
        {"two negative dimensions", {-2, -3}, ERR_NO_ELEMENTS, 0},
        {"nine dimensions", {1, 1, 1, 1, 1, 1, 1, 1, 1}, ERR_TOO_MANY_DIMS, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptWorld::ClearErrors();
        VarShape shape;
        shape.dimCount = uint8_t(row.dims.size());
        // Only as many sizes are copied as the shape has room for. dimCount keeps the full 9,
        // which is what the nine-dimension row needs to be refused.
        for (size_t k = 0; k < row.dims.size() && k < MAX_VAR_DIMS; k++) shape.dims[k] = row.dims[k];
        int64_t count = -5;
        EXPECT_EQ(CountShapeElements(shape, &count), row.error ? -1 : 0);
        EXPECT_EQ(ScriptWorld::LastError(), row.error);
        // The count is checked on success only. After an error a caller must not rely on it.
        if (!row.error) {
            EXPECT_EQ(count, row.count);
        }
    }
}

TEST_F(VariableStoreTest, AFailedAllocationOrRecountLeavesTheVariable)
{
    world.DeclareInt(1000, {2, 3}, 4);
    VarShape bad;
    bad.dimCount = 2;
    bad.dims[0] = 2000;
    bad.dims[1] = 2001;
    // The refused request asks for another type, shape and fill value than the variable has. Type,
    // sizes, count and the last element are all checked, so a half-done change would show.
    EXPECT_EQ(AllocFloatArrayVar(1000, bad, 1.0), -1);
    const ScriptVariable& var = g_variables[1000];
    EXPECT_EQ(var.type, VAR_INT);
    EXPECT_EQ(var.dimCount, 2);
    EXPECT_EQ(var.dims[1], 3);
    EXPECT_EQ(var.elementCount, 6);
    EXPECT_EQ(GetVarElementInt(1000, 5), 4);

    // The product of -2 and -3 is 6, exactly the present count. A recount that looked only at the
    // product would accept these sizes.
    g_variables[1000].dims[0] = -2;
    g_variables[1000].dims[1] = -3;
    EXPECT_EQ(RecountElements(1000), -1);
    EXPECT_EQ(var.elementCount, 6);
    g_variables[1000].dims[0] = 3;
    EXPECT_EQ(RecountElements(1000), -1) << "3 x -3 is refused too";
    g_variables[1000].dims[1] = 1;
    EXPECT_EQ(RecountElements(1000), 0);
    EXPECT_EQ(var.elementCount, 3);
}

TEST_F(VariableStoreTest, AllocationFromTheVariablesOwnShape)
{
    // As the initial values set a type and a shape, then allocate from it.
    g_variables[1000].dimCount = 2;
    g_variables[1000].dims[0] = 2;
    g_variables[1000].dims[1] = 2;
    // The allocation gets no shape and uses the 2 x 2 already in the variable, which gives 4
    // elements. Only the first 2 bytes of "abc" are used, so the last element reads "ab".
    EXPECT_EQ(AllocStringArrayVar(1000, "abc", 2), 0);
    EXPECT_EQ(g_variables[1000].elementCount, 4);
    EXPECT_STREQ(GetVarElementString(1000, 3), "ab");
    EXPECT_EQ(AllocIntArrayVar(1100, 1), -1) << "an id outside the table";
    EXPECT_EQ(ScriptWorld::LastError(), 108010);
}

TEST_F(VariableStoreTest, ResizeKeepsTheFirstElements)
{
    struct Row {
        const char* what;
        uint8_t type;
        int32_t from, to;
    };
    const Row rows[] = {{"integers grow", VAR_INT, 3, 5},  {"integers shrink", VAR_INT, 5, 2},
                        {"floats grow", VAR_REAL, 2, 4},   {"texts grow", VAR_TEXT, 2, 4},
                        {"texts shrink", VAR_TEXT, 4, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.type == VAR_INT) world.DeclareInt(1000, {row.from}, 7);
        if (row.type == VAR_REAL) world.DeclareFloat(1000, {row.from}, 7.0);
        if (row.type == VAR_TEXT) world.DeclareText(1000, {row.from}, "7");
        ASSERT_EQ(ResizeVarDim1(1000, row.to), 0);
        EXPECT_EQ(g_variables[1000].dims[0], row.to);
        EXPECT_EQ(g_variables[1000].elementCount, row.to);
        for (int32_t e = 0; e < row.to; e++) {
            bool kept = e < row.from;
            if (row.type == VAR_TEXT) {
                EXPECT_STREQ(GetVarElementString(1000, e), kept ? "7" : "");
            } else {
                // Reading through the floating getter covers integer and floating rows alike,
                // since it converts integers.
                EXPECT_EQ(GetVarElementFloat(1000, e), kept ? 7.0 : 0.0);
            }
        }
        // One past the new end reads as 0, whether the variable grew or shrank.
        EXPECT_EQ(GetVarElementInt(1000, row.to), 0);
    }
    ScriptWorld::ClearErrors();
    EXPECT_EQ(ResizeVarDim1(1000, 0), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_NO_ELEMENTS);
    // The last row shrank the texts to one element, and the refused resize to 0 must leave that
    // one in place.
    EXPECT_EQ(g_variables[1000].elementCount, 1);
}

// A released key keeps only negative counters and a held key only positive ones. A value of the
// wrong sign is stored as 0, not ignored.
TEST_F(VariableStoreTest, KeyCountersTakeOnlyTheSignOfTheirPhase)
{
    struct Row {
        uint8_t phase;
        int64_t value, want;
    };
    const Row rows[] = {
        {KEY_PHASE_RELEASED, 5, 0}, {KEY_PHASE_RELEASED, -5, -5}, {KEY_PHASE_RELEASED, 0, 0},
        {KEY_PHASE_HELD, 3, 3},     {KEY_PHASE_HELD, -3, 0},      {KEY_PHASE_HELD, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.phase) << " " << row.value);
        g_keyPhase[65] = row.phase;
        // Because of the 99, an expected 0 can only come from a store.
        g_keyCounter[65] = 99;
        StoreKeyCounter(65, row.value);
        EXPECT_EQ(g_keyCounter[65], row.want);
    }
    // The first slot past the end and slot -1 must be turned away without touching memory. Nothing
    // is compared afterwards; the calls only have to return.
    StoreKeyCounter(KEY_SLOT_COUNT, -1);
    StoreKeyCounter(-1, -1);
}

}  // namespace
