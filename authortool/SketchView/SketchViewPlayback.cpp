// The stage view plays the timeline of its page: frame after frame on the
// sound mix's clock, with the keyframes' sounds and actions, looping over
// the page or the loop range and on through the scenes; the Control menu's
// operations; the stream sounds' sync channel and scrubbing.
#include "SketchView/SketchView.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "AppFramework/SketchDoc.h"
#include "Cursor/KsCursor.h"
#include "SketchView/SketchViewMessages.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "Utility/MasterHandlers.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Exceptions.h"
#include "playerengine/AuthorSound.h"

namespace kmsg = kestopro::messaging;

namespace {

constexpr int kSyncEvent = 0;
constexpr int kSyncStream = 3;
constexpr int kSoundPriority = 10;
constexpr int kPlayOptionsMask = 0xF0;
constexpr uint8_t kButtonsActiveBit = 2;
// Counts failures in a row: DoPlay sets the counter back to zero after each step that completes.
constexpr int kFailedStepsToStop = 3;
constexpr EDIT_TYPE kModifyDocumentType = 274;

// The sync channels' callbacks come on the output's thread: each counts a
// sound frame due for its view (by the view's token), which the view takes
// on the main thread at its next playback step. A token whose view has
// gone is no longer listed and its callbacks do nothing.
std::mutex gSoundFramesLock;
// Every caller holds gSoundFramesLock while it uses the map, since the output's thread and the
// main thread both reach it.
std::map<uintptr_t, int>& PendingSoundFrames()
{
    static std::map<uintptr_t, int> pending;
    return pending;
}
// Starts at 1 because a view's token of 0 means that it has none yet.
uintptr_t gNextSoundToken = 1;

// The channel's reference pointer carries a token, not an address, and must not be followed. The
// lookup uses find so that a callback arriving after ForgetSoundToken cannot list the token again.
bool SketchViewStreamProc(CAuthorSoundChannel* channel)
{
    std::lock_guard<std::mutex> hold(gSoundFramesLock);
    auto it = PendingSoundFrames().find(reinterpret_cast<uintptr_t>(channel->GetRefPtr()));
    if (it != PendingSoundFrames().end())
        ++it->second;
    return true;
}

// Reading and zeroing happen under one lock, so a callback that comes in between is not lost. A
// token that is not listed, 0 among them, yields 0.
int TakePendingSoundFrames(uintptr_t token)
{
    std::lock_guard<std::mutex> hold(gSoundFramesLock);
    auto it = PendingSoundFrames().find(token);
    if (it == PendingSoundFrames().end())
        return 0;
    const int n = it->second;
    it->second = 0;
    return n;
}

// Each layer of the page (folders skipped) whose keyframe at `frame`
// begins exactly there.
template <typename F>
void ForKeyframesBeginningAt(CPicPage* page, int frame, bool visibleOnly, F&& f)
{
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || layer->IsFolder() || (visibleOnly && layer->IsHidden()))
            continue;
        // FindFrame can answer with a keyframe that began earlier: for one that begins at frame 10
        // and still covers 15, asking for 15 calls nothing.
        CPicFrame* key = layer->FindFrame(frame);
        if (key && key->FrameNum() == frame)
            f(key);
    }
}

// Uses up the caller's reference, the one CreateSound gave: after a channel has been handed to the
// mix it must not be touched by the caller. The tag is what StopSyncChannel later removes sounds
// by, so an untagged channel plays on when the view stops.
void AddChannel(CAuthorSoundChannel* channel, const void* tag)
{
    if (!channel)
        return;
    if (tag)
        channel->Tag(tag);
    CAuthorSoundMix::theSoundMix()->AddSound(channel, kSoundPriority);
    channel->Release();
}

} // namespace

// Divides a fixed constant by the rate, rounding to nearest: the constant is doubled, and adding 1
// before the shift does the rounding. A rate of 1572864 gives 83 + 1 = 84, halved to 42. As a
// division of a constant it also works the other way, which DoPlay uses to turn a measured period
// into a rate. Rate 0 gives INT32_MAX, so the next frame is put far off.
int32_t CSketchView::FramePeriod(int32_t rate)
{
    if (rate == 0)
        return INT32_MAX;
    // Widened before the sign is changed, because the negation of INT32_MIN does not fit in 32
    // bits.
    const uint64_t magnitude = rate < 0 ? uint64_t(-int64_t{rate}) : uint64_t(rate);
    const uint64_t q = 131072000u / magnitude + 1;
    if (q >= (uint64_t{1} << 32))
        return INT32_MAX;
    const auto period = static_cast<int32_t>(q >> 1);
    return rate < 0 ? -period : period;
}

void CSketchView::ScriptViewEvent(const char16_t* event)
{
    kestoprocore::scriptevents::GetMasterScriptEventHandler().FireViewEvent(this, event);
}

void CSketchView::SetFPS(int32_t rate)
{
    CSketchDoc* doc = GetDocument();
    // An unchanged rate returns early, so no empty undo step is made.
    if (!doc || doc->GetFrameRate() == rate)
        return;
    CDocumentPage* first = doc->GetFirstPage();
    // The undo step is run on a page; a document without pages takes the rate directly, with no
    // undo.
    if (!first) {
        doc->SetFrameRate(rate);
        return;
    }
    RunAsUndoStep(first, TransactionDescriptor(kModifyDocumentType), [&] {
        // Must come before the new rate is set, so that the saved state holds the old one.
        doc->SaveUndo();
        doc->SetFrameRate(rate);
    });
}

