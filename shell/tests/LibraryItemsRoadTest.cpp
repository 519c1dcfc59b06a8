// Typed library items through the program itself: a script run at launch
// makes a movie clip with a scaling grid, a photo bitmap and an imported
// sound on a new document, exports them (a movie, a PNG sequence, a PNG and
// a WAV file, a sprite sheet), saves the document in both formats, then
// packages the clip and compiles it; a second run reads the settings back
// from both; a refused symbol type fails the run and saves nothing. The
// exported files are read by independent readers; nothing here depends on
// a window.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace libraryitemsroad {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM
using programrun::ReadWhole;

std::pair<int, std::string> RunKestoPro(const fs::path& folder, const std::string& arguments)
{
    return programrun::Run(folder, KESTO_PROGRAM, arguments);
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

constexpr char kItems[] = R"(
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

    auto [code, errors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load items.jsks");
    EXPECT_EQ(code, 0) << errors;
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
#endif

}  // namespace libraryitemsroad
