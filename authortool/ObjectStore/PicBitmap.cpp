/*
 * Places a library bitmap on a frame through the instance's own matrix, and handles its record,
 * bounds, hits, edits and undo. Geometry starts from the item's untransformed frame and goes
 * through that matrix, so a transform changes only the matrix and never the item. GetBits answers
 * null for an item in the trash, and the bounds, hit and break-apart code treats that like having
 * no item. Edits call SaveUndo before they change the matrix or the item, because the undo item
 * copies the state it finds. Transforms also hold back live stage refreshes until the new matrix
 * can be queued.
 */
#include "ObjectStore/PicBitmap.h"

#include <algorithm>

#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "Library/LibraryController.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentModel.h"
#include "History/Undo.h"
#include "ksadocmodel/src/BreakApart.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

// The 1 is the serial macro's class schema; the layout of the record's body is told by the
// separate schema byte that Serialize writes.
IMPLEMENT_SERIAL(CPicBitmap, CPicObj, 1)

namespace {

// Serialize tells three layouts apart: 0 carries the bitmap itself, 1 refers to a library item,
// and 2 adds a flag byte and optional persistent data.
constexpr KsaSchemaVersion kPicBitmapSchemas[] = {{1, 5}, {2, 7}};

// Holds back the live stage's refreshes of invalidations and transforms;
// the previous settings come back on every exit.
class LiveStageQuiet
{
public:
    LiveStageQuiet()
        : m_invalidate(CPicObj::sInvalidateUpdatesZuzorArod), m_transform(CPicObj::sTransformUpdatesZuzorArod)
    {
        CPicObj::sInvalidateUpdatesZuzorArod = false;
        CPicObj::sTransformUpdatesZuzorArod = false;
    }
    // After an early Restore this writes the same saved values again, which changes nothing as
    // long as nobody altered the flags in between.
    ~LiveStageQuiet() { Restore(); }
    // A copy would write the saved flags back a second time, at the end of its own life.
    LiveStageQuiet(const LiveStageQuiet&) = delete;
    LiveStageQuiet& operator=(const LiveStageQuiet&) = delete;
    void Restore()
    {
        CPicObj::sInvalidateUpdatesZuzorArod = m_invalidate;
        CPicObj::sTransformUpdatesZuzorArod = m_transform;
    }

private:
    // The values found on entry, not a fixed true, so a nested guard leaves the outer one's quiet
    // in force.
    bool m_invalidate;
    bool m_transform;
};

// The matrix that maps the pixel rectangle of the item's bitmap onto its
// bounds.
MATRIX PixelsToBounds(const CMediaBits* item)
{
    SRECT pixels;
    RectSet(0, 0, item->bitmap.width, item->bitmap.height, &pixels);
    MATRIX m;
    // A 100 by 50 pixel bitmap with a frame of 2000 by 1000 units gets a scale of 20 on both axes.
    MatrixMap(&pixels, &item->bitmap.frame, &m);
    return m;
}

}  // namespace

void FillBoundsWithBitmap(SHAPE* shape, CMediaBits* item, uint8_t kind)
{
    // The fill points at the item and its bitmap and has no pixels of its own.
    SHAPE_FILL fill{};
    fill.style = kind;
    fill.bits = &item->bitmap;
    fill.media = item;
    fill.matrix = PixelsToBounds(item);
    PATH path;
    PathInit(&path);
    PathMakeRect(&path, &item->bitmap.frame);
    // The filled rectangle is built in a scratch shape and then merged into the target; scratch
    // shape and path are freed here, while the target stays the caller's.
    SHAPE temp;
    ShapeInit(&temp, nullptr);
    ShapeAddPath(&temp, &path, 0, 0, 0);
    ShapePathFill(&temp, ShapeFindFill(&temp, &fill), 1);
    ShapeMerge(&temp, shape, 3);
    ShapeSimplify(shape);
    ShapeFree(&temp);
    PathFree(&path);
}

TVectorOfPicObj CPicBitmap::s_BitmapObjects;
const KsaSchemaTable CPicBitmap::verArray = kPicBitmapSchemas;

CPicBitmap::CPicBitmap() : ConnectionAcceptor(this)
{
    MatrixIdentity(&matrix);
    m_acceptor = this;
    s_BitmapObjects.push_back(this);
    MarkTransactionHoldsMedia();
}

CPicBitmap::~CPicBitmap()
{
    // The live stage is left first, while the item and the list entry are still in place.
    CleanUpInStagePlayerForDestructor();
    auto& list = s_BitmapObjects;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // An item in the trash has no use from this instance, so releasing it here would give back one
    // that was not taken.
    if (m_bits && !ItemInTrash())
        m_bits->Release();
    m_bits = nullptr;
    delete m_persistentData;
    m_acceptor = nullptr;
}

