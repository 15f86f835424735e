// The variable edit command (slot 84: number and text conversion, cut, remove, case and width forms,
// resize, insert and delete in one-dimensional arrays) and the variable information command (slot 85:
// type, first character width, dimensions, character count, search).
#pragma once
#include <cstdint>

constexpr uint8_t SLOT_VAR_EDIT = 84;
constexpr uint8_t SLOT_VAR_QUERY = 85;

// Error codes of the two commands (all fatal, at the instruction's line).
constexpr int32_t ERR_CONVERT_TYPES = 108200;     // neither side text, or both of one type
constexpr int32_t ERR_NOT_TEXT = 108220;          // a text operation on a variable that is not text
constexpr int32_t ERR_CUT_START = 120010;
constexpr int32_t ERR_CUT_COUNT = 120020;
constexpr int32_t ERR_REMOVE_START = 120110;
constexpr int32_t ERR_REMOVE_COUNT = 120120;
constexpr int32_t ERR_EMPTY_TEXT = 101450;        // arguments: command name, parameter name

int CmdVarEdit();
int CmdVarQuery();

// The subject element's text, "" for an element outside its variable or one that holds no text.
const char* VarTextOrEmpty(int32_t id, int32_t element);
// The variable's type, VAR_NONE for an id outside the table.
uint8_t VarTypeOf(int32_t id);