// Pages in the trash stay in the document's page list, so they are stepped over here. A null page
// gives null, which lets callers pass m_page unchecked.
CDocumentPage* CSketchView::NextScene(CDocumentPage* page) const
{
    for (CDocumentPage* p = page ? page->GetNextPage() : nullptr; p; p = p->GetNextPage())
        if (!CSketchDoc::IsInTrash(p))
            return p;
    return nullptr;
}

CDocumentPage* CSketchView::PrevScene(CDocumentPage* page) const
{
    for (CDocumentPage* p = page ? page->GetPrevPage() : nullptr; p; p = p->GetPrevPage())
        if (!CSketchDoc::IsInTrash(p))
            return p;
    return nullptr;
}

void CSketchView::Play(bool startSounds)
{
    if (m_playing)
        return;
    // The timeline hears first, so that it clears its frame selection and
    // stops drawing the onion markers before the first frame is shown.
    kmsg::GetSetPlayModeMessageBroadcaster().BroadcastMessage(kmsg::SetPlayModeMessage{this, true, false});
    // Kept before the mode is turned off; Stop puts it back.
    m_savedOnionMode = m_onionMode;
    SetOnionMode(0);
    m_advanceCount = 0;
    m_failedSteps = 0;
    SRECT bounds;
    SelectionBounds(&bounds, false);
    InvalidateDocRect(&bounds, false, false);
    InvalidateMotionObjectPath(nullptr);
    SetPlaying(true);
    m_soundSynced = false;
    CSketchDoc* doc = GetDocument();
    if (doc)
        m_playOptions = doc->GetPlayOptions();
    // Without a document the period is INT32_MAX, from a rate of 0.
    m_framePeriod = FramePeriod(doc ? doc->GetFrameRate() : 0);
    CAuthorSoundMix* mix = CAuthorSoundMix::theSoundMix();
    // The starting frame is already on show, so the first advance is due one full period from now.
    m_nextFrameTime = mix->Time() + m_framePeriod;
    mix->SetFormat(15);
    // Needs the play options read above. When it succeeds it has also started the sounds of the
    // active frame, which is why the pass below runs only without a sync channel.
    StartSyncChannel();
    CPicPage* page = PageObj();
    if (!m_syncChannel && (m_playOptions & kPlaySounds) && startSounds && page) {
        ForKeyframesBeginningAt(page, m_activeFrame, true, [&](CPicFrame* key) {
            // Event sounds are tagged with the view and so end with StopSyncChannel; sounds of the
            // remaining modes are left untagged and play out. Stream sounds are left to the sync
            // channel.
            if (key->HasSound() && key->GetSoundSyncMode() != kSyncStream)
                AddChannel(key->CreateSound(), key->GetSoundSyncMode() == kSyncEvent ? this : nullptr);
        });
    }
    StartPlaybackTimer();
    kmsg::GetViewPlayMessageBroadcaster().BroadcastMessage(kmsg::ViewPlayMessage{this, kmsg::ViewPlayMessage::kStarted});
}

// The view's tagged sounds are ended even when it is not playing, which also silences what
// DoScrubSound started. While DoPlay changes scene it sets m_keepPlayingAcrossPage, so a Stop
// reached during that change ends the sounds but not the playback.
void CSketchView::Stop()
{
    StopSyncChannel();
    if (!m_playing || m_keepPlayingAcrossPage)
        return;
    m_playing = false;
    SetOnionMode(m_savedOnionMode);
    kmsg::GetSetPlayModeMessageBroadcaster().BroadcastMessage(kmsg::SetPlayModeMessage{this, false, false});
    m_playbackLock = false;
    StopPlaybackTimer();
    InvalidateDocRect(nullptr, false, false);
    if (CSketchDoc* doc = GetDocument())
        kmsg::GetUpdateFPSMessageBroadcaster().BroadcastMessage(kmsg::UpdateFPSMessage{this, doc->GetFrameRate()});
    // Gives back what SaveFrameSelectionForVCR kept before playback. It comes before the selection
    // broadcast so that listeners read the restored selection.
    RestoreFrameSelectionForVCR();
    // The panels that show the selection read it again: the frames and
    // objects of the stopped frame.
    if (m_page)
        ksadocmodel::messaging::GetSelectionChangedMessageBroadcaster().BroadcastMessage({m_page, nullptr});
    kmsg::GetViewPlayMessageBroadcaster().BroadcastMessage(kmsg::ViewPlayMessage{this, kmsg::ViewPlayMessage::kStopped});
}

// Holds one selection at a time: a new call replaces what was kept. Callers therefore stop
// playback first, since Stop restores and drops the kept selection. The frame list is copied,
// while the stage objects are kept as bare pointers for comparison only.
void CSketchView::SaveFrameSelectionForVCR()
{
    m_savedFrameSelection.reset();
    m_savedStageObjects.clear();
    if (CFrameSelectionList* list = GetFrameSelectionList())
        m_savedFrameSelection = std::make_shared<CFrameSelectionList>(*list);
    m_savedStageObjects = GetSelectedStageObjects();
}

void CSketchView::ClearTimelineSelection()
{
    if (CFrameSelectionList* list = GetFrameSelectionList()) {
        // Invalidated while the list still holds the spans, since after the reset it no longer
        // knows which cells to redraw.
        list->Invalidate();
        list->ResetList();
    }
    ClearSelProxy();
}

