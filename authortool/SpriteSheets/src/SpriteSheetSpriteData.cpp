/*
 * Implements the four kinds of sprite sheet source behind one interface, so a caller can measure,
 * name and draw a frame without knowing what it came from. The Create overloads turn away unusable
 * arguments, which lets the constructors and methods use their object pointers untested. Measuring
 * runs through a bounds record that is set up empty, filled by the content and turned into a
 * rectangle or the empty marker. Drawing has two paths: one into a drawing context, which uses the
 * frame already set there, and one that hands the object, a frame number and a matrix to the stage
 * player.
 */
#include "SpriteSheets/src/SpriteSheetSpriteData.h"

#include "History/Undo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/StagePreview.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Renderer/Draw.h"

namespace {

// A symbol page's timeline has no change after this frame.
constexpr int kNoChange = 16000;

// The bounds record every source measures with: empty, over first..last,
// with the flags the symbol image export measures with, and the identity.
CPicBounds EmptyRecord(int first, int last)
{
    CPicBounds record;
    record.SetEmpty();
    record.m_includeCenters = true;
    record.m_extra = true;
    // The window makes one measuring call cover the whole range of frames, so callers need not
    // loop and join rectangles.
    record.m_windowFirst = first;
    record.m_windowLast = last;
    MatrixIdentity(&record.m_matrix);
    return record;
}

// The result of a record: the empty marker on every edge when nothing was
// added.
SRECT ResultOf(const CPicBounds& record)
{
    // Either sign of emptiness gives the marker on all four edges, so a caller can test any single
    // edge.
    if (record.IsEmpty() || record.m_rect.xmin == kSpriteBoundsEmpty)
        return SRECT{kSpriteBoundsEmpty, kSpriteBoundsEmpty, kSpriteBoundsEmpty, kSpriteBoundsEmpty};
    return record.m_rect;
}

CString LibraryPathOf(const CLibraryItem* item)
{
    CString path;
    if (item)
        item->GetLibraryPath(path);
    return path;
}

// A twips value rounded to the nearest whole pixel.
SCOORD SnapToPixel(SCOORD v)
{
    const SCOORD half = 10;
    // Integer division drops the fraction toward zero, so negatives are mirrored first and halves
    // round away from zero on both sides: 29 gives 20, 30 gives 40, -29 gives -20 and -30 gives
    // -40.
    return static_cast<SCOORD>(v >= 0 ? (v + half) / 20 * 20 : -((-v + half) / 20) * 20);
}

}  // namespace

// ----- Factories.

std::shared_ptr<SpriteSheetSpriteData> SpriteSheetSpriteData::Create(CDocumentPage* page, int beginFrame,
                                                                     int endFrame)
{
    if (!page || !page->GetContent())
        return nullptr;
    return std::make_shared<DocumentPageData>(page, beginFrame, endFrame);
}

std::shared_ptr<SpriteSheetSpriteData> SpriteSheetSpriteData::Create(CPicSymbol* instance, int beginFrame,
                                                                     int endFrame, const CString& name)
{
    if (!instance || !instance->Symbol() || !instance->GetLibraryPage())
        return nullptr;
    return std::make_shared<PicSymbolData>(instance, beginFrame, endFrame, name);
}

std::shared_ptr<SpriteSheetSpriteData> SpriteSheetSpriteData::Create(CDocumentModel* document, CMediaBits* item)
{
    if (!item)
        return nullptr;
    return std::make_shared<MediaBitsData>(document, item);
}

std::shared_ptr<SpriteSheetSpriteData> SpriteSheetSpriteData::Create(CPicBitmap* instance, const CString& name)
{
    if (!instance)
        return nullptr;
    return std::make_shared<PicBitmapData>(instance, name);
}

// ----- The timeline kinds.

int TimelineSpriteData::ClippedBeginFrame() const
{
    // Only the lower side is limited. A begin of 12 on a timeline of 10 frames stays 12, and with
    // the end clipped to 10 the range holds no frames.
    return beginFrame >= 0 ? beginFrame : 0;
}

int TimelineSpriteData::ClippedEndFrame() const
{
    CPicPage* timeline = Timeline();
    if (!timeline)
        return EndWithoutTimeline();
    const int count = timeline->GetNumFrames(true);
    // With 10 frames, an end of -1 or 15 becomes 10 and an end of 4 stays 4. An end of 0 also
    // stays, which gives an empty range.
    return endFrame < 0 || endFrame > count ? count : endFrame;
}

int TimelineSpriteData::NextChange(int frame) const
{
    CPicPage* timeline = Timeline();
    return timeline ? timeline->NextChange(frame) : kNoChange;
}

// ----- A symbol page.

