// The test description of the script interface suite's scripted runs: what
// is read, what fails before any script runs, and which files are deleted.
#include <gtest/gtest.h>

#include "UnitTests/JSAPITestRuns.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "XMLParser/LibXML2ParseHandler.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using KestoUnitTests::Dir;
using KestoUnitTests::File;
using KestoUnitTests::JSAPITestDescription;

// Gives each test a new media folder with one script and one expected file, and a script beside
// that folder. Read writes a description into the media folder and has it read, which turns a
// refusal into a text that the tests can compare.
class JSAPITestRunsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kestopro::InitParserFactory();
        const char* root = std::getenv("KESTO_TEST_ROOT");
        m_root = fs::path(root ? root : fs::temp_directory_path().string()) / "jsapi-description";
        // Clears what an interrupted run may have left, since a stale output or folder would
        // change what the tests see.
        fs::remove_all(m_root);
        m_media = m_root / "media";
        fs::create_directories(m_media / "expected");
        Write(m_media / "a.jsks", "true;\n");
        Write(m_media / "expected" / "a.txt", "text\n");
        // This script really exists, so a description that names it is refused for where the file
        // lies and not because it is missing.
        Write(m_root / "outside.jsks", "true;\n");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the next step reads it. Folders are not created here: the parent has to exist. Binary
    // mode keeps the line ends as they are given.
    static void Write(const fs::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Reads the description; the failure text, or "" when it passed.
    std::string Read(const std::string& xml, JSAPITestDescription* out = nullptr)
    {
        // Each call replaces the description of the call before it, so a test can read several in
        // turn over the same media folder.
        Write(m_media / "testrun.xml", "<?xml version=\"1.0\"?>\n" + xml);
        nubraunittesting::TestContext context;
        try {
            JSAPITestDescription description = KestoUnitTests::ReadJSAPITestDescription(
                context, Dir(revozodod::utility::UTF8to16(m_media.string())), false);
            // Reached only when the description was accepted. After a refusal the caller's object
            // keeps its earlier contents.
            if (out)
                *out = std::move(description);
        } catch (const nubraunittesting::TestFailure& failure) {
            return revozodod::utility::UTF16to8(failure.Message());
        }
        return {};
    }

    fs::path m_root;
    fs::path m_media;
};

TEST_F(JSAPITestRunsTest, EachErrorOfTheDescriptionFailsBeforeAnyScriptRuns)
{
    // The failure is compared as a prefix, so a row may stop at the condition or go on into the
    // explanation to tell two uses of one condition apart, as with testFile and goodFile.
    struct Case {
        const char* xml;
        const char* failure;   // the start of the failure text; "" passes
    };
    // The rows also fix the order of the checks: checkXKSEqual without attributes is refused for
    // its goodFile, and for its testFile only once a goodFile is given. In
    // "sub/../../outside.jsks" the first ".." undoes "sub" and the second leaves the media folder,
    // so a leading folder name does not hide the way out.
    const Case kCases[] = {
        {"<jsapiTest/>", ""},
        {"<jsapiTest><script file=\"a.jsks\"><script file=\"a.jsks\"/></script></jsapiTest>",
         "!m_currentScriptRunner : nested script tags"},
        {"<jsapiTest><checkFilesEqual goodFile=\"expected/a.txt\" testFile=\"a.out\"/></jsapiTest>",
         "m_currentScriptRunner : checkFilesEqual tag must appear within a script tag"},
        {"<jsapiTest><script file=\"a.jsks\"><checkXKSEqual goodFile=\"expected/a.txt\"/></script></jsapiTest>",
         "!testFileName.empty() : testFile attribute required in checkXKSEqual tag"},
        {"<jsapiTest><script file=\"a.jsks\"><checkXKSEqual/></script></jsapiTest>",
         "!goodFileName.empty() : goodFile attribute required in checkXKSEqual tag"},
        {"<jsapiTest><script/></jsapiTest>", "!scriptFileName.empty()"},
        {"<jsapiTest><script file=\"missing.jsks\"/></jsapiTest>", "scriptFile.Exists()"},
        {"<jsapiTest><script file=\"a.jsks\"><checkFilesEqual goodFile=\"expected/none\" testFile=\"a.out\"/>"
         "</script></jsapiTest>",
         "goodFile.Exists()"},
        {"<jsapiTest><script file=\"a.jsks\"><checkTraceLogsEqual goodFile=\"expected/a.txt\" testFile=\"a.out\"/>"
         "</script></jsapiTest>",
         "FALSE"},
        {"<jsapiTest><other/></jsapiTest>", "FALSE"},
        {"<jsapiTest", "parser->ParseDocument"},
        // Every file named stays inside the media folder.
        {"<jsapiTest><script file=\"../outside.jsks\"/></jsapiTest>", "IsInsideFolderName(fileName) : file"},
        {"<jsapiTest><script file=\"sub/../../outside.jsks\"/></jsapiTest>", "IsInsideFolderName(fileName)"},
        {"<jsapiTest><script file=\"/etc/hostname\"/></jsapiTest>", "IsInsideFolderName(fileName)"},
        {"<jsapiTest><script file=\"a.jsks\"><checkFilesEqual goodFile=\"expected/a.txt\" testFile=\"../a.out\"/>"
         "</script></jsapiTest>",
         "IsInsideFolderName(fileName) : testFile"},
        {"<jsapiTest><script file=\"a.jsks\"><checkFilesEqual goodFile=\"/etc/hostname\" testFile=\"a.out\"/>"
         "</script></jsapiTest>",
         "IsInsideFolderName(fileName) : goodFile"},
    };
    for (const Case& c : kCases) {
        const std::string failure = Read(c.xml);
        // The passing row needs its own comparison, because each text starts with the empty string
        // and the prefix test would accept any failure.
        if (*c.failure)
            EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << c.xml << "\n gave: " << failure;
        else
            EXPECT_EQ(failure, "") << c.xml;
    }
}

