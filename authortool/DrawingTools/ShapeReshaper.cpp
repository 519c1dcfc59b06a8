/*
 * Reshapes a shape by dragging one of its vertices or edges, and wraps that in gestures that
 * record it for undo. ShapeReshaper does the geometry for one drag: SaveUndo, then DragUpdate,
 * then DragFinished. The gestures run it in one of two ways. With a stage player and no motion
 * path, one reshaper and one transaction stay open from press to release. Otherwise each update
 * undoes the step before it, finds the target again and replays the whole movement through Apply,
 * which also carries motion path changes into the tween.
 */
#include "DrawingTools/ShapeReshaper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocLibrary.h"
#include "DrawingAssistant/Assistant.h"
#include "DrawingTools/GESTURE.h"
#include "SketchView/SNAP.h"
#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeJoin.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Geometry/BezierCurveList.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/StagePlayer.h"
#include "Renderer/Draw.h"

namespace {

// Shape coordinates have eight fractional bits: one twip is 256 units. Names ending in Twips or
// units tell which of the two a value is in.
constexpr int kShapeShift = 8;
constexpr int32_t kOneTwip = 1 << kShapeShift;
// Curve parameters and factors are 16.16 fixed point, so 0x8000 is 0.5 and 0x10000 is 1.0.
constexpr SFIXED kHalf = 0x8000;
constexpr SFIXED kOne = 0x10000;

// Saturates instead of wrapping. The lower bound is one above INT32_MIN, so a clamped value can be
// negated without overflow.
int32_t ReshapeClamp(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX)); }

SPOINT ToShapeUnits(const SPOINT& twips)
{
    // 300 twips become 76800 units. From 8388608 twips upwards the product no longer fits and is
    // held at INT32_MAX.
    return SPOINT{ReshapeClamp(int64_t{twips.x} * kOneTwip), ReshapeClamp(int64_t{twips.y} * kOneTwip)};
}

// The shift rounds down, not towards zero: 700 units give 2 twips, and -1 unit gives -1 twip.
SPOINT ToTwips(const SPOINT& units) { return SPOINT{units.x >> kShapeShift, units.y >> kShapeShift}; }

SPOINT Mapped(const MATRIX& m, const SPOINT& p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

// The other edge of a vertex where exactly two meet.
SHAPE_EDGE* ReshapeNeighbour(SHAPE_VERTEX* vertex, const SHAPE_EDGE* edge)
{
    // Returns the first edge found that is not the given one, so the answer is unambiguous just
    // where two edges meet. A null vertex or a lone edge gives null.
    for (SHAPE_EDGE_HALF* h = vertex ? vertex->halves : nullptr; h; h = h->next)
        if (SHAPE_EDGE* other = HalfEdge(h); other != edge)
            return other;
    return nullptr;
}

// The stroke index of an edge at the vertex, -1 for none.
int ReshapeLineAt(SHAPE_VERTEX* vertex)
{
    for (SHAPE_EDGE_HALF* h = vertex ? vertex->halves : nullptr; h; h = h->next)
        if (const int line = HalfEdge(h)->line & 0x7FFF)
            return line;
    return -1;
}

// The arrow's motion path operations read its owner frame. Another tool
// that made the drag through the arrow clears it: while this drag's step
// runs, its own is lent to the arrow.
class LentOwnerFrame
{
public:
    // Without an arrow the object does nothing. Otherwise the destructor puts the saved frame
    // back, also when the step leaves by an exception.
    LentOwnerFrame(GESTURE* arrow, CPicFrame* frame) : arrow(arrow), saved(arrow ? arrow->ownerFrame : nullptr)
    {
        if (arrow)
            arrow->ownerFrame = frame;
    }
    ~LentOwnerFrame()
    {
        if (arrow)
            arrow->ownerFrame = saved;
    }
    LentOwnerFrame(const LentOwnerFrame&) = delete;
    LentOwnerFrame& operator=(const LentOwnerFrame&) = delete;

private:
    GESTURE* arrow;
    CPicFrame* saved;
};

} // namespace

// ---------------------------------------------------------------------------
// The reshaper

