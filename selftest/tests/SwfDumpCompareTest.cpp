/*
 * Publishes example documents into a scratch folder, dumps the movies and compares the dumps with
 * expected ones, using the built-in dumper, the hosted compiler's dumper, both or neither. The
 * fixture prepares the folder and the global settings before each test; the comparisons then
 * publish, dump and compare, and throw a TestFailure when something differs. Folder listings taken
 * before and after show which files a comparison leaves behind. Two tests at the end need no movie
 * and check the allowed differences in compression and the dumper's command line.
 */
#include "selftest/harness/SwfDumpCompare.h"

#include "selftest/harness/TestMedia.h"
#include "selftest/tests/HarnessTestSupport.h"

#include "ASCompiler/AuthASCJNIDozade.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "XMLParser/LibXML2ParseHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

using namespace KestoUnitTests;
using namespace harnesstest;
namespace fs = std::filesystem;
using ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage;

namespace {

// The names directly in the folder, without descending. A set makes the comparison independent of
// the order in which the file system lists them.
std::set<std::string> Listing(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.insert(item.path().filename().string());
    return names;
}

class SwfDumpCompareTest : public ::testing::Test {
protected:
    // Publishing and parsing rely on process-wide state, so the media folder, the object store and
    // the parser factory are set before a test body runs.
    void SetUp() override
    {
        root = Scratch("dumps");
        fs::create_directories(root / "media");
        // The tests publish, rename and overwrite files beside the document, so they work on a
        // copy and leave the example itself alone.
        fs::copy(fs::path(KESTO_TREE) / "examples" / "Shapes", root / "media" / "Shapes", fs::copy_options::recursive);
        sUnitTestMediaDir = D(root / "media");
        sUnitTestMediaDirInitialized = true;
        ObjectStoreClassInit();
        revozodod::xml::SetParserFactory(std::make_unique<revozodod::xml::LibXML2ParserFactory>());
    }
    // A movie of the example, published once, as the expected movie.
    fs::path Expected()
    {
        const fs::path folder = root / "media" / "Shapes";
        // The movie is written next to the document under the document's name.
        EXPECT_TRUE(compileKSA(F(folder / "Shapes.xks").FullPath()));
        // Moves it out of the way, so that the next publish writes a new Shapes.swf and does not
        // replace the expected movie. If publishing failed, the rename throws for the missing
        // file.
        fs::rename(folder / "Shapes.swf", folder / "Expected.swf");
        return folder / "Expected.swf";
    }
    fs::path root;
    nubraunittesting::TestContext context;
};

} // namespace

TEST_F(SwfDumpCompareTest, WithBothDumpersOffOnlyTheMovieCounts)
{
    // The first flag turns the built-in dumper on, the last one the hosted compiler's.
    SWFDumpDetails off(false, nullptr, nullptr, false);
    const fs::path folder = root / "media" / "Shapes";
    // The movie must exist even when nothing will be dumped.
    EXPECT_EQ(FailureOf([&] { CompareSWFToSWFDump(context, F(folder / "none.swf"), off, {}); }).rfind("inFile.Exists()", 0), 0u);
    Expected();
    // Taken after Expected.swf exists, so that the later difference shows just what the two
    // comparisons wrote.
    const std::set<std::string> before = Listing(folder);
    EXPECT_EQ(FailureOf([&] { CompareSWFToSWFDump(context, F(folder / "Expected.swf"), off, {}); }), "no failure");
    EXPECT_EQ(FailureOf([&] { CompareKSAToSWF(context, "Shapes", "Shapes.xks", "Expected.swf", off); }), "no failure");
    std::set<std::string> after = before;
    after.insert("Shapes.swf");
    EXPECT_EQ(Listing(folder), after);
}

// The dumps and their normalised copies are gone after a pass, in contrast to the failing
// comparisons further down.
TEST_F(SwfDumpCompareTest, APassingComparisonLeavesOnlyTheMovie)
{
    Expected();
    const fs::path folder = root / "media" / "Shapes";
    const std::set<std::string> before = Listing(folder);
    SWFDumpDetails details(true, nullptr, nullptr, false);
    EXPECT_EQ(FailureOf([&] { CompareKSAToSWF(context, "Shapes", "Shapes.xks", "Expected.swf", details); }), "no failure");
    std::set<std::string> after = before;
    after.insert("Shapes.swf");
    EXPECT_EQ(Listing(folder), after);
    // The call stored this name in details. It comes from the expected movie: Expected.swf gives
    // Expected.swfdump.good.cpp.xml.
    EXPECT_EQ(revozodod::utility::UTF16to8(details.m_cppExpectedDumpName), "Expected.swfdump.good.cpp.xml");
}

