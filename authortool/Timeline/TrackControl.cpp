// The track control's state, binding to a view and a page, sizes, layer
// scrolling, playhead, display modes, invalidation and pointer queries.
#include "Timeline/TrackControl.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "AppMessages/ApplicationViews.h"
#include "SketchView/SelectionManager.h"
#include "SketchView/SketchView.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "XKSBinding/KestoXKS.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/controls/ScrollBar.h"
#include "nubraui/ui/Input.h"
#include "nubraui/ui/Theme.h"

namespace tarvel {

namespace {

// Shared by all track controls and read once by each constructor.
TarvelTrackControl::FocusListenerSource g_focusListenerSource = nullptr;

// Resize limits of the layer column.
constexpr float kMinLabelWidth = 95;
// The lower limit applies to height style 0, whose rows are shorter; the other styles use
// kMinLabelWidth.
constexpr float kMinShortLabelWidth = 60;
constexpr float kMaxLabelWidth = 4000;

} // namespace

// Rows run from the page's last child back to its first, so the row below a layer is its previous
// sibling. Null comes back for a null layer, at the bottom, or when the neighbour is not a layer.
CPicLayer* NextLayerOf(CPicLayer* layer)
{
    CPicObj* below = layer ? layer->GetPrev() : nullptr;
    return below ? below->GetCPicLayerPtr() : nullptr;
}

// The mirror of NextLayerOf: the row above is the next sibling.
CPicLayer* PreviousLayerOf(CPicLayer* layer)
{
    CPicObj* above = layer ? layer->GetNext() : nullptr;
    return above ? above->GetCPicLayerPtr() : nullptr;
}

// Has to be called before a track control is constructed to affect it; existing controls keep the
// listener they got.
void TarvelTrackControl::SetFocusListenerSource(FocusListenerSource source)
{
    g_focusListenerSource = source;
}

TarvelTrackControl::TarvelTrackControl()
    : mFocusBroadcaster(std::make_unique<orrin::messaging::Broadcaster<const TimelineFocusChangedMessage&>>())
{
    // The label width comes from the preferences, kept within the limits
    // a column drag has (a file may hold anything).
    const int stored = kestoprocore::KSPreferences::GetProfileInt(u"Timeline", u"Label Width", 175);
    // With the lower limit at 60, a stored 20 becomes 60 and a stored 9000 becomes 4000.
    mLabelWidth = std::clamp(static_cast<float>(stored), mHeightStyle == 0 ? kMinShortLabelWidth : kMinLabelWidth,
                             kMaxLabelWidth);
    mMarkerColor = nubraui::ui::GetColor(10116);
    mMarkerFillColor = nubraui::ui::GetColor(10117);
    ResetTabFocusVars();
    if (g_focusListenerSource)
        mFocusListener = g_focusListenerSource();
    if (mFocusListener)
        mFocusBroadcaster->AddListener(*mFocusListener);
    // Every registration from here on has a matching removal in the destructor. A listener added
    // in one place only would leave a broadcaster holding a dead control.
    GetUnlinkSketchViewBroadcaster().AddListener(*this);
    kestopro::messaging::GetInvalidateLayerSelectionMessageBroadcaster().AddListener(*this);
    kestopro::messaging::GetSyncTimelineSelectionMessageBroadcaster().AddListener(*this);
    kestopro::messaging::GetNewActivePageBroadcaster().AddListener(*this);
    GetSetTimelineHasFocusBroadcaster().AddListener(*this);
    ksadocmodel::messaging::GetCompleteTransactionMessageBroadcaster().AddListener(*this);
}

TarvelTrackControl::~TarvelTrackControl()
{
    // A gesture still running on the control ends, cancelled, while the
    // control can still take its last calls.
    if (nubraui::ui::UI_NodeManager* manager = nubraui::ui::UI_NodeManager::Get(true))
        if (nubraui::ui::InputCapture* capture = manager->GetInputCapture(); capture && capture->GetNode() == this)
            manager->EndInputCapture(true);
    // The shared pointers to this control are cleared only if they still name it, so destroying an
    // old control does not unhook a newer one.
    if (sLastMouseFocusedTrackControl == this)
        sLastMouseFocusedTrackControl = nullptr;
    if (FindTimelineTrackControl() == this)
        SetTimelineTrackControl(nullptr);
    if (mFocusListener)
        mFocusBroadcaster->RemoveListener(*mFocusListener);
    GetUnlinkSketchViewBroadcaster().RemoveListener(*this);
    kestopro::messaging::GetInvalidateLayerSelectionMessageBroadcaster().RemoveListener(*this);
    kestopro::messaging::GetSyncTimelineSelectionMessageBroadcaster().RemoveListener(*this);
    kestopro::messaging::GetNewActivePageBroadcaster().RemoveListener(*this);
    GetSetTimelineHasFocusBroadcaster().RemoveListener(*this);
    ksadocmodel::messaging::GetCompleteTransactionMessageBroadcaster().RemoveListener(*this);
    // The follower's callback captures this, so it must be gone before the members it would use.
    mViewFollower.reset();
}

orrin::messaging::Broadcaster<const TimelineFocusChangedMessage&>& TarvelTrackControl::GetFocusBroadcaster()
{
    return *mFocusBroadcaster;
}

// The page's content, or null when no page is bound. Callers test for null instead of checking
// mPage themselves.
CPicPage* TarvelTrackControl::Timeline() const
{
    return mPage ? mPage->GetContent() : nullptr;
}

// Either bar may be null. The handlers capture this, so the bars must not report a change once the
// control is gone.
void TarvelTrackControl::SetScrollBars(nubraui::controls::UI_ScrollBar* horizontal,
                                       nubraui::controls::UI_ScrollBar* vertical)
{
    mHorzScrollBar = horizontal;
    mVertScrollBar = vertical;
    if (mHorzScrollBar)
        mHorzScrollBar->NotifyWhenChanged(
            [this](nubraui::controls::UI_ControlChangedMessage* m) { OnHScroll(m->kind, m->value); });
    if (mVertScrollBar)
        mVertScrollBar->NotifyWhenChanged(
            [this](nubraui::controls::UI_ControlChangedMessage* m) { OnVScroll(m->kind, m->value); });
}

void TarvelTrackControl::SetBottomChildWidths(float playback, float status)
{
    mPlaybackWidth = playback;
    mStatusWidth = status;
}

// ---------------------------------------------------------------------------
// Messages

void TarvelTrackControl::ListenToMessage(const kestopro::messaging::NewActivePageMessage& message)
{
    // Several controls may hear the broadcast; only the one bound to the message's view takes the
    // page.
    if (message.view == mView)
        SetPage(message.page);
}

void TarvelTrackControl::ListenToMessage(const kestopro::messaging::SyncTimelineSelectionMessage& message)
{
    if (message.view != mView)
        return;
    if (message.toTimeline)
        F4_SyncDocumentToTimeline();
    else
        F4_SyncTimelineToDocument();
}

// Activating no view calls Stop on the old one, so the view must still be alive when this message
// is sent.
void TarvelTrackControl::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    if (message.view == mView)
        DocumentViewActivationChanged(nullptr);
}