ShapeReshaper::ShapeReshaper(CSketchView* v, SHAPE* s, const SPOINT& press, int m, SHAPE_VERTEX* vx, SHAPE_EDGE* e,
                             int style, const MATRIX& matrix, SPOINT* grab, SPOINT* delta)
    : view(v), shape(s), startPoint(press), mode(m), vertex(vx), edge(e), lineStyle(style), objectMatrix(matrix),
      startOut(grab), deltaOut(delta)
{
    MatrixInvert(&objectMatrix, &objectInverse);
    // Zero without a view, which switches snapping off in UpdateVertex.
    snapDistance = view ? view->GetPixelSize() * gAssistant.drag : 0;
    // Kept in shape units but in the pointer's space, while trackPoint holds the same position in
    // twips.
    lastPoint = ToShapeUnits(press);
    trackPoint = press;
    const SPOINT pressInShape = Mapped(objectInverse, press);
    if (mode == kVertex && vertex) {
        // The unmoved position is kept because UpdateVertex measures from it on each call.
        vertexStart = vertex->pt;
        grabPoint = ToTwips(vertex->pt);
    } else if (mode == kEdge && edge) {
        if (edge->curve.isLine) {
            // Bending needs a control point that counts, so a straight edge is treated as a curve
            // during the drag. The flag lets DragFinished turn an edge that was not bent back into
            // a line.
            edge->curve.isLine = 0;
            edgeWasLine = true;
        }
        const SPOINT p = ToShapeUnits(pressInShape);
        const double dx = double(p.x) - edge->curve.anchor1.x, dy = double(p.y) - edge->curve.anchor1.y;
        // The search reaches a little past the first anchor, so at least that point of the curve
        // is in range. An anchor 100 twips from the press gives 120 twips, or 30720 units.
        const double limit = std::min(std::sqrt(dx * dx + dy * dy) + 20.0 * kOneTwip, double(INT32_MAX));
        SPOINT nearest = edge->curve.anchor1;
        grabParameter = CurveNearestPoint(&edge->curve, &p, static_cast<SCOORD>(limit), &nearest);
        // A negative answer means that no point was found; the middle of the edge is then taken as
        // grabbed.
        if (grabParameter < 0) {
            grabParameter = kHalf;
            CurveCalcPoint(&edge->curve, kHalf, &nearest);
        }
        grabPoint = ToTwips(nearest);
        lineStyle = edge->line & 0x7FFF;
    }
    // Stroke indices count from 1, with 0 and -1 for none. A thickness of 60 gives 60 / 20 = 3,
    // which is odd, so pixel snapping uses the half-pixel variant; 40 gives 2 and does not.
    if (lineStyle > 0 && lineStyle <= shape->nLines)
        halfPixel = (shape->lines[lineStyle - 1].thickness / 20) % 2 != 0;
    if (startOut)
        *startOut = grabPoint;
    inPlaceMatrix = view ? view->GetInPlaceMatrix() : MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    MatrixInvert(&inPlaceMatrix, &inPlaceInverse);
    // Hints sit on the drawing of the active layer's keyframe.
    CPicLayer* layer = view ? view->ActiveLayer() : nullptr;
    frame = layer ? layer->FindFrame(view->ActiveFrame()) : nullptr;
    if (frame && &frame->shape == shape)
        movingHints = LocateMovingHints(frame, false);
}

// Covers a reshaper that is dropped without DragFinished, as happens when a drag is aborted.
ShapeReshaper::~ShapeReshaper() { DeleteMovingHints(&movingHints); }

// Records the hints that move along with the edge or vertex, and nothing when there are none. It
// has to run inside the open transaction and before the first DragUpdate, while the hints are
// still in their old places.
void ShapeReshaper::SaveUndo()
{
    if (!movingHints)
        return;
    if (mode == kEdge && edge)
        SaveHintEdgeUndo(frame, movingHints, edge);
    else if (mode == kVertex && vertex)
        SaveHintVertexUndo(frame, movingHints, vertex);
}

