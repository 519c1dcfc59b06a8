// Instances and text through the program itself: the example script of
// instances and text runs at launch on copies of the Media, Text and Bitmap
// examples (one run each) and saves two copies of each; the check script
// reads both back; the document folder copies publish movies that an
// independent reader reads to their end, with the car placed at blend mode
// 3 and red at half; a refused colour mode fails the run and saves nothing.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace instancestextroad {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM
using programrun::ReadWhole;

// The program run in `folder` with its own home: the exit code and standard
// error.
std::pair<int, std::string> RunKestoPro(const fs::path& folder, const std::string& arguments)
{
    return programrun::Run(folder, KESTO_PROGRAM, arguments);
}

TEST(InstancesTextRoad, TheExampleScriptChangesEachExampleAndTheCopiesReadBackAndPublish)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-instancestext-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path examples(KESTO_EXAMPLES_DIR);
    for (const char* name : {"Media", "Text", "Bitmap"})
        fs::copy(examples / name, folder / name, fs::copy_options::recursive);
    const std::string script = (examples / "Scripts" / "InstancesText.jsks").string();
    const std::string check = (examples / "Scripts" / "InstancesTextCheck.jsks").string();
    const struct {
        const char* name;
        const char* done;
    } runs[] = {
        {"Media", "car true, text false, bitmap false\n"},
        {"Text", "car false, text true, bitmap false\n"},
        {"Bitmap", "car false, text false, bitmap true\n"},
    };
    for (const auto& run : runs) {
        const std::string document = std::string(run.name) + "/" + run.name + ".xks";
        auto [code, errors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load '" + document + "' '" + script + "'");
        EXPECT_EQ(code, 0) << run.name << errors;
        EXPECT_NE(errors.find(run.done), std::string::npos) << run.name << errors;
        EXPECT_NE(errors.find("saved true true\n"), std::string::npos) << run.name << errors;
        auto [checked, checkErrors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load '" + document + "' '" + check + "'");
        EXPECT_EQ(checked, 0) << run.name << checkErrors;
        for (const std::string suffix : {"-ed.xks\n", "-ed.ksa\n"})
            EXPECT_NE(checkErrors.find("checked " + std::string(run.name) + suffix), std::string::npos) << checkErrors;
        const fs::path copy = folder / run.name / (std::string(run.name) + "-ed") / (std::string(run.name) + "-ed.xks");
        if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
            EXPECT_EQ(std::system(("xmllint --noout '" + (copy.parent_path() / "DOMDocument.xml").string() + "'").c_str()), 0);
        }
        const fs::path movie = folder / (std::string(run.name) + ".swf");
        auto [published, publishErrors] = RunKestoPro(folder, "--publish '" + copy.string() + "' '" + movie.string() + "'");
        EXPECT_EQ(published, 0) << run.name << publishErrors;
        if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
            continue;
        // Read whole (the reader stops at the End tag; the last tag before it
        // shows the frame); the car's placement: its blend mode and red
        // multiplier.
        const std::string read =
            "/usr/bin/python3 -c \"import yaswfp.swfparser as p, sys\n"
            "s = p.parsefile(sys.argv[1])\n"
            "names = [getattr(t, 'name', '') for t in s.tags]\n"
            "print('tags', len(names), names[-1])\n"
            "for t in s.tags:\n"
            "    if getattr(t, 'name', '') == 'PlaceObject3' and getattr(t, 'Name', '') == 'car':\n"
            "        print('car', t.BlendMode, t.ColorTransform.RedMultTerm)\n"
            "\" '" + movie.string() + "' > '" + (folder / "read.txt").string() + "'";
        EXPECT_EQ(std::system(read.c_str()), 0) << run.name;
        const std::string summary = ReadWhole(folder / "read.txt");
        EXPECT_NE(summary.find(" ShowFrame\n"), std::string::npos) << run.name << summary;
        if (std::string(run.name) == "Media") {
            EXPECT_NE(summary.find("car 3 128\n"), std::string::npos) << summary;
        }
    }

    // A refused name: both messages, exit 1, the document as it was.
    std::ofstream(folder / "tint.jsks")
        << "var layers = ks.getDocumentDOM().getTimeline().layers;\n"
           "for (var l = 0; l < layers.length; l++) { var e = layers[l].frames[0].elements;\n"
           "  for (var i = 0; i < e.length; i++) if (e[i].name == 'car') e[i].colorMode = 'Tint'; }\n"
           "ks.getDocumentDOM().saveAsCopy('file://" << (folder / "Tinted.ksa").string() << "');\n";
    const std::string before = ReadWhole(folder / "Media" / "DOMDocument.xml");
    auto [refused, refusedErrors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load Media/Media.xks tint.jsks");
    EXPECT_EQ(refused, 1) << refusedErrors;
    EXPECT_NE(refusedErrors.find("Invalid value Tint, expected: none, brightness, tint, alpha, advanced"), std::string::npos)
        << refusedErrors;
    EXPECT_NE(refusedErrors.find("Invalid value for property colorMode."), std::string::npos) << refusedErrors;
    EXPECT_FALSE(fs::exists(folder / "Tinted.ksa"));
    EXPECT_EQ(ReadWhole(folder / "Media" / "DOMDocument.xml"), before);
    fs::remove_all(folder);
}

// The embedding choices of editable text go to font items as they are set,
// so both formats keep them and the movie embeds them: ranges "3" (the
// digits) on the dynamic score field and the characters "xyz" on the input
// field, both in the same font, give the item "Font 1"; each copy, reopened,
// still has it with both choices, and its movie's font holds every digit and
// "xyz", though the fields' own texts hold only "0" of them.
TEST(InstancesTextRoad, EmbeddingChoicesOfEditableTextReachTheMovieFromBothFormats)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-embedding-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Text", folder / "Text", fs::copy_options::recursive);
    const std::string listing =
        "function fonts(d) { var out = [], items = d.library.items;\n"
        "  for (var i = 0; i < items.length; i++) if (items[i].itemType == 'font')\n"
        "    out.push(items[i].name + '|' + items[i].embedRanges + '|' + items[i].embeddedCharacters);\n"
        "  return out.join(', '); }\n"
        "function field(d, name) { var layers = d.getTimeline().layers;\n"
        "  for (var l = 0; l < layers.length; l++) { var e = layers[l].frames[0].elements;\n"
        "    for (var i = 0; i < e.length; i++) if (e[i].name == name) return e[i]; }\n"
        "  return null; }\n";
    std::ofstream(folder / "embed.jsks")
        << listing
        << "var d = ks.getDocumentDOM();\n"
           "ks.trace('before [' + fonts(d) + ']');\n"
           "field(d, 'scoreField').embedRanges = '3';\n"
           "field(d, 'nameField').embeddedCharacters = 'xyz';\n"
           "ks.trace('set [' + fonts(d) + ']');\n"
           "ks.trace('saved ' + d.saveAsCopy('file://" << (folder / "Embed.xks").string()
        << "') + ' ' + d.saveAsCopy('file://" << (folder / "Embed.ksa").string() << "'));\n";
    std::ofstream(folder / "list.jsks") << listing << "ks.trace('read [' + fonts(ks.getDocumentDOM()) + ']');\n";

    auto [code, errors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load Text/Text.xks embed.jsks");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("before []\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("set [Font 1|3|xyz]\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("saved true true\n"), std::string::npos) << errors;

    const bool reader = std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0;
    for (const fs::path& copy : {folder / "Embed" / "Embed.xks", folder / "Embed.ksa"}) {
        const std::string at = copy.filename().string();
        auto [read, readErrors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load '" + copy.string() + "' list.jsks");
        EXPECT_EQ(read, 0) << at << readErrors;
        EXPECT_NE(readErrors.find("read [Font 1|3|xyz]\n"), std::string::npos) << at << readErrors;
        const fs::path movie = folder / (copy.stem().string() + copy.extension().string().substr(1) + ".swf");
        auto [published, publishErrors] = RunKestoPro(folder, "--publish '" + copy.string() + "' '" + movie.string() + "'");
        EXPECT_EQ(published, 0) << at << publishErrors;
        if (!reader)
            continue;
        // The characters of every font the movie defines, in one line.
        const std::string codes =
            "/usr/bin/python3 -c \"import yaswfp.swfparser as p, sys\n"
            "s = p.parsefile(sys.argv[1])\n"
            "print(''.join(sorted(set(chr(c) for t in s.tags if t.name.startswith('DefineFont') "
            "for c in (getattr(t, 'CodeTable', None) or [])))))\n"
            "\" '" + movie.string() + "' > '" + (folder / "codes.txt").string() + "'";
        EXPECT_EQ(std::system(codes.c_str()), 0) << at;
        const std::string held = ReadWhole(folder / "codes.txt");
        for (char c : std::string("0123456789xyz"))
            EXPECT_NE(held.find(c), std::string::npos) << at << ": '" << c << "' missing from \"" << held << "\"";
    }
    fs::remove_all(folder);
}
#endif

}  // namespace instancestextroad
