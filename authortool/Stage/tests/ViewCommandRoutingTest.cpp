// Where the document area's commands go: the four targets, the file and
// publish rows, the grid, guide and snapping switches of the document, and
// the code editor rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppFramework/SketchDocStage.h"
#include "AppFramework/standin/FindReplaceManager.h"
#include "AppFramework/tests/SketchViewFixture.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicFrame.h"
#include "Stage/TextEditorContainer.h"
#include "Stage/ViewCommandHandler.h"
#include "Stage/tests/ViewCommandTestSupport.h"
#include "shell/Documents.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/standin/EmptyPanel.h"

using namespace sketchviewtest;
using orrin::uisupport::CommandRegistry;
using orrin::uisupport::EnablementParms;

namespace {

// The calls a code editor received, in order.
class RecordingEditor : public kestoauth::TextEditorContainer
{
public:
    // The handlers push a name and the matching Can methods here return true, so a disabled row in
    // a test comes from the routing, not from this editor's answer.
    void HandleEditGoToLine() override { calls.push_back("GoToLine"); }
    bool CanEditGoToLine() override { return true; }
    void HandleCheckSyntax() override { calls.push_back("CheckSyntax"); }
    bool CanCheckSyntax() override { return true; }
    // Flips the flag instead of adding to `calls`, so a test sees this command through the row's
    // check mark and not in the recorded list.
    void HandleViewLineNumbers() override { lineNumbers = !lineNumbers; }
    // Returns the state of the switch, not whether the command is possible: the routing test reads
    // it back as the checked flag, true at first and false after one run.
    bool CanViewLineNumbers() override { return lineNumbers; }
    bool IsASDocumentView() override { return actionScript; }
    // Null until a test sets `target`, which is the case of a script tab with no drawing behind
    // it.
    CSketchView* GetTargetView() override { return target; }
    std::vector<std::string> calls;
    bool lineNumbers = true;
    bool actionScript = false;
    CSketchView* target = nullptr;
};

// Stands in for a drawing's tab. The stage view is handed in and not owned, so two of these over
// one document can each bring their own view, as `drawing` and `otherTab` do.
class RoutingDrawingView : public kestopro::DocumentView
{
public:
    RoutingDrawingView(kestopro::BaseDocument& doc, CSketchView* view) : DocumentView(doc), m_view(view) {}
    bool IsKsDocumentView() const override { return true; }
    bool IsTextDocumentView() const override { return false; }
    CSketchView* GetSketchView() override { return m_view; }
    // Returns the public `saveAs` flag, so a test can flip the answer between activations and see
    // which rows follow it.
    bool CanFileSaveAs() const override { return saveAs; }
    bool saveAs = true;

private:
    CSketchView* m_view;
};

// One object is both the active document view and the code editor, so activating it is enough for
// its own `calls` to receive the routed commands.
class RoutingScriptView : public kestopro::DocumentView, public RecordingEditor
{
public:
    explicit RoutingScriptView(kestopro::BaseDocument& doc) : DocumentView(doc) {}
    bool IsKsDocumentView() const override { return false; }
    bool IsTextDocumentView() const override { return true; }
};

// Carries the kActionsPanel id together with the editor interface. A plain panel with another id
// takes the focus away without becoming the focused Actions panel.
class RoutingActionsPanel : public pellowhost::PellowPanel, public RecordingEditor
{
public:
    RoutingActionsPanel() : PellowPanel(pellowhost::kActionsPanel, u"Actions") {}
    void ShowFrameScriptNavigator() override { calls.push_back("Navigator"); }
};

// Counts the saves of the Actions panel's edited script.
struct CountingController : kestoauth::ActionscriptFrameTabController {
    void PreActionContainerChange() override { ++saves; }
    int saves = 0;
};

// The handler is a singleton that outlives each test, while the document, views and controller are
// members built anew for each one. Whatever SetUp or a test registers must therefore be undone in
// TearDown, before the members are destroyed.
class ViewCommandRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because Id() looks commands up by name in this registry.
        viewcommandtest::LoadApplicationCommandRegistry();
        handler = ViewCommandHandler::GetInstance();
        // Both views show the same scene of the same document, which is what lets a switch run in
        // one tab be checked in the other.
        view.SetPage(&stage.scene);
        second.SetPage(&stage.scene);
        kestoauth::ActionscriptFrameTabController::SetOpenPanelController(&controller);
    }
    void TearDown() override
    {
        // The registered pointer is to a fixture member, so it is cleared while the controller
        // still exists.
        kestoauth::ActionscriptFrameTabController::SetOpenPanelController(nullptr);
        // The active view may be one of the fixture's own, so the singleton is made to let go of
        // it before the members are destroyed.
        handler->ActivateDocumentView(nullptr);
        handler->DeactivateView(handler->GetActiveView());
    }
    int32_t Id(const char16_t* name) { return CommandRegistry::Get().CommandIDForName(name); }
    // Asks for a row's state without running it. Both flags start false, so a row the handler
    // leaves untouched reads as disabled and unchecked; the text it may fill in is dropped.
    EnablementParms Ask(const char16_t* name)
    {
        bool enabled = false, checked = false;
        std::u16string text;
        handler->DoCommandEnabled(Id(name), enabled, checked, text);
        EnablementParms parms;
        parms.enabled = enabled;
        parms.checked = checked;
        return parms;
    }
    // The result tells that the command was handled, not that it had an effect: publishing with no
    // target also returns true. Tests check effects separately.
    bool Run(const char16_t* name) { return handler->DoHandleCommand(Id(name)); }

    StageDocument stage;
    TestSketchView view;
    TestSketchView second;
    kestopro::BaseDocument base{std::nullopt, u"Untitled-1"};
    RoutingDrawingView drawing{base, &view};
    RoutingDrawingView otherTab{base, &second};
    RoutingScriptView script{base};
    CountingController controller;
    ViewCommandHandler* handler = nullptr;
};

