// The input captures of the timeline view: from a press until its release
// they follow the pointer. Dragging in the frame numbers scrubs the
// playhead; dragging from a cell selects a block of frames; dragging a
// selected block moves it (Option copies) to the cell under the pointer.
//
// A capture keeps the view and the page of its press: when the control
// has been unbound from that view or shows another page meanwhile, the
// capture gives up before it touches them.
#pragma once

#include "ObjectStore/FrameSelection.h"
#include "Timeline/TrackControl.h"
#include "nubraui/ui/Input.h"

namespace tarvel {

// The bookkeeping of a drag of the selected block.
class CTimelineDragManager {
public:
    void BeginDrag(TarvelTrackControl* control, CPicLayer* layer, int frame, TPoint start, TPoint offset, bool copy);
    void EndDrag();
    // Where the block would land with the pointer over (layer, frame).
    void F4_CalcDragSelection(TarvelTrackControl* control, CPicLayer* layer, int frame, CFrameSelection* out) const;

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

protected:
    // The control still shows the press's view and page; cancels otherwise.
    bool StillBound();
    TarvelTrackControl* mControl;
    CSketchView* mView;
    CDocumentPage* mPage;
};

// Dragging along the frame numbers moves the playhead.
class HeaderScrubCapture : public TimelineCapture {
public:
    using TimelineCapture::TimelineCapture;
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
};

// Dragging from a cell selects the block from the pressed cell to the one
// under the pointer; the release makes it the selection in one "Select
// Frames" step.
class FrameHitCapture : public TimelineCapture {
public:
    FrameHitCapture(TarvelTrackControl* control, const nubraui::ui::MouseEvent& press, const TCHitTestInfo& hit);
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
    void End() override;
    const CFrameSelection& Block() const { return mBlock; }

private:
    TCHitTestInfo mHit;
    CFrameSelection mBlock;
    int32_t mLastScrollTick = 0;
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
};

} // namespace tarvel
