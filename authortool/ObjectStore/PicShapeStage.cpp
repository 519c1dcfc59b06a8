// The shape object on the stage: its bounds, its drawing through a drawing
// context, its movie export, snapping, hit testing and lasso answers, and
// what it tells the live stage.
#include "ObjectStore/PicShape.h"

#include <algorithm>
#include <string_view>

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeJoin.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicEnvelope.h"
#include "Renderer/DrawShapeLines.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/ProjectedInFront.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "History/Undo.h"
#include "Utility/Colors.h"

namespace {

// The marker the shape object puts on its first stroke style while it is
// drawn with highlighting (lineFlags, the style's second byte).
constexpr uint8_t kDrawMarker = 0x4;
// A solid stroke counts at least this thick in the exact bounds, twips.
constexpr int16_t kExactMinThickness = 40;
// Reported for a colour of 0, so that it differs from no colour at all.
constexpr uint32_t kNonZeroBlack = 0x00010101;

// Flag words of the live stage.
constexpr long kWordOutline = 0x80000000L;
// Drawing-context flags of outline drawing.
constexpr uint32_t kOutlineDrawing = 0x4008;
constexpr long kWordFlagged = 0x1000000L;
constexpr long kWordFull = 0x800000L;

struct ScratchShape {
    SHAPE s;
    ScratchShape() { ShapeInit(&s, nullptr); }
    ~ScratchShape() { ShapeFree(&s); }
    ScratchShape(const ScratchShape&) = delete;
    ScratchShape& operator=(const ScratchShape&) = delete;
};

// A primitive's handles on the stage: a round handle in the highlight
// colour at each control point. The points stay in the shape's own space
// (pixels): the stage places the marks of an object framed under its own
// placement by that placement, as the renderer draws the handles under the
// shape's matrix. The bits from 0x1000 up number the handles.
void DrawStagePrimitiveHandles(CPicShape& primitive, StageDisplayObject& display)
{
    constexpr int kColouredCircle = 0x802;
    SPOINT points[CPicShape::kMaxPrimitiveControlPts];
    const int n = std::min(primitive.GetPrimitiveControlPts(points), CPicShape::kMaxPrimitiveControlPts);
    for (int i = 0; i < n; ++i)
        display.drawFilledCircle(points[i].x / 20.0, points[i].y / 20.0, kColouredCircle | ((i + 1) << 12));
}

template <class F>
void ForEachEdge(SHAPE* shape, F f)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        f(e);
}

// The edge's curve in twips carried through m (null: none).
CURVE PlacedCurve(const SHAPE_EDGE* e, const MATRIX* m)
{
    CURVE c;
    CurveShift(&e->curve, -shapeUnitShift, &c);
    if (m)
        CurveTransform(&c, m);
    return c;
}

// A copy of the edge, in shape units, with its stroke style, in another shape.
void CopyEdgeWithStroke(SHAPE* to, const CURVE& curve, const SHAPE_LINE& line)
{
    SHAPE_EDGE* copy = nullptr;
    if (ShapeEdgeCreate(&curve, &copy) != 0)
        return;
    copy->line = ShapeFindLine(to, &line);
    ShapeMergeEdge(to, copy, 0, 3);
}

void GrowRect(SRECT* r, int64_t by)
{
    RectInset(-static_cast<SCOORD>(std::clamp<int64_t>(by, -coordHuge, coordHuge)), r);
}

bool LiveStageRunning(const CPicObj* object)
{
    CDocumentModel* doc = object->OwnerModel();
    return doc && doc->GetStagePlayer();
}

