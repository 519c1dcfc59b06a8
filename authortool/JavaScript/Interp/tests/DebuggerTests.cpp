// The script debugger: present only with its folder; the dialog's
// commands; debug() through the display script and the dialog (answered
// by a test panel); frames of the stack; the object dump.
#include <filesystem>
#include <fstream>

#include "JavaScript/Interp/JSDebugger.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JsksDoc/JsksDoc.h"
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
            offered.push_back(values[CString(u"allowStep")].Str() + u"/" + values[CString(u"allowHalt")].Str());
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
    // What each showing was told of stepping and halting.
    std::vector<std::u16string> offered;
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

// debug() and a step's end offer stepping and halting; a debugger
// statement, a throw and a reported error do not, and a halt there lets
// the script go on.
TEST_F(DebuggerTest, TheDialogIsToldWhetherStepsAndHaltsAreOffered)
{
    answers = {u"stepAcross", u"continue"};
    EXPECT_EQ(Eval(u"debug('a');\nvar n = 1;\n'stepped'"), CString(u"stepped"));
    EXPECT_EQ(offered, (std::vector<std::u16string>{u"true/true", u"true/true"}));
    offered.clear();
    answers = {u"halt", u"halt"};
    EXPECT_EQ(Eval(u"debugger; try { throw 'x'; } catch (e) {} 'went on'"), CString(u"went on"));
    EXPECT_EQ(offered, (std::vector<std::u16string>{u"false/false", u"false/false"}));
}

TEST_F(DebuggerTest, StackDumpAndObjectDump)
{
    // 150 frames give 100; each function frame has its this line.
    EXPECT_EQ(Eval(u"function deep(n) { return n ? deep(n - 1) : ID_getStackDumpAsString(); }"
                   u" var s = deep(149).split('\\n'), heads = s.filter(function (l) { return /^\\d/.test(l); });"
                   u" heads.length + ' ' + heads[0] + ' ' + heads[99] + '|' + s[1]"),
              CString(u"100 0    deep(n = 0) [\"test.jsks\":1] 99    deep(n = 99) [\"test.jsks\":1]|"
                      u"    this = [object Object]"));
    Eval(u"debug_dumpObj({a: -3, b: 'text', c: null, d: 2.5, e: true, f: undefined})");
    EXPECT_NE(display.all.find(u"debug_dumpObj:\n   a: -3\n   b: text\n   c: an object\n   d: 2.5\n   e: true\n"
                                  u"   f: unsupported display type\n"),
              std::u16string::npos)
        << CString(display.all).ToUtf8();
}

// The display script of the stepping and stop tests: what the innermost
// frame shows at each stop.
void UseFrameDisplay(const fs::path& folder)
{
    std::ofstream(folder / "JSDebuggerDisplay.jsks")
        << "var frames_ = ID_getInfoObjectArray(); try { throw 'hooks stay out'; } catch (e) {}"
           " var top_ = frames_[0]; ks.trace(ID_getDebugString() + '|' + (top_ ? top_.name + '|' + top_.lineNumber +"
           " '|' + top_.localsArray.join(';') + '|' + top_.thisArray[0] : 'empty'));";
}

const char16_t kSteppedScript[] = u"function callee(q) {\n"  // 1
                                  u"  var z = q * 2;\n"      // 2
                                  u"  return z;\n"           // 3
                                  u"}\n"                     // 4
                                  u"function outer() {\n"    // 5
                                  u"  debug('go');\n"        // 6
                                  u"  var r = callee(3);\n"  // 7
                                  u"  r = r + 1;\n"          // 8
                                  u"  return r;\n"           // 9
                                  u"}\n"                     // 10
                                  u"outer();\n";             // 11