void ShapeReshaper::DragUpdate(const SPOINT& point)
{
    // Hides the marker of the previous position; UpdateVertex shows it again if the new one calls
    // for it.
    SetSnapPoint(nullptr, false, false);
    const SPOINT p = ToShapeUnits(point);
    // Movements of up to one twip on both axes are skipped. As lastPoint is not advanced, slow
    // movements add up until they pass the limit.
    if (std::llabs(int64_t{p.x} - lastPoint.x) <= kOneTwip && std::llabs(int64_t{p.y} - lastPoint.y) <= kOneTwip)
        return;
    if (MatrixIsIdentity(&objectMatrix)) {
        moveDelta = SPOINT{ReshapeClamp(int64_t{p.x} - lastPoint.x), ReshapeClamp(int64_t{p.y} - lastPoint.y)};
    } else {
        // Both ends are mapped and then subtracted, so the matrix's translation cancels out. On an
        // object scaled by 2, a pointer movement of 20 twips becomes 10 in the shape, or 2560
        // units.
        const SPOINT now = ToShapeUnits(Mapped(objectInverse, point));
        const SPOINT before = ToShapeUnits(Mapped(objectInverse, ToTwips(lastPoint)));
        moveDelta = SPOINT{ReshapeClamp(int64_t{now.x} - before.x), ReshapeClamp(int64_t{now.y} - before.y)};
    }
    // Edges add moveDelta to what earlier updates did, whereas a vertex is placed anew from its
    // start position.
    if (mode == kEdge && edge)
        UpdateEdge();
    else if (mode == kVertex && vertex)
        UpdateVertex(point);
    // The hints follow after the edge has its new form; for a vertex, UpdateVertex does this
    // itself.
    if (movingHints && mode == kEdge && edge)
        UpdateHintEdge(movingHints, edge);
    trackPoint = point;
    if (view) {
        SPOINT root = Mapped(inPlaceMatrix, point);
        view->Track(&root);
    }
    // Advanced last, since the movement above is measured from the old value.
    lastPoint = p;
    changed = true;
}

void ShapeReshaper::BendEdge(SHAPE_EDGE* e, SFIXED factor, bool restoreLineMark)
{
    if (restoreLineMark) {
        // ShapeEdgeChange runs while the edge still bears its line mark, so it meets the edge as
        // the straight line it was. The mark is then cleared again for the bend.
        e->curve.isLine = 1;
        ShapeEdgeChange(shape, e);
        e->curve.isLine = 0;
    } else {
        ShapeEdgeChange(shape, e);
    }
    e->flags |= SHAPE_EDGE::edgeMoved;
    shape->flags |= SHAPE::shapeNeedsMerge;
    // The 64-bit product of delta and factor is shifted back by 16: a delta of 512 units with a
    // factor of 1.5 moves the control point by 768.
    e->curve.control.x = ReshapeClamp(e->curve.control.x + ((int64_t{moveDelta.x} * factor) >> 16));
    e->curve.control.y = ReshapeClamp(e->curve.control.y + ((int64_t{moveDelta.y} * factor) >> 16));
}

void ShapeReshaper::UpdateEdge()
{
    const SFIXED t = grabParameter;
    SHAPE_VERTEX* first = edge->half[0].vertex;
    SHAPE_VERTEX* last = edge->half[1].vertex;
    // Near a smooth end the neighbour bends too, so the joint stays smooth.
    SHAPE_VERTEX* joint = nullptr;
    SFIXED factor = 0;
    // The neighbour's share falls evenly from 1 at the joint to 0 in the middle of the edge.
    // Grabbed at t = 0.25 it gets 1 - 0.5 = 0.5 of the movement, and at exactly 0.5 no neighbour
    // is bent.
    if (t < kHalf && first && ShapeVertexIsSmooth(first)) {
        joint = first;
        factor = kOne - 2 * t;
    } else if (t > kHalf && last && ShapeVertexIsSmooth(last)) {
        joint = last;
        factor = 2 * t - kOne;
    }
    if (SHAPE_EDGE* neighbour = joint ? ReshapeNeighbour(joint, edge) : nullptr) {
        BendEdge(neighbour, factor, false);
        ShapeSmoothVertex(shape, neighbour->half[0].vertex, kHalf);
        ShapeSmoothVertex(shape, neighbour->half[1].vertex, kHalf);
    }
    // The control point has to move further than the pointer, because a quadratic curve follows it
    // just partly. In the middle the factor is 2: the control moves 20 twips, the curve's midpoint
    // 10, as far as the pointer. Towards the ends the factor drops to 1.
    BendEdge(edge, kOne + 2 * std::min(t, kOne - t), edgeWasLine);
    // Tells DragFinished that a former line has really been bent.
    edgeBent = true;
    ShapeSmoothVertex(shape, edge->half[0].vertex, kHalf);
    ShapeSmoothVertex(shape, edge->half[1].vertex, kHalf);
}

