/*
 * Collects a freehand drag as a polygon and turns it into edges merged into the view's destination
 * shape or into a new drawing object. The constructor and DragUpdate gather points in the edited
 * symbol's coordinates, and Process runs PENCIL::ProcessStroke on a copy of them inside a
 * transaction. The firstUpdate flag is false while a result of this drag stands in the document,
 * so Process and DragAborted undo nothing else. DragFinished sets finished and then runs one last
 * DragUpdate, which forces the processing before the points are freed.
 */
#include "DrawingTools/PencilStrokeGesture.h"

#include <algorithm>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "DrawingAssistant/Assistant.h"
#include "DrawingTools/BuiltinTools.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/ShapeToolGestures.h"
#include "DrawingTools/ToolManager.h"
#include "AppMessages/ToolMessages.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/CurveFitShape.h"
#include "Geometry/PathFit.h"
#include "Geometry/PathRecognize.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/PicShape.h"
#include "Renderer/Draw.h"

namespace {

constexpr int kPencilEditFlags = 256;

MATRIX PencilInPlaceInverse(CSketchView* view)
{
    const MATRIX inPlace = view->GetInPlaceMatrix();
    MATRIX inverse;
    MatrixInvert(&inPlace, &inverse);
    return inverse;
}

// The smoothing record of the Straighten (straight segments allowed) and
// Ink modes.
PATH_SMOOTH_INFO PencilSmoothInfo(bool ink)
{
    PATH_SMOOTH_INFO info{};
    info.lineError = ink ? 0 : gAssistant.lineParams;
    info.curveError = ink ? 0x80FF00u : gAssistant.curveParams;
    info.cornerScale = 0x300FF00;
    // The choice hangs on the resulting line error and not on the mode, so Straighten with a zero
    // lineParams gets the same corner angle and span as Ink.
    const bool lines = info.lineError != 0;
    info.cornerAngle = lines ? 0x1E0000 : 0x5A0000;
    info.curveSpan = lines ? 0x5000FF00u : 0x2800FF00u;
    info.maxGap = 0;
    return info;
}

} // namespace

DragGesturePencilTool::DragGesturePencilTool(PENCIL* tool, CSketchView* view, SPOINT press)
    : DragGesture(view, tool), constrainer(press)
{
    PolyInit(&points);
    SPOINT local = press;
    if (view) {
        const MATRIX inverse = PencilInPlaceInverse(view);
        MatrixTransformPoint(&inverse, &press, &local);
    }
    PolyAddPoint(&points, &local);
    constrainer.InitialConstrainPoint(local);
    lastPoint = local;
}

PENCIL* DragGesturePencilTool::Pencil() const { return static_cast<PENCIL*>(m_tool); }

void DragGesturePencilTool::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char, signed char shift, signed char)
{
    PENCIL* tool = Pencil();
    if (!tool || !m_view)
        return;
    SRECT where;
    RectSetPoint(&current, &where);
    kestopro::messaging::BroadcastToolCreatingObject(where, current);
    m_view->Track(&where);
    SPOINT local = current;
    const MATRIX inverse = PencilInPlaceInverse(m_view);
    MatrixTransformPoint(&inverse, &current, &local);
    // Constraining after the transform makes Shift lock the stroke to the axes of the edited
    // symbol, which may be rotated on the stage.
    local = constrainer.ConstrainPoint(local, shift != 0);
    PolyAddPoint(&points, &local);
    // A live move that the limiter refuses still has its point in the polygon, so the next
    // processing covers it. The release must not depend on the limiter, hence the test of
    // finished.
    if ((tool->UseLiveDrawing() && limiter.BeginFrame()) || finished) {
        Process();
        limiter.EndFrame();
    } else {
        SRECT r;
        RectSetPoint2(&lastPoint, &local, &r);
        const MATRIX inPlace = m_view->GetInPlaceMatrix();
        SRECT root;
        MatrixTransformRect(&inPlace, &r, &root);
        // Half the stroke's thickness in view pixels plus two spare ones: thickness 100 at pixel
        // size 20 gives 50 / 20 = 2, so 4.
        const int margin = tool->strokeStyle.thickness / 2 / std::max(1, m_view->GetPixelSize()) + 2;
        InvalidateDragRect(root, margin);
    }
    lastPoint = local;
}

