// Compiled clips whose package holds buttons, morph shapes, video or a
// scaling grid, through the program itself: a script run at launch makes
// one package of each kind, places only the compiled clip and exports the
// movie; the movie, and the one `--publish` writes from the saved
// document, are read back with python3-yaswfp and the project's dumper:
// every character a tag names is defined once, before, and of a kind it
// may name. The issue's fixture (a clip holding a button) does the same
// through its own script. A package the movie cannot take (a tag no
// reader knows) fails the export, the script's and `--publish`'s, and
// says which clip and why; no movie is written.
#include <gtest/gtest.h>

#include "shell/tests/CompiledClipPackages.h"
#include "shell/tests/MovieReferences.h"
#include "shell/tests/ProgramRun.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "selftest/swfdumplib/SwfDump.h"

namespace compiledclippackages {
namespace {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM
using movierefs::Lines;
using movierefs::ReadReferences;
using movierefs::References;
using programrun::ReadWhole;
using programrun::Scratch;

// The project's dumper on the movie: it reads to the end without an error;
// each character it names a definition of is named once, and each it names
// as placed, shown by a button, given sounds or a grid, filled with, bound
// to a class or started is defined before, except the video streams the
// dumper names no id of (it lists their tags as unknown): those must be
// as many as python3-yaswfp finds.
void ExpectTheDumpResolves(const fs::path& movie, const References& read)
{
    const fs::path xml = movie.string() + ".xml";
    const std::string in = movie.string(), out = xml.string();
    const char* argv[] = {"swfdump", in.c_str(), out.c_str()};
    ASSERT_EQ(swfdumplib::SwfDump(3, argv), 0);
    const std::string dump = ReadWhole(xml);
    EXPECT_EQ(dump.find("ERROR"), std::string::npos) << dump;
    EXPECT_NE(dump.find("</swfFile>"), std::string::npos);

    const std::regex definition(R"re(<tag(Define(?!ButtonSound|ButtonCxform|ScalingGrid)\w*) id="(\d+)")re");
    const std::regex placed(R"re(<tagPlaceObject[23]? id="(\d+)" depth="\d+"(?: flags="0x([0-9a-f]+)")?)re");
    const std::regex named(R"re((?:<buttonRecord|<tagDefineButtonSound|<tagDefineButtonCxform|<tagDefineScalingGrid|<tagStartSound) id="(\d+)"|symbolID="(\d+)"|tagid (\d+)|fillBitmap id="0x([0-9a-f]+)")re");
    std::set<int> defined;
    int unresolved = 0;
    auto use = [&](int id) {
        if (id != 0 && id != 0xFFFF && !defined.count(id))
            ++unresolved;
    };
    for (const std::string& line : Lines(dump)) {
        std::smatch m;
        if (std::regex_search(line, m, definition)) {
            EXPECT_TRUE(defined.insert(std::stoi(m[2])).second) << line;
        } else if (std::regex_search(line, m, placed)) {
            if (!m[2].matched || (std::stoul(m[2], nullptr, 16) & 0x02))
                use(std::stoi(m[1]));
        } else if (std::regex_search(line, m, named)) {
            for (int group = 1; group <= 3; ++group)
                if (m[group].matched)
                    use(std::stoi(m[group]));
            if (m[4].matched)
                use(static_cast<int>(std::stoul(m[4], nullptr, 16)));
        }
    }
    const int videos = static_cast<int>(
        std::count_if(read.kinds.begin(), read.kinds.end(), [](const auto& k) { return k.second == "video"; }));
    const std::regex unknownVideo(R"(<tagUnknown code="60")");
    EXPECT_EQ(std::distance(std::sregex_iterator(dump.begin(), dump.end(), unknownVideo), std::sregex_iterator()),
              videos);
    if (videos == 0)
        EXPECT_EQ(unresolved, 0) << dump;
    EXPECT_EQ(defined.size() + static_cast<size_t>(videos), read.kinds.size()) << "both readers find every definition";
}

// What each kind of package brings: the tags that name its own references.
void ExpectTheCase(const Case& c, const References& read)
{
    const std::string name = c.name;
    if (name == "button") {
        EXPECT_TRUE(read.Defines("button") && read.Defines("sound"));
        EXPECT_TRUE(read.Uses(34, "sprite") && read.Uses(34, "shape")) << "the button's records";
        EXPECT_TRUE(read.Uses(17, "button") && read.Uses(17, "sound")) << "the button's sound";
        EXPECT_EQ(read.transformedRecords, 2) << "the tinted clip in both records";
    } else if (name == "morph") {
        EXPECT_TRUE(read.Uses(46, "bitmap") || read.Uses(84, "bitmap")) << "the tween's bitmap fill";
        EXPECT_TRUE(read.Uses(26, "morph")) << "the tween placed";
    } else if (name == "video") {
        EXPECT_TRUE(read.Defines("video"));
        EXPECT_EQ(read.CountUses(61), 12) << "a frame of the stream for each of the clip's frames";
        EXPECT_TRUE(read.Uses(26, "video"));
    } else if (name == "grid") {
        EXPECT_TRUE(read.Uses(78, "sprite")) << "the grid of the clip inside";
    }
    // Holder's sprite, placed on the main timeline and bound to its class.
    EXPECT_TRUE(read.Uses(76, "sprite"));
}

TEST(CompiledClipPackagesRoad, EachKindOfPackageGoesIntoTheMovieWithEveryReferenceRenumbered)
{
    const fs::path folder = Scratch("compiledclippackages");
    auto [code, errors] = MakePackageDocuments(folder);
    ASSERT_EQ(code, 0) << errors;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(errors.find(std::string("@@") + c.name + " exported true saved true\n"), std::string::npos) << errors;
        const fs::path exported = folder / (std::string(c.name) + ".swf");
        const fs::path published = folder / (std::string(c.name) + "-published.swf");
        auto [publishedCode, publishErrors] = programrun::Run(
            folder, KESTO_PROGRAM, "--publish '" + (folder / (std::string(c.name) + ".ksa")).string() + "' '" +
                                       published.string() + "'");
        EXPECT_EQ(publishedCode, 0) << publishErrors;
        for (const fs::path& movie : {exported, published}) {
            SCOPED_TRACE(movie.filename().string());
            ASSERT_TRUE(fs::exists(movie));
            const References read = ReadReferences(movie);
            ExpectTheCase(c, read);
            EXPECT_TRUE(read.Defines("shape")) << "the stage's own square beside the package";
            ExpectTheDumpResolves(movie, read);
        }
    }
    fs::remove_all(folder);
}

// The issue's fixture: a clip holding a button, converted, only the
// compiled clip placed, the movie exported by the script beside it.
TEST(CompiledClipPackagesRoad, TheFixturesCompiledClipBringsItsButtonIntoTheMovie)
{
    const fs::path folder = Scratch("compiledclipbutton");
    const fs::path fixture = fs::path(KESTO_EXAMPLES_DIR).parent_path() / "shell" / "tests" / "fixtures" /
                             "compiled-clip-button" / "compiled-clip-button.jsks";
    fs::copy_file(fixture, folder / "compiled-clip-button.jsks");
    auto [code, errors] = programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS compiled-clip-button.jsks --quit-after-load");
    ASSERT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("@@exported true"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("cannot"), std::string::npos) << errors;
    const References read = ReadReferences(folder / "cc-out.swf");
    EXPECT_TRUE(read.Defines("button")) << "DefineButton2";
    EXPECT_TRUE(read.Uses(34, "shape")) << "the button shows the rectangle";
    EXPECT_TRUE(read.Uses(26, "button")) << "the compiled clip's sprite places the button";
    EXPECT_TRUE(read.Uses(76, "sprite")) << "the sprite is bound to its class";
    ExpectTheDumpResolves(folder / "cc-out.swf", read);
    fs::remove_all(folder);
}

// A package whose library holds a tag of code 95, which no reader knows:
// the script's export returns false and writes nothing, `--publish` exits
// 1; both say which clip cannot go into the movie and why.
TEST(CompiledClipPackagesRoad, APackageTheMovieCannotTakeFailsTheExportSayingWhichClipAndWhy)
{
    const fs::path folder = Scratch("compiledclipdamaged");
    auto [code, errors] = MakeDamagedPackageDocument(folder);
    ASSERT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("@@imported true\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("@@exported false\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("@@saved true\n"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(folder / "damaged.swf"));
    const std::string why = "The compiled clip 'Holder' (class ui.Holder) cannot go into the movie: a library tag "
                            "of code 95 cannot be renumbered";

    std::tie(code, errors) = programrun::Run(
        folder, KESTO_PROGRAM,
        "--publish '" + (folder / "damaged.ksa").string() + "' '" + (folder / "published.swf").string() + "'");
    EXPECT_EQ(code, 1) << errors;
    EXPECT_NE(errors.find("Holder (Compiled Clip): " + why), std::string::npos) << errors;
    EXPECT_EQ(errors.find(why), errors.rfind(why)) << "said once: " << errors;
    EXPECT_FALSE(fs::exists(folder / "published.swf"));
    fs::remove_all(folder);
}
// The script's exportSWC of a symbol with a class: a document that
// publishes as ActionScript 3.0 gets the package, one set to 2.0 gets an
// error that says why and no file (nor a movie left in the user's
// configuration folder for one).
TEST(CompiledClipPackagesRoad, APackageIsMadeOnlyFromADocumentThatPublishesAsScript3)
{
    const fs::path folder = Scratch("packagescript");
    std::ofstream(folder / "export.jsks") << R"(
ks.showIdleMessage(false);
var base = ks.scriptURI.replace(/[^/]*$/, "");
[2, 3].forEach(function (version) {
    var d = ks.createDocument();
    d.asVersion = version;
    d.addNewRectangle({left: 0, top: 0, right: 20, bottom: 20}, 0);
    d.selectAll();
    d.convertToSymbol("movie clip", "Box", "top left");
    var box = d.library.items.filter(function (i) { return i.name == "Box"; })[0];
    box.linkageExportForAS = true;
    box.linkageClassName = "Box";
    var answer = "written";
    try { box.exportSWC(base + "box" + version + ".swc"); } catch (e) { answer = "refused: " + e.message; }
    ks.trace("@@" + d.asVersion + " " + answer);
    ks.closeDocument(d, false);
});
)";
    auto [code, errors] = programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS export.jsks --quit-after-load");
    ASSERT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("@@2 refused: SWC files can only be made from documents that publish as ActionScript 3.0. "
                          "Set the document to ActionScript 3.0 in Publish Settings to export this symbol as an SWC "
                          "file.\n"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(fs::exists(folder / "box2.swc"));
    EXPECT_NE(errors.find("@@3 written\n"), std::string::npos) << errors;
    ASSERT_TRUE(fs::exists(folder / "box3.swc")) << errors;
    EXPECT_EQ(std::system(("unzip -tq '" + (folder / "box3.swc").string() + "' >/dev/null").c_str()), 0);
    // What the exports made for the packages is gone again.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder / "home"))
        EXPECT_NE(entry.path().filename().string(), "Box.swf") << entry.path();
    fs::remove_all(folder);
}
#endif

}  // namespace
}  // namespace compiledclippackages
