// The stage view and the timeline: making a frame the active one with the
// redraw of what differs between the two frames, the refreshes the view asks
// of the timeline, and the frame rate shown.
#include "SketchView/SketchView.h"

#include <algorithm>

#include "SketchView/SketchViewMessages.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StagePlayer.h"

namespace kestopro::messaging {

// Moves a stage view from one frame to another and tells its listeners about it. The broadcasters
// live in function-local statics, built at the first call and shared from then on by every view,
// so the messages sent here carry the sending view to tell the views apart. SetActiveFrame goes
// through ShowFrame, which gathers the area that differs while the old frame is still current,
// then switches view and page together, redraws, and announces the new frame last. Frame rate
// changes and application activation are handled apart from that path.
orrin::messaging::Broadcaster<const UpdateTracksMessage&>& GetUpdateTracksMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const UpdateTracksMessage&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<const SyncTimelineSelectionMessage&>& GetSyncTimelineSelectionMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const SyncTimelineSelectionMessage&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<const InvalidateLayerSelectionMessage&>& GetInvalidateLayerSelectionMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const InvalidateLayerSelectionMessage&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<const NewActivePageMessage&>& GetNewActivePageBroadcaster()
{
    static orrin::messaging::Broadcaster<const NewActivePageMessage&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<const UpdateLayersMessage&>& GetUpdateLayersMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const UpdateLayersMessage&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<const UpdateFPSMessage&>& GetUpdateFPSMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const UpdateFPSMessage&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<const ActiveFrameChangedMessage&>& GetActiveFrameChangedMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const ActiveFrameChangedMessage&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<const SetPlayModeMessage&>& GetSetPlayModeMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const SetPlayModeMessage&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<const ViewPlayMessage&>& GetViewPlayMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const ViewPlayMessage&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<const SketchViewMouseMoveMessage&>& GetSketchViewMouseMoveMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const SketchViewMouseMoveMessage&> broadcaster;
    return broadcaster;
}

} // namespace kestopro::messaging

namespace kmsg = kestopro::messaging;

void CSketchView::SyncDocToTimeline()
{
    kmsg::GetSyncTimelineSelectionMessageBroadcaster().BroadcastMessage(kmsg::SyncTimelineSelectionMessage{this, true});
}

namespace {

void AddBounds(CPicObj* object, SRECT* into)
{
    // A layer may have no keyframe at the frame asked for, so a null object is accepted and adds
    // nothing.
    if (!object)
        return;
    CPicBounds b;
    object->GetBounds(&b, true, true);
    RectUnion(into, &b.m_rect, into);
}

bool NoArea(const SRECT& r)
{
    // A rectangle collapsed to a line counts as having no area too: xmin 40 with xmax 40 does,
    // whatever its height.
    return RectIsEmpty(&r) || r.xmin == r.xmax || r.ymin == r.ymax;
}

} // namespace

void CSketchView::UpdateTracks(int first, int last)
{
    kmsg::GetUpdateTracksMessageBroadcaster().BroadcastMessage(kmsg::UpdateTracksMessage{this, first, last});
}

void CSketchView::UpdateLayers()
{
    kmsg::GetUpdateLayersMessageBroadcaster().BroadcastMessage(kmsg::UpdateLayersMessage{this});
}

void CSketchView::SetActiveFrame(int frame)
{
    // The last argument draws the stage even when both frames look alike, provided the frame
    // really changes.
    ShowFrame(frame, false, true);
}

