/*
 * Bends the selection through an envelope of twenty-five points, of which the last repeats the
 * first. An enveloper prepares edge trees from the shapes when it is built, moves the points
 * during updates, and at the end bends the shapes and stores the points in the view. The gesture
 * works in one of two ways: with a stage player, one transaction stays open from press to release;
 * otherwise each move undoes the last step and bends the document again. Either way a transaction
 * has to be open before the enveloper is built, because its constructor already records undo. A
 * separate undo item carries the view's points, bounds and trees.
 */
#include "DrawingTools/ObjectEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocHistory.h"
#include "DrawingTools/Tool.h"
#include "Geometry/Envelope.h"
#include "Geometry/ShapeJoin.h"
#include "Geometry/ShapeRecords.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicEnvelope.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/StagePlayer.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

constexpr int kEvKindEdit = 256;
constexpr int kEvEditUndefined = 1;
constexpr unsigned kEvCursorTaper = 15812;
constexpr unsigned kEvCursorDirectMove = 14671;

SPOINT EvMapped(const MATRIX& m, SPOINT p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

// Twenty-five stored envelope points of the one object, when it holds them.
bool EvStoredPoints(CPicObj* single, SPOINT out[25])
{
    // An envelope without twenty-five points holds only corners and is treated here as having no
    // points.
    const PicEnvelope* envelope = single ? single->GetEnvelope() : nullptr;
    if (!envelope || !envelope->HasTwentyFivePoints())
        return false;
    std::copy(envelope->proxyPoints, envelope->proxyPoints + 25, out);
    return true;
}

// The live stage draws an object under a transform drag from its second
// shape: it starts as a copy of the shape.
void EvCopyForLiveDrag(CPicShape* object)
{
    // The copy is made by saving the shape to memory and loading it back. Whatever goes wrong on
    // the way, the alternate shape ends up empty and initialised, never half loaded.
    try {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ShapeSave(&object->shape, ar, 0);
            // The archive is closed inside its own scope, so everything is written before the
            // bytes are taken from the file.
            ar.Close();
        }
        std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetLength());
        CPicBounds extent;
        object->GetRawBounds(&extent);
        // The old alternate shape is released before it is set up again with the object's raw
        // bounds.
        ShapeFree(&object->alternateShape);
        ShapeInit(&object->alternateShape, &extent.m_rect);
        CMemFile in(bytes.data(), bytes.size());
        CArchive ar(&in, CArchive::load);
        if (ShapeRestore(&object->alternateShape, ar, 0) != 0) {
            ShapeFree(&object->alternateShape);
            ShapeInit(&object->alternateShape, nullptr);
        }
    } catch (const CException&) {
        ShapeFree(&object->alternateShape);
        ShapeInit(&object->alternateShape, nullptr);
    }
}

// This is more than a test: BreakApart is called on an object without a multi object, and only a
// result of 0 lets the object be bent.
bool EvUnbreakable(CPicObj* object) { return object->GetMultiPicObj() || object->BreakApart(-32000, nullptr) == 0; }

CObArray* EvCopyTrees(CObArray* from)
{
    // The caller owns the new array and the cloned trees. A null source gives an empty array, and
    // entries that aren't EnvelopeEdge are left out.
    auto* copy = new CObArray;
    if (from)
        for (int i = 0; i < from->GetSize(); ++i)
            if (auto* root = dynamic_cast<EnvelopeEdge*>(from->GetAt(i)))
                copy->Add(root->Clone());
    return copy;
}

