// The variable edit command (slot 84).
#include <algorithm>
#include <string>

#include "core/errors.h"
#include "resource/names.h"
#include "script/arg_access.h"
#include "script/args.h"
#include "script/expr.h"
#include "script/number_text.h"
#include "script/text_forms.h"
#include "script/var_commands.h"
#include "script/variables.h"

namespace {

struct VarRef {
    int32_t id;
    int32_t element;
};

// The elements the current instruction names: the subject, and the destination of results (parameter 1,
// or the subject when it is not given).
struct EditTarget {
    VarRef subject;
    VarRef dest;
    bool hasSecond;
};

int Fail(int32_t code)
{
    ReportErrorAtLine(code, 1);
    return -1;
}

// Texts only: the subject, and parameter 1 when given.
int CheckTextSides(const EditTarget& t)
{
    if (VarTypeOf(t.subject.id) != VAR_TEXT || (t.hasSecond && VarTypeOf(t.dest.id) != VAR_TEXT))
        return Fail(ERR_NOT_TEXT);
    return 0;
}

int StoreText(VarRef to, const char* bytes, size_t length)
{
    SetVarElementStringN(to.id, to.element, bytes, length);
    return 0;
}

int ConvertText(const EditTarget& t)
{
    const uint8_t from = VarTypeOf(t.subject.id);
    const uint8_t to = t.hasSecond ? VarTypeOf(t.dest.id) : uint8_t(VAR_NONE);
    if (!t.hasSecond || (from != VAR_TEXT && to != VAR_TEXT) || from == to) return Fail(ERR_CONVERT_TYPES);
    char digits[NUMBER_TEXT_BYTES];
    if (from == VAR_INT)
        return StoreText(t.dest, digits, FormatIntText(GetVarElementInt(t.subject.id, t.subject.element), digits));
    if (from == VAR_REAL)
        return StoreText(t.dest, digits, FormatRealText(GetVarElementFloat(t.subject.id, t.subject.element), digits));
    if (from != VAR_TEXT) return 0;
    const NumberTextValue v = ReadNumberText(VarTextOrEmpty(t.subject.id, t.subject.element));
    switch (v.kind) {
    case NUMBER_TEXT_BAD_HEX: return -1;
    case NUMBER_TEXT_NOT_NUMBER: return Fail(ERR_NOT_A_NUMBER);
    case NUMBER_TEXT_REAL: SetVarElementFloat(t.dest.id, t.dest.element, v.realValue); return 0;
    default: SetVarElementInt(t.dest.id, t.dest.element, v.intValue); return 0;
    }
}

// The characters of parameters 4 (first, from 1) and 5 (count) as byte offsets [*begin, *end) of the
// text; 0, or the error code of a start past the text (startError) or a count past it (countError).
int32_t FindCharSpan(const char* text, int32_t startError, int32_t countError, size_t* begin, size_t* end)
{
    const size_t length = std::char_traits<char>::length(text);
    const int64_t first = ArgInt(4), count = ArgInt(5);
    size_t at = 0;
    for (int64_t k = 1; k < first; k++) {
        at += TextCharBytes(text + at);
        if (at >= length) return startError;
    }
    *begin = at;
    for (int64_t k = 0; k < count; k++) {
        if (at >= length) return countError;
        at += TextCharBytes(text + at);
    }
    *end = at;
    return 0;
}

int CutText(const EditTarget& t, bool remove)
{
    if (CheckTextSides(t) != 0) return -1;
    const std::string text = VarTextOrEmpty(t.subject.id, t.subject.element);
    size_t begin = 0, end = 0;
    const int32_t failed = remove ? FindCharSpan(text.c_str(), ERR_REMOVE_START, ERR_REMOVE_COUNT, &begin, &end)
                                  : FindCharSpan(text.c_str(), ERR_CUT_START, ERR_CUT_COUNT, &begin, &end);
    if (failed) return Fail(failed);
    if (!remove) return StoreText(t.dest, text.data() + begin, end - begin);
    const std::string rest = text.substr(0, begin) + text.substr(end);
    return StoreText(t.dest, rest.data(), rest.size());
}

// 11 and 12: the subject's text in the other width, into the destination.
int ConvertWidth(const EditTarget& t, void (*convert)(const char*, std::string*))
{
    if (CheckTextSides(t) != 0) return -1;
    const std::string text = VarTextOrEmpty(t.subject.id, t.subject.element);
    std::string out;
    out.reserve(2 * text.size());
    convert(text.c_str(), &out);
    return StoreText(t.dest, out.data(), out.size());
}

// 7 to 10: the subject's text stored into the destination, then converted there in place.
int ConvertCase(const EditTarget& t, void (*convert)(char*))
{
    if (CheckTextSides(t) != 0) return -1;
    const std::string text = VarTextOrEmpty(t.subject.id, t.subject.element);
    SetVarElementString(t.dest.id, t.dest.element, text.c_str());
    if (char* stored = GetVarElementString(t.dest.id, t.dest.element)) convert(stored);
    return 0;
}

// The subject's variable when it has exactly one dimension; otherwise the box with `text` and NULL.
ScriptVariable* OneDimensional(int32_t id, const char* text)
{
    ScriptVariable* var = FindVariable(id);
    if (var && var->dimCount == 1) return var;
    ShowMessageBoxF(nullptr, text);
    return nullptr;
}

int ResizeArray(int32_t id)
{
    const ScriptVariable* var =
        OneDimensional(id, "配列サイズを変更しようとしましたが、この変数は１次元配列ではありません。");
    if (!var) return -1;
    const int64_t size = ApplyArgOperator(ArgOp(13), var->dims[0], ArgInt(13));
    if (size < 1) {
        ShowMessageBoxF(nullptr, "変更後の配列サイズが不正です。");
        return -1;
    }
    if (size == var->dims[0]) return 0;
    if (size > MAX_VAR_ELEMENTS) {
        ReportErrorAtLineF(ERR_TOO_MANY_ELEMENTS, 1, MAX_VAR_ELEMENTS);
        return -1;
    }
    return ResizeVarDim1(id, int32_t(size));
}

// The element cleared: 0, 0.0 or the empty text by the variable's type.
void ClearElement(ScriptVariable& var, size_t k)
{
    if (var.type == VAR_INT && k < var.ints.size()) var.ints[k] = 0;
    else if (var.type == VAR_REAL && k < var.reals.size()) var.reals[k] = 0.0;
    else if (var.type == VAR_TEXT && k < var.texts.size()) var.texts[k].clear();
}

// Within the first n elements: up, elements k..n-2 move one place up (the last one's value is lost);
// down, elements k+1..n-1 move one place down (element k's value is lost).
template <class T>
void ShiftElements(std::vector<T>& storage, size_t n, size_t k, bool up)
{
    n = std::min(n, storage.size());
    if (k + 1 >= n) return;
    if (up) std::move_backward(storage.begin() + ptrdiff_t(k), storage.begin() + ptrdiff_t(n - 1), storage.begin() + ptrdiff_t(n));
    else std::move(storage.begin() + ptrdiff_t(k + 1), storage.begin() + ptrdiff_t(n), storage.begin() + ptrdiff_t(k));
}

void ShiftVariable(ScriptVariable& var, size_t n, size_t k, bool up)
{
    if (var.type == VAR_INT) ShiftElements(var.ints, n, k, up);
    else if (var.type == VAR_REAL) ShiftElements(var.reals, n, k, up);
    else if (var.type == VAR_TEXT) ShiftElements(var.texts, n, k, up);
}

// Insert at k: elements k..n-2 move one place up, losing the last, and element k is cleared; from n - 1
// on only the last is cleared. A negative k changes nothing.
int InsertElement(int32_t id)
{
    ScriptVariable* var = OneDimensional(id, "配列挿入処理をしようとしましたが、この変数は１次元配列ではありません。");
    if (!var) return -1;
    const int64_t n = var->dims[0], k = ArgInt(14);
    if (k < 0 || n < 1) return 0;
    if (k < n - 1) {
        ShiftVariable(*var, size_t(n), size_t(k), true);
        ClearElement(*var, size_t(k));
    } else {
        ClearElement(*var, size_t(n - 1));
    }
    return 0;
}

// Delete at k (the low 32 bits, unsigned): elements k+1..n-1 move one place down and the last is cleared;
// from n on nothing changes.
int DeleteElement(int32_t id)
{
    ScriptVariable* var = OneDimensional(id, "配列削除処理をしようとしましたが、この変数は１次元配列ではありません。");
    if (!var) return -1;
    const int64_t n = var->dims[0], k = int64_t(uint32_t(uint64_t(ArgInt(15))));
    if (k >= n) return 0;
    ShiftVariable(*var, size_t(n), size_t(k), false);
    ClearElement(*var, size_t(n - 1));
    return 0;
}

}  // namespace

