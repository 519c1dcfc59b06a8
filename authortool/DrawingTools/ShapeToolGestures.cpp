/*
 * Builds lines, rectangles and ovals while the pointer is dragged with a shape tool. Each
 * DragUpdate takes back the step of the update before it, snaps and constrains the two points, and
 * builds the whole shape again in one transaction, so a drag leaves at most one step behind.
 * firstUpdate carries the state between updates: true means there is no step to take back. The
 * release runs the same DragUpdate once more with inProgress cleared, which adds the selection
 * work; an abort takes back the last step. Points stay in the view's space until a finished path
 * is sent through the inverse in-place matrix.
 */
#include "DrawingTools/ShapeToolGestures.h"

#include <algorithm>
#include <cmath>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorDef.h"
#include "DrawingAssistant/Assistant.h"
#include "DrawingTools/BuiltinTools.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/ToolManager.h"
#include "AppMessages/ToolMessages.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "Renderer/Draw.h"
#include "SketchView/ShapePaint.h"

namespace {

constexpr int kEditLine = 148;
constexpr int kEditOval = 152;
constexpr int kEditRectangle = 153;
constexpr int kEditOvalPrimitive = 154;
constexpr int kEditRectanglePrimitive = 155;
constexpr int kShapeEditFlags = 256;
constexpr short kKeyCodeDown = 125;
constexpr short kKeyCodeUp = 126;
// One arrow key step. The rectangle's descriptor divides the first radius by the same 20, so a
// step from 40 to 60 changes its argument from 2 to 3.
constexpr int32_t kRadiusStep = 20;

// The handle kinds of the snap mark: snapped, free.
constexpr int kHandleSnapped = 1538;
constexpr int kHandleFree = 514;

MATRIX InPlaceInverse(CSketchView* view)
{
    const MATRIX inPlace = view->GetInPlaceMatrix();
    MATRIX inverse;
    MatrixInvert(&inPlace, &inverse);
    return inverse;
}

// The stroke the shape gets: solid, no wider than the smaller side allows.
SHAPE_LINE ShapeStroke(const PENCIL& tool, const SRECT* cap)
{
    // Works on a copy, so the tool keeps its own thickness and fill. The fill is forced to solid
    // here, and PaintShapeStroke puts a gradient or other fill on the stroke once the path is in
    // the shape.
    SHAPE_LINE stroke = tool.strokeStyle;
    stroke.fill.style = SHAPE_FILL::fillSolid;
    if (cap) {
        // The sides are halved with integer division and the smaller half doubled, so a 101 by 300
        // rectangle caps the thickness at 100. A rectangle without width or height gives 0, which
        // ShapeLineIndex turns into no stroke. The 64-bit subtraction keeps far apart coordinates
        // from overflowing.
        const int64_t w = (int64_t{cap->xmax} - cap->xmin) / 2;
        const int64_t h = (int64_t{cap->ymax} - cap->ymin) / 2;
        const int64_t limit = 2 * std::min(w, h);
        if (stroke.thickness > limit)
            stroke.thickness = static_cast<int16_t>(std::max<int64_t>(limit, 0));
    }
    return stroke;
}

uint16_t ShapeLineIndex(SHAPE* t, const PENCIL& tool, const SHAPE_LINE& stroke)
{
    // Index 0 stands for no stroke. The thickness is tested as well because the cap in ShapeStroke
    // can bring a usable stroke down to 0.
    if (!tool.StrokeUsable() || stroke.thickness <= 0)
        return 0;
    return ShapeFindLine(t, &stroke);
}

// The tool's fill as it stands; its gradient or bitmap placement is then
// fitted anew to this path (the finishing update, repeated at the same
// point, carries the placement of its own rectangle).
void FillShapePath(SHAPE* t, PENCIL& tool, PATH* path, SRECT* r, CSketchView* view)
{
    if (!tool.FillUsable())
        return;
    // The copy is taken before CalcGradient, which gets the tool's path and rectangle, so the fill
    // looked up below is the one the tool held on entry.
    SHAPE_FILL fill = tool.fillStyle;
    tool.CalcGradient(t, path, r, view);
    ShapePathFill(t, ShapeFindFill(t, &fill), 1);
}

// A plain shape into the destination drawing, or as a new drawing object in
// object drawing mode (selected once the drag is over).
void PlacePlainShape(CSketchView* view, PENCIL& tool, SHAPE* t, bool inProgress)
{
    CPicObj* parent = view->DestParent(false, false);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    const bool objectMode = tools && tools->useObjectDrawingModel;
    // Without a parent, with neither stroke nor fill, or outside object drawing mode, the shape is
    // merged into the destination drawing and no object is created.
    if (!parent || tool.HasNoStrokeOrFill() || !objectMode) {
        if (SHAPE* dest = view->DestShape(false, false))
            ShapeMerge(t, dest, 3);
        return;
    }
    auto* drawing = new CPicShape(true);
    drawing->SetObjectBits(CPicShape::kDrawingObject);
    ShapeMerge(t, &drawing->shape, 3);
    parent->AddChild(drawing, CPicObj::kLast, nullptr);
    if (!inProgress)
        drawing->Select(true, false);
}

// The primitive's stroke and fill as the built shape holds them.
void TakePrimitivePaint(CPicShape* primitive, SHAPE* t)
{
    SHAPE_LINE line;
    // Starts from the primitive's own line, so that the stroke query below has a complete value to
    // fill in. The shape must already have its stroke and fill applied when this runs, since both
    // are read back from it.
    primitive->CPicShape::GetPrimitiveLine(&line);
    SHAPE_FILL fill{};
    GetShapeSelectedStroke(t, &line, true);
    GetShapeSelectedFill(t, &fill, true);
    primitive->SetPrimitiveLine(line);
    primitive->SetPrimitiveFill(fill);
}

SRECT MappedRect(CSketchView* view, const SRECT& r)
{
    const MATRIX inPlace = view->GetInPlaceMatrix();
    // An identity matrix returns the rectangle untouched, which spares the inversion and any
    // rounding by the transform.
    if (MatrixIsIdentity(&inPlace))
        return r;
    const MATRIX inverse = InPlaceInverse(view);
    SRECT out;
    MatrixTransformRect(&inverse, &r, &out);
    return out;
}

// Runs one build of a drag in its own step.
template <class Build>
bool RunShapeStep(CSketchView* view, const TransactionDescriptor& descriptor, bool inProgress, Build build)
{
    CDocumentPage* page = view->GetPage();
    if (!page)
        return false;
    // The result tells the caller whether there is a step to take back next time: both failure
    // paths return false, and the callers then set firstUpdate to true. A throw from the build
    // rolls its partial edits back here and does not leave the function.
    TransactionBlock block(page);
    block.BeginTransaction(kShapeEditFlags, descriptor);
    try {
        // The selection change lies inside the transaction, so undoing the finished shape covers
        // it too. It comes before the build because the build may select the new object.
        if (!inProgress)
            view->SelectAll(false, false, true, nullptr, false);
        build();
        block.EndTransaction();
        return true;
    } catch (...) {
        block.AbortTransaction(nullptr);
        return false;
    }
}

// An angle reduced modulo 360; non-finite values count as 0.
double ReducedAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    // fmod keeps the sign, so -90 stays -90 and 450 becomes 90; callers must expect values between
    // -360 and 360, both excluded.
    return std::fmod(degrees, 360.0);
}

} // namespace

