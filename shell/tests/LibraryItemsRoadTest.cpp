// Typed library items through the program itself: a script run at launch
// makes a movie clip with a scaling grid, a photo bitmap and an imported
// sound on a new document, exports them (a movie, a PNG sequence, a PNG and
// a WAV file, a sprite sheet with the data file of a plug-in), saves the
// document in both formats, then packages the clip and compiles it; a
// second run reads the settings back from both; a refused symbol type fails
// the run and saves nothing. The exported files are read by independent
// readers; nothing here depends on a window.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace libraryitemsroad {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM
using programrun::ReadWhole;

std::pair<int, std::string> RunKestoPro(const fs::path& folder, const std::string& arguments,
                                        const std::string& environment = {})
{
    return programrun::Run(folder, KESTO_PROGRAM, arguments, environment);
}

// A second of 8-bit mono samples at 11025 Hz, a square wave.
std::string WavBytes()
{
    const auto le = [](uint32_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    const uint32_t samples = 11025;
    std::string data;
    for (uint32_t i = 0; i < samples; ++i)
        data += static_cast<char>((i / 16) % 2 ? 188 : 68);
    return "RIFF" + le(36 + samples, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(11025, 4) + le(11025, 4) +
           le(1, 2) + le(8, 2) + "data" + le(samples, 4) + data;
}

std::string Head(const fs::path& path, size_t count)
{
    return ReadWhole(path).substr(0, count);
}

// A data-format plug-in of sprite sheets: a line for the sheet, one for
// each frame and one at the end.
constexpr char kLinesPlugin[] = R"(
function getPluginInfo(lang) {
  return { id: "lines", name: "Lines", ext: "txt", encoding: "utf8",
           capabilities: { canRotate: false, canTrim: true, canBorderPad: true, canShapePad: true,
                           canStackDuplicateFrames: true } };
}
function beginExport(sheet) {
  return "sheet " + sheet.image + " " + sheet.sheetWidth + "x" + sheet.sheetHeight + " " + sheet.format + "\n";
}
function frameExport(f) {
  var r = f.frame;
  return ["frame", f.id, f.symbolName, f.frameNumber, r.x, r.y, r.w, r.h].join() + "\n";
}
function endExport(sheet) {
  return "end " + sheet.layoutFormat + "\n";
}
)";

// The width and height in a PNG file's header.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path)
{
    const std::string bytes = Head(path, 24);
    if (bytes.size() < 24)
        return {0, 0};
    const auto be = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be(16), be(20)};
}

// The exports and the compiled clip run the compiler, which a busy machine
// can keep past the time a script may run before it is asked about; no one
// could answer, so the question is off.
constexpr char kItems[] = R"(
ks.showIdleMessage(false);
var d = ks.createDocument();
d.addNewRectangle({left:0, top:0, right:100, bottom:50}, 0);
d.selectAll();
d.convertToSymbol('movie clip', 'Box', 'top left');
d.enterEditMode();
d.getTimeline().insertFrames(1);
d.exitEditMode();
function item(test) { return d.library.items.filter(test)[0]; }
var sym = item(function (i) { return i.name == 'Box'; });
sym.scalingGrid = true;
sym.scalingGridRect = {left:10, top:10, right:90, bottom:40};
d.library.addNewItem('bitmap');
var bmp = item(function (i) { return i.itemType == 'bitmap'; });
bmp.compressionType = 'photo';
bmp.quality = 60;
d.importFile(base + 'beep.wav', true);
var snd = item(function (i) { return i.itemType == 'sound'; });
// An assignment that applies to no setting of a "Default" sound changes
// nothing; the sound is read again and still writes whole.
snd.bits = '2 bit';
ks.trace('sound ' + [snd.compressionType, snd.bits, snd.exportToFile(base + 's.wav')].join());
sym.exportSWF(base + 'box.swf');
sym.exportToPNGSequence(base + 'walk.png');
ks.trace('bitmap ' + bmp.exportToFile(base + 'b.png'));
var ss = new SpriteSheetExporter();
ss.addSymbol(sym);
ss.layoutFormat = 'lines';
ks.trace('layout ' + ss.layoutFormat);
ss.exportSpriteSheet(base + 'sheet', 'png');
ks.trace('saved ' + d.saveAsCopy(base + 'items.xks') + ' ' + d.saveAsCopy(base + 'items.ksa'));
sym.exportSWC(base + 'box.swc');
sym.convertToCompiledClip();
ks.trace('compiled ' + d.library.items.filter(function (i) { return i.itemType == 'compiled clip'; })
                                      .map(function (i) { return i.name; }).join());
