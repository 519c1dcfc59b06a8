/*
 * Checks resource lookup by name and type, first against a scratch folder with known files, then
 * against the shipped resources folder. A resource is asked for as a pair such as MainMenu and
 * xml, which stands for xml/MainMenu.xml under the root. The last test goes further: it writes the
 * bytes it was given to a scratch movie, has Python scripts read that movie, and searches their
 * output lines.
 */
#include "AppResources/ResourceManager.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using kestopro::ResourceManager;

namespace {

TEST(ResourceManagerTest, FindsResourcesByNameAndTypeOnly)
{
    const auto folder = kestotest::ScratchFolder("resources");
    kestotest::MakeFile(folder / "xml" / "MainMenu.xml", "<MenuResource/>");
    // This file must really exist: joined naively, "../secret" with type xml gives
    // xml/../secret.xml, which lands here. Without it the refusals below would pass merely because
    // nothing was found.
    kestotest::MakeFile(folder / "secret.xml", "outside the type folder");
    kestotest::MakeFile(folder / "xml" / "a.b.xml", "dotted");
    ResourceManager resources(folder);

    EXPECT_EQ(resources.GetText("MainMenu", "xml"), "<MenuResource/>");
    EXPECT_TRUE(resources.HasBinary("MainMenu", "xml"));
    EXPECT_EQ(resources.GetText("a.b", "xml"), "dotted");
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(resources.GetBinary("MainMenu", "xml", bytes));
    // The text is 15 characters long, so the bytes come back with no terminator or newline added.
    EXPECT_EQ(bytes.size(), 15u);

    const struct {
        const char* name;
        const char* type;
    } refused[] = {
        {"Missing", "xml"}, {"../secret", "xml"}, {"..", "xml"}, {"x/../../secret", "xml"},
        {"/etc/passwd", "xml"}, {"MainMenu", "../xml"}, {"MainMenu", "XML"}, {"", "xml"}, {"MainMenu", ""},
        {".hidden", "xml"},
    };
    // Both calls must refuse each pair. A dot inside a name is accepted, as "a.b" shows above, but
    // a leading dot is not, and the type is case-sensitive.
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r.name) + "." + r.type);
        EXPECT_FALSE(resources.HasBinary(r.name, r.type));
        EXPECT_FALSE(resources.GetText(r.name, r.type).has_value());
    }
}

TEST(ResourceManagerTest, TheShippedResourcesAreThere)
{
    ResourceManager resources(KESTO_SOURCE_RESOURCES_DIR);
    for (const char* name : {"CommandRegistry", "MainMenu", "OrrinMainMenu"})
        EXPECT_TRUE(resources.HasBinary(name, "xml")) << name;
}

} // namespace

namespace {

// What python3-yaswfp reads of a movie through one of the tests' scripts.
std::vector<std::string> ReadLines(const std::string& script, const std::filesystem::path& movie)
{
    std::vector<std::string> lines;
    // If the pipe can't open, the result is empty. The script's exit status is not looked at, so a
    // failed script shows up only as lines the caller doesn't find. The single quotes keep spaces
    // in paths intact.
    if (FILE* pipe = ::popen(("/usr/bin/python3 '" + script + "' '" + movie.string() + "'").c_str(), "r")) {
        char buffer[4096];
        std::string read;
        // A line over 4095 characters arrives in several pieces, so everything is joined before it
        // is split into lines.
        while (std::fgets(buffer, sizeof buffer, pipe))
            read += buffer;
        ::pclose(pipe);
        std::istringstream in(read);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    return lines;
}

// The skin chooser's loader movie, which the build publishes from our
// source: the shipped resources folder lacks it and still gives it, and
// python3-yaswfp reads a movie whose main class is the loader's, its code
// naming the five calls the chooser makes.
TEST(ResourceManagerTest, TheSkinLoaderMovieTheBuildMakesIsThere)
{
    ResourceManager resources(KESTO_SOURCE_RESOURCES_DIR);
    // With no swf folder here, the hits below can't come from the source folder itself.
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::path(KESTO_SOURCE_RESOURCES_DIR) / "swf"));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(resources.HasBinary("SkinLoaderAS3", "swf"));
    ASSERT_TRUE(resources.GetBinary("SkinLoaderAS3", "swf", bytes));
    const auto folder = kestotest::ScratchFolder("skin-loader");
    const std::filesystem::path movie = folder / "SkinLoaderAS3.swf";
    // The temporary stream closes at the end of this statement, so the whole movie is on disk
    // before Python opens it.
    std::ofstream(movie, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    const std::vector<std::string> tags = ReadLines(KESTO_YASWFP_CODE_SCRIPT, movie);
    // The match is on a whole line; symbol 0 is the movie's main class.
    EXPECT_NE(std::find(tags.begin(), tags.end(), "symbolclass 0:SkinLoader"), tags.end());
    const std::vector<std::string> strings = ReadLines(KESTO_YASWFP_ABC_STRINGS_SCRIPT, movie);
    for (const char* call : {"loadIt", "hideIt", "setColor", "getColorMe", "getDimensions"})
        EXPECT_NE(std::find(strings.begin(), strings.end(), call), strings.end()) << call;
}

} // namespace