// Each switch is flipped through the second tab and read back in the first. If it starts
// unchecked, both tabs must read checked after the run; a state kept per view would leave the
// first one unchecked.
TEST_F(ViewCommandRoutingTest, TwoTabsOfOneDocumentShareGridGuidesAndSnapping)
{
    const char16_t* switches[] = {u"Grid.ShowGrid", u"Guides.ShowGuides", u"Guides.LockGuides",
                                  u"Snapping.SnapToGrid", u"Snapping.SnapToPixels"};
    for (const char16_t* name : switches) {
        // Narrows the name character by character, which is enough for these plain ASCII names.
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        handler->ActivateDocumentView(&drawing);
        ASSERT_EQ(handler->GetStageNode(), &view);
        ASSERT_NE(view.GetDocument(), nullptr);
        ASSERT_TRUE(handler->HasCommandEnabler(Id(name)));
        // The starting state is read, not assumed, so the test holds whichever way a switch is set
        // in a new document.
        const bool before = Ask(name).checked;
        EXPECT_TRUE(Ask(name).enabled);
        handler->ActivateDocumentView(&otherTab);
        EXPECT_EQ(Ask(name).checked, before);
        EXPECT_TRUE(Run(name));
        EXPECT_EQ(Ask(name).checked, !before);
        handler->ActivateDocumentView(&drawing);
        EXPECT_EQ(Ask(name).checked, !before);
    }
    EXPECT_NE(StageOf(stage.doc).GetPaperType(), 0);
    // The dialogs are not there yet.
    EXPECT_FALSE(Ask(u"Grid.EditGrid").enabled);
    // Without a stage view the switches are off.
    handler->ActivateDocumentView(&script);
    EXPECT_FALSE(Ask(u"Grid.ShowGrid").enabled);
    EXPECT_FALSE(Ask(u"Grid.ShowGrid").checked);
}