void TarvelTrackControl::ListenToMessage(const kestopro::messaging::InvalidateLayerSelectionMessage& message)
{
    InvalidateLayer(message.layer);
}

void TarvelTrackControl::ListenToMessage(const ksadocmodel::messaging::CompleteTransactionMessage& message)
{
    // Only a transaction on the bound page that is also the current undo page matters.
    // mFollowingTimeline mutes the listener while it is set.
    if (!mPage || message.page != mPage || CUndoTransaction::theCurrentPage != mPage || mFollowingTimeline)
        return;
    // A transaction on a page for which HasType261 holds pushes the timeline's selection out even
    // with the focus elsewhere. In the other case the timeline takes the document's selection,
    // unless it has the focus and so keeps its own.
    if (message.transaction && mPage->HasType261())
        F4_SyncDocumentToTimeline();
    else if (!mHasFocus)
        F4_SyncTimelineToDocument();
}

void TarvelTrackControl::ListenToMessage(const SetTimelineHasFocusMessage& message)
{
    if (message.view == mView)
        mHasFocus = message.focus;
}

// ---------------------------------------------------------------------------
// Binding

void TarvelTrackControl::DocumentViewActivationChanged(CSketchView* view)
{
    // While a document is read or written the timeline follows no view.
    if (CKestoXKSHandler::m_processingXKSFile)
        view = nullptr;
    // Repeated activation of the same view is ignored, so playback is stopped only on a real
    // change.
    if (view == mView)
        return;
    if (mView)
        mView->Stop();
    mView = view;
    if (mView) {
        mView->Stop();
        // The page goes first: SetFrameNum compares mPage with the last frame's page and reads the
        // frame count from it.
        SetPage(mView->GetPage());
        SetFrameNum(mView->ActiveFrame());
    } else {
        SetPage(nullptr);
    }
    F4_InvalidateCounter(mStartFrame, mStartFrame + mVisibleFrameCount, nullptr);
    InvalidateLayerLabels();
    F4_UpdateHorzScrollBar();
    // With an active layer the list scrolls to show it; otherwise only the scroll bar is brought
    // up to date.
    if (mView && mView->ActiveLayer())
        MakeSureLayerIsVisible(mView->ActiveLayer());
    else
        F4_UpdateVertScrollBar();
    // Control style 1 is for button symbols. If it is still in force on a page that is no symbol,
    // the default style and frame size return.
    if (mView && mView->GetPage() && !mView->GetPage()->IsSymbol() && mControlStyle == 1)
        SetControlStyle(0, 2);
}

// May be called repeatedly. The follower is created once, and the view already in front is then
// adopted at once without waiting for the next change.
void TarvelTrackControl::FollowApplicationViews()
{
    if (!mViewFollower) {
        auto follower = std::make_unique<applicationviews::FrontViewFollower>(
            [this](CSketchView* view) { DocumentViewActivationChanged(view); });
        // A follower that could not attach is dropped, so mViewFollower stays empty and the next
        // call tries again.
        if (follower->Following())
            mViewFollower = std::move(follower);
    }
    if (!mViewFollower)
        return;
    DocumentViewActivationChanged(applicationviews::ViewInFront());
}

// A lighter binding than DocumentViewActivationChanged: it swaps the view and copies its modes,
// but leaves page, playhead and scroll position alone.
void TarvelTrackControl::SetViewForTimeline(CSketchView* view)
{
    if (CKestoXKSHandler::m_processingXKSFile)
        view = nullptr;
    if (view == mView)
        return;
    mView = view;
    if (mView) {
        mView->Stop();
        mAlwaysShowMarkers = mView->GetAlwaysShowMarkers();
    }
    OnShowWindow();
}

// Copies the view's modes into the control. The false arguments suppress marker repaints in the
// first two calls and mark the loop state as mirrored, not chosen by the user.
void TarvelTrackControl::OnShowWindow(bool, unsigned)
{
    if (mView) {
        EditMultiple(mView->EditMultiple(), false);
        ShowBetween(mView->ShowBetween(), mView->BetweenAsOutlines(), false);
        // The two flags are opposites: markers that follow the playhead are not anchored.
        mAnchorOnion = !mView->GetMarkersFollowPlayhead();
        SetLoopPlayback(mView->GetLoopPlayback(), false);
    }
    FinishEditBox(false);
}

// A layer clicked in the timeline takes precedence over the view's active layer.
CPicLayer* TarvelTrackControl::SelectedLayer() const
{
    if (mClickedLayer)
        return mClickedLayer;
    return mView ? mView->ActiveLayer() : nullptr;
}

