// Fuzzes the CSV scan as the CSV commands use it: the input after its first byte is the file's bytes,
// scanned once into a text array (of 1 to 64 elements, the first byte's low six bits) and once counted.
// Every element handed on lies in the input (or is the one CR of a line end) and is at most
// CSV_ELEMENT_BYTES long; the stored elements read back as handed on; the two scans agree on the count.
// With the first byte's top bit set the store stops the scan at the array's end, as a refused store does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "resource/csv_scan.h"
#include "script/variables.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int32_t ARRAY_VAR = FIRST_USER_VARIABLE;

struct Store {
    const uint8_t* data;
    size_t size;
    int32_t elements;
    bool stopAtEnd;
    std::vector<std::string> handed;
};

int StoreElement(void* ctx, const char* bytes, size_t length)
{
    Store& s = *static_cast<Store*>(ctx);
    const auto* at = reinterpret_cast<const uint8_t*>(bytes);
    const bool lineEnd = length == 1 && bytes[0] == '\r';
    if (length > CSV_ELEMENT_BYTES || (!lineEnd && (at < s.data || at + length > s.data + s.size))) std::abort();
    const int32_t element = int32_t(s.handed.size());
    s.handed.emplace_back(bytes, length);
    if (element < s.elements && SetVarElementStringN(ARRAY_VAR, element, bytes, length) != 0) std::abort();
    return s.stopAtEnd && element + 1 >= s.elements ? 1 : 0;
}

int CountElement(void*, const char*, size_t) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    FuzzResetReports();
    Store store{data + 1, size - 1, int32_t(data[0] & 0x3F) + 1, (data[0] & 0x80) != 0, {}};
    AllocVariableTable(ARRAY_VAR + 1);
    VarShape shape;
    shape.dimCount = 1;
    shape.dims[0] = store.elements;
    if (AllocStringArrayVar(ARRAY_VAR, shape, "", 0) != 0) std::abort();
    const int64_t stored = ScanCsv(store.data, store.size, StoreElement, &store);
    const int64_t counted = ScanCsv(store.data, store.size, CountElement, nullptr);
    if (counted < 0 || (stored >= 0 && stored != counted) || (stored >= 0 && size_t(stored) != store.handed.size()))
        std::abort();
    if (stored < 0 && (!store.stopAtEnd || store.handed.size() != size_t(store.elements))) std::abort();
    for (int32_t e = 0; e < store.elements && size_t(e) < store.handed.size(); e++) {
        const char* text = GetVarElementString(ARRAY_VAR, e);
        // A stored text ends at its first zero byte.
        const std::string& handed = store.handed[size_t(e)];
        if (!text || std::strncmp(text, handed.c_str(), handed.size() + 1) != 0) std::abort();
    }
    return 0;
}
