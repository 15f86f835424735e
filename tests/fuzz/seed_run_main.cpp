// The main of a fuzz target's seed run in the test build: LLVMFuzzerInitialize once, where the target has
// one, then LLVMFuzzerTestOneInput once for each file named, and for each regular file of each folder
// named (in name order). A fault ends the run under the sanitizers as it would end the fuzzer.
// Usage: <target>_seeds <file or folder>...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; i++) {
        // Absolute, since targets change the current folder.
        const fs::path named = fs::absolute(argv[i]);
        std::error_code error;
        if (!fs::is_directory(named, error)) {
            inputs.push_back(named.string());
            continue;
        }
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(named, error))
            if (entry.is_regular_file()) files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            std::fprintf(stderr, "%s: no inputs in %s\n", argv[0], named.c_str());
            return 1;
        }
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    for (const std::string& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
            return 1;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "%s\n", path.c_str());
        static const uint8_t NONE = 0;  // an empty input still points at memory, as the fuzzer's does
        LLVMFuzzerTestOneInput(bytes.empty() ? &NONE : bytes.data(), bytes.size());
    }
    std::fprintf(stderr, "%s: %zu inputs ran\n", argv[0], inputs.size());
    return 0;
}
