/*
 * Turns the toolkit's events on one stage node into work on a drawing document, and the document's
 * and colour manager's messages into edits and repaints. Three coordinate spaces meet here: the
 * node's own, the buffer's device pixels (the node's less GetScrolledOffset) and document units,
 * reached through DeviceToDoc and DocToDevice. Painting brings an off-screen buffer up to date,
 * copies it and strokes the caret on top. AttachDoc and ReleaseAttachedDocument bracket the time
 * in which the document's messages arrive, and the caret's start and stop bracket the life of the
 * input-method client that sees key events first.
 */
#include "kestopro/workspace/TarvelSketchView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "SketchView/FocusManager.h"
#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchViewMessages.h"
#include "DrawingTools/BuiltinTools.h"
#include "History/Undo.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicVeldsparTextSelection.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "Renderer/Draw.h"
#include "Stage/DragGuideGesture.h"
#include "LiveStage/LiveStage.h"
#include "Stage/RulerAddGuideCapture.h"
#include "Timeline/TimelineModel.h"
#include "Timeline/TrackControl.h"
#include "kestopro/workspace/ContextMenu.h"
#include "kestopro/workspace/SketchViewHost.h"
#include "nubraui/drawbot/Drawbot.h"
#include "AppDocuments/KsDocument.h"
#include "SketchView/StageClipboard.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "nubraui/clipboard/Clipboard.h"
#include "revozodod/FileSupport.h"
#include "shell/App.h"

using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;
using nubraui::ui::PointF;
using nubraui::ui::UI_Node;

namespace tarvel {

// The stage view's scroll host over the toolkit's scroll view: view pixels
// are the scroll view's content coordinates.
class SketchScrollAdapter : public SketchScrollHost
{
public:
    // The scroll view is borrowed, not owned: it has to outlive the adapter, or
    // SetScrollView(nullptr) has to come first.
    explicit SketchScrollAdapter(nubraui::ui::UI_ScrollView* scroll) : m_scroll(scroll) {}
    SRECT GetContentRect() override
    {
        const PointF size = m_scroll->GetContentSize();
        // SRECT lists xmin, xmax, ymin, ymax, so content of 800 by 600 is {0, 800, 0, 600}.
        return SRECT{0, static_cast<SCOORD>(size.x), 0, static_cast<SCOORD>(size.y)};
    }
    void SetContentRect(const SRECT& rect) override
    {
        // Only the size is passed on; a rectangle that does not start at 0 loses its origin.
        m_scroll->SetContentSize(PointF{static_cast<float>(rect.xmax - rect.xmin), static_cast<float>(rect.ymax - rect.ymin)});
    }
    SRECT GetViewedContentRect() override
    {
        const PointF at = m_scroll->GetScrollPosition();
        const nubraui::ui::RectF visible = m_scroll->UI_GetLocalRectF(false);
        // Position and size are cut to whole pixels separately, so the width does not flicker with
        // the scroll fraction: at 10.7 with a width of 100.5 the range is 10 to 110.
        const auto x = static_cast<SCOORD>(at.x), y = static_cast<SCOORD>(at.y);
        return SRECT{x, x + static_cast<SCOORD>(visible.width), y, y + static_cast<SCOORD>(visible.height)};
    }
    void ScrollIntoView(const SRECT& rect) override
    {
        // The rectangle's top left corner becomes the scroll position, even when the rectangle is
        // already in view; its size plays no part.
        m_scroll->ScrollTo(PointF{static_cast<float>(rect.xmin), static_cast<float>(rect.ymin)});
    }

private:
    nubraui::ui::UI_ScrollView* m_scroll;
};

} // namespace tarvel

namespace {

// The lowest frame rate a document can have, 0.01 frames per second.
constexpr double kLowestFrameRate = 0.01;
// These are key codes as GetKeyCode gives them, not characters: G is 5 here, while its character
// code is 71.
constexpr int16_t kKeyG = 5, kKeyX = 7, kKeyTab = 48, kKeyDelete = 51, kKeyEscape = 53, kKeyCommand = 55,
                  kKeyShift = 56, kKeyOption = 58, kKeyForwardDelete = 117;

// 115 and 119 are Home and End and 123 to 126 the arrows, as in the input client's own list. 116
// and 121 are in this set but not in that one, so the client lets them through to the view.
bool IsNavigationKey(int16_t code)
{
    switch (code) {
    case 115: case 116: case 119: case 121: case 123: case 124: case 125: case 126: return true;
    default: return false;
    }
}

signed char Flag(uint8_t modifiers, uint8_t bit)
{
    return (modifiers & bit) ? 1 : 0;
}

// A null page counts as not in the trash, and only the immediate parent is compared.
bool InTrash(CDocumentPage* page)
{
    return page && page->GetParentID() == kTrashFolderID;
}

} // namespace

// Subscribes to what outlives a single document: fonts, frame rate and the colour manager's fill
// and stroke messages. The document's own messages are added by AttachDoc. The GESTURE hooks are
// shared by all views; their lambdas capture nothing and get the view as an argument, so a second
// view that sets them again changes nothing.
TarvelSketchView::TarvelSketchView(kestopro::KsDocument& document) : kestopro::DocumentView(document)
{
    // The node shows the pasteboard, makes its buffer at the first paint
    // and starts at 100 %.
    m_pasteboardMode = kWithPasteboard;
    BufferNeedsResize();
    // The arrow drags ruler guides with the stage's guide drag.
    GESTURE::guideGestureMaker = [](TOOL* tool, CSketchView* view,
                                    CGuideLine* guide) -> std::unique_ptr<DragGesture> {
        return std::make_unique<DragGuideGesture>(tool, view, guide);
    };
    // A position typed in the guide's dialog lands as a finished drag.
    GESTURE::guidePlacer = [](CSketchView* view, CGuideLine* guide, int32_t position) {
        DragGuideGesture(nullptr, view, guide).PlaceAt(position);
    };
    // The arrow's Smooth and Straighten options refit the selection.
    GESTURE::smoothSelection = [](CSketchView* view) { view->OldSmooth(); };
    GESTURE::straightenSelection = [](CSketchView* view) { view->OldStraighten(); };
    // A pixel is 20 document units, so 100 % is a scale of one twentieth; in 16.16 fixed point
    // that is 65536 / 20 = 3276.8, rounded to 3277.
    m_zoom = MATRIX{3277, 0, 0, 3277, 0, 0};
    orrin::messaging::Listener<const ksadocmodel::messaging::FontsChangedMessage&>::ListenTo(
        ksadocmodel::messaging::GetFontsChangedMessageBroadcaster());
    orrin::messaging::Listener<const ksadocmodel::messaging::FramePerSecondChangedMessage&>::ListenTo(
        ksadocmodel::messaging::GetFramePerSecondChangedMessageBroadcaster());
    orrin::messaging::Listener<const FillChangedMessage&>::ListenTo(theColorManager.m_fillChangedBroadcaster);
    orrin::messaging::Listener<const StrokeColorChangedMessage&>::ListenTo(theColorManager.m_strokeColorChangedBroadcaster);
    orrin::messaging::Listener<const StrokeStyleChangedMessage&>::ListenTo(theColorManager.m_strokeStyleChangedBroadcaster);
    orrin::messaging::Listener<const StrokeSizeChangedMessage&>::ListenTo(theColorManager.m_strokeSizeChangedBroadcaster);
    orrin::messaging::Listener<const StrokePatternChangedMessage&>::ListenTo(
        theColorManager.m_strokePatternChangedBroadcaster);
    orrin::messaging::Listener<const StrokeParameterChangedMessage&>::ListenTo(
        theColorManager.m_strokeParameterChangedBroadcaster);
    nubraui::ui::UI_NodeManager* nodes = nubraui::ui::UI_NodeManager::Get(true);
    // UI_DoTimerNotify receives the ticks of all three timers and tells them apart by these IDs
    // alone, so they must differ.
    mPlaybackTimerID = nodes->GetUniqueTimerID();
    mCaretTimerID = nodes->GetUniqueTimerID();
    mStagePlayerTimerID = nodes->GetUniqueTimerID();
    mCaretOn = false;
    UI_RegisterMouseFilter(true);
    UI_RegisterKeyboardFilter(true);
}

