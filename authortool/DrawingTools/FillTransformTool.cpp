/*
 * Lets the user edit a gradient or bitmap fill, on an area or a stroke, by dragging handles over
 * it. A tap picks the fill to edit through EditFill on the view, and a press on a handle creates a
 * gesture whose transformer is chosen by the handle's code. The transformer copies the starting
 * fill and, on each accepted movement, computes a new fill from that copy, so updates replace one
 * another instead of adding up. During the drag the result is shown by the stage player or,
 * without one, committed and undone again at each update; the release leaves a single committed
 * change. The view holds the state shared by all of this: the edited shape, its fill or line
 * index, the mode and the edit matrix, which code that changes the fill saves and puts back.
 */
#include "DrawingTools/FillTransformTool.h"

#include <algorithm>
#include <cstdlib>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorDef.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/GESTURE.h"
#include "SketchView/SNAP.h"
#include "Geometry/Curve.h"
#include "Geometry/DrawingAssistant.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicShapeObj.h"
#include "ObjectStore/StagePlayer.h"
#include "SketchView/ShapePaint.h"

namespace ft = filltransform;

namespace {

constexpr int kFillEditKind = 256;

// Runs one edit in its own transaction on the view's page; an exception
// rolls it back and is swallowed.
template <class Edit>
bool RunFillStep(CSketchView* view, Edit&& edit)
{
    return TryAsUndoStep(view ? view->GetPage() : nullptr, TransactionDescriptor(ft::kEditFillTransform), edit,
                         kFillEditKind);
}

MATRIX Identity()
{
    MATRIX m;
    MatrixIdentity(&m);
    return m;
}

// Deltas come in as 64 bits so that a caller can negate or subtract coordinates without overflow.
// About negates -2147483648 to 2147483648, which is clamped here to 2147483647 instead of wrapping
// back to a negative number.
MATRIX Translation(int64_t dx, int64_t dy)
{
    MATRIX m = Identity();
    m.tx = static_cast<SCOORD>(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX));
    m.ty = static_cast<SCOORD>(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX));
    return m;
}

// The result applies a first and b second, so the order of arguments decides the space an edit
// works in. Then(working, startFill.matrix) changes the fill in its own space, before its rotation
// and scale; Then(startFill.matrix, working) changes it in the shape's space, after them.
MATRIX Then(const MATRIX& a, const MATRIX& b)
{
    MATRIX out;
    MatrixConcat(&a, &b, &out);
    return out;
}

// m about a point: translation by -p, m, translation by +p.
MATRIX About(const MATRIX& m, SPOINT p) { return Then(Then(Translation(-int64_t(p.x), -int64_t(p.y)), m), Translation(p.x, p.y)); }

// A matrix that cannot be inverted, such as one with a zero scale, yields the identity, so callers
// get a usable matrix and no error.
MATRIX Inverse(const MATRIX& m)
{
    MATRIX out;
    if (!MatrixInvert(&m, &out))
        MatrixIdentity(&out);
    return out;
}

// The shape to view matrix of the edited fill: the view's edit matrix, with
// the edited object's own matrix folded in.
MATRIX EditToView(CSketchView* view, CPicShape* object)
{
    MATRIX m = view->GetEditFillMatrix();
    if (object && !MatrixIsIdentity(&object->matrix))
        m = Then(m, object->matrix);
    return m;
}

// Colour choices made by the tool leave the selection as it is.
class ColourChoiceOnly
{
public:
    // The old value is remembered and not assumed to be true, so nested guards unwind correctly,
    // and the destructor restores it even when a colour call throws. Copying is disabled because a
    // second copy would restore the flag a second time.
    ColourChoiceOnly() : m_was(theColorManager.m_applyToSelection) { theColorManager.m_applyToSelection = (false); }
    ~ColourChoiceOnly() { theColorManager.m_applyToSelection = (m_was); }
    ColourChoiceOnly(const ColourChoiceOnly&) = delete;
    ColourChoiceOnly& operator=(const ColourChoiceOnly&) = delete;

private:
    bool m_was;
};

// Channels go from 0..255 to 0..1: 255 becomes 1.0 and 51 becomes 0.2. Alpha is converted the same
// way.
TarvelColorDef ColourOf(const SHAPE_FILL& fill)
{
    const SRGB rgb = CColorDef(fill).GetRGB();
    return TarvelColorDef(nubraui::drawbot::ColorRGBA{rgb.rgb.red / 255.f, rgb.rgb.green / 255.f,
                                                      rgb.rgb.blue / 255.f, rgb.rgb.alpha / 255.f},
                          true);
}

void FillColourBecomes(const SHAPE_FILL& fill)
{
    // The guard has to outlive both calls below, so it is a named local; a temporary would be
    // destroyed at the end of its own statement and the flag would be back before the colour is
    // set.
    ColourChoiceOnly quiet;
    theColorManager.SetFillColor(false, ColourOf(fill), false);
    theColorManager.SetFillFocus();
}

void StrokeColourBecomes(const SHAPE_FILL& fill)
{
    ColourChoiceOnly quiet;
    theColorManager.SetStrokeColor(false, ColourOf(fill), false);
    theColorManager.SetStrokeFocus();
}

// A remembered shape is not enough, since the view must also be in mode 3 or 11. Callers use this
// right after EditFill to learn whether the view really took up the fill, and before
// ChangeEditFill.
bool EditsFillOrStroke(CSketchView* view)
{
    return view->GetEditFillShape() && (view->GetMode() == 3 || view->GetMode() == 11);
}

// Line index 0 means the edge has no stroke. The line is copied to out before its kind is tested,
// so out is filled even when the answer is false because of the kind, but stays untouched when
// there is no shape, edge or index.
bool LineEditable(SHAPE* shape, SHAPE_EDGE* edge, SHAPE_LINE* out = nullptr)
{
    if (!shape || !edge || (edge->line & styleIndexMask) == 0)
        return false;
    SHAPE_LINE line;
    ShapeGetLine(shape, edge->line & styleIndexMask, &line);
    if (out)
        *out = line;
    return ft::EditableKind(line.fill.style);
}

