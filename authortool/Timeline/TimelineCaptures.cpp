/*
 * Turns a held mouse button in the timeline into selections, drags, resizes and scrubs. The press
 * builds a capture object, Begin starts its timer when it repeats, moves (real ones and ones made
 * from timer ticks) go to DoMouseEvent, and End finishes the gesture. The captures share the
 * control, view and page noted at the press, and StillBound cancels the gesture once the control
 * shows another view or page. Frame and layer drags mostly show feedback while moving and change
 * the document in End, while the layer scrub, label resize and marker drag apply their changes at
 * once. Changes to the selection or the page run inside a step, and the playhead often moves after
 * it.
 */
#include "Timeline/TimelineCaptures.h"

#include <algorithm>

#include <cmath>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "FrameMotion/FrameMotion.h"
#include "Timeline/TimelineModel.h"
#include "FrameMotion/TimelineStep_p.h"

namespace tarvel {

namespace {

constexpr EDIT_TYPE kCaptureSelectFramesEdit = 116;
constexpr EDIT_TYPE kCaptureSelectionChangeEdit = 13;

// Runs the body as one step on the page under the given edit type. The callers' bodies capture
// locals by reference, so they have to finish before this returns. A body may open a step of its
// own, as the frame drop does for its selection change.
template <class Body>
void CaptureViewStep(CDocumentPage* page, EDIT_TYPE type, Body&& body)
{
    timelinestep::Run(page, timelinestep::kViewChange, type, std::forward<Body>(body));
}

// Layers are compared by pointer, so two null layers with the same frame count as the same cell.
bool CaptureSameCell(CPicLayer* a, int fa, CPicLayer* b, int fb)
{
    return a == b && fa == fb;
}

} // namespace

// ---------------------------------------------------------------------------
// Autoscroll

bool TarvelTrackControl::F4_HitTestAndAutoscroll(TPoint* point, TCHitTestInfo* info, int lastTick,
                                                 int* newStartFrame, int* rowStep)
{
    const TRect& g = mFrameGridRect;
    TPoint p = *point;
    // The point is pulled to at most one unit outside the grid, which keeps the side it left by.
    // With a grid from 200 and 600 wide, a pointer at 950 becomes 801: still past the right edge
    // for the scroll test, while the hit test below gets 799.
    p.x = std::clamp(p.x, g.x - 1, g.x + g.width + 1);
    p.y = std::clamp(p.y, g.y - 1, g.y + g.height + 1);
    *newStartFrame = -1;
    *rowStep = 0;
    // Nothing scrolls here. The method only proposes a new first column (-1 for none) and a row
    // step (0 for none); the caller has to apply them and renew its tick, or the next call
    // proposes again at once.
    if (GetCurrentMilliseconds() - lastTick > 40) {
        CPicPage* timeline = Timeline();
        // The furthest first column, which lets the grid scroll past the page's end. With 100
        // frames and 10 extra ones it is 109.
        const int last = (timeline ? timeline->GetNumFrames(true) : 0) - 1 + mScrollExtraFrames;
        // The sides are tested in one chain, so in a corner the columns scroll and the rows wait.
        // A side that can't scroll further moves the point back into the grid instead. The right
        // side already scrolls from the last unit inside the grid, the left side only from outside
        // it.
        if (p.x < g.x) {
            if (mStartFrame < 1)
                p.x = g.x + 1;
            else
                *newStartFrame = std::max(0, mStartFrame - mAutoScrollStep);
        } else if (p.x >= g.x + g.width - 1) {
            if (mStartFrame >= last)
                p.x = g.x + g.width - 1;
            else
                *newStartFrame = std::min(last, mStartFrame + mAutoScrollStep);
        } else if (p.y < g.y) {
            if (CanScrollLayers(-1))
                *rowStep = -1;
            else
                p.y = g.y + 1;
        } else if (p.y >= g.y + g.height) {
            if (CanScrollLayers(1))
                *rowStep = 1;
            else
                p.y = g.y + g.height - 1;
        }
    }
    // The hit test itself sees a point inside the grid.
    TPoint inside{std::clamp(p.x, g.x, g.x + g.width - 1), std::clamp(p.y, g.y, g.y + g.height - 1)};
    *point = p;
    return HitTest(inside, info);
}

// ---------------------------------------------------------------------------
// CTimelineDragManager

void CTimelineDragManager::BeginDrag(TarvelTrackControl* control, CPicLayer* layer, int frame, TPoint start,
                                     TPoint offset, bool copy)
{
    // The control is noted before the selection is checked. Without a rectangular selection the
    // drag has an active control but gets no new size or offsets, and no feedback is shown.
    mOwner = mControl = mActiveControl = control;
    mCopyFlag = copy;
    mStartPoint = start;
    mDragOffset = offset;
    CFrameSelection rect;
    if (!control || !control->GetFrameSelectionList()->GetRectSelection(&rect))
        return;
    mFrameCount = rect.frameCount;
    mLayerCount = rect.layerCount;
    // The offsets hold where inside the block it was grabbed. For a block from frame 10 on rows 2
    // and 3, grabbed at frame 12 on row 3, they are 2 frames and 1 row.
    mFrameOffset = frame - rect.firstFrame;
    CPicLayer* first = control->GetFirstLayer();
    mRowOffset = control->GetLayerIndex(first, layer) - control->GetLayerIndex(first, rect.layer);
    control->F4_CalcSelectionRect(&rect, &mFeedbackRect);
    control->SetFrameDragFeedback(mFeedbackRect);
}

// Removes the feedback and names the owner, the control that takes the drop, so the captures call
// this before they read mOwner. With the active control null, a late move finds no control and
// does nothing.
void CTimelineDragManager::EndDrag()
{
    if (mActiveControl)
        mActiveControl->SetFrameDragFeedback(TRect{});
    mOwner = mControl;
    mActiveControl = nullptr;
}

// Places the dragged block so that the grabbed cell lies under the pointer. With offsets of 2
// frames and 1 row, a pointer at frame 20 on row 5 gives a block from frame 18 on row 4. Near the
// start the block stops at frame 0 or row 0 and keeps its size. A null control leaves the output
// untouched.
void CTimelineDragManager::F4_CalcDragSelection(TarvelTrackControl* control, CPicLayer* layer, int frame,
                                                CFrameSelection* out) const
{
    if (!control || !out)
        return;
    CPicLayer* first = control->GetFirstLayer();
    const int row = std::max(0, control->GetLayerIndex(first, layer) - mRowOffset);
    *out = CFrameSelection(control->FindLayerByIndex(first, row), std::max(0, frame - mFrameOffset), mFrameCount);
    out->layerCount = mLayerCount;
}

// Starts from the plain drop and, when snapping a block of one layer, changes its length to end
// where an existing span ends. Blocks of several layers keep their size, as does a drop that found
// no layer.
void CTimelineDragManager::F5_CalcDragSelection(TarvelTrackControl* control, CPicLayer* layer, int frame,
                                                CFrameSelection* out, bool snapToSpan) const
{
    F4_CalcDragSelection(control, layer, frame, out);
    if (!snapToSpan || !out || !out->layer || mLayerCount != 1)
        return;
    int o = 0;
    const int last = out->firstFrame + std::max(1, mFrameCount) - 1;
    // Adds the frames left in the span after the block's last one. A block of 3 dropped at 10 ends
    // at 12; in a span from 5 with 16 frames the offset is 7, so the length becomes 3 + 16 - 7 - 1
    // = 11, up to frame 20.
    if (CPicFrame* k = out->layer->FindFrame(last, &o))
        out->frameCount = mFrameCount + k->GetDuration() - o - 1;
    // A span under the first frame has the last word and sets the length to its own remainder. In
    // a span from 5 with 7 frames, a drop at 10 covers 5 + 7 - 10 = 2 frames, whatever the length
    // found above.
    if (CPicFrame* k = out->layer->FindFrame(out->firstFrame))
        out->frameCount = k->FrameNum() + k->GetDuration() - out->firstFrame;
}

// ---------------------------------------------------------------------------
// The captures

TimelineCapture::TimelineCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press)
    : nubraui::ui::InputCapture(control, press), mControl(control), mView(control ? control->GetView() : nullptr),
      mPage(control ? control->GetPage() : nullptr)
{
}

