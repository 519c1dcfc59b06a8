/*
 * Maps a document page onto device pixels and paints it, with its backdrop, grids and guides, into
 * a bit buffer. Draw picks one of two routes: DrawZuzorArod lends the buffer to the live stage
 * player, while the other route sets up a software renderer and runs DrawContent. DrawUnderOverLay
 * paints just the parts behind or in front of the page's objects, with the same helpers. These
 * routes take their matrix from DocToDevice, and they share the view's draw mode, page link,
 * cached player and in-place stack. Buffers are locked before a renderer is made on them, and
 * queued shapes are flushed before that renderer goes.
 */
#include "StageView/StageView.h"

#include <algorithm>
#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Path.h"
#include "MFCInfrastructure/ObserverLink.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "Renderer/Render.h"
#include "StageView/StageLines.h"
#include "nubraui/ui/Theme.h"

namespace {

// DrawBackground widens the clip by this much on each side, so its fills run past the clip's
// edges.
constexpr int32_t kPasteboardFillMargin = 1440;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

SRGB Argb(uint32_t value)
{
    SRGB c;
    c.all = value;
    return c;
}

// Draws a fill with no outline; an empty rectangle draws nothing.
void FillRect(CDraw* draw, const SRECT& r, SRGB colour)
{
    if (RectIsEmpty(&r))
        return;
    PATH path;
    PathMakeRect(&path, &r);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color = colour;
    draw->DrawPath(&path, nullptr, &fill);
}

// The lower limit is one above INT32_MIN so that a clamped value can be negated without overflow,
// as GetGridBounds does with -h.
int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
}

} // namespace

SHAPE_LINE StageHairline(uint8_t style, uint32_t colour)
{
    SHAPE_LINE line;
    // Gives the remaining fields their empty-line values before the four below are set;
    // Scale9GuideLine then adds its dash parameters on top.
    ShapeEmptyLine(&line);
    line.style = style;
    line.thickness = 1;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = colour;
    return line;
}

SHAPE_LINE Scale9GuideLine()
{
    SHAPE_LINE line = StageHairline(SHAPE_LINE::lineDashed, CStageView::kScale9GuideColor);
    line.param1 = CStageView::kScale9Dash;
    line.param2 = CStageView::kScale9Dash;
    return line;
}

uint32_t GetNUBRAPasteboardColor()
{
    const nubraui::drawbot::ColorRGBA c = nubraui::ui::GetColor(nubraui::ui::kPasteboardColor);
    // Clamping first keeps a channel within 0 to 255, so it cannot spill into its neighbour when
    // shifted. Rounding is to nearest: 0.5 gives 127.5 + 0.5 = 128.
    auto byte = [](float v) {
        const float clamped = std::clamp(v, 0.0f, 1.0f);
        return static_cast<uint32_t>(std::floor(clamped * 255.0f + 0.5f));
    };
    // The alpha byte is set to opaque whatever alpha the theme colour carries.
    return 0xFF000000u | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}

// The identity default: for a view that keeps it, a mapping comes out the same with or without the
// symbol step.
void CStagePlayerView::SymbolToRoot(MATRIX* out)
{
    MatrixIdentity(out);
}

// ---------------------------------------------------------------------------
// Construction

CStageView::CStageView()
{
    // The first update draws everything.
    InvalidateBufferRect(nullptr);
    // Reserves capacity only. The stack stays empty until something is opened in place, and
    // DrawsOnStage depends on that emptiness.
    m_inPlaceStack.reserve(10);
}

CStageView::~CStageView()
{
    // With the link null, PageObj answers null, so a call back into this view while its player is
    // released finds no page object.
    delete m_pageLink;
    m_pageLink = nullptr;
    if (m_page && m_page->GetSketchDoc())
        m_page->GetSketchDoc()->ReleasePlayerForView(this);
}

// ---------------------------------------------------------------------------
// Page and document

