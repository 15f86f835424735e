// The clipboard commands on the headless clipboard, and the CSV commands over files of the game folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "platform/headless/control.h"
#include "script/text_commands.h"
#include "script/variables.h"
#include "tests/support/command_table.h"
#include "tests/support/error_checks.h"
#include "tests/support/game_folder.h"
#include "tests/support/script_world.h"

namespace {

// From C++20 on a u8 literal is made of char8_t and no longer converts to const char*, so its
// bytes are viewed through a cast.
inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

struct TextCommandsTest : ::testing::Test {
    ScriptWorld world;
    GameFolder folder;
    static constexpr int32_t TEXT = 1000, INT = 1001, ARRAY = 1002, SHORT = 1003;

    void SetUp() override
    {
        for (uint8_t slot : {SLOT_CLIPBOARD_COPY, SLOT_CLIPBOARD_PASTE, SLOT_CSV_LOAD, SLOT_CSV_COUNT}) {
            // Names and parameters come from the canonical table, so the commands run against the
            // definitions used there and not against copies kept in this test.
            const CommandDef& def = CanonicalCommandTable()[slot];
            world.DefineCommand(slot, def.name, def.params);
        }
        UseCodeTexts({100010, 101140, 104060, 900090});
        world.DeclareText(TEXT);
        world.DeclareInt(INT);
        world.DeclareText(ARRAY, {20});
        // Two elements, fewer than the CSV file has fields, to see a load that runs out of room.
        world.DeclareText(SHORT, {2});
        ScriptWorld::ClearErrors();
    }
    static ArgDef Str(uint8_t id, const std::string& text) { return {id, 1, 0, ExprCode().Text(text)}; }
    static ArgDef Int(uint8_t id, int64_t v) { return {id, 1, 0, ExprCode().Num(v)}; }
    static ArgDef Out(uint8_t id, int32_t var) { return {id, 1, 0, ExprCode().Out(uint16_t(var))}; }
    int Run(int (*command)(), const std::vector<ArgDef>& args)
    {
        // A command takes no C++ arguments; it reads them from the current instruction, which must
        // therefore be set first.
        world.SetInstruction(args);
        return command();
    }
    static std::string Text(int32_t var, int32_t element = 0)
    {
        const char* t = GetVarElementString(var, element);
        return t ? t : "(none)";
    }
};

TEST_F(TextCommandsTest, CopyPutsUtf8OnTheClipboard)
{
    // In CP932 ソ is the bytes 83 5C, and 5C alone is a backslash, so handling the text byte by
    // byte would show here.
    EXPECT_EQ(Run(CmdClipboardCopy, {Int(0, 1), Str(1, "ソ abc")}), 0);
    std::string held;
    ASSERT_TRUE(HeadlessClipboard(&held));
    EXPECT_EQ(held, U8(u8"ソ abc"));
    // Without id 0 nothing happens.
    EXPECT_EQ(Run(CmdClipboardCopy, {Str(1, "other")}), 0);
    ASSERT_TRUE(HeadlessClipboard(&held));
    EXPECT_EQ(held, U8(u8"ソ abc"));
}

TEST_F(TextCommandsTest, PasteTable)
{
    struct Case {
        const char* what;
        std::string utf8;
        std::string stored;  // CP932
    };
    const std::string a1023(1023, 'a');
    // The cut to 1024 bytes comes before line ends are dropped: 1000 x, two line feeds and 22 y
    // make 1024, and 1022 bytes are stored. A two-byte character that would straddle the limit is
    // left out whole, and one that CP932 lacks becomes a question mark.
    const std::vector<Case> cases = {
        {"line ends and tabs dropped", "a\r\nb\tc", "abc"},
        {"so whole", U8(u8"ソ\\"), "\x83\x5C\\"},
        {"2000 bytes", std::string(2000, 'x'), std::string(1024, 'x')},
        {"2000 bytes with line ends", std::string(1000, 'x') + "\n\n" + std::string(998, 'y'),
         std::string(1000, 'x') + std::string(22, 'y')},
        {"character across byte 1024", a1023 + U8(u8"ソ"), a1023},
        {"emoji", U8(u8"a😀b"), "a?b"},
    };
    for (const Case& c : cases) {
        HeadlessSetClipboard(c.utf8);
        SetVarElementString(TEXT, 0, "old");
        EXPECT_EQ(Run(CmdClipboardPaste, {Int(0, 1), Out(1, TEXT)}), 0) << c.what;
        EXPECT_EQ(Text(TEXT), c.stored) << c.what;
    }
    // Empty text and no text at all end alike: -1, the variable untouched and no error reported.
    for (bool empty : {true, false}) {
        if (empty) HeadlessSetClipboard("");
        else HeadlessClearClipboard();
        SetVarElementString(TEXT, 0, "old");
        EXPECT_EQ(Run(CmdClipboardPaste, {Int(0, 1), Out(1, TEXT)}), -1);
        EXPECT_EQ(Text(TEXT), "old");
        EXPECT_EQ(ScriptWorld::LastError(), 0);
    }
}

TEST_F(TextCommandsTest, CsvLoadAndCountAgree)
{
    folder.Write("data\\t.csv", "a,\"b,c\"\r\n\x83\x5C,x,\n,,\n");
    // Quotes stay in the field and protect the comma inside. An element "\r" stands between rows,
    // whether the line ended in CR LF or in LF alone, but none follows the last row: 2 + 1 + 3 + 1
    // + 3 = 10 elements.
    const std::vector<std::string> want = {"a", "\"b,c\"", "\r", "\x83\x5C", "x", "", "\r", "", "", ""};
    // The name differs from the written one in case and slash, and must still find the file.
    EXPECT_EQ(Run(CmdCsvCount, {Str(0, "DATA/T.CSV"), Int(1, 1), Out(2, INT)}), 0);
    EXPECT_EQ(GetVarElementInt(INT, 0), int64_t(want.size()));
    EXPECT_EQ(Run(CmdCsvLoad, {Str(0, "data/t.csv"), Out(1, ARRAY)}), 0);
    for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(Text(ARRAY, int32_t(i)), want[i]) << i;
    EXPECT_EQ(Text(ARRAY, int32_t(want.size())), "");
    // A short array takes what fits.
    EXPECT_EQ(Run(CmdCsvLoad, {Str(0, "data/t.csv"), Out(1, SHORT)}), 0);
    EXPECT_EQ(Text(SHORT, 0), "a");
    EXPECT_EQ(Text(SHORT, 1), "\"b,c\"");
    EXPECT_EQ(ScriptWorld::LastError(), 0);
}

TEST_F(TextCommandsTest, CsvFailures)
{
    EXPECT_EQ(Run(CmdCsvLoad, {Str(0, "missing.csv"), Out(1, ARRAY)}), -1);
    EXPECT_NE(std::strstr(g_errorMessageText, "[missing.csv]"), nullptr);  // the loader's own text of 104060
    ScriptWorld::ClearErrors();
    folder.Write("t.csv", "a,b\n");
    // The file exists, so the failure comes from the target, an integer variable where text is
    // needed.
    EXPECT_EQ(Run(CmdCsvLoad, {Str(0, "t.csv"), Out(1, INT)}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 101140);
    ScriptWorld::ClearErrors();
    // A name of 300 characters is refused for its length with 900090.
    EXPECT_EQ(Run(CmdCsvCount, {Str(0, std::string(300, 'n')), Int(1, 1), Out(2, INT)}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 900090);
    ScriptWorld::ClearErrors();
    // Without id 0 (or id 1 of the count) nothing is done.
    SetVarElementInt(INT, 0, 7);
    // The file exists by now, so only the absent id 1 stops the count, and the 7 shows that
    // nothing was stored.
    EXPECT_EQ(Run(CmdCsvCount, {Str(0, "t.csv"), Out(2, INT)}), 0);
    EXPECT_EQ(Run(CmdCsvLoad, {Out(1, ARRAY)}), 0);
    EXPECT_EQ(GetVarElementInt(INT, 0), 7);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
}

}  // namespace