TarvelSketchView::~TarvelSketchView()
{
    // A drag on this node ends (cancelled) while the node is whole.
    if (nubraui::ui::UI_NodeManager* manager = nubraui::ui::UI_NodeManager::Get(false))
        manager->NodeDestroyed(this);
    UI_RegisterMouseFilter(false);
    // The attached document must still be alive here, since its broadcasters and stage player are
    // reached through it. After an earlier release this call does nothing.
    ReleaseAttachedDocument();
    UI_RegisterKeyboardFilter(false);
    // The active view is a global pointer, which would otherwise go on naming a destroyed view.
    if (::GetActiveSketchView() == this)
        ::SetActiveSketchView(nullptr);
    // The base class's host pointer is cleared while the adapter it points to still exists, before
    // the members are destroyed.
    SetScrollHost(nullptr);
}

// ---------------------------------------------------------------------------
// Document

CSketchDoc* TarvelSketchView::GetDocument()
{
    return m_attached ? m_attached->GetSketchDoc() : nullptr;
}

// A null document, or one that is not a KsDocument, leaves the view without a document, and
// GetDocument then answers null. Release the current document before attaching another: this
// method only replaces the pointer and does not end the earlier subscriptions.
void TarvelSketchView::AttachDoc(kestopro::BaseDocument* document)
{
    m_attached = document && document->IsKsDocument() ? static_cast<kestopro::KsDocument*>(document) : nullptr;
    if (CSketchDoc* doc = GetDocument()) {
        CSketchDocBroadcasters& from = BroadcastersOf(*doc);
        orrin::messaging::Listener<const InvalidateViewMessage&>::ListenTo(from.GetInvalidateViewBroadcaster());
        orrin::messaging::Listener<const DocumentPageChangedMessage&>::ListenTo(from.GetPageChangedBroadcaster());
        orrin::messaging::Listener<const DocumentPageDeletedMessage&>::ListenTo(from.GetPageDeletedBroadcaster());
        orrin::messaging::Listener<const DocumentTitleChangedMessage&>::ListenTo(from.GetTitleChangedBroadcaster());
    }
    // A view activated before it had a document got no timer in ActivateView, so the timer starts
    // here.
    if (IsActiveView())
        InstallStagePlayerTimer();
}

// Undoes AttachDoc. Everything that needs the document comes first and m_attached is cleared last,
// because GetDocument reads it. Without a document the method returns at once, so calling it again
// is harmless.
void TarvelSketchView::ReleaseAttachedDocument()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return;
    ClearInPlaceStack();
    m_groupLink.Unlink();
    m_rootPageLink.Unlink();
    m_liveButtonLink.Unlink();
    m_editedTextLink.Unlink();
    m_editFillShapeLink.Unlink();
    CSketchDocBroadcasters& from = BroadcastersOf(*doc);
    orrin::messaging::Listener<const InvalidateViewMessage&>::StopListeningTo(from.GetInvalidateViewBroadcaster());
    orrin::messaging::Listener<const DocumentPageChangedMessage&>::StopListeningTo(from.GetPageChangedBroadcaster());
    orrin::messaging::Listener<const DocumentPageDeletedMessage&>::StopListeningTo(from.GetPageDeletedBroadcaster());
    orrin::messaging::Listener<const DocumentTitleChangedMessage&>::StopListeningTo(from.GetTitleChangedBroadcaster());
    UI_RemoveTimer(mStagePlayerTimerID, true);
    UI_RemoveTimer(mPlaybackTimerID, false);
    // The view leaves the live stage's list of views (the player stays with
    // the document): a view left on it would be read after it is gone, when
    // the document lets its player go.
    if (IStagePlayer* shown = GetStagePlayer(false)) {
        if (auto* player = dynamic_cast<CStagePlayer*>(shown)) {
            if (player->ActiveViewOf() == this)
                player->SetActiveView(nullptr);
            player->RemoveView(this);
        }
        SetStagePlayer(nullptr);
    }
    // The page belongs to the document being let go. UI_Draw paints nothing while m_page is null,
    // so the view stays blank until it gets a page again.
    if (m_page) {
        CStageView::SetPage(nullptr);
        m_rootPage = nullptr;
    }
    m_attached = nullptr;
}

bool TarvelSketchView::IsActiveView()
{
    return ::GetActiveSketchView() == this;
}

// The stage player timer follows activation, so an inactive view has none. Activation without a
// document leaves the timer to AttachDoc.
void TarvelSketchView::ActivateView(bool activate)
{
    CSketchView::ActivateView(activate);
    if (activate && GetDocument())
        InstallStagePlayerTimer();
    else if (!activate)
        UI_RemoveTimer(mStagePlayerTimerID, true);
}

void TarvelSketchView::ThemeChanged()
{
    // Both calls are needed: invalidating the node alone would copy the old pixels out of the
    // buffer again.
    InvalidateBufferRect(nullptr);
    UI_Invalidate();
}

