// The view command table: which handler and enabler each named command is
// bound to, the two ranges of made-up ids, the passed-on commands and the
// activation of views.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocMessages.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "FontManagement/FontManager.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "ObjectStore/PicText.h"
#include "Components/ComponentDefinition.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "ActionscriptEditor/TextEditorContainer.h"
#include "Utility/DialogHandler.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "StageCommands/ViewCommandHandler.h"
#include "revozodod/FileSupport.h"
#include "TarvelDialogs/DocumentSetupDialog.h"
#include "StageCommands/tests/ViewCommandTestSupport.h"
#include "ObjectStore/PersistentData.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/tests/ScriptCommandRunners.h"
#include "Timeline/TimelineCommandAttachment.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "AppFramework/SketchDocModel.h"

using namespace sketchviewtest;
using orrin::uisupport::EnablementParms;
using viewcommandtest::CommandId;

namespace {

// A stage view that counts its switching on and off; its 100 % scale may
// be set.
class CountingTableView : public TestSketchView
{
public:
    // Each call is noted before it is passed on, so `switches` holds the calls in order. Tests
    // compare the whole list, which shows a repeated switch as well as a lost one: activating the
    // same view twice must leave true, false, true.
    void ActivateView(bool activate) override
    {
        switches.push_back(activate);
        TestSketchView::ActivateView(activate);
    }
    // Zero stands for "not set" and falls back to the base class's scale, so a test can't use this
    // field to ask for a scale of zero. Writing 0 back returns the view to its ordinary 100 %
    // scale.
    SFIXED Scale100() override { return scale100 ? scale100 : TestSketchView::Scale100(); }
    std::vector<bool> switches;
    SFIXED scale100 = 0;
};

// A document view that says it is a text view and not a stage view. Activating it makes the
// handler drop its stage node and report this object from GetTextView().
class TableTextView : public kestopro::DocumentView, public kestoauth::TextEditorContainer
{
public:
    explicit TableTextView(kestopro::BaseDocument& doc) : DocumentView(doc) {}
    bool IsKsDocumentView() const override { return false; }
    bool IsTextDocumentView() const override { return true; }
};

// A panel under the Actions panel's id that is also a text editor container. The tests send focus
// messages about it, and the handler then has to return this same object from
// GetFocusedActionsPanel().
class TableActionsPanel : public pellowhost::PellowPanel, public kestoauth::TextEditorContainer
{
public:
    TableActionsPanel() : PellowPanel(pellowhost::kActionsPanel, u"Actions") {}
};

// The fixture is built anew for each test, but the handler is a singleton that outlives it. What a
// test activates therefore has to be taken back before the fixture's views are destroyed. No view
// is activated here: each test does that itself, so that the state without a stage view can be
// tested too.
class ViewCommandTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewcommandtest::LoadApplicationCommandRegistry();
        handler = ViewCommandHandler::GetInstance();
        view.SetPage(&stage.scene);
        // In 16.16 fixed point 3277 is about 0.05 (3277 / 65536), a 5 % scale. A test without a
        // stage view later compares against this number to show that zoom commands left the view
        // alone.
        view.Zoom(3277, nullptr);
    }
    void TearDown() override
    {
        // Both calls are needed. The first drops the handler's pointers to the active view, which
        // is about to be destroyed with the fixture; it has to name the active view, because
        // deactivating another one changes nothing. The second gives up being the current command
        // handler. TearDown also runs after a failed ASSERT, so an aborted test doesn't leave its
        // view behind for the next one.
        handler->DeactivateView(handler->GetActiveView());
        handler->ActivateView(nullptr);
    }
    // The enabler's answer over a state of enabled, checked and "text".
    struct Answer {
        // The return value of DoCommandEnabled: false means the command was passed on, and the
        // other three fields then still hold what the caller put in.
        bool answered;
        bool enabled;
        bool checked;
        std::u16string text;
    };
    // The starting state matters. With the default of enabled and checked, a disabled and
    // unchecked answer must have been written by the enabler. Where a test expects true, it passes
    // false instead, so that an enabler that writes nothing can't pass by accident.
    Answer Ask(int32_t id, bool enabled = true, bool checked = true)
    {
        Answer a{false, enabled, checked, u"text"};
        // The three state fields go in by reference and are changed in place, so `a` ends up
        // holding the enabler's writes on top of the starting values.
        a.answered = handler->DoCommandEnabled(id, a.enabled, a.checked, a.text);
        return a;
    }
    Answer Ask(const char16_t* name, bool enabled = true, bool checked = true)
    {
        return Ask(CommandId(name), enabled, checked);
    }

    StageDocument stage;
    CountingTableView view;
    kestopro::BaseDocument base{std::nullopt, u"Untitled-1"};
    // Built from `base` and `view`, so it must stay declared after them: members are constructed
    // in the order of declaration and destroyed in reverse, which keeps both alive for as long as
    // this object is.
    viewcommandtest::StageDocumentView drawing{base, &view};
    ViewCommandHandler* handler = nullptr;
};