void CSketchView::SetSelection(const CFrameSelection& span)
{
    CFrameSelectionList* list = GetFrameSelectionList();
    if (!list)
        return;
    // Invalidated twice: here for the cells losing the selection, and after AddItem for those
    // gaining it.
    list->Invalidate();
    list->ResetList();
    list->AddItem(span);
    list->Invalidate();
    // End() lies one past the span: frames 5 to 9 have an End() of 10, so the last track to update
    // is 9.
    if (span.layer)
        UpdateTracks(span.firstFrame, span.End() - 1);
    if (CDocumentPage* page = GetPage())
        page->BroadcastFrameSelectionChanged(list);
}

namespace {

constexpr EDIT_TYPE kSelectFramesType = 116;

// The view's frame selection list takes `span` (`clear`: alone) and its
// layer becomes current.
void TakeFrameSpan(CSketchView& view, const CFrameSelection& span, bool clear)
{
    // SetSelection empties the list by itself; the clearing before it is needed for the selection
    // proxy, which SetSelection leaves alone.
    if (clear) {
        view.ClearTimelineSelection();
        view.SetSelection(span);
    } else if (CFrameSelectionList* list = view.GetFrameSelectionList()) {
        list->AddItem(span);
        list->Invalidate();
        if (CDocumentPage* page = view.GetPage())
            page->BroadcastFrameSelectionChanged(list);
    }
    // The layer is followed without a test, so callers must pass a span that has one; both
    // selection methods below check it.
    span.layer->SetCurrent();
}

} // namespace

// Makes no undo step, unlike SelectTimelineFrames.
void CSketchView::SelectTimelineLayer(CPicLayer* layer, bool clear)
{
    if (layer)
        TakeFrameSpan(*this, CFrameSelection(layer), clear);
}

void CSketchView::SelectTimelineFrames(const CFrameSelection& span, bool clear)
{
    if (!span.layer)
        return;
    CDocumentPage* page = GetPage();
    if (!page) {
        TakeFrameSpan(*this, span, clear);
        return;
    }
    // A selection step of its own, as a click in the timeline makes.
    TryAsUndoStep(page, TransactionDescriptor(kSelectFramesType), [&] { TakeFrameSpan(*this, span, clear); },
                  CDocumentPage::kTransType261);
}

void CSketchView::RestoreFrameSelectionForVCR()
{
    // Read before the kept list is dropped below, as the script event at the end depends on it.
    // With nothing kept, the whole method changes no selection and fires no event.
    const bool hadFrames = m_savedFrameSelection && m_savedFrameSelection->HasSelection();
    if (m_savedFrameSelection) {
        if (CFrameSelectionList* list = GetFrameSelectionList()) {
            *list = *m_savedFrameSelection;
            list->Invalidate();
        }
    }
    CPicLayer* layer = ActiveLayer();
    CPicFrame* key = layer ? layer->FindFrame(m_activeFrame) : nullptr;
    if (!m_savedStageObjects.empty()) {
        // Only objects still on the keyframe are selected again (the kept
        // pointers are compared, never followed); on a classic tween only
        // at the keyframe's own frame.
        const bool tweenedAway = key && key->GetSpanType() == CPicFrame::kClassicTween && key->FrameNum() != m_activeFrame;
        // With a classic tween whose keyframe is at 10, stopping on frame 14 selects nothing
        // again, while stopping on 10 does.
        if (key && !tweenedAway) {
            for (CPicObj* child = key->GetFirstChild(); child; child = child->GetNext())
                if (std::find(m_savedStageObjects.begin(), m_savedStageObjects.end(), child) != m_savedStageObjects.end())
                    child->Select(true, false);
        }
        // Dropped even when nothing matched, so that old pointers are not compared against objects
        // of a later step.
        m_savedStageObjects.clear();
        kmsg::GetActiveFrameChangedMessageBroadcaster().BroadcastMessage(
            kmsg::ActiveFrameChangedMessage{this, ActiveFrame(), ActiveLayer()});
        if (key)
            key->CalcUpdate(nullptr);
    }
    m_savedFrameSelection.reset();
    if (hadFrames)
        ScriptViewEvent(u"frameChanged");
}

namespace {

namespace dmsg = ksadocmodel::messaging;

// While a playback step runs, the document does not hear of font changes or
// deleted pages; each listener gets its own state back afterwards.
class QuietDocumentListeners
{
public:
    explicit QuietDocumentListeners(CSketchDoc* doc)
        : m_fonts(doc ? static_cast<dmsg::ConstListener<dmsg::FontsChangedMessage>*>(doc) : nullptr),
          m_pages(doc ? static_cast<dmsg::ConstListener<dmsg::DocPageDeletedMessage>*>(doc) : nullptr),
          m_fontsWere(m_fonts && m_fonts->IsEnabled()), m_pagesWere(m_pages && m_pages->IsEnabled())
    {
        if (m_fonts)
            m_fonts->SetEnabled(false);
        if (m_pages)
            m_pages->SetEnabled(false);
    }
    // Puts back the state found rather than enabling outright. DoPlay makes this object before its
    // re-entry test, so one can be nested in another: the inner finds the listeners off and leaves
    // them off until the outer ends.
    ~QuietDocumentListeners()
    {
        if (m_fonts)
            m_fonts->SetEnabled(m_fontsWere);
        if (m_pages)
            m_pages->SetEnabled(m_pagesWere);
    }
    QuietDocumentListeners(const QuietDocumentListeners&) = delete;
    QuietDocumentListeners& operator=(const QuietDocumentListeners&) = delete;

private:
    // The pointers must stay declared before the flags: members are initialised in declaration
    // order, and the flags are read through the pointers.
    dmsg::ConstListener<dmsg::FontsChangedMessage>* m_fonts;
    dmsg::ConstListener<dmsg::DocPageDeletedMessage>* m_pages;
    bool m_fontsWere, m_pagesWere;
};

// The busy cursor stays away while a step runs.
struct NoBusyCursorDuringStep {
    NoBusyCursorDuringStep() { ks::Cursor::SuppressBusy(); }
    ~NoBusyCursorDuringStep() { ks::Cursor::RestoreBusy(); }
    // Copying is barred because each copy's destructor would restore the cursor once more than it
    // was suppressed.
    NoBusyCursorDuringStep(const NoBusyCursorDuringStep&) = delete;
    NoBusyCursorDuringStep& operator=(const NoBusyCursorDuringStep&) = delete;
};

} // namespace

