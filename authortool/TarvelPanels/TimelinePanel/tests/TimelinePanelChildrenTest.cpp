// The Timeline panel's child controls: the buttons over and under the layer
// column, the status window, the scroll bars and the wheel, and the field
// that edits a layer's name.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchViewMessages.h"

#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/ClipboardDocuments.h"
#include "Preferences/KSPreferences.h"
#include "FrameMotion/FrameMotion.h"
#include "Timeline/TimelineCaptures.h"
#include "Timeline/TimelineModel.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TimelineDialogHost.h"
#include "Timeline/tests/TimelineDialogsScripted.h"
#include "Timeline/PlaybackControl.h"
#include "orrin/Commands.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/TimelinePanel/TimelinePanelChildren.h"
#include "Timeline/tests/TrackControlTestSupport.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/ui/Input.h"
#include "AppFramework/SketchDocModel.h"

namespace {

using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;
using tarvel::TarvelTimelinePanel;
using tarvel::TimelineStatusWindow;

// Builds a panel the way the application would, but without one. The container must exist before
// BuildControls places the layout's children in it, and the size is given before either. The
// expectation on BuildControls sits in a plain function, so a failure is reported while the panel
// is still returned to the fixture.
std::shared_ptr<TarvelTimelinePanel> MakeChildrenTestPanel()
{
    auto panel = std::make_shared<TarvelTimelinePanel>(266, u"Timeline");
    panel->UI_SetSize(700, 200);
    panel->CreateControlsContainer();
    panel->FinishCreate();
    // No application here: the shipped layout is handed over as the
    // application's resources would give it.
    EXPECT_TRUE(panel->BuildControls(TimelinePanelLayoutText()));
    return panel;
}

// Fixture for the child controls: a built panel bound to the base fixture's document and view,
// with three layers whose spans are [0..0] [1..4], so the page has five frames. C++ destroys the
// members here before those of the base, so the panel goes away while the view and document it was
// bound to still exist.
class TimelineChildrenTest : public TrackControlTest {
protected:
    TimelineChildrenTest() : panel(MakeChildrenTestPanel())
    {
        // The value 1 chooses the frame-based selection style and 0 the span-based one. Because it
        // is written for each test at construction, a test that switches to 0 does not change the
        // style the next one starts with. Tests that switch write 1 back at their end as well.
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", 1);
        layers = Layers(3, {1, 4});
        panel->UI_SetSize(700, 200);
        // The view is bound first, so that the grid dimensions and the control's layout are
        // computed for the document's layers. Rectangles such as mFrameGridRect and
        // mLayerListRect, from which the tests derive their pointer positions, are read after
        // these calls.
        Track().DocumentViewActivationChanged(&view);
        Track().CalcGridDims();
        Track().SizeControl(0);
        panel->SetDisabled(false);
    }
    tarvel::TarvelTrackControl& Track() { return *panel->GetTrackControl(); }
    template <class T>
    T& Child(const char* id)
    {
        // The cast checks both that the id exists and that the control has the expected type. The
        // id must name such a control, since the pointer is dereferenced straight after a check
        // that reports but does not return.
        T* child = dynamic_cast<T*>(panel->FindChild(id));
        EXPECT_TRUE(child) << id;
        return *child;
    }
    nubraui::controls::UI_PictureButton& Button(const char* id)
    {
        return Child<nubraui::controls::UI_PictureButton>(id);
    }
    // Walks the direct children of the page content by their sibling links, so folders count as
    // rows and whatever lies inside a child is not descended into. The tests compare this number
    // before and after a command instead of relying on an absolute count.
    int LayerCount() const
    {
        int n = 0;
        for (CPicObj* row = t.content->GetFirstChild(); row; row = row->GetNext())
            ++n;
        return n;
    }
    // Hands the event straight to the panel's own handler. The drag tests use
    // UI_DispatchKeyboardEvent instead when a gesture is running, because there the key has to
    // reach the input capture.
    void Key(int action, char16_t c, int16_t code, bool printable, uint8_t mods = 0)
    {
        panel->UI_DoKeyboardEvent(panel.get(), KeyboardEvent(action, c, code, printable, false, mods));
    }
    void Type(const std::u16string& text)
    {
        // A printable character arrives as two events, the key press and then the character, both
        // with key code 0. Keys that edit or end the field, such as Return or Backspace, are sent
        // by the tests as a press with their key code and printable set to false.
        for (char16_t c : text) {
            Key(KeyboardEvent::kPress, c, 0, true);
            Key(KeyboardEvent::kChar, c, 0, true);
        }
    }
    // Sends one press with a click count of 2, aimed 4 pixels into the layer's name and at half
    // its height. The text rectangle is calculated at the time of the call, so the point stays
    // right after rows were added or resized.
    void DoubleClickName(CPicLayer* layer, uint8_t mods = 0)
    {
        tarvel::TRect text;
        Track().F4_CalcLayerTextRect(layer, &text);
        panel->UI_DoMouseEvent(panel.get(), MouseEvent(MouseEvent::kPress, 1, 2,
                                                       {text.x + 4, text.y + text.height / 2}, mods));
    }
    std::shared_ptr<TarvelTimelinePanel> panel;
    std::vector<CPicLayer*> layers;
};

// The new-layer, new-folder and delete buttons stand at one even pitch although the layout also
// has a guide button between them. The counts run before + 1 after the folder, + 2 after the layer
// and + 1 again after the delete, so a button that acts twice or not at all shows up at once.
TEST_F(TimelineChildrenTest, TheLayerButtonsReadNewLayerNewFolderDeleteWithTheGuideHidden)
{
    auto& layer = Button("TimelineNewLayer");
    auto& guide = Button("TimelineAddMotionGuide");
    auto& folder = Button("TimelineNewFolder");
    auto& del = Button("TimelineDelete");
    EXPECT_FALSE(guide.IsVisible());
    // The hidden guide button leaves no hole in the row: the folder button takes over its x
    // position. The equal distances checked below depend on this.
    EXPECT_EQ(folder.GetFrame().x, guide.GetFrame().x);
    EXPECT_GT(del.GetFrame().x, folder.GetFrame().x);
    EXPECT_EQ(folder.GetFrame().x - layer.GetFrame().x, del.GetFrame().x - folder.GetFrame().x);
    // On the bottom row of the layer column.
    EXPECT_EQ(layer.GetFrame().y, Track().mLayerButtonBarRect.y + 1);
    const int before = LayerCount();
    folder.Click();
    ASSERT_EQ(LayerCount(), before + 1);
    CPicLayer* made = Track().GetView()->ActiveLayer();
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsFolder());
    EXPECT_FALSE(made->IsGuide());
    layer.Click();
    EXPECT_EQ(LayerCount(), before + 2);
    EXPECT_FALSE(Track().GetView()->ActiveLayer()->IsFolder());
    // Delete acts on the selected layers.
    Track().ClearSelection(true);
    // A CFrameSelection made from a layer alone stands for the whole layer, which is what the
    // delete button works on. The old selection is cleared first, so exactly the newly made layer
    // is removed.
    Track().SetSelection(CFrameSelection(Track().GetView()->ActiveLayer()));
    del.Click();
    EXPECT_EQ(LayerCount(), before + 1);
    // Unbound, the buttons are disabled and a click does nothing.
    Track().DocumentViewActivationChanged(nullptr);
    EXPECT_FALSE(del.IsEnabled());
    EXPECT_FALSE(Button("TimelineLayerHidden").IsEnabled());
    // Two ways into the delete command are tried without a view: a click on the disabled button
    // and a direct call of its handler. The second does not pass through the button's enabled
    // state, so the handler has to cope with an unbound control itself.
    del.Click();
    Track().DeleteButtonChanged();
    EXPECT_EQ(LayerCount(), before + 1);
}

TEST_F(TimelineChildrenTest, TheLayerStateButtonsEndAtTheHeadersRightEdgeAndActOnAllLayers)
{
    struct Case {
        int heightStyle;
        float width;
        float gap;
    };
    // The three buttons are packed against the right edge of the layer header. In height style 0
    // they take 12 + 2 + 12 + 2 + 12 = 40 pixels, in styles 1 and 2 they touch each other and take
    // 3 * 19 = 57. SizeControl must run after the style change, since it lays the buttons out
    // again.
    for (const Case& c : {Case{1, 19, 0}, Case{0, 12, 2}, Case{2, 19, 0}}) {
        SCOPED_TRACE(c.heightStyle);
        Track().SetHeightStyle(c.heightStyle);
        Track().SizeControl(0);
        const auto hidden = Button("TimelineLayerHidden").GetFrame();
        const auto lock = Button("TimelineLayerLock").GetFrame();
        const auto color = Button("TimelineLayerColor").GetFrame();
        EXPECT_EQ(hidden.width, c.width);
        EXPECT_EQ(lock.x, hidden.x + c.width + c.gap);
        EXPECT_EQ(color.x, lock.x + c.width + c.gap);
        const tarvel::TRect& header = Track().mLayerHeaderRect;
        EXPECT_EQ(color.x + color.width, header.x + header.width);
        EXPECT_EQ(hidden.height, header.height);
    }
    // Counts the layers for which the given CPicLayer query holds. Passing the query as a member
    // pointer lets one helper serve both the hidden and the locked state.
    auto all = [&](bool (CPicLayer::*state)() const) {
        int n = 0;
        for (CPicLayer* l : layers)
            n += (l->*state)() ? 1 : 0;
        return n;
    };
    // Starts from a mixed state, one hidden layer out of three. The first click has to hide the
    // remaining two and not flip each layer, which would give 2; the second click, with all three
    // hidden, shows them all again.
    layers[1]->SetHidden(true, false);
    Button("TimelineLayerHidden").Click();
    EXPECT_EQ(all(&CPicLayer::IsHidden), 3);
    Button("TimelineLayerHidden").Click();
    EXPECT_EQ(all(&CPicLayer::IsHidden), 0);
    Button("TimelineLayerLock").Click();
    EXPECT_EQ(all(&CPicLayer::IsLayerLocked), 3);
}

// The frame index counts from 0 and the number shown from 1, while the time is the index divided
// by the rate. Index 36 at 24 frames per second therefore shows as 37 and 36 / 24 = 1.5 seconds.
// Typed numbers go the opposite way and move the playhead of the view.
TEST_F(TimelineChildrenTest, TheStatusWindowShowsFrameRateAndTimeAndMovesThePlayhead)
{
    auto& frame = Child<nubraui::controls::UI_HotTextNumber>("TimelineCurrentFrame");
    auto& fps = Child<nubraui::controls::UI_HotTextNumber>("TimelineFPS");
    auto& time = Child<nubraui::controls::UI_HotTextNumber>("TimelineElapsedTime");
    TimelineStatusWindow* status = Track().GetStatusWindow();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->GetFrame().x, Track().mStatusRect.x);
    struct Case {
        int32_t fps;
        int frame;
        double shown;
        double seconds;
    };
    // Rates are 16.16 fixed-point numbers, so 24 << 16 means 24 frames per second and dividing by
    // 65536.0 gives the shown value. The rate is set before the frame number because the elapsed
    // time depends on both.
    for (const Case& c : {Case{24 << 16, 0, 1, 0}, Case{24 << 16, 36, 37, 1.5}, Case{12 << 16, 24, 25, 2},
                          Case{30 << 16, 45, 46, 1.5}}) {
        SCOPED_TRACE(c.frame);
        Track().SetFPS(c.fps);
        status->SetFrameNumber(c.frame, 10);
        EXPECT_EQ(frame.GetNumber(), c.shown);
        // The field's maximum has to reach the shown number even where that exceeds the 10 passed
        // beside the frame, as 37 does. Otherwise the number field could not hold the current
        // frame.
        EXPECT_GE(frame.GetMaximum(), c.shown);
        EXPECT_DOUBLE_EQ(fps.GetNumber(), c.fps / 65536.0);
        EXPECT_NEAR(time.GetNumber(), c.seconds, 1e-4);
    }
    // Frames beyond 32767 are counted in 64 bits; a zero rate saturates.
    EXPECT_EQ(TimelineStatusWindow::ElapsedTime(40000, 24 << 16), static_cast<int32_t>((40000.0 / 24) * 65536 + 0.5));
    // A rate of 0 would divide by zero, so the result is the largest 32-bit value instead. The
    // case before it needs the wider arithmetic: 40000 << 16 is 2621440000, above the 32-bit limit
    // of 2147483647, while the finished quotient of 109226667 fits again.
    EXPECT_EQ(TimelineStatusWindow::ElapsedTime(3, 0), INT32_MAX);
    EXPECT_EQ(TimelineStatusWindow::FrameOfElapsedTime(2 << 16, 12 << 16), 24);
    // Typing 3 commits frame index 2; 1 s at 24 fps asks for index 24, the
    // page's 5 frames stop the view at index 4.
    Track().SetFPS(24 << 16);
    // The edit is opened before the text is committed, as it is when a user types into the field.
    // The committed 3 is the shown number, so it is reduced by one to give index 2.
    frame.BeginInPlaceEdit();
    frame.UI_UserCommittedText(u"3");
    EXPECT_EQ(view.ActiveFrame(), 2);
    time.BeginInPlaceEdit();
    time.UI_UserCommittedText(u"1");
    EXPECT_EQ(view.ActiveFrame(), 4);
    // The frame field follows a move that was asked for through the time field. It shows 5, the
    // number of the page's last frame with index 4, and not the 25 that one second would have
    // meant.
    EXPECT_EQ(frame.GetNumber(), 5);
    // Unbound: every control is disabled and the numbers are blank.
    Track().DocumentViewActivationChanged(nullptr);
    for (const char* id : {"TimelineCenterFrame", "TimelineLoopControl", "TimelineOnionSkin", "TimelineOnionOutline",
                           "TimelineOnionMultiple", "TimelineCurrentFrame", "TimelineFPS", "TimelineElapsedTime"})
        EXPECT_FALSE(panel->FindChild(id)->IsEnabled()) << id;
    EXPECT_TRUE(frame.IsValueUnknown());
    EXPECT_TRUE(time.IsValueUnknown());
}