// Also called with the page already bound, to recount rows and reread the modes; only a different
// page clears the selection and rebuilds the layer list. A null page, or one without content,
// empties the control.
void TarvelTrackControl::SetPage(CDocumentPage* page)
{
    // 1. Leaving a button symbol restores the style used before it.
    if (mPage && mPage->GetSymbolType() == CDocumentPage::kButton && mControlStyle == 1)
        SetControlStyle(mSavedControlStyle, mSavedFrameSizeStyle);
    const bool changed = page != mPage;
    // Drops every layer pointer and count that belongs to the old page, so nothing keeps pointing
    // into it after the switch.
    auto reset = [&] {
        InvalidateWhole();
        mPage = nullptr;
        mTopLayer = nullptr;
        mClickedLayer = nullptr;
        mTopLayerIndex = 0;
        mVisibleLayerCount = 0;
        if (mSelection.HasSelection())
            F4_ResetSelectionList();
    };
    if (!page || !page->GetContent()) {
        reset();
        // A page without content is still remembered, so a later call with the same page compares
        // as unchanged.
        mPage = page;
        mLayerList.Clear();
    } else {
        if (changed) {
            reset();
            mPage = page;
            ResetLayerList();
            FinishEditBox(false);
        }
        // 3. Rows and the smallest row height among the open layers.
        mVisibleLayerCount = 0;
        bool topMet = false;
        // One more than the largest 32-bit int, so it is above any layer height and doubles as the
        // mark for no height found.
        int64_t smallest = 2147483648LL;
        for (CPicLayer* layer = GetFirstLayer(); layer; layer = NextLayerOf(layer)) {
            // The index of the top layer is the number of open rows counted before it. With two
            // open layers above it and one in a closed folder, the index is 2.
            if (layer == mTopLayer) {
                topMet = true;
                mTopLayerIndex = mVisibleLayerCount;
            }
            if (!layer->InOpenFolder())
                continue;
            ++mVisibleLayerCount;
            const int h = layer->GetHeight();
            if (h > 0 && h < smallest)
                smallest = h;
        }
        // A top layer no longer found among the rows is replaced by the first one.
        if (!topMet || !mTopLayer) {
            mTopLayer = GetFirstLayer();
            mTopLayerIndex = 0;
        }
        // 5. Button symbols edited in a symbol view.
        const bool button = page->GetSymbolType() == CDocumentPage::kButton;
        // Entering a button symbol saves the present style inside SetControlStyle, which the
        // restores in this method hand back later.
        if (mView && page->IsSymbol() && button) {
            if (mControlStyle != 1)
                SetControlStyle(1, 5);
        } else if (mControlStyle == 1) {
            SetControlStyle(mSavedControlStyle, mSavedFrameSizeStyle);
        }
        // 6. The row height the page's layers remember.
        if (smallest < 2147483648LL) {
            // Shared by the branches that change the row height: sizes and child positions are
            // recomputed before the repaint is asked for.
            auto relayout = [&] {
                SizeControl(0);
                F4_RepositionControls();
                InvalidateWhole();
            };
            // The smallest remembered height picks the style: up to 15 gives short rows, 40 or
            // more gives tall rows in control style 2, and anything else gives 18. A page whose
            // smallest row is 20 therefore ends at 18 if another style was in force.
            if (smallest <= 15) {
                if (mHeightStyle != 0) {
                    mHeightStyle = mLastHeightStyle = 0;
                    SetLayerHeight(15);
                    relayout();
                }
            } else if (smallest >= 40) {
                if (mControlStyle == 2) {
                    if (mHeightStyle != 2) {
                        mHeightStyle = 2;
                        SetLayerHeight(40);
                        relayout();
                    }
                } else {
                    // Tall rows are not kept outside control style 2. Zeroing mLayerHeight gets
                    // SetLayerHeight past its equality test, so 18 is written to the layers even
                    // if the control already used 18.
                    mLayerHeight = 0;
                    mHeightStyle = mLastHeightStyle = 1;
                    SetLayerHeight(18);
                    relayout();
                }
            } else if (mHeightStyle != 1) {
                mHeightStyle = mLastHeightStyle = 1;
                SetLayerHeight(18);
                relayout();
            }
        }
    }
    // 8, 9. Modes from the view; no view, no buttons.
    if (mView) {
        EditMultiple(mView->EditMultiple(), false);
        ShowBetween(mView->ShowBetween(), mView->BetweenAsOutlines(), false);
        mAnchorOnion = !mView->GetMarkersFollowPlayhead();
        SetLoopPlayback(mView->GetLoopPlayback(), false);
    }
    mNoView = mView == nullptr;
    EnableChildControls();
    // 10. A new page takes the stage selection.
    if (changed) {
        // Runs last, when the layer list, top layer and modes already describe the new page.
        F4_SyncTimelineToDocument();
        if (mPage)
            mPage->BroadcastFrameSelectionChanged(&mSelection);
    }
}

// ---------------------------------------------------------------------------
// Sizes

namespace {

// Frame width for a style and size before rounding. With a base of 8, sizes 0 to 4 give 4, 6, 8,
// 16 and 24; style 1 always takes the button width, whatever the size.
float WidthBeforeRounding(int style, int size, float base, float button)
{
    if (style == 1)
        return button;
    switch (size) {
    case 0:
        return base - 4;
    case 1:
        return base - 2;
    case 2:
        return base;
    case 3:
        return base * 2;
    case 4:
        return base * 3;
    case 5:
        return button;
    case 6:
        return 40;
    default:
        return base;
    }
}

// Frame widths are at least 2, and an odd whole part is raised by one: the button width 35 becomes
// 36.
float RoundedFrameWidth(float w)
{
    w = std::max(w, 2.0f);
    if (static_cast<int64_t>(w) % 2 != 0)
        w += 1;
    return w;
}

} // namespace