void CSketchView::DoPlay()
{
    const QuietDocumentListeners quiet(GetDocument());
    // m_advancing turns away a step that is reached from inside another one, for example through
    // an action or a script event.
    if (!m_playing || m_advancing)
        return;
    CAuthorSoundMix* mix = CAuthorSoundMix::theSoundMix();
    const int64_t now = mix->Time();
    // Sounds that fell due since the last step start first, one DoSoundFrame for each callback
    // counted. m_playing is tested on every pass so that the loop ends if playback does.
    for (int n = TakePendingSoundFrames(m_soundToken); n > 0 && m_playing; --n)
        DoSoundFrame();
    int target = m_activeFrame;
    if (m_syncChannel) {
        if (m_syncChannel->IsPlaying()) {
            m_soundSynced = true;
            // While the sync channel plays, it is the clock: the picture goes to the frame the
            // sound has reached. With frame 12 shown, an elapsed count of 12 means nothing is due,
            // and 15 jumps straight there, dropping 13 and 14.
            target = static_cast<int>(std::min<int64_t>(m_syncChannel->ElapsedFrames(), INT32_MAX));
            if (target <= m_activeFrame)
                return;
        } else {
            // The channel has run out. Its reference is released and the same step goes on by the
            // mix's time, still dropping frames because m_soundSynced stays set.
            m_syncChannel->Release();
            m_syncChannel = nullptr;
        }
    }
    if (!m_syncChannel) {
        if (now < m_nextFrameTime)
            return;
        target = m_activeFrame + 1;
        if (m_soundSynced) {
            // Keep up with the sound: frames are dropped.
            m_nextFrameTime += m_framePeriod;
            // With a period of 42, a frame due at 1000 and a time of 1100, the due time goes to
            // 1042, then 1084, then 1126, and the target ends up three frames on instead of one.
            while (m_nextFrameTime < now) {
                m_nextFrameTime += m_framePeriod;
                ++target;
            }
        } else {
            // Without sound each step moves one frame at most. A late step does not build up a
            // debt: due at 1000 with a period of 42 and taken at 1100, the next is due at 1100,
            // not 1042.
            m_nextFrameTime = std::max(m_nextFrameTime + m_framePeriod, now);
        }
    }
    CSketchDoc* doc = GetDocument();
    CPicPage* page = PageObj();
    if (!doc || !page) {
        Stop();
        return;
    }
    const int n = page->GetNumFrames();
    if (m_loopPlayback && m_page) {
        int start = m_page->GetLoopStartFrame(this), end = m_page->GetLoopEndFrame(this);
        // In this mode the loop markers are offsets from the active frame, so they are made
        // absolute before the comparison.
        if (m_markersFollow) {
            start += m_activeFrame;
            end += m_activeFrame;
        }
        start = std::max(start, 0);
        // The end is capped at the page's last frame, so a range reaching beyond the page still
        // wraps. For a range of 5 to 10, a target of 11 goes to 5, and so does one of 3.
        if (target < start || target > std::min(end, n - 1))
            target = start;
    }
    // A target equal to n means that the page is finished. It is allowed only from the last frame,
    // so dropped frames cannot hide that frame: with 10 frames, a jump from 7 to 12 shows 9, and
    // the step after that gives 10.
    if (target > n - 1)
        target = m_activeFrame == n - 1 ? n : n - 1;
    // Read afresh at each step, so a change to looping or scene play takes effect during playback.
    m_playOptions = doc->GetPlayOptions();
    const bool allScenes = (m_playOptions & kPlayAllScenes) && !m_symbolMode;
    m_advancing = true;
    const NoBusyCursorDuringStep notBusy;
    bool sceneChanged = false, frameChanged = false;
    auto showScene = [&](CDocumentPage* scene) {
        // The flag is set just around the page change, so that a Stop within it does not end
        // playback.
        m_keepPlayingAcrossPage = true;
        SetPage(scene, 0, 0, -1);
        m_keepPlayingAcrossPage = false;
    };
    try {
        if (target == n) {
            // Sound belonging to the end of the page is cut here; StartSyncChannel further down
            // begins again at the frame then shown.
            StopSyncChannel();
            CDocumentPage* next = NextScene(m_page);
            if (next && allScenes) {
                showScene(next);
                ShowFrame(0, true, true);
                sceneChanged = frameChanged = true;
            } else if (m_playOptions & kPlayLoop) {
                if (allScenes) {
                    CDocumentPage* first = doc->GetFirstPage();
                    if (first && CSketchDoc::IsInTrash(first))
                        first = NextScene(first);
                    if (first && first != m_page) {
                        showScene(first);
                        sceneChanged = true;
                    }
                }
                // Taken after a possible scene change. On a page with one frame the loop goes from
                // 0 to 0, and then no frame event is fired.
                const int old = m_activeFrame;
                ShowFrame(0, true, true);
                frameChanged = sceneChanged || old != 0;
            } else {
                Stop();
            }
        } else {
            ShowFrame(target, true, false);
            frameChanged = true;
            if (m_soundSynced) {
                kmsg::GetUpdateFPSMessageBroadcaster().BroadcastMessage(kmsg::UpdateFPSMessage{this, doc->GetFrameRate()});
            } else {
                // The last eight step times are kept in a ring. m_advanceCount is never wrapped,
                // so it tells both the slot to use and how many entries are filled.
                m_advanceTimes[m_advanceCount % 8] = now;
                ++m_advanceCount;
                // Reports after 3, 7, 11 and so on steps. At 3 the span is two intervals; at 11 it
                // is the full seven, from slot 3 (the oldest) to slot 2 (the newest). The span is
                // at least 2, so the division below never meets zero.
                if (m_advanceCount % 4 == 3) {
                    const int span = std::min(7, m_advanceCount - 1);
                    const int64_t newest = m_advanceTimes[(m_advanceCount - 1) % 8];
                    const int64_t oldest = m_advanceTimes[(m_advanceCount - 1 - span) % 8];
                    const auto average = static_cast<int32_t>(static_cast<uint32_t>(newest - oldest) / static_cast<uint32_t>(span));
                    // A measured period less than a quarter over the wanted one is shown as the
                    // document's own rate, which keeps the display steady. For a period of 42 the
                    // limit is 52: an average of 50 shows the set rate, and 60 shows the rate
                    // worked out by FramePeriod.
                    const int32_t rate = average < ((m_framePeriod * 5) >> 2) ? doc->GetFrameRate() : FramePeriod(average);
                    kmsg::GetUpdateFPSMessageBroadcaster().BroadcastMessage(kmsg::UpdateFPSMessage{this, rate});
                }
            }
        }
        // Both are tested again because the code above may have stopped playback or moved to
        // another page.
        if (m_playing && (page = PageObj()) != nullptr) {
            // Comes before the keyframes: a channel started here has already begun the sounds of
            // this frame, and the test of m_syncChannel below keeps them from starting twice.
            StartSyncChannel();
            // Hidden layers are included, so their frame actions run as well. A keyframe's actions
            // run before its sound starts.
            ForKeyframesBeginningAt(page, m_activeFrame, false, [&](CPicFrame* key) {
                if ((m_playOptions & kPlayFrameActions) && !key->Actions().IsEmpty())
                    DoActions(&key->Actions());
                if ((m_playOptions & kPlaySounds) && !m_syncChannel && key->HasSound() &&
                    key->GetSoundSyncMode() != kSyncStream)
                    AddChannel(key->CreateSound(), this);
            });
        }
        // Fired once the new frame is on show and its actions have run, with the scene's event
        // ahead of the frame's.
        if (sceneChanged)
            ScriptViewEvent(u"layerChanged");
        if (frameChanged)
            ScriptViewEvent(u"frameChanged");
        m_failedSteps = 0;
    } catch (const CException& e) {
        // A failing frame action ends its step; one failing on every step
        // stops playback instead of failing silently for ever.
        std::fprintf(stderr, "kestopro: playback step at frame %d failed: %s\n", m_activeFrame, e.what());
        // Cleared before a possible Stop, and on this path too, since a flag left set would turn
        // away every later step.
        m_advancing = false;
        if (++m_failedSteps >= kFailedStepsToStop)
            Stop();
        return;
    }
    m_advancing = false;
}