// Each button toggles a mode and then reflects the mode's real state, so a mode switched off by
// another button also releases its own. Onion skinning is turned on first here because its loss,
// when loop playback comes on, is what the last two checks look for.
TEST_F(TimelineChildrenTest, TheModeButtonsToggleTheViewsModesAndShowThem)
{
    auto& onion = Button("TimelineOnionSkin");
    auto& loop = Button("TimelineLoopControl");
    onion.Click();
    EXPECT_TRUE(Track().mOnionSkin);
    EXPECT_TRUE(onion.IsDown());
    loop.Click();
    EXPECT_TRUE(Track().mLoopPlayback);
    EXPECT_TRUE(loop.IsDown());
    // Loop playback turns onion skinning off.
    EXPECT_FALSE(Track().mOnionSkin);
    EXPECT_FALSE(onion.IsDown());
}

TEST_F(TimelineChildrenTest, TheScrollBarsAndTheWheelScrollFramesAndLayers)
{
    auto& horizontal = Child<tarvel::TimelineScrollBar>("HorzScrollBar");
    auto& vertical = Child<tarvel::TimelineScrollBar>("VertScrollBar");
    EXPECT_EQ(horizontal.GetFrame().x, Track().mHorzScrollRect.x);
    EXPECT_TRUE(vertical.IsVertical());
    EXPECT_FALSE(horizontal.IsVertical());
    // A press on the right arrow scrolls one frame, a wheel notch three.
    const auto f = horizontal.GetFrame();
    // The press lands 3 pixels inside the bar's right end, on the arrow. The release has to follow
    // at the same point so that no press stays pending when the wheel events come.
    panel->UI_DoMouseEvent(panel.get(),
                           MouseEvent(MouseEvent::kPress, 1, 1, {f.x + f.width - 3, f.y + f.height / 2}, 0));
    panel->UI_DoMouseEvent(panel.get(),
                           MouseEvent(MouseEvent::kRelease, 1, 1, {f.x + f.width - 3, f.y + f.height / 2}, 0));
    EXPECT_EQ(Track().mStartFrame, 1);
    MouseEvent wheel(MouseEvent::kWheel, 0, 0, {300, 80}, 0);
    // A wheel notch is 120 units and a negative delta scrolls toward later frames, three per
    // notch: 1 + 3 = 4. The following delta of 240 is two notches back, 4 - 6 = -2, which stops at
    // frame 0.
    wheel.SetWheelDelta(-120);
    wheel.SetHorizontalWheel(true);
    panel->UI_DoMouseEvent(panel.get(), wheel);
    EXPECT_EQ(Track().mStartFrame, 4);
    wheel.SetWheelDelta(240);
    panel->UI_DoMouseEvent(panel.get(), wheel);
    EXPECT_EQ(Track().mStartFrame, 0);
    // Dragging the thumb to the right end shows the last frames.
    const auto thumb = horizontal.ThumbRect();
    ASSERT_GT(thumb.width, 0);
    const float y = f.y + f.height / 2;
    panel->UI_DoMouseEvent(panel.get(), MouseEvent(MouseEvent::kPress, 1, 1, {f.x + thumb.x + 2, y}, 0));
    panel->UI_DoMouseEvent(panel.get(), MouseEvent(MouseEvent::kMove, 1, 1, {f.x + f.width, y}, 0));
    panel->UI_DoMouseEvent(panel.get(), MouseEvent(MouseEvent::kRelease, 1, 1, {f.x + f.width, y}, 0));
    // The greatest start position is the maximum less one page, since the last page of frames then
    // fills the grid. The position has to be read after the drag, when the bar holds its final
    // range.
    EXPECT_EQ(Track().mStartFrame, static_cast<int>(horizontal.GetMaximum() - horizontal.GetPageSize()));
    // A disabled bar ignores the wheel.
    horizontal.SetEnabled(false);
    const int start = Track().mStartFrame;
    // The event still carries the delta of 240, which would scroll back from the right end by six
    // frames. The start position therefore proves that the disabled bar passed nothing on.
    panel->UI_DoMouseEvent(panel.get(), wheel);
    EXPECT_EQ(Track().mStartFrame, start);
}

// Follows a name from the double click to the undo. The field opens with the old name selected, so
// typing replaces it, and the whole edit becomes one undo step at Return, not one per character.
// Escape leaves both the name and the field's text behind.
TEST_F(TimelineChildrenTest, ANameCommitsAsOneStepAndCancellingChangesNothing)
{
    CPicLayer* layer = layers[0];
    // With Shift the double click opens no field. This comes first, while no edit is open, so a
    // null result really means that none was started.
    DoubleClickName(layer, nubraui::ui::kModShift);
    EXPECT_EQ(Track().GetLabelEdit(), nullptr);
    DoubleClickName(layer);
    ASSERT_TRUE(Track().GetLabelEdit());
    EXPECT_EQ(Track().GetLabelEdit()->GetText(), u"L0");
    EXPECT_TRUE(Track().IsLayerSelected(layer));
    // Typing replaces the selected name; Tab and Shift+Tab do nothing.
    Type(u"Sky");
    Key(KeyboardEvent::kPress, u'\t', nubraui::ui::kKeyTab, false);
    Key(KeyboardEvent::kPress, u'\t', nubraui::ui::kKeyTab, false, nubraui::ui::kModShift);
    EXPECT_EQ(Track().GetLabelEdit()->GetText(), u"Sky");
    // Counted after the typing and just before Return, so the step that is expected must come from
    // the commit itself.
    const int steps = UndoSteps();
    Key(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false);
    EXPECT_EQ(Track().GetLabelEdit(), nullptr);
    EXPECT_EQ(layer->GetName().ToUtf8(), "Sky");
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(HistoryOf(t.doc).GetCurrentUndo()->GetDescriptor().GetEditType(), 137);
    EXPECT_EQ(HistoryOf(t.doc).GetCurrentUndo()->GetDescriptor().GetUndoString().ToUtf8(), "Layer Name");
    t.scene.Undo();
    EXPECT_EQ(layer->GetName().ToUtf8(), "L0");
    // Escape cancels.
    DoubleClickName(layer);
    Type(u"Sea");
    Key(KeyboardEvent::kPress, 0x1b, nubraui::ui::kKeyEscape, false);
    EXPECT_EQ(Track().GetLabelEdit(), nullptr);
    EXPECT_EQ(layer->GetName().ToUtf8(), "L0");
}

// Covers the field's length limit and the ways an edit can end. Changing the page discards the
// text, whereas adding a layer, double clicking another name or pressing in the frame grid commits
// it first.
TEST_F(TimelineChildrenTest, TheNameFieldLimitsAndEndsAsTheUserExpects)
{
    CPicLayer* layer = layers[1];
    // At most 60 characters; an empty name is kept.
    DoubleClickName(layer);
    // The 61st character is dropped, leaving 60. Backspace at the end then makes 59, and after
    // Home the forward delete takes the first character, which makes 58; the second number shows
    // that both the caret move and the two delete keys worked.
    Type(std::u16string(61, u'x'));
    EXPECT_EQ(Track().GetLabelEdit()->GetText().size(), 60u);
    Key(KeyboardEvent::kPress, 0, nubraui::ui::kKeyBackspace, false);
    Key(KeyboardEvent::kPress, 0, nubraui::ui::kKeyHome, false);
    Key(KeyboardEvent::kPress, 0, nubraui::ui::kKeyForwardDelete, false);
    EXPECT_EQ(Track().GetLabelEdit()->GetText().size(), 58u);
    Track().GetLabelEdit()->SelectAll();
    Key(KeyboardEvent::kPress, 0, nubraui::ui::kKeyBackspace, false);
    Key(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false);
    EXPECT_EQ(layer->GetName().ToUtf8(), "");
    // Another page ends the edit without renaming.
    DoubleClickName(layer);
    Type(u"Gone");
    // A second page of the same document takes the control's place of work for a moment. Its
    // content is freed at the end of this part, after the control was given the first page back,
    // so the control does not refer to freed rows.
    CDocumentPage other(ModelOf(&t.doc));
    other.SetContent(new CPicPage);
    Track().SetPage(&other);
    EXPECT_EQ(Track().GetLabelEdit(), nullptr);
    EXPECT_EQ(layer->GetName().ToUtf8(), "");
    Track().SetPage(&t.scene);
    other.FreeContents();
    // A new layer ends it keeping the name; so does a press elsewhere.
    DoubleClickName(layer);
    Type(u"Kept");
    // The typed text is committed before the new layer is inserted. If the edit stayed open, its
    // field would stand over a row list that has just shifted.
    Button("TimelineNewLayer").Click();
    EXPECT_EQ(Track().GetLabelEdit(), nullptr);
    EXPECT_EQ(layer->GetName().ToUtf8(), "Kept");
    DoubleClickName(layers[2]);
    Type(u"Also");
    // A second double click commits the first field before it opens its own.
    DoubleClickName(layers[0]);
    EXPECT_EQ(layers[2]->GetName().ToUtf8(), "Also");
    ASSERT_TRUE(Track().GetLabelEdit());
    EXPECT_EQ(Track().GetLabelEdit()->GetText(), u"L0");
    const tarvel::TRect grid = Track().mFrameGridRect;
    Type(u"Top");
    // A single press in the grid, with no Return, is enough to commit. The grid rectangle was
    // taken before the press, and the point lies 20 pixels inside it, clear of the layer column
    // where the field is.
    panel->UI_DoMouseEvent(panel.get(), MouseEvent(MouseEvent::kPress, 1, 1, {grid.x + 20, grid.y + 4}, 0));
    EXPECT_EQ(Track().GetLabelEdit(), nullptr);
    EXPECT_EQ(layers[0]->GetName().ToUtf8(), "Top");
}

} // namespace

