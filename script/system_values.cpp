// System variables (ids 0..999): the values that need no engine state, and the save folder (text 73).
// Every other id reads 0, 0.0 or the empty text, and no id can be written.
#include <cstdio>

#include "core/errors.h"
#include "resource/save_format.h"
#include "script/system_values_flow.h"
#include "script/variables.h"

int64_t GetSystemInt(int32_t id, int32_t n)
{
    int64_t flow = 0;
    if (GetFlowSystemInt(id, n, &flow)) return flow;
    switch (id) {
    case 49: return 999;
    case 76: return 455;  // the engine's data version
    default: return 0;
    }
}

double GetSystemFloat(int32_t id, int32_t n)
{
    double flow = 0.0;
    if (GetFlowSystemFloat(id, n, &flow)) return flow;
    if (id == 10) return 3.141592653589793;
    return 0.0;
}

int GetSystemString(int32_t id, int32_t n, char* buffer)
{
    if (!buffer) return 0;
    if (GetFlowSystemString(id, n, buffer)) return 0;
    buffer[0] = '\0';
    if (id == 73) std::snprintf(buffer, WORK_TEXT_BYTES, "%s", g_saveFolderPrefix);
    if (id == 92) {
        // A one-byte text of the sub-index's low byte (empty for 0).
        buffer[0] = char(uint8_t(n));
        buffer[1] = '\0';
    }
    return 0;
}

int StoreSystemValue(int32_t /*id*/, int32_t /*n*/, uint8_t /*type*/, int64_t /*value*/, const char* /*text*/)
{
    ReportErrorAtLine(ERR_SYSTEM_READ_ONLY, 1);
    return -1;
}
