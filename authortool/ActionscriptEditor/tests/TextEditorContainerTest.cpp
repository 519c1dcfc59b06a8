// The editor container: its layout, the command handlers, text and
// selection in UTF-16, the find bar's slide, go to line, breakpoints, the
// messages it follows, Run Script and help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "ActionscriptEditor/CodeHintManager.h"
#include "ActionscriptEditor/ScriptSelector.h"
#include "ActionscriptEditor/TextEditorContainer.h"
#include "ActionscriptEditor/TextEditorHelpManager.h"
#include "ActionscriptEditor/UI_TextEditorContainerToolbar.h"
#include "ActionscriptEditor/UI_TextEditorFindToolbar.h"
#include "ActionscriptEditor/UI_TextEditorStatusBar.h"
#include "ActionscriptEditor/tests/CodeEditorTestSupport.h"
#include "ActionscriptEditor/tests/HelpPages.h"
#include "Utility/tests/ScriptCommandRunners.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "orrin/Timers.h"
#include "AppDocuments/Documents.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/pellow/PellowPanel.h"

namespace {

using codeeditortest::CodeEditorTest;
using codeeditortest::HelpPages;
using kestoauth::TextEditorContainer;
using orrin::uisupport::ManualTimerBackend;

// A container that records its hooks.
class Container : public TextEditorContainer {
public:
    // Each hook records its call and does not pass it on to the base class, so the tests see the
    // notices without their usual effects.
    void NotifyBreakpointToggle(int line, bool set) override { toggles.push_back({line, set}); }
    // Counts the calls that set the mark and ignores those that clear it. The parameter hides the
    // field of the same name, hence this->.
    void SetModified(bool modified) override { this->modified += modified ? 1 : 0; }
    void SavePointReached() override { ++savePoints; }
    // Pairs of line and new state in the order of the calls, so a test can check the sequence as
    // well as the content.
    std::vector<std::pair<int, bool>> toggles;
    int modified = 0;
    int savePoints = 0;
};

// Runs the containers on a clock that moves only when a test advances it, so slides of several
// hundred milliseconds end at once and give the same values on each run.
class TextEditorContainerTest : public CodeEditorTest {
protected:
    void SetUp() override
    {
        CodeEditorTest::SetUp();
        ManualTimerBackend::Get().Reset();
        // The tick source reads the same manual clock that fires the timers. With the real clock,
        // Advance(200) would run the slide's steps while hardly any time had passed, and the
        // heights would come out near zero.
        nubraui::ui::SetTickSource([] { return static_cast<uint32_t>(ManualTimerBackend::Get().Now()); });
    }
    void TearDown() override
    {
        // A tick source and a modal driver are global, and a driver may capture a test's locals by
        // reference, so both are removed here even when a test stopped early.
        nubraui::ui::SetTickSource(nullptr);
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
        ManualTimerBackend::Get().Reset();
        CodeEditorTest::TearDown();
    }
    // A container with its layout at 480 by 320.
    static std::unique_ptr<Container> Built()
    {
        auto container = std::make_unique<Container>();
        nubraui::controls::UI_ViewP root = container->CreateControlsContainer(nullptr);
        // An EXPECT, since gtest's ASSERT macros return without a value and can't be used in a
        // function that returns one. The if below then keeps a null root from being used.
        EXPECT_TRUE(root);
        if (root) {
            // The frame comes first because LayoutControls places the controls within the root's
            // size. The tests rely on these numbers: a status bar ending at 320 and an editor 480
            // wide.
            root->SetFrame({0, 0, 480, 320});
            container->LayoutControls();
        }
        return container;
    }
    // The top edge of the editor, which moves down by the height of the find bar. The slide tests
    // compare it with the closed position.
    static float EditorTop(const TextEditorContainer& c) { return c.GetEditorView()->GetFrame().y; }
};

// Checks the stack from top to bottom: toolbar, find bar of height 0, editor, status bar. The
// edges have to meet without gaps, so each sum of top and height equals the next top, and the last
// equals 320.
TEST_F(TextEditorContainerTest, TheLayoutPutsTheEditorUnderTheClosedFindBar)
{
    auto c = Built();
    ASSERT_TRUE(c->GetEditorView());
    ASSERT_TRUE(c->GetToolbar());
    ASSERT_TRUE(c->GetFindBar());
    ASSERT_TRUE(c->GetStatusBar());
    // The parts and the container point at each other. The commands of the toolbar and the find
    // bar depend on this way back to the container.
    EXPECT_EQ(c->GetEditorView()->GetEditor(), c->GetEditor());
    EXPECT_EQ(c->GetToolbar()->GetContainer(), c.get());
    EXPECT_EQ(c->GetFindBar()->GetContainer(), c.get());
    // The find bar starts closed, its replace row hidden.
    EXPECT_EQ(c->GetFindBar()->GetFrame().height, 0);
    EXPECT_FALSE(c->GetFindBar()->GetShowReplaceState());
    EXPECT_EQ(EditorTop(*c), c->GetClosedEditorTop());
    EXPECT_EQ(c->GetClosedEditorTop(), c->GetToolbar()->GetFrame().height);
    // The editor reaches down to the status bar.
    const auto editor = c->GetEditorView()->GetFrame();
    EXPECT_EQ(editor.y + editor.height, c->GetStatusBar()->GetFrame().y);
    EXPECT_EQ(c->GetStatusBar()->GetFrame().y + c->GetStatusBar()->GetFrame().height, 320);
    EXPECT_EQ(editor.width, 480);

    // Without a resource manager: no layout.
    app.SetResourceManager(nullptr);
    // This container has an editor but no controls. The find commands must answer false, and the
    // status bar and enabling calls must return quietly, although the parts they work on do not
    // exist.
    Container bare;
    EXPECT_FALSE(bare.CreateControlsContainer(nullptr));
    EXPECT_FALSE(bare.HandleEditFindNext());
    EXPECT_FALSE(bare.CanEditFindNext());
    bare.UpdateStatusBar();
    bare.SetContentEnabled(false);
}

// The layout on disk names a toolbar but no place for the editor. Building has to fail as a whole:
// the toolbar, which could have been made, must not be left behind either.
TEST_F(TextEditorContainerTest, ALayoutWithoutTheEditorsPlaceBuildsNothing)
{
    const auto folder = PrefFolder("BrokenLayout");
    std::filesystem::create_directories(folder / "xml");
    WriteFile(folder / "xml" / "texteditorview.xml",
              "<UI_SubView><UI_ActionscriptToolbarView id=\"UI_ACTIONSCRIPT_TOOLBAR\"/></UI_SubView>");
    // Replaces the application's resource manager with one that reads from the test folder, so the
    // broken layout is found in place of the regular one. It has to be set before the controls are
    // created.
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(folder));
    Container c;
    EXPECT_FALSE(c.CreateControlsContainer(nullptr));
    EXPECT_FALSE(c.GetToolbar());
    EXPECT_FALSE(c.GetEditorView());
}