namespace {

// Adds full pointer gestures to the fixture. They pass through the node manager's input capture,
// which outlives a single test, so a capture left over is ended both before and after each test.
// The clipboard documents that the frame moves work with are installed for the same span of time.
class TimelineDragTest : public TimelineChildrenTest {
protected:
    TimelineDragTest()
    {
        clipboardtest::Install();
        nubraui::ui::UI_NodeManager::Get(true)->EndInputCapture(true);
    }
    ~TimelineDragTest() override
    {
        // This runs before the panel is destroyed, because a derived destructor's body comes
        // first. A gesture still holding the track control is thus ended while that control
        // exists, and the clipboard documents are removed after it.
        nubraui::ui::UI_NodeManager::Get(true)->EndInputCapture(true);
        clipboardtest::Remove();
    }
    // Gives a point 2 pixels into the frame's column and 5 pixels into the row. The start frame is
    // subtracted, so the same frame number stays right after the grid scrolled. A negative frame
    // gives a point left of the grid, which the span tests use to drag beyond frame 0.
    tarvel::TPoint Cell(int row, int frame)
    {
        const tarvel::TRect g = Track().mFrameGridRect;
        return {g.x + (frame - Track().mStartFrame) * Track().mFrameWidth + 2, g.y + row * Track().mLayerHeight + 5};
    }
    // Goes through the dispatching entry, unlike the helpers of the base fixture, so that moves
    // and releases reach the capture that the press began even when the pointer has left the
    // control.
    void Send(int action, tarvel::TPoint p, uint8_t mods = 0)
    {
        panel->UI_DispatchMouseEvent(MouseEvent(action, 1, 1, p, mods));
    }
    void Drag(tarvel::TPoint from, tarvel::TPoint to, uint8_t mods = 0)
    {
        // One move stops halfway and the next at the target, so a gesture sees a pointer path
        // instead of a jump. The modifiers are held for all four events, since some gestures look
        // at them at the release as well as at the press.
        Send(MouseEvent::kPress, from, mods);
        Send(MouseEvent::kMove, {(from.x + to.x) / 2, (from.y + to.y) / 2}, mods);
        Send(MouseEvent::kMove, to, mods);
        Send(MouseEvent::kRelease, to, mods);
    }
    // Reads the type of the newest undo step. At least one step must have been recorded, because
    // the current undo entry is used without a check.
    int EditType() const { return HistoryOf(t.doc).GetCurrentUndo()->GetDescriptor().GetEditType(); }
};

// Moves a selected keyframe cell from frame 1 to frame 6. Moving takes the keyframe away from
// frame 1, so the span before grows over the gap to [0..5] and the keyframe stands alone at
// [6..6]. Copying leaves frame 1 in place, so it is its own span that grows, to [1..5].
TEST_F(TimelineDragTest, DraggingTheSelectedKeyframeMovesItAsOneStepAndOptionCopies)
{
    CPicLayer* layer = layers[0];
    ASSERT_EQ(Spans(layer), "[0..0] [1..4]");
    // Select the keyframe's first cell, then drag it three frames on.
    Send(MouseEvent::kPress, Cell(0, 1));
    Send(MouseEvent::kRelease, Cell(0, 1));
    ASSERT_EQ(Track().NumSelections(), 1);
    const int steps = UndoSteps();
    Drag(Cell(0, 1), Cell(0, 6));
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(EditType(), 104);
    EXPECT_EQ(Spans(layer), "[0..5] [6..6]");
    // The playhead and the selection both travel with the dropped block. The selection is read
    // back from the control because the one made by the click named the old frame.
    EXPECT_EQ(view.ActiveFrame(), 6);
    CFrameSelection now;
    ASSERT_TRUE(Track().GetSelection(0, &now));
    EXPECT_EQ(now.firstFrame, 6);
    t.scene.Undo();
    EXPECT_EQ(Spans(layer), "[0..0] [1..4]");
    // With Option the block is copied.
    Track().F4_ClearSelection(true);
    // The undo brought the spans back, but the selection is set afresh here so that the copy
    // starts from the same single cell as the move did.
    Track().SetSelection(CFrameSelection(layer, 1, 1));
    Drag(Cell(0, 1), Cell(0, 6), nubraui::ui::kModOption);
    EXPECT_EQ(Spans(layer), "[0..0] [1..5] [6..6]");
}

// A press inside the selection could begin a drag of all the selected frames. Because it is
// released on the same cell, the selection of frames 1 to 3 shrinks to the pressed frame 2. The
// rest of the test checks the two ways in which a drag that did begin comes to nothing.
TEST_F(TimelineDragTest, AReleaseOnThePressedCellSelectsItAndEscapeOrAnUnboundViewCancels)
{
    CPicLayer* layer = layers[0];
    Track().SetSelection(CFrameSelection(layer, 1, 3));
    Send(MouseEvent::kPress, Cell(0, 2));
    Send(MouseEvent::kRelease, Cell(0, 2));
    EXPECT_EQ(EditType(), 116);
    CFrameSelection now;
    ASSERT_TRUE(Track().GetSelection(0, &now));
    EXPECT_EQ(now.firstFrame, 2);
    EXPECT_EQ(now.frameCount, 1);
    const std::string before = Spans(layer);
    const int steps = UndoSteps();
    // Escape ends the capture cancelled: nothing moves.
    Send(MouseEvent::kPress, Cell(0, 2));
    Send(MouseEvent::kMove, Cell(0, 6));
    // The key is dispatched so that it reaches the running capture. The release that follows
    // belongs to no gesture any more, and it must not drop the frames on cell 6.
    panel->UI_DispatchKeyboardEvent(panel.get(), KeyboardEvent(KeyboardEvent::kPress, 0x1b, nubraui::ui::kKeyEscape,
                                                               false));
    Send(MouseEvent::kRelease, Cell(0, 6));
    EXPECT_EQ(Spans(layer), before);
    EXPECT_EQ(UndoSteps(), steps);
    // The drag outline has to be emptied as well, or it would stay drawn over the grid after the
    // cancel.
    EXPECT_EQ(Track().mFrameDragRect.width, 0);
    // A view unbound during the drag: the release touches nothing.
    Send(MouseEvent::kPress, Cell(0, 2));
    Send(MouseEvent::kMove, Cell(0, 6));
    // The view goes away between the move and the release. The capture still receives the release,
    // so it has to notice that the control is unbound before it touches any layer.
    Track().DocumentViewActivationChanged(nullptr);
    Send(MouseEvent::kRelease, Cell(0, 6));
    EXPECT_EQ(Spans(layer), before);
    EXPECT_EQ(UndoSteps(), steps);
}

// A press outside a selection spans a block between the pressed and the current cell. From row 0,
// frame 2 to row 1, frame 4 that is 2 layers and 4 - 2 + 1 = 3 frames, with the playhead on the
// frame where the pointer stopped. The header then moves only the playhead.
TEST_F(TimelineDragTest, DraggingFromACellSelectsTheBlockAndTheHeaderScrubsThePlayhead)
{
    const int steps = UndoSteps();
    Drag(Cell(0, 2), Cell(1, 4));
    CFrameSelection block;
    ASSERT_TRUE(Track().GetFrameSelectionList()->GetRectSelection(&block));
    EXPECT_EQ(block.layer, layers[0]);
    EXPECT_EQ(block.layerCount, 2);
    EXPECT_EQ(block.firstFrame, 2);
    EXPECT_EQ(block.frameCount, 3);
    EXPECT_EQ(view.ActiveFrame(), 4);
    EXPECT_GT(UndoSteps(), steps);
    EXPECT_EQ(EditType(), 116);
    const tarvel::TRect h = Track().mFrameHeaderRect;
    const float w = Track().mFrameWidth;
    // Columns start one pixel inside the header, so h.x + 1 + (n + 0.5) * w is the middle of
    // column n when the grid is not scrolled. The middle is used to stay clear of rounding at the
    // column borders.
    Send(MouseEvent::kPress, {h.x + 1 + 0.5f * w, h.y + 5});
    EXPECT_EQ(view.ActiveFrame(), 0);
    Send(MouseEvent::kMove, {h.x + 1 + 3.5f * w, h.y + 5});
    EXPECT_EQ(view.ActiveFrame(), 3);
    Send(MouseEvent::kMove, {h.x - 40, h.y + 5});
    EXPECT_EQ(view.ActiveFrame(), 0);
    Send(MouseEvent::kRelease, {h.x - 40, h.y + 5});
}

// Checks one step of scrolling with a pointer beside the grid. A step needs at least 40 ms since
// the given tick, so 100 ms ago counts as late and the current time as too soon. The result is the
// new start frame, or -1 when nothing scrolls.
TEST_F(TimelineDragTest, AutoscrollStepsFiveFramesAfterFortyMillisecondsAndNeverLeftOfZero)
{
    const tarvel::TRect g = Track().mFrameGridRect;
    const int old = tarvel::TarvelTrackControl::GetCurrentMilliseconds() - 100;
    struct Case {
        const char* name;
        float x;
        int tick;
        int start;
        int expected;
    };
    const int now = tarvel::TarvelTrackControl::GetCurrentMilliseconds();
    // From frame 7 a step to the left gives 7 - 5 = 2, and from frame 0 there is nowhere to go.
    // The same holds for a start at 504 to the right. In each of these refusals the call writes -1
    // over the 0 that start was given.
    for (const Case& c : {Case{"right, late", g.x + g.width + 30, old, 0, 5},
                          Case{"right, too soon", g.x + g.width + 30, now, 0, -1},
                          Case{"left of frame 0", g.x - 30, old, 0, -1}, Case{"left", g.x - 30, old, 7, 2},
                          Case{"right at the last", g.x + g.width + 30, old, 504, -1}}) {
        SCOPED_TRACE(c.name);
        Track().SetStartFrame(c.start, true);
        tarvel::TPoint p{c.x, g.y + 5};
        tarvel::TCHitTestInfo info;
        info.mode = tarvel::TCHitTestInfo::kFrameOnly;
        int start = 0, rows = 0;
        Track().F4_HitTestAndAutoscroll(&p, &info, c.tick, &start, &rows);
        EXPECT_EQ(start, c.expected);
        EXPECT_EQ(rows, 0);
        // The point is passed by address and pulled back to the grid's edge, with a pixel of
        // tolerance. The hit test that follows the scroll can then still find a frame for a
        // pointer that is outside the grid.
        EXPECT_GE(p.x, g.x - 1);
        EXPECT_LE(p.x, g.x + g.width + 1);
    }
}

} // namespace

namespace {

// Replaces the pop-up of the context menu with a runner that keeps a copy of each menu and returns
// the answer set by the test. An answer is the id of the chosen item, and 0 stands for a menu that
// was dismissed. No menu has to be shown or closed this way.
class TimelineMenuTest : public TimelineChildrenTest {
protected:
    TimelineMenuTest()
    {
        Track().SetContextMenuRunner([this](const tarvel::TimelineMenu& menu, tarvel::TPoint) {
            shown.push_back(menu);
            return answer;
        });
    }
    void ContextClick(tarvel::TPoint p) { panel->UI_DoMouseEvent(panel.get(), MouseEvent(MouseEvent::kPress, 2, 1, p, 0)); }
    tarvel::TPoint Row(int row)
    {
        const tarvel::TRect list = Track().mLayerListRect;
        return {list.x + 40, list.y + row * Track().mLayerHeight + 5};
    }
    // Unlike the helper of the same name in the drag fixture, this one does not subtract the start
    // frame, so it is right only while the grid is scrolled to frame 0.
    tarvel::TPoint Cell(int row, int frame)
    {
        const tarvel::TRect g = Track().mFrameGridRect;
        return {g.x + frame * Track().mFrameWidth + 2, g.y + row * Track().mLayerHeight + 5};
    }
    // Looks through the top level of the menu shown last, so items of a submenu are not found, and
    // returns null for an id that is not there. A menu must have been shown before. The pointer
    // leads into the shown list and should not be kept across another click, which adds to that
    // list.
    const tarvel::TimelineMenuItem* Item(int id) const
    {
        for (const tarvel::TimelineMenuItem& item : shown.back())
            if (item.id == id)
                return &item;
        return nullptr;
    }
    std::vector<tarvel::TimelineMenu> shown;
    int answer = 0;
};

// Properties... (item 20) is enabled only while the application has the
// dialog; it opens the list form for two or more whole layers, else the
// dialog of the clicked layer. A double click on a layer's icon opens it too.
TEST_F(TimelineMenuTest, LayerPropertiesOpensForTheClickedLayerOrTheWholeLayersSelected)
{
    // With no dialog host the item is still listed but disabled. The host is taken away explicitly
    // so that the first check does not depend on what was installed earlier.
    tarvel::dialogs::SetTimelineDialogHost(nullptr);
    ContextClick(Row(1));
    ASSERT_TRUE(Item(20));
    EXPECT_FALSE(Item(20)->enabled) << "no dialog: nothing it could do";
    // The dialog shows one layer's name; for several layers it shows none
    // and, OK'd with Lock, locks each of them.
    std::vector<std::string> opened;
    // The scripted dialogs write into the list declared just before, so the list has to outlive
    // them; as locals they are destroyed in the opposite order of their declaration.
    TimelineDialogsScripted dialogs(LayerPropertiesLockingSeveral(opened));
    answer = 20;
    ContextClick(Row(1));
    EXPECT_TRUE(Item(20)->enabled);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], layers[1]->GetName().ToUtf8());
    // Two whole layers: the list form, in selection order.
    Track().ClearSelection(true);
    Track().SetSelection(CFrameSelection(layers[0]));
    Track().SetSelection(CFrameSelection(layers[2]));
    // Calls the command directly, without a context click, since a click on a row could change the
    // selection of two whole layers that this part is about. The unselected layer between them
    // must stay unlocked.
    Track().OnLayerProperties();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], "several");
    EXPECT_TRUE(layers[0]->IsLayerLocked());
    EXPECT_FALSE(layers[1]->IsLayerLocked());
    EXPECT_TRUE(layers[2]->IsLayerLocked());
    // A double click on the icon of a row.
    Track().ClearSelection(true);
    tarvel::TCHitTestInfo hit;
    tarvel::TPoint icon{};
    // Finds the icon by asking the hit test at each pixel of the first 60, so the test keeps
    // working when the columns before the icon change. The loop leaves the matching result in hit,
    // which is used again below to tell which layer's dialog should have opened.
    for (float x = Track().mLayerListRect.x; x < Track().mLayerListRect.x + 60; x += 1) {
        hit = {};
        if (Track().HitTest({x, Row(0).y}, &hit) && hit.hitKind == tarvel::TCHitTestInfo::kLayer &&
            hit.hitPart == tarvel::TCHitTestInfo::kIcon) {
            icon = {x, Row(0).y};
            break;
        }
    }
    // If no pixel matched, hit holds the result of the last probe and icon is still at its initial
    // position, so the test must stop here before clicking there.
    ASSERT_EQ(hit.hitPart, tarvel::TCHitTestInfo::kIcon);
    panel->UI_DoMouseEvent(panel.get(), MouseEvent(MouseEvent::kPress, 1, 2, icon, 0));
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2], hit.layer->GetName().ToUtf8());
}

// Separators are the entries with id 0, which is how the loop tells them from commands. After that
// the row count follows the answers: 0 leaves it alone, 15 takes one layer away and 4 brings it
// back to where it was.
TEST_F(TimelineMenuTest, TheLayerMenuRunsItsCommandsAndNoneOpensWithoutAView)
{
    ContextClick(Row(1));
    ASSERT_EQ(shown.size(), 1u);
    int items = 0, separators = 0;
    for (const tarvel::TimelineMenuItem& item : shown.back())
        (item.id == 0 ? separators : items) += 1;
    EXPECT_EQ(items, 20);
    EXPECT_EQ(separators, 7);
    EXPECT_EQ(Item(4)->text, u"Insert Layer");
    EXPECT_TRUE(Item(4)->enabled);
    // For these two ids a check mark on a disabled item would be a contradiction, so that pair of
    // states is ruled out whatever the layers look like.
    for (int id : {10, 12})
        EXPECT_FALSE(Item(id)->checked && !Item(id)->enabled) << id;
    // The click selected the row and made it current.
    EXPECT_TRUE(Track().IsLayerSelected(layers[1]));
    EXPECT_TRUE(layers[1]->IsCurrent());
    // "Delete Folders" deletes the selected layers as "Delete Layers" does;
    // a dismissed menu runs nothing.
    const int before = LayerCount();
    answer = 0;
    ContextClick(Row(1));
    EXPECT_EQ(LayerCount(), before);
    answer = 15;
    ContextClick(Row(1));
    EXPECT_EQ(LayerCount(), before - 1);
    answer = 4;
    ContextClick(Row(0));
    EXPECT_EQ(LayerCount(), before);
    // Unbound: no menu.
    const size_t menus = shown.size();
    Track().DocumentViewActivationChanged(nullptr);
    ContextClick(Row(0));
    EXPECT_EQ(shown.size(), menus);
}

// The click moves the playhead to the clicked frame before the command runs, so the answer 142
// splits the span at frame 3 and [1..4] becomes [1..2] [3..4]. The first item keeps id 137 in both
// menus, but its text depends on whether the clicked span has a tween.
TEST_F(TimelineMenuTest, TheFrameMenuActsOnTheClickedFrameAndNamesTheTweenItsFirstItemRemoves)
{
    answer = 142;
    ContextClick(Cell(0, 3));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(view.ActiveFrame(), 3);
    EXPECT_EQ(Spans(layers[0]), "[0..0] [1..2] [3..4]");
    EXPECT_EQ(shown.back().front().text, u"Create Motion Tween");
    EXPECT_TRUE(Item(151)->enabled);
    layers[0]->FindFrame(1)->SetKeyMode(CPicFrame::kMotionSpan);
    answer = 0;
    ContextClick(Cell(0, 2));
    EXPECT_EQ(shown.back().front().text, u"Remove Tween");
    EXPECT_EQ(shown.back().front().id, 137);
}

} // namespace

