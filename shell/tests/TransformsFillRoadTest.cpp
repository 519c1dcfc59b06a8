// The road of the transform, stroke and fill example scripts through the
// program: TransformsFill.jsks turns the Shapes example's drawings, strokes
// and fills them and adds a rectangle and an oval, saving a single-file and
// a folder copy; TransformsFillCheck.jsks finds all of it again in each copy;
// each copy publishes a movie with radial fills that swfdump and
// python3-yaswfp read to the end. A refused call fails the run and saves
// nothing.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "selftest/swfdumplib/SwfDump.h"

namespace transformsfillroad {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM

using programrun::ReadWhole;

// The program run in `folder` with its own home: the exit code and standard
// error.
std::pair<int, std::string> RunProgram(const fs::path& folder, const std::string& arguments)
{
    return programrun::Run(folder, KESTO_PROGRAM, arguments);
}

TEST(TransformsFillRoad, TheExampleScriptsTurnStrokeFillAndDrawAndTheCopiesKeepIt)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-transformsfill-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", folder / "Shapes", fs::copy_options::recursive);
    const std::string scripts = (fs::path(KESTO_EXAMPLES_DIR) / "Scripts").string();
    const std::string original = ReadWhole(folder / "Shapes" / "DOMDocument.xml");

    auto [code, errors] =
        RunProgram(folder, "-AlwaysRunJSKS --quit-after-load Shapes/Shapes.xks '" + scripts + "/TransformsFill.jsks'");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("after: 119 -40.5 301 461"), std::string::npos) << errors;
    EXPECT_NE(errors.find("saved: true true"), std::string::npos) << errors;
    EXPECT_EQ(ReadWhole(folder / "Shapes" / "DOMDocument.xml"), original);

    for (const char* copy : {"ShapesEdited.ksa", "ShapesEdited/ShapesEdited.xks"}) {
        SCOPED_TRACE(copy);
        ASSERT_TRUE(fs::exists(folder / copy));
        std::tie(code, errors) = RunProgram(folder, std::string("-AlwaysRunJSKS --quit-after-load ") + copy + " '" + scripts +
                                                 "/TransformsFillCheck.jsks'");
        EXPECT_EQ(code, 0) << errors;
        EXPECT_NE(errors.find("fill: radialGradient #FFFF00,#0000FF"), std::string::npos) << errors;

        const fs::path movie = folder / (std::string(copy).find(".ksa") != std::string::npos ? "single.swf" : "folder.swf");
        std::tie(code, errors) = RunProgram(folder, std::string("--publish ") + copy + " '" + movie.string() + "'");
        ASSERT_EQ(code, 0) << errors;
        const std::string xml = movie.string() + ".xml";
        const char* argv[] = {"swfdump", movie.c_str(), xml.c_str()};
        ASSERT_EQ(swfdumplib::SwfDump(3, argv), 0);
        const std::string dump = ReadWhole(xml);
        const size_t first = dump.find("fillStyleType=\"0x12\"");
        ASSERT_NE(first, std::string::npos);
        EXPECT_NE(dump.find("fillStyleType=\"0x12\"", first + 1), std::string::npos) << "a second radial fill";
        if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
            const std::string read = "/usr/bin/python3 '" KESTO_YASWFP_HEADER_SCRIPT "' '" + movie.string() + "' > '" +
                                     movie.string() + ".txt'";
            ASSERT_EQ(std::system(read.c_str()), 0);
            const std::string line = ReadWhole(movie.string() + ".txt");
            EXPECT_EQ(line.find('?'), std::string::npos) << line;
            EXPECT_EQ(line.find('!'), std::string::npos) << line;
        }
    }

    // A refused call stops the run: its message, exit 1, nothing saved.
    std::ofstream(folder / "bad.jsks") << "var d = ks.getDocumentDOM(); d.selectAll(); d.rotateSelection('x');"
                                          " d.saveAsCopy('file://" + (folder / "Bad.ksa").string() + "');\n";
    std::tie(code, errors) = RunProgram(folder, "-AlwaysRunJSKS --quit-after-load Shapes/Shapes.xks bad.jsks");
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("rotateSelection: Argument number 1 is invalid."), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(folder / "Bad.ksa"));
    EXPECT_EQ(ReadWhole(folder / "Shapes" / "DOMDocument.xml"), original);
    fs::remove_all(folder);
}

#endif

}  // namespace transformsfillroad