void CPicBitmap::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicBitmap(this);
}

void CPicBitmap::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicBitmap(this);
}

void CPicBitmap::MarkTransactionHoldsMedia()
{
    if (CUndoTransaction::theUndo)
        CUndoTransaction::theUndo->m_holdsMedia = true;
}

bool CPicBitmap::ItemInTrash() const
{
    return m_bits && m_bits->GetParentID() == kTrashFolderID;
}

// ----- The item -----------------------------------------------------------------

CMediaBits* CPicBitmap::GetBits() const
{
    return m_bits && !ItemInTrash() ? m_bits : nullptr;
}

void CPicBitmap::SetBits(CMediaBits* item)
{
    // Must come before m_bits changes: the undo item copies the pointer held at this moment.
    SaveUndo();
    if (m_bits && !ItemInTrash())
        m_bits->Release();
    m_bits = item;
    if (m_bits && !ItemInTrash())
        m_bits->AddRef();
    // The live stage shows the new item's bounds; inside rich text its
    // place in the flow follows the new size.
    SetDisplayBounds();
    if (CPicObj* parent = GetParent())
        parent->InlineGraphicChanged(this);
}

void CPicBitmap::SetParent(CPicObj* parent)
{
    CPicObj::SetParent(parent);
    // The use follows the item's trash state.
    CMediaBits* item = m_bits;
    if (item && !ItemInTrash()) {
        // The pair leaves the count as it was; taking the use before giving it back keeps the pair
        // itself from dropping the count to zero.
        item->AddRef();
        item->Release();
        item->BroadcastUsageChange();
    }
}

CLibraryItem* CPicBitmap::FindInLibrary()
{
    return GetBits();
}

// ----- The record ----------------------------------------------------------------

