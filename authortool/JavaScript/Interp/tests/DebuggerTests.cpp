// The script debugger: present only with its folder; the dialog's
// commands; debug() through the display script and the dialog (answered
// by a test panel); frames of the stack; the object dump.
#include <filesystem>
#include <fstream>

#include "JavaScript/Interp/JSDebugger.h"
#include "JavaScript/Interp/JsksDoc.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "Utility/ConfigurationFolders.h"

namespace jstest {
namespace debuggertest {

namespace fs = std::filesystem;

// Records what the display script traces and, as a real display script
// does, leaves its file behind each time.
class DisplayRecorder : public kestoprocore::trace::TraceHandler {
public:
    void HandleAppendString(const std::u16string& text) override
    {
        all += text;
        if (text.find(u'|') == std::u16string::npos)
            return;
        lines.push_back(text.substr(0, text.find(u'\n')));
        const fs::path folder =
            fs::path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig).ToUtf8()) / "JSDebugger";
        std::ofstream(folder / "jsdebuggerDisplay.xml") << "<display/>";
    }
    std::vector<std::u16string> lines;
    std::u16string all;
};

class DebuggerTest : public HostTest {
protected:
    void SetUp() override
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = fs::path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig).ToUtf8()) /
                 "JSDebugger";
        if (test != "WithoutItsFolderThereIsNoDebugger") {
            fs::create_directories(folder);
            std::ofstream(folder / "JSDebuggerDialog.xml") << "<dialog/>";
            // The display script leaves its file and records what it read.
            std::ofstream(folder / "JSDebuggerDisplay.jsks")
                << "var f = ID_getInfoObjectArray(); ks.trace(ID_getDebugString() + '|' + f.length + '|' + "
                   "ID_getSelectedFrameIndex() + '|' + f[0].name);";
        }
        HostTest::SetUp();
        previousTrace = kestoprocore::trace::InstallMasterTraceHandler(&display);
        JSObjDocument::InstallXmlPanelRunner([this](const CString& path, std::map<CString, CString>& values, CSketchDoc*) {
            EXPECT_EQ(fs::path(path.ToUtf8()), folder / "JSDebuggerDialog.xml");
            if (answers.empty())
                return 0;
            values[CString(u"iName")] = CString(answers.front());
            answers.erase(answers.begin());
            return 1;
        });
    }
    void TearDown() override
    {
        JSObjDocument::InstallXmlPanelRunner(nullptr);
        kestoprocore::trace::InstallMasterTraceHandler(previousTrace);
        HostTest::TearDown();
    }
    fs::path folder;
    std::vector<std::u16string> answers;
    DisplayRecorder display;
    kestoprocore::trace::TraceHandler* previousTrace = nullptr;
};

TEST_F(DebuggerTest, WithoutItsFolderThereIsNoDebugger)
{
    EXPECT_FALSE(jsdebugger::IsInstalled());
    EXPECT_EQ(Eval(u"typeof debug + typeof debug_dumpObj + typeof ID_getDebugString"),
              CString(u"undefinedundefinedundefined"));
}

TEST_F(DebuggerTest, CommandsSelectFramesAndObjects)
{
    using jsdebugger::Command;
    struct Case {
        const char16_t* text;
        Command result;
        int frame;
        const char16_t* object;
    };
    const Case cases[] = {
        {u"SSF 7", Command::kAccepted, 7, u""},     {u"ssf 101", Command::kInvalid, 7, u""},
        {u"ssf x", Command::kAccepted, 0, u""},     {u"ssf", Command::kInvalid, 0, u""},
        {u"ssf 100", Command::kAccepted, 100, u""}, {u"obj myThing", Command::kAccepted, 100, u"myThing"},
        {u"This", Command::kInvalid, 100, u"myThing"}, {u"continue", Command::kContinue, 100, u"myThing"},
        {u"halt", Command::kHalt, 100, u"myThing"},    {u"nonsense", Command::kInvalid, 100, u"myThing"}};
    for (const Case& c : cases) {
        EXPECT_EQ(jsdebugger::ApplyCommand(c.text), c.result) << CString(c.text).ToUtf8();
        EXPECT_EQ(jsdebugger::SelectedFrameIndex(), c.frame) << CString(c.text).ToUtf8();
        EXPECT_EQ(jsdebugger::ObjectNameToDisplay(), c.object) << CString(c.text).ToUtf8();
    }
    EXPECT_FALSE(jsdebugger::ShowThisProperties());
    EXPECT_EQ(jsdebugger::ApplyCommand(u"this"), Command::kAccepted);
    EXPECT_TRUE(jsdebugger::ShowThisProperties());
}

TEST_F(DebuggerTest, DebugShowsTheDialogUntilItContinuesOrHalts)
{
    // A selection shows the dialog again; an invalid command says so first.
    answers = {u"ssf 1", u"bad", u"continue"};
    EXPECT_EQ(Eval(u"function inner() { debug('look'); return 'back'; } inner()"), CString(u"back"));
    EXPECT_EQ(display.lines, (std::vector<std::u16string>{u"look|2|0|0    inner()", u"look|2|1|0    inner()",
                                                          u"look|2|1|0    inner()"}));
    ASSERT_EQ(m_alerts.boxes.size(), 1u);
    EXPECT_EQ(m_alerts.boxes[0].text,
              u"An invalid command was entered. Please enter a valid JavaScript debugger command.");
    EXPECT_FALSE(fs::exists(folder / "jsdebuggerDisplay.xml"));
    // A halt ends the script; a dialog that cannot be shown continues it.
    answers = {u"halt"};
    int outcome = 0;
    display.lines.clear();
    EXPECT_NE(Eval(u"debug(); 'not reached'", &outcome), CString(u"not reached"));
    EXPECT_EQ(display.lines, std::vector<std::u16string>{u"|1|0|0    <TOP LEVEL>"});
    answers.clear();
    EXPECT_EQ(Eval(u"debug('x'); 'went on'"), CString(u"went on"));
}

TEST_F(DebuggerTest, StackDumpAndObjectDump)
{
    EXPECT_EQ(Eval(u"function deep(n) { return n ? deep(n - 1) : ID_getStackDumpAsString(); }"
                   u" var s = deep(149).split('\\n'); s.length + ' ' + s[0] + ' ' + s[99]"),
              CString(u"101 0    deep() [\"test.jsks\":1] 99    deep() [\"test.jsks\":1]"));
    Eval(u"debug_dumpObj({a: -3, b: 'text', c: null, d: 2.5, e: true, f: undefined})");
    EXPECT_NE(display.all.find(u"debug_dumpObj:\n   a: -3\n   b: text\n   c: an object\n   d: 2.5\n   e: true\n"
                                  u"   f: unsupported display type\n"),
              std::u16string::npos)
        << CString(display.all).ToUtf8();
}

} // namespace debuggertest
} // namespace jstest
