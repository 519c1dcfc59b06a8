#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"
#include "selftest/harness/TestMedia.h"

#include "JavaScript/Interp/JSInterp.h"
#include "Preferences/KSPreferences.h"
#include "Utility/MasterHandlers.h"
#include "testing/FreshProcess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace KestoUnitTests;
using nubraunittesting::TestContext;

namespace {

std::vector<std::string> g_seen;
int g_alertAnswer = -1;
bool g_flagInCase = false;
int g_prefInCase = -1;

struct Probe : KestoUnitTestBase {
    void Record(const TestContext&) { g_seen.push_back("record"); }
    void TwoFailures(const TestContext&)
    {
        try {
            KS_UNITTEST_ASSERT(1 + 1 == 3);
        } catch (const nubraunittesting::TestFailure&) {
        }
        KS_UNITTEST_ASSERT_MSG(g_seen.size() == 99, "seen " << g_seen.size());
    }
    void Alert(const TestContext&)
    {
        g_alertAnswer = SketchUtilities::DisplayMessageBox(u"Save changes?", alertstyle::kYesNoCancel, false);
    }
    void Settings(const TestContext&)
    {
        g_flagInCase = JSInterp::IsRunawayPromptSuppressed();
        g_prefInCase = kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"UseFontMappingDlg", 1);
        KS_UNITTEST_ASSERT(false);
    }
    void Throws(const TestContext&) { throw std::runtime_error("stray"); }
    void Direct(const TestContext&) { throw nubraunittesting::TestFailure(u"uncounted"); }
};

struct ProbeSuite {
    static constexpr const char* kSuiteName = "document";
    static inline bool sRegistered = false;
    static nubraunittesting::Test* CreateTest()
    {
        auto* suite = new nubraunittesting::TestSuite(kSuiteName);
        suite->AddTest(new nubraunittesting::TestCase<Probe>("record", &Probe::Record));
        suite->AddTest(new nubraunittesting::TestCase<Probe>("two", &Probe::TwoFailures));
        suite->AddTest(new nubraunittesting::TestCase<Probe>("alert", &Probe::Alert));
        suite->AddTest(new nubraunittesting::TestCase<Probe>("settings", &Probe::Settings));
        suite->AddTest(new nubraunittesting::TestCase<Probe>("throws", &Probe::Throws));
        suite->AddTest(new nubraunittesting::TestCase<Probe>("direct", &Probe::Direct));
        return suite;
    }
};

// The test mode starts once per process, as in the application, the probe
// registered before the application's suites (its "document" comes first).
class StartedOnce : public ::testing::Environment {
public:
    void SetUp() override
    {
        nubraunittesting::Initialize();
        nubraunittesting::TestRegistrar<ProbeSuite> probe;
        KestoUnitTests::Initialize();
    }
    void TearDown() override { KestoUnitTests::Terminate(); }
};

[[maybe_unused]] ::testing::Environment* const gStartedOnce = ::testing::AddGlobalTestEnvironment(new StartedOnce);

class KestoUnitTestsTest : public ::testing::Test {
protected:
    void SetUp() override { g_seen.clear(); }

    bool Run(const std::vector<UTF16String>& arguments)
    {
        m_out.str("");
        m_err.str("");
        return Execute(arguments, m_out, m_err);
    }
    std::ostringstream m_out, m_err;
};

} // namespace

TEST_F(KestoUnitTestsTest, CommandLineChoosesMediaAndName)
{
    struct Row {
        std::vector<UTF16String> arguments;
        const char* media; // null: the folder found without "-path"
        bool ranRecord;
        const char* count;
    };
    const Row rows[] = {
        {{u"k", u"UnitTest", u"-path", u"/m", u"document/record"}, "/m", true, "0\n"},
        {{u"k", u"UnitTest", u"document/record"}, nullptr, true, "0\n"},
        // Four elements: the folder, and an empty name (one failure).
        {{u"k", u"UnitTest", u"-path", u"/n"}, "/n", false, "1\n"},
        // Three: "-path" is the name.
        {{u"k", u"UnitTest", u"-path"}, nullptr, false, "1\n"},
        // Another letter case is a name, the folder after it ignored.
        {{u"k", u"UnitTest", u"-PATH", u"/p", u"document/record"}, nullptr, false, "1\n"},
        {{u"k", u"UnitTest"}, nullptr, false, "1\n"},
        {{u"k", u"UnitTest", u"nosuchsuite"}, nullptr, false, "1\n"},
    };
    for (const Row& row : rows) {
        sUnitTestMediaDirInitialized = false;
        sUnitTestMediaDir = {};
        g_seen.clear();
        const std::string label = revozodod::utility::UTF16to8(row.arguments.back());
        const bool failed = Run(row.arguments);
        EXPECT_EQ(m_err.str(), row.count) << label;
        EXPECT_EQ(failed, std::string(row.count) != "0\n") << label;
        const std::string media =
            row.media ? row.media
                      : revozodod::utility::UTF16to8(
                            ChooseTestMediaDir(revozodod::filesupport::Dir::PackageDir(), BuiltTreeTestMediaDir(),
                                               revozodod::filesupport::Dir(u"/UnitTestMedia"))
                                .FullPath());
        EXPECT_TRUE(sUnitTestMediaDirInitialized) << label;
        EXPECT_EQ(revozodod::utility::UTF16to8(sUnitTestMediaDir.FullPath()), media) << label;
        // The folder in use is the trace's first line.
        EXPECT_EQ(m_out.str().rfind("Test media folder: " + media + "\n", 0), 0u) << m_out.str();
        EXPECT_EQ(!g_seen.empty(), row.ranRecord) << label;
    }
}