namespace {

class TimelineLayerDragTest : public TimelineDragTest {
protected:
    // The row is looked up at the time of the call, so after a reorder the same number gives the
    // layer that is now in that place. Callers that need a fixed point must take it before the
    // drag.
    tarvel::TPoint Name(int row)
    {
        tarvel::TRect text;
        Track().F4_CalcLayerTextRect(Track().FindLayerByIndex(Track().GetFirstLayer(), row), &text);
        return {text.x + 4, text.y + text.height / 2};
    }
    // The column rectangles are relative to the row, so the row's left edge is added to them. The
    // point is the middle of the column and of the row's height.
    tarvel::TPoint Column(int row, const tarvel::TRect& column)
    {
        tarvel::TRect r;
        Track().F4_CalcLayerRect(Track().FindLayerByIndex(Track().GetFirstLayer(), row), -1, &r);
        return {r.x + column.x + column.width / 2, r.y + Track().mLayerHeight / 2};
    }
    // Joins the names from the first layer on, with a space after each one, the last included.
    // That is why the expected texts end in a space.
    std::string Order()
    {
        std::string out;
        for (CPicLayer* l = Track().GetFirstLayer(); l; l = tarvel::NextLayerOf(l))
            out += l->GetName().ToUtf8() + " ";
        return out;
    }
};

// The press decides the new state and the moves apply that same state to each row they reach.
// Coming back to row 0 must not toggle it again, and the three changes have to end up in one undo
// step, so a single undo shows all the layers again.
TEST_F(TimelineLayerDragTest, AnEyeScrubOverThreeLayersIsOneHideLayersStep)
{
    const int steps = UndoSteps();
    const tarvel::TRect eye = Track().mEyeColumnRect;
    Send(MouseEvent::kPress, Column(0, eye));
    EXPECT_TRUE(dynamic_cast<tarvel::LayerScrubCapture*>(nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture()));
    Send(MouseEvent::kMove, Column(1, eye));
    Send(MouseEvent::kMove, Column(2, eye));
    Send(MouseEvent::kMove, Column(0, eye));
    Send(MouseEvent::kRelease, Column(0, eye));
    for (CPicLayer* l : layers)
        EXPECT_TRUE(l->IsHidden()) << l->GetName().ToUtf8();
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(EditType(), 142);
    t.scene.Undo();
    for (CPicLayer* l : layers)
        EXPECT_FALSE(l->IsHidden()) << l->GetName().ToUtf8();
    // The lock column locks the same way.
    const tarvel::TRect lock = Track().mLockColumnRect;
    // This scrub begins on the second row, so the first layer must stay unlocked. It shows that
    // rows are changed because the pointer reached them and not because they are layers of the
    // page.
    Send(MouseEvent::kPress, Column(1, lock));
    Send(MouseEvent::kMove, Column(2, lock));
    Send(MouseEvent::kRelease, Column(2, lock));
    EXPECT_FALSE(layers[0]->IsLayerLocked());
    EXPECT_TRUE(layers[1]->IsLayerLocked());
    EXPECT_TRUE(layers[2]->IsLayerLocked());
    EXPECT_EQ(EditType(), 141);
}

// A row drag needs more than a small movement to start, so a click with an unsteady hand still
// just selects. Beyond that, the place of the release decides: between rows the layer moves there,
// and over one of the button slots under the column the slot's command runs.
TEST_F(TimelineLayerDragTest, DraggingARowMovesTheLayerAndTheSlotsDeleteOrDuplicate)
{
    ASSERT_EQ(Order(), "L0 L1 L2 ");
    // A wobble of 3 pixels only selects.
    Send(MouseEvent::kPress, Name(0));
    Send(MouseEvent::kMove, {Name(0).x, Name(0).y + 3});
    Send(MouseEvent::kRelease, {Name(0).x, Name(0).y + 3});
    EXPECT_EQ(Order(), "L0 L1 L2 ");
    EXPECT_TRUE(Track().IsLayerSelected(layers[0]));
    EXPECT_TRUE(layers[0]->IsCurrent());
    const int steps = UndoSteps();
    // The point lies 2 pixels above the lower edge of the last row, in its lower half. Dropping
    // there puts the layer after that row, which makes L0 the last one.
    const tarvel::TPoint below{Name(2).x, Name(2).y + Track().mLayerHeight / 2 - 2};
    Drag(Name(0), below);
    EXPECT_EQ(Order(), "L1 L2 L0 ");
    EXPECT_GT(UndoSteps(), steps);
    t.scene.Undo();
    EXPECT_EQ(Order(), "L0 L1 L2 ");
    // Released over the first slot the selected layer is duplicated, over
    // the delete slot it is deleted.
    tarvel::TRect duplicate, remove;
    // Rectangles that the caller does not need are passed as null. The layer dragged to the delete
    // slot is the first row, so the count returns to its old value after the duplicate was added.
    Track().F4_CalcLayerStatusButtonRects(&duplicate, nullptr, nullptr, &remove, nullptr);
    const int count = LayerCount();
    Drag(Name(1), {duplicate.x + 3, duplicate.y + 3});
    EXPECT_EQ(LayerCount(), count + 1);
    Drag(Name(0), {remove.x + 3, remove.y + 3});
    EXPECT_EQ(LayerCount(), count);
}

// The first 3 pixels are ignored, but once the drag has begun the full distance from the press
// counts, so 40 pixels give start + 40 and not 37. The frame grid begins one pixel after the
// column. The width stops at 95 on the left, and on the right it leaves 25 of the panel's 700
// pixels.
TEST_F(TimelineLayerDragTest, TheSplitterIgnoresAWobbleAndKeepsItsLimits)
{
    const tarvel::TRect splitter = Track().mSplitterRect;
    const float y = splitter.y + 20;
    const float start = Track().mLabelWidth;
    Send(MouseEvent::kPress, {splitter.x, y});
    Send(MouseEvent::kMove, {splitter.x + 3, y});
    EXPECT_EQ(Track().mLabelWidth, start);
    Send(MouseEvent::kMove, {splitter.x + 40, y});
    EXPECT_EQ(Track().mLabelWidth, start + 40);
    EXPECT_EQ(Track().mFrameGridRect.x, start + 41);
    Send(MouseEvent::kMove, {10, y});
    EXPECT_EQ(Track().mLabelWidth, 95);
    Send(MouseEvent::kMove, {2000, y});
    EXPECT_EQ(Track().mLabelWidth, 700 - 25);
    Send(MouseEvent::kRelease, {2000, y});
    Track().SetLabelWidth(start);
}

} // namespace

namespace {

// With Command held, a press at a span's first or last frame changes how long the spans are. The
// start frames 4 and 1 are the two edges of [1..4], frame 2 lies inside it and is refused, and
// frame 0 is a span of one frame that needs Option before its end can be dragged.
TEST_F(TimelineDragTest, CommandDraggingASpansEdgeChangesItsDurationWithinItsLimits)
{
    CPicLayer* layer = layers[0];
    struct Case {
        const char* name;
        int from;
        int to;
        const char* spans;
        uint8_t extra = 0;
    };
    const Case cases[] = {
        {"the end dragged right", 4, 6, "[0..0] [1..6]"},
        {"the end dragged left", 4, 2, "[0..0] [1..2]"},
        {"a one-frame span dragged right (with Option) moves its end", 0, 2, "[0..2] [3..4]",
         nubraui::ui::kModOption},
        {"a one-frame span without Option or a tween does not drag", 0, 2, "[0..0] [1..4]"},
        {"the start dragged right, the blank keyframe before absorbs", 1, 2, "[0..1] [2..4]"},
        {"a press inside a span is refused", 2, 4, "[0..0] [1..4]"},
        {"the end dragged past frame 0 stops at the span's start", 4, -3, "[0..0] [1..1]"},
    };
    // Each case starts from the same spans, which the assertion checks, because a case that
    // changed something is undone at its end. Where [0..0] grows to [0..2], the next span gives up
    // its first two frames and the layer keeps its length of five.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Spans(layer), "[0..0] [1..4]");
        const int steps = UndoSteps();
        // The modifier bits are promoted to int by the or, so the cast brings them back to the
        // byte that Drag expects.
        Drag(Cell(0, c.from), Cell(0, c.to), static_cast<uint8_t>(nubraui::ui::kModCommand | c.extra));
        EXPECT_EQ(Spans(layer), c.spans);
        // The expected text is turned into a string so that the characters are compared and not
        // two pointers. A refused drag must not leave an undo step, so the step and its undo are
        // looked at only where the spans changed.
        if (std::string(c.spans) != "[0..0] [1..4]") {
            EXPECT_EQ(UndoSteps(), steps + 1);
            EXPECT_EQ(EditType(), 109);
            t.scene.Undo();
        }
    }
    // Without Command the frame-based style selects instead.
    Drag(Cell(0, 4), Cell(0, 6));
    EXPECT_EQ(Spans(layer), "[0..0] [1..4]");
}