// Undo is offered to the code hint first. With no hint showing, the manager declines and the
// command falls through to the editor, going from "ab" to "a" and back.
TEST_F(TextEditorContainerTest, WithoutAHintUndoAndRedoGoToTheEditor)
{
    Container c;
    c.InitializeText("a");
    c.GetEditor()->InsertText("b", 1);
    ASSERT_TRUE(c.CanEditUndo());
    EXPECT_FALSE(kestoauth::CodeHintManager::Instance()->HandleEditUndo()) << "no hint takes it";
    EXPECT_TRUE(c.HandleEditUndo());
    EXPECT_EQ(c.GetText(), "a");
    ASSERT_TRUE(c.CanEditRedo());
    EXPECT_TRUE(c.HandleEditRedo());
    EXPECT_EQ(c.GetText(), "ab");
}

// Text comes in as UTF-16, while selections are counted in UTF-8 bytes. Mixing the two goes
// unnoticed with plain ASCII, so the test uses characters of two and three bytes.
TEST_F(TextEditorContainerTest, ReplacedTextIsSelectedByItsBytes)
{
    Container c;
    c.InitializeText("x = ;");
    // At the caret.
    c.SetSelection({4, 4});
    c.ReplaceSelectedText(u"\u00e9\u6f22");
    std::pair<int, int> selection;
    c.GetSelection(selection);
    // The two characters take 2 + 3 = 5 bytes, so the selection runs from 4 to 9, not from 4 to 6.
    // Read back as text, it is two UTF-16 units again.
    EXPECT_EQ(selection, std::make_pair(4, 9));
    EXPECT_EQ(c.GetSelectedTextString(), u"\u00e9\u6f22");
    // Over a selection.
    c.SetSelection({0, 1});
    // The one selected byte "x" gives way to four, so the new selection is 0 to 4. The text after
    // it moves along unchanged.
    c.ReplaceSelectedText(u"name");
    c.GetSelection(selection);
    EXPECT_EQ(selection, std::make_pair(0, 4));
    EXPECT_EQ(c.GetTextString(), u"name = \u00e9\u6f22;");
    // A whole new text is selected.
    c.SetTextString(u"stop();");
    c.GetSelection(selection);
    EXPECT_EQ(selection, std::make_pair(0, 7));
}