void PaintShapeStroke(SHAPE* t, const PENCIL& tool)
{
    // A solid stroke already has its colour from ShapeStroke, so just the other fill styles are
    // applied here, after the path has been added.
    if (tool.strokeIsNone || tool.strokeStyle.fill.style == SHAPE_FILL::fillSolid)
        return;
    SetStrokeColor(t, CColorDef(tool.strokeStyle.fill), true, true, false);
}

float OvalAngle(double degrees) { return static_cast<float>(ReducedAngle(degrees)); }

float OvalSweep(double startAngle, double endAngle)
{
    // Both angles are reduced first, so 0 to 360 gives a difference of 0 and the loop turns it
    // into a full 360. From 270 to 90 the difference is -180 and the sweep 180. Equal angles
    // therefore mean a whole oval, not an empty one.
    float sweep = OvalAngle(endAngle) - OvalAngle(startAngle);
    while (sweep <= 0)
        sweep += 360;
    // Angles of opposite sign can differ by more than a turn: -350 to 350 gives 700, which is cut
    // to 360.
    return std::min(sweep, 360.0f);
}

// ---------------------------------------------------------------------------
// The shared part

ShapeToolDragGesture::ShapeToolDragGesture(PENCIL* tool, CSketchView* view, SPOINT start)
    : DragGesture(view, tool), snapPoint(start)
{
}

