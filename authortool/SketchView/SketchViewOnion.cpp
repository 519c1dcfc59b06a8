// Onion skins and the frame markers: the range of frames drawn and edited
// around the current frame, anchored or relative markers, loop range
// playback's markers and the onion popup's operations.
#include "SketchView/SketchView.h"

#include <algorithm>

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StagePlayer.h"

namespace {

// Works out which frames around the active one are drawn and edited together, and keeps the marker
// pairs that bound them. Marker values live in the page, per view; the view holds the mode flags.
// Onion markers are absolute frames while anchored and offsets from m_activeFrame while
// m_markersFollow is set. FirstOnion and LastOnion turn them into a clamped frame range, and
// SetFrameMarkers is the way in for the popup handlers, which pass absolute frames. Loop playback
// switches it to a second pair of markers.
constexpr int kOnionRangeModes = CSketchView::kEditMultiple | CSketchView::kShowBetween;

} // namespace

// Without a page the two onion getters answer -2 and 2, and the loop getters answer 0 and 0.
int CSketchView::GetFrameMarkStart()
{
    return m_page ? m_page->GetFrameMarkStart(this) : -2;
}

int CSketchView::GetFrameMarkEnd()
{
    return m_page ? m_page->GetFrameMarkEnd(this) : 2;
}

int CSketchView::GetLoopStartFrame()
{
    return m_page ? m_page->GetLoopStartFrame(this) : 0;
}

int CSketchView::GetLoopEndFrame()
{
    return m_page ? m_page->GetLoopEndFrame(this) : 0;
}

void CSketchView::SetFrameMarkStart(int frame)
{
    if (m_page)
        m_page->SetFrameMarkStart(this, frame);
}

void CSketchView::SetFrameMarkEnd(int frame)
{
    if (m_page)
        m_page->SetFrameMarkEnd(this, frame);
}

void CSketchView::SetLoopStartFrame(int frame)
{
    if (m_page)
        m_page->SetLoopStartFrame(this, frame);
}

void CSketchView::SetLoopEndFrame(int frame)
{
    if (m_page)
        m_page->SetLoopEndFrame(this, frame);
}

// Setting the mode already in force returns at once, so it neither ends a text edit nor redraws.
void CSketchView::SetOnionMode(int mode)
{
    if (mode == m_onionMode)
        return;
    // Rich text being edited stops being edited: its editor stands on the
    // one frame it was entered at, which the new mode may no longer show
    // alone.
    EndRichTextEditing();
    m_onionMode = mode;
    InvalidateBufferRect(nullptr);
    InvalidateWindow();
    DrawStage(false);
}

void CSketchView::EndRichTextEditing()
{
    IStagePlayer* player = GetStagePlayer(false);
    int start = 0, end = 0;
    // The selection bounds are not used; the call's result alone tells whether this view has rich
    // text being edited.
    if (player && player->GetActiveVeldsparTextSelection(this, start, end))
        ActivateText(nullptr);
}

// Takes absolute frames. With following markers and frame 10 active, 8 and 12 are stored as -2 and
// 2, the form FirstOnion and LastOnion add back to the active frame.
void CSketchView::SetOnionMarkers(int first, int last)
{
    if (m_markersFollow) {
        first -= m_activeFrame;
        last -= m_activeFrame;
    }
    SetFrameMarkStart(first);
    SetFrameMarkEnd(last);
}

int CSketchView::FirstOnion()
{
    const int c = m_activeFrame;
    if (!(m_onionMode & kOnionRangeModes))
        return c;
    const int start = GetFrameMarkStart();
    // Clamped to the first frame: with frame 3 active and an offset of -5 the range starts at 0,
    // not -2.
    if (m_markersFollow)
        return std::max(0, c + start);
    // Anchored markers count while the active frame lies between them. With markers 5 and 12,
    // frame 8 gives a start of 5, but frame 20 falls through and stands alone. LastOnion makes the
    // same test, so both ends collapse together.
    if (start <= c && c <= GetFrameMarkEnd())
        return std::max(0, start);
    return c;
}

int CSketchView::LastOnion()
{
    const int c = m_activeFrame;
    CPicPage* page = PageObj();
    if (!(m_onionMode & kOnionRangeModes) || !page)
        return c;
    const int last = page->GetNumFrames() - 1;
    const int end = GetFrameMarkEnd();
    // On a 10-frame page with frame 8 active and an offset of 5, the end is 9 rather than 13.
    if (m_markersFollow)
        return std::min(last, c + end);
    if (GetFrameMarkStart() <= c && c <= end)
        return std::min(last, end);
    return c;
}

int CSketchView::FirstFrameMarker()
{
    const int marker = m_loopPlayback ? GetLoopStartFrame() : GetFrameMarkStart();
    return m_markersFollow ? marker + m_activeFrame : marker;
}

int CSketchView::LastFrameMarker()
{
    const int marker = m_loopPlayback ? GetLoopEndFrame() : GetFrameMarkEnd();
    return m_markersFollow ? marker + m_activeFrame : marker;
}