// UI_Invalidate without a rectangle marks the whole control, as InvalidateRect ignores null. While
// refresh is disabled nothing is marked; EnableTimelineRefresh(true) makes up for it.
void TarvelTrackControl::InvalidateWhole()
{
    InvalidateRect(nullptr);
    if (!mRefreshDisabled)
        UI_Invalidate(nullptr, 0);
}

// Sets column style and frame size together, then derives frame width, visible frame count and row
// height from them. An unchanged pair returns at once.
void TarvelTrackControl::SetControlStyle(int style, int size)
{
    if (style == mControlStyle && size == mFrameSizeStyle)
        return;
    // Style 1 is never saved, so moving about within button symbols cannot overwrite the style to
    // return to.
    if (mControlStyle != 1)
        mSavedControlStyle = mControlStyle;
    if (mFrameSizeStyle != size)
        mSavedFrameSizeStyle = mFrameSizeStyle;
    mControlStyle = style;
    mFrameSizeStyle = size;
    const float width = RoundedFrameWidth(WidthBeforeRounding(style, size, mBaseFrameWidth, mButtonFrameWidth));
    if (width != mFrameWidth) {
        mFrameWidth = width;
        InvalidateWhole();
        // Only whole frames count: a grid 400 wide with frames 36 wide holds 11.
        if (mFrameWidth > 0)
            mVisibleFrameCount = static_cast<int32_t>(mFrameGridRect.width / mFrameWidth);
    }
    // Tall rows are set without touching mLastHeightStyle, so leaving the preview can bring back
    // the short or normal rows used before.
    auto tall = [&] {
        if (mHeightStyle == 2)
            return;
        mHeightStyle = 2;
        SetLayerHeight(40);
        SizeControl(0);
        F4_RepositionControls();
        InvalidateWhole();
    };
    if (style == 2) {
        tall();
    } else if (style == 0 || style == 1) {
        if (size == 6)
            tall();
        else if (size >= 0 && size <= 5)
            SetHeightStyle(mLastHeightStyle);
    }
    SizeControl(0);
    InvalidateWhole();
}

// Style 2 gives rows of 40, style 0 gives 15 and any other style 18. Only the last two cases are
// remembered in mLastHeightStyle, which SetControlStyle restores.
void TarvelTrackControl::SetHeightStyle(int style)
{
    if (style == mHeightStyle)
        return;
    mHeightStyle = style;
    float height = 18;
    if (style == 2) {
        height = 40;
    } else if (style == 0) {
        height = 15;
        mLastHeightStyle = 0;
    } else {
        mLastHeightStyle = style;
    }
    SetLayerHeight(height);
    SizeControl(0);
    F4_RepositionControls();
    InvalidateWhole();
}

// The equality test also skips writing to the layers, so a caller that must rewrite them first
// changes mLayerHeight.
void TarvelTrackControl::SetLayerHeight(float height)
{
    if (height == mLayerHeight)
        return;
    // The page remembers the row height in its layers, outside the undo
    // history and the modified flag: choosing how rows look is no edit.
    if (CPicPage* timeline = Timeline())
        for (CPicObj* row = timeline->GetLastChild(); row; row = row->GetPrev())
            if (CPicLayer* layer = row->GetCPicLayerPtr())
                layer->SetViewHeight(static_cast<int>(height));
    mLayerHeight = height;
    InvalidateWhole();
}

// Recomputes the layout in dependency order: the rectangles come before the child positions and
// the frame count, and the scroll bars last, since they depend on both. The argument is unused.
void TarvelTrackControl::SizeControl(float)
{
    CalcNumVisibleLayers();
    F4_CalcTimelineRects();
    F4_RepositionControls();
    if (mFrameWidth > 0)
        mVisibleFrameCount = static_cast<int32_t>(mFrameGridRect.width / mFrameWidth);
    F4_UpdateHorzScrollBar();
    F4_UpdateVertScrollBar();
}

void TarvelTrackControl::CalcGridDims()
{
    const int heightStyle = mHeightStyle;
    // SetHeightStyle returns early for the current style. A temporary different value makes it run
    // in full for the style already set.
    mHeightStyle = heightStyle + 1;
    SetHeightStyle(heightStyle);
    SetControlStyle(0, 2);
    if (mFrameWidth != 8) {
        mFrameWidth = 8;
        InvalidateWhole();
        mVisibleFrameCount = static_cast<int32_t>(mFrameGridRect.width / mFrameWidth);
    }
    if (mHeaderHeight != 25) {
        mHeaderHeight = 25;
        F4_CalcTimelineRects();
        F4_RepositionControls();
        InvalidateWhole();
    }
    mButtonFrameWidth = 35;
    // The base is taken once the frame width is 8, so all zoom sizes are multiples of, or offsets
    // from, 8.
    mBaseFrameWidth = mFrameWidth;
}

void TarvelTrackControl::OnHeaderZoom(int size)
{
    SetControlStyle(0, size);
    F4_UpdateHorzScrollBar();
    F4_UpdateVertScrollBar();
}

void TarvelTrackControl::OnHeaderZoomShort()
{
    // Short rows switch to normal; normal and tall rows both switch to short.
    SetHeightStyle(mHeightStyle == 0 ? 1 : 0);
    F4_UpdateHorzScrollBar();
    F4_UpdateVertScrollBar();
}

void TarvelTrackControl::OnHeaderPreview(bool inContext)
{
    // The two preview kinds share one style and size, so switching between them leaves
    // SetControlStyle idle and the repaint has to be asked for here.
    SetControlStyle(2, 6);
    if (inContext != mPreviewInContext) {
        mPreviewInContext = inContext;
        InvalidateWhole();
    }
    F4_UpdateHorzScrollBar();
    F4_UpdateVertScrollBar();
}

void TarvelTrackControl::OnHeaderSpan()
{
    const int value = kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"F4TimelineSelection", 1);
    // Flips the stored setting, looking only at its low byte. It starts as 1 when nothing is
    // stored, so the first use writes 0.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", (value & 0xFF) == 0 ? 1 : 0);
    F4_UpdateHorzScrollBar();
    F4_UpdateVertScrollBar();
}