void CPicBitmap::Serialize(CArchive& ar)
{
    CPicObj::Serialize(ar);
    if (ar.IsStoring()) {
        // The order written here must match the reading half below: schema, matrix, media
        // reference, then the flag byte and data. An item in the trash is stored as a null
        // reference.
        const uint8_t schema = CKsaVersion::SchemaForStore(verArray, ar);
        ar << schema;
        ar << matrix;
        WriteRecordMediaReference(ar, GetBits());
        // Below schema 2 not even the flag byte is written, so storing in such a layout drops the
        // persistent data.
        if (schema >= 2) {
            const bool hasData = m_persistentData && !m_persistentData->IsEmpty();
            ar << static_cast<uint8_t>(hasData ? 1 : 0);
            if (hasData)
                m_persistentData->Serialize(ar);
        }
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CKsaVersion::CheckSchema(verArray, schema);
    ar >> matrix;
    CDocumentModel* doc = DocumentModelOf(ar);
    // The record holds the bitmap itself, so a new item is made around it. There is no persistent
    // data to read in this layout, hence the return before the flag byte.
    if (schema == 0) {
        auto* item = new CMediaBits;
        item->CreateBits(doc, nullptr, true);
        try {
            item->bitmap.Serialize(ar, false);
        } catch (...) {
            // After a failed read the item is deleted only when there was no document to create it
            // in.
            if (!doc)
                delete item;
            throw;
        }
        SetBits(item);
        if (!doc) {
            // Nobody else would own it: the instance's use is the only one.
            item->Release();
            m_bits = nullptr;
            delete item;
        }
        return;
    }
    if (theClipContext) {
        // The use that comes with the reference is kept for a bitmap, and given back for another
        // kind of media or for an item in the trash, where an instance holds none.
        CMediaElem* media = theClipContext->ReadMediaReference(ar);
        if (media && media->IsMediaBits()) {
            // The paste holds a use for us.
            m_bits = static_cast<CMediaBits*>(media);
            if (ItemInTrash())
                m_bits->Release();
        } else if (media) {
            media->Release();
        }
    } else {
        uint16_t number = 0;
        ar >> number;
        // m_bits is set directly rather than through SetBits, so loading records no undo. A number
        // without a matching item leaves the instance without one.
        if (CMediaBits* item = FindBits(doc, number)) {
            m_bits = item;
            item->AddRef();
        }
    }
    if (schema >= 2) {
        uint8_t hasData = 0;
        ar >> hasData;
        if (hasData) {
            if (!m_persistentData)
                m_persistentData = new CPersistentData;
            m_persistentData->Serialize(ar);
        }
    }
}

void CPicBitmap::SetPersistentData(CPersistentData* data)
{
    // Setting the same pointer again must do nothing, or the delete below would destroy the data
    // being kept. Otherwise the instance takes ownership, and null just removes the old data.
    if (data == m_persistentData)
        return;
    delete m_persistentData;
    m_persistentData = data;
}

// ----- Bounds and hits -------------------------------------------------------------

void CPicBitmap::GetPlacedBounds(SRECT* out) const
{
    CMediaBits* item = GetBits();
    if (!item) {
        RectSetEmpty(out);
        return;
    }
    MatrixTransformRect(&matrix, &item->bitmap.frame, out);
}

void CPicBitmap::GetBounds(CPicBounds* bounds, bool noCenters, bool allLayers)
{
    if (CMediaBits* item = GetBits()) {
        MATRIX m = matrix;
        // The instance matrix applies first and the collector's matrix second, so the rectangle
        // lands in the collector's space.
        if (!MatrixIsIdentity(&bounds->m_matrix))
            MatrixConcat(&matrix, &bounds->m_matrix, &m);
        SRECT r;
        MatrixTransformRect(&m, &item->bitmap.frame, &r);
        bounds->Add(&r);
    }
    CPicObj::GetBounds(bounds, false, true);
}

void CPicBitmap::GetEffectBounds(CPicBounds* bounds, MATRIX* outer)
{
    if (CMediaBits* item = GetBits()) {
        MATRIX m = matrix;
        if (outer)
            MatrixConcat(&matrix, outer, &m);
        SRECT r;
        MatrixTransformRect(&m, &item->bitmap.frame, &r);
        bounds->Add(&r);
    }
    CPicObj::GetEffectBounds(bounds, nullptr);
}

void CPicBitmap::GetRawBounds(CPicBounds* bounds)
{
    // The frame goes in without the instance matrix, unlike in the two methods above.
    if (CMediaBits* item = GetBits())
        bounds->Add(&item->bitmap.frame);
    CPicObj::GetRawBounds(bounds);
}

void CPicBitmap::Snap(SnapRecord* record)
{
    CPicBounds bounds;
    GetBounds(&bounds, false, true);
    if (!bounds.IsEmpty())
        record->SnapToRect(&bounds.m_rect);
}

int CPicBitmap::PathCompare(PATH* path, int frame, bool flag)
{
    CMediaBits* item = GetBits();
    if (!item)
        return 1;
    return PathRectIn(path, &item->bitmap.frame, &matrix);
}

bool CPicBitmap::HitTest(CPicHitTest* probe)
{
    CMediaBits* item = GetBits();
    if (!item)
        return false;
    CPicHitTest local = *probe;
    // The probe is copied and brought into the item's space, so the test is against an upright
    // rectangle even when the instance is rotated, and the caller's point stays as it was.
    local.InverseTransform(&matrix);
    SRECT grown = item->bitmap.frame;
    // A negative inset grows the frame, so a point just outside the edge within the tolerance
    // still hits.
    RectInset(-local.tolerance, &grown);
    if (!RectPointIn(&grown, &local.point))
        return false;
    // Colour is sampled only when the caller gave both outputs and the pixels are loaded;
    // otherwise the hit still counts and the outputs stay untouched.
    if (probe->colour && probe->colourFound && item->bitmap.bits) {
        // Back by half a pixel, so that the mapping's rounding lands on the
        // pixel that holds the point.
        MATRIX toPixels;
        MATRIX forward = PixelsToBounds(item);
        if (MatrixInvert(&forward, &toPixels)) {
            SPOINT p = local.point;
            // At 20 units per pixel, a is about 65536 / 20 = 3276, and 0x8000 / 3276 gives 10
            // units, half a pixel. The test for zero guards the division.
            if (toPixels.a != 0)
                p.x -= 0x8000 / toPixels.a;
            if (toPixels.d != 0)
                p.y -= 0x8000 / toPixels.d;
            SPOINT pixel;
            MatrixTransformPoint(&toPixels, &p, &pixel);
            item->bitmap.LockBits();
            uint32_t colour = item->bitmap.GetRGBPixel(pixel.x, pixel.y);
            item->bitmap.UnlockBits();
            *probe->colour = colour == 0 ? kTransparentHitColour : colour;
            *probe->colourFound = true;
        }
    }
    return true;
}

// ----- Edits ------------------------------------------------------------------------

int CPicBitmap::GetMatrix(MATRIX* out)
{
    *out = matrix;
    return 1;
}

int CPicBitmap::SetMatrix(MATRIX* in)
{
    matrix = *in;
    return 1;
}

void CPicBitmap::QueueMovedOnStage()
{
    CPicObj::QueueMovedOnStage(displayObjects, [this](StageDisplayObject* display) { UpdateDisplayObject(display); });
}

void CPicBitmap::Transform(MATRIX* m, bool a, bool b, bool c)
{
    // Neither the invalidation nor the base's transform refreshes the live
    // stage; the transform is queued for it afterwards.
    LiveStageQuiet quiet;
    SaveUndo();
    Invalidate(kInvalidateSelf);
    // The new matrix applies after the instance's own, in the parent's space: on an instance
    // scaled by 2, a move by 10 shifts it by 10.
    MatrixConcat(&matrix, m, &matrix);
    CPicObj::Transform(m, a, b, c);
    // The flags must be back before the move is queued, so that queueing runs under the caller's
    // settings.
    quiet.Restore();
    QueueMovedOnStage();
}

void CPicBitmap::PreTransform(MATRIX* m)
{
    // Neither the invalidation nor the base's transform refreshes the live
    // stage; the transform is queued for it afterwards.
    LiveStageQuiet quiet;
    SaveUndo();
    Invalidate(kInvalidateSelf);
    // Here the new matrix applies first, in the item's own space: on an instance scaled by 2, a
    // move by 10 shifts it by 20.
    MatrixConcat(m, &matrix, &matrix);
    CPicObj::PreTransform(m);
    quiet.Restore();
    QueueMovedOnStage();
}

int CPicBitmap::BreakApart(int mode, ksadocmodel::IBreakApartManager* manager)
{
    CMediaBits* item = GetBits();
    // Nothing to break apart counts as done and answers 1; a missing page, sketch document or
    // parent answers 0, before anything is changed.
    if (mode == -32000 || !item)
        return 1;
    CDocumentPage* page = OwnerPage();
    CPicObj* parent = GetParent();
    if (!page || !page->GetSketchDoc() || !parent)
        return 0;
    auto* shape = new CPicShape;
    shape->SetFloater(true);
    ksadocmodel::IBreakApartManager::Select(manager, shape);
    parent->AddChild(shape, kAfterSibling, this);
    // The shape is filled in the item's untransformed space and then moved by the instance matrix,
    // so it covers the bitmap's place. The bitmap is cleared last, since its matrix and its
    // position among the siblings are needed until then.
    FillBoundsWithBitmap(&shape->shape, item, item->allowSmoothing ? kFillRepeatSmoothed : kFillRepeat);
    shape->Transform(&matrix);
    Clear();
    return 1;
}

void CPicBitmap::Clear()
{
    MarkTransactionHoldsMedia();
    CPicObj::Clear();
}

void CPicBitmap::CalcUpdateSelf()
{
    // An item that has no document yet gets the owner's model here; while the instance has no
    // model either, a later call tries again.
    if (m_bits && !ItemInTrash() && !m_bits->GetDocument()) {
        if (CDocumentModel* doc = OwnerModel())
            m_bits->CreateBits(doc, nullptr, true);
    }
    CPicObj::CalcUpdateSelf();
}

void CPicBitmap::Orphan()
{
    // The parent hears of the removal before the base takes the instance out.
    if (CPicObj* parent = GetParent())
        parent->PreRemoveChild(this);
    CPicObj::Orphan();
}

// ----- Undo -----------------------------------------------------------------------------

void CPicBitmap::SaveUndo()
{
    Invalidate(kInvalidateSelf);
    CUndoTransaction* open = CUndoTransaction::theUndo;
    // One item per transaction is enough: with two transforms in a row, the first saves the
    // starting matrix and the second stops here, so undo returns to the start. The invalidation
    // above happens in either case.
    if (!open || CUndoTransaction::m_undoDisabled || m_undoId == CUndoTransaction::theUndoId)
        return;
    CDocumentModel* doc = OwnerModel();
    // A transaction of another document must not record this instance; the id stays unmarked then.
    if (doc && open->GetDocModel() && doc != open->GetDocModel())
        return;
    m_undoId = CUndoTransaction::theUndoId;
    open->AddItem(new CPicBitmapUndoItem(this));
}

CPicBitmapUndoItem::CPicBitmapUndoItem(CPicBitmap* object)
    : m_object(object), m_matrix(object->matrix), m_bits(object->m_bits)
{
}

void CPicBitmapUndoItem::Apply()
{
    // Saves the present state into the open transaction, if there is one, before the old state
    // overwrites it, so that this step can itself be reversed.
    m_object->SaveUndo();
    m_object->matrix = m_matrix;
    if (CDocumentModel* doc = m_object->OwnerModel())
        doc->GetStagePlayerManager().CacheUpdateTransform(m_object);
    // SetBits moves uses and refreshes the bounds, so it runs only when the item really differs.
    // Its own SaveUndo adds no second item, as the transaction is already marked.
    if (m_bits != m_object->m_bits)
        m_object->SetBits(m_bits);
}