// Drives one full opening and closing by hand and checks that the find bar and the editor move
// together: the editor's top is the closed top plus the bar's current height at each point.
TEST_F(TextEditorContainerTest, TheFindBarSlidesOpenAndClosedAndEndsExactly)
{
    auto c = Built();
    const float closed = c->GetClosedEditorTop();
    const float open = c->GetFindBar()->OpenHeight();
    ASSERT_GT(open, 0);
    // The opening height leaves out the replace and options sections, which are both closed at the
    // start. With either counted in, the bar would open with an empty strip.
    EXPECT_FLOAT_EQ(open, c->GetFindBar()->FullOpenHeight() - c->GetFindBar()->GetReplaceSection()->GetFrame().height -
                              c->GetFindBar()->GetOptionsSection()->GetFrame().height);
    c->ToggleFindToolbar();
    // The steps come every 15 ms: the last one before 200 ms at 195.
    ManualTimerBackend::Get().Advance(200);
    const float middle = c->GetFindBar()->GetFrame().height;
    // 195 is 13 steps of 15. The slide is slightly short of its half at 200, so the height is
    // above zero and below half of the open height.
    EXPECT_FLOAT_EQ(middle, TextEditorContainer::SlideHeight(0, open, 195, false));
    EXPECT_GT(middle, 0);
    EXPECT_LT(middle, open / 2);
    EXPECT_FLOAT_EQ(EditorTop(*c), closed + middle);
    // Still under way just before 400 ms.
    ManualTimerBackend::Get().Advance(185);
    // 385 ms have passed in all. The next 30 lead to 415 and take in the step at 405, the first
    // that is not before 400, and that one ends the slide.
    EXPECT_TRUE(c->IsFindToolbarSliding());
    ManualTimerBackend::Get().Advance(30);
    EXPECT_FALSE(c->IsFindToolbarSliding());
    // Compared exactly, unlike the heights on the way: the end must be the target itself and not
    // the nearest value of the curve. The keyboard focus is in the search box by then.
    EXPECT_EQ(c->GetFindBar()->GetFrame().height, open);
    EXPECT_EQ(EditorTop(*c), closed + open);
    EXPECT_TRUE(c->GetToolbar()->GetFindButton()->IsDown());
    EXPECT_TRUE(c->GetFindBar()->GetSearchBox()->UI_HasKeyboardFocus());

    c->ToggleFindToolbar();
    // 500 ms covers the whole closing slide of 400. The button comes up and the search box gives
    // up the focus, so typing no longer goes into a hidden field.
    ManualTimerBackend::Get().Advance(500);
    EXPECT_EQ(c->GetFindBar()->GetFrame().height, 0);
    EXPECT_EQ(EditorTop(*c), closed);
    EXPECT_FALSE(c->GetToolbar()->GetFindButton()->IsDown());
    EXPECT_FALSE(c->GetFindBar()->GetSearchBox()->UI_HasKeyboardFocus());
}

// The points match 16 * t^5 with t = time / 400 in the first half: 100 ms gives t = 0.25 and
// 0.015625 of 100, so 1.5625. The second half mirrors it, 100 - 1.5625 = 98.4375 at 300 ms, and
// after 400 ms the height stays at its end.
TEST_F(TextEditorContainerTest, TheSlideFollowsTheEaseCurve)
{
    const struct {
        uint32_t at;
        float height;
    } points[] = {{0, 0}, {100, 1.5625f}, {200, 50}, {300, 98.4375f}, {400, 100}, {900, 100}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.at);
        EXPECT_NEAR(TextEditorContainer::SlideHeight(0, 100, p.at, false), p.height, 0.01);
    }
    // Closing: a value below 1 counts as 0.
    EXPECT_EQ(TextEditorContainer::SlideHeight(100, -100, 390, true), 0);
    // The arguments are the start and the change, not the start and the end: 100 with a change of
    // -100 is halfway at 200 ms, so 50.
    EXPECT_NEAR(TextEditorContainer::SlideHeight(100, -100, 200, true), 50, 0.01);
}