// Two pages of one document each get a guide, and only the scene's may go. Clearing per document
// would fail the check on `other`.
TEST_F(ViewCommandRoutingTest, ClearGuidesActsOnTheShownPageOnly)
{
    CDocumentPage other{&stage.doc};
    other.SetContent(new CPicPage);
    handler->ActivateDocumentView(&drawing);
    EXPECT_FALSE(Ask(u"Guides.ClearGuides").enabled);
    CGuideLine onScene(false, 300);
    stage.content->AddGuide(onScene);
    CGuideLine onOther(true, 500);
    other.GetContent()->AddGuide(onOther);
    // Enabled by the scene's guide. After the run the row is disabled again although `other` still
    // has one, so the enabler looks at the shown page as the command does.
    EXPECT_TRUE(Ask(u"Guides.ClearGuides").enabled);
    EXPECT_TRUE(Run(u"Guides.ClearGuides"));
    EXPECT_FALSE(StageOf(stage.doc).HasGuides(&stage.scene));
    EXPECT_TRUE(StageOf(stage.doc).HasGuides(&other));
    EXPECT_FALSE(Ask(u"Guides.ClearGuides").enabled);
    // The page is a local whose content was allocated above. The checks before this are EXPECTs,
    // which do not leave the test, so this line is reached even when one fails.
    other.FreeContents();
}

TEST_F(ViewCommandRoutingTest, PublishGoesToTheDrawingAScriptTabTargets)
{
    // A script tab without a target: nothing happens, the item is disabled.
    handler->ActivateDocumentView(&script);
    EXPECT_EQ(handler->TargetStageView(), nullptr);
    EXPECT_FALSE(Ask(u"File.Publish").enabled);
    // With no target the command still counts as handled; the save count staying at 0 shows that
    // it stopped before saving the script.
    EXPECT_TRUE(Run(u"File.Publish"));
    EXPECT_EQ(controller.saves, 0);

    // An ActionScript tab that targets the drawing: the edited script is
    // saved, then the drawing's view publishes (an untitled drawing says
    // so and writes nothing).
    script.actionScript = true;
    // Set before the view is activated again, so the activation and the queries after it see a
    // script tab with a drawing behind it.
    script.target = &view;
    handler->ActivateDocumentView(&script);
    EXPECT_EQ(handler->TargetStageView(), &view);
    EXPECT_TRUE(Ask(u"File.Publish").enabled);
    EXPECT_TRUE(Run(u"File.Publish"));
    // Exactly one save, made by Run: asking for the row's state must not save the script.
    EXPECT_EQ(controller.saves, 1);
}

// The view's CanFileSaveAs answer drives three rows at once: with true Save All, Save As and
// Publish are enabled, with false all three are disabled.
TEST_F(ViewCommandRoutingTest, SaveAllAndTemplateFollowTheActiveViewsSaveAs)
{
    for (bool saveAs : {true, false}) {
        SCOPED_TRACE(saveAs);
        drawing.saveAs = saveAs;
        handler->ActivateDocumentView(&drawing);
        EXPECT_EQ(Ask(u"File.SaveAll").enabled, saveAs);
        EXPECT_EQ(Ask(u"File.SaveAs").enabled, saveAs);
        EXPECT_EQ(Ask(u"File.Publish").enabled, saveAs);
        // The template dialog is not there yet: disabled either way.
        EXPECT_FALSE(Ask(u"File.SaveAsTemplate").enabled);
    }
}

TEST_F(ViewCommandRoutingTest, ImportToStageNeedsAPlainDestination)
{
    CPicLayer* layer = stage.AddLayer({5});
    // The check is given only a view, so the layer under test is made the current one beforehand.
    layer->SetCurrent();
    handler->ActivateDocumentView(&drawing);
    EXPECT_TRUE(ViewCommandHandler::ImportToStageAllowed(&view));
    // Turns the same frame into a motion span, so the key mode is the one thing that differs
    // between the allowed and the refused answer.
    layer->FindFrame(0)->SetKeyMode(CPicFrame::NormalizeKeyMode(CPicFrame::kMotionSpan | CPicFrame::kDefaultKeyMode));
    EXPECT_FALSE(ViewCommandHandler::ImportToStageAllowed(&view));
    // A null view is a valid question and gets a plain no.
    EXPECT_FALSE(ViewCommandHandler::ImportToStageAllowed(nullptr));
    // The importer is not there yet.
    EXPECT_FALSE(Ask(u"Import.ImportToStage").enabled);
}