// Passes a tick on to the node manager only while this control's node holds the input capture.
// Otherwise the tick is reported as not handled.
bool TarvelTrackControl::UI_DoTimerNotify(int id)
{
    nubraui::ui::InputCapture* capture = nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture();
    if (!capture || capture->GetNode() != this)
        return false;
    nubraui::ui::UI_NodeManager::Get(true)->NotifyTimer(id);
    return true;
}

// Only captures that set mRepeats in their constructor get a timer. The id is kept because
// DoTimerNotify accepts no other, and 0 means that no timer runs.
void TimelineCapture::Begin()
{
    if (!mRepeats || !mControl)
        return;
    mTimerId = nubraui::ui::UI_NodeManager::Get(true)->GetUniqueTimerID();
    mControl->UI_InstallTimer(0.02, mTimerId, false);
}

// May run more than once, since the id is cleared after the timer is removed. The derived End
// methods call it first, so the timer is gone before they make their final edit.
void TimelineCapture::End()
{
    if (mTimerId != 0 && mControl)
        mControl->UI_RemoveTimer(mTimerId);
    mTimerId = 0;
}

// Replays a tick as a move at the pointer's present position, with the pressed button and the
// modifiers held now. This keeps the grid scrolling under a resting pointer and lets a drag notice
// a modifier key without any mouse movement.
void TimelineCapture::DoTimerNotify(int id)
{
    if (id != mTimerId || id == 0 || !mControl || HasBeenCancelled())
        return;
    TPoint p;
    mControl->MousePosition(&p);
    DoMouseEvent(nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kMove, GetPressEvent().GetButton(), 1, p,
                                         nubraui::ui::GetCurrentModifiers()));
}

// More than a query: it cancels the capture when the control's view or page is no longer the one
// of the press. The layers and spans a capture holds belong to that page, so this must be asked
// before they are used. A null page that is still null passes.
bool TimelineCapture::StillBound()
{
    if (HasBeenCancelled())
        return false;
    if (!mControl || !mView || mControl->GetView() != mView || mControl->GetPage() != mPage) {
        Cancel();
        return false;
    }
    return true;
}

namespace {

// The motion path shape of a motion tween span (kept by the span, not
// among its objects).
CPicObj* ScrubMotionPathOf(CPicFrame* span)
{
    return span ? static_cast<CPicObj*>(span->GetMotionPathShape()) : nullptr;
}

constexpr EDIT_TYPE kScrubClearFramesEdit = 122;

} // namespace

// The press itself already changes the state: it hides the selection, holds back the busy cursor
// and turns on the play mode. End puts these back, so a scrub that got this far needs its End.
HeaderScrubCapture::HeaderScrubCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press)
    : TimelineCapture(control, press)
{
    mRepeats = true;
    const CSketchDoc* doc = mView ? mView->GetDocument() : nullptr;
    const int32_t rate = doc ? StageOf(*doc).GetFrameRate() : 0;
    if (rate > 0) {
        // The rate is a fixed-point number with 65536 for one frame per second. At 24 frames per
        // second it is 1572864, which gives 42 ms a frame, a scroll delay of 21 ms and a sound
        // interval of 84 ms. Without a positive rate both intervals keep their initial values.
        const int32_t frameMs = static_cast<int32_t>(std::lround(1000.0 * 65536 / rate));
        mScrollDelay = frameMs / 2;
        mSoundInterval = 2 * frameMs;
    }
    mLastScrollTick = TarvelTrackControl::GetCurrentMilliseconds();
    if (!control || !mView || !mPage)
        return;
    // The flag pairs each suppression with exactly one restore: End clears it, and the destructor
    // restores the cursor only if End has not done so.
    ks::Cursor::SuppressBusy();
    mBusySuppressed = true;
    mLastFrame = mView->ActiveFrame();
    // A selection of one motion tween span comes back when the drag ends.
    CFrameSelectionList* list = control->GetFrameSelectionList();
    CFrameSelection item;
    if (list->GetCount() == 1 && list->HasAllMotionObjectSelection() && list->GetItem(0, &item) && item.layer) {
        if (CPicFrame* span = item.layer->FindFrame(item.firstFrame)) {
            mSavedSelection = item;
            mRestoreMotion = true;
            mMotionTarget = kestopro::GetFrameMotion().GetMotionTargetObject(span);
            mMotionPath = ScrubMotionPathOf(span);
            // Whether the target and the path were selected has to be read here, before the step
            // below deselects them; End restores just these two states.
            mTargetWasSelected = mMotionTarget && mMotionTarget->IsSelected();
            mPathWasSelected = mMotionPath && mMotionPath->IsSelected();
        }
    }
    if (mRestoreMotion && (mMotionTarget || mMotionPath)) {
        // The objects are deselected directly because clearing the frame selection is a separate
        // step, which runs only if the list has entries.
        CaptureViewStep(mPage, kCaptureSelectionChangeEdit, [&] {
            if (mMotionTarget)
                mMotionTarget->Select(false, false);
            if (mMotionPath)
                mMotionPath->Select(false, false);
        });
    }
    if (list->GetCount() > 0)
        CaptureViewStep(mPage, kScrubClearFramesEdit, [&] { control->F4_ClearSelection(true); });
    control->F4_SetPlayMode(true);
    control->InvalidateRect(control->mFrameGridRect);
    control->InvalidateRect(control->mLayerListRect);
}

