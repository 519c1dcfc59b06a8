// Align, filters and scenes through the program itself: the example script
// runs at launch on a copy of the Media example and saves two copies; the
// check script reads both back; each copy publishes a movie of both scenes
// whose placements carry the drop shadow and the blur, read by an
// independent reader to its end; a refused align name fails the run and
// saves nothing.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace alignfiltersroad {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM
using programrun::ReadWhole;

std::pair<int, std::string> RunKestoPro(const fs::path& folder, const std::string& arguments)
{
    // Gives back the exit status and the text of standard error. The callers below name documents
    // and scripts relative to the folder passed here.
    return programrun::Run(folder, KESTO_PROGRAM, arguments);
}

TEST(AlignFiltersRoad, TheExampleAlignsFiltersAndCopiesAScene)
{
    // The process id keeps the folders of test programs running side by side apart. Removing the
    // folder first clears what an earlier process with the same id may have left.
    const fs::path folder = fs::temp_directory_path() / ("kesto-alignfilters-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path examples(KESTO_EXAMPLES_DIR);
    fs::copy(examples / "Media", folder / "Media", fs::copy_options::recursive);
    const std::string script = (examples / "Scripts" / "AlignFilters.jsks").string();
    const std::string check = (examples / "Scripts" / "AlignFiltersCheck.jsks").string();

    // The document stands before the script, so the script finds it open. Without a window the
    // script's trace lines go to standard error, which is why the expected lines are looked for in
    // the error text even when the run succeeds.
    auto [code, errors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load Media/Media.xks '" + script + "'");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("aligned 3, car 2 multiply\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("scenes true true\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("saved true true\n"), std::string::npos) << errors;
    auto [checked, checkErrors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load Media/Media.xks '" + check + "'");
    EXPECT_EQ(checked, 0) << checkErrors;
    for (const char* suffix : {"-al.xks\n", "-al.ksa\n"})
        EXPECT_NE(checkErrors.find(std::string("checked Media") + suffix), std::string::npos) << checkErrors;

    // A copy saved as .xks gets a folder of its own name, with DOMDocument.xml beside the .xks
    // file, while a .ksa copy is a single archive. The two checks below depend on that: one reads
    // the XML in the folder, the other tests the archive.
    const fs::path copies[] = {folder / "Media" / "Media-al" / "Media-al.xks", folder / "Media" / "Media-al.ksa"};
    // The outside tools are optional: where xmllint or unzip is not installed its check is passed
    // over and the test goes on.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + (copies[0].parent_path() / "DOMDocument.xml").string() + "'").c_str()), 0);
    }
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq '" + copies[1].string() + "' >/dev/null").c_str()), 0);
    }
    const fs::path tools = fs::path(KESTO_EXAMPLES_DIR).parent_path();
    for (const fs::path& copy : copies) {
        // The extension without its dot becomes part of the movie's name, so the two copies, which
        // share the stem Media-al, publish to Media-alxks.swf and Media-alksa.swf and the second
        // does not overwrite the first.
        const fs::path movie = folder / (copy.stem().string() + copy.extension().string().substr(1) + ".swf");
        auto [published, publishErrors] = RunKestoPro(folder, "--publish '" + copy.string() + "' '" + movie.string() + "'");
        EXPECT_EQ(published, 0) << copy << publishErrors;
        // Without the Python reader only the publishing itself is checked; the rest of the turn is
        // left out for this copy.
        if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
            continue;
        const fs::path filters = folder / "filters.txt";
        const fs::path header = folder / "header.txt";
        EXPECT_EQ(std::system(("/usr/bin/python3 '" + (tools / "authortool/SWFExport/tests/yaswfp_filters.py").string() +
                               "' '" + movie.string() + "' > '" + filters.string() + "'")
                                  .c_str()),
                  0);
        EXPECT_EQ(std::system(("/usr/bin/python3 '" + (tools / "shell/tests/yaswfp_header.py").string() + "' '" +
                               movie.string() + "' > '" + header.string() + "'")
                                  .c_str()),
                  0);
        const std::string listed = ReadWhole(filters);
        EXPECT_NE(listed.find("dropshadowfilter "), std::string::npos) << listed;
        EXPECT_NE(listed.find("blurfilter BlurX=8 "), std::string::npos) << listed;
        // Both scenes of 12 frames; the reader got through every tag.
        const std::string line = ReadWhole(header);
        // Searching backwards from position 0 matches only at the start of the line. The 24 is the
        // two scenes of 12 frames together.
        EXPECT_EQ(line.rfind("FWS 10 24 ", 0), 0u) << line;
        EXPECT_EQ(line.find('!'), std::string::npos) << line;
        EXPECT_EQ(line.find('?'), std::string::npos) << line;
    }

    // A refused align name: the message, exit 1, nothing saved.
    std::ofstream(folder / "left.jsks") << "var d = ks.getDocumentDOM(); d.selectAll(); d.align('Left');\n"
                                           "d.saveAsCopy('file://"
                                        << (folder / "Left.ksa").string() << "');\n";
    // Taken before the refused run and compared as a whole afterwards. The script stops at align,
    // so its saveAsCopy is not reached: neither Left.ksa nor a change to the document may appear.
    const std::string before = ReadWhole(folder / "Media" / "DOMDocument.xml");
    auto [refused, refusedErrors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load Media/Media.xks left.jsks");
    EXPECT_EQ(refused, 1) << refusedErrors;
    EXPECT_NE(refusedErrors.find("align: Argument number 1 is invalid."), std::string::npos) << refusedErrors;
    EXPECT_FALSE(fs::exists(folder / "Left.ksa"));
    EXPECT_EQ(ReadWhole(folder / "Media" / "DOMDocument.xml"), before);
    fs::remove_all(folder);
}
#endif

}  // namespace alignfiltersroad