// The operation names of the rows whose names do not follow the rule
// On/OnUpdate + group + command (the File and Import rows add "Command").
const std::map<std::string, std::pair<std::string, std::string>>& TableOwnNames()
{
    // The key is the command's name; the value is the handler's name, then the enabler's. The
    // names are compared letter for letter with the table. Several commands may share one
    // operation: Control.Stop has its own handler but uses the enabler of Control.Play, and the
    // seven Swatches rows share both. The map has 85 entries, which with the 13 text sizes make
    // the 98 own names counted by the test.
    static const std::map<std::string, std::pair<std::string, std::string>> names = {
        {"Export.ExportImage", {"OnFileExport", "OnUpdateFileExport"}},
        {"Export.ExportMovie", {"OnFileExportMovie", "OnUpdateFileExport"}},
        {"Export.ExportVideo", {"OnFileExportVideo", "OnUpdateFileExportVideo"}},
        {"File.Publish", {"OnPublishMovie", "OnUpdatePublishMovie"}},
        {"File.PublishSettings", {"OnPublishSettings", "OnUpdatePublishSettings"}},
        {"File.VayloSettings", {"OnVayloSettings", "OnUpdateVayloSettings"}},
        {"Edit.DeselectAll", {"OnEditDeselectall", "OnUpdateEditDeselectall"}},
        {"Edit.EditSymbols", {"OnEditSymbols", "OnUpdateEditSymbols"}},
        {"Edit.EditSymbolsNewWindow", {"OnEditSymbolsNewWindow", "OnUpdateEditSymbolsNewWindow"}},
        {"Edit.EditSelected", {"OnEditSelected", "OnUpdateEditSelected"}},
        {"Edit.EditInPlace", {"OnEditInPlace", "OnUpdateEditInPlace"}},
        {"Edit.EditWithPrimaryEditor", {"OnEditWithPrimaryEditor", "OnUpdateEditWithPrimaryEditor"}},
        {"Edit.EditWith", {"OnEditWith", "OnUpdateEditWith"}},
        {"Edit.GoToLine", {"OnEditGotToLine", "OnUpdateEditGoToLine"}},
        {"Edit.CheckSyntax", {"OnCheckSyntax", "OnUpdateCheckSyntax"}},
        {"Goto.NextPanelFocus", {"OnGotoNextPanelFocus", "AlwaysEnable"}},
        {"Goto.PrevPanelFocus", {"OnGotoPrevPanelFocus", "AlwaysEnable"}},
        {"Goto.ReturnFocusToStage", {"OnGotoReturnFocusToStage", "AlwaysEnable"}},
        {"Goto.Scene", {"OnPage", "OnUpdatePage"}},
        {"Grid.ShowGrid", {"OnViewShowGrid", "OnUpdateViewShowGrid"}},
        {"Grid.EditGrid", {"OnViewEditGrid", "OnUpdateViewEditGrid"}},
        {"Guides.ShowGuides", {"OnViewShowGuides", "OnUpdateViewShowGuides"}},
        {"Guides.LockGuides", {"OnViewLockGuides", "OnUpdateViewLockGuides"}},
        {"Guides.ClearGuides", {"OnViewClearGuides", "OnUpdateViewClearGuides"}},
        {"Guides.EditGuides", {"OnViewEditGuides", "OnUpdateViewEditGuides"}},
        {"Snapping.SnapAlign", {"OnViewSnapAlign", "OnUpdateViewSnapAlign"}},
        {"Snapping.SnapToGrid", {"OnViewSnapToGrid", "OnUpdateViewSnapToGrid"}},
        {"Snapping.SnapToGuides", {"OnViewSnapToGuides", "OnUpdateViewSnapToGuides"}},
        {"Snapping.SnapToPixels", {"OnViewSnapToPixels", "OnUpdateViewSnapToPixels"}},
        {"Snapping.SnapToObjects", {"OnViewSnapToObjects", "OnUpdateViewSnapToObjects"}},
        {"Snapping.EditSnapping", {"OnViewEditSnapping", "OnUpdateViewEditSnapping"}},
        {"View.ShowCodeHint", {"OnViewCodeHint", "OnUpdateViewCodeHint"}},
        {"View.ShowFrameScriptNavigator", {"OnShowFrameScriptNavigator", "OnUpdateShowFrameScriptNavigator"}},
        {"Symbol.SwapSymbol", {"OnSymbolSwap", "OnUpdateSymbolSwap"}},
        {"Symbol.DuplicateSymbol", {"OnSymbolDuplicate", "OnUpdateSymbolDuplicate"}},
        {"Symbol.GenerateSpriteSheet", {"OnGenerateSpriteSheet", "OnUpdateGenerateSpriteSheet"}},
        {"Shape.AdvancedStraighten", {"OnShapeAdvancedStraighten", "OnUpdateAdvancedStraighten"}},
        {"Shape.RemoveShapeHint", {"OnShapeRemoveSelectedShapeHints", "OnUpdateShapeRemoveAllHints"}},
        {"Arrange.BringToFront", {"OnMovetofront", "OnUpdateMovetofront"}},
        {"Arrange.BringForward", {"OnMoveahead", "OnUpdateMoveahead"}},
        {"Arrange.SendBackward", {"OnMovebehind", "OnUpdateMovebehind"}},
        {"Arrange.SendToBack", {"OnMovetoback", "OnUpdateMovetoback"}},
        {"Arrange.Lock", {"OnSpecialLock", "OnUpdateSpecialLock"}},
        {"Arrange.UnlockAll", {"OnObjectUnlockall", "OnUpdateObjectUnlockall"}},
        {"Align.AlignToStage", {"OnAlignToStage", "OnUpdateAlignToStage"}},
        {"Control.Play", {"OnVCRPlay", "OnUpdateVCRPlay"}},
        {"Control.Stop", {"OnVCRStop", "OnUpdateVCRPlay"}},
        {"Control.Rewind", {"OnVCRRewind", "OnUpdateVCRRewind"}},
        {"Control.GoToEnd", {"OnVCRFastForward", "OnUpdateVCRFastForward"}},
        {"Control.StepForwardOneFrame", {"OnVCRStepForward", "OnUpdateVCRStepForward"}},
        {"Control.StepBackwardOneFrame", {"OnVCRStepBack", "OnUpdateVCRStepBack"}},
        {"Control.LoopPlayback", {"OnPlayLoop", "OnUpdatePlayLoop"}},
        {"Control.PlayAllScenes", {"OnPlayPlayallpages", "OnUpdatePlayallpages"}},
        {"Control.TestScene", {"OnTestScene", "OnUpdateDebugMovie"}},
        {"Control.ClearPublishCache", {"OnControlClearPublishCache", "AlwaysEnable"}},
        {"Control.ClearPublishCacheAndTestMovie",
         {"OnControlClearPublishCacheAndTestMovie", "OnUpdateDebugMovie"}},
        {"TestMovie.Test", {"OnTestMovie", "OnUpdateDebugMovie"}},
        {"TestMovie.InKestoProfessional", {"OnTestMovieInKestoPro", "OnUpdateTestMovieInKestoPro"}},
        {"Text.FontEmbedding", {"OnFontEmbedding", "OnUpdateFontEmbedding"}},
        {"LetterSpacing.Increase", {"OnTextLetterSpacingIncrease", "OnUpdateTextLetterSpacing"}},
        {"LetterSpacing.Decrease", {"OnTextLetterSpacingDecrease", "OnUpdateTextLetterSpacing"}},
        {"LetterSpacing.Reset", {"OnTextLetterSpacingReset", "OnUpdateTextLetterSpacing"}},
        {"Edit.MoveSelectionLeft", {"OnEditMoveLeft", "OnUpdateMoveSelection"}},
        {"Edit.MoveSelectionLeftFast", {"OnEditMoveLeftFast", "OnUpdateMoveSelection"}},
        {"Edit.MoveSelectionUp", {"OnEditMoveUp", "OnUpdateMoveSelection"}},
        {"Edit.MoveSelectionUpFast", {"OnEditMoveUpFast", "OnUpdateMoveSelection"}},
        {"Edit.MoveSelectionRight", {"OnEditMoveRight", "OnUpdateMoveSelection"}},
        {"Edit.MoveSelectionRightFast", {"OnEditMoveRightFast", "OnUpdateMoveSelection"}},
        {"Edit.MoveSelectionDown", {"OnEditMoveDown", "OnUpdateMoveSelection"}},
        {"Edit.MoveSelectionDownFast", {"OnEditMoveDownFast", "OnUpdateMoveSelection"}},
        {"DebugMovie.Debug", {"OnDebugMovie", "OnUpdateDebugMovie"}},
        {"DebugMovie.InKestoProfessional", {"OnDebugMovieInKestoPro", "OnUpdateDebugMovieInKestoPro"}},
        {"Debug.BeginRemoteDebugSessionAS3", {"OnRemoteDebugAS3", "OnUpdateRemoteDebugAS3"}},
        {"Debug.ToggleBreakpoint", {"OnToggleBreakpoint", "OnUpdateToggleBreakpoint"}},
        {"Debug.RemoveAllBreakpoints", {"OnRemoveAllBreakpoints", "OnUpdateRemoveAllBreakpoints"}},
        {"Window.DuplicateWindow", {"OnWindowDuplicate", "OnUpdateWindowDuplicate"}},
        {"ViewCommand.ShowInLibrary", {"OnFindInLibrary", "OnUpdateFindInLibrary"}},
        {"ViewCommand.SwapVideo", {"OnVideoSwap", "OnUpdateVideoSwap"}},
        {"Swatches.AddColors", {"OnSwatchCommand", "OnUpdateSwatchCommand"}},
        {"Swatches.ReplaceColors", {"OnSwatchCommand", "OnUpdateSwatchCommand"}},
        {"Swatches.LoadDefaultColors", {"OnSwatchCommand", "OnUpdateSwatchCommand"}},
        {"Swatches.SaveColors", {"OnSwatchCommand", "OnUpdateSwatchCommand"}},
        {"Swatches.SaveAsDefault", {"OnSwatchCommand", "OnUpdateSwatchCommand"}},
        {"Swatches.ClearColors", {"OnSwatchCommand", "OnUpdateSwatchCommand"}},
        {"Swatches.Web216", {"OnSwatchCommand", "OnUpdateSwatchCommand"}},
    };
    return names;
}

TEST_F(ViewCommandTableTest, EveryNamedCommandIsBoundToItsHandlerAndEnabler)
{
    int count = 0;
    const ViewCommandRow* rows = ViewCommandHandler::CommandTable(&count);
    // The total is the sum of the three tallies checked at the end: 116 + 9 + 98 = 223. A new row
    // needs this number and one of the tallies raised. It is an ASSERT because the loop below
    // depends on the count.
    ASSERT_EQ(count, 223);
    const auto& own = TableOwnNames();
    int byRule = 0, withCommand = 0, ownNames = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = rows[i].name;
        SCOPED_TRACE(name);
        // The name is split at its first dot. By the plain rule "View.ZoomIn" gives the group
        // "View" and the command "ZoomIn", and so "OnViewZoomIn" and "OnUpdateViewZoomIn". The
        // branches below replace or extend these two names.
        std::string group = name.substr(0, name.find('.'));
        std::string command = name.substr(name.find('.') + 1);
        std::string handlerName = "On" + group + command;
        std::string enablerName = "OnUpdate" + group + command;
        // The own names are looked up first, so an entry in the map wins over the patterns that
        // follow. One branch runs for each row and raises one counter, which is why the three
        // tallies add up to the row count.
        if (auto it = own.find(name); it != own.end()) {
            std::tie(handlerName, enablerName) = it->second;
            ++ownNames;
        } else if (name.rfind("TextSize.", 0) == 0) {
            // Text sizes share one pair of operations whatever the size, so they are matched by
            // the prefix of the name instead of being listed one by one.
            handlerName = "OnTextSize";
            enablerName = "OnUpdateTextSize";
            ++ownNames;
        } else if (group == "Import" || (group == "File" && command != "Publish" && command != "PublishSettings" &&
                                         command != "VayloSettings")) {
            // Appended to the names already built by the rule, so an Import row becomes
            // "OnImport", the command, and then "Command".
            handlerName += "Command";
            enablerName += "Command";
            ++withCommand;
        } else {
            ++byRule;
        }
        // The name is widened character by character, which works because command names are plain
        // ASCII. The temporary string lives until the end of the full expression, so its c_str()
        // is valid during the call.
        const int32_t id = CommandId(std::u16string(name.begin(), name.end()).c_str());
        ASSERT_NE(id, 0);
        const ViewCommandRow* bound = handler->RowForCommand(id);
        ASSERT_NE(bound, nullptr);
        // The pointers are compared, not the contents: the id must lead back to this very row. If
        // two names resolved to the same id, one of the two rows would fail here.
        EXPECT_EQ(bound, &rows[i]);
        // The expected name is a std::string, so this compares characters and not addresses,
        // although the row holds a plain character pointer.
        EXPECT_EQ(bound->handlerName, handlerName);
        EXPECT_EQ(bound->enablerName, enablerName);
        EXPECT_TRUE(handler->HasCommandHandler(id));
        EXPECT_TRUE(handler->HasCommandEnabler(id));
    }
    // The rows that name their operations by the rule, by the rule with
    // "Command", and by names of their own (the 13 text sizes included).
    EXPECT_EQ(byRule, 116);
    EXPECT_EQ(withCommand, 9);
    EXPECT_EQ(ownNames, 98);
}