// A release only redraws the stage and is still reported as not handled, like other events that
// are not moves. A move first scrolls if the pointer is beside the header, then turns the position
// into a frame, so the frame is counted from the new first column.
bool HeaderScrubCapture::DoMouseEvent(const nubraui::ui::MouseEvent& event)
{
    if (event.GetAction() == nubraui::ui::MouseEvent::kRelease && StillBound())
        mView->DrawStage(false);
    if (event.GetAction() != nubraui::ui::MouseEvent::kMove || !StillBound())
        return false;
    const TRect& h = mControl->mFrameHeaderRect;
    const float w = mControl->mFrameWidth;
    if (w <= 0)
        return true;
    const int32_t now = TarvelTrackControl::GetCurrentMilliseconds();
    CPicPage* page = mView->PageObj();
    const int last = std::max(0, (page ? page->GetNumFrames(true) : 0) - 1);
    const float px = event.GetPosition().x;
    // One scroll per delay, and only with the pointer outside the header. The first column stays
    // between 0 and the page's last frame, so unlike a frame drag this scroll does not run into
    // the extra columns.
    if (now - mLastScrollTick > mScrollDelay) {
        if (px < h.x && mControl->mStartFrame > 0) {
            mControl->SetStartFrame(std::max(0, mControl->mStartFrame - mControl->mAutoScrollStep), false);
            mLastScrollTick = now;
            mScrolled = true;
        } else if (px > h.x + h.width && mControl->mStartFrame < last) {
            mControl->SetStartFrame(std::min(mControl->mStartFrame + mControl->mAutoScrollStep, last), false);
            mLastScrollTick = now;
            mScrolled = true;
        }
    }
    // The playhead stays on a visible column and within the page.
    const float x = std::clamp(px, h.x, h.x + std::max(0.0f, h.width - 1));
    // With the header at 200, columns 10 wide and 30 as the first one, a pointer at 257 gives (257
    // - 200 - 1) / 10, cut to 5, so frame 35. At the very left the quotient is just below zero,
    // and the lower bound keeps the first column.
    int frame = mControl->mStartFrame + static_cast<int>((x - h.x - 1) / w);
    frame = std::max(mControl->mStartFrame,
                     std::min(frame, mControl->mStartFrame + std::max(1, mControl->mVisibleFrameCount) - 1));
    // Comes last so that the page's end wins over the visible range: with first column 95 and last
    // frame 99, pointing at the ninth column gives 99 and not 103.
    frame = std::min(frame, last);
    if (frame == mLastFrame && !mScrolled) {
        // A resting playhead sounds again only with Shift held.
        const bool shift = (event.GetModifiers() & nubraui::ui::kModShift) != 0;
        if (shift && now - mLastSoundTick > mSoundInterval) {
            mLastSoundTick = now;
            mView->DoScrubSound();
        }
        return true;
    }
    mLastFrame = frame;
    if (frame >= 0 && frame != mView->ActiveFrame()) {
        // The view may settle on another frame than the one asked for, or not move. The frame from
        // before the call is kept so that scripts get the event only after a real change.
        const int before = mView->ActiveFrame();
        mView->SetActiveFrame(frame);
        mView->DoScrubSound();
        mLastSoundTick = TarvelTrackControl::GetCurrentMilliseconds();
        // Scripts hear of each frame the scrub reaches.
        if (mView->ActiveFrame() != before)
            mView->ScriptViewEvent(u"frameChanged");
    }
    return true;
}

HeaderScrubCapture::~HeaderScrubCapture()
{
    if (mBusySuppressed)
        ks::Cursor::RestoreBusy();
}

// The timer, the cursor and the play mode are put back even after a cancel. The selection returns
// only while the control still shows the same view and page, because the saved layer and objects
// belong to them.
void HeaderScrubCapture::End()
{
    TimelineCapture::End();
    if (mBusySuppressed) {
        mBusySuppressed = false;
        ks::Cursor::RestoreBusy();
    }
    if (!mControl)
        return;
    mControl->F4_SetPlayMode(false);
    if (mRestoreMotion && StillBound()) {
        TarvelTrackControl* control = mControl;
        CaptureViewStep(mPage, kCaptureSelectionChangeEdit, [&] {
            // The frame selection comes first and the two objects after it, so whatever selecting
            // the span does to them is overwritten by the states saved at the press.
            control->SetSelection(mSavedSelection);
            if (mMotionTarget)
                mMotionTarget->Select(mTargetWasSelected, false);
            if (mMotionPath)
                mMotionPath->Select(mPathWasSelected, false);
        });
        control->F4_InvalidateSelection();
    }
    mRestoreMotion = false;
}

namespace {
// How long a frame drag waits between two scrolls of the layer rows (ms).
constexpr int32_t kFrameHitRowScrollDelay = 100;
} // namespace

// Only works out what the press means; Begin does the selecting. Shift extends from the control's
// earlier anchor, but only if there is one and something is selected. Otherwise the pressed cell
// becomes the anchor.
FrameHitCapture::FrameHitCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press,
                                 const TCHitTestInfo& hit)
    : TimelineCapture(control, press), mHit(hit)
{
    mRepeats = true;
    mHit.mode = TCHitTestInfo::kFrameOnly;
    const uint8_t mods = press.GetModifiers();
    mExtend = (mods & nubraui::ui::kModShift) != 0 && control && control->mAnchorSelection.layer &&
              control->HasSelection();
    mAdd = (mods & nubraui::ui::kModCommand) != 0;
    mOption = (mods & nubraui::ui::kModOption) != 0;
    mAnchor = mExtend ? control->mAnchorSelection : CFrameSelection(hit.layer, hit.frame, 1);
    // BlockTo measures from mAnchor, so the anchor must be set by now. The press block is kept
    // apart from the current one so that End can tell whether the drag changed anything.
    mBlock = mPressBlock = BlockTo(hit.layer, hit.frame);
    mLastScrollTick = TarvelTrackControl::GetCurrentMilliseconds();
    if (control)
        mSavedAutoScroll = control->mAutoScrollToPlayhead;
    // A resting playhead sounds again at most every two frames.
    const CSketchDoc* doc = mView ? mView->GetDocument() : nullptr;
    if (const int32_t rate = doc ? StageOf(*doc).GetFrameRate() : 0; rate > 0)
        mSoundInterval = 2 * static_cast<int32_t>(std::lround(1000.0 * 65536 / rate));
}

// Spans the rectangle between the anchor and a cell, in whichever direction the pointer went. With
// the anchor on row 3 at frame 12 and the pointer on row 1 at frame 8, the block starts on row 1
// at frame 8, with 5 frames and 3 layers. The active frame is the pointer's end, not the anchor's.
CFrameSelection FrameHitCapture::BlockTo(CPicLayer* layer, int frame) const
{
    CPicLayer* first = mControl ? mControl->GetFirstLayer() : nullptr;
    const int a = mControl ? mControl->GetLayerIndex(first, mAnchor.layer) : 0;
    const int b = mControl ? mControl->GetLayerIndex(first, layer) : 0;
    CFrameSelection block(a <= b ? mAnchor.layer : layer, std::min(mAnchor.firstFrame, frame),
                          std::abs(frame - mAnchor.firstFrame) + 1);
    block.layerCount = std::abs(b - a) + 1;
    block.activeFrame = frame;
    return block;
}