void DragGesturePencilTool::Process()
{
    PENCIL* tool = Pencil();
    CDocumentPage* page = m_view->GetPage();
    if (!page)
        return;
    if (firstUpdate) {
        firstUpdate = false;
    } else {
        // The earlier result has to go before the longer polygon is processed, or each live update
        // would leave another stroke and another step behind.
        m_view->HandleEditUndo();
        DropRedoSteps(m_view);
    }
    // Processing shifts the coordinates of the polygon it is given; the
    // collected points stay as they are.
    POLYGON stroke(points);
    TransactionBlock block(page);
    block.BeginTransaction(kPencilEditFlags, TransactionDescriptor(kEditPencil));
    try {
        if (finished)
            m_view->SelectAll(false, false, true, nullptr, false);
        tool->ProcessStroke(m_view, &stroke, finished);
        block.EndTransaction();
    } catch (...) {
        block.AbortTransaction(nullptr);
        // Nothing of this processing stays; the next one undoes nothing.
        firstUpdate = true;
    }
    m_view->InvalidateDocRect(nullptr, false, false);
}

void DragGesturePencilTool::DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift,
                                         signed char command)
{
    finished = true;
    // The release point passes through the same transform and constraint as the others, so even a
    // press without a move yields two points.
    DragUpdate(last, last, start, option, shift, command);
    PolyFree(&points);
}

void DragGesturePencilTool::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    // Without live drawing nothing is processed before the release, so firstUpdate is still true
    // here and the document is left alone.
    if (!firstUpdate && m_view) {
        m_view->HandleEditUndo();
        DropRedoSteps(m_view);
        firstUpdate = true;
    }
    PolyFree(&points);
    if (m_view)
        m_view->InvalidateBufferRect(nullptr);
}

void DragGesturePencilTool::Draw(CDraw* draw)
{
    PENCIL* tool = Pencil();
    if (!draw || !tool || !m_view || tool->UseLiveDrawing() || points.nPoints < 2)
        return;
    PATH path;
    PathFromPolygon(&path, &points);
    const MATRIX inPlace = m_view->GetInPlaceMatrix();
    // The points are kept in the symbol's coordinates, so the path goes back to root coordinates
    // for drawing.
    PathTransform(&path, &inPlace);
    // The feedback takes the tool's thickness and colour but stays solid and opaque, whatever the
    // style or alpha of the stroke.
    SHAPE_LINE line{};
    line.style = SHAPE_LINE::lineSolid;
    line.capType = 1;
    line.joinType = 1;
    line.thickness = std::max<int16_t>(tool->strokeStyle.thickness, 1);
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color = tool->strokeStyle.fill.color;
    line.fill.color.rgb.alpha = 255;
    draw->DrawPathPlain(&path, &line, nullptr, false);
    PathFree(&path);
}

bool DragGesturePencilTool::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetCursor(kCursorEdit);
    return true;
}

// ---------------------------------------------------------------------------
// Processing