CPicShape* AsShape(CPicObj* object)
{
    return object && object->IsPicShape() ? static_cast<CPicShape*>(object) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Bounds

void CPicShape::CalculateCurrentBounds()
{
    RectSetEmpty(&rawBounds);
    RectSetEmpty(&strokeBounds);
    ScratchShape ragged;
    ForEachEdge(&shape, [&](SHAPE_EDGE* e) {
        const CURVE c = PlacedCurve(e, &matrix);
        SRECT r;
        CurveTightBounds(&c, &r);
        RectUnion(&rawBounds, &r, &rawBounds);
        if (e->line & styleIndexMask) {
            SHAPE_LINE line{};
            ShapeGetLine(&shape, e->line, &line);
            int64_t grow = line.thickness / 2;
            if (line.capType == 2)
                grow += line.thickness / 6;
            if (line.style == SHAPE_LINE::lineHatched && line.param6 != 0)
                grow += int64_t{line.thickness} * line.param6 / 12;
            GrowRect(&r, grow);
            if (line.style == SHAPE_LINE::lineRagged) {
                CURVE units = c;
                CurveShift(&units, shapeUnitShift);
                CopyEdgeWithStroke(&ragged.s, units, line);
            }
        }
        RectUnion(&strokeBounds, &r, &strokeBounds);
    });
    ShapeGetMiterBound(&shape, MatrixIsIdentity(&matrix) ? nullptr : &matrix, &strokeBounds, nullptr);
    if (ragged.s.nEdges > 0) {
        ScratchShape outlines;
        CDrawShapeLines lines(&outlines.s);
        lines.DrawShape(&ragged.s, false);
        ShapeSimplify(&outlines.s);
        SRECT b;
        ShapeBounds(&outlines.s, 0, nullptr, &b);
        RectShift(&b, -shapeUnitShift);
        RectUnion(&strokeBounds, &b, &strokeBounds);
    }
    boundsValid = !(shape.flags & SHAPE::shapeChangeNotified);
}

void CPicShape::CalculateExactBounds(CPicBounds* bounds, SHAPE* s)
{
    const bool running = LiveStageRunning(this);
    MATRIX measure = bounds->m_matrix;
    if (s == &shape || running)
        MatrixConcat(&matrix, &bounds->m_matrix, &measure);
    SRECT result;
    RectSetEmpty(&result);
    bool miters = false;
    ScratchShape styled;
    ForEachEdge(s, [&](SHAPE_EDGE* e) {
        const CURVE c = PlacedCurve(e, &measure);
        SRECT r;
        CurveTightBounds(&c, &r);
        SHAPE_LINE line{};
        if (e->line & styleIndexMask)
            ShapeGetLine(s, e->line, &line);
        if (!bounds->WithStrokes()) {
            RectUnion(&result, &r, &result);
            if ((e->line & styleIndexMask) && bounds->WantsDottedStrokes() &&
                (line.style == SHAPE_LINE::lineDotted || line.style == SHAPE_LINE::lineStipple))
                CopyEdgeWithStroke(&styled.s, e->curve, line);
            return;
        }
        if (!(e->line & styleIndexMask)) {
            RectUnion(&result, &r, &result);
            return;
        }
        if (line.style != SHAPE_LINE::lineSolid) {
            if (strokeOutlineShape.nEdges == 0)
                CopyEdgeWithStroke(&styled.s, e->curve, line);
            return;
        }
        const SCOORD half = std::max<int16_t>(GetLineThickness(&bounds->m_matrix, &line), kExactMinThickness) / 2;
        GrowRect(&r, half);
        if (line.joinType == 0)
            miters = true;
        if (line.capType == 2) {
            // The outer corners of both square caps.
            const SPOINT* ends[2][2] = {{&c.anchor1, c.control == c.anchor1 ? &c.anchor2 : &c.control},
                                        {&c.anchor2, c.control == c.anchor2 ? &c.anchor1 : &c.control}};
            for (const auto& end : ends) {
                SPOINT d{end[0]->x - end[1]->x, end[0]->y - end[1]->y};
                PointNormalize(&d, half);
                const SPOINT ahead{end[0]->x + d.x, end[0]->y + d.y};
                const SPOINT a{ahead.x + d.y, ahead.y - d.x}, b{ahead.x - d.y, ahead.y + d.x};
                RectUnionPoint(&a, &r);
                RectUnionPoint(&b, &r);
            }
        }
        RectUnion(&result, &r, &result);
    });
    if (miters)
        ShapeGetMiterBound(&shape, &measure, &result, &bounds->m_matrix);
    if (strokeOutlineShape.nEdges > 0 && s != &strokeOutlineShape) {
        CalculateExactBounds(bounds, &strokeOutlineShape);
    } else if (styled.s.nEdges > 0) {
        ScratchShape outlines;
        CDrawShapeLines lines(&outlines.s);
        if (!running)
            lines.ConcatGeom(&matrix);
        lines.DrawShape(&styled.s, false);
        ShapeSimplify(&outlines.s);
        CalculateExactBounds(bounds, &outlines.s);
    }
    bounds->Add(&result);
}

void CPicShape::GetBounds(CPicBounds* bounds, bool noCenters, bool allLayers)
{
    if (!boundsValid)
        CalculateCurrentBounds();
    if (bounds->Exact()) {
        CalculateExactBounds(bounds, &shape);
    } else {
        // The cached rectangle lies in the parent's space; the record's
        // matrix places it, as it places what the exact measure adds.
        SRECT r = bounds->WithStrokes() ? strokeBounds : rawBounds;
        if (!RectIsEmpty(&r) && !MatrixIsIdentity(&bounds->m_matrix))
            MatrixTransformRect(&bounds->m_matrix, &r, &r);
        bounds->Add(&r);
    }
    CPicObj::GetBounds(bounds, noCenters, true);
}

void CPicShape::GetShapeBounds(CPicBounds* bounds)
{
    if (!boundsValid)
        CalculateCurrentBounds();
    bounds->Add(bounds->WithStrokes() ? &strokeBounds : &rawBounds);
}

void CPicShape::GetEffectBounds(CPicBounds* bounds, MATRIX* m)
{
    if (!boundsValid)
        CalculateCurrentBounds();
    SRECT r = strokeBounds;
    if (m)
        MatrixTransformRect(m, &r, &r);
    bounds->Add(&r);
    CPicObj::GetEffectBounds(bounds, m);
}

void CPicShape::GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* m3d, SPOINT* corners)
{
    if (!boundsValid)
        CalculateCurrentBounds();
    SRECT r = strokeBounds;
    if (m3d && !RectIsEmpty(&r)) {
        ProjectedPlaneContents::Gather(strokeBounds);
        Project2DBoundsInFront(GetStagePlayer(), m3d, &strokeBounds, &r, corners);
    }
    bounds->Add(&r);
    CPicObj::GetPerspectiveBounds(bounds, m3d, corners);
}