void ShapeReshaper::UpdateVertex(const SPOINT& point)
{
    // The vertex's start plus the pointer's movement since the press, in
    // the shape's own space.
    const SPOINT now = Mapped(objectInverse, point), then = Mapped(objectInverse, startPoint);
    // Measuring from the press keeps rounding and earlier snaps from piling up. With no object
    // transform, a vertex at (100, 100) pressed at (102, 100) and dragged to (150, 130) is aimed
    // at (148, 130).
    const SPOINT start = ToTwips(vertexStart);
    SPOINT target{ReshapeClamp(int64_t{start.x} + now.x - then.x), ReshapeClamp(int64_t{start.y} + now.y - then.y)};
    bool found = false;
    if (snapDistance > 0 && SnapOn()) {
        // Snapping to objects works in the parent's space, pixel snapping in root space. The pixel
        // snap comes second, so it has the last word on the position.
        SPOINT parent = Mapped(objectMatrix, target);
        found = SnapShapeVertex(shape, vertex, &parent, view, snapDistance);
        if (DoPixelSnapping(view)) {
            SPOINT root = Mapped(inPlaceMatrix, parent), snapped = root;
            SnapToPixel(halfPixel ? 1 : 0, 20, &root, &snapped);
            parent = Mapped(inPlaceInverse, snapped);
        }
        target = Mapped(objectInverse, parent);
        if (!view->GetStagePlayer(false)) {
            const SPOINT marker = Mapped(inPlaceMatrix, Mapped(objectMatrix, target));
            SetSnapPoint(&marker, found, false);
        }
    }
    // ShapeReshapeVertex takes shape units, while the hints below are given the same target in
    // twips.
    const SPOINT units = ToShapeUnits(target);
    ShapeReshapeVertex(shape, vertex, &units);
    if (movingHints)
        UpdateHintVertex(movingHints, vertex, target);
}

void ShapeReshaper::DragFinished()
{
    if (mode == kEdge && edge) {
        SHAPE_VERTEX* first = edge->half[0].vertex;
        SHAPE_VERTEX* last = edge->half[1].vertex;
        // An edge with a smooth end is not straightened, because that would break the smooth
        // joint.
        const bool smoothEnd = (first && (first->flags & SHAPE_VERTEX::vertexSmooth)) ||
                               (last && (last->flags & SHAPE_VERTEX::vertexSmooth));
        if (!edgeBent && edgeWasLine) {
            // Never moved: the edge stays the straight line it was.
            edge->curve.isLine = 1;
        } else if (!edge->curve.isLine && !smoothEnd) {
            const double dx = double(edge->curve.anchor2.x) - edge->curve.anchor1.x;
            const double dy = double(edge->curve.anchor2.y) - edge->curve.anchor1.y;
            const double chord = std::sqrt(dx * dx + dy * dy);
            const double hit = view ? 2.0 * view->GetPixelSize() * kOneTwip : 0;
            // The smallest bound wins. With a pixel size of 20, two pixels are 40 twips; a chord
            // of 160 twips allows 160 / 8 = 20, so the tolerance is 20 twips, or 5120 units. The
            // chord's share keeps short curves from being flattened.
            const auto tolerance = static_cast<SCOORD>(std::min({hit, chord / 8, double(INT32_MAX)}));
            if (CurveTestLine(&edge->curve, tolerance)) {
                ShapeEdgeChange(shape, edge);
                // The anchors are copied because CurveSetLine writes into the curve they come
                // from.
                const SPOINT a = edge->curve.anchor1, b = edge->curve.anchor2;
                CurveSetLine(&a, &b, &edge->curve);
                edge->flags |= SHAPE_EDGE::edgeMoved;
                shape->flags |= SHAPE::shapeNeedsMerge;
            }
        }
    }
    if (deltaOut)
        *deltaOut = SPOINT{ReshapeClamp(int64_t{trackPoint.x} - grabPoint.x),
                           ReshapeClamp(int64_t{trackPoint.y} - grabPoint.y)};
    if (changed)
        ShapeBezierInvalidate(shape, 0);
    DeleteMovingHints(&movingHints);
}

void ShapeReshaper::SetSnapPoint(const SPOINT* point, bool found, bool)
{
    // The live stage draws the marker itself, at once.
    if (IStagePlayer* player = view ? view->GetStagePlayer(false) : nullptr) {
        // A null point hides the marker here too. The local flag is switched off so that Draw does
        // not paint a second one.
        player->DrawSnapPoint(point, found);
        showSnapMarker = false;
        snapFound = found;
        return;
    }
    showSnapMarker = point != nullptr;
    snapFound = found;
    if (point)
        snapMarker = *point;
}