// Besides a non-zero fill index the contour needs bit 1 of its flags. DoTap relies on this test
// for loose artwork; for a contour inside an object it checks the index and the kind itself and
// leaves the flag out.
bool ContourEditable(SHAPE* shape, SHAPE_CONTOUR* contour, SHAPE_FILL* out = nullptr)
{
    if (!shape || !contour || (contour->fill & styleIndexMask) == 0 || !(contour->flags & 1))
        return false;
    SHAPE_FILL fill;
    ShapeGetFill(shape, contour->fill & styleIndexMask, &fill);
    if (out)
        *out = fill;
    return ft::EditableKind(fill.style);
}

// The handle of the edited fill under the point: its code, cursor and
// point; the edit matrix is left as it was.
bool HitFillHandle(CSketchView* view, SPOINT press, int& code, unsigned& cursor, SPOINT& handlePoint)
{
    const MATRIX kept = view->GetEditFillMatrix();
    CPicShape* object = view->GetEditFillShape();
    SHAPE_FILL fill{};
    if (object)
        view->GetEditFill(&object->shape, &fill);
    bool hit = false;
    code = -1;
    cursor = 0;
    // Bitmap fills are recognised by a bit that several styles can share, gradients by their exact
    // style value, so this test has to be a mask and not a comparison.
    if (fill.style & SHAPE_FILL::fillBitmapBit)
        hit = view->HitBitmapFillHandle(&press, code, cursor, handlePoint);
    else if (fill.style == SHAPE_FILL::fillLinearGradient)
        hit = view->HitLinearGradientHandle(&press, code, cursor, handlePoint);
    else if (fill.style == SHAPE_FILL::fillRadialGradient)
        hit = view->HitRadialGradientHandle(&press, code, cursor, handlePoint);
    view->SetEditFillMatrix(kept);
    return hit && code >= 0;
}

// Whether the point lies on the centre handle of the edited fill.
bool OnFillCentre(CSketchView* view, SPOINT point)
{
    CPicShape* object = view->GetEditFillShape();
    if (!object || (view->GetMode() != 3 && view->GetMode() != 11))
        return false;
    SHAPE_FILL fill{};
    view->GetEditFill(&object->shape, &fill);
    if (!ft::EditableKind(fill.style))
        return false;
    // Box point 8 is the centre of the handle box, given in the fill's own space. The fill's
    // matrix takes it into the shape and the edit matrix on to the view, where it can be compared
    // with the pointer.
    const MATRIX toView = Then(fill.matrix, EditToView(view, object));
    const SPOINT boxCentre = CSketchView::HandlePoint(view->GetFillHandleBox(), 8);
    SPOINT centre;
    MatrixTransformPoint(&toView, &boxCentre, &centre);
    return PointDistance(&centre, &point) < view->HitHandleErr();
}

} // namespace

// Gives |d| / |h| as a 16.16 number rounded to nearest; signs are dropped and callers add them
// back. One extra bit is computed, then one is added and the sum halved: for 2 / 3, 262144 / 3 is
// 87381, and 87382 / 2 is 43691, where plain truncation would give 43690. A zero h gives the
// largest value, as does a result too big for 32 bits.
int32_t filltransform::RoundedRatio(int64_t d, int64_t h)
{
    d = std::llabs(d);
    h = std::llabs(h);
    if (h == 0)
        return 0x7FFFFFFF;
    const int64_t q = ((d * 131072) / h + 1) / 2;
    return q > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(q);
}

// ---------------------------------------------------------------------------
// ObjectFillXFormer

ObjectFillXFormer::ObjectFillXFormer(CSketchView* v, const SPOINT* pressPoint, const SPOINT* handlePoint,
                                     const SPOINT* centrePoint, uint16_t handleCode)
    : view(v), centreView(*centrePoint), pressView(*pressPoint), handleView(*handlePoint), code(handleCode)
{
    MatrixIdentity(&working);
    // Without an edited shape the setup stops here. The methods that need the shape test object
    // first and do nothing without it.
    if (!view || !view->GetEditFillShape())
        return;
    object = view->GetEditFillShape();
    shape = &object->shape;
    view->GetEditFill(shape, &startFill);
    currentFill = startFill;
    startFillIndex = view->GetEditFillIndex();
    startLineIndex = view->GetEditLineIndex();
    startViewEditMatrix = view->GetEditFillMatrix();
    // Three spaces meet here: the view, the shape and the fill's own. The inverses are computed
    // once from the starting fill and kept for the whole drag, so that every update measures the
    // pointer against the same frame and not against a fill that is already changing.
    editMatrix = EditToView(view, object);
    fillToView = Then(startFill.matrix, editMatrix);
    viewToShape = Inverse(editMatrix);
    viewToFill = Inverse(fillToView);
    shapeToFill = Inverse(startFill.matrix);
    centre = Map(viewToShape, centreView);
    handleStart = Map(viewToShape, handleView);
    const SPOINT press = Map(viewToShape, pressView);
    // The press rarely lands exactly on the handle. This offset is added to each later pointer
    // position so that the handle does not jump: with the handle at x 100 and the press at 97 the
    // offset is 3, and a pointer at 150 puts the handle at 153.
    grabOffset = SPOINT{handleStart.x - press.x, handleStart.y - press.y};
    last = handleStart;
    current = handleStart;
    hitUnit = std::max<int32_t>(1, view->GetPixelSize());
    // Kind 3, the rotation, gets no point snapping because its DoDragUpdate snaps the angle
    // itself. For the others the distance is scaled by the pixel size, so it covers the same
    // number of pixels at any zoom.
    snapDistance = (code & 0xF) == 3 ? 0 : gAssistant.drag * hitUnit;
    stagePlayer = view->GetStagePlayer(false);
    // The drag takes one of two paths from here on. With a stage player the document stays
    // unchanged until the release and the player shows the fill; without one there is no such
    // preview, so the fill has to be applied to the document to be seen.
    if (stagePlayer) {
        stagePlayer->StartFillTransformDrag(object, startFillIndex, startLineIndex);
        liveApply = false;
    } else {
        // Each update commits its fill at once, replacing the last.
        liveApply = true;
    }
    view->InvalidateDocRect(nullptr, false, false);
}

