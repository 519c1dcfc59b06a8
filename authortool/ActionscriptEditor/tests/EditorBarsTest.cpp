// The editor's toolbar (controls by editor type and width, the target
// path), its find bar (enabling, the search text, the rows and heights,
// the options per editor), its context menu (items, their enabling and
// their commands) and the help look-up's text and maps.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ActionscriptEditor/TextEditorContainer.h"
#include "ActionscriptEditor/TextEditorContextMenu_Kesto.h"
#include "ActionscriptEditor/TextEditorHelpManager.h"
#include "ActionscriptEditor/UI_TextEditorContainerToolbar.h"
#include "ActionscriptEditor/UI_TextEditorFindToolbar.h"
#include "ActionscriptEditor/ActionscriptFileTargetSelector.h"
#include "ActionscriptEditor/tests/CodeEditorTestSupport.h"
#include "Utility/tests/ScriptCommandRunners.h"
#include "orrin/Commands.h"
#include "orrin/Menus.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace {

using codeeditortest::CodeEditorTest;
using kestoauth::TextEditorContainer;
using kestoauth::TextEditorContextMenu_Kesto;
using kestoauth::TextEditorHelpManager;

// The fixture builds real containers and presses their controls directly, so each test drives the
// code a user's click or edit would reach.
class EditorBarsTest : public CodeEditorTest {
protected:
    // Creates the controls under no parent, lays them out in a 480 by 320 frame, and sets the
    // editor type last, when the controls it shows or hides already exist. A missing root view is
    // reported with EXPECT_TRUE, since gtest's ASSERT macros cannot be used in a function that
    // returns a value; the container is returned either way.
    static std::unique_ptr<TextEditorContainer> Built(kestoauth::TextEditorType type)
    {
        auto container = std::make_unique<TextEditorContainer>();
        const nubraui::controls::UI_ViewP root = container->CreateControlsContainer(nullptr);
        EXPECT_TRUE(root);
        if (root) {
            root->SetFrame({0, 0, 480, 320});
            container->LayoutControls();
        }
        container->SetEditorType(type);
        return container;
    }
    // A null control counts as hidden, so the tests need not tell a control that was never made
    // from one that is made but not visible.
    static bool Shown(const std::shared_ptr<nubraui::controls::UI_View>& control)
    {
        return control && control->IsVisible();
    }
};

