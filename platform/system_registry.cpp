// Registry reads: none on sdl; on headless the in-memory values a test set.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/ascii_case.h"
#include "common/sjis_lead.h"
#include "headless/control.h"
#include "platform.h"
#include "system.h"

namespace {

struct RegistryValue {
    int root;
    std::string key, name;
    std::vector<uint8_t> bytes;
};

std::mutex g_registryMutex;
// Setting a value that matches in root, key and name replaces its bytes; otherwise a new entry is
// added.
std::vector<RegistryValue> g_values;

// Equal without ASCII case; the second byte of a double-byte character is compared as it is.
bool SameName(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++) {
        // A trail byte can have the value of an ASCII letter: 0x83 0x41 and 0x83 0x61 are
        // different characters, and folding case would make them equal. A lead byte at the very
        // end has no partner and is compared as a single byte.
        if (IsSjisLead(uint8_t(a[i])) && i + 1 < n) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            i++;
            continue;
        }
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    }
    return true;
}

}  // namespace

int SystemReadRegistryValue(int root, const char* key, const char* name, uint8_t* buffer, uint32_t* size)
{
    // On entry *size must hold the capacity of the buffer; on success it becomes the length of the
    // value.
    if (PlatformGetBackend() != PLATFORM_HEADLESS || !key || !size) return -1;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    for (const RegistryValue& v : g_values) {
        // A null name reads the value stored under the empty name.
        if (v.root != root || !SameName(v.key, key) || !SameName(v.name, name ? name : "")) continue;
        // A buffer that is too small fails with *size unchanged, so the caller does not learn the
        // length needed. A null buffer is accepted only for an empty value.
        if (v.bytes.size() > *size || (!buffer && !v.bytes.empty())) return -1;
        if (!v.bytes.empty()) std::memcpy(buffer, v.bytes.data(), v.bytes.size());
        *size = uint32_t(v.bytes.size());
        return 0;
    }
    return -1;
}

void HeadlessSetRegistryValue(int root, const std::string& key, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    for (RegistryValue& v : g_values)
        if (v.root == root && SameName(v.key, key.c_str()) && SameName(v.name, name.c_str())) {
            v.bytes = bytes;
            return;
        }
    g_values.push_back({root, key, name, bytes});
}

void HeadlessClearRegistry()
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_values.clear();
}