void TarvelSketchView::SetScrollView(nubraui::ui::UI_ScrollView* scroll)
{
    m_scrollView = scroll;
    if (scroll) {
        scroll->SetContent(this);
        m_scrollAdapter = std::make_unique<tarvel::SketchScrollAdapter>(scroll);
        SetScrollHost(m_scrollAdapter.get());
    } else {
        // The host pointer is cleared before its adapter is destroyed, so the base class never
        // holds a dead one.
        SetScrollHost(nullptr);
        m_scrollAdapter.reset();
    }
}

void TarvelSketchView::ShowPanelRulers(bool show)
{
    // Without an installed host, as in headless runs, the request is dropped.
    if (tarvel::SketchViewHost* host = tarvel::SketchViewHost::Get())
        host->ShowRulersOf(this, show);
}

void TarvelSketchView::DrawRulerCapture(CDraw* draw)
{
    DrawRulerAddGuideCapture(this, draw);
}

// ---------------------------------------------------------------------------
// Timers and playback

double TarvelSketchView::FrameInterval(int32_t rate)
{
    // The rate is 16.16 fixed point: 24 frames per second is 1572864, and 1572864 / 65536 = 24
    // gives an interval of about 0.042 seconds. A rate of zero or less counts as 0.01 frames per
    // second, or 100 seconds; the max below also raises tiny positive rates to that floor, so the
    // division never meets zero.
    const double fps = rate > 0 ? rate / 65536.0 : kLowestFrameRate;
    return 1.0 / std::max(fps, kLowestFrameRate);
}

// The old timer is removed first, so a call after a frame rate change restarts it with the new
// interval. Without a document it stays removed.
void TarvelSketchView::InstallStagePlayerTimer()
{
    UI_RemoveTimer(mStagePlayerTimerID, true);
    if (CSketchDoc* doc = GetDocument())
        UI_InstallTimer(FrameInterval(StageOf(*doc).GetFrameRate()), mStagePlayerTimerID, true);
}

void TarvelSketchView::StartPlaybackTimer()
{
    // The interval is fixed when playback starts; the frame rate message handler reinstalls only
    // the stage player timer.
    if (GetDocument())
        UI_InstallTimer(FrameInterval(StageOf(*GetDocument()).GetFrameRate()), mPlaybackTimerID, true);
}

void TarvelSketchView::StopPlaybackTimer()
{
    UI_RemoveTimer(mPlaybackTimerID, false);
}

// The base class changes the frame. With repaint set, the view is painted before the call returns
// instead of at the next ordinary paint. The last argument is ignored.
void TarvelSketchView::SetActiveFrame(int frame, bool repaint, bool)
{
    CSketchView::SetActiveFrame(frame);
    if (repaint)
        UI_UpdateNow();
}

bool TarvelSketchView::UI_DoTimerNotify(int id)
{
    if (id == mPlaybackTimerID) {
        DoPlay();
        return true;
    }
    // Each tick flips mCaretOn through UpdateTextSel(1), so with the half-second interval the
    // caret is shown for half a second and hidden for half a second.
    if (id == mCaretTimerID) {
        // The caret holds still while an edit is recorded or a range is
        // selected.
        CPicText* text = GetActivePicText();
        if (text && !TransactionBlock::GetCurrentTransBlock() && (!text->HasSelection() || text->UseIMESelection()))
            UpdateTextSel(1);
        return true;
    }
    if (id == mStagePlayerTimerID) {
        if (IStagePlayer* player = GetStagePlayer(false))
            (void)player;
        return true;
    }
    return false;
}

void TarvelSketchView::ListenToMessage(const ksadocmodel::messaging::FramePerSecondChangedMessage&)
{
    // An inactive view has no such timer and reads the current rate when it is activated.
    if (IsActiveView())
        InstallStagePlayerTimer();
}

// ---------------------------------------------------------------------------
// Window operations

void TarvelSketchView::SPV_GetClientRect(StageDeviceRect& out)
{
    // The overload leaves its argument untouched when there is no scroll view, so the zeros here
    // make that answer an empty rectangle. The result holds a position and a size: edges 10 to 110
    // become x 10 and width 100.
    SRECT r{0, 0, 0, 0};
    SPV_GetClientRect(&r);
    out = StageDeviceRect{r.xmin, r.ymin, r.xmax - r.xmin, r.ymax - r.ymin};
}

void TarvelSketchView::SPV_GetClientRect(SRECT* out)
{
    nubraui::ui::UI_ScrollView* scroll = UI_GetScrollViewAncestor();
    // Without a scroll view the caller's rectangle is left as it was, so callers should set it
    // beforehand.
    if (!scroll || !out)
        return;
    const nubraui::ui::RectF r = scroll->UI_GetLocalRectF(false);
    *out = SRECT{static_cast<SCOORD>(r.x), static_cast<SCOORD>(r.x + r.width), static_cast<SCOORD>(r.y),
                 static_cast<SCOORD>(r.y + r.height)};
}

void TarvelSketchView::GetScreenRect(SRECT* out)
{
    nubraui::ui::UI_ScrollView* scroll = UI_GetScrollViewAncestor();
    if (!scroll || !out)
        return;
    const nubraui::ui::RectF r = scroll->UI_GetLocalRectF(true);
    *out = SRECT{static_cast<SCOORD>(r.x), static_cast<SCOORD>(r.x + r.width), static_cast<SCOORD>(r.y),
                 static_cast<SCOORD>(r.y + r.height)};
}

SRECT TarvelSketchView::GetScreenRect()
{
    // Unlike the overload with an out pointer, this one starts at 0, 0 and is in physical pixels:
    // a view of 400 by 300 at a scale factor of 2 gives {0, 800, 0, 600}. The scroll view's area
    // is used when there is one, the node's own otherwise.
    nubraui::ui::RectF r = UI_GetLocalRectF(true);
    if (nubraui::ui::UI_ScrollView* scroll = UI_GetScrollViewAncestor())
        r = scroll->UI_GetLocalRectF(true);
    const double scale = GetScreenScalefactor();
    return SRECT{0, static_cast<SCOORD>(std::lround(r.width * scale)), 0, static_cast<SCOORD>(std::lround(r.height * scale))};
}

void TarvelSketchView::SPV_UpdateWindow()
{
    // UI_Draw sets mInDraw, so a request made while painting is dropped instead of starting a
    // paint inside the paint.
    if (mInDraw)
        return;
    ++m_updateNowCount;
    UI_UpdateNow();
}

void TarvelSketchView::InvalidateWindow()
{
    UI_Invalidate();
}

