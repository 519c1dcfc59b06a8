// Rich text through the program itself: a committed folder document whose
// two linked rich text containers ("Hello", red, and "World") publish from
// the command line as two classic static texts, the conversion's message
// said once, the document on disk left as it was; an independent reader
// reads the movie's texts.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace richtextroad {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST(RichTextRoad, LinkedContainersPublishAsTwoClassicTextsWithOneMessage)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-richtext-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path fixture = fs::path(KESTO_EXAMPLES_DIR).parent_path() / "shell" / "tests" / "fixtures" / "RichText";
    fs::copy(fixture, folder / "RichText", fs::copy_options::recursive);
    const std::string before = programrun::ReadWhole(folder / "RichText" / "DOMDocument.xml");
    ASSERT_EQ(Count(before, "<DOMVeldsparText "), 2u);

    const fs::path movie = folder / "RichText.swf";
    auto [code, errors] =
        programrun::Run(folder, KESTO_PROGRAM, "--publish 'RichText/RichText.xks' '" + movie.string() + "'");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_EQ(Count(errors, "The text has been converted to classic text."), 1u) << errors;
    EXPECT_EQ(Count(errors, "Some transformations"), 0u) << errors;
    ASSERT_TRUE(fs::exists(movie)) << errors;
    EXPECT_EQ(programrun::ReadWhole(folder / "RichText" / "DOMDocument.xml"), before) << "publishing saves nothing";

    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-yaswfp is not installed";
    // Each static text: its records' colour, glyph count and height, and
    // where it is placed; the font's name.
    const std::string read =
        "/usr/bin/python3 -c \"import yaswfp.swfparser as p, sys\n"
        "s = p.parsefile(sys.argv[1])\n"
        "for t in s.tags:\n"
        "    if t.name == 'DefineText':\n"
        "        for r in t.TextRecords:\n"
        "            print('text', t.CharacterID, list(getattr(r, 'TextColor', None) or []), r.GlyphCount,\n"
        "                  getattr(r, 'TextHeight', None))\n"
        "    elif t.name == 'DefineFontName':\n"
        "        print('font', t.FontName)\n"
        "    elif t.name == 'PlaceObject2':\n"
        "        print('place', t.CharacterId, t.Matrix.TranslateX, t.Matrix.TranslateY)\n"
        "\" '" +
        movie.string() + "' 2>&1";
    FILE* pipe = popen(read.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string lines;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        lines += buffer;
    pclose(pipe);
    EXPECT_EQ(lines, "font DejaVu Sans\n"
                     "text 2 [255, 0, 0] 5 240\n"
                     "place 2 40 140\n"
                     "text 3 [0, 0, 0] 5 240\n"
                     "place 3 3040 140\n");
    fs::remove_all(folder);
}

#endif

} // namespace richtextroad
