// Element getters and setters: the one way every command reads and writes a variable element.
#include "core/errors.h"
#include "core/int_math.h"
#include "script/variables.h"

namespace {

// The index is flat across all dimensions: a 3 by 4 variable has elementCount 12, so elements 0 to
// 11 pass.
bool InElements(const ScriptVariable& var, int32_t element) { return element >= 0 && element < var.elementCount; }

// The variable when the element lies inside its element count, else NULL.
ScriptVariable* ElementOwner(int32_t id, int32_t element)
{
    ScriptVariable* var = FindVariable(id);
    return var && InElements(*var, element) ? var : nullptr;
}

// Needed besides the range test because RecountElements updates elementCount without allocating,
// so an element inside the count may have no storage behind it.
template <class T>
bool Holds(const std::vector<T>& storage, int32_t element)
{
    return size_t(element) < storage.size();
}

void ReportWrongValueType() { ReportErrorAtLine(ERR_WRONG_VALUE_TYPE, 1); }

// A system variable is served by the getter of its declared type, and only when its table gives it
// that type.
bool ServedAs(const ScriptVariable& var, int32_t id, uint8_t type)
{
    return var.type == type && SystemValueType(id) == type;
}

// A real system value is converted through FloatToInt. A text, or a type that disagrees with the
// system table, reads as 0 without a report.
int64_t SystemElementInt(const ScriptVariable& var, int32_t id, int32_t n)
{
    if (ServedAs(var, id, VAR_INT)) return GetSystemInt(id, n);
    if (ServedAs(var, id, VAR_REAL)) return FloatToInt(GetSystemFloat(id, n));
    return 0;
}

double SystemElementFloat(const ScriptVariable& var, int32_t id, int32_t n)
{
    if (ServedAs(var, id, VAR_REAL)) return GetSystemFloat(id, n);
    // A double is exact for integers only up to 2^53, so 9007199254740993 reads as
    // 9007199254740992.
    if (ServedAs(var, id, VAR_INT)) return double(GetSystemInt(id, n));
    return 0.0;
}

}  // namespace

// An id outside the table reads as 0, silently. VariableElementInt does the rest and spares the
// lookup when the variable is already at hand.
int64_t GetVarElementInt(int32_t id, int32_t element)
{
    const ScriptVariable* var = FindVariable(id);
    return var ? VariableElementInt(*var, id, element) : 0;
}

double GetVarElementFloat(int32_t id, int32_t element)
{
    const ScriptVariable* var = FindVariable(id);
    return var ? VariableElementFloat(*var, id, element) : 0.0;
}

int64_t VariableElementInt(const ScriptVariable& var, int32_t id, int32_t element)
{
    // Tested before the system branch, so the system getters also receive only an element inside
    // the count.
    if (!InElements(var, element)) return 0;
    if (id < FIRST_USER_VARIABLE) return SystemElementInt(var, id, element);
    return UserElementInt(var, element);
}

double VariableElementFloat(const ScriptVariable& var, int32_t id, int32_t element)
{
    if (!InElements(var, element)) return 0.0;
    if (id < FIRST_USER_VARIABLE) return SystemElementFloat(var, id, element);
    return UserElementFloat(var, element);
}

// Returns the element's own writable buffer, which ConvertCase edits in place, or null when there
// is no such text element. The pointer lasts until the element is assigned again or its storage is
// replaced; for a system text, the next read of that element already reassigns it.
char* GetVarElementString(int32_t id, int32_t element)
{
    ScriptVariable* var = ElementOwner(id, element);
    if (!var || var->type != VAR_TEXT || !Holds(var->texts, element)) return nullptr;
    if (id < FIRST_USER_VARIABLE) {
        // A system text is produced anew on every read and kept in the variable's own element.
        static char produced[SYSTEM_TEXT_BYTES];
        // The buffer is static, so without this a type mismatch would return the text of an
        // earlier read.
        produced[0] = '\0';
        if (SystemValueType(id) == VAR_TEXT) GetSystemString(id, element, produced, sizeof produced);
        // Copying out of the shared buffer keeps a pointer to one element intact while another is
        // read.
        var->texts[size_t(element)].assign(produced);
    }
    return var->texts[size_t(element)].data();
}

int SetVarElementInt(int32_t id, int32_t element, int64_t value)
{
    ScriptVariable* var = ElementOwner(id, element);
    if (!var) return -1;
    if (var->type == VAR_INT) {
        if (!Holds(var->ints, element)) return -1;
        var->ints[size_t(element)] = value;
    } else if (var->type == VAR_REAL) {
        if (!Holds(var->reals, element)) return -1;
        var->reals[size_t(element)] = double(value);
    } else {
        ReportWrongValueType();
    }
    return 0;
}

// The variable's type decides the stored form: ConvertText passes a real here without checking
// whether the destination is an integer variable.
int SetVarElementFloat(int32_t id, int32_t element, double value)
{
    ScriptVariable* var = ElementOwner(id, element);
    if (!var) return -1;
    if (var->type == VAR_INT) {
        if (!Holds(var->ints, element)) return -1;
        var->ints[size_t(element)] = FloatToInt(value);
    } else if (var->type == VAR_REAL) {
        if (!Holds(var->reals, element)) return -1;
        var->reals[size_t(element)] = value;
    } else {
        ReportWrongValueType();
    }
    return 0;
}

// The explicit length lets CutText pass a span from the middle of a text, with no terminator at
// its end. Null bytes store an empty text whatever the length.
int SetVarElementStringN(int32_t id, int32_t element, const char* bytes, size_t length)
{
    ScriptVariable* var = ElementOwner(id, element);
    if (!var) return -1;
    if (var->type != VAR_TEXT) {
        ReportWrongValueType();
        return -1;
    }
    if (!Holds(var->texts, element)) return -1;
    // assign() copies correctly even when the bytes are the element's own.
    var->texts[size_t(element)].assign(bytes ? bytes : "", bytes ? length : 0);
    return 0;
}

int SetVarElementString(int32_t id, int32_t element, const char* text)
{
    return SetVarElementStringN(id, element, text, text ? std::char_traits<char>::length(text) : 0);
}

// Choosing the setter by the variable's type avoids the wrong type report. An untyped variable is
// left alone, and an element out of range is ignored.
void SetVarElementEmpty(int32_t id, int32_t element)
{
    const ScriptVariable* var = FindVariable(id);
    if (!var) return;
    if (var->type == VAR_TEXT) SetVarElementString(id, element, "");
    else if (var->type == VAR_REAL) SetVarElementFloat(id, element, 0.0);
    else if (var->type == VAR_INT) SetVarElementInt(id, element, 0);
}