void PENCIL::ProcessStroke(CSketchView* view, POLYGON* stroke, bool finished)
{
    if (!view || !stroke)
        return;
    SHAPE* dest = view->DestShape(false, false);
    if (!dest)
        return;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    CPicObj* parent = tools && tools->useObjectDrawingModel ? view->DestParent(false, false) : nullptr;
    CPicShape* drawing = nullptr;
    if (parent) {
        drawing = new CPicShape(true);
        drawing->SetObjectBits(CPicShape::kDrawingObject);
        drawing->Select(finished, false);
        // From here on the vertex snap and the merge work on the new object's shape instead of the
        // view's destination. With no parent the stroke merges into the destination even in object
        // drawing mode.
        dest = &drawing->shape;
    }
    SRECT bounds;
    PolyBounds(stroke, &bounds);
    const int p = std::max(1, view->GetPixelSize());
    const int px = std::max(1, view->GetDevicePixelSize());
    const bool smooth = mode == 1;
    const bool ink = mode == 2;
    const int connect = ink ? 1 : gAssistant.draw;
    // Zero skips both the figure and the arc test, so only the remaining mode can replace a stroke
    // by a recognised form.
    const uint32_t recognise = smooth || ink ? 0 : gAssistant.shapeParams;
    // Snapping reaches at most a third of the stroke's size, which keeps small strokes from being
    // distorted: size 300, connect 10 and pixel size 20 give min(100, 200) = 100. The product is
    // taken in 64 bits against overflow.
    const int snap = static_cast<int>(std::min<int64_t>(int64_t{RectSize(&bounds)} / 3, int64_t{connect} * p));

    SHAPE t;
    ShapeInit(&t, nullptr);
    SHAPE_LINE style = strokeStyle;
    style.fill.style = SHAPE_FILL::fillSolid;
    const uint16_t line = ShapeFindLine(&t, &style);

    PATH path;
    SRECT figure;
    ARC_SPEC arc{};
    const int kind = recognise ? PolyFitTemplate(stroke, &figure, recognise, p) : templateNone;
    if (kind != templateNone) {
        if (SnapOn())
            SnapBounds(&figure, view, snap);
        PathMakeTemplate(&path, kind, &figure);
        ShapeAddPath(&t, &path, line, 0, 0);
        lastStrokeRoute = StrokeRoute::figure;
    } else if (recognise && PolyFitArc(stroke, &arc, recognise, p)) {
        if (SnapOn()) {
            // The ends are snapped before the path is made, so the arc is built through the
            // snapped points.
            SnapShapeVertex(dest, nullptr, &arc.start, view, snap);
            SnapShapeVertex(dest, nullptr, &arc.end, view, snap);
        }
        PathMakeArc(&path, &arc);
        ShapeAddPath(&t, &path, line, 0, 0);
        lastStrokeRoute = StrokeRoute::arc;
    } else if (smooth) {
        GenerateCurveFit(&t, dest, stroke, px, static_cast<int>(smoothness / 3), line, 0, 0, false);
        lastStrokeRoute = StrokeRoute::curveFit;
    } else {
        const PATH_SMOOTH_INFO info = PencilSmoothInfo(ink);
        // Smoothing runs at 256 times the scale to keep fractions of a twip: a coordinate of 100
        // becomes 25600 and a pixel size of 20 becomes 5120. The path is shifted back before
        // snapping, whose distance is unscaled.
        PolyShift(stroke, 8);
        PathSmooth(&path, &info, p * 256, px * 256, stroke);
        PathShift(&path, -8);
        if (SnapOn())
            SnapPath(&path, view, snap);
        ShapeAddPath(&t, &path, line, 0, 0);
        lastStrokeRoute = StrokeRoute::smoothedPath;
    }
    PathFree(&path);
    // Cleaning and painting come before the merge, so they touch the new edges and not those
    // already in the destination.
    ShapeCleanUp(&t, 256 * p, 256 * p, 256 * p, nullptr);
    PaintShapeStroke(&t, *this);
    ShapeMerge(&t, dest, 1);
    ShapeFree(&t);

    if (drawing) {
        parent->AddChild(drawing, CPicObj::kLast, nullptr);
        if (smooth) {
            SHAPE* s = &drawing->shape;
            if (!s->bezierList)
                s->bezierList = new CBezierCurveList;
            s->bezierList->shape = s;
            // The list is bound to the shape and invalidated from its start before it is
            // revalidated, so it reflects the edges the merge has just added.
            s->bezierList->InvalidateCurveList(0);
            s->bezierList->RevalidateCurveList(2, s, 1);
        }
    }
}