TEST_F(EditorBarsTest, EachEditorTypeShowsItsToolbarControls)
{
    // Each row gives the expected visibility for one type. The target button, snippets and frame
    // information go with a frame script, the run button with an automation script, and the target
    // label and popup with an ActionScript file; a plain text file has none of the six.
    const struct {
        kestoauth::TextEditorType type;
        bool target, snippets, frameInfo, run, targetLabel, targetPopup;
    } cases[] = {
        {kestoauth::kTextEditorTypeText, false, false, false, false, false, false},
        {kestoauth::kTextEditorTypeActionScript, false, false, false, false, true, true},
        {kestoauth::kTextEditorTypeScript, false, false, false, true, false, false},
        {kestoauth::kTextEditorTypeFrameScript, true, true, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto container = Built(c.type);
        auto& bar = *container->GetToolbar();
        EXPECT_TRUE(Shown(bar.GetFindButton()));
        EXPECT_TRUE(Shown(bar.GetHelpButton()));
        EXPECT_EQ(Shown(bar.GetTargetButton()), c.target);
        EXPECT_EQ(Shown(bar.GetSnippetsButton()), c.snippets);
        EXPECT_EQ(Shown(bar.GetFrameInfoLabel()), c.frameInfo);
        EXPECT_EQ(Shown(bar.GetRunButton()), c.run);
        EXPECT_EQ(Shown(bar.GetTargetLabel()), c.targetLabel);
        EXPECT_EQ(Shown(bar.GetTargetPopup()), c.targetPopup);
        EXPECT_EQ(bar.GetFindButton()->GetImageBaseName(), "Search");
        EXPECT_EQ(bar.GetFindButton()->GetIconSize(), kestopro::kIconMd);
        // Without a script host the run button stays off; the target
        // button is on where it shows.
        EXPECT_FALSE(bar.GetRunButton()->IsEnabled());
        // Enabling is checked only for the frame script, the one type that shows the button; the
        // other types' state is left open.
        if (c.target)
            EXPECT_TRUE(bar.GetTargetButton()->IsEnabled());
    }
}

TEST_F(EditorBarsTest, AnActionScriptFilesTargetControlsGiveWayToANarrowToolbar)
{
    // The popup goes first, somewhere between 230 and 200, and the label follows between 120 and
    // 100. The exact limits are not pinned here, so a small change of either one between those
    // widths still passes.
    const struct {
        float width;
        bool label, popup;
    } widths[] = {{300, true, true}, {230, true, true}, {200, true, false}, {120, true, false}, {100, false, false}};
    auto as = Built(kestoauth::kTextEditorTypeActionScript);
    auto script = Built(kestoauth::kTextEditorTypeScript);
    for (const auto& w : widths) {
        SCOPED_TRACE(w.width);
        for (auto* c : {as.get(), script.get()}) {
            auto& bar = *c->GetToolbar();
            // Copying the frame and changing only its width keeps the toolbar's place and height.
            // Nothing else is called afterwards, so SetFrame alone must bring the controls'
            // visibility up to date.
            nubraui::ui::RectF frame = bar.GetFrame();
            frame.width = w.width;
            bar.SetFrame(frame);
        }
        EXPECT_EQ(Shown(as->GetToolbar()->GetTargetLabel()), w.label);
        EXPECT_EQ(Shown(as->GetToolbar()->GetTargetPopup()), w.popup);
        // An automation script's toolbar never shows them.
        EXPECT_FALSE(Shown(script->GetToolbar()->GetTargetLabel()));
        EXPECT_FALSE(Shown(script->GetToolbar()->GetTargetPopup()));
    }
    // The stand-in popup lists nothing and targets nothing.
    EXPECT_FALSE(as->GetToolbar()->GetTargetPopup()->IsEnabled());
    EXPECT_EQ(as->GetToolbar()->GetTargetPopup()->GetTargetDocument(), nullptr);
}

TEST_F(EditorBarsTest, ADisabledToolbarKeepsItsFrameInformationReadable)
{
    auto c = Built(kestoauth::kTextEditorTypeFrameScript);
    c->SetFrameInfoText(u"Layer 1 : Frame 1");
    // One call reaches three places: the toolbar's buttons go off, the editor is hidden and the
    // find bar is disabled. The frame information label is the exception, and it keeps its text as
    // well as its enabled state.
    c->SetContentEnabled(false);
    auto& bar = *c->GetToolbar();
    EXPECT_FALSE(bar.GetFindButton()->IsEnabled());
    EXPECT_FALSE(bar.GetHelpButton()->IsEnabled());
    EXPECT_FALSE(bar.GetSnippetsButton()->IsEnabled());
    EXPECT_TRUE(bar.GetFrameInfoLabel()->IsEnabled());
    EXPECT_EQ(bar.GetFrameInfoLabel()->GetText(), u"Layer 1 : Frame 1");
    EXPECT_FALSE(c->GetEditor()->IsVisible());
    EXPECT_FALSE(c->GetFindBar()->IsEnabled());
    // Turning the content on again must undo the hiding and the disabling without the container
    // being built anew.
    c->SetContentEnabled(true);
    EXPECT_TRUE(bar.GetFindButton()->IsEnabled());
    EXPECT_TRUE(c->GetEditor()->IsVisible());
}

TEST_F(EditorBarsTest, ATargetPathGoesInAtTheCaretWhichEndsAfterIt)
{
    auto c = Built(kestoauth::kTextEditorTypeFrameScript);
    // The path the user types into Insert Target Path's field.
    const struct {
        const char16_t* path;
        bool ok;
        std::string text;
        // The caret counts UTF-8 bytes, not characters. "_root.button" is 12 bytes, so it ends at
        // 10 + 12 = 22; the accented path has 9 characters but 11 bytes, since each é takes two,
        // and ends at 21. After a cancel the caret stays at 10.
        int caret;
    } cases[] = {
        {u"_root.button", true, "0123456789_root.button;", 22},
        {u"_root.\u00e9t\u00e9", true, "0123456789_root.\xC3\xA9t\xC3\xA9;", 21},
        {u"cancelled", false, "0123456789;", 10},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        int runs = 0;
        // The driver takes the place of the dialog's modal loop: it runs inside the Click below,
        // fills the field and closes the dialog, so the result can be checked as soon as Click
        // returns.
        nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& dialog) {
            ++runs;
            auto* field =
                dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(dialog, "ID_Target_Path"));
            // A failure here returns from the lambda only, not from the test, whose own checks
            // still follow.
            ASSERT_TRUE(field);
            EXPECT_EQ(field->GetText(), u"this") << "no document: the root, from no calling object";
            field->UI_UserEditedText(k.path);
            if (k.ok)
                dialog.RequestDefault();
            else
                dialog.RequestCancel();
        });
        c->GetToolbar()->UpdateButtons();
        EXPECT_TRUE(c->GetToolbar()->GetTargetButton()->IsEnabled());
        c->InitializeText("0123456789;");
        // Position 10 lies between the 9 and the semicolon, so the path has to land before the
        // semicolon and not at the end of the text.
        c->GetEditor()->SetCurrentPosition(10);
        // The focus is taken away first, so the check after the click proves that the editor gets
        // it back. That holds for a cancelled dialog too.
        c->GetEditor()->UI_LoseKeyboardFocus();
        c->GetToolbar()->GetTargetButton()->Click();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(c->GetText(), k.text);
        EXPECT_EQ(c->GetEditor()->GetCurrentPosition(), k.caret);
        EXPECT_TRUE(c->GetEditor()->UI_HasKeyboardFocus());
        // The driver refers to this pass's case and run counter, so it must be removed before they
        // go out of scope.
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
    }
}