TEST_F(DebuggerTest, StepsAcrossInAndOut)
{
    UseFrameDisplay(folder);
    const std::u16string go = u"go|0    outer()|6|r = undefined|this = [object Object]";
    const std::u16string step = u"step breakpoint reached|";
    struct Case {
        const char* what;
        std::vector<std::u16string> answers;
        std::vector<std::u16string> stops;
    };
    const Case cases[] = {
        // Across a call: the callee's lines never stop.
        {"across",
         {u"stepAcross", u"stepAcross", u"stepAcross", u"continue"},
         {go, step + u"0    outer()|7|r = undefined|this = [object Object]",
          step + u"0    outer()|8|r = 6|this = [object Object]",
          step + u"0    outer()|9|r = 7|this = [object Object]"}},
        // In: the callee's first statement, then its next line.
        {"in",
         {u"stepAcross", u"stepIn", u"stepIn", u"continue"},
         {go, step + u"0    outer()|7|r = undefined|this = [object Object]",
          step + u"0    callee(q = 3)|2|z = undefined|this = [object Object]",
          step + u"0    callee(q = 3)|3|z = 6|this = [object Object]"}},
        // Out: the first instruction after the return, in the caller.
        {"out",
         {u"stepAcross", u"stepIn", u"stepOut", u"continue"},
         {go, step + u"0    outer()|7|r = undefined|this = [object Object]",
          step + u"0    callee(q = 3)|2|z = undefined|this = [object Object]",
          step + u"0    outer()|7|r = undefined|this = [object Object]"}},
    };
    for (const Case& c : cases) {
        answers = c.answers;
        display.lines.clear();
        EXPECT_EQ(Eval(kSteppedScript), CString(u"7")) << c.what;
        EXPECT_EQ(display.lines, c.stops) << c.what;
        EXPECT_TRUE(answers.empty()) << c.what;
    }
    // A step whose frame returned stops at the next instruction that runs,
    // here in the next script.
    answers = {u"stepAcross", u"continue"};
    display.lines.clear();
    EXPECT_EQ(Eval(u"debug('last'); 'x'"), CString(u"x"));
    EXPECT_EQ(Eval(u"1 + 1"), CString(u"2"));
    EXPECT_EQ(display.lines, (std::vector<std::u16string>{u"last|0    <TOP LEVEL>|1||this = [object Object]",
                                                          step + u"0    <TOP LEVEL>|1||this = [object Object]"}));
}

TEST_F(DebuggerTest, StepsSetByTheScriptFunctions)
{
    UseFrameDisplay(folder);
    const std::u16string step = u"step breakpoint reached|";
    struct Case {
        const char16_t* script;
        std::vector<std::u16string> stops;
    };
    const Case cases[] = {
        // From the calling frame: across the next call, out of a function.
        {u"function f() { return 1; }\nID_installStepAcross(0);\nvar a = f();\n'end';",
         {step + u"0    <TOP LEVEL>|3||this = [object Object]"}},
        {u"function f() {\n  ID_installStepOut(0);\n  return 1;\n}\nvar a = f();\n'end';",
         {step + u"0    <TOP LEVEL>|5||this = [object Object]"}},
        // One frame outward: the caller's next line.
        {u"function f() {\n  ID_installStepAcross(1);\n  return 1;\n}\nvar a = f();\nvar b = 2;\n'end';",
         {step + u"0    <TOP LEVEL>|6||this = [object Object]"}},
        // Beyond the stack, or outward of it: no step.
        {u"ID_installStepIn(5);\nvar a = 1;\n'end';", {}},
        {u"ID_installStepIn(-1);\nvar a = 1;\n'end';", {}},
    };
    for (const Case& c : cases) {
        answers = {u"continue"};
        display.lines.clear();
        EXPECT_EQ(Eval(c.script), CString(u"end")) << CString(c.script).ToUtf8();
        EXPECT_EQ(display.lines, c.stops) << CString(c.script).ToUtf8();
    }
    // Stepping in passes over the debugger extension's own scripts.
    CString defined;
    ASSERT_EQ(JSInterp::ExecuteScript(Host().GetFirstScope(), u"function helper() {\n  return 1;\n}",
                                      CString(u"ExtensionDebugger.js"), 1, CString(), &defined),
              scriptoutcome::kSuccess);
    answers = {u"stepIn", u"stepIn", u"continue"};
    display.lines.clear();
    EXPECT_EQ(Eval(u"debug('go');\nvar h = helper();\nh = 2;\n'end';"), CString(u"end"));
    EXPECT_EQ(display.lines, (std::vector<std::u16string>{u"go|0    <TOP LEVEL>|1||this = [object Object]",
                                                          step + u"0    <TOP LEVEL>|2||this = [object Object]",
                                                          step + u"0    <TOP LEVEL>|3||this = [object Object]"}));
    // Set by the display script while the dialog is shown: taken up when the
    // debugger is left.
    std::ofstream(folder / "JSDebuggerDisplay.jsks")
        << "var frames_ = ID_getInfoObjectArray(); ID_installStepAcross(0);"
           " ks.trace(ID_getDebugString() + '|' + frames_[0].lineNumber);";
    answers = {u"continue", u"continue", u"continue"};
    display.lines.clear();
    EXPECT_EQ(Eval(u"debug('a');\nvar x = 1;\n'end';"), CString(u"end"));
    EXPECT_EQ(display.lines, (std::vector<std::u16string>{u"a|1", u"step breakpoint reached|2",
                                                          u"step breakpoint reached|3"}));
    // A wrong offset is the reader's error.
    int outcome = 0;
    Eval(u"ID_installStepOut('x')", &outcome);
    EXPECT_NE(outcome, 0);
}

TEST_F(DebuggerTest, AHaltInAStepThrowsIntoTheScript)
{
    UseFrameDisplay(folder);
    answers = {u"stepAcross", u"halt"};
    EXPECT_EQ(Eval(u"var caught = 'none';\ntry {\n  debug('go');\n  var a = 1;\n} catch (e) {\n"
                   u"  caught = e;\n}\ncaught;"),
              CString(u"execution halted in debugger"));
}

