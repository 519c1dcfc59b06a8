/*
 * Draws one library item into a pane, plays it frame by frame or as sound, and keeps the pane's
 * buttons and text in step. PreviewThis picks the item, Draw branches on its kind, and pages end
 * in DrawPreview, which renders through a cached page preview. Instances of imported movies and
 * live components are first put on one reusable scratch page, then tried on the document's live
 * stage before that page preview. Playback is a frame counter moved by TimerTick at an interval
 * the owner installs, and start, stop and tick all share m_playing and m_frame. Drawing
 * temporarily changes document settings and global undo state, so small guard objects restore them
 * when their scope ends.
 */
#include "Library/panel/LibraryItemPreview.h"

#include <algorithm>
#include <cmath>

#include "SketchView/DocumentPagePreview.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchDocPlayers.h"
#include "AppFramework/SketchDocStage.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StagePlayer.h"
#include "Components/ComponentDefinition.h"
#include "Renderer/tarvel/Previews.h"
#include "Sound/DrawSound.h"
#include "Utility/Localizer.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "playerengine/BitBuffer.h"
#include "AppResources/Icons.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "AppFramework/SketchDocModel.h"

namespace tarvel {

namespace {

using nubraui::drawbot::ColorRGBA;

// The page preview renders into the pane's rectangle at the origin.
class PaneArea : public PreviewHost {
public:
    explicit PaneArea(const LibraryItemPreview::RectF& rect) : m_rect(rect) {}
    nubraui::drawbot::RectT<float> GetLocalRect() const override
    {
        // The origin is dropped because Draw has already translated the drawing surface to the
        // pane's corner. A pane from 30 to 230 across reports 0 to 200.
        return {0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
    }
    void SetRect(const LibraryItemPreview::RectF& rect) { m_rect = rect; }

private:
    LibraryItemPreview::RectF m_rect;
};

// A document's settings that drawing a page changes, put back on every
// way out.
class DocumentDrawSettings {
public:
    explicit DocumentDrawSettings(CSketchDoc& doc)
        : m_doc(doc), m_tabOrder(PlayersOf(doc).GetTabOrderMode()), m_guides(StageOf(doc).GetGuidesVisible()),
          m_paper(StageOf(doc).GetPaperType()), m_background(StageOf(doc).GetBackgroundColor())
    {
    }
    // Runs when the scope in DrawPreview closes, after the page has been rendered with the altered
    // settings. The tab order mode is written back only if it differs, so an unchanged mode does
    // not go through its setter again.
    ~DocumentDrawSettings()
    {
        StageOf(m_doc).ShowGuides(m_guides);
        StageOf(m_doc).SetPaperType(m_paper);
        StageOf(m_doc).SetBackgroundColor(m_background);
        if (PlayersOf(m_doc).GetTabOrderMode() != m_tabOrder)
            PlayersOf(m_doc).SetTabOrderMode(m_tabOrder);
    }
    DocumentDrawSettings(const DocumentDrawSettings&) = delete;
    DocumentDrawSettings& operator=(const DocumentDrawSettings&) = delete;

private:
    CSketchDoc& m_doc;
    int m_tabOrder;
    bool m_guides;
    int32_t m_paper;
    SRGB m_background;
};

// Building a scratch page: outside the undo history, and the item changes
// it causes are not the shown item's.
class PreviewScratchWork {
public:
    // Saves the previous values instead of assuming defaults, which lets guards nest. Draw holds
    // one while MakeTempDocPage makes another: the inner one restores null and true, and the outer
    // one then restores the real transaction and flag.
    PreviewScratchWork()
        : m_undo(CUndoTransaction::theUndo), m_suppress(LibraryItemPreview::sSuppressItemChanged)
    {
        CUndoTransaction::theUndo = nullptr;
        LibraryItemPreview::sSuppressItemChanged = true;
    }
    ~PreviewScratchWork()
    {
        CUndoTransaction::theUndo = m_undo;
        LibraryItemPreview::sSuppressItemChanged = m_suppress;
    }
    PreviewScratchWork(const PreviewScratchWork&) = delete;
    PreviewScratchWork& operator=(const PreviewScratchWork&) = delete;

private:
    CUndoTransaction* m_undo;
    bool m_suppress;
};

// A component whose live preview movie is there.
bool HasLivePreviewMovie(CDocumentPage* page)
{
    // Either movie is enough: the component's own or the linked one.
    CPropertySymbol& definition = page->GetPropertySymbol();
    return definition.m_livePreviewMovie.SwfExists() || definition.m_linkedLivePreviewMovie.SwfExists();
}

CSketchDoc* DocumentOf(CLibraryItem* item)
{
    return item ? item->GetDocument() : nullptr;
}

CMediaElem* AsMedia(CLibraryItem* item)
{
    return item && item->IsLibraryMediaElem() ? dynamic_cast<CMediaElem*>(item) : nullptr;
}

bool DrawBitmapOver(nubraui::drawbot::Drawbot& drawbot, const LibraryItemPreview::RectF& rect, SBitmap* bitmap,
                    SRGB background, CSketchDoc* doc)
{
    // Without a document the mode counts as 0, so the bitmap is drawn unsmoothed. Modes 2, 3 and 4
    // ask for smoothing.
    const int quality = doc ? StageOf(*doc).GetDrawMode() : 0;
    const bool smooth = quality == 2 || quality == 3 || quality == 4;
    return DrawBitmap(&drawbot, rect, bitmap, background, 0, smooth);
}

// The instance a scratch page holds (the first object of frame 0 of its
// first layer), or null.
CPicObj* ScratchInstance(CDocumentPage* page)
{
    // Any link of the chain may be missing, for instance when MakeTempDocPage found no frame to
    // fill, so each step passes null on. The pointer belongs to the page and is good until the
    // scratch page is next rebuilt.
    CPicPage* content = page ? page->GetContent() : nullptr;
    auto* layer = content ? dynamic_cast<CPicLayer*>(content->GetFirstChild()) : nullptr;
    CPicFrame* frame = layer ? layer->FindFrame(0) : nullptr;
    return frame ? frame->GetFirstChild() : nullptr;
}

// An instance whose drawing runs inside the stage movie (an imported
// movie, a component's live preview) drawn through the document's live
// stage into a bitmap of the pane's size, fitted, over the background;
// false without a live stage whose movie loaded (the renderer draws it
// then).
bool DrawThroughLiveStage(CSketchDoc& doc, CPicObj* instance, nubraui::drawbot::Drawbot& drawbot,
                          const LibraryItemPreview::RectF& rect, SRGB background)
{
    if (!instance)
        return false;
    IStagePlayer* player = PlayersOf(doc).GetStagePlayerManager().GetPlayer(true);
    if (!player || !player->IsMovieLoaded())
        return false;
    const double scale = drawbot.GetScaleFactor() > 0 ? drawbot.GetScaleFactor() : 1.0;
    // Converts a pane length to whole device pixels, capped at 4096 to bound the buffer. A length
    // of 150.3 at scale 2 gives floor(300.6) = 300 pixels.
    const auto side = [scale](float length) {
        return static_cast<int32_t>(std::clamp(std::floor(double(length) * scale), 0.0, 4096.0));
    };
    const int32_t width = side(rect.right - rect.left), height = side(rect.bottom - rect.top);
    CBitBuffer buffer;
    // An empty pane is turned away before a buffer is requested; the caller then falls back to the
    // page preview.
    if (width <= 0 || height <= 0 || !buffer.CreateBits(width, height))
        return false;
    CPicBounds bounds;
    instance->GetBounds(&bounds);
    SRECT content = bounds.m_rect;
    // An instance with empty bounds would give the fit nothing to scale, so a square of 1440 units
    // stands in. At the 20 units per pixel used for the target below, that is 72 pixels a side.
    // SRECT lists left, right, top, bottom.
    if (RectIsEmpty(&content))
        content = SRECT{0, 1440, 0, 1440};
    const SRECT target{0, width * 20, 0, height * 20};
    MATRIX fit;
    MatrixMapAspect(&content, &target, &fit);
    {
        // What the drawing changes is no change of the shown item.
        const PreviewScratchWork work;
        player->DrawObject(instance, &fit, &buffer, background);
    }
    // Wraps the buffer's memory as a bitmap without copying it. The pointer is valid only between
    // LockBits and UnlockBits, and bitsNotOwned marks the memory as the buffer's, not the
    // bitmap's.
    SBitmap pixels;
    pixels.format = SBitmapCore::format32;
    pixels.width = width;
    pixels.height = height;
    pixels.rowBytes = buffer.rowBytes();
    pixels.frame = SRECT{0, width, 0, height};
    pixels.transparent = false;
    pixels.bits = reinterpret_cast<uint8_t*>(buffer.LockBits());
    pixels.bitsNotOwned = true;
    // If the lock gives no memory, the draw is skipped and false is returned, while the unlock
    // below still runs. The pointer is cleared afterwards so that the bitmap does not end its life
    // pointing at unlocked memory.
    const bool drawn = pixels.bits && DrawBitmap(&drawbot, rect, &pixels, background, 0, true);
    buffer.UnlockBits();
    pixels.bits = nullptr;
    return drawn;
}

} // namespace

// The not-available text's grey.
constexpr nubraui::drawbot::ColorRGBA kNotAvailableInk{0.35f, 0.35f, 0.35f, 1.0f};

// One flag for the whole class: while one pane builds a scratch page, ItemChanged is ignored in
// every other pane too.
bool LibraryItemPreview::sSuppressItemChanged = false;

LibraryItemPreview::LibraryItemPreview() = default;

// The order matters. The button callbacks hold a raw pointer to the pane and go first, playback
// stops while its item is still known, and the page preview is dropped before the scratch page it
// may be showing. If something is playing, the stop still calls the owner's timer and redraw
// functions, so whatever those use must be alive here.
LibraryItemPreview::~LibraryItemPreview()
{
    // The layout's buttons may outlive the pane.
    for (const auto& button : {m_playButton, m_stopButton})
        if (button)
            button->NotifyWhenChanged({});
    StopPreviewPlay();
    m_pagePreview.reset();
    DestroyScratchPage();
}

void LibraryItemPreview::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& ids)
{
    m_playButton = utils::InitPictureButtonKesto(builder, ids, "PreviewPlay", "PreviewPlayButton", kestopro::kIconMd);
    m_stopButton = utils::InitPictureButtonKesto(builder, ids, "PreviewStop", "PreviewStopButton", kestopro::kIconMd);
    m_notAvailableText = std::dynamic_pointer_cast<nubraui::controls::UI_StaticText>(
        nubraui::ui::GetNodeForID(ids, "PreviewNotAvailable"));
    // The callbacks capture the pane itself, which is why the destructor replaces them with empty
    // ones.
    if (m_playButton)
        m_playButton->NotifyWhenChanged([this](auto*) { PlayButtonChanged(); });
    if (m_stopButton)
        m_stopButton->NotifyWhenChanged([this](auto*) { StopButtonChanged(); });
    // A text already supplied by the layout is kept; the localized default only fills an empty
    // one.
    if (m_notAvailableText && m_notAvailableText->GetText().empty())
        m_notAvailableText->SetText(LoadLocalizedText("$$$/LIBRARY/PreviewNotAvailable=Preview not available"));
    // The pane's own grey: the text lies on the pane's light background in
    // either interface.
    if (m_notAvailableText)
        m_notAvailableText->SetTextColor(kNotAvailableInk);
    UpdateControls();
}

// Called after changes of item or playback. Both buttons are shown or hidden together, and which
// of them is enabled depends on playback alone.
void LibraryItemPreview::UpdateControls()
{
    const bool shown = ButtonsShown();
    if (m_playButton) {
        m_playButton->SetVisible(shown);
        m_playButton->SetEnabled(!IsPreviewPlaying());
    }
    if (m_stopButton) {
        m_stopButton->SetVisible(shown);
        m_stopButton->SetEnabled(IsPreviewPlaying());
    }
    if (m_notAvailableText)
        m_notAvailableText->SetVisible(m_notAvailable);
}

void LibraryItemPreview::PlaceControls(const RectF& pane)
{
    // A control's frame is in its parent's coordinates.
    const auto place = [](nubraui::controls::UI_View* control, RectF rect) {
        // Any of the three controls may be absent from the layout, so a missing one is skipped
        // here instead of at each call.
        if (!control)
            return;
        // Turns outermost-view coordinates into the parent's. With the parent at 100, a left edge
        // of 110 becomes 10. SetFrame then takes a position and a size, not two corners.
        if (const nubraui::controls::UI_View* parent = control->GetParentView()) {
            const nubraui::ui::RectF origin = parent->GetRootFrame();
            rect = {rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
        }
        control->SetFrame({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
    };
    // The places are worked out for a pane at the origin, as Draw does for the buttons it paints
    // itself, and inPane moves them to the pane's real position.
    const RectF size{0, 0, pane.right - pane.left, pane.bottom - pane.top};
    const auto inPane = [&](const RectF& r) {
        return RectF{pane.left + r.left, pane.top + r.top, pane.left + r.right, pane.top + r.bottom};
    };
    place(m_playButton.get(), inPane(PlayButtonRect(size)));
    place(m_stopButton.get(), inPane(StopButtonRect(size)));
    if (m_notAvailableText) {
        // As wide as its words (the pane's width at most), centred both
        // ways.
        const nubraui::controls::SizeF text = m_notAvailableText->GetPreferredSize();
        // Leaves 4 units free on each side. In a pane 200 wide, a text of 120 starts at 40, while
        // one of 300 is cut to 192 and starts at 4.
        const float width = std::min(text.width, std::max(0.0f, size.right - 8));
        const float height = std::max(text.height, m_notAvailableText->GetFrame().height);
        const float left = std::max(4.0f, std::floor((size.right - width) * 0.5f));
        const float top = std::floor((size.bottom - height) * 0.5f);
        place(m_notAvailableText.get(), inPane({left, top, left + width, top + height}));
    }
}

// The members are cleared before the page goes, so nothing can fetch a dying page through
// GetScratchPage or GetDrawnPage meanwhile. The page preview must have let go of the page already;
// both callers see to that by resetting it first.
void LibraryItemPreview::DestroyScratchPage()
{
    CDocumentPage* scratch = m_scratch;
    m_scratch = nullptr;
    m_stageDrawn = nullptr;
    if (!scratch)
        return;
    if (scratch->GetSketchDoc())
        scratch->Destroy();
    else
        delete scratch;
}

CDocumentPage* LibraryItemPreview::GetDrawnPage() const
{
    // A live stage draw bypasses the page preview, which may still hold a page from an earlier
    // draw, so the stage's page is asked for first.
    if (m_stageDrawn)
        return m_stageDrawn;
    return m_pagePreview ? m_pagePreview->GetPage() : nullptr;
}

// Takes ownership of the instance on every path: it is either added to the frame or deleted. The
// returned page stays the pane's own. It is the same object on each call while an item is shown,
// and its contents are replaced by the next call, so callers must not keep pointers into it.
CDocumentPage* LibraryItemPreview::MakeTempDocPage(CPicObj* instance)
{
    CSketchDoc* doc = DocumentOf(m_item);
    if (!m_scratch || !doc) {
        delete instance;
        return nullptr;
    }
    const PreviewScratchWork work;
    // The page preview lets go of the old content before it is freed.
    if (m_pagePreview && m_pagePreview->GetPage() == m_scratch)
        m_pagePreview->SetPage(nullptr);
    m_scratch->FreeContents();
    {
        // Building the page takes no symbol number of the document: a
        // preview drawn over and over would otherwise run the counter
        // round onto the numbers of its symbols.
        const uint16_t nextSymbol = PagesOf(*doc).NextSymbolNumber();
        m_scratch->Create(ModelOf(doc), true);
        PagesOf(*doc).NextSymbolNumber() = nextSymbol;
    }
    CPicPage* content = m_scratch->GetContent();
    auto* layer = content ? dynamic_cast<CPicLayer*>(content->GetFirstChild()) : nullptr;
    CPicFrame* frame = layer ? layer->FindFrame(0) : nullptr;
    // Without a frame the instance has nowhere to live and is deleted. The page is still returned,
    // and ScratchInstance, which walks the same chain, then finds nothing on it.
    if (!frame) {
        delete instance;
        return m_scratch;
    }
    // A null instance is allowed and leaves an empty page.
    if (instance)
        frame->AddChild(instance, CPicObj::kLast, nullptr);
    return m_scratch;
}

void LibraryItemPreview::SetTimer(double seconds)
{
    // Recorded even when the owner has installed no timer function, so GetTimerInterval reports
    // what was asked for.
    m_timerInterval = seconds;
    if (m_timer)
        m_timer(seconds);
}

// Both halves are needed: the page preview caches its rendering, so a redraw alone could show the
// old picture, and marking the buffer alone would not bring about a draw.
void LibraryItemPreview::Invalidate()
{
    if (m_pagePreview)
        m_pagePreview->InvalidateBufferRect(nullptr);
    if (m_redraw)
        m_redraw();
}

// Playback stops first, while m_item still names the old item. The page preview is dropped only
// when the item differs, so showing the same item again reuses it. The pane takes no reference on
// the item: the owner must show another one, or null, before the item is destroyed.
void LibraryItemPreview::PreviewThis(CLibraryItem* item)
{
    StopPreviewPlay();
    if (item != m_item)
        m_pagePreview.reset();
    m_item = item;
    if (item) {
        // Made once and kept from item to item; MakeTempDocPage refills it when an instance has to
        // be drawn.
        if (!m_scratch) {
            // Renders instances only: it records no undo steps and its
            // instances count for no item's use.
            m_scratch = new CDocumentPage;
            m_scratch->SetTemporary(true);
        }
    } else {
        m_notAvailable = false;
        DestroyScratchPage();
    }
    UpdateControls();
    Invalidate();
}

bool LibraryItemPreview::ButtonsShown() const
{
    return !playbackDisabled && m_item && m_item->IsPlayable();
}

// Restarts cleanly if something is already playing. The item played may differ from the one shown,
// and an item that is not playable leaves the pane stopped.
void LibraryItemPreview::StartPreviewPlay(CLibraryItem* item)
{
    StopPreviewPlay();
    CLibraryItem* playing = item ? item : m_item;
    if (!playing || !playing->IsPlayable())
        return;
    m_frame = 0;
    m_playing = playing;
    // The extra reference keeps a sound alive for as long as it plays. It is taken before DoPlay
    // and released only after DoStopPlay.
    if (auto* media = AsMedia(playing); media && media->IsMediaSound()) {
        m_heldSound = static_cast<CMediaSound*>(media);
        m_heldSound->AddRef();
    }
    playing->DoPlay();
    // A damaged document's rate of 0 starts no timer.
    if (CSketchDoc* doc = DocumentOf(m_item ? m_item : playing)) {
        // The rate is fixed point with 16 fraction bits: 1572864 / 65536 = 24 frames a second, an
        // interval of about 0.042 seconds.
        const double fps = StageOf(*doc).GetFrameRate() / 65536.0;
        if (fps > 0)
            SetTimer(1.0 / fps);
    }
    UpdateControls();
    Invalidate();
}

// Harmless to call when nothing plays, which the other methods rely on. m_playing is cleared
// before DoStopPlay, so a nested call returns at once instead of stopping twice. Resetting the
// counter brings a page back to its first frame.
void LibraryItemPreview::StopPreviewPlay()
{
    if (!m_playing)
        return;
    SetTimer(0);
    CLibraryItem* playing = m_playing;
    m_playing = nullptr;
    playing->DoStopPlay();
    if (m_heldSound) {
        m_heldSound->Release();
        m_heldSound = nullptr;
    }
    m_frame = 0;
    UpdateControls();
    Invalidate();
}

void LibraryItemPreview::TimerTick()
{
    if (!m_playing)
        return;
    // A page plays through the counter (it has no playing state of its
    // own); anything else stops when it stops playing.
    if (!m_playing->IsLibraryDocumentPage() && !m_playing->IsPlaying()) {
        StopPreviewPlay();
        return;
    }
    // The counter follows the item shown, not the one playing, because the shown page is what Draw
    // renders at m_frame. For a sound it stays at 0 and the tick merely redraws.
    if (CDocumentPage* page = m_item && m_item->IsLibraryDocumentPage() ? dynamic_cast<CDocumentPage*>(m_item)
                                                                         : nullptr) {
        ++m_frame;
        // Frames count from 0. On a page of 10 frames the ninth tick shows frame 9, the last, and
        // the tenth reaches 10 and stops, which sets the counter back to 0.
        if (CPicPage* timeline = page->GetContent(); timeline && m_frame >= timeline->GetNumFrames(true)) {
            StopPreviewPlay();
            return;
        }
    }
    Invalidate();
}

void LibraryItemPreview::ItemChanged()
{
    if (sSuppressItemChanged)
        return;
    // Changed content can have new bounds, so the fit is worked out again for the pane size the
    // last Draw recorded. Sizes are cut to whole pixels, in the order left, right, top, bottom.
    if (m_pagePreview) {
        const SRECT client{0, static_cast<int32_t>(m_paneRect.right - m_paneRect.left), 0,
                           static_cast<int32_t>(m_paneRect.bottom - m_paneRect.top)};
        m_pagePreview->UpdateExtents(&client);
    }
    Invalidate();
}

// The preview's host keeps the rectangle it was made with, so the preview is discarded here and
// the next page draw builds both anew.
void LibraryItemPreview::SizeChanged()
{
    m_pagePreview.reset();
}

// Both buttons are 20 wide and 18 high, 4 from the pane's bottom, with 2 between them. In a pane
// of 200 by 150, Play spans 154 to 174 and Stop 176 to 196, both from 128 to 146 down. Painted and
// layout buttons share these places.
LibraryItemPreview::RectF LibraryItemPreview::PlayButtonRect(const RectF& pane)
{
    return {pane.right - 46, pane.bottom - 22, pane.right - 26, pane.bottom - 4};
}

LibraryItemPreview::RectF LibraryItemPreview::StopButtonRect(const RectF& pane)
{
    return {pane.right - 24, pane.bottom - 22, pane.right - 4, pane.bottom - 4};
}

void LibraryItemPreview::Draw(nubraui::drawbot::Drawbot& drawbot, const RectF& pane, bool disabled)
{
    // Sizes are compared, not positions: a pane that merely moved keeps its rendering, since
    // everything below is drawn in local coordinates.
    if (pane.right - pane.left != m_paneRect.right - m_paneRect.left ||
        pane.bottom - pane.top != m_paneRect.bottom - m_paneRect.top)
        SizeChanged();
    m_paneRect = pane;
    // Clip and translation last until RestoreState at the end, so an early return must not be
    // added in between.
    drawbot.SaveState();
    drawbot.ClipToRect(pane);
    drawbot.Translate(pane.left, pane.top);
    const RectF local{0, 0, pane.right - pane.left, pane.bottom - pane.top};
    if (m_item) {
        CSketchDoc* doc = DocumentOf(m_item);
        SRGB background;
        // Opaque white stands in when the document's colour is not wanted or there is no document.
        background.all = useDocumentBackground && doc ? StageOf(*doc).GetBackgroundColor().all : 0xFFFFFFFFu;
        drawbot.FillRect(local, {background.rgb.red / 255.0f, background.rgb.green / 255.0f,
                                 background.rgb.blue / 255.0f, 1.0f});
        // Each branch reports whether it had something to show. An item of a kind not handled here
        // leaves this false and gets the not-available text.
        bool drawn = false;
        if (m_item->IsLibraryDocumentPage()) {
            drawn = DrawPreview(dynamic_cast<CDocumentPage*>(m_item), drawbot, local);
        } else if (CMediaElem* media = AsMedia(m_item)) {
            if (media->IsMediaSound()) {
                drawn = DrawPreview(static_cast<CMediaSound*>(media), drawbot, local);
            } else if (media->IsMediaBits()) {
                auto* bits = static_cast<CMediaBits*>(media);
                bits->AddRef();
                drawn = DrawBitmapOver(drawbot, local, &bits->bitmap, background, doc);
                bits->Release();
            } else if (media->IsMediaSwfPage()) {
                // An imported movie is drawn as an instance of it: through
                // the live stage, which plays its movie, where there is one.
                CDocumentPage* page = nullptr;
                {
                    // Needed although MakeTempDocPage has its own guard: MakePicObj runs as its
                    // argument, before that guard exists.
                    const PreviewScratchWork work;
                    page = MakeTempDocPage(media->MakePicObj());
                }
                drawn = doc && DrawThroughLiveStage(*doc, ScratchInstance(page), drawbot, local, background);
                // Remembered so that GetDrawnPage and DrewThroughLiveStage can tell how the
                // instance was drawn. The fallback, DrawPreview, clears it when it renders the
                // page itself.
                if (drawn)
                    m_stageDrawn = page;
                else
                    drawn = DrawPreview(page, drawbot, local);
            } else if (media->IsMediaVideoStream()) {
                auto* video = static_cast<CMediaVideoStream*>(media);
                // A video without a poster counts as not available.
                drawn = video->Poster() && DrawBitmapOver(drawbot, local, video->Poster(), background, doc);
            }
        }
        m_notAvailable = !drawn;
        if (m_notAvailableText)
            m_notAvailableText->SetVisible(m_notAvailable);
    }
    const ColorRGBA text = kNotAvailableInk;
    if (m_notAvailable && !m_notAvailableText) {
        const std::u16string label = LoadLocalizedText("$$$/LIBRARY/PreviewNotAvailable=Preview not available");
        const float width = drawbot.TextWidth(label.c_str(), 11);
        // Centred, but starting no closer than 4 to the left edge and limited to the pane's width
        // less 8.
        drawbot.DrawTextInWidth(label.c_str(), std::max(4.0f, (local.right - width) * 0.5f), local.bottom * 0.5f + 4,
                                11, text, local.right - 8);
    }
    // Painted only when the layout supplied neither button; otherwise the controls show the same
    // state.
    if (ButtonsShown() && !m_playButton && !m_stopButton) {
        // Play: a triangle; Stop: a square; the one that cannot be pressed
        // is greyed.
        const ColorRGBA on{0.2f, 0.2f, 0.2f, 1.0f};
        const ColorRGBA off{0.7f, 0.7f, 0.7f, 1.0f};
        const RectF play = PlayButtonRect(local);
        const RectF stop = StopButtonRect(local);
        for (const RectF& r : {play, stop}) {
            drawbot.FillRoundRect(r, 3, {0.95f, 0.95f, 0.95f, 1.0f});
            drawbot.StrokeRoundRect(r, 3, {0.6f, 0.6f, 0.6f, 1.0f}, 1);
        }
        const ColorRGBA playColor = PlayEnabled() ? on : off;
        // Ten vertical strokes, 0.8 apart, each shortened by 0.5 at both ends, make a triangle
        // pointing right. In the 18 high button the first is 10 long and the last, at k = 9, is 1
        // long.
        for (int k = 0; k < 10; ++k)
            drawbot.StrokeLine(play.left + 6 + k * 0.8f, play.top + 4 + k * 0.5f, play.left + 6 + k * 0.8f,
                               play.bottom - 4 - k * 0.5f, playColor, 1);
        drawbot.FillRect({stop.left + 6, stop.top + 5, stop.right - 6, stop.bottom - 5}, StopEnabled() ? on : off);
    }
    // The veil comes last so that it covers picture, text and painted buttons, and before
    // RestoreState because it uses local coordinates.
    if (disabled)
        drawbot.FillRect(local, {1, 1, 1, 0.5f});
    drawbot.RestoreState();
}

bool LibraryItemPreview::DrawPreview(CDocumentPage* page, nubraui::drawbot::Drawbot& drawbot, const RectF& rect)
{
    CSketchDoc* doc = DocumentOf(m_item);
    if (!m_item || !doc)
        return false;
    // With an item and a document present, a missing page counts as drawn, so Draw shows no
    // not-available text for it.
    if (!page)
        return true;
    // A component with a live preview movie shows as an instance, the way
    // the stage shows it, where the document shows live previews.
    if (page != m_scratch && StageOf(*doc).GetLivePreviewEnabled() && HasLivePreviewMovie(page)) {
        {
            const PreviewScratchWork work;
            page = MakeTempDocPage(page->MakeInstance());
        }
        if (!page)
            return true;
        SRGB background;
        background.all = useDocumentBackground ? StageOf(*doc).GetBackgroundColor().all : 0xFFFFFFFFu;
        if (DrawThroughLiveStage(*doc, ScratchInstance(page), drawbot, rect, background)) {
            m_stageDrawn = page;
            return true;
        }
    }
    m_stageDrawn = nullptr;
    // Holds the page through the rendering; the matching Release comes after the document's
    // settings are restored.
    page->AddRef();
    {
        // Everything changed on the document from here on is undone at the end of this block, so
        // rendering must stay inside it.
        DocumentDrawSettings settings(*doc);
        StageOf(*doc).SetPaperType(showGrid ? 3 : 0);
        SRGB background;
        background.all = useDocumentBackground ? StageOf(*doc).GetBackgroundColor().all : 0xFFFFFFFFu;
        StageOf(*doc).SetBackgroundColor(background);
        StageOf(*doc).ShowGuides(false);
        if (PlayersOf(*doc).GetTabOrderMode() != 1)
            PlayersOf(*doc).SetTabOrderMode(1);
        const double scale = drawbot.GetScaleFactor() > 0 ? drawbot.GetScaleFactor() : 1.0;
        // The cached preview is tied to the display scale it was built with. A different scale, as
        // after a move to another display, needs a new one.
        if (m_pagePreview && m_pagePreview->GetScreenScalefactor() != scale)
            m_pagePreview.reset();
        if (m_pagePreview) {
            m_pagePreview->SetActiveFrame(m_frame);
            m_pagePreview->SetPage(page, 0, 0, -1);
            // The page may be the same object with new contents or another frame, so its buffer is
            // marked stale on each draw.
            m_pagePreview->InvalidateBufferRect(nullptr);
        } else {
            // The rectangle given here stays right for the preview's lifetime, because Draw
            // discards the preview as soon as the pane's size changes.
            m_host = std::make_shared<PaneArea>(rect);
            m_pagePreview = std::make_unique<CDocumentPagePreview>(m_host, CStageView::kFitContent, true);
            m_pagePreview->SetScreenScalefactor(scale);
            m_pagePreview->SetPage(page, 0, 0, -1);
            m_pagePreview->SetActiveFrame(m_frame);
            const SRECT client{static_cast<int32_t>(rect.left), static_cast<int32_t>(rect.right),
                               static_cast<int32_t>(rect.top), static_cast<int32_t>(rect.bottom)};
            m_pagePreview->UpdateExtents(&client);
        }
        // Through the live stage where the document's views draw there.
        m_pagePreview->SetUseZuzorArod(true);
        // When UpdateBuffer answers false nothing is copied, and the background that Draw filled
        // in stays visible.
        if (m_pagePreview->UpdateBuffer())
            m_pagePreview->CopyToDrawbot(&drawbot, rect);
    }
    page->Release();
    return true;
}

// Returns how many bands were written; for mono the second is left untouched. A stereo rectangle
// of 104 by 54 at the origin has its middle at 27, giving bands from 2 to 26 and from 28 to 52.
int LibraryItemPreview::SoundBands(const RectF& rect, bool stereo, RectF bands[2])
{
    const float x = rect.left + 2, top = rect.top + 2;
    const float width = rect.right - rect.left - 4, height = rect.bottom - rect.top - 4;
    const float bottom = top + height;
    if (!stereo) {
        bands[0] = {x, top, x + width, bottom};
        return 1;
    }
    const float mid = std::floor(top + height / 2);
    bands[0] = {x, top, x + width, top + (mid - 1 - top)};
    bands[1] = {x, mid + 1, x + width, mid + 1 + (bottom - mid - 1)};
    return 2;
}

bool LibraryItemPreview::DrawPreview(CMediaSound* sound, nubraui::drawbot::Drawbot& drawbot, const RectF& rect)
{
    if (!sound)
        return false;
    sound->AddRef();
    // A waveform lies on white whatever background the document has, covering the colour Draw
    // filled in.
    drawbot.FillRect(rect, {1, 1, 1, 1});
    const CAuthorSound& samples = SoundForDrawing(sound->cacheSound, sound->sound);
    RectF bands[2];
    const int count = SoundBands(rect, samples.Stereo(), bands);
    const float innerWidth = rect.right - rect.left - 4;
    // Samples per unit of width, after scaling the count by the sound's rate shift. A count of
    // 44100 with a shift of 1 over a width of 100 gives 88200 / 100 = 882. The count is widened to
    // 64 bits first, so shifting a long sound does not overflow an int.
    const int perPixel =
        innerWidth > 0
            ? static_cast<int>((static_cast<int64_t>(samples.nSamples) << samples.RateShift()) /
                               static_cast<int64_t>(innerWidth))
            : 0;
    // The upper band (and a mono sound's only one) shows the first channel,
    // the lower the second.
    for (int i = 0; i < count; ++i)
        DrawSound(&drawbot, 0xFF9C9C, i == 0 ? 1 : 0, &samples, bands[i], perPixel, 0, 0, 0, 0, 0);
    sound->Release();
    return true;
}

} // namespace tarvel