void FrameHitCapture::Begin()
{
    TimelineCapture::Begin();
    if (!StillBound() || !mHit.layer || !mAnchor.layer)
        return;
    // The press itself selects: the pressed cell (or the block from the
    // anchor) and its layer become current; then the playhead moves there,
    // outside the step (the view keeps it within the page).
    TarvelTrackControl* control = mControl;
    CPicLayer* layer = mHit.layer;
    const int frame = mHit.frame;
    CaptureViewStep(mPage, kCaptureSelectFramesEdit, [&] {
        if (!mAdd)
            control->F4_ClearSelection(true);
        control->SetSelection(mPressBlock);
        // Written after the clear and the select, so the control is left with this capture's
        // anchor whatever those two do to it. A later Shift press extends from it.
        control->mAnchorSelection = mAnchor;
        if (!layer->IsCurrent())
            layer->SetCurrent();
    });
    if (frame != control->mCurrentFrame)
        mView->SetActiveFrame(frame);
    control->F4_InvalidateSelection();
    control->UpdateWindow();
    // While the pointer drags out the block the control shows the playing
    // state and no busy cursor comes up.
    control->F4_SetPlayMode(true);
    ks::Cursor::SuppressBusy();
    mBusySuppressed = true;
    control->mAutoScrollToPlayhead = false;
}

FrameHitCapture::~FrameHitCapture()
{
    if (mBusySuppressed)
        ks::Cursor::RestoreBusy();
}

// The drag shows its block as feedback and moves the playhead along, but leaves the frame
// selection alone until End. Each step compares with the last block, so a pointer resting in a
// cell causes no new work.
bool FrameHitCapture::DoMouseEvent(const nubraui::ui::MouseEvent& event)
{
    if (event.GetAction() != nubraui::ui::MouseEvent::kMove || !StillBound() || !mHit.layer)
        return false;
    TPoint p = event.GetPosition();
    int start = -1, rows = 0;
    TCHitTestInfo info;
    info.mode = TCHitTestInfo::kFrameOnly;
    // Columns scroll every 40 ms, rows only every 100 ms; the playhead
    // keeps itself in view only while this drag scrolls.
    mControl->mAutoScrollToPlayhead = false;
    // Measured before the hit test and before any scroll renews the tick, so the slower row limit
    // counts from the previous scroll. Without it the rows would move at the pace of the columns.
    const int32_t elapsed = TarvelTrackControl::GetCurrentMilliseconds() - mLastScrollTick;
    // A failed hit test also drops the scroll that was proposed with it.
    if (!mControl->F4_HitTestAndAutoscroll(&p, &info, mLastScrollTick, &start, &rows))
        return true;
    if (rows != 0 && elapsed > kFrameHitRowScrollDelay && mControl->ScrollLayers(rows)) {
        mLastScrollTick = TarvelTrackControl::GetCurrentMilliseconds();
        mControl->mAutoScrollToPlayhead = true;
    }
    if (start >= 0) {
        mControl->SetStartFrame(start, false);
        mLastScrollTick = TarvelTrackControl::GetCurrentMilliseconds();
        mControl->mAutoScrollToPlayhead = true;
    }
    if (!info.layer)
        return true;
    // Once the pointer leaves the anchor cell, Option is off for good; coming back does not turn
    // it on again. Only a click that never strayed selects the whole span in End.
    mOption = mOption && info.layer == mAnchor.layer && info.frame == mAnchor.firstFrame;
    const CFrameSelection block = BlockTo(info.layer, info.frame);
    if (block == mBlock)
        return true;
    mBlock = block;
    TRect feedback;
    if (mControl->F4_CalcSelectionRect(&mBlock, &feedback))
        mControl->SetFrameDragFeedback(feedback);
    const int32_t now = TarvelTrackControl::GetCurrentMilliseconds();
    // An unchanged frame gets here when only the row changed, because an unchanged block has
    // returned above. Such a move sounds only with Shift held and after the interval.
    if (info.frame != mControl->mCurrentFrame) {
        mView->SetActiveFrame(info.frame);
        mView->DoScrubSound();
        mLastSoundTick = now;
    } else if ((event.GetModifiers() & nubraui::ui::kModShift) != 0 && now - mLastSoundTick > mSoundInterval) {
        mView->DoScrubSound();
        mLastSoundTick = now;
    }
    return true;
}

// Play mode, autoscroll and cursor go back first and without asking how the drag ended. Selecting
// comes last and needs the same view and page.
void FrameHitCapture::End()
{
    TimelineCapture::End();
    if (mControl) {
        mControl->F4_SetPlayMode(false);
        mControl->mAutoScrollToPlayhead = mSavedAutoScroll;
    }
    if (mBusySuppressed) {
        mBusySuppressed = false;
        ks::Cursor::RestoreBusy();
    }
    if (mControl && !HasBeenCancelled())
        mControl->SetFrameDragFeedback(TRect{});
    if (!StillBound() || !mBlock.layer)
        return;
    CFrameSelection block = mBlock;
    int offset = 0;
    CPicFrame* key = mOption && block.layerCount == 1 && block.frameCount == 1
                         ? block.layer->FindFrame(block.firstFrame, &offset)
                         : nullptr;
    // An Option click widens the cell to the span that holds it. For frame 12 in a span from 10
    // with 6 frames the offset is 2, so the block becomes frame 10 with 6 frames.
    if (key) {
        block.firstFrame -= offset;
        block.frameCount = key->GetDuration();
    }
    // Released where it was pressed: the press has selected already.
    if (block == mPressBlock)
        return;
    TarvelTrackControl* control = mControl;
    const CFrameSelection anchor = mAnchor;
    CaptureViewStep(mPage, kCaptureSelectFramesEdit, [&] {
        if (!mAdd)
            control->F4_ClearSelection(true);
        control->SetSelection(block);
        control->mAnchorSelection = anchor;
    });
    control->F4_InvalidateSelection();
}

FrameDragSelectionCapture::FrameDragSelectionCapture(TarvelTrackControl* control,
                                                     const nubraui::ui::MouseEvent& press, const TCHitTestInfo& hit,
                                                     TPoint dragOffset)
    : TimelineCapture(control, press), mHit(hit)
{
    mRepeats = true;
    // The last cell starts as the pressed one, so small moves inside it do nothing and End can
    // recognise a plain click.
    mPressLayer = mLastLayer = hit.layer;
    mPressFrame = mLastFrame = hit.frame;
    mOption = (press.GetModifiers() & nubraui::ui::kModOption) != 0;
    mManager.BeginDrag(control, hit.layer, hit.frame, press.GetPosition(), dragOffset,
                       (press.GetModifiers() & nubraui::ui::kModCommand) != 0);
    mLastScrollTick = TarvelTrackControl::GetCurrentMilliseconds();
    mHit.mode = TCHitTestInfo::kFrameOnly;
}