TEST_F(KestoUnitTestsTest, EveryFailureCountsAndTheTraceTellsWhich)
{
    struct Row {
        const char16_t* name;
        const char* count;
        const char* traceHas;
    };
    const Row rows[] = {
        // A check caught inside the case counts too, as the check was made.
        {u"document/two", "2\n", "FAIL document/two: g_seen.size() == 99 : seen 0; file: "},
        // A stray exception and a failure thrown past the checks count.
        {u"document/throws", "1\n", "FAIL document/throws: exception: stray\n"},
        {u"document/direct", "1\n", "FAIL document/direct: uncounted\n"},
        {u"document/record", "0\n", "PASS document/record\n"},
        {u"", "1\n", "FAIL : no test of that name\n"},
    };
    for (const Row& row : rows) {
        const bool failed = Run({u"k", u"UnitTest", row.name});
        EXPECT_EQ(m_err.str(), row.count) << revozodod::utility::UTF16to8(row.name);
        EXPECT_EQ(failed, std::string(row.count) != "0\n");
        EXPECT_NE(m_out.str().find(row.traceHas), std::string::npos) << m_out.str();
    }
    // A second run starts its count at zero.
    Run({u"k", u"UnitTest", u"document/record"});
    EXPECT_EQ(sFailureCount, 0);
}

TEST_F(KestoUnitTestsTest, ABoxIsAnsweredAndWrittenToTheTrace)
{
    Run({u"k", u"UnitTest", u"document/alert"});
    EXPECT_EQ(g_alertAnswer, alertstyle::kAnswerNo);
    EXPECT_NE(m_out.str().find("Alert: Save changes?\n"), std::string::npos) << m_out.str();
    EXPECT_EQ(m_err.str(), "0\n");
}

TEST_F(KestoUnitTestsTest, FailureTextAndCount)
{
    EXPECT_EQ(FormatTestFailureMessage("docTest != NULL", "x/DocMgmtTest", 42, "OpenAndSaveAs"),
              u"docTest != NULL; file: x/DocMgmtTest; line: 42; function: OpenAndSaveAs");
    sFailureCount = 3;
    try {
        ThrowTestFailure("docTest != NULL", "x/DocMgmtTest", 42, "OpenAndSaveAs");
        ADD_FAILURE() << "returned";
    } catch (const nubraunittesting::TestFailure& failure) {
        EXPECT_EQ(failure.Message(), u"docTest != NULL; file: x/DocMgmtTest; line: 42; function: OpenAndSaveAs");
    }
    EXPECT_EQ(sFailureCount, 4);
    // The macro gives the condition's text and the bare function name.
    try {
        [] { KS_UNITTEST_ASSERT_MSG(2 < 1, "Cannot open file: " << "/a b"); }();
    } catch (const nubraunittesting::TestFailure& failure) {
        const std::string text = revozodod::utility::UTF16to8(failure.Message());
        EXPECT_EQ(text.rfind("2 < 1 : Cannot open file: /a b; file: ", 0), 0u) << text;
        EXPECT_NE(text.find("; function: operator()"), std::string::npos) << text;
    }
    // A text of its own stands in for the condition's source.
    try {
        [] { KS_UNITTEST_ASSERT_TEXT(2 < 1, "one < two"); }();
        ADD_FAILURE() << "returned";
    } catch (const nubraunittesting::TestFailure& failure) {
        const std::string text = revozodod::utility::UTF16to8(failure.Message());
        EXPECT_EQ(text.rfind("one < two; file: ", 0), 0u) << text;
    }
    try {
        [] { KS_UNITTEST_ASSERT_TEXT_MSG(2 < 1, "one < two", "font " << "Sans"); }();
        ADD_FAILURE() << "returned";
    } catch (const nubraunittesting::TestFailure& failure) {
        const std::string text = revozodod::utility::UTF16to8(failure.Message());
        EXPECT_EQ(text.rfind("one < two : font Sans; file: ", 0), 0u) << text;
    }
    EXPECT_NO_THROW(KS_UNITTEST_ASSERT_TEXT(1 < 2, "never"));
}

