/*
 * Places a library video on the stage. A CPicVideoStream combines a matrix, a name and a frame
 * rectangle with a counted reference to a CMediaVideoStream that other instances may share, and
 * turns them into records, XKS elements, bounds, hits, drawings and exported movie objects.
 * Bounds, hit testing, drawing and transforms go through PostInit first, so the rectangle and the
 * cached bitmap and player follow the item's content revision. SetVideoStream, SetInstanceName and
 * both transforms call SaveUndo before changing state, and the undo item's Apply restores it
 * through the same setters. CPicVideo merely reads past an older kind of record.
 */
#include "ObjectStore/PicVideoStream.h"

#include <algorithm>
#include <string>

#include "ObjectStore/DocumentModel.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/ProjectedInFront.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/StagePlayer.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "playerengine/Bitmap.h"

IMPLEMENT_SERIAL(CPicVideoStream, CPicObj, 1)
IMPLEMENT_SERIAL(CPicVideo, CPicObj, 1)

namespace {

constexpr KsaSchemaVersion kPicVideoStreamSchemas[] = {{1, 5}, {2, 6}, {3, 6}, {4, 7}};

// Needs a non-null object; one without a parent is its own top.
CPicObj* VideoTopOf(CPicObj* object)
{
    while (object->GetParent())
        object = object->GetParent();
    return object;
}

// Depth first from `object`'s children: the last keyframe passed before
// `target` is reached; `found` tells whether it was reached.
void FindVideoHolder(CPicObj* object, CPicObj* target, CPicObj*& keyframe, bool& found)
{
    // Testing found in the loop condition stops the outer levels too once a nested call has
    // reached the target, so keyframe is not overwritten on the way back up.
    for (CPicObj* child = object->GetFirstChild(); child && !found; child = child->GetNext()) {
        if (child == target) {
            found = true;
            return;
        }
        if (child->IsPicFrame())
            keyframe = child;
        FindVideoHolder(child, target, keyframe, found);
    }
}

// The longest keyframe holding an instance of `item` below `object`.
void LongestVideoSpan(CPicObj* object, CMediaVideoStream* item, CPicObj* keyframe, int& longest)
{
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext()) {
        if (child->IsPicVideoStream() && static_cast<CPicVideoStream*>(child)->MediaVideoStream() == item &&
            keyframe)
            longest = std::max(longest, static_cast<CPicFrame*>(keyframe)->GetDuration());
        // The keyframe goes down by value, so a sibling of a keyframe still sees the enclosing
        // one. With instances of the item in keyframes lasting 10 and 24 frames, longest ends as
        // 24; an instance below no keyframe adds nothing.
        LongestVideoSpan(child, item, child->IsPicFrame() ? child : keyframe, longest);
    }
}

}  // namespace

// Holds plain pointers to the live instances without owning them: the constructor adds each object
// and the destructor has to take it out again, or the list would dangle.
TVectorOfPicObj CPicVideoStream::s_VideoStreamObjects;
const KsaSchemaTable CPicVideoStream::verArray = kPicVideoStreamSchemas;

CPicVideoStream::CPicVideoStream() : ConnectionAcceptor(this)
{
    MatrixIdentity(&matrix);
    m_acceptor = this;
    s_VideoStreamObjects.push_back(this);
    if (CUndoTransaction::theUndo)
        CUndoTransaction::theUndo->m_holdsMedia = true;
}

CPicVideoStream::~CPicVideoStream()
{
    // The stage player and shared bitmap are dealt with while m_item is still held; the reference
    // is given up only afterwards.
    CleanUpInStagePlayerForDestructor();
    DropSharedBitmap();
    auto& list = s_VideoStreamObjects;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (m_item)
        m_item->Release();
    m_item = nullptr;
    m_acceptor = nullptr;
}

void CPicVideoStream::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicVideoStream(this);
}

void CPicVideoStream::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicVideoStream(this);
}

// ----- The item ------------------------------------------------------------------------