TEST(ViewCommandVideoPath, ProposedFolders)
{
    namespace fs = std::filesystem;
    const fs::path existing = fs::temp_directory_path();
    const std::u16string there = existing.u16string();
    // Nothing here creates this folder, and the fallback cases depend on it being absent: if it
    // existed, the stored folder would win over the movie's folder.
    const std::u16string gone = (existing / "kesto-video-export-gone-folder").u16string();
    // The fields follow the argument order of ProposedVideoExportPath. The expected value is the
    // chosen folder, a slash and the title without its .xks: with no stored folder and no movie
    // path, an existing last open folder gives that folder plus "/Untitled-1".
    const struct {
        const char* name;
        std::u16string stored, path, title, lastOpen, documents, expected;
    } cases[] = {
        {"stored folder", there, u"/movies/Ball.xks", u"Ball.xks", u"", u"", there + u"/Ball"},
        {"stored folder gone: the movie's folder", gone, u"/movies/Ball.xks", u"Ball.xks", u"", u"",
         u"/movies/Ball"},
        {"untitled: the last open folder", u"", u"", u"Untitled-1", there, gone, there + u"/Untitled-1"},
        {"untitled, last open gone: documents", u"", u"", u"Untitled-1", gone, there, there + u"/Untitled-1"},
        {"untitled, nothing there", u"", u"", u"Untitled-1", gone, gone, u"/Untitled-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ViewCommandHandler::ProposedVideoExportPath(c.stored, c.path, c.title, c.lastOpen, c.documents),
                  c.expected);
    }
}