namespace {

// The edges in the shape's own space, each grown by half its stroke.
void RawEdgeBounds(SHAPE* shape, SRECT* out)
{
    RectSetEmpty(out);
    ForEachEdge(shape, [&](SHAPE_EDGE* e) {
        const CURVE c = PlacedCurve(e, nullptr);
        SRECT r;
        CurveTightBounds(&c, &r);
        if (e->line & styleIndexMask) {
            SHAPE_LINE line{};
            ShapeGetLine(shape, e->line, &line);
            GrowRect(&r, line.thickness / 2);
        }
        RectUnion(out, &r, out);
    });
}

} // namespace

void CPicShape::GetRawBounds(CPicBounds* bounds)
{
    SRECT r;
    RawEdgeBounds(&shape, &r);
    bounds->Add(&r);
    CPicObj::GetRawBounds(bounds);
}

void CPicShape::GetEnvelopeBounds(CPicBounds* bounds)
{
    SRECT r;
    RawEdgeBounds(m_envelope ? &m_envelope->shape : &shape, &r);
    bounds->Add(&r);
    CPicObj::GetRawBounds(bounds);
}

void CPicShape::GetKeylineBounds(SRECT* rect)
{
    // The transformation point is no part of the geometry.
    CPicBounds raw;
    raw.m_includeCenters = false;
    GetRawBounds(&raw);
    *rect = raw.m_rect;
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 0;
    GetShapeSelectedStroke(&shape, &line, true);
    if (!RectIsEmpty(rect))
        RectInset(line.thickness / 2, rect);
}

// ---------------------------------------------------------------------------
// Drawing, export and snapping

void CPicShape::Draw(CDraw* draw)
{
    if (draw->excludedObject == this)
        return;
    const bool layer = draw->BeginBlendLayer(1);
    const bool group = (draw->drawFlags2 & CDraw::kGroupOutput) != 0;
    if (group)
        draw->DoGroup(true);
    if (!boundsValid || RectTestIntersect(&strokeBounds, &draw->clipRect) ||
        (draw->drawFlags2 & CDraw::kDrawEverything)) {
        CDrawState state;
        draw->Save(&state);
        draw->ConcatGeom(&matrix);
        // An object changed as a whole is drawn whole.
        if ((draw->drawFlags & CDraw::kDrawChangedOnly) && (m_stateBits & kSelfChanged))
            draw->drawFlags &= static_cast<uint16_t>(~CDraw::kDrawChangedOnly);
        bool marked = false;
        if (!(draw->drawFlags2 & CDraw::kNoSelectionMarks) && draw->editableFrame) {
            if (IsFloater()) {
                if (IsSelected() && GetParent() == draw->editableFrame)
                    draw->drawFlags |= CDraw::kHighlightAllStrokes;
                else
                    draw->drawFlags &= static_cast<uint16_t>(~CDraw::kHighlightAllStrokes);
            } else if (this == draw->editableFrame) {
                draw->drawFlags |= CDraw::kHighlightSelectedStrokes;
            } else {
                draw->drawFlags &= static_cast<uint16_t>(~CDraw::kHighlightSelectedStrokes);
            }
            if (shape.nLines > 0) {
                shape.lines[0].lineFlags |= kDrawMarker;
                marked = true;
            }
        }
        // What the shape drew last time serves again while no change is
        // pending.
        if (m_stateBits & (kSelfChanged | kChildrenChanged))
            drawEdges.Drop();
        else
            draw->shapeEdges = &drawEdges;
        try {
            draw->DrawShape(&shape, draw->shapeDrawFlag);
        } catch (...) {
            draw->shapeEdges = nullptr;
            if (marked)
                shape.lines[0].lineFlags &= static_cast<uint8_t>(~kDrawMarker);
            draw->Restore(&state);
            throw;
        }
        draw->shapeEdges = nullptr;
        if (marked && shape.nLines > 0)
            shape.lines[0].lineFlags &= static_cast<uint8_t>(~kDrawMarker);
        draw->Restore(&state);
    }
    if (IsPicOval() || IsPicRect()) {
        DrawPrimitiveHandle(draw);
    } else {
        CPicObj::Draw(draw);
        // A selected group or drawing object of the edited frame shows its
        // box (loose art shows its hatching instead).
        if (IsSelected() && !IsFloater() && draw->editableFrame && GetParent() == draw->editableFrame &&
            !draw->suppressDecoration && !(draw->drawFlags2 & CDraw::kNoSelectionMarks)) {
            CDrawState boxState;
            draw->Save(&boxState);
            draw->Concat(&matrix);
            SRECT keyline;
            GetKeylineBounds(&keyline);
            if (!RectIsEmpty(&keyline))
                DrawHighlightRect(draw, &keyline, true);
            draw->Restore(&boxState);
        }
    }
    if (group)
        draw->DoGroup(false);
    if (layer)
        draw->EndBlendLayer();
    DrawUnderBezier(draw);
}