void CPicVideoStream::SetVideoStream(CMediaVideoStream* item)
{
    // Setting the same item again is just a refresh: no undo step and no change of reference
    // count, and PostInit does nothing if the revision has been seen.
    if (item == m_item) {
        PostInit(false);
    } else {
        // Must come before m_item changes, because the undo item copies the current item, matrix
        // and name when it is built.
        SaveUndo();
        if (m_item)
            m_item->Release();
        m_item = item;
        // A new item always sets the frame rectangle up from its size.
        PostInit(true);
        if (m_item) {
            m_item->AddRef();
            m_item->BroadcastUsageChange();
        }
        // Forgets the recorded transaction, so a later SaveUndo adds a new undo item even within
        // the same transaction.
        m_undoId = 0;
    }
    if (CDocumentModel* doc = OwnerModel())
        m_queued = doc->GetStagePlayerManager().CacheChangedObjects(this, true) ? 1 : 0;
}

// Brings cached state in line with the item. Unforced calls are cheap and return when the revision
// is unchanged, which also leaves a rectangle set by ReadXKS alone. Otherwise the player and
// bitmaps are dropped and the rectangle is rebuilt at 20 units per unit of item size: 320 by 240
// gives xmax 6400 and ymax 4800. Without an item the rectangle is empty.
void CPicVideoStream::PostInit(bool force)
{
    const int32_t revision = m_item ? m_item->contentRevision : 0;
    if (!force && revision == m_seenRevision)
        return;
    m_seenRevision = revision;
    m_player.reset();
    m_bitmap.reset();
    DropSharedBitmap();
    m_frame = m_item ? SRECT{0, 20 * m_item->width, 0, 20 * m_item->height} : SRECT{0, 0, 0, 0};
}

void CPicVideoStream::SetBitmap(SBitmap* bitmap)
{
    // The member takes over the pointer and lets go of the bitmap it held, so the caller must not
    // delete it as well.
    m_bitmap.reset(bitmap);
}

void CPicVideoStream::SetPlayer(CVideoPlayers::BasePlayer* player)
{
    m_player.reset(player);
}

// Searches down from the top of the tree instead of up the parents. Returns null if this object is
// not reached, or if no keyframe was passed before it.
CPicObj* CPicVideoStream::HoldingKeyframe()
{
    CPicObj* keyframe = nullptr;
    bool found = false;
    FindVideoHolder(VideoTopOf(this), this, keyframe, found);
    return found ? keyframe : nullptr;
}

// Converts a timeline frame to a frame of the video, counted from the holding keyframe. If
// CalcLocalFrameNum(0) is 0 and the keyframe starts at 5, frame 12 gives 7. Without a parent or
// keyframe the conversion rests on CalcLocalFrameNum alone.
int CPicVideoStream::VideoFrameAt(int frame)
{
    int result = frame - CalcLocalFrameNum(0);
    if (CPicObj* keyframe = GetParent() ? HoldingKeyframe() : nullptr)
        result -= static_cast<CPicFrame*>(keyframe)->FrameNum();
    else
        result = CalcLocalFrameNum(result);
    return result;
}

CLibraryItem* CPicVideoStream::FindInLibrary()
{
    return m_item;
}

void CPicVideoStream::SetInstanceName(const char16_t* name)
{
    SaveUndo();
    m_name = name ? CString(name) : CString();
}

// ----- Records ------------------------------------------------------------------------------

bool CPicVideoStream::AllowSerialize(CArchive& ar)
{
    // Schema 1 can be read but not written, so the object is left out when the target archive
    // would call for it.
    return CKsaVersion::SchemaForStore(verArray, ar) > 1;
}