// No update call stands between an edit and the checks: the user's edit alone must switch the
// buttons. The container's CanEditFindNext and CanEditFindPrev have to agree with them, so that
// menu commands and buttons never differ.
TEST_F(EditorBarsTest, AnEmptySearchBoxDisablesPreviousNextAndTheFindCommands)
{
    auto c = Built(kestoauth::kTextEditorTypeScript);
    auto& bar = *c->GetFindBar();
    EXPECT_FALSE(bar.GetNextButton()->IsEnabled());
    EXPECT_FALSE(bar.GetPrevButton()->IsEnabled());
    EXPECT_FALSE(c->CanEditFindNext());
    EXPECT_FALSE(c->CanEditFindPrev());
    bar.GetSearchBox()->UI_UserEditedText(u"s");
    EXPECT_TRUE(bar.GetNextButton()->IsEnabled());
    EXPECT_TRUE(bar.GetPrevButton()->IsEnabled());
    EXPECT_TRUE(c->CanEditFindNext());
    EXPECT_TRUE(c->CanEditFindPrev());
    // Emptying the box must switch the button off again, not just leave it as the last text set
    // it.
    bar.GetSearchBox()->UI_UserEditedText(u"");
    EXPECT_FALSE(bar.GetNextButton()->IsEnabled());
}

TEST_F(EditorBarsTest, ReturnInTheSearchBoxFindsTheNextMatchAndEscapeClosesTheBar)
{
    auto c = Built(kestoauth::kTextEditorTypeScript);
    c->InitializeText("a stop b stop");
    c->SetFindToolbarOpen(true);
    auto& bar = *c->GetFindBar();
    bar.SetFocus(true);
    bar.GetSearchBox()->UI_UserEditedText(u"stop");
    // Return starts the search. In "a stop b stop" the matches cover 2 to 6 and 9 to 13, with the
    // end being the position after the last letter; the first one after the start is selected.
    bar.GetSearchBox()->UI_UserCommitted(nubraui::controls::UI_TextEdit::kCommitReturn);
    std::pair<int, int> selection;
    c->GetSelection(selection);
    EXPECT_EQ(selection, std::make_pair(2, 6));
    // The focus stays in the box although the match is selected in the editor, so Return can be
    // pressed again for the next match.
    EXPECT_TRUE(bar.GetSearchBox()->UI_HasKeyboardFocus());
    // The focus leaving commits without a search.
    bar.GetSearchBox()->UI_UserCommitted(nubraui::controls::UI_TextEdit::kCommitFocusLeft);
    c->GetSelection(selection);
    EXPECT_EQ(selection, std::make_pair(2, 6));
    // The search goes on from the selected match, so the same text now gives 9 to 13 and not 2 to
    // 6 again.
    bar.GetNextButton()->Click();
    c->GetSelection(selection);
    EXPECT_EQ(selection, std::make_pair(9, 13));
    // Escape ends the box's session: the bar slides shut.
    bar.GetSearchBox()->CancelInteractiveChange();
    // Closing is animated, so the test asks whether the slide has begun; the bar's height would
    // not yet show the closed state.
    EXPECT_TRUE(c->IsFindToolbarSliding());
}