PENCIL* ShapeToolDragGesture::Pencil() const { return static_cast<PENCIL*>(m_tool); }

void ShapeToolDragGesture::UndoPrevious()
{
    // Clears the flag even though no step exists yet. Every DragUpdate that calls this must set it
    // again when it ends without a step, or the next update would undo an edit made before the
    // drag.
    if (firstUpdate) {
        firstUpdate = false;
        return;
    }
    // Undoing leaves the discarded attempt as a redo step, so that is dropped at once.
    DragUpdateUndoPrev();
    DropRedo();
}

void ShapeToolDragGesture::DropRedo()
{
    DropRedoSteps(m_view);
}

void ShapeToolDragGesture::SnapPoints(bool lineMode, SPOINT& start, SPOINT& current)
{
    PENCIL* tool = Pencil();
    const bool halfPixel = tool->SnapToHalfPixel();
    // The start is snapped first because the current point is snapped in relation to it. Both are
    // changed in place.
    tool->SnapInitialPoint(m_view, halfPixel, start);
    snapped = tool->SnapCurrentPoint(m_view, halfPixel, lineMode, start, current);
    // Kept for Draw before shift or option is applied, so the mark shows where the pointer snapped
    // and not the constrained corner or end.
    snapPoint = current;
}

SRECT ShapeToolDragGesture::ShapeRect(SPOINT& start, SPOINT& current, signed char option, signed char shift) const
{
    SRECT r;
    // Shift comes before option, so the centring starts from the already squared rectangle.
    if (shift)
        r = ConstrainSquare(&start, &current);
    else
        RectSetPoint2(&start, &current, &r);
    if (option)
        RecalcWithPt1AtCenter(start, current, r);
    return r;
}

bool ShapeToolDragGesture::LongEnough(SPOINT start, SPOINT current) const
{
    // Doubles keep the differences and squares from overflowing. The comparison is strict: with a
    // pixel size of 20, a distance of exactly 100 is still too short.
    const double dx = double(current.x) - start.x, dy = double(current.y) - start.y;
    return std::sqrt(dx * dx + dy * dy) > 5.0 * m_view->GetPixelSize();
}

void ShapeToolDragGesture::InvalidateAreas(const SRECT& r)
{
    PENCIL* tool = Pencil();
    // Half the stroke lies outside the path, so the margin is half the thickness divided by the
    // pixel size, plus one: thickness 200 at pixel size 20 gives 6. The max guards against
    // dividing by zero.
    const int margin = tool->strokeStyle.thickness / 2 / std::max(1, m_view->GetPixelSize()) + 1;
    // The rectangle of the previous update is redrawn too, otherwise a shrinking shape would leave
    // its old outline behind. lastRect must be replaced after that.
    InvalidateDragRect(lastRect, margin);
    InvalidateDragRect(r, margin);
    lastRect = r;
}

void ShapeToolDragGesture::DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift,
                                        signed char command)
{
    // Must be cleared before the update, since the builds read it to decide about selection. The
    // step made while dragging is taken back and replaced by the final one.
    inProgress = false;
    DragUpdate(last, last, start, option, shift, command);
    if (m_view)
        m_view->UpdateHandles();
}

void ShapeToolDragGesture::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    // With firstUpdate set there is no step of this drag, and an undo would hit an earlier edit.
    // Setting it afterwards keeps a second abort from undoing again.
    if (!firstUpdate && m_view) {
        DragUpdateUndoPrev();
        DropRedo();
        firstUpdate = true;
    }
    if (m_view)
        m_view->InvalidateDocRect(nullptr, false, false);
}

void ShapeToolDragGesture::Draw(CDraw* draw)
{
    if (!draw || !m_view || int64_t{m_view->GetPixelSize()} * gAssistant.drag <= 0 || !SnapOn())
        return;
    SPOINT p = snapPoint;
    draw->DrawHandle(&p, snapped ? kHandleSnapped : kHandleFree, nullptr);
}

bool ShapeToolDragGesture::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetCursor(kCursorPrecise);
    return true;
}

// ---------------------------------------------------------------------------
// Line

DragGestureLineTool::DragGestureLineTool(PENCIL* tool, CSketchView* view, SPOINT start)
    : ShapeToolDragGesture(tool, view, start)
{
}

