/*
 * Builds expression bytecode by appending items to one byte vector. The typed calls turn a value
 * into payload bytes and pass them to Item, which measures them for ItemWithLength to frame; Raw
 * and Then append bytes without framing. Calls return the builder itself, so they chain, and their
 * order is the order of the items.
 */
#include "tests/support/expr_builder.h"

#include <cstring>

namespace {

// Negative values arrive sign-extended and are cut to `size` bytes: -2 in one byte is FE.
std::vector<uint8_t> LittleEndian(uint64_t v, int size)
{
    std::vector<uint8_t> out;
    for (int k = 0; k < size; k++) out.push_back(uint8_t(v >> (8 * k)));
    return out;
}

std::vector<uint8_t> VarPayload(uint16_t id, uint8_t marker)
{
    return {marker, uint8_t(id), uint8_t(id >> 8)};
}

}  // namespace

// The length is not compared with the payload, so a test can make the two disagree.
ExprCode& ExprCode::ItemWithLength(uint8_t opcode, uint16_t length, const std::vector<uint8_t>& payload)
{
    bytes.push_back(opcode);
    bytes.push_back(uint8_t(length));
    bytes.push_back(uint8_t(length >> 8));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return *this;
}

ExprCode& ExprCode::Item(uint8_t opcode, const std::vector<uint8_t>& payload)
{
    // The length field has 16 bits, so a payload must stay within 65535 bytes.
    return ItemWithLength(opcode, uint16_t(payload.size()), payload);
}

ExprCode& ExprCode::Raw(const std::vector<uint8_t>& raw)
{
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    return *this;
}

ExprCode& ExprCode::Then(const ExprCode& other) { return Raw(other.bytes); }

ExprCode& ExprCode::Int8(int8_t v) { return Item('B', LittleEndian(uint64_t(v), 1)); }
ExprCode& ExprCode::Int16(int16_t v) { return Item('W', LittleEndian(uint64_t(v), 2)); }
ExprCode& ExprCode::Int32(int32_t v) { return Item('I', LittleEndian(uint64_t(v), 4)); }
ExprCode& ExprCode::Int64(int64_t v) { return Item('L', LittleEndian(uint64_t(v), 8)); }

ExprCode& ExprCode::Num(int64_t v)
{
    // 127 fits B, while 128 and -129 need W.
    if (v >= INT8_MIN && v <= INT8_MAX) return Int8(int8_t(v));
    if (v >= INT16_MIN && v <= INT16_MAX) return Int16(int16_t(v));
    if (v >= INT32_MIN && v <= INT32_MAX) return Int32(int32_t(v));
    return Int64(v);
}

ExprCode& ExprCode::Real(double v)
{
    uint64_t bits;
    // Copies the bit pattern; a cast would convert the number to an integer.
    std::memcpy(&bits, &v, sizeof bits);
    return Item('F', LittleEndian(bits, 8));
}

ExprCode& ExprCode::Text(const std::string& text, char delimiter)
{
    std::vector<uint8_t> payload{uint8_t(delimiter)};
    payload.insert(payload.end(), text.begin(), text.end());
    payload.push_back(uint8_t(delimiter));
    // The item's length counts both delimiters: the text ab gives 4.
    return Item('M', payload);
}

ExprCode& ExprCode::Var(uint16_t id, uint8_t marker) { return Item('H', VarPayload(id, marker)); }
ExprCode& ExprCode::ArrayRef(uint16_t id, uint8_t marker) { return Item('V', VarPayload(id, marker)); }
ExprCode& ExprCode::Close() { return Item(')', {}); }
ExprCode& ExprCode::Out(uint16_t id, uint8_t marker) { return Item('v', VarPayload(id, marker)); }
ExprCode& ExprCode::Op(char opcode) { return Item(uint8_t(opcode), {}); }

// Indexes 1 and 300 give V, a B item, a W item and the closing item.
ExprCode ArrayElement(uint16_t id, const std::vector<int64_t>& indexes)
{
    ExprCode code;
    code.ArrayRef(id);
    for (int64_t index : indexes) code.Num(index);
    return code.Close();
}