void CStageView::SetPage(CDocumentPage* page, int, int, int)
{
    m_page = page;
    if (!m_pageLink)
        m_pageLink = new CObserverLink;
    // The link is made once and aimed again at each later page; a null page empties it, and
    // PageObj then answers null.
    m_pageLink->Set(page ? page->GetContent() : nullptr);
}

CSketchDoc* CStageView::GetDocument()
{
    return m_page ? m_page->GetSketchDoc() : nullptr;
}

CPicPage* CStageView::PageObj()
{
    // The cast relies on SetPage having linked the page's content.
    return m_pageLink ? static_cast<CPicPage*>(m_pageLink->Get()) : nullptr;
}

bool CStageView::IsScreenView()
{
    return m_page && m_page->GetSymbolType() == CDocumentPage::kScreen;
}

// ---------------------------------------------------------------------------
// Mapping

void CStageView::DocToDevice(MATRIX* out, bool symbolToRoot, bool screenScale)
{
    // The order matters: symbol to root, zoom, scroll, then screen scale. The scroll offset is
    // therefore in zoomed units, before screen scaling. With a plain zoom of 2, an offset of 50
    // and a screen scale of 2, x = 100 goes to 200, 150 and then 300.
    MATRIX m;
    if (symbolToRoot)
        SymbolToRoot(&m);
    else
        MatrixIdentity(&m);
    MatrixConcat(&m, &m_zoom, &m);
    const SPOINT offset = GetScrolledOffset();
    const MATRIX scroll{fixed1, 0, 0, fixed1, -offset.x, -offset.y};
    MatrixConcat(&m, &scroll, &m);
    if (screenScale) {
        // Converts the factor to 16.16 fixed point, dropping any smaller fraction: 1.5 becomes
        // 98304.
        const auto k = static_cast<SFIXED>(GetScreenScalefactor() * 65536.0);
        const MATRIX scale{k, 0, 0, k, 0, 0};
        MatrixConcat(&m, &scale, &m);
    }
    *out = m;
}

void CStageView::DeviceToDoc(MATRIX* out, bool symbolToRoot, bool screenScale)
{
    DocToDevice(out, symbolToRoot, screenScale);
    MATRIX inverse;
    // When the mapping has no inverse, the result stays the forward matrix from DocToDevice.
    if (MatrixInvert(out, &inverse))
        *out = inverse;
}

// ---------------------------------------------------------------------------
// Live stage player

IStagePlayer* CStageView::GetStagePlayer(bool create)
{
    // The player is fetched from the document at the first request that allows it, and kept.
    // Without a document or page object the answer stays null, so callers must test it.
    if (!m_stagePlayer && create && GetDocument() && PageObj())
        m_stagePlayer = GetDocument()->GetPlayerForView(this);
    return m_stagePlayer;
}

void CStageView::DrawStage(bool)
{
    if (m_stagePlayer)
        m_stagePlayer->DrawStage(this, 0, -1);
}

void CStageView::SetDrawMode(int mode)
{
    // Both changes are worked out before m_drawMode is overwritten, and the player is told
    // afterwards, when the view already has the new mode. Going from full to outlines triggers
    // both updates; going from fast to anti-aliased triggers neither.
    const bool outlinesChanged = (mode == kDrawOutlines) != (m_drawMode == kDrawOutlines);
    const bool fullChanged = (mode == kDrawFull) != (m_drawMode == kDrawFull);
    m_drawMode = mode;
    // Its display objects show outlines, without filters, or not: on the
    // levels around what is edited in place too.
    if (outlinesChanged && m_stagePlayer) {
        m_stagePlayer->RedrawLevelsBelow(this);
        DrawStage(true);
    }
    // The levels around a symbol edited in place are dimmed below full
    // quality and shown as they are at it.
    if (fullChanged && m_stagePlayer)
        m_stagePlayer->UpdateInPlaceColorTransforms(this);
}

// ---------------------------------------------------------------------------
// Buffer and invalidation

