// The input captures of the timeline view: from a press until its release
// they follow the pointer. Dragging in the frame numbers scrubs the
// playhead; dragging from a cell selects a block of frames; dragging a
// selected block moves it (Option copies) to the cell under the pointer.
//
// A capture keeps the view and the page of its press: when the control
// has been unbound from that view or shows another page meanwhile, the
// capture gives up before it touches them.
#pragma once

#include <memory>

#include "History/Undo.h"
#include "ObjectStore/FrameSelection.h"
#include "Timeline/TrackControl.h"
#include "nubraui/ui/Input.h"

class CPicObj;

namespace tarvel {

// The bookkeeping of a drag of the selected block.
class CTimelineDragManager {
public:
    void BeginDrag(TarvelTrackControl* control, CPicLayer* layer, int frame, TPoint start, TPoint offset, bool copy);
    void EndDrag();
    // Where the block would land with the pointer over (layer, frame).
    void F4_CalcDragSelection(TarvelTrackControl* control, CPicLayer* layer, int frame, CFrameSelection* out) const;
    // The same; with `snapToSpan` a one-layer block reaches to the ends of
    // the keyframe spans it lands on.
    void F5_CalcDragSelection(TarvelTrackControl* control, CPicLayer* layer, int frame, CFrameSelection* out,
                              bool snapToSpan) const;

    TarvelTrackControl* mOwner = nullptr;
    TarvelTrackControl* mControl = nullptr;
    TarvelTrackControl* mActiveControl = nullptr;
    bool mCopyFlag = false;
    TPoint mStartPoint;
    int32_t mFrameCount = 0;
    int32_t mLayerCount = 0;
    int32_t mFrameOffset = 0;
    int32_t mRowOffset = 0;
    TRect mFeedbackRect;
    TPoint mDragOffset;
};

// What the captures share: the control, its view and page at the press.
class TimelineCapture : public nubraui::ui::InputCapture {
public:
    TimelineCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press);

    // Captures that scroll while the pointer rests beyond the grid repeat
    // a move at the pointer every 20 ms.
    void Begin() override;
    void End() override;
    void DoTimerNotify(int id) override;

protected:
    // The control still shows the press's view and page; cancels otherwise.
    bool StillBound();
    bool mRepeats = false;
    int mTimerId = 0;
    TarvelTrackControl* mControl;
    CSketchView* mView;
    CDocumentPage* mPage;
};

// Dragging along the frame numbers moves the playhead; the frame selection
// is cleared for the drag ("Clear Frame Selection") and the control shows
// the playing state. Beyond the numbers the frames scroll by five, at most
// once per half a frame of the document's rate; the playhead never passes
// the page's last frame. Each new frame sounds; with Shift held a resting
// playhead repeats its frame's sound at most once per two frames. A
// selection of one motion tween span is taken back, with its target's and
// path's selected state, when the drag ends.
class HeaderScrubCapture : public TimelineCapture {
public:
    HeaderScrubCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press);
    ~HeaderScrubCapture() override;
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
    void End() override;
    int32_t SoundInterval() const { return mSoundInterval; }

private:
    int32_t mScrollDelay = 20;
    int32_t mLastScrollTick = 0;
    int32_t mLastSoundTick = 0;
    int32_t mSoundInterval = 0;
    int mLastFrame = -1;
    CFrameSelection mSavedSelection;
    CPicObj* mMotionTarget = nullptr;
    CPicObj* mMotionPath = nullptr;
    bool mScrolled = false;
    // The busy cursor stays away for the drag.
    bool mBusySuppressed = false;
    bool mRestoreMotion = false;
    bool mTargetWasSelected = false;
    bool mPathWasSelected = false;
};

// Dragging an onion marker: the start or end marker follows the pointer
// within the page (anchored markers never pass each other). With Shift
// anchored markers move together; with Command both ends move toward or
// away from each other; an end marker dropped on frame 0 lands on 1.
class OnionHitCapture : public TimelineCapture {
public:
    OnionHitCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press, const TCHitTestInfo& hit);
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
    int MarkerFrame() const { return mMarkerFrame; }

private:
    bool mStart;
    float mGrabOffset = 0;
    int32_t mPageFrameCount = 0;
    int32_t mMarkerFrame = 0;
};

// The markers of a view: the loop range while loop playback is on, else
// the onion markers.
void SetViewFrameMarkers(CSketchView* view, int first, int last);

// A press on a cell selects it (with Shift, the block from the control's
// anchor to it; with Command the selection is kept) in one "Select Frames"
// step and moves the playhead there. Dragging on selects the block from the
// anchor to the cell under the pointer; the release makes it the selection
// in one more "Select Frames" step. An Option click that never left the
// pressed cell selects the whole keyframe span holding it.
class FrameHitCapture : public TimelineCapture {
public:
    FrameHitCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press, const TCHitTestInfo& hit);
    ~FrameHitCapture() override;
    void Begin() override;
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
    void End() override;
    const CFrameSelection& Block() const { return mBlock; }