void CPicVideoStream::Serialize(CArchive& ar)
{
    CPicObj::Serialize(ar);
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(verArray, ar);
        ar << schema;
        ar << matrix;
        ar << m_frame.xmin << m_frame.xmax << m_frame.ymin << m_frame.ymax;
        // This zero byte and the empty string after it hold places in the record; the reader
        // consumes both and discards them, so they have to stay in this order.
        ar << uint8_t{0};
        CString empty;
        CKsaVersion::SerializeCString(ar, schema, empty, verArray, m_UnicodeKSAVersion);
        CKsaVersion::SerializeCString(ar, schema, m_name, verArray, m_UnicodeKSAVersion);
        ar << int32_t{m_item ? 1 : 0};
        if (m_item)
            WriteRecordMediaReference(ar, m_item);
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CKsaVersion::CheckSchema(verArray, schema);
    ar >> matrix;
    ar >> m_frame.xmin >> m_frame.xmax >> m_frame.ymin >> m_frame.ymax;
    uint8_t reserved = 0;
    ar >> reserved;
    CString dropped;
    CKsaVersion::SerializeCString(ar, schema, dropped, verArray, m_UnicodeKSAVersion);
    CKsaVersion::SerializeCString(ar, schema, m_name, verArray, m_UnicodeKSAVersion);
    // Records before schema 3 carry no flag, so the default of 1 sends them on to read a media
    // reference.
    int32_t hasItem = 1;
    if (schema >= 3)
        ar >> hasItem;
    if (hasItem == 1) {
        // The lambdas restrict the reference to video streams: one tests the type of a media
        // element, the other looks a stream up by its number in the document.
        auto* item = static_cast<CMediaVideoStream*>(ReadRecordMediaReference(
            ar, [](CMediaElem* m) { return m->IsMediaVideoStream(); },
            [](CDocumentModel* doc, uint16_t number) -> CMediaElem* { return FindVideoStream(doc, number); }));
        if (m_item)
            m_item->Release();
        m_item = item;
    }
    // Anything cached belongs to the state before loading, so it is dropped, and the undo mark is
    // cleared with it.
    m_player.reset();
    m_bitmap.reset();
    DropSharedBitmap();
    m_undoId = 0;
}

void CPicVideoStream::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile*, int)
{
    if (!m_item)
        return;
    CString path;
    // A missing library path ends the export with a thrown int, since the element refers to its
    // item by that name.
    if (!m_item->GetLibraryPath(path))
        throw 1;
    const std::string name = path.ToUtf8();
    // Outside a clip context the item is noted as a symbol dependency, in the owner's model or,
    // failing that, in the item's own.
    if (!theClipContext) {
        CDocumentModel* doc = OwnerModel();
        if (!doc)
            doc = m_item->GetDocModel();
        if (doc)
            doc->AddSymbolReferenceToSymDependCache(m_item);
    }
    // Keeps the UTF-8 text alive in a local, because attrs stores just the pointer from c_str
    // until the start call has used it.
    const std::string instanceName = m_name.ToUtf8();
    wadr::CXKElementAttrs attrs;
    attrs.m_name = instanceName.c_str();
    WriteXKSFlags(attrs);
    attrs.m_cacheAsBitmap = GetGraphicEffect() && GetGraphicEffect()->GetCacheAsBitmap();
    CheckXKSResult(
        handler->startDOMVideoInstance(name.c_str(), attrs, true, m_frame.xmin, m_frame.ymin, m_frame.xmax, m_frame.ymax));
    // Matrix and transformation point are written between the start and end calls, which makes
    // them part of this instance's element.
    CheckXKSResult(WriteXKSMatrix(handler));
    CheckXKSResult(WriteXKSTransformationPoint(handler));
    CheckXKSResult(handler->endDOMVideoInstance());
}