void DragGestureLineTool::DragUpdate(SPOINT current, SPOINT, SPOINT start, signed char option, signed char shift,
                                     signed char)
{
    PENCIL* tool = Pencil();
    if (!tool || !m_view)
        return;
    UndoPrevious();
    SnapPoints(true, start, current);
    if (shift) {
        SPOINT constrained{0, 0};
        ConstrainPoint45(&start, &current, &constrained);
        current = constrained;
    }
    // From the centre: the press point is the line's middle.
    if (option)
        start = SPOINT{2 * start.x - current.x, 2 * start.y - current.y};
    // With option, start has been mirrored through the press: a press at 100,100 and a pointer at
    // 160,140 give a line from 40,60 to 160,140. The rectangle and the length test below use this
    // doubled line.
    SRECT r;
    RectSetPoint2(&start, &current, &r);
    m_view->Track(&r);
    kestopro::messaging::BroadcastToolCreatingObject(r, current);
    // The previous step is already undone, so dragging back close to the press makes the line
    // disappear. firstUpdate goes back to true because no new step follows.
    if (!LongEnough(start, current)) {
        firstUpdate = true;
        InvalidateAreas(r);
        return;
    }
    TransactionDescriptor descriptor(kEditLine);
    descriptor.SetArguments(2, start, current);
    const bool done = RunShapeStep(m_view, descriptor, inProgress, [&] {
        PATH path;
        PathAddPoint(&path, &start, 0, 0, 2);
        PathAddPoint(&path, &current, 0, 0, 2);
        const MATRIX inverse = InPlaceInverse(m_view);
        PathTransform(&path, &inverse);
        SHAPE t;
        ShapeInit(&t, &r);
        // No cap is passed: a horizontal or vertical line has a rectangle with one side of 0,
        // which would reduce its stroke to nothing.
        const SHAPE_LINE stroke = ShapeStroke(*tool, nullptr);
        ShapeAddPath(&t, &path, ShapeFindLine(&t, &stroke), 0, 0);
        PaintShapeStroke(&t, *tool);
        PathFree(&path);
        PlacePlainShape(m_view, *tool, &t, inProgress);
        ShapeFree(&t);
    });
    firstUpdate = !done;
    InvalidateAreas(r);
}

// ---------------------------------------------------------------------------
// Rectangle

DragGestureRectangleTool::DragGestureRectangleTool(PENCIL* tool, CSketchView* view, SPOINT start, bool)
    : ShapeToolDragGesture(tool, view, start)
{
}

void DragGestureRectangleTool::DragUpdate(SPOINT current, SPOINT, SPOINT start, signed char option,
                                          signed char shift, signed char)
{
    PENCIL* tool = Pencil();
    if (!tool || !m_view)
        return;
    UndoPrevious();
    PENCIL::ShapeToolSettings& settings = tool->ActiveSettings();
    bool radiusChange = false;
    if (radiusGrow || radiusShrink) {
        const int64_t step = radiusGrow ? kRadiusStep : -kRadiusStep;
        // The radii are changed in the tool's active settings, so they outlast this update and are
        // not part of the shape's step. Every update made while a flag is set adds another step.
        // The sum is clamped in 64 bits, and radii may become negative: three steps down from 0
        // give -60.
        for (int32_t& radius : settings.rectRadii)
            radius = static_cast<int32_t>(std::clamp<int64_t>(radius + step, INT32_MIN + 1, INT32_MAX));
        radiusChange = true;
    }
    SnapPoints(false, start, current);
    const SRECT r = ShapeRect(start, current, option, shift);
    m_view->Track(&r);
    kestopro::messaging::BroadcastToolCreatingObject(r, current);
    // A radius change or forceCreate lets even a very short drag build its rectangle.
    if (!LongEnough(start, current) && !radiusChange && !forceCreate) {
        firstUpdate = true;
        InvalidateAreas(r);
        return;
    }
    const bool primitive = tool->GetMode() == 21;
    const int editType = primitive ? kEditRectanglePrimitive : kEditRectangle;
    TransactionDescriptor descriptor(editType);
    descriptor.SetArguments(2, r, static_cast<int>(settings.rectRadii[0] / 20));
    const bool done = RunShapeStep(m_view, descriptor, inProgress, [&] {
        PATH path;
        PathMake4RoundRect(&path, &r, settings.rectRadii[0], settings.rectRadii[1], settings.rectRadii[2],
                           settings.rectRadii[3]);
        const MATRIX inverse = InPlaceInverse(m_view);
        PathTransform(&path, &inverse);
        SHAPE t;
        ShapeInit(&t, &r);
        const SHAPE_LINE stroke = ShapeStroke(*tool, &r);
        ShapeAddPath(&t, &path, ShapeLineIndex(&t, *tool, stroke), 0, 0);
        // FillShapePath takes a writable rectangle, so it gets a copy; the keyline below is
        // computed from the unchanged r.
        SRECT placed = r;
        FillShapePath(&t, *tool, &path, &placed, m_view);
        PaintShapeStroke(&t, *tool);
        CPicObj* parent = primitive ? m_view->DestParent(false, false) : nullptr;
        // Mode 21 still falls back to a plain shape when there is no parent or nothing to paint
        // with.
        if (parent && !tool->HasNoStrokeOrFill()) {
            auto* rectangle = new CPicRect;
            rectangle->SetObjectBits(CPicShape::kRectangleObject);
            rectangle->keyline = MappedRect(m_view, r);
            // The radii run top left, bottom left, top right, bottom right, so index 1 is not the
            // top right corner.
            rectangle->topLeftRadius = settings.rectRadii[0];
            rectangle->bottomLeftRadius = settings.rectRadii[1];
            rectangle->topRightRadius = settings.rectRadii[2];
            rectangle->bottomRightRadius = settings.rectRadii[3];
            rectangle->lockFlag = settings.rectRadiiLocked;
            TakePrimitivePaint(rectangle, &t);
            ShapeMerge(&t, &rectangle->shape, 3);
            parent->AddChild(rectangle, CPicObj::kLast, nullptr);
            // A primitive is selected on every update, while PlacePlainShape selects its drawing
            // object just at the release.
            rectangle->Select(true, false);
        } else {
            PlacePlainShape(m_view, *tool, &t, inProgress);
        }
        ShapeFree(&t);
        PathFree(&path);
    });
    firstUpdate = !done;
    InvalidateAreas(r);
}