void ShapeReshaper::Draw(CDraw* draw)
{
    if (!draw || !showSnapMarker)
        return;
    SPOINT p = snapMarker;
    draw->DrawHandle(&p, snapFound ? kHandleSnapped : kHandleFree, nullptr);
}

// ---------------------------------------------------------------------------
// The gestures

void MotionObjectSaveUndoBeforeReshape(CPicFrame* frame)
{
    // Has to run before the shape is touched; frames that are not motion objects are skipped.
    if (frame && frame->IsMotionObject(true))
        frame->SaveUndo(nullptr);
}

// The cast leaves selectionTool null when the drag was started by a tool that is not a GESTURE.
ReshapeDragGesture::ReshapeDragGesture(TOOL* tool, CSketchView* view, const CSketchViewTarget& t, const MATRIX& m,
                                       CPicFrame* owner)
    : DragGesture(view, tool), target(t), matrix(m), ownerFrame(owner), selectionTool(dynamic_cast<GESTURE*>(tool))
{
}

bool ReshapeDragGesture::OwnerIsMotion() const { return ownerFrame && ownerFrame->IsMotionObject(true); }

void ReshapeDragGesture::RefitOwnerToPath()
{
    if (!OwnerIsMotion())
        return;
    // The tween is fitted to the reshaped path first, and the start anchor is read afterwards.
    ownerFrame->UpdateMotionObjectFromMotionPath(nullptr, true);
    CMotionPathShape* path = ownerFrame->GetMotionPathShape();
    CBezierCurveList* list = path ? path->shape.bezierList : nullptr;
    SPOINT start{0, 0};
    int index = -1;
    if (!list || !list->FindStartAnchor(&start, index))
        return;
    constexpr int32_t kStartReach = 20;
    // Moves the object just when the grabbed point was the start of the path. A start at (500,
    // 300) with a grab at (512, 295) is within 20 on both axes; a difference of 21 on either one
    // ends here.
    if (std::abs(start.x - grabOut.x) > kStartReach || std::abs(start.y - grabOut.y) > kStartReach)
        return;
    // The grabbed start takes the tweened object along.
    MATRIX move{fixed1, 0, 0, fixed1, deltaOut.x, deltaOut.y};
    ownerFrame->ApplyTransformToMotionObject(&move, false, false, true, ownerFrame->FrameNum(), true, false, false);
    // Fitted a second time because the transform has just moved the object.
    ownerFrame->UpdateMotionObjectFromMotionPath(nullptr, true);
}

void ReshapeDragGesture::AbortInternally()
{
    abortedInternally = true;
    reshaper.reset();
    ForgetTarget();
}

// Drops the pointers into the document but keeps the pressed point and the handle setting, from
// which FindTargetAgain can look the target up once more.
void ReshapeDragGesture::ForgetTarget()
{
    target.obj = nullptr;
    target.shapeObj = nullptr;
    target.shape = nullptr;
    target.vertex = nullptr;
    target.edge = nullptr;
    targetForgotten = true;
}

ReshapeDragGesture::~ReshapeDragGesture()
{
    // A live drag that got neither a release nor an abort is rolled back here; after either of
    // them EndLive returns at once.
    if (live)
        EndLive(false);
}

// Called from the constructors of the derived classes and not from the base constructor, where the
// virtual MakeReshaper would not reach their versions. If it returns early, live stays false and
// the drag goes step by step.
void ReshapeDragGesture::BeginLive(bool holdLibrary)
{
    player = m_view ? m_view->GetStagePlayer(false) : nullptr;
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    // A motion tween's path is carried into its tween at every step, which
    // the live drag has no place for: it goes step by step.
    const bool motionPath = target.onMotionPath || OwnerIsMotion();
    if (!player || !page || motionPath)
        return;
    live = true;
    player->SetReshapeInProgress(true);
    if (holdLibrary) {
        CSketchDoc* doc = m_view->GetDocument();
        // Noted just when the refresh was on, so EndLive does not switch on a refresh that someone
        // else had switched off.
        if (doc && LibraryOf(*doc).IsLibraryRefreshEnabled()) {
            LibraryOf(*doc).EnableLibraryRefresh(false);
            libraryHeld = true;
        }
    }
    block = std::make_unique<TransactionBlock>(page);
    block->BeginTransaction(256, TransactionDescriptor(kEditReshape));
    noOpenTransaction = false;
    reshaper = MakeReshaper(nullptr);
    // The transaction is already open here, and the shape has not moved yet.
    if (reshaper)
        reshaper->SaveUndo();
}

