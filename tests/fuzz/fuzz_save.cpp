// Fuzzes the save-data reader (FUZZ_SAVE_WALK 0) and the writer's rewrite walk (1). The input is one
// byte choosing the slot (and for the loader the target: an integer, a floating value, a text or a text
// array of 3, or a whole 2 x 3 integer array), then the bytes of save\save01.sd. The loader reads the
// slot and loads it into its variable; the writer puts a pending slot into the file, which is either left
// byte-identical or rewritten into a file the reader walks to its end; no temporary may be left.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/save_data.h"
#include "platform/files.h"
#include "resource/save_slots.h"
#include "script/variables.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/save_writer.h"

#ifndef FUZZ_SAVE_WALK
#define FUZZ_SAVE_WALK 0
#endif

namespace {

constexpr int32_t TARGET_VARS = 1000;

void DeclareTargets()
{
    AllocVariableTable(1010);
    VarShape one, three, twoByThree;
    three.dimCount = 1;
    three.dims[0] = 3;
    twoByThree.dimCount = 2;
    twoByThree.dims[0] = 2;
    twoByThree.dims[1] = 3;
    AllocIntArrayVar(TARGET_VARS, one, 0);
    AllocFloatArrayVar(TARGET_VARS + 1, one, 0.0);
    AllocStringArrayVar(TARGET_VARS + 2, one, "", 0);
    AllocStringArrayVar(TARGET_VARS + 3, three, "", 0);
    AllocIntArrayVar(TARGET_VARS + 4, twoByThree, 0);
}

void Load(uint8_t choice)
{
    const int32_t slot = int32_t(choice % 8) + 1;
    SaveRecord record;
    std::unique_ptr<uint8_t[]> payload;
    if (ReadSaveSlot("save\\save01.sd", slot, &record, &payload) != SAVE_READ_DONE) return;
    SaveTarget target;
    target.command = SLOT_SAVE_DATA_LOAD;
    const int which = (choice >> 3) % 5;
    target.varId = TARGET_VARS + which;
    target.whole = which >= 3;
    LoadVariableSaveSlot(target, record.kind, payload.get(), record.rawSize);
}

void Rewrite(uint8_t choice)
{
    const SaveBytes before = FuzzGame().Read("save\\save01.sd");
    const SaveBytes payload = VariablePayload(1, {}, IntData({int64_t(choice)}));
    const SavePayloadPart part{payload.data(), payload.size()};
    FreeSaveSlotBuffers(-1);
    if (SerializeSaveSlot(int32_t(choice % 8) + 1, 0, &part, 1, 64) != SAVE_BUILD_DONE) std::abort();
    FileError error;
    const SaveWriteResult result = WriteSaveFile("save\\save01.sd", &error);
    const SaveBytes after = FuzzGame().Read("save\\save01.sd");
    if (result != SAVE_WRITE_DONE && after != before) std::abort();
    if (result == SAVE_WRITE_DONE && ParseSaveFile(after).table.size() != 1024) std::abort();
    std::vector<FolderEntry> names;
    if (FilesListFolder("save", names) != 0 || names.size() != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame();
    FilesMakeFolder("save");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    FuzzResetReports();
    FuzzWrite("save\\save01.sd", data + 1, size - 1);
    if (FUZZ_SAVE_WALK) {
        Rewrite(data[0]);
    } else {
        DeclareTargets();
        Load(data[0]);
    }
    return 0;
}