bool FrameDragSelectionCapture::DoMouseEvent(const nubraui::ui::MouseEvent& event)
{
    if (event.GetAction() != nubraui::ui::MouseEvent::kMove || !StillBound())
        return false;
    // Read again at each move, so the drop uses Option as it was at the last move and not at the
    // press.
    mOption = (event.GetModifiers() & nubraui::ui::kModOption) != 0;
    TarvelTrackControl* c = mManager.mActiveControl;
    if (!c)
        return false;
    TPoint p = event.GetPosition();
    int start = -1, rows = 0;
    TCHitTestInfo info;
    info.mode = TCHitTestInfo::kFrameOnly;
    // The result is kept rather than acted on at once, because a proposed scroll is carried out
    // here even when the point hits no cell.
    const bool hit = c->F4_HitTestAndAutoscroll(&p, &info, mLastScrollTick, &start, &rows);
    bool scrolled = false;
    if (rows != 0 && c->ScrollLayers(rows)) {
        mLastScrollTick = TarvelTrackControl::GetCurrentMilliseconds();
        scrolled = true;
    }
    if (start >= 0) {
        c->SetStartFrame(start, false);
        mLastScrollTick = TarvelTrackControl::GetCurrentMilliseconds();
        scrolled = true;
    }
    // After a scroll the same drop lies elsewhere on the screen, so its feedback is worked out
    // again from the last known cell. This comes before the new cell is looked at, which may turn
    // out to be none.
    if (scrolled && mManager.mFeedbackRect.width > 0 && mManager.mFeedbackRect.height > 0 && mDropSelection.layer) {
        CalcDrop(c, mLastLayer, mLastFrame);
        c->F4_CalcSelectionRect(&mDropSelection, &mManager.mFeedbackRect);
        c->SetFrameDragFeedback(mManager.mFeedbackRect);
    }
    if (!hit || !info.layer || (CaptureSameCell(info.layer, info.frame, mLastLayer, mLastFrame) && !mRecompute))
        return true;
    mRecompute = false;
    // Stays false once the pointer has reached another cell. A drag that returns to its start
    // therefore neither drops the frames nor counts as a click.
    mUnmoved = false;
    CalcDrop(c, info.layer, info.frame);
    TRect feedback;
    if (c->F4_CalcSelectionRect(&mDropSelection, &feedback)) {
        mManager.mFeedbackRect = feedback;
        c->SetFrameDragFeedback(feedback);
    }
    mLastLayer = info.layer;
    mLastFrame = info.frame;
    return true;
}

void FrameDragSelectionCapture::End()
{
    TimelineCapture::End();
    const bool cancelled = HasBeenCancelled();
    mManager.EndDrag();
    if (cancelled || !StillBound())
        return;
    TarvelTrackControl* owner = mManager.mOwner;
    if (!owner)
        return;
    // Decides both the edit type of the step and whether frames are dropped. The playhead and the
    // current layer follow the pointer in either case.
    const bool moved = !CaptureSameCell(mLastLayer, mLastFrame, mPressLayer, mPressFrame) || owner != mControl;
    CaptureViewStep(mPage, moved ? timelinestep::edit::kMoveFrames : kCaptureSelectFramesEdit, [&] {
        if (moved && mDropSelection.layer) {
            // The drop is worked out again from the last cell, so it has the block's plain size.
            // The source is then read from the live selection, which is why the old selection may
            // be cleared only after the drop.
            mManager.F4_CalcDragSelection(owner, mLastLayer, mLastFrame, &mDropSelection);
            CFrameSelection source;
            if (mControl->GetFrameSelectionList()->GetRectSelection(&source)) {
                TimelineModel(mPage, mView->PageObj()).F4_DoDropFrames(&source, &mDropSelection, mOption);
                CaptureViewStep(mPage, kCaptureSelectionChangeEdit, [&] {
                    owner->F4_ClearSelection(true);
                    owner->SetSelection(mDropSelection);
                });
            }
        }
        if (mLastFrame != owner->mCurrentFrame)
            mView->SetActiveFrame(mLastFrame);
        if (mLastLayer && !mLastLayer->IsCurrent())
            mLastLayer->SetCurrent();
        // A click on a selected block reduces the selection to the pressed cell. That waits for
        // the release, since clearing at the press would leave nothing to drag.
        if (!moved && mUnmoved) {
            mControl->F4_ClearSelection(true);
            mControl->SetSelection(CFrameSelection(mLastLayer, mLastFrame, 1));
        }
    });
    owner->F4_InvalidateSelection();
}

bool F5FrameDragSelectionCapture::DoMouseEvent(const nubraui::ui::MouseEvent& event)
{
    const bool shift = (event.GetModifiers() & nubraui::ui::kModShift) != 0;
    if (event.GetAction() == nubraui::ui::MouseEvent::kMove && shift != mShift) {
        // Snapping on or off moves the drop even on the same cell.
        mShift = shift;
        // Makes the base method work out the drop again although the cell is the same. Before the
        // first drop there is nothing to renew. As timer ticks carry the present modifiers,
        // pressing Shift with a resting mouse is enough.
        mRecompute = mDropSelection.layer != nullptr;
    }
    return FrameDragSelectionCapture::DoMouseEvent(event);
}

// Uses the drop as the last move left it, with its snapped length, where the base class works it
// out again. Back on the pressed cell no frames move, but the playhead and the current layer are
// still set.
void F5FrameDragSelectionCapture::End()
{
    TimelineCapture::End();
    const bool cancelled = HasBeenCancelled();
    mManager.EndDrag();
    // Never left the pressed cell: nothing to drop.
    if (cancelled || !mDropSelection.layer || !StillBound())
        return;
    TarvelTrackControl* owner = mManager.mOwner;
    if (!owner || !mManager.mControl || !owner->GetView())
        return;
    const bool same = CaptureSameCell(mLastLayer, mLastFrame, mPressLayer, mPressFrame) && owner == mControl;
    CaptureViewStep(mPage, timelinestep::edit::kMoveFrames, [&] {
        CFrameSelection source;
        // The source must be read before the selection is cleared below, because it is taken from
        // that same selection.
        if (!same && owner->GetFrameSelectionList()->GetRectSelection(&source)) {
            TimelineModel(mPage, mView->PageObj())
                .F5_DoDropFrames(&source, &mDropSelection, mOption, mShift, mOption);
            owner->F4_ClearSelection(true);
            owner->SetSelection(mDropSelection);
        }
        if (mLastFrame != owner->mCurrentFrame)
            mView->SetActiveFrame(mLastFrame);
        if (mLastLayer && !mLastLayer->IsCurrent())
            mLastLayer->SetCurrent();
    });
    owner->F4_InvalidateSelection();
}

} // namespace tarvel