void CPicShape::Invalidate(int kind)
{
    drawEdges.Drop();
    CPicObj::Invalidate(kind);
}

void CPicShape::DrawPrimitiveHandle(CDraw* draw)
{
    if (!IsSelected() || IsFloater() || !draw->editableFrame || GetParent() != draw->editableFrame)
        return;
    CDrawState state;
    draw->Save(&state);
    draw->Concat(&matrix);
    SRECT keyline;
    GetKeylineBounds(&keyline);
    DrawHighlightRect(draw, &keyline, true);
    SPOINT points[kMaxPrimitiveControlPts];
    const int n = GetPrimitiveControlPts(points);
    SRGB colour = CDrawSelectionBits::GetDefaultHiliteColor();
    CDrawSelectionBits::s_objectType = 3;
    for (int i = 0; i < n; ++i)
        draw->DrawHandle(&points[i], 0x802, &colour);
    CDrawSelectionBits::s_objectType = 0;
    draw->Restore(&state);
}

void CPicShape::DrawMovie(IMovieBuilder* builder)
{
    if (shape.nEdges > 0)
        builder->DrawObject(this, 0, nullptr);
    CPicObj::DrawMovie(builder);
    builder->ShowWarningsIfNeeded(this);
}

void CPicShape::Snap(SnapRecord* record)
{
    const MATRIX saved = record->matrix;
    record->Concat(&matrix);
    record->SnapToShape(&shape);
    record->matrix = saved;
    CPicObj::Snap(record);
}

// ---------------------------------------------------------------------------
// Hit testing and lassos

bool CPicShape::HitTest(CPicHitTest* test)
{
    if (CPicObj::HitTest(test))
        return true;
    SHAPE_HIT hit{};
    MatrixInvert(&matrix, &hit.mat);
    hit.point = test->point;
    hit.tolerance = test->tolerance;
    hit.minTolerance = test->tolerance2;
    hit.outlinesOnly = test->outlinesOnly ? 1 : 0;
    ShapeHitTest(&shape, &hit);
    if (!hit.hitContour && !hit.hitEdge) {
        if (test->hitHandles && IsPicOval() && !ShapeHasFill(&shape)) {
            SPOINT at;
            bool overlap;
            return HitHandle(&at, &test->point, test->tolerance, &overlap) >= 0;
        }
        return false;
    }
    if (test->colour) {
        uint32_t colour = 0;
        if (hit.hitEdge && (hit.hitEdge->line & styleIndexMask)) {
            SHAPE_LINE line{};
            ShapeGetLine(&shape, hit.hitEdge->line, &line);
            colour = line.fill.color.all;
        } else if (hit.hitContour) {
            SHAPE_FILL fill{};
            ShapeGetFill(&shape, hit.hitContour->fill, &fill);
            colour = fill.color.all;
        }
        *test->colour = colour == 0 ? kNonZeroBlack : colour;
        if (test->colourFound)
            *test->colourFound = true;
    }
    return true;
}

int CPicShape::HitHandle(SPOINT* out, SPOINT* point, int tolerance, bool* overlap)
{
    if (overlap)
        *overlap = false;
    SPOINT points[kMaxPrimitiveControlPts];
    const int n = std::min(GetPrimitiveControlPts(points), kMaxPrimitiveControlPts);
    const int64_t half = tolerance / 2;
    auto near = [half](const SPOINT& a, const SPOINT& b) {
        return std::llabs(int64_t{a.x} - b.x) <= half && std::llabs(int64_t{a.y} - b.y) <= half;
    };
    for (int i = 0; i < n; ++i) {
        SPOINT placed;
        MatrixTransformPoint(&matrix, &points[i], &placed);
        if (!near(placed, *point))
            continue;
        *out = placed;
        if (overlap) {
            int partner = -1;
            if (IsPicRect()) {
                static constexpr int pairs[8] = {7, 2, 1, 4, 3, 6, 5, 0};
                partner = pairs[i];
            } else if (IsPicOval() && (i == 2 || i == 3)) {
                partner = i == 2 ? 3 : 2;
            }
            *overlap = partner >= 0 && partner < n && near(points[i], points[partner]);
        }
        return i;
    }
    return -1;
}