// A single span of five frames has no neighbour to give or take frames, so its start may move only
// within 0 to 4. Moving it to frame 2 cannot leave frame 0 without a keyframe, and a blank one is
// put there: [0..4] becomes [0..1] [2..4].
TEST_F(TimelineDragTest, TheFirstSpanKeepsFrameZeroAndTargetsOutsideTheLimitsChangeNothing)
{
    CPicLayer* layer = t.AddLayer({5}, u"Long");
    // Setting the page again makes the control take in the layer that was just added.
    Track().SetPage(&t.scene);
    int lo = 0, hi = 0;
    ASSERT_TRUE(Track().F5_FindDragLimits(CFrameSelection(layer, 0, 1), &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 4);
    // Frame 2 is neither the first nor the last frame of the span, so there is no edge to drag and
    // no limits are found.
    EXPECT_FALSE(Track().F5_FindDragLimits(CFrameSelection(layer, 2, 1), &lo, &hi));
    // The targets lie outside the limits (-1, 5 and 9) or on the frame where the edge already is
    // (0). None of them may change the spans.
    for (int target : {-1, 0, 5, 9}) {
        SCOPED_TRACE(target);
        Track().F5_DoDragFrameSpanBased(CFrameSelection(layer, 0, 1), target, false, false, false);
        EXPECT_EQ(Spans(layer), "[0..4]");
    }
    Track().F5_DoDragFrameSpanBased(CFrameSelection(layer, 0, 1), 2, false, false, false);
    EXPECT_EQ(Spans(layer), "[0..1] [2..4]");
    EXPECT_TRUE(layer->FindFrame(0)->IsBlankKeyFrame());
}

TEST_F(TimelineDragTest, ATweenedSpansEdgeChangesDurationsAndALastOneFrameKeyframeMovesWhole)
{
    // A Command drag of a tween's last one-frame keyframe moves it whole, as
    // one "Resize Span" step.
    CPicLayer* dragged = t.AddLayer({2, 3, 1}, u"Dragged");
    // Both the span at 2 and the single frame at 5 are set to the tween type. The drag then treats
    // the last frame as the end of the tween and carries it along: [2..4] stretches to [2..6] and
    // the keyframe moves from 5 to 7.
    dragged->FindFrame(2)->SetKeyMode(CPicFrame::kClassicTween);
    dragged->FindFrame(5)->SetKeyMode(CPicFrame::kClassicTween);
    Track().SetPage(&t.scene);
    Track().SizeControl(0);
    // The row is asked for, not assumed, because where a new layer is inserted among the existing
    // ones is the document's decision.
    const int row = Track().GetLayerIndex(Track().GetFirstLayer(), dragged);
    const int steps = UndoSteps();
    Drag(Cell(row, 5), Cell(row, 7), nubraui::ui::kModCommand | nubraui::ui::kModOption);
    EXPECT_EQ(Spans(dragged), "[0..1] [2..6] [7..7]");
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(EditType(), 109);
    t.scene.Undo();
    EXPECT_EQ(Spans(dragged), "[0..1] [2..4] [5..5]");

    struct Case {
        const char* name;
        std::vector<int> durations;
        int from;
        int target;
        bool insertKey;
        const char* spans;
    };
    // Durations of 2, 3 and 3 give the spans [0..1] [2..4] [5..7]. Dragging the end from 4 to 6
    // takes two frames from the next span, which keeps [7..7], so the layer's total of eight
    // frames stays the same. When the neighbour is blank and has no frames left, it disappears.
    const Case cases[] = {
        {"the end dragged right, the next keyframe gives", {2, 3, 3}, 4, 6, false, "[0..1] [2..6] [7..7]"},
        {"the end dragged left, the next keyframe takes", {2, 3, 3}, 4, 3, false, "[0..1] [2..3] [4..7]"},
        {"the start dragged left, the previous keyframe gives", {2, 3, 3}, 2, 1, false, "[0..0] [1..4] [5..7]"},
        {"a blank previous keyframe is used up", {2, 3, 3}, 2, 0, false, "[0..4] [5..7]"},
        {"beyond the limits nothing changes", {2, 3, 3}, 4, 9, false, "[0..1] [2..4] [5..7]"},
        {"a blank next keyframe used up is removed", {2, 3, 3}, 4, 7, false, "[0..1] [2..7]"},
        {"the last one-frame keyframe ending the tween moves", {2, 3, 1}, 5, 8, false, "[0..1] [2..7] [8..8]"},
        {"with Shift a keyframe is made at the target", {2, 3, 3}, 4, 3, true, "[0..1] [2..2] [3..4] [5..7]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a layer of its own, so nothing has to be undone between them and a
        // failure in one does not change the spans of the next.
        CPicLayer* layer = t.AddLayer(c.durations, u"Tweened");
        layer->FindFrame(2)->SetKeyMode(CPicFrame::kClassicTween);
        ASSERT_EQ(layer->FindFrame(2)->GetSpanType(), CPicFrame::kClassicTween);
        // A tween chain: the last keyframe carries the tween on.
        if (c.durations.back() == 1)
            layer->FindFrame(5)->SetKeyMode(CPicFrame::kClassicTween);
        Track().SetPage(&t.scene);
        // Calls the duration change directly with a frame and a target, past the pointer handling,
        // so that each limit can be tried by its numbers alone.
        Track().F5_DoDragFrameChangeDuration(CFrameSelection(layer, c.from, 1), c.target, c.insertKey);
        EXPECT_EQ(Spans(layer), c.spans);
    }
}

} // namespace

namespace {

// The cursor has to agree with what the press would start. Frame 4 is the last frame of [1..4], so
// Command there gives the cursor of a duration change, while frame 2 inside the same span gives
// the one for selecting. The selection on the second row is what makes its cell a draggable one.
TEST_F(TimelineDragTest, TheCursorNamesWhatAPressWouldDo)
{
    Track().SetSelection(CFrameSelection(layers[1], 2, 2));
    tarvel::TRect grip;
    Track().F4_CalcLayerStatusButtonRects(nullptr, nullptr, nullptr, nullptr, &grip);
    const tarvel::TRect splitter = Track().mSplitterRect;
    struct Case {
        const char* name;
        tarvel::TPoint at;
        uint8_t mods;
        unsigned cursor;
    };
    const Case cases[] = {
        {"the selection drags", Cell(1, 2), 0, 116},
        {"another cell selects", Cell(0, 2), 0, 119},
        {"a span's end with Command changes its duration", Cell(0, 4), nubraui::ui::kModCommand, 118},
        {"inside a span with Command it selects", Cell(0, 2), nubraui::ui::kModCommand, 119},
        {"the splitter", {splitter.x, splitter.y + 20}, 0, 120},
        {"the grip", {grip.x + grip.width / 2, grip.y + grip.height / 2}, 0, 120},
        {"the layer header", {Track().mLayerHeaderRect.x + 10, Track().mLayerHeaderRect.y + 5}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Track().CursorAt(c.at, c.mods), c.cursor);
    }
    // Shown through the resource manager.
    EXPECT_TRUE(panel->UI_DoCursor(panel.get(), Cell(1, 2), 0));
    const auto shown = nubraui::ui::GetAppResourceManager().GetShown();
    EXPECT_FALSE(shown.standard);
    EXPECT_EQ(shown.id, 116u);
}

} // namespace

namespace {

// What the application does with the Control menu's commands: the current
// command handler hands them to the stage view (here the test's), and
// records the names it was asked to run.
class ControlCommands : public orrin::uisupport::CommandHandlerBase {
public:
    // The view is held by reference, so it must outlive the handler; the tests create the handler
    // as a local beside the fixture's view.
    explicit ControlCommands(CSketchView& view) : m_view(view)
    {
        // The application's ids of the five commands.
        const std::pair<const char16_t*, std::int32_t> known[] = {
            {u"Control.GoToEnd", 32795}, {u"Control.Play", 32798}, {u"Control.Rewind", 32800},
            {u"Control.StepBackwardOneFrame", 32801}, {u"Control.StepForwardOneFrame", 32802}};
        for (const auto& [name, id] : known)
            orrin::uisupport::CommandRegistry::Get().RegisterCommand(name, id);
        // The handler that was current is remembered before this one takes its place, and the
        // destructor puts it back. Handlers of this kind can therefore be nested as long as they
        // are destroyed in the opposite order.
        m_previous = GetCurrentCommandHandler();
        SetCurrentCommandHandler(this);
    }
    ~ControlCommands() override { SetCurrentCommandHandler(m_previous); }
    bool DoHandleCommand(std::int32_t id) override
    {
        // The id is turned back into a name through the registry, so the branches do not depend on
        // the numbers registered above. The name is recorded before it is compared, which means
        // that a command no branch knows also appears in the list, although the result is then
        // false.
        const std::u16string name = orrin::uisupport::CommandRegistry::Get().CommandNameForID(id);
        ran.push_back(CString(name).ToUtf8());
        if (name == u"Control.Rewind")
            m_view.OnVCRRewind();
        else if (name == u"Control.StepBackwardOneFrame")
            m_view.OnVCRStepBack();
        else if (name == u"Control.Play")
            m_view.OnVCRPlay();
        else if (name == u"Control.StepForwardOneFrame")
            m_view.OnVCRStepForward();
        else if (name == u"Control.GoToEnd")
            m_view.OnVCRFastForward();
        else
            return false;
        return true;
    }
    std::vector<std::string> ran;

private:
    CSketchView& m_view;
    CommandHandlerBase* m_previous = nullptr;
};

// The playback buttons reach the view by way of the command handler, so the test needs
// ControlCommands to be in place before it clicks. The frames show the limits of the page, and the
// list of command names shows which route was taken.
TEST_F(TimelineChildrenTest, ThePlaybackButtonsStepThePlayheadWithinThePageAndPlayStartsAndStops)
{
    using tarvel::PlaybackControl;
    ControlCommands commands(view);
    auto* playback = dynamic_cast<PlaybackControl*>(panel->FindChild("PlaybackControl"));
    ASSERT_TRUE(playback);
    EXPECT_EQ(playback->GetFrame().x, Track().mPlaybackRect.x);
    EXPECT_LT(playback->GetFrame().x + playback->GetFrame().width, Track().GetStatusWindow()->GetFrame().x + 1);
    auto press = [&](PlaybackControl::Button b) { playback->GetButton(b)->Click(); };
    struct Case {
        PlaybackControl::Button button;
        int frame;
    };
    // The run starts with the last frame, so the playhead's first position does not matter. Next
    // at frame 4 and Back at frame 0 stay where they are, which is the page's range of 0 to 4.
    for (const Case& c : {Case{PlaybackControl::kLast, 4}, Case{PlaybackControl::kNext, 4},
                          Case{PlaybackControl::kBack, 3}, Case{PlaybackControl::kFirst, 0},
                          Case{PlaybackControl::kBack, 0}, Case{PlaybackControl::kNext, 1}}) {
        SCOPED_TRACE(c.button);
        press(c.button);
        EXPECT_EQ(view.ActiveFrame(), c.frame);
    }
    // Each button ran its command of the Control menu.
    EXPECT_EQ(commands.ran, (std::vector<std::string>{"Control.GoToEnd", "Control.StepForwardOneFrame",
                                                      "Control.StepBackwardOneFrame", "Control.Rewind",
                                                      "Control.StepBackwardOneFrame",
                                                      "Control.StepForwardOneFrame"}));
    EXPECT_TRUE(playback->GetButton(PlaybackControl::kPlay)->IsEnabled());
    // Play plays from where the playhead is; play again stops.
    press(PlaybackControl::kPlay);
    EXPECT_TRUE(view.Playing());
    EXPECT_EQ(view.ActiveFrame(), 1);
    press(PlaybackControl::kPlay);
    EXPECT_FALSE(view.Playing());
    // A step stops playback too.
    press(PlaybackControl::kPlay);
    // Playback stops first and the step is taken from the frame where the playhead is, so the
    // result is 1 + 1 = 2.
    press(PlaybackControl::kNext);
    EXPECT_FALSE(view.Playing());
    EXPECT_EQ(view.ActiveFrame(), 2);
    // The first and last frames are those of the loop range while loop
    // playback is on, as with the Control menu.
    view.SetLoopPlayback(true);
    // A range smaller than the page, 1 to 3, makes the difference visible. First and Last go to
    // its ends, and as soon as loop playback is off the same button reaches frame 4 again.
    view.SetLoopStartFrame(1);
    view.SetLoopEndFrame(3);
    press(PlaybackControl::kLast);
    EXPECT_EQ(view.ActiveFrame(), 3);
    press(PlaybackControl::kFirst);
    EXPECT_EQ(view.ActiveFrame(), 1);
    view.SetLoopPlayback(false);
    press(PlaybackControl::kLast);
    EXPECT_EQ(view.ActiveFrame(), 4);
    Track().DocumentViewActivationChanged(nullptr);
    // Runs over all the buttons by their number, so the enumerators must stay consecutive from 0
    // with the count after them.
    for (int b = 0; b < PlaybackControl::kButtonCount; ++b)
        EXPECT_FALSE(playback->GetButton(static_cast<PlaybackControl::Button>(b))->IsEnabled()) << b;
}

} // namespace

namespace {

// Works with the control alone, without a panel or a view. InitControls looks the buttons up by id
// and takes what it finds, and a button that is not in the map is answered with null by GetButton.
// EnableControls therefore has to skip the empty places.
TEST(PlaybackControl, ALayoutLackingAButtonLeavesItOutAndTheOthersWork)
{
    using tarvel::PlaybackControl;
    namespace km = kestopro::messaging;
    // The test keeps ownership and the control receives plain pointers. The buttons are declared
    // before the control so that they are destroyed after it.
    auto first = std::make_shared<tarvel::TimelineButton>(tarvel::TimelineButton::kFirst);
    auto play = std::make_shared<tarvel::TimelineButton>(tarvel::TimelineButton::kPlay);
    PlaybackControl control;
    control.InitControls({{"FirstButton", first.get()}, {"PlayButton", play.get()}});
    EXPECT_EQ(first->GetImageBaseName(), "FirstFrame");
    EXPECT_EQ(control.GetButton(PlaybackControl::kBack), nullptr);
    EXPECT_EQ(control.GetButton(PlaybackControl::kFirst), first.get());
    control.EnableControls(true);
    EXPECT_TRUE(first->IsEnabled());
    control.EnableControls(false);
    EXPECT_FALSE(play->IsEnabled());
    control.EnableControls(true);
    // Without a handler of the commands the presses do nothing; the Play
    // button still follows the views' playback.
    first->Click();
    // The message carries a null view, so the Play button may not rely on the view when it changes
    // its picture. Started gives the pause picture and stopped gives the play picture back.
    km::GetViewPlayMessageBroadcaster().BroadcastMessage(km::ViewPlayMessage{nullptr, km::ViewPlayMessage::kStarted});
    EXPECT_EQ(play->GetImageBaseName(), "Pause");
    km::GetViewPlayMessageBroadcaster().BroadcastMessage(km::ViewPlayMessage{nullptr, km::ViewPlayMessage::kStopped});
    EXPECT_EQ(play->GetImageBaseName(), "Play");
}

// The Play button follows the broadcast messages and not its own clicks, so it is right whoever
// started the playback. Picture and tooltip have to change together, which is why they are
// compared as one text.
TEST_F(TimelineChildrenTest, PlayShowsPauseWhileAnyViewPlaysAndPlayAgainOnceItStops)
{
    using tarvel::PlaybackControl;
    ControlCommands commands(view);
    namespace km = kestopro::messaging;
    auto* playback = dynamic_cast<PlaybackControl*>(panel->FindChild("PlaybackControl"));
    ASSERT_TRUE(playback);
    auto* play = dynamic_cast<tarvel::TimelineButton*>(playback->GetButton(PlaybackControl::kPlay));
    ASSERT_TRUE(play);
    auto shows = [&] { return play->GetImageBaseName() + "/" + CString(play->GetToolTip().c_str()).ToUtf8(); };

    // Another stage view than this timeline's starts and stops.
    km::GetViewPlayMessageBroadcaster().BroadcastMessage(km::ViewPlayMessage{nullptr, km::ViewPlayMessage::kStarted});
    EXPECT_EQ(shows(), "Pause/Pause");
    EXPECT_EQ(play->GetToolTipWidth(), 400);
    km::GetViewPlayMessageBroadcaster().BroadcastMessage(km::ViewPlayMessage{nullptr, km::ViewPlayMessage::kStopped});
    EXPECT_EQ(shows(), "Play/Play");

    // The button itself: Play plays (Pause shown), Play again stops, and a
    // step while playing stops before it steps.
    play->Click();
    ASSERT_TRUE(view.Playing());
    EXPECT_EQ(shows(), "Pause/Pause");
    play->Click();
    EXPECT_FALSE(view.Playing());
    EXPECT_EQ(shows(), "Play/Play");
    // The frame is read after the stop, so the step that follows can be checked as exactly one
    // frame on, whatever playback did before.
    const int frame = view.ActiveFrame();
    play->Click();
    playback->GetButton(PlaybackControl::kNext)->Click();
    EXPECT_FALSE(view.Playing());
    EXPECT_EQ(shows(), "Play/Play");
    EXPECT_EQ(view.ActiveFrame(), frame + 1);
}

// The markers are dragged on the header with the playhead-following mode off, so they keep the
// frames they are given. The end marker cannot be dropped on frame 0 and lands on 1, and the start
// marker is held back at the end marker, so a drag to 4 with the end at 3 gives 3.
TEST_F(TimelineDragTest, OnionMarkersFollowThePointerAndAnEndMarkerOnFrameZeroLandsOnOne)
{
    // The markers have to be shown while onion skinning is off, or the hit test in the helper
    // would find nothing to drag.
    Track().SetAlwaysShowMarkers(true);
    view.SetMarkersFollowPlayhead(false);
    const float w = Track().mFrameWidth;
    // Drags one marker by the distance between its present frame and the wanted one, in columns.
    // The rectangles are calculated again for each drag because the previous one moved them. The
    // assertion on the hit part leaves just this helper when it fails, not the whole test.
    auto dragMarker = [&](bool start, int toFrame, uint8_t mods = 0) {
        tarvel::TRect first, last;
        Track().F4_CalcOnionRects(&first, &last);
        const tarvel::TRect& r = start ? first : last;
        const tarvel::TPoint at{r.x + r.width / 2, r.y + r.height / 2};
        tarvel::TCHitTestInfo info;
        Track().HitTest(at, &info);
        ASSERT_EQ(info.hitPart, start ? tarvel::TCHitTestInfo::kOnionStart : tarvel::TCHitTestInfo::kOnionEnd);
        Send(MouseEvent::kPress, at, mods);
        const float dx = (toFrame - (start ? view.FirstFrameMarker() : view.LastFrameMarker())) * w;
        Send(MouseEvent::kMove, {at.x + dx, at.y}, mods);
        Send(MouseEvent::kRelease, {at.x + dx, at.y}, mods);
    };
    view.SetOnionMarkers(0, 3);
    dragMarker(false, 0);
    EXPECT_EQ(view.FirstFrameMarker(), 0);
    EXPECT_EQ(view.LastFrameMarker(), 1);
    view.SetOnionMarkers(1, 3);
    dragMarker(true, 2);
    EXPECT_EQ(view.FirstFrameMarker(), 2);
    EXPECT_EQ(view.LastFrameMarker(), 3);
    // Anchored, the start marker cannot pass the end one.
    dragMarker(true, 4);
    EXPECT_EQ(view.FirstFrameMarker(), 3);
    // With Shift the anchored range moves whole.
    view.SetOnionMarkers(0, 2);
    // With Shift the other marker keeps its distance. Moving the start from 0 to 1 takes the end
    // from 2 to 3.
    dragMarker(true, 1, nubraui::ui::kModShift);
    EXPECT_EQ(view.FirstFrameMarker(), 1);
    EXPECT_EQ(view.LastFrameMarker(), 3);
}

} // namespace

namespace {

// Typing a rate changes the document in one undo step. Undo restores the document's rate alone;
// the field is brought up to date by the message that a view sends about the change, so the test
// sends that message itself before it looks at the number again.
TEST_F(TimelineChildrenTest, ACommittedFrameRateIsOneUndoStepAndTheFieldFollowsTheDocument)
{
    auto& fps = Child<nubraui::controls::UI_HotTextNumber>("TimelineFPS");
    // The document and the control are given the same starting rate, so the undo step counted
    // later can only come from the committed text.
    StageOf(t.doc).SetFrameRate(24 << 16);
    Track().SetFPS(24 << 16);
    const int steps = UndoSteps();
    fps.BeginInPlaceEdit();
    fps.UI_UserCommittedText(u"30");
    EXPECT_EQ(StageOf(t.doc).GetFrameRate(), 30 << 16);
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_DOUBLE_EQ(fps.GetNumber(), 30);
    t.scene.Undo();
    EXPECT_EQ(StageOf(t.doc).GetFrameRate(), 24 << 16);
    // The view reports the change; the field shows it.
    kestopro::messaging::GetUpdateFPSMessageBroadcaster().BroadcastMessage({&view, 24 << 16});
    EXPECT_DOUBLE_EQ(fps.GetNumber(), 24);
}

} // namespace

namespace {

TEST_F(TimelineChildrenTest, TheOnionMarkerMenuSetsTheRangeAndTheAnchoring)
{
    std::vector<tarvel::TimelineMenu> shown;
    int answer = 0;
    // The runner refers to the two locals above, so it must not be called once this test's body
    // has ended. It answers at once with the current value of answer, which the test sets before
    // each click.
    Track().SetContextMenuRunner([&](const tarvel::TimelineMenu& menu, tarvel::TPoint) {
        shown.push_back(menu);
        return answer;
    });
    auto& button = Button("TimelineOnionModify");
    view.SetActiveFrame(3);
    view.SetMarkersFollowPlayhead(true);
    struct Case {
        int id;
        int first, last;
    };
    // Five frames each side of frame 3: the first marker lies before frame 0
    // (the onion frames start at 0).
    for (const Case& c : {Case{6, 1, 5}, Case{7, -2, 8}, Case{8, 0, 5}}) {
        SCOPED_TRACE(c.id);
        answer = c.id;
        button.Click();
        EXPECT_EQ(view.FirstFrameMarker(), c.first);
        EXPECT_EQ(view.LastFrameMarker(), c.last);
    }
    // Following the playhead: centring is disabled, anchoring unchecked.
    ASSERT_FALSE(shown.empty());
    // The items are addressed by their position in the menu, index 2 for anchoring and index 3 for
    // centring. Inserting an item before them would shift these checks.
    EXPECT_FALSE(shown.back()[3].enabled);
    EXPECT_FALSE(shown.back()[2].checked);
    answer = 3;
    button.Click();
    EXPECT_FALSE(view.GetMarkersFollowPlayhead());
    EXPECT_TRUE(Track().mAnchorOnion);
    // A menu is built before its command runs, so the menu that switched the anchoring still shows
    // the old state. A second click that is dismissed brings up a menu with the new one.
    answer = 0;
    button.Click();
    EXPECT_TRUE(shown.back()[2].checked);
    EXPECT_TRUE(shown.back()[3].enabled);
    // Always show the markers.
    answer = 1;
    button.Click();
    EXPECT_TRUE(Track().AlwaysShowMarkers());
    EXPECT_TRUE(view.GetAlwaysShowMarkers());
}

// The last item of the menu copies a range from the other mode: the markers take the loop range,
// and while loop playback is on the text and the direction change. Its id of 9 is the same in both
// cases.
TEST_F(TimelineChildrenTest, TheOnionMarkersTakeOverTheLoopRangeWhenThereIsOne)
{
    std::vector<tarvel::TimelineMenu> shown;
    int answer = 0;
    Track().SetContextMenuRunner([&](const tarvel::TimelineMenu& menu, tarvel::TPoint) {
        shown.push_back(menu);
        return answer;
    });
    auto& button = Button("TimelineOnionModify");
    view.SetMarkersFollowPlayhead(false);
    // Equal start and end frames count as no loop range, so there is nothing to take over and the
    // item is disabled.
    view.SetLoopRange(0, 0);
    button.Click();
    ASSERT_FALSE(shown.empty());
    // This reference leads into the list of shown menus and is used up before the next click,
    // which adds a menu and may move the list's elements.
    const tarvel::TimelineMenuItem& item = shown.back().back();
    EXPECT_EQ(item.id, 9);
    EXPECT_EQ(item.text, u"Get Loop Playback Range");
    EXPECT_FALSE(item.enabled) << "no loop range to take";
    view.SetLoopRange(2, 4);
    answer = 9;
    button.Click();
    EXPECT_TRUE(shown.back().back().enabled);
    EXPECT_EQ(view.FirstFrameMarker(), 2);
    EXPECT_EQ(view.LastFrameMarker(), 4);
    // With loop playback on the item takes the edit-multiple range instead.
    answer = 0;
    Track().SetLoopPlayback(true, true);
    button.Click();
    EXPECT_EQ(shown.back().back().text, u"Get Edit Multiple Frames Range");
    EXPECT_TRUE(shown.back().back().enabled);
    // The preset ranges then set the loop range.
    view.SetActiveFrame(3);
    answer = 6;
    button.Click();
    EXPECT_EQ(view.GetLoopStartFrame(), 1);
    EXPECT_EQ(view.GetLoopEndFrame(), 5);
    EXPECT_EQ(view.FirstFrameMarker(), 1);
}

} // namespace

namespace {

// A double click arrives as an ordinary click followed by a press whose click count is 2, so both
// are sent. The first selects frame 3 alone and the second widens that to the span [1..4], four
// frames from frame 1, while the playhead stays on the clicked frame.
TEST_F(TimelineDragTest, ADoubleClickOnACellSelectsItsWholeSpan)
{
    Send(MouseEvent::kPress, Cell(0, 3));
    Send(MouseEvent::kRelease, Cell(0, 3));
    panel->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, 1, 2, Cell(0, 3), 0));
    panel->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 2, Cell(0, 3), 0));
    CFrameSelection span;
    ASSERT_TRUE(Track().GetFrameSelectionList()->GetRectSelection(&span));
    EXPECT_EQ(span.layer, layers[0]);
    EXPECT_EQ(span.firstFrame, 1);
    EXPECT_EQ(span.frameCount, 4);
    EXPECT_EQ(view.ActiveFrame(), 3);
    EXPECT_EQ(EditType(), 116);
}

} // namespace