namespace {

bool EditsButtonSymbol(CSketchView* view)
{
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    return page && page->IsSymbol() && page->GetSymbolType() == CDocumentPage::kButton;
}

} // namespace

TarvelTrackControl::ItemState TarvelTrackControl::OnUpdateHeaderZoom(int size) const
{
    ItemState s;
    s.enabled = !EditsButtonSymbol(mView);
    // The check mark follows the actual frame width, not the stored size: with base 8 and frames
    // 16 wide, size 3 is the one checked.
    s.checked = mControlStyle != 1 && mFrameWidth == WidthBeforeRounding(0, size, mBaseFrameWidth, mButtonFrameWidth);
    return s;
}

TarvelTrackControl::ItemState TarvelTrackControl::OnUpdateHeaderZoomShort() const
{
    ItemState s;
    s.enabled = mControlStyle != 2;
    s.checked = s.enabled && mHeightStyle == 0;
    return s;
}

TarvelTrackControl::ItemState TarvelTrackControl::OnUpdateHeaderPreview(bool inContext) const
{
    ItemState s;
    s.enabled = !EditsButtonSymbol(mView);
    s.checked = mControlStyle == 2 && mPreviewInContext == inContext;
    return s;
}

TarvelTrackControl::ItemState TarvelTrackControl::OnUpdateHeaderSpan() const
{
    // The item is checked when the setting is 0 and is always enabled.
    return ItemState{true, kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"F4TimelineSelection", 1) == 0};
}

// ---------------------------------------------------------------------------
// Layer scrolling and the layer record

CPicLayer* TarvelTrackControl::GetFirstLayer() const
{
    CPicPage* timeline = Timeline();
    // The last child is the top row; an empty page, or no page, gives null.
    CPicObj* row = timeline ? timeline->GetLastChild() : nullptr;
    return row ? row->GetCPicLayerPtr() : nullptr;
}

// Rounds down and guards against a zero row height. A list 100 high with rows of 18 shows 5 full
// rows.
int TarvelTrackControl::NumFullyVisibleLayers() const
{
    if (mLayerHeight <= 0)
        return 0;
    return static_cast<int>(mLayerListRect.height / mLayerHeight);
}

// The furthest useful top row: with 12 open layers and 5 full rows it is 7, which puts the last
// layer at the bottom. It is 0 when everything fits.
int TarvelTrackControl::GetTopmostVisibleLayer() const
{
    return std::max(0, mVisibleLayerCount - NumFullyVisibleLayers());
}

namespace {

// Clamps a scroll step. From top 3, a delta of 4 with topmost 5 stops at 5 instead of 7.
int ScrollTarget(int top, int delta, int visible, int topmost)
{
    int target = top + delta;
    if (target < 0)
        target = 0;
    // Scrolling up is limited only by the last layer, so a list already beyond topmost, say at 8
    // with topmost 5, steps back to 7 and does not jump. The final max covers an empty list, where
    // visible - 1 is -1.
    if (delta < 0)
        target = std::min(target, visible - 1);
    else
        target = std::min(target, topmost);
    return std::max(target, 0);
}

} // namespace

bool TarvelTrackControl::CanScrollLayers(int delta) const
{
    if (delta == 0)
        return false;
    if (mTopLayerIndex == 0 && GetTopmostVisibleLayer() == 0)
        return false;
    const int target = ScrollTarget(mTopLayerIndex, delta, mVisibleLayerCount, GetTopmostVisibleLayer());
    // Stricter than ScrollLayers: the target must also lie within the topmost limit.
    return target != mTopLayerIndex && target <= GetTopmostVisibleLayer();
}

// Returns whether the list moved, so a caller can stop when it reaches an end. The repaint is
// forced at once so that repeated steps are seen.
bool TarvelTrackControl::ScrollLayers(int delta)
{
    if (delta == 0 || (mTopLayerIndex == 0 && GetTopmostVisibleLayer() == 0))
        return false;
    const int target = ScrollTarget(mTopLayerIndex, delta, mVisibleLayerCount, GetTopmostVisibleLayer());
    if (target == mTopLayerIndex)
        return false;
    SetFirstVisibleLayerByNum(target, true);
    InvalidateLayerLabels();
    UpdateWindow();
    return true;
}

// A negative index, or one for which no layer is found, leaves the list where it is.
void TarvelTrackControl::SetFirstVisibleLayerByNum(int index, bool invalidate)
{
    if (index < 0)
        return;
    CPicLayer* layer = FindLayerByIndex(GetFirstLayer(), index);
    if (!layer)
        return;
    if (layer != mTopLayer || index != mTopLayerIndex) {
        mTopLayer = layer;
        mTopLayerIndex = index;
        if (invalidate) {
            InvalidateRect(mLayerListRect);
            InvalidateRect(mFrameGridRect);
        }
    }
    // Updated even if the top row is unchanged, because the number of layers may have changed.
    F4_UpdateVertScrollBar();
}

void TarvelTrackControl::SetFirstVisibleLayer(CPicLayer* layer)
{
    if (layer == mTopLayer)
        return;
    mTopLayer = layer;
    // A layer that is not found has a negative index, which is taken as row 0.
    mTopLayerIndex = std::max(0, GetLayerIndex(GetFirstLayer(), layer));
    InvalidateWhole();
    F4_UpdateVertScrollBar();
}

void TarvelTrackControl::ResetLayerList()
{
    mLayerList.Clear();
    for (CPicLayer* layer = GetFirstLayer(); layer; layer = NextLayerOf(layer))
        mLayerList.Append(layer);
}

