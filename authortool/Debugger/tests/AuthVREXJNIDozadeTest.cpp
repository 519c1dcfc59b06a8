// The service dozade on a Java virtual machine with the tests' recording
// service class: which Java calls each request makes, the launch records,
// the class check, and the service's reports reaching the manager from a
// thread of the service's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Debugger/tests/DebuggerStandIns.h"
#include "Debugger/vrex/AuthVREXJNIDozade.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "Java/JavaVMSupport.h"
#include "TestMovie/VayloLaunchInfo.h"

namespace {

// One Java virtual machine serves the whole suite, while gtest builds a new fixture, and with it a
// new dozade, for each test. The Java class's record is not tied to a dozade and outlives a test,
// so SetUp empties it and an expectation covers what was recorded since the last Calls().
class DozadeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const CString classPath = CString::FromUtf8(KESTO_VREX_SERVICE_JAR);
        // A JNIEnv belongs to one thread, so s_env may be used just on the thread that runs the
        // tests.
        s_vm = JavaVMSupport::GetJVM(&s_env, &classPath);
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // a null machine.
        ASSERT_NE(s_vm, nullptr) << "no Java runtime";
        ASSERT_TRUE(dozade.Init(s_vm, s_env));
        Calls();
    }
    // The service's calls since the last time.
    std::vector<std::string> Calls()
    {
        jclass service = s_env->FindClass("com/corvane/authoring/debug/AuthDebugMgr");
        jmethodID take = s_env->GetStaticMethodID(service, "takeCalls", "()Ljava/lang/String;");
        auto text = static_cast<jstring>(s_env->CallStaticObjectMethod(service, take));
        const char* chars = s_env->GetStringUTFChars(text, nullptr);
        // The text is copied first, since the pointer is invalid after ReleaseStringUTFChars. The
        // local references are deleted by hand because this thread does not return into Java,
        // which would free them.
        std::string all(chars);
        s_env->ReleaseStringUTFChars(text, chars);
        s_env->DeleteLocalRef(text);
        s_env->DeleteLocalRef(service);
        std::vector<std::string> calls;
        // Empty text means no calls, not one empty call. For "new", a newline and "doResume", the
        // first round takes 0 to 3 and moves start to 4; the second finds no newline, takes the
        // rest and stops.
        for (std::size_t start = 0; !all.empty() && start <= all.size();) {
            const std::size_t end = all.find('\n', start);
            calls.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return calls;
    }

    static JavaVM* s_vm;
    static JNIEnv* s_env;
    AuthVREXJNIDozade dozade;
};

JavaVM* DozadeTest::s_vm = nullptr;
JNIEnv* DozadeTest::s_env = nullptr;

using CallList = std::vector<std::string>;

TEST_F(DozadeTest, EachRequestMakesItsJavaCalls)
{
    EXPECT_TRUE(dozade.Init(s_vm, s_env)) << "a second Init binds nothing again";
    AuthVREXJNIDozade unbound;
    EXPECT_FALSE(unbound.Init(s_vm, nullptr));
    EXPECT_FALSE(dozade.DoResume()) << "nothing before the first launch";
    EXPECT_FALSE(dozade.RequestVariables(0));
    EXPECT_TRUE(Calls().empty());

    // A remote wait: no player, no launch record, run without launching.
    EXPECT_TRUE(dozade.StartDebugServerSocket(false, u"", u"", u"<bps></bps>", 3, true, nullptr));
    EXPECT_EQ(Calls(), (CallList{"new", "doSetLaunchInfo(, <bps></bps>, 3, true)", "doRun(false)"}));

    // The requests are stored as lambdas and run later, in table order, on the dozade launched
    // above.
    struct Case {
        std::function<bool()> request;
        bool result;
        CallList calls;
    };
    // Result and calls are checked apart because they differ: missing ids give false, while step
    // kind 3 or toggle action 2 gives true and still reaches no Java method. The ids also pick the
    // method: {7} goes to doRequestTopLevelMembers, {1, 2} to doRequestMembers.
    const Case cases[] = {
        {[&] { return dozade.RequestMembers(7, {}); }, false, {}},
        {[&] { return dozade.RequestMembers(7, {7}); }, true, {"doRequestTopLevelMembers(7, 7)"}},
        {[&] { return dozade.RequestMembers(0, {1, 2}); }, true, {"doRequestMembers(0, [1, 2])"}},
        {[&] { return dozade.RequestExpandedMembers(1, {}, {5}); }, false, {}},
        {[&] { return dozade.RequestExpandedMembers(1, {0, 2}, {5, 6}); }, true,
         {"doRequestExpandedMembers(1, [0, 2], [5, 6])"}},
        {[&] { return dozade.DoStep(0); }, true, {"doStepInto"}},
        {[&] { return dozade.DoStep(2); }, true, {"doStepOut"}},
        {[&] { return dozade.DoStep(3); }, true, {}},
        {[&] { return dozade.ToggleBreakpoint(0, u"/a b.as", 7); }, true, {"doSetSingleBreak(/a b.as, 7)"}},
        {[&] { return dozade.ToggleBreakpoint(1, u"S::f", 11); }, true, {"doRemoveSingleBreak(S::f, 11)"}},
        {[&] { return dozade.ToggleBreakpoint(2, u"S::f", 11); }, true, {}},
        {[&] { return dozade.ToggleMultipleBreakpoints(1, u"/e.as", {2, 5}); }, true,
         {"doRemoveMultipleBreaks(/e.as, [2, 5])"}},
        {[&] { return dozade.SetVariableValue({}, u"x", u"1"); }, true, {"doSetTopLevelVariable(x, 1)"}},
        {[&] { return dozade.SetVariableValue({4, 9}, u"y", u"\u00e9"); }, true, {"doSetVariable([4, 9], y, \u00e9)"}},
        {[&] { return dozade.SetVariableDisplayFlag(8, true, -1); }, true, {"doSetVariableFlag(8, true, -1)"}},
        {[&] { return dozade.DoResume(); }, true, {"doResume"}},
        {[&] { return dozade.DoDisconnect(); }, true, {"doDisconnect"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].request(), cases[i].result) << i;
        EXPECT_EQ(Calls(), cases[i].calls) << i;
    }
}