namespace {

TEST_F(TimelineDragTest, ADragTicksWhileThePointerRestsAndEndsWithItsControl)
{
    // The button stays down during the checks that follow, so the capture is alive while the timer
    // calls are made.
    Send(MouseEvent::kPress, Cell(0, 2));
    nubraui::ui::InputCapture* capture = nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture();
    ASSERT_TRUE(dynamic_cast<tarvel::FrameHitCapture*>(capture));
    // While it runs, the control's timer ticks go to it (it repeats the
    // pointer's move on its own id only).
    const CFrameSelection before = Track().GetFrameSelectionList()->GetItems().front();
    EXPECT_TRUE(Track().UI_DoTimerNotify(12345));
    EXPECT_EQ(Track().GetFrameSelectionList()->GetItems().front(), before);
    Send(MouseEvent::kRelease, Cell(0, 2));
    EXPECT_EQ(nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture(), nullptr);
    EXPECT_FALSE(Track().UI_DoTimerNotify(1));
    // A control that goes away ends the gesture running on it first.
    {
        // The capture is held by the node manager and keeps a pointer to this control. The inner
        // block ends the control's life first, so its destructor has to end the capture, or the
        // manager would keep a gesture on a destroyed control.
        tarvel::TarvelTrackControl other;
        nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(
            std::make_shared<tarvel::HeaderScrubCapture>(&other, MouseEvent(MouseEvent::kPress, 1, 1, {0, 0}, 0)));
        ASSERT_TRUE(nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture());
    }
    EXPECT_EQ(nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture(), nullptr);
}

} // namespace

namespace {

// Each move outside the numbers scrolls five frames if enough time has passed since the last step.
// Three moves to the right give 3 * 5 = 15. Back again, three steps would reach frame 0, and the
// two further moves show that the start does not go below it.
TEST_F(TimelineDragTest, ScrubbingPastTheNumbersScrollsWithinThePage)
{
    // At 24 frames per second a scroll step waits 21 ms.
    StageOf(t.doc).SetFrameRate(24 << 16);
    // The long layer gives the page 300 frames. With the fixture's five frames the page would end
    // before the first scroll step.
    t.AddLayer({300}, u"Long");
    Track().SetPage(&t.scene);
    const tarvel::TRect h = Track().mFrameHeaderRect;
    Send(MouseEvent::kPress, {h.x + 5, h.y + 5});
    for (int i = 0; i < 3; ++i) {
        // The pause of 30 ms is longer than one scroll step has to wait, so each move in the loop
        // counts as one step.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Send(MouseEvent::kMove, {h.x + h.width + 30, h.y + 5});
    }
    // The start frame is the first visible column, so the last visible one is the start plus the
    // number of columns less one. The playhead has to keep up with the scrolling and stay on that
    // column.
    EXPECT_EQ(Track().mStartFrame, 15);
    // The playhead follows on the last visible column.
    EXPECT_EQ(view.ActiveFrame(), Track().mStartFrame + Track().mVisibleFrameCount - 1);
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Send(MouseEvent::kMove, {h.x - 30, h.y + 5});
    }
    EXPECT_EQ(Track().mStartFrame, 0);
    Send(MouseEvent::kRelease, {h.x - 30, h.y + 5});
}

} // namespace

namespace {

// A motion whose target is the first object of its span.
class ScrubTestFrameMotion : public kestopro::FrameMotion {
public:
    CPicObj* GetMotionTargetObject(CPicFrame* span) override { return span ? span->GetFirstChild() : nullptr; }
};

// A scrub along the header empties the frame selection so that the stage shows the plain frames.
// An ordinary selection is gone for good, while a single selected motion span is remembered and
// comes back at the release together with its target object, even though the playhead ended on
// another frame.
TEST_F(TimelineDragTest, AHeaderScrubClearsTheFramesAndGivesBackASelectedMotionSpanWithItsTarget)
{
    const tarvel::TRect h = Track().mFrameHeaderRect;
    const float w = Track().mFrameWidth;
    const tarvel::TPoint frame3{h.x + 1 + 3.5f * w, h.y + 5};
    // An ordinary selection is cleared as one "Clear Frame Selection" step;
    // the control shows the playing state for the drag only.
    Send(MouseEvent::kPress, Cell(0, 1));
    Send(MouseEvent::kRelease, Cell(0, 1));
    ASSERT_EQ(Track().NumSelections(), 1);
    // The depth is compared with its value before the press and not with 0, because something else
    // may be suppressing the busy cursor already. The release has to give back exactly the one
    // level that the press took.
    const int busyDepth = ks::Cursor::GetSuppressDepth();
    Send(MouseEvent::kPress, frame3);
    EXPECT_EQ(Track().NumSelections(), 0);
    EXPECT_EQ(EditType(), 122);
    EXPECT_TRUE(Track().InPlayMode());
    EXPECT_EQ(ks::Cursor::GetSuppressDepth(), busyDepth + 1) << "no busy cursor while scrubbing";
    Send(MouseEvent::kRelease, frame3);
    EXPECT_FALSE(Track().InPlayMode());
    EXPECT_EQ(ks::Cursor::GetSuppressDepth(), busyDepth);
    EXPECT_EQ(Track().NumSelections(), 0);

    // One selected motion tween span comes back, its target selected again.
    ScrubTestFrameMotion motion;
    // The call returns the motion that was installed before. This one is a local object, so the
    // previous one is put back at the end of the test, before the local is destroyed.
    kestopro::FrameMotion* previous = kestopro::SetFrameMotion(&motion);
    CPicFrame* span = layers[0]->FindFrame(1);
    span->SetKeyMode(CPicFrame::kMotionSpan);
    auto* target = new CPicShape(false);
    // The shape becomes a child of the span because the test's motion names the span's first child
    // as its target. Without a child there would be nothing to deselect and select again.
    span->AddChild(target, CPicObj::kLast);
    target->Select(true, false);
    Track().SetSelection(CFrameSelection(layers[0], 1, 4));
    // Makes sure that the selection is one of the kind that is given back. If the frames were
    // taken for an ordinary selection, the checks after the release would be about the other case.
    ASSERT_TRUE(Track().GetFrameSelectionList()->HasAllMotionObjectSelection());
    Send(MouseEvent::kPress, frame3);
    EXPECT_FALSE(target->IsSelected());
    EXPECT_EQ(Track().NumSelections(), 0);
    // The pointer moves to column 2 before the release, so the scrub really did something between
    // taking the selection away and restoring it.
    Send(MouseEvent::kMove, {h.x + 1 + 2.5f * w, h.y + 5});
    EXPECT_EQ(view.ActiveFrame(), 2);
    Send(MouseEvent::kRelease, {h.x + 1 + 2.5f * w, h.y + 5});
    CFrameSelection back;
    ASSERT_TRUE(Track().GetFrameSelectionList()->GetItem(0, &back));
    EXPECT_EQ(Track().NumSelections(), 1);
    EXPECT_EQ(back.layer, layers[0]);
    EXPECT_EQ(back.firstFrame, 1);
    EXPECT_EQ(back.frameCount, 4);
    EXPECT_TRUE(target->IsSelected());
    kestopro::SetFrameMotion(previous);
}

// Scrubs over columns beyond the page. The pointer at column 9 or 12 gives the playhead frame 4,
// the last one. Script handlers hear of a frame only when the playhead changes to it, so the moves
// that stay on frame 4 add nothing to the list.
TEST_F(TimelineDragTest, TheScrubbedPlayheadNeverPassesThePagesLastFrame)
{
    // The page has five frames; the header shows many more columns.
    const tarvel::TRect h = Track().mFrameHeaderRect;
    const float w = Track().mFrameWidth;
    ASSERT_GT(Track().mVisibleFrameCount, 10);
    // Scripts hear of every frame reached, and only of those.
    std::vector<int> heard;
    // Installs itself as the master handler for as long as it lives and puts the previous one back
    // in its destructor. It writes to a list owned by the test, which must therefore outlive it.
    struct ScrubEvents : kestoprocore::scriptevents::ScriptEventHandler {
        explicit ScrubEvents(std::vector<int>& frames) : heard(frames)
        {
            previous = kestoprocore::scriptevents::InstallMasterScriptEventHandler(this);
        }
        ~ScrubEvents() override { kestoprocore::scriptevents::InstallMasterScriptEventHandler(previous); }
        void FireViewEvent(CSketchView* v, const char16_t* event) override
        {
            if (std::u16string(event) == std::u16string(u"frameChanged"))
                heard.push_back(v->ActiveFrame());
        }
        std::vector<int>& heard;
        kestoprocore::scriptevents::ScriptEventHandler* previous = nullptr;
    };
    // Held in an optional so that the handler can be taken out at a chosen point, before the
    // recorded frames are compared, and not first at the end of the test.
    std::optional<ScrubEvents> events(std::in_place, heard);
    view.SetActiveFrame(2);
    Send(MouseEvent::kPress, {h.x + 1 + 0.5f * w, h.y + 5});
    for (int column : {3, 9, 4, 12}) {
        SCOPED_TRACE(column);
        Send(MouseEvent::kMove, {h.x + 1 + (column + 0.5f) * w, h.y + 5});
        EXPECT_EQ(view.ActiveFrame(), std::min(column, 4));
    }
    Send(MouseEvent::kRelease, {h.x + 1 + 12.5f * w, h.y + 5});
    EXPECT_EQ(view.ActiveFrame(), 4);
    events.reset();
    // Frame 0 comes from the press, frame 3 from the first move and frame 4 from the second. The
    // direct setting of frame 2 before the press does not appear, nor do the moves to columns 4
    // and 12.
    EXPECT_EQ(heard, (std::vector<int>{0, 3, 4}));
}

} // namespace