void TarvelSketchView::InvalidateWindowRect(const SRECT* rect)
{
    if (!rect) {
        UI_Invalidate();
        return;
    }
    // The rectangle comes in device pixels of the buffer and the toolkit wants node coordinates,
    // so the scrolled offset is added: with an offset of 30, device x 10 is node x 40.
    const SPOINT offset = GetScrolledOffset();
    const nubraui::ui::RectF r{static_cast<float>(rect->xmin + offset.x), static_cast<float>(rect->ymin + offset.y),
                               static_cast<float>(rect->xmax - rect->xmin), static_cast<float>(rect->ymax - rect->ymin)};
    UI_Invalidate(&r, 0);
}

void TarvelSketchView::PenPosition(SPOINT* out, bool flag)
{
    if (!out)
        return;
    const PointF local = UI_GlobalToLocal(UI_GetGlobalMousePosition());
    const SPOINT offset = GetScrolledOffset();
    // The way back from node to device takes the offset off: node x 40 with an offset of 30 is
    // device x 10. The fraction is cut before the subtraction. The matrix below then takes the
    // point to document units.
    SPOINT device{static_cast<SCOORD>(local.x) - offset.x, static_cast<SCOORD>(local.y) - offset.y};
    MATRIX m;
    DeviceToDoc(&m, flag, false);
    MatrixTransformPoint(&m, &device, out);
}

void TarvelSketchView::UI_SizeChanged()
{
    // The buffer and the extents are brought in line first and the broadcast comes last, so
    // listeners that query the view find its new state. The extents need a page.
    BufferNeedsResize();
    if (m_page)
        UpdateExtents();
    GetSizeOrPosBroadcaster().BroadcastMessage(StageviewSizeOrPosChangedMessage{this});
}

void TarvelSketchView::UI_ScrollPositionChanged()
{
    // The buffer follows at the next paint (its pixels move with the offset).
    UI_Invalidate();
    GetSizeOrPosBroadcaster().BroadcastMessage(StageviewSizeOrPosChangedMessage{this});
}

// ---------------------------------------------------------------------------
// Painting

void TarvelSketchView::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const double scale = drawbot.GetScaleFactor();
    // A window moved to a screen with another scale factor needs a buffer of another pixel size,
    // and it must be marked before UpdateBuffer runs.
    if (scale != GetScreenScalefactor()) {
        SetScreenScalefactor(scale);
        BufferNeedsResize();
    }
    const bool wasInDraw = mInDraw;
    mInDraw = true;
    // The destructor puts the flag back on every way out, the early returns included. It restores
    // the earlier value, not false, so a nested paint leaves the flag set for the outer one.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{mInDraw, wasInDraw};
    if (!m_page)
        return;
    if (!UpdateBuffer())
        return;
    const SPOINT offset = GetScrolledOffset();
    drawbot.SaveState();
    // From here on drawing is in the buffer's device pixels, so the clip and the caret use
    // DocToDevice results without adding the offset again.
    drawbot.Translate(static_cast<float>(offset.x), static_cast<float>(offset.y));
    // The stage-only view is clipped to the paper. A symbol edited by itself is not clipped, but
    // one edited in place on the page is.
    if (m_pasteboardMode == kStageOnly && (!m_symbolMode || InSymbolInPlaceOnPage())) {
        SRECT paper{0, 0, 0, 0};
        if (CSketchDoc* doc = GetDocument())
            StageOf(*doc).GetPaperBounds(&paper);
        MATRIX m;
        DocToDevice(&m, false, false);
        SRECT device;
        MatrixTransformRect(&m, &paper, &device);
        // This rectangle takes left, top, right, bottom, while SRECT puts both x values first, so
        // the fields are passed one by one.
        drawbot.ClipToRect(nubraui::drawbot::RectT<float>{static_cast<float>(device.xmin), static_cast<float>(device.ymin),
                                                          static_cast<float>(device.xmax), static_cast<float>(device.ymax)});
    }
    CDrawBits copier(&bits_, false, false);
    copier.CopyToScreen(&drawbot, nullptr, 0, 0);
    // The caret is stroked over the copied pixels and never into the buffer, so a blink does not
    // spoil the buffer's contents.
    DrawTextCaret(drawbot);
    drawbot.RestoreState();
}

namespace {

// The text the live stage laid out for an edited rich text container, its
// caret put where the stage's is: only for the first container of a flow
// (whose text begins with the flow's) and an insertion point, not a range.
bool EditsRichText(CPicObj* edited)
{
    return edited && edited->IsPicVeldsparText();
}

// The caret's ends on the device: in whichever container of the chain the
// flow places it, on that container's turned plane when it is placed in
// depth (as its text shows there). `toRoot` takes the containers' parent
// space to the root's, where the stage projects.
bool RichTextCaret(CPicObj* edited, const MATRIX& toRoot, const MATRIX& toDevice, SPOINT& top, SPOINT& bottom)
{
    if (!edited || !edited->IsPicVeldsparText())
        return false;
    SPOINT a, b;
    if (!veldspar2classic::CaretInChain(static_cast<CPicVeldsparText*>(edited), a, b, &toRoot))
        return false;
    MatrixTransformPoint(&toDevice, &a, &top);
    MatrixTransformPoint(&toDevice, &b, &bottom);
    return true;
}

// The caret of an edited rich text container whose flow holds no text yet:
// at the start of its first line, in by the text's gutter, as high as the
// flow's type size (points; 12 when the stage names none).
bool EmptyRichTextCaret(CPicObj* edited, const MATRIX& toDevice, SPOINT& top, SPOINT& bottom)
{
    if (!edited || !edited->IsPicVeldsparText())
        return false;
    auto* container = static_cast<CPicVeldsparText*>(edited);
    // A container after others holding none of their text is as empty.
    if (container->StageText() || !container->getVeldsparPreviewManager() || container->GetLength() != 0)
        return false;
    double points = 12;
    const std::string data = VeldsparDozade::getTextObjectProperties({container}).ToUtf8();
    const std::string name = "char/fontSize\t";
    if (const size_t at = data.find(name); at != std::string::npos) {
        // A value of 18 after the name gives 18 points. Text that is no number parses as 0, and
        // like any size outside 1 to 720 it leaves the default of 12.
        const double size = std::strtod(data.c_str() + at + name.size(), nullptr);
        if (size >= 1 && size <= 720)
            points = size;
    }
    MATRIX placed;
    container->GetMatrix(&placed);
    MATRIX full;
    // The container's placement applies first and the device matrix second, so the points below
    // are given in the container's own space.
    MatrixConcat(&placed, &toDevice, &full);
    // The gutter is 40 units, or two pixels. A point of type size counts 20 units, so at 12 points
    // the caret runs from y 40 to 40 + 240 = 280.
    const SPOINT a{40, 40};
    const SPOINT b{40, 40 + static_cast<SCOORD>(points * 20)};
    MatrixTransformPoint(&full, &a, &top);
    MatrixTransformPoint(&full, &b, &bottom);
    return true;
}

} // namespace

