// The initial values of ovv.obn: scope 1 records are applied once at boot, a file's scope 2 records when
// the file is first linked. Every record is bounds-checked, applied or not.
#include <cstring>
#include <memory>
#include <new>

#include "core/errors.h"
#include "core/reader.h"
#include "script/expr.h"
#include "script/project.h"
#include "script/variables.h"

namespace {

struct ValueRecord {
    uint8_t scope = 0, type = 0;
    uint16_t file = 0, id = 0;
    VarShape shape;
    uint64_t number = 0;            // types 1 and 2
    const uint8_t* text = nullptr;  // type 3: the bytecode
    uint16_t textLength = 0;
};

// 0 read; -1 the file ends inside the record; -2 refused after its report.
int ReadValueRecord(ByteReader& r, ValueRecord* v)
{
    uint8_t dims = 0;
    if (ReadU8(r, &v->scope) != 0 || ReadU16(r, &v->file) != 0 || ReadU16(r, &v->id) != 0 ||
        ReadU8(r, &v->type) != 0 || ReadU8(r, &dims) != 0)
        return -1;
    if (v->id >= g_variableTableSize) {
        ReportError(ERR_INITIAL_VALUE_ID, 1);
        return -2;
    }
    if (dims > MAX_VAR_DIMS) {
        ReportError(ERR_TOO_MANY_DIMS, 1);
        return -2;
    }
    v->shape.dimCount = dims;
    for (int k = 0; k < dims; k++) {
        uint32_t size = 0;
        if (ReadU32(r, &size) != 0) return -1;
        v->shape.dims[k] = int32_t(size);
    }
    if (v->type == VAR_INT || v->type == VAR_REAL) return ReadU64(r, &v->number);
    if (v->type == VAR_TEXT) {
        if (ReadU16(r, &v->textLength) != 0 || !ReaderHas(r, v->textLength)) return -1;
        v->text = r.data + r.pos;
        return SkipBytes(r, v->textLength);
    }
    return 0;
}

int ApplyValue(const ValueRecord& v, char* work)
{
    switch (v.type) {
    case VAR_INT: return AllocIntArrayVar(v.id, v.shape, int64_t(v.number));
    case VAR_REAL: {
        double value = 0.0;
        std::memcpy(&value, &v.number, sizeof value);
        return AllocFloatArrayVar(v.id, v.shape, value);
    }
    case VAR_TEXT: {
        // The text is bytecode, evaluated now with the variables as they stand.
        work[0] = '\0';
        int32_t length = EvalExprStringIntMath(work, v.text, v.textLength);
        if (length < 0) length = 0;
        return AllocStringArrayVar(v.id, v.shape, work, size_t(length));
    }
    default: return 0;  // a type without a value changes nothing
    }
}

}  // namespace

int ApplyInitialValues(int32_t file)
{
    const std::vector<uint8_t>& image = g_initialValueFile;
    ByteReader r = MakeReader(image.data(), image.size(), 8);
    uint16_t count = 0;
    if (ReadU16(r, &count) != 0) {
        ReportErrorF(ERR_FILE_UNREADABLE, 1, "ovbin\\ovv.obn");
        return -1;
    }
    std::unique_ptr<char[]> work(new (std::nothrow) char[EXPR_TEXT_BYTES]);
    if (!work) {
        ReportError(ERR_OUT_OF_MEMORY, 1);
        return -1;
    }
    for (uint32_t i = 0; i < count; i++) {
        ValueRecord v;
        const int read = ReadValueRecord(r, &v);
        if (read == -2) return -1;
        if (read != 0) {
            ReportErrorF(ERR_FILE_UNREADABLE, 1, "ovbin\\ovv.obn");
            return -1;
        }
        const bool applies = (file == -1 && v.scope == 1) || (file >= 0 && v.scope == 2 && v.file == file);
        if (applies && ApplyValue(v, work.get()) != 0) return -1;
    }
    return 0;
}