namespace {

// A motion that knows motion tween spans by their type and records what
// the motion menu asks of it.
class MenuTestFrameMotion : public kestopro::FrameMotion {
public:
    // A null span is answered with false, so the menu can ask about a cell that has no frame.
    bool IsMotionObject(CPicFrame* span, bool) override
    {
        return span && span->GetSpanType() == CPicFrame::kMotionSpan;
    }
    // Each request is written down as a short text with its group number, so a case can compare
    // the whole sequence of calls at once instead of separate counters.
    void SetKeyframesVisible(CPicFrame*, uint32_t group, bool visible) override
    {
        calls.push_back("view " + std::to_string(group) + (visible ? " on" : " off"));
    }
    void InsertPropertyKeyframe(CPicPage*, CFrameSelectionList*, uint32_t mask) override
    {
        calls.push_back("insert " + std::to_string(mask));
    }
    void ClearPropertyKeyframe(CPicPage*, CFrameSelectionList*, uint32_t mask) override
    {
        calls.push_back("clear " + std::to_string(mask));
    }
    std::vector<std::string> calls;
};

class TimelineMotionMenuTest : public TimelineMenuTest {
protected:
    // The members are initialised in the order of their declaration, so the motion exists when its
    // address is handed over and the previous one is kept. The destructor gives that one back
    // while the motion is still alive.
    TimelineMotionMenuTest() : previous(kestopro::SetFrameMotion(&motion)) {}
    ~TimelineMotionMenuTest() override { kestopro::SetFrameMotion(previous); }
    MenuTestFrameMotion motion;
    kestopro::FrameMotion* previous;
};

// A click on a motion span brings up a menu of its own, recognised by the first item's id 160. Its
// commands sit in submenus by property group, and choosing one must reach the motion with that
// group's mask and no other call.
TEST_F(TimelineMotionMenuTest, MotionFramesOpenTheMotionMenuWhoseSubmenusRunTheirGroups)
{
    layers[0]->FindFrame(1)->SetKeyMode(CPicFrame::kMotionSpan);
    ASSERT_EQ(layers[0]->FindFrame(1)->GetSpanType(), CPicFrame::kMotionSpan);
    ContextClick(Cell(0, 2));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back().front().text, u"Remove Motion");
    EXPECT_EQ(shown.back().front().id, 160);
    EXPECT_FALSE(Item(158)) << "the motion menu has no Actions item";
    EXPECT_FALSE(Item(155)) << "nor Paste Motion Special";
    ASSERT_TRUE(Item(195));
    // Six property groups and an entry for all of them make seven items. The submenu for viewing
    // has nine, since it adds a separator and a None entry to these.
    ASSERT_EQ(Item(195)->submenu.size(), 7u);
    EXPECT_EQ(Item(195)->submenu.front().text, u"Position");
    EXPECT_EQ(Item(195)->submenu.back().id, 170);
    ASSERT_TRUE(Item(197));
    EXPECT_EQ(Item(197)->submenu.size(), 9u); // six groups, a separator, All, None
    ASSERT_TRUE(Item(198));
    EXPECT_EQ(Item(198)->submenu.back().text, u"Reverse Path");