// The points a ctrl-drag of a side anchor moves with it.
const std::vector<int>& EvSidePoints(int anchor)
{
    // Each list covers the side's two corner points and the tangents around them, but not the
    // anchor itself, which the drag has already placed. For anchor 3 that is 23 round to 7 without
    // 3. Corner anchors get the empty list, so with ctrl they move alone.
    static const std::vector<int> kNone;
    static const std::vector<int> k3{23, 24, 0, 1, 2, 4, 5, 6, 7};
    static const std::vector<int> k9{5, 6, 7, 8, 10, 11, 12, 13};
    static const std::vector<int> k15{11, 12, 13, 14, 16, 17, 18, 19};
    static const std::vector<int> k21{17, 18, 19, 20, 22, 23, 24, 0, 1};
    switch (anchor) {
    case 3: return k3;
    case 9: return k9;
    case 15: return k15;
    case 21: return k21;
    default: return kNone;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The undo item

CEnvelopeUndoItem::CEnvelopeUndoItem(CSketchView* v, const SPOINT* p, const SRECT* r, CObArray* trees)
    : view(v), hasPoints(p != nullptr), edges(EvCopyTrees(trees))
{
    // Points, bounds and trees are all copied, so later edits in the view don't change what this
    // item restores.
    if (p)
        std::copy(p, p + 25, points);
    if (r)
        bounds = *r;
    else
        RectSetEmpty(&bounds);
    // The item can outlive its view. The message lets it drop the pointer, after which Apply does
    // nothing.
    ListenTo(GetUnlinkSketchViewBroadcaster());
}

CEnvelopeUndoItem::~CEnvelopeUndoItem() { ClearEnvelopeEdges(edges.get()); }

void CEnvelopeUndoItem::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    if (message.view == view)
        view = nullptr;
}

// Puts the saved envelope back into the view, and does so only while that view exists and is the
// active one.
void CEnvelopeUndoItem::Apply()
{
    if (!view || view != GetActiveSketchView())
        return;
    // The present state is saved before anything is overwritten, so the opposite step can return
    // to it.
    if (CUndoTransaction* transaction = CUndoTransaction::theUndo)
        if (CEnvelopeUndoItem* reverse = SaveEnvelopeUndo(view))
            transaction->AddItem(reverse);
    CObArray* viewEdges = view->GetEnvelopeEdges();
    ClearEnvelopeEdges(viewEdges);
    // The trees are cloned again for the view, so the item keeps its own set. The temporary array
    // is dropped at the end while its trees stay with the view.
    std::unique_ptr<CObArray> fresh(EvCopyTrees(edges.get()));
    for (int i = 0; i < fresh->GetSize(); ++i)
        viewEdges->Add(fresh->GetAt(i));
    if (hasPoints) {
        view->SetProxyEnvelopePoints(points);
        view->SetProxyBounds(&bounds);
    } else {
        // No points were held when the item was made, so restoring means removing the envelope;
        // the bounds are left as they are.
        view->SetProxyEnvelopePoints(nullptr);
    }
    view->InvalidateDocRect(nullptr, false, false);
}

// Returns a new item that the caller owns, or null without a view. When the view has no envelope
// points, the item records that absence together with the trees.
CEnvelopeUndoItem* SaveEnvelopeUndo(CSketchView* view)
{
    if (!view)
        return nullptr;
    SPOINT points[25];
    if (!view->GetProxyEnvelopePoints(points))
        return new CEnvelopeUndoItem(view, nullptr, nullptr, view->GetEnvelopeEdges());
    SRECT bounds;
    view->GetSelProxyBounds(&bounds);
    return new CEnvelopeUndoItem(view, points, &bounds, view->GetEnvelopeEdges());
}

// The points come back in the selection's own space and need the returned matrix to be shown. The
// view's points come first, then those stored with the single object, then an envelope made from
// the box.
bool EnvelopeHandleFrame(CSketchView* view, SPOINT points[25], MATRIX& matrix)
{
    SRECT r;
    SPOINT centre;
    CPicObj* single = nullptr;
    if (!TransformHandleFrame(view, r, matrix, centre, single))
        return false;
    if (!view->GetProxyEnvelopePoints(points) && !EvStoredPoints(single, points))
        CSketchView::MakeEnvelopeFromBounds(&r, points);
    return true;
}

// ---------------------------------------------------------------------------
// ObjectEnveloper

ObjectEnveloper::ObjectEnveloper(CSketchView* v, SPOINT press, SPOINT handleAt, int, int h)
    : grabOffset{handleAt.x - press.x, handleAt.y - press.y}, handlePoint(handleAt), view(v), pressPoint(press),
      handle(h), cursor(kEvCursorDirectMove)
{
    MatrixIdentity(&inverse);
    RectSetEmpty(&bounds);
    if (!view)
        return;
    SRECT selection;
    view->SelectionBounds(&selection, false);
    if (!RectIsEmpty(&selection)) {
        selectionWidth = selection.xmax - selection.xmin;
        selectionHeight = selection.ymax - selection.ymin;
    }
    edges = view->GetEnvelopeEdges();
    singleObject = view->GetTheSingleSelectedObject(false);
    // A frame or a 3D object is handled through the selection proxy, like a selection of several
    // objects.
    if (singleObject && (singleObject->IsPicFrame() || singleObject->Has3DInside(true, false)))
        singleObject = nullptr;
    MATRIX m;
    MatrixIdentity(&m);
    if (singleObject)
        singleObject->GetMatrix(&m);
    else
        view->GetSelProxyMat(&m);
    // The inverse is kept for the end of the drag, when the points return from the view's space to
    // the selection's own.
    MatrixInvert(&m, &inverse);
    halfPixel = DoPixelSnapping(view) && HalfPixelSnappingAt(view, handleAt);
    // The view's state before the edit, for its undo.
    undoItem.reset(SaveEnvelopeUndo(view));

    if (view->GetProxyEnvelopePoints(points)) {
        // The envelope goes on: its edges are armed again from their sources.
        view->GetSelProxyBounds(&bounds);
        // Passing true records undo for each object before its envelope or edges are touched.
        for (CPicShape* object : BentObjects(true)) {
            if (!singleObject)
                object->ClearEnvelope(2);
            ResetupEnvelopeEdges(&object->shape, edges);
        }
    } else {
        // A new envelope starts without the trees of an earlier one; they are built again from the
        // shapes below.
        ClearEnvelopeEdges(edges);
        const PicEnvelope* record = singleObject ? singleObject->GetEnvelope() : nullptr;
        CPicShape* shapeObject = singleObject ? singleObject->GetCPicShapePtr() : nullptr;
        // The box comes from the proxy for several objects, from the envelope's own bounds for a
        // single object that already has twenty-five points, and otherwise from the raw selection
        // bounds.
        if (!singleObject) {
            if (!view->ValidateSelProxy())
                view->RebuildSelProxy();
            view->GetSelProxyBounds(&bounds);
        } else if (record && record->HasTwentyFivePoints() && shapeObject) {
            CPicBounds b;
            shapeObject->GetEnvelopeBounds(&b);
            bounds = b.m_rect;
        } else {
            view->SelectionRawBounds(&bounds);
        }
        // These are the points of an unbent box; stored points of a single object may replace them
        // just below.
        CSketchView::MakeEnvelopeFromBounds(&bounds, points);
        if (singleObject && EvUnbreakable(singleObject)) {
            singleObject->ClearEnvelope(1);
            // Enveloped before: the drag bends the stored source again, from
            // its stored points, not the bent shape.
            if (EvStoredPoints(singleObject, points) && shapeObject) {
                shapeObject->SaveUndo(0);
                ResetupOriginalShape(&shapeObject->shape, &singleObject->GetEnvelope()->shape);
                shapeObject->boundsValid = false;
            }
            if (shapeObject && shapeObject->shape.nEdges > 0)
                EvCopyForLiveDrag(shapeObject);
        }
        for (CPicShape* object : BentObjects(true)) {
            // The single object's present shape is set as its envelope source before its edges are
            // prepared for bending.
            if (singleObject)
                object->SetEnvelopeShape(&object->shape, true);
            SetupEnvelopeEdges(&object->shape, edges);
        }
    }
    // The drag compares points with the pointer, so they move to the view's space here. The bounds
    // stay in the selection's own space.
    for (SPOINT& p : points)
        p = EvMapped(m, p);

    // The points that follow the dragged one.
    if (handle % 3 == 0) {
        hasLinkedNext = hasLinkedPrevious = true;
        linkedNext = handle + 1;
        linkedPrevious = handle == 0 ? 23 : handle - 1;
    } else {
        isTangent = true;
        // Only tangents beside a middle anchor have a partner across it: 2 pairs with 4 around
        // anchor 3. Tangents next to a corner, such as 1 or 5, have none and move alone.
        if (handle == 2 || handle == 8 || handle == 14 || handle == 20) {
            hasLinkedNext = true;
            linkedNext = handle + 2;
        } else if (handle == 4 || handle == 10 || handle == 16 || handle == 22) {
            hasLinkedPrevious = true;
            linkedPrevious = handle - 2;
        }
    }
}

ObjectEnveloper::~ObjectEnveloper() = default;

// Collects the shapes the envelope works on, leaving out objects that can't be broken apart. Pass
// true before changing them and false when their undo has already been saved.
std::vector<CPicShape*> ObjectEnveloper::BentObjects(bool recordUndo)
{
    std::vector<CPicShape*> out;
    if (singleObject) {
        if (CPicShape* shape = singleObject->GetCPicShapePtr(); shape && EvUnbreakable(singleObject))
            out.push_back(shape);
    } else {
        CViewParentIter iter(view, 0);
        while (CPicShape* frame = iter.NextFrame())
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                if (child->IsSelected())
                    if (CPicShape* shape = child->GetCPicShapePtr(); shape && EvUnbreakable(child))
                        out.push_back(shape);
    }
    if (recordUndo)
        for (CPicShape* object : out)
            object->SaveUndo();
    return out;
}

// Keeps a smooth joint smooth: when one tangent moves, the one across the anchor turns to stay in
// line but keeps its own length. Holding alt leaves it where it is.
void ObjectEnveloper::AdjustOppositePoint(SPOINT old, SPOINT anchor, SPOINT& opposite, SPOINT moved, bool alt)
{
    if (alt)
        return;
    // The two directions are equal when the tangents lie on one line through the anchor. If they
    // differ by more than 10 in 16.16 fixed point, the joint was already a corner and is left so.
    if (std::abs(int64_t{PointAngle(&anchor, &old)} - PointAngle(&opposite, &anchor)) > int64_t{10} * 65536)
        return;
    const double length = std::hypot(double(opposite.x) - anchor.x, double(opposite.y) - anchor.y);
    const double dx = double(anchor.x) - moved.x, dy = double(anchor.y) - moved.y;
    const double arm = std::hypot(dx, dy);
    // A tangent lying on its anchor has no direction or no length to work with, and a zero arm
    // would divide by zero.
    if (length < 1e-8 || arm < 1e-8)
        return;
    // With the anchor at (0,0), the opposite point at (30,0) and the moved one at (0,-40), the arm
    // is 40 and the length 30, so the opposite point lands on (0,30).
    opposite.x = static_cast<SCOORD>(anchor.x + dx * length / arm + 0.5);
    opposite.y = static_cast<SCOORD>(anchor.y + dy * length / arm + 0.5);
}

void ObjectEnveloper::DragUpdate(SPOINT point, bool alt, bool, bool ctrl)
{
    // Handles are 0 to 23; point 24 can't be dragged because it only repeats point 0.
    if (!view || handle < 0 || handle > 23)
        return;
    SetSnapPoint(nullptr, false);
    const SPOINT p = SnapDraggedPoint(view, point, grabOffset, handlePoint, &snapContext, selectionWidth,
                                      selectionHeight, halfPixel, this);
    // The position before this update is needed because linked points move by the difference from
    // it, step by step through the drag.
    const SPOINT old = points[handle];
    points[handle] = p;
    if (handle == 0)
        points[24] = p;
    if (isTangent) {
        // The anchor lies between the dragged tangent and its partner, so it is one place after
        // the handle here and one place before it in the other case.
        if (hasLinkedNext)
            AdjustOppositePoint(old, points[handle + 1], points[linkedNext], points[handle], alt);
        if (hasLinkedPrevious)
            AdjustOppositePoint(old, points[handle - 1], points[linkedPrevious], points[handle], alt);
        cursor = kEvCursorTaper;
    } else {
        const int32_t dx = p.x - old.x, dy = p.y - old.y;
        auto move = [&](int i) {
            points[i].x += dx;
            points[i].y += dy;
        };
        // Without ctrl an anchor takes its two tangents along, which keeps the curve's direction
        // there. With ctrl on a middle anchor the whole side shifts by the same amount.
        if (!ctrl) {
            move(linkedNext);
            move(linkedPrevious);
            cursor = kEvCursorDirectMove;
        } else {
            for (int i : EvSidePoints(handle))
                move(i);
            cursor = kEvCursorTaper;
        }
    }
    // Point 24 is point 0 again.
    points[24] = points[0];
    ks::Cursor::SetCursor(cursor);
    ++updateCount;
}

void ObjectEnveloper::DragFinished(bool, bool, bool)
{
    if (!view || updateCount == 0)
        return;
    // The points are converted in place, so no further update may follow on this object.
    for (SPOINT& p : points)
        p = EvMapped(inverse, p);
    TransactionBlock block(view->GetPage());
    block.BeginTransaction(kEvKindEdit, TransactionDescriptor(kEvEditUndefined));
    try {
        // Bends the shapes through the edge trees the constructor prepared, using points and
        // bounds that are both in the selection's own space.
        DoEnvelope(edges, points, &bounds);
        // Undo was recorded in the constructor, so the objects are only collected again to be
        // redrawn.
        for (CPicShape* object : BentObjects(false))
            object->Invalidate(CPicObj::kInvalidateSelf);
        // The view keeps the points, which lets the next drag continue this envelope instead of
        // starting from a box.
        view->SetProxyEnvelopePoints(points);
        if (singleObject && singleObject->GetMultiPicObj())
            singleObject->SetProxyEnvelopePoints(points, true);
        view->SetProxyBounds(&bounds);
        // The open transaction takes over the undo item, so this has to come before the step is
        // closed. Without a transaction the item stays with this object and goes away with it.
        if (undoItem && CUndoTransaction::theUndo)
            CUndoTransaction::theUndo->AddItem(undoItem.release());
        block.EndTransaction();
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
    view->InvalidateDocRect(nullptr, false, false);
}

// ---------------------------------------------------------------------------
// EnvelopeObjectsDragGesture

EnvelopeObjectsDragGesture::EnvelopeObjectsDragGesture(TOOL* tool, CSketchView* view, int h, SPOINT source,
                                                       const MATRIX& m, SPOINT press, bool, bool, bool ctrl)
    : DragGesture(view, tool), handle(h), handleSource(source), matrix(m)
{
    cursor = ctrl && HandleIsEnvelopeEdge(handle) ? kEvCursorTaper : kEvCursorDirectMove;
    ks::Cursor::SetCursor(cursor);
    if (!view)
        return;
    view->ExtractSelection(true, nullptr, false);
    IStagePlayer* player = view->GetStagePlayer(false);
    // Without a player or a page no transformer is made, and DragUpdate bends the document itself
    // at each move.
    if (!player || !view->GetPage())
        return;
    // The live stage shows the drag; one step stays open until the release.
    player->ForceRefresh(false);
    // The transaction is opened before the transformer is created, so that changes made while
    // setting it up belong to this step and are rolled back with it.
    liveBlock = std::make_unique<TransactionBlock>(view->GetPage());
    liveBlock->BeginTransaction(kEvKindEdit, TransactionDescriptor(kEditEnvelope));
    transactionClosed = false;
    transformer = std::make_unique<StagePlayerObjectEnveloper>(player, view, press, EvMapped(matrix, source),
                                                                kXformEnvelope, handle);
}

EnvelopeObjectsDragGesture::~EnvelopeObjectsDragGesture()
{
    // A drag that never ended leaves nothing behind.
    if (!transactionClosed && liveBlock) {
        // The transformer is ended and destroyed before the transaction is rolled back beneath it.
        if (transformer)
            transformer->DragAborted(false);
        transformer.reset();
        liveBlock->AbortTransaction(nullptr);
        transactionClosed = true;
    }
}

void EnvelopeObjectsDragGesture::DragUpdate(SPOINT current, SPOINT, SPOINT start, signed char alt, signed char shift,
                                            signed char ctrl)
{
    if (!m_view)
        return;
    if (transformer) {
        transformer->DragUpdate(current, alt != 0, shift != 0, ctrl != 0);
        cursor = transformer->GetCursor();
        return;
    }
    // The document is bent anew at every move, from the state before it.
    if (!firstUpdate) {
        // Undoing the last step also brings back the selection as it was, so it is extracted again
        // before the next bend.
        UndoTransformLiveStep(m_view);
        m_view->ExtractSelection(true, nullptr, false);
    }
    firstUpdate = false;
    CSketchDoc* doc = m_view->GetDocument();
    // The newest undo step is remembered so the code can tell afterwards whether this move added
    // one.
    const CUndoTransaction* before = doc ? HistoryOf(*doc).GetCurrentUndo() : nullptr;
    TransactionBlock block(m_view->GetPage());
    block.BeginTransaction(kEvKindEdit, TransactionDescriptor(kEditEnvelope));
    try {
        // A fresh enveloper receives the press point and the current pointer, so each move applies
        // the whole drag at once to the unbent shapes.
        ObjectEnveloper enveloper(m_view, start, EvMapped(matrix, handleSource), kXformEnvelope, handle);
        enveloper.DragUpdate(current, alt != 0, shift != 0, ctrl != 0);
        enveloper.DragFinished(alt != 0, shift != 0, ctrl != 0);
        cursor = enveloper.GetCursor();
        block.EndTransaction();
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
    // If no new step appeared, the next move must not undo, or it would take back an earlier edit.
    // Without a document the drag also counts as not yet started.
    firstUpdate = !doc || HistoryOf(*doc).GetCurrentUndo() == before;
}

void EnvelopeObjectsDragGesture::DragFinished(SPOINT, SPOINT, signed char alt, signed char shift, signed char ctrl)
{
    if (m_view)
        m_view->ClearSnapAlignGuide();
    // Without a transformer the step made by the last move is already the final result.
    if (!transformer || transactionClosed)
        return;
    // Set before the work starts, so the destructor doesn't roll back the same transaction again.
    transactionClosed = true;
    // A drag that never moved leaves no step.
    if (transformer->GetUpdateCount() == 0) {
        transformer->DragAborted(false);
        liveBlock->AbortTransaction(nullptr);
        // The view's state is restored after the rollback, once the document is back to what it
        // was before the press.
        transformer->RestoreViewState();
        return;
    }
    try {
        transformer->DragFinished(alt != 0, shift != 0, ctrl != 0);
        liveBlock->EndTransaction();
    } catch (...) {
        // A failure at the release takes back everything since the press, because the whole drag
        // is one step.
        liveBlock->AbortTransaction(nullptr);
    }
}

void EnvelopeObjectsDragGesture::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    if (!m_view)
        return;
    m_view->ClearSnapAlignGuide();
    if (transformer) {
        if (!transactionClosed) {
            // The order matters: the transformer ends first, then the document rolls back, then
            // the view's state is restored to match it.
            transformer->DragAborted(true);
            liveBlock->AbortTransaction(nullptr);
            transactionClosed = true;
            transformer->RestoreViewState();
        }
        return;
    }
    // In the mode without a player there is a step to take back only if a move actually added one.
    if (!firstUpdate)
        UndoTransformLiveStep(m_view);
    firstUpdate = true;
}

bool EnvelopeObjectsDragGesture::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    // Shows the cursor the last update chose, or the one from the press if there has been no move
    // yet.
    ks::Cursor::SetCursor(cursor);
    return true;
}
