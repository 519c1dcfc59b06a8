// Filter bitmaps: the effect bitmap an owner with filters is drawn through,
// the growth of bounds by filters, and export as bitmap (the bitmap object
// standing in for a symbol instance).
//
// The drawing space of an effect bitmap is the device space of the context
// it is made for, in twips (device pixels times 20): filters work on the
// pixels the stage shows, and a bitmap is drawn back pixel for pixel. The
// owner remakes it when its object matrix or frame changed.
#include "ObjectStore/EffectBitmapDraw.h"
#include "ObjectStore/GraphicEffectInstance.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentModel.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StagePreview.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Renderer/Draw.h"
#include "Renderer/Render.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"
#include "playerengine/SurfaceFilters.h"

namespace {

// One twentieth in 16.16: twips to pixels.
constexpr SFIXED kTwipsToPixels = 0xCCD;
// The margin around an owner's bounds in its effect bitmap, twips.
constexpr SCOORD kMargin = 40;

SCOORD Saturate(int64_t v)
{
    return static_cast<SCOORD>(std::clamp<int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF));
}

// Pixels to twips, or a rectangle moved by twips, kept within coordinates.
SRECT Times20(const SRECT& r)
{
    return SRECT{Saturate(int64_t{r.xmin} * 20), Saturate(int64_t{r.xmax} * 20), Saturate(int64_t{r.ymin} * 20),
                 Saturate(int64_t{r.ymax} * 20)};
}

SRECT MovedBy(const SRECT& r, int64_t dx, int64_t dy)
{
    return SRECT{Saturate(r.xmin + dx), Saturate(r.xmax + dx), Saturate(r.ymin + dy), Saturate(r.ymax + dy)};
}

// The matrix from the space the context draws in now to its drawing space
// (device twips). The offset comes from the quarter-pixel matrix: the view
// matrix holds it in whole pixels, and an object standing between two
// pixels (an in-between half a pixel on) would be drawn into its bitmap on
// the whole pixel instead.
MATRIX DrawingSpaceMatrix(const CDraw* draw)
{
    const MATRIX& v = draw->viewMatrix;
    const MATRIX& quarter = draw->viewMatrix4;
    return MATRIX{Saturate(int64_t{v.a} * 20), Saturate(int64_t{v.b} * 20), Saturate(int64_t{v.c} * 20),
                  Saturate(int64_t{v.d} * 20), Saturate(int64_t{quarter.tx} * 5), Saturate(int64_t{quarter.ty} * 5)};
}

// Copies w by h 32-bit pixels between rows of the two strides.
void CopyRows(const uint8_t* from, int32_t fromStride, uint8_t* to, int32_t toStride, int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0)
        return;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    if (fromStride == toStride) {
        std::memcpy(to, from, static_cast<size_t>(fromStride) * (h - 1) + rowBytes);
        return;
    }
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(to + static_cast<size_t>(y) * toStride, from + static_cast<size_t>(y) * fromStride, rowBytes);
}

// The filters of a list that draw: enabled, valid, with a surface filter.
template <typename Visit>
void ForEachSurfaceFilter(const CObList* filters, Visit visit)
{
    if (!filters)
        return;
    for (POSITION pos = filters->GetHeadPosition(); pos;) {
        auto* effect = static_cast<CGraphicEffect*>(filters->GetNext(pos));
        if (!effect || !effect->IsEnabled() || !effect->IsValidEffect())
            continue;
        std::unique_ptr<SurfaceFilter> surface(effect->NewSurfaceFilterFromEffect());
        if (surface)
            visit(*surface);
    }
}

SCOORD FloorMod20(SCOORD v)
{
    const SCOORD m = v % 20;
    return m < 0 ? m + 20 : m;
}

bool TooLarge(int32_t w, int32_t h)
{
    if (w <= GraphicEffectInstance::kMaxBitmapSide && h <= GraphicEffectInstance::kMaxBitmapSide)
        return false;
    SketchUtilities::DisplayMessageBox("$$$/IDS_SYMBOL_BITMAP_ERROR=The selected object is too large for this option. Please reduce "
                      "the object dimensions to less than 4000 by 4000 pixels.",
                      0, false);
    return true;
}