TEST_F(ViewCommandTableTest, TheFirstRegistrationOfAnIdStaysInForce)
{
    // A command that the table already binds. The test registers a second pair of functions for it
    // and checks that neither of them is reached.
    const int32_t zoomIn = CommandId(u"View.ZoomIn");
    int calls = 0;
    handler->RegisterCommandFunctions(
        zoomIn, [&](int32_t) { return ++calls, true; }, [&](EnablementParms&) { return ++calls, true; });
    // False is the table's own answer here: no stage view is active, and View.ZoomIn is passed on
    // in that case. Both new functions return true and raise `calls`, so a replaced registration
    // would show in the result and in the counter.
    EXPECT_FALSE(handler->DoHandleCommand(zoomIn));
    EXPECT_FALSE(Ask(zoomIn).answered);
    EXPECT_EQ(calls, 0);
    EXPECT_STREQ(handler->RowForCommand(zoomIn)->handlerName, "OnViewZoomIn");
}

TEST_F(ViewCommandTableTest, FontAndSceneRangesReachTheirSharedOperations)
{
    // The font range starts at the font manager's first key, so the ids of the Font menu's
    // commands are the manager's own keys. The range isn't a constant, and the cases below are
    // written relative to it.
    const int32_t first = int32_t(FontaroFontManager::GetInstance()->GetFirstKey());
    EXPECT_EQ(handler->GetFontRangeStart(), first);
    const struct {
        // The cases stand at both edges of the range. It holds 10000 ids, first to first + 9999;
        // the ids right before and right after must not reach the font row.
        int32_t id;
        bool font;
    } fonts[] = {{first, true}, {first + 1, true}, {first + 9999, true}, {first + 10000, false}, {first - 1, false}};
    for (const auto& c : fonts) {
        SCOPED_TRACE(c.id - first);
        const ViewCommandRow* row = handler->RowForCommand(c.id);
        // Compared by address: every id inside the range gets the one shared row, and the ids
        // outside get something else, be it another row or none.
        EXPECT_EQ(row == &ViewCommandHandler::FontRangeRow(), c.font);
    }
    EXPECT_STREQ(ViewCommandHandler::FontRangeRow().handlerName, "OnFont");

    // The scene range covers 32 ids. The named command stands for index 0, and the range continues
    // from there: start is index 1, start + 1 is index 2, and start + 31 is index 32.
    const int32_t start = handler->GetSceneRangeStart();
    ASSERT_NE(start, 0);
    const int32_t named = CommandId(u"Goto.Scene");
    const struct {
        int32_t id;
        int index;
        bool bound;
    } scenes[] = {{named, 0, true}, {start, 1, true}, {start + 1, 2, true}, {start + 31, 32, true},
                  {start + 32, 0, false}};
    for (const auto& c : scenes) {
        SCOPED_TRACE(c.index);
        if (!c.bound) {
            // Index 0 is returned both for an id outside the range and for Goto.Scene, so the
            // index alone can't tell them apart. The missing row does that.
            EXPECT_EQ(handler->SceneIndexOfCommand(c.id), 0);
            EXPECT_EQ(handler->RowForCommand(c.id), nullptr);
            continue;
        }
        EXPECT_EQ(handler->SceneIndexOfCommand(c.id), c.index);
        EXPECT_STREQ(handler->RowForCommand(c.id)->handlerName, "OnPage");
        EXPECT_STREQ(handler->RowForCommand(c.id)->enablerName, "OnUpdatePage");
    }
}

TEST_F(ViewCommandTableTest, WithoutAStageViewThePassedOnCommandsGiveNoAnswer)
{
    // Whatever view the singleton still has is dropped first. Since SetUp activates none, this
    // test runs without a stage view from here on.
    handler->DeactivateView(handler->GetActiveView());
    // Passed on: not handled, and the caller's state stays as it came.
    for (const char16_t* name : {u"View.ZoomIn", u"View.ZoomOut", u"Magnification.Percent100",
                                 u"Magnification.ShowAll", u"Control.Play", u"Control.Stop", u"Control.Rewind",
                                 u"Control.GoToEnd", u"Control.StepForwardOneFrame",
                                 u"Control.StepBackwardOneFrame", u"Control.LoopPlayback", u"TestMovie.Test"}) {
        // The trace text is made by narrowing each char16_t to a char, which is enough for ASCII
        // names. The length has to be measured because the loop variable is a bare pointer.
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)).c_str());
        // False tells the caller that the command was not taken, so it may be offered elsewhere.
        // The enabler has to agree: it reports no answer and must leave all three values as they
        // came, which the checks below confirm.
        EXPECT_FALSE(handler->DoHandleCommand(CommandId(name)));
        const Answer a = Ask(name);
        EXPECT_FALSE(a.answered);
        EXPECT_TRUE(a.enabled);
        EXPECT_TRUE(a.checked);
        EXPECT_EQ(a.text, u"text");
    }
    // Handled and doing nothing, and disabled.
    for (const char16_t* name : {u"Magnification.Percent200", u"Edit.Cut", u"Modify.Group", u"Goto.Scene"}) {
        // Unlike the group above, these rows take the command even with nothing to work on. The
        // result is therefore true both ways, and the disabled state is the sign that there is no
        // target.
        EXPECT_TRUE(handler->DoHandleCommand(CommandId(name)));
        EXPECT_TRUE(Ask(name).answered);
    }
    EXPECT_FALSE(Ask(u"Modify.Group").enabled);
    // The scale set in SetUp is still there although zoom and magnification commands have run: the
    // fixture's view exists but was never activated, so none of them reached it.
    EXPECT_EQ(view.GetScale(), 3277);
    // The scene, button and sound options answer: disabled and unchecked.
    for (const char16_t* name : {u"Control.PlayAllScenes", u"Control.EnableSimpleButtons", u"Control.MuteSounds"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)).c_str());
        EXPECT_TRUE(handler->DoHandleCommand(CommandId(name)));
        const Answer a = Ask(name);
        EXPECT_TRUE(a.answered);
        EXPECT_FALSE(a.enabled);
        EXPECT_FALSE(a.checked);
    }
    // The panel focus rows are always enabled.
    for (const char16_t* name : {u"Goto.NextPanelFocus", u"Goto.PrevPanelFocus", u"Goto.ReturnFocusToStage"}) {
        // Asked with enabled false, so the true that comes back was written by the enabler.
        const Answer a = Ask(name, false, false);
        EXPECT_TRUE(a.answered);
        EXPECT_TRUE(a.enabled);
    }
}

TEST_F(ViewCommandTableTest, CommandsOfLaterOperationsShowDisabledOnAStage)
{
    // The stage is active but empty and nothing is selected, so the rows below are answered by
    // their enablers and turned off for want of something to work on.
    handler->ActivateView(&drawing);
    for (const char16_t* name :
         {u"Edit.EditSelected", u"Edit.EditInPlace", u"Edit.EditSymbols", u"Goto.NextTab",
          u"Modify.BreakApart", u"Symbol.SwapSymbol",
          u"Transform.RemoveTransform", u"Arrange.BringToFront",
          u"TextSize.Size12", u"TextStyle.Bold",
          u"TextAlign.Center", u"LetterSpacing.Reset", u"Transform.ScaleAndRotate", u"DebugMovie.Debug",
          u"ViewCommand.SwapVideo"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)).c_str());
        const Answer a = Ask(name);
        EXPECT_TRUE(a.answered);
        EXPECT_FALSE(a.enabled);
        EXPECT_FALSE(a.checked);
        // Running a disabled row is still reported as handled. Being enabled and being handled are
        // separate answers, and a caller can't read one from the other.
        EXPECT_TRUE(handler->DoHandleCommand(CommandId(name)));
    }
    // The Font menu's items work also without text: they set the text
    // tool's font.
    const Answer font = Ask(handler->GetFontRangeStart() + 7);
    EXPECT_TRUE(font.answered);
    EXPECT_TRUE(font.enabled);
}