TEST_F(TextEditorContainerTest, GoToLineGoesToAnAnswerInRangeOnly)
{
    Container c;
    c.InitializeText("1\n2\n3\n4");
    // An answer out of range keeps the dialog open (with the range
    // message); the user then cancels.
    const struct {
        const char16_t* answer;
        bool cancel;
        // The 0-based line expected afterwards, or -1 where the caret must stay.
        int line;
    } cases[] = {
        {u"1", false, 0}, {u"3", false, 2}, {u"4", false, 3}, {u"0", false, -1},
        {u"5", false, -1}, {u"-2", false, -1}, {u"two", false, -1}, {u"2", true, -1},
    };
    for (const auto& k : cases) {
        // Narrows each UTF-16 unit to a char for the trace, which is enough because the answers
        // are plain ASCII.
        SCOPED_TRACE(std::string(k.answer, k.answer + std::char_traits<char16_t>::length(k.answer)));
        c.SetSelection({0, 0});
        c.GetEditor()->SetCurrentPosition(c.GetEditor()->GetPositionFromLine(1));
        int asked = 0;
        bool stayed = false;
        // The driver is called for each modal dialog, so it is entered again for the range message
        // while the number dialog is still being answered. The missing number field tells the two
        // apart, and asked counts the number dialog alone.
        nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& dialog) {
            // The range message: OK.
            if (!nubraui::controls::FindViewByID(dialog, "UI_INPUT_NUMBER")) {
                dialog.RequestDefault();
                return;
            }
            ++asked;
            auto* edit =
                dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(dialog, "UI_INPUT_NUMBER"));
            ASSERT_TRUE(edit);
            EXPECT_EQ(edit->GetText(), u"1");
            edit->UI_UserEditedText(k.answer);
            if (k.cancel)
                dialog.RequestCancel();
            else
                dialog.RequestDefault();
            // Read straight after the request: a refused answer leaves the dialog open, while an
            // accepted or cancelled one has closed it.
            stayed = !dialog.IsClosed();
            if (stayed)
                dialog.RequestCancel();
        });
        // The command counts as handled even if the user cancels or the answer is refused, so the
        // return value does not tell whether the caret moved.
        EXPECT_TRUE(c.HandleEditGoToLine());
        EXPECT_EQ(asked, 1);
        // Of the cases that expect -1, the cancelled one must not count as stayed: "2" was in
        // range, and the dialog closed at the user's wish.
        EXPECT_EQ(stayed, !k.cancel && k.line < 0);
        EXPECT_EQ(c.GetEditor()->GetCurrentLineNumber(), k.line < 0 ? 1 : k.line);
        EXPECT_EQ(c.GetEditor()->GetCurrentPosition(), c.GetEditor()->GetPositionFromLine(k.line < 0 ? 1 : k.line));
    }
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
}

TEST_F(TextEditorContainerTest, ABreakpointToggleOnTheFirstLineReportsLineOne)
{
    Container c;
    c.SetEditorType(kestoauth::kTextEditorTypeFrameScript);
    c.InitializeText("stop();\nplay();");
    // A container whose type was not set refuses breakpoints, so the frame script type above is
    // what allows them.
    EXPECT_FALSE(Container().CanBreakpointToggle());
    ASSERT_TRUE(c.CanBreakpointToggle());
    c.HandleBreakpointToggle();
    c.HandleBreakpointToggle();
    EXPECT_EQ(c.toggles, (std::vector<std::pair<int, bool>>{{1, true}, {1, false}}));
    // A breakpoint in the Actions panel changes the script.
    EXPECT_EQ(c.modified, 2);
}

TEST_F(TextEditorContainerTest, IndentRaisesOutdentLowersEachOneStep)
{
    Container c;
    // The tab size has to be written before InitializeSettings reads it. With a size of 2 and tabs
    // turned off, one step is exactly two spaces, which the expected texts depend on.
    kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"Editor Tab Size", 2);
    c.GetEditor()->InitializeSettings();
    c.GetEditor()->SetUseTabs(false);
    c.InitializeText("a\n  b\nc");
    // Byte 4 is just before "b" on the second line. Both touched lines move as a whole although
    // neither is fully selected, and the line with "c" is left alone.
    c.SetSelection({0, 4});
    c.HandleEditIndentCode();
    EXPECT_EQ(c.GetText(), "  a\n    b\nc");
    // A single undo brings both lines back, so the command has to group its changes into one undo
    // step.
    c.HandleEditUndo();
    EXPECT_EQ(c.GetText(), "a\n  b\nc");
    // Selected again, because the edit and its undo may have moved the selection. Outdenting
    // leaves "a" as it is, since it has no indentation to give up, and takes two spaces from the
    // second line.
    c.SetSelection({0, 4});
    c.HandleEditOutdentCode();
    EXPECT_EQ(c.GetText(), "a\nb\nc");
    c.HandleEditUndo();
    EXPECT_EQ(c.GetText(), "a\n  b\nc");
    // Without a selection, the caret's line (its text selected).
    c.SetSelection({8, 8});
    c.HandleEditIndentCode();
    EXPECT_EQ(c.GetText(), "a\n  b\n  c");
    EXPECT_FALSE(Container().CanEditIndentCode());
}

