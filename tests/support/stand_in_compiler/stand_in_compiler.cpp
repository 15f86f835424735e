// A stand-in for the script compiler of development runs: it plays the compiler's side of the handover
// through the two shared-memory blocks, with shm_open and mmap of its own (it shares no code with the
// engine). What it does comes from "plan.txt" beside it (key = value lines); what it saw goes to "log.txt"
// beside it.
//
// Plan keys:
//   source = native folder      the files handed over: every regular file below it, named by its path
//                               from there with '\' separators (none: no records)
//   before_ready = exit N | crash | hang      instead of signalling ready
//   after_block2 = crash        dies once block 2 is made, before writing any record
//   after_writing = hang        stays after writing everything
//   pid_file = native path      its process id is written there first
//   result = N                  the result byte (1)
//   folder = text               the project folder left at offset 132 (none: left as the engine wrote it)
//   folder_unterminated = 1     the folder field filled with 'a' and no zero
//   damage = no_zero | length_past_end | record_short | negative_size
//   exit_status = N             the final exit status (0)
//   handover = native path      the handover as the file has it, in place of the keys above that shape
//                               it: its first 504 bytes over block 1 from offset 8 before ready, the rest
//                               into block 2 (cut to its size); and the stand-in waits for block 2 at
//                               most 2 s
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string g_here;
std::map<std::string, std::string> g_plan;
std::FILE* g_log = nullptr;

std::string Plan(const std::string& key, const std::string& fallback = "")
{
    auto it = g_plan.find(key);
    return it == g_plan.end() ? fallback : it->second;
}

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

void ReadPlan()
{
    std::ifstream in(g_here + "plan.txt");
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) g_plan[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
}

void Log(const std::string& line)
{
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
}

[[noreturn]] void Crash()
{
    Log("crash");
    signal(SIGSEGV, SIG_DFL);
    raise(SIGSEGV);
    _exit(99);
}

[[noreturn]] void Hang()
{
    Log("hang");
    for (;;) pause();
}

// Descriptors open at start that lead into /dev/shm.
int InheritedShmDescriptors()
{
    int found = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    while (dirent* e = readdir(dir)) {
        char target[4096];
        std::string link = std::string("/proc/self/fd/") + e->d_name;
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = 0;
        if (std::strncmp(target, "/dev/shm/", 9) == 0) found++;
    }
    closedir(dir);
    return found;
}