// Brings the list in line with the page's rows in place and reports whether anything differed.
// With A, B, C listed and only A, C on the page, the second entry becomes C and the third is cut
// off.
bool TarvelTrackControl::UpdateLayerList()
{
    if (!Timeline())
        return false;
    bool changed = false;
    size_t i = 0;
    std::vector<CLayerData>& entries = mLayerList.Entries();
    for (CPicLayer* layer = GetFirstLayer(); layer; layer = NextLayerOf(layer), ++i) {
        if (i < entries.size()) {
            if (entries[i].layer != layer) {
                // Only the layer pointer is replaced; the entry itself stays.
                entries[i].layer = layer;
                changed = true;
            }
        } else {
            mLayerList.Append(layer);
            changed = true;
        }
    }
    if (i < entries.size()) {
        entries.resize(i);
        changed = true;
    }
    return changed;
}

// ---------------------------------------------------------------------------
// Playhead and modes

void TarvelTrackControl::SetFrameNum(int frame)
{
    // The page is compared too, because the same frame number on another page still means a moved
    // playhead.
    if (frame != mCurrentFrame || mPage != mLastFramePage) {
        mLastFramePage = mPage;
        // Scrolls by a page, not by a frame. With 50 frames visible from 0, frame 60 becomes the
        // new start; stepping back to 59 gives 59 + 1 - 50 = 10, so 59 is the last column shown.
        const bool right = frame > mStartFrame + mVisibleFrameCount;
        const bool left = frame < mStartFrame;
        if ((left || right) && mAutoScrollToPlayhead)
            SetStartFrame(right ? frame : std::max(0, frame + 1 - mVisibleFrameCount), false);
        const int old = mCurrentFrame;
        mCurrentFrame = frame;
        // Both the old and the new position are marked, or the old playhead would stay on screen.
        F4_InvalidateFrameAndMarkers(false, old, false);
        F4_InvalidateFrameAndMarkers(false, frame, false);
    }
    // Told even when the frame is unchanged, since the frame count sent along may differ.
    if (mStatusWindow) {
        CPicPage* timeline = Timeline();
        mStatusWindow->SetFrameNumber(frame, timeline ? timeline->GetNumFrames(true) : 0);
    }
}

// Negative starts become 0. Returns how many frames the grid moved, or 0 if it stayed.
int TarvelTrackControl::SetStartFrame(int first, bool redrawAll)
{
    first = std::max(first, 0);
    if (first == mStartFrame)
        return 0;
    const int distance = std::abs(first - mStartFrame);
    if (redrawAll) {
        mStartFrame = first;
        InvalidateWhole();
    } else {
        // Only the counter and the grid change in a horizontal scroll. The counter is widened by
        // one pixel on the left to take in what is drawn across its edge.
        TRect counter;
        F4_CalcHeaderCounterRect(&counter);
        counter.x -= 1;
        counter.width += 1;
        InvalidateRect(counter);
        InvalidateRect(mFrameGridRect);
        // Set before UpdateWindow, which repaints immediately and must already see the new start.
        mStartFrame = first;
        UpdateWindow();
    }
    F4_UpdateHorzScrollBar();
    F4_UpdateVertScrollBar();
    return distance;
}

void TarvelTrackControl::SetPlayMode(bool playing, bool)
{
    if (playing == mPlaying)
        return;
    mPlaying = playing;
    F4_ClearSelection();
    mCurrentFrame = mView ? mView->ActiveFrame() : 0;
    F4_InvalidateFrameAndMarkers(false, mCurrentFrame, false);
    if (playing) {
        const int frame = mCurrentFrame;
        // The forced repaint runs with a current frame that matches no column; the real number is
        // put back straight after it.
        mCurrentFrame = -1;
        UpdateWindow();
        mCurrentFrame = frame;
    }
    if (mStatusWindow)
        mStatusWindow->SetPlayMode(playing ? 1 : 0);
}

// Changes only the flag and the header, leaving selection, playhead and status window as they are.
void TarvelTrackControl::F4_SetPlayMode(bool playing)
{
    if (playing == mPlaying)
        return;
    mPlaying = playing;
    InvalidateRect(mFrameHeaderRect);
}

void TarvelTrackControl::EditMultiple(bool on, bool invalidate)
{
    // Edit multiple, onion skin and loop playback switch each other off, so these setters call one
    // another. The flag in each setter cuts that chain when it comes back round.
    if (inEditMultiple)
        return;
    inEditMultiple = true;
    // Done before the comparison, so the button shows the right state even when the mode was
    // already set.
    if (mStatusWindow)
        mStatusWindow->SetEditMultipleState(on);
    if (on != mEditMultiple) {
        if (mView) {
            if (on)
                SetLoopPlayback(false, true);
            int mode = mView->GetOnionMode();
            // Only the edit multiple bit is touched; the onion bits in the same mode word are
            // kept.
            mode = on ? (mode | CSketchView::kEditMultiple) : (mode & ~CSketchView::kEditMultiple);
            mView->SetOnionMode(mode);
        }
        mEditMultiple = on;
        if (invalidate)
            F4_InvalidateFrameAndMarkers(true, mCurrentFrame, true);
    }
    inEditMultiple = false;
}

void TarvelTrackControl::ShowBetween(bool onion, bool outlines, bool invalidate)
{
    if (inShowBetween)
        return;
    inShowBetween = true;
    // Outlines win when both are asked for, so at most one of the two buttons is lit.
    if (outlines)
        onion = false;
    if (mStatusWindow) {
        mStatusWindow->SetOnionSkinState(onion);
        mStatusWindow->SetOnionOutlineState(outlines);
    }
    if (onion != mOnionSkin || outlines != mOnionOutline) {
        mOnionSkin = onion;
        mOnionOutline = outlines;
        if (mView) {
            int mode = mView->GetOnionMode();
            if (outlines) {
                // Outlines need both bits, plain onion skin only kShowBetween. The other branch
                // clears both first, so no outline bit is left over.
                mode |= CSketchView::kShowBetween | CSketchView::kBetweenAsOutlines;
            } else {
                mode &= ~(CSketchView::kShowBetween | CSketchView::kBetweenAsOutlines);
                if (onion)
                    mode |= CSketchView::kShowBetween;
            }
            // The mode still carries the edit multiple bit, so loop playback ends for that as well
            // as for onion skin.
            if (mode != 0)
                SetLoopPlayback(false, true);
            mView->SetOnionMode(mode);
        }
        if (invalidate)
            F4_InvalidateFrameAndMarkers(true, mCurrentFrame, true);
    }
    inShowBetween = false;
}