void ObjectFillXFormer::PreviewOnStage()
{
    stagePlayer->UpdateFillTransformDrag(currentFill);
    // The fill's box as it shows now, grown by 5 pixels.
    const MATRIX toView = Then(currentFill.matrix, EditToView(view, object));
    SRECT box;
    const SRECT square = view->GetFillHandleBox();
    MatrixTransformRect(&toView, &square, &box);
    RectInset(-5 * hitUnit, &box);
    // The area to repaint joins the previous box with the new one, otherwise the fill's earlier
    // position would stay on the screen. On the first update dirty is empty and the new box is
    // enough.
    SRECT both = box;
    if (!RectIsEmpty(&dirty))
        RectUnion(&dirty, &box, &both);
    view->InvalidateDocRect(&both, false, false);
    dirty = box;
}

SPOINT ObjectFillXFormer::Map(const MATRIX& m, SPOINT p) const
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

// Brings the view back to editing the fill this drag started with, since an undo may have ended or
// changed that. If the shape, both indices and the mode still match, the matrix is all that needs
// restoring; otherwise editing is started anew. In both cases the matrix is set last, so that it
// is the starting one that remains.
void ObjectFillXFormer::RestoreEditState()
{
    if (!view || !object)
        return;
    if (view->GetEditFillShape() == object && view->GetEditFillIndex() == startFillIndex &&
        view->GetEditLineIndex() == startLineIndex && (view->GetMode() == 3 || view->GetMode() == 11)) {
        view->SetEditFillMatrix(startViewEditMatrix);
        return;
    }
    SHAPE_EDGE* edge = nullptr;
    // EditFill identifies a stroke by an edge and not by its line index, so the first edge in the
    // shape that carries the index stands for the whole stroke.
    if (startLineIndex) {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            if ((e->line & styleIndexMask) == startLineIndex) {
                edge = e;
                break;
            }
    }
    view->EditFill(object, startFillIndex, nullptr, edge);
    view->SetEditFillMatrix(startViewEditMatrix);
}

void ObjectFillXFormer::DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl)
{
    SetSnapPoint(nullptr, false);
    if (!object)
        return;
    const SPOINT mapped = Map(viewToShape, point);
    SPOINT next{SCOORD(int64_t(mapped.x) + grabOffset.x), SCOORD(int64_t(mapped.y) + grabOffset.y)};
    // Movements of at most one unit on both axes are ignored, which spares a full update: from
    // (100, 100) a move to (101, 99) does nothing. The comparison uses the position before
    // snapping, so a snapped handle still follows the pointer once it moves on.
    if (std::llabs(int64_t(next.x) - last.x) <= 1 && std::llabs(int64_t(next.y) - last.y) <= 1)
        return;
    current = next;
    last = next;
    if (snapDistance > 0 && SnapOn()) {
        SNAP_CONTEXT context;
        SnapInit(&context, &point, snapDistance);
        context.skipSelected = true;
        SnapTestView(&context, view);
        if (context.bestRank < kSnapRankNone) {
            point = context.bestPoint;
            // A snapped position is taken without the grab offset, so that the handle itself lands
            // on the snap point and not a few units beside it.
            current = Map(viewToShape, point);
            SetSnapPoint(&point, context.bestRank < kSnapRankNone);
        }
    }
    DoDragUpdate(point, alt, shift, ctrl);
    // In live mode the step of the previous update is undone before the new fill is committed, so
    // the whole drag leaves at most one step in the history. Swapping the two calls would undo the
    // fill just applied.
    if (liveApply) {
        DragAborted(false);
        DragFinished(alt, shift, ctrl);
    } else if (stagePlayer) {
        PreviewOnStage();
        return;
    }
    view->InvalidateDocRect(nullptr, false, false);
}

void ObjectFillXFormer::DragFinished(bool, bool, bool)
{
    if (!object)
        return;
    // A handle dragged back to its start leaves nothing to commit. Marking the drag as uncommitted
    // keeps a later DragAborted from undoing a step that does not belong to it.
    if (ShapeFillEqual(&currentFill, &startFill)) {
        uncommitted = true;
        view->InvalidateDocRect(nullptr, false, false);
        return;
    }
    const bool done = RunFillStep(view, [&] {
        RestoreEditState();
        const MATRIX kept = view->GetEditFillMatrix();
        if (EditsFillOrStroke(view))
            view->ChangeEditFill(shape, &currentFill);
        const uint8_t kind = object->GetObjectBits();
        // Objects with one of these bits also hold their own primitive line or fill, which has to
        // change together with the shape's style. For a stroke the line is read first and only its
        // fill is replaced, so the thickness and other settings survive.
        if (kind & 0x6) {
            if (startLineIndex) {
                SHAPE_LINE line;
                object->GetPrimitiveLine(&line);
                line.fill = currentFill;
                object->SetPrimitiveLine(line);
            } else {
                object->SetPrimitiveFill(currentFill);
            }
        }
        view->SetEditFillMatrix(kept);
    });
    // A step that failed was rolled back, so there is nothing for DragAborted to undo.
    uncommitted = !done;
    view->InvalidateDocRect(nullptr, false, false);
}