bool DragGestureRectangleTool::DragKeyDown(unsigned short, short keyCode, SPOINT current, SPOINT start,
                                           signed char option, signed char shift, signed char command)
{
    // Up shrinks and Down grows; another key clears both flags. The update runs at once at the
    // same point, so the radius changes without pointer movement.
    radiusShrink = keyCode == kKeyCodeUp;
    radiusGrow = keyCode == kKeyCodeDown;
    DragUpdate(current, current, start, option, shift, command);
    return false;
}

bool DragGestureRectangleTool::DragKeyUp(unsigned short, short, SPOINT current, SPOINT start, signed char option,
                                         signed char shift, signed char command)
{
    // Cleared before the update, which would otherwise apply one more step for the released key.
    radiusShrink = false;
    radiusGrow = false;
    DragUpdate(current, current, start, option, shift, command);
    return false;
}

// ---------------------------------------------------------------------------
// Oval

DragGestureOvalTool::DragGestureOvalTool(PENCIL* tool, CSketchView* view, SPOINT start, bool)
    : ShapeToolDragGesture(tool, view, start)
{
}

void DragGestureOvalTool::DragUpdate(SPOINT current, SPOINT, SPOINT start, signed char option, signed char shift,
                                     signed char)
{
    PENCIL* tool = Pencil();
    if (!tool || !m_view)
        return;
    UndoPrevious();
    SnapPoints(false, start, current);
    SRECT r = ShapeRect(start, current, option, shift);
    m_view->Track(&r);
    kestopro::messaging::BroadcastToolCreatingObject(r, current);
    SRECT spanned, huge;
    RectSetPoint2(&start, &current, &spanned);
    RectSetHuge(&huge);
    // Tests the span of the two points, not r. An oval out of range is not built even with
    // forceCreate.
    const bool inRange = spanned.xmin >= huge.xmin && spanned.xmax <= huge.xmax && spanned.ymin >= huge.ymin &&
                         spanned.ymax <= huge.ymax;
    if (!inRange || (!LongEnough(start, current) && !forceCreate)) {
        firstUpdate = true;
        InvalidateAreas(r);
        return;
    }
    const bool primitive = tool->GetMode() == 20;
    const int editType = primitive ? kEditOvalPrimitive : kEditOval;
    TransactionDescriptor descriptor(editType);
    descriptor.SetArguments(1, r);
    // Passes true whatever the real state, so RunShapeStep leaves the selection alone; CreateOval
    // gets the real inProgress and does that work itself, still inside the step.
    const bool done =
        RunShapeStep(m_view, descriptor, true, [&] { CreateOval(m_view, tool, r, primitive, inProgress); });
    firstUpdate = !done;
    InvalidateAreas(r);
}