bool CPicVideoStream::ReadXKS(CMediaVideoStream* item, const char* name, bool objectFlagBit1, bool selected,
                              bool objectFlagBit2, bool cacheAsBitmap, bool bind, int left, int top, int right,
                              int bottom)
{
    m_name = CString::FromUtf8(name ? name : "");
    wadr::CXKElementAttrs attrs;
    attrs.m_locked = objectFlagBit1;
    attrs.m_selected = selected;
    attrs.m_secondLock = objectFlagBit2;
    ReadXKSFlags(attrs);
    if (GraphicEffectInstance* effects = GetGraphicEffect())
        effects->SetCacheAsBitmap(cacheAsBitmap);
    // SRECT lists both x values before the y values, so the arguments are reordered from left,
    // top, right, bottom.
    m_frame = SRECT{left, right, top, bottom};
    DropSharedBitmap();
    // The item is attached only when bind is set; otherwise the name, flags and rectangle are read
    // and the present item stays.
    if (item && bind && item != m_item) {
        if (m_item)
            m_item->Release();
        m_item = item;
        m_item->AddRef();
        // Marks the revision as seen, so the next unforced PostInit keeps the rectangle just read
        // instead of rebuilding it from the item's size.
        m_seenRevision = m_item->contentRevision;
    }
    return true;
}

bool CPicVideoStream::SwapMedia(CDocumentModel* doc, bool flag)
{
    if (m_item && theClipContext) {
        CMediaElem* taken = theClipContext->ReadMedia(m_item);
        if (taken && taken->IsMediaVideoStream())
            SetVideoStream(static_cast<CMediaVideoStream*>(taken));
    }
    return CPicObj::SwapMedia(doc, flag);
}

void CPicVideoStream::CalcUpdateSelf()
{
    // An item that belongs to no document yet is created in the owner's model before the base
    // class updates.
    if (m_item && !m_item->GetDocument()) {
        if (CDocumentModel* doc = OwnerModel())
            m_item->CreateVideoStream(doc);
    }
    CPicObj::CalcUpdateSelf();
}

// ----- Bounds and hits ----------------------------------------------------------------------

void CPicVideoStream::GetBounds(CPicBounds* bounds, bool, bool)
{
    if (m_item)
        PostInit(false);
    // The object's own matrix is applied first and the collector's second; with an identity
    // collector the concatenation is skipped.
    MATRIX m = matrix;
    if (!MatrixIsIdentity(&bounds->m_matrix))
        MatrixConcat(&matrix, &bounds->m_matrix, &m);
    SRECT r;
    MatrixTransformRect(&m, &m_frame, &r);
    bounds->Add(&r);
    CPicObj::GetBounds(bounds, false, true);
}

void CPicVideoStream::GetEffectBounds(CPicBounds* bounds, MATRIX* outer)
{
    if (m_item)
        PostInit(false);
    MATRIX m = matrix;
    if (outer)
        MatrixConcat(&matrix, outer, &m);
    SRECT r;
    MatrixTransformRect(&m, &m_frame, &r);
    bounds->Add(&r);
    CPicObj::GetBounds(bounds, false, true);
}

void CPicVideoStream::GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* m, SPOINT* corners)
{
    if (m_item)
        PostInit(false);
    SRECT placed;
    MatrixTransformRect(&matrix, &m_frame, &placed);
    // With a 3D matrix, the rectangle already placed in 2D is projected and the projection
    // replaces it. Without one, corners is left untouched.
    if (m) {
        SRECT projected;
        ProjectedPlaneContents::Gather(placed);
        Project2DBoundsInFront(GetStagePlayer(), m, &placed, &projected, corners);
        placed = projected;
    }
    bounds->Add(&placed);
}

void CPicVideoStream::GetRawBounds(CPicBounds* bounds)
{
    if (m_item)
        PostInit(false);
    bounds->Add(&m_frame);
    CPicObj::GetRawBounds(bounds);
}

bool CPicVideoStream::HitTest(CPicHitTest* probe)
{
    if (!m_item)
        return false;
    PostInit(false);
    // Works on a copy, so the caller's probe keeps its coordinates while the point is brought into
    // the object's space. A negative inset enlarges the rectangle: a tolerance of 40 turns 0..6400
    // into -40..6440.
    CPicHitTest local = *probe;
    local.InverseTransform(&matrix);
    SRECT grown = m_frame;
    RectInset(-local.tolerance, &grown);
    return RectPointIn(&grown, &local.point);
}

void CPicVideoStream::GetCenter(SPOINT* point)
{
    if (m_item) {
        const SPOINT& stored = GetStoredCenter();
        if (HasCenter())
            *point = stored;
        else
            *point = SPOINT{matrix.tx, matrix.ty};
    }
    CPicObj::GetCenter(point);
}