void TarvelSketchView::DrawTextCaret(nubraui::drawbot::Drawbot& drawbot)
{
    // In the hidden half of a blink text is null, so control goes to the else branch below and
    // returns without drawing.
    CPicText* text = mCaretOn ? GetActivePicText() : nullptr;
    MATRIX toDevice;
    DocToDevice(&toDevice, true, false);
    if (mCaretOn && !text) {
        MATRIX toRoot;
        SymbolToRoot(&toRoot);
        // The laid-out flow is asked first; the second helper covers a container whose flow holds
        // no text yet. Both write the caret's ends straight into the members, and when both
        // decline nothing is drawn.
        if (!RichTextCaret(ActiveText(), toRoot, toDevice, mCaretTop, mCaretBottom) &&
            !EmptyRichTextCaret(ActiveText(), toDevice, mCaretTop, mCaretBottom))
            return;
    } else {
        // A selected range shows no caret, except while the text uses the input method's
        // selection.
        if (!text || (text->HasSelection() && !text->UseIMESelection()))
            return;
        text->GetTextCursorPos(&toDevice, &mCaretTop, &mCaretBottom);
    }
    nubraui::drawbot::Path caret;
    caret.MoveTo(static_cast<float>(mCaretTop.x), static_cast<float>(mCaretTop.y));
    caret.LineTo(static_cast<float>(mCaretBottom.x), static_cast<float>(mCaretBottom.y));
    nubraui::drawbot::Pen pen;
    pen.color = nubraui::drawbot::ColorRGBA{0.0f, 0.0f, 0.0f, 1.0f};
    pen.width = 2.0f;
    drawbot.StrokePath(caret, pen);
}

// ---------------------------------------------------------------------------
// The caret of the edited text

void TarvelSketchView::StartBlinkingTextCursor()
{
    mCaretOn = true;
    UI_InstallTimer(0.5, mCaretTimerID, true);
    // An existing client is kept, so a second start, say when focus returns, does not throw away a
    // composition. The toolkit is told only after the client exists, because its questions are
    // answered through mTextInput.
    if (!mTextInput && (GetActivePicText() || EditsRichText(ActiveText()))) {
        mTextInput = std::make_shared<SketchViewTextInput>(this);
        UI_InputMethodChanged();
    }
    UI_Invalidate();
}

void TarvelSketchView::StopBlinkingTextCursor()
{
    UI_RemoveTimer(mCaretTimerID, true);
    mCaretOn = false;
    // The client is moved out of the member before it commits. The commit changes the edited text,
    // and if that leads back here mTextInput is already empty, so nothing is committed twice; the
    // local pointer keeps the client alive until the commit is done.
    if (std::shared_ptr<SketchViewTextInput> input = std::move(mTextInput)) {
        // A composition still shown goes in as typed text.
        input->CommitIMEText();
        UI_InputMethodChanged();
    }
    UI_Invalidate();
}

void TarvelSketchView::UI_DoInputMethod(const std::u16string& composing, std::int64_t location, std::int64_t length,
                                        const std::u16string& committed)
{
    // The local copy keeps the client alive for the whole call, even if inserting text ends the
    // edit and mTextInput is dropped.
    const std::shared_ptr<SketchViewTextInput> input = mTextInput;
    if (!input)
        return;
    // The committed text replaces the composition; what is composed after
    // it is marked anew; neither ends the composition without a trace.
    if (!committed.empty())
        input->InsertText(committed);
    if (!composing.empty())
        input->SetMarkedText(composing, location, length);
    else if (committed.empty() && input->HasMarkedText())
        input->UnmarkText();
    UI_InputMethodChanged();
}

bool TarvelSketchView::UI_GetInputMethodCursorRect(nubraui::ui::RectF& out)
{
    if (!mTextInput || !mTextInput->CandidateRect(out))
        return false;
    // Device pixels of the buffer to the node's own coordinates.
    const SPOINT offset = GetScrolledOffset();
    out.x += static_cast<float>(offset.x);
    out.y += static_cast<float>(offset.y);
    return true;
}

void TarvelSketchView::UpdateTextSel(int how)
{
    // 0 shows the caret, 2 hides it and 1 flips it. Other values, or a call with no text being
    // edited, only repaint.
    if (GetActivePicText() || EditsRichText(ActiveText())) {
        if (how == 0)
            mCaretOn = true;
        else if (how == 2)
            mCaretOn = false;
        else if (how == 1)
            mCaretOn = !mCaretOn;
    }
    UI_Invalidate();
}

void TarvelSketchView::UI_FocusChanged(bool)
{
    // The focus is asked for afresh; the argument is ignored. Losing it while a text is edited
    // stops the caret, which also commits a pending composition.
    if (!ActiveText())
        return;
    if (UI_HasKeyboardFocus())
        StartBlinkingTextCursor();
    else
        StopBlinkingTextCursor();
}

// ---------------------------------------------------------------------------
// Mouse

bool TarvelSketchView::UI_DoPreMouseEvent(UI_Node*, const MouseEvent& event)
{
    // This only keeps the eraser tip's state current. The answer is false so that the event still
    // reaches its node.
    if (CKestoToolManager* tools = CKestoToolManager::GetInstance())
        tools->UpdateEraserTipActive(event);
    return false;
}

bool TarvelSketchView::UI_DoMouseEvent(UI_Node* node, const MouseEvent& event)
{
    // A tool's work on a press, move or release does not make the event count as consumed. True
    // comes back only for a live button's hit, a wheel event a tool took, a wheel zoom, or a wheel
    // event that reports button 2.
    if (node != static_cast<UI_Node*>(this))
        return false;
    // Live buttons answer before the tools.
    if (event.GetAction() != MouseEvent::kWheel && HandleMouseEventsOnHitButton(event))
        return true;
    // The stage takes the keyboard before a tool or the context menu sees the press, so keys typed
    // next come here.
    if (event.GetAction() == MouseEvent::kPress) {
        if (!UI_HasKeyboardFocus())
            UI_GainKeyboardFocus(2);
        SetTimelineHasFocus(false, true);
    }
    if (event.IsContextMenuClick()) {
        DoContextMenu(event.GetPosition());
    } else if (CKestoToolManager* tools = CKestoToolManager::GetInstance()) {
        // While the eraser tip is in use its tool gets the event in place of the active one.
        TOOL* tool = tools->UpdateEraserTipActive(event) ? static_cast<TOOL*>(tools->EraserTip()) : tools->GetActiveTool();
        // Only a wheel event stops here; a move handled by the tool still has to reach the
        // broadcast below.
        if (tool && tool->UI_DoMouseEvent(this, event) && event.GetAction() == MouseEvent::kWheel)
            return true;
    }
    if (event.GetAction() == MouseEvent::kMove) {
        // The broadcast carries node coordinates; a listener has to take off the scrolled offset
        // itself to get device pixels.
        const nubraui::ui::PointF at = event.GetPosition();
        kestopro::messaging::GetSketchViewMouseMoveMessageBroadcaster().BroadcastMessage({this, at.x, at.y});
    }
    if (event.GetAction() != MouseEvent::kWheel)
        return false;
    if (event.GetModifiers() & nubraui::ui::kModCommand) {
        WheelZoom(event);
        return true;
    }
    return event.IsButton(2);
}