TEST_F(DozadeTest, LaunchRecordsAndRefusedLaunches)
{
    VayloLaunchInfo mobile;
    mobile.m_launcherPath = u"/opt/t1";
    mobile.m_launchSettings = u"<s/>";
    mobile.m_third = u"t3";
    mobile.m_launchMode = u"localLaunch";
    // The launch mode picks the record. With "localLaunch" the launcher path and the settings are
    // handed on; t3 and the player path do not appear in the expected calls.
    EXPECT_TRUE(dozade.StartDebugServerSocket(true, u"/m.swf", u"/player", u"<bps></bps>", 0, true, &mobile));
    EXPECT_EQ(Calls(), (CallList{"new", "doSetLaunchInfo(/m.swf, <bps></bps>, 0, true)",
                              "doSetMobileLaunchInfo(/opt/t1, <s/>)", "doRun(true)"}));

    VayloLaunchInfo runtime = mobile;
    runtime.m_launchMode = u"";
    // Distinct texts make a swapped or lost one visible. The expected call has f0 to f6 with a 0
    // between f2 and f3; f7 and the number 42 are not in it.
    for (int i = 0; i < 8; ++i)
        runtime.m_further[i] = CString::FromUtf8("f" + std::to_string(i));
    runtime.m_launchNumber = 42;
    EXPECT_TRUE(dozade.StartDebugServerSocket(true, u"/m.swf", u"/player", u"<bps></bps>", 0, false, &runtime));
    EXPECT_EQ(Calls(), (CallList{"new", "doSetLaunchInfo(/m.swf, <bps></bps>, 0, false)",
                              "doSetVayloLaunchInfo(/opt/t1,<s/>,t3,,f0,f1,f2,0,f3,f4,f5,f6)", "doRun(true)"}));

    EXPECT_TRUE(dozade.StartDebugServerSocket(true, u"/m.swf", u"/player", u"<bps/>", 0, true, nullptr));
    EXPECT_EQ(Calls(), (CallList{"new", "doSetLaunchInfo(/m.swf, <bps/>, 0, true)", "doSetLaunchPlayerInfo(/player)",
                              "doRun(true)"}));

    EXPECT_FALSE(dozade.StartDebugServerSocket(true, u"refuse", u"/player", u"<bps/>", 0, true, &mobile));
    EXPECT_EQ(Calls(), (CallList{"new", "doSetLaunchInfo(refuse, <bps/>, 0, true)"})) << "nothing after a refusal";

    // Connecting also starts from a new service object and sends launch information with an empty
    // movie address, then the port in place of doRun.
    EXPECT_TRUE(dozade.DoConnect(7935, u"<bps/>", 1));
    EXPECT_EQ(Calls(), (CallList{"new", "doSetLaunchInfo(, <bps/>, 1, true)", "doConnect(7935)"}));

    AuthVREXJNIDozade noPause("com/corvane/authoring/debug/tests/NoPause");
    EXPECT_FALSE(noPause.Init(s_vm, s_env)) << "doPause must be there although it is never called";
    AuthVREXJNIDozade missing("com/corvane/authoring/debug/tests/Missing");
    EXPECT_FALSE(missing.Init(s_vm, s_env));
}

TEST_F(DozadeTest, TheServicesReportsReachTheManagerFromItsThreads)
{
    vrextest::DebuggerStandIns standIns;
    ASSERT_TRUE(dozade.StartDebugServerSocket(false, u"", u"", u"<bps/>", 0, true, nullptr));
    CVrexDebugManager::Instance()->SetVREXInUse(true, nullptr);
    EXPECT_TRUE(dozade.RequestVariables(2));
    // The count is read with no wait, so this holds only if the Java side's thread has delivered
    // its report by the time RequestVariables returns.
    EXPECT_EQ(standIns.host.Pending(), 1u) << "the report was posted to the main thread";

    // With no manager the report is dropped and none is made.
    standIns.host.tasks.clear();
    CVrexDebugManager::Terminate();
    EXPECT_TRUE(dozade.RequestVariables(99));
    // Existing() looks without creating; Instance() would make a new manager and hide whether the
    // report had made one.
    EXPECT_EQ(CVrexDebugManager::Existing(), nullptr);
    EXPECT_EQ(standIns.host.Pending(), 0u);
    Calls();
}

} // namespace