int CPicShape::PathCompare(PATH* path, int frame, bool flag)
{
    int verdict = CPicObj::PathCompare(path, frame, flag);
    if (verdict == 3)
        return 3;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const CURVE c = PlacedCurve(e, &matrix);
        // The path's own codes: 2 inside, 1 outside, as every other kind of
        // object answers.
        const int answer = PathCurveIn(path, &c);
        if (answer == pathCrossing)
            return 3;
        if (verdict != 0 && verdict != answer)
            return 3;
        verdict = answer;
    }
    return verdict;
}

// ---------------------------------------------------------------------------
// The live stage

bool CPicShape::ComputeHighlight(StageDisplayObject* d, IStagePlayer* player, bool requireSelected, bool checkView)
{
    if (checkView && (!player || !d->View() || player->ViewHidesEdges(d->View()) ||
                      player->ViewShowsCurveHandles(d->View())))
        return false;
    if (IsFloater())
        return player && player->FloaterHighlight() && (d->Flags() & StageDisplayObject::kFloaterHighlight) &&
               (!requireSelected || IsSelected());
    return (d->Flags() & StageDisplayObject::kHighlightTarget) && player && player->ToolsAllowShapeHighlight() &&
           ShapeHasSelection(&shape);
}

bool CPicShape::FramedWhenSelected() const
{
    return IsGroup() || (!IsPicFrame() && !IsFloater() && !IsPicOval() && !IsPicRect() && GetObjectBits() != 0);
}

bool CPicShape::PrepareSelectionFeedback(StageDisplayObject* d)
{
    if (!d)
        return false;
    // A selected group is framed round its members' keylines in the
    // group's highlight colour, as the renderer frames it; its display
    // lies unmoved, so the frame is placed by the group's matrix, along
    // its sides when the group is turned or skewed. A drawing object is
    // framed so round its own keylines. A group being edited in place (its
    // display held on the level entered) shows no frame, as the renderer
    // draws none round the group it edits.
    IStagePlayer* player = d->Player();
    CStagePlayerView* view = d->View();
    if (FramedWhenSelected() && IsSelected() && !IsFloater() && player && view && !player->ViewHidesEdges(view) &&
        !player->SuppressesSelectionFeedback() && player->DrawsSelections() &&
        !(d->Flags() & StageDisplayObject::kHiddenForInPlaceEdit)) {
        SRECT keyline;
        GetKeylineBounds(&keyline);
        if (!RectIsEmpty(&keyline)) {
            d->SetSelectionKind(GetHiliteCategory());
            d->SetSelectionFrame(&matrix);
            d->Select(true, stageOutlineColor(), &keyline, true);
            // A primitive shows its handles over the frame, placed by it,
            // under every tool, as the renderer draws them.
            if (IsPicOval() || IsPicRect())
                DrawStagePrimitiveHandles(*this, *d);
            return true;
        }
    }
    // A selected shape shows its selection on the stage through the
    // highlight of its edges; the selection sprite stays hidden.
    d->ShowSelectionSprite(false);
    return false;
}

void CPicShape::RecordSelf(IStagePlayer* player)
{
    player->AddChild(GetParent(), this, GetPrev());
    if (IsFloater() && (shape.flags & SHAPE::shapeChangeNotified))
        player->CacheChangedObjects(this);
}

StageDisplayObject* CPicShape::CreateDisplayObject(DrawContext* ctx)
{
    const bool inParent = ctx->parentDisplay && !(ctx->flags & 0x16);
    return ctx->player->GetMemoryManager().CreateStageDisplayShape(this, inParent);
}

void CPicShape::LoadDisplayObject(StageDisplayObject* d, DrawContext* ctx)
{
    DisplayShape content = d->Shape();
    if (shape.nEdges == 0 && ctx && !(ctx->flags & 0x100)) {
        SRECT empty;
        RectSetEmpty(&empty);
        content.SetFlagsAndBounds(0, 0, empty, false, 0);
        return;
    }
    long first = d->IsOutlineMode() ? kWordOutline : 0;
    long second = d->IsOutlineMode() ? 0x46200000L : 0xC6200000L;
    if (!boundsValid)
        CalculateCurrentBounds();
    SRECT bounds = strokeBounds;
    IStagePlayer* player = ctx && ctx->player ? ctx->player : GetStagePlayer();
    const bool highlight = ComputeHighlight(d, player, true, true);
    d->ClearTransform();
    if (ctx) {
        if (ctx->flags & 4)
            first += kWordFlagged;
        else
            second += kWordFlagged;
        if (ctx->flags & 0x100) {
            bounds = FullBounds();
            first += kWordFull;
        } else {
            second += kWordFull;
        }
    }
    content.SetFlagsAndBounds(first, second, bounds, highlight, static_cast<long>(d->Atom()));
}

bool CPicShape::DisplayObjectDirty(StageDisplayObject* d, DrawContext* ctx)
{
    IStagePlayer* player = ctx && ctx->player ? ctx->player : GetStagePlayer();
    return ComputeHighlight(d, player, false, true) != d->Shape().ShowingHighlightSelection();
}