void TarvelSketchView::DoContextMenu(nubraui::ui::PointF point)
{
    // The preparation step answers with the name of the menu resource for what lies at the point;
    // an empty name means no menu.
    const std::u16string name = DoContextMenuPrep(point);
    if (name.empty())
        return;
    kestopro::ContextMenu menu(this, point, name);
    menu.DoContextMenu();
}

void TarvelSketchView::WheelZoom(const MouseEvent& event)
{
    // Only the direction of the wheel counts, not its amount, and a delta of 0 zooms in. 1.25 *
    // 0.8 = 1, so a step in and a step out cancel apart from rounding.
    const double f = event.GetWheelDelta() >= 0 ? 1.25 : 0.8;
    const SPOINT offset = GetScrolledOffset();
    const double px = event.GetPosition().x - offset.x;
    const double py = event.GetPosition().y - offset.y;
    nubraui::ui::RectF area = UI_GetLocalRectF(false);
    if (nubraui::ui::UI_ScrollView* scroll = UI_GetScrollViewAncestor())
        area = scroll->UI_GetLocalRectF(false);
    // Finds the centre that keeps the point under the pointer in place. Take an area 1000 wide,
    // the pointer at 200 and f 1.25: 400 + (200 - 160) = 440. After the zoom the view spans 800
    // old pixels, from 40 to 840, and the pointer's point lands at (200 - 40) * 1.25 = 200 again.
    const double cx = area.width / f * 0.5 + (px - px / f);
    const double cy = area.height / f * 0.5 + (py - py / f);
    SPOINT centre{static_cast<SCOORD>(cx), static_cast<SCOORD>(cy)};
    MATRIX m;
    // The centre must be converted before Zoom, while the matrix still describes the old scale.
    DeviceToDoc(&m, false, false);
    SPOINT doc;
    MatrixTransformPoint(&m, &centre, &doc);
    Zoom(static_cast<SFIXED>(GetScale() * f), &doc, 0);
    UI_Invalidate();
}

bool TarvelSketchView::UI_DoCursor(UI_Node* node, PointF point, uint8_t)
{
    if (node != static_cast<UI_Node*>(this))
        return false;
    m_toolMachine->RepairState(false);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    if (TOOL* tool = tools ? tools->GetActiveTool() : nullptr) {
        const SPOINT offset = GetScrolledOffset();
        SPOINT device{static_cast<SCOORD>(point.x) - offset.x, static_cast<SCOORD>(point.y) - offset.y};
        MATRIX m;
        DeviceToDoc(&m, true, false);
        SPOINT doc;
        MatrixTransformPoint(&m, &device, &doc);
        // The tool gets the pointer in document units and may decline, in which case the standard
        // cursor below is set. Either way the node answers that the cursor is dealt with.
        if (tool->SetCursor(this, &doc))
            return true;
    }
    const unsigned short standard = 1000;
    ks::Cursor::SetStandardCursor(ks::Cursor::LoadStandardCursor(&standard));
    return true;
}

// ---------------------------------------------------------------------------
// Keyboard

bool TarvelSketchView::UI_DoPreKeyboardEvent(UI_Node*, const KeyboardEvent& event)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    // While a text is edited the tool manager does not see the keys, so typed letters stay with
    // the text.
    if (!tools || ActiveText())
        return false;
    return tools->HandleKeyboardEvent(event);
}

bool TarvelSketchView::UI_DoKeyboardEvent(UI_Node* node, const KeyboardEvent& event)
{
    // Keys are offered in a fixed order: the input client, the edited text, and without one the
    // active tool, with CommonKeys last. Each stage passes on what it does not take.
    if (node != static_cast<UI_Node*>(this))
        return false;
    // Escape in DispatchKeyDown ends the edit and with it drops mTextInput; the local copy keeps
    // the client alive until its method has returned.
    if (const std::shared_ptr<SketchViewTextInput> input = mTextInput) {
        // The input method has the keys of a composition; without one it
        // routes the text keys, and the rest goes on as usual.
        if (event.GetAction() == KeyboardEvent::kChar && input->IsCompositionActive())
            return true;
        if (input->DispatchKeyDown(event))
            return true;
    }
    if (event.GetAction() == KeyboardEvent::kChar)
        return OnChar(event);
    if (event.GetAction() != KeyboardEvent::kPress)
        return false;
    const int16_t code = event.GetKeyCode();
    const uint8_t mods = event.GetModifiers();
    if (ActiveText()) {
        // Tab types a tab into edited text, rich as classic.
        if (code == kKeyTab && !GetActivePicText() && !EditsRichText(ActiveText()))
            return false;
        // A printable key types with the character event that follows it.
        if (TypesWithItsCharacter(event))
            return true;
        if (DoOnKeyDownForText(event))
            return true;
        // Here Tab counts as handled without moving the stage selection, and Escape cancels the
        // edit.
        return CommonKeys(code, mods);
    }
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    TOOL* tool = tools ? tools->GetActiveTool() : nullptr;
    // CommonKeys has no case for these two, so the whole document is marked for redrawing and the
    // key still goes back as unhandled.
    if (code == kKeyG || code == kKeyX) {
        InvalidateDocRect(nullptr, false, false);
        return CommonKeys(code, mods);
    }
    if (code == kKeyDelete || code == kKeyForwardDelete) {
        // Only a plain press clears the selection. With a modifier held the key passes through
        // CommonKeys and comes back unhandled.
        if (mods == 0)
            return HandleEditClear(), true;
        return CommonKeys(code, mods);
    }
    if (IsNavigationKey(code)) {
        // Arrows and the like with a modifier go back unhandled. Plain ones are offered to the
        // tool first, and the view moves things itself only when the tool declines.
        if (mods != 0)
            return CommonKeys(code, mods);
        if (tool && tool->KeyDown(this, event.GetCharacter(), code, 0, 0, 0))
            return true;
        HandleNavigationKeyDown(static_cast<unsigned>(code), 0, 0, false, false, false);
        return true;
    }
    // The three flags are Option, Shift and Command, in that order, each as 0 or 1.
    if (tool && tool->KeyDown(this, event.GetCharacter(), code, Flag(mods, nubraui::ui::kModOption),
                              Flag(mods, nubraui::ui::kModShift), Flag(mods, nubraui::ui::kModCommand)))
        return true;
    return CommonKeys(code, mods);
}