TEST_F(ViewCommandRoutingTest, CodeEditorRowsPreferTheScriptTab)
{
    auto panel = std::make_shared<RoutingActionsPanel>();
    // The panel's editor side, the one that GetFocusedActionsPanel is compared with below.
    RecordingEditor& panelEditor = *panel;
    // Sends the focus message straight to the handler, as gained focus, so no panel manager or
    // window is needed.
    auto focus = [&](pellowhost::PellowPanel* p) {
        handler->ListenToMessage(pellowhost::PellowTabPanelFocusChangedMessage{p, true});
    };
    // Only a stage view: every row disabled, Line Numbers unchecked.
    handler->ActivateDocumentView(&drawing);
    for (const char16_t* name : {u"Edit.GoToLine", u"Edit.CheckSyntax", u"View.LineNumbers", u"View.WordWrap",
                                 u"View.ShowFrameScriptNavigator"}) {
        EXPECT_FALSE(Ask(name).enabled);
    }
    EXPECT_FALSE(Ask(u"View.LineNumbers").checked);

    // Only the Actions panel: its editor, but no Check Syntax.
    focus(panel.get());
    EXPECT_EQ(handler->GetFocusedActionsPanel(), &panelEditor);
    EXPECT_TRUE(Ask(u"Edit.GoToLine").enabled);
    // The panel's own CanCheckSyntax returns true, so the refusal comes from the handler.
    EXPECT_FALSE(Ask(u"Edit.CheckSyntax").enabled);
    EXPECT_TRUE(Ask(u"View.ShowFrameScriptNavigator").enabled);
    EXPECT_TRUE(Run(u"View.ShowFrameScriptNavigator"));
    EXPECT_EQ(panelEditor.calls, std::vector<std::string>{"Navigator"});
    // Emptied so that the check at the end can prove no later command reached the panel.
    panelEditor.calls.clear();
    // A message without a panel changes nothing; another panel's focus,
    // the Actions panel losing it and any activation (of the same view
    // too) clear it.
    focus(nullptr);
    EXPECT_EQ(handler->GetFocusedActionsPanel(), &panelEditor);
    auto other = std::make_shared<pellowhost::PellowPanel>(pellowhost::ITabType(489), u"Find");
    focus(other.get());
    EXPECT_EQ(handler->GetFocusedActionsPanel(), nullptr);
    focus(panel.get());
    handler->ListenToMessage(pellowhost::PellowTabPanelFocusChangedMessage{panel.get(), false});
    EXPECT_EQ(handler->GetFocusedActionsPanel(), nullptr);
    focus(panel.get());
    // The drawing is already the active view; activating it again must still drop the focused
    // panel.
    handler->ActivateDocumentView(&drawing);
    EXPECT_EQ(handler->GetFocusedActionsPanel(), nullptr);

    // A script tab beats the focused Actions panel.
    handler->ActivateDocumentView(&script);
    // Focus is given after the activation, because activating a view clears it. In the other order
    // the panel would not compete and the preference would go untested.
    focus(panel.get());
    EXPECT_TRUE(Ask(u"Edit.GoToLine").enabled);
    EXPECT_TRUE(Ask(u"View.LineNumbers").enabled);
    EXPECT_TRUE(Ask(u"View.LineNumbers").checked);
    EXPECT_TRUE(Run(u"Edit.GoToLine"));
    EXPECT_TRUE(Run(u"View.LineNumbers"));
    EXPECT_FALSE(Ask(u"View.LineNumbers").checked);
    // Line Numbers also went to the script tab, but its handler flips a flag and leaves no entry
    // here.
    EXPECT_EQ(script.calls, std::vector<std::string>{"GoToLine"});
    EXPECT_TRUE(panelEditor.calls.empty());

    // The view options ask the editor; Check Syntax needs a script tab.
    EXPECT_TRUE(Ask(u"Edit.CheckSyntax").enabled);
    handler->ActivateDocumentView(&drawing);
    EXPECT_FALSE(Ask(u"Edit.CheckSyntax").enabled);
}

} // namespace

namespace {

// A code editor with a find of its own, recording its calls.
class FindingEditor : public RecordingEditor
{
public:
    void HandleEditFindAndReplace() override { calls.push_back("FindAndReplace"); }
    bool CanEditFindAndReplace() override { return true; }
    void HandleEditFindNext() override { calls.push_back("FindNext"); }
    bool CanEditFindNext() override { return true; }
    void HandleEditFindPrev() override { calls.push_back("FindPrev"); }
    // The one refusal among the three, so the test can tell the editor's own answer from a row
    // that is simply enabled.
    bool CanEditFindPrev() override { return false; }
};

class FindingScriptView : public kestopro::DocumentView, public FindingEditor
{
public:
    explicit FindingScriptView(kestopro::BaseDocument& doc) : DocumentView(doc) {}
    bool IsKsDocumentView() const override { return false; }
    bool IsTextDocumentView() const override { return true; }
};

// Counts the searches run again.
class CountingFind : public FindReplaceManager
{
public:
    // Replaces the real search, so the test needs nothing to search in.
    void DoFindNext() override { ++searches; }
    int searches = 0;
};

// Builds the Find and Replace panel as an empty one.
class FindPanelFactory : public pellowhost::PanelFactory
{
public:
    pellowhost::PanelRef ConstructPanel(pellowhost::ITabType id) override
    {
        // Other panel ids fall through to the normal factory.
        if (id == pellowhost::kFindReplacePanel)
            return std::make_shared<pellowhost::EmptyPanel>(id, u"Find and Replace");
        return PanelFactory::ConstructPanel(id);
    }
};

} // namespace