bool CStageView::AllocateBitBuffer(int32_t width, int32_t height)
{
    // The screen rectangle of a stage view is in device pixels already.
    return COffscreenView::AllocateBitBuffer(width, height);
}

void CStageView::SPV_InvalidateRect(const StageDeviceRect* rect, bool)
{
    // A null rectangle stands for the whole buffer.
    if (!rect) {
        InvalidateBufferRect(nullptr);
        return;
    }
    // SRECT takes xmin, xmax, ymin, ymax, so x = 10 with width 20 becomes 10, 30. The sum is made
    // in 64 bits and clamped, so a huge width cannot wrap round to a negative edge.
    SRECT r{rect->x, Clamp32(int64_t{rect->x} + rect->width), rect->y, Clamp32(int64_t{rect->y} + rect->height)};
    InvalidateBufferRect(&r);
}

void CStageView::SPV_GetInvalidRect(StageDeviceRect& out)
{
    const SRECT r = GetInvalidRect();
    // An empty region is reported as a zeroed rectangle, so callers can test width and height
    // without meeting the raw coordinates of an empty SRECT.
    if (RectIsEmpty(&r)) {
        out = StageDeviceRect{};
        return;
    }
    out = StageDeviceRect{r.xmin, r.ymin, r.xmax - r.xmin, r.ymax - r.ymin};
}

void CStagePlayerView::SPV_GetInvalidParts(std::vector<StageDeviceRect>& out)
{
    // A view that does not track separate parts reports its bounding rectangle as the single part,
    // or an empty list when nothing is invalid.
    out.clear();
    StageDeviceRect bounds;
    SPV_GetInvalidRect(bounds);
    if (bounds.width > 0 && bounds.height > 0)
        out.push_back(bounds);
}

void CStageView::SPV_GetInvalidParts(std::vector<StageDeviceRect>& out)
{
    out.clear();
    for (const SRECT& r : InvalidParts())
        if (!RectIsEmpty(&r))
            out.push_back(StageDeviceRect{r.xmin, r.ymin, r.xmax - r.xmin, r.ymax - r.ymin});
    // Without usable parts the bounding rectangle is used. The qualified name keeps this from
    // calling itself, while SPV_GetInvalidRect inside it still resolves to this view.
    if (out.empty())
        CStagePlayerView::SPV_GetInvalidParts(out);
}

// ---------------------------------------------------------------------------
// Drawing

SRGB CStageView::StageColor(CSketchDoc* doc, bool colour)
{
    // The callers pass whether fills are shown; without them the stage is white whatever colour
    // the document holds.
    if (!colour || !doc)
        return Argb(kWhite);
    const SRGB c = doc->GetBackgroundColor();
    // A document that never set its stage colour shows a white stage.
    return c.all == 0 ? Argb(kWhite) : c;
}

bool CStageView::LivePreviewsOn()
{
    // The user's preference outranks the document's flag: when it disables previews they are off
    // for every document. Otherwise a view without a document counts as on.
    if (kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"DisableLivePreview", 0) != 0)
        return false;
    CSketchDoc* doc = GetDocument();
    return !doc || (doc->GetDisplayFlags() & CSketchDoc::kLivePreviewFlag) != 0;
}

void CStageView::SetDrawOptions(CDraw* draw)
{
    // Each flag is set or cleared outright, so the result does not depend on what the draw held
    // before. Fast mode gets fills alone, while full quality gets fills, the second flag and
    // fullQuality. Draw calls this before UpdateMat.
    if (m_drawMode > kDrawOutlines)
        draw->drawFlags |= CDraw::kDrawFills;
    else
        draw->drawFlags &= static_cast<uint16_t>(~CDraw::kDrawFills);
    if (m_drawMode > kDrawAntiAlias)
        draw->drawFlags |= CDraw::kDrawModeAbove2;
    else
        draw->drawFlags &= static_cast<uint16_t>(~CDraw::kDrawModeAbove2);
    CDraw::ViewOptions& o = draw->viewOptions;
    o.fullQuality = m_drawMode == kDrawFull;
    o.buttonsActive = ButtonsActive();
    draw->SetFrame(ActiveFrame());
    o.livePreviews = LivePreviewsOn() && !IsThumbnailView();
    o.curveHandles = m_curveHandles && !IsThumbnailView() && !IsPreview();
    o.tabIndexLabels = !IsThumbnailView();
    o.effectBitmaps = true;
    // On the stage, instances show their colour effects (and tweens theirs
    // at in-between frames) wherever fills are drawn; previews and
    // thumbnails keep drawing without them.
    draw->appliesColorEffects = m_drawMode > kDrawOutlines && !IsPreview() && !IsThumbnailView();
    o.preview = IsPreview();
    o.notFillTransform = GetMode() != 3;
}