void CSketchView::ShowFrame(int frame, bool redrawNow, bool forceStageDraw)
{
    CPicPage* page = PageObj();
    if (!page)
        return;
    const int count = page->GetNumFrames();
    // With 10 frames, a request for 12 becomes 9 and -1 becomes 0. The max keeps the upper limit
    // at 0 for a page without frames, since clamp needs a low bound that does not exceed the high
    // one.
    frame = std::clamp(frame, 0, std::max(0, count - 1));
    // The view and the page each keep a current frame and can disagree; a difference in either one
    // is enough to do the switch.
    if (frame != m_activeFrame || frame != page->GetCurrentFrame()) {
        if (ActiveText())
            ActivateText(nullptr);
        if (m_stagePlayer)
            m_stagePlayer->ForceRefresh(false);
        ExitGroup(true, true);

        // What differs between the two frames: over the onion range on
        // unlocked layers while onion skins or multiple frames show, else
        // between the old and the new frame.
        const int old = m_activeFrame;
        // Ordered, so that stepping backwards compares and reports the same range as stepping
        // forwards.
        const int lo = std::min(old, frame), hi = std::max(old, frame);
        const bool onion = (m_onionMode & (kEditMultiple | kShowBetween)) != 0;
        int first = old, last = old;
        if (onion) {
            const int start = GetFrameMarkStart(), end = GetFrameMarkEnd();
            // Markers that follow are offsets: going from 4 to 7 with start -2 and end 2 covers 2
            // to 9. Otherwise they are frame numbers, and the range is widened to take in both
            // frames.
            if (m_markersFollow) {
                first = lo + start;
                last = hi + end;
            } else {
                first = std::min(lo, start);
                last = std::max(hi, end);
            }
            first = std::max(0, first);
            last = std::min(count, last);
        }
        SRECT bounds;
        RectSetEmpty(&bounds);
        for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
            CPicLayer* layer = row->GetCPicLayerPtr();
            if (!layer || layer->IsHidden() || layer->IsFolder())
                continue;
            if (onion && !layer->IsLayerLocked()) {
                if (layer->FrameEqual(first, last))
                    continue;
                // Goes from keyframe to keyframe by their lengths. With keys at 0 (length 5) and 5
                // (length 3) and a range of 2 to 6, it adds both and stops when the search goes on
                // from 8.
                for (CPicFrame* key = layer->FindFrame(first); key && key->FrameNum() <= last;) {
                    AddBounds(key, &bounds);
                    const int next = key->FrameNum() + key->GetDuration();
                    // A keyframe without length would not move the search forward, and the loop
                    // would not end.
                    if (key->GetDuration() <= 0)
                        break;
                    key = layer->FindFrame(next);
                }
            } else if (!layer->FrameEqual(lo, hi)) {
                CPicFrame* a = layer->FindFrame(lo);
                CPicFrame* b = layer->FindFrame(hi);
                AddBounds(a, &bounds);
                // Both frames can lie under the same keyframe, whose bounds are then needed once.
                if (b != a)
                    AddBounds(b, &bounds);
            }
        }
        const bool changed = !NoArea(bounds);
        auto makeCurrent = [&] {
            // View, page and root page have to move together; otherwise the test at the top would
            // find them disagreeing on the next call.
            m_activeFrame = frame;
            page->SetCurrentFrame(frame);
            if (CPicObj* root = m_rootPageLink.Get(); root && root->IsPicPage())
                static_cast<CPicPage*>(root)->SetCurrentFrame(frame);
        };
        if (redrawNow) {
            if (changed && !m_stagePlayer)
                InvalidateDocRect(&bounds, false, false);
            makeCurrent();
        } else {
            // As the page reports a change: every view of the page redraws
            // the area where it shows either frame.
            CPicUpdate update;
            if (changed)
                update.Add(&bounds, lo, hi);
            else
                update.AddRange(lo, hi);
            // The same update goes out on both sides of the switch: first while the page still
            // reports the old frame, then once it reports the new one.
            page->GetInvalidateBroadcaster().BroadcastMessage(CPicObj::ObjectInvalidateMessage{&update, page});
            makeCurrent();
            page->GetInvalidateBroadcaster().BroadcastMessage(CPicObj::ObjectInvalidateMessage{&update, page});
        }
        // A 3D tool's handle follows the object to the new frame.
        Refresh3DHandleArea();
        if (changed || forceStageDraw)
            DrawStage(redrawNow);
        kmsg::GetActiveFrameChangedMessageBroadcaster().BroadcastMessage(
            kmsg::ActiveFrameChangedMessage{this, ActiveFrame(), ActiveLayer()});
    }
    // Reached for an unchanged frame as well, so the page is told this view's frame on each call
    // that finds a page.
    if (m_page)
        m_page->SetEditFrame(this, m_activeFrame);
}

void CSketchView::FrameRateChanged(int32_t oldRate, int32_t newRate)
{
    // The notice names no document: a view whose document runs at another
    // rate heard of another document's change, and its motions keep theirs.
    CSketchDoc* doc = GetDocument();
    // Relies on the document holding the new rate before the notice arrives: on a change from 24
    // to 30, a document at 30 passes and one still at 24 stays out. A view without a document
    // passes too.
    if (doc && doc->GetFrameRate() != newRate)
        return;
    NotifyMotionObjectsOfNewFrameRate(oldRate, newRate);
    kmsg::GetUpdateFPSMessageBroadcaster().BroadcastMessage(kmsg::UpdateFPSMessage{this, newRate});
}

void CSketchView::AppActivated(bool front)
{
    if (front)
        UpdateExternalEdits();
    if (!ActiveText())
        return;
    if (front)
        StartBlinkingTextCursor();
    else
        StopBlinkingTextCursor();
}
