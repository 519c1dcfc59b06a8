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
#endif

}  // namespace instancestextroad