bool CPicShape::UpdateSelf(IStagePlayer* player)
{
    if (!boundsValid)
        CalculateCurrentBounds();
    SRECT full = FullBounds();
    const bool visible = shape.nEdges > 0;
    SRECT shapeBounds = strokeBounds;
    if (!visible)
        RectSetEmpty(&shapeBounds);
    if (player && player->StrokeAllowance() && shape.nLines > 0) {
        int16_t widest = 0;
        for (uint16_t i = 0; i < shape.nLines; ++i)
            widest = std::max(widest, shape.lines[i].thickness);
        GrowRect(&shapeBounds, widest);
    }
    long first = 0, second = 0x46000000L;
    bool redraw = false;
    // Where the player was told the drawing changed (its displays placed
    // as the shape is, each matrix cleared first).
    const SRECT* within = player ? player->ChangeAreaOf(this) : nullptr;
    for (StageDisplayObject* d : StageDisplayList()) {
        if (d->visible() != visible)
            redraw = true;
        const bool highlight = ComputeHighlight(d, player, true, true);
        d->ClearTransform();
        PrepareSelectionFeedback(d);
        if (d->IsOutlineMode())
            first += kWordOutline;
        else
            second += kWordOutline;
        DisplayShape content = d->Shape();
        const bool flattened = content.IsFlattenedShape();
        SRECT& bounds = flattened ? full : shapeBounds;
        content.SetFlagsAndBounds(first, second, bounds, highlight, static_cast<long>(d->Atom()),
                                  flattened ? nullptr : within);
    }
    if (player) {
        for (const auto& [key, handle] : symbolStageShapes) {
            if (nonShapeChildCount != 0)
                player->SetFlagsAndBounds(handle, 0, kWordFull, shapeBounds);
            else
                player->SetFlagsAndBounds(handle, kWordFull, 0, full);
        }
    }
    if (CPicObj* parent = GetParent())
        parent->UpdateFoldedObject(player);
    if (player && redraw)
        player->CacheDirtySymbol(OwnerPage());
    return !(shape.flags & SHAPE::shapeChangeNotified);
}

void CPicShape::DragSelf(IStagePlayer* player, MATRIX* m, int flag)
{
    if (m_inDrag)
        return;
    m_inDrag = true;
    if (m_activeDisplay)
        m_activeDisplay->Transform(*m);
    m_inDrag = false;
}

bool CPicShape::BuildEdges(IStagePlayer* player, uint32_t bits, void* target, SRECT* rect)
{
    SRECT grid;
    if (rect) {
        grid = *rect;
    } else {
        RectSetEmpty(&grid);
        if (bits & 0x200000)
            if (CDocumentPage* page = OwnerPage(); page && page->GetScale9())
                page->GetScale9Rect(grid);
    }
    SHAPE* chosen = (bits & 0x2000000) ? &alternateShape : &shape;
    const MATRIX& m = (bits & 0x40000000) ? displayMatrix : matrix;
    if (bits & 0x20000000) {
        if (bits & 0x80000000)
            player->BuildOutlineShapeFill(this, chosen, m, bits, grid);
        else
            player->BuildShapeFill(this, chosen, m, bits, grid);
    } else if (bits & 0x10000000) {
        player->BuildShapeStroke(this, &shape, m, bits, grid);
        if (!(bits & 0x8000000))
            player->BuildShapeStroke(this, chosen, m, bits | 0x20000000, grid);
    } else if (bits & 0x1000000) {
        player->BuildMaskShape(this, chosen, m, bits, grid);
    } else if (bits & 0x80000000) {
        player->BuildOutlineShape(this, chosen, m, bits, grid);
    } else {
        player->BuildShape(this, chosen, m, bits, grid);
    }
    if (bits & 0x800000) {
        for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
            if (CPicShape* s = AsShape(child))
                s->BuildEdges(player, bits, target, rect);
    }
    return true;
}

StageDisplayObject* CPicShape::StageDrawImpl(DrawContext* ctx, bool drawChildren)
{
    IStagePlayer* player = ctx->player;
    if (!player)
        return nullptr;
    // One display object under each parent, taken again by later drawings.
    StageDisplayObject* d = DisplayObjectUnder(ctx->parentKey);
    if (!d) {
        d = CreateDisplayObject(ctx);
        if (!d)
            return nullptr;
        m_displayObjects[ctx->parentKey] = d;
    }
    if (!m_activeDisplay)
        m_activeDisplay = d;
    player->AddChildToParentAt(d->Atom(), ctx->parentKey, ctx->childIndex);
    ++ctx->childIndex;
    // Whether this shape or one inside it takes the highlight, the objects
    // drawn after it see the highlight parent the drawing came with.
    CPicObj* const highlightParent = ctx->highlightParent;
    SetHighlightParent(ctx, d);
    // The drawing's flags first: they choose the words it is loaded with.
    // A floater's highlight is allowed where its parent is the highlight
    // parent (the frame the view edits), as the renderer highlights a
    // floater of the frame it edits: lifted parts in a keyframe or in a
    // drawing object entered, or put back there by Redo, not in a drawing
    // object the view does not edit nor in a locked layer.
    d->SetDrawContext(ctx, GetParent() && GetParent() == ctx->highlightParent);
    LoadDisplayObject(d, ctx);
    if (drawChildren && GetFirstChild()) {
        DrawContext inner = *ctx;
        inner.parentKey = d->Atom();
        inner.parentDisplay = d;
        // One place per child from the shape's first entry: a child that
        // draws nothing this time (left out, or failed) keeps its place, so
        // the children after it are not moved down into it.
        long index = GetFirstEntryInContentSprite();
        for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
            inner.childIndex = index++;
            child->stageDraw(&inner);
        }
    }
    ctx->highlightParent = highlightParent;
    PrepareNewSelectionFeedback(d);
    return d;
}