// The item is one of its document's media items (a library item).
bool InMediaList(CMediaElem* item)
{
    CDocumentModel* doc = item ? item->GetDocModel() : nullptr;
    for (CMediaElem* m = doc ? MediaDocument::GetFirstMedia(doc) : nullptr; m; m = m->nextMedia)
        if (m == item)
            return true;
    return false;
}

// Copies the rendered w by h pixels of `buffer` into a new 32-bit bitmap
// (nothing is copied when either is below 1).
void CopyRendered(CBitBuffer& buffer, int32_t w, int32_t h, SBitmap& pixels)
{
    if (w < 1 || h < 1 || !pixels.Create(SBitmapCore::format32, w, h, nullptr))
        return;
    pixels.transparent = true;
    if (uint8_t* bits = buffer.LockBits()) {
        CopyRows(bits, buffer.rowBytes(), pixels.bits, pixels.rowBytes, w, h);
        buffer.UnlockBits();
    }
}

// The names a new library item at the top level must not take: the
// library's items, the document's media items and its symbols.
TVectorOfLibraryItems TakenNames(CDocumentModel* doc)
{
    TVectorOfLibraryItems items;
    if (CLibraryController* controller = doc->GetLibraryController())
        items = controller->GetItems();
    for (CMediaElem* m = MediaDocument::GetFirstMedia(doc); m; m = m->nextMedia)
        if (!items.Contains(m))
            items.push_back(m);
    for (CDocumentPage* page = doc->GetFirstSymbol(); page; page = page->GetNextPage())
        if (!items.Contains(page))
            items.push_back(page);
    return items;
}

// A top-level library name: `name` itself, else `name` followed by 1, 2 and
// so on; with an empty `name`, "Bitmap " followed by 1, 2 and so on.
CString NewBitmapName(CDocumentModel* doc, const CString& name)
{
    const TVectorOfLibraryItems items = TakenNames(doc);
    const TLibraryItemID top;
    const CString stem = name.IsEmpty() ? CString(LoadLocalizedText("$$$/IDS_DOC_BITMAP=Bitmap ").c_str()) : name;
    for (int n = name.IsEmpty() ? 1 : 0;; ++n) {
        CString candidate = stem;
        if (n > 0)
            candidate += CString(std::to_string(n).c_str());
        if (TVectorOfLibraryItems::NewNameIsOK(candidate, top, items, false, nullptr))
            return candidate;
    }
}

} // namespace

void GraphicEffectInstance::DeleteBitmapObject(CPicBitmap* object, CDocumentModel* doc)
{
    if (!object)
        return;
    CMediaBits* item = object->GetHeldBits();
    struct Context {
        CDocumentModel* saved = CPicObj::sDeleteContext;
        ~Context() { CPicObj::sDeleteContext = saved; }
    } context;
    if (!context.saved)
        CPicObj::sDeleteContext = doc;
    delete object;
    if (item && !InMediaList(item))
        delete item;
}

void ResetDrawingMatrix(CDraw* draw)
{
    MatrixIdentity(&draw->viewMatrix);
    draw->viewMatrix4 = MATRIX{fixed1 * 4, 0, 0, fixed1 * 4, 0, 0};
    const MATRIX toPixels{kTwipsToPixels, 0, 0, kTwipsToPixels, 0, 0};
    draw->Concat(&toPixels);
}

bool ShouldDrawBitmap(CPicObj* object)
{
    CPicObj* layer = object ? object->GetParent() : nullptr;
    while (layer && !layer->IsPicLayer())
        layer = layer->GetParent();
    if (!layer)
        return true;
    auto* l = static_cast<CPicLayer*>(layer);
    if (l->OutlineViewMode())
        return false;
    return !(l->IsClipper() && l->IsLayerLocked());
}

// ---------------------------------------------------------------------------
// The effect bitmap