// ----- The Control menu

void CSketchView::RefreshPlayOptions()
{
    if (CSketchDoc* doc = GetDocument())
        m_playOptions = doc->GetPlayOptions();
}

// In a scene-by-scene play, another scene in either direction is enough, even if this one has a
// single frame.
bool CSketchView::HasFrames()
{
    RefreshPlayOptions();
    const bool allScenes = (m_playOptions & kPlayAllScenes) && !m_symbolMode;
    if (allScenes && (NextScene(m_page) || PrevScene(m_page)))
        return true;
    CPicPage* page = PageObj();
    return page && page->GetNumFrames() > 1;
}

bool CSketchView::StepBackEnabled()
{
    RefreshPlayOptions();
    const bool allScenes = (m_playOptions & kPlayAllScenes) && !m_symbolMode;
    // An earlier scene enables the command on its own, whatever the frame and even while text is
    // being edited.
    if (allScenes && PrevScene(m_page))
        return true;
    return m_activeFrame > 0 && !ActiveText();
}

bool CSketchView::StepForwardEnabled()
{
    RefreshPlayOptions();
    const bool allScenes = (m_playOptions & kPlayAllScenes) && !m_symbolMode;
    if (allScenes && NextScene(m_page))
        return true;
    CPicPage* page = PageObj();
    return page && m_activeFrame < page->GetNumFrames() - 1 && !ActiveText();
}