TEST_F(EditorBarsTest, FindAndReplaceOpensTheBarWithTheSelectionsFirstLine)
{
    auto c = Built(kestoauth::kTextEditorTypeScript);
    c->InitializeText("first line\nsecond line");
    // "first " takes 6 positions and the line break is at 10, so 6 to 17 covers "line", the break
    // and "second". Only the part before the break may reach the search box.
    c->SetSelection({6, 17});
    EXPECT_TRUE(c->HandleEditFindAndReplace());
    auto& bar = *c->GetFindBar();
    // The bar has its open height as soon as the command returns, so there is no slide to wait for
    // here.
    EXPECT_EQ(bar.GetFrame().height, bar.OpenHeight());
    EXPECT_EQ(bar.GetSearchBox()->GetText(), u"line");
    // The whole word is selected in the box, 0 to 4, so that typing replaces it.
    EXPECT_EQ(bar.GetSearchBox()->GetSelectionStart(), 0);
    EXPECT_EQ(bar.GetSearchBox()->GetSelectionEnd(), 4);
    EXPECT_TRUE(bar.GetSearchBox()->UI_HasKeyboardFocus());
    EXPECT_TRUE(c->GetToolbar()->GetFindButton()->IsDown());
    // The same for a carriage return; an empty selection keeps the text.
    bar.SetSearchText(u"one\rtwo");
    EXPECT_EQ(bar.GetSearchBox()->GetText(), u"one");
    c->SetSelection({0, 0});
    c->HandleEditFindAndReplace();
    EXPECT_EQ(bar.GetSearchBox()->GetText(), u"one");
}

TEST_F(EditorBarsTest, TheReplaceRowAndTheOptionsRowGrowTheBarAndTheEditorFollows)
{
    auto c = Built(kestoauth::kTextEditorTypeScript);
    auto& bar = *c->GetFindBar();
    // The row heights are read from the sections, not written as numbers, so the sums below still
    // hold when the layout changes. Both rows start closed, which makes the open height the full
    // height less these two.
    const float replaceRow = bar.GetReplaceSection()->GetFrame().height;
    const float optionsRow = bar.GetOptionsSection()->GetFrame().height;
    EXPECT_EQ(bar.OpenHeight(), bar.FullOpenHeight() - replaceRow - optionsRow);
    c->SetFindToolbarOpen(true);
    // The editor's bottom edge is noted with only the find row open. As the bar grows, the
    // editor's top must move down and its height shrink by the same amount, which leaves this edge
    // where it is.
    const float closedBottom = c->GetEditorView()->GetFrame().y + c->GetEditorView()->GetFrame().height;
    const float findOnly = bar.GetFrame().height;
    // Entry 1 of the mode popup shows the replace row and entry 0 hides it.
    bar.GetModePopup()->UI_UserChose(1);
    EXPECT_TRUE(bar.GetShowReplaceState());
    EXPECT_TRUE(Shown(bar.GetReplaceSection()));
    EXPECT_EQ(bar.GetFrame().height, findOnly + replaceRow);
    EXPECT_EQ(bar.GetReplaceSection()->GetFrame().y, bar.GetFindSection()->GetFrame().height);
    EXPECT_EQ(c->GetEditorView()->GetFrame().y, c->GetClosedEditorTop() + findOnly + replaceRow);
    EXPECT_EQ(c->GetEditorView()->GetFrame().y + c->GetEditorView()->GetFrame().height, closedBottom);
    // The options row goes under the replace row.
    bar.GetOptionsButton()->Click();
    EXPECT_TRUE(bar.GetShowOptionsState());
    EXPECT_EQ(bar.GetFrame().height, bar.FullOpenHeight());
    EXPECT_EQ(bar.GetOptionsSection()->GetFrame().y, bar.GetFindSection()->GetFrame().height + replaceRow);
    // Closing both rows must bring the bar and the editor's top back to the exact values from
    // before, with no height left over from either row.
    bar.GetOptionsButton()->Click();
    bar.GetModePopup()->UI_UserChose(0);
    EXPECT_FALSE(Shown(bar.GetReplaceSection()));
    EXPECT_EQ(bar.GetFrame().height, findOnly);
    EXPECT_EQ(c->GetEditorView()->GetFrame().y, c->GetClosedEditorTop() + findOnly);
}