bool CStageView::Draw(CBitBuffer* buffer, const SRECT* rect)
{
    if (m_useStageCore) {
        // Asking for the player here may create it. If it has no movie loaded, has no pages on
        // stage, or something is being edited in place, control falls through to the software
        // route below.
        if (IStagePlayer* player = GetStagePlayer(true);
            player && player->IsMovieLoaded() && player->PagesOnStage() && DrawsOnStage())
            return DrawZuzorArod(buffer, rect);
    }
    if (!m_page || !PageObj() || !buffer || !rect)
        return false;
    PrepareRendererDraw();
    // Bits that cannot be locked are not drawn into.
    if (!buffer->LockBits()) {
        // UnlockBits is called after a failed lock too, so each LockBits in this function is
        // paired with one.
        buffer->UnlockBits();
        return false;
    }
    bool drawn = false;
    {
        // The inner block destroys the draw and the renderer, which both work on the buffer,
        // before the bits are unlocked.
        CDrawBits draw(buffer, m_drawMode > kDrawFast, true);
        SRECT area = *rect;
        CRender render(buffer, &area, nullptr, m_drawMode > kDrawFast ? 1 : 0, 1);
        render.SetScale(GetScreenScalefactor());
        draw.renderer = &render;
        draw.SetScale(GetScreenScalefactor());
        draw.SetBounds(&area);
        SetDrawOptions(&draw);
        draw.UpdateMat();
        DrawContent(&draw);
        // Queued shapes must reach the renderer while it is attached. It is declared after the
        // draw and so is destroyed first, which is why the draw gets its own renderer back before
        // the block ends.
        draw.DrawFlush();
        draw.renderer = draw.OwnRenderer();
        drawn = true;
    }
    buffer->UnlockBits();
    return drawn;
}

bool CStageView::DrawsInParts()
{
    // The last condition is the opposite of the test in Draw that chooses the stage player, so the
    // two must be changed together.
    if (!m_useStageCore)
        return true;
    // Without a player yet the next draw may make one and draw on the stage.
    IStagePlayer* player = GetStagePlayer(false);
    return player && !(player->IsMovieLoaded() && player->PagesOnStage() && DrawsOnStage());
}

CPicObj* CStagePlayerView::InPlaceRootPage()
{
    return PageObj();
}

bool CStageView::DrawsOnStage()
{
    // One open in-place level is enough to send drawing to the software route; PageDrawsOnStage
    // answers for the page without regard to that.
    return PageDrawsOnStage() && m_inPlaceStack.empty();
}

bool CStageView::PageDrawsOnStage()
{
    return m_page && PageObj() && !IsThumbnailView() && (!IsPreview() || m_previewOnStage);
}