void ObjectFillXFormer::DragAborted(bool)
{
    // The flag makes this repeatable: once the step is taken back, a second call does not undo
    // again. The redo steps are dropped so that the discarded fill cannot be brought back, and the
    // edit state is restored because the undo may have disturbed it. currentFill is left as it is,
    // which lets the gesture call DragFinished afterwards to commit it.
    if (!uncommitted && view) {
        view->HandleEditUndo();
        uncommitted = true;
        DropRedoSteps(view);
        RestoreEditState();
    }
    if (stagePlayer) {
        stagePlayer->EndFillTransformDrag();
        // Cleared so that the player's drag is ended once, even if the drag is aborted again. The
        // last box drawn is then repainted without the preview.
        stagePlayer = nullptr;
        if (view && !RectIsEmpty(&dirty))
            view->InvalidateDocRect(&dirty, false, false);
    }
    if (view)
        view->InvalidateDocRect(nullptr, false, false);
}

void ObjectFillXFormerOrigin::DoDragUpdate(SPOINT, bool, bool, bool)
{
    // Applied after the fill's matrix, so the fill moves with the pointer however it is rotated or
    // scaled. A handle taken from (100, 200) to (150, 180) moves it by (50, -20).
    working = Translation(int64_t(current.x) - handleStart.x, int64_t(current.y) - handleStart.y);
    currentFill.matrix = Then(startFill.matrix, working);
}

void ObjectFillXFormerWidth::DoDragUpdate(SPOINT point, bool, bool, bool)
{
    SPOINT pointer = Pointer(point);
    SPOINT q = Map(viewToFill, pointer);
    const SPOINT origin = Map(fillToView, SPOINT{0, 0});
    // Only the part of the pointer's position along the fill's x axis counts. It is mapped back to
    // the view because the minimum length is meant on the screen, whatever the zoom or the fill's
    // scale. At 19 or less the direction is too unreliable, so the axis's positive end supplies
    // it.
    SPOINT x = Map(fillToView, SPOINT{q.x, 0});
    const SCOORD length = PointDistance(&origin, &x);
    if (length <= 39) {
        // Never narrower than 40 twips on the screen, on the handle's side.
        if (length <= 19)
            x = Map(fillToView, SPOINT{ft::kGradientRadius, 0});
        PointPolar(40, PointAngle(&x, &origin), &origin, &pointer);
        q = Map(viewToFill, pointer);
    }
    // Four times the distance in fill space is the new scale in 16.16: 16384 gives 65536, an
    // unchanged width, and 8192 gives 32768, half of it. The floor of 16 keeps the scale at 64 or
    // more, so the matrix does not collapse to zero width.
    const int64_t sx = 4 * std::max<int64_t>(std::llabs(int64_t(q.x)), 16);
    working = Identity();
    working.a = static_cast<SFIXED>(std::min<int64_t>(sx, INT32_MAX));
    currentFill.matrix = Then(working, startFill.matrix);
}

void ObjectFillXFormerRadius::DoDragUpdate(SPOINT point, bool, bool, bool)
{
    const SPOINT q = Map(viewToFill, Pointer(point));
    // The same scale as for the width, but from the distance in any direction and used for both
    // axes, so the proportions stay. A pointer at (3000, 4000) in fill space lies 5000 away and
    // gives 20000, about 0.31.
    const int64_t s = 4 * std::max<int64_t>(PointLength(&q), 16);
    working = Identity();
    working.a = working.d = static_cast<SFIXED>(std::min<int64_t>(s, INT32_MAX));
    currentFill.matrix = Then(working, startFill.matrix);
}

void ObjectFillXFormerAngle::DoDragUpdate(SPOINT, bool, bool shift, bool)
{
    const SFIXED a0 = PointAngle(&handleStart, &centre);
    SFIXED d = PointAngle(&current, &centre) - a0;
    const SCOORD distance = PointDistance(&current, &centre);
    bool marker = false;
    bool hot = false;
    if (shift || ConstrainKeyIsDown()) {
        // The turn is rounded and not the resulting angle: a fill that starts at 10 degrees goes
        // to 55 or 100. Object snapping below works the other way and rounds the resulting angle.
        d = FixedNearestMultiple(d, 45 << 16);
        marker = true;
    } else if (SnapOnObjects()) {
        const SFIXED t0 = _FPATan2(startFill.matrix.b, startFill.matrix.a);
        const SFIXED e = t0 + d;
        const SFIXED f = FixedNearestMultiple(e, 15 << 16);
        // 1144 / 65536 is about pi / 180, so this turns the angle's error from degrees to radians,
        // and the next line turns that into the length of arc at the pointer. An error of 2
        // degrees gives 2288, which at a distance of 1000 is an arc of 35. Measuring the arc means
        // that a pointer further from the centre has to be closer in angle to snap.
        const int64_t radians = (std::llabs(int64_t(e) - f) * 1144 + 32768) >> 16;
        const int64_t arc = (radians * distance + 32768) >> 16;
        if (arc < int64_t(hitUnit) * gAssistant.angleSnap) {
            // Takes the start angle off again, as d is a turn: a fill at 10 degrees dragged to 44
            // snaps to 45, so d becomes 35.
            d = f - t0;
            hot = true;
        }
        marker = true;
    }
    // The marker keeps the pointer's distance but lies in the direction actually used. It is
    // computed in shape space and mapped to the view, and it shows as hot only when the angle was
    // caught by object snapping.
    if (marker) {
        SPOINT polar;
        PointPolar(distance, a0 + d, &centre, &polar);
        const SPOINT onView = Map(editMatrix, polar);
        SetSnapPoint(&onView, hot);
    }
    MATRIX turn = Identity();
    MatrixRotate(&turn, d);
    working = About(turn, centre);
    currentFill.matrix = Then(startFill.matrix, working);
}