TEST_F(EditorBarsTest, ReplaceAndReplaceAllTakeTheBoxesTexts)
{
    auto c = Built(kestoauth::kTextEditorTypeScript);
    c->InitializeText("a.b a.b a.b");
    auto& bar = *c->GetFindBar();
    // These edits go through the boxes as a user's typing does; the buttons below receive no text
    // of their own.
    bar.GetSearchBox()->UI_UserEditedText(u"a.b");
    bar.GetReplaceBox()->UI_UserEditedText(u"\u00e9");
    EXPECT_EQ(bar.GetReplaceText(), u"\u00e9");
    // The first press finds the first match, the second replaces it and
    // finds the next.
    bar.GetReplaceButton()->Click();
    // Nothing was selected before the first press, so there is no match to replace yet and the
    // text must be unchanged.
    EXPECT_EQ(c->GetText(), "a.b a.b a.b");
    bar.GetReplaceButton()->Click();
    EXPECT_EQ(c->GetText(), "\xC3\xA9 a.b a.b");
    std::pair<int, int> selection;
    c->GetSelection(selection);
    // The é takes two bytes, so the first replacement ends at 2, the blank follows, and the next
    // match covers 3 to 6. Before the replacement that match began at 4.
    EXPECT_EQ(selection, std::make_pair(3, 6));
    // Replace All also takes the match that is selected at this point, so both remaining ones are
    // replaced.
    bar.GetReplaceAllButton()->Click();
    EXPECT_EQ(c->GetText(), "\xC3\xA9 \xC3\xA9 \xC3\xA9");
}

TEST_F(EditorBarsTest, MatchCaseIsTheEditorsOwn)
{
    // Two containers live side by side, so an option kept in shared state instead of in each
    // editor would show up in the second one.
    auto first = Built(kestoauth::kTextEditorTypeScript);
    auto second = Built(kestoauth::kTextEditorTypeScript);
    for (auto* c : {first.get(), second.get()})
        c->InitializeText("Stop stop");
    first->GetFindBar()->GetMatchCaseBox()->Toggle();
    EXPECT_TRUE(first->GetMatchCase());
    EXPECT_FALSE(second->GetMatchCase());
    std::pair<int, int> selection;
    first->FindNext(u"stop");
    first->GetSelection(selection);
    // With match case on, the search passes over "Stop" at 0 and selects the lower-case word at 5
    // to 9. The second editor ignores case and stops at 0 to 4.
    EXPECT_EQ(selection, std::make_pair(5, 9));
    second->FindNext(u"stop");
    second->GetSelection(selection);
    EXPECT_EQ(selection, std::make_pair(0, 4));
    first->GetFindBar()->GetWholeWordBox()->Toggle();
    EXPECT_TRUE(first->GetWholeWord());
    EXPECT_FALSE(second->GetWholeWord());
    // A new bar shows its editor's options.
    first->GetFindBar()->ConnectControls();
    EXPECT_EQ(first->GetFindBar()->GetMatchCaseBox()->GetValue(), 1);
}

TEST_F(EditorBarsTest, TheAdvancedButtonStaysOffWithoutAFindAndReplacePanel)
{
    // The bar is opened so that the button is off for want of the panel and not because the bar is
    // closed.
    auto c = Built(kestoauth::kTextEditorTypeScript);
    c->SetFindToolbarOpen(true);
    EXPECT_FALSE(TextEditorContainer::CanFindAdvanced());
    EXPECT_FALSE(c->GetFindBar()->GetAdvancedButton()->IsEnabled());
}

// ----- Context menu.

// Takes the comment commands while it is current.
class CommentCommands : public orrin::uisupport::CommandDispatcher<orrin::uisupport::CommandHandler> {
public:
    // Turns the command names into ids through the registry, so LoadCommands has to run before an
    // object of this class is made. Both commands are always enabled, and each run is noted in ran
    // under its name. The lambdas copy the pointer name, which stays valid because it points to a
    // string literal.
    CommentCommands()
    {
        using orrin::uisupport::CommandRegistry;
        for (const char16_t* name : {u"Edit.CommentSelection", u"Debug.ToggleBreakpoint"})
            RegisterCommandFunctions(
                CommandRegistry::Get().CommandIDForName(name),
                [this, name](int32_t) {
                    ran.push_back(name);
                    return true;
                },
                [](orrin::uisupport::EnablementParms& parms) {
                    parms.enabled = true;
                    return true;
                });
        orrin::uisupport::CommandRouter::Get().SetApplicationHandler(this);
    }
    // The constructor hands the router a plain pointer to this object, so the router is reset
    // before the object is gone.
    ~CommentCommands() override { orrin::uisupport::CommandRouter::Get().Reset(); }
    std::vector<std::u16string> ran;
};