uint8_t VarTypeOf(int32_t id)
{
    const ScriptVariable* var = FindVariable(id);
    return var ? var->type : uint8_t(VAR_NONE);
}

const char* VarTextOrEmpty(int32_t id, int32_t element)
{
    const char* text = GetVarElementString(id, element);
    return text ? text : "";
}

int CmdVarEdit()
{
    if (FetchCommandArgs(SLOT_VAR_EDIT) != 0) return -1;
    EditTarget t;
    t.subject = {ArgVarId(0), ArgVarElement(0)};
    t.hasSecond = ArgGiven(1);
    t.dest = t.hasSecond ? VarRef{ArgVarId(1), ArgVarElement(1)} : t.subject;
    if (ArgGiven(6)) return ConvertText(t);
    if (ArgGiven(3)) return CutText(t, false);
    if (ArgGiven(2)) return CutText(t, true);
    if (ArgGiven(11) && ConvertWidth(t, ToFullWidth) != 0) return -1;
    if (ArgGiven(12) && ConvertWidth(t, ToHalfWidth) != 0) return -1;
    if (ArgGiven(7) && ConvertCase(t, ToUpperAscii) != 0) return -1;
    if (ArgGiven(8) && ConvertCase(t, UpperCaseText) != 0) return -1;
    if (ArgGiven(9) && ConvertCase(t, LowerCaseAscii) != 0) return -1;
    if (ArgGiven(10) && ConvertCase(t, LowerCaseText) != 0) return -1;
    if (ArgGiven(13) && ResizeArray(t.subject.id) != 0) return -1;
    if (ArgGiven(14) && InsertElement(t.subject.id) != 0) return -1;
    if (ArgGiven(15) && DeleteElement(t.subject.id) != 0) return -1;
    return 0;
}