void DragGestureOvalTool::CreateOval(CSketchView* view, PENCIL* tool, SRECT& r, bool primitive,
                                     signed char inProgress)
{
    const PENCIL::ShapeToolSettings& settings = tool->SettingsOf(ShapeToolPrimitive::kOval);
    const bool closePath = settings.ovalClosePath;
    const float start = OvalAngle(settings.ovalStartAngle);
    const float sweep = OvalSweep(settings.ovalStartAngle, settings.ovalEndAngle);
    // A percentage of the outer radius, held to 0 through 99 so that the hole stays smaller than
    // the oval; a non-finite setting counts as no hole.
    const double inner =
        std::isfinite(settings.ovalInnerRadius) ? std::clamp(settings.ovalInnerRadius, 0.0, 99.0) : 0.0;
    if (!inProgress)
        view->SelectAll(false, false, true, nullptr, false);
    // Degrees become 16.16 fixed point, so 90 turns into 5898240.
    const SFIXED startFixed = static_cast<SFIXED>(std::trunc(65536.0 * start));
    const SFIXED sweepFixed = static_cast<SFIXED>(std::trunc(65536.0 * sweep));
    PATH outer;
    PathMakePieShape(&outer, &r, closePath, startFixed, sweepFixed, inner / 100);
    PATH innerPath;
    // A separate inner path is made for an open path or a full turn. For a closed partial sweep
    // the inner radius reaches the shape through the ratio given to the outer path alone.
    const bool hole = inner > 0 && (!closePath || sweep == 360);
    if (hole) {
        const SPOINT c{static_cast<SCOORD>((int64_t{r.xmin} + r.xmax) / 2),
                       static_cast<SCOORD>((int64_t{r.ymin} + r.ymax) / 2)};
        // Dividing by 200 combines the percentage with halving the side: a width of 400 at 50
        // percent gives a dx of 100, half the outer radius of 200.
        const auto dx = static_cast<SCOORD>(std::trunc((double(r.xmax) - r.xmin) * inner / 200));
        const auto dy = static_cast<SCOORD>(std::trunc((double(r.ymax) - r.ymin) * inner / 200));
        const SRECT innerRect{c.x - dx, c.x + dx, c.y - dy, c.y + dy};
        PathMakePieShape(&innerPath, &innerRect, closePath, startFixed, sweepFixed, 0.0);
    }
    const MATRIX inverse = InPlaceInverse(view);
    PathTransform(&outer, &inverse);
    if (hole)
        PathTransform(&innerPath, &inverse);
    SHAPE t;
    ShapeInit(&t, &r);
    const SHAPE_LINE stroke = ShapeStroke(*tool, &r);
    const uint16_t line = ShapeLineIndex(&t, *tool, stroke);
    // Both outlines are in the shape before FillShapePath runs on the outer one, so the hole's
    // edges exist when the fill is applied.
    if (hole) {
        ShapeAddPath(&t, &innerPath, line, 0, 0);
        PathFree(&innerPath);
    }
    ShapeAddPath(&t, &outer, line, 0, 0);
    FillShapePath(&t, *tool, &outer, &r, view);
    PaintShapeStroke(&t, *tool);
    CPicObj* parent = primitive ? view->DestParent(false, false) : nullptr;
    if (parent && !tool->HasNoStrokeOrFill()) {
        auto* oval = new CPicOval;
        oval->SetObjectBits(CPicShape::kOvalObject);
        oval->rect = MappedRect(view, r);
        oval->startAngle = start;
        oval->endAngle = OvalAngle(settings.ovalEndAngle);
        oval->innerRadius = static_cast<float>(inner);
        oval->closePath = closePath;
        TakePrimitivePaint(oval, &t);
        // Comes after the rectangle, angles, radius and paint are set, since the primitive's shape
        // is rebuilt from its own fields here; t is not merged into it as the rectangle tool does.
        oval->UpdatePrimitiveShape();
        parent->AddChild(oval, CPicObj::kLast, nullptr);
        oval->Select(true, false);
    } else {
        PlacePlainShape(view, *tool, &t, inProgress != 0);
    }
    ShapeFree(&t);
    PathFree(&outer);
}