    struct Case {
        int answer;
        std::vector<std::string> calls;
    };
    const std::string all = std::to_string(TimelineModel::kAllGroups);
    const std::string scale = std::to_string(TimelineModel::kScaleGroup);
    const std::string filter = std::to_string(TimelineModel::kFilterGroup);
    const Case cases[] = {
        {195, {}}, // a submenu parent runs nothing
        {165, {"insert " + scale}},
        {170, {"insert " + all}},
        {176, {"clear " + filter}},
        {179, {"view " + scale + " on"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The calls are cleared for each case, so an answer that runs nothing is seen as an empty
        // list and not as the leftover of the case before.
        motion.calls.clear();
        answer = c.answer;
        ContextClick(Cell(0, 2));
        EXPECT_EQ(motion.calls, c.calls);
    }
    // "None" hides every group's keyframes.
    motion.calls.clear();
    answer = 185;
    ContextClick(Cell(0, 2));
    // Hiding goes through the groups one after the other, so six calls are expected and not one
    // with a combined mask as for inserting into all groups.
    EXPECT_EQ(motion.calls.size(), 6u);
    for (const std::string& call : motion.calls)
        EXPECT_NE(call.find(" off"), std::string::npos) << call;
    // An ordinary frame opens the normal menu.
    ContextClick(Cell(1, 0));
    EXPECT_EQ(shown.back().front().id, 137);
}

TEST_F(TimelineMenuTest, TheActionsItemShowsAndTogglesTheActionsPanel)
{
    // The panel connects the item (no panels here: shown nowhere).
    ContextClick(Cell(0, 3));
    ASSERT_TRUE(Item(158));
    EXPECT_EQ(Item(158)->text, u"Actions");
    EXPECT_TRUE(Item(158)->enabled);
    EXPECT_FALSE(Item(158)->checked);
    // Empty access functions leave the item in the menu but disabled, as there is nothing that
    // could tell or change whether the panel is shown.
    Track().SetActionsPanelAccess({});
    ContextClick(Cell(0, 3));
    EXPECT_FALSE(Item(158)->enabled) << "nothing to show it with";
    bool panelShown = true;
    int toggles = 0;
    // The first function answers whether the panel is shown and the second switches it. The check
    // mark is read while the menu is built, so the click that switches the panel off still shows
    // it checked, and the next menu shows it without the mark.
    Track().SetActionsPanelAccess({[&] { return panelShown; }, [&] {
                                       ++toggles;
                                       panelShown = !panelShown;
                                   }});
    answer = 158;
    ContextClick(Cell(0, 3));
    EXPECT_TRUE(Item(158)->enabled);
    EXPECT_TRUE(Item(158)->checked);
    EXPECT_EQ(toggles, 1);
    answer = 0;
    ContextClick(Cell(0, 3));
    EXPECT_FALSE(Item(158)->checked);
    EXPECT_EQ(toggles, 1);
    // The two functions refer to locals of this test, so they are taken away from the control
    // before those locals end.
    Track().SetActionsPanelAccess({});
}

// Turns the timeline's menu into the host's flyout. Six entries go in and three come out: the
// separator at the start goes, two in a row become one, and the parent whose submenu holds nothing
// but a separator is dropped.
TEST(TimelineMenuFlyout, SubmenusNestWithTheirItemsStateAndSeparators)
{
    tarvel::TimelineMenu menu;
    menu.push_back({});
    menu.push_back({u"Insert Frame", 140, true, false, {}});
    menu.push_back({});
    menu.push_back({});
    tarvel::TimelineMenuItem parent{u"View Keyframes", 197, true, false, {}};
    parent.submenu.push_back({u"Position", 178, false, true, {}});
    parent.submenu.push_back({});
    parent.submenu.push_back({u"All", 184, true, false, {}});
    menu.push_back(parent);
    menu.push_back({u"Empty", 198, true, false, {}});
    menu.back().submenu.push_back({});
    pellowhost::FlyoutMenu shown;
    tarvel::BuildTimelineFlyout(menu, shown.items);
    // No leading or doubled separator; the empty submenu is left out.
    ASSERT_EQ(shown.items.size(), 3u);
    EXPECT_EQ(shown.items[0].command, 140u);
    EXPECT_EQ(shown.items[1].command, 0u);
    EXPECT_TRUE(shown.items[1].submenu.empty()); // the separator
    // A parent and a separator both have command 0, so what tells them apart is whether the
    // submenu has items. The parent's own id 197 is not passed on, and choosing it cannot run a
    // command.
    const pellowhost::FlyoutMenu::Item& view = shown.items[2];
    EXPECT_EQ(view.text, u"View Keyframes");
    EXPECT_EQ(view.command, 0u); // a parent runs nothing
    ASSERT_EQ(view.submenu.size(), 3u);
    EXPECT_EQ(view.submenu[0].text, u"Position");
    EXPECT_EQ(view.submenu[0].command, 178u);
    EXPECT_FALSE(view.submenu[0].enabled);
    EXPECT_TRUE(view.submenu[0].checked);
    EXPECT_EQ(view.submenu[1].command, 0u);
    EXPECT_EQ(view.submenu[2].text, u"All");
}

} // namespace

namespace {

// Durations of 2, 3, 3 and 2 give [0..1] [2..4] [5..7] [8..9]. The spans at 2 and 5 are tweens
// that follow each other, so a press in either selects both, from frame 2 over 3 + 3 = 6 frames.
// The spans before and after the chain are selected alone.
TEST_F(TimelineDragTest, ASpanPressSelectsTheWholeTweenChain)
{
    CPicLayer* layer = t.AddLayer({2, 3, 3, 2}, u"Chain");
    layer->FindFrame(2)->SetKeyMode(CPicFrame::kClassicTween);
    layer->FindFrame(5)->SetKeyMode(CPicFrame::kClassicTween);
    struct Case {
        int frame;
        int first, length;
    };
    for (const Case& c : {Case{0, 0, 2}, Case{3, 2, 6}, Case{6, 2, 6}, Case{9, 8, 2}}) {
        SCOPED_TRACE(c.frame);
        int first = -1, length = -1;
        tarvel::TarvelTrackControl::SelectSpan(layer->FindFrame(c.frame), &first, &length);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(length, c.length);
    }
    int untouched = -1;
    // Without a frame the outputs must be left as they are. One variable serves for both, as it is
    // compared with its starting value in either case.
    tarvel::TarvelTrackControl::SelectSpan(nullptr, &untouched, &untouched);
    EXPECT_EQ(untouched, -1);
}

// In the span-based style a press takes hold of the whole span under the pointer. The selection is
// already one undo step at the press, and the release adds a step only if the span was moved to
// another place.
TEST_F(TimelineDragTest, SpanBasedPressesSelectWholeSpansAndDragThem)
{
    // The preference is changed after the panel was built, so this also shows that the style is
    // looked up at the press and not kept from the construction.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", 0);
    CPicLayer* layer = layers[0];
    ASSERT_EQ(Spans(layer), "[0..0] [1..4]");
    // A press inside a span selects the span in one "Select Frames" step
    // and starts dragging it.
    int steps = UndoSteps();
    Send(MouseEvent::kPress, Cell(0, 2));
    EXPECT_TRUE(dynamic_cast<tarvel::F5FrameDragSelectionCapture*>(
        nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture()));
    CFrameSelection span;
    ASSERT_TRUE(Track().GetFrameSelectionList()->GetRectSelection(&span));
    EXPECT_EQ(span.firstFrame, 1);
    EXPECT_EQ(span.frameCount, 4);
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(EditType(), 116);
    EXPECT_EQ(view.ActiveFrame(), 2);
    // Released where it was pressed, nothing is dropped.
    Send(MouseEvent::kRelease, Cell(0, 2));
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(Spans(layer), "[0..0] [1..4]");
    // Dragged three frames on, the span lands there as one "Move Frames" step.
    steps = UndoSteps();
    // The span was taken hold of at frame 2, one frame after its start at 1. That offset is kept,
    // so with the pointer on frame 5 the span begins at 5 - 1 = 4, while the playhead goes to the
    // pointer's frame.
    Drag(Cell(0, 2), Cell(0, 5));
    EXPECT_EQ(EditType(), 104);
    ASSERT_TRUE(Track().GetFrameSelectionList()->GetRectSelection(&span));
    EXPECT_EQ(span.firstFrame, 4);
    ASSERT_TRUE(layer->FindFrame(4));
    EXPECT_EQ(layer->FindFrame(4)->FrameNum(), 4);
    EXPECT_EQ(view.ActiveFrame(), 5);
    // Shift adds the span of another row without dragging.
    Send(MouseEvent::kPress, Cell(1, 3), nubraui::ui::kModShift);
    EXPECT_FALSE(nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture());
    EXPECT_EQ(Track().NumSelections(), 2);
    EXPECT_EQ(EditType(), 116);
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", 1);
}

} // namespace

namespace {

// When several selected motion spans end at the same place, dragging the end of one resizes the
// others with it, in a single undo step. The third layer has the same kind of span but is not
// selected, so it must keep its length.
TEST_F(TimelineDragTest, SelectedMotionSpansEndingTheirLayersResizeTogether)
{
    for (CPicLayer* layer : layers)
        layer->FindFrame(1)->SetKeyMode(CPicFrame::kMotionSpan);
    Track().ClearSelection(true);
    Track().SetSelection(CFrameSelection(layers[0], 1, 4));
    Track().SetSelection(CFrameSelection(layers[1], 1, 4));
    ASSERT_EQ(Track().NumSelections(), 2);
    EXPECT_TRUE(Track().IsSpanSelected(layers[1]->FindFrame(1)));
    EXPECT_FALSE(Track().IsSpanSelected(layers[2]->FindFrame(1)));
    // The end zone of the first row's span, dragged to frame 7.
    const tarvel::TRect g = Track().mFrameGridRect;
    const float w = Track().mFrameWidth;
    const float y = g.y + 5;
    const int steps = UndoSteps();
    // The span ends where frame 5's column begins, so one pixel before that border is inside its
    // end zone. The layers to resize are collected at this press, before the pointer moves.
    Send(MouseEvent::kPress, {g.x + 5 * w - 1, y});
    ASSERT_TRUE(dynamic_cast<tarvel::FrameDragSpanCapture*>(nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture()));
    EXPECT_EQ(Track().mResizeSpans.size(), 2u);
    // The pointer first passes frame 6 and then stops 2 pixels into frame 7. The ends of both
    // spans land on the frame under the pointer, so [1..4] becomes [1..7].
    Send(MouseEvent::kMove, {g.x + 6 * w + 2, y});
    Send(MouseEvent::kMove, {g.x + 7 * w + 2, y});
    Send(MouseEvent::kRelease, {g.x + 7 * w + 2, y});
    EXPECT_EQ(Spans(layers[0]), "[0..0] [1..7]");
    EXPECT_EQ(Spans(layers[1]), "[0..0] [1..7]");
    EXPECT_EQ(Spans(layers[2]), "[0..0] [1..4]") << "not selected";
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(EditType(), 109);
    // One selected item alone resizes alone.
    t.scene.Undo();
    Track().ClearSelection(true);
    Track().SetSelection(CFrameSelection(layers[0], 1, 4));
    // The list stays empty when a single entry is selected. The pressed span is then the one that
    // is resized and there are no companions.
    Track().FilterSpansToResize(layers[0], 4);
    EXPECT_TRUE(Track().mResizeSpans.empty());
}

} // namespace

namespace {

// In a span of two frames each cell is also an edge, so a press could mean either resizing or
// dragging. If the span is selected the press drags the selection, from its first as well as its
// last frame; if it is not, the edge wins and the press resizes.
TEST_F(TimelineDragTest, ASelectedTwoFrameSpanDragsTheSelectionFromEitherEdge)
{
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", 0);
    CPicLayer* layer = layers[0];
    // Shortens the span to frames 1 and 2 and adds a second one of two frames after it, so the
    // layer still has five frames.
    layer->FindFrame(1)->SetDuration(2);
    layer->Create()->SetDuration(2);
    ASSERT_EQ(Spans(layer), "[0..0] [1..2] [3..4]");
    auto* manager = nubraui::ui::UI_NodeManager::Get(true);
    struct Case {
        const char* name;
        CFrameSelection selected;
        int frame;
        bool dragsSelection;
    };
    const Case cases[] = {
        {"a selected two-frame span's end", CFrameSelection(layer, 1, 2), 2, true},
        {"its start", CFrameSelection(layer, 1, 2), 1, true},
        {"the same span unselected resizes", CFrameSelection(layers[1], 0, 1), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Track().ClearSelection(true);
        Track().SetSelection(c.selected);
        Send(MouseEvent::kPress, Cell(0, c.frame));
        // Exactly one of the two kinds of capture must be running. A press that started none would
        // give null in both casts and break one of the two expectations.
        EXPECT_EQ(dynamic_cast<tarvel::F5FrameDragSelectionCapture*>(manager->GetInputCapture()) != nullptr,
                  c.dragsSelection);
        EXPECT_EQ(dynamic_cast<tarvel::FrameDragSpanCapture*>(manager->GetInputCapture()) != nullptr,
                  !c.dragsSelection);
        // The release is on the pressed cell, so neither gesture may change the spans, and each
        // case starts with the same layer.
        Send(MouseEvent::kRelease, Cell(0, c.frame));
        EXPECT_EQ(Spans(layer), "[0..0] [1..2] [3..4]");
    }
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", 1);
}

} // namespace

namespace {

// Shift inside the selection does not drag it. The block is drawn anew from the anchor at frame 1
// to the pressed frame 3, so four selected frames become 3 - 1 + 1 = 3.
TEST_F(TimelineDragTest, ASpanBasedShiftPressInsideTheSelectionExtendsItFromTheAnchor)
{
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", 0);
    Track().ClearSelection(true);
    Track().SetSelection(CFrameSelection(layers[0], 1, 4));
    // The anchor is set by hand because the selection was made by a call and not by a click, and
    // so the extension has a known frame to start from.
    Track().mAnchorSelection = CFrameSelection(layers[0], 1, 1);
    Send(MouseEvent::kPress, Cell(0, 3), nubraui::ui::kModShift);
    EXPECT_FALSE(nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture()) << "no drag";
    CFrameSelection block;
    ASSERT_TRUE(Track().GetFrameSelectionList()->GetRectSelection(&block));
    EXPECT_EQ(block.layer, layers[0]);
    EXPECT_EQ(block.firstFrame, 1);
    EXPECT_EQ(block.frameCount, 3);
    EXPECT_EQ(view.ActiveFrame(), 3);
    EXPECT_EQ(EditType(), 116);
    EXPECT_EQ(Spans(layers[0]), "[0..0] [1..4]");
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", 1);
}

} // namespace

namespace {

// A press in the middle of a motion tween span, after a cell of another row
// was selected: in the frame-based style it selects the pressed cell (a
// span with Option), in the span-based style the whole span; either way
// the playhead moves to the pressed frame and its layer becomes current.
TEST_F(TimelineDragTest, APressInsideAMotionSpanSelectsAndMovesThePlayhead)
{
    CPicLayer* layer = layers[0];
    layer->FindFrame(1)->SetKeyMode(CPicFrame::kMotionSpan);
    ASSERT_TRUE(layer->FindFrame(1)->IsMotionObject());
    struct MotionPressCase {
        const char* name;
        int frameBased;
        uint8_t mods;
        int first, count;
        int maxSteps;
    };
    // The expected selection is either the cell at frame 2 or the span from 1 with four frames.
    // The last number is an upper limit for new undo steps: with Command the old selection may be
    // cleared in a step of its own, which allows two.
    const MotionPressCase cases[] = {
        {"frame-based, plain", 1, 0, 2, 1, 1},
        {"frame-based, Option", 1, nubraui::ui::kModOption, 1, 4, 1},
        {"frame-based, Command clears first", 1, nubraui::ui::kModCommand, 2, 1, 2},
        {"span-based, plain", 0, 0, 1, 4, 1},
    };
    for (const MotionPressCase& c : cases) {
        SCOPED_TRACE(c.name);
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", c.frameBased);
        // Puts the playhead on frame 3 and the selection on another row before each case. The
        // checks after the second click can then be met only if that click moved both.
        Send(MouseEvent::kPress, Cell(1, 3));
        Send(MouseEvent::kRelease, Cell(1, 3));
        ASSERT_EQ(view.ActiveFrame(), 3);
        const int steps = UndoSteps();
        Send(MouseEvent::kPress, Cell(0, 2), c.mods);
        Send(MouseEvent::kRelease, Cell(0, 2), c.mods);
        EXPECT_EQ(view.ActiveFrame(), 2);
        // Selection steps in a row may share one entry: never more.
        EXPECT_LE(UndoSteps(), steps + c.maxSteps);
        EXPECT_EQ(EditType(), 116);
        ASSERT_EQ(Track().NumSelections(), 1);
        CFrameSelection now;
        ASSERT_TRUE(Track().GetSelection(0, &now));
        EXPECT_EQ(now.layer, layer);
        EXPECT_EQ(now.firstFrame, c.first);
        EXPECT_EQ(now.frameCount, c.count);
        EXPECT_TRUE(layer->IsCurrent());
        EXPECT_EQ(Spans(layer), "[0..0] [1..4]");
    }
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", 1);
}

// While a press on a cell drags out a block the control shows the playing
// state and no busy cursor comes up; the release ends both.
TEST_F(TimelineDragTest, AFrameDragShowsThePlayingStateWithoutABusyCursor)
{
    // Keeps the depth from before the gesture, so that the press must raise it by one and the
    // release must bring it back to the same value.
    const int busyDepth = ks::Cursor::GetSuppressDepth();
    Send(MouseEvent::kPress, Cell(0, 2));
    EXPECT_TRUE(Track().InPlayMode());
    EXPECT_EQ(ks::Cursor::GetSuppressDepth(), busyDepth + 1);
    Send(MouseEvent::kMove, Cell(0, 3));
    EXPECT_EQ(view.ActiveFrame(), 3);
    EXPECT_TRUE(Track().InPlayMode());
    // Moving the playhead would normally be able to scroll the grid to it. That is switched off
    // while a block is dragged, as the cells would otherwise move away under the pointer, and it
    // has to be on again afterwards.
    EXPECT_FALSE(Track().mAutoScrollToPlayhead) << "the drag scrolled nothing";
    Send(MouseEvent::kRelease, Cell(0, 3));
    EXPECT_FALSE(Track().InPlayMode());
    EXPECT_EQ(ks::Cursor::GetSuppressDepth(), busyDepth);
    EXPECT_TRUE(Track().mAutoScrollToPlayhead) << "restored at the release";
    CFrameSelection now;
    ASSERT_TRUE(Track().GetSelection(0, &now));
    EXPECT_EQ(now.firstFrame, 2);
    EXPECT_EQ(now.frameCount, 2);
}

} // namespace

namespace {

// A click on the edge zone of a span starts a duration drag; released where
// it was pressed it resizes nothing, selects the pressed span (a motion
// tween span whole, another span's pressed cell), makes its layer current
// and moves the playhead to the pressed frame.
TEST_F(TimelineDragTest, AClickOnASpansEdgeZoneSelectsItAndMovesThePlayhead)
{
    layers[0]->FindFrame(1)->SetKeyMode(CPicFrame::kMotionSpan);
    const tarvel::TRect g = Track().mFrameGridRect;
    const float w = Track().mFrameWidth;
    struct EdgeClickCase {
        const char* name;
        int frameBased;
        int row;
        float x;
        int frame, first, count;
    };
    // The x positions lie one pixel inside a border: the start zone of the span at 1 begins at
    // column 1, and the end zone of [1..4] lies just before column 5. The third layer keeps its
    // ordinary span, and there only the pressed cell, frame 4, is selected.
    const EdgeClickCase cases[] = {
        {"a motion span's start", 1, 0, g.x + 1 * w + 1, 1, 1, 4},
        {"a motion span's end", 1, 0, g.x + 5 * w - 1, 4, 1, 4},
        {"a motion span's end, span-based", 0, 0, g.x + 5 * w - 1, 4, 1, 4},
        {"an ordinary span's end, span-based", 0, 2, g.x + 5 * w - 1, 4, 4, 1},
    };
    for (const EdgeClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", c.frameBased);
        Track().ClearSelection(true);
        // Another layer, frame 2 and a selected cell there are the state before each click.
        // Selection, current layer and playhead must all leave it, so a click that does nothing
        // cannot pass.
        Track().SetSelection(CFrameSelection(layers[1], 2, 1));
        layers[1]->SetCurrent();
        view.SetActiveFrame(2);
        const tarvel::TPoint p{c.x, g.y + c.row * Track().mLayerHeight + 5};
        const int steps = UndoSteps();
        Send(MouseEvent::kPress, p);
        // Checks that the press really hit the edge zone. Elsewhere in the span a different
        // capture would run, and the results below would say nothing about a duration drag that
        // did not move.
        EXPECT_TRUE(dynamic_cast<tarvel::FrameDragSpanCapture*>(
            nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture()));
        Send(MouseEvent::kRelease, p);
        EXPECT_EQ(view.ActiveFrame(), c.frame);
        EXPECT_LE(UndoSteps(), steps + 1);
        ASSERT_EQ(Track().NumSelections(), 1);
        CFrameSelection now;
        ASSERT_TRUE(Track().GetSelection(0, &now));
        EXPECT_EQ(now.layer, layers[c.row]);
        EXPECT_EQ(now.firstFrame, c.first);
        EXPECT_EQ(now.frameCount, c.count);
        EXPECT_TRUE(layers[c.row]->IsCurrent());
        EXPECT_EQ(Spans(layers[c.row]), "[0..0] [1..4]");
    }
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", 1);
}

} // namespace

namespace {

// Frame-based presses on an ordinary span: a plain click selects the cell,
// an Option click the whole span, and an Option press that moves off the
// cell and back selects only the cell.
TEST_F(TimelineDragTest, AnOptionClickOnACellSelectsItsWholeSpanUnlessThePointerLeftIt)
{
    CPicLayer* layer = layers[2];
    struct OptionClickCase {
        const char* name;
        uint8_t mods;
        bool wanders;
        int first, count;
    };
    const OptionClickCase cases[] = {
        {"plain", 0, false, 2, 1},
        {"Option", nubraui::ui::kModOption, false, 1, 4},
        {"Option, off the cell and back", nubraui::ui::kModOption, true, 2, 1},
    };
    for (const OptionClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With nothing selected, the press starts a fresh cell selection. A pressed cell that was
        // still selected from the case before would begin a drag of the selection instead.
        Track().ClearSelection(true);
        Send(MouseEvent::kPress, Cell(2, 2), c.mods);
        EXPECT_TRUE(dynamic_cast<tarvel::FrameHitCapture*>(nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture()));
        if (c.wanders) {
            // The pointer comes back to the pressed cell before the release, so the position at
            // the release is the same as in a plain Option click. The capture has to remember that
            // the pointer had left, and then it keeps to the single cell.
            Send(MouseEvent::kMove, Cell(2, 3), c.mods);
            Send(MouseEvent::kMove, Cell(2, 2), c.mods);
        }
        Send(MouseEvent::kRelease, Cell(2, 2), c.mods);
        EXPECT_EQ(view.ActiveFrame(), 2);
        ASSERT_EQ(Track().NumSelections(), 1);
        CFrameSelection now;
        ASSERT_TRUE(Track().GetSelection(0, &now));
        EXPECT_EQ(now.layer, layer);
        EXPECT_EQ(now.firstFrame, c.first);
        EXPECT_EQ(now.frameCount, c.count);
        EXPECT_EQ(Spans(layer), "[0..0] [1..4]");
    }
}

} // namespace