bool CStageView::DrawZuzorArod(CBitBuffer* buffer, const SRECT*)
{
    IStagePlayer* player = GetStagePlayer(true);
    if (!player || !buffer)
        return false;
    // The player may be serving another view, so its view, bitmap, matrix and mode are noted
    // before handOver replaces them; an inactive view puts them back at the end.
    CStagePlayerView* previousView = player->GetView();
    CBitBuffer* previousBitmap = player->GetBitmap();
    const MATRIX previousMatrix = player->GetScrollMatrix();
    const int previousMode = player->GetDrawMode();

    struct Busy
    {
        // Marks the player busy for the length of a scope, and clears the mark on every way out of
        // it.
        IStagePlayer* p;
        explicit Busy(IStagePlayer* player) : p(player) { p->SetBusy(true); }
        ~Busy() { p->SetBusy(false); }
    };
    // The bitmap handed to the player, or taken back, is not a change of
    // what it shows: what the player reports of it invalidates nothing.
    auto handOver = [player](CStagePlayerView* view, CBitBuffer* bitmap) {
        player->SuppressInvalidate(true);
        player->SetViewAndBitmap(view, bitmap);
        player->SuppressInvalidate(false);
    };
    {
        // The block ends before DrawToBitmap, so the player is no longer marked busy when it
        // draws.
        Busy busy(player);
        handOver(this, buffer);
        MATRIX m;
        DocToDevice(&m, false, true);
        // 0x140000 is 20.0 in 16.16, the number of twips in a pixel. Applied after the device
        // mapping, it turns a position of 15 pixels into 300 twips.
        const MATRIX twips{0x140000, 0, 0, 0x140000, 0, 0};
        MatrixConcat(&m, &twips, &m);
        player->SetScrollMatrix(this, &m, m_drawMode);
        PrepareStageDraw(player);
    }
    player->DrawToBitmap();
    // The active view keeps the player attached to itself and its buffer. Any other view only
    // borrows it for this one drawing.
    if (!IsActiveView()) {
        Busy busy(player);
        handOver(previousView, previousBitmap);
        MATRIX m = previousMatrix;
        player->SetScrollMatrix(previousView, &m, previousMode);
    }
    return true;
}

void CStageView::DrawBackground(CDraw* draw)
{
    CSketchDoc* doc = GetDocument();
    SRECT area = draw->clipRect;
    if (RectIsEmpty(&area))
        return;
    auto grow = [](SCOORD v, SCOORD d) { return Clamp32(int64_t{v} + d); };
    area = SRECT{grow(area.xmin, -kPasteboardFillMargin), grow(area.xmax, kPasteboardFillMargin),
                 grow(area.ymin, -kPasteboardFillMargin), grow(area.ymax, kPasteboardFillMargin)};
    const SRGB stage = StageColor(doc, draw->FillsShown());
    // The main page, and a symbol edited in place on it, show paper lying on a pasteboard. A
    // symbol opened by itself has no paper edge, so the whole area takes the stage colour.
    if ((!m_symbolMode || InSymbolInPlaceOnPage()) && m_pasteboardMode == kWithPasteboard) {
        if (IsThumbnailView()) {
            FillRect(draw, area, stage);
            return;
        }
        // The pasteboard goes down first and the visible paper covers it. Without a document the
        // paper stays empty and only the pasteboard shows.
        FillRect(draw, area, Argb(GetNUBRAPasteboardColor()));
        SRECT paper{0, 0, 0, 0};
        if (doc)
            doc->GetPaperBounds(&paper);
        SRECT inside;
        if (RectIntersect(&area, &paper, &inside))
            FillRect(draw, inside, stage);
        return;
    }
    FillRect(draw, area, stage);
}

void CStageView::DrawContent(CDraw* draw)
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return;
    MATRIX m;
    DocToDevice(&m, false, true);
    draw->Concat(&m);
    // Saved after the device mapping is applied, so each Restore below returns to document
    // coordinates whatever the drawing in between did to the draw's state.
    CDrawState state;
    draw->Save(&state);
    DrawBackground(draw);
    // The grid is drawn either here, behind the page's objects, or near the end, in front of them,
    // according to the document's setting.
    if (!doc->GetGridOver())
        DrawGrid(draw, doc);
    if (ShowPixelGrid()) {
        // Pushes out the shapes queued so far, so that the backdrop and grid land before the pixel
        // grid.
        draw->DrawFlush();
        DrawPixelGrid(draw);
    }
    DrawPageObj(draw);
    if (ShowCenterPoint()) {
        SPOINT origin{0, 0};
        draw->DrawHandle(&origin, 4, nullptr);
    }
    if (doc->GetGuidesVisible() && !IsThumbnailView()) {
        draw->Restore(&state);
        DrawGuides(draw);
    }
    if (m_symbolMode && !InSymbolInPlaceOnPage()) {
        draw->Restore(&state);
        if (CPicPage* page = PageObj()) {
            SHAPE_LINE line = Scale9GuideLine();
            page->DrawScale9Guides(draw, &line);
        }
    }
    if (doc->GetGridOver())
        DrawGrid(draw, doc);
    draw->DrawFlush();
    draw->Restore(&state);
}