// Ends the live drag: the transaction is kept (when the drag changed
// something) or rolled back, the stage forgets the drag.
void ReshapeDragGesture::EndLive(bool keep)
{
    if (liveEnded)
        return;
    liveEnded = true;
    // The flag is turned before the transaction is closed, and liveEnded before that, so a call
    // that throws is not repeated by the destructor.
    if (!noOpenTransaction) {
        noOpenTransaction = true;
        if (keep)
            block->EndTransaction();
        else
            block->AbortTransaction(nullptr);
    }
    block.reset();
    reshaper.reset();
    if (player) {
        player->DrawSnapPoint(nullptr, false);
        player->SetReshapeInProgress(false);
    }
    if (libraryHeld) {
        libraryHeld = false;
        if (CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr)
            LibraryOf(*doc).EnableLibraryRefresh(true);
    }
}

// Undoing a step can replace the shape's vertices and edges, so the old pointers may no longer
// hold. The search starts from the pressed point, where the target lies again once the step is
// undone.
void ReshapeDragGesture::FindTargetAgain()
{
    CSketchViewTarget again;
    again.point = target.point;
    again.primitiveHandles = target.primitiveHandles;
    m_view->FindTarget(&again);
    target = again;
}

void ReshapeDragGesture::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char, signed char, signed char)
{
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    if (!page)
        return;
    if (live) {
        if (reshaper) {
            try {
                reshaper->DragUpdate(current);
            } catch (...) {
                // The drag goes on without changing anything more; its
                // transaction is rolled back.
                EndLive(false);
            }
            if (target.shapeObj)
                target.shapeObj->UpdateSelf(player);
        }
        m_view->InvalidateDocRect(nullptr, false, false);
        return;
    }
    // A false firstUpdate means that the previous update left a recorded step. It is undone first,
    // so that Apply again starts from the shape as pressed.
    if (!firstUpdate) {
        m_view->HandleEditUndo();
        DropRedoSteps(m_view);
        FindTargetAgain();
        firstUpdate = true;
    } else if (targetForgotten) {
        FindTargetAgain();
    }
    targetForgotten = false;
    reshaper.reset();
    CSketchDoc* doc = m_view->GetDocument();
    // Compared after the transaction has ended: if the current undo is still the same one, nothing
    // was recorded and there is nothing for the next update to take back.
    CUndoTransaction* before = doc ? HistoryOf(*doc).GetCurrentUndo() : nullptr;
    TransactionBlock block(page);
    block.BeginTransaction(256, TransactionDescriptor(kEditReshape));
    try {
        if (Apply(current)) {
            if (OwnerIsMotion())
                ownerFrame->SaveRecalcMotionObjectFramesUndo();
            if (target.obj)
                target.obj->ClearEnvelope(2);
            block.EndTransaction();
            // Only a recorded step is undone by the next update.
            firstUpdate = !doc || HistoryOf(*doc).GetCurrentUndo() == before;
        } else {
            // Apply returned false, so whatever it had begun, such as undo data already saved, is
            // rolled back.
            block.AbortTransaction(nullptr);
        }
    } catch (...) {
        block.AbortTransaction(nullptr);
        reshaper.reset();
        if (GESTURE* arrow = SelectionTool())
            arrow->DropMotionPathSubstitute();
    }
    m_view->InvalidateDocRect(nullptr, false, false);
}

void ReshapeDragGesture::DragFinished(SPOINT last, SPOINT, signed char, signed char, signed char)
{
    if (live) {
        bool changed = false;
        if (reshaper) {
            reshaper->DragFinished();
            // Read before EndLive, which destroys the reshaper.
            changed = reshaper->Changed();
        }
        // As step by step, a drag that ends within a twip of the press, or
        // moved nothing, leaves no step.
        const bool away = std::llabs(int64_t{last.x} - target.point.x) > 1 ||
                          std::llabs(int64_t{last.y} - target.point.y) > 1;
        // With a press at (100, 100), a release at (101, 100) rolls the drag back, while one at
        // (102, 100) keeps it if something changed.
        EndLive(changed && away);
        if (target.shapeObj)
            target.shapeObj->UpdateSelf(player);
    }
    if (m_view)
        m_view->InvalidateDocRect(nullptr, false, false);
}