void GraphicEffectInstance::DrawOwnerUnfiltered(CDraw* draw)
{
    if (m_owner)
        m_owner->Draw(draw);
}

bool GraphicEffectInstance::DrawObjectIntoBitmap(SBitmap* bitmap, CDraw* draw, const SRECT* rect)
{
    if (!bitmap || !draw || !rect || RectIsEmpty(rect))
        return false;
    const int32_t w = static_cast<int32_t>((int64_t{rect->xmax} - rect->xmin) / 20);
    const int32_t h = static_cast<int32_t>((int64_t{rect->ymax} - rect->ymin) / 20);
    CBitBuffer buffer;
    if (!buffer.CreateBits(w, h))
        return false;
    const MATRIX objectMatrix = DrawingSpaceMatrix(draw);

    CDrawState state;
    draw->Save(&state);
    const SRECT savedClip = draw->clipRect;
    const SRECT savedDevice = draw->deviceBounds;
    CRender* const savedRenderer = draw->renderer;
    {
        SRECT pixels{0, w, 0, h};
        CRender render(&buffer, &pixels, nullptr, 1, 1);
        draw->renderer = &render;
        draw->deviceBounds = pixels;
        draw->colorTransform = ColorTransform{0, 256, 0, 256, 0, 256, 0, 256, 0};
        ResetDrawingMatrix(draw);
        const MATRIX corner{fixed1, 0, 0, fixed1, -rect->xmin, -rect->ymin};
        draw->Concat(&corner);
        draw->Concat(&objectMatrix);
        const bool wasDrawing = m_drawingIntoBitmap;
        m_drawingIntoBitmap = true;
        DrawOwnerUnfiltered(draw);
        draw->DrawFlush();
        m_drawingIntoBitmap = wasDrawing;
        draw->renderer = savedRenderer;
    }
    if (uint8_t* bits = buffer.LockBits()) {
        if (bitmap->Create(SBitmapCore::format32, w, h, nullptr)) {
            bitmap->frame = Times20(bitmap->frame);
            bitmap->transparent = true;
            CopyRows(bits, buffer.rowBytes(), bitmap->bits, bitmap->rowBytes, w, h);
        }
        buffer.UnlockBits();
    }
    draw->clipRect = savedClip;
    draw->deviceBounds = savedDevice;
    draw->Restore(&state);
    return true;
}

PlacedMatrices::PlacedMatrices(CDraw* draw, const CDrawState* placed)
    : m_draw(draw), m_view(draw->viewMatrix), m_view4(draw->viewMatrix4), m_line(draw->lineMatrix)
{
    draw->viewMatrix = placed->viewMatrix;
    draw->viewMatrix4 = placed->viewMatrix4;
    draw->lineMatrix = placed->lineMatrix;
    draw->UpdateMat();
}

PlacedMatrices::~PlacedMatrices()
{
    m_draw->viewMatrix = m_view;
    m_draw->viewMatrix4 = m_view4;
    m_draw->lineMatrix = m_line;
    m_draw->UpdateMat();
}

void DrawEffectBitmapOnPixels(CDraw* draw, SBitmap* bitmap)
{
    // The view's matrices and the bitmap's rectangle come back however
    // the drawing ends: what is drawn after it is drawn through the view.
    struct Kept {
        CDraw* draw;
        SBitmap* bitmap;
        MATRIX view, view4, line;
        SRECT twips;
        ~Kept()
        {
            draw->viewMatrix = view;
            draw->viewMatrix4 = view4;
            draw->lineMatrix = line;
            draw->UpdateMat();
            bitmap->frame = twips;
        }
    };
    const Kept kept{draw, bitmap, draw->viewMatrix, draw->viewMatrix4, draw->lineMatrix, bitmap->frame};
    const SRECT& twips = kept.twips;
    bitmap->frame = SRECT{twips.xmin / 20, twips.xmax / 20, twips.ymin / 20, twips.ymax / 20};
    MatrixIdentity(&draw->viewMatrix);
    draw->viewMatrix4 = MATRIX{fixed1 * 4, 0, 0, fixed1 * 4, 0, 0};
    MatrixIdentity(&draw->lineMatrix);
    draw->UpdateMat();
    draw->DrawBitmap(bitmap, 2);
}