// Paints what lies behind the page's objects and leaves the objects themselves out. The caller has
// already applied the device mapping.
void CStageView::DrawUnderLay(CDraw* draw)
{
    CSketchDoc* doc = GetDocument();
    DrawBackground(draw);
    if (doc && !doc->GetGridOver())
        DrawGrid(draw, doc);
    if (ShowPixelGrid()) {
        // The flush has to come while the renderer is still attached. The pixel grid is then drawn
        // without one, and the pointer is put back for the caller's own flush.
        draw->DrawFlush();
        CRender* render = draw->renderer;
        draw->renderer = nullptr;
        DrawPixelGrid(draw);
        draw->renderer = render;
    }
}

void CStageView::DrawOverLay(CDraw* draw)
{
    CSketchDoc* doc = GetDocument();
    CDrawState state;
    // Saved before the symbol's matrix is added: handles and active text are drawn in the edited
    // symbol's space, while guides restore this state to be placed in root coordinates.
    draw->Save(&state);
    MATRIX toRoot;
    SymbolToRoot(&toRoot);
    draw->Concat(&toRoot);
    if (CPicObj* text = ActiveText()) {
        draw->viewOptions.textEditing = true;
        // The exclusion is lifted for this one call, so the active text is drawn even if it is the
        // object being skipped, and is then put back.
        CPicObj* skipped = draw->excludedObject;
        draw->excludedObject = nullptr;
        text->Draw(draw);
        draw->excludedObject = skipped;
        draw->viewOptions.textEditing = false;
    }
    DrawHandles(draw);
    if (m_curveHandles)
        DrawBezierHandles(draw);
    if (ShowCenterPoint()) {
        SPOINT origin{0, 0};
        draw->DrawHandle(&origin, 4, nullptr);
    }
    if (doc && doc->GetGridOver())
        DrawGrid(draw, doc);
    if (doc && doc->GetGuidesVisible() && !IsThumbnailView()) {
        draw->Restore(&state);
        if (CPicPage* page = PageObj()) {
            SHAPE_LINE line = StageHairline(SHAPE_LINE::lineSolid, doc->GetGuidesColor().all);
            page->DrawGuides(draw, &line);
        }
    }
    if (m_symbolMode && !InSymbolInPlaceOnPage()) {
        draw->Restore(&state);
        if (CPicPage* page = PageObj()) {
            SHAPE_LINE line = Scale9GuideLine();
            page->DrawScale9Guides(draw, &line);
        }
    }
    draw->DrawFlush();
}