void ReshapeDragGesture::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    if (live) {
        EndLive(false);
        if (target.shapeObj)
            target.shapeObj->UpdateSelf(player);
        if (m_view)
            m_view->InvalidateDocRect(nullptr, false, false);
        return;
    }
    // Step by step there is at most one recorded step, that of the last update, so one undo brings
    // back the pressed shape.
    reshaper.reset();
    if (!firstUpdate && m_view) {
        m_view->HandleEditUndo();
        DropRedoSteps(m_view);
        firstUpdate = true;
    }
}

void ReshapeDragGesture::Draw(CDraw* draw)
{
    if (reshaper)
        reshaper->Draw(draw);
}

bool ReshapeDragGesture::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetCursor(Cursor());
    return true;
}

ReshapeVertexDragGesture::ReshapeVertexDragGesture(TOOL* tool, CSketchView* view, const CSketchViewTarget& t,
                                                   const MATRIX& m, CPicFrame* owner)
    : ReshapeDragGesture(tool, view, t, m, owner)
{
    BeginLive(false);
}

std::unique_ptr<ShapeReshaper> ReshapeVertexDragGesture::MakeReshaper(SHAPE* on)
{
    SHAPE* shape = on ? on : target.shape;
    if (!target.vertex || !shape)
        return nullptr;
    // The pressed edge gives the stroke if there is one, otherwise the first stroked edge at the
    // vertex. A line value of 0x8003 masks to 3, and 0 is turned into -1 for none.
    const int line = target.edge && !on ? (target.edge->line & 0x7FFF) : ReshapeLineAt(target.vertex);
    return std::make_unique<ShapeReshaper>(m_view, shape, target.point, ShapeReshaper::kVertex, target.vertex,
                                           nullptr, line ? line : -1, matrix, &grabOut, &deltaOut);
}

bool ReshapeVertexDragGesture::Apply(SPOINT current)
{
    GESTURE* arrow = SelectionTool();
    const LentOwnerFrame lent(arrow, ownerFrame);
    SHAPE* temporary = nullptr;
    std::vector<int32_t> order;
    bool substituted = false;
    if (arrow) {
        if (!arrow->ReshapeVertex_SubstituteShapeForMotionPath(m_view, target, &temporary, order, substituted)) {
            AbortInternally();
            return false;
        }
    } else {
        MotionObjectSaveUndoBeforeReshape(ownerFrame);
    }
    reshaper = MakeReshaper(substituted ? temporary : nullptr);
    bool changed = false;
    if (reshaper) {
        // A complete drag in one go, from the press to the current point; the undo data must be
        // saved before the move.
        reshaper->SaveUndo();
        reshaper->DragUpdate(current);
        reshaper->DragFinished();
        changed = reshaper->Changed();
    }
    if (arrow) {
        // On a stand-in the vertex tells where it went (snapping included).
        SPOINT delta = deltaOut;
        // Vertex positions are in shape units: an x of 38400 is 150 twips, and with a grab at 100
        // the delta is 50.
        if (substituted && target.vertex)
            delta = SPOINT{ReshapeClamp(int64_t{target.vertex->pt.x >> kShapeShift} - grabOut.x),
                           ReshapeClamp(int64_t{target.vertex->pt.y >> kShapeShift} - grabOut.y)};
        const bool pathChanged =
            changed ? arrow->ReshapeVertex_ApplyChangesToMotionPath(substituted, temporary, order, grabOut, delta)
                    : arrow->DropMotionPathSubstitute();
        if (OwnerIsMotion()) {
            // The stand-in is gone and the path rebuilt: nothing of the
            // press is held on to.
            ForgetTarget();
            // The step is kept when both the vertex and the path have changed.
            changed = changed && pathChanged;
        }
    } else if (changed) {
        RefitOwnerToPath();
    }
    // Kept until the next update, so that its snap marker shows (it never
    // touches its shape again).
    return changed;
}

void ReshapeVertexDragGesture::DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift,
                                            signed char command)
{
    if (m_view) {
        const MATRIX inPlace = m_view->GetInPlaceMatrix();
        SPOINT root;
        MatrixTransformPoint(&inPlace, &last, &root);
        // Clears the handle at the release point, which is first mapped to root space.
        InvalidateDragHandle(root);
    }
    ReshapeDragGesture::DragFinished(last, start, option, shift, command);
}

ReshapeEdgeDragGesture::ReshapeEdgeDragGesture(TOOL* tool, CSketchView* view, const CSketchViewTarget& t,
                                               const MATRIX& m, CPicFrame* owner)
    : ReshapeDragGesture(tool, view, t, m, owner)
{
    // Edge drags also hold back the library refresh until EndLive; vertex drags do not.
    BeginLive(true);
}

