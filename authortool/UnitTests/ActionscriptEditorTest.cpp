/*
 * Drives the script editors through three cases: starting the code model singleton, pasting into
 * the Actions panel, and commenting and uncommenting in a script file's tab. The two document
 * cases take the same path: open a media file, take the active document, guard it and the panel
 * state, find or toggle on the tab, cast it to its concrete class, then call its edit handlers.
 * Each pointer is asserted before its first use. The guards are destroyed in reverse order, so the
 * panel state is put back while the document is still open.
 */
#include "UnitTests/ActionscriptEditorTest.h"
#include "UnitTests/TimelinePanelTest.h"

#include <string>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/TextDocumentTab.h"
#include "ActionscriptEditor/TextDocumentView.h"
#include "ActionscriptEditor/UI_TextEditor_Kesto.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "History/Undo.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicLayer.h"
#include "mivrel/Exceptions.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "selftest/harness/KestoUnitTests.h"
#include "selftest/harness/OKStringDiff.h"
#include "selftest/harness/TestMedia.h"
#include "shell/App.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

namespace {

// The casts in the cases depend on these ids: a tab found under 491 has to be an
// ActionscriptFrameTab, and one found under 1027 a TextDocumentTab.
constexpr pellowhost::ITabType kActionsPanel = 491;
constexpr pellowhost::ITabType kScriptTab = 1027;

// The toggle runs only after a failed lookup, because on a tab that already shows it would flip
// the state the other way. The second lookup can still come back empty, so callers check the
// result.
pellowhost::PanelRef ShownTabOfType(pellowhost::PellowWorkspace* workSpaceP, pellowhost::ITabType type)
{
    pellowhost::PanelRef tab = pellowhost::PellowWorkspaceUtil::FindFirstTabOfType(workSpaceP, type);
    if (!tab) {
        pellowhost::PellowWorkspaceUtil::ToggleTabState(workSpaceP, type);
        tab = pellowhost::PellowWorkspaceUtil::FindFirstTabOfType(workSpaceP, type);
    }
    return tab;
}

// A text read back, up to its first zero byte.
std::string UpToZero(std::string text)
{
    // The npos check matters: resizing to npos would throw. "ab\0cd" becomes "ab", and a text
    // without a zero byte comes back unchanged.
    if (const size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    return text;
}

} // namespace

nubraunittesting::TestSuite* ActionscriptEditorTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<ActionscriptEditorTest>("CodeModelInit", &ActionscriptEditorTest::CodeModelInit));
    suite->AddTest(new TestCase<ActionscriptEditorTest>("Paste10000", &ActionscriptEditorTest::Paste10000));
    suite->AddTest(new TestCase<ActionscriptEditorTest>("CommentUncomment", &ActionscriptEditorTest::CommentUncomment));
    return suite;
}

void ActionscriptEditorTest::CodeModelInit(const TestContext&)
{
    // No result is looked at; the case passes when the call returns.
    kestoauth::CodeModelManager::Instance();
}

void ActionscriptEditorTest::Paste10000(const TestContext& ctx)
{
    OpenFile(ctx, "BaseFile.ksa", "ActionscriptEditor");
    kestopro::App* app = kestopro::App::GetApp();
    // A missing application gives a null document here, so the one assertion below covers both.
    kestopro::BaseDocument* doc = app ? app->GetActiveDocument() : nullptr;
    KS_UNITTEST_ASSERT(doc != NULL);
    AutoCloseDocument closer(doc);
    PreserveTabPanelState actions(kActionsPanel);
    pellowhost::PellowWorkspace* workSpaceP = pellowhost::PellowWorkspace::Get();
    KS_UNITTEST_ASSERT(workSpaceP != NULL);
    pellowhost::PanelRef tabPanel = ShownTabOfType(workSpaceP, kActionsPanel);
    KS_UNITTEST_ASSERT(tabPanel != NULL);
    auto* panel = dynamic_cast<kestoauth::ActionscriptFrameTab*>(tabPanel.get());
    KS_UNITTEST_ASSERT(panel != NULL);
    TimelinePanelTest::SelectFrames(0, 0, 1, true);
    panel->HandleEditSelectAll();
    panel->HandleEditCopy();
    // One copy feeds every paste. The resulting text is not compared; the case is about getting
    // through the count.
    for (int i = 0; i < 10000; ++i)
        panel->HandleEditPaste();
}

