// The variable information command (slot 85).
#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "core/sjis.h"
#include "script/arg_access.h"
#include "script/args.h"
#include "script/text_forms.h"
#include "script/var_commands.h"
#include "script/variables.h"

namespace {

constexpr int FIRST_QUESTION = 2, LAST_QUESTION = 14;

// The index of the first element from `start` equal to the key among the first n, or -1.
template <class T>
int64_t FindFrom(const std::vector<T>& storage, int64_t n, int64_t start, const T& key)
{
    const auto end = storage.begin() + ptrdiff_t(std::min<int64_t>(n, int64_t(storage.size())));
    if (start >= end - storage.begin()) return -1;
    const auto at = std::find(storage.begin() + ptrdiff_t(start), end, key);
    return at == end ? -1 : int64_t(at - storage.begin());
}

// A system array's elements through the getters.
int64_t FindSystemFrom(int32_t id, uint8_t type, int64_t n, int64_t start)
{
    for (int64_t k = start; k < n; k++) {
        const int32_t e = int32_t(k);
        if (type == VAR_INT && GetVarElementInt(id, e) == ArgInt(15)) return k;
        if (type == VAR_REAL && GetVarElementFloat(id, e) == double(ArgInt(16))) return k;
        if (type == VAR_TEXT && std::strcmp(VarTextOrEmpty(id, e), ArgText(17)) == 0) return k;
    }
    return -1;
}

// Search: the subject's first dimension from element s (the low 32 bits of parameter 18, unsigned), by
// the subject's type; an undeclared subject answers 0.
int64_t SearchArray(int32_t id)
{
    const ScriptVariable* var = FindVariable(id);
    if (!var || var->type == VAR_NONE) return 0;
    const int64_t n = var->dimCount >= 1 ? var->dims[0] : 0;
    const int64_t start = ArgGiven(18) ? int64_t(uint32_t(uint64_t(ArgInt(18)))) : 0;
    if (start >= n) return -1;
    if (id < FIRST_USER_VARIABLE) return FindSystemFrom(id, var->type, n, start);
    if (var->type == VAR_INT) return FindFrom(var->ints, n, start, ArgInt(15));
    if (var->type == VAR_REAL) return FindFrom(var->reals, n, start, double(ArgInt(16)));
    return FindFrom(var->texts, n, start, std::string(ArgText(17)));
}

int NotText()
{
    ReportErrorAtLine(ERR_NOT_TEXT, 1);
    return -1;
}

// The answer to question q about the subject: 0, or -1 after a report.
int Answer(int q, int32_t id, int32_t element, int64_t* answer)
{
    const ScriptVariable* var = FindVariable(id);
    switch (q) {
    case 2: *answer = VarTypeOf(id); return 0;
    case 3: {
        if (VarTypeOf(id) != VAR_TEXT) return NotText();
        const char* text = VarTextOrEmpty(id, element);
        if (!text[0]) {
            ReportErrorAtLineF(ERR_EMPTY_TEXT, 1, CommandNameOf(SLOT_VAR_QUERY), ParamNameOf(SLOT_VAR_QUERY, 3));
            return -1;
        }
        *answer = IsSjisLeadByte(text[0]) ? 2 : 1;
        return 0;
    }
    case 4: *answer = var ? var->dimCount : 0; return 0;
    case 13:
        if (VarTypeOf(id) != VAR_TEXT) return NotText();
        *answer = int64_t(CountTextChars(VarTextOrEmpty(id, element)));
        return 0;
    case 14: *answer = SearchArray(id); return 0;
    default: *answer = var && q - 5 < var->dimCount ? var->dims[q - 5] : 0; return 0;
    }
}

}  // namespace

int CmdVarQuery()
{
    if (FetchCommandArgs(SLOT_VAR_QUERY) != 0) return -1;
    int q = FIRST_QUESTION;
    while (q <= LAST_QUESTION && !ArgGiven(q)) q++;
    if (q > LAST_QUESTION) return 0;
    int64_t answer = 0;
    if (Answer(q, ArgVarId(0), ArgVarElement(0), &answer) != 0) return -1;
    if (ArgGiven(1)) SetVarElementInt(ArgVarId(1), ArgVarElement(1), answer);
    return 0;
}