uint8_t* MapBlock(const char* name, size_t* size)
{
    int fd = shm_open(name, O_RDWR, 0);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0) return nullptr;
    *size = size_t(st.st_size);
    void* p = mmap(nullptr, *size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void Collect(const std::string& native, const std::string& logical, std::vector<std::pair<std::string, std::string>>& out)
{
    DIR* dir = opendir(native.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string path = native + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        std::string inner = logical.empty() ? name : logical + "\\" + name;
        if (S_ISDIR(st.st_mode)) {
            Collect(path, inner, out);
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            out.push_back({inner, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
        }
    }
}

// The records of block 2 as the plan shapes them.
std::vector<uint8_t> Records(const std::vector<std::pair<std::string, std::string>>& files, const std::string& damage)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < files.size(); i++) {
        std::string name = files[i].first;
        bool noZero = damage == "no_zero" && i == 0;
        uint32_t nameLength = uint32_t(name.size() + (noZero ? 0 : 1));
        uint32_t dataLength = uint32_t(files[i].second.size());
        if (damage == "length_past_end" && i + 1 == files.size()) dataLength += 1000;
        uint8_t word[4];
        Put32(word, nameLength);
        out.insert(out.end(), word, word + 4);
        out.insert(out.end(), name.begin(), name.end());
        if (!noZero) out.push_back(0);
        Put32(word, dataLength);
        out.insert(out.end(), word, word + 4);
        out.insert(out.end(), files[i].second.begin(), files[i].second.end());
    }
    return out;
}

// The handover file's bytes, empty without the key.
std::string HandoverBytes()
{
    if (Plan("handover").empty()) return {};
    std::ifstream in(Plan("handover"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool AwaitBlock2(const uint8_t* block1, int seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (__atomic_load_n(reinterpret_cast<const uint32_t*>(block1 + 4), __ATOMIC_ACQUIRE) == 1) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const int inherited = InheritedShmDescriptors();
    // A stand-in left waiting must not hold the test's output open: it writes only its log.
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
        if (null > 2) close(null);
    }
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 4;
    self[n] = 0;
    g_here = self;
    g_here = g_here.substr(0, g_here.rfind('/') + 1);
    g_log = std::fopen((g_here + "log.txt").c_str(), "w");
    if (!g_log) return 4;
    ReadPlan();
    if (!Plan("pid_file").empty()) std::ofstream(Plan("pid_file")) << getpid() << "\n";

    std::string args = "argv";
    for (int i = 0; i < argc; i++) args += std::string(" ") + argv[i];
    Log(args);
    Log("shm_descriptors " + std::to_string(inherited));
    const char* name1 = std::getenv("ORVANE_COMPILER_BLOCK1");
    const char* name2 = std::getenv("ORVANE_COMPILER_BLOCK2");
    size_t size1 = 0;
    uint8_t* block1 = name1 ? MapBlock(name1, &size1) : nullptr;
    if (!block1 || size1 < 512 || !name2) {
        Log("no block 1");
        return 5;
    }
    Log("version " + std::to_string(Get32(block1 + 128)));
    Log("folder " + std::string(reinterpret_cast<const char*>(block1 + 132), strnlen(reinterpret_cast<const char*>(block1 + 132), 380)));

    std::vector<std::pair<std::string, std::string>> files;
    if (!Plan("source").empty()) Collect(Plan("source"), "", files);
    const std::string damage = Plan("damage");
    std::vector<uint8_t> records = Records(files, damage);
    uint32_t count = uint32_t(files.size()) + (damage == "record_short" ? 1 : 0);
    int32_t size = damage == "negative_size" ? -1 : int32_t(records.size());
    if (damage == "length_past_end" || damage == "no_zero") size = int32_t(records.size());
    Put32(block1 + 16, count);
    Put32(block1 + 20, uint32_t(size));
    block1[12] = uint8_t(std::atoi(Plan("result", "1").c_str()));
    const std::string handover = HandoverBytes();
    const size_t handoverBlock1 = std::min<size_t>(handover.size(), 504);
    std::memcpy(block1 + 8, handover.data(), handoverBlock1);

    const std::string beforeReady = Plan("before_ready");
    if (beforeReady.rfind("exit", 0) == 0) {
        Log("exit before ready");
        return std::atoi(beforeReady.c_str() + 4);
    }
    if (beforeReady == "crash") Crash();
    if (beforeReady == "hang") Hang();
    __atomic_store_n(reinterpret_cast<uint32_t*>(block1), 1u, __ATOMIC_RELEASE);
    Log("ready");

    if (!AwaitBlock2(block1, Plan("handover").empty() ? 60 : 2)) {
        Log("no block 2 in time");
        return 3;
    }
    if (Plan("after_block2") == "crash") Crash();
    size_t size2 = 0;
    uint8_t* block2 = MapBlock(name2, &size2);
    if (!block2) {
        Log("no block 2");
        return 6;
    }
    Log("block2 " + std::to_string(size2));
    if (Plan("handover").empty()) std::memcpy(block2, records.data(), std::min(records.size(), size2));
    else std::memcpy(block2, handover.data() + handoverBlock1, std::min(handover.size() - handoverBlock1, size2));

    if (Plan("folder_unterminated") == "1") {
        std::memset(block1 + 132, 'a', 380);
    } else if (g_plan.count("folder")) {
        std::memset(block1 + 132, 0, 380);
        std::string folder = Plan("folder");
        std::memcpy(block1 + 132, folder.data(), std::min<size_t>(folder.size(), 379));
    }
    Log("written");
    if (Plan("after_writing") == "hang") Hang();
    return std::atoi(Plan("exit_status", "0").c_str());
}