// The CanView functions here tell whether the item is shown now, as for a check mark in a menu,
// and not whether the command is available. That is why each one flips after its handler has run.
TEST_F(TextEditorContainerTest, TheViewSwitchesAndHiddenCharacters)
{
    Container c;
    c.InitializeText("a b\n");
    EXPECT_TRUE(c.CanViewLineNumbers());
    c.HandleViewLineNumbers();
    EXPECT_FALSE(c.CanViewLineNumbers());
    // The default of -1 is neither 0 nor 1, so the check fails too if the handler changed the view
    // without storing the setting.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Application", u"View Line Numbers", -1), 0);
    EXPECT_FALSE(c.CanViewWordWrap());
    c.HandleViewWordWrap();
    EXPECT_TRUE(c.CanViewWordWrap());
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Application", u"Word Wrap", -1), 1);
    EXPECT_TRUE(c.CanViewFoldingMargin());
    c.HandleViewFoldingMargin();
    EXPECT_FALSE(c.CanViewFoldingMargin());
    // Hidden characters count as shown only when both kinds are; from a
    // mixed state both show.
    c.GetEditor()->ShowLineEnds(true);
    EXPECT_FALSE(c.HiddenCharactersShown());
    // From line ends shown and white space hidden, the first call shows both and the second hides
    // both. Flipping each one separately would only swap them and never bring them together.
    c.HandleViewHiddenCharacters();
    EXPECT_TRUE(c.GetEditor()->AreLineEndsShown());
    EXPECT_TRUE(c.GetEditor()->IsWhiteSpaceShown());
    EXPECT_TRUE(c.HiddenCharactersShown());
    c.HandleViewHiddenCharacters();
    EXPECT_FALSE(c.GetEditor()->AreLineEndsShown());
    EXPECT_FALSE(c.GetEditor()->IsWhiteSpaceShown());
}

// A keeper that only broadcasts its clearing.
class ClearingKeeper : public kestoauth::ErrorMarkerKeeper {
public:
    void LoadErrorInfo(kestoauth::TextEditorContainer*, CPicObj*, const std::u16string&) override {}
    void UnloadErrorInfo(kestoauth::TextEditorContainer*, CPicObj*, const std::u16string&) override {}
    void SaveErrorInfo(kestoauth::TextEditorContainer*, const std::u16string&) override {}
};

TEST_F(TextEditorContainerTest, ErrorMarkersFollowTheirLinesAndTheErrorListsClearing)
{
    // Declared before the container, so it is destroyed after it, and registered before the
    // container is built. The container follows this keeper's broadcaster for clearing.
    ClearingKeeper errors;
    kestoauth::ErrorMarkerKeeper::SetAppController(&errors);
    Container c;
    c.InitializeText("a\nb\nc");
    EXPECT_EQ(c.AddErrorMarker(7), -1);
    const int handle = c.AddErrorMarker(2);
    ASSERT_GE(handle, 0);
    c.GetEditor()->InsertText("\n", 0);
    EXPECT_EQ(c.GetLineNumberFromMarker(handle), 3);
    // Error markers are no edits.
    EXPECT_EQ(c.modified, 1);
    errors.GetClearErrorInfoBroadcaster().BroadcastMessage(kestoauth::ClearErrorInfoMessage{});
    EXPECT_EQ(c.GetLineNumberFromMarker(handle), -1);
    // Called explicitly so that the count can be checked while the keeper still exists. It drops
    // to zero because this container is the only listener.
    c.UnregisterMessageListeners();
    EXPECT_EQ(errors.GetClearErrorInfoBroadcaster().GetListenerCount(), 0u);
    kestoauth::ErrorMarkerKeeper::SetAppController(nullptr);
}

// Both containers exist before the setting is written. The message itself carries no values, so
// each editor has to read the preferences again when it arrives.
TEST_F(TextEditorContainerTest, ChangedEditorPreferencesReachEveryEditor)
{
    Container first;
    Container second;
    kestoprocore::KSPreferences::WriteProfileInt(u"ActionsInspector", u"Editor Font Size", 20);
    kestopro::messaging::GetEditorPrefrencesChangedMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(first.GetEditor()->GetFontSize(nubratexteditor::kUnitDefault), 23);
    EXPECT_EQ(second.GetEditor()->GetFontSize(nubratexteditor::kUnitDefault), 23);
}

