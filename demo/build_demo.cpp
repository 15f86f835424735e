// Writes the demo game folder from its description: build_demo <description> <game folder>.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/text.h"
#include "tests/support/config_writers.h"
#include "tests/support/demo_project.h"

namespace fs = std::filesystem;

namespace {

// Strips carriage returns too, so a description with CRLF line ends reads the same. For " width "
// b is 1 and e is 5, which keeps 5 characters. A blank string must be caught first, as substr
// throws on npos.
std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Fills out with one entry per key; a key given twice keeps its last value. On a line without '='
// it stops, and the entries read so far stay in out.
bool ReadDescription(const char* path, std::map<std::string, std::string>& out)
{
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so that the reported number matches
        // the file.
        number++;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' splits the line, so "title = a=b" gives the value "a=b".
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "%s:%d: expected key = value\n", path, number);
            return false;
        }
        out[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return true;
}

// The fallback covers a missing key only; a value that does not begin with a number comes out as
// 0.
uint32_t Number(const std::map<std::string, std::string>& d, const std::string& key, uint32_t fallback)
{
    auto it = d.find(key);
    return it == d.end() ? fallback : uint32_t(std::strtoul(it->second.c_str(), nullptr, 10));
}

// "png bmp jpg gif" -> the order bytes the configuration stores.
void ExtensionOrder(const std::string& list, const char* const* names, int count, uint8_t* out, int slots)
{
    // With the image names, "jpg png" gives 3, 1, 0, 0: positions in names counted from 1, with 0
    // for an unused slot. Unknown words take no slot, and words beyond the last slot are ignored.
    std::istringstream words(list);
    std::string w;
    int slot = 0;
    while (words >> w && slot < slots)
        for (int i = 0; i < count; i++)
            if (w == names[i]) out[slot++] = uint8_t(i + 1);
    while (slot < slots) out[slot++] = 0;
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // Makes the missing folders on the way, so the first file written also creates the game
    // folder.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv)
{
    // Wrong usage exits with 2, and failures reported further on exit with 1.
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: build_demo <description> <game folder> [drawing method]\n");
        return 2;
    }
    std::map<std::string, std::string> d;
    if (!ReadDescription(argv[1], d)) return 1;
    // Set after the description is read, so that the argument wins over the file's own "drawing"
    // line.
    if (argc == 4) d["drawing"] = argv[3];  // the same game with another drawing method

    ProjectConfigFile project;
    project.title = TextUtf8ToCp932(d.count("title") ? d["title"] : "demo");
    project.width = Number(d, "width", 800);
    project.height = Number(d, "height", 600);
    project.showFlag = Number(d, "show", 1);
    project.framed = Number(d, "framed", 1);
    project.resizable = Number(d, "resizable", 0);
    project.engineThread = Number(d, "engine-thread", 0);
    project.debug = Number(d, "debug", 0);
    project.sound = Number(d, "sound", 0);
    static const char* const IMAGES[] = {"png", "bmp", "jpg", "gif"};
    static const char* const SOUNDS[] = {"ogg", "wav"};
    // A missing key reads as an empty list here, which stores 0 in every slot.
    ExtensionOrder(d["image-order"], IMAGES, 4, project.imageOrder, 4);
    ExtensionOrder(d["sound-order"], SOUNDS, 2, project.soundOrder, 2);

    std::vector<uint32_t> words = NeutralEngineSettingWords();
    static const std::map<std::string, uint32_t> DRAWING = {
        {"gpu-ps3", 0}, {"gpu-ps2", 1}, {"processor-bilinear", 2}, {"processor-nearest", 3}};
    auto drawing = DRAWING.find(d.count("drawing") ? d["drawing"] : "processor-bilinear");
    // Checked before the first WriteFile, so an unknown method leaves the game folder untouched.
    if (drawing == DRAWING.end()) {
        std::fprintf(stderr, "%s: unknown drawing method\n", argv[1]);
        return 1;
    }
    words[8] = drawing->second;
    // The stored word is a switch, not the count: 1 worker stores 0, and any other number, the
    // default 2 included, stores 1.
    words[4] = Number(d, "render-workers", 2) == 1 ? 0 : 1;

    fs::path game(argv[2]);
    if (!WriteFile(game / "ovbin" / "ovcfg.obn", ProjectConfigBytes(project)) ||
        !WriteFile(game / "ovcfg.dat", EngineSettingsBytes(words))) {
        std::fprintf(stderr, "build_demo: cannot write into %s\n", argv[2]);
        return 1;
    }
    std::vector<DemoFile> files = DemoPictures();
    files.push_back(DemoTune());
    for (const DemoFile& file : files)
        if (!WriteFile(game / file.name, file.bytes)) {
            std::fprintf(stderr, "build_demo: cannot write %s into %s\n", file.name.c_str(), argv[2]);
            return 1;
        }
    // The compiled project: the scene, then the sprite moving a step a frame until the window is closed.
    WriteProjectTo(game.string(), DemoProject());
    return 0;
}