TEST_F(KestoUnitTestsTest, TimingLine)
{
    struct Row {
        long long us;
        const char* line;
    };
    const Row rows[] = {
        {1500000, "Done. Elapsed Time: 00:00:01.500000 clock ticks.  (1500 ms)\n"},
        {2000000, "Done. Elapsed Time: 00:00:02 clock ticks.  (2000 ms)\n"},
        {999, "Done. Elapsed Time: 00:00:00.000999 clock ticks.  (0 ms)\n"},
        {0, "Done. Elapsed Time: 00:00:00 clock ticks.  (0 ms)\n"},
        {(100LL * 3600 + 61) * 1000000 + 1, "Done. Elapsed Time: 100:01:01.000001 clock ticks.  (360061000 ms)\n"},
    };
    for (const Row& row : rows) {
        revozodod::oUTF16StringStream out;
        TestContext context;
        context.SetTraceOut(out);
        DisplayMessageInConsoleWithElapsedTime(context, std::chrono::microseconds(row.us), u"Done. ");
        EXPECT_EQ(revozodod::utility::UTF16to8(out.str()), row.line);
    }
}

TEST_F(KestoUnitTestsTest, AppTestInfoThroughTheConsole)
{
    revozodod::oUTF16StringStream out;
    ASSERT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(u"unittest.printapptestinfo x", out));
    const std::string text = revozodod::utility::UTF16to8(out.str());
    EXPECT_EQ(text.rfind("Kesto Professional version: 13.0.1.808\nKesto Professional file size: ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 4), " MB\n");
    EXPECT_EQ(text.find("file size: 0.00 MB"), std::string::npos) << text;
    // The end of the test mode takes the command away (in a process of its
    // own: the suites are registered once per process).
    kestotest::InAFreshProcess([] {
        KestoUnitTests::Terminate();
        EXPECT_FALSE(revozodod::console::CommandRegistry::IsRegistered(PrintAppTestInfo::kName));
    });
}

TEST_F(KestoUnitTestsTest, TheBaseRestoresPromptsAndFontMappingAfterAFailure)
{
    using kestoprocore::KSPreferences;
    struct Row {
        bool flagBefore;
        int prefBefore; // -1: absent
        int prefAfter;
    };
    const Row rows[] = {{false, -1, 1}, {true, 5, 5}, {false, 0, 0}};
    for (const Row& row : rows) {
        JSInterp::SetRunawayPromptSuppressed(row.flagBefore);
        if (row.prefBefore >= 0)
            KSPreferences::WriteProfileInt(u"Settings", u"UseFontMappingDlg", row.prefBefore);
        g_flagInCase = false;
        g_prefInCase = -1;
        EXPECT_TRUE(Run({u"k", u"UnitTest", u"document/settings"}));
        EXPECT_TRUE(g_flagInCase);
        EXPECT_EQ(g_prefInCase, 0);
        EXPECT_EQ(JSInterp::IsRunawayPromptSuppressed(), row.flagBefore);
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Settings", u"UseFontMappingDlg", 77), row.prefAfter);
    }
}

TEST_F(KestoUnitTestsTest, PanelRunsItsThreeSuites)
{
    EXPECT_FALSE(Run({u"k", u"UnitTest", u"panel"}));
    EXPECT_EQ(m_err.str(), "0\n");
    for (const char16_t* name : {u"panel/scene", u"panel/timeline", u"panel/align"}) {
        EXPECT_FALSE(Run({u"k", u"UnitTest", name})) << revozodod::utility::UTF16to8(name);
        EXPECT_EQ(m_err.str(), "0\n");
    }
    EXPECT_TRUE(Run({u"k", u"UnitTest", u"panel/tools"}));
    // Registering again makes nothing new.
    KestoTestSuites::RegisterTestSuites();
    EXPECT_EQ(nubraunittesting::TestRegistry::RegisteredNames(),
              (std::vector<UTF16String>{u"document", u"panel", u"util", u"oldKSA", u"spritesheet", u"importMedia",
                                        u"actionscriptEditor", u"fonts", u"jsapi", u"tools", u"sketchView",
                                        u"motiontween", u"drawingLayout", u"publish.swfTagCache", u"rsl",
                                        u"publish.as3setting", u"publish.images", u"pngExport", u"publish",
                                        u"performance", u"cstring", u"xks", u"classictext", u"undo", u"clipboard",
                                        u"library", u"picObjModification", u"visitor", u"componentdefinition", u"vrex"}));
}
