// The errors of a run: entries, headers and the one message a run shows.
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"

#include "Utility/DialogHandler.h"

namespace jstest {
namespace {

using ErrorTest = HostTest;

TEST_F(ErrorTest, SyntaxErrorOfACommandFile)
{
    const CString err = WriteFile("err.jsks", "var a=1;\nvar b=2;\nvar c=;\n");
    CString result;
    EXPECT_EQ(Host().RunCommand(err, &result, true), scriptoutcome::kFailed);
    const std::u16string start = u"A JavaScript error occurred.\nAt line 3 of file \"err.jsks\":\nvar c=;\n";
    EXPECT_EQ(result.Str().substr(0, start.size()), start) << result.ToUtf8();
    EXPECT_EQ(result.Str().back(), u'\n');
    EXPECT_NE(result.Find(u"SyntaxError"), -1);
    // One box a run, with the message.
    ASSERT_EQ(m_alerts.boxes.size(), 1u);
    EXPECT_EQ(m_alerts.boxes[0].text, result.Str());
    EXPECT_EQ(m_alerts.boxes[0].flags, alertstyle::kIconWarning);
    EXPECT_TRUE(JSInterp::LastRunFailed());
    // The next run starts clean.
    EXPECT_EQ(Eval(u"'clean'"), CString(u"clean"));
    EXPECT_TRUE(JSInterp::GetCollectedErrors().IsEmpty());
}

TEST_F(ErrorTest, MessagesOfFailedRuns)
{
    const struct {
        const char* name;
        std::u16string script;
        std::u16string expected;
    } cases[] = {
        {"uncaught throw", u"throw 'boom';",
         u"A JavaScript error occurred.\nAt line 1 of file \"test.jsks\":\nuncaught exception: boom\n"},
        {"runtime error names no source line", u"var x = 1;\nnothing.here;",
         u"A JavaScript error occurred.\nAt line 2 of file \"test.jsks\":\nReferenceError: nothing is not defined\n"},
        {"alert without arguments", u"alert()",
         u"A JavaScript error occurred.\nAt line 1 of file \"test.jsks\":\nWrong number of arguments passed to function \"alert\".\n"},
        {"a class's report", u"ks.trace()",
         u"A JavaScript error occurred.\nAt line 1 of file \"test.jsks\":\nWrong number of arguments passed to function \"trace\".\n"},
    };
    for (const auto& c : cases) {
        int outcome = 0;
        EXPECT_EQ(Eval(c.script, &outcome).Str(), c.expected) << c.name;
        EXPECT_EQ(outcome, scriptoutcome::kFailed) << c.name;
    }
}

TEST_F(ErrorTest, HeadersByWhatTheErrorsName)
{
    // No reports and no active document: the hint to open one.
    CString message;
    JSInterp::GetErrorString(nullptr, CString(u"/a/b/tool.jsks"), CString(), &message);
    EXPECT_EQ(message.Str(), u"While executing tool.jsks, a JavaScript error occurred.\nOpen a Kesto document (KSA) before running this script.");
    JSInterp::GetErrorString(nullptr, CString(u"/a/b/tool.jsks"), CString(u"run"), &message);
    EXPECT_EQ(message.Str(), u"While executing run in tool.jsks, a JavaScript error occurred.\nOpen a Kesto document (KSA) before running this script.");
    JSInterp::GetErrorString(nullptr, CString(), CString(), &message);
    EXPECT_EQ(message.Str(), u"A JavaScript error occurred.\nOpen a Kesto document (KSA) before running this script.");
}

TEST_F(ErrorTest, AlertShowsTheFirstArgument)
{
    EXPECT_EQ(Eval(u"alert('one', 'two')"), CString(u"undefined"));
    ASSERT_EQ(m_alerts.boxes.size(), 1u);
    EXPECT_EQ(m_alerts.boxes[0].text, u"one");
    m_alerts.answer = alertstyle::kAnswerOk;
    EXPECT_EQ(Eval(u"confirm('sure?')"), CString(u"true"));
    m_alerts.answer = alertstyle::kAnswerCancel;
    EXPECT_EQ(Eval(u"confirm('sure?')"), CString(u"false"));
}

TEST_F(ErrorTest, PromptGivesTheEnteredTextOrNull)
{
    std::vector<std::pair<CString, CString>> asked;  // message, initial text
    CString entry;
    struct Uninstall {
        ~Uninstall() { JSUtility::InstallPromptRunner(nullptr); }
    } uninstall;
    JSUtility::InstallPromptRunner([&](const CString& message, const CString& text) {
        asked.emplace_back(message, text);
        return entry;
    });
    entry = CString(u"Ball");
    EXPECT_EQ(Eval(u"prompt('Name?', 'Layer 1') + '!'"), CString(u"Ball!"));
    EXPECT_EQ(Eval(u"typeof prompt('Name?', 12)"), CString(u"string"));
    // Cancel and an empty entry both give null.
    entry = CString();
    EXPECT_EQ(Eval(u"prompt('Name?') === null"), CString(u"true"));
    // A second argument that cannot be read as text leaves the field empty.
    EXPECT_EQ(Eval(u"prompt('Name?', {toString: function () { throw 1; }}) === null"), CString(u"true"));
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0], std::make_pair(CString(u"Name?"), CString(u"Layer 1")));
    EXPECT_EQ(asked[1].second, CString(u"12"));
    EXPECT_EQ(asked[2].second, CString());
    EXPECT_EQ(asked[3].second, CString());
    int outcome = 0;
    EXPECT_NE(Eval(u"prompt()", &outcome).Find(u"function \"prompt\""), -1);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    // Quiet runs write the message to Output and ask no one.
    Host().SetQuietMode(true);
    entry = CString(u"never");
    EXPECT_EQ(Eval(u"prompt('Quietly?') === null"), CString(u"true"));
    Host().SetQuietMode(false);
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_NE(m_output.text_.find(u"Quietly?\n"), std::u16string::npos);
    // Without a dialog nothing is asked.
    JSUtility::InstallPromptRunner(nullptr);
    EXPECT_EQ(Eval(u"prompt('Name?', 'x') === null"), CString(u"true"));
}