void GraphicEffectInstance::ApplySurfaceFilters(const CObList* filters, std::unique_ptr<SBitmap>& pixels)
{
    int64_t ax = 0, ay = 0;
    ForEachSurfaceFilter(filters, [&](SurfaceFilter& surface) {
        if (!pixels || !pixels->bits)
            return;
        const SRECT in{0, pixels->width, 0, pixels->height};
        const SRECT out = surface.OutputRect(in, 1.0, 1.0);
        auto next = std::make_unique<SBitmap>();
        if (!next->Create(SBitmapCore::format32, out.xmax - out.xmin, out.ymax - out.ymin, nullptr))
            return;   // no memory for this filter's output: the image so far stands
        ax += out.xmin;
        ay += out.ymin;
        next->transparent = true;
        next->frame = Times20(MovedBy(next->frame, ax, ay));
        pixels->LockBits();
        next->LockBits();
        surface.Apply(*pixels, in, *next, out);
        next->UnlockBits();
        pixels->UnlockBits();
        pixels = std::move(next);
    });
}

bool GraphicEffectInstance::GenerateGraphicEffectBitmap(CDraw* draw)
{
    delete m_effectBitmap;
    m_effectBitmap = nullptr;
    if (!draw || !m_owner)
        return false;

    CObList* const filters = m_filters;
    m_filters = nullptr;
    CPicBounds bounds;
    MATRIX objectMatrix = DrawingSpaceMatrix(draw);
    m_owner->GetEffectBounds(&bounds, &objectMatrix);
    if (bounds.IsEmpty()) {
        // Nothing to render: the owner shows nothing.
        m_filters = filters;
        return false;
    }
    // The bounds grown by the margin, moved back onto whole device pixels
    // (so that the bitmap is drawn back pixel for pixel) keeping its size.
    SRECT grown{Saturate(int64_t{bounds.m_rect.xmin} - kMargin), Saturate(int64_t{bounds.m_rect.xmax} + kMargin),
                Saturate(int64_t{bounds.m_rect.ymin} - kMargin), Saturate(int64_t{bounds.m_rect.ymax} + kMargin)};
    grown = MovedBy(grown, -FloorMod20(grown.xmin), -FloorMod20(grown.ymin));
    auto current = std::make_unique<SBitmap>();
    const bool drawn = DrawObjectIntoBitmap(current.get(), draw, &grown);
    m_filters = filters;
    if (!drawn)
        return false;

    ApplySurfaceFilters(m_filters, current);
    current->frame = MovedBy(current->frame, grown.xmin, grown.ymin);
    m_effectBitmap = current.release();
    m_effectBitmapDirty = false;
    return true;
}

void GraphicEffectInstance::AddGraphicEffectBbox(CPicBounds* bounds, Matrix3D* matrix3D)
{
    // The bounds are always computed from the filters: an effect bitmap lies
    // in the device space it was made for, not in the space asked here, and
    // the filters give the rectangle the bitmap gets.
    if (!bounds || !HasGraphicEffect(m_filters, false))
        return;
    IStagePlayer* player = nullptr;
    if (CDocumentModel* doc = m_owner ? m_owner->OwnerModel() : nullptr)
        player = doc->GetStagePlayer();
    AddGraphicEffectBbox(bounds, m_filters, player, matrix3D);
}