// No stage shows Box now: the documents read it when it is first used.
ks.trace('saved after ' + d.saveAsCopy(base + 'after.xks') + ' ' + d.saveAsCopy(base + 'after.ksa'));
)";

constexpr char kCheck[] = R"(
['items/items.xks', 'items.ksa', 'after/after.xks', 'after.ksa'].forEach(function (name) {
    var c = ks.openDocument(base + name);
    function item(test) { return c.library.items.filter(test)[0]; }
    var sym = item(function (i) { return i.name == 'Box'; });
    var bmp = item(function (i) { return i.itemType == 'bitmap'; });
    var snd = item(function (i) { return i.itemType == 'sound'; });
    var r = sym.scalingGridRect;
    ks.trace('read ' + name + ' ' + [sym.symbolType, sym.scalingGrid, r.left, r.top, r.right, r.bottom,
                                     bmp.compressionType, bmp.quality, snd.compressionType].join());
});
)";

constexpr char kRefused[] = R"(
var d = ks.createDocument();
d.library.addNewItem('movie clip', 'Box');
var sym = d.library.items[0];
sym.symbolType = 'sprite';
d.saveAsCopy(base + 'refused.ksa');
)";

void WriteScript(const fs::path& folder, const char* name, const char* body)
{
    std::ofstream(folder / name) << "var base = 'file://" << folder.string() << "/';\n" << body;
}

TEST(LibraryItemsRoad, ItemsExportedSavedInBothFormatsAndReadBack)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-libraryitems-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "beep.wav", std::ios::binary) << WavBytes();
    WriteScript(folder, "items.jsks", kItems);
    WriteScript(folder, "check.jsks", kCheck);
    WriteScript(folder, "refused.jsks", kRefused);

    // The sprite sheet's data format is a plug-in of the application's
    // configuration folder: this run's application folder is one of its own,
    // the program's files linked into it.
    const fs::path configuration = programrun::LinkedApplicationFolder(KESTO_PROGRAM, folder / "app");
    fs::create_directories(configuration / "Sprite Sheet Plugins");
    std::ofstream(configuration / "Sprite Sheet Plugins" / "lines.jsks") << kLinesPlugin;
    auto [code, errors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load items.jsks",
                                      "KESTO_APP_DIR='" + (folder / "app").string() + "'");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_FALSE(fs::exists(fs::path(KESTO_PROGRAM).parent_path() / "Common" / "Configuration" /
                            "Sprite Sheet Plugins" / "lines.jsks"))
        << "the program's own folder is untouched";
    EXPECT_NE(errors.find("layout lines\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("sound Default,,true\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("bitmap true\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("saved true true\ncompiled Box SWF\nsaved after true true\n"), std::string::npos) << errors;

    auto [checked, checkErrors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load check.jsks");
    EXPECT_EQ(checked, 0) << checkErrors;
    for (const char* name : {"items/items.xks", "items.ksa", "after/after.xks", "after.ksa"}) {
        EXPECT_NE(checkErrors.find(std::string("read ") + name + " movie clip,true,10,10,90,40,photo,60,Default\n"),
                  std::string::npos)
            << checkErrors;
    }

    EXPECT_EQ(Head(folder / "s.wav", 4), "RIFF");
    EXPECT_EQ(Head(folder / "s.wav", 12).substr(8), "WAVE");
    int pngs = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png")
            continue;
        ++pngs;
        EXPECT_EQ(Head(entry.path(), 8), "\x89PNG\r\n\x1a\n") << name;
        if (std::system("command -v pngcheck >/dev/null 2>&1") == 0) {
            EXPECT_EQ(std::system(("pngcheck -q '" + entry.path().string() + "' >/dev/null").c_str()), 0) << name;
        }
    }
    EXPECT_EQ(pngs, 4) << "two frames of the sequence, the bitmap and the sheet";
    EXPECT_TRUE(fs::exists(folder / "sheet.png"));
    // The plug-in's data file beside the sheet: its text in UTF-8 after a
    // byte order mark, the sheet's size as the image's header gives it, and
    // both frames of Box inside the sheet.
    const std::string data = ReadWhole(folder / "sheet.txt");
    ASSERT_EQ(data.substr(0, 3), "\xEF\xBB\xBF") << data;
    const auto [width, height] = PngSize(folder / "sheet.png");
    EXPECT_NE(data.find("sheet sheet.png " + std::to_string(width) + "x" + std::to_string(height) + " RGBA8888\n"),
              std::string::npos)
        << data;
    int frames = 0;
    std::istringstream lines(data.substr(3));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("frame,", 0) != 0)
            continue;
        std::istringstream fields(line.substr(6));
        std::string id, symbol, number;
        char comma = 0;
        uint32_t x = 0, y = 0, w = 0, h = 0;
        std::getline(fields, id, ',');
        std::getline(fields, symbol, ',');
        std::getline(fields, number, ',');
        fields >> x >> comma >> y >> comma >> w >> comma >> h;
        EXPECT_EQ(id, "Box000" + std::to_string(frames)) << line;
        EXPECT_EQ(symbol, "Box") << line;
        EXPECT_EQ(number, std::to_string(frames)) << line;
        EXPECT_TRUE(w > 0 && h > 0 && x + w <= width && y + h <= height) << line;
        ++frames;
    }
    EXPECT_EQ(frames, 2) << data;
    EXPECT_NE(data.find("end lines\n"), std::string::npos) << data;
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
        const fs::path tags = folder / "tags.txt";
        const std::string reader = "/usr/bin/python3 -c \"import sys; from yaswfp import swfparser; "
                                   "print(' '.join(t.name for t in swfparser.parsefile(sys.argv[1]).tags))\" '" +
                                   (folder / "box.swf").string() + "' > '" + tags.string() + "' 2>/dev/null";
        ASSERT_EQ(std::system(reader.c_str()), 0);
        const std::string listed = ReadWhole(tags);
        EXPECT_NE(listed.find("DefineShape"), std::string::npos) << listed;
        EXPECT_NE(listed.find("DefineScalingGrid"), std::string::npos) << listed;
    }
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + (folder / "items" / "DOMDocument.xml").string() + "'").c_str()), 0);
    }
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq '" + (folder / "items.ksa").string() + "' >/dev/null").c_str()), 0);
        // The component package: an archive with a well-formed catalog.
        const std::string swc = (folder / "box.swc").string();
        EXPECT_EQ(std::system(("unzip -tq '" + swc + "' >/dev/null").c_str()), 0);
        if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
            EXPECT_EQ(std::system(("unzip -p '" + swc + "' catalog.xml | xmllint --noout - ").c_str()), 0);
        }
    }

    // A refused symbol type: both texts, exit 1, nothing saved.
    auto [refused, refusedErrors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load refused.jsks");
    EXPECT_EQ(refused, 1) << refusedErrors;
    EXPECT_NE(refusedErrors.find("Invalid value sprite, expected: graphic, button, movie clip"), std::string::npos)
        << refusedErrors;
    EXPECT_NE(refusedErrors.find("Invalid value for property symbolType."), std::string::npos) << refusedErrors;
    EXPECT_FALSE(fs::exists(folder / "refused.ksa"));
    fs::remove_all(folder);
}

