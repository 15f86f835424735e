// Variable payloads of save data: type i32, dimension count D i32 (0 for one element), D sizes i32, data
// length L i32, then the data: integers as i64, floating values as doubles, texts as an i32 length and
// the bytes, one after another. Every count and length of a loaded payload is checked before anything
// is stored.
#include <cstring>
#include <new>
#include <vector>

#include "common/le_load.h"
#include "core/errors.h"
#include "graphics/save_data.h"
#include "resource/save_slots.h"
#include "script/variables.h"

// Turns a variable, or one element of it, into a flat little-endian record and stores such a
// record back. Building measures the data first, allocates exactly that much, then writes header
// and data through one moving cursor. Loading checks the header against the payload size and the
// declared variable, then hands the data to the number path or the text path. Both directions
// expect the caller to have confirmed, as CheckVariable does, that the variable exists and the
// element lies inside it.
static_assert(SAVE_MAX_VARIABLE_PAYLOAD == 12 + 4 * MAX_VAR_DIMS + uint64_t(SAVE_MAX_DATA_BYTES),
              "a variable payload holds the most dimensions and data bytes");

namespace {

// The element's text (a system text is produced first).
const std::string& ElementText(int32_t id, const ScriptVariable& var, int64_t element)
{
    if (id < FIRST_USER_VARIABLE) GetVarElementString(id, int32_t(element));
    return var.texts[size_t(element)];
}

// Moves the caller's cursor past the four bytes it writes; the buffer must already have room for
// them.
void PutU32(uint8_t*& at, uint32_t v)
{
    for (int i = 0; i < 4; i++) *at++ = uint8_t(v >> (8 * i));
}

// The low half goes first, so the eight bytes read back with LoadU64Le.
void PutU64(uint8_t*& at, uint64_t v)
{
    PutU32(at, uint32_t(v));
    PutU32(at, uint32_t(v >> 32));
}

int Refuse(int32_t code)
{
    ReportErrorAtLine(code, 1);
    return -1;
}

// The command that declares variables of the type.
uint8_t DeclaringCommand(uint8_t type)
{
    return type == VAR_INT ? SLOT_DECLARE_INT : type == VAR_REAL ? SLOT_DECLARE_FLOAT : SLOT_DECLARE_STRING;
}

// The elements' texts in `data` (length bytes), `count` of them: their offsets and lengths, or false.
bool SplitTexts(const uint8_t* data, int64_t length, int64_t count, std::vector<std::pair<int64_t, int32_t>>& out)
{
    int64_t at = 0;
    for (int64_t n = 0; n < count; n++) {
        // The position never passes length, so the remainder stays at 0 or above. Two texts of 2
        // and 0 bytes fill 10 bytes and give the entries (4, 2) and (10, 0).
        if (length - at < 4) return false;
        const int32_t size = LoadI32Le(data + at);
        at += 4;
        if (size < 0 || size > length - at) return false;
        out.emplace_back(at, size);
        at += size;
    }
    return true;
}

int StoreNumbers(const SaveTarget& t, const ScriptVariable& var, const uint8_t* data, int64_t length)
{
    const int64_t first = t.whole ? 0 : t.varElement;
    if (length % 8 != 0) return Refuse(ERR_SAVE_DAMAGED);
    // Fewer numbers than there is room for are accepted, and the remaining elements keep their
    // values. With 10 elements and first = 7, 24 bytes fit and 32 are refused.
    if (length / 8 > var.elementCount - first) return Refuse(ERR_SAVE_DATA_LONG);
    for (int64_t n = 0; n < length / 8; n++) {
        const uint64_t bits = LoadU64Le(data + 8 * n);
        const int32_t element = int32_t(first + n);
        if (var.type == VAR_INT) {
            SetVarElementInt(t.varId, element, int64_t(bits));
        } else {
            double value;
            std::memcpy(&value, &bits, sizeof value);
            SetVarElementFloat(t.varId, element, value);
        }
    }
    return 0;
}

int StoreTexts(const SaveTarget& t, const ScriptVariable& var, const uint8_t* data, int64_t length)
{
    const int64_t count = t.whole ? var.elementCount : 1;
    std::vector<std::pair<int64_t, int32_t>> texts;
    // Splitting the whole block before the first store means that a bad length in the last text
    // leaves all the elements as they were.
    if (!SplitTexts(data, length, count, texts)) return Refuse(ERR_SAVE_DAMAGED);
    const int64_t first = t.whole ? 0 : t.varElement;
    for (int64_t n = 0; n < count; n++) {
        const char* bytes = reinterpret_cast<const char*>(data + texts[size_t(n)].first);
        if (SetVarElementStringN(t.varId, int32_t(first + n), bytes, size_t(texts[size_t(n)].second)) != 0) return -1;
    }
    return 0;
}

}  // namespace