// Drawn on the stage while selected (a primitive its tool has just made
// and selected, a group just made, whose selection reached the document
// before its display existed), a shape shows its selection at once, as the
// renderer draws it: a primitive's frame and handles, a group's frame.
void CPicShape::PrepareNewSelectionFeedback(StageDisplayObject* d)
{
    if (IsSelected() && d == m_activeDisplay)
        PrepareSelectionFeedback(d);
}

StageDisplayObject* CPicShape::stageDraw(DrawContext* ctx)
{
    if (!ctx || ctx->excluded == this || StageDisplayHeldElsewhere(ctx->parentKey))
        return nullptr;
    const bool folded = (ctx->flags & 6) == 2 && nonShapeChildCount == 0;
    const uint32_t saved = ctx->flags;
    if (folded) {
        ctx->flags |= 0x180;
    } else {
        ctx->flags |= 0x80;
        ctx->flags &= ~0x100u;
    }
    StageDisplayObject* d = StageDrawImpl(ctx, !folded);
    ctx->flags = saved;
    return d;
}

void CPicShape::stageDrawSymbol(DrawContext* ctx)
{
    IStagePlayer* player = ctx->player;
    if (!player)
        return;
    const int64_t key = ctx->parentKey;
    auto found = symbolStageShapes.find(key);
    const int64_t handle = found != symbolStageShapes.end()
                               ? found->second
                               : (symbolStageShapes[key] = player->GetMemoryManager().CreateExternalShape(this));
    long first, second;
    if (ctx->flags & kOutlineDrawing) {
        player->ApplyOutlineColor(handle, ctx->outlineColor);
        first = kWordOutline;
        second = 0;
    } else {
        player->ClearColorTransform(handle);
        first = 0x200000L;
        second = kWordOutline;
    }
    player->ClearTransform(handle);
    player->AddChildToParentAt(handle, ctx->parentKey, ctx->childIndex);
    ctx->childIndex = player->ChildCount(ctx->parentKey);
    if (ctx->flags & 4)
        first += kWordFlagged;
    else
        second += kWordFlagged;
    if (!boundsValid)
        CalculateCurrentBounds();
    SRECT bounds;
    if (nonShapeChildCount != 0) {
        for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
            if (CPicShape* s = AsShape(child)) {
                s->stageDrawSymbol(ctx);
                ctx->childIndex = player->ChildCount(ctx->parentKey);
            }
        }
        second += kWordFull;
        bounds = strokeBounds;
    } else {
        bounds = FullBounds();
        first += kWordFull;
    }
    player->SetFlagsAndBounds(handle, first, second, bounds);
}

void CPicShape::ClearSymbolStage(int64_t key, IStagePlayer* player)
{
    auto found = symbolStageShapes.find(key);
    if (found == symbolStageShapes.end())
        return;
    const int64_t handle = found->second;
    symbolStageShapes.erase(found);
    player->RemoveFromParent(handle);
    player->GetMemoryManager().FreeExternalShape(handle);
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        if (CPicShape* s = AsShape(child))
            s->ClearSymbolStage(key, player);
}

void CPicShape::RemoveFromStage()
{
    m_displayObjects.clear();
    m_activeDisplay = nullptr;
    if (IStagePlayer* player = GetStagePlayer()) {
        for (const auto& [key, handle] : symbolStageShapes) {
            player->RemoveFromParent(handle);
            player->GetMemoryManager().FreeExternalShape(handle);
        }
    }
    symbolStageShapes.clear();
}

void CPicShape::stageSetActiveObjects(DrawContext* ctx)
{
    StageDisplayObject* d = ctx ? DisplayObjectUnder(ctx->parentKey) : nullptr;
    if (!d)
        return;
    m_activeDisplay = d;
    DrawContext inner = *ctx;
    inner.parentKey = d->Atom();
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        child->stageSetActiveObjects(&inner);
}

void CPicShape::ForgetStageDisplays()
{
    symbolStageShapes.clear();
    m_displayObjects.clear();
    m_activeDisplay = nullptr;
}