// Does nothing without a view. A user's choice also switches the other modes and the marker
// anchor; otherwise the state is only mirrored into the control, its button and the view.
void TarvelTrackControl::SetLoopPlayback(bool loop, bool fromUser)
{
    if (inLoopPlayback || !mView)
        return;
    inLoopPlayback = true;
    if (fromUser) {
        // Marked before the change and again at the end, so that the marker ranges on both sides
        // of it are repainted.
        F4_InvalidateFrameAndMarkers(true, mCurrentFrame, true);
        if (mStatusWindow)
            mStatusWindow->SetLoopPlaybackState(loop);
        mLoopPlayback = loop;
        mView->SetLoopPlayback(loop);
        if (loop) {
            // Looping needs markers that stay put, so the anchor is forced on and the earlier
            // setting kept. mLoopForcedAnchor makes sure that only a forced anchor is undone when
            // looping ends.
            mAnchorBeforeLoop = mAnchorOnion;
            mAnchorOnion = true;
            mView->SetMarkersFollowPlayhead(false);
            mLoopForcedAnchor = true;
            // Both calls may try to turn looping off again; inLoopPlayback, set above, makes that
            // call return.
            ShowBetween(false, false, false);
            EditMultiple(false, false);
        } else if (mLoopForcedAnchor) {
            mAnchorOnion = mAnchorBeforeLoop;
            mView->SetMarkersFollowPlayhead(!mAnchorOnion);
            mLoopForcedAnchor = false;
        }
    } else {
        if (mStatusWindow)
            mStatusWindow->SetLoopPlaybackState(loop);
        mLoopPlayback = loop;
        mView->SetLoopPlayback(loop);
    }
    F4_InvalidateFrameAndMarkers(true, mCurrentFrame, true);
    inLoopPlayback = false;
}

void TarvelTrackControl::SetAlwaysShowMarkers(bool show)
{
    if (show == mAlwaysShowMarkers)
        return;
    mAlwaysShowMarkers = show;
    if (mView) {
        mView->SetAlwaysShowMarkers(show);
        // One frame is added on each side so that the marker edges are repainted too.
        F4_InvalidateCounter(mView->FirstFrameMarker() - 1, mView->LastFrameMarker() + 1, nullptr);
    }
}

// Markers show if requested permanently or if any mode that uses a frame range is on.
bool TarvelTrackControl::ShowMarkers() const
{
    return mAlwaysShowMarkers || mEditMultiple || mOnionSkin || mOnionOutline || mLoopPlayback;
}

// ---------------------------------------------------------------------------
// Invalidation

void TarvelTrackControl::EnableTimelineRefresh(bool invalidate)
{
    mRefreshDisabled = false;
    if (invalidate)
        InvalidateWhole();
}

void TarvelTrackControl::Invalidate()
{
    InvalidateWhole();
}

// Repaints now instead of at the next update; it is held back while refresh is disabled.
void TarvelTrackControl::UpdateWindow()
{
    if (!mRefreshDisabled)
        UI_UpdateNow(~0);
}

// Null is ignored and does not mean the whole control. Position and size are truncated separately,
// so 139.5 wide 17 becomes 139 wide 17.
void TarvelTrackControl::InvalidateRect(const TRect* rect, bool)
{
    if (mRefreshDisabled || !rect)
        return;
    // Whole pixels, truncated toward zero.
    TRect r{std::trunc(rect->x), std::trunc(rect->y), std::trunc(rect->width), std::trunc(rect->height)};
    UI_Invalidate(&r, 0);
}

void TarvelTrackControl::InvalidateFrames(int first, int last)
{
    TRect r;
    F4_CalcFrameRectByRange(&r, first, last);
    InvalidateRect(r);
}

void TarvelTrackControl::CalcLayerRect(CPicLayer* layer, TRect* rect) const
{
    if (!rect)
        return;
    const int index = GetLayerIndex(mTopLayer, layer);
    const TRect local = UI_GetLocalRectF();
    rect->x = local.x;
    rect->width = local.width;
    // Rows are counted from the top visible layer. The third visible row, index 2, with rows of 18
    // and a header of 25 starts at y 61; a height multiplier of 2 makes it 36 high.
    rect->y = index * mLayerHeight + mHeaderHeight;
    rect->height = mLayerHeight * (layer ? layer->GetHeightMultiplier() : 1);
}

void TarvelTrackControl::InvalidateLayer(CPicLayer* layer)
{
    if (!layer)
        return;
    TRect r;
    CalcLayerRect(layer, &r);
    // Moves the area up two pixels to include what is drawn at the row's upper edge.
    r.y -= 2;
    InvalidateRect(r);
}

void TarvelTrackControl::InvalidateLayerLabels()
{
    const TRect local = UI_GetLocalRectF();
    InvalidateRect(TRect{local.x, local.y + mHeaderHeight, mLabelWidth - 1, local.height - mHeaderHeight});
}

void TarvelTrackControl::GetClientRect(TRect* rect) const
{
    if (rect)
        *rect = UI_GetLocalRectF();
}