// Both frames are absolute. The onion branch converts them to offsets when the markers follow; the
// loop branch stores them as given.
void CSketchView::SetFrameMarkers(int first, int last, bool redraw)
{
    if (m_loopPlayback) {
        SetLoopStartFrame(first);
        SetLoopEndFrame(last);
    } else {
        SetOnionMarkers(first, last);
    }
    if ((m_onionMode & kOnionRangeModes) || m_loopPlayback)
        InvalidateBufferRect(nullptr);
    if (CPicPage* page = PageObj()) {
        CPicUpdate update;
        // An empty page would give -1 as its last frame, so the range is held at 0 to 0.
        update.AddRange(0, std::max(0, page->GetNumFrames() - 1));
        Invalidate(&update, page);
    }
    if (redraw)
        DrawStage(false);
}

// Converts one page's stored markers around that page's own edit frame, not the view's active
// frame. The caller must run it once per change of mode, since a second pass would shift the
// values again.
void CSketchView::AdjustEditMultipleRangeForAnchorMarkers(CDocumentPage* page, bool relative)
{
    if (m_loopPlayback || !page)
        return;
    const int s = page->GetFrameMarkStart(this), e = page->GetFrameMarkEnd(this);
    const int f = page->GetEditFrame(this);
    if (relative) {
        // The clamps keep the edit frame inside the range. Markers 10 and 20 at frame 15 become -5
        // and 5; at frame 25 they become -15 and 0, so anchoring again there gives 10 and 25, not
        // the former pair.
        page->SetFrameMarkStart(this, std::min(s - f, 0));
        page->SetFrameMarkEnd(this, std::max(e - f, 0));
    } else {
        page->SetFrameMarkStart(this, s + f);
        page->SetFrameMarkEnd(this, e + f);
    }
}

void CSketchView::SetFrameMarkerMode(bool relative)
{
    // Returning early matters here, because converting markers already in the wanted form would
    // corrupt them.
    if (relative == m_markersFollow)
        return;
    if (CSketchDoc* doc = GetDocument()) {
        for (CDocumentPage* symbol = doc->GetFirstSymbol(); symbol; symbol = symbol->GetNextPage())
            AdjustEditMultipleRangeForAnchorMarkers(symbol, relative);
        for (CDocumentPage* scene = doc->GetFirstPage(); scene; scene = scene->GetNextPage())
            if (!CSketchDoc::IsInTrash(scene))
                AdjustEditMultipleRangeForAnchorMarkers(scene, relative);
    } else if (m_page) {
        AdjustEditMultipleRangeForAnchorMarkers(m_page, relative);
    }
    m_markersFollow = relative;
    if (CPicPage* page = PageObj()) {
        CPicUpdate update;
        update.AddRange(0, std::max(0, page->GetNumFrames() - 1));
        Invalidate(&update, page);
    }
}

void CSketchView::SetLoopPlayback(bool loop)
{
    m_loopPlayback = loop;
    CPicPage* page = PageObj();
    // Two zeros are taken as markers not yet set. Frame 10 of a 40-frame page then gets 3 to 17,
    // and frame 3 of a 5-frame page gets 0 to 4.
    if (loop && page && GetLoopStartFrame() == 0 && GetLoopEndFrame() == 0) {
        const int c = m_activeFrame;
        SetLoopStartFrame(std::max(0, c - 7));
        SetLoopEndFrame(std::min(page->GetNumFrames() - 1, c + 7));
    }
}

void CSketchView::OnOnionShowThree()
{
    SetFrameMarkers(m_activeFrame - 2, m_activeFrame + 2, true);
}

void CSketchView::OnOnionShowFive()
{
    SetFrameMarkers(m_activeFrame - 5, m_activeFrame + 5, true);
}

void CSketchView::OnOnionShowAll()
{
    // The end passed is one past the last frame; LastOnion brings it back, so a 12-frame page
    // stores 12 when anchored and shows up to 11.
    if (CPicPage* page = PageObj())
        SetFrameMarkers(0, page->GetNumFrames(), true);
}

void CSketchView::OnOnionAnchorMarks()
{
    SetFrameMarkerMode(!m_markersFollow);
}

void CSketchView::OnLoopShiftMarkers()
{
    // Keeps the span and centres it on the active frame. Anchored markers 4 and 9 span 5, so at
    // frame 20 they move to 18 and 23, the odd frame falling after the centre.
    const int length = LastFrameMarker() - FirstFrameMarker();
    const int first = m_activeFrame - length / 2;
    SetFrameMarkers(first, first + length, true);
}

// Copies one marker pair over the other: during loop playback the onion markers go to the loop
// pair, otherwise the loop markers go to the onion pair.
void CSketchView::OnLoopOnionExchangeMarkers(bool anchoredBeforeLoop)
{
    if (m_loopPlayback) {
        const int o = anchoredBeforeLoop ? 0 : m_activeFrame;
        SetFrameMarkers(o + GetFrameMarkStart(), o + GetFrameMarkEnd(), true);
        return;
    }
    const int start = GetLoopStartFrame(), end = GetLoopEndFrame();
    // Following onion markers take the length of the loop range, centred on the active frame,
    // while anchored ones take its exact frames.
    if (m_markersFollow) {
        const int length = end - start;
        const int first = m_activeFrame - length / 2;
        SetFrameMarkers(first, first + length, true);
    } else {
        SetFrameMarkers(start, end, true);
    }
}
