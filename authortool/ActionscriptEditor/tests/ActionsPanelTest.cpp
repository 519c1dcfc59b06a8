// The Actions panel and its controller: the split and its validation, the
// frame information, the debugger's messages, and the shown script kept in
// step with the keyframes: each keyframe's buffer with its own undo, the
// text, breakpoints, selection and scroll saved on every switch, nothing
// of a switch an edit, and a container that goes while shown let go.
#include "ActionscriptEditor/tests/ActionsPanelTestSupport.h"

#include "Debugger/DebuggerMessages.h"
#include "ActionscriptEditor/ScriptHelpManagers.h"
#include "ActionscriptEditor/ErrorMarkers.h"
#include "SketchView/SelectionManager.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchViewMessages.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "ksadocmodel/messaging/src/Messages.h"

#include <functional>

namespace actionspaneltest {
namespace {

using kestoauth::ActionscriptFrameTab;
using kestoauth::BreakpointChangedMessage;
using kestoauth::DebugExecutionChangedMessage;
using kestoauth::UI_TextEditor_Kesto;
namespace msg = ksadocmodel::messaging;

// The largest split leaves 392 pixels of the width to the editor's pane: at 500 wide that is (500
// - 392) / 500 = 0.216, at 1000 wide 0.608. A smaller proposal passes unchanged. At 300, narrower
// than the pane itself, the result is 0 and not a negative share.
TEST(ActionsPanelSplit, TheEditorsPaneKeeps392Pixels)
{
    // The row of 560 sits exactly on the bound, 168 / 560 = 0.3, so its proposal stands.
    const struct {
        float proposed, width, expected;
    } cases[] = {
        {0.5f, 500, 0.216f}, {0.5f, 1000, 0.5f}, {0.3f, 560, 0.3f}, {0.9f, 1000, 0.608f}, {0.5f, 300, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ActionscriptFrameTab::ValidateSplit(c.proposed, c.width), c.expected, 1e-5)
            << c.proposed << " of " << c.width;
}

TEST_F(ActionsPanelTest, TheSplitIsValidatedAndKeptWithTheWorkspace)
{
    nubraui::controls::UI_SplitterView* splitter = panel->GetSplitterView();
    ASSERT_TRUE(splitter);
    EXPECT_FLOAT_EQ(splitter->GetSplitPercentage(), 0.3f);
    ASSERT_EQ(splitter->GetChildren().size(), 3u);
    // No document, no scripts: the notice stands in the left pane.
    EXPECT_EQ(splitter->GetChildren()[0], panel->GetEmptyNotice());
    EXPECT_TRUE(panel->IsEmptyNoticeShown());
    EXPECT_EQ(splitter->GetChildren()[2], panel->GetNavigator());
    EXPECT_FALSE(panel->GetNavigator()->IsVisible());
    panel->UI_SetSize(500, 300);
    panel->UI_SizeChanged();
    // Half of 500 would leave the editor 250 pixels, so the splitter takes the bound for this
    // width instead.
    splitter->SetSplitPercentage(0.5f);
    EXPECT_NEAR(splitter->GetSplitPercentage(), 0.216f, 1e-5);
    // Dragging the divider proposes splits too.
    const nubraui::ui::RectF divider = splitter->GetPaneRect(2);
    using nubraui::ui::MouseEvent;
    splitter->UI_DoMouseEvent(splitter, MouseEvent(MouseEvent::kPress, 1, 1, {divider.x + 1, 10}, 0));
    // Moving to x 400 of 500 proposes a split near 0.8, which must end at the same bound as the
    // direct call above.
    splitter->UI_DoMouseEvent(splitter, MouseEvent(MouseEvent::kMove, 0, 0, {400, 10}, 0));
    splitter->UI_DoMouseEvent(splitter, MouseEvent(MouseEvent::kRelease, 1, 1, {400, 10}, 0));
    EXPECT_NEAR(splitter->GetSplitPercentage(), 0.216f, 1e-5);
    panel->UI_SetSize(1000, 300);
    panel->UI_SizeChanged();
    splitter->SetSplitPercentage(0.5f);
    EXPECT_FLOAT_EQ(splitter->GetSplitPercentage(), 0.5f);
    // The editor's pane follows the splitter, the container its pane.
    EXPECT_NEAR(panel->GetRoot()->GetFrame().width, 1000 - splitter->GetPaneRect(1).x, 1);

    revozodod::proplist::PropList saved;
    panel->DoSaveStateData(saved);
    float kept = 0;
    ASSERT_TRUE(saved.GetValue(ActionscriptFrameTab::kPanelSplitPercentage, kept));
    EXPECT_FLOAT_EQ(kept, 0.5f);
    // Moves the splitter away from the saved 0.5 so that loading has something to restore; at this
    // width 0.7 itself is cut to 0.608.
    splitter->SetSplitPercentage(0.7f);
    panel->DoLoadStateData(saved);
    EXPECT_FLOAT_EQ(splitter->GetSplitPercentage(), 0.5f);
    // State without the key resets the split to the default 0.3; it does not keep the current 0.5.
    panel->DoLoadStateData(revozodod::proplist::PropList());
    EXPECT_FLOAT_EQ(splitter->GetSplitPercentage(), 0.3f) << "no key";
}

TEST_F(ActionsPanelTest, TheToolbarNamesTheLayerAndTheFrame)
{
    ScriptDocument d;
    // Keyframes of 11 and 4 frames: the second starts at index 11, which the toolbar shows as 12
    // because it counts frames from 1.
    CPicLayer* layer = d.AddLayer({11, 4}, u"Layer 1");
    EXPECT_EQ(ActionscriptFrameTab::FrameInfoText(layer->FindFrame(11)), u"Layer 1:12");
    // A keyframe off any layer is the first frame.
    CPicFrame loose;
    EXPECT_EQ(ActionscriptFrameTab::FrameInfoText(&loose), u"?:1");
    EXPECT_EQ(ActionscriptFrameTab::FrameInfoText(nullptr), u"");
    EXPECT_EQ(panel->GetID(), 491);
    EXPECT_TRUE(panel->CanHelp());
    EXPECT_EQ(panel->GetHelpManager(), kestoauth::ActionscriptHelpManager::Instance());
    EXPECT_EQ(panel->GetEditorType(), kestoauth::kTextEditorTypeFrameScript);
}

// A bound view over a scene of two layers: "Layer 1" with keyframes at 0
// (script "stop();") and 5, "Layer 2" with one keyframe.
class BoundPanelTest : public ActionsPanelTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since it sets up what Controller() and panel reach. The
        // script is written and the layer made current before the view is activated, so each test
        // starts with the first keyframe shown and "stop();" already in a buffer without undo
        // steps.
        ActionsPanelTest::SetUp();
        layer = d.AddLayer({5, 5}, u"Layer 1");
        other = d.AddLayer({10}, u"Layer 2");
        first = layer->FindFrame(0);
        second = layer->FindFrame(5);
        ScriptDocument::Script(first, u"stop();");
        view.SetPage(&d.scene);
        layer->SetCurrent();
        Controller().DocumentViewActivationChanged(&view);
    }
    void TearDown() override
    {
        // Unbinds while the view and the document are still alive: both are members of this
        // fixture and are destroyed only after TearDown, so the controller is left with no pointer
        // to them.
        Controller().DocumentViewActivationChanged(nullptr);
        ActionsPanelTest::TearDown();
    }
    // The timeline selects frames and tells the panel.
    void Select(std::vector<CFrameSelection> spans)
    {
        // Replaces the whole selection. A span is a layer, a first frame and a length: (layer, 3,
        // 4) covers frames 3 to 6, and (layer, 6, 1) is one frame inside the keyframe that starts
        // at 5.
        view.frames.ResetList();
        for (const CFrameSelection& span : spans)
            view.frames.AddItem(span);
        // Filling the list alone tells nobody; this broadcast is what has the controller look at
        // the selection again.
        tarvel::SelectionManager::GetInstance()->GetActionscriptContainerBroadcaster().BroadcastMessage({});
    }
    // Inserts at the caret, so a test that cares where the text lands sets the position first.
    void Type(const std::string& text) { Editor().AddText(text); }