namespace tarvel {

namespace {

constexpr EDIT_TYPE kCaptureSelectLayersEdit = 139;

// The right and bottom edges don't belong to the rectangle: from 10 with width 20, the point 10 is
// inside and 30 is not. A rectangle without size contains nothing.
bool CaptureContains(const TRect& r, TPoint p)
{
    return r.width > 0 && r.height > 0 && r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// Rounds 2.5 to 3 and -2.5 to -3, so distances on both sides of zero are treated alike.
float RoundHalfAway(float v)
{
    return v >= 0 ? std::trunc(v + 0.5f) : std::trunc(v - 0.5f);
}

} // namespace

// ---------------------------------------------------------------------------
// LayerHorzResizeCapture

LayerHorzResizeCapture::LayerHorzResizeCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press,
                                               const TCHitTestInfo& hit)
    : TimelineCapture(control, press), mSplitRect(hit.rect)
{
    mPressX = RoundHalfAway(press.GetPosition().x);
    // Keeps the splitter at the same distance from the pointer, so it doesn't jump when the drag
    // starts. With the splitter at 180 and a press at 182 the offset is -2, and a pointer at 200
    // puts it at 198.
    mGrabOffset = mSplitRect.x - mPressX;
    const TRect c = control->UI_GetLocalRectF();
    mLimitX = 5 * control->mHeaderButtonWidth;
    mLimitRight = c.x + c.width - 25;
}

bool LayerHorzResizeCapture::DoMouseEvent(const nubraui::ui::MouseEvent& event)
{
    if (event.GetAction() != nubraui::ui::MouseEvent::kMove || !StillBound())
        return false;
    const float x = RoundHalfAway(event.GetPosition().x);
    if (!mStarted) {
        // A press that wanders by 3 units or less moves nothing. Once the drag has started, even a
        // move of one unit counts.
        if (std::abs(mPressX - x) <= 3)
            return true;
        mStarted = true;
    }
    // The left limit is applied last and wins when the control is too narrow for both: with limits
    // 100 and 80 the splitter stands at 100.
    const float m = std::max(mLimitX, std::min(x + mGrabOffset, mLimitRight));
    if (m != mSplitRect.x) {
        mSplitRect.x = m;
        mControl->SetLabelWidth(m);
        mControl->F4_RepositionControls();
        mControl->UpdateWindow();
    }
    return true;
}

// ---------------------------------------------------------------------------
// LayerLabelMoveCapture

LayerLabelMoveCapture::LayerLabelMoveCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press,
                                             const TCHitTestInfo& hit, bool shift, bool command, bool option)
    : TimelineCapture(control, press), mNow(hit, control), mBefore(hit, control), mHit(hit, control)
{
    mRepeats = true;
    // Selecting happens at the press, before it is known whether a drag follows. The answer is
    // kept for End, which uses it to reduce the selection after a plain click.
    mWasSelected = control->F4_DoLayerSelection(hit.layer, mView ? mView->ActiveLayer() : nullptr, shift, command,
                                                option);
    control->F4_InvalidateLayerLabels();
    mLastScrollTick = TarvelTrackControl::GetCurrentMilliseconds();
    for (CPicLayer* l = control->mTopLayer; l; l = NextLayerOf(l))
        mLastLayer = l;
    mPressPoint = press.GetPosition();
    // The press is tested again in the layer move mode, and the current and previous states start
    // from that one result. The first feedback therefore has a valid row to draw.
    mHit.hit = TCHitTestInfo{};
    mHit.hit.mode = TCHitTestInfo::kLayerMove;
    control->HitTest(mPressPoint, &mHit.hit);
    mBefore.hit = mNow.hit = mHit.hit;
    mTarget = mPressedLayer = mHit.hit.layer;
    control->F4_CalcLayerStatusButtonRects(&mDuplicateRect, nullptr, nullptr, &mDeleteRect, nullptr);
}

bool LayerLabelMoveCapture::DoMouseEvent(const nubraui::ui::MouseEvent& event)
{
    if (event.GetAction() != nubraui::ui::MouseEvent::kMove || !StillBound())
        return false;
    const TPoint p = event.GetPosition();
    // Only vertical travel of more than 3 units starts the drag, since layers move up and down.
    // Until then End treats the press as a click.
    if (!mMoved) {
        if (std::abs(mPressPoint.y - p.y) <= 3)
            return true;
        mMoved = true;
        mControl->DrawLayerDragFeedback(&mNow, nullptr);
    }
    // Over one of the two buttons the row target is left as it was; End then ignores it and
    // duplicates or deletes instead.
    mOverDuplicate = CaptureContains(mDuplicateRect, p);
    mOverDelete = CaptureContains(mDeleteRect, p);
    mButtonDown = mOverDuplicate || mOverDelete;
    if (!mButtonDown) {
        mHit.hit = TCHitTestInfo{};
        mHit.hit.mode = TCHitTestInfo::kLayerMove;
        const bool answered = mControl->HitTest(p, &mHit.hit);
        const int kind = mHit.hit.hitKind;
        if (answered && kind != TCHitTestInfo::kAboveLayers && kind != TCHitTestInfo::kBelowLayers && mHit.hit.layer) {
            mTarget = mHit.hit.layer;
            // The old state is kept because the feedback call gets both, the new place to draw and
            // the one drawn before.
            mBefore = mNow;
            mNow = mHit;
            mAfter = mHit.hit.hitPart == TCHitTestInfo::kIntoFolder || mHit.hit.hitPart == TCHitTestInfo::kBelow;
        } else {
            // Outside the rows, the side decides both where the layers go and which way the rows
            // scroll, at most once in 100 ms. The target is chosen after the scroll, so above the
            // rows it is the layer that has just become the first visible one.
            mAfter = kind == TCHitTestInfo::kBelowLayers || mHit.hit.hitPart == TCHitTestInfo::kIntoFolder;
            const int32_t now = TarvelTrackControl::GetCurrentMilliseconds();
            if (now - mLastScrollTick > 100) {
                if (mAfter) {
                    if (mControl->CanScrollLayers(1) && mControl->ScrollLayers(1)) {
                        mLastScrollTick = now;
                        mScrolled = true;
                    }
                } else if (mControl->CanScrollLayers(-1) && mControl->ScrollLayers(-1)) {
                    mLastScrollTick = now;
                    mScrolled = true;
                }
            }
            // Above the rows the layers go before the first visible row,
            // below them after the page's last layer.
            CPicLayer* target = mAfter ? mLastLayer : mControl->mTopLayer;
            if (target) {
                mHit.hit.layer = target;
                mControl->F4_CalcLayerRect(target, -1, &mHit.hit.rect);
                mHit.hit.hitPart = mAfter ? TCHitTestInfo::kBelow : TCHitTestInfo::kAbove;
                mHit.hit.parentLayer = target->GetParentLayer();
                mBefore = mNow;
                mNow = mHit;
                mTarget = target;
            }
        }
        if (mHit.hit.layer)
            mControl->DrawLayerDragFeedback(&mNow, &mBefore);
    }
    if (mScrolled)
        mControl->F4_UpdateVertScrollBar();
    mControl->UpdateWindow();
    return true;
}

void LayerLabelMoveCapture::End()
{
    TimelineCapture::End();
    if (mControl)
        mControl->DrawLayerDragFeedback(nullptr, nullptr);
    if (!StillBound())
        return;
    CLayerMoveParam param;
    // A release over a button fills in only the delete and duplicate flags, so no move can be
    // carried out with them. In the other case a plain click also goes through
    // HandleLayerMoveParam, with the move flag off.
    if (mMoved && mButtonDown) {
        param.remove = mOverDelete;
        param.duplicate = mOverDuplicate;
    } else {
        param.move = mMoved;
        param.target = mTarget;
        param.after = mAfter;
        param.keepScroll = mScrolled;
        param.intoFolder = mNow.hit.hitPart == TCHitTestInfo::kIntoFolder;
        param.parent = mNow.hit.parentLayer;
    }
    // The reduction to the pressed layer waits until the release has shown that nothing was
    // dragged. Done at the press, it would break up a group of selected layers before it could be
    // moved.
    if (mWasSelected && !mMoved && mPressedLayer) {
        TarvelTrackControl* control = mControl;
        CPicLayer* layer = mPressedLayer;
        CaptureViewStep(mPage, kCaptureSelectLayersEdit, [&] {
            control->ClearSelection(true);
            control->SetSelection(CFrameSelection(layer));
        });
    }
    TimelineModel model(mPage, mView->PageObj());
    mControl->HandleLayerMoveParam(model, param, false);
}

// ---------------------------------------------------------------------------
// LayerScrubCapture