void GraphicEffectInstance::AddGraphicEffectBbox(CPicBounds* bounds, const CObList* filters, IStagePlayer* player,
                                                 Matrix3D* matrix3D)
{
    if (!bounds || !filters || bounds->IsEmpty())
        return;
    const SRECT b = bounds->m_rect;
    const int64_t left = (int64_t{b.xmin} - kMargin) / 20, right = (int64_t{b.xmax} + kMargin) / 20;
    const int64_t top = (int64_t{b.ymin} - kMargin) / 20, bottom = (int64_t{b.ymax} + kMargin) / 20;
    SRECT r{0, Saturate(right - left), 0, Saturate(bottom - top)};
    int64_t ax = 0, ay = 0;
    ForEachSurfaceFilter(filters, [&](SurfaceFilter& surface) {
        const SRECT in{0, r.xmax - r.xmin, 0, r.ymax - r.ymin};
        const SRECT out = surface.OutputRect(in, 1.0, 1.0);
        r = SRECT{Saturate(ax + out.xmin), Saturate(ax + out.xmax), Saturate(ay + out.ymin), Saturate(ay + out.ymax)};
        ax += out.xmin;
        ay += out.ymin;
    });
    r = Times20(r);
    // With a corner at or behind the eye the stage draws nothing of the
    // plane (on a plane seen in perspective nothing is projected again):
    // no projected area is added.
    const bool behind = matrix3D && !DrawingOnAPlaneSeenInPerspective() &&
                        ThreeDInstance::CornerBehindTheEye(player, *matrix3D, r);
    if (matrix3D && !behind) {
        const SPOINT3D corners[4] = {{r.xmin, r.ymin, 0}, {r.xmax, r.ymin, 0}, {r.xmax, r.ymax, 0}, {r.xmin, r.ymax, 0}};
        SRECT projected;
        RectSetEmpty(&projected);
        for (const SPOINT3D& c : corners) {
            SPOINT3D moved;
            Matrix3DApplyPoint(*matrix3D, c, moved);
            SPOINT p;
            if (moved.z != 0)
                ThreeDInstance::GetScreenLocation(player, &moved, &p, 1);
            else
                Convert3DPointTo2D(moved, p);
            RectUnionPoint(&p, &projected);
        }
        bounds->Add(&projected);
    }
    const SRECT placed = MovedBy(r, int64_t{b.xmin} - kMargin, int64_t{b.ymin} - kMargin);
    bounds->Add(&placed);
}

// ---------------------------------------------------------------------------
// Export as bitmap

CPicBitmap* GraphicEffectInstance::GetBitmapObject()
{
    if (!m_bitmapObjectEnabled || !m_exportAsBitmap)
        return nullptr;
    if (!m_bitmapObjectDirty && m_bitmapObject)
        return m_bitmapObject;
    GenerateBitmapObject();
    return m_bitmapObject;
}

void GraphicEffectInstance::DropBitmapObject()
{
    DeleteBitmapObject(m_bitmapObject, m_owner ? m_owner->OwnerModel() : nullptr);
    m_bitmapObject = nullptr;
}

void GraphicEffectInstance::GenerateBitmapObject()
{
    CDocumentModel* doc = m_owner ? m_owner->OwnerModel() : nullptr;
    if (!doc || !m_owner->IsPicSymbol())
        return;
    const bool wasModified = doc->IsModified();
    const bool savedDisabled = CUndoTransaction::m_undoDisabled;
    CUndoTransaction* const savedUndo = CUndoTransaction::theUndo;
    CUndoTransaction::m_undoDisabled = true;
    CUndoTransaction::theUndo = nullptr;

    DropBitmapObject();
    m_generatingBitmapObject = true;
    const bool savedVisible = m_visible;
    const uint8_t savedBlend = m_blendMode;
    m_visible = true;
    m_blendMode = 1;
    SBitmap* const savedEffectBitmap = m_effectBitmap;
    m_effectBitmap = nullptr;
    CPicBounds bounds;
    m_owner->GetEffectBounds(&bounds, nullptr);
    m_effectBitmap = savedEffectBitmap;
    m_bitmapObjectEnabled = false;

    CPicBitmap* made = nullptr;
    try {
        made = CreateBitmapFromObject(doc, m_owner, &bounds.m_rect, m_backgroundColor, m_use32Bits);
    } catch (...) {
        m_visible = savedVisible;
        m_bitmapObjectEnabled = true;
        m_generatingBitmapObject = false;
        m_blendMode = savedBlend;
        CUndoTransaction::m_undoDisabled = savedDisabled;
        CUndoTransaction::theUndo = savedUndo;
        throw;
    }

    m_visible = savedVisible;
    m_bitmapObjectEnabled = true;
    m_generatingBitmapObject = false;
    m_blendMode = savedBlend;
    if (made) {
        m_bitmapObject = made;
        m_bitmapObjectDirty = false;
    } else {
        m_exportAsBitmap = false;
    }
    CUndoTransaction::m_undoDisabled = savedDisabled;
    CUndoTransaction::theUndo = savedUndo;
    if (!wasModified && doc->IsModified())
        doc->SetModifiedFlag(false);
}

