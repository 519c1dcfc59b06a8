#include "nubraunittesting/UnitTesting.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace nubraunittesting;

namespace {

std::vector<std::string> g_log;
int g_live = 0;

struct Fixture {
    Fixture() { ++g_live; }
    ~Fixture() { --g_live; }
    void Pass(const TestContext&) { g_log.push_back("pass"); }
    void Fail(const TestContext&)
    {
        g_log.push_back("fail");
        throw TestFailure(u"check failed");
    }
    void Throw(const TestContext&) { throw std::runtime_error("boom"); }
    void Verbose(const TestContext& context) { g_log.push_back(context.IsVerbose() ? "verbose" : "quiet"); }
};

struct DemoSuite {
    static constexpr const char* kSuiteName = "demo";
    static inline bool sRegistered = false;
    static inline int sCreated = 0;
    static Test* CreateTest()
    {
        ++sCreated;
        auto* suite = new TestSuite(kSuiteName);
        suite->AddTest(new TestCase<Fixture>("one", &Fixture::Pass));
        auto* inner = new TestSuite("inner");
        inner->AddTest(new KsTestCase<Fixture>("two", &Fixture::Pass));
        inner->AddTest(new KsTestCase<Fixture>("bad", &Fixture::Fail));
        suite->AddTest(inner);
        suite->AddTest(new TestCase<Fixture>("throws", &Fixture::Throw));
        suite->AddTest(new TestCase<Fixture>("last", &Fixture::Pass));
        return suite;
    }
};

class UnitTestingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        Initialize();
        TestRegistrar<DemoSuite> registrar;
        TestRegistry::InstallRegisteredTests();
        TestDriver::Instance().Context().SetTraceOut(m_trace);
    }
    void TearDown() override
    {
        Terminate();
        DemoSuite::sRegistered = false;
        DemoSuite::sCreated = 0;
    }
    std::string Trace() const { return revozodod::utility::UTF16to8(m_trace.str()); }
    revozodod::oUTF16StringStream m_trace;
};

} // namespace

TEST_F(UnitTestingTest, WholeNamesSelectWhatRuns)
{
    struct Row {
        const char16_t* name;
        bool found;
        int passed, failed, unexpected;
        const char* trace;
    };
    const Row rows[] = {
        {u"demo", true, 3, 1, 1,
         "PASS demo/one\n"
         "two TESTCASE - PASSED\n"
         "PASS demo/inner/two\n"
         "FAIL demo/inner/bad: check failed\n"
         "FAIL demo/throws: exception: boom\n"
         "PASS demo/last\n"},
        {u"demo/inner", true, 1, 1, 0,
         "two TESTCASE - PASSED\nPASS demo/inner/two\nFAIL demo/inner/bad: check failed\n"},
        {u"demo/inner/two", true, 1, 0, 0, "two TESTCASE - PASSED\nPASS demo/inner/two\n"},
        {u"demo/last", true, 1, 0, 0, "PASS demo/last\n"},
        {u"", false, 0, 0, 0, "FAIL : no test of that name\n"},
        {u"nosuchsuite", false, 0, 0, 0, "FAIL nosuchsuite: no test of that name\n"},
        {u"demo/", false, 0, 0, 0, "FAIL demo/: no test of that name\n"},
        {u"demo/two", false, 0, 0, 0, "FAIL demo/two: no test of that name\n"},
        {u"DEMO", false, 0, 0, 0, "FAIL DEMO: no test of that name\n"},
        {u"demo/inner/two/x", false, 0, 0, 0, "FAIL demo/inner/two/x: no test of that name\n"},
        // No suite of the process has the name: a suite inside one has it.
        {u"inner", true, 1, 1, 0,
         "two TESTCASE - PASSED\nPASS demo/inner/two\nFAIL demo/inner/bad: check failed\n"},
        {u"inner/two", true, 1, 0, 0, "two TESTCASE - PASSED\nPASS demo/inner/two\n"},
        {u"inner/none", false, 0, 0, 0, "FAIL inner/none: no test of that name\n"},
        {u"two", false, 0, 0, 0, "FAIL two: no test of that name\n"},  // a case, not a suite
        {u"INNER", false, 0, 0, 0, "FAIL INNER: no test of that name\n"},
    };
    for (const Row& row : rows) {
        m_trace.clear();
        const TestDriver::Result result = TestDriver::Instance().Run(row.name);
        const std::string name = revozodod::utility::UTF16to8(row.name);
        EXPECT_EQ(result.found, row.found) << name;
        EXPECT_EQ(result.passed, row.passed) << name;
        EXPECT_EQ(result.failed, row.failed) << name;
        EXPECT_EQ(result.unexpected, row.unexpected) << name;
        EXPECT_EQ(Trace(), row.trace) << name;
        // Every fixture went, the failed and the throwing ones too.
        EXPECT_EQ(g_live, 0) << name;
    }
}

TEST_F(UnitTestingTest, AFailureEndsOnlyItsCase)
{
    TestDriver::Instance().Run(u"demo");
    EXPECT_EQ(g_log, (std::vector<std::string>{"pass", "pass", "fail", "pass"}));
}

TEST_F(UnitTestingTest, RegistrationOncePerNameAndClass)
{
    EXPECT_EQ(DemoSuite::sCreated, 1);
    TestRegistrar<DemoSuite> again;
    TestRegistry::InstallRegisteredTests();
    EXPECT_EQ(DemoSuite::sCreated, 1);
    EXPECT_EQ(TestRegistry::RegisteredNames(), std::vector<UTF16String>{u"demo"});
    EXPECT_FALSE(TestRegistry::RegisterTest(u"demo", &DemoSuite::CreateTest));
    EXPECT_FALSE(TestRegistry::RegisterTest(u"", &DemoSuite::CreateTest));
    EXPECT_FALSE(TestRegistry::RegisterTest(u"other", nullptr));
    Terminate();
    EXPECT_TRUE(TestRegistry::RegisteredNames().empty());
    EXPECT_FALSE(TestDriver::Instance().Run(u"demo").found);
}

TEST_F(UnitTestingTest, ContextDefaults)
{
    TestContext context;
    EXPECT_FALSE(context.IsVerbose());
    // No trace set: the text goes nowhere.
    context.TraceOut() << "dropped\n";
    TestCase<Fixture> quiet("v", &Fixture::Verbose);
    quiet.Run(context);
    context.SetVerbose(true);
    quiet.Run(context);
    EXPECT_EQ(g_log, (std::vector<std::string>{"quiet", "verbose"}));
}