void ObjectFillXFormerSize::DoDragUpdate(SPOINT, bool, bool, bool)
{
    const SPOINT q = Map(shapeToFill, current);
    const SRECT& box = view->GetFillHandleBox();
    const SPOINT c = CSketchView::HandlePoint(box, 8);
    const int64_t hx = (int64_t(box.xmax) - box.xmin) / 2;
    const int64_t hy = (int64_t(box.ymax) - box.ymin) / 2;
    // Each factor is the pointer's distance from the bitmap's centre divided by half the box, at
    // least 256, or 1/256, so the bitmap cannot vanish and leave a matrix without an inverse.
    int32_t sx = std::max(ft::RoundedRatio(int64_t(q.x) - c.x, hx), 256);
    int32_t sy = std::max(ft::RoundedRatio(int64_t(q.y) - c.y, hy), 256);
    const bool alongX = (code & 0x20) != 0;
    const bool alongY = (code & 0x10) != 0;
    // A corner uses the smaller factor for both axes to keep the proportions. With half sizes of
    // 100 and a pointer 150 across and 120 down the factors are 98304 and 78643, and both become
    // 78643. The signs are set afterwards for each axis, so mirroring one does not mirror the
    // other.
    if (alongX && alongY)
        sx = sy = std::min(sx, sy);
    else if (alongX)
        sy = 0x10000;
    else
        sx = 0x10000;
    // Past the centre the bitmap mirrors: the handles sit on the low side
    // of each axis (box points 0, 7 and 4).
    if (alongX && q.x > c.x)
        sx = -sx;
    if (alongY && q.y > c.y)
        sy = -sy;
    MATRIX scale = Identity();
    scale.a = sx;
    scale.d = sy;
    // Scaling about the centre keeps the bitmap's middle in place; scaling about the origin would
    // move it as well.
    working = About(scale, c);
    currentFill.matrix = Then(working, startFill.matrix);
}

void ObjectFillXFormerSkew::DoDragUpdate(SPOINT, bool, bool, bool)
{
    const SPOINT q = Map(shapeToFill, current);
    const SPOINT h = Map(shapeToFill, handleStart);
    const SPOINT c = Map(shapeToFill, centre);
    // Gives the signed slope that RoundedRatio leaves unsigned, limited to kMaxSkew either way so
    // that the fill cannot be sheared without bound.
    auto term = [](int64_t num, int64_t den) -> int32_t {
        const int64_t r = ft::RoundedRatio(num, den);
        const bool negative = (num < 0) != (den < 0);
        return static_cast<int32_t>(std::clamp<int64_t>(negative ? -r : r, -ft::kMaxSkew, ft::kMaxSkew));
    };
    MATRIX skew = Identity();
    // The slope is the handle's travel divided by its distance from the centre on the other axis,
    // which makes the handle follow the pointer. A handle 200 to the right of the centre pulled 50
    // along y gives 16384, or 0.25. Bit 0x20 of the code rules out the shear along y, bit 0x10 the
    // one along x.
    skew.b = (code & 0x20) ? 0 : term(int64_t(q.y) - h.y, int64_t(h.x) - c.x);
    skew.c = (code & 0x10) ? 0 : term(int64_t(q.x) - h.x, int64_t(h.y) - c.y);
    working = About(skew, c);
    currentFill.matrix = Then(working, startFill.matrix);
}

void ObjectFillXFormerFocus::DoDragUpdate(SPOINT point, bool, bool, bool)
{
    const SPOINT q = Map(viewToFill, Pointer(point));
    // Maps the span of the gradient's x axis to 0..1 and then to -255..255, with anything beyond
    // the ends held there. The middle gives 0; halfway to the positive end a is 0.75 and 127.5 is
    // truncated to 127. The matrix is not touched.
    const double a = std::clamp((double(q.x) + ft::kGradientRadius) / (2.0 * ft::kGradientRadius), 0.0, 1.0);
    currentFill.focalPoint = static_cast<int16_t>(510 * a - 255);
}

// ---------------------------------------------------------------------------
// FillTransformDragGesture

FillTransformDragGesture::FillTransformDragGesture(TOOL* tool, CSketchView* view, SPOINT press, SPOINT handle,
                                                   SPOINT centre, int handleCode, unsigned cursor)
    : DragGesture(view, tool), m_cursor(cursor), m_code(handleCode)
{
    const auto code = static_cast<uint16_t>(handleCode);
    // The low four bits choose the transformer. The higher bits travel along in the code and tell
    // the size and skew transformers which axes they may change: 0x24 resizes along x, 0x34 along
    // both. An unknown kind leaves no transformer, and the gesture's drag and draw methods then do
    // nothing.
    switch (handleCode & 0xF) {
    case 0:
        m_transformer = std::make_unique<ObjectFillXFormerOrigin>(view, &press, &handle, &centre, code);
        break;
    case 1:
        m_transformer = std::make_unique<ObjectFillXFormerWidth>(view, &press, &handle, &centre, code);
        break;
    case 2:
        m_transformer = std::make_unique<ObjectFillXFormerRadius>(view, &press, &handle, &centre, code);
        break;
    case 3:
        m_transformer = std::make_unique<ObjectFillXFormerAngle>(view, &press, &handle, &centre, code);
        break;
    case 4:
        m_transformer = std::make_unique<ObjectFillXFormerSize>(view, &press, &handle, &centre, code);
        break;
    case 5:
        m_transformer = std::make_unique<ObjectFillXFormerSkew>(view, &press, &handle, &centre, code);
        break;
    case 6:
        m_transformer = std::make_unique<ObjectFillXFormerFocus>(view, &press, &handle, &centre, code);
        break;
    default:
        break;
    }
}

void FillTransformDragGesture::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char option, signed char shift,
                                          signed char command)
{
    if (m_transformer)
        m_transformer->DragUpdate(current, option != 0, shift != 0, command != 0);
}