TEST_F(ViewCommandTableTest, EditAndTransformRowsFollowTheSelection)
{
    CPicLayer* layer = stage.AddLayer({1});
    layer->SetCurrent();
    // The rectangle is given as xmin, xmax, ymin, ymax. The new box is not selected, and the first
    // loop below relies on that.
    CPicShape* box = AddDrawingBox(layer->FindFrame(0), SRECT{0, 1000, 0, 1000});
    handler->ActivateView(&drawing);
    const char16_t* rows[] = {u"Transform.Rotate90CW", u"Transform.Rotate90CCW", u"Transform.FlipVertical",
                              u"Transform.FlipHorizontal", u"Edit.DeselectAll", u"Modify.ConvertToBitmap",
                              u"Edit.MoveSelectionRightFast", u"Edit.Copy", u"Edit.Cut", u"Edit.Duplicate",
                              u"Modify.ConvertToSymbol"};
    for (const char16_t* name : rows) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)).c_str());
        // The first pass checks each row as off and the second, after the selection, as on.
        // Together they show that the selection makes the difference, and not the mere presence of
        // the box.
        EXPECT_FALSE(Ask(name).enabled);
    }
    box->Select(true, true);
    for (const char16_t* name : rows) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)).c_str());
        EXPECT_TRUE(Ask(name).enabled);
    }
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Transform.Rotate90CW")));
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    HistoryOf(stage.doc).GetUndoDescriptors(undo, redo, out);
    // Exactly one step: rotating through the menu must not leave extra entries in the history, and
    // selecting the box must not count as one. It is an ASSERT since undo.back() needs a list that
    // isn't empty.
    ASSERT_EQ(1u, undo.size());
    EXPECT_EQ("Rotate", undo.back().GetUndoString().ToUtf8());
    EXPECT_EQ(180, undo.back().GetEditType());
    // Edit.DeselectAll goes through the same command path as the rest and really clears the box's
    // flag, after which the rows that need a selection are off again.
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Edit.DeselectAll")));
    EXPECT_FALSE(box->IsSelected());
    EXPECT_FALSE(Ask(u"Transform.FlipVertical").enabled);
}

TEST_F(ViewCommandTableTest, CopyPasteDuplicateAndConvertRunOnTheStage)
{
    CPicLayer* layer = stage.AddLayer({1});
    layer->SetCurrent();
    CPicFrame* frame = layer->FindFrame(0);
    CPicShape* box = AddDrawingBox(frame, SRECT{0, 1000, 0, 1000});
    box->Select(true, true);
    handler->ActivateView(&drawing);
    // Counts the frame's direct children by walking the sibling list. Objects inside a group or a
    // symbol are not included.
    const auto children = [&] {
        int n = 0;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            ++n;
        return n;
    };
    // The text of the newest undo step, or an empty string when there is none. The guard matters
    // because calling back() on an empty vector is undefined.
    const auto last = [&] {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        HistoryOf(stage.doc).GetUndoDescriptors(undo, redo, out);
        return undo.empty() ? std::string() : undo.back().GetUndoString().ToUtf8();
    };
    // Copy has to run before the paste rows are asked, since it supplies what they paste. The
    // commands after it build on each other: one box, two after the paste, three after the
    // duplicate.
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Edit.Copy")));
    EXPECT_TRUE(Ask(u"Edit.Paste").enabled);
    EXPECT_TRUE(Ask(u"Edit.PasteInPlace").enabled);
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Edit.PasteInPlace")));
    EXPECT_EQ(2, children());
    EXPECT_EQ("Paste", last());
    // Duplicate works on the selection the paste left behind and adds one object, taking the count
    // from 2 to 3.
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Edit.Duplicate")));
    EXPECT_EQ(3, children());
    EXPECT_EQ("Duplicate", last());
    EXPECT_TRUE(Ask(u"Insert.NewSymbol").enabled);
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Modify.ConvertToSymbol")));
    EXPECT_EQ(3, children()) << "the duplicate became an instance";
    // ASSERT, because the next line uses the pointer. This is the first symbol of the document,
    // which explains the number in its default name.
    ASSERT_NE(nullptr, PagesOf(stage.doc).GetFirstSymbol());
    EXPECT_EQ("Symbol 1", PagesOf(stage.doc).GetFirstSymbol()->GetName().ToUtf8());
    EXPECT_EQ("Convert to Symbol", last());

    // The new instance is selected: Show in Library clears the filter.
    struct FilterCleared : orrin::messaging::Listener<const LibraryFilterChangedMessage&> {
        // Counts the broadcasts only; the content of the message doesn't matter here. The count
        // must be 1 after the command, so asking the enabler must not send one.
        void ListenToMessage(const LibraryFilterChangedMessage&) override { ++count; }
        int count = 0;
    } cleared;
    BroadcastersOf(stage.doc).GetLibraryFilterBroadcaster().AddListener(cleared);
    EXPECT_TRUE(Ask(u"ViewCommand.ShowInLibrary").enabled);
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"ViewCommand.ShowInLibrary")));
    EXPECT_EQ(1, cleared.count);
}

// Convert Lines to Fills and Soften Fill Edges follow the shape selection;
// the first runs as one named step.
TEST_F(ViewCommandTableTest, ShapeRowsFollowTheShapeSelection)
{
    CPicLayer* layer = stage.AddLayer({1});
    layer->SetCurrent();
    CPicShape* box = AddDrawingBox(layer->FindFrame(0), SRECT{0, 1000, 0, 1000});
    handler->ActivateView(&drawing);
    for (const char16_t* name : {u"Shape.ConvertLinesToFills", u"Shape.SoftenFillEdges"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)).c_str());
        // Each round starts and ends with the box unselected, so every row is seen both off and on
        // and no round depends on the one before.
        EXPECT_FALSE(Ask(name).enabled);
        box->Select(true, true);
        EXPECT_TRUE(Ask(name).enabled);
        box->Select(false, true);
    }
    box->Select(true, true);
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Shape.ConvertLinesToFills")));
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    HistoryOf(stage.doc).GetUndoDescriptors(undo, redo, out);
    ASSERT_EQ(1u, undo.size());
    EXPECT_EQ("Convert Lines to Fills", undo.back().GetUndoString().ToUtf8());

    // Smooth, Straighten, Optimize and the curve forms follow the selected
    // parts of the frame's drawing.
    box->Select(false, true);
    CPicFrame* frame = layer->FindFrame(0);
    // This fill goes into the frame's own drawing, next to the box and not touching it: x runs
    // from 2000 to 3000, while the box ends at 1000. The rows below look at the selected parts of
    // that drawing, so the box is left unselected.
    AddFilledRect(frame, SRECT{2000, 3000, 0, 1000}, kRed);
    for (const char16_t* name : {u"Shape.Smooth", u"Shape.Straighten", u"Shape.Optimize", u"Shape.AdvancedSmooth",
                                 u"Shape.AdvancedStraighten"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)).c_str());
        // With 0 the parts of the frame's drawing are unselected and with 1 they are selected. It
        // is a different selection from the Select() calls on objects.
        ShapeSelectAll(&frame->shape, 0);
        EXPECT_FALSE(Ask(name).enabled);
        ShapeSelectAll(&frame->shape, 1);
        EXPECT_TRUE(Ask(name).enabled);
    }
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Shape.Straighten")));
    HistoryOf(stage.doc).GetUndoDescriptors(undo, redo, out);
    // Two steps, the conversion from above and this one. `undo` is reused from the earlier call,
    // and the count is that of the whole history, not of the new entries.
    ASSERT_EQ(2u, undo.size());
    EXPECT_EQ("Straighten", undo.back().GetUndoString().ToUtf8());
}

TEST_F(ViewCommandTableTest, GroupArrangeAndAlignRowsFollowTheSelection)
{
    CPicLayer* layer = stage.AddLayer({1});
    layer->SetCurrent();
    CPicShape* box = AddDrawingBox(layer->FindFrame(0), SRECT{0, 1000, 0, 1000});
    handler->ActivateView(&drawing);
    // Nothing selected: Group (an empty group) and the align rows are on.
    EXPECT_TRUE(Ask(u"Modify.Group").enabled);
    // Align rows are on without a selection, in contrast to the arrange rows below, which need
    // one.
    EXPECT_TRUE(Ask(u"Align.Left").enabled);
    EXPECT_TRUE(Ask(u"Align.MakeSameHeight").enabled);
    for (const char16_t* name : {u"Modify.Ungroup", u"Modify.BreakApart", u"Arrange.BringToFront",
                                 u"Arrange.BringForward", u"Arrange.SendBackward", u"Arrange.SendToBack",
                                 u"Arrange.Lock", u"CombineObjects.Union"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)).c_str());
        EXPECT_FALSE(Ask(name).enabled);
        box->Select(true, true);
        EXPECT_TRUE(Ask(name).enabled);
        box->Select(false, true);
    }
    box->Select(true, true);
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Modify.Group")));
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    HistoryOf(stage.doc).GetUndoDescriptors(undo, redo, out);
    ASSERT_EQ(1u, undo.size());
    EXPECT_EQ("Group", undo.back().GetUndoString().ToUtf8());
    // Grouping puts a new object between the frame and the box, so the box's parent is no longer
    // the frame.
    EXPECT_NE(box->GetParent(), layer->FindFrame(0));

    // Unlock All is on while anything is locked.
    EXPECT_FALSE(Ask(u"Arrange.UnlockAll").enabled);
    // Lock works on what the Group command left selected; nothing is selected anew in between. The
    // three answers of Unlock All thus follow the lock itself: off, on after locking, off after
    // unlocking.
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Arrange.Lock")));
    EXPECT_TRUE(Ask(u"Arrange.UnlockAll").enabled);
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Arrange.UnlockAll")));
    EXPECT_FALSE(Ask(u"Arrange.UnlockAll").enabled);

    // Align to Stage switches the stored setting and shows it.
    const bool before = Ask(u"Align.AlignToStage").checked;
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Align.AlignToStage")));
    EXPECT_NE(Ask(u"Align.AlignToStage").checked, before);
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Align.AlignToStage")));
    EXPECT_EQ(Ask(u"Align.AlignToStage").checked, before);
}