void CStageView::DrawUnderOverLay(CBitBuffer* buffer, const StageDeviceRect& rect, bool under)
{
    if (!buffer)
        return;
    if (!buffer->LockBits()) {
        buffer->UnlockBits();
        return;
    }
    {
        CDrawBits draw(buffer, m_drawMode > kDrawFast, true);
        SRECT area{rect.x, Clamp32(int64_t{rect.x} + rect.width), rect.y, Clamp32(int64_t{rect.y} + rect.height)};
        CRender render(buffer, &area, nullptr, m_drawMode > kDrawFast ? 1 : 0, 1);
        // The overlay goes on top of an image already in the buffer and so asks for its pixels to
        // be kept; the underlay starts the image.
        render.keepExistingPixels = under ? 0 : 1;
        draw.renderer = &render;
        draw.SetBounds(&area);
        // Fills are on in every draw mode here, unlike in SetDrawOptions, which drops them for
        // outlines.
        draw.drawFlags |= CDraw::kDrawFills;
        if (m_drawMode > kDrawAntiAlias)
            draw.drawFlags |= CDraw::kDrawModeAbove2;
        draw.UpdateMat();
        MATRIX m;
        DocToDevice(&m, false, true);
        draw.Concat(&m);
        if (under)
            DrawUnderLay(&draw);
        else
            DrawOverLay(&draw);
        draw.DrawFlush();
        draw.renderer = draw.OwnRenderer();
    }
    buffer->UnlockBits();
}

void CStageView::DrawPageObj(CDraw* draw)
{
    if (CPicPage* page = PageObj())
        page->Draw(draw);
}

// ---------------------------------------------------------------------------
// Grid

void CStageView::GetGridBounds(SRECT* out)
{
    CSketchDoc* doc = GetDocument();
    SRECT paper{0, 0, 0, 0};
    if (doc)
        doc->GetPaperBounds(&paper);
    // The main page and screens limit the grid to the paper; without a document that is an empty
    // rectangle, and no grid is drawn.
    if (!m_symbolMode || IsScreenView()) {
        *out = paper;
        return;
    }
    // A symbol's grid fills every visible area: a square around the origin
    // whose half side is the spacing (16.16) times 28800 div its whole
    // twips. A spacing below one twip (or none) still covers the view.
    const int64_t spacing = doc && (doc->GetPaperType() & 1) ? doc->GetGridSpacingX() : 0;
    const int64_t whole = spacing >> 16;
    int64_t half = int64_t{200 << 16} * (28800 / 200);
    // Making the half side a whole multiple of the spacing puts a grid line exactly through the
    // origin, since lines are counted from the rectangle's edge. At 7 twips, 28800 / 7 gives 4114
    // and the half side is 458752 * 4114 = 1887305728, which still fits 32 bits.
    if (whole > 0)
        half = spacing * (28800 / whole);
    const int32_t h = Clamp32(half);
    *out = SRECT{-h, h, -h, h};
}

void CStageView::DrawGrid(CDraw* draw, CSketchDoc* doc)
{
    if (!doc)
        return;
    const int bits = doc->GetPaperType();
    if (!(bits & 3))
        return;
    // Bit 1 turns on the vertical lines and bit 2 the horizontal ones. An axis that is off gets
    // spacing 0, which draws nothing.
    const int32_t xSpacing = (bits & 1) ? doc->GetGridSpacingX() : 0;
    const int32_t ySpacing = (bits & 2) ? doc->GetGridSpacingY() : 0;
    SRECT bounds;
    GetGridBounds(&bounds);
    SHAPE_LINE line = StageHairline(SHAPE_LINE::lineSolid, doc->GetGridColor().all);
    DrawGrid(draw, xSpacing, ySpacing, &bounds, false, &line);
}