void FillTransformDragGesture::DragFinished(SPOINT, SPOINT, signed char option, signed char shift,
                                            signed char command)
{
    if (!m_transformer)
        return;
    // First whatever the drag showed or applied is taken back, then the last fill is committed
    // from the untouched document. Without the first call a live drag's step would stay in the
    // history beside the final one, and the stage preview would not be ended.
    m_transformer->DragAborted(false);
    RunFillStep(m_view, [&] { m_transformer->DragFinished(option != 0, shift != 0, command != 0); });
}

void FillTransformDragGesture::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    if (m_transformer)
        m_transformer->DragAborted(true);
}

void FillTransformDragGesture::Draw(CDraw* draw)
{
    if (m_transformer)
        m_transformer->Draw(draw);
}

bool FillTransformDragGesture::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetCursor(m_cursor);
    return true;
}

// ---------------------------------------------------------------------------
// CFillTransformTool

CFillTransformTool::~CFillTransformTool() = default;

// Returns a new gesture that the caller owns, or null when the press hits no handle or no fill is
// being edited. The view's edit matrix is put back once the handles have been tested, since the
// gesture's transformer reads it as the starting matrix.
FillTransformDragGesture* CFillTransformTool::DragCreateHitHandleGesture(CSketchView* view, SPOINT press,
                                                                         signed char, signed char, signed char)
{
    if (!view)
        return nullptr;
    const MATRIX kept = view->GetEditFillMatrix();
    CPicObj* single = view->GetTheSingleSelectedObject();
    if ((!single || single->Has3DInside(true, false)) && !view->ValidateSelProxy())
        view->RebuildSelProxy();
    CPicShape* object = view->GetEditFillShape();
    if ((view->GetMode() != 3 && view->GetMode() != 11) || view->GetEditFillPoint().x == SCOORD(0x80000000) ||
        !object)
        return nullptr;
    SHAPE_FILL fill{};
    view->GetEditFill(&object->shape, &fill);
    const MATRIX toView = Then(fill.matrix, EditToView(view, object));
    int code = -1;
    unsigned cursor = 0;
    SPOINT handlePoint{0, 0};
    SPOINT centre;
    const SPOINT boxCentre = CSketchView::HandlePoint(view->GetFillHandleBox(), 8);
    MatrixTransformPoint(&toView, &boxCentre, &centre);
    if (!HitFillHandle(view, press, code, cursor, handlePoint)) {
        // The centre counts as a handle even when the view's own tests miss it. It gets code 0,
        // which moves the fill.
        if (PointDistance(&centre, &press) >= view->HitHandleErr()) {
            view->SetEditFillMatrix(kept);
            return nullptr;
        }
        code = 0;
        cursor = ft::kCursorCrossArrow;
        handlePoint = centre;
    }
    view->SetEditFillMatrix(kept);
    auto* made = new FillTransformDragGesture(this, view, press, handlePoint, centre, code, cursor);
    return made;
}

void CFillTransformTool::DragStarted(CSketchView* view, SPOINT press, SPOINT, signed char option, signed char shift,
                                     signed char command)
{
    // A leftover gesture is dropped before the new press is looked at. If no handle is hit the
    // pointer stays empty, and the update, finish, abort and draw calls that follow do nothing.
    gesture.reset();
    if (view)
        gesture.reset(DragCreateHitHandleGesture(view, press, option, shift, command));
}

void CFillTransformTool::DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT press,
                                    signed char option, signed char shift, signed char command)
{
    if (view && gesture)
        gesture->DragUpdate(current, previous, press, option, shift, command);
}

void CFillTransformTool::DragFinished(CSketchView*, SPOINT point, SPOINT press, signed char option,
                                      signed char shift, signed char command)
{
    if (gesture)
        gesture->DragFinished(point, press, option, shift, command);
    gesture.reset();
}

void CFillTransformTool::DragAborted(CSketchView*, SPOINT point, SPOINT press, signed char option, signed char shift,
                                     signed char command)
{
    if (gesture)
        gesture->DragAborted(point, press, option, shift, command);
    gesture.reset();
}

bool CFillTransformTool::DragSetCursor(CSketchView*, SPOINT point, signed char option, signed char shift,
                                       signed char command)
{
    return gesture ? gesture->DragSetCursor(point, option, shift, command) : false;
}

void CFillTransformTool::Draw(CDraw* draw)
{
    if (gesture)
        gesture->Draw(draw);
}

void CFillTransformTool::Tap(CSketchView* view, SPOINT point, signed char, signed char, signed char)
{
    if (!view)
        return;
    int code = -1;
    unsigned cursor = 0;
    SPOINT handlePoint{0, 0};
    // A click on a handle must not reach DoTap, which would look at the artwork beneath and could
    // switch to another fill or end the editing.
    if (HitFillHandle(view, point, code, cursor, handlePoint)) {
        cursorID = cursor;
        return;
    }
    // The centre handle keeps the fill edited too, so that a double click
    // there reaches the fill.
    if (OnFillCentre(view, point)) {
        cursorID = ft::kCursorCrossArrow;
        return;
    }
    DoTap(view, &point);
}