void CPicShape::ForgetStageDisplay(StageDisplayObject* d)
{
    for (auto it = m_displayObjects.begin(); it != m_displayObjects.end();)
        it = it->second == d ? m_displayObjects.erase(it) : std::next(it);
    if (m_activeDisplay == d)
        m_activeDisplay = nullptr;
}

void CPicShape::ReleaseStagePlayerDisplayObjs(IStagePlayer* player)
{
    // The live stage is going away with its shapes.
    ForgetStageDisplays();
    CPicObj::ReleaseStagePlayerDisplayObjs(player);
}

bool CPicShape::ClearStage(int64_t parentId, IStagePlayer* player)
{
    StageDisplayObject* d = DisplayObjectUnder(parentId);
    if (!d)
        return false;
    if (!player)
        player = d->Player();
    ForgetStageDisplay(d);
    if (player) {
        const int64_t inside[3] = {d->Atom(), d->contentSprite(), d->content()};
        for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
            for (const int64_t parent : inside)
                if (parent)
                    child->ClearStage(parent, player);
        player->RemoveFromParent(d->Atom());
    }
    d->Destroy();
    return true;
}

void CPicShape::UpdateDisplayMatrix(bool prepare)
{
    if (shape.nEdges > 0) {
        if (!boundsValid)
            CalculateCurrentBounds();
        for (StageDisplayObject* d : StageDisplayList()) {
            d->Shape().SetBounds(strokeBounds);
            d->ClearTransform();
            if (prepare)
                PrepareSelectionFeedback(d);
        }
        if (CPicObj* parent = GetParent())
            parent->UpdateFoldedObject(GetStagePlayer());
    } else {
        // A group (no edges of its own) is framed by its matrix: turned
        // or moved, its frame follows.
        for (StageDisplayObject* d : StageDisplayList()) {
            d->ClearTransform();
            if (prepare)
                PrepareSelectionFeedback(d);
        }
    }
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        if (CPicShape* s = AsShape(child))
            s->UpdateDisplayMatrix(false);
}

void CPicShape::UpdateDisplayTransform(MATRIX* m, int mode)
{
    if (!m)
        return;
    if (mode == 0)
        CPicObj::UpdateDisplayTransform(m, 0);
    if (!m_activeDisplay)
        return;
    if (mode == 1) {
        std::swap(matrix, *m);
        CalculateCurrentBounds();
        std::swap(matrix, *m);
        boundsValid = false;
        displayMatrix = *m;
    } else if (!boundsValid) {
        CalculateCurrentBounds();
    }
    m_activeDisplay->Shape().SetBounds(strokeBounds);
}

void CPicShape::SetHighlightParent(DrawContext* ctx, StageDisplayObject* d)
{
    if (!ctx->highlightParent && (ctx->flags & 0x20)) {
        d->SetFlag(StageDisplayObject::kHighlightTarget, true);
        ctx->highlightParent = this;
    } else {
        d->SetFlag(StageDisplayObject::kHighlightTarget, false);
    }
}

void CPicShape::UpdateSelectionForHideEdgesAndDisplayBezierCurveHandles()
{
    StageDisplayObject* d = m_activeDisplay;
    if (!d)
        return;
    if (IsSelected())
        PrepareSelectionFeedback(d);
    const bool highlight = ComputeHighlight(d, GetStagePlayer(), false, false);
    if (!highlight)
        return;
    IStagePlayer* player = GetStagePlayer();
    const bool hidden = !player || !d->View() || player->ViewHidesEdges(d->View()) ||
                        player->ViewShowsCurveHandles(d->View());
    d->Shape().ShowHilightSelection(!hidden);
}

void CPicShape::SetInTransformDrag(int mode, std::list<CPicShape*>& list)
{
    if (m_activeDisplay) {
        // Until the drag gives one, the shape shows under its own matrix.
        if (mode == 1)
            displayMatrix = matrix;
        m_activeDisplay->Shape().SetSizingMode(mode);
        if (mode == 0)
            m_activeDisplay->ClearTransform();
    }
    if (mode == 2 || mode == 4) {
        if (GetMultiPicObj() || IsFloater()) {
            list.push_back(this);
        } else if (m_activeDisplay) {
            m_activeDisplay->ShowSelectionSprite(false);
            m_activeDisplay->Shape().SetSizingMode(0);
        }
    }
}

void CPicShape::SetDistortBounds(SRECT* rect)
{
    if (m_activeDisplay)
        m_activeDisplay->Shape().SetBounds(*rect);
}

bool CPicShape::HasStagePresence() const
{
    return m_activeDisplay != nullptr || !m_displayObjects.empty() || !symbolStageShapes.empty();
}

std::vector<StageDisplayObject*> CPicShape::StageDisplayList() const
{
    std::vector<StageDisplayObject*> list;
    list.reserve(m_displayObjects.size());
    for (const auto& [parent, d] : m_displayObjects)
        if (d)
            list.push_back(d);
    return list;
}
