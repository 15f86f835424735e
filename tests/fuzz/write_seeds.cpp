// Writes the seed corpora of the engine fuzz targets: a few valid files of each format, made by the test
// writers, into <folder>/<target>/ (folders made as needed). Usage: write_seeds <folder>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_sections.h"
#include "tests/fuzz/project_bundle.h"
#include "tests/support/config_writers.h"
#include "tests/support/demo_project.h"
#include "tests/support/error_text_writer.h"
#include "tests/support/image_writers.h"
#include "tests/support/install_script_writer.h"
#include "tests/support/installer_picture_writer.h"
#include "tests/support/jpeg_set_writer.h"
#include "tests/support/movie_writer.h"
#include "tests/support/ogg_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/project_writer.h"
#include "tests/support/save_writer.h"
#include "tests/support/script_assembler.h"
#include "tests/support/state_letters.h"
#include "tests/support/wav_writer.h"

namespace {

// Set once by main before the first writer runs. Seed builds its paths from it, so nothing may be
// written earlier.
std::string g_root;

// Writes one seed file as <root>/<target>/<name>. The mkdir results are ignored because the
// folders usually exist already; a folder that could not be made shows up as a failing fopen,
// which ends the program with status 1. mkdir makes one level only, so the parent of the root has
// to exist. An existing file of the same name is replaced, and files of other names stay.
void Seed(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string dir = g_root + "/" + target;
    mkdir(g_root.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    // The data pointer of an empty vector may be null, so nothing is passed to fwrite then; the
    // file is still made, with length zero.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Keeps the length of the string, zero bytes included. A bare literal becomes a std::string by way
// of its first zero byte, so callers that need a zero build it with std::string(1, '\0').
std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Filler that is the same on each run, so the seeds do not change between runs. Byte 8 is 8 * 31 +
// 8 / 7 = 249, and byte 9 is 280, cut to 24. The i / 7 term stretches the repeat from 256 bytes to
// 1792.
Bytes Pattern(size_t n)
{
    Bytes data;
    for (size_t i = 0; i < n; i++) data.push_back(uint8_t(i * 31 + i / 7));
    return data;
}

void Images()
{
    // Depths up to 8 index a palette of 2, 16 or 256 entries, and 24 and 32 carry the colour in
    // the pixel. A row of 13 pixels does not fill whole 4-byte units except at 32 bits, so the
    // other depths need row padding.
    for (uint16_t bits : {1, 4, 8, 24, 32}) {
        BmpImage image;
        image.width = 13;
        image.height = 9;
        image.bitsPerPixel = bits;
        if (bits <= 8)
            for (int i = 0; i < (1 << bits); i++) image.palette.push_back(uint32_t(i * 0x010203));
        // The index is reduced modulo the palette size, so it stays inside the palette. The direct
        // colour is multiplied as an int before the cast: the last pixel, 116, gives
        // 1,961,450,960, and an index above 127 would overflow, so a larger image needs an
        // unsigned product.
        for (int i = 0; i < 13 * 9; i++)
            image.pixels.push_back(bits <= 8 ? uint32_t(i % (1 << bits)) : uint32_t(i * 0x01020304));
        Seed("bmp", "bits" + std::to_string(bits) + ".bmp", BuildBmp(image));
    }
    struct { int type, depth, channels; } pngs[] = {{2, 8, 3}, {6, 8, 4}, {0, 8, 1}, {0, 16, 2}, {4, 8, 2}};
    for (auto p : pngs) {
        PngImage image;
        image.width = 11;
        image.height = 7;
        image.colourType = p.type;
        image.bitDepth = p.depth;
        // The division is exact because the rows use depths 8 and 16 only; a depth below 8 would
        // give no data at all. Type 2 at depth 8 takes 11 * 7 * 3 * 1 = 231 bytes.
        image.data = Pattern(size_t(11 * 7 * p.channels * (p.depth / 8)));
        // The depth is part of the name because type 0 occurs at two depths, and the second file
        // would otherwise replace the first.
        Seed("png", "type" + std::to_string(p.type) + "-" + std::to_string(p.depth) + ".png", BuildPng(image));
    }
    PngImage palette;
    palette.width = 8;
    palette.height = 8;
    palette.colourType = 3;
    palette.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // Alpha for the first two palette entries: entry 0 is transparent and entry 1 about half so.
    // PNG treats entries past the end of this list as opaque, so 2 and 3 are. The pixels below run
    // through 0 to 3 and thus use all four.
    palette.trns = {0, 128};
    for (int i = 0; i < 64; i++) palette.data.push_back(uint8_t(i % 4));
    Seed("png", "palette.png", BuildPng(palette));
    // Nine pixels a side is one more than the 8 x 8 block of PNG's interlace pattern, so the
    // passes also meet a partly filled second block in both directions.
    PngImage interlaced;
    interlaced.width = 9;
    interlaced.height = 9;
    interlaced.interlaced = true;
    interlaced.data = Pattern(9 * 9 * 3);
    Seed("png", "interlaced.png", BuildPng(interlaced));
    Seed("jpeg", "rgb.jpg", BuildJpeg(16, 12, 3, Pattern(16 * 12 * 3)));
    Seed("jpeg", "grey.jpg", BuildJpeg(9, 7, 1, Pattern(9 * 7), 50));
    for (int frames = 1; frames <= 2; frames++)
        Seed("gif", "frames" + std::to_string(frames) + ".gif", BuildSampleGif(frames));
}

// Containers of the JPEG-set writer: colour with alpha, without alpha, grey, progressive.
void JpegSets()
{
    // Each part pairs a three-channel picture with a one-channel picture of the same size. The two
    // parts differ in size, 16 x 12 and 8 x 8.
    JpegSetSpec alpha;
    alpha.alphaFlag = 1;
    alpha.parts = {{BuildJpeg(16, 12, 3, Pattern(16 * 12 * 3)), BuildJpeg(16, 12, 1, Pattern(16 * 12)), 0, {}, {}, {}},
                   {BuildJpeg(8, 8, 3, Pattern(8 * 8 * 3), 60), BuildJpeg(8, 8, 1, Pattern(8 * 8), 60), 3, {}, {}, {}}};
    Seed("jpeg_set", "alpha.dat", BuildJpegSet(alpha).bytes);
    // The alpha flag keeps its default here, and the second picture of the part is empty.
    JpegSetSpec colour;
    colour.parts = {{BuildJpeg(16, 12, 3, Pattern(16 * 12 * 3)), {}, 0, {}, {}, {}}};
    Seed("jpeg_set", "colour.dat", BuildJpegSet(colour).bytes);
    JpegSetSpec grey;
    // Both pictures of this part have one channel, and the flag has a value the other sets do not
    // use.
    grey.alphaFlag = 2;
    grey.parts = {{BuildJpeg(9, 7, 1, Pattern(9 * 7), 50), BuildJpeg(9, 7, 1, Pattern(9 * 7), 50), 0, {}, {}, {}}};
    Seed("jpeg_set", "grey.dat", BuildJpegSet(grey).bytes);
    JpegSetSpec progressive;
    progressive.parts = {{BuildJpeg(24, 16, 3, Pattern(24 * 16 * 3), 80, true), {}, 0, {}, {}, {}}};
    Seed("jpeg_set", "progressive.dat", BuildJpegSet(progressive).bytes);
}

void Sounds()
{
    Seed("wav", "mono16.wav", BuildWav({1, 1, 8000, 16, RampPcm16(4000, 1)}));
    Seed("wav", "stereo16.wav", BuildWav({1, 2, 11025, 16, RampPcm16(3000, 2)}));
    // Samples of 8 bits are unsigned in WAV with 0x80 as silence, so this is a steady level below
    // the middle. 3000 bytes at 8000 a second last 375 ms.
    Seed("wav", "mono8.wav", BuildWav({1, 1, 8000, 8, std::vector<uint8_t>(3000, 0x40)}));
    // The extra chunk has three bytes. RIFF follows a chunk of odd length with a pad byte, which a
    // reader has to step over to find the next chunk.
    Seed("wav", "list.wav", BuildWav({1, 1, 8000, 16, RampPcm16(800, 1), {{"LIST", {1, 2, 3}}}}));
    Seed("ogg", "mono.ogg", BuildOgg(SinePcm(6000, 1, 8000), 1, 8000));
    Seed("ogg", "stereo.ogg", BuildOgg(SinePcm(9000, 2, 11025), 2, 11025, 7));
    // Two complete streams laid end to end. The channel count goes from one to two at the join
    // while the rate stays at 8000, so the format read from the first stream does not hold for the
    // second.
    std::vector<uint8_t> chained = BuildOgg(SinePcm(3000, 1, 8000), 1, 8000, 1);
    const std::vector<uint8_t> second = BuildOgg(SinePcm(3000, 2, 8000), 2, 8000, 2);
    chained.insert(chained.end(), second.begin(), second.end());
    Seed("ogg", "chained.ogg", chained);
}

void Packs()
{
    // Input layout: the name of the entry to look for, a zero byte, then the pack. The first zero
    // ends the name, so the pack itself may hold zeros.
    auto seed = [](const std::string& name, const std::string& file, const PackSpec& spec) {
        std::vector<uint8_t> bytes(file.begin(), file.end());
        bytes.push_back(0);
        const std::vector<uint8_t> pack = BuildPack(spec).bytes;
        bytes.insert(bytes.end(), pack.begin(), pack.end());
        Seed("pack", name, bytes);
    };
    seed("stored", "a.txt", SimplePack({{"a.txt", "hello"}, {"bb.txt", std::string(300, 'b')}}));
    PackSpec zlib = SimplePack({{"a.txt", std::string(5000, 'z') + "tail"}, {"image.bmp", "BM...."}});
    // Both entries are compressed, though the seed asks for the second one only.
    for (PackEntrySpec& e : zlib.entries) e.compression = PACK_ZLIB;
    seed("zlib", "image.bmp", zlib);
    // SimplePack gives a plain specification; the entry is changed afterwards and before seed,
    // which builds the pack from it.
    PackSpec repair = SimplePack({{"sub\\big.dat", std::string(4000, 'r')}});
    repair.entries[0].repairTrailer = true;
    repair.entries[0].compression = PACK_ZLIB;
    seed("repair", "sub\\big.dat", repair);
    // An entry without data, so the trailer is what this seed adds to the pack.
    PackSpec empty = SimplePack({{"ovbin\\ove.obn", ""}});
    empty.entries[0].emptyTrailer = true;
    seed("empty-trailer", "ovbin\\ove.obn", empty);

    // Input layout: two choice bytes, then the body with no length, so the body runs to the end of
    // the input.
    auto loader = [](const std::string& name, uint8_t source, uint8_t upper, const std::string& body) {
        std::vector<uint8_t> bytes = {source, upper};
        bytes.insert(bytes.end(), body.begin(), body.end());
        Seed("loader", name, bytes);
    };
    loader("disk", 0, 0, "loose file");
    loader("compiler", 1, 1, "compiler file");
    loader("preload", 2, 1, std::string(2000, 'p'));
}

void Saves()
{
    SaveFileSpec file;
    // The shapes match the variables the load target declares: single values, a text array of 3
    // and a 2 x 3 integer array. The sixth record is a layer of 2 x 2 pixels at 4 bytes each, 16
    // bytes.
    file.records = {{1, 0, 1, VariablePayload(1, {}, IntData({7}))},
                    {2, 0, 1, VariablePayload(2, {}, RealData({2.5}))},
                    {3, 0, 1, VariablePayload(3, {}, TextData({"text"}))},
                    {4, 0, 1, VariablePayload(3, {3}, TextData({"a", "bb", "ccc"}))},
                    {5, 0, 1, VariablePayload(1, {2, 3}, IntData({1, 2, 3, 4, 5, 6}))},
                    {6, 1, 1, LayerPayload(2, 2, std::vector<uint8_t>(16, 9))}};
    const std::vector<uint8_t> bytes = BuildSaveFile(file);
    // The target takes slot choice % 8 + 1 and variable (choice >> 3) % 5. So 0, 9, 18, 27 and 36
    // pair slots 1 to 5 with variables 0 to 4, whose types fit: 27 gives slot 4 and variable 3,
    // the text array. Choice 5 gives slot 6 with variable 0, a layer record aimed at an integer.
    for (uint8_t choice : {0, 9, 18, 27, 36, 5}) {
        std::vector<uint8_t> seed = {choice};
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        Seed("save_load", "slot" + std::to_string(choice), seed);
        // Both save targets read a choice byte and then the save file, so the same bytes serve;
        // the rewrite takes only the slot from the byte.
        Seed("save_walk", "slot" + std::to_string(choice), seed);
    }
}

void Texts()
{
    // Six records, 500000 to 500005, whose texts hold %s and %d so that the formatting of
    // arguments has something to work on.
    ErrorTextFile texts;
    for (int n = 0; n < 6; n++) texts.records.push_back({500000 + n, "text " + std::to_string(n) + " %s %d"});
    std::vector<uint8_t> file = BuildErrorTextFile(texts);
    for (uint8_t how : {0, 1}) {
        std::vector<uint8_t> bytes = {how};
        bytes.insert(bytes.end(), file.begin(), file.end());
        Seed("error_texts", "texts" + std::to_string(how), bytes);
    }
    ErrorTextFile noNul = texts;
    // The last text runs to the end of the file with no closing zero, and the count says 40 where
    // six records are held.
    noNul.lastWithoutNul = true;
    noNul.count = 40;
    file = BuildErrorTextFile(noNul);
    file.insert(file.begin(), uint8_t(1));
    Seed("error_texts", "no-nul", file);

    Seed("engine_settings", "neutral", EngineSettingsBytes(NeutralEngineSettingWords()));
    std::vector<uint32_t> words = NeutralEngineSettingWords();
    // Cycles through 0, 1 and 2, so each setting has a small value.
    for (size_t i = 0; i < words.size(); i++) words[i] = uint32_t(i % 3);
    Seed("engine_settings", "small-values", EngineSettingsBytes(words));
    // Three words only, a file that ends before the settings do.
    Seed("engine_settings", "short", EngineSettingsBytes({1, 2, 3}));

    Seed("project_config", "default", ProjectConfigBytes(ProjectConfigFile{}));
    ProjectConfigFile other;
    other.width = 1280;
    other.height = 720;
    other.resizable = 1;
    // Three double-byte characters and then ASCII. The space after the last escape matters: a hex
    // escape takes in every hex digit that follows it, so a title going on with a letter from a to
    // f would change the byte.
    other.title = "\x83\x65\x83\x58\x83\x67 title";
    Seed("project_config", "wide", ProjectConfigBytes(other));
    ProjectConfigFile hostile;
    // Only the stated length changes; the title keeps its default. The target aborts if the window
    // title is left without a zero byte.
    hostile.titleLength = 200;
    Seed("project_config", "title-length", ProjectConfigBytes(hostile));
}

// Packs a project into the records SplitProjectBundle reads. The numbers 0 to 5 are positions in
// PROJECT_FILE_NAMES, and the scripts start at 6, so a change in that array's order has to be made
// here too.
std::vector<uint8_t> Bundle(const CompiledProject& project)
{
    std::vector<uint8_t> out;
    ErrorTextFile texts;
    // Each script error code gets a text made of its number, so a report raised by a seed finds
    // its record.
    for (int32_t code : ScriptErrorCodes()) texts.records.push_back({code, "#" + std::to_string(code)});
    AppendProjectRecord(out, 0, BuildErrorTextFile(texts));
    AppendProjectRecord(out, 1, BuildCommandFile(project.commands));
    AppendProjectRecord(out, 2, BuildVariableTableFile(project.variables));
    AppendProjectRecord(out, 3, BuildScriptListFile(project.list));
    AppendProjectRecord(out, 4, BuildInitialValueFile(project.initialValues));
    AppendProjectRecord(out, 5, BuildLabelFile(project.labels));
    // Four scripts fill positions 6 to 9, the last of the ten names. A fifth would be number 10,
    // which the reader takes modulo 10 as 0, replacing the error texts.
    for (size_t n = 0; n < project.scripts.size() && n < 4; n++) AppendProjectRecord(out, 6 + n, project.scripts[n]);
    return out;
}

// Wraps one assembled script as a whole project: the script is file 0 in the list, its labels go
// into the label table, and variable 1000, which the scripts below count in, gets an initial
// value.
CompiledProject OneScript(ScriptAssembler& script)
{
    CompiledProject project;
    project.scripts.push_back(script.Build());
    for (LabelDef label : script.labels) project.labels.labels.push_back(label);
    project.list.entries.push_back({0, "start.txt"});
    InitialValue counter;
    counter.id = 1000;
    project.initialValues.push_back(counter);
    return project;
}

void Projects()
{
    ScriptAssembler idle;
    // The Wait inside the loop lets each scheduler pass end, so this script lasts for all the
    // passes the target makes.
    idle.Label("SYSTEM_START").Wait(1).Goto("SYSTEM_START");
    Seed("project", "idle", Bundle(OneScript(idle)));
    ScriptAssembler counting;
    // Adds 1 to variable 1000 five times with a wait after each, then exits, so this thread ends
    // by itself.
    counting.Label("SYSTEM_START").Loop(5).Add(1000, 1).Wait(1).EndLoop().Exit();
    Seed("project", "counting", Bundle(OneScript(counting)));
    ScriptAssembler branches;
    // Each round sets 1000 to 3, so the If part calls SUB, which leaves 2, and the Goto starts
    // again. No Wait stands in this loop.
    branches.Label("SYSTEM_START")
        .Set(1000, 3)
        .If(ExprCode().Var(1000))
        .Gosub("SUB")
        .Else()
        .Add(1000, 2)
        .EndIf()
        .Goto("SYSTEM_START")
        .Label("SUB")
        .Add(1000, -1)
        .Return();
    Seed("project", "branches", Bundle(OneScript(branches)));
    Seed("project", "demo", Bundle(DemoProject()));
}

// Installer scripts for the parse (a first byte below 0x80) and texts for the tokenizer (from 0x80, the
// byte's low two bits choosing the token limit).
void InstallScripts()
{
    // The page numbers tie the script together: #INIT names 10 and 11, page 10 jumps to 20, page
    // 20 to 25, and both #EXECUTE lines name 30 and 31, the SUCCESS and FAILURE pages. Renumber a
    // page together with its references.
    const std::u8string program =
        u8"#START \"Game Setup\" \"bg\"\n#INIT 10 11\n#APPLICATION \"Game\"\n#EXEFILE \"game\"\n"
        u8"#INFOFILE \"game.inf\"\n#SETUPEXE \"install\"\n#README \"readme.txt\"\n#FILEPATH \"data\"\n"
        u8"#ADDPATH \"Maker\\Game\"\n#VOLUME \"DISC1\"\n#VOLUME \"DISC2\"\n"
        u8"#PAGE 10 \"start\"\n#MENU\n#JUMP 20 \"next\" \"h\"\n#EXIT \"q\" \"h\"\n#ENDMENU\n"
        u8"#PANE\n#DISP \"ようこそ @cff0000red@n\"\n#ENDPANE\n#ENDPAGE\n"
        u8"#PAGE 20 \"parts\"\n#MENU\n#JUMP 25 \"next\" \"h\"\n#EXIT \"q\" \"h\"\n#ENDMENU\n"
        u8"#INSTALL \"p\" \"c\"\n#PRESET \"all\" \"h\" 0 1 #ENDPRESET\n#CUSTOM 0 \"base\" \"h\" #ENDCUSTOM\n"
        u8"#CUSTOM 1 \"bgm\" \"h\" data\\bgm #ENDCUSTOM\n#CUSTOMEX 3 10 \"extra\" \"h\" extra #ENDCUSTOM\n"
        u8"#ENDINSTALL\n#ENDPAGE\n"
        u8"#PAGE SELECT 25 \"where\"\n#MENU\n#EXECUTE 30 31 \"install\" \"h\"\n#EXIT \"q\" \"h\"\n#ENDMENU\n"
        u8"#PANE\n#DISP PATH\n#DIVIDE 40\n#OPTION PATH\n#OPTION SHORTCUT\n#ENDPANE\n#ENDPAGE\n"
        u8"#PAGE 11 \"uninstall\"\n#MENU\n#EXECUTE 30 31 \"uninstall\" \"h\"\n#EXIT \"q\" \"h\"\n#ENDMENU\n"
        u8"#PANE\n#DISP \"remove\"\n#ENDPANE\n#ENDPAGE\n"
        u8"#PAGE SUCCESS 30 \"ok\"\n#MENU\n#EXIT \"q\" \"h\"\n#ENDMENU\n#PANE\n#DISP \"done\"\n#ENDPANE\n#ENDPAGE\n"
        u8"#PAGE FAILURE 31 \"ng\"\n#MENU\n#EXIT \"q\" \"h\"\n#ENDMENU\n#PANE\n#DISP \"failed\"\n#ENDPANE\n#ENDPAGE\n"
        u8"#END\n";
    const std::u8string minimal = u8"#START \"c\" \"bg\"\n#INIT 10 11\n#APPLICATION \"app\"\n"
                                  u8"#PAGE 10 \"Title\"\n#MENU\n#EXIT \"Quit\" \"Leave\"\n#ENDMENU\n"
                                  u8"#PANE\n#DISP \"text\"\n#ENDPANE\n#ENDPAGE\n#END\n";
    for (const auto& [name, script] : {std::pair{"program", program}, std::pair{"minimal", minimal}}) {
        const std::string bytes = InstallScriptBytes(script);
        // The same script bytes go to the parser behind 0x00 and to the tokenizer behind 0x82,
        // whose low two bits are 2.
        Seed("install_script", name, Text(std::string(1, '\0') + bytes));
        Seed("install_script", std::string(name) + "-tokens", Text(std::string(1, '\x82') + bytes));
    }
    // First byte 0x81, so the tokenizer with limit choice 1. The text mixes a quoted blank, a
    // comma, double-byte characters and a quote that is never closed.
    Seed("install_script", "tokens-short", Text("\x81\"a b\" c,d \x83\x41\x83\x42 \"unclosed"));
}

// Installer pictures: the first byte's value modulo 3 chooses the file (.cwl, .cwd, .bmp); for a .bmp,
// the byte's bit 2 turns the compressed forms on.
void InstallPictures()
{
    // First byte 0 chooses .cwl, and the picture is stored as it is; the next seed has 3, also 0
    // modulo 3, with the same kind of picture in its compressed wrapper.
    const std::string cwd = BuildCwd(5, 3, PatternPixels(5, 3, 1));
    Seed("install_picture", "plain.cwl", Text(std::string(1, '\0') + cwd));
    Seed("install_picture", "expand.cwl", Text(std::string(1, '\3') + BuildLzExpand(BuildCwd(7, 4, PatternPixels(7, 4, 2)))));
    Seed("install_picture", "plain.cwd", Text(std::string(1, '\1') + BuildCwd(4, 4, PatternPixels(4, 4, 3), 1)));
    Seed("install_picture", "plain.bmp", Text(std::string(1, '\2') + BuildBmp16(6, 5, PatternPixels(6, 5, 4))));
    // 5 modulo 3 is 2, a .bmp as in the seed before, but bit 2 is set in 5 and clear in 2, so this
    // one runs with the compressed forms on.
    Seed("install_picture", "switch.bmp", Text(std::string(1, '\5') + BuildBmp16(3, 2, PatternPixels(3, 2, 5))));
}

// Markup texts after the box byte (its low six bits the width, its top two the height, bit 0 hanging).
void MarkupTexts()
{
    const char* texts[] = {"x@@y@Q a@!b", "ab@cff0000cd@C00FF00x@Cz0zz80x", "abc@Md@nabc@rd",
                           "@W030AAAAAA.@nB", "a@h012b@s016a@K150a@K050@K050a", "a@A010b@D007b@L020b@nc@T050b",
                           "\x82\xa0\x82\xa2\x82\xa4\x81\x42\x81\x41 kana @n\x83\x41"};
    // Each text gets the next value of a fixed sequence: 0x05, 0xC4, 0x5F, 0xC6, 0xA9, 0x78. Its
    // top two bits take all four values over the six texts. Add new texts at the end: one put in
    // between changes the box and the file name of those after it.
    uint8_t box = 0x05;
    int n = 0;
    for (const char* text : texts) {
        Seed("markup_layout", "text" + std::to_string(n++), Text(std::string(1, char(box)) + text));
        box = uint8_t(box * 37 + 11);
    }
}

void CsvFiles()
{
    // Three line endings in one file, \n, \r\n and a lone \r, and an empty field in the last row.
    Seed("csv", "plain", Text(std::string(1, '\x03') + "a,b,c\n1,2,3\r\nx,,z\r"));
    // Commas inside both kinds of quote, a doubled quote, blanks and a tab around fields, and a
    // single quote left open across a line end.
    Seed("csv", "quotes", Text(std::string(1, '\x85') + "\"a,b\",'c,d',\"e\"\"f\"\n  lead,\ttab, trail \n'open,\nnext"));
    // Two of the double-byte characters end in 0x5C, the code of a backslash, so a reader going
    // byte by byte would mistake them. The field of 5000 letters tries a long value.
    Seed("csv", "sjis", Text(std::string(1, '\x3f') + "\x82\xa0,\x83\x5c,\x95\x5c\n" + std::string(5000, 'w') + ",end"));
}

// Handovers of the compiler link: 504 bytes of block 1 from its offset 8 (the result byte at 4, the record
// count at 8, block 2's size at 12, the project folder at 124), then block 2.
void CompilerHandovers()
{
    auto handover = [](int8_t result, const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files,
                       int32_t sizeDelta) {
        // For each file: the name's length with its zero, the name, the zero, the data's length,
        // the data. The file "a" holding "x" takes 4 + 2 + 4 + 1 = 11 bytes.
        std::vector<uint8_t> block2;
        auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
            for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
        };
        for (const auto& [name, data] : files) {
            put32(block2, uint32_t(name.size() + 1));
            block2.insert(block2.end(), name.begin(), name.end());
            block2.push_back(0);
            put32(block2, uint32_t(data.size()));
            block2.insert(block2.end(), data.begin(), data.end());
        }
        std::vector<uint8_t> out(504, 0);
        out[4] = uint8_t(result);
        std::vector<uint8_t> words;
        put32(words, uint32_t(files.size()));
        // The delta changes the stated size only, not the bytes. For "name" with "data data" the
        // block is 4 + 5 + 4 + 9 = 22 bytes, and a delta of -4 states 18.
        put32(words, uint32_t(int32_t(block2.size()) + sizeDelta));
        std::copy(words.begin(), words.end(), out.begin() + 8);
        // The folder has 504 - 124 = 380 bytes of room, and a longer one would be copied past the
        // end of the buffer. Its closing zero comes from the zero fill, so it has to be shorter
        // than that.
        std::copy(folder.begin(), folder.end(), out.begin() + 124);
        out.insert(out.end(), block2.begin(), block2.end());
        return out;
    };
    Seed("compiler_link", "two-files", handover(1, "sub", {{"ovbin\\ove.obn", "abc"}, {"ovbin\\ovc.obn", std::string(300, 'c')}}, 0));
    Seed("compiler_link", "failed", handover(0, "sub\\", {{"a", "x"}}, 0));
    Seed("compiler_link", "none", handover(1, "sub", {}, 0));
    Seed("compiler_link", "short-size", handover(1, "sub", {{"name", "data data"}}, -4));
}

// Installation records (the folder line and the component ids) and their manifests, a zero byte apart.
void InstallRecords()
{
    const std::string record = "\"/home/user/Game\\\"\r\n1 0 \r\n\r\n\r\n/****/\r\n";
    const std::string manifest = "orvane install manifest 1\nbase /home/user/Game/\nancestor root home/user/Game\n"
                                 "folder base data\nfile base data/a%20b.dat\nfile applications game.desktop\n"
                                 "file desktop game.desktop\nfolder data icons/x\nend\n";
    Seed("install_manifest", "record", Text(record + std::string(1, '\0') + manifest));
    // No zero byte follows, so this input has a record and no manifest.
    Seed("install_manifest", "record-only", Text("\"C:\\Game\\\"\r\n3 2 1 0\r\n"));
    Seed("install_manifest", "empty-manifest", Text(record + std::string(1, '\0') + "orvane install manifest 1\nbase /g/\nend\n"));
}

// Mount tables and by-label names, a zero byte apart; the devices "sr0" and "sr1" are the target's.
void MountTables()
{
    // The optional fields before the dash vary from line to line, so the type and the source have
    // to be found from the dash. \040 reaches the file as four characters, the table's own escape
    // for a blank. The last line stops after the type and has no source.
    const std::string table =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 11:0 / /media/cdrom rw master:7 - iso9660 sr0 ro\n"
        "41 22 11:1 / /media/user/GAME\\040DISC2 ro - udf sr1 ro,utf8\n"
        "42 22 0:5 / /mnt/short - iso9660\n";
    // The target links the first label to sr0 and the second to sr1, the sources of the two disc
    // lines in the table.
    Seed("system_discs", "two-discs", JoinSections({table, "GAME\\x20DISC1", "GAME\\x20DISC2"}));
    Seed("system_discs", "no-labels", JoinSections({table}));
}

// A file name, globs2, mimeapps.list, mimeinfo.cache and the entries a.desktop and b.desktop.
void DesktopFiles()
{
    // Each line is weight:type:pattern. README.TXT fits both *.txt at 50 and readme* at 60 when
    // case is ignored, and the larger weight goes first.
    const std::string globs = "# comment\n50:text/plain:*.txt\n60:text/x-readme:readme*\n10:text/html:*.htm?\n";
    // The first default for text/plain names an entry that is not among the sections, so the
    // lookup has to go on to the next.
    const std::string apps = "[Default Applications]\ntext/plain=missing.desktop;a.desktop;\n"
                             "[Added Associations]\ntext/html=b.desktop\n";
    const std::string cache = "[MIME Cache]\ntext/x-readme=b.desktop;a.desktop;\n";
    // The second Exec belongs to the action's group, not to the entry itself.
    const std::string a = "[Desktop Entry]\nName=A\nExec=viewer %f\n[Desktop Action x]\nExec=other\n";
    const std::string b = "[Desktop Entry]\nExec=browser --new %u\n";
    Seed("desktop_entries", "readme", JoinSections({"README.TXT", globs, apps, cache, a, b}));
    Seed("desktop_entries", "html", JoinSections({"page.html", globs, apps, cache, a, b}));
    // The empty text keeps its place between two zero bytes, so the cache and the entries stay in
    // the sections they are read from.
    Seed("desktop_entries", "cache", JoinSections({"readme", globs, "", cache, a, b}));
}

// Small movies of each container and codec row, with and without sound; the first byte chooses the
// extension (the row's) and bit 2 the sound output.
void Movies(const std::string& scratch)
{
    for (MovieRow row : MOVIE_ROWS) {
        MovieSpec spec;
        spec.row = row;
        spec.width = 32;
        spec.height = 16;
        spec.framesPerColour = 1;
        spec.colours.resize(4);
        // The writer works on a path, so the movie goes to a scratch file beside the target
        // folders, is read back and then removed.
        const std::string path = scratch + "." + MovieRowExtension(row);
        std::string error;
        if (WriteMovieFile(path, spec, &error) != 0) {
            std::fprintf(stderr, "write_seeds: movie %s: %s\n", MovieRowName(row), error.c_str());
            std::exit(1);
        }
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // Bit 2 set asks for sound output. The two seeds of a row differ only while the row's own
        // number leaves that bit clear.
        std::vector<uint8_t> bytes = {uint8_t(row | 4)};
        // c is an int so that a byte of 0xFF is not taken for EOF.
        for (int c; f && (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
        if (f) std::fclose(f);
        std::remove(path.c_str());
        Seed("movie", MovieRowName(row), bytes);
        bytes[0] = uint8_t(row);
        Seed("movie", std::string(MovieRowName(row)) + "-silent", bytes);
    }
}

// The layout's letters of a number.
std::string Letters(uint32_t value, int bytes) { return StateLetters(value, bytes); }

// State strings for the fuzz target's project: "main.ovs" (file 0) and the double-byte "ヂ.ovs" (file 1).
void ThreadStates()
{
    const std::string magic("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    // The end of a state string: two fixed fields, the position, then the file name after its
    // length in bytes, which counts a double-byte character by its bytes.
    auto tail = [](uint32_t ip, const std::string& name) {
        return Letters(0x5A, 1) + Letters(0x01020304, 4) + Letters(ip, 4) + Letters(uint32_t(name.size()), 4) + name;
    };
    // Zero blocks, the fixed byte, zero calls and zero loops, in the order the filled string below
    // also follows.
    const std::string empty = Letters(0, 1) + Letters(0xA5, 1) + Letters(0, 1) + Letters(0, 1);
    Seed("thread_state", "plain", Text(magic + empty + tail(3, "main.ovs")));
    Seed("thread_state", "other-case", Text(magic + empty + tail(0, "MAIN.OVS")));
    // Two blocks, a call returning into file 1 and a loop, in the double-byte file.
    std::string stacks = magic + Letters(2, 1);
    // Each block has a one-byte field and two four-byte ones: 0, 1, 6 and then 1, 2, 5, so the
    // second range lies inside the first.
    for (uint32_t k = 0; k < 2; k++) stacks += Letters(k, 1) + Letters(1 + k, 4) + Letters(6 - k, 4);
    stacks += Letters(0xA5, 1) + Letters(1, 1) + Letters(1, 1) + Letters(1, 1) + Letters(1, 4) + Letters(1, 4);
    stacks += Letters(1, 1) + Letters(1, 1) + Letters(0, 4) + Letters(1, 4) + Letters(3, 4) + Letters(0xFFFFFFFF, 4);
    Seed("thread_state", "stacks", Text(stacks + tail(1, "ヂ.ovs")));
}

}  // namespace

// Needs exactly one argument and returns 2 otherwise; a file that cannot be written ends the
// program with 1 from inside Seed or Movies.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    Images();
    JpegSets();
    Sounds();
    Packs();
    Texts();
    Saves();
    Projects();
    ThreadStates();
    InstallScripts();
    InstallPictures();
    MarkupTexts();
    CsvFiles();
    CompilerHandovers();
    InstallRecords();
    MountTables();
    DesktopFiles();
    // Has to come after a writer that calls Seed: the scratch file is opened directly in the root
    // folder, which Seed makes and Movies does not.
    Movies(g_root + "/movie-scratch");
    return 0;
}
