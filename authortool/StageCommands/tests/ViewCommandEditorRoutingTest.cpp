// The code editor rows of the document area's commands, with real code
// editors on the toolkit's component (Qt, offscreen): a script tab's
// editor takes them before the focused Actions panel's, except Select All;
// Check Syntax needs a script tab; the find rows reach the editor's find
// bar; without an editor the rows are disabled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ActionscriptEditor/TextEditorContainer.h"
#include "ActionscriptEditor/UI_TextEditorFindToolbar.h"
#include "ActionscriptEditor/tests/QtEditorEnvironment.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "Preferences/KSPreferences.h"
#include "StageCommands/ViewCommandHandler.h"
#include "StageCommands/tests/ViewCommandTestSupport.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/controls/Dialog.h"
#include "shell/App.h"
#include "AppDocuments/Documents.h"
#include "AppResources/ResourceManager.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"

using namespace sketchviewtest;
using orrin::uisupport::CommandRegistry;
using orrin::uisupport::EnablementParms;

namespace {

[[maybe_unused]] ::testing::Environment* const s_toolkit =
    ::testing::AddGlobalTestEnvironment(new codeeditortest::QtEditorEnvironment("kesto_StageCommands_editor_tests"));

class EditorTab : public kestopro::DocumentView, public kestoauth::TextEditorContainer {
public:
    explicit EditorTab(kestopro::BaseDocument& doc) : DocumentView(doc) {}
    bool IsKsDocumentView() const override { return false; }
    bool IsTextDocumentView() const override { return true; }
};

class EditorPanel : public pellowhost::PellowPanel, public kestoauth::TextEditorContainer {
public:
    EditorPanel() : PellowPanel(pellowhost::kActionsPanel, u"Actions") {}
    void ShowFrameScriptNavigator() override { ++navigatorShown; }
    int navigatorShown = 0;
};

class ViewCommandEditorRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"View Line Numbers", 1);
        viewcommandtest::LoadApplicationCommandRegistry();
        handler = ViewCommandHandler::GetInstance();
        view.SetPage(&stage.scene);
    }
    void TearDown() override
    {
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
        handler->ActivateDocumentView(nullptr);
        handler->DeactivateView(handler->GetActiveView());
    }
    EnablementParms Ask(const char16_t* name) { return viewcommandtest::AskCommand(*handler, name); }
    bool Run(const char16_t* name) { return viewcommandtest::RunCommand(*handler, name); }
    void Focus(pellowhost::PellowPanel* panel, bool gained = true)
    {
        handler->ListenToMessage(pellowhost::PellowTabPanelFocusChangedMessage{panel, gained});
    }

    kestopro::App app;
    StageDocument stage;
    TestSketchView view;
    kestopro::BaseDocument base{std::nullopt, u"Untitled-1"};
    viewcommandtest::StageDocumentView drawing{base, &view};
    ViewCommandHandler* handler = nullptr;
};

TEST_F(ViewCommandEditorRoutingTest, CodeEditorRowsPreferTheScriptTab)
{
    EditorTab tab{base};
    tab.InitializeText("one\ntwo\nthree");
    auto panel = std::make_shared<EditorPanel>();
    panel->InitializeText("panel");

    // Only a stage view: every row disabled, Line Numbers unchecked.
    handler->ActivateDocumentView(&drawing);
    for (const char16_t* name : {u"Edit.GoToLine", u"Edit.CheckSyntax", u"View.LineNumbers", u"View.WordWrap",
                                 u"View.ShowFrameScriptNavigator", u"Edit.CommentSelection", u"Debug.ToggleBreakpoint"})
        EXPECT_FALSE(Ask(name).enabled);
    EXPECT_FALSE(Ask(u"View.LineNumbers").checked);

    // Only the Actions panel: its editor, but no Check Syntax.
    Focus(panel.get());
    EXPECT_EQ(handler->GetFocusedActionsPanel(), static_cast<kestoauth::TextEditorContainer*>(panel.get()));
    EXPECT_TRUE(Ask(u"Edit.GoToLine").enabled);
    EXPECT_FALSE(Ask(u"Edit.CheckSyntax").enabled);
    EXPECT_TRUE(Ask(u"View.ShowFrameScriptNavigator").enabled);
    EXPECT_TRUE(Run(u"View.ShowFrameScriptNavigator"));
    EXPECT_EQ(panel->navigatorShown, 1);
    EXPECT_TRUE(Run(u"Edit.CommentSelection"));
    EXPECT_EQ(panel->GetText(), "//panel");
    // Another panel's focus, the Actions panel losing it and any
    // activation clear it; a message without a panel changes nothing.
    Focus(nullptr);
    EXPECT_NE(handler->GetFocusedActionsPanel(), nullptr);
    auto other = std::make_shared<pellowhost::PellowPanel>(pellowhost::ITabType(489), u"Find");
    Focus(other.get());
    EXPECT_EQ(handler->GetFocusedActionsPanel(), nullptr);
    Focus(panel.get());
    Focus(panel.get(), false);
    EXPECT_EQ(handler->GetFocusedActionsPanel(), nullptr);

    // A script tab beats the focused Actions panel: Go To Line asks for the
    // tab's line, Line Numbers switches the tab's, a breakpoint goes there.
    handler->ActivateDocumentView(&tab);
    Focus(panel.get());
    int asked = 0;
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([&asked](nubraui::controls::UI_Dialog& dialog) {
        ++asked;
        auto* edit =
            dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(dialog, "UI_INPUT_NUMBER"));
        ASSERT_TRUE(edit);
        edit->UI_UserEditedText(u"3");
        dialog.RequestDefault();
    });
    EXPECT_TRUE(Ask(u"Edit.GoToLine").enabled);
    EXPECT_TRUE(Run(u"Edit.GoToLine"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tab.GetEditor()->GetCurrentLineNumber(), 2);
    EXPECT_TRUE(Ask(u"View.LineNumbers").checked);
    EXPECT_TRUE(Run(u"View.LineNumbers"));
    EXPECT_FALSE(Ask(u"View.LineNumbers").checked);
    EXPECT_FALSE(tab.GetEditor()->AreLineNumbersShown());
    EXPECT_TRUE(panel->GetEditor()->AreLineNumbersShown());
    EXPECT_TRUE(Run(u"Debug.ToggleBreakpoint"));
    EXPECT_TRUE(tab.GetEditor()->MarkerPresent(2, kestoauth::UI_TextEditor_Kesto::kBreakpointMarker));
    EXPECT_EQ(panel->GetEditor()->MarkerNextPresent(0, kestoauth::UI_TextEditor_Kesto::kBreakpointMarker), -1);

    // Check Syntax needs a script tab.
    EXPECT_TRUE(Ask(u"Edit.CheckSyntax").enabled);
    handler->ActivateDocumentView(&drawing);
    EXPECT_FALSE(Ask(u"Edit.CheckSyntax").enabled);
}

