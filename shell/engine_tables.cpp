// The engine's one-time table set-up: random seeds, the path characters, the blend tables, the
// expression, assignment and key-counter tables, missing-object reporting, the message text, the font
// list and the DirectX version. Development runs call it while they wait for the compiler and again from
// start-up; the tables are built once.
#include "common/ascii_case.h"
#include "core/error_codes.h"
#include "core/errors.h"
#include "core/input_state.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "script/args.h"
#include "script/missing_object_reports.h"
#include "script/random_numbers.h"
#include "shell/system_probes.h"
#include "graphics/fonts.h"
#include "graphics/message_text.h"
#include "graphics/blend_tables.h"
#include "graphics/pixel_filters.h"
#include "platform/clock.h"
#include "script/expr.h"
#include "script/variables.h"

uint8_t g_engineTablesReady = 0;

namespace {

int g_engineTablesResult = 0;

// The DirectX version packed as major * 65536 + minor * 256 + letter number ('a' 1, 'b' 2, ...; none 0),
// of which only the upper 16 bits, the major version, are kept.
int32_t DirectXMajorVersion()
{
    int32_t major = 0, minor = 0;
    char letter = ' ';
    DetectDirectXVersion(&major, &minor, &letter);
    char lower = ToLowerAscii(letter);
    int32_t letterNumber = lower >= 'a' && lower <= 'z' ? lower - 'a' + 1 : 0;
    uint32_t packed = uint32_t(major) * 65536u + uint32_t(minor) * 256u + uint32_t(letterNumber);
    return int32_t(packed >> 16);
}

}  // namespace

int InitEngineTables()
{
    if (g_engineTablesReady) return g_engineTablesResult;
    g_engineTablesReady = 1;
    g_engineTablesResult = 0;

    SeedMersenneTwister(ClockNowMs());
    SeedDiffusionRandom(uint32_t(ClockWallSeconds()));

    InitPathSpecialChars();

    BuildMulDivTables();
    InitBlendTables();

    FillExprEvalTables();
    RegisterCounterOps();
    RegisterAssignOps();
    RegisterExprOpcodes(1);

    for (uint8_t& report : g_reportMissingObject) report = 1;

    if (CreateMessageText() != 0) {
        // The message commands need the record: start-up ends.
        ReportError(ERR_OUT_OF_MEMORY, 1);
        g_engineTablesResult = -1;
    }
    BuildFontList();

    g_directXVersion = DirectXMajorVersion();
    return g_engineTablesResult;
}
