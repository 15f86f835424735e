// The CSV commands: the file named by id 0 is loaded whole and scanned once; the load stores the elements,
// the count counts them.
#include <cstring>
#include <string>

#include "core/errors.h"
#include "resource/csv_scan.h"
#include "resource/loader.h"
#include "resource/names.h"
#include "script/arg_access.h"
#include "script/text_commands.h"
#include "script/variables.h"

namespace {

constexpr int ID_FILE = 0, ID_ARRAY = 1, ID_COUNT = 2;

// Loads the file of id 0: 0, or -1 after a report (the name refused, the file missing or unreadable).
int LoadCsvFile(FileRecord* record)
{
    char name[MAX_FILE_NAME_BYTES];
    if (TakeFileName(name, sizeof name, ArgText(ID_FILE)) != 0) return -1;
    return LoadWholeFile(record, name, 1, 1) == 0 ? 0 : -1;
}

struct CsvStore {
    int32_t varId;
    int32_t next = 0;
    bool reported = false;
};

// Stores an element at the next index; an index past the array stores nothing and the scan goes on.
int StoreElement(void* ctx, const char* bytes, size_t length)
{
    CsvStore& store = *static_cast<CsvStore*>(ctx);
    const int32_t element = store.next++;
    if (SetVarElementStringN(store.varId, element, bytes, length) == 0) return 0;
    const ScriptVariable* var = FindVariable(store.varId);
    if (!var || element >= var->elementCount || var->type == VAR_TEXT) return 0;
    store.reported = true;  // 101140: not a text variable
    return 1;
}

int CountElement(void*, const char*, size_t) { return 0; }

}  // namespace

int CmdCsvLoad()
{
    if (FetchCommandArgs(SLOT_CSV_LOAD) != 0) return -1;
    if (!ArgGiven(ID_FILE) || !ArgGiven(ID_ARRAY)) return 0;
    FileRecord record;
    if (LoadCsvFile(&record) != 0) return -1;
    CsvStore store{ArgVarId(ID_ARRAY)};
    return ScanCsv(record.data.data(), size_t(record.size), StoreElement, &store) < 0 ? -1 : 0;
}

int CmdCsvCount()
{
    if (FetchCommandArgs(SLOT_CSV_COUNT) != 0) return -1;
    if (!ArgGiven(ID_FILE) || !ArgGiven(ID_ARRAY)) return 0;
    FileRecord record;
    if (LoadCsvFile(&record) != 0) return -1;
    const int64_t count = ScanCsv(record.data.data(), size_t(record.size), CountElement, nullptr);
    SetVarElementInt(ArgVarId(ID_COUNT), ArgVarElement(ID_COUNT), count);
    return 0;
}