LayerScrubCapture::LayerScrubCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press,
                                     const TCHitTestInfo& hit)
    : TimelineCapture(control, press)
{
    // The range starts empty: the first update applies the pressed layer.
    CPicLayer* layer = hit.layer;
    mHide = hit.hitPart == TCHitTestInfo::kEye;
    mLock = hit.hitPart == TCHitTestInfo::kLock;
    mOutline = hit.hitPart == TCHitTestInfo::kOutline;
    if (!layer || !mPage)
        return;
    // The value is the opposite of the pressed layer's state, and the whole scrub applies it.
    // Starting on a hidden layer's eye gives false, so layers the pointer crosses are shown and
    // not toggled one by one.
    mValue = mHide ? !layer->IsHidden() : mLock ? !layer->IsLayerLocked() : layer->OutlineViewMode() == 0;
    const EDIT_TYPE type = mHide ? timelinestep::edit::kHideLayers
                           : mLock ? timelinestep::edit::kLockLayers
                                   : timelinestep::edit::kOutlineLayers;
    TransactionDescriptor descriptor(type);
    descriptor.SetArguments(1, mValue);
    // The transaction stays open from the press to End, so the layers changed on the way make up
    // one step. Without a layer or page there is no block, and later moves are not handled.
    mBlock = std::make_unique<TransactionBlock>(mPage);
    mBlock->BeginTransaction(timelinestep::kCommand, descriptor);
    control->F4_UpdateScrubLayers(layer, true, &mRangeStart, &mRangeEnd, mValue, mHide, mLock, mOutline);
}

// Closes the transaction if the capture is destroyed without End. After End the block is gone, so
// it isn't closed twice.
LayerScrubCapture::~LayerScrubCapture()
{
    if (mBlock)
        mBlock->EndTransaction();
}

bool LayerScrubCapture::DoMouseEvent(const nubraui::ui::MouseEvent& event)
{
    if (event.GetAction() != nubraui::ui::MouseEvent::kMove || !mBlock || !StillBound())
        return false;
    TCHitTestInfo info;
    info.mode = TCHitTestInfo::kLayerList;
    if (mControl->HitTest(event.GetPosition(), &info) && info.layer)
        mControl->F4_UpdateScrubLayers(info.layer, false, &mRangeStart, &mRangeEnd, mValue, mHide, mLock, mOutline);
    return true;
}

void LayerScrubCapture::End()
{
    TimelineCapture::End();
    // The scrub is one step however it ends.
    if (mBlock) {
        mBlock->EndTransaction();
        mBlock.reset();
    }
}

} // namespace tarvel

namespace tarvel {

namespace {

constexpr EDIT_TYPE kCaptureResizeSpanEdit = 109;

} // namespace

FrameDragSpanCapture::FrameDragSpanCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press,
                                           const TCHitTestInfo& hit, int minFrame, int maxFrame, bool clearFirst)
    : TimelineCapture(control, press), mLayer(hit.layer), mPressFrame(hit.frame), mMinFrame(minFrame),
      mMaxFrame(maxFrame), mTarget(hit.frame), mClearFirst(clearFirst)
{
    mShift = (press.GetModifiers() & nubraui::ui::kModShift) != 0;
    mOption = (press.GetModifiers() & nubraui::ui::kModOption) != 0;
    // Option at the press moves the other selected ends to the same frame.
    mSameEnd = mOption;
    // Runs before the span is looked up and before any feedback, with the pressed layer and frame
    // as its reference.
    control->FilterSpansToResize(mLayer, hit.frame);
    int o = 0;
    if (CPicFrame* k = mLayer ? mLayer->FindFrame(hit.frame, &o) : nullptr) {
        mSpanFirst = k->FrameNum();
        mSpanCount = k->GetDuration();
        // Grabbing the first frame of a longer span drags its start; any other frame drags its
        // end. A span of one frame has no separate edges and is handled on its own in Resized.
        mFromSpanStart = o == 0 && mSpanCount > 1;
    } else {
        mSpanFirst = hit.frame;
    }
    TRect feedback;
    const CFrameSelection span = Resized(hit.frame);
    if (control->F4_CalcSelectionRect(&span, &feedback))
        control->SetFrameDragFeedback(feedback);
}

// For a span of frames 10 to 14, dragging the end to 20 gives frame 10 with 11 frames, and
// dragging the start to 7 gives frame 7 with 10 + 5 - 7 = 8. A single frame at 10 dragged to 6
// gives frame 6 with 5 frames. The limits given to the constructor must keep the pointer from
// crossing the fixed edge, or the count drops below 1.
CFrameSelection FrameDragSpanCapture::Resized(int f) const
{
    // One frame: from the span to the pointer either way; else the dragged
    // edge follows the pointer and the other stays.
    if (mSpanCount == 1)
        return CFrameSelection(mLayer, std::min(mSpanFirst, f), std::abs(f - mSpanFirst) + 1);
    if (mFromSpanStart)
        return CFrameSelection(mLayer, f, mSpanFirst + mSpanCount - f);
    return CFrameSelection(mLayer, mSpanFirst, f - mSpanFirst + 1);
}

bool FrameDragSpanCapture::DoMouseEvent(const nubraui::ui::MouseEvent& event)
{
    if (event.GetAction() != nubraui::ui::MouseEvent::kMove || !StillBound())
        return false;
    // Option is followed during the drag for the resize itself, while mSameEnd keeps what it was
    // at the press.
    mOption = (event.GetModifiers() & nubraui::ui::kModOption) != 0;
    TPoint p = event.GetPosition();
    int start = -1, rows = 0;
    TCHitTestInfo info;
    info.mode = TCHitTestInfo::kFrameOnly;
    // The huge tick makes the elapsed time negative, so this drag never scrolls and the proposals
    // stay unused. Only the frame is taken from the hit, and the clamp needs a minimum not above
    // the maximum.
    mControl->F4_HitTestAndAutoscroll(&p, &info, 0x7FFFFFFF, &start, &rows);
    const int target = std::clamp(info.frame, mMinFrame, mMaxFrame);
    if (target == mTarget)
        return true;
    mTarget = target;
    TRect feedback;
    const CFrameSelection span = Resized(target);
    if (mControl->F4_CalcSelectionRect(&span, &feedback))
        mControl->SetFrameDragFeedback(feedback);
    return true;
}