// Marks the header above frames first to last, both included, and hands back the untruncated
// rectangle if asked for.
void TarvelTrackControl::F4_InvalidateCounter(int first, int last, TRect* out)
{
    const float w = mFrameWidth;
    TRect r = mFrameHeaderRect;
    const int bound = mStartFrame + mVisibleFrameCount;
    last = std::min(last, bound);
    if (first == mStartFrame) {
        r.x = mFrameHeaderRect.x;
    } else {
        // With the grid at 100, frames of 8 and a start of 0, frames 5 to 6 give x 139.5 and width
        // 17, which after truncation covers 139 to 156.
        r.x = mFrameGridRect.x + (first - mStartFrame) * w - 0.5f;
    }
    // At the right bound the area runs to the header's end, which takes in the partial frame that
    // mVisibleFrameCount leaves out.
    if (last >= bound)
        r.width = mFrameHeaderRect.x + mFrameHeaderRect.width - r.x + 1;
    else
        r.width = (last - first + 1) * w + 1;
    InvalidateRect(r);
    if (out)
        *out = r;
}

void TarvelTrackControl::F4_InvalidateFrameAndMarkers(bool headerOnly, int frame, bool force)
{
    if (!mView)
        return;
    int first = frame;
    // At the narrowest frame size the next column is marked as well.
    int last = mFrameSizeStyle == 0 ? frame + 1 : frame;
    const int mode = mView->GetOnionMode();
    if ((mode & (CSketchView::kEditMultiple | CSketchView::kShowBetween)) || force || mAlwaysShowMarkers) {
        int start = 0, end = 0;
        F4_CalcOnionFrames(&start, &end);
        // The range grows to take in the markers and one frame on each side. Frame 10 with onion
        // frames 8 to 12 marks 7 to 13; the lower end never falls below 0.
        first = std::max(0, std::min(frame, start - 1));
        last = std::max(frame, end + 1);
    }
    F4_InvalidateCounter(first, last, nullptr);
    if (!headerOnly) {
        TRect r;
        // The grid needs only the playhead's frame and the one before it, whatever the markers
        // span.
        F4_CalcFrameRectByRange(&r, frame - 1, frame);
        InvalidateRect(r);
    }
}

// Centres both ways. Active row 20 with 6 rows in view puts row 17 on top; frame 100 with 50
// visible starts the grid at 75. Near the beginning both stop at 0.
void TarvelTrackControl::CenterFrameChanged()
{
    if (mView && mView->ActiveLayer()) {
        const int row = GetLayerIndex(GetFirstLayer(), mView->ActiveLayer());
        if (row >= 0)
            SetFirstVisibleLayerByNum(std::max(0, row - mRowsInView / 2), true);
    }
    const int start = std::max(0, mCurrentFrame - mVisibleFrameCount / 2);
    if (start != mStartFrame) {
        SetStartFrame(start, true);
        F4_UpdateHorzScrollBar();
    }
}

// ---------------------------------------------------------------------------
// Pointer queries and the clock

bool TarvelTrackControl::IsMouseDown() const
{
    return (nubraui::ui::GetCurrentMouseButtonState() & 1) != 0;
}

void TarvelTrackControl::MousePosition(TPoint* point) const
{
    // The position is truncated in global coordinates, before the conversion to the control's own.
    const TPoint global = UI_GetGlobalMousePosition();
    *point = UI_GlobalToLocal(TPoint{std::trunc(global.x), std::trunc(global.y)});
}

bool TarvelTrackControl::SelectionHitTest(TPoint p) const
{
    CFrameSelection rect;
    if (!mSelection.GetRectSelection(&rect))
        return false;
    TRect r;
    if (!F4_CalcSelectionRect(&rect, &r) || r.width <= 0 || r.height <= 0)
        return false;
    // Left and top edges belong to the selection, right and bottom do not: a rectangle at x 10
    // with width 20 is hit at 10 but not at 30.
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// Turns a point into a frame from 0 to n - 1, so a marker dragged past either end stays on it.
// With start 10, grid at 100 and frames of 8, x 125 gives 13.125 and so frame 13, or 11 if n is
// 12.
int TarvelTrackControl::OnionHitTest(int n, TPoint p) const
{
    if (mFrameWidth <= 0)
        return 0;
    const int f = static_cast<int>(std::trunc(mStartFrame + (p.x - mFrameGridRect.x) / mFrameWidth));
    if (f >= n)
        return n - 1;
    return f < 0 ? 0 : f;
}

// Rounds up, unlike NumFullyVisibleLayers, so a partly shown row counts: 100 high with rows of 18
// gives 6.
void TarvelTrackControl::CalcNumVisibleLayers()
{
    if (mLayerHeight > 0)
        mRowsInView = static_cast<int32_t>((mLayerListRect.height + mLayerHeight - 1) / mLayerHeight);
}

void TarvelTrackControl::SetFrameDragFeedback(const TRect& r)
{
    const TRect& old = mFrameDragRect;
    const bool differs = !(r.x == old.x && r.y == old.y && r.width == old.width && r.height == old.height);
    // The old area has to be marked before the assignment below, because old is a reference to
    // mFrameDragRect and would then read the new one. The extra pixel covers the lower edge.
    if (differs)
        InvalidateRect(TRect{old.x, old.y, old.width, old.height + 1});
    mFrameDragRect = r;
    // An empty rectangle ends the feedback: the old one is erased and no new area is marked.
    if (r.width > 0 && r.height > 0)
        InvalidateRect(TRect{r.x, r.y, r.width, r.height + 1});
    UpdateWindow();
}

int32_t TarvelTrackControl::GetCurrentMilliseconds()
{
    // A monotonic clock: a change of the wall clock neither stalls
    // autoscrolling nor repeats sounds.
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // The start point is fixed at the first call, so the values count from about zero and are
    // useful only as differences.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    return MillisecondsOf(elapsed);
}

void TarvelTrackControl::SetEditMultipleFromStage(bool on)
{
    EditMultiple(on, true);
}

// Sends the request as a message with toTimeline false, so whichever track control is bound to
// this view takes over the stage selection; no control needs to be known here.
void TarvelTrackControl::SelectFramesOfStageSelection(CSketchView* view)
{
    kestopro::messaging::GetSyncTimelineSelectionMessageBroadcaster().BroadcastMessage(
        kestopro::messaging::SyncTimelineSelectionMessage{view, false});
}

} // namespace tarvel