namespace {

// While a VCR step moves, the property inspector does not follow each
// change; afterwards its updates resume and the frame selection the step
// saved comes back, however the step ends.
struct RestoreVCRSelection {
    // The hook is optional. What it returns is held as an opaque pointer, and letting go of it
    // resumes the inspector's updates.
    explicit RestoreVCRSelection(CSketchView* v)
        : view(v), inspector(CSketchView::s_suspendInspectorUpdates ? CSketchView::s_suspendInspectorUpdates()
                                                                    : nullptr)
    {
    }
    ~RestoreVCRSelection()
    {
        // Released first, so that the inspector is following again when the selection comes back.
        inspector.reset();
        view->RestoreFrameSelectionForVCR();
    }
    RestoreVCRSelection(const RestoreVCRSelection&) = delete;
    RestoreVCRSelection& operator=(const RestoreVCRSelection&) = delete;
    CSketchView* view;
    std::shared_ptr<void> inspector;
};

} // namespace

void CSketchView::OnVCRPlay()
{
    if (m_playing) {
        Stop();
        return;
    }
    RefreshPlayOptions();
    const bool allScenes = (m_playOptions & kPlayAllScenes) && !m_symbolMode;
    // Play starts over only when there is nothing ahead: on the last frame (index 9 of 10) with no
    // further scene to go on to.
    if (!(allScenes && NextScene(m_page))) {
        CPicPage* page = PageObj();
        if (!page || m_activeFrame >= page->GetNumFrames() - 1)
            OnVCRRewind();
    }
    // Must follow the rewind, which ends by restoring and dropping the kept selection. This one is
    // kept until Stop.
    SaveFrameSelectionForVCR();
    Play(true);
}

void CSketchView::OnVCRRewind()
{
    RefreshPlayOptions();
    const bool allScenes = (m_playOptions & kPlayAllScenes) && !m_symbolMode;
    if (allScenes) {
        if (CSketchDoc* doc = GetDocument()) {
            CDocumentPage* first = doc->GetFirstPage();
            if (first && CSketchDoc::IsInTrash(first))
                first = NextScene(first);
            if (first && first != m_page)
                SetPage(first, 0, 0, -1);
        }
    }
    // Stop comes before the save: if playback was running, Stop would otherwise use up the
    // selection just kept.
    Stop();
    SaveFrameSelectionForVCR();
    // From here each way out restores the selection, so the timeline can be cleared for the move.
    RestoreVCRSelection keep(this);
    ClearTimelineSelection();
    int frame = 0;
    if (m_loopPlayback && m_page) {
        const int start = m_page->GetLoopStartFrame(this), end = m_page->GetLoopEndFrame(this);
        // With a range of 5 to 10, rewinding from 8 goes to 5, and a second rewind from 5 goes to
        // 0. Outside the range it goes to 0 directly.
        if (m_activeFrame > start && m_activeFrame <= end)
            frame = start;
    }
    const int old = m_activeFrame;
    ShowFrame(frame, false, true);
    if (old != m_activeFrame)
        ScriptViewEvent(u"frameChanged");
}

void CSketchView::OnVCRStepBack()
{
    Stop();
    SaveFrameSelectionForVCR();
    RestoreVCRSelection keep(this);
    ClearTimelineSelection();
    RefreshPlayOptions();
    const bool allScenes = (m_playOptions & kPlayAllScenes) && !m_symbolMode;
    // The previous scene is entered only from frame 0; from any other frame the step stays within
    // the page.
    if (allScenes && m_activeFrame == 0) {
        if (CDocumentPage* prev = PrevScene(m_page)) {
            SetPage(prev, 0, 0, -1);
            ShowFrame(16000, false, true);
            ScriptViewEvent(u"layerChanged");
            ScriptViewEvent(u"frameChanged");
            return;
        }
    }
    const int old = m_activeFrame;
    ShowFrame(m_activeFrame - 1, false, true);
    // Whether the frame really changed is read from m_activeFrame, so a step that goes nowhere
    // fires no event.
    if (old != m_activeFrame)
        ScriptViewEvent(u"frameChanged");
}

void CSketchView::OnVCRStepForward()
{
    Stop();
    SaveFrameSelectionForVCR();
    RestoreVCRSelection keep(this);
    ClearTimelineSelection();
    RefreshPlayOptions();
    const int old = m_activeFrame;
    ShowFrame(m_activeFrame + 1, false, true);
    // The move within the page is tried first, and an unchanged frame is taken to mean that the
    // end was reached. Only then is the next scene looked for.
    if (old != m_activeFrame) {
        ScriptViewEvent(u"frameChanged");
        return;
    }
    const bool allScenes = (m_playOptions & kPlayAllScenes) && !m_symbolMode;
    if (allScenes) {
        if (CDocumentPage* next = NextScene(m_page)) {
            SetPage(next, 0, 0, -1);
            ShowFrame(0, false, true);
            ScriptViewEvent(u"layerChanged");
            ScriptViewEvent(u"frameChanged");
        }
    }
}

void CSketchView::OnVCRFastForward()
{
    RefreshPlayOptions();
    Stop();
    SaveFrameSelectionForVCR();
    RestoreVCRSelection keep(this);
    ClearTimelineSelection();
    const bool allScenes = (m_playOptions & kPlayAllScenes) && !m_symbolMode;
    if (allScenes) {
        CDocumentPage* last = m_page;
        // Follows the chain to the last scene outside the trash. With no current page it ends at
        // once and `last` stays null.
        for (CDocumentPage* next = NextScene(last); next; next = NextScene(last))
            last = next;
        if (last && last != m_page)
            SetPage(last, 0, 0, -1);
    }
    int frame = 16000;
    if (m_loopPlayback && m_page) {
        const int start = m_page->GetLoopStartFrame(this), end = m_page->GetLoopEndFrame(this);
        // The mirror of the rewind: with a range of 5 to 10, frame 7 goes to 10, while from 10
        // itself the command goes on past the range.
        if (m_activeFrame >= start && m_activeFrame < end)
            frame = end;
    }
    ShowFrame(frame, false, true);
}