// Modify > Align > Left is the align command with the stored setting: the
// same move, one "Align" step.
TEST_F(ViewCommandTableTest, AlignLeftOfTheMenuIsTheAlignCommand)
{
    // The setting is stored in the preferences and outlives a test, so it is written here instead
    // of being assumed. With 0 the objects are aligned with each other.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", 0);
    CPicLayer* layer = stage.AddLayer({1});
    layer->SetCurrent();
    // The left edges are at 2000 and 5000. Aligning left brings both to the smaller one, so `a`
    // stays in place and `b` moves by 3000 to the left.
    CPicShape* a = AddDrawingBox(layer->FindFrame(0), SRECT{2000, 3000, 0, 1000});
    CPicShape* b = AddDrawingBox(layer->FindFrame(0), SRECT{5000, 6000, 2000, 3000});
    a->Select(true, true);
    b->Select(true, true);
    handler->ActivateView(&drawing);
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Align.Left")));
    SRECT r;
    b->GetExtents(&r);
    EXPECT_EQ(r.xmin, 2000);
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    HistoryOf(stage.doc).GetUndoDescriptors(undo, redo, out);
    ASSERT_FALSE(undo.empty());
    EXPECT_EQ("Align", undo.back().GetUndoString().ToUtf8());
    // With the setting on, against the stage.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", 1);
    // The same command again, now against the stage's left edge at 0: `b` moves from 2000 to 0. In
    // the first run the result was 2000, so the two modes can't be mistaken for each other.
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Align.Left")));
    b->GetExtents(&r);
    EXPECT_EQ(r.xmin, 0);
    // Put back by hand, because the fixture doesn't restore preferences.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", 0);
}

TEST_F(ViewCommandTableTest, ASelectedSymbolInstanceExportsItsFramesAsImages)
{
    namespace fs = std::filesystem;
    CPicLayer* layer = stage.AddLayer({1});
    layer->SetCurrent();
    handler->ActivateView(&drawing);
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder. The folder is removed and made anew, so files of an earlier run with the same id
    // can't count as results.
    const fs::path folder = fs::temp_directory_path() / ("kesto-viewpng-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The chosen path has no extension; the files checked below are named "walk.png", so the
    // extension comes from the export.
    const std::u16string chosen = CString::FromUtf8((folder / "walk").string()).Str();
    // The file dialog is replaced by one that answers at once with the chosen path. The function
    // refers to the local `chosen`, so the former backend has to be put back before the test ends.
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths.push_back(chosen);
            return result;
        });
    struct PngDialogOk : kestoprocore::ui::KestoDialogHandler {
        // Stands in for the options dialog and accepts it without changing anything. Without it
        // the command would need a user to answer.
        bool DoExportPNGDialog(CSketchDoc*, PNGExport*) override { return true; }
    } options;
    // The handler is installed by address and is a local, so it has to be taken out again before
    // it goes out of scope; this happens after the loop.
    kestoprocore::ui::InstallMasterKestoDialogHandler(&options);
    const struct {
        int type;
        bool component;
        bool enabled;
    } cases[] = {
        {CDocumentPage::kGraphic, false, true},
        {CDocumentPage::kButton, false, true},
        {CDocumentPage::kMovieClip, false, true},
        {CDocumentPage::kMovieClip, true, false},
    };
    for (const auto& c : cases) {
        // Type and component flag are folded into one number for the trace, which tells the two
        // movie clip cases apart: they have the same type and differ by 1.
        SCOPED_TRACE(c.type * 10 + c.component);
        auto* symbol = new CDocumentPage(ModelOf(&stage.doc));
        symbol->Create(ModelOf(&stage.doc), true);
        symbol->SetSymbolType(c.type);
        symbol->SetLabel(u"walk");
        PagesOf(stage.doc).AddSymbol(symbol, PagesOf(stage.doc).GetFirstSymbol(), false);
        symbol->GetPropertySymbol().m_visibleAsComponent = c.component ? 1 : 0;
        // The symbol gets a small red fill in its first frame, so that there is something to draw
        // in the exported image.
        AddFilledRect(symbol->GetContent()->GetLayerFromIndex(0)->FindFrame(0), SRECT{0, 400, 0, 400}, kRed);
        auto* instance = new CPicSymbol(false);
        layer->FindFrame(0)->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol);
        // The instances of the earlier rounds are still on the frame, but each was unselected at
        // the end of its round, so nothing is selected at this point.
        EXPECT_FALSE(Ask(u"Symbol.ExportPNGSequence").enabled) << "nothing selected";
        instance->Select(true, true);
        EXPECT_EQ(Ask(u"Symbol.ExportPNGSequence").enabled, c.enabled);
        // The file of the round before is removed first, so finding it afterwards speaks for this
        // round alone. Removing a file that isn't there is no error.
        fs::remove(folder / "walk.png");
        // The command reports itself handled in the component case too. Whether it did anything is
        // read from the file: no image may appear for a row that was disabled.
        EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Symbol.ExportPNGSequence")));
        EXPECT_EQ(fs::exists(folder / "walk.png"), c.enabled);
        instance->Select(false, true);
    }
    kestoprocore::ui::InstallMasterKestoDialogHandler(nullptr);
    nubraui::dialogs::SetFileDialogBackend(previous);
    fs::remove_all(folder);
}

TEST_F(ViewCommandTableTest, PreviewModesSetTheDrawModeAndCheckIt)
{
    handler->ActivateView(&drawing);
    // The order matters: each name's position is the draw mode it sets, from 0 for Outlines to 4
    // for Full.
    const char16_t* modes[] = {u"PreviewMode.Outlines", u"PreviewMode.Fast", u"PreviewMode.AntiAlias",
                               u"PreviewMode.AntiAliasText", u"PreviewMode.Full"};
    for (int mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(handler->DoHandleCommand(CommandId(modes[mode])));
        EXPECT_EQ(view.GetDrawMode(), mode);
        // All five rows are asked after each switch, so exactly one may be checked. They are asked
        // with checked false, so a check mark must come from the enabler.
        for (int other = 0; other < 5; ++other) {
            const Answer a = Ask(modes[other], false, false);
            EXPECT_TRUE(a.enabled);
            EXPECT_EQ(a.checked, other == mode);
        }
    }
}