// Picks the fill or stroke under the point for editing. Loose artwork, artwork in an object that
// has object bits or is a multi object, and drawing instances are treated in turn. An edge is
// tried before the area in each of the first two cases, so a gradient stroke wins over the fill
// beside it, and a stroke that cannot be edited lets the area have its chance.
void CFillTransformTool::DoTap(CSketchView* view, SPOINT* point)
{
    if (!view || !point)
        return;
    CSketchViewTarget target;
    target.point = *point;
    view->FindTarget(&target);
    CPicObj* obj = target.obj;
    CPicShape* holder = target.shapeObj;
    SHAPE* shape = target.shape;
    SHAPE_CONTOUR* contour = target.contour;
    SHAPE_EDGE* edge = target.edge;
    auto arrowClick = [&] { GESTURE::DoTap(view, *point, false, true); };
    auto deselectIfAny = [&] {
        if (view->CountSelectedObjects() > 0)
            view->SelectAll(false, false, true, nullptr, false);
    };
    if (!obj) {
        if (!contour && !edge) {
            view->EditFill(nullptr, 0, nullptr, nullptr);
            deselectIfAny();
            return;
        }
        SHAPE_LINE line;
        if (edge && shape && LineEditable(shape, edge, &line)) {
            // The arrow click comes first and EditFill second, because the click can change the
            // selection and with it the fill being edited.
            arrowClick();
            view->EditFill(holder, 0, point, edge);
            StrokeColourBecomes(line.fill);
            if (EditsFillOrStroke(view))
                return;
        }
        SHAPE_FILL fill;
        if (contour && ContourEditable(shape, contour, &fill)) {
            ShapeSelectAll(shape, false);
            arrowClick();
            view->EditFill(holder, contour->fill & styleIndexMask, point, edge);
            FillColourBecomes(fill);
            return;
        }
        deselectIfAny();
        return;
    }
    const bool drawingLike = obj->GetObjectBits() != 0 || obj->GetMultiPicObj();
    if (drawingLike && (contour || edge)) {
        bool handled = false;
        if (edge) {
            view->SelectAll(false, false, true, nullptr, false);
            SHAPE_LINE line;
            if (LineEditable(shape, edge, &line)) {
                // EditFill runs twice in this branch: here to find out whether the view accepts
                // the stroke, and again after the arrow click, which may have ended the editing.
                view->EditFill(holder, 0, point, edge);
                if (EditsFillOrStroke(view)) {
                    StrokeColourBecomes(line.fill);
                    handled = true;
                }
                arrowClick();
                if (handled) {
                    view->EditFill(holder, 0, point, edge);
                    return;
                }
            }
        }
        if (!contour) {
            view->EditFill(holder, 0, point, edge);
            deselectIfAny();
            return;
        }
        view->SelectAll(false, false, true, nullptr, false);
        SHAPE_FILL fill;
        if (!(contour->fill & styleIndexMask)) {
            deselectIfAny();
            return;
        }
        ShapeGetFill(shape, contour->fill & styleIndexMask, &fill);
        // A fill of another kind, such as a solid one, has no handles, so editing of the previous
        // fill ends and nothing stays selected.
        if (!ft::EditableKind(fill.style)) {
            view->EditFill(nullptr, 0, nullptr, nullptr);
            deselectIfAny();
            return;
        }
        view->EditFill(holder, contour->fill & styleIndexMask, point, edge);
        if (EditsFillOrStroke(view)) {
            FillColourBecomes(fill);
            handled = true;
        }
        arrowClick();
        if (handled) {
            // The click may have ended the fill editing.
            view->EditFill(holder, contour->fill & styleIndexMask, point, edge);
            return;
        }
        deselectIfAny();
        return;
    }
    if (auto* drawing = dynamic_cast<CPicShapeObj*>(obj); drawing && drawing->HasShapeType())
        EditDrawingFill(view, drawing, *point);
    deselectIfAny();
}

void CFillTransformTool::EditDrawingFill(CSketchView* view, CPicShapeObj* drawing, SPOINT point)
{
    CPicFrame* parent = drawing->GetTheParent();
    if (!parent)
        return;
    drawing->ClearForUndo();
    view->SelectAll(false, false, true, nullptr, false);
    SHAPE* shape = &parent->shape;
    // The contours have to be built before they can be iterated. The point does not choose among
    // them: the first editable area after the first contour is taken.
    ShapeBuildContours(shape);
    // The artwork's areas after the first, up to the first unfilled one.
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    ShapeContourIterNext(&iter);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        if ((c->fill & styleIndexMask) == 0)
            break;
        if (!ContourEditable(shape, c))
            continue;
        MATRIX m, inverse;
        // The point lies where the instance is shown, while the fill belongs to the parent's
        // shape, so it goes back through the instance's matrix before EditFill gets it.
        drawing->GetMatrix(&m);
        MatrixInvert(&m, &inverse);
        SPOINT local;
        MatrixTransformPoint(&inverse, &point, &local);
        view->EditFill(parent, c->fill & styleIndexMask, &local, nullptr);
        // The handles stand where the instance shows the artwork.
        view->SetEditFillMatrix(m);
        view->SetMode(3);
        return;
    }
}