TEST_F(ViewCommandRoutingTest, FindRowsGoToTheCodeEditorElseToTheStage)
{
    // A script tab's editor takes the three rows.
    FindingScriptView finding{base};
    handler->ActivateDocumentView(&finding);
    EXPECT_TRUE(Ask(u"Edit.FindAndReplace").enabled);
    EXPECT_TRUE(Ask(u"Edit.FindNext").enabled);
    EXPECT_FALSE(Ask(u"Edit.FindPrev").enabled);
    // Find Previous was just reported disabled, yet running it still reaches the editor:
    // DoHandleCommand does not ask the enabler first, so callers must.
    for (const char16_t* name : {u"Edit.FindAndReplace", u"Edit.FindNext", u"Edit.FindPrev"})
        EXPECT_TRUE(Run(name));
    EXPECT_EQ(finding.calls, (std::vector<std::string>{"FindAndReplace", "FindNext", "FindPrev"}));

    // The stage: Find Next runs the panel's search again, nothing without
    // one; Find Previous is offered and does nothing.
    handler->ActivateDocumentView(&drawing);
    EXPECT_TRUE(Ask(u"Edit.FindNext").enabled);
    EXPECT_TRUE(Ask(u"Edit.FindPrev").enabled);
    EXPECT_TRUE(Run(u"Edit.FindNext"));
    {
        // Constructing the manager is what makes it the one Find Next uses; leaving the block
        // resets sInstance to null.
        CountingFind find;
        EXPECT_TRUE(Run(u"Edit.FindNext"));
        EXPECT_TRUE(Run(u"Edit.FindPrev"));
        // Two commands ran but one search is counted: Find Previous on the stage is accepted and
        // ignored.
        EXPECT_EQ(find.searches, 1);
    }
    EXPECT_EQ(FindReplaceManager::sInstance, nullptr);

    // Find and Replace shows and hides the panel, and is off where there is
    // no panel to show (or no panel host).
    ASSERT_EQ(pellowhost::PanelManager::PeekInstance(), nullptr);
    EXPECT_FALSE(Ask(u"Edit.FindAndReplace").enabled);
    EXPECT_TRUE(Run(u"Edit.FindAndReplace"));
    PELLOWSetMainScreenVisibleFrame({0, 0, 1400, 900});
    auto workspace = std::make_unique<pellowhost::PellowWorkspace>(nullptr);
    ASSERT_TRUE(workspace->InitializePellowContainers({0, 0, 1400, 900}));
    pellowhost::PanelManager& manager = pellowhost::PanelManager::Instance();
    // Installed before the panel is first shown, so that it is this factory that builds it.
    manager.SetFactory(std::make_unique<FindPanelFactory>());
    workspace->ShowWorkspace();
    ASSERT_NE(manager.ShowPanel(pellowhost::kFindReplacePanel, pellowhost::PanelManager::kShow), nullptr);
    ASSERT_TRUE(manager.IsPanelShown(pellowhost::kFindReplacePanel));
    EXPECT_TRUE(Ask(u"Edit.FindAndReplace").enabled);
    // The panel was shown just above, so the three runs must hide it, show it and hide it again.
    for (bool shown : {false, true, false}) {
        EXPECT_TRUE(Run(u"Edit.FindAndReplace"));
        EXPECT_EQ(manager.IsPanelShown(pellowhost::kFindReplacePanel), shown);
    }
    workspace.reset();
}