void CStageView::DrawGrid(CDraw* draw, int32_t xSpacing, int32_t ySpacing, const SRECT* bounds, bool,
                          SHAPE_LINE* line)
{
    if (IsThumbnailView() || !bounds || RectIsEmpty(bounds))
        return;
    const SRECT& clip = draw->clipRect;
    if (RectIsEmpty(&clip))
        return;
    // Never denser than one line per four view pixels. A spacing of zero or
    // less (a damaged document) draws no lines on its axis.
    const int64_t least = int64_t{std::max<int32_t>(m_devicePixelSize, 1)} * 4 * 65536;
    auto widen = [&](int64_t s) {
        if (s <= 0)
            return int64_t{0};
        // Doubling, rather than jumping to the limit, keeps each remaining line on a line of the
        // original grid. With a limit of 80 units, a spacing of 18 goes to 36, 72 and then 144.
        while (s < least)
            s *= 2;
        return s;
    };
    const int64_t sx = widen(xSpacing), sy = widen(ySpacing);
    auto lineAt = [&](SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1) {
        PATH path;
        const SPOINT a{x0, y0}, b{x1, y1};
        PathAddPoint(&path, &a, 0, 0, 2);
        PathAddPoint(&path, &b, 0, 0, 2);
        draw->DrawPath(&path, line, nullptr);
    };
    auto firstIndex = [](int64_t from, int64_t spacing) {
        // The rounded quotient (from / spacing), spacing in 16.16.
        const int64_t num = from * 65536;
        // Starting near the clip avoids walking every line from the edge of the bounds. Rounding
        // to nearest skips no visible line: 45 over 20 gives 2, a line at 40 just outside the
        // clip, and 50 over 20 gives 3, a line at 60.
        int64_t q = num >= 0 ? (num + spacing / 2) / spacing : -((-num + spacing / 2) / spacing);
        // Index 0 would be the edge of the bounds itself, which is not drawn as a grid line. A
        // clip starting before the bounds gives a negative quotient and also begins at 1.
        return std::max<int64_t>(1, q);
    };
    if (sy != 0) {
        const int64_t x0 = std::max(bounds->xmin, clip.xmin), x1 = std::min(bounds->xmax, clip.xmax);
        const int64_t end = std::min(clip.ymax, bounds->ymax);
        if (x0 < x1) {
            for (int64_t k = firstIndex(int64_t{clip.ymin} - bounds->ymin, sy);; ++k) {
                // Multiplying before rounding keeps fractional spacings from drifting. At 18.5
                // units the lines fall at 19, 37 and 56 from the edge, each within half a unit of
                // its true place.
                const int64_t y = bounds->ymin + ((k * sy + 0x8000) >> 16);
                if (y >= end)
                    break;
                lineAt(static_cast<SCOORD>(x0), static_cast<SCOORD>(y), static_cast<SCOORD>(x1), static_cast<SCOORD>(y));
            }
        }
    }
    if (sx != 0) {
        const int64_t y0 = std::max(bounds->ymin, clip.ymin), y1 = std::min(bounds->ymax, clip.ymax);
        const int64_t end = std::min(clip.xmax, bounds->xmax);
        if (y0 < y1) {
            for (int64_t k = firstIndex(int64_t{clip.xmin} - bounds->xmin, sx);; ++k) {
                const int64_t x = bounds->xmin + ((k * sx + 0x8000) >> 16);
                // A vertical line exactly on the end is still drawn, whereas the horizontal loop
                // stops before its own end.
                if (x > end)
                    break;
                lineAt(static_cast<SCOORD>(x), static_cast<SCOORD>(y0), static_cast<SCOORD>(x), static_cast<SCOORD>(y1));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Dimming

void CStageView::ClearDisable(CDraw* draw)
{
    // Undoes SetDisable; UpdateMat has to follow so that the draw takes up the cleared transform.
    draw->colorTransform.Clear();
    draw->UpdateMat();
}

void CStageView::SetDisable(CDraw* draw, int amount, bool alphaOnly)
{
    // Either branch writes only its own fields, so switching from one kind of dimming to the other
    // needs a ClearDisable in between.
    ColorTransform& cx = draw->colorTransform;
    if (alphaOnly) {
        // Only the alpha multiplier changes, to half the amount: 100 gives 50.
        cx.aa = static_cast<int16_t>(amount / 2);
    } else {
        // Colours fade towards white as the amount falls, because the offset grows while the
        // multiplier shrinks: 100 gives multipliers of 100 and offsets of 155.
        cx.ra = cx.ga = cx.ba = static_cast<int16_t>(amount);
        cx.rb = cx.gb = cx.bb = static_cast<int16_t>(255 - amount);
    }
    // The flags are worked out from the fields just set, so this comes after them and before
    // UpdateMat.
    cx.CalcFlags();
    draw->UpdateMat();
}