TEST_F(ViewCommandTableTest, TheQuarterMagnificationIsCheckedAtTheRoundedScale)
{
    // A quarter of 514 is 128.5: the 16.16 product rounds it up to 129.
    view.scale100 = 514;
    handler->ActivateView(&drawing);
    // The neighbours 128 and 130 show that the match is exact: 514 × 0.25 = 128.5 becomes 129, and
    // neither the value cut down to 128 nor anything merely close to 129 is accepted.
    const struct {
        SFIXED scale;
        bool quarter;
    } cases[] = {{129, true}, {128, false}, {130, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        view.Zoom(c.scale, nullptr);
        // ASSERT: if the view had changed or limited the scale it was given, the checks below
        // would be about another number.
        ASSERT_EQ(view.GetScale(), c.scale);
        EXPECT_EQ(Ask(u"Magnification.Percent25", false, false).checked, c.quarter);
        // Half of 514 is 257, far from the three scales, so the 50 % row must stay unchecked
        // throughout.
        EXPECT_FALSE(Ask(u"Magnification.Percent50", false, false).checked);
    }
    view.scale100 = 0;
    view.Zoom(3277, nullptr);
}

TEST_F(ViewCommandTableTest, ActivationSwitchesStageViewsAndTheTimelineFollows)
{
    kestopro::TimelineCommandAttachment* timeline = kestopro::TimelineCommandAttachment::GetInstance();
    // A second view over the same base document as `drawing`. It is a local, so it must no longer
    // be active when the test ends; the last deactivation leaves the handler with no view at all.
    TableTextView text{base};
    auto panel = std::make_shared<TableActionsPanel>();

    handler->ActivateView(&drawing);
    EXPECT_TRUE(handler->IsCurrentCommandHandler());
    EXPECT_EQ(handler->GetStageNode(), &view);
    EXPECT_EQ(timeline->GetDrawingView(), &view);
    EXPECT_EQ(view.switches, std::vector<bool>{true});
    // The same view again: off, then on.
    handler->ActivateView(&drawing);
    // The extra parentheses are needed: the preprocessor would otherwise take the commas within
    // the braces as separators of macro arguments.
    EXPECT_EQ(view.switches, (std::vector<bool>{true, false, true}));
    // A text view: the stage view is switched off and the timeline loses it.
    handler->ActivateView(&text);
    EXPECT_EQ(view.switches, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(handler->GetStageNode(), nullptr);
    EXPECT_EQ(handler->GetTextView(), &text);
    EXPECT_EQ(timeline->GetDrawingView(), nullptr);

    // The Actions panel's focus disables the text formats and a second
    // window of the stage.
    handler->ActivateView(&drawing);
    // The true in the message means that the panel has gained the focus; false, used in another
    // test, means that it has lost it.
    handler->ListenToMessage(pellowhost::PellowTabPanelFocusChangedMessage{panel.get(), true});
    EXPECT_EQ(handler->GetFocusedActionsPanel(), panel.get());
    for (int32_t id :
         {CommandId(u"TextSize.Size12"), handler->GetFontRangeStart(), CommandId(u"Window.DuplicateWindow")})
        EXPECT_FALSE(Ask(id).enabled) << id;

    // Deactivating another view keeps every target.
    handler->DeactivateView(&text);
    // The text view is not the active one by now, so deactivating it must touch neither the stage
    // view nor the remembered panel. A late deactivation of an old view can thus not undo a newer
    // activation.
    EXPECT_EQ(handler->GetStageNode(), &view);
    EXPECT_EQ(handler->GetFocusedActionsPanel(), panel.get());
    // Deactivating the active view clears every target at once, the focused panel included,
    // although no message about a lost focus was sent.
    handler->DeactivateView(&drawing);
    EXPECT_EQ(handler->GetActiveView(), nullptr);
    EXPECT_EQ(handler->GetStageNode(), nullptr);
    EXPECT_EQ(handler->GetFocusedActionsPanel(), nullptr);
    EXPECT_EQ(timeline->GetDrawingView(), nullptr);
}

TEST_F(ViewCommandTableTest, GivingUpTheCommandsChangesNothingWhenAnotherHandlerIsCurrent)
{
    handler->ActivateView(&drawing);
    orrin::uisupport::CommandHandler other;
    // Another handler takes the commands while the stage view stays active with the first one.
    other.SetAsCurrentCommandHandler(true);
    // Activating no view makes the handler give up the commands, but it may do so only for itself.
    // Here `other` is current and has to remain so.
    handler->ActivateView(nullptr);
    EXPECT_TRUE(other.IsCurrentCommandHandler());
    handler->ActivateView(&drawing);
    EXPECT_TRUE(handler->IsCurrentCommandHandler());
    // Now the handler is the current one, so giving up leaves none at all. This also means that
    // the local `other` is no longer registered when it goes out of scope.
    handler->ActivateView(nullptr);
    EXPECT_EQ(orrin::uisupport::CommandHandlerBase::GetCurrentCommandHandler(), nullptr);
}

} // namespace

// The Control rows on a stage of three frames: Play and Stop read "Stop"
// while the view plays, the option rows check what they switch and write it into
// the document.
TEST_F(ViewCommandTableTest, ControlRowsPlayAndSwitchThePlaybackOptions)
{
    // Three frames, numbered 0 to 2. The view starts on frame 0, which is why stepping forward is
    // on and stepping backward is off.
    stage.AddLayer({3});
    handler->ActivateView(&drawing);
    const Answer idle = Ask(u"Control.Play");
    EXPECT_TRUE(idle.enabled);
    // Ask() starts with the text "text", so "Play" was written by the enabler and is not a
    // leftover.
    EXPECT_EQ(idle.text, u"Play");
    EXPECT_EQ(Ask(u"Control.Stop").text, u"Play") << "Stop shares Play's answer";
    EXPECT_TRUE(Ask(u"Control.StepForwardOneFrame").enabled);
    EXPECT_FALSE(Ask(u"Control.StepBackwardOneFrame").enabled);
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Control.Play")));
    EXPECT_TRUE(view.Playing());
    EXPECT_EQ(Ask(u"Control.Play").text, u"Stop");
    EXPECT_EQ(Ask(u"Control.Stop").text, u"Stop");
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Control.Stop")));
    EXPECT_FALSE(view.Playing());
    // From the end the view walks back through each frame: GoToEnd goes to 2, one step back to 1,
    // and Rewind to 0.
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Control.GoToEnd")));
    EXPECT_EQ(view.ActiveFrame(), 2);
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Control.StepBackwardOneFrame")));
    EXPECT_EQ(view.ActiveFrame(), 1);
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Control.Rewind")));
    EXPECT_EQ(view.ActiveFrame(), 0);

    // One option row: its command, whether it is checked in a new document, and the display flag
    // bit it has to switch in the document.
    struct Row {
        const char16_t* name;
        bool checkedBefore;
        uint8_t flagBit;   // of the document's display flags
    } rows[] = {{u"Control.LoopPlayback", false, 0x10},
                {u"Control.PlayAllScenes", false, 0x20},
                {u"Control.MuteSounds", false, 0x80},
                {u"Control.EnableSimpleButtons", false, 0x02}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name, row.name + std::char_traits<char16_t>::length(row.name)).c_str());
        EXPECT_EQ(Ask(row.name, false, false).checked, row.checkedBefore);
        const bool before = (StageOf(stage.doc).GetDisplayFlags() & row.flagBit) != 0;
        EXPECT_TRUE(handler->DoHandleCommand(CommandId(row.name)));
        EXPECT_EQ(Ask(row.name, false, false).checked, !row.checkedBefore);
        // Only a change of the bit is required, not a direction, so the test holds whether a set
        // bit means on or off. The visible check mark is tested separately on the line above.
        EXPECT_NE((StageOf(stage.doc).GetDisplayFlags() & row.flagBit) != 0, before);
        // The second run switches the option back, which shows that the row works both ways and
        // leaves the document as it was for the next row.
        EXPECT_TRUE(handler->DoHandleCommand(CommandId(row.name)));
        EXPECT_EQ(Ask(row.name, false, false).checked, row.checkedBefore);
    }
}

// Subscript and superscript apply to static text only: a selected input
// field disables them; the size items follow the selected text's size.
TEST_F(ViewCommandTableTest, TextRowsFollowTheSelectedTexts)
{
    CPicLayer* layer = stage.AddLayer({1});
    layer->SetCurrent();
    auto* text = new CPicText(false);
    const std::u16string words = u"Kesto";
    // A new text already has a glyph entry, and the inserted characters take over its style. The
    // pointer and the length are passed apart, so no closing zero is relied on.
    text->InsertValidWideChars(words.c_str(), static_cast<int>(words.size()), text->glyphs[0].styleIndex);
    layer->FindFrame(0)->AddChild(text);
    handler->ActivateView(&drawing);
    EXPECT_FALSE(Ask(u"TextStyle.Subscript").enabled);
    text->Select(true, true);
    EXPECT_TRUE(Ask(u"TextStyle.Subscript").enabled);
    // The size command changes the selected text, and the check mark is then read back from that
    // text: 48 becomes checked and 12 does not.
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"TextSize.Size48")));
    EXPECT_TRUE(Ask(u"TextSize.Size48").checked);
    EXPECT_FALSE(Ask(u"TextSize.Size12").checked);
    // This flag turns the static text into an input field. The rows for subscript and superscript
    // go off while the alignment row stays on, so the flag doesn't disable text rows as a group.
    text->editFlags |= CPicText::kEditable;
    EXPECT_FALSE(Ask(u"TextStyle.Subscript").enabled);
    EXPECT_FALSE(Ask(u"TextStyle.Superscript").enabled);
    EXPECT_TRUE(Ask(u"TextAlign.Left").enabled);
    // The Actions panel's focus turns every text row off.
    auto panel = std::make_shared<TableActionsPanel>();
    handler->ListenToMessage(pellowhost::PellowTabPanelFocusChangedMessage{panel.get(), true});
    for (const char16_t* name : {u"TextAlign.Left", u"TextSize.Size48", u"LetterSpacing.Reset", u"Text.Scrollable",
                                 u"TextStyle.FauxBold"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)).c_str());
        const Answer a = Ask(name);
        EXPECT_TRUE(a.answered);
        EXPECT_FALSE(a.enabled);
        EXPECT_FALSE(a.checked);
    }
    // The message that the focus is lost brings the text rows back without a new activation or a
    // new selection.
    handler->ListenToMessage(pellowhost::PellowTabPanelFocusChangedMessage{panel.get(), false});
    EXPECT_TRUE(Ask(u"TextAlign.Left").enabled);
}