namespace {

// A code editor whose Edit menu commands are all available, recording them
// under its own name.
class EditMenuEditor : public kestoauth::TextEditorContainer
{
public:
    // The log is a reference shared by both editors, so one list holds the order of calls across
    // them; it must outlive the editor.
    explicit EditMenuEditor(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void HandleEditUndo() override { Note("Undo"); }
    bool CanEditUndo() override { return true; }
    void HandleEditRedo() override { Note("Redo"); }
    bool CanEditRedo() override { return true; }
    void HandleEditCut() override { Note("Cut"); }
    bool CanEditCut() override { return true; }
    void HandleEditCopy() override { Note("Copy"); }
    bool CanEditCopy() override { return true; }
    void HandleEditPaste() override { Note("Paste"); }
    bool CanEditPaste() override { return true; }
    void HandleEditDuplicateLines() override { Note("Duplicate"); }
    bool CanEditDuplicateLines() override { return true; }
    void HandleEditSelectAll() override { Note("SelectAll"); }
    bool CanEditSelectAll() override { return true; }

private:
    // Prefixes the editor's name, so Cut on the script tab is logged as "tab Cut" and on the panel
    // as "panel Cut".
    void Note(const char* command) { m_log.push_back(m_name + " " + command); }
    std::vector<std::string>& m_log;
    std::string m_name;
};

class EditMenuScriptView : public kestopro::DocumentView, public EditMenuEditor
{
public:
    EditMenuScriptView(kestopro::BaseDocument& doc, std::vector<std::string>& log)
        : DocumentView(doc), EditMenuEditor(log, "tab")
    {
    }
    bool IsKsDocumentView() const override { return false; }
    bool IsTextDocumentView() const override { return true; }
};

class EditMenuActionsPanel : public pellowhost::PellowPanel, public EditMenuEditor
{
public:
    explicit EditMenuActionsPanel(std::vector<std::string>& log)
        : PellowPanel(pellowhost::kActionsPanel, u"Actions"), EditMenuEditor(log, "panel")
    {
    }
};

} // namespace

TEST_F(ViewCommandRoutingTest, EditRowsGoToTheScriptTabBeforeTheActionsPanelButSelectAllToThePanel)
{
    std::vector<std::string> log;
    EditMenuScriptView tab{base, log};
    auto panel = std::make_shared<EditMenuActionsPanel>(log);
    // The order here is the order of the entries in the expected lists below.
    const char16_t* rows[] = {u"Edit.Cut", u"Edit.Copy", u"Edit.Paste", u"Edit.Undo",
                              u"Edit.Redo", u"Edit.Duplicate", u"Edit.SelectAll"};
    // Starts from an empty log and returns a copy, so each list covers one pass alone. Asking logs
    // nothing, so seven rows give seven entries.
    auto runAll = [&] {
        log.clear();
        for (const char16_t* name : rows) {
            EXPECT_TRUE(Ask(name).enabled);
            EXPECT_TRUE(Run(name));
        }
        return log;
    };

    handler->ActivateDocumentView(&tab);
    handler->ListenToMessage(pellowhost::PellowTabPanelFocusChangedMessage{panel.get(), true});
    // Without a focused panel the next comparison could not show which of the two editors is
    // preferred.
    ASSERT_NE(handler->GetFocusedActionsPanel(), nullptr);
    // Both editors are able to take every row, so the list shows the preference itself: six rows
    // go to the tab and Select All alone to the panel.
    EXPECT_EQ(runAll(), (std::vector<std::string>{"tab Cut", "tab Copy", "tab Paste", "tab Undo", "tab Redo",
                                                  "tab Duplicate", "panel SelectAll"}));

    // The drawing's tab with the Actions panel focused: all the panel's.
    handler->ActivateDocumentView(&drawing);
    handler->ListenToMessage(pellowhost::PellowTabPanelFocusChangedMessage{panel.get(), true});
    EXPECT_EQ(runAll(), (std::vector<std::string>{"panel Cut", "panel Copy", "panel Paste", "panel Undo",
                                                  "panel Redo", "panel Duplicate", "panel SelectAll"}));

    // Only the script tab: all the tab's.
    handler->ActivateDocumentView(&tab);
    // The panel still exists and was focused a moment ago; activating the tab dropped it, which is
    // why Select All now goes to the tab.
    EXPECT_EQ(handler->GetFocusedActionsPanel(), nullptr);
    EXPECT_EQ(runAll(), (std::vector<std::string>{"tab Cut", "tab Copy", "tab Paste", "tab Undo", "tab Redo",
                                                  "tab Duplicate", "tab SelectAll"}));
}