void ActionscriptEditorTest::CommentUncomment(const TestContext& ctx)
{
    OpenFile(ctx, "CommentUncomment.as", "ActionscriptEditor");
    kestopro::App* app = kestopro::App::GetApp();
    kestopro::BaseDocument* doc = app ? app->GetActiveDocument() : nullptr;
    KS_UNITTEST_ASSERT(doc != NULL);
    AutoCloseDocument closer(doc);
    PreserveTabPanelState scripts(kScriptTab);
    pellowhost::PellowWorkspace* workSpaceP = pellowhost::PellowWorkspace::Get();
    KS_UNITTEST_ASSERT(workSpaceP != NULL);
    // The script tab toggled on when none shows. Document tabs live with
    // the document tabs, not the panels, so when the workspace finds none
    // the active document's tab is the script's.
    const pellowhost::PanelRef shown = ShownTabOfType(workSpaceP, kScriptTab);
    // The pointer is raw, so the reference it may come from stays in a named local until the case
    // ends.
    pellowhost::PellowPanel* tabPanel = shown ? shown.get() : app->GetActiveDocumentPanel();
    KS_UNITTEST_ASSERT(tabPanel != NULL);
    auto* tab = dynamic_cast<kestoauth::TextDocumentTab*>(tabPanel);
    KS_UNITTEST_ASSERT(tab != NULL);
    kestoauth::TextDocumentView* ASFileView = tab->GetTextDocumentView();
    KS_UNITTEST_ASSERT(ASFileView != NULL);
    kestoauth::UI_TextEditor_Kesto& editor = *ASFileView->GetEditor();

    tab->SetText("function f(x)");
    // kUnchanged keeps whatever selection the previous step left; kInside selects from 1 to 5,
    // kEmpty puts a bare caret at 1, and kAll takes the whole text.
    enum Selection { kUnchanged, kInside, kEmpty, kAll };
    struct Step {
        Selection selection;
        bool comment;
        const char* expected;
    };
    const Step steps[] = {
        {kUnchanged, true, "//function f(x)"},   {kUnchanged, true, "////function f(x)"},
        {kUnchanged, false, "//function f(x)"},  {kInside, true, "////function f(x)"},
        {kInside, false, "//function f(x)"},     {kEmpty, false, "function f(x)"},
        {kAll, true, "/*function f(x)*/"},       {kInside, false, "/*function f(x)*/"},
        {kAll, false, "function f(x)"},
    };
    for (const Step& step : steps) {
        if (step.selection == kInside || step.selection == kEmpty) {
            editor.SetSelectionStart(1);
            editor.SetSelectionEnd(step.selection == kInside ? 5 : 1);
        } else if (step.selection == kAll) {
            ASFileView->HandleEditSelectAll();
        }
        if (step.comment)
            ASFileView->HandleEditCommentSelection();
        else
            ASFileView->HandleEditUncommentSelection();
        // An empty list means that no difference is tolerated.
        const OKStringDiffVector allowed;
        AssertStringContentsEqual(UpToZero(tab->GetText()), step.expected, "", allowed);
    }

    // Folding after commenting everything.
    ASFileView->HandleEditSelectAll();
    tab->SetText("trace(\"Hello\");\r\nfunction f(x)\r\n{\r\n     trace(\"Hello\");\r\n}\r\n");
    // The folds are toggled before the text is commented, so the check below also shows that no
    // line stays hidden afterwards.
    editor.ToggleAllFolds();
    ASFileView->HandleEditSelectAll();
    ASFileView->HandleEditCommentSelection();
    editor.RefreshStyle(0, -1);
    bool testPassed = true;
    for (int line = 0; line < 5; ++line)
        testPassed = testPassed && editor.IsLineFoldable(line) == (line == 0) && editor.IsLineVisible(line);
    KS_UNITTEST_ASSERT(testPassed);
}

} // namespace KestoUnitTests