TEST_F(JSAPITestRunsTest, OnlyTrueIsTrue)
{
    struct Case {
        const char* value;
        bool verbose;
    };
    // One value goes into the verbose attribute of the root and into both flags of the script, so
    // the three are shown to be read by the same exact, case-sensitive rule.
    for (const Case& c : {Case{"true", true}, Case{"TRUE", false}, Case{"True", false}, Case{"1", false}}) {
        JSAPITestDescription description;
        ASSERT_EQ(Read(std::string("<jsapiTest verbose=\"") + c.value + "\"><script file=\"a.jsks\" checkReturnValue=\"" +
                           c.value + "\" createNewDoc=\"" + c.value + "\"/></jsapiTest>",
                       &description),
                  "");
        EXPECT_EQ(description.m_verbose, c.verbose) << c.value;
        // Stops the test here if the runner is missing, as the next lines index the list.
        ASSERT_EQ(description.m_scriptRunners.size(), 1u);
        EXPECT_EQ(description.m_scriptRunners[0]->m_checkReturnValue, c.verbose) << c.value;
        EXPECT_EQ(description.m_scriptRunners[0]->m_createNewDoc, c.verbose) << c.value;
    }
}

// A test file left from an earlier run is deleted when the description is
// read, so that it cannot pass; nothing outside the media folder is touched.
TEST_F(JSAPITestRunsTest, ALeftOverTestFileIsDeletedWhenTheDescriptionIsRead)
{
    // Has to exist before the description is read, since the deletion under test happens during
    // the reading.
    Write(m_media / "left.out", "old\n");
    JSAPITestDescription description;
    // The second output, b.out, does not exist, and the description is still accepted: a missing
    // test file is no error at this point.
    ASSERT_EQ(Read("<jsapiTest><script file=\"a.jsks\">"
                   "<checkFilesEqual goodFile=\"expected/a.txt\" testFile=\"left.out\" type=\"Text\"/>"
                   "<checkFilesEqual goodFile=\"expected/a.txt\" testFile=\"b.out\" type=\"text\"/>"
                   "</script></jsapiTest>",
                   &description),
              "");
    // No comparison has run yet, so the file can only have gone while the description was read.
    EXPECT_FALSE(fs::exists(m_media / "left.out"));
    EXPECT_TRUE(fs::exists(m_media / "expected" / "a.txt"));
    EXPECT_TRUE(fs::exists(m_root / "outside.jsks"));
    // The expected file named as the output, however spelt, is refused and
    // kept (deleting the stale output would delete it).
    for (const char* spelling : {"expected/a.txt", "expected/./a.txt", "expected//a.txt"}) {
        // All three spellings lead to one file, but only the first equals the goodFile as a
        // string. Comparing the names alone would let "expected/./a.txt" through.
        const std::string failure = Read(std::string("<jsapiTest><script file=\"a.jsks\">"
                                                     "<checkXKSEqual goodFile=\"expected/a.txt\" testFile=\"") +
                                         spelling + "\"/></script></jsapiTest>");
        EXPECT_EQ(failure.rfind("!SameFile(goodFile, testFile) : testFile", 0), 0u) << spelling << ": " << failure;
        EXPECT_TRUE(fs::exists(m_media / "expected" / "a.txt")) << spelling;
    }
    // This is still the description read first: the calls in the loop passed no object to fill.
    ASSERT_EQ(description.m_scriptRunners.size(), 1u);
    EXPECT_EQ(description.m_scriptRunners[0]->m_diffs.size(), 2u);
    // A refused description deletes nothing.
    Write(m_root / "victim.out", "keep\n");
    // The victim lies one level above the media folder, and only the refusal matters here, not its
    // text; the check after it shows that the file is still there.
    EXPECT_NE(Read("<jsapiTest><script file=\"a.jsks\">"
                   "<checkFilesEqual goodFile=\"expected/a.txt\" testFile=\"../victim.out\"/></script></jsapiTest>"),
              "");
    EXPECT_TRUE(fs::exists(m_root / "victim.out"));
}