// Resets the part of the fill whose handle was double-clicked: the focus handle centres the focal
// point, the centre handle fits the fill to its shape again, and other handles do nothing. The
// result is false only when no fill is being edited.
bool CFillTransformTool::DoLButtonDblClk(CSketchView* view, SPOINT point)
{
    DeactivateActiveText();
    CPicShape* object = view ? view->GetEditFillShape() : nullptr;
    if (!object)
        return false;
    SHAPE* shape = &object->shape;
    SHAPE_FILL fill{};
    view->GetEditFill(shape, &fill);
    bool selectedOnly = !object->IsSelected();
    if (object->GetObjectBits() == 0 && !object->GetMultiPicObj())
        selectedOnly = true;
    // Tap accepts mode 11 as well, but a reset is done in mode 3 alone; in other modes the double
    // click is consumed without effect.
    if (view->GetMode() != 3)
        return true;
    int code = -1;
    unsigned cursor = 0;
    SPOINT handlePoint{0, 0};
    if (!HitFillHandle(view, point, code, cursor, handlePoint)) {
        // Away from every handle only the centre counts.
        if (!OnFillCentre(view, point))
            return true;
        code = 0;
    }
    if (code == 6) {
        RunFillStep(view, [&] {
            fill.focalPoint = 0;
            if (EditsFillOrStroke(view)) {
                const MATRIX kept = view->GetEditFillMatrix();
                view->ChangeEditFill(shape, &fill);
                view->SetEditFillMatrix(kept);
            }
        });
        return true;
    }
    if (code != 0)
        return true;
    RunFillStep(view, [&] {
        if (!EditsFillOrStroke(view))
            return;
        bool changed = false;
        if (view->GetEditLineIndex() != 0 && !(fill.style & SHAPE_FILL::fillBitmapBit)) {
            // A stroke: the bounds of its edges, at least its width across.
            const uint16_t lineIndex = view->GetEditLineIndex();
            SHAPE_LINE line;
            ShapeGetLine(shape, lineIndex, &line);
            SRECT bounds;
            RectSetEmpty(&bounds);
            QTREE_ITER iter;
            QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
                if ((e->line & styleIndexMask) != lineIndex)
                    continue;
                SRECT r;
                CurveTightBounds(&e->curve, &r);
                // The curve's bounds are 256 times finer than the units of the line's thickness,
                // so 5120 becomes 20. Both have to be in the same unit before they are compared
                // below.
                const SRECT twips{r.xmin >> 8, r.xmax >> 8, r.ymin >> 8, r.ymax >> 8};
                RectUnion(&bounds, &twips, &bounds);
            }
            if (!RectIsEmpty(&bounds)) {
                auto widen = [&](SCOORD& lo, SCOORD& hi) {
                    if (int64_t(hi) - lo < line.thickness) {
                        lo -= line.thickness / 2;
                        hi += line.thickness / 2;
                    }
                };
                widen(bounds.xmin, bounds.xmax);
                widen(bounds.ymin, bounds.ymax);
                const SRECT square{-ft::kGradientRadius, ft::kGradientRadius, -ft::kGradientRadius,
                                   ft::kGradientRadius};
                // Builds the matrix that takes the gradient's square onto the stroke's bounds,
                // replacing the old rotation, skew and position altogether.
                MatrixMap(&square, &bounds, &fill.matrix);
                changed = true;
            }
        } else if (fill.style & SHAPE_FILL::fillBitmapBit) {
            changed = CalcDefaultBitmapFillMatrix(&fill, shape, nullptr, false, true);
        } else {
            bool flag = false;
            changed = CalcGradient(&fill, shape, nullptr, selectedOnly, nullptr, &flag, false, false);
        }
        if (changed) {
            // ChangeEditFill may alter the view's edit matrix, so it is saved around the call and
            // the handles stay in the right space.
            const MATRIX kept = view->GetEditFillMatrix();
            view->ChangeEditFill(shape, &fill);
            view->SetEditFillMatrix(kept);
        }
    });
    return true;
}

void CFillTransformTool::DoubleTap(CSketchView* view, SPOINT point, signed char, signed char, signed char)
{
    DoLButtonDblClk(view, point);
}

void CFillTransformTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    CSketchView* view = GetActiveSketchView();
    if (view) {
        // Editing ends on every switch, in either direction, so that a fill left from earlier work
        // does not keep its handles. On activation the selection then supplies the fill; a
        // non-zero line index marks it as a stroke and decides which colour is set. If the
        // selection offers neither, it is cleared.
        view->EditFill(nullptr, 0, nullptr, nullptr);
        if (activate) {
            view->ResetEditFillFromSelection(nullptr);
            CPicShape* object = view->GetEditFillShape();
            if (object && view->GetEditLineIndex() == 0 && view->GetEditFillIndex() != 0) {
                SHAPE_FILL fill;
                view->GetEditFill(&object->shape, &fill);
                FillColourBecomes(fill);
            } else if (object && view->GetEditLineIndex() != 0) {
                SHAPE_FILL fill;
                view->GetEditFill(&object->shape, &fill);
                StrokeColourBecomes(fill);
            } else {
                view->SelectAll(false, false, true, nullptr, false);
            }
        } else {
            view->InvalidateDocRect(nullptr, false, false);
        }
    }
    KestoTOOL::Activate(activate, a, b, toolIndex);
}

bool CFillTransformTool::SetCursor(CSketchView* view, SPOINT* point)
{
    if (!view || !point)
        return true;
    // The order matches what a press would do: the view's handles, then the fill's, and last the
    // artwork under the point.
    if (view->HitHandles(point, true) && view->GetHandleCursor()) {
        ks::Cursor::SetCursor(view->GetHandleCursor());
        return true;
    }
    int code = -1;
    unsigned cursor = 0;
    SPOINT handlePoint{0, 0};
    if (HitFillHandle(view, *point, code, cursor, handlePoint)) {
        ks::Cursor::SetCursor(cursor);
        return true;
    }
    CSketchViewTarget target;
    target.point = *point;
    view->FindTarget(&target);
    bool editable = false;
    if (!target.obj || target.obj->GetObjectBits() != 0 || target.obj->GetMultiPicObj()) {
        const bool loose = !target.obj;
        editable = LineEditable(target.shape, target.edge);
        if (!editable && target.contour && target.shape && (target.contour->fill & styleIndexMask)) {
            SHAPE_FILL fill;
            ShapeGetFill(target.shape, target.contour->fill & styleIndexMask, &fill);
            // Follows DoTap, so that the cursor promises what a click does: the contour's flag is
            // required for loose artwork and not for artwork inside an object.
            editable = ft::EditableKind(fill.style) && (!loose || (target.contour->flags & 1));
        }
    }
    ks::Cursor::SetCursor(editable ? ft::kCursorSelectGradient : ft::kCursorDirectSelect);
    return true;
}

bool CFillTransformTool::KeyDown(CSketchView* view, unsigned short, short, signed char, signed char,
                                 signed char command)
{
    // With the command key down the view leaves mode 3 for mode 7. The result is false in every
    // case, so the key is not reported as handled.
    if (view && command && view->GetMode() == 3)
        view->SetMode(7);
    return false;
}

bool CFillTransformTool::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event)
{
    // Text editing is ended before the base class sees the press, so that the press acts on a
    // document without active text.
    if (event.GetAction() == nubraui::ui::MouseEvent::kPress && event.GetButton() == 1)
        DeactivateActiveText();
    return KestoTOOL::UI_DoMouseEvent(node, event);
}