    ScriptDocument d;
    TimelineView view;
    CPicLayer* layer = nullptr;
    CPicLayer* other = nullptr;
    CPicFrame* first = nullptr;
    CPicFrame* second = nullptr;
};

TEST_F(BoundPanelTest, EachKeyframeHasItsBufferWithItsOwnUndoAndSwitchingSavesTheScript)
{
    // Nothing is selected yet, so the frame comes from the current layer and the playhead.
    EXPECT_EQ(Controller().GetActiveFrame(), first) << "the playhead's keyframe";
    EXPECT_EQ(Controller().GetShownContainer(), &first->Actions());
    EXPECT_EQ(panel->GetText(), "stop();");
    EXPECT_FALSE(Editor().CanUndo()) << "a new buffer has nothing to undo";
    EXPECT_TRUE(Editor().IsVisible());

    // 7 is the length of "stop();", so the typed line is appended.
    Editor().SetCurrentPosition(7);
    Type("\nplay();");
    Editor().SetSelection(2, 4);
    // The same keyframe again changes nothing.
    Select({CFrameSelection(layer, 1, 2)});
    // Frames 1 and 2 lie inside the first keyframe. Had the panel reloaded it, the typed text, its
    // undo step and the selection would be gone, since the container has not received them yet.
    EXPECT_EQ(panel->GetText(), "stop();\nplay();");
    EXPECT_TRUE(Editor().CanUndo());
    EXPECT_EQ(Editor().GetSelection(), (std::pair<int, int>{2, 4}));
    EXPECT_EQ(first->Actions().GetSyncState(), CActionTextContainer::kLiveEdited) << "not saved yet";

    // Another keyframe: the first script is saved, the second shown anew.
    Select({CFrameSelection(second->Layer(), 6, 1)});
    EXPECT_EQ(Controller().GetShownContainer(), &second->Actions());
    // The switch stored the text as well as the selection and scroll, so the frame can be read
    // without the editor.
    EXPECT_EQ(first->Actions().GetActionText(), CString(u"stop();\nplay();"));
    std::pair<int, int> selection;
    // Starts at a value the container would not store here, so the 0 below proves that the call
    // wrote it.
    int scroll = -1;
    first->Actions().GetSelectionAndScroll(selection, scroll);
    EXPECT_EQ(selection, (std::pair<int, int>{2, 4}));
    EXPECT_EQ(scroll, 0);
    EXPECT_EQ(panel->GetText(), "");
    // The second keyframe has a buffer of its own; with a shared one, the first script's typing
    // could be undone here.
    EXPECT_FALSE(Editor().CanUndo());
    EXPECT_EQ(panel->GetToolbar() ? Editor().GetLength() : 0, 0);

    // Back: its buffer as it was left, with its undo.
    Select({CFrameSelection(layer, 0, 1)});
    EXPECT_EQ(panel->GetText(), "stop();\nplay();");
    EXPECT_EQ(Editor().GetSelection(), (std::pair<int, int>{2, 4}));
    ASSERT_TRUE(Editor().CanUndo());
    // One undo takes back the whole inserted line, which shows that the undo history outlived the
    // trip to the other keyframe.
    Editor().Undo();
    EXPECT_EQ(panel->GetText(), "stop();");
}

TEST_F(BoundPanelTest, SwitchingIsNoEditAndLeavesNoUndoStep)
{
    // The view's undo text is compared at the end too, after real edits: typing is undone in the
    // editor's buffer and adds no step to the document.
    const std::string before = sketchviewtest::UndoText(view);
    const int changes = d.doc.GetBreakpointCount();
    int added = 0;
    int removed = 0;
    // Listens to both announcements at once, a script becoming non-empty and a script becoming
    // empty, and counts them in the locals above.
    struct Counter : orrin::messaging::Listener<const msg::NonEmptyActionContainerAddedMessage&>,
                     orrin::messaging::Listener<const msg::NonEmptyActionContainerRemovedMessage&> {
        int& added;
        int& removed;
        Counter(int& a, int& r) : added(a), removed(r) {}
        void ListenToMessage(const msg::NonEmptyActionContainerAddedMessage&) override { ++added; }
        void ListenToMessage(const msg::NonEmptyActionContainerRemovedMessage&) override { ++removed; }
    } counter(added, removed);
    msg::GetNonEmptyActionContainerAddedMessageBroadcaster().AddListener(counter);
    msg::GetNonEmptyActionContainerRemovedMessageBroadcaster().AddListener(counter);
    // Frames 6 and 0 lie in different keyframes, so the loop makes six real switches, each of
    // which saves one script and loads another.
    for (int i = 0; i < 3; ++i) {
        Select({CFrameSelection(layer, 6, 1)});
        Select({CFrameSelection(layer, 0, 1)});
    }
    EXPECT_EQ(added + removed, 0) << "a switch changes no script";
    EXPECT_EQ(sketchviewtest::UndoText(view), before) << "saving a script is no undo step";
    EXPECT_EQ(d.doc.GetBreakpointCount(), changes);

    // Editing gives the keyframe's page a new library date; switching does not.
    d.scene.SetModDateForLibrary(CTime(static_cast<int64_t>(1)));
    // The date of 1 is a mark that a fresh date would overwrite, so finding it unchanged after the
    // round trip shows that neither the save nor the load counted as an edit.
    Select({CFrameSelection(layer, 6, 1)});
    Select({CFrameSelection(layer, 0, 1)});
    EXPECT_EQ(d.scene.GetModDateForLibrary(), CTime(static_cast<int64_t>(1)));
    // Erasing the script announces its going, typing into an empty one its
    // coming.
    Editor().SelectAll();
    Editor().Clear();
    // Announced and dated as soon as the text goes, before any switch saves the script.
    EXPECT_EQ(removed, 1);
    EXPECT_NE(d.scene.GetModDateForLibrary(), CTime(static_cast<int64_t>(1)));
    Select({CFrameSelection(layer, 6, 1)});
    // The second keyframe has no script, so its first character is what turns it non-empty.
    Type("x");
    EXPECT_EQ(added, 1);
    Select({CFrameSelection(layer, 0, 1)});
    // The emptied script is saved as empty, so coming back does not revive "stop();".
    EXPECT_TRUE(first->Actions().IsEmpty());
    EXPECT_EQ(second->Actions().GetActionText(), CString(u"x"));
    EXPECT_EQ(sketchviewtest::UndoText(view), before);
}

TEST_F(BoundPanelTest, BreakpointsAreStoredFrom1AndComeBackOnTheirLines)
{
    Editor().SetText("a();\nb();\nc();\nd();\ne();\nf();\n");
    // Markers count lines from 0 and containers from 1: markers 4 and 0 are stored as 5 and 1.
    // They are set in falling order to show that the stored list is sorted.
    Editor().MarkerAdd(4, UI_TextEditor_Kesto::kBreakpointMarker);
    Editor().MarkerAdd(0, UI_TextEditor_Kesto::kBreakpointMarker);
    Select({CFrameSelection(layer, 6, 1)});
    EXPECT_EQ(first->Actions().BreakpointLines(), (std::vector<int32_t>{1, 5}));
    EXPECT_EQ(d.doc.GetBreakpointCount(), 2);
    EXPECT_EQ(Editor().MarkerNextPresent(0, UI_TextEditor_Kesto::kBreakpointMarker), -1);
    Select({CFrameSelection(layer, 0, 1)});
    EXPECT_TRUE(Editor().MarkerPresent(4, UI_TextEditor_Kesto::kBreakpointMarker));
    EXPECT_TRUE(Editor().MarkerPresent(0, UI_TextEditor_Kesto::kBreakpointMarker));
    // A load that took one too many from the stored 5 would put the marker here.
    EXPECT_FALSE(Editor().MarkerPresent(3, UI_TextEditor_Kesto::kBreakpointMarker));

    // The debugger's removals: all of them clears the markers; a script
    // file's message leaves them.
    CVrexDebugManager* debugger = CVrexDebugManager::Instance();
    BreakpointChangedMessage file;
    file.kind = BreakpointChangedMessage::kAll;
    // frameScript tells whose breakpoints go: with it false the message is about script files, and
    // the panel must ignore it even though the kind is kAll.
    file.frameScript = false;
    debugger->GetBreakpointBroadcaster().BroadcastMessage(file);
    EXPECT_TRUE(Editor().MarkerPresent(4, UI_TextEditor_Kesto::kBreakpointMarker));
    BreakpointChangedMessage all = file;
    all.frameScript = true;
    debugger->GetBreakpointBroadcaster().BroadcastMessage(all);
    EXPECT_EQ(Editor().MarkerNextPresent(0, UI_TextEditor_Kesto::kBreakpointMarker), -1);
    // One line of the shown script, counted from 1.
    BreakpointChangedMessage one;
    one.line = 3;
    one.set = true;
    one.frameScript = true;
    one.container = &first->Actions();
    debugger->GetBreakpointBroadcaster().BroadcastMessage(one);
    EXPECT_TRUE(Editor().MarkerPresent(2, UI_TextEditor_Kesto::kBreakpointMarker));
    one.container = &second->Actions();
    one.line = 1;
    debugger->GetBreakpointBroadcaster().BroadcastMessage(one);
    EXPECT_FALSE(Editor().MarkerPresent(0, UI_TextEditor_Kesto::kBreakpointMarker)) << "another script's line";

    // A breakpoint the author toggles reaches the debugger, which keeps it
    // on the shown container.
    Editor().SetCurrentPosition(Editor().GetPositionFromLine(1));
    EXPECT_TRUE(panel->HandleBreakpointToggle());
    EXPECT_EQ(first->Actions().BreakpointLines(), (std::vector<int32_t>{1, 2, 5}));
    first->Actions().RemoveAllBreakpoints(nullptr);
}

TEST_F(BoundPanelTest, ADebugSessionMakesTheEditorReadOnlyAndShowsTheExecutionLine)
{
    // Three lines, so that the execution marker has a line to stand on.
    panel->SetText("a();\nb();\nc();\n");
    auto& execution = CVrexDebugManager::Instance()->GetDebugExecutionBroadcaster();
    DebugExecutionChangedMessage start;
    start.sessionStarted = true;
    execution.BroadcastMessage(start);
    EXPECT_TRUE(Editor().GetReadOnly());
    DebugExecutionChangedMessage stop;
    stop.frameScript = true;
    stop.hasLocation = true;
    stop.line = 1;
    execution.BroadcastMessage(stop);
    EXPECT_TRUE(Editor().MarkerPresent(1, UI_TextEditor_Kesto::kCurrentLineMarker));
    // A default message has no location and neither starts nor ends a session. It takes the
    // execution marker away, while the read-only state lasts until the session ends.
    execution.BroadcastMessage(DebugExecutionChangedMessage{});
    EXPECT_FALSE(Editor().MarkerPresent(1, UI_TextEditor_Kesto::kCurrentLineMarker)) << "a resume";
    DebugExecutionChangedMessage end;
    end.sessionEnded = true;
    execution.BroadcastMessage(end);
    EXPECT_FALSE(Editor().GetReadOnly());
    EXPECT_EQ(Controller().GetShownContainer(), &first->Actions());
}

TEST_F(BoundPanelTest, WithoutASingleKeyframeTheEditorIsDisabledWithThePrompt)
{
    // Finds the prompt by its node ID among the root's direct children. The result is null when it
    // is absent or no static text, which the assertion below catches before it is used.
    auto prompt = [this] {
        for (const auto& child : panel->GetRoot()->GetChildren())
            if (child->GetNodeID() == "UI_INVALID_SELECTION_PROMPT")
                return std::dynamic_pointer_cast<nubraui::controls::UI_StaticText>(child);
        return std::shared_ptr<nubraui::controls::UI_StaticText>();
    }();
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(prompt->IsVisible());
    // The caret is still at 0, so the space goes before "stop();". It leaves an unsaved edit for
    // the next selection to save.
    Type(" ");
    // One frame on each of two layers makes two keyframes, so there is no single script to show.
    Select({CFrameSelection(layer, 2, 1), CFrameSelection(other, 2, 1)});
    EXPECT_EQ(Controller().GetActiveFrame(), nullptr);
    EXPECT_EQ(Controller().GetShownContainer(), nullptr);
    EXPECT_FALSE(Editor().IsVisible());
    EXPECT_TRUE(prompt->IsVisible());
    EXPECT_EQ(prompt->GetText(), u"Select a single frame to apply or view Actionscript.");
    EXPECT_EQ(first->Actions().GetActionText(), CString(u" stop();")) << "the script was saved first";
    // Frames 3 to 6 cross the start of the second keyframe at 5, so one span on one layer can be
    // ambiguous as well.
    Select({CFrameSelection(layer, 3, 4)});
    EXPECT_EQ(Controller().GetActiveFrame(), nullptr) << "two keyframes";
    Select({CFrameSelection(layer, 7, 1)});
    EXPECT_EQ(Controller().GetActiveFrame(), second);
    EXPECT_TRUE(Editor().IsVisible());
    EXPECT_FALSE(prompt->IsVisible());

    // Without a view: disabled and silent.
    Controller().DocumentViewActivationChanged(nullptr);
    // The prompt asks for a frame selection, which makes no sense without a view, so it is hidden
    // along with the editor.
    EXPECT_FALSE(Editor().IsVisible());
    EXPECT_FALSE(prompt->IsVisible());
}

TEST_F(BoundPanelTest, ClosingTheBoundViewUnbindsAndAnotherViewDoesNot)
{
    // Never bound, so its unlinking must leave the binding alone; the controller has to compare
    // the view in the message with its own.
    TimelineView stranger;
    GetUnlinkSketchViewBroadcaster().BroadcastMessage(UnlinkSketchViewMessage{&stranger});
    EXPECT_EQ(Controller().GetBoundView(), &view);
    GetUnlinkSketchViewBroadcaster().BroadcastMessage(UnlinkSketchViewMessage{&view});
    EXPECT_EQ(Controller().GetBoundView(), nullptr);
    // Unbinding lets go of the container too, not only of the view.
    EXPECT_EQ(Controller().GetShownContainer(), nullptr);
    // An active frame change of a view not bound changes nothing.
    kestopro::messaging::GetActiveFrameChangedMessageBroadcaster().BroadcastMessage({&view, 6, layer});
    // The message names frame 6, inside the second keyframe, yet its view was unbound just above,
    // so nothing is shown.
    EXPECT_EQ(Controller().GetShownContainer(), nullptr);
}

TEST_F(BoundPanelTest, AScriptSetFromOutsideShowsAtOnceAndTheContainerAsksForEdits)
{
    // Storing the text is one step and telling the editors is another: the broadcast that follows
    // is what makes the panel reload.
    first->Actions().SetActionText(CString(u"gotoAndPlay(2);"), true);
    msg::GetUpdateActionTextMessageBroadcaster().BroadcastMessage({&first->Actions(), true});
    EXPECT_EQ(panel->GetText(), "gotoAndPlay(2);");
    EXPECT_FALSE(Editor().CanUndo()) << "the reload is no undo step";
    // Another frame's script shows when that frame is shown.
    second->Actions().SetActionText(CString(u"stop();"), true);
    msg::GetUpdateActionTextMessageBroadcaster().BroadcastMessage({&second->Actions(), true});
    // The panel compares the container in the message with the shown one, and here they differ.
    EXPECT_EQ(panel->GetText(), "gotoAndPlay(2);");
    // Reading an edited script asks the editor for it.
    Editor().SetCurrentPosition(0);
    Type("// ");
    // No switch happened: the container is marked as edited, so reading its text first fetches the
    // editor's. Any reader thus gets what the user sees.
    EXPECT_EQ(first->Actions().GetActionText(), CString(u"// gotoAndPlay(2);"));
    Select({CFrameSelection(layer, 5, 1)});
    // The second keyframe's text was set while it was not shown; its buffer takes it from the
    // container now.
    EXPECT_EQ(panel->GetText(), "stop();");
}

// The shown script changed by a writer other than the editor: a switch to
// another keyframe keeps the writer's text, and the writers that tell
// editors have the editor show it at once. What the user typed before goes
// to the frame first, and what the user types afterwards goes too.
TEST_F(BoundPanelTest, TheEditorNeverWritesBackATextTheUserDidNotType)
{
    const struct {
        const char* writer;
        std::function<void(CActionContainer&)> write;
        // False for a writer that tells no editor: its text shows only when the keyframe is shown
        // again.
        bool shownAtOnce;
    } cases[] = {
        {"stored without a word", [](CActionContainer& c) { c.SetActionText(CString(u"gotoAndPlay(2);"), false); },
         false},
        {"replaced", [](CActionContainer& c) { c.ReplaceActionText(CString(u"gotoAndPlay(2);")); }, true},
        {"copied from another script",
         [](CActionContainer& c) {
             // The source dies when this function returns, so the frame must hold its own copy of
             // the text.
             CActionContainer source;
             source.SetActionText(CString(u"gotoAndPlay(2);"), true);
             c.CopyActions(source);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        Select({CFrameSelection(layer, 0, 1)});
        ASSERT_EQ(Controller().GetShownContainer(), &first->Actions());
        Editor().SetCurrentPosition(0);
        Type("// ");
        // Reading the text is also what moves the typed characters into the container, so no edit
        // is pending in the editor when the writer runs.
        ASSERT_EQ(first->Actions().GetActionText(), CString(u"// stop();")) << "typed text goes first";
        c.write(first->Actions());
        // Compares two truth values. After the silent writer the editor still shows the old "//
        // stop();", and exactly that stale text must not be saved by the switch below.
        EXPECT_EQ(panel->GetText() == "gotoAndPlay(2);", c.shownAtOnce);
        Select({CFrameSelection(layer, 6, 1)});
        EXPECT_EQ(first->Actions().GetActionText(), CString(u"gotoAndPlay(2);")) << "a switch keeps it";
        Select({CFrameSelection(layer, 0, 1)});
        // For the silent writer this is the first time its text is seen: the kept buffer was out
        // of date and had to be loaded again.
        EXPECT_EQ(panel->GetText(), "gotoAndPlay(2);");
        // Typed afterwards: it goes to the frame.
        Editor().SetCurrentPosition(0);
        // Taking the writer's text must not stop later typing from being saved, so the reloaded
        // buffer has to count as edited again.
        Type("play();");
        Select({CFrameSelection(layer, 6, 1)});
        EXPECT_EQ(first->Actions().GetActionText(), CString(u"play();gotoAndPlay(2);"));
        // Written while the second keyframe is shown; the next case expects to start from
        // "stop();" again.
        ScriptDocument::Script(first, u"stop();");
    }
}

TEST_F(BoundPanelTest, AShownContainerThatGoesWithoutAWordIsLetGoOf)
{
    // A new keyframe undone: it goes without any message before.
    CPicFrame* added = other->FindFrame(0);
    // Makes the second layer current to go with the selection of its only keyframe.
    other->SetCurrent();
    Select({CFrameSelection(other, 0, 1)});
    ASSERT_EQ(Controller().GetShownContainer(), &added->Actions());
    // Leaves an edit that only the editor holds, so a later switch would have something to save
    // into the deleted container.
    Type("trace(1);");
    // Taken off its layer and then deleted, with no broadcast from the test: the controller can
    // learn of it only from the container's own end.
    added->Orphan();
    delete added;
    EXPECT_EQ(Controller().GetShownContainer(), nullptr);
    EXPECT_EQ(Controller().GetActiveFrame(), nullptr);
    // Later switches save into nothing that went.
    layer->SetCurrent();
    // The point where a kept pointer would do harm, because a switch first saves the script shown
    // before.
    Select({CFrameSelection(layer, 0, 1)});
    EXPECT_EQ(Controller().GetShownContainer(), &first->Actions());
    EXPECT_EQ(panel->GetText(), "stop();");
}

// Counts what the panel asks of the errors panel's marker keeper.
class CountingKeeper : public kestoauth::ErrorMarkerKeeper {
public:
    void LoadErrorInfo(kestoauth::TextEditorContainer* container, CPicObj* object, const std::u16string& path) override
    {
        // Counts only calls that could move markers: there must be a container, and an object or a
        // file path to say whose they are.
        if (container && (object || !path.empty()))
            ++loads;
    }
    void UnloadErrorInfo(kestoauth::TextEditorContainer* container, CPicObj* object,
                         const std::u16string& path) override
    {
        if (container && (object || !path.empty()))
            ++unloads;
    }
    void SaveErrorInfo(kestoauth::TextEditorContainer*, const std::u16string&) override {}
    int loads = 0;
    int unloads = 0;
};

TEST_F(BoundPanelTest, ErrorMarkersLeaveAndComeBackWithEachScript)
{
    CountingKeeper errors;
    // Installed after SetUp has shown the first script, so that load is not counted. Each of the
    // two switches then unloads the script that leaves and loads the one that comes, which makes 2
    // and 2.
    kestoauth::ErrorMarkerKeeper::SetAppController(&errors);
    Select({CFrameSelection(layer, 6, 1)});
    Select({CFrameSelection(layer, 0, 1)});
    EXPECT_EQ(errors.unloads, 2);
    EXPECT_EQ(errors.loads, 2);
    // The keeper is a local, so the application's pointer to it is cleared before it goes out of
    // scope.
    kestoauth::ErrorMarkerKeeper::SetAppController(nullptr);
}

} // namespace
} // namespace actionspaneltest
