// The script machine against a plain reference written here from the machine's rules. Generated programs
// (random expressions over every opcode and evaluator kind, assignments with every operator, nested
// blocks and loops, gosubs with parameters and return values, texts and arrays, damaged items and
// run-time errors) run on the engine, through the scheduler, and on the reference, which interprets the
// same bytecode on a stack of its own values; both must end with the same variables and the same
// reports (the first, shown in the error dialog, and the last with its line).
#include <gtest/gtest.h>

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/errors.h"
#include "platform/headless/control.h"
#include "script/command_slots.h"
#include "script/variables.h"
#include "tests/support/project_world.h"

namespace {

using C = ExprCode;

// The variables of the generated programs.
enum : uint16_t {
    INT_A = 1000, INT_B, INT_C,
    REAL_A = 1010, REAL_B,
    TEXT_A = 1020, TEXT_B,
    INT_ARRAY = 1030,   // 3 x 4
    REAL_ARRAY = 1031,  // 5
    TEXT_ARRAY = 1032,  // 3
    UNDECLARED = 1040,  // inside the table, never declared
    WHILE_COUNTER = 1050,  // the counters of re-tested blocks, one per depth
    OUTSIDE = 5000,     // outside the table
};
constexpr uint16_t LOOP_COUNTER = 48, NINE_NINE_NINE = 49, CALL_INT = 50, RETURN_INT = 54;
constexpr int SUBROUTINES = 3;

// ---------------------------------------------------------------------------------------------------
// The reference machine.

int64_t Wrap(uint64_t v) { return int64_t(v); }

int64_t Truncate(double v)
{
    if (!(v < 9223372036854775808.0 && v >= -9223372036854775808.0)) return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

int64_t Quotient(int64_t a, int64_t b) { return b == -1 ? Wrap(0 - uint64_t(a)) : a / b; }
int64_t Remainder(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

struct Value {
    bool text = false;
    int64_t i = 0;
    double r = 0.0;
    std::string t;
};

struct RefVar {
    uint8_t type = VAR_NONE;
    std::vector<int32_t> dims;
    std::vector<int64_t> ints;
    std::vector<double> reals;
    std::vector<std::string> texts;
    size_t Count() const { return type == VAR_INT ? ints.size() : type == VAR_REAL ? reals.size() : texts.size(); }
};

struct Reference {
    std::map<int32_t, RefVar> vars;  // every declared variable, system ones with their declared type
    int32_t firstError = 0, lastError = 0, lastLine = 0, line = 0;
    bool quit = false;
    int32_t varId = 0;
    int64_t varElement = 0;
    std::vector<int64_t> loopCounters;  // innermost last
    int callDepth = 0;
    int64_t callInt[64][11] = {};
    int64_t returnInt[64][11] = {};

    void Report(int32_t code)
    {
        if (!firstError) firstError = code;
        lastError = code;
        lastLine = line;
        quit = true;
    }
    RefVar* Find(int32_t id)
    {
        auto at = vars.find(id);
        return at == vars.end() ? nullptr : &at->second;
    }
    bool InTable(int32_t id) const { return id >= 0 && id < 1100; }
    uint8_t TypeOf(int32_t id)
    {
        const RefVar* v = Find(id);
        return v ? v->type : uint8_t(VAR_NONE);
    }

    // A number read of an element (system values by sub-index), as the element getters give it.
    int64_t SystemInt(int32_t id, int64_t n)
    {
        if (id == LOOP_COUNTER) return loopCounters.empty() ? 0 : loopCounters.back();
        if (id == NINE_NINE_NINE) return 999;
        if ((id == CALL_INT || id == RETURN_INT) && n >= 1 && n <= 10) {
            const int level = callDepth + (id == RETURN_INT ? 1 : 0);
            return level < 64 ? (id == RETURN_INT ? returnInt[level][n] : callInt[level][n]) : 0;
        }
        return 0;
    }
    bool InRange(int32_t id, int64_t element)
    {
        RefVar* v = Find(id);
        if (!v) return false;
        size_t count = 1;
        for (int32_t d : v->dims) count *= size_t(d);
        return element >= 0 && size_t(element) < count;
    }
    int64_t ElementInt(int32_t id, int64_t element)
    {
        if (!InRange(id, element)) return 0;
        if (id < 1000) return SystemInt(id, element);
        RefVar& v = *Find(id);
        return v.type == VAR_INT ? v.ints[size_t(element)] : Truncate(v.reals[size_t(element)]);
    }
    // Only integer system values are read here.
    double ElementReal(int32_t id, int64_t element)
    {
        if (!InRange(id, element)) return 0.0;
        RefVar& v = *Find(id);
        return v.type == VAR_REAL ? v.reals[size_t(element)] : double(ElementInt(id, element));
    }
};

// One evaluation of bytecode in a mode, on the reference's own stack.
struct RefEval {
    Reference& m;
    uint8_t mode;
    std::vector<Value> stack;
    struct Frame {
        size_t pos;
        uint16_t id;
    };
    std::vector<Frame> frames;
    bool outputRef = false;

    bool IntCtx() const { return mode == 1 || mode == 3 || !frames.empty(); }
    size_t Base() const { return frames.empty() ? 0 : frames.back().pos + 1; }
    bool Has(size_t n) const { return stack.size() >= Base() + n; }
    int Fail(int32_t code)
    {
        m.Report(code);
        return -1;
    }
    Value Number(int64_t i, double r) const
    {
        Value v;
        if (IntCtx()) v.i = i;
        else v.r = r;
        return v;
    }
    Value Text(std::string t) const
    {
        Value v;
        v.text = true;
        v.t = t.substr(0, 4095);
        return v;
    }
    Value Element(int32_t id, int64_t element)
    {
        switch (m.TypeOf(id)) {
        case VAR_TEXT: {
            const RefVar* v = m.Find(id);
            const bool in = id >= 1000 && m.InRange(id, element) && size_t(element) < v->texts.size();
            return Text(in ? v->texts[size_t(element)] : "");
        }
        case VAR_INT:
        case VAR_REAL: return Number(m.ElementInt(id, element), m.ElementReal(id, element));
        default: return Number(0, 0.0);
        }
    }
    Value Entry0() const { return stack.empty() ? Value{} : stack[0]; }

    int Item(uint8_t op, const uint8_t* p, uint16_t n);
    int ToNumber(Value& v);
    int Run(const std::vector<uint8_t>& code)
    {
        size_t at = 0;
        while (at < code.size()) {
            if (code.size() - at < 3) return Fail(900310);
            const uint16_t n = uint16_t(code[at + 1] | code[at + 2] << 8);
            if (n > code.size() - at - 3) return Fail(900310);
            if (Item(code[at], code.data() + at + 3, n) != 0) return -1;
            at += 3u + n;
        }
        return 0;
    }
};

int RefEval::ToNumber(Value& v)
{
    const std::string& t = v.t;
    if (t.size() >= 2 && t[0] == '0' && t[1] == 'x') {
        uint64_t value = 0;
        size_t k = 2;
        while (k < t.size() && std::isxdigit(uint8_t(t[k]))) {
            const char c = t[k++];
            value = value << 4 | uint64_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        if (k == 2 || k - 2 > 16) return Fail(108210);
        v = Number(int64_t(value), double(int64_t(value)));
        return 0;
    }
    bool dot = false;
    for (char c : t) {
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.')) return Fail(108210);
        dot = dot || c == '.';
    }
    if (dot) {
        const double d = std::strtod(t.c_str(), nullptr);
        v = Number(Truncate(d), d);
    } else {
        const long long ll = std::strtoll(t.c_str(), nullptr, 10);
        v = Number(ll, double(ll));
    }
    return 0;
}

int RefEval::Item(uint8_t op, const uint8_t* p, uint16_t n)
{
    auto literal = [&](int size) -> int {
        if (n < size) return Fail(900310);
        uint64_t bits = 0;
        for (int k = 0; k < size; k++) bits |= uint64_t(p[k]) << (8 * k);
        if (size < 8 && (bits >> (8 * size - 1) & 1)) bits |= ~uint64_t(0) << (8 * size);
        if (op == 'F') {
            double d;
            std::memcpy(&d, &bits, 8);
            stack.push_back(Number(Truncate(d), d));
        } else {
            stack.push_back(Number(int64_t(bits), double(int64_t(bits))));
        }
        return 0;
    };
    auto varItem = [&](uint16_t* id) -> bool {
        if (n < 3) return false;
        *id = uint16_t(p[1] | p[2] << 8);
        m.varId = *id;
        m.varElement = 0;
        return true;
    };
    uint16_t id = 0;
    switch (op) {
    case 'B': return literal(1);
    case 'W': return literal(2);
    case 'I': return literal(4);
    case 'L':
    case 'F': return literal(8);
    case 'M': {
        if (n < 1) return Fail(900310);
        std::string t;
        for (uint16_t k = 1; k < n && p[k] != p[0]; k++) {
            if (p[k] == '\\' && k + 1 < n) {
                const char c = char(p[++k]);
                if (c == 'n') t += '\n';
                else if (c == 't') t += '\t';
                else if (c == '\\') t += '\\';
                else k--;
                continue;
            }
            t += char(p[k]);
        }
        stack.push_back(Text(t));
        return 0;
    }
    case 'H':
        if (!varItem(&id)) return Fail(900310);
        if (id >= 1000 && !m.InTable(id)) return Fail(108010);
        stack.push_back(Element(id, 0));
        return 0;
    case 'v':
        if (!varItem(&id)) return Fail(900310);
        if (id >= 1000 && m.TypeOf(id) == VAR_NONE) return Fail(108010);
        outputRef = true;
        stack.push_back(Value{});
        return 0;
    case 'V':
        if (!varItem(&id)) return Fail(900310);
        if (id >= 1000 && m.TypeOf(id) == VAR_NONE) return Fail(108010);
        if (frames.size() >= 128 || stack.size() >= 256) return Fail(900310);
        frames.push_back({stack.size(), id});
        stack.push_back(Value{});
        return 0;
    case ')': {
        if (frames.empty()) return Fail(900310);
        const Frame f = frames.back();
        frames.pop_back();
        const size_t count = stack.size() - f.pos - 1;
        if (count > 8) return Fail(900310);
        std::vector<int64_t> indexes;
        for (size_t k = 0; k < count; k++) {
            if (stack[f.pos + 1 + k].text) return Fail(160010);
            indexes.push_back(stack[f.pos + 1 + k].i);
        }
        m.varId = f.id;
        const RefVar* v = m.Find(f.id);
        const size_t dims = v ? v->dims.size() : 0;
        if (count != dims) return Fail(107010);
        int64_t element = 0;
        for (size_t k = 0; k < dims; k++) {
            if (uint32_t(indexes[k]) > uint32_t(v->dims[k] - 1)) return Fail(107010);
            element = element * v->dims[k] + int64_t(uint32_t(indexes[k]));
        }
        m.varElement = element;
        stack.resize(f.pos);
        stack.push_back(Element(f.id, element));
        return 0;
    }
    case 'R': {
        if (!Has(1)) return Fail(900310);
        Value& top = stack.back();
        top = Number(Wrap(0 - uint64_t(top.i)), -top.r);
        return 0;
    }
    case 's': {
        if (!Has(1)) return Fail(900310);
        Value& top = stack.back();
        if (top.text) return 0;
        char digits[512];
        if (IntCtx()) std::snprintf(digits, sizeof digits, "%" PRId64, top.i);
        else std::snprintf(digits, sizeof digits, "%f", top.r);
        top = Text(digits);
        return 0;
    }
    case 'i':
        if (!Has(1)) return Fail(900310);
        return stack.back().text ? ToNumber(stack.back()) : 0;
    case ',': return 0;
    default: break;
    }
    if (!std::strchr("+-*/%=!><ZSAO^&|", op) || op == 0) return Fail(900030);
    if (!Has(2)) return Fail(900310);
    Value b = stack.back();
    stack.pop_back();
    Value& a = stack.back();
    if (op == '+' || op == '=' || op == '!') {
        if (a.text != b.text) return Fail(160010);
        if (a.text) {
            if (op == '+') a = Text(a.t + b.t);
            else {
                const int64_t truth = (a.t == b.t) == (op == '=');
                a = Value{};
                a.i = truth;
                a.r = double(truth);
            }
            return 0;
        }
    }
    const int64_t x = a.i, y = b.i;
    const double u = a.r, w = b.r;
    auto truth = [&](bool t) { return Number(t, t ? 1.0 : 0.0); };
    switch (op) {
    case '+': a = Number(Wrap(uint64_t(x) + uint64_t(y)), u + w); break;
    case '-': a = Number(Wrap(uint64_t(x) - uint64_t(y)), u - w); break;
    case '*': a = Number(Wrap(uint64_t(x) * uint64_t(y)), u * w); break;
    case '/': a = Number(y == 0 ? 0 : Quotient(x, y), w == 0.0 ? 0.0 : u / w); break;
    case '=': a = IntCtx() ? truth(x == y) : truth(u == w); break;
    case '!': a = IntCtx() ? truth(x != y) : truth(u != w); break;
    case '>': a = IntCtx() ? truth(x > y) : truth(u > w); break;
    case '<': a = IntCtx() ? truth(x < y) : truth(u < w); break;
    case 'Z': a = IntCtx() ? truth(x >= y) : truth(u >= w); break;
    case 'S': a = IntCtx() ? truth(x <= y) : truth(u <= w); break;
    case '&': a = IntCtx() ? truth(x && y) : truth(u != 0.0 && w != 0.0); break;
    case '|': a = IntCtx() ? truth(x || y) : truth(u != 0.0 || w != 0.0); break;
    default:
        // The remainder and the bitwise operators have no floating rule: the left entry stays.
        if (!IntCtx()) break;
        if (op == '%') a = Number(y == 0 ? 0 : Remainder(x, y), 0);
        if (op == 'A') a = Number(x & y, 0);
        if (op == 'O') a = Number(x | y, 0);
        if (op == '^') a = Number(x ^ y, 0);
        break;
    }
    return 0;
}

// The result of an evaluation in a mode, the evaluation having run (and maybe failed) to its end.
struct RefResult {
    Value entry0;
    bool failed = false;
};

RefResult Evaluate(Reference& m, const std::vector<uint8_t>& code, uint8_t mode)
{
    RefEval e{m, mode, {}, {}, false};
    RefResult r;
    r.failed = e.Run(code) != 0;
    r.entry0 = e.Entry0();
    return r;
}

// The evaluator kinds' integer and floating readings of an entry.
int64_t AsInt(const RefResult& r, uint8_t kind) { return kind == 2 || kind == 4 ? Truncate(r.entry0.r) : r.entry0.i; }
uint8_t IntMode(uint8_t kind) { return kind == 2 || kind == 4 ? 2 : 1; }

// ---------------------------------------------------------------------------------------------------
// Generated programs, kept as statements that both the assembler and the reference walk.

struct Target {
    uint16_t id = INT_A;
    C code;  // H id, or the array reference with its indexes
};

struct Statement {
    enum Kind { SET, IF, LOOP, GOSUB, WHILE } kind = SET;
    int32_t line = 0;
    // SET
    Target target;
    uint8_t op = 0, valueKind = 1;
    C value;
    // IF: conditions (with their kinds and lines) and their blocks; a last block without a condition
    // is the else branch.
    std::vector<C> conditions;
    std::vector<uint8_t> conditionKinds;
    std::vector<int32_t> conditionLines;
    std::vector<std::vector<Statement>> blocks;
    // LOOP; WHILE: the passes of a block re-tested while its counter is below the count
    int64_t count = 0;
    uint16_t counter = 0;
    // GOSUB: the subroutine and its integer parameters (slot, expression)
    int sub = 0;
    std::vector<std::pair<int, C>> params;
};

struct Subroutine {
    std::vector<Statement> body;
    std::vector<std::pair<int, C>> values;  // return values (slot, expression)
    int32_t returnLine = 0;
};

struct Program {
    std::vector<Statement> main;
    Subroutine subs[SUBROUTINES];
    std::map<int32_t, RefVar> initial;
};

struct Gen {
    uint64_t state;
    // Programs of numbers: plain variables and literals, with now and then what a decoded instruction
    // must leave to its handler (a text, a system variable, an array, a missing variable), and re-tested
    // blocks.
    bool numbers = false;
    explicit Gen(uint64_t seed, bool numbersOnly = false)
        : state(seed * 0x9E3779B97F4A7C15ull + 1), numbers(numbersOnly) {}
    uint32_t Next(uint32_t n)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33) % n;
    }
    bool Chance(uint32_t percent) { return Next(100) < percent; }
    template <class T>
    T Pick(std::initializer_list<T> list)
    {
        return *(list.begin() + Next(uint32_t(list.size())));
    }
};

void GenNum(Gen& g, C& c, int depth, bool inSub);
void GenText(Gen& g, C& c, int depth, bool inSub);

void GenIndex(Gen& g, C& c, int32_t size, bool inSub)
{
    const uint32_t r = g.Next(100);
    if (r < 75) c.Num(g.Next(uint32_t(size)));
    else if (r < 85) c.Num(g.Pick<int64_t>({-1, size, 4294967296ll}));
    else if (r < 95) {
        GenNum(g, c, 1, inSub);
        c.Num(size).Op('%');
    } else {
        c.Text("1");  // a text index
    }
}

void GenArrayRead(Gen& g, C& c, uint16_t id, bool inSub)
{
    c.ArrayRef(id);
    if (id == INT_ARRAY) {
        GenIndex(g, c, 3, inSub);
        if (!g.Chance(3)) GenIndex(g, c, 4, inSub);
    } else {
        GenIndex(g, c, id == REAL_ARRAY ? 5 : 3, inSub);
    }
    c.Close();
}

void GenNumberLeaf(Gen& g, C& c, bool inSub)
{
    const uint32_t r = g.Next(100);
    if (r < 40) {
        const int64_t v = g.Pick<int64_t>({0, 1, 2, 3, -1, 7, -7, 1000003, 500000, INT64_MAX, INT64_MIN});
        if (g.Chance(50)) c.Num(v);
        else c.Int8(int8_t(v));
    } else if (r < 48) {
        c.Real(g.Pick<double>({0.0, 2.5, -7.25, 0.5, 1e20, std::nan("")}));
    } else if (r < 90) {
        c.Var(g.Pick<uint16_t>({INT_A, INT_B, INT_C, REAL_A, REAL_B, LOOP_COUNTER, LOOP_COUNTER, UNDECLARED}),
              uint8_t(g.Next(3)));
    } else if (r < 93) {
        c.Var(TEXT_A);
    } else if (r < 96) {
        c.Var(NINE_NINE_NINE);
    } else if (r < 98) {
        GenArrayRead(g, c, INT_ARRAY, inSub);
    } else {
        c.Var(OUTSIDE);
    }
}

void GenNumLeaf(Gen& g, C& c, bool inSub)
{
    if (g.numbers) return GenNumberLeaf(g, c, inSub);
    const uint32_t r = g.Next(100);
    if (r < 30) {
        const int64_t v = g.Pick<int64_t>({0, 1, 2, 3, -1, 7, -7, 100, 1000003, 500000, 255, -128, 40000, -70000,
                                           INT64_MAX, INT64_MIN, 4294967296ll});
        switch (g.Next(5)) {
        case 0: c.Int8(int8_t(v)); break;
        case 1: c.Int16(int16_t(v)); break;
        case 2: c.Int32(int32_t(v)); break;
        case 3: c.Int64(v); break;
        default: c.Num(v); break;
        }
    } else if (r < 40) {
        c.Real(g.Pick<double>({0.0, 2.5, -7.25, 0.5, 1e20, -1e300, 3.0, std::nan("")}));
    } else if (r < 65) {
        c.Var(g.Pick<uint16_t>({INT_A, INT_B, INT_C, REAL_A, REAL_B, LOOP_COUNTER, NINE_NINE_NINE, UNDECLARED}),
              uint8_t(g.Next(3)));
    } else if (r < 78) {
        GenArrayRead(g, c, g.Pick<uint16_t>({INT_ARRAY, REAL_ARRAY}), inSub);
    } else if (r < 84) {
        c.Text(g.Pick<const char*>({"12", "-3", "1.5", "0x1F", "", "7z", "0x", "--2", "0xFFFFFFFFFFFFFFFF", "9.75"}));
        c.Op('i');
    } else if (r < 87) {
        c.Out(g.Pick<uint16_t>({INT_A, REAL_A, TEXT_A, UNDECLARED}));
    } else if (r < 92) {
        c.ArrayRef(g.Pick<uint16_t>({CALL_INT, RETURN_INT})).Num(g.Next(12)).Close();
    } else if (r < 94) {
        c.Var(OUTSIDE);
    } else {
        GenText(g, c, 1, inSub);
        GenText(g, c, 0, inSub);
        c.Op(g.Pick<char>({'=', '!'}));
    }
}

void GenNum(Gen& g, C& c, int depth, bool inSub)
{
    const uint32_t r = g.Next(100);
    if (depth <= 0 || r < 35) return GenNumLeaf(g, c, inSub);
    if (r < 43) {
        GenNum(g, c, depth - 1, inSub);
        c.Op('R');
        return;
    }
    if (g.numbers && r < 46) {
        if (r == 45) c.Item(',', {});  // a separator before the operands
    } else if (r < 45) {  // a mix of a text and a number
        GenText(g, c, 0, inSub);
        GenNum(g, c, 0, inSub);
        c.Op(g.Pick<char>({'+', '=', '-'}));
        return;
    }
    if (!g.numbers && r < 46) {  // damaged: an unknown opcode, a short literal, an operator without operands
        switch (g.Next(3)) {
        case 0: c.Item('Q', {}); break;
        case 1: c.Item('I', {1, 2}); break;
        default: c.Op('*'); break;
        }
        return;
    }
    GenNum(g, c, depth - 1, inSub);
    GenNum(g, c, depth - 1, inSub);
    c.Op("+-*/%=!><ZSAO^&|"[g.Next(16)]);
}

void GenText(Gen& g, C& c, int depth, bool inSub)
{
    const uint32_t r = g.Next(100);
    if (depth <= 0 || r < 50) {
        const uint32_t leaf = g.Next(100);
        if (leaf < 40) c.Text(g.Pick<const char*>({"ab", "12", "-3", "1.5", "0x1F", "", "z", "a\\nb", "c\\qd"}));
        else if (leaf < 65) c.Var(g.Pick<uint16_t>({TEXT_A, TEXT_B}));
        else if (leaf < 80) GenArrayRead(g, c, TEXT_ARRAY, inSub);
        else {
            GenNum(g, c, 1, inSub);
            c.Op('s');
        }
        return;
    }
    GenText(g, c, depth - 1, inSub);
    GenText(g, c, depth - 1, inSub);
    c.Op('+');
}

Target GenTarget(Gen& g, bool inSub)
{
    Target t;
    const uint32_t r = g.Next(100);
    if (g.numbers) {
        if (r < 85) t.id = g.Pick<uint16_t>({INT_A, INT_B, INT_C, REAL_A, REAL_B});
        else if (r < 92) t.id = TEXT_A;
        else if (r < 96) t.id = g.Pick<uint16_t>({NINE_NINE_NINE, UNDECLARED});
        if (r < 96) {
            t.code.Var(t.id);
            return t;
        }
        t.id = INT_ARRAY;
        GenArrayRead(g, t.code, t.id, inSub);
        return t;
    }
    if (r < 60) {
        t.id = g.Pick<uint16_t>({INT_A, INT_B, INT_C, REAL_A, REAL_B, TEXT_A, TEXT_B});
        t.code.Var(t.id);
    } else if (r < 95) {
        t.id = g.Pick<uint16_t>({INT_ARRAY, REAL_ARRAY, TEXT_ARRAY});
        GenArrayRead(g, t.code, t.id, inSub);
    } else {
        t.id = g.Pick<uint16_t>({NINE_NINE_NINE, UNDECLARED});
        t.code.Var(t.id);
    }
    return t;
}

std::vector<Statement> GenBlock(Gen& g, int depth, int sub, int count);

Statement GenStatement(Gen& g, int depth, int sub)
{
    const bool inSub = sub >= 0;
    Statement s;
    const uint32_t r = g.Next(100);
    if (depth > 0 && r < 15) {
        s.kind = Statement::IF;
        const int branches = 1 + int(g.Next(3));
        for (int b = 0; b < branches; b++) {
            if (b == 0 || !g.Chance(30)) {
                C cond;
                GenNum(g, cond, 2, inSub);
                s.conditions.push_back(cond);
                s.conditionKinds.push_back(g.Pick<uint8_t>({1, 1, 2, 7}));
            }
            s.blocks.push_back(GenBlock(g, depth - 1, sub, 1 + int(g.Next(3))));
            if (s.conditions.size() < s.blocks.size()) break;  // an else branch ends the block
        }
        return s;
    }
    if (g.numbers && depth > 0 && r < 22) {
        s.kind = Statement::WHILE;
        s.count = g.Pick<int64_t>({0, 1, 2, 3});
        s.counter = uint16_t(WHILE_COUNTER + depth);
        s.blocks.push_back(GenBlock(g, depth - 1, sub, 1 + int(g.Next(3))));
        return s;
    }
    if (depth > 0 && r < 25) {
        s.kind = Statement::LOOP;
        s.count = g.Pick<int64_t>({0, 1, 2, 3, -5});
        s.blocks.push_back(GenBlock(g, depth - 1, sub, 1 + int(g.Next(3))));
        return s;
    }
    if (r < 32 && sub + 1 < SUBROUTINES) {
        s.kind = Statement::GOSUB;
        s.sub = sub + 1 + int(g.Next(uint32_t(SUBROUTINES - sub - 1)));
        const int n = int(g.Next(4));
        for (int k = 0; k < n; k++) {
            C v;
            GenNum(g, v, 1, inSub);
            s.params.push_back({1 + int(g.Next(10)), v});
        }
        return s;
    }
    s.kind = Statement::SET;
    s.target = GenTarget(g, inSub);
    const bool text = s.target.id == TEXT_A || s.target.id == TEXT_B || s.target.id == TEXT_ARRAY;
    const uint8_t type = text ? VAR_TEXT : VAR_INT;
    s.op = type == VAR_TEXT ? uint8_t(g.Chance(90) ? g.Next(2) : 2) : uint8_t(g.Chance(97) ? g.Next(9) : 9);
    s.valueKind = g.Pick<uint8_t>({1, 1, 2, 3, 4});
    if ((type == VAR_TEXT) != g.Chance(8)) GenText(g, s.value, 2, inSub);
    else GenNum(g, s.value, 3, inSub);
    return s;
}

std::vector<Statement> GenBlock(Gen& g, int depth, int sub, int count)
{
    std::vector<Statement> block;
    for (int k = 0; k < count; k++) block.push_back(GenStatement(g, depth, sub));
    return block;
}

RefVar Declared(uint8_t type, std::vector<int32_t> dims, Gen& g)
{
    RefVar v;
    v.type = type;
    v.dims = dims;
    size_t count = 1;
    for (int32_t d : dims) count *= size_t(d);
    for (size_t k = 0; k < count; k++) {
        if (type == VAR_INT) v.ints.push_back(g.Pick<int64_t>({0, 1, 5, -9, 123456789, 500001}));
        if (type == VAR_REAL) v.reals.push_back(g.Pick<double>({0.0, 1.5, -2.25, 1e10}));
        if (type == VAR_TEXT) v.texts.push_back(g.Pick<const char*>({"", "x", "42", "0x10", "hi"}));
    }
    return v;
}

Program Generate(uint64_t seed, bool numbers)
{
    Gen g(seed, numbers);
    Program p;
    for (uint16_t id : {INT_A, INT_B, INT_C}) p.initial[id] = Declared(VAR_INT, {}, g);
    for (uint16_t id : {REAL_A, REAL_B}) p.initial[id] = Declared(VAR_REAL, {}, g);
    for (uint16_t id : {TEXT_A, TEXT_B}) p.initial[id] = Declared(VAR_TEXT, {}, g);
    p.initial[INT_ARRAY] = Declared(VAR_INT, {3, 4}, g);
    p.initial[REAL_ARRAY] = Declared(VAR_REAL, {5}, g);
    p.initial[TEXT_ARRAY] = Declared(VAR_TEXT, {3}, g);
    for (int depth = 0; numbers && depth <= 3; depth++) p.initial[WHILE_COUNTER + depth] = RefVar{VAR_INT, {}, {0}, {}, {}};
    p.main = GenBlock(g, 3, -1, 3 + int(g.Next(6)));
    for (int k = 0; k < SUBROUTINES; k++) {
        p.subs[k].body = GenBlock(g, 2, k, 1 + int(g.Next(3)));
        const int n = int(g.Next(4));
        for (int v = 0; v < n; v++) {
            C code;
            GenNum(g, code, 1, true);
            p.subs[k].values.push_back({int(g.Next(10)), code});
        }
    }
    return p;
}

// ---------------------------------------------------------------------------------------------------
// Assembling a program, and the reference's run of it.

std::string SubLabel(int k) { return "SUB_" + std::to_string(k); }

void Assemble(ScriptAssembler& s, std::vector<Statement>& block)
{
    for (Statement& st : block) {
        st.line = int32_t(s.Here()) + 1;
        switch (st.kind) {
        case Statement::SET: {
            AsmArg target = ExprArg(0, st.target.code);
            target.op = st.op;
            AsmArg value = ExprArg(1, st.value);
            value.kind = st.valueKind;
            s.Emit(SLOT_ASSIGN, {target, value});
            break;
        }
        case Statement::IF:
            for (size_t b = 0; b < st.blocks.size(); b++) {
                if (b < st.conditions.size()) {
                    if (b == 0) s.If(st.conditions[b]);
                    else s.ElseIf(st.conditions[b]);
                    s.code.back().args[0].kind = st.conditionKinds[b];
                    st.conditionLines.push_back(int32_t(s.Here()));
                } else {
                    s.Else();
                }
                Assemble(s, st.blocks[b]);
            }
            s.EndIf();
            break;
        case Statement::LOOP:
            s.Loop(st.count);
            Assemble(s, st.blocks[0]);
            s.EndLoop();
            break;
        case Statement::WHILE:
            s.Set(st.counter, 0);
            s.If(C().Var(st.counter).Num(st.count).Op('<'));
            Assemble(s, st.blocks[0]);
            s.Add(st.counter, 1);
            s.IfRepeat();
            s.EndIf();
            break;
        case Statement::GOSUB: {
            std::vector<AsmArg> params;
            for (const auto& [slot, code] : st.params)
                params.push_back(ExprArg(uint8_t(GOSUB_INT_PARAM + slot - 1), code));
            s.Gosub(SubLabel(st.sub), params);
            break;
        }
        }
    }
}

void Assemble(ScriptAssembler& s, Program& p)
{
    s.Label("SYSTEM_START");
    Assemble(s, p.main);
    s.Exit();
    for (int k = 0; k < SUBROUTINES; k++) {
        s.Label(SubLabel(k));
        Assemble(s, p.subs[k].body);
        std::vector<AsmArg> values;
        for (const auto& [slot, code] : p.subs[k].values)
            values.push_back(ExprArg(uint8_t(RETURN_INT_PARAM + slot), code));
        p.subs[k].returnLine = int32_t(s.Here()) + 1;
        s.Return(values);
    }
}

void StoreInt(RefVar& v, int64_t element, uint8_t op, int64_t x)
{
    int64_t& e = v.ints[size_t(element)];
    switch (op) {
    case 0: e = x; break;
    case 1: e = Wrap(uint64_t(e) + uint64_t(x)); break;
    case 2: e = Wrap(uint64_t(e) - uint64_t(x)); break;
    case 3: e = Wrap(uint64_t(e) * uint64_t(x)); break;
    case 4: if (x != 0) e = Quotient(e, x); break;
    case 5: if (x != 0) e = Remainder(e, x); break;
    case 6: e &= x; break;
    case 7: e |= x; break;
    case 8: e ^= x; break;
    }
}

void StoreReal(RefVar& v, int64_t element, uint8_t op, double x)
{
    double& e = v.reals[size_t(element)];
    const int64_t a = Truncate(e), b = Truncate(x);
    switch (op) {
    case 0: e = x; break;
    case 1: e += x; break;
    case 2: e -= x; break;
    case 3: e *= x; break;
    case 4: if (x != 0.0) e /= x; break;
    case 5: if (b != 0) e = double(Remainder(a, b)); break;
    case 6: e = double(a & b); break;
    case 7: e = double(a | b); break;
    case 8: e = double(a ^ b); break;
    }
}

void RunSet(Reference& m, const Statement& st)
{
    m.line = st.line;
    if (Evaluate(m, st.target.code.bytes, 1).failed) return;
    const int32_t id = m.varId;
    const int64_t element = m.varElement;
    RefVar* var = m.Find(id);
    const uint8_t type = var ? var->type : uint8_t(VAR_NONE);
    const bool inRange = m.InRange(id, element);
    if (id < 1000) {
        if (type == VAR_INT) {
            Evaluate(m, st.value.bytes, IntMode(st.valueKind));
            m.Report(101150);
        }
        return;
    }
    if (type == VAR_TEXT) {
        if (st.op > 1) return m.Report(101140);
        const RefResult r = Evaluate(m, st.value.bytes, st.valueKind == 4 ? 4 : 3);
        const std::string text = r.entry0.text ? r.entry0.t : "";
        if (!inRange) return;
        std::string& e = var->texts[size_t(element)];
        e = st.op == 0 ? text : e + text;
        return;
    }
    if (type != VAR_INT && type != VAR_REAL) return m.Report(101140);
    if (st.op >= 9) return m.Report(900320);
    if (type == VAR_INT) {
        const int64_t x = AsInt(Evaluate(m, st.value.bytes, IntMode(st.valueKind)), st.valueKind);
        if (inRange) StoreInt(*var, element, st.op, x);
    } else {
        const double x = Evaluate(m, st.value.bytes, 2).entry0.r;
        if (inRange) StoreReal(*var, element, st.op, x);
    }
}

bool Condition(Reference& m, const C& code, uint8_t kind)
{
    const RefResult r = Evaluate(m, code.bytes, kind == 7 || kind == 2 ? 2 : 1);
    return kind == 7 ? r.entry0.r != 0.0 : AsInt(r, kind) != 0;
}

void RunBlock(Reference& m, const Program& p, const std::vector<Statement>& block);

void RunGosub(Reference& m, const Program& p, const Statement& st)
{
    m.line = st.line;
    Evaluate(m, C().Text(SubLabel(st.sub)).bytes, 3);
    int64_t given[11] = {};
    bool has[11] = {};
    for (const auto& [slot, code] : st.params) {
        given[slot] = Evaluate(m, code.bytes, 1).entry0.i;
        has[slot] = true;
    }
    if (m.quit) return;
    const int d = m.callDepth + 1;
    for (int k = 1; k <= 10; k++) m.callInt[d][k] = has[k] ? given[k] : 0;
    m.callDepth = d;
    const Subroutine& sub = p.subs[st.sub];
    RunBlock(m, p, sub.body);
    if (m.quit) return;
    m.line = sub.returnLine;
    int64_t values[11] = {};
    bool set[11] = {};
    for (const auto& [slot, code] : sub.values) {
        values[slot + 1] = Evaluate(m, code.bytes, 1).entry0.i;
        set[slot + 1] = true;
    }
    if (m.quit) return;
    for (int k = 1; k <= 10; k++) m.returnInt[d][k] = set[k] ? values[k] : 0;
    m.callDepth = d - 1;
}

void RunStatement(Reference& m, const Program& p, const Statement& st)
{
    switch (st.kind) {
    case Statement::SET: RunSet(m, st); return;
    case Statement::IF:
        for (size_t b = 0; b < st.blocks.size(); b++) {
            if (b < st.conditions.size()) {
                m.line = st.conditionLines[b];
                const bool holds = Condition(m, st.conditions[b], st.conditionKinds[b]);
                if (m.quit) return;
                if (!holds) continue;
            }
            RunBlock(m, p, st.blocks[b]);
            return;
        }
        return;
    case Statement::LOOP:
        m.line = st.line;
        if (st.count == 0) return;
        m.loopCounters.push_back(1);
        for (;;) {
            RunBlock(m, p, st.blocks[0]);
            if (m.quit) return;
            if (m.loopCounters.back() >= st.count) break;
            m.loopCounters.back()++;
        }
        m.loopCounters.pop_back();
        return;
    case Statement::GOSUB: RunGosub(m, p, st); return;
    case Statement::WHILE: {
        int64_t& counter = m.vars[st.counter].ints[0];
        for (counter = 0; counter < st.count; counter++) {
            RunBlock(m, p, st.blocks[0]);
            if (m.quit) return;
        }
        return;
    }
    }
}

void RunBlock(Reference& m, const Program& p, const std::vector<Statement>& block)
{
    for (const Statement& st : block) {
        RunStatement(m, p, st);
        if (m.quit) return;
    }
}

// ---------------------------------------------------------------------------------------------------

int32_t CodeIn(const std::string& text)
{
    const size_t mark = text.rfind('#');
    return mark == std::string::npos ? 0 : int32_t(std::atoi(text.c_str() + mark + 1));
}

bool SameReal(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void Compare(const Reference& m, const char* where)
{
    for (const auto& [id, want] : m.vars) {
        if (id < 1000) continue;
        const ScriptVariable* got = FindVariable(id);
        ASSERT_NE(got, nullptr) << where << " variable " << id;
        ASSERT_EQ(got->type, want.type) << where << " variable " << id;
        for (size_t e = 0; e < want.Count(); e++) {
            const std::string element =
                std::string(where) + " variable " + std::to_string(id) + "[" + std::to_string(e) + "]";
            if (want.type == VAR_INT) {
                EXPECT_EQ(got->ints[e], want.ints[e]) << element;
            } else if (want.type == VAR_REAL) {
                EXPECT_TRUE(SameReal(got->reals[e], want.reals[e]))
                    << element << ": " << got->reals[e] << " vs " << want.reals[e];
            } else {
                EXPECT_EQ(got->texts[e], want.texts[e]) << element;
            }
        }
    }
}

// The program of the seed on the engine, its instructions walked in their decoded forms or (with the debug
// features on, `walk` false) each through its handler, against the reference.
void RunSeed(uint64_t seed, bool numbers = false, bool walk = true)
{
    Program p = Generate(seed, numbers);
    ScriptAssembler s;
    Assemble(s, p);
    ProjectWorld w;
    w.AddScript(s);
    for (const auto& [id, v] : p.initial) {
        InitialValue value;
        value.id = uint16_t(id);
        value.type = v.type;
        value.dims.assign(v.dims.begin(), v.dims.end());
        if (v.type == VAR_INT) value.intValue = v.ints[0];
        if (v.type == VAR_REAL) value.realValue = v.reals[0];
        if (v.type == VAR_TEXT) value.text.Text(v.texts[0]);
        w.project.initialValues.push_back(value);
    }
    HeadlessClearDialogs();
    g_errorShown = 0;  // every program is a run of its own: its first report shows the dialog
    ASSERT_EQ(w.Boot(), 0);
    g_debugFeatures = walk ? 0 : 1;
    // Arrays start with every element the first one's value, as their declaration gives them.
    Reference m;
    for (auto [id, v] : p.initial) {
        if (v.type == VAR_INT) v.ints.assign(v.ints.size(), v.ints[0]);
        if (v.type == VAR_REAL) v.reals.assign(v.reals.size(), v.reals[0]);
        if (v.type == VAR_TEXT) v.texts.assign(v.texts.size(), v.texts[0]);
        m.vars[id] = v;
    }
    for (uint16_t id : {LOOP_COUNTER, NINE_NINE_NINE}) m.vars[id] = RefVar{VAR_INT, {}, {0}, {}, {}};
    for (uint16_t id : {CALL_INT, RETURN_INT}) m.vars[id] = RefVar{VAR_INT, {11}, std::vector<int64_t>(11), {}, {}};
    RunBlock(m, p, p.main);

    w.RunUntilQuit(10);
    g_debugFeatures = 0;
    const std::string where = "seed " + std::to_string(seed) + (walk ? "" : " (handlers)");
    SCOPED_TRACE(where);
    Compare(m, where.c_str());
    const std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    const int32_t first = dialogs.empty() ? 0 : CodeIn(dialogs.front().text);
    EXPECT_EQ(first, m.firstError) << "the first report";
    EXPECT_EQ(ProjectWorld::LastError(), m.lastError) << "the last report";
    if (m.lastError) {
        EXPECT_EQ(g_errorLine, m.lastLine) << "the line of the last report";
    }
}

TEST(MachineDifferentialTest, GeneratedProgramsAgreeWithTheReference)
{
    for (uint64_t seed = 1; seed <= 400; seed++) {
        RunSeed(seed);
        if (::testing::Test::HasFailure()) break;
    }
}

// Programs of numbers, whose instructions the scheduler mostly runs in their decoded forms: the same
// variables and reports as the reference, and as the same programs run through the handlers alone.
TEST(MachineDifferentialTest, DecodedInstructionsAgreeWithTheHandlers)
{
    for (uint64_t seed = 1; seed <= 300; seed++) {
        RunSeed(seed, true, true);
        RunSeed(seed, true, false);
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace

namespace {

// The loops of everyday scripts on numbers: sums and other operators into several variables, if/else and
// if/else-if/else on conditions of an operator compared with a third operand, and a re-tested block.
void EverydayShapes(ScriptAssembler& s)
{
    const auto pass = [] { return C().Var(LOOP_COUNTER); };
    s.Label("SYSTEM_START");
    s.Loop(40).Set(C().Var(INT_A), C().Var(INT_A).Then(pass()).Op('+'));
    s.Set(C().Var(INT_B), C().Var(INT_B).Var(INT_A).Op('-')).Set(C().Var(INT_C), C().Var(INT_C).Var(INT_B).Op('^'));
    s.Set(C().Var(INT_B), C().Var(INT_A).Var(INT_C).Op('>'));
    s.If(pass().Num(2).Op('%').Num(0).Op('=')).Set(C().Var(INT_A), C().Var(INT_A).Num(3).Op('*'));
    s.Else().Set(C().Var(INT_C), C().Var(INT_C).Then(pass()).Op('-')).EndIf();
    s.If(pass().Num(3).Op('%').Num(0).Op('=')).Set(C().Var(INT_A), C().Var(INT_A).Num(7).Op('/'));
    s.ElseIf(pass().Var(INT_B).Op('+').Num(20).Op('S')).Set(C().Var(INT_B), C().Var(INT_B).Then(pass()).Op('+'));
    s.Else().Set(C().Var(INT_C), C().Var(INT_C).Num(5).Op('%')).EndIf();
    s.EndLoop();
    s.Set(WHILE_COUNTER, 0);
    s.If(C().Var(WHILE_COUNTER).Num(1).Op('+').Num(30).Op('<'));
    s.Set(C().Var(INT_A), C().Var(INT_A).Var(WHILE_COUNTER).Op('|')).Add(WHILE_COUNTER, 1).IfRepeat().EndIf();
    s.Exit();
}

// The variables' values after the shapes ran, walked in decoded forms or each through its handler.
std::vector<int64_t> RunEverydayShapes(bool walk)
{
    ScriptAssembler s;
    EverydayShapes(s);
    ProjectWorld w;
    w.AddScript(s);
    for (uint16_t id : {INT_A, INT_B, INT_C, WHILE_COUNTER}) w.DeclareInt(id, id == INT_A ? 5 : 0);
    EXPECT_EQ(w.Boot(), 0);
    g_debugFeatures = walk ? 0 : 1;
    w.RunUntilQuit(10);
    g_debugFeatures = 0;
    EXPECT_EQ(ProjectWorld::LastError(), 0);
    std::vector<int64_t> values;
    for (uint16_t id : {INT_A, INT_B, INT_C, WHILE_COUNTER}) values.push_back(GetVarElementInt(id, 0));
    return values;
}

TEST(MachineDifferentialTest, EverydayLoopShapesAgreeWithTheHandlers)
{
    const std::vector<int64_t> walked = RunEverydayShapes(true);
    EXPECT_EQ(walked, RunEverydayShapes(false));
    EXPECT_EQ(walked.back(), 29) << "the re-tested block ran until its condition failed";
}

}  // namespace