private:
    // The block from the anchor to (layer, frame), rows in page order.
    CFrameSelection BlockTo(CPicLayer* layer, int frame) const;

    TCHitTestInfo mHit;
    CFrameSelection mAnchor;
    CFrameSelection mBlock;
    CFrameSelection mPressBlock;
    int32_t mLastScrollTick = 0;
    bool mExtend = false;
    bool mAdd = false;
    bool mOption = false;
    bool mBusySuppressed = false;
    bool mSavedAutoScroll = true;
    int32_t mLastSoundTick = 0;
    int32_t mSoundInterval = 0;
};

// Dragging the selected block: an outline follows the pointer; the release
// moves the block there (copies it with Option) as one "Move Frames" step.
// Released on the pressed cell, the one cell is selected; Escape cancels.
class FrameDragSelectionCapture : public TimelineCapture {
public:
    FrameDragSelectionCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press,
                              const TCHitTestInfo& hit, TPoint dragOffset);
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
    void End() override;

private:
    TCHitTestInfo mHit;
    CTimelineDragManager mManager;
    CFrameSelection mDropSelection;
    CPicLayer* mPressLayer = nullptr;
    CPicLayer* mLastLayer = nullptr;
    int32_t mPressFrame = 0;
    int32_t mLastFrame = 0;
    int32_t mLastScrollTick = 0;
    bool mOption = false;
    bool mUnmoved = true;

protected:
    // Where the block lands with the pointer over (layer, frame).
    virtual void CalcDrop(TarvelTrackControl* control, CPicLayer* layer, int frame)
    {
        mManager.F4_CalcDragSelection(control, layer, frame, &mDropSelection);
    }
    // The drop is computed again even with the pointer on the same cell.
    bool mRecompute = false;
    friend class F5FrameDragSelectionCapture;
};

// Dragging the selected spans in the span-based style: as above, with
// Shift the block snaps to the spans it lands on, and Option copies while
// keeping the keyframes it lands on. A release on the pressed cell changes
// nothing; Escape cancels.
class F5FrameDragSelectionCapture : public FrameDragSelectionCapture {
public:
    using FrameDragSelectionCapture::FrameDragSelectionCapture;
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
    void End() override;

protected:
    void CalcDrop(TarvelTrackControl* control, CPicLayer* layer, int frame) override
    {
        mManager.F5_CalcDragSelection(control, layer, frame, &mDropSelection, mShift);
    }

private:
    bool mShift = false;
};

// Dragging the first or last frame of a span: the span as it would be is
// outlined; the release changes the duration (one "Resize Span" step).
// Shift keeps a motion tween's property keyframes, Option at the release
// keeps a neighbour from absorbing the gap.
class FrameDragSpanCapture : public TimelineCapture {
public:
    // `clearFirst`: a release where the press was starts a new selection
    // instead of adding the pressed span to it.
    FrameDragSpanCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press, const TCHitTestInfo& hit,
                         int minFrame, int maxFrame, bool clearFirst);
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
    void End() override;

private:
    CFrameSelection Resized(int frame) const;
    CPicLayer* mLayer;
    int32_t mPressFrame;
    int32_t mMinFrame, mMaxFrame;
    int32_t mSpanFirst = 0;
    int32_t mSpanCount = 1;
    bool mFromSpanStart = false;
    int32_t mTarget;
    bool mShift = false;
    bool mOption = false;
    bool mSameEnd = false;
    bool mClearFirst = true;
};

// Dragging the splitter between the names and the frames (or its grip)
// sets the name column's width: a wobble of 3 pixels changes nothing; the
// column keeps five header buttons and 25 pixels to the right edge.
class LayerHorzResizeCapture : public TimelineCapture {
public:
    LayerHorzResizeCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press, const TCHitTestInfo& hit);
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;

private:
    TRect mSplitRect;
    float mLimitX = 0;
    float mLimitRight = 0;
    float mPressX = 0;
    float mGrabOffset = 0;
    bool mStarted = false;
};

// A press on a row selects the layer; moved more than 3 pixels up or down
// it drags the selected layers: the release puts them next to or into the
// row under the pointer, or deletes or duplicates them over the delete and
// the first slot of the layer buttons.
class LayerLabelMoveCapture : public TimelineCapture {
public:
    LayerLabelMoveCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press, const TCHitTestInfo& hit,
                          bool shift, bool command, bool option);
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
    void End() override;

private:
    TCLayerHitFeedbacker mNow, mBefore, mHit;
    bool mWasSelected = false;
    bool mScrolled = false;
    bool mAfter = false;
    bool mOverDuplicate = false;
    bool mOverDelete = false;
    bool mButtonDown = false;
    bool mMoved = false;
    TRect mDuplicateRect, mDeleteRect;
    TPoint mPressPoint;
    CPicLayer* mTarget = nullptr;
    CPicLayer* mPressedLayer = nullptr;
    CPicLayer* mLastLayer = nullptr;
    int32_t mLastScrollTick = 0;
};

// A press in the eye, lock or outline column gives every layer the pointer
// passes over the pressed layer's new state, all of it one undo step.
class LayerScrubCapture : public TimelineCapture {
public:
    LayerScrubCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press, const TCHitTestInfo& hit);
    ~LayerScrubCapture() override;
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
    void End() override;

private:
    std::unique_ptr<TransactionBlock> mBlock;
    bool mValue = false;
    bool mHide = false;
    bool mLock = false;
    bool mOutline = false;
    CPicLayer* mRangeStart = nullptr;
    CPicLayer* mRangeEnd = nullptr;
};

} // namespace tarvel
