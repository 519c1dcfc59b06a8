// The road of the document file example script through the program:
// DocumentFiles.jsks exports the Shapes example as a movie and a PNG image,
// writes a new publish profile to a file and traces the XML size report of
// the export; python3-yaswfp reads the movie to its end, pngcheck the image
// and xmllint the profile file and the traced report.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace documentfilesroad {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM

using programrun::ReadWhole;

// Runs the program twice in a scratch folder, first with the example script on Shapes, then with a
// script written here on Hello. Each run is judged by its exit status, the lines traced to its
// error text and the files it leaves. The ASSERT checks end the test early, so after such a
// failure the scratch folder stays on disk.
TEST(DocumentFilesRoad, TheExampleScriptWritesAMovieAnImageAProfileAndTracesTheSizeReport)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-documentfiles-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The document is copied because the outputs land one level above its own folder:
    // Shapes/Shapes.xks gives Shapes.swf, Shapes.png and Web.xml directly in the scratch folder.
    // The script itself runs from where it is kept.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", folder / "Shapes", fs::copy_options::recursive);
    const std::string script = (fs::path(KESTO_EXAMPLES_DIR) / "Scripts" / "DocumentFiles.jsks").string();

    auto [code, errors] =
        programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS --quit-after-load Shapes/Shapes.xks '" + script + "'");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("movie: true"), std::string::npos) << errors;
    EXPECT_NE(errors.find("image: true"), std::string::npos) << errors;
    EXPECT_NE(errors.find("profile: 1 Web"), std::string::npos) << errors;

    const fs::path movie = folder / "Shapes.swf";
    ASSERT_TRUE(fs::exists(movie));
    // The movie's contents are checked only where python3 can import yaswfp. The pngcheck and
    // xmllint steps have no such condition, so a machine without those tools fails the test.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
        const std::string read = "/usr/bin/python3 '" KESTO_YASWFP_HEADER_SCRIPT "' '" + movie.string() + "' > '" +
                                 movie.string() + ".txt'";
        ASSERT_EQ(std::system(read.c_str()), 0);
        const std::string line = ReadWhole(movie.string() + ".txt");
        EXPECT_EQ(line.rfind("FWS", 0) == 0 || line.rfind("CWS", 0) == 0, true) << line;
        EXPECT_EQ(line.find('?'), std::string::npos) << line;
        EXPECT_EQ(line.find('!'), std::string::npos) << line;
    }
    const fs::path image = folder / "Shapes.png";
    ASSERT_TRUE(fs::exists(image));
    EXPECT_EQ(std::system(("pngcheck -q '" + image.string() + "' >/dev/null").c_str()), 0);

    const fs::path profile = folder / "Web.xml";
    ASSERT_TRUE(fs::exists(profile));
    EXPECT_EQ(std::system(("xmllint --noout '" + profile.string() + "'").c_str()), 0);
    // The shell command succeeds only when exactly one profile is named Web and the text
    // "current=" occurs nowhere in the file; two such profiles would make the count 2 and fail.
    const std::string count = "test \"$(xmllint --xpath 'count(//kesto_profile[@name=\"Web\"])' '" + profile.string() +
                              "')\" = 1 && ! grep -q 'current=' '" + profile.string() + "'";
    EXPECT_EQ(std::system(count.c_str()), 0) << ReadWhole(profile);

    const size_t report = errors.find("report: ");
    ASSERT_NE(report, std::string::npos) << errors;
    const size_t start = errors.find("<sizeReport", report);
    const size_t end = errors.find("</sizeReport>", report);
    ASSERT_NE(start, std::string::npos) << errors;
    ASSERT_NE(end, std::string::npos) << errors;
    const fs::path xml = folder / "report.xml";
    // 13 is the length of "</sizeReport>", so the cut includes the closing tag: start 100 and end
    // 400 give 313 characters. The temporary stream closes at the end of the statement, before
    // xmllint opens the file.
    std::ofstream(xml) << errors.substr(start, end + 13 - start);
    EXPECT_EQ(std::system(("xmllint --noout '" + xml.string() + "'").c_str()), 0) << ReadWhole(xml);

    // A movie with a frame script: the compiler wrote its classes.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Hello", folder / "Hello", fs::copy_options::recursive);
    // The pattern strips the last two parts of the document's path, so /tmp/x/Hello/Hello.xks
    // becomes /tmp/x and Private.swf lands in the scratch folder.
    std::ofstream(folder / "private.jsks")
        << "var d = ks.getDocumentDOM(); var beside = 'file://' + d.path.replace(/\\/[^\\/]*\\/[^\\/]*$/, '');\n"
           "ks.trace('private: ' + d.exportSWFPrivate(beside + '/Private.swf'));\n";
    const std::string privateScript = (folder / "private.jsks").string();
    // Replaces both results, so the checks below see only the second run's output.
    std::tie(code, errors) =
        programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS --quit-after-load Hello/Hello.xks '" + privateScript + "'");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("private: 1"), std::string::npos) << errors;
    EXPECT_TRUE(fs::exists(folder / "Private.swf"));
    fs::remove_all(folder);
}

#endif

}  // namespace documentfilesroad