// Fills the registry from the application's own CommandRegistry resource, which gives the tests
// its real command names. An ASSERT that fails here leaves only this helper, and the calling test
// goes on with whatever the registry holds.
void LoadCommands()
{
    std::optional<std::string> registry = kestopro::GetAppResourceManager()->GetText("CommandRegistry", "xml");
    ASSERT_TRUE(registry);
    orrin::uisupport::CommandRegistry::Get().LoadFromXml(*registry);
}

TEST_F(EditorBarsTest, TheContextMenuAddsSixItemsEnabledByTheirCommands)
{
    // The order matters: the registry must know the names before CommentCommands asks for their
    // ids.
    LoadCommands();
    CommentCommands commands;
    // No controls are created for this container. The menu is built by the editor, so neither
    // toolbar nor find bar is needed.
    TextEditorContainer c;
    c.SetEditorType(kestoauth::kTextEditorTypeActionScript);
    c.InitializeText("trace(1);");
    orrin::uisupport::Menu menu(u"m", u"");
    c.GetEditor()->BuildContextMenu(menu);
    std::vector<long> ids;
    std::vector<bool> enabled;
    // Items below 257 that come first are the text component's and are skipped. From the first id
    // of 257 or more on, every item counts, separators included, so a separator placed just before
    // 257 is not in the list.
    bool seenOwn = false;
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        const auto& item = menu.GetItem(i);
        if (item.commandID >= 257)
            seenOwn = true;
        if (!seenOwn)
            continue;
        const bool separator = item.kind == orrin::uisupport::MenuItem::Kind::kSeparator;
        // A separator is written as 0 to show where the groups divide. It gets no entry in
        // enabled, which is why the expected lists have nine and six entries.
        ids.push_back(separator ? 0 : item.commandID);
        if (!separator)
            enabled.push_back(item.enabled);
    }
    EXPECT_EQ(ids, (std::vector<long>{257, 258, 0, 259, 0, 260, 261, 0, 262}));
    // Comment and Toggle Breakpoint are taken; Run Script needs an
    // automation script; View Help is always on.
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, true, false, true}));
    EXPECT_EQ(menu.GetItem(menu.FindItemByCommand(257)).text, u"Comment Selection");

    auto* handler = static_cast<TextEditorContextMenu_Kesto*>(c.GetEditor()->GetContextMenuHandler().get());
    handler->HandleMenuResult(TextEditorContextMenu_Kesto::kCommentSelection);
    handler->HandleMenuResult(TextEditorContextMenu_Kesto::kToggleBreakpoint);
    // A disabled command does not run; ids below 1 do nothing.
    handler->HandleMenuResult(TextEditorContextMenu_Kesto::kUncommentSelection);
    handler->HandleMenuResult(0);
    // Exactly two runs in the order they were chosen: neither the disabled command nor the id 0
    // may add a third.
    EXPECT_EQ(commands.ran, (std::vector<std::u16string>{u"Edit.CommentSelection", u"Debug.ToggleBreakpoint"}));
    // The component's own items go back to it.
    handler->HandleMenuResult(nubratexteditor::kMenuSelectAll);
    EXPECT_TRUE(c.HasSelection());
}