namespace {

// Puts the low four bits of the options into the upper half of the display flags and keeps the
// lower half. Options of 5 with flags of 0x22 give 0x52.
void WritePlayOptions(CSketchDoc* doc, int options)
{
    if (!doc)
        return;
    doc->SetDisplayFlags(static_cast<uint8_t>((doc->GetDisplayFlags() & ~kPlayOptionsMask) | ((options & 0x0F) << 4)));
}

} // namespace

void CSketchView::OnPlayLoop()
{
    // Refreshed first, so that the toggle turns the document's present setting and not an older
    // copy in the view.
    RefreshPlayOptions();
    m_playOptions ^= kPlayLoop;
    WritePlayOptions(GetDocument(), m_playOptions);
}

void CSketchView::OnPlayPlayallpages()
{
    RefreshPlayOptions();
    m_playOptions ^= kPlayAllScenes;
    WritePlayOptions(GetDocument(), m_playOptions);
}

void CSketchView::OnViewButtonsActive()
{
    SetLiveButton(nullptr);
    m_buttonsActive = !m_buttonsActive;
    InvalidateDocRect(nullptr, false, false);
    if (CSketchDoc* doc = GetDocument()) {
        const uint8_t flags = doc->GetDisplayFlags();
        // Changes a single bit, so the play options in the upper half of the same byte are kept.
        doc->SetDisplayFlags(static_cast<uint8_t>(m_buttonsActive ? (flags | kButtonsActiveBit) : (flags & ~kButtonsActiveBit)));
    }
}

void CSketchView::OnPlayMuteSounds()
{
    CSketchDoc* doc = GetDocument();
    const bool on = doc ? doc->GetSoundEnabled() : (m_playOptions & kPlaySounds) != 0;
    if (on) {
        // Empties the whole mix, not just the sounds tagged with this view, so untagged ones end
        // too.
        CAuthorSoundMix::theSoundMix()->RemoveAll();
        m_playOptions &= ~kPlaySounds;
    } else {
        m_playOptions |= kPlaySounds;
    }
    if (doc)
        doc->SetSoundEnabled(!on);
}

// ----- Sounds

bool CSketchView::StartSyncChannel()
{
    // Can be called at every step: a channel already running is left as it is.
    if (m_syncChannel)
        return true;
    CPicPage* page = PageObj();
    CSketchDoc* doc = GetDocument();
    if (!(m_playOptions & kPlaySounds) || !page || !doc || doc->GetFrameDelay44() <= 0)
        return false;
    // One visible layer with a stream sound over the active frame is enough, even if the sound
    // began earlier. Without one no channel is made, and playback keeps to the mix's time.
    bool covered = false;
    for (CPicObj* row = page->GetFirstChild(); row && !covered; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || layer->IsFolder() || layer->IsHidden())
            continue;
        CPicFrame* key = layer->FindFrame(m_activeFrame);
        covered = key && key->HasSound() && key->GetSoundSyncMode() == kSyncStream;
    }
    if (!covered)
        return false;
    CAuthorSoundMix* mix = CAuthorSoundMix::theSoundMix();
    CAuthorSound sync;
    sync.format = static_cast<uint16_t>(mix->MixFormat() & 0x0F);
    // Scales the frame's length to the rate of the sync format: 1838 with a shift of 1 gives 919
    // samples, so one buffer of the channel lasts one frame. A length of 0 could not serve as a
    // clock and is refused.
    sync.nSamples = static_cast<uint32_t>(doc->GetFrameDelay44() >> sync.RateShift());
    if (sync.nSamples == 0)
        return false;
    // Allotted once and kept across later channels until ForgetSoundToken. It is listed before the
    // channel goes into the mix, so that the first callback finds it.
    if (!m_soundToken) {
        std::lock_guard<std::mutex> hold(gSoundFramesLock);
        m_soundToken = gNextSoundToken++;
        PendingSoundFrames()[m_soundToken] = 0;
    }
    m_syncChannel = new CAuthorSoundChannel;
    // The view's own reference, given back by StopSyncChannel, or by DoPlay when the channel has
    // stopped playing.
    m_syncChannel->AddRef();
    m_syncChannel->SetSound(sync);
    // Starts the count as if the sound had played since frame 0: at frame 30 with 919 samples
    // each, that is 27570, so the elapsed frames match the timeline. The product is taken in 64
    // bits.
    m_syncChannel->SetSamplesPlayed(int64_t{m_activeFrame} * sync.nSamples);
    m_syncChannel->SetRefPtr(reinterpret_cast<void*>(m_soundToken));
    m_syncChannel->SetStreamProc(SketchViewStreamProc);
    // A negative value tells DoSoundFrame to begin at the active frame and to join stream sounds
    // already under way.
    m_nextSoundFrame = -1;
    // Added last, when the token and the callback are in place, because the output's thread may
    // use the channel from here on.
    mix->AddSound(m_syncChannel, kSoundPriority);
    // The frame the channel starts on has its sounds at once.
    DoSoundFrame();
    return true;
}

void CSketchView::StopSyncChannel()
{
    if (m_syncChannel) {
        m_syncChannel->Stop();
        m_syncChannel->Release();
        m_syncChannel = nullptr;
    }
    // Throws away counts left by the old channel, which the next one would otherwise take as
    // frames of its own.
    TakePendingSoundFrames(m_soundToken);
    CAuthorSoundMix::theSoundMix()->RemoveTagged(this);
}