TEST_F(ViewCommandEditorRoutingTest, FindRowsReachTheEditorsFindBar)
{
    EditorTab tab{base};
    ASSERT_TRUE(tab.CreateControlsContainer(nullptr));
    tab.InitializeText("stop(); play(); stop();");
    handler->ActivateDocumentView(&tab);
    EXPECT_TRUE(Ask(u"Edit.FindAndReplace").enabled);
    // An empty search box: no next or previous match to find.
    EXPECT_FALSE(Ask(u"Edit.FindNext").enabled);
    EXPECT_FALSE(Ask(u"Edit.FindPrev").enabled);
    tab.SetSelection({0, 4});
    EXPECT_TRUE(Run(u"Edit.FindAndReplace"));
    EXPECT_GT(tab.GetFindBar()->GetFrame().height, 0);
    EXPECT_EQ(tab.GetFindBar()->GetSearchBox()->GetText(), u"stop");
    EXPECT_TRUE(Ask(u"Edit.FindNext").enabled);
    EXPECT_TRUE(Run(u"Edit.FindNext"));
    std::pair<int, int> selection;
    tab.GetSelection(selection);
    EXPECT_EQ(selection, std::make_pair(16, 20));
    EXPECT_TRUE(Run(u"Edit.FindPrev"));
    tab.GetSelection(selection);
    EXPECT_EQ(selection, std::make_pair(0, 4));
}

TEST_F(ViewCommandEditorRoutingTest, EditRowsGoToTheScriptTabBeforeTheActionsPanelButSelectAllToThePanel)
{
    EditorTab tab{base};
    auto panel = std::make_shared<EditorPanel>();
    // Each row in turn on one editor, with the state it needs.
    auto runRows = [&](kestoauth::TextEditorContainer& editor) {
        editor.InitializeText("abc def");
        editor.SetSelection({0, 3});
        EXPECT_TRUE(Ask(u"Edit.Cut").enabled);
        EXPECT_TRUE(Run(u"Edit.Cut"));
        EXPECT_EQ(editor.GetText(), " def");
        editor.SetSelection({1, 4});
        EXPECT_TRUE(Run(u"Edit.Copy"));
        std::u16string copied;
        nubraui::clipboard::GetText(copied);
        EXPECT_EQ(copied, u"def");
        editor.SetSelection({0, 0});
        EXPECT_TRUE(Ask(u"Edit.Paste").enabled);
        EXPECT_TRUE(Run(u"Edit.Paste"));
        EXPECT_EQ(editor.GetText(), "def def");
        EXPECT_TRUE(Run(u"Edit.Undo"));
        EXPECT_EQ(editor.GetText(), " def");
        EXPECT_TRUE(Run(u"Edit.Redo"));
        EXPECT_EQ(editor.GetText(), "def def");
        EXPECT_TRUE(Run(u"Edit.Duplicate"));
        EXPECT_EQ(editor.GetText(), "def def\ndef def");
    };

    handler->ActivateDocumentView(&tab);
    Focus(panel.get());
    ASSERT_NE(handler->GetFocusedActionsPanel(), nullptr);
    panel->InitializeText("panel");
    runRows(tab);
    EXPECT_EQ(panel->GetText(), "panel");
    tab.SetSelection({0, 0});
    EXPECT_TRUE(Run(u"Edit.SelectAll"));
    EXPECT_FALSE(tab.HasSelection());
    EXPECT_TRUE(panel->HasSelection());

    // The drawing's tab with the Actions panel focused: all the panel's.
    handler->ActivateDocumentView(&drawing);
    Focus(panel.get());
    tab.InitializeText("tab");
    runRows(*panel);
    EXPECT_EQ(tab.GetText(), "tab");

    // Only the script tab: all the tab's, Select All too.
    handler->ActivateDocumentView(&tab);
    EXPECT_EQ(handler->GetFocusedActionsPanel(), nullptr);
    runRows(tab);
    tab.SetSelection({0, 0});
    EXPECT_TRUE(Run(u"Edit.SelectAll"));
    EXPECT_TRUE(tab.HasSelection());
}

} // namespace