TEST_F(EditorBarsTest, RunScriptFromTheMenuIsOffForActionScriptAndEmptyScripts)
{
    std::vector<std::u16string> runs;
    // Replaces the runner, so a script's text is noted instead of run. The lambda refers to the
    // local runs, so the previous runner has to be put back before the test ends.
    const auto previous = scripttest::SetTextRunner([&runs](const CString& script, const CString&, CString*, bool) {
        runs.push_back(script.Str());
        return true;
    });
    const struct {
        kestoauth::TextEditorType type;
        const char* text;
        bool enabled;
    } cases[] = {
        {kestoauth::kTextEditorTypeActionScript, "trace(1);", false},
        {kestoauth::kTextEditorTypeFrameScript, "trace(1);", false},
        {kestoauth::kTextEditorTypeScript, "", false},
        {kestoauth::kTextEditorTypeScript, "alert(1);", true},
    };
    // The command is sent in all four cases, even where the item is disabled. Only the automation
    // script with text may reach the runner, so a handler that trusted the menu to block the
    // others would leave extra entries in runs.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        TextEditorContainer c;
        c.SetEditorType(k.type);
        c.InitializeText(k.text);
        orrin::uisupport::Menu menu(u"m", u"");
        c.GetEditor()->BuildContextMenu(menu);
        EXPECT_EQ(menu.GetItem(menu.FindItemByCommand(TextEditorContextMenu_Kesto::kRunScript)).enabled, k.enabled);
        c.GetEditor()->GetContextMenuHandler()->HandleMenuResult(TextEditorContextMenu_Kesto::kRunScript);
    }
    EXPECT_EQ(runs, std::vector<std::u16string>{u"alert(1);"});
    scripttest::SetTextRunner(previous);
}

// ----- Help look-up.

TEST(TextEditorHelpManager, TheTextToLookUpIsTheSelectionOrTheIdentifierAtTheCaret)
{
    // Positions in this text: "foo" covers 2 to 5, the bracket is at 5, "bar" covers 6 to 9,
    // "gotoAndPlay" 11 to 22, two blanks follow, and "x_1" runs from 24 to the end at 27.
    const std::string text = "  foo(bar) gotoAndPlay  x_1";
    const struct {
        int a, b;
        const char* expected;
    } cases[] = {
        {4, 4, "foo"},          // between two letters of an identifier before "("
        {5, 5, "foo"},          // right after it
        {22, 22, "gotoAndPlay"}, // right after an identifier followed by a blank
        {23, 23, ""},           // between two blanks
        {0, 0, ""},
        {6, 9, "bar"},
        {9, 6, "bar"},          // a selection from right to left
        {27, 27, "x_1"},
        {-5, 100, "  foo(bar) gotoAndPlay  x_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
        // Equal positions mean a caret, and the identifier touching it on either side is taken.
        // Different ones mean a selection, which is returned as it is, in either order. Positions
        // outside the text are brought back to its ends, so -5 to 100 gives all 27 characters.
        EXPECT_EQ(TextEditorHelpManager::GetTextUnderSelection(text, c.a, c.b), c.expected);
    }
    // The empty string counts as valid, so a caller that needs a word has to test for emptiness
    // itself. A dot or a byte of a UTF-8 é makes the text invalid.
    EXPECT_TRUE(TextEditorHelpManager::isValidIdentifier(""));
    EXPECT_TRUE(TextEditorHelpManager::isValidIdentifier("Movie_Clip2"));
    EXPECT_FALSE(TextEditorHelpManager::isValidIdentifier("a.b"));
    EXPECT_FALSE(TextEditorHelpManager::isValidIdentifier("\xC3\xA9"));
}

TEST(TextEditorHelpManager, HelpMapsKeepTheUnquotedKeysAndValues)
{
    TextEditorHelpManager::HelpMap map;
    // Nine lines give five entries. Two comments and the empty line are skipped, and "stop" comes
    // twice, with the later value winning. A word alone stands for itself, text before a quotation
    // mark is dropped, and neither a carriage return nor a missing final line break gets into a
    // value.
    TextEditorHelpManager::ParseHelpMap(
        "// a comment\n"
        "   \"gotoAndPlay\"\t\"HELP_GOTOANDPLAY\"  \n"
        "\n"
        "  // indented comment\n"
        "stop \t  HELP_STOP\n"
        "plain\n"
        "one\"quote\tvalue\"after\n"
        "stop\tHELP_STOP_AGAIN\r\n"
        "last\tHELP_LAST",
        map);
    EXPECT_EQ(map, (TextEditorHelpManager::HelpMap{{"gotoAndPlay", "HELP_GOTOANDPLAY"},
                                                    {"stop", "HELP_STOP_AGAIN"},
                                                    {"plain", "plain"},
                                                    {"quote", "after"},
                                                    {"last", "HELP_LAST"}}));
    // A missing resource adds nothing.
    TextEditorHelpManager::ReadHelpMap("NoSuchHelpMap", "txt", map);
    // The map already holds the five parsed entries, so this also shows that a failed read does
    // not clear what is there.
    EXPECT_EQ(map.size(), 5u);
}

} // namespace