std::unique_ptr<ShapeReshaper> ReshapeEdgeDragGesture::MakeReshaper(SHAPE* on)
{
    SHAPE* shape = on ? on : target.shape;
    if (!target.edge || !shape)
        return nullptr;
    // No stroke is passed, since the reshaper reads it from the edge itself.
    return std::make_unique<ShapeReshaper>(m_view, shape, target.point, ShapeReshaper::kEdge, nullptr, target.edge,
                                           -1, matrix, &grabOut, &deltaOut);
}

bool ReshapeEdgeDragGesture::Apply(SPOINT current)
{
    GESTURE* arrow = SelectionTool();
    const LentOwnerFrame lent(arrow, ownerFrame);
    SHAPE* temporary = nullptr;
    std::vector<int32_t> order;
    int curvePosition = -1;
    bool substituted = false;
    if (arrow) {
        if (!arrow->ReshapeEdge_SubstituteShapeForMotionPath(m_view, target, &temporary, order, curvePosition,
                                                             substituted)) {
            AbortInternally();
            return false;
        }
    } else {
        MotionObjectSaveUndoBeforeReshape(ownerFrame);
    }
    bool changed = false;
    // Local to this block, unlike the vertex's reshaper: edge drags do not snap, so there is no
    // marker to keep for drawing.
    if (std::unique_ptr<ShapeReshaper> shaper = MakeReshaper(substituted ? temporary : nullptr)) {
        shaper->SaveUndo();
        shaper->DragUpdate(current);
        shaper->DragFinished();
        changed = shaper->Changed();
    }
    if (arrow) {
        const bool pathChanged =
            changed ? arrow->ReshapeEdge_ApplyChangesToMotionPath(substituted, temporary, order, curvePosition)
                    : arrow->DropMotionPathSubstitute();
        if (OwnerIsMotion()) {
            ForgetTarget();
            changed = pathChanged;
        }
    } else if (changed) {
        RefitOwnerToPath();
    }
    return changed;
}

bool ReshapeAddVertexDragGesture::Apply(SPOINT current)
{
    SHAPE* shape = target.shape;
    if (!shape)
        return false;
    MATRIX inverse;
    MatrixInvert(&matrix, &inverse);
    const SPOINT press = Mapped(inverse, target.point);
    // A vertex already at the press is dragged as it is; the edge is split when there is none.
    SHAPE_VERTEX* vertex = GESTURE::FindVertex(m_view, shape, press);
    bool split = false;
    if (!vertex && target.edge) {
        int reach = 2 * m_view->HitMaxErr();
        // A thick stroke can be pressed far from its centre line, so half its thickness counts
        // too. With HitMaxErr 30 and a thickness of 200, the reach is the larger of 60 and 100.
        if (const int line = target.edge->line & 0x7FFF; line > 0 && line <= shape->nLines)
            reach = std::max(reach, shape->lines[line - 1].thickness / 2);
        CURVE twips;
        // The press is in twips, so the curve is brought down to twips as well. The parameter
        // found does not depend on the scale and can be used on the original edge.
        CurveShift(&target.edge->curve, -kShapeShift, &twips);
        const SFIXED t = CurveNearestPoint(&twips, &press, reach, nullptr);
        // Splitting at 0 or 1 would produce an empty piece, and a miss gives a negative parameter;
        // all of these leave the edge whole.
        if (t > 0 && t < kOne && ShapeEdgeSplit(shape, target.edge, t) == 0) {
            split = true;
            // After the split this pointer must not be relied on; the new vertex is looked up by
            // position instead.
            target.edge = nullptr;
            vertex = GESTURE::FindVertex(m_view, shape, press);
        }
    }
    if (!vertex)
        return split;
    MotionObjectSaveUndoBeforeReshape(ownerFrame);
    ShapeReshaper shaper(m_view, shape, target.point, ShapeReshaper::kVertex, vertex, nullptr, ReshapeLineAt(vertex),
                         matrix, &grabOut, &deltaOut);
    shaper.SaveUndo();
    shaper.DragUpdate(current);
    shaper.DragFinished();
    if (shaper.Changed())
        RefitOwnerToPath();
    // The new vertex alone is worth a step, also when the pointer has not moved far enough to
    // shift it.
    return split || shaper.Changed();
}