// A script document whose view is its own editor container.
class ScriptView : public kestopro::DocumentView, public TextEditorContainer {
public:
    explicit ScriptView(kestopro::BaseDocument& document) : DocumentView(document) {}
    bool IsKsDocumentView() const override { return false; }
    bool IsTextDocumentView() const override { return true; }
    bool CanHelp() override { return true; }
};

class ScriptDocument : public kestopro::BaseDocument {
public:
    ScriptDocument() : BaseDocument(std::nullopt, u"Untitled-1.jsks")
    {
        // The pointer is taken before the move hands the view to the document. It stays valid as
        // long as the document keeps this view.
        auto view = std::make_unique<ScriptView>(*this);
        container = view.get();
        ReplaceView(std::move(view));
    }
    bool IsJSKSDocument() const override { return true; }
    // Not owned: it points at the view that the document holds, typed so that the tests can reach
    // the editor container without a cast.
    ScriptView* container;
};

// Sets up one container that belongs to the active document and one that belongs to none. This
// shows that the active container is found through the document and not by which one was built
// last.
TEST_F(TextEditorContainerTest, AWarningOfLevelOneReachesOnlyTheActiveContainerAndLevelZeroAll)
{
    auto* document = static_cast<ScriptDocument*>(app.AddDocument(std::make_unique<ScriptDocument>()));
    app.SetActiveDocument(document);
    ScriptView& active = *document->container;
    ASSERT_TRUE(active.CreateControlsContainer(nullptr));
    ASSERT_EQ(CScriptSelector::GetActiveTextContainer(), &active);
    auto other = Built();
    auto& warnings = kestoauth::CodeModelManager::Instance()->GetWarningBroadcaster();

    warnings.BroadcastMessage({1, u"Building the code hint cache", u"tip"});
    EXPECT_EQ(active.GetStatusBar()->GetWarningLevel(), 1);
    EXPECT_EQ(active.GetStatusBar()->GetWarningText()->GetText(), u"Building the code hint cache");
    EXPECT_EQ(active.GetStatusBar()->GetWarningText()->GetToolTip(), u"tip");
    EXPECT_EQ(other->GetStatusBar()->GetWarningLevel(), 0);
    EXPECT_EQ(other->GetStatusBar()->GetWarningText()->GetText(), u"");
    // The status bar puts an image into this request only while a warning is showing, so the image
    // pointer tells whether the icon is visible.
    nubraui::controls::UI_PictureSupplyMessage shown(active.GetStatusBar()->GetWarningIcon().get(), 0, 1);
    active.GetStatusBar()->GetWarningImage(&shown);
    EXPECT_TRUE(shown.GetImage());

    warnings.BroadcastMessage({0, u"", u""});
    // The two containers have different types, so both are cast to their common base for the list.
    // The clearing has to reach the inactive one as well.
    for (TextEditorContainer* c : {static_cast<TextEditorContainer*>(&active), static_cast<TextEditorContainer*>(other.get())}) {
        EXPECT_EQ(c->GetStatusBar()->GetWarningLevel(), 0);
        EXPECT_EQ(c->GetStatusBar()->GetWarningText()->GetText(), u"");
        EXPECT_EQ(c->GetStatusBar()->GetWarningText()->GetToolTip(), u"");
        nubraui::controls::UI_PictureSupplyMessage hidden(c->GetStatusBar()->GetWarningIcon().get(), 0, 1);
        c->GetStatusBar()->GetWarningImage(&hidden);
        EXPECT_FALSE(hidden.GetImage());
    }
    // Other levels, and no active container, reach nobody.
    warnings.BroadcastMessage({3, u"odd", u""});
    EXPECT_EQ(active.GetStatusBar()->GetWarningText()->GetText(), u"");
    // Help for the selection asks the active container.
    std::vector<std::string> pages;
    // The client writes the pages it opens into this local vector, so it is removed again before
    // the test ends and the vector goes.
    kestoprocore::CKestoHelp::SetHelpClient(std::make_unique<HelpPages>(pages));
    kestoprocore::CKestoHelp::Initialize();
    EXPECT_TRUE(kestoprocore::CKestoHelp::LaunchHelpForASSelection());
    EXPECT_EQ(pages, std::vector<std::string>{"HELPID_PANEL_ACTIONS"});
    app.SetActiveDocument(nullptr);
    // Without an active document there is no active container, so the help call has nobody to ask
    // and answers false. The level 2 warning sent afterwards finds no status bar for the same
    // reason, and the level stays 0.
    EXPECT_EQ(CScriptSelector::GetActiveTextContainer(), nullptr);
    EXPECT_FALSE(kestoprocore::CKestoHelp::LaunchHelpForASSelection());
    kestoprocore::CKestoHelp::SetHelpClient(nullptr);
    warnings.BroadcastMessage({2, u"Cannot build", u""});
    EXPECT_EQ(active.GetStatusBar()->GetWarningLevel(), 0);
}