// Trace Bitmap wants exactly one selected bitmap object: otherwise it is
// disabled and not handled.
TEST_F(ViewCommandTableTest, TraceBitmapRowWantsOneSelectedBitmap)
{
    CPicLayer* layer = stage.AddLayer({1});
    layer->SetCurrent();
    CPicFrame* frame = layer->FindFrame(0);
    CPicShape* box = AddDrawingBox(frame, SRECT{0, 1000, 0, 1000});
    SBitmap pixels;
    // A bitmap of 4 by 4 pixels at 32 bits. Its content doesn't matter, since the test asks about
    // the selection and never runs the trace.
    pixels.Create(SBitmapCore::format32, 4, 4, nullptr);
    auto* item = new CMediaBits;
    item->CreateBits(ModelOf(&stage.doc), &pixels, true);
    // Two objects made from one media item, so the case with two bitmaps counts selected objects
    // and not different images.
    CPicObj* first = item->MakePicObj();
    CPicObj* second = item->MakePicObj();
    frame->AddChild(first, CPicObj::kLast);
    frame->AddChild(second, CPicObj::kLast);
    handler->ActivateView(&drawing);
    struct Case {
        const char* name;
        std::vector<CPicObj*> selected;
        bool enabled;
    };
    const Case cases[] = {{"nothing", {}, false},
                          {"a drawing object", {box}, false},
                          {"two bitmaps", {first, second}, false},
                          {"a bitmap and a drawing object", {first, box}, false},
                          {"one bitmap", {second}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the three objects, so each round first unselects all of them. The cast
        // gives the list a single element type, since `box` is a CPicShape pointer and the others
        // are CPicObj pointers.
        for (CPicObj* object : {static_cast<CPicObj*>(box), first, second})
            object->Select(false, true);
        for (CPicObj* object : c.selected)
            object->Select(true, true);
        const Answer a = Ask(u"Bitmap.TraceBitmap");
        EXPECT_TRUE(a.answered);
        EXPECT_EQ(a.enabled, c.enabled);
        EXPECT_FALSE(a.checked);
        if (!c.enabled) {
            // This row differs from most disabled ones, which still report true. The one enabled
            // case is only asked and not run.
            EXPECT_FALSE(handler->DoHandleCommand(CommandId(u"Bitmap.TraceBitmap")));
        }
    }
}

// Remove All Breakpoints is there while a script file or the target's
// document has a breakpoint, and takes them all; the remote session row
// waits for the debugger service.
TEST_F(ViewCommandTableTest, RemoveAllBreakpointsFollowsTheBreakpointsAndTakesThemAll)
{
    CVrexDebugManager* debugger = CVrexDebugManager::Instance();
    // The debugger is a singleton, so breakpoints of an earlier test could still be there. They
    // are taken away first so that the row starts out disabled.
    debugger->RemoveAllBreakpoints(nullptr);
    EXPECT_FALSE(Ask(u"Debug.RemoveAllBreakpoints").enabled);
    debugger->SetBreakPointsForFile(revozodod::filesupport::File(u"/tmp/Main.as"), {2});
    EXPECT_TRUE(Ask(u"Debug.RemoveAllBreakpoints").enabled) << "a script file's count without a stage view";
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Debug.RemoveAllBreakpoints")));
    EXPECT_FALSE(Ask(u"Debug.RemoveAllBreakpoints").enabled);

    handler->ActivateView(&drawing);
    CPicFrame* frame = stage.AddLayer({1})->FindFrame(0);
    // This breakpoint belongs to the frame's own script in the document and not to a file, so it
    // takes an active stage view for the row to find it. The same command has to clear both kinds.
    frame->Actions().SetBreakpoint(ModelOf(&stage.doc), 4);
    EXPECT_TRUE(Ask(u"Debug.RemoveAllBreakpoints").enabled);
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Debug.RemoveAllBreakpoints")));
    EXPECT_TRUE(frame->Actions().BreakpointLines().empty());
    EXPECT_FALSE(Ask(u"Debug.RemoveAllBreakpoints").enabled);
    // A remote session may begin while none runs or waits.
    EXPECT_TRUE(Ask(u"Debug.BeginRemoteDebugSessionAS3").enabled);
    // Marks the debugger service as in use, which turns the remote session row off. As the
    // debugger is shared by all tests, it has to be set free again at the end.
    CVrexDebugManager::Instance()->SetVREXInUse(true, nullptr);
    EXPECT_FALSE(Ask(u"Debug.BeginRemoteDebugSessionAS3").enabled);
    CVrexDebugManager::Instance()->SetVREXInUse(false, nullptr);
}

TEST_F(ViewCommandTableTest, DocumentSettingsAndThePrimaryEditorRowsReachTheStage)
{
    // A reference to the shared set of dialog functions, so assigning to a member replaces the
    // dialog for the whole program. The former function is copied first and put back below,
    // because the replacement refers to the local `shown`.
    auto& runners = tarvel::dialogs::GetDocumentDialogRunners();
    const auto previous = runners.documentSetup;
    std::vector<CSketchView*> shown;
    runners.documentSetup = [&](CSketchView* view) {
        shown.push_back(view);
        return 1;
    };
    // Without a stage view: handled, nothing shown, disabled.
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Modify.Document")));
    EXPECT_FALSE(Ask(u"Modify.Document").enabled);
    EXPECT_TRUE(shown.empty());
    handler->ActivateView(&drawing);
    EXPECT_TRUE(Ask(u"Modify.Document").enabled);
    // Clears the area waiting to be redrawn, so that an area found after the command was marked by
    // the command and not by the activation before it.
    view.ValidateBufferRect();
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Modify.Document")));
    // The dialog was shown exactly once and for the active stage view; the earlier call without a
    // view added nothing.
    EXPECT_EQ(std::vector<CSketchView*>{&view}, shown);
    const SRECT dirty = view.GetInvalidRect();
    EXPECT_FALSE(RectIsEmpty(&dirty)) << "the whole stage is redrawn";
    runners.documentSetup = previous;

    // Nothing selected: the primary editor row keeps its plain text, off.
    const Answer edit = Ask(u"Edit.EditWithPrimaryEditor");
    EXPECT_TRUE(edit.answered);
    EXPECT_FALSE(edit.enabled);
    EXPECT_EQ(u"Edit with Tovani", edit.text);
    EXPECT_TRUE(handler->DoHandleCommand(CommandId(u"Edit.EditWithPrimaryEditor")));
}

namespace {

// Insert > Scene adds a scene after the shown one; the Go To rows and the
// scene range walk the scenes; a symbol's timeline disables Insert > Scene.
TEST_F(ViewCommandTableTest, SceneRowsAddAndWalkTheScenes)
{
    // The label is set so that the text of the first scene's row can be compared below.
    stage.scene.SetLabel(u"Scene 1");
    handler->ActivateView(&drawing);
    // With a single scene there is nowhere to go next.
    EXPECT_FALSE(Ask(u"Goto.Next").enabled);
    ASSERT_TRUE(Ask(u"Insert.Scene").enabled);
    ASSERT_TRUE(handler->DoHandleCommand(CommandId(u"Insert.Scene")));
    // Insert > Scene also shows the new scene, so the view's page is now the added one. ASSERT,
    // since the rest of the test works on two different pages.
    CDocumentPage* added = view.GetPage();
    ASSERT_NE(added, &stage.scene);
    EXPECT_EQ(stage.scene.GetNextPage(), added);
    EXPECT_TRUE(Ask(u"Goto.Previous").enabled);
    EXPECT_FALSE(Ask(u"Goto.Next").enabled);

    // Goto.Scene stands for index 0, the first scene. It isn't checked, because the view shows the
    // second one by now.
    const Answer first = Ask(u"Goto.Scene");
    EXPECT_TRUE(first.enabled);
    EXPECT_FALSE(first.checked);
    EXPECT_EQ(first.text, u"Scene 1");
    // The start of the scene range is index 1, the second scene; the named command already covers
    // the first.
    const int32_t second = handler->GetSceneRangeStart();
    const Answer next = Ask(second);
    EXPECT_TRUE(next.checked);
    EXPECT_EQ(next.text, added->GetName().Str());

    ASSERT_TRUE(handler->DoHandleCommand(CommandId(u"Goto.First")));
    EXPECT_EQ(view.GetPage(), &stage.scene);
    // The scene ids work as commands as well as answers: running this one shows the scene whose
    // name its row reads.
    ASSERT_TRUE(handler->DoHandleCommand(second));
    EXPECT_EQ(view.GetPage(), added);
    ASSERT_TRUE(handler->DoHandleCommand(CommandId(u"Goto.Previous")));
    EXPECT_EQ(view.GetPage(), &stage.scene);

    auto* symbol = new CDocumentPage(ModelOf(&stage.doc));
    symbol->Create(ModelOf(&stage.doc), true);
    // Asked while a scene is still shown, to have the plain text before the view moves into the
    // symbol.
    EXPECT_EQ(Ask(u"Edit.EditSymbols").text, u"Edit Symbols");
    EXPECT_TRUE(Ask(u"View.Pasteboard").enabled);
    view.SetPage(symbol);
    EXPECT_FALSE(Ask(u"Insert.Scene").enabled);
    EXPECT_FALSE(Ask(u"View.Pasteboard").enabled);
    // In the symbol the row reads "Edit Document" and leads back.
    const Answer back = Ask(u"Edit.EditSymbols");
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.text, u"Edit Document");
    // The order of the clean-up matters. The view leaves the symbol, the handler drops the view
    // and the undo steps are freed, and only then are the pages taken out and deleted. Deleting
    // them earlier would leave the view or the history with pages that are gone.
    view.SetPage(&stage.scene);
    handler->DeactivateView(handler->GetActiveView());
    handler->ActivateView(nullptr);
    HistoryOf(stage.doc).FreeTransactions(0);
    for (CDocumentPage* page : {added, symbol}) {
        page->Orphan();
        delete page;
    }
}

} // namespace

