// The track control's sizes, layer scrolling, binding to a page, playhead,
// display modes and clock.
#include "TrackControlTestSupport.h"

#include "AppFramework/DocumentBase.h"
#include "ObjectStore/PicLayer.h"
#include "Preferences/KSPreferences.h"
#include "XKSBinding/KestoXKS.h"
#include "AppFramework/SketchDocModel.h"

namespace {

using tarvel::TarvelTrackControl;

TEST_F(TrackControlTest, FrameAndRowSizesFollowTheStyles)
{
    Layers(2);
    Bind();
    // These defaults are the same as style 0 with size 2, which is also the last case of the
    // table.
    EXPECT_EQ(control.mFrameWidth, 8);
    EXPECT_EQ(control.mLayerHeight, 18);
    struct Case {
        int style, size;
        float frame, row;
        bool zoomChecked, shortEnabled;
    };
    // In style 0 the size sets the column width and the row height stays 18. Style 1 has one
    // width, 36, whatever the size, and style 2 has cells of 40 by 40 and no short rows. The last
    // case returns to 18 pixel rows, from which the short toggle below starts.
    const Case cases[] = {
        {0, 0, 4, 18, true, true},   {0, 1, 6, 18, true, true},    {0, 3, 16, 18, true, true},
        {0, 4, 24, 18, true, true},  {1, 2, 36, 18, false, true},  {1, 4, 36, 18, false, true},
        {2, 6, 40, 40, false, false}, {0, 2, 8, 18, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + "/" + std::to_string(c.size));
        control.SetControlStyle(c.style, c.size);
        EXPECT_EQ(control.mFrameWidth, c.frame);
        EXPECT_EQ(control.mLayerHeight, c.row);
        bool anyChecked = false;
        // Sizes 0 to 4 are the zoom items. One of them is checked in style 0, none in the other
        // two styles.
        for (int size = 0; size <= 4; ++size)
            anyChecked = anyChecked || control.OnUpdateHeaderZoom(size).checked;
        EXPECT_EQ(anyChecked, c.zoomChecked);
        EXPECT_EQ(control.OnUpdateHeaderZoomShort().enabled, c.shortEnabled);
    }
    // Short toggles between 15 and 18 pixel rows; the page's layers keep it.
    control.OnHeaderZoomShort();
    EXPECT_EQ(control.mLayerHeight, 15);
    EXPECT_EQ(Named("L0")->GetHeight(), 15);
    control.OnHeaderZoomShort();
    EXPECT_EQ(control.mLayerHeight, 18);
}

TEST_F(TrackControlTest, LayerScrollingStopsAtTheTopmostUsefulRow)
{
    Layers(10);
    Bind(600, 120);   // a layer list of 78 pixels: 4 whole rows of 18
    ASSERT_EQ(control.NumFullyVisibleLayers(), 4);
    // Ten rows with four fitting: with row 6 on top the list shows rows 6 to 9, so scrolling
    // further would just uncover empty space.
    EXPECT_EQ(control.GetTopmostVisibleLayer(), 6);
    struct Step {
        int delta;
        bool moved;
        int top;
    };
    // Each step starts from the row where the one before it ended: 0, 6, 6, 0, 0, 2. Deltas that
    // are too large are cut at either end, and a step that can't move the list at all reports
    // false.
    const Step steps[] = {{0, false, 0}, {100, true, 6}, {1, false, 6}, {-100, true, 0}, {-1, false, 0}, {2, true, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.delta);
        // Asked before the scroll and from the same row, so the forecast is compared with what the
        // scroll then really does. Asking must not move the list.
        EXPECT_EQ(control.CanScrollLayers(s.delta), s.moved);
        EXPECT_EQ(control.ScrollLayers(s.delta), s.moved);
        EXPECT_EQ(control.mTopLayerIndex, s.top);
        EXPECT_EQ(control.mTopLayer, Named(("L" + std::to_string(s.top)).c_str()));
    }

    // All rows fitting, row 0 on top: nothing scrolls.
    TarvelTrackControl other;
    other.UI_SetSize(600, 400);
    other.DocumentViewActivationChanged(&view);
    other.CalcGridDims();
    for (int delta : {-3, 1, 50}) {
        EXPECT_FALSE(other.CanScrollLayers(delta));
        EXPECT_FALSE(other.ScrollLayers(delta));
    }
    // Unbound before it goes out of scope, as the fixture does for its own control.
    other.DocumentViewActivationChanged(nullptr);
}

TEST_F(TrackControlTest, ShowingAPageChangesNoUndoHistoryNorTheModifiedFlag)
{
    std::vector<CPicLayer*> layers = Layers(8);
    // A stored height of 44 forces the binding to write new heights into the layers. That write is
    // what could mark the document as modified or add an undo step.
    for (CPicLayer* layer : layers)
        layer->SetViewHeight(44);
    DocumentOf(t.doc).SetModifiedFlag(false, false);
    const int steps = UndoSteps();
    Bind(600, 120);   // 4 of the 8 rows fit
    // Rows of 40 pixels and more outside the preview style become 18.
    EXPECT_EQ(control.mHeightStyle, 1);
    for (CPicLayer* layer : layers)
        EXPECT_EQ(layer->GetHeight(), 18);
    EXPECT_FALSE(DocumentOf(t.doc).IsModified());
    EXPECT_EQ(UndoSteps(), steps);

    // The same page again keeps the selection and the top row.
    control.mSelection.AddItem(CFrameSelection(layers[1], 0, 2));
    control.SetFirstVisibleLayer(layers[1]);
    control.SetPage(&t.scene);
    EXPECT_EQ(control.NumSelections(), 1);
    EXPECT_EQ(control.mTopLayer, layers[1]);
    // This count takes in the page's eight rows, not just the four that fit in the window.
    EXPECT_EQ(control.mVisibleLayerCount, 8);

    // Short rows stored in the layers bring the short style back.
    for (CPicLayer* layer : layers)
        layer->SetViewHeight(15);
    control.SetPage(&t.scene);
    EXPECT_EQ(control.mHeightStyle, 0);
    EXPECT_EQ(control.mLayerHeight, 15);
}

TEST_F(TrackControlTest, AButtonSymbolGetsItsStyleAndLeavingItRestores)
{
    Layers(1);
    Bind();
    // Size 3 gives 16 pixel columns and not the default 8, so the end of the test can tell a
    // restored style from a reset one.
    control.SetControlStyle(0, 3);
    CDocumentPage button(ModelOf(&t.doc));
    button.SetSymbolNumber(7);
    button.SetSymbolType(CDocumentPage::kButton);
    button.SetContent(new CPicPage);
    control.SetPage(&button);
    EXPECT_EQ(control.mControlStyle, 1);
    EXPECT_EQ(control.mFrameWidth, 36);
    control.SetPage(&t.scene);
    EXPECT_EQ(control.mControlStyle, 0);
    EXPECT_EQ(control.mFrameSizeStyle, 3);
    EXPECT_EQ(control.mFrameWidth, 16);
    // Released after the control has gone back to the scene, so that the control is never left
    // showing a page whose contents are gone.
    button.FreeContents();
}

TEST_F(TrackControlTest, ThePlayheadScrollsTheGridOnlyWhenItLeavesIt)
{
    Layers(1, {100});
    Bind(351, 300);   // a grid of 160 pixels: 20 columns
    ASSERT_EQ(control.mVisibleFrameCount, 20);
    struct Step {
        int start;
        int frame;
        int expectedStart;
    };
    // With 20 columns, a playhead at start + 20 still scrolls nothing (0 and 20, 10 and 30). One
    // frame further, 21, becomes the first column. To the left the playhead becomes the last
    // column: 25 - 20 + 1 = 6. Frame 1 would give a negative start, which is cut to 0.
    const Step steps[] = {{0, 20, 0}, {0, 21, 21}, {30, 25, 6}, {3, 1, 0}, {10, 30, 10}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        control.SetStartFrame(s.start, true);
        control.SetFrameNum(s.frame);
        EXPECT_EQ(control.mStartFrame, s.expectedStart);
        EXPECT_EQ(control.mCurrentFrame, s.frame);
    }
    control.SetStartFrame(7, true);
    // The return value is the start before the call, 7, while the new start is -5 cut to 0.
    EXPECT_EQ(control.SetStartFrame(-5, false), 7);
    EXPECT_EQ(control.mStartFrame, 0);
    EXPECT_EQ(control.SetStartFrame(0, false), 0);
}

TEST_F(TrackControlTest, OnionModesAndLoopPlaybackExcludeEachOther)
{
    Layers(1, {20});
    Bind();
    control.ShowBetween(true, true, true);
    EXPECT_FALSE(control.mOnionSkin);
    EXPECT_TRUE(control.mOnionOutline);
    EXPECT_EQ(view.GetOnionMode(), 6);

    // Together with the outlines from above this gives loop playback more than one mode to switch
    // off, and the markers are left unanchored so that its anchoring can be seen.
    control.EditMultiple(true, true);
    control.MarkAbsolute(false);
    control.SetLoopPlayback(true, true);
    EXPECT_TRUE(control.mLoopPlayback);
    EXPECT_TRUE(view.GetLoopPlayback());
    EXPECT_TRUE(control.mAnchorOnion);
    EXPECT_FALSE(view.GetMarkersFollowPlayhead());
    EXPECT_FALSE(control.mOnionSkin || control.mOnionOutline || control.mEditMultiple);
    EXPECT_EQ(view.GetOnionMode(), 0);
    control.SetLoopPlayback(false, true);
    // Loop playback anchored the markers for its own use. Ending it brings back the unanchored
    // state that was set before.
    EXPECT_FALSE(control.mAnchorOnion);
    EXPECT_TRUE(view.GetMarkersFollowPlayhead());

    // Turning an onion mode on turns loop playback off, also when only edit
    // multiple remains.
    control.SetLoopPlayback(true, true);
    control.EditMultiple(true, false);
    EXPECT_FALSE(control.mLoopPlayback);
    control.ShowBetween(true, false, false);
    control.SetLoopPlayback(true, true);
    control.EditMultiple(true, false);
    control.ShowBetween(false, false, false);
    EXPECT_FALSE(control.mLoopPlayback);

    // Without a view the markers' flag is the control's alone.
    TarvelTrackControl loose;
    loose.SetAlwaysShowMarkers(true);
    EXPECT_TRUE(loose.AlwaysShowMarkers());
    EXPECT_FALSE(view.GetAlwaysShowMarkers());
}

TEST_F(TrackControlTest, WhileADocumentIsReadTheViewIsFollowedByNoView)
{
    Layers(1);
    CKestoXKSHandler::SetProcessingXKSFile(true);
    control.DocumentViewActivationChanged(&view);
    EXPECT_EQ(control.GetView(), nullptr);
    EXPECT_EQ(control.GetPage(), nullptr);
    // The flag is static and not part of the control, so it would outlast this test if it were
    // left on. With it off, the same call as before binds the view.
    CKestoXKSHandler::SetProcessingXKSFile(false);
    control.DocumentViewActivationChanged(&view);
    EXPECT_EQ(control.GetView(), &view);
    EXPECT_EQ(control.GetPage(), &t.scene);
    EXPECT_FALSE(control.mNoView);
}

TEST_F(TrackControlTest, RefreshOffInvalidatesNothing)
{
    Layers(1);
    Bind();
    // Empties the area that the binding has marked for repainting, so that the width of 0 below
    // speaks for the calls in between.
    control.UI_UpdateNow();
    control.DisableTimelineRefresh();
    control.InvalidateRect(tarvel::TRect{0, 0, 50, 50});
    control.InvalidateRect(nullptr);
    control.SetFrameNum(3);
    EXPECT_EQ(control.UI_GetInvalidRect().width, 0);
    control.EnableTimelineRefresh(false);
    // Each of the four numbers loses its fraction on its own: 10.7 becomes 10 and 5.9 becomes 5.
    // The right edge is not worked out from the sum.
    control.InvalidateRect(tarvel::TRect{10.7f, 2.2f, 5.9f, 3.5f});
    EXPECT_EQ(TrackRectText(control.UI_GetInvalidRect()), "10,2,5,3");
}

TEST(TrackControlClock, CountsMillisecondsOnAMonotonicClockIn31Bits)
{
    const int32_t a = tarvel::TarvelTrackControl::GetCurrentMilliseconds();
    const int32_t b = tarvel::TarvelTrackControl::GetCurrentMilliseconds();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, a);
    struct Case {
        int64_t micro;
        int32_t ms;
    };
    // Microseconds are divided by 1000 without rounding, so 1999 gives 1, and then the low 31 bits
    // are kept: 2147483648 ms wraps to 0 and 2147483649 to 1. The result is therefore never
    // negative.
    for (const Case& c : {Case{999, 0}, Case{1999, 1}, Case{2147483647000LL, 2147483647}, Case{2147483648000LL, 0},
                          Case{2147483649500LL, 1}}) {
        SCOPED_TRACE(c.micro);
        EXPECT_EQ(tarvel::TarvelTrackControl::MillisecondsOf(c.micro), c.ms);
    }
}

TEST(TrackControlPreferences, AStoredLabelWidthIsKeptWithinTheColumnLimits)
{
    struct Case {
        int stored;
        float width;
    };
    for (const Case& c : {Case{10, 95}, Case{-400, 95}, Case{200, 200}, Case{1000000, 4000}}) {
        SCOPED_TRACE(c.stored);
        // Written before the control is made, because the width is already expected right after
        // construction. Values below 95 or above 4000 are moved to the nearer limit.
        kestoprocore::KSPreferences::WriteProfileInt(u"Timeline", u"Label Width", c.stored);
        tarvel::TarvelTrackControl control;
        EXPECT_EQ(control.mLabelWidth, c.width);
    }
    // The preference lives outside the control, so an ordinary width is stored again for whatever
    // reads it next.
    kestoprocore::KSPreferences::WriteProfileInt(u"Timeline", u"Label Width", 175);
}

} // namespace