void FrameDragSpanCapture::End()
{
    TimelineCapture::End();
    if (mControl)
        mControl->SetFrameDragFeedback(TRect{});
    if (!StillBound() || !mLayer)
        return;
    TarvelTrackControl* control = mControl;
    if (mTarget == mPressFrame) {
        // Released where it was pressed: nothing is resized; the pressed
        // span (a motion tween span whole, else the pressed cell) is
        // selected and the playhead moves to the pressed frame.
        CaptureViewStep(mPage, kCaptureResizeSpanEdit, [&] {
            if (mClearFirst)
                control->F4_ClearSelection(true);
            // Has to come before the pressed span is selected, since it works on the other ends
            // that were chosen at the press.
            if (mSameEnd)
                control->ResizeSelectedSpans(mPressFrame, true);
            CPicFrame* key = mLayer->FindFrame(mPressFrame);
            CFrameSelection pressed(mLayer, mPressFrame, 1);
            // A motion tween span is taken whole only when no more than one selection is left
            // after the optional clear. Its active frame is then the pressed one and not its
            // first.
            if (key && key->IsMotionObject() && control->NumSelections() <= 1) {
                int first = 0, length = 0;
                TarvelTrackControl::SelectSpan(key, &first, &length);
                pressed = CFrameSelection(mLayer, first, length);
                pressed.activeFrame = mPressFrame;
            }
            control->SetSelection(pressed);
            if (!mLayer->IsCurrent())
                mLayer->SetCurrent();
        });
        if (mView->ActiveFrame() != mPressFrame)
            mView->SetActiveFrame(mPressFrame);
        control->F4_InvalidateSelection();
        return;
    }
    const CFrameSelection span(mLayer, mPressFrame, 1);
    CaptureViewStep(mPage, kCaptureResizeSpanEdit, [&] {
        control->F4_ClearSelection(true);
        // A span tied to a classic or shape tween keeps its tween: its
        // duration changes (Shift makes a keyframe at the target).
        if (TarvelTrackControl::SpanDropChangesDuration(mLayer->FindFrame(mPressFrame)))
            control->F5_DoDragFrameChangeDuration(span, mTarget, mShift);
        else
            control->F5_DoDragFrameSpanBased(span, mTarget, mShift, false, mOption);
        control->ResizeSelectedSpans(mTarget, mSameEnd);
        int o = 0;
        // The span is looked up anew at the target because the edit may have split, joined or
        // replaced frames. A span pointer from before the edit must not be used here.
        if (CPicFrame* k = mLayer->FindFrame(mTarget, &o))
            control->SetSelection(CFrameSelection(mLayer, k->FrameNum(), k->GetDuration()));
    });
    if (mView->ActiveFrame() != mTarget)
        mView->SetActiveFrame(mTarget);
}

} // namespace tarvel

namespace tarvel {

// The same two markers serve two purposes: they bound the loop while loop playback is on and the
// onion skin otherwise. The order of the two frames is not checked.
void SetViewFrameMarkers(CSketchView* view, int first, int last)
{
    if (!view)
        return;
    if (view->GetLoopPlayback())
        view->SetLoopRange(first, last);
    else
        view->SetOnionMarkers(first, last);
}

OnionHitCapture::OnionHitCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press,
                                 const TCHitTestInfo& hit)
    : TimelineCapture(control, press), mStart(hit.hitPart == TCHitTestInfo::kOnionStart)
{
    if (!mView)
        return;
    mView->Stop();
    CPicPage* page = mView->PageObj();
    // Counted once at the press and used for the whole drag. Without frames the moves are not
    // handled.
    mPageFrameCount = page ? page->GetNumFrames(true) : 0;
    // Rich text being edited stops being edited while the markers move.
    mView->EndRichTextEditing();
    // With first column 20 and 50 visible columns the limit is 70 on a page of 100 frames, and 59
    // on a page of 60.
    const int limit = control->mStartFrame + control->mVisibleFrameCount < mPageFrameCount
                          ? control->mStartFrame + control->mVisibleFrameCount
                          : mPageFrameCount - 1;
    const int marker = mStart ? mView->FirstFrameMarker() : mView->LastFrameMarker();
    // A marker outside the visible columns is taken up at the nearest visible edge. The inner
    // maximum keeps the limit from falling below the first column when the grid is scrolled past
    // the page's end.
    mMarkerFrame = std::min(std::max(marker, control->mStartFrame), std::max(limit, control->mStartFrame));
    TRect band;
    control->F4_CalcHeaderCounterRectByFrames(&band, mMarkerFrame, mMarkerFrame);
    const float x = press.GetPosition().x;
    // The start marker is held by the left edge of its column and the end marker by the last unit
    // of its column. For a column from 100 with width 10 pressed at 107, the offsets are 7 and -2,
    // so the tested points are 100 and 109.
    mGrabOffset = mStart ? x - band.x : x - (band.x + band.width) + 1;
}

bool OnionHitCapture::DoMouseEvent(const nubraui::ui::MouseEvent& event)
{
    if (event.GetAction() != nubraui::ui::MouseEvent::kMove || !StillBound() || mPageFrameCount <= 0)
        return false;
    TPoint p = event.GetPosition();
    p.x -= mGrabOffset;
    int hit = mControl->OnionHitTest(mPageFrameCount, p);
    const bool anchored = !mView->GetMarkersFollowPlayhead();
    const int first = mView->FirstFrameMarker();
    const int last = mView->LastFrameMarker();
    const int active = mView->ActiveFrame();
    // Fixed markers can meet but not pass each other. Markers that follow the playhead are not
    // limited here but by the test below, which also accepts frames up to the playhead.
    if (anchored)
        hit = mStart ? std::min(hit, last) : std::max(hit, first);
    if (hit == mMarkerFrame)
        return true;
    // Marks the old place for redrawing and must come before mMarkerFrame changes; the new place
    // is marked at the end.
    mControl->F4_InvalidateFrameAndMarkers(true, mMarkerFrame, true);
    if (mStart ? (hit <= active || hit <= last) : (hit >= active || hit >= first))
        mMarkerFrame = hit;
    // The Command branches may pull m back, while mMarkerFrame keeps the frame under the pointer.
    // The test for an unchanged frame thus compares pointer with pointer.
    int m = mMarkerFrame;
    const bool shift = (event.GetModifiers() & nubraui::ui::kModShift) != 0;
    const bool command = (event.GetModifiers() & nubraui::ui::kModCommand) != 0;
    int newFirst = first, newLast = last;
    if (mStart) {
        // Shift moves both markers and keeps their distance: from 5 and 12, dragging the start to
        // 8 gives 8 and 15. It applies only to fixed markers.
        if (shift && anchored) {
            newFirst = m;
            newLast = m + (last - first);
        } else if (command) {
            int d = m - first;
            if (d > 0)
                d = std::min(d, anchored ? (last - first) / 2 : std::min(active - first, last - active));
            m = first + d;
            newFirst = m;
            newLast = last - d;
        } else {
            newFirst = m;
        }
    } else {
        if (shift && anchored) {
            newFirst = first - last + m;
            newLast = m;
        } else if (command) {
            int d = m - last;
            if (d < 0)
                d = std::max(d, anchored ? (first - last) / 2 : std::max(first - active, active - last));
            m = last + d;
            newFirst = first - d;
            newLast = m;
        } else {
            // A plain drag to frame 0 puts the end marker on frame 1.
            newLast = m == 0 ? 1 : m;
        }
    }
    SetViewFrameMarkers(mView, newFirst, newLast);
    const int e = mStart ? newFirst : newLast;
    // A marker that left the visible columns becomes the first column. Otherwise the grid stays
    // where it is and only the marker's new place is redrawn.
    if (e < mControl->mStartFrame || e > mControl->mStartFrame + mControl->mVisibleFrameCount) {
        mControl->SetStartFrame(e, false);
    } else {
        mControl->F4_InvalidateFrameAndMarkers(true, mMarkerFrame, true);
        mControl->UpdateWindow();
    }
    return true;
}

} // namespace tarvel