namespace {

// A target player of the given id and runtime version, with a launcher
// script object, for the document of a test.
void UseTargetPlayer(CSketchDoc& doc, const char16_t* id, const char16_t* version)
{
    PlayerManager* players = PlayerManager::Instance();
    players->GetPlayerLibraries();
    // The player manager is a singleton and several cases use the same id, so a library is added
    // the first time only.
    if (!players->GetPlayerLibraryByID(CString(id))) {
        auto library = std::make_unique<PlayerLibrary>(players);
        library->m_id = id;
        // The display name is "Vaylo " followed by the id. The last test finds it again in the
        // menu text: "Vaylo CorvaneVaylo_3.7 Settings...".
        library->m_name = CString(u"Vaylo ") + id;
        library->m_publishObject2ID = u"KSVayloDesktopExt";
        library->m_publishObject2Version = version;
        library->m_path = u"Launchers/missing-launcher";
        players->AddPlayerLibrary(std::move(library));
    }
    // An ASSERT in a helper leaves the helper, not the test that called it: the failure is
    // recorded, and the test goes on with the target unchanged.
    ASSERT_TRUE(doc.SetPlayerVersionID(CString(id)));
}

} // namespace

// The test and debug choices by the document's publish target and the
// remembered target: which rows are enabled and which one is checked.
TEST_F(ViewCommandTableTest, TestAndDebugChoicesFollowThePublishTargetAndTheRememberedTarget)
{
    // The movie runner and the script runner are replaced by functions that just return true, so
    // that nothing is started outside the test. Both are put back at the end.
    CSketchView::SetTestMovieRunner([](CSketchView*, CDocumentPage*, signed char, signed char) { return true; });
    const scripttest::TextRunner previous =
        scripttest::SetTextRunner([](const CString&, const CString&, CString*, bool) { return true; });
    // Rows in the order own player, browser, desktop launcher, mobile
    // launcher, iOS simulator: 'c' enabled and checked, 'e' enabled only,
    // '-' disabled and unchecked.
    const char16_t* rows[] = {u"TestMovie.InKestoProfessional", u"TestMovie.InBrowser", u"TestMovie.InVayloDesktop",
                              u"TestMovie.InVayloMobile", u"TestMovie.OniOSSimulator"};
    // One document: its target player, the player's version, whether it publishes HTML, the target
    // remembered from before (or none), and the expected row states in the order of `rows`.
    struct Case {
        const char16_t* player;   // none: the own player
        const char16_t* version;
        int html;
        const char16_t* remembered;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, 1, nullptr, "ce---"},
        {nullptr, nullptr, 1, u"Browser", "ec---"},
        {nullptr, nullptr, 1, u"KestoPro", "ce---"},
        {nullptr, nullptr, 0, u"Browser", "e----"},
        {nullptr, nullptr, 0, u"VDLDesktop", "e----"},
        {u"CorvaneVaylo_3.7", u"3.7", 1, nullptr, "--ce-"},
        {u"CorvaneVaylo_3.7", u"3.7", 1, u"VDLMobile", "--ec-"},
        {u"android_3.7", u"3.7", 0, nullptr, "--ec-"},
        {u"YKX_34", u"3.4", 0, nullptr, "--ece"},
        {u"YKX_33", u"3.3", 0, u"OniOSSimulator", "--ee-"},
        {u"YKX_100", u"10.0", 0, u"OniOSSimulator", "--eec"},
    };
    // Without a remembered target the check mark goes to a default, such as "ce---". If the
    // remembered target is disabled, nothing is checked: "Browser" without HTML gives "e----". The
    // simulator row is off for 3.3 and on for 3.4 and 10.0. The last case shows that versions
    // count as numbers: as text, "10.0" would sort before "3.4".
    for (const Case& c : cases) {
        // A new document for each case, so that a profile setting or a remembered target can't
        // carry over to the next one.
        StageDocument doc;
        doc.doc.AddProfile(CString(u"Default"));
        doc.doc.WritePublishProfileInt(u"PublishFormatProperties", u"html", c.html);
        if (c.player) {
            UseTargetPlayer(doc.doc, c.player, c.version);
        }
        // Nothing is stored when there is no remembered target, so those cases test a document
        // without the item and not one with an empty text.
        if (c.remembered) {
            doc.doc.AddPersistentDataItem(new CStringPersistentData(u"TestMovieChecked", c.remembered));
        }
        view.SetPage(&doc.scene);
        handler->ActivateView(&drawing);
        std::string seen;
        for (const char16_t* row : rows) {
            const Answer a = Ask(row, true, true);
            EXPECT_TRUE(a.answered);
            // The '!' marks a row that is checked but disabled. It appears in none of the expected
            // strings, so such a state makes the case fail and is easy to spot in the output.
            seen += a.checked ? (a.enabled ? 'c' : '!') : (a.enabled ? 'e' : '-');
        }
        EXPECT_EQ(seen, c.expected) << (c.player ? CString(c.player).ToUtf8() : "own") << " html " << c.html
                                    << " remembered " << (c.remembered ? CString(c.remembered).ToUtf8() : "none");
        // The handler must let go of the view and the view must return to the fixture's scene
        // before the round ends, because `doc` and its scene are destroyed there.
        handler->DeactivateView(handler->GetActiveView());
        view.SetPage(&stage.scene);
    }

    // The debug choices read their own remembered target.
    {
        // The same target as one of the cases above, but with a target remembered for debugging
        // only. The debug rows follow it to the desktop, while the test rows keep their default,
        // the mobile launcher, so the two memories are separate.
        StageDocument doc;
        doc.doc.AddProfile(CString(u"Default"));
        UseTargetPlayer(doc.doc, u"YKX_34", u"3.4");
        doc.doc.AddPersistentDataItem(new CStringPersistentData(u"DebugMovieChecked", u"VDLDesktop"));
        view.SetPage(&doc.scene);
        handler->ActivateView(&drawing);
        EXPECT_TRUE(Ask(u"DebugMovie.InVayloDesktop").checked);
        EXPECT_FALSE(Ask(u"DebugMovie.InVayloMobile").checked);
        EXPECT_TRUE(Ask(u"DebugMovie.InVayloMobile").enabled);
        EXPECT_FALSE(Ask(u"DebugMovie.InKestoProfessional").enabled);
        EXPECT_TRUE(Ask(u"TestMovie.InVayloMobile").checked) << "Test Movie remembers nothing yet";
        handler->DeactivateView(handler->GetActiveView());
        view.SetPage(&stage.scene);
    }

    // Without a stage view every choice answers: disabled and unchecked.
    for (const char16_t* row : rows) {
        // The view was deactivated at the end of the block above, so there is no stage here. The
        // rows are asked with everything true, so the false values come from their enablers.
        const Answer a = Ask(row, true, true);
        EXPECT_TRUE(a.answered);
        EXPECT_FALSE(a.enabled);
        EXPECT_FALSE(a.checked);
    }
    // The former script runner is put back; the movie runner is simply cleared.
    scripttest::SetTextRunner(previous);
    CSketchView::SetTestMovieRunner(nullptr);
}

// The runtime settings item names the runtime the document targets, and
// reads "Vaylo Settings..." (disabled) for any other target.
TEST_F(ViewCommandTableTest, TheRuntimeSettingsItemNamesTheTargetedRuntime)
{
    handler->ActivateView(&drawing);
    Answer plain = Ask(u"File.VayloSettings");
    EXPECT_TRUE(plain.answered);
    EXPECT_FALSE(plain.enabled);
    EXPECT_EQ(plain.text, u"Vaylo Settings...");

    StageDocument doc;
    doc.doc.AddProfile(CString(u"Default"));
    UseTargetPlayer(doc.doc, u"CorvaneVaylo_3.7", u"3.7");
    // The view is deactivated before it changes its page and activated afterwards, so the handler
    // takes it up with the new document.
    handler->DeactivateView(handler->GetActiveView());
    view.SetPage(&doc.scene);
    handler->ActivateView(&drawing);
    // Asked with enabled false: the row itself must turn the item on for a document that targets
    // the runtime.
    const Answer vaylo = Ask(u"File.VayloSettings", false);
    EXPECT_TRUE(vaylo.enabled);
    EXPECT_EQ(vaylo.text, u"Vaylo CorvaneVaylo_3.7 Settings...");
    // As `doc` is a local, the view has to leave its scene before the test ends.
    handler->DeactivateView(handler->GetActiveView());
    view.SetPage(&stage.scene);
}