void CSketchView::ForgetSoundToken()
{
    if (!m_soundToken)
        return;
    std::lock_guard<std::mutex> hold(gSoundFramesLock);
    // Erased under the lock, so a callback is either finished or finds nothing. With the token
    // back at 0, a later StartSyncChannel takes a new one.
    PendingSoundFrames().erase(m_soundToken);
    m_soundToken = 0;
}

// Starts the sounds of one frame and moves on by one. The sound's frame is counted apart from
// m_activeFrame, so no keyframe's sound is missed when the picture drops frames.
void CSketchView::DoSoundFrame()
{
    CPicPage* page = PageObj();
    CSketchDoc* doc = GetDocument();
    if (!page || !doc)
        return;
    const int delay = doc->GetFrameDelay44();
    int k = m_nextSoundFrame;
    if (k < 0) {
        k = m_activeFrame;
        // Stream sounds that began before k join part-way through.
        for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
            CPicLayer* layer = row->GetCPicLayerPtr();
            if (!layer || layer->IsFolder() || layer->IsHidden())
                continue;
            CPicFrame* key = layer->FindFrame(k);
            // Sounds beginning exactly at k are left to the pass at the end of the method, so that
            // none is started twice.
            if (!key || !key->HasSound() || key->GetSoundSyncMode() != kSyncStream || key->FrameNum() >= k)
                continue;
            CAuthorSoundChannel* channel = key->CreateSound();
            if (!channel)
                continue;
            int64_t offset = int64_t{k - key->FrameNum()} * delay;
            const int64_t length = std::min<int64_t>(channel->outPoint44, static_cast<int64_t>(channel->Sound().GetDuration44())) -
                                   channel->inPoint44;
            // Whole passes already over are taken off the loops. With the sound begun at frame 10,
            // k at 25 and a delay of 1838, the offset is 27570; for a length of 10000, five loops
            // become three and 7570 remains. A length of 0 or less skips the division.
            if (length > 0 && offset / length >= 1) {
                channel->loops = static_cast<int32_t>(std::max<int64_t>(0, channel->loops - offset / length));
                offset %= length;
            }
            // The in point is moved on only while the channel is handed to the mix and put back
            // afterwards, so later readers find the start of the sound itself.
            const int32_t in = channel->inPoint44;
            channel->inPoint44 = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, in + offset));
            for (int i = 0; i < channel->envelope.Count(); ++i) {
                uint32_t& mark = channel->envelope.points[i].mark44;
                // Envelope marks move back by the same offset. Those already passed become 0
                // instead of wrapping round as unsigned values: with 7570, a mark at 9000 goes to
                // 1430 and one at 5000 to 0.
                mark = mark > offset ? static_cast<uint32_t>(mark - offset) : 0;
            }
            // No loops left means that the sound ended before k, so the channel is only released.
            if (channel->loops > 0) {
                channel->Tag(this);
                CAuthorSoundMix::theSoundMix()->AddSound(channel, kSoundPriority);
            }
            channel->inPoint44 = in;
            channel->Release();
        }
    }
    ForKeyframesBeginningAt(page, k, true, [&](CPicFrame* key) {
        if (!key->HasSound())
            return;
        const int mode = key->GetSoundSyncMode();
        // Stream and event sounds carry the view's tag and end with StopSyncChannel; the other
        // modes play on.
        AddChannel(key->CreateSound(), mode == kSyncStream || mode == kSyncEvent ? this : nullptr);
    });
    m_nextSoundFrame = k + 1;
}

// Plays just the piece of each stream sound that lies under the active frame, as the playhead is
// moved by hand.
void CSketchView::DoScrubSound()
{
    CPicPage* page = PageObj();
    CSketchDoc* doc = GetDocument();
    if (!(m_playOptions & kPlaySounds) || !page || !doc)
        return;
    const int delay = doc->GetFrameDelay44();
    if (delay <= 0)
        return;
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || layer->IsFolder())
            continue;
        CPicFrame* key = layer->FindFrame(m_activeFrame);
        if (!key || !key->HasSound() || key->GetSoundSyncMode() != kSyncStream)
            continue;
        CAuthorSoundChannel* channel = key->CreateSound();
        if (!channel)
            continue;
        int64_t offset = int64_t{m_activeFrame - key->FrameNum()} * delay;
        const auto duration = static_cast<int64_t>(channel->Sound().GetDuration44());
        // For a duration of 10000 and an offset of 27570, two passes are over: with three loops
        // the offset wraps to 7570, while with two it stays and lies past the sound's end.
        if (duration > 0 && offset > duration && offset / duration < key->GetSoundLoops())
            offset %= duration;
        for (int i = 0; i < channel->envelope.Count(); ++i) {
            uint32_t& mark = channel->envelope.points[i].mark44;
            mark = mark > offset ? static_cast<uint32_t>(mark - offset) : 0;
        }
        // The slice is exactly one frame long and played once. The sums are made in 64 bits and
        // capped, so a far frame cannot overflow the 32-bit points.
        const int64_t in = offset + key->GetSoundInPoint44();
        channel->inPoint44 = static_cast<int32_t>(std::min<int64_t>(in, INT32_MAX));
        channel->outPoint44 = static_cast<int32_t>(std::min<int64_t>(in + delay, INT32_MAX));
        channel->loops = 1;
        // Tagged with the view, so Stop silences it even when the view is not playing.
        AddChannel(channel, this);
    }
}