CPicBitmap* GraphicEffectInstance::CreateBitmapFromObject(CDocumentModel* doc, CPicObj* obj, const SRECT* rect,
                                                          SRGB background, bool transparent)
{
    if (!doc || !obj || !rect || RectIsEmpty(rect))
        return nullptr;
    const int32_t w = static_cast<int32_t>((int64_t{rect->xmax} - rect->xmin + 10) / 20);
    const int32_t h = static_cast<int32_t>((int64_t{rect->ymax} - rect->ymin + 10) / 20);
    const int32_t bw = std::max(w, 2), bh = std::max(h, 2);
    if (TooLarge(bw, bh))
        return nullptr;
    CBitBuffer buffer;
    if (!buffer.CreateBits(bw, bh))
        return nullptr;
    SRGB fill;
    fill.all = transparent ? 0u : background.all;
    IStagePlayer* player = doc->GetStagePlayer();
    if (player && ObjectRequiresZuzorArodPreview(obj, 0, false)) {
        // Only the live stage draws it faithfully.
        MATRIX corner{fixed1, 0, 0, fixed1, -rect->xmin, -rect->ymin};
        player->DrawObject(obj, &corner, &buffer, fill);
    } else {
        CDrawBits draw(&buffer, true, true);
        auto pixel = [](SCOORD v) { return static_cast<SCOORD>((int64_t{v} * 3277 + 32768) >> 16); };
        const MATRIX toPixels{kTwipsToPixels, 0, 0, kTwipsToPixels, -pixel(rect->xmin), -pixel(rect->ymin)};
        draw.Concat(&toPixels);
        draw.FillBackground(fill);
        obj->Draw(&draw);
        draw.DrawFlush();
    }
    SBitmap pixels;
    CopyRendered(buffer, w, h, pixels);
    auto item = std::make_unique<CMediaBits>();
    item->allowSmoothing = true;
    item->compressionKind = CMediaBits::kLossless;
    item->CreateBits(nullptr, pixels.bits ? &pixels : nullptr, true);
    item->SetFullPathName(u"", true);
    auto* instance = new CPicBitmap;
    instance->SetBits(item.release());
    instance->matrix = MATRIX{fixed1, 0, 0, fixed1, rect->xmin, rect->ymin};
    return instance;
}