// A script's import of an FLV file, to the library and to the stage: with
// the user interface off it is embedded at once without the wizard (an
// item each time); with it on, a run without a user does not wait for the
// wizard nobody sees, which goes as cancelled, nor for a file or folder
// dialog. Each run is ended if it still runs after two minutes.
TEST(LibraryItemsRoad, AScriptsVideoImportNeverWaitsForAWizardNobodySees)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-videoimport-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR).parent_path() / "shell" / "tests" / "fixtures" / "script-video-import",
             folder, fs::copy_options::recursive);
    std::ofstream(folder / "import-flv-ui.jsks")
        << "ks.trace('@@chosen ' + ks.browseForFileURL('open', 'A video') + ' ' + ks.browseForFolderURL('A folder'));\n"
           "var d = ks.createDocument('timeline');\n"
           "var p = ks.scriptURI.replace(/[^/]*$/, 'v.flv');\n"
           "ks.trace('@@library ' + d.importFile(p, true));\n"
           "ks.trace('@@stage ' + d.importFile(p, false, true));\n"
           "ks.trace('@@items ' + d.library.items.length);\n";
    const struct {
        const char* script;
        const char* lines;
    } runs[] = {
        {"import-flv.jsks", "@@library true\n@@stage true\n@@items 2\n"},
        {"import-flv-ui.jsks", "@@chosen null null\n"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.script);
        const auto [code, errors] = programrun::Run(
            folder, "timeout", std::string("--kill-after=10 120 '") + KESTO_PROGRAM + "' -AlwaysRunJSKS " + run.script +
                                   " --quit-after-load");
        EXPECT_EQ(code, 0) << errors;
        EXPECT_NE(errors.find(run.lines), std::string::npos) << errors;
        EXPECT_NE(errors.find("@@items "), std::string::npos) << errors;
    }
    EXPECT_NE(programrun::ReadWhole(folder / "err.txt").find("@@items 0\n"), std::string::npos);
    fs::remove_all(folder);
}
#endif

}  // namespace libraryitemsroad