struct CheckboxAnswers : kestoprocore::ui::KestoDialogHandler {
    int answer = alertstyle::kAnswerOk;
    bool tick = true;
    std::vector<std::pair<CString, CString>> shown;  // title, text
    int DoMessageBoxWithCheckbox(const CString& title, const CString& text, bool& checked) override
    {
        shown.emplace_back(title, text);
        checked = tick;
        return answer;
    }
};

TEST_F(ErrorTest, ConfirmWithOptionAnswersTheButtonAndTheBox)
{
    CheckboxAnswers answers;
    kestoprocore::ui::KestoDialogHandler* previous = kestoprocore::ui::InstallMasterKestoDialogHandler(&answers);
    EXPECT_EQ(Eval(u"confirmWithOption('Go on?').join()"), CString(u"true,true"));
    answers.tick = false;
    EXPECT_EQ(Eval(u"confirmWithOption('Go on?').join()"), CString(u"true,false"));
    answers.answer = alertstyle::kAnswerCancel;
    answers.tick = true;
    EXPECT_EQ(Eval(u"confirmWithOption('Go on?').join()"), CString(u"false,false")) << "a ticked box cancelled";
    ASSERT_EQ(answers.shown.size(), 3u);
    EXPECT_EQ(answers.shown[0].first, CString(u"Kesto Pro"));
    EXPECT_EQ(answers.shown[0].second, CString(u"Go on?"));
    // Quiet runs write the text to Output unless the box must show.
    Host().SetQuietMode(true);
    bool checked = true;
    EXPECT_EQ(JSUtility::DisplayMessageBoxWithCheckbox(CString(u"quietly"), 1, checked, false), 0);
    EXPECT_FALSE(checked);
    EXPECT_EQ(m_output.text_, u"quietly\n");
    EXPECT_EQ(JSUtility::DisplayMessageBoxWithCheckbox(CString(u"shown"), 1, checked, true), alertstyle::kAnswerCancel);
    Host().SetQuietMode(false);
    EXPECT_EQ(answers.shown.size(), 4u);
    int outcome = 0;
    EXPECT_NE(Eval(u"confirmWithOption()", &outcome).Find(u"function \"confirmWithOption\""), -1);
    kestoprocore::ui::InstallMasterKestoDialogHandler(previous);
}

}  // namespace
}  // namespace jstest