CPicBitmap* GraphicEffectInstance::CreateBitmapFromPage(CDocumentModel* doc, CPicPage* page, const SRECT* rect,
                                                        SRGB background, bool transparent, bool addToLibrary,
                                                        int halvings, int frame, const CString& name,
                                                        const MATRIX* matrix)
{
    if (!page || !rect || RectIsEmpty(rect))
        return nullptr;
    // Past 30 halvings every size is 0.
    const int shift = std::clamp(halvings, 0, 31);
    int64_t w = (int64_t{rect->xmax} - rect->xmin + 10) / 20;
    int64_t h = (int64_t{rect->ymax} - rect->ymin + 10) / 20;
    w = shift > 30 ? 0 : w >> shift;
    h = shift > 30 ? 0 : h >> shift;
    const int64_t bw = w <= 1 ? 2 : w, bh = h <= 1 ? 2 : h;
    if (TooLarge(static_cast<int32_t>(bw), static_cast<int32_t>(bh)))
        return nullptr;
    CBitBuffer buffer;
    if (!buffer.CreateBits(static_cast<int32_t>(bw), static_cast<int32_t>(bh)))
        return nullptr;
    IStagePlayer* player = doc ? doc->GetStagePlayer() : nullptr;
    SRGB fill;
    fill.all = transparent ? 0u : background.all;
    if (player && (doc->GetASVersion() > 2 || RequiresZuzorArodPreview(page, 0, false))) {
        // Through the live stage: twips of `rect` onto the bitmap's twips.
        const SRECT twips{0, static_cast<SCOORD>(bw * 20), 0, static_cast<SCOORD>(bh * 20)};
        MATRIX m;
        MatrixMap(rect, &twips, &m);
        if (matrix) {
            MATRIX both;
            MatrixConcat(matrix, &m, &both);
            m = both;
        }
        player->DrawPage(page, &m, &buffer, fill, frame, false);
    } else {
        CDrawBits draw(&buffer, true, true);
        const SRECT pixelRect{0, static_cast<SCOORD>(bw), 0, static_cast<SCOORD>(bh)};
        MATRIX toPixels;
        MatrixMap(rect, &pixelRect, &toPixels);
        draw.Concat(&toPixels);
        if (matrix)
            draw.Concat(matrix);
        draw.SetFrame(frame);
        draw.FillBackground(fill);
        page->Draw(&draw);
        draw.DrawFlush();
    }
    SBitmap pixels;
    CopyRendered(buffer, static_cast<int32_t>(w), static_cast<int32_t>(h), pixels);

    CString chosen = name;
    if (doc && addToLibrary)
        chosen = NewBitmapName(doc, name);
    auto item = std::make_unique<CMediaBits>();
    item->allowSmoothing = true;
    item->compressionKind = CMediaBits::kLossless;
    item->CreateBits(doc, pixels.bits ? &pixels : nullptr, doc && addToLibrary);
    // A library item's pixels are written as its source at the next save.
    item->exportSourceOnSave = doc && addToLibrary;
    item->SetFullPathName(chosen.GetString(), true);
    item->SetFullPathName((chosen + CString(u".png")).GetString(), false);
    // A library item is listed by the library under its name.
    if (doc && addToLibrary)
        if (CLibraryController* controller = doc->GetLibraryController())
            controller->Add(item.get());
    auto* instance = new CPicBitmap;
    // Held by the instance (DeleteBitmapObject frees it), or by the
    // document's media list.
    instance->SetBits(item.release());
    instance->matrix = MATRIX{fixed1, 0, 0, fixed1, rect->xmin, rect->ymin};
    if (shift > 0) {
        // Scaled back up about the centre of `rect`.
        CPicBounds own;
        instance->GetBounds(&own);
        const SCOORD cx = static_cast<SCOORD>((int64_t{own.m_rect.xmin} + own.m_rect.xmax) / 2);
        const SCOORD cy = static_cast<SCOORD>((int64_t{own.m_rect.ymin} + own.m_rect.ymax) / 2);
        const SCOORD rx = static_cast<SCOORD>((int64_t{rect->xmin} + rect->xmax) / 2);
        const SCOORD ry = static_cast<SCOORD>((int64_t{rect->ymin} + rect->ymax) / 2);
        const SFIXED scale = static_cast<SFIXED>(std::min<int64_t>(int64_t{fixed1} << std::min(shift, 14), 0x7FFFFFFF));
        const MATRIX toOrigin{fixed1, 0, 0, fixed1, -cx, -cy};
        const MATRIX grow{scale, 0, 0, scale, rx, ry};
        MATRIX centred, result;
        MatrixConcat(&instance->matrix, &toOrigin, &centred);
        MatrixConcat(&centred, &grow, &result);
        instance->matrix = result;
    }
    return instance;
}

CPicBitmap* GraphicEffectInstance::GetSymbolPageBitmapObject()
{
    auto* symbol = dynamic_cast<CPicSymbol*>(m_owner);
    CDocumentPage* page = symbol ? symbol->GetLibraryPage() : nullptr;
    return page ? page->GetBitmapObject() : nullptr;
}