TEST_F(SwfDumpCompareTest, AMissingExpectedDumpFailsAfterTheFreshOneIsWritten)
{
    const fs::path folder = root / "media" / "Shapes";
    SWFDumpDetails details(true, nullptr, nullptr, false);
    // There is no expected movie here to take the name from, so the test sets it.
    details.m_cppExpectedDumpName = u"Shapes.swfdump.good.cpp.xml";
    const std::string failure = FailureOf([&] { CompareKSAToSWFDump(context, "Shapes", "Shapes.xks", details); });
    EXPECT_EQ(failure.rfind("inFile.Exists() : File missing: " + (folder / "Shapes.swfdump.good.cpp.xml").string(), 0), 0u)
        << failure;
    // A failed comparison keeps the fresh dump and its normalised copy. The step that turns the
    // fresh dump into the expected one needs the first of them.
    EXPECT_TRUE(fs::exists(folder / "Shapes.swfdump.test.cpp.xml"));
    EXPECT_TRUE(fs::exists(folder / "Shapes.swfdump.test.cpp.fixed.xml"));
    // An expected dump that is no XML fails its parse, naming it.
    Write(folder / "Shapes.swfdump.good.cpp.xml", "<swf><unclosed></swf>");
    const std::string parse = FailureOf([&] { CompareKSAToSWFDump(context, "Shapes", "Shapes.xks", details); });
    EXPECT_NE(parse.find(" : Shapes.swfdump.good.cpp.xml; file: "), std::string::npos) << parse;
    // A different dump fails with the lines that differ.
    fs::copy(folder / "Shapes.swfdump.test.cpp.xml", folder / "Shapes.swfdump.good.cpp.xml",
             fs::copy_options::overwrite_existing);
    // The dump just made serves as the expected one, so this pass shows that the later failure
    // comes from the added element alone.
    EXPECT_EQ(FailureOf([&] { CompareKSAToSWFDump(context, "Shapes", "Shapes.xks", details); }), "no failure");
    std::string good = Read(folder / "Shapes.swfdump.good.cpp.xml");
    // Inside the root element, before its end.
    good.insert(good.rfind("</"), "<extra/>\n");
    Write(folder / "Shapes.swfdump.good.cpp.xml", good);
    const std::string differ = FailureOf([&] { CompareKSAToSWFDump(context, "Shapes", "Shapes.xks", details); });
    // The line is marked "<" because the extra element is on the expected side. It was written as
    // <extra/> and is reported as <extra />, so the comparison sees the normalised text, not the
    // file as it stands.
    EXPECT_NE(differ.find("\n< <extra />\n"), std::string::npos) << differ;
}

TEST_F(SwfDumpCompareTest, TheHostedCompilersDumpsCompareTheProgram)
{
    // Set before the hosted compiler is installed and used.
    setenv("KESTO_APP_DIR", KESTO_APP_FOLDER, 1);
    // Publishing compiles the class through the hosted compiler.
    AuthASCJNIDozade::Install();
    const fs::path folder = root / "media" / "HelloAS3";
    fs::copy(fs::path(KESTO_TREE) / "examples" / "HelloAS3", folder, fs::copy_options::recursive);
    // Kept to put the class file back after the change.
    const std::string source = Read(folder / "Main.as");
    ASSERT_TRUE(compileKSA(F(folder / "HelloAS3.xks").FullPath()));
    fs::rename(folder / "HelloAS3.swf", folder / "Expected.swf");
    // The expected movie of a program with one method more; each change of
    // the class file is dated later, so that the next publish compiles it.
    const auto changed = [&](const std::string& text, int seconds) {
        // Read before the file is written, since writing gives it a new date. The second call
        // builds on the date the first one set: 10 seconds after the original, then 20 more, which
        // makes 30.
        const auto then = fs::last_write_time(folder / "Main.as") + std::chrono::seconds(seconds);
        Write(folder / "Main.as", text);
        // Has to follow the write, which would otherwise replace this date with the current time.
        fs::last_write_time(folder / "Main.as", then);
    };
    std::string more = source;
    // The inner rfind finds the last closing brace, and the outer one the brace before it.
    // Inserting there puts the method inside the class, not after it.
    more.insert(more.rfind('}', more.rfind('}') - 1), "    public function spare():void {}\n");
    changed(more, 10);
    ASSERT_TRUE(compileKSA(F(folder / "HelloAS3.xks").FullPath()));
    fs::rename(folder / "HelloAS3.swf", folder / "Spare.swf");
    // Brings back the first program under a later date, so that the next publish does not reuse
    // the class with the extra method.
    changed(source, 20);
    const std::set<std::string> before = Listing(folder);

    SWFDumpDetails both(true, nullptr, nullptr, true);
    // The source equals the one behind Expected.swf, so both dumpers must agree with the expected
    // movie.
    EXPECT_EQ(FailureOf([&] { CompareKSAToSWF(context, "HelloAS3", "HelloAS3.xks", "Expected.swf", both); }),
              "no failure");
    std::set<std::string> after = before;
    after.insert("HelloAS3.swf");
    EXPECT_EQ(Listing(folder), after);

    // With the built-in dumper off, the failure must come from the hosted compiler's dump.
    SWFDumpDetails hosted(false, nullptr, nullptr, true);
    const std::string failure =
        FailureOf([&] { CompareKSAToSWF(context, "HelloAS3", "HelloAS3.xks", "Spare.swf", hosted); });
    EXPECT_NE(failure.find("Spare.swfdump.good.java.fixed.xml"), std::string::npos) << failure;
    // The method is in Spare.swf and not in the fresh movie, hence the "<" of the expected side.
    EXPECT_NE(failure.find("\n<   public function spare():void\n"), std::string::npos) << failure;
    // The normalised copies are well-formed XML.
    for (const char* name : {"HelloAS3.swfdump.test.java.fixed.xml", "Spare.swfdump.good.java.fixed.xml"}) {
        revozodod::xml::LibXML2ParserFactory factory;
        // The files are still there because the comparison above failed.
        EXPECT_EQ(factory.GetParser(std::make_unique<revozodod::xml::AbstractParseHandler>())
                      ->ParseBuffer(Read(folder / name)),
                  revozodod::xml::kParseOK)
            << name;
    }
    // The factory is global, so it is taken back for the tests that follow in the same process.
    SetAuthASCDozadeFactory(nullptr);
}