bool TarvelSketchView::TypesWithItsCharacter(const KeyboardEvent& event)
{
    // Shift and Option are left out on purpose, since they only choose another character: Shift+A
    // types, Command+A does not.
    const uint8_t shortcut = nubraui::ui::kModCommand | nubraui::ui::kModControl;
    return event.IsPrintable() && (event.GetModifiers() & shortcut) == 0;
}

bool TarvelSketchView::UI_WantsKeyBeforeShortcuts(const KeyboardEvent& event)
{
    // While a text is edited its typing and caret keys are not menu keys;
    // during a composition no key is.
    if (mTextInput && mTextInput->IsCompositionActive())
        return true;
    if (!ActiveText() || (event.GetModifiers() & (nubraui::ui::kModCommand | nubraui::ui::kModControl)))
        return false;
    // 36 and 76 are Return and Enter. With Command or Control held the test above has already left
    // the key to the menus.
    const int16_t code = event.GetKeyCode();
    return event.IsPrintable() || code == kKeyDelete || code == kKeyForwardDelete || IsNavigationKey(code) ||
           code == 36 || code == 76;
}

// Only Tab answers true. Escape and the modifier keys do their work and still answer false, so the
// toolkit goes on treating them as unhandled.
bool TarvelSketchView::CommonKeys(int16_t code, uint8_t modifiers)
{
    switch (code) {
    case kKeyTab:
        // Tab walks the objects on the stage while no text is edited.
        if (!ActiveText()) {
            FocusManager focus;
            // Tab goes forward through the objects, Shift+Tab backward.
            focus.OnSelectStageObject((modifiers & nubraui::ui::kModShift) == 0);
        }
        return true;
    case kKeyEscape:
        OnCancelEdit();
        return false;
    case kKeyCommand:
    case kKeyShift:
    case kKeyOption:
        // Tools may show another cursor while a modifier is held, so the cursor is refreshed on
        // the press itself, without waiting for the mouse to move.
        UpdateCursor(true, false);
        return false;
    default:
        return false;
    }
}

tarvel::TarvelTrackControl* TarvelSketchView::GenerallyDontUseThisTrackControl()
{
    // The control is looked up on each call and may be null, so the methods below treat a missing
    // timeline as no selection, no markers and no multiple-frame editing.
    return tarvel::FindTimelineTrackControl();
}

CFrameSelectionList* TarvelSketchView::GetFrameSelectionList()
{
    tarvel::TarvelTrackControl* track = GenerallyDontUseThisTrackControl();
    return track ? track->GetFrameSelectionList() : nullptr;
}

bool TarvelSketchView::GetRectSelection(CFrameSelection* out)
{
    CFrameSelectionList* list = GetFrameSelectionList();
    return list && list->GetRectSelection(out);
}

bool TarvelSketchView::TrackControlAlwaysShowMarkers()
{
    tarvel::TarvelTrackControl* track = GenerallyDontUseThisTrackControl();
    return track && track->AlwaysShowMarkers();
}

bool TarvelSketchView::TimelineEditsMultipleFrames()
{
    tarvel::TarvelTrackControl* track = GenerallyDontUseThisTrackControl();
    return track && track->EditsMultiple();
}

void TarvelSketchView::SetTimelineEditsMultipleFrames(bool on)
{
    if (tarvel::TarvelTrackControl* track = GenerallyDontUseThisTrackControl())
        track->SetEditMultipleFromStage(on);
}

void TarvelSketchView::SyncTimelineSelectionWithStage()
{
    if (tarvel::TarvelTrackControl* track = GenerallyDontUseThisTrackControl())
        track->SelectFramesOfStageSelection(this);
}

void TarvelSketchView::SelectTimelineLayer(CPicLayer* layer, bool clear)
{
    tarvel::TarvelTrackControl* track = GenerallyDontUseThisTrackControl();
    // The timeline shows one view at a time. When it shows another one, its selection must not
    // change on this view's behalf, so the base class handles the request; SelectTimelineFrames
    // follows the same rule.
    if (track && track->GetView() == this)
        track->SelectWholeLayer(layer, clear);
    else
        CSketchView::SelectTimelineLayer(layer, clear);
}

void TarvelSketchView::SelectTimelineFrames(const CFrameSelection& span, bool clear)
{
    tarvel::TarvelTrackControl* track = GenerallyDontUseThisTrackControl();
    if (track && track->GetView() == this)
        track->SelectFrameSpan(span, clear);
    else
        CSketchView::SelectTimelineFrames(span, clear);
}

void TarvelSketchView::UpdateSelectionForPastedLayers(const TVectorOfPicObj& layers)
{
    // The model's method gets a copy, so the caller's list stays as it is.
    TVectorOfPicObj pasted(layers);
    TimelineModel(GetPage(), PageObj()).UpdateSelectionForPastedLayers(pasted);
}

bool TarvelSketchView::HandleEditUndo()
{
    CSketchView::HandleEditUndo();
    // True means that the command was taken, not that there was anything to undo; redo, clear and
    // select all answer in the same way.
    return true;
}

bool TarvelSketchView::CanEditUndo()
{
    CString text;
    return CSketchView::CanEditUndo(text);
}

std::u16string TarvelSketchView::GetUndoMenuString()
{
    CString text;
    // The result is ignored on purpose: the menu needs the text even when nothing can be undone.
    CSketchView::CanEditUndo(text);
    return text.Str();
}

bool TarvelSketchView::HandleEditRedo()
{
    CSketchView::HandleEditRedo();
    return true;
}

bool TarvelSketchView::CanEditRedo()
{
    CString text;
    return CSketchView::CanEditRedo(text);
}

std::u16string TarvelSketchView::GetRedoMenuString()
{
    CString text;
    CSketchView::CanEditRedo(text);
    return text.Str();
}

bool TarvelSketchView::HandleEditClear()
{
    CSketchView::HandleEditClear();
    return true;
}

bool TarvelSketchView::HandleEditSelectAll()
{
    CSketchView::HandleEditSelectAll();
    return true;
}