CPicBitmap* CDocumentPage::GetBitmapObject()
{
    if (!m_bitmapObjectStale && m_bitmapObject)
        return m_bitmapObject;
    const bool savedDisabled = CUndoTransaction::m_undoDisabled;
    CUndoTransaction* const savedUndo = CUndoTransaction::theUndo;
    struct UndoOff {
        bool disabled;
        CUndoTransaction* undo;
        ~UndoOff()
        {
            CUndoTransaction::m_undoDisabled = disabled;
            CUndoTransaction::theUndo = undo;
        }
    } restore{savedDisabled, savedUndo};
    CUndoTransaction::m_undoDisabled = true;
    CUndoTransaction::theUndo = nullptr;

    CPicBitmap* const old = m_bitmapObject;
    m_bitmapObject = nullptr;
    GraphicEffectInstance::DeleteBitmapObject(old, m_model);
    CPicPage* content = GetContent();
    if (!content)
        return nullptr;
    CPicBounds bounds;
    content->GetEffectBounds(&bounds, nullptr);
    SRGB white;
    white.all = 0xFFFFFFFFu;
    m_bitmapObject = GraphicEffectInstance::CreateBitmapFromPage(m_model, content, &bounds.m_rect, white, true, false,
                                                                 PreviewReductionLevel(bounds.m_rect), 0, CString(),
                                                                 nullptr);
    if (m_bitmapObject)
        m_bitmapObjectStale = false;
    return m_bitmapObject;
}

// ---------------------------------------------------------------------------
// Invalidation of bitmap objects

bool GraphicEffectInstance::ResetSymbolPageBitmapObject(CDocumentPage* page, CDocumentModel* doc, bool refreshPending,
                                                        CObList* visited)
{
    if (!page)
        return refreshPending;
    // The page's own shared bitmap shows the edited timeline too.
    page->SetBitmapObjectStale();
    CObList local;
    CObList* seen = visited ? visited : &local;
    for (CPicSymbol* instance = page->GetFirstInstance(); instance; instance = instance->m_nextInstance) {
        if (instance->IsBitmapObjectEnabled() && instance->GetExportAsBitmap() && !seen->Find(instance)) {
            // The live stage has no component instances to refresh yet: the
            // refresh is taken as done.
            if (doc && refreshPending)
                refreshPending = false;
            if (instance->OwnerDoc())
                instance->SetBitmapObjectDirty(true);
            seen->AddTail(instance);
        }
        // Up to the page holding the instance, once each (a damaged document
        // may hold a symbol inside itself).
        CDocumentPage* holder = instance->OwnerPage();
        if (holder && holder != page && !seen->Find(holder)) {
            seen->AddTail(holder);
            refreshPending = ResetSymbolPageBitmapObject(holder, doc, refreshPending, seen);
        }
    }
    return refreshPending;
}

bool GraphicEffectInstance::ResetSymbolBitmapObject(std::vector<CPicObj*>& objects, bool enable, bool)
{
    for (CPicObj* object : objects) {
        GraphicEffectInstance* effect = object ? object->GetGraphicEffect() : nullptr;
        if (!effect || !object->IsPicSymbol())
            continue;
        object->GetCPicSymbolPtr()->OverrideSymbolBitmap(enable);
        effect->SetBitmapObjectDirty(true);
    }
    return false;
}

void GraphicEffectInstance::GetSymbolBitmapObjectList(std::vector<CPicObj*>& first, std::vector<CPicObj*>& second,
                                                      std::vector<CPicObj*>& out)
{
    for (const std::vector<CPicObj*>* list : {&first, &second})
        for (CPicObj* object : *list) {
            if (!object)
                continue;
            GraphicEffectInstance* effect = object->GetGraphicEffect();
            const bool exported = effect && effect->IsBitmapObjectEnabled() && effect->GetExportAsBitmap();
            if (exported || (object->IsPicShape() && !object->IsFloater()))
                out.push_back(object);
        }
}