int BuildVariableSaveSlot(const SaveTarget& t, int32_t slot)
{
    const ScriptVariable& var = *FindVariable(t.varId);
    const int64_t first = t.whole ? 0 : t.varElement;
    const int64_t count = t.whole ? var.elementCount : 1;
    // A count of 0 marks the record of a single element; loading refuses it for a whole variable
    // that has dimensions.
    const int dimCount = t.whole ? var.dimCount : 0;
    int64_t length = 8 * count;
    if (var.type == VAR_TEXT) {
        length = 0;
        // The sum stops once it is past the limit, as the refusal below needs no exact total.
        for (int64_t n = first; n < first + count && length <= SAVE_MAX_DATA_BYTES; n++)
            length += 4 + int64_t(ElementText(t.varId, var, n).size());
    }
    if (length > SAVE_MAX_DATA_BYTES) return Refuse(ERR_SAVE_DATA_LONG);
    // The 12 bytes are type, dimension count and data length. Two dimensions and 12 integers take
    // 12 + 8 + 96 = 116 bytes.
    const size_t size = size_t(12 + 4 * dimCount + length);
    std::unique_ptr<uint8_t[]> payload(new (std::nothrow) uint8_t[size]);
    if (!payload) return FinishSaveSlotBuild(SAVE_BUILD_NO_MEMORY);
    uint8_t* at = payload.get();
    PutU32(at, var.type);
    PutU32(at, uint32_t(dimCount));
    for (int d = 0; d < dimCount; d++) PutU32(at, uint32_t(var.dims[d]));
    PutU32(at, uint32_t(length));
    for (int64_t n = first; n < first + count; n++) {
        const int32_t element = int32_t(n);
        if (var.type == VAR_INT) {
            PutU64(at, uint64_t(GetVarElementInt(t.varId, element)));
        } else if (var.type == VAR_REAL) {
            const double value = GetVarElementFloat(t.varId, element);
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            PutU64(at, bits);
        } else {
            const std::string& text = ElementText(t.varId, var, n);
            PutU32(at, uint32_t(text.size()));
            std::memcpy(at, text.data(), text.size());
            at += text.size();
        }
    }
    const SavePayloadPart part{payload.get(), size};
    return FinishSaveSlotBuild(SerializeSaveSlot(slot, SAVE_KIND_VARIABLE, &part, 1, EstimateSaveSlotSize(t)));
}

int LoadVariableSaveSlot(const SaveTarget& t, uint8_t kind, const uint8_t* p, uint32_t size)
{
    if (kind == SAVE_KIND_LAYER) return Refuse(ERR_SAVE_LAYER_INTO_VAR);
    const ScriptVariable& var = *FindVariable(t.varId);
    if (size < 8) return Refuse(ERR_SAVE_DAMAGED);
    const int32_t type = LoadI32Le(p);
    // A number outside the known types means damage; a known type that differs from the variable's
    // gets its own report below.
    if (type < VAR_INT || type > VAR_TEXT) return Refuse(ERR_SAVE_DAMAGED);
    if (type != var.type) {
        ReportErrorAtLineF(ERR_SAVE_TYPE, 1, SaveCommandName(t.command), SaveCommandName(DeclaringCommand(var.type)));
        return -1;
    }
    const int32_t dimCount = LoadI32Le(p + 4);
    if (dimCount < 0 || dimCount > MAX_VAR_DIMS) return Refuse(ERR_SAVE_DAMAGED);
    // With 2 dimensions the sizes lie at 8 and 12, the data length at 16 and the data at 20. The
    // bound on dimCount keeps this sum from wrapping.
    const uint32_t dataAt = 12 + 4 * uint32_t(dimCount);
    if (size < dataAt) return Refuse(ERR_SAVE_DAMAGED);
    const int32_t length = LoadI32Le(p + dataAt - 4);
    if (length < 0) return Refuse(ERR_SAVE_DAMAGED);
    if (length > SAVE_MAX_DATA_BYTES) return Refuse(ERR_SAVE_DATA_LONG);
    // Added in 64 bits so that the sum cannot wrap; extra bytes after the data are accepted.
    if (uint64_t(dataAt) + uint64_t(length) > size) return Refuse(ERR_SAVE_DAMAGED);
    // The data is a flat run of elements, so the shape must match: a 2 x 6 record would fit a 3 x
    // 4 variable by count, but its values would land at other indexes.
    if (t.whole) {
        if (dimCount != var.dimCount) return Refuse(ERR_SAVE_DIM_COUNT);
        for (int d = 0; d < dimCount; d++)
            if (LoadI32Le(p + 8 + 4 * d) != var.dims[d]) return Refuse(ERR_SAVE_DIM_SIZE);
    } else if (dimCount != 0) {
        return Refuse(ERR_SAVE_DIM_COUNT);
    }
    if (var.type == VAR_TEXT) return StoreTexts(t, var, p + dataAt, length);
    return StoreNumbers(t, var, p + dataAt, length);
}