// ---------------------------------------------------------------------------
// Messages

void TarvelSketchView::ListenToMessage(const InvalidateViewMessage&)
{
    // The first call marks the buffer's contents stale, the second has the node painted again.
    InvalidateDocRect(nullptr, false, false);
    UI_Invalidate();
}

void TarvelSketchView::ListenToMessage(const DocumentPageChangedMessage& message)
{
    // Messages about other pages, or without a page, cause no repaint here.
    if (message.page && message.page == m_page)
        UI_Invalidate();
}

void TarvelSketchView::ListenToMessage(const DocumentPageDeletedMessage& message)
{
    CDocumentPage* deleted = message.page;
    if (!deleted)
        return;
    // The nearest following page outside the trash is preferred, then the nearest preceding one:
    // of A, B, C, deleting B leads to C and deleting C leads to B. The neighbour links of the
    // deleted page are followed, so the message has to arrive while they still hold.
    CDocumentPage* found = nullptr;
    for (CDocumentPage* p = deleted->GetNextPage(); p && !found; p = p->GetNextPage())
        if (!InTrash(p))
            found = p;
    for (CDocumentPage* p = deleted->GetPrevPage(); p && !found; p = p->GetPrevPage())
        if (!InTrash(p))
            found = p;
    // A view that shows another page stays where it is.
    if (m_page == deleted && found)
        SetPage(found, 0, 0, -1);
}

void TarvelSketchView::ListenToMessage(const DocumentTitleChangedMessage&)
{
    if (tarvel::SketchViewHost* host = tarvel::SketchViewHost::Get())
        host->TitleChanged(this);
}

void TarvelSketchView::ListenToMessage(const ksadocmodel::messaging::FontsChangedMessage&)
{
    SetFontMenuStale();
}

// ----- Drops

namespace {

// The stage's kinds among the drag's MIME data.
nubraui::clipboard::Content StageContentOf(const nubraui::ui::UI_SubView::DropData& data)
{
    nubraui::clipboard::Content content;
    for (const char* kind : {stageclipboard::kKestoDragContainerDataType, stageclipboard::kKestoNativeDrawingDataType,
                             stageclipboard::kCorvaneMereth, stageclipboard::kPNG}) {
        // Library items are dragged only within this application: the
        // container's data refers to its own documents.
        if (std::strcmp(kind, stageclipboard::kKestoDragContainerDataType) == 0 && !data.fromThisApplication)
            continue;
        // The drag is searched by MIME type, but the data is stored under the stage's own name for
        // the kind, which the clipboard code reads.
        const auto found = data.data.find(nubraui::clipboard::MimeTypeOf(kind));
        if (found != data.data.end())
            content.data[kind] = found->second;
    }
    // Text that comes along with files is ignored. UI_DoDrop tries content before files, so such
    // text would otherwise be placed and the files never imported.
    content.hasText = data.hasText && data.files.empty();
    content.text = content.hasText ? data.text : std::u16string();
    return content;
}

// Dropped documents open in the application; the stage view imports the
// other dropped files itself.
void InstallStageDropHandlers()
{
    // The static makes this run once per process, at the first file drop; later calls cost
    // nothing.
    static const bool installed = [] {
        DropFileHandlers handlers;
        handlers.open = [](const std::vector<std::u16string>& paths) {
            kestopro::App* app = kestopro::App::GetApp();
            bool opened = false;
            for (const std::u16string& path : paths) {
                revozodod::filesupport::File file(path);
                // OpenDocument stands to the left of the || so that each path is tried even after
                // one has opened. The answer is true when at least one opened.
                opened = (app && app->OpenDocument(&file)) || opened;
            }
            return opened;
        };
        SetDropFileHandlers(handlers);
        return true;
    }();
    (void)installed;
}

} // namespace

bool TarvelSketchView::UI_AcceptsDrop(const DropData& data)
{
    // This test for content has to match the one in UI_DoDrop, or a drag would be welcomed and its
    // drop refused.
    const nubraui::clipboard::Content content = StageContentOf(data);
    if (!content.data.empty() || (content.hasText && !content.text.empty()))
        return true;
    if (data.files.empty())
        return false;
    // Entering takes any file drag; moving over asks whether the files can
    // be taken here.
    return !data.dragOver || CanDropAtLeastOneFileHere(data.files);
}

bool TarvelSketchView::UI_DoDrop(nubraui::ui::PointF point, const DropData& data)
{
    const SPOINT offset = GetScrolledOffset();
    const SPOINT device{static_cast<SCOORD>(point.x) - offset.x, static_cast<SCOORD>(point.y) - offset.y};
    const nubraui::clipboard::Content content = StageContentOf(data);
    if (!content.data.empty() || (content.hasText && !content.text.empty())) {
        HandleDrop(device, content);
        // Dropped items are worked on next: the stage takes the keys.
        UI_GainKeyboardFocus(3);
    } else if (!data.files.empty() && CanDropAtLeastOneFileHere(data.files)) {
        // The handlers are in place before the files are handed on, since dropped documents are
        // opened through them.
        InstallStageDropHandlers();
        HandleDropFiles(data.files);
    } else {
        // Nothing was taken, so the drop is refused and nothing is repainted.
        return false;
    }
    InvalidateWindow();
    return true;
}

void TarvelSketchView::ListenToMessage(const StrokeStyleChangedMessage& message)
{
    // A message marked fromSelection is skipped, or the value would be applied straight back to
    // the selection it came from; the three handlers below do the same. The new style is read from
    // the colour manager, not from the message, so the manager has to be up to date before it
    // broadcasts.
    if (!message.fromSelection)
        ApplyNewStrokeStyle(theColorManager.m_strokeLine, false);
}

void TarvelSketchView::ListenToMessage(const StrokeSizeChangedMessage& message)
{
    // The sender decides through commit and noRefresh how the change is applied; both flags go on
    // unchanged.
    if (!message.fromSelection)
        ApplyNewStrokeSize(theColorManager.m_strokeLine, false, message.commit, message.noRefresh);
}

void TarvelSketchView::ListenToMessage(const StrokePatternChangedMessage& message)
{
    if (!message.fromSelection)
        ApplyNewStrokePattern(theColorManager.m_strokeLine, false);
}

void TarvelSketchView::ListenToMessage(const StrokeParameterChangedMessage& message)
{
    if (message.fromSelection)
        return;
    ApplyNewStrokeParameters(theColorManager.m_strokeLine, message.parameter, false);
    // Only a change of parameter 1 marks the whole document for redrawing here.
    if (message.parameter == 1)
        InvalidateDocRect(nullptr, false, false);
}