TEST_F(TextEditorContainerTest, RunScriptNeedsAnAutomationScriptWithTextAndAHost)
{
    std::vector<std::pair<std::u16string, bool>> runs;
    // The runner takes the place of the host and notes each script with its step flag. The one it
    // replaced is kept and put back at the end, because the runner is shared beyond this test.
    const auto previous = scripttest::SetTextRunner([&runs](const CString& script, const CString&, CString*, bool step) {
        runs.push_back({script.Str(), step});
        return true;
    });
    Container c;
    c.SetEditorType(kestoauth::kTextEditorTypeScript);
    // The type alone is not enough: an empty script can't be run, and the same container can as
    // soon as it has text.
    EXPECT_FALSE(c.CanRunScript());
    c.InitializeText("alert('\xC3\xA9');");
    EXPECT_TRUE(c.CanRunScript());
    c.RunScript();
    // Bytes that are no UTF-8 reach the host one unit each.
    c.InitializeText("x\xFF");
    c.RunScript();
    // The bytes C3 A9 are valid UTF-8 and become the one unit 00E9. The lone FF is not, so it is
    // passed on as the unit 00FF and the script is not lost. Both runs have the step flag set.
    EXPECT_EQ(runs, (std::vector<std::pair<std::u16string, bool>>{{u"alert('\u00e9');", true}, {u"x\u00ff", true}}));
    Container as;
    as.SetEditorType(kestoauth::kTextEditorTypeActionScript);
    as.InitializeText("trace(1);");
    // This container has text and a host is present, so only its ActionScript type can be the
    // reason for the refusal.
    EXPECT_FALSE(as.CanRunScript());
    // Without a host nothing can run.
    scripttest::SetTextRunner(nullptr);
    EXPECT_FALSE(c.CanRunScript());
    scripttest::SetTextRunner(previous);
}

// A language's help: a page for "stop".
class StopHelp : public kestoauth::TextEditorHelpManager {
public:
    std::string GetHelpId(const std::string& text, int start, int end) override
    {
        // The word is found by the base class from the text and the selection. The empty answer
        // for other words is what makes the container fall back to the panel's topic.
        return GetTextUnderSelection(text, start, end) == "stop" ? "HELP_STOP" : "";
    }
};

class HelpedContainer : public Container {
public:
    // The manager is a member of the container, so the returned pointer lasts exactly as long as
    // the container does.
    kestoauth::TextEditorHelpManager* GetHelpManager() override { return &help; }
    StopHelp help;
};

TEST_F(TextEditorContainerTest, HelpOpensTheHelpManagersTopicElseThePanels)
{
    std::vector<std::string> pages;
    kestoprocore::CKestoHelp::SetHelpClient(std::make_unique<HelpPages>(pages));
    kestoprocore::CKestoHelp::Initialize();
    Container c;
    EXPECT_FALSE(c.CanHelp());
    EXPECT_EQ(c.GetHelpId(), u"HELPID_PANEL_ACTIONS");
    // Help opens although CanHelp is false: that answer concerns a topic for the script's own
    // words, and the panel's page is there without it.
    EXPECT_TRUE(c.HandleHelp());
    HelpedContainer helped;
    helped.InitializeText("stop(); play();");
    // Nothing is selected, but offset 2 lies inside "stop", and the word around the caret is
    // enough. Offset 10 lies inside "play", for which the manager has no page.
    helped.SetSelection({2, 2});
    EXPECT_EQ(helped.GetHelpId(), u"HELP_STOP");
    EXPECT_TRUE(helped.HandleHelp());
    helped.SetSelection({10, 10});
    EXPECT_EQ(helped.GetHelpId(), u"HELPID_PANEL_ACTIONS");
    // Two entries for two HandleHelp calls: asking for the help id does not open a page.
    EXPECT_EQ(pages, (std::vector<std::string>{"HELPID_PANEL_ACTIONS", "HELP_STOP"}));
    kestoprocore::CKestoHelp::SetHelpClient(nullptr);
}