// Both sets of allowed differences accept a compressed expected movie against an uncompressed
// fresh one, but they treat the algorithm attribute differently.
TEST(SwfDumpCompressionTest, CompressionIsAllowedOnTheFirstLineOnly)
{
    SWFDumpDetails details(true, nullptr, nullptr, true);
    EXPECT_TRUE(details.m_useJavaDump) << "the hosted compiler's dumps are on";
    const std::string compressed = "<swf version=\"10\" compressed=\"true\" algorithm=\"Deflate\" size=\"5\">";
    // The built-in dumper leaves out the algorithm when the movie is not compressed.
    const std::string plain = "<swf version=\"10\" compressed=\"false\" size=\"5\">";
    // The hosted compiler's dump keeps the algorithm even when compressed is false. For the
    // built-in dumper this is no allowed form, as the third row shows.
    const std::string lzmaPlain = "<swf version=\"10\" compressed=\"false\" algorithm=\"Deflate\" size=\"5\">";
    struct Row {
        const char* what;
        const OKStringDiffVector* diffs;
        std::string expected, fresh;
        bool equal;
    };
    const Row rows[] = {
        {"built-in, line 1", &details.m_cppOKDiffs, compressed + "\n<a/>\n", plain + "\n<a/>\n", true},
        {"built-in, line 2", &details.m_cppOKDiffs, "<x/>\n" + compressed + "\n", "<x/>\n" + plain + "\n", false},
        {"built-in, not compressed", &details.m_cppOKDiffs, lzmaPlain + "\n", plain + "\n", false},
        {"hosted, keeps the algorithm", &details.m_javaOKDiffs, compressed + "\n", lzmaPlain + "\n", true},
        {"hosted, line 1 without the algorithm", &details.m_javaOKDiffs, compressed + "\n", plain + "\n", false},
    };
    for (const Row& row : rows) {
        std::string msg;
        EXPECT_EQ(DiffStringContents(row.expected, row.fresh, msg, *row.diffs), row.equal) << row.what << msg;
    }
}

TEST(SwfDumpCompressionTest, TheBuiltInDumpersCommandLine)
{
    using V = std::vector<std::string>;
    // The program name comes first, as in argv. A null option is left out and not passed on as an
    // empty argument, which would shift the file names.
    EXPECT_EQ(SwfDumpArguments(nullptr, "-a", "m.swf", "d.xml"), (V{"swfdump", "-a", "m.swf", "d.xml"}));
    EXPECT_EQ(SwfDumpArguments("-a", nullptr, "m.swf", "d.xml"), (V{"swfdump", "-a", "m.swf", "d.xml"}));
    EXPECT_EQ(SwfDumpArguments(nullptr, nullptr, "m.swf", "d.xml"), (V{"swfdump", "m.swf", "d.xml"}));
    EXPECT_EQ(SwfDumpArguments("-a", "-b", "m.swf", "d.xml"), (V{"swfdump", "-a", "-b", "m.swf", "d.xml"}));
}