TEST_F(DebuggerTest, StatementsThrowsAndReportedErrorsStop)
{
    UseFrameDisplay(folder);
    // A debugger statement: arguments with the surplus ones, locals, this;
    // a halt there has no effect.
    answers = {u"halt"};
    EXPECT_EQ(Eval(u"function f(a, b) {\n  var loc = 'x', n = 2;\n  debugger;\n  return a + n;\n}\nf(1, 'two', 3);"),
              CString(u"3"));
    EXPECT_EQ(display.lines,
              std::vector<std::u16string>{
                  u"DebuggerHandler|0    f(a = 1, b = \"two\", 3)|3|loc = 'x';n = 2|this = [object Object]"});
    // A thrown exception stops once, where it is thrown (the display
    // script's own throw does not stop).
    answers = {u"continue"};
    display.lines.clear();
    EXPECT_EQ(Eval(u"function thr() { throw new Error('boom'); }\nfunction mid() { thr(); }\n"
                   u"try { mid(); } catch (e) {}\n'done';"),
              CString(u"done"));
    EXPECT_EQ(display.lines,
              std::vector<std::u16string>{u"Exception Getting Thrown|0    thr()|1||this = [object Object]"});
    // An error a native reports stops with its text, once, and stays the
    // script's error.
    answers = {u"continue"};
    display.lines.clear();
    int outcome = 0;
    Eval(u"function g() {\n  debug_dumpObj(null);\n}\ng();", &outcome);
    EXPECT_NE(outcome, 0);
    EXPECT_EQ(display.lines,
              std::vector<std::u16string>{u"debug: Argument number 1 is invalid.|0    g()|2||this = [object Object]"});
    // A syntax error stops when it is reported, with no frames.
    answers = {u"continue"};
    display.lines.clear();
    Eval(u"var = ;", &outcome);
    EXPECT_NE(outcome, 0);
    ASSERT_EQ(display.lines.size(), 1u);
    EXPECT_EQ(display.lines[0].substr(display.lines[0].size() - 6), u"|empty");
    EXPECT_NE(display.lines[0].find(u"SyntaxError"), std::u16string::npos) << CString(display.lines[0]).ToUtf8();
    // Out-of-memory errors never open the debugger.
    answers = {u"continue"};
    display.lines.clear();
    JSContext* cx = jsinterp::Context();
    JS::RootedValue none(cx);
    jsdebugger::ErrorReported(cx, u"out of memory", none);
    EXPECT_TRUE(display.lines.empty());
    jsdebugger::ErrorReported(cx, u"out of range", none);
    EXPECT_EQ(display.lines, std::vector<std::u16string>{u"out of range|empty"});
    // A frame's script: its file, the current line, its first line and extent.
    std::ofstream(folder / "JSDebuggerDisplay.jsks")
        << "var t_ = ID_getInfoObjectArray()[0]; ks.trace('frame|' + [t_.filename, t_.lineNumber,"
           " t_.scriptBaseLine, t_.scriptLineExtent, t_.isNativeFrame].join(','));";
    answers = {u"continue"};
    display.lines.clear();
    Eval(u"var a = 1;\nfunction h() {\n  debugger;\n}\nh();");
    EXPECT_EQ(display.lines, std::vector<std::u16string>{u"frame|test.jsks,3,2,3,false"});
}

TEST_F(DebuggerTest, ThisPropertiesOfTopLevelAndAfterTheThisCommand)
{
    std::ofstream(folder / "JSDebuggerDisplay.jsks")
        << "var frames_ = ID_getInfoObjectArray(); ks.trace(ID_getDebugString() + '|' + frames_.map(function (x) {"
           " return x.thisArray.filter(function (l) { return l.indexOf('topVar') >= 0 || l.indexOf('this =') == 0;"
           " }).join(','); }).join('/'));";
    // The top-level frame lists them; the function frame after "this" was
    // given (an odd number of times), from the next stop on.
    if (jsdebugger::ShowThisProperties())
        jsdebugger::ApplyCommand(u"this");
    answers = {u"this", u"continue", u"continue"};
    EXPECT_EQ(Eval(u"var topVar = 'five';\nfunction f() { debug('one'); debug('two'); return 1; }\nf();"),
              CString(u"1"));
    const std::u16string top = u"this = [object Object],this.topVar = 'five'";
    EXPECT_EQ(display.lines, (std::vector<std::u16string>{u"one|this = [object Object]/" + top,
                                                          u"one|this = [object Object]/" + top,
                                                          u"two|" + top + u"/" + top}));
    jsdebugger::ApplyCommand(u"this");
}

} // namespace debuggertest
} // namespace jstest
