// The sample plug-in through the program itself: with Box-Importer.so in
// the user's Importers folder, a script run at launch imports a ".kbx" file
// into a copy of the Welcome example, reads back what the plug-in built and
// exports the movie, whose shape an independent SWF reader measures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "shell/tests/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// The script relies on the variable base, which the test writes in front of it as a file address
// ending in a slash. Each trace line is one fact that the test later looks for, in this order.
constexpr char kScript[] = R"(
var d = ks.openDocument(base + 'Welcome/Welcome.xks');
ks.trace('imported ' + d.importFile(base + 'box.kbx'));
var layer = d.getTimeline().layers.filter(function (l) { return l.name == 'Boxes'; })[0];
ks.trace('layer ' + (layer ? layer.name : 'none'));
ks.trace('label ' + (layer ? layer.frames[0].name : 'none'));
ks.trace('item ' + d.library.itemExists('Parts/Box'));
d.exportSWF(base + 'welcome.swf');
// In a new document the rectangle is the movie's only shape.
var n = ks.createDocument();
ks.trace('new ' + n.importFile(base + 'box.kbx'));
n.exportSWF(base + 'box.swf');
ks.trace('exported');
)";

// Runs the real program as a separate process, so the facts come back in two ways: through the
// trace in its error output and through the exported movies, which are measured by a script
// outside the program.
TEST(BoxProgram, AScriptImportsThroughThePlugInAndTheMovieHoldsItsShape)
{
    // The process id keeps runs that happen side by side apart, and the removal clears anything an
    // earlier process with the same id left.
    const fs::path folder = fs::temp_directory_path() / ("kesto-boxprogram-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    // The stream is a temporary, so it is closed and its text written out at the end of this
    // statement, before the program starts.
    std::ofstream(folder / "box.kbx") << "layer Boxes\nrect 0 0 200 100 #FF0000\nsymbol Parts/Box\nlabel start\n";
    std::ofstream(folder / "import.jsks") << "var base = 'file://" << folder.string() << "/';\n" << kScript;
    // The Importers folder is laid out below a home folder inside the scratch folder, next to the
    // files of the run.
    const fs::path importers = folder / "home" / ".local" / "share" / "KestoPro" / "en_US" / "Configuration" / "Importers";
    fs::create_directories(importers);
    fs::copy_file(KESTO_BOX_IMPORTER, importers / "Box-Importer.so");

    auto [code, errors] = programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS --quit-after-load import.jsks");
    EXPECT_EQ(code, 0) << errors;
    // The lines are looked for as one string, so they must follow each other directly and in
    // order. A missing layer or item would show as "none" or "false".
    EXPECT_NE(errors.find("imported true\nlayer Boxes\nlabel start\nitem true\nnew true\nexported\n"), std::string::npos)
        << errors;

    // The checks above have already counted by now. Only the measuring needs this Python module,
    // so without it the test is reported as skipped and not as failed.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-yaswfp is not installed";
    const std::string out = (folder / "bounds.txt").string();
    // The paths are put in single quotes for the shell, and the script's output goes to a file
    // that is read back below.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + std::string(KESTO_SHAPE_BOUNDS_SCRIPT) + "' '" +
                           (folder / "box.swf").string() + "' > '" + out + "'")
                              .c_str()),
              0);
    // SWF measures in twips, 20 to the pixel, so the 200 by 100 rectangle is 4000 by 2000.
    EXPECT_EQ(programrun::ReadWhole(out), "4000 2000\n");
    // The example's own drawing is one shape, which now reaches the
    // rectangle's corner at the stage's origin.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + std::string(KESTO_SHAPE_BOUNDS_SCRIPT) + "' '" +
                           (folder / "welcome.swf").string() + "' > '" + out + "'")
                              .c_str()),
              0);
    EXPECT_EQ(programrun::ReadWhole(out), "9420 6820\n");
    fs::remove_all(folder);
}

// Traces only the import's result, since the details are checked in the exported movie. It needs
// base to be set in front of it, too.
constexpr char kEffectsScript[] = R"(
var d = ks.openDocument(base + 'Welcome/Welcome.xks');
ks.trace('imported ' + d.importFile(base + 'scene.kbx'));
d.exportSWF(base + 'scene.swf');
ks.trace('exported');
)";

// The same kinds of content as the effects test that runs inside the process, but followed to the
// tags of the exported file.
TEST(BoxProgram, TextImagesAndAnInstanceWithEffectsReachTheMovie)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-boxeffects-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    // The picture is copied under the name the scene file uses, into the same folder as that file.
    fs::copy_file(fs::path(KESTO_EXAMPLES_DIR) / "Import" / "sources" / "alpha.png", folder / "dot.png");
    std::ofstream(folder / "scene.kbx") << "symbol Parts/Box\ntext 10 20 Hello\nbitmap dot.png\n"
                                           "instance Parts/Box 50 60 1box\nfilter dropShadowFilter distance 8\n"
                                           "blend multiply\nprogress 3\n";
    std::ofstream(folder / "import.jsks") << "var base = 'file://" << folder.string() << "/';\n" << kEffectsScript;
    const fs::path importers = folder / "home" / ".local" / "share" / "KestoPro" / "en_US" / "Configuration" / "Importers";
    fs::create_directories(importers);
    fs::copy_file(KESTO_BOX_IMPORTER, importers / "Box-Importer.so");

    auto [code, errors] = programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS --quit-after-load import.jsks");
    EXPECT_EQ(code, 0) << errors;
    // The plug-in's own message about the repaired name must come out through the program's error
    // output.
    EXPECT_NE(errors.find("instance name 1box repaired to _box"), std::string::npos) << errors;
    EXPECT_NE(errors.find("imported true\nexported\n"), std::string::npos) << errors;

    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-yaswfp is not installed";
    const std::string out = (folder / "tags.txt").string();
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + std::string(KESTO_IMPORT_TAGS_SCRIPT) + "' '" +
                           (folder / "scene.swf").string() + "' > '" + out + "'")
                              .c_str()),
              0);
    const std::string tags = programrun::ReadWhole(out);
    // Each line is looked for by itself, so the order of tags doesn't matter. The line end is part
    // of the text, so "filters 1" doesn't match a count of 12. Blend 3 is the multiply that the
    // scene asks for.
    for (const char* line : {"text\n", "bitmap\n", "filters 1\n", "blend 3\n"})
        EXPECT_NE(tags.find(line), std::string::npos) << line << " in:\n" << tags;
    fs::remove_all(folder);
}

} // namespace