DocumentPageData::DocumentPageData(CDocumentPage* page, int beginFrame, int endFrame)
    : TimelineSpriteData(beginFrame, endFrame), page(page), document(page->GetDocModel())
{
    // Paired with the Release in the destructor. The document pointer is stored at construction
    // because the page may no longer exist when the destructor has to ask whether its document is
    // live.
    page->AddRef();
}

DocumentPageData::~DocumentPageData()
{
    // A page of a document that has gone is gone with it.
    if (!document || IsLiveDocumentModel(document))
        page->Release();
}

CPicPage* DocumentPageData::Timeline() const
{
    return page->GetContent();
}

void DocumentPageData::GetBounds(SRECT& bounds, int first, int last) const
{
    CPicBounds record = EmptyRecord(first, last);
    if (CPicPage* timeline = Timeline())
        timeline->GetBounds(&record, false, false);
    bounds = ResultOf(record);
}

bool DocumentPageData::RequiresZuzorArodPreview(int frame) const
{
    CPicPage* timeline = Timeline();
    // The leading :: is needed: inside the class the plain name finds this method, which hides the
    // global function.
    return timeline && ::RequiresZuzorArodPreview(timeline, frame, true);
}

CString DocumentPageData::GetSortingName() const
{
    // Sorting goes by the library path while GetSpriteName gives the page's name alone.
    return LibraryPathOf(page);
}

CString DocumentPageData::GetSpriteName() const
{
    return page->GetName();
}

void DocumentPageData::GetRegistrationPoint(const SRECT& bounds, double& x, double& y) const
{
    // The page's own origin is the registration point, so its distance from the corner is the
    // negated edge: an xmin of -210 twips gives 10.5 pixels. Dividing by 20.0 keeps the fraction.
    x = -bounds.xmin / 20.0;
    y = -bounds.ymin / 20.0;
}

void DocumentPageData::Draw(CDraw& draw) const
{
    if (CPicPage* timeline = Timeline())
        timeline->Draw(&draw);
}

void DocumentPageData::Draw(IStagePlayer* player, int frame, const MATRIX& matrix) const
{
    // A negative frame becomes 0 before the cast, as -1 would otherwise turn into a huge unsigned
    // number.
    if (CPicPage* timeline = Timeline(); timeline && player)
        player->AddFrameToSpriteSheet(timeline, static_cast<unsigned long>(frame < 0 ? 0 : frame), matrix);
}

// ----- A symbol instance.

PicSymbolData::PicSymbolData(CPicSymbol* instance, int beginFrame, int endFrame, const CString& name)
    : TimelineSpriteData(beginFrame, endFrame), instance(instance), name(name)
{
}

CPicPage* PicSymbolData::Timeline() const
{
    // Asked of the instance at each call and not stored, so the source follows the symbol the
    // instance shows at that moment.
    return instance->Symbol();
}

void PicSymbolData::GetBounds(SRECT& bounds, int first, int last) const
{
    CPicBounds record = EmptyRecord(first, last);
    // The symbol's page is measured, not the instance, so the instance's matrix has to be in the
    // record beforehand for the bounds to include its placement.
    instance->GetMatrix(&record.m_matrix);
    if (CPicPage* symbol = instance->Symbol())
        symbol->GetBounds(&record, false, false);
    // Placed in 3D: the rectangle as the stage projects it.
    if (instance->HasMatrix3D() && !record.IsEmpty()) {
        Matrix3D placed;
        instance->GetMatrix3D(&placed);
        SRECT projected;
        ThreeDInstance::Project2DBounds(instance->GetStagePlayer(), &placed, &record.m_rect, &projected, nullptr);
        record.m_rect = projected;
    }
    // What the filters draw beyond the content.
    if (instance->GetFilters() && !record.IsEmpty())
        instance->AddGraphicEffectBbox(&record, nullptr);
    bounds = ResultOf(record);
}

bool PicSymbolData::RequiresZuzorArodPreview(int frame) const
{
    CPicPage* symbol = instance->Symbol();
    if (!symbol)
        return false;
    CDocumentPage* item = instance->GetLibraryPage();
    // Any one of these settles the answer for every frame; only without them is the symbol's
    // content at this frame examined.
    if (instance->HasMatrix3D() || (item && item->GetScale9()) || instance->GetFilters())
        return true;
    return ::RequiresZuzorArodPreview(symbol, frame, true);
}

void PicSymbolData::GetRegistrationPoint(const SRECT& bounds, double& x, double& y) const
{
    MATRIX matrix;
    MatrixIdentity(&matrix);
    instance->GetMatrix(&matrix);
    // The registration point is where the matrix puts the symbol's origin: a tx of 1000 with an
    // xmin of 800 gives 10 pixels.
    x = (matrix.tx - bounds.xmin) / 20.0;
    y = (matrix.ty - bounds.ymin) / 20.0;
}

