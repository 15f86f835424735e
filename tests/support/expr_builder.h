// Builder of expression bytecode, the mirror of the expression machine: items of an opcode byte, a u16
// little-endian payload length and the payload. Every opcode has its call; Item and Raw make damaged
// input.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ExprCode {
    std::vector<uint8_t> bytes;

    // Literals: B (i8), W (i16), I (i32), L (i64), F (f64); Num picks the smallest that holds the value.
    ExprCode& Int8(int8_t v);
    ExprCode& Int16(int16_t v);
    ExprCode& Int32(int32_t v);
    ExprCode& Int64(int64_t v);
    ExprCode& Num(int64_t v);
    ExprCode& Real(double v);
    // M: a quoted text, its bytes as given (Shift-JIS, escapes unprocessed), between two delimiters.
    ExprCode& Text(const std::string& text, char delimiter = '"');
    // H: a plain variable read; V ... Close: an array reference; v: an output reference.
    ExprCode& Var(uint16_t id, uint8_t marker = 0);
    ExprCode& ArrayRef(uint16_t id, uint8_t marker = 0);
    ExprCode& Close();
    ExprCode& Out(uint16_t id, uint8_t marker = 0);
    // An operator or one-byte item without payload: + - * / % = ! > < Z S A O ^ & | , R s i.
    ExprCode& Op(char opcode);
    // Any item, with the payload as given and the length of the payload (or the length given).
    ExprCode& Item(uint8_t opcode, const std::vector<uint8_t>& payload);
    ExprCode& ItemWithLength(uint8_t opcode, uint16_t length, const std::vector<uint8_t>& payload);
    ExprCode& Raw(const std::vector<uint8_t>& raw);
    // Appends another builder's items.
    ExprCode& Then(const ExprCode& other);

    uint32_t size() const { return uint32_t(bytes.size()); }
    const uint8_t* data() const { return bytes.data(); }
};

// The array reference of `id` with integer indexes: V, the literals, ')'.
ExprCode ArrayElement(uint16_t id, const std::vector<int64_t>& indexes);