int CPicVideoStream::PathCompare(PATH* path, int frame, bool flag)
{
    if (!m_item)
        return CPicObj::PathCompare(path, frame, flag);
    return PathRectIn(path, &m_frame, &matrix);
}

// ----- Drawing --------------------------------------------------------------------------------

void CPicVideoStream::Draw(CDraw* draw)
{
    if (drawingSuppressed || !m_item || draw->excludedObject == this || draw->drawMarkedOnly)
        return;
    PostInit(false);
    // Requested before m_bitmap is tested below, for the video frame that matches the frame being
    // drawn.
    CVideoPlayers::CreateInstancePoster(this, VideoFrameAt(draw->frameNumber));
    CDrawState state;
    draw->Save(&state);
    draw->Concat(&matrix);
    const bool outlineOnly = (draw->drawFlags & 0x4) != 0;
    // Where fills are not shown (outline view) the video is its box with
    // its diagonals in the outline colour, as the live stage shows it.
    const bool outlined = !draw->FillsShown() && !outlineOnly;
    PATH path;
    PathInit(&path);
    PathMakeRect(&path, &m_frame);
    // Three cases share this branch. Flag 0x4 draws the plain black rectangle alone, outline view
    // draws just the crossed box, and a missing bitmap with fills shown draws both.
    if (outlineOnly || !m_bitmap || outlined) {
        SHAPE_LINE black;
        ShapeEmptyLine(&black);
        black.thickness = 1;
        black.fill.color.all = 0xFF000000u;
        if (!outlined)
            draw->DrawPath(&path, &black, nullptr);
        if (!outlineOnly) {
            // The box and its diagonals.
            PATH box;
            PathInit(&box);
            PathMakeRect(&box, &m_frame);
            // These points continue the rectangle's path: from the first corner across to the
            // opposite one, along the right side, then across again. For 6400 by 4800 they are
            // (0,0), (6400,4800), (6400,0) and (0,4800).
            const SPOINT corners[4] = {
                {m_frame.xmin, m_frame.ymin}, {m_frame.xmax, m_frame.ymax}, {m_frame.xmax, m_frame.ymin},
                {m_frame.xmin, m_frame.ymax}};
            for (const SPOINT& p : corners)
                PathAddPoint(&box, &p, 0, 0, 0);
            SHAPE_LINE line = draw->outlineStyle;
            draw->DrawPath(&box, &line, nullptr);
            PathFree(&box);
        }
    } else if (draw->DefiningClip()) {
        SHAPE_FILL none{};
        draw->DrawPath(&path, nullptr, &none);
    } else {
        m_bitmap->frame = m_frame;
        draw->DrawBitmap(m_bitmap.get(), 0);
    }
    PathFree(&path);
    // The highlight is in local coordinates and is drawn while the object's matrix is in force;
    // the centre point follows after Restore. Each branch restores exactly once to balance the
    // Save above.
    if (IsSelected() && draw->editableFrame && draw->editableFrame == GetParent() && !draw->suppressDecoration) {
        SRECT highlight = m_frame;
        DrawHighlightRect(draw, &highlight, true);
        draw->Restore(&state);
        DrawCenterPoint(draw);
    } else {
        draw->Restore(&state);
    }
}

void CPicVideoStream::DrawMovie(IMovieBuilder* builder)
{
    if (!m_item || !GetParent())
        return;
    int longest = 0;
    LongestVideoSpan(VideoTopOf(this), m_item, nullptr, longest);
    // The span is stored on the shared item, so it covers the longest use in the whole tree and
    // not just this instance.
    m_item->exportSpan = longest;
    exportFrame = builder->FrameNum();
    const MATRIX saved = builder->Mat();
    builder->Concat(&matrix);
    const int offset = VideoFrameAt(builder->FrameNum());
    // Script video is exported with ratio 0; other kinds pass the video frame to show.
    const int ratio = m_item->mediaType != CMediaVideoStream::kScriptVideo ? offset : 0;
    builder->DrawObject(this, ratio, m_name.IsEmpty() ? nullptr : &m_name);
    builder->SetMat(saved);
}