void PicSymbolData::Draw(CDraw& draw) const
{
    const ColorTransformExtended colour = instance->GetColorEffect();
    CDrawState state;
    draw.Save(&state);
    MATRIX matrix;
    MatrixIdentity(&matrix);
    instance->GetMatrix(&matrix);
    // Only the translation is snapped, while scale and rotation stay exact: a tx of 1009 draws at
    // 1000, one of 1010 at 1020.
    matrix.tx = SnapToPixel(matrix.tx);
    matrix.ty = SnapToPixel(matrix.ty);
    draw.Concat(&matrix);
    draw.ConcatColor(colour);
    const uint8_t mode = static_cast<uint8_t>(instance->GetBlendMode());
    const bool layer = draw.BeginBlendLayer(mode);
    // Taken after ConcatColor, so it holds the instance's colour effect combined with what the
    // context had before.
    ColorTransform remembered = draw.colorTransform;
    if (layer && mode >= 2) {
        // The layer's content is drawn without colour change; the colour
        // comes back after it.
        draw.colorTransform = ColorTransform{0, 256, 0, 256, 0, 256, 0, 256, 0};
    }
    if (CPicPage* symbol = instance->Symbol())
        symbol->Draw(&draw);
    if (layer) {
        // The layer is closed while the neutral colour is still set; the remembered colour returns
        // only afterwards. Modes 0 and 1 never had it replaced.
        draw.EndBlendLayer();
        if (mode >= 2)
            draw.colorTransform = remembered;
    }
    draw.Restore(&state);
}

void PicSymbolData::Draw(IStagePlayer* player, int frame, const MATRIX& matrix) const
{
    if (player)
        player->AddFrameToSpriteSheet(instance, static_cast<unsigned long>(frame < 0 ? 0 : frame), matrix);
}

// ----- A bitmap item.

MediaBitsData::MediaBitsData(CDocumentModel* document, CMediaBits* item)
    : item(item), bitmap(nullptr), document(document)
{
    item->AddRef();
    // The private bitmap is built with undo off. The former value is put back instead of false,
    // because a caller may already have turned undo off.
    const bool wasDisabled = CUndoTransaction::m_undoDisabled;
    CUndoTransaction::m_undoDisabled = true;
    bitmap = new CPicBitmap;
    bitmap->SetBits(item);
    CUndoTransaction::m_undoDisabled = wasDisabled;
}

MediaBitsData::~MediaBitsData()
{
    // The delete context is a shared static, so it is set to this document just for the delete and
    // put back on both paths.
    CDocumentModel* saved = CPicObj::sDeleteContext;
    CPicObj::sDeleteContext = document;
    try {
        delete bitmap;
    } catch (...) {
        // An exception leaving a destructor would end the program, so it stops here. This path
        // does its own restore and release and then returns, so the item is released exactly once.
        CPicObj::sDeleteContext = saved;
        item->Release();
        return;
    }
    CPicObj::sDeleteContext = saved;
    // The item is released after the bitmap, which was given the item's bits.
    item->Release();
}

void MediaBitsData::GetBounds(SRECT& bounds, int, int) const
{
    // The frame range is ignored, since the item has one picture; its own frame rectangle is read
    // without a bounds record.
    const SRECT& frame = item->bitmap.frame;
    if (RectIsEmpty(&frame) || frame.xmin == kSpriteBoundsEmpty)
        bounds = SRECT{kSpriteBoundsEmpty, kSpriteBoundsEmpty, kSpriteBoundsEmpty, kSpriteBoundsEmpty};
    else
        bounds = frame;
}

CString MediaBitsData::GetSortingName() const
{
    return LibraryPathOf(item);
}

CString MediaBitsData::GetSpriteName() const
{
    CString label;
    item->GetNameForLibrary(label);
    return label;
}

void MediaBitsData::Draw(CDraw& draw) const
{
    bitmap->Draw(&draw);
}

void MediaBitsData::Draw(IStagePlayer* player, int frame, const MATRIX& matrix) const
{
    if (player)
        player->AddFrameToSpriteSheet(bitmap, static_cast<unsigned long>(frame < 0 ? 0 : frame), matrix);
}

// ----- A bitmap instance.

PicBitmapData::PicBitmapData(CPicBitmap* instance, const CString& name) : instance(instance), name(name) {}

void PicBitmapData::GetBounds(SRECT& bounds, int, int) const
{
    CPicBounds record = EmptyRecord(0, 0);
    // The instance itself is measured here, so no matrix is put into the record first as is done
    // for a symbol instance.
    instance->GetBounds(&record, false, false);
    bounds = ResultOf(record);
}

void PicBitmapData::Draw(CDraw& draw) const
{
    instance->Draw(&draw);
}

void PicBitmapData::Draw(IStagePlayer* player, int frame, const MATRIX& matrix) const
{
    if (player)
        player->AddFrameToSpriteSheet(instance, static_cast<unsigned long>(frame < 0 ? 0 : frame), matrix);
}