TEST_F(TextEditorContainerTest, KeysTheHostLeavesToTheEditorAndTheFocusItGives)
{
    using nubraui::ui::KeyboardEvent;
    Container c;
    const struct {
        int action;
        int16_t key;
        uint8_t modifiers;
        // True where the container takes the key for its editor, false where it is left to the
        // host, as for a Control combination or a release.
        bool kept;
    } keys[] = {
        {KeyboardEvent::kPress, nubraui::ui::kKeyA, 0, true},
        {KeyboardEvent::kPress, nubraui::ui::kKeyA, nubraui::ui::kModShift, true},
        {KeyboardEvent::kPress, nubraui::ui::kKeyReturn, 0, true},
        {KeyboardEvent::kPress, nubraui::ui::kKeyDown, nubraui::ui::kModShift, true},
        {KeyboardEvent::kPress, nubraui::ui::kKeyA, nubraui::ui::kModControl, false},
        {KeyboardEvent::kPress, 101 /* a function key */, 0, false},
        {KeyboardEvent::kRelease, nubraui::ui::kKeyA, 0, false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        // The character is 'a' in each event, even for Return and the function key, so the answer
        // has to come from the action, the key code and the modifiers.
        EXPECT_EQ(c.DoKeyboardEvent(nullptr, KeyboardEvent(k.action, u'a', k.key, true, false, k.modifiers)), k.kept);
    }
    // The three values differ in effect: 1 is refused, 2 puts the keyboard focus into the editor,
    // and 3 also makes it the active editor of the code hints.
    EXPECT_FALSE(c.FocusChanged(1));
    EXPECT_TRUE(c.FocusChanged(2));
    EXPECT_TRUE(c.GetEditor()->UI_HasKeyboardFocus());
    EXPECT_NE(kestoauth::CodeHintManager::Instance()->GetActiveEditor(), c.GetEditor().get());
    EXPECT_TRUE(c.FocusChanged(3));
    EXPECT_EQ(kestoauth::CodeHintManager::Instance()->GetActiveEditor(), c.GetEditor().get());
}

TEST_F(TextEditorContainerTest, AGoneContainerLeavesNoEditorOrContainerBehind)
{
    auto c = Built();
    // Makes this editor the active one of the hint manager, so that there is a pointer to clear
    // when the container goes.
    c->FocusChanged(3);
    // These copies keep the controls alive after the container, as a host that still shows them
    // would. Their way back to the container must then be null and not a dangling pointer.
    const auto toolbar = c->GetToolbar();
    const auto find = c->GetFindBar();
    const auto root = c->GetRoot();
    c.reset();
    EXPECT_EQ(kestoauth::CodeHintManager::Instance()->GetActiveEditor(), nullptr);
    EXPECT_EQ(toolbar->GetContainer(), nullptr);
    EXPECT_EQ(find->GetContainer(), nullptr);
    // The host's nodes still work without it.
    toolbar->HandleFindButton();
    find->HandleEditFindNext();
}

TEST_F(TextEditorContainerTest, TheStatusBarShowsTheCaretsLineAndColumn)
{
    auto c = Built();
    // A reference to the node, so the later check reads its current text. An empty document
    // already counts as one line, and both numbers start from 1.
    const auto& status = c->GetStatusBar()->GetStatusText();
    EXPECT_EQ(status->GetText(), u"Line 1 of 1, Col 1");
    nubraui::controls::UI_PictureSupplyMessage fresh(c->GetStatusBar()->GetWarningIcon().get(), 0, 1);
    c->GetStatusBar()->GetWarningImage(&fresh);
    EXPECT_FALSE(fresh.GetImage());
    std::string text;
    // The last line gets no line break, since that would add an empty line and make the count 41.
    for (int line = 1; line <= 40; ++line)
        text += "line" + std::to_string(line) + (line < 40 ? "\n" : "");
    c->InitializeText(text);
    c->GetEditor()->SetCurrentPosition(c->GetEditor()->GetPositionFromLine(11) + 2);
    // Drawing brings the caret's news.
    QWidget* widget = nubratexteditor::EditorWidgetOf(*c->GetEditor());
    // Grabbing renders the widget into a picture without showing it, which forces the drawing that
    // an offscreen test would otherwise not get. Without it the status text could still show the
    // old position.
    widget->resize(400, 200);
    widget->grab();
    EXPECT_EQ(status->GetText(), u"Line 12 of 40, Col 3");
}

} // namespace