// ----- Edits ------------------------------------------------------------------------------------

int CPicVideoStream::GetMatrix(MATRIX* out)
{
    *out = matrix;
    return 1;
}

// Records no undo itself, so a caller that wants the change undoable has to call SaveUndo first,
// as Apply does.
int CPicVideoStream::SetMatrix(MATRIX* in)
{
    matrix = *in;
    if (CDocumentModel* doc = OwnerModel())
        doc->GetStagePlayerManager().CacheUpdateTransform(this);
    return 1;
}

void CPicVideoStream::Transform(MATRIX* m, bool a, bool b, bool c)
{
    // Both static flags are switched off during the work so that nested calls do not queue updates
    // of their own. They are restored before the single QueueMovedOnStage, which runs only if the
    // flag was on at entry.
    const bool invalidate = sInvalidateUpdatesZuzorArod;
    const bool transform = sTransformUpdatesZuzorArod;
    sInvalidateUpdatesZuzorArod = false;
    sTransformUpdatesZuzorArod = false;
    if (m_item) {
        PostInit(false);
        SaveUndo();
        Invalidate(kInvalidateSelf);
        MatrixConcat(&matrix, m, &matrix);
    }
    CPicObj::Transform(m, a, b, c);
    sInvalidateUpdatesZuzorArod = invalidate;
    sTransformUpdatesZuzorArod = transform;
    if (transform)
        QueueMovedOnStage();
}

void CPicVideoStream::PreTransform(MATRIX* m)
{
    const bool transform = sTransformUpdatesZuzorArod;
    if (m_item) {
        PostInit(false);
        Invalidate(kInvalidateSelf);
        SaveUndo();
        MATRIX result;
        // The operands are the reverse of those in Transform: m acts before the object's matrix
        // here, and after it there.
        MatrixConcat(m, &matrix, &result);
        matrix = result;
        if (transform)
            QueueMovedOnStage();
    }
    sTransformUpdatesZuzorArod = false;
    CPicObj::PreTransform(m);
    sTransformUpdatesZuzorArod = transform;
}

// ----- Undo -----------------------------------------------------------------------------------------

void CPicVideoStream::SaveUndo()
{
    Invalidate(kInvalidateSelf);
    CUndoTransaction* open = CUndoTransaction::theUndo;
    if (!open || CUndoTransaction::m_undoDisabled || m_undoId == static_cast<unsigned>(CUndoTransaction::theUndoId))
        return;
    m_undoId = static_cast<unsigned>(CUndoTransaction::theUndoId);
    open->AddItem(new CPicVideoStreamUndoItem(this));
}

CPicVideoStreamUndoItem::CPicVideoStreamUndoItem(CPicVideoStream* object)
    : m_object(object), m_matrix(object->matrix), m_name(object->m_name), m_item(object->m_item)
{
}

void CPicVideoStreamUndoItem::Apply()
{
    // Captures the present state in the open transaction before it is overwritten, so this step
    // can itself be reversed.
    m_object->SaveUndo();
    m_object->SetMatrix(&m_matrix);
    m_object->m_name = m_name;
    if (m_item != m_object->m_item)
        m_object->SetVideoStream(m_item);
    // The rectangle is not among the saved values, so it is rebuilt from the item, and cached
    // images are dropped.
    m_object->PostInit(true);
}

// ----- Linked video of old documents ----------------------------------------------------------------

void CPicVideo::Serialize(CArchive& ar)
{
    // Stores nothing, not even the base part. Reading takes in the base, schema, matrix and number
    // just to move the archive past the record, and discards the last three.
    if (ar.IsStoring())
        return;
    CPicObj::Serialize(ar);
    uint8_t schema = 0;
    MATRIX dropped;
    uint16_t number = 0;
    ar >> schema >> dropped >> number;
}