// Only "text" compares as text; any other type, "Text" included, compares
// the bytes. A mismatch names the comparison that ran.
TEST_F(JSAPITestRunsTest, OnlyTheTypeTextComparesAsText)
{
    // The kind is the wording a mismatch uses, which is how the test sees from outside which
    // comparison was chosen.
    struct Case {
        const char* type;
        const char* kind;
    };
    for (const Case& c : {Case{"text", "text file"}, Case{"Text", "binary file"}, Case{"", "binary file"},
                          Case{"binary", "binary file"}}) {
        JSAPITestDescription description;
        ASSERT_EQ(Read(std::string("<jsapiTest><script file=\"a.jsks\"><checkFilesEqual goodFile=\"expected/a.txt\" "
                                   "testFile=\"b.out\" type=\"") +
                           c.type + "\"/></script></jsapiTest>",
                       &description),
                  "");
        ASSERT_EQ(description.m_scriptRunners.size(), 1u);
        ASSERT_EQ(description.m_scriptRunners[0]->m_diffs.size(), 1u);
        // Written after the reading, which would have deleted it as a stale output. Its contents
        // differ from "text\n" in the expected file, so either kind of comparison has to fail and
        // name itself.
        Write(m_media / "b.out", "other\n");
        std::string failure;
        try {
            // If the comparison passed, the failure would stay empty and the search below would
            // not find its text.
            description.m_scriptRunners[0]->m_diffs[0]->DoDiff(ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage());
        } catch (const nubraunittesting::TestFailure& thrown) {
            failure = revozodod::utility::UTF16to8(thrown.Message());
        }
        // For the type "Text" the message has to contain " : binary file diff of ". The leading
        // separator ties the words to the start of the explanation.
        EXPECT_NE(failure.find(std::string(" : ") + c.kind + " diff of "), std::string::npos)
            << "type \"" << c.type << "\": " << failure;
    }
}

// An unpacked copy compared with its expected document: the folder the
// script made for it goes after a passing comparison; a folder that was
// there before the description was read stays.
TEST_F(JSAPITestRunsTest, APassingUnpackedComparisonRemovesOnlyTheFolderTheScriptMade)
{
    // The fixture is found from the path of this source file, so the source tree must be there
    // when the test runs. From the tests folder the three steps up lead to the folder that holds
    // authortool, and from there down into shell.
    const fs::path fixture = fs::path(__FILE__).parent_path() / ".." / ".." / ".." / "shell" / "tests" / "fixtures" / "RichText";
    ASSERT_TRUE(fs::exists(fixture / "DOMDocument.xml")) << fixture;
    fs::copy(fixture, m_media / "good", fs::copy_options::recursive);
    // The folder "kept" is there before the reading and "made" is not. That is the only difference
    // between the two comparisons, so the different outcome below has to come from it.
    fs::create_directories(m_media / "kept");
    JSAPITestDescription description;
    ASSERT_EQ(Read("<jsapiTest><script file=\"a.jsks\">"
                   "<checkXKSEqual goodFile=\"good/RichText.xks\" testFile=\"made/RichText.xks\" "
                   "goodFileExploded=\"true\" testFileExploded=\"true\"/>"
                   "<checkXKSEqual goodFile=\"good/RichText.xks\" testFile=\"kept/RichText.xks\" "
                   "goodFileExploded=\"true\" testFileExploded=\"true\"/>"
                   "</script></jsapiTest>",
                   &description),
              "");
    ASSERT_EQ(description.m_scriptRunners.size(), 1u);
    ASSERT_EQ(description.m_scriptRunners[0]->m_diffs.size(), 2u);
    // What the script would have written: the same document, unpacked.
    fs::copy(fixture, m_media / "made", fs::copy_options::recursive);
    // The folder already exists, so the fixture's contents are copied into it and both comparisons
    // see equal documents.
    fs::copy(fixture, m_media / "kept", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Both have to pass: a TestFailure is not caught here and would end the test before the
    // folders are looked at.
    for (auto& diff : description.m_scriptRunners[0]->m_diffs)
        diff->DoDiff(ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage());
    EXPECT_FALSE(fs::exists(m_media / "made"));
    EXPECT_TRUE(fs::exists(m_media / "kept"));
    EXPECT_FALSE(fs::exists(m_media / "kept" / "RichText.xks")) << "the copy itself goes";
    // The expected document has to survive, as the clean-up after a pass concerns only the copy.
    EXPECT_TRUE(fs::exists(m_media / "good" / "RichText.xks"));
}

} // namespace
