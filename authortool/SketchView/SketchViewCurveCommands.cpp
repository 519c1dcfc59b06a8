// Smooth, Straighten and Optimize Curves on the stage's selection, selected
// motion paths included.
#include "SketchView/SketchView.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeCurveCommands.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"

namespace {

// The edit types of the steps.
constexpr int kEditSmoothCurves = 31;
constexpr int kEditStraightenCurves = 32;
constexpr int kEditOptimizeCurves = 33;
constexpr int kEditQuickSmooth = 166;
constexpr int kEditQuickStraighten = 167;

// A scratch shape holding a copy of the selected edges of a shape.
struct ScratchSelection {
    SHAPE shape;
    ScratchSelection() { ShapeInit(&shape, nullptr); }
    ~ScratchSelection() { ShapeFree(&shape); }
    ScratchSelection(const ScratchSelection&) = delete;
    ScratchSelection& operator=(const ScratchSelection&) = delete;
};

// Runs a curve operation on the selected edges of the shape alone: they
// move into a scratch shape, are worked on there and merged back.
template <class Operation>
void OnSelectedEdges(SHAPE* shape, Operation&& operation)
{
    ScratchSelection scratch;
    ShapeExtractSelected(shape, &scratch.shape);
    ShapeClearSelected(shape);
    ShapeSimplify(shape);
    ShapeSimplify(&scratch.shape);
    ShapeBezierInvalidate(shape, 0);
    ShapeBezierRevalidate(shape, 2);
    operation(&scratch.shape);
    ShapeMerge(&scratch.shape, shape, 3);
}

// Curves or control points picked with the subselection or pen tool.
bool CurveModeSelection(CSketchView* view, bool curveMode, SHAPE* shape)
{
    return curveMode && shape->bezierList && view->InBezierCurveMode() && ShapeBezierHasSelection(shape);
}

bool AnyCurvePointSelected(SHAPE* shape)
{
    CBezierCurveList* list = shape->bezierList;
    for (long i = 0; list && i < list->GetNumCurves(); ++i)
        if (CBezierCurveDef* def = list->GetCurveSegment(i))
            for (long k = 0; k < def->bcpCount && k < 4; ++k)
                if (def->IsCurveBCPSelected(k))
                    return true;
    return false;
}

// A curve operation on a shape's curve-mode selection: picked control
// points take their curves out through the curve list, picked curves
// select their edges; `curvesOnly` tells the operation which it got.
template <class Operation>
void OnSelectedCurves(SHAPE* shape, Operation&& operation)
{
    if (AnyCurvePointSelected(shape)) {
        ScratchSelection scratch;
        ShapeSelectFromBezier(shape, &scratch.shape);
        operation(&scratch.shape, false);
        ShapeMerge(&scratch.shape, shape, 3);
        ShapeSimplify(shape);
        ShapeBezierInvalidate(shape, 0);
        ShapeBezierRevalidate(shape, 2);
        return;
    }
    SelectShapeFromBezier(shape);
    OnSelectedEdges(shape, [&](SHAPE* scratch) { operation(scratch, true); });
}

// A keyframe's motion path, selected itself or (with `throughTarget`)
// through its target, is worked on like a drawing object; the tween is then
// refitted to it.
template <class DrawingEdit, class CurveEdit>
void EditSelectedMotionPath(CSketchView* view, CPicShape* frame, bool throughTarget, DrawingEdit& onDrawing,
                            CurveEdit& onCurves)
{
    CPicFrame* key = frame->GetCPicFramePtr();
    CMotionPathShape* path = key ? key->GetMotionPathShape() : nullptr;
    if (!path)
        return;
    bool selected = path->IsSelected();
    for (CPicObj* child = frame->GetFirstChild(); throughTarget && child && !selected; child = child->GetNext()) {
        auto* drawing = dynamic_cast<CPicShape*>(child);
        if (!(drawing && drawing->GetMultiPicObj()) && child->IsSelected())
            selected = true;
    }
    const bool curves = throughTarget && CurveModeSelection(view, true, &path->shape);
    if (!curves && !selected)
        return;
    key->SaveUndo();
    if (curves)
        onCurves(&path->shape);
    else
        onDrawing(&path->shape);
    key->UpdateMotionObjectFromMotionPath(nullptr, false);
    key->Invalidate(CPicObj::kInvalidateSelf);
}

// Merges the stage's selection, then works on each frame's selected edges and
// on each selected drawing object, saving their undo state first. In the
// curve-editing mode (with `curveMode`), frames and drawing objects with
// picked curves go to `onCurves` instead; so do motion paths, selected or
// reached through their target. Without it a selected path goes to `onPath`.
template <class FrameEdit, class DrawingEdit, class CurveEdit, class PathEdit>
void EditSelectedShapes(CSketchView* view, bool curveMode, FrameEdit&& onFrame, DrawingEdit&& onDrawing,
                        CurveEdit&& onCurves, PathEdit&& onPath)
{
    view->MergeSelection(true, false);
    CViewParentIter iter(view, CViewParentIter::kReverse);
    while (CPicShape* frame = iter.NextFrame()) {
        if (CurveModeSelection(view, curveMode, &frame->shape)) {
            frame->SaveUndo();
            onCurves(&frame->shape);
            frame->Invalidate(CPicObj::kInvalidateSelf);
        } else if (ShapeHasSelection(&frame->shape)) {
            frame->SaveUndo();
            onFrame(&frame->shape);
            frame->Invalidate(CPicObj::kInvalidateSelf);
        }
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            auto* drawing = dynamic_cast<CPicShape*>(child);
            if (!drawing || !drawing->GetMultiPicObj())
                continue;
            const bool curves = CurveModeSelection(view, curveMode, &drawing->shape);
            if (!curves && !drawing->IsSelected())
                continue;
            drawing->SaveUndo();
            if (curves)
                onCurves(&drawing->shape);
            else
                onDrawing(&drawing->shape);
            drawing->Invalidate(CPicObj::kInvalidateSelf);
        }
        if (curveMode)
            EditSelectedMotionPath(view, frame, true, onDrawing, onCurves);
        else
            EditSelectedMotionPath(view, frame, false, onPath, onPath);
    }
}

