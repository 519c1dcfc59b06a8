// The application's messaging pump: a script another process sends to the
// main instance reaches the script sink in the pump's step under the name
// its sender gave, and the sender gets its answer.
#include "Utility/HarrowbyIdler.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "services/messaging/InterAppStream.h"
#include "services/messaging/Setup.h"

namespace {

// Gives the test a runtime directory of its own, so the messaging files it makes stay apart from
// those of the user's session. It has to exist before the idler starts and before the outside
// stream opens, because both find each other through XDG_RUNTIME_DIR.
struct ShortFolder {
    std::string path;
    ShortFolder()
    {
        // A writable array, since mkdtemp replaces the X's in place.
        char templ[] = "/tmp/khb.XXXXXX";
        if (mkdtemp(templ))
            path = templ;
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    ~ShortFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

// Both ends live in this one thread: the outside stream plays the other application, and the sink
// runs only inside the CheckHarrowbyMessages calls made here.
TEST(HarrowbyIdler, AScriptFromAnotherApplicationGoesToTheSinkAndIsAnswered)
{
    ShortFolder folder;
    CHarrowbyIdler& idler = CHarrowbyIdler::Get();
    ASSERT_TRUE(idler.Start(u"idlertest-1.0"));
    std::vector<std::pair<std::u16string, std::u16string>> taken;
    bool busyInside = false;
    const CHarrowbyIdler::ScriptSink previous =
        idler.SetIncomingScriptSink([&](const std::u16string& script, const std::u16string& name) {
            busyInside = idler.IsBusy();
            taken.emplace_back(script, name);
        });
    QvObjects::InterAppStream outside(QvObjects::SoString("outside-1.0"), true);
    // The script travels as UTF-8 and reaches the sink as UTF-16. Content-Length counts bytes:
    // each é takes two, so this body is 15 bytes for 13 characters.
    const std::string body = "trace(\"\xC3\xA9t\xC3\xA9\");";
    // Each signed with the user's key, as every application of the user's
    // signs what it sends.
    const auto sign = [](const std::string& message) {
        // The digest is taken over the message alone, from "Target:" to the end of its body, and
        // not over the signature line put before it.
        return "@HB>MD5:" + std::string(QvObjects::HarrowbyUtils::getMD5(QvObjects::SoString(message.c_str())).c_str()) +
               "\n" + message;
    };
    // Two messages go out in one send with nothing between them, so only the first one's
    // Content-Length tells where the second begins. The second has no Script-Name and is expected
    // under kIncomingScriptName; it asks for no response either.
    const std::string text = sign("Target:idlertest-1.0\nSender:outside-1.0\nResponse-Request:Result\nSerial-Number:4\n"
                                  "Script-Name:named.jsks\nContent-Length:" +
                                  std::to_string(body.size()) + "\n\n" + body) +
                             sign("Target:idlertest-1.0\nSender:outside-1.0\nSerial-Number:5\nContent-Length:5\n\nnext;");
    ASSERT_TRUE(outside.send(QvObjects::SoString("idlertest-1.0"), QvObjects::SoString(text.c_str())));
    // Delivery may take several steps, so the pump is turned up to 200 times with 10 ms between,
    // about two seconds, before the test gives up.
    for (int i = 0; i < 200 && taken.size() < 2; ++i) {
        idler.CheckHarrowbyMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].first, u"trace(\"\u00e9t\u00e9\");");
    EXPECT_EQ(taken[0].second, u"named.jsks");
    EXPECT_EQ(taken[1].second, CHarrowbyIdler::kIncomingScriptName);
    EXPECT_TRUE(busyInside);
    // The answer to the first, which asked for one.
    std::string answer;
    for (int i = 0; i < 100 && answer.find("Type:Result") == std::string::npos; ++i) {
        if (outside.waitForMessage(20)) {
            // Take in all that is waiting before reading the text. The answer is appended, as it
            // may come in more than one piece.
            while (outside.receive()) {
            }
            const QvObjects::SoString got = outside.getMessages();
            answer += std::string(got.c_str(), static_cast<size_t>(got.length()));
        }
    }
    EXPECT_NE(answer.find("Type:Result"), std::string::npos);
    // The serial number ties the answer to the first message.
    EXPECT_NE(answer.find("Serial-Number:4"), std::string::npos);
    // The sink holds references to locals of this test, so it has to be replaced before they go
    // away.
    idler.SetIncomingScriptSink(previous);
    idler.Stop();
    EXPECT_FALSE(idler.IsStarted());
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/kestopro-harrowby/idlertest-1.0"));
}

namespace {

// The idler as a fresh application has it, the scripts it runs recorded;
// put back as it was afterwards.
class HarrowbyIdlerScripts : public ::testing::Test {
protected:
    // The idler is one object for the whole process, so it is reset before each test. Each setter
    // returns what it replaced, kept here for TearDown.
    void SetUp() override
    {
        CHarrowbyIdler::Get().Reset();
        m_runner = harrowby::SetScriptRunner([this](const std::u16string& script, const std::u16string& name) {
            // Recorded before the hook runs, so a script that starts another check is already in
            // the list.
            ran.emplace_back(script, name);
            if (onRun)
                onRun();
        });
        m_afterStep = CHarrowbyIdler::Get().SetAfterStep([this] { ++afterSteps; });
        // With no reader the init call carries no logging arguments, which the exact texts below
        // count on.
        m_reader = CHarrowbyIdler::Get().SetLoggingReader(nullptr);
    }
    // The runner and the after-step call back into this fixture, so both must be replaced before
    // it is destroyed. This runs even after a failed ASSERT.
    void TearDown() override
    {
        CHarrowbyIdler& idler = CHarrowbyIdler::Get();
        harrowby::SetScriptRunner(m_runner);
        idler.SetAfterStep(m_afterStep);
        idler.SetLoggingReader(m_reader);
        idler.Reset();
    }
    std::vector<std::pair<std::u16string, std::u16string>> ran;
    // Called while a script is being run, that is, in the middle of a check; left empty, it does
    // nothing.
    std::function<void()> onRun;
    int afterSteps = 0;

private:
    harrowby::ScriptRunner m_runner;
    std::function<void()> m_afterStep;
    CHarrowbyIdler::LoggingReader m_reader;
};

// Left open after the specifier: each test adds the logging arguments, if any, and the closing
// part.
const std::u16string kInitCall =
    u"if (KSLindqvar != undefined) { if (KSLindqvar.init != undefined) KSLindqvar.init(\"kesto-13.0\"";

} // namespace

TEST_F(HarrowbyIdlerScripts, TheInitScriptNamesTheSpecifierAndTheLoggingPreferences)
{
    struct Case {
        bool incoming, outgoing;
        const char16_t* tail;
    };
    // The call gets one true for each preference that is on, so incoming alone and outgoing alone
    // give the same text.
    const Case cases[] = {
        {false, false, u"); }"},
        {true, false, u",true); }"},
        {false, true, u",true); }"},
        {true, true, u",true,true); }"},
    };
    CHarrowbyIdler& idler = CHarrowbyIdler::Get();
    for (const Case& c : cases) {
        int reads = 0;
        idler.SetLoggingReader([&](bool& incoming, bool& outgoing) {
            ++reads;
            incoming = c.incoming;
            outgoing = c.outgoing;
        });
        // Text already there has to stay: the init string is appended to it.
        std::u16string text = u"// before\n";
        idler.GetHarrowbyInitString(text);
        EXPECT_EQ(text, u"// before\n" + kInitCall + c.tail);
        EXPECT_EQ(reads, 1) << "the preferences are read each time";
        EXPECT_EQ(idler.GetAppSpecifier(), u"kesto-13.0");
    }
}

TEST_F(HarrowbyIdlerScripts, TheExtensionsScriptsRunOnceLoadedTheInitOnceAndTheEditorNoticeOnce)
{
    CHarrowbyIdler& idler = CHarrowbyIdler::Get();
    // Before the extension is there a check runs only the queued scripts.
    EXPECT_EQ(idler.CheckHarrowbyMessages(), 1);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(afterSteps, 1);
    EXPECT_FALSE(idler.IsInitialized());

    idler.SetPumpEnabled(true);
    const std::u16string pump =
        u"if (KSLindqvar != undefined) { if (KSLindqvar.pump != undefined) KSLindqvar.pump(); }";
    const std::u16string notice = u"\nif(KSLindqvar != undefined && KSLindqvar.isRunning(\"kestobuilder-4.5\")) {\n"
                                  u"\tvar harrowby = new Harrowby;\n"
                                  u"\tharrowby.target = 'kestobuilder-4.5';\n"
                                  u"\tharrowby.body = 'zb.init()';\n"
                                  u"\tharrowby.send();\n"
                                  u"}";
    // One entry for each of the next three checks. The first joins the init call and a pump call
    // in one script, the second adds the editor notice to the pump, and from the third on only the
    // pump is left.
    const std::pair<std::u16string, std::u16string> expected[] = {
        {kInitCall + u"); } if (KSLindqvar != undefined && KSLindqvar.pump != undefined) KSLindqvar.pump();",
         u"KSLindqvar_init.jsks"},
        {pump + notice, u"KSLindqvar_pump.jsks"},
        {pump, u"KSLindqvar_pump.jsks"},
    };
    for (const auto& one : expected) {
        ran.clear();
        EXPECT_EQ(idler.CheckHarrowbyMessages(), 1);
        ASSERT_EQ(ran.size(), 1u);
        EXPECT_EQ(ran[0], one);
    }
    EXPECT_TRUE(idler.IsInitialized());
    EXPECT_TRUE(idler.EditorNotified());
    // One step from the check before the pump was enabled and three from the loop.
    EXPECT_EQ(afterSteps, 4);
}

TEST_F(HarrowbyIdlerScripts, ACheckAskedForByAScriptTheCheckRunsReturnsAtOnce)
{
    CHarrowbyIdler& idler = CHarrowbyIdler::Get();
    idler.SetPumpEnabled(true);
    // Stays -1 until the inner check has returned, so the hook asks for a second check once only
    // and cannot recurse without end.
    int inner = -1;
    bool busyInside = false;
    onRun = [&] {
        if (inner != -1)
            return;
        busyInside = idler.IsBusy();
        inner = idler.CheckHarrowbyMessages();
    };
    EXPECT_EQ(idler.CheckHarrowbyMessages(), 1);
    // 0 tells a refused check from a completed one, which returns 1. The refused one skips the
    // after-step too, so the count below is 1.
    EXPECT_EQ(inner, 0);
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(ran.size(), 1u) << "the inner check ran nothing";
    EXPECT_EQ(afterSteps, 1);
    EXPECT_FALSE(idler.IsBusy());
}
