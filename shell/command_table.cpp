// The command table: one row per command slot that holds a command, with the command's name, its
// handler (none: the command reads and checks its arguments only) and the parameters it declares. Slots
// without a row report that the command does not exist.
#include "shell/command_table.h"

#include <iterator>

#include "graphics/layer_commands.h"
#include "graphics/file_commands.h"
#include "graphics/fonts.h"
#include "graphics/jpeg_set.h"
#include "graphics/message_text.h"
#include "graphics/save_data.h"
#include "script/command_slots.h"
#include "script/command_table.h"
#include "script/dispatch.h"
#include "script/flow.h"
#include "script/math_commands.h"
#include "script/text_commands.h"
#include "script/thread_commands.h"
#include "script/var_commands.h"
#include "script/variables.h"
#include "sound/movie.h"
#include "sound/sound_script.h"
#include "shell/system_commands.h"
#include "shell/system_dialog.h"
#include "shell/window_script.h"

namespace {

// Short names for the parameter kinds, to keep the lists below readable. In each entry the first
// field is the name, the second the kind, the third the number of a value check, with 0 where the
// table asks for none. An entry carries no id of its own: its position in the list is the argument
// id, counted from 0. Inserting or removing an entry in the middle therefore renumbers those
// behind it, and the handler would read the wrong arguments; unused ids keep a placeholder such as
// "p8" for that reason.
constexpr uint8_t I = PARAM_INT, S = PARAM_STRING, R = PARAM_RAW;

// Shared by the "reserve" rows except slot 71, which declares the save-data list. Some of these
// rows have no handler and others name one, but they take the same four unchecked integers, so a
// change here reaches them all.
constexpr CommandParam RESERVED_PARAMS[] = {{"p0", I, 0}, {"p1", I, 0}, {"p2", I, 0}, {"p3", I, 0}};

// The layer command: parameters by argument id.
constexpr CommandParam LAYER_SET_PARAMS[] = {
    {"path", S, 0},     {"visible", I, 3},  {"opacity", I, 11},  {"x", I, 0},         {"y", I, 0},
    {"width", I, 0},    {"height", I, 0},   {"priority", I, 0},  {"p8", I, 0},        {"p9", I, 0},
    {"p10", I, 0},      {"p11", I, 0},      {"p12", I, 0},       {"capture", I, 0},   {"draw0", I, 0},
    {"draw1", I, 0},    {"draw2", I, 0},    {"draw3", I, 0},     {"float0", I, 0},    {"float1", I, 0},
    {"float2", I, 0},   {"spritex", I, 0},  {"spritey", I, 0},   {"level", I, 0},     {"colour", I, 0},
    {"flag", I, 0},     {"attr", S, 0},     {"gpulevel", I, 0},  {"keep", I, 0},      {"file", S, 0},
    {"share", S, 0},    {"alphafrom", S, 0}, {"p32", I, 0},      {"maskprogress", I, 0}, {"mask", S, 0},
    {"vague", I, 0},    {"blend", I, 10},
};

// The image-operation command: parameters by argument id; 18 to 52 are the selectors.
constexpr CommandParam LAYER_IMAGE_OP_PARAMS[] = {
    {"path", S, 0},      {"out", S, 0},        {"third", S, 0},     {"p3", I, 0},         {"value", R, 0},
    {"text", S, 0},      {"left", I, 0},       {"top", I, 0},       {"right", I, 0},      {"bottom", I, 0},
    {"width", I, 0},     {"height", I, 0},     {"srcleft", I, 0},   {"srctop", I, 0},     {"srcright", I, 0},
    {"srcbottom", I, 0}, {"width100", I, 0},   {"height100", I, 0}, {"nearest", I, 0},    {"bilinear", I, 0},
    {"bicubic", I, 0},   {"reduce", I, 0},     {"lanczos", I, 0},   {"rotate", I, 0},     {"p24", I, 0},
    {"saturation", I, 0}, {"balance", I, 0},   {"sepia", I, 0},     {"blend", I, 0},      {"blendfade", I, 0},
    {"blendmask", I, 0}, {"differ", I, 0},     {"match", I, 0},     {"trim", I, 0},       {"canvas", I, 0},
    {"brightness", I, 0}, {"threshold", I, 0}, {"flip", I, 0},      {"mirror", I, 0},     {"mosaic", I, 0},
    {"blur", I, 0},      {"diffuse", I, 0},    {"negative", I, 0},  {"fill", I, 0},       {"alpha", I, 0},
    {"fillalpha", I, 0}, {"fontslot", I, 0},   {"drawtext", I, 0},  {"copy", I, 0},       {"copypixels", I, 0},
    {"swap", I, 0},      {"swapall", I, 0},    {"sprite", I, 0},
};

// The path is id 0, as in the layer set and query lists.
constexpr CommandParam LAYER_DELETE_PARAMS[] = {{"path", S, 0}};

// The ids are not those of the set command: "opacity" is id 2 there and 3 here, because "exists"
// takes id 1. The kinds differ as well: "mask" is a text when it is set but an integer here. "out"
// is id 19, followed by "px" and "py" at 20 and 21.
constexpr CommandParam LAYER_QUERY_PARAMS[] = {
    {"path", S, 0},   {"exists", I, 0},   {"visible", I, 0},  {"opacity", I, 0},      {"x", I, 0},
    {"y", I, 0},      {"priority", I, 0}, {"p7", I, 0},       {"maskprogress", I, 0}, {"mask", I, 0},
    {"vague", I, 0},  {"blend", I, 0},    {"width", I, 0},    {"height", I, 0},       {"wincolour", I, 0},
    {"winalpha", I, 0}, {"winpixel", I, 0}, {"pixel", I, 0},  {"alphabox", I, 0},     {"out", I, 0},
    {"px", I, 0},     {"py", I, 0},
};

// The sound commands: parameters by argument id; the volume is 0..256, pan and frequency 0..512.
constexpr CommandParam SOUND_SET_PARAMS[] = {
    {"path", S, 0},  {"enable", I, 0},   {"file", S, 0}, {"play", I, 0},   {"pause", I, 0},
    {"fade", I, 0},  {"start", I, 0},    {"loopstart", I, 0}, {"end", I, 0}, {"loops", I, 0},
    {"volume", I, 11}, {"pan", I, 13},   {"freq", I, 13},
};

// Holds the same single entry as the layer's delete list but is kept separate, so either command
// can gain a parameter without changing the other.
constexpr CommandParam SOUND_DELETE_PARAMS[] = {{"path", S, 0}};

// "volume", "pan" and "freq" carry check 0 here, so the ranges declared for the set command do not
// apply to a query. "file" is an integer in this list although the set command takes it as a text.
// "out" comes last, as id 22.
constexpr CommandParam SOUND_QUERY_PARAMS[] = {
    {"path", S, 0},     {"file", I, 0},    {"enable", I, 0},  {"playing", I, 0}, {"pause", I, 0},
    {"volume", I, 0},   {"pan", I, 0},     {"freq", I, 0},    {"name", I, 0},    {"format", I, 0},
    {"start", I, 0},    {"loopstart", I, 0}, {"end", I, 0},   {"loops", I, 0},   {"loopsdone", I, 0},
    {"position", I, 0}, {"length", I, 0},  {"channels", I, 0}, {"bits", I, 0},   {"rate", I, 0},
    {"bytesps", I, 0},  {"bytesps2", I, 0}, {"out", I, 0},
};

// The JPEG-set commands: show (layer, container file, part index) and query (the receiving variable, then
// the count and the three header values by precedence).
constexpr CommandParam JPEG_SET_SHOW_PARAMS[] = {{"layer", S, 0}, {"file", S, 0}, {"index", I, 0}};
// The receiving variable is id 0 here, while many other queries place "out" at or near the end of
// their list.
constexpr CommandParam JPEG_SET_QUERY_PARAMS[] = {
    {"out", I, 0}, {"count", I, 0}, {"value1", I, 0}, {"value2", I, 0}, {"value3", I, 0},
};

// The missing-object report switches: p0 to p99.
struct MissingObjectParams {
    // Four bytes hold the longest name, "p99", and its NUL. The zero fill supplies that NUL, so
    // the constructor writes no terminator; it also gives the array the initial value a constexpr
    // constructor needs under C++17.
    char names[100][4] = {};
    // Entry i describes argument id i and points at names[i] of the same object.
    CommandParam params[100] = {};
    // Runs at compile time, which spares writing a hundred entries by hand and leaves no start-up
    // order to respect.
    constexpr MissingObjectParams()
    {
        // The bound must match the size of both arrays and the count of 100 written in the
        // "errmode" row.
        for (int i = 0; i < 100; i++) {
            // n is the next write position in the name. For i = 7 the loop writes 'p' and '7',
            // giving "p7"; for i = 42 it writes 'p', '4' and '2', giving "p42".
            int n = 0;
            names[i][n++] = 'p';
            // The tens digit is skipped below 10, otherwise id 7 would be named "p07" instead of
            // "p7".
            if (i >= 10) names[i][n++] = char('0' + i / 10);
            names[i][n++] = char('0' + i % 10);
            // The entry keeps a pointer into this object's own `names`, so a copy of the object
            // would still point at the names of the one it was copied from.
            params[i] = {names[i], I, 0};
        }
    }
};
// Since C++17 the initialiser builds this object in place, with no temporary to copy from, so the
// name pointers refer to MISSING_OBJECT itself. Its static storage keeps them valid for the whole
// run.
constexpr MissingObjectParams MISSING_OBJECT = MissingObjectParams();

// The same first two entries as IF_PARAMS, without "end": an else has "cond" at id 0 and "next" at
// id 1. "next" is raw with no check, like the jump record of the loop.
constexpr CommandParam ELSE_PARAMS[] = {{"cond", I, 0}, {"next", R, 0}};
// "restart" has check 0, so the table puts no limit on its value.
constexpr CommandParam EXIT_PARAMS[] = {{"restart", I, 0}};
// One list serves the "real", "int" and "str" rows. "value" is raw because a fixed kind could not
// suit a floating, an integer and a text declaration at once; the handlers have to interpret it
// themselves.
constexpr CommandParam DECLARE_PARAMS[] = {{"name", R, 0}, {"value", R, 0}};
// The label is id 0, the same place it has in GOSUB_PARAMS.
constexpr CommandParam GOTO_PARAMS[] = {{"label", S, 0}};
// Gosub: 0 the label, 1..10 integers, 11..20 raw, 21..30 texts. Return: the same without the label.
constexpr CommandParam GOSUB_PARAMS[] = {
    {"label", S, 0},
    {"i1", I, 0}, {"i2", I, 0}, {"i3", I, 0}, {"i4", I, 0}, {"i5", I, 0},
    {"i6", I, 0}, {"i7", I, 0}, {"i8", I, 0}, {"i9", I, 0}, {"i10", I, 0},
    {"f1", R, 0}, {"f2", R, 0}, {"f3", R, 0}, {"f4", R, 0}, {"f5", R, 0},
    {"f6", R, 0}, {"f7", R, 0}, {"f8", R, 0}, {"f9", R, 0}, {"f10", R, 0},
    {"s1", S, 0}, {"s2", S, 0}, {"s3", S, 0}, {"s4", S, 0}, {"s5", S, 0},
    {"s6", S, 0}, {"s7", S, 0}, {"s8", S, 0}, {"s9", S, 0}, {"s10", S, 0},
};
// "next" and "end" are raw like the loop's jump record, so the table declares no kind of value or
// check for them; the condition is the one integer.
constexpr CommandParam IF_PARAMS[] = {{"cond", I, 0}, {"next", R, 0}, {"end", R, 0}};
// Shared by the break and repeat rows of the if block and the break and continue rows of the loop.
// The check is 0, so a range for "n" is not enforced by this declaration.
constexpr CommandParam COUNT_PARAMS[] = {{"n", I, 0}};
// "out" is id 1 and the selector "test" comes after it, unlike the lists that end with "out".
constexpr CommandParam LABEL_EXISTS_PARAMS[] = {{"label", S, 0}, {"out", I, 0}, {"test", I, 0}};
// Both sides are raw: the target has to stay a reference instead of becoming its value, and the
// value may be a number or a text depending on the variable assigned to.
constexpr CommandParam ASSIGN_PARAMS[] = {{"var", R, 0}, {"value", R, 0}};
// The loop fetches all its records: the jump record is declared raw, without a check.
constexpr CommandParam LOOP_PARAMS[] = {{"count", I, 0}, {"end", R, 0}};
// Two separate integers, "frames" at id 0 and "ms" at id 1, both without a range check.
constexpr CommandParam WAIT_PARAMS[] = {{"frames", I, 0}, {"ms", I, 0}};
// The save-data commands: the file name, the slot number (checked by the commands on its whole value),
// the variable and the layer path.
constexpr CommandParam SAVE_DATA_PARAMS[] = {{"file", S, 0}, {"slot", I, 0}, {"var", I, 0}, {"layer", S, 0}};

// The text style of a text slot, and its query: parameters by argument id.
constexpr CommandParam TEXT_STYLE_PARAMS[] = {
    {"slot", I, 0},      {"font", I, 0},  {"face", S, 0}, {"smooth", I, 0}, {"colour", I, 24},
    {"colour2", I, 24},  {"glyphonly", I, 3}, {"size", I, 0}, {"height", I, 0}, {"bold", I, 3},
};
// There is no "slot" entry in front, so the shared settings sit one id lower than in
// TEXT_STYLE_PARAMS: "smooth" is 3 there and 2 here, "bold" is 9 there and 8 here. An id must not
// be carried over from one list to the other. The one text entry is "text" at id 15, just before
// "out".
constexpr CommandParam TEXT_STYLE_QUERY_PARAMS[] = {
    {"font", I, 0},   {"name", I, 0},   {"smooth", I, 0},  {"colour", I, 0},  {"colour2", I, 0},
    {"glyphonly", I, 0}, {"size", I, 0}, {"height", I, 0}, {"bold", I, 0},    {"count", I, 0},
    {"p10", I, 0},    {"script", I, 0}, {"charwidth", I, 0}, {"charheight", I, 0}, {"p14", I, 0},
    {"text", S, 0},   {"out", I, 0},
};
// The message text: control, query and the two appenders.
constexpr CommandParam MESSAGE_CONTROL_PARAMS[] = {
    {"layer", S, 0},    {"mode", I, 0},     {"advance1", I, 0}, {"advance2", I, 0}, {"advance3", I, 0},
    {"advance4", I, 0}, {"skip1", I, 0},    {"skip2", I, 0},    {"skip3", I, 0},    {"skip4", I, 0},
    {"delay", I, 0},    {"break", I, 0},    {"page", I, 0},     {"break2", I, 0},   {"page2", I, 0},
    {"click", I, 0},    {"discard", I, 0},  {"breakend", I, 0}, {"pageend", I, 0},  {"clickend", I, 0},
};
// "mode" is id 1 here and in the control list, but the other shared names move: "breakend",
// "pageend" and "clickend" are 17 to 19 there and 5 to 7 here.
constexpr CommandParam MESSAGE_QUERY_PARAMS[] = {
    {"p0", I, 0},       {"mode", I, 0},    {"x", I, 0},       {"y", I, 0},   {"waiting", I, 0},
    {"breakend", I, 0}, {"pageend", I, 0}, {"clickend", I, 0}, {"out", I, 0},
};
// Raw, so the declaration does not commit the appended value to being an integer or a text.
constexpr CommandParam MESSAGE_VALUE_PARAMS[] = {{"value", R, 0}};
// Raw although it is called "text": the argument is not declared as PARAM_STRING, so
// CmdMessageAppendText must not be written as if it were.
constexpr CommandParam MESSAGE_TEXT_PARAMS[] = {{"text", R, 0}};

// The clipboard and CSV commands: parameters by argument id.
constexpr CommandParam CLIPBOARD_COPY_PARAMS[] = {{"copy", I, 0}, {"text", S, 0}};
// Id 1 is an integer, "out", whereas id 1 of the copy command is the text itself.
constexpr CommandParam CLIPBOARD_PASTE_PARAMS[] = {{"paste", I, 0}, {"out", I, 0}};
// No selector is needed here, so "out" directly follows the file as id 1.
constexpr CommandParam CSV_LOAD_PARAMS[] = {{"file", S, 0}, {"out", I, 0}};
// The selector "count" sits between the file and "out", which makes "out" id 2 instead of the 1 it
// has in CSV_LOAD_PARAMS.
constexpr CommandParam CSV_COUNT_PARAMS[] = {{"file", S, 0}, {"count", I, 0}, {"out", I, 0}};
// The file command and its query: parameters by argument id.
constexpr CommandParam FILE_PARAMS[] = {
    {"file", S, 0},    {"dest", S, 0},  {"folder", S, 0}, {"makefolder", I, 0}, {"copy", I, 0},
    {"delete", I, 0},  {"open", I, 0},  {"run", I, 0},    {"param", S, 0},      {"level", I, 0},
    {"layer", S, 0},   {"bmp", I, 0},   {"png", I, 0},    {"jpeg", I, 0},       {"preload", I, 0},
    {"preloadsound", I, 0},
};
// Ids 0 to 3 are texts, 4 to 6 are integer selectors and 7 is "out". "folder" and "file" are ids 0
// and 1 here but 2 and 0 in the file command.
constexpr CommandParam FILE_QUERY_PARAMS[] = {
    {"folder", S, 0}, {"file", S, 0},  {"image", S, 0},   {"sound", S, 0},
    {"exists", I, 0}, {"size", I, 0},  {"program", I, 0}, {"out", I, 0},
};
// The window command, its hide and query, and the tray command: parameters by argument id.
constexpr CommandParam WINDOW_SET_PARAMS[] = {
    {"window", I, 0},  {"title", S, 0},     {"alpha", I, 0},      {"visible", I, 0},   {"x", I, 0},
    {"y", I, 0},       {"zorder", I, 0},    {"width", I, 0},      {"height", I, 0},    {"dispwidth", I, 0},
    {"dispheight", I, 0}, {"foreground", I, 0}, {"maxbutton", I, 0}, {"fullscreen", I, 0}, {"minimize", I, 0},
    {"maximize", I, 0}, {"maxallowed", I, 0}, {"minallowed", I, 0}, {"closemode", I, 0}, {"flash", I, 0},
    {"flashtime", I, 0}, {"layer", S, 0},   {"menu", S, 0},       {"shape", S, 0},     {"dragmap", S, 0},
    {"resizable", I, 0},
};
// "window" is id 0, as in the set and query lists of the window.
constexpr CommandParam WINDOW_HIDE_PARAMS[] = {{"window", I, 0}};
// "out" is id 1, ahead of the selectors, which start at 2. "title" is an integer here although the
// set command takes it as a text, and names found in both lists have other ids: "width" is 7 there
// and 10 here.
constexpr CommandParam WINDOW_QUERY_PARAMS[] = {
    {"window", I, 0},  {"out", I, 0},       {"exists", I, 0},     {"alpha", I, 0},     {"visible", I, 0},
    {"active", I, 0},  {"title", I, 0},     {"x", I, 0},          {"y", I, 0},         {"p9", I, 0},
    {"width", I, 0},   {"height", I, 0},    {"clientwidth", I, 0}, {"clientheight", I, 0}, {"monitor", I, 0},
    {"fullscreen", I, 0}, {"scaled", I, 0}, {"minimized", I, 0},
};
// "layer" and "menu" are texts, as in the window command, but at ids 2 and 3 instead of 21 and 22.
constexpr CommandParam TRAY_ICON_PARAMS[] = {{"show", I, 0}, {"tip", S, 0}, {"layer", S, 0}, {"menu", S, 0}};
// Movies and Flash: file, play, the rectangle (x, y, w, h), and the volume 0..256 or the Flash value;
// their queries choose by the first id given and store into the last.
constexpr CommandParam MOVIE_PLAY_PARAMS[] = {
    {"file", S, 0}, {"play", I, 0}, {"x", I, 0}, {"y", I, 0}, {"w", I, 0}, {"h", I, 0}, {"volume", I, 11},
};
// Without a "file" entry the names move down by one: "x" is id 2 when playing and 1 here. "volume"
// drops its 0..256 check.
constexpr CommandParam MOVIE_QUERY_PARAMS[] = {
    {"playing", I, 0}, {"x", I, 0}, {"y", I, 0}, {"w", I, 0}, {"h", I, 0}, {"volume", I, 0}, {"out", I, 0},
};
// Matches the movie list up to id 5; id 6 is "value" with no check, where a movie has its
// range-checked volume.
constexpr CommandParam FLASH_PLAY_PARAMS[] = {
    {"file", S, 0}, {"play", I, 0}, {"x", I, 0}, {"y", I, 0}, {"w", I, 0}, {"h", I, 0}, {"value", I, 0},
};
// "variable" at id 1 pushes the rectangle up by one against the movie query, so "x" is 2 here and
// 1 there. "out" is id 9.
constexpr CommandParam FLASH_QUERY_PARAMS[] = {
    {"playing", I, 0}, {"variable", I, 0}, {"x", I, 0}, {"y", I, 0}, {"w", I, 0},
    {"h", I, 0},       {"frame", I, 0},    {"value", I, 0}, {"frames", I, 0}, {"out", I, 0},
};
// The thread commands: set (38 parameters; 14..23 are integers stored as floating start parameters),
// end and query (the output variable and its selectors).
constexpr CommandParam THREAD_SET_PARAMS[] = {
    {"path", S, 0},  {"enable", I, 0}, {"enable2", I, 0}, {"priority", I, 0},
    {"i1", I, 0},    {"i2", I, 0},     {"i3", I, 0},      {"i4", I, 0},  {"i5", I, 0},
    {"i6", I, 0},    {"i7", I, 0},     {"i8", I, 0},      {"i9", I, 0},  {"i10", I, 0},
    {"f1", I, 0},    {"f2", I, 0},     {"f3", I, 0},      {"f4", I, 0},  {"f5", I, 0},
    {"f6", I, 0},    {"f7", I, 0},     {"f8", I, 0},      {"f9", I, 0},  {"f10", I, 0},
    {"p24", I, 0},   {"p25", I, 0},    {"p26", I, 0},     {"p27", I, 0}, {"p28", I, 0},
    {"p29", I, 0},   {"p30", I, 0},    {"p31", I, 0},     {"p32", I, 0}, {"p33", I, 0},
    {"label", S, 0}, {"state", S, 0},  {"p36", I, 0},     {"rerun", I, 0},
};
// One text path at id 0, where the set and query lists have it too.
constexpr CommandParam THREAD_END_PARAMS[] = {{"path", S, 0}};
// "out" is id 1 and the selectors run from 2 to 19. "state" is an integer here, whereas
// THREAD_SET_PARAMS declares it as a text at id 35.
constexpr CommandParam THREAD_QUERY_PARAMS[] = {
    {"path", S, 0},      {"out", I, 0},        {"exists", I, 0},   {"enable", I, 0},    {"enable2", I, 0},
    {"priority", I, 0},  {"file", I, 0},       {"fileno", I, 0},   {"line", I, 0},      {"outerfile", I, 0},
    {"outerfileno", I, 0}, {"outerline", I, 0}, {"block1", I, 0},  {"block2", I, 0},    {"p14", I, 0},
    {"p15", I, 0},       {"ifdepth", I, 0},    {"calldepth", I, 0}, {"loopdepth", I, 0}, {"state", I, 0},
};

// The math command: 0 the result, 1 and 2 the raw operands, 3 the text of the CRC-32, then the
// operations by argument id. The projection: the integer and the floating array.
constexpr CommandParam MATH_PARAMS[] = {
    {"out", I, 0},   {"x", R, 0},     {"y", R, 0},     {"text", S, 0},  {"sin", I, 0},   {"asin", I, 0},
    {"sinh", I, 0},  {"cos", I, 0},   {"acos", I, 0},  {"cosh", I, 0},  {"tan", I, 0},   {"atan", I, 0},
    {"atan2", I, 0}, {"tanh", I, 0},  {"sqrt", I, 0},  {"abs", I, 0},   {"exp", I, 0},   {"log", I, 0},
    {"log10", I, 0}, {"pow", I, 0},   {"rand", I, 0},  {"crc", I, 0},
};
// Both entries are integers, "floats" included: the kind describes the argument that names the
// array and not the elements stored in it.
constexpr CommandParam PROJECTION_PARAMS[] = {{"ints", I, 0}, {"floats", I, 0}};
// The variable edit and information commands: parameters by argument id.
constexpr CommandParam VAR_EDIT_PARAMS[] = {
    {"var", I, 0},     {"dest", I, 0},    {"remove", I, 0}, {"cut", I, 0},     {"start", I, 0},
    {"count", I, 0},   {"convert", I, 0}, {"upper", I, 0},  {"upperall", I, 0}, {"lower", I, 0},
    {"lowerall", I, 0}, {"full", I, 0},   {"half", I, 0},   {"resize", I, 0},  {"insert", I, 0},
    {"delete", I, 0},
};
// Ids 5 to 12 stand for the dimensions 1 to 8, as many as MAX_VAR_DIMS allows, so dimension d is
// id 4 + d: "dim3" is 7. Of the three search keys "textkey" alone is a text; "realkey" is declared
// as an integer.
constexpr CommandParam VAR_QUERY_PARAMS[] = {
    {"var", I, 0},   {"out", I, 0},    {"type", I, 0},   {"charwidth", I, 0}, {"dims", I, 0},
    {"dim1", I, 0},  {"dim2", I, 0},   {"dim3", I, 0},   {"dim4", I, 0},      {"dim5", I, 0},
    {"dim6", I, 0},  {"dim7", I, 0},   {"dim8", I, 0},   {"length", I, 0},    {"search", I, 0},
    {"intkey", I, 0}, {"realkey", I, 0}, {"textkey", S, 0}, {"from", I, 0},
};

// The dialog command: 18 the default button (1..3), 19 the icon (0..4, 0 none).
constexpr CommandParam DIALOG_BOX_PARAMS[] = {
    {"caption", S, 0}, {"text", S, 0},     {"p2", I, 0},       {"p3", I, 0},      {"p4", I, 0},
    {"p5", I, 0},      {"p6", I, 0},       {"p7", I, 0},       {"p8", I, 0},      {"default", S, 0},
    {"input", I, 0},   {"button", I, 0},   {"p12", I, 0},      {"okcancel", I, 0}, {"yesno", I, 0},
    {"yesnocancel", I, 0}, {"edit", I, 0}, {"limit", I, 0},    {"defbutton", I, 6}, {"icon", I, 7},
};

// The system commands: frame rate, input switches, the menu tree, the cursor, the registry and the pause
// settings, parameters by argument id.
constexpr CommandParam FRAME_RATE_PARAMS[] = {{"fps", I, 0}, {"skip", I, 3}};
// "p1" has to stay, since it keeps "mouse" at id 2. It is also the one entry here without check 3.
constexpr CommandParam INPUT_ENABLE_PARAMS[] = {{"keyboard", I, 3}, {"p1", I, 0}, {"mouse", I, 3}};
// "enabled" uses check 11, the number that limits volumes to 0..256, and not the check 3 of
// "visible" and "checked", so it accepts more than an on/off value.
constexpr CommandParam MENU_SET_PARAMS[] = {
    {"path", S, 0}, {"text", S, 0}, {"order", I, 0}, {"visible", I, 3}, {"enabled", I, 11}, {"checked", I, 3},
    {"id", I, 0},
};
// The path is id 0, as in the set and delete lists, but not in the query.
constexpr CommandParam MENU_SHOW_PARAMS[] = {{"path", S, 0}, {"show", I, 0}};
// Takes the path alone, at id 0.
constexpr CommandParam MENU_DELETE_PARAMS[] = {{"path", S, 0}};
// "out" comes first and the path second, unlike the other menu lists. From "order" on, a setting's
// id is two higher than in MENU_SET_PARAMS: "order" is 2 there and 4 here, "id" is 6 there and 8
// here.
constexpr CommandParam MENU_QUERY_PARAMS[] = {
    {"out", I, 0},   {"path", S, 0},    {"text", I, 0},    {"exists", I, 0}, {"order", I, 0},
    {"visible", I, 0}, {"enabled", I, 0}, {"checked", I, 0}, {"id", I, 0},
};
// "mode" and "delay" have checks of their own, 4 and 1, and the three "on" switches share check 3.
// The position, shape and hot spot entries are unchecked integers, and "layer" at id 10 is the one
// text.
constexpr CommandParam MOUSE_CURSOR_PARAMS[] = {
    {"mode", I, 4}, {"delay", I, 1}, {"onmove", I, 3}, {"onclick", I, 3}, {"onwheel", I, 3}, {"x", I, 0},
    {"y", I, 0},    {"shape", I, 0}, {"hotx", I, 0},   {"hoty", I, 0},    {"layer", S, 0},
};
// Two texts locate the value, the key and then the name within it; "out" is id 2.
constexpr CommandParam REGISTRY_READ_PARAMS[] = {{"key", S, 0}, {"name", S, 0}, {"out", I, 0}};
// Six switches with the same check, so a value outside that check's range is treated alike for
// each of them.
constexpr CommandParam PAUSE_SETTINGS_PARAMS[] = {
    {"screensaver", I, 3}, {"inactive", I, 3}, {"timer1", I, 3}, {"timer2", I, 3}, {"timer3", I, 3},
    {"timer4", I, 3},
};

// Expands to two fields of a row, the list and its length, so the count follows the array when a
// parameter is added. std::size needs a real array and does not compile for a pointer, which is
// why the "return" row writes its two fields out.
#define PARAMS(list) list, std::size(list)
// Fills the same two fields for a command that declares no parameters.
#define NO_PARAMS nullptr, 0

// A row ties a slot to its name, handler and parameter list; the handler depends on the ids of
// exactly that list, so the two must change together. The "return" row starts at GOSUB_PARAMS + 1
// with one entry fewer, so its ids are one lower than for a gosub: "i1" is 1 there and 0 here,
// "f1" 11 and 10, "s1" 21 and 20. New gosub entries therefore also become return entries. A null
// handler differs from CmdNoOp, whose rows declare no parameters at all.
const CommandRow COMMAND_TABLE[] = {
    {SLOT_ARGS_ONLY_0, "reserve0", nullptr, PARAMS(RESERVED_PARAMS)},
    {1, "layer", CmdLayerSet, PARAMS(LAYER_SET_PARAMS)},
    {SLOT_LAYER_IMAGE_OP, "layerimage", CmdLayerImageOp, PARAMS(LAYER_IMAGE_OP_PARAMS)},
    {3, "layerdelete", CmdLayerDelete, PARAMS(LAYER_DELETE_PARAMS)},
    {4, "layerquery", CmdLayerQuery, PARAMS(LAYER_QUERY_PARAMS)},
    {SLOT_CLIPBOARD_COPY, "clipcopy", CmdClipboardCopy, PARAMS(CLIPBOARD_COPY_PARAMS)},
    {SLOT_CLIPBOARD_PASTE, "clippaste", CmdClipboardPaste, PARAMS(CLIPBOARD_PASTE_PARAMS)},
    {SLOT_CSV_LOAD, "csvload", CmdCsvLoad, PARAMS(CSV_LOAD_PARAMS)},
    {SLOT_CSV_COUNT, "csvcount", CmdCsvCount, PARAMS(CSV_COUNT_PARAMS)},
    {9, "nop9", CmdNoOp, NO_PARAMS},
    {SLOT_DIALOG_BOX, "dialog", CmdDialogBox, PARAMS(DIALOG_BOX_PARAMS)},
    {SLOT_ELSE, "else", CmdElse, PARAMS(ELSE_PARAMS)},
    {SLOT_EXIT, "end", CmdExit, PARAMS(EXIT_PARAMS)},
    {SLOT_MISSING_OBJECT_REPORT, "errmode", CmdMissingObjectReport, MISSING_OBJECT.params, 100},
    {SLOT_ARGS_ONLY_14, "reserve14", nullptr, PARAMS(RESERVED_PARAMS)},
    {SLOT_FILE, "file", CmdFile, PARAMS(FILE_PARAMS)},
    {SLOT_FILE_QUERY, "filequery", CmdFileQuery, PARAMS(FILE_QUERY_PARAMS)},
    {SLOT_FLASH_PLAY, "flash", CmdFlashPlay, PARAMS(FLASH_PLAY_PARAMS)},
    {SLOT_FLASH_CLOSE, "flashclose", CmdFlashClose, NO_PARAMS},
    {SLOT_FLASH_QUERY, "flashquery", CmdFlashQuery, PARAMS(FLASH_QUERY_PARAMS)},
    {SLOT_DECLARE_FLOAT, "real", CmdDeclareFloat, PARAMS(DECLARE_PARAMS)},
    {SLOT_TEXT_STYLE, "font", CmdTextStyle, PARAMS(TEXT_STYLE_PARAMS)},
    {SLOT_TEXT_STYLE_QUERY, "fontquery", CmdTextStyleQuery, PARAMS(TEXT_STYLE_QUERY_PARAMS)},
    {SLOT_FRAME_RATE, "framerate", CmdFrameRate, PARAMS(FRAME_RATE_PARAMS)},
    {SLOT_GOTO, "goto", CmdGoto, PARAMS(GOTO_PARAMS)},
    {SLOT_GOSUB, "gosub", CmdGosub, PARAMS(GOSUB_PARAMS)},
    {SLOT_IF, "if", CmdIf, PARAMS(IF_PARAMS)},
    {SLOT_IF_JUMP_END, "ifjump", CmdIfJumpEnd, NO_PARAMS},
    {SLOT_IF_BREAK, "ifbreak", CmdIfBreak, PARAMS(COUNT_PARAMS)},
    {SLOT_IF_REPEAT, "ifrepeat", CmdIfRepeat, PARAMS(COUNT_PARAMS)},
    {SLOT_IF_END, "endif", CmdIfEnd, NO_PARAMS},
    {SLOT_INPUT_ENABLE, "input", CmdInputEnable, PARAMS(INPUT_ENABLE_PARAMS)},
    {SLOT_DECLARE_INT, "int", CmdDeclareInt, PARAMS(DECLARE_PARAMS)},
    {37, "nop37", CmdNoOp, NO_PARAMS},
    {SLOT_LABEL_EXISTS, "labelexist", CmdLabelExists, PARAMS(LABEL_EXISTS_PARAMS)},
    {SLOT_ASSIGN, "let", CmdAssign, PARAMS(ASSIGN_PARAMS)},
    {SLOT_SAVE_DATA_LOAD, "saveload", CmdSaveDataLoad, PARAMS(SAVE_DATA_PARAMS)},
    {SLOT_LOOP, "loop", CmdLoop, PARAMS(LOOP_PARAMS)},
    {SLOT_LOOP_BREAK, "loopbreak", CmdLoopBreak, PARAMS(COUNT_PARAMS)},
    {SLOT_LOOP_CONTINUE, "loopcontinue", CmdLoopContinue, PARAMS(COUNT_PARAMS)},
    {SLOT_LOOP_END, "loopend", CmdLoopEnd, NO_PARAMS},
    {SLOT_MATH, "math", CmdMath, PARAMS(MATH_PARAMS)},
    {SLOT_PROJECTION, "projection", CmdProjection, PARAMS(PROJECTION_PARAMS)},
    {SLOT_MENU_SET, "menu", CmdMenuSet, PARAMS(MENU_SET_PARAMS)},
    {SLOT_MENU_SHOW, "menushow", CmdMenuShow, PARAMS(MENU_SHOW_PARAMS)},
    {SLOT_MENU_DELETE, "menudelete", CmdMenuDelete, PARAMS(MENU_DELETE_PARAMS)},
    {SLOT_MENU_QUERY, "menuquery", CmdMenuQuery, PARAMS(MENU_QUERY_PARAMS)},
    {SLOT_ARGS_ONLY_52, "reserve52", CmdArgsOnly52, PARAMS(RESERVED_PARAMS)},
    {SLOT_ARGS_ONLY_53, "reserve53", CmdArgsOnly53, PARAMS(RESERVED_PARAMS)},
    {SLOT_ARGS_ONLY_54, "reserve54", CmdArgsOnly54, PARAMS(RESERVED_PARAMS)},
    {SLOT_MOUSE_CURSOR, "cursor", CmdMouseCursor, PARAMS(MOUSE_CURSOR_PARAMS)},
    {SLOT_MOVIE_PLAY, "movie", CmdMoviePlay, PARAMS(MOVIE_PLAY_PARAMS)},
    {SLOT_MOVIE_STOP, "moviestop", CmdMovieStop, NO_PARAMS},
    {SLOT_MOVIE_QUERY, "moviequery", CmdMovieQuery, PARAMS(MOVIE_QUERY_PARAMS)},
    {SLOT_MOVIE_ARGS_ONLY, "reserve59", CmdArgsOnly59, PARAMS(RESERVED_PARAMS)},
    {60, "nop60", CmdNoOp, NO_PARAMS},
    {SLOT_REGISTRY_READ, "registry", CmdRegistryRead, PARAMS(REGISTRY_READ_PARAMS)},
    {SLOT_RETURN, "return", CmdReturn, GOSUB_PARAMS + 1, std::size(GOSUB_PARAMS) - 1},
    {63, "nop63", CmdNoOp, NO_PARAMS},
    {SLOT_MESSAGE_END, "mesend", CmdMessageEnd, NO_PARAMS},
    {65, "nop65", CmdNoOp, NO_PARAMS},
    {66, "nop66", CmdNoOp, NO_PARAMS},
    {67, "nop67", CmdNoOp, NO_PARAMS},
    {SLOT_SAVE_DATA_WRITE, "savewrite", CmdSaveDataWrite, PARAMS(SAVE_DATA_PARAMS)},
    {SLOT_SAVE_DATA_DISCARD, "savediscard", CmdSaveDataDiscard, NO_PARAMS},
    {SLOT_SAVE_ARGS_ONLY, "reserve71", CmdArgsOnly71, PARAMS(SAVE_DATA_PARAMS)},
    {SLOT_SOUND_SET, "sound", CmdSoundSet, PARAMS(SOUND_SET_PARAMS)},
    {SLOT_SOUND_DELETE, "sounddelete", CmdSoundDelete, PARAMS(SOUND_DELETE_PARAMS)},
    {SLOT_SOUND_QUERY, "soundquery", CmdSoundQuery, PARAMS(SOUND_QUERY_PARAMS)},
    {SLOT_DECLARE_STRING, "str", CmdDeclareString, PARAMS(DECLARE_PARAMS)},
    {SLOT_PAUSE_SETTINGS, "pause", CmdPauseSettings, PARAMS(PAUSE_SETTINGS_PARAMS)},
    {SLOT_THREAD_SET, "thread", CmdThreadSet, PARAMS(THREAD_SET_PARAMS)},
    {SLOT_THREAD_END, "threadend", CmdThreadEnd, PARAMS(THREAD_END_PARAMS)},
    {SLOT_THREAD_QUERY, "threadquery", CmdThreadQuery, PARAMS(THREAD_QUERY_PARAMS)},
    {SLOT_MESSAGE_CONTROL, "mes", CmdMessageControl, PARAMS(MESSAGE_CONTROL_PARAMS)},
    {SLOT_MESSAGE_QUERY, "mesquery", CmdMessageQuery, PARAMS(MESSAGE_QUERY_PARAMS)},
    {SLOT_TRAY_ICON, "tray", CmdTrayIcon, PARAMS(TRAY_ICON_PARAMS)},
    {SLOT_ARGS_ONLY_83, "reserve83", nullptr, PARAMS(RESERVED_PARAMS)},
    {SLOT_VAR_EDIT, "varedit", CmdVarEdit, PARAMS(VAR_EDIT_PARAMS)},
    {SLOT_VAR_QUERY, "varinfo", CmdVarQuery, PARAMS(VAR_QUERY_PARAMS)},
    {SLOT_MESSAGE_APPEND_VALUE, "mesvalue", CmdMessageAppendValue, PARAMS(MESSAGE_VALUE_PARAMS)},
    {SLOT_WAIT, "wait", CmdWait, PARAMS(WAIT_PARAMS)},
    {SLOT_WINDOW_SET, "window", CmdWindowSet, PARAMS(WINDOW_SET_PARAMS)},
    {SLOT_WINDOW_HIDE, "windowhide", CmdWindowHide, PARAMS(WINDOW_HIDE_PARAMS)},
    {SLOT_WINDOW_QUERY, "windowquery", CmdWindowQuery, PARAMS(WINDOW_QUERY_PARAMS)},
    {SLOT_MESSAGE_APPEND_TEXT, "mestext", CmdMessageAppendText, PARAMS(MESSAGE_TEXT_PARAMS)},
    {SLOT_JPEG_SET_SHOW, "jpegset", CmdJpegContainerShow, PARAMS(JPEG_SET_SHOW_PARAMS)},
    {SLOT_JPEG_SET_RELEASE, "jpegsetrelease", CmdJpegContainerRelease, NO_PARAMS},
    {SLOT_JPEG_SET_QUERY, "jpegsetquery", CmdJpegContainerQuery, PARAMS(JPEG_SET_QUERY_PARAMS)},
};

#undef PARAMS
#undef NO_PARAMS

}  // namespace

// Passes the table by address with a row count taken from the array, so adding a row needs no
// other edit here. The rows and lists have static storage, so the address stays valid for the
// whole run. Everything else in this unit is local to it, which makes this call the way the table
// reaches the dispatcher's side.
void RegisterCommandTable() { SetCommandTable(COMMAND_TABLE, std::size(COMMAND_TABLE)); }