template <class FrameEdit, class DrawingEdit, class CurveEdit>
void EditSelectedShapes(CSketchView* view, bool curveMode, FrameEdit&& onFrame, DrawingEdit&& onDrawing,
                        CurveEdit&& onCurves)
{
    EditSelectedShapes(view, curveMode, onFrame, onDrawing, onCurves, [](SHAPE*) {});
}

// The strength of a quick Smooth or Straighten on a motion path, growing
// as the command is repeated. A path is reworked through its cubic curves
// (as the curve commands do), so its anchors stay anchors of the motion:
// redrawn from a flattened polygon, its start could leave the target.
int PathRefitStrength(int repeat)
{
    return repeat >= 2 ? 100 : 50 + 25 * repeat;
}

} // namespace

void CSketchView::OnSmooth()
{
    Refit(kRefitSmooth, 0, false, false);
}

void CSketchView::OnStraighten()
{
    Refit(kRefitStraighten, 0, false, false);
}

void CSketchView::OldSmooth()
{
    Refit(kRefitSmooth, 0, false, false);
}

void CSketchView::OldStraighten()
{
    Refit(kRefitStraighten, 0, false, false);
}

void CSketchView::Refit(int mode, int, bool, bool)
{
    if (!m_page)
        return;
    // Pressed again with no other edit since (the refit's own step adds one
    // to the page's count), the command grows stronger.
    const int count = m_page->GetTransactionCount() & 0xFFFF;
    if (m_refitCount >= 0 && count == ((m_refitCount + 1) & 0xFFFF) && mode == m_refitMode)
        ++m_refitRepeat;
    else
        m_refitRepeat = 0;
    m_refitCount = count;
    m_refitMode = mode;

    const RefitSettings settings = RefitSettingsFor(mode, m_refitRepeat, GetDevicePixelSize());
    const int tolerance = GetPixelSize();
    const int pixelSize = GetDevicePixelSize();
    const int type = mode == kRefitStraighten ? kEditQuickStraighten : kEditQuickSmooth;
    RunAsUndoStep(m_page, TransactionDescriptor(type), [&] {
        EditSelectedShapes(
            this, false,
            [&](SHAPE* shape) {
                RefitShape(shape, settings, tolerance, pixelSize, false, nullptr, nullptr);
            },
            [&](SHAPE* shape) {
                RefitShape(shape, settings, tolerance, pixelSize, true, nullptr, nullptr);
            },
            [](SHAPE*) {},
            [&](SHAPE* path) {
                const int strength = PathRefitStrength(m_refitRepeat);
                if (mode == kRefitStraighten)
                    StraightenShape(path, strength, false);
                else
                    SmoothShape(path, strength, 360, 0, false);
            });
    });
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::SmoothCurves(int strength, double lowAngle, double highAngle)
{
    if (!m_page)
        return;
    TransactionDescriptor step(kEditSmoothCurves);
    step.SetArguments(3, strength, static_cast<int>(lowAngle), static_cast<int>(highAngle));
    RunAsUndoStep(m_page, step, [&] {
        EditSelectedShapes(
            this, true,
            [&](SHAPE* shape) {
                OnSelectedEdges(shape, [&](SHAPE* scratch) {
                    SmoothShape(scratch, strength, highAngle, lowAngle, false);
                });
            },
            [&](SHAPE* shape) {
                SmoothShape(shape, strength, highAngle, lowAngle, false);
            },
            [&](SHAPE* shape) {
                OnSelectedCurves(shape, [&](SHAPE* scratch, bool curvesOnly) {
                    SmoothShape(scratch, strength, highAngle, lowAngle, curvesOnly);
                });
            });
    });
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::StraightenCurves(int strength)
{
    if (!m_page)
        return;
    TransactionDescriptor step(kEditStraightenCurves);
    step.SetArguments(1, strength);
    RunAsUndoStep(m_page, step, [&] {
        EditSelectedShapes(
            this, true,
            [&](SHAPE* shape) {
                OnSelectedEdges(shape, [&](SHAPE* scratch) { StraightenShape(scratch, strength, false); });
            },
            [&](SHAPE* shape) {
                StraightenShape(shape, strength, false);
            },
            [&](SHAPE* shape) {
                OnSelectedCurves(shape, [&](SHAPE* scratch, bool curvesOnly) {
                    StraightenShape(scratch, strength, curvesOnly);
                });
            });
    });
    InvalidateDocRect(nullptr, false, false);
}

bool CSketchView::OptimizeCurves(int strength, int* before, int* after, bool undoIfWorse)
{
    if (!m_page)
        return false;
    int64_t curvesBefore = 0;
    int curvesAfter = 0;
    TransactionDescriptor step(kEditOptimizeCurves);
    step.SetArguments(2, strength, true);
    RunAsUndoStep(m_page, step, [&] {
        EditSelectedShapes(
            this, true,
            [&](SHAPE* shape) {
                {
                    ScratchSelection scratch;
                    ShapeExtractSelected(shape, &scratch.shape);
                    curvesBefore += GetNumBezierCurve(&scratch.shape);
                }
                OptimizeShape(shape, strength, false, false, &curvesAfter);
            },
            [&](SHAPE* shape) {
                curvesBefore += GetNumBezierCurve(shape);
                OptimizeShape(shape, strength, false, true, nullptr);
                curvesAfter += static_cast<int>(GetNumBezierCurve(shape));
            },
            [&](SHAPE* shape) {
                SelectShapeFromBezier(shape);
                {
                    ScratchSelection scratch;
                    ShapeExtractSelected(shape, &scratch.shape);
                    curvesBefore += GetNumBezierCurve(&scratch.shape);
                }
                OptimizeShape(shape, strength, true, false, &curvesAfter);
            });
    });
    // At strength 0 nothing is redrawn, and only redrawn curves are counted
    // above: every curve is still there.
    if (strength <= 0)
        curvesAfter = static_cast<int>(curvesBefore);
    bool kept = true;
    if (curvesAfter > curvesBefore && undoIfWorse) {
        HandleEditUndo();
        curvesAfter = static_cast<int>(curvesBefore);
        kept = false;
    }
    if (before && after) {
        *before = static_cast<int>(curvesBefore);
        *after = curvesAfter;
    }
    InvalidateDocRect(nullptr, false, false);
    return kept;
}
