#include "DrawingTools/PenTool.h"

#include <algorithm>
#include <cstdlib>

#include "AppFramework/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "Renderer/Draw.h"
#include "nubraui/ui/Input.h"

namespace {

constexpr int kPenEditFlags = 256;

bool Same(SPOINT a, SPOINT b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

CBezierPenTool::CBezierPenTool()
{
    ListenTo(GetUnlinkSketchViewBroadcaster());
}

CBezierPenTool::~CBezierPenTool() = default;

void CBezierPenTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    // Another tool ends the path open.
    if (!activate)
        FinishPath(false);
    KestoTOOL::Activate(activate, a, b, toolIndex);
}

bool CBezierPenTool::NearFirst(SPOINT point) const
{
    if (anchors.size() < 2 || !view)
        return false;
    const int tolerance = kCloseTolerancePixels * std::max(1, view->GetPixelSize());
    const SPOINT first = anchors.front().point;
    return std::abs(int64_t{point.x} - first.x) <= tolerance && std::abs(int64_t{point.y} - first.y) <= tolerance;
}

void CBezierPenTool::Tap(CSketchView* tapView, SPOINT point, signed char, signed char, signed char)
{
    if (!tapView)
        return;
    if (view != tapView) {
        FinishPath(false);
        view = tapView;
    }
    if (NearFirst(point)) {
        FinishPath(true);
        return;
    }
    // A second click on the last anchor adds nothing.
    if (!anchors.empty() && Same(anchors.back().point, point))
        return;
    anchors.push_back({point, point, point});
    Refresh();
}

void CBezierPenTool::DoubleTap(CSketchView* tapView, SPOINT point, signed char option, signed char shift,
                               signed char command)
{
    // The first click of the pair put the anchor (or closed the path).
    if (anchors.empty() || !Same(anchors.back().point, point))
        Tap(tapView, point, option, shift, command);
    FinishPath(false);
}

void CBezierPenTool::Shape(Anchor& anchor, SPOINT pointer)
{
    anchor.out = pointer;
    anchor.in = SPOINT{2 * anchor.point.x - pointer.x, 2 * anchor.point.y - pointer.y};
}

void CBezierPenTool::DragStarted(CSketchView* dragView, SPOINT start, SPOINT current, signed char, signed char,
                                 signed char)
{
    if (!dragView)
        return;
    if (view != dragView) {
        FinishPath(false);
        view = dragView;
    }
    dragging = true;
    closingDrag = NearFirst(start);
    if (closingDrag) {
        firstBefore = anchors.front();
        Shape(anchors.front(), current);
    } else {
        anchors.push_back({start, start, start});
        Shape(anchors.back(), current);
    }
    Refresh();
}

void CBezierPenTool::DragUpdate(CSketchView*, SPOINT current, SPOINT, SPOINT, signed char, signed char,
                                signed char)
{
    if (!dragging || anchors.empty())
        return;
    Shape(closingDrag ? anchors.front() : anchors.back(), current);
    Refresh();
}

void CBezierPenTool::DragFinished(CSketchView* dragView, SPOINT last, SPOINT start, signed char option,
                                  signed char shift, signed char command)
{
    if (!dragging)
        return;
    DragUpdate(dragView, last, last, start, option, shift, command);
    dragging = false;
    if (closingDrag) {
        closingDrag = false;
        FinishPath(true);
    }
}

void CBezierPenTool::DragAborted(CSketchView*, SPOINT, SPOINT, signed char, signed char, signed char)
{
    if (!dragging)
        return;
    dragging = false;
    if (closingDrag)
        anchors.front() = firstBefore;
    else if (!anchors.empty())
        anchors.pop_back();
    closingDrag = false;
    Refresh();
}

bool CBezierPenTool::KeyDown(CSketchView*, unsigned short, short keyCode, signed char, signed char, signed char)
{
    if (keyCode != nubraui::ui::kKeyReturn || anchors.empty())
        return false;
    FinishPath(false);
    return true;
}

void CBezierPenTool::BuildPath(const std::vector<Anchor>& points, bool closed, PATH* path)
{
    const size_t n = points.size();
    if (n < 2)
        return;
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const Anchor& a = points[i];
        const Anchor& b = points[(i + 1) % n];
        if (Same(a.out, a.point) && Same(b.in, b.point)) {
            PathAddPoint(path, &a.point, 0, 0, 0);
            PathAddPoint(path, &b.point, 0, 0, 0);
        } else {
            const SPOINT cubic[4] = {a.point, a.out, b.in, b.point};
            PathAddCubic(path, cubic);
        }
    }
}

bool CBezierPenTool::FinishPath(bool closed)
{
    std::vector<Anchor> points;
    points.swap(anchors);
    dragging = false;
    closingDrag = false;
    CSketchView* on = view;
    if (points.size() < 2 || !on) {
        if (on)
            on->InvalidateDocRect(nullptr, false, false);
        return false;
    }
    CDocumentPage* page = on->GetPage();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    PENCIL* paint = tools ? tools->Pencil() : nullptr;
    if (!page || !paint)
        return false;
    // The stroke and fill of the colour manager, as the shape tools take them.
    paint->LoadColours();
    const bool stroke = paint->StrokeUsable();
    const bool fill = closed && paint->FillUsable();
    if (!stroke && !fill)
        return false;

    SHAPE* dest = on->DestShape(false, false);
    if (!dest)
        return false;
    bool done = false;
    TransactionBlock block(page);
    block.BeginTransaction(kPenEditFlags, TransactionDescriptor(kEditPen));
    try {
        on->SelectAll(false, false, true, nullptr, false);
        PATH path;
        BuildPath(points, closed, &path);
        const MATRIX inPlace = on->GetInPlaceMatrix();
        MATRIX inverse;
        MatrixInvert(&inPlace, &inverse);
        PathTransform(&path, &inverse);
        SHAPE t;
        ShapeInit(&t, nullptr);
        SHAPE_LINE style = paint->strokeStyle;
        style.fill.style = SHAPE_FILL::fillSolid;
        ShapeAddPath(&t, &path, stroke ? ShapeFindLine(&t, &style) : 0, 0, 0);
        if (fill) {
            SHAPE_FILL area = paint->fillStyle;
            ShapePathFill(&t, ShapeFindFill(&t, &area), 1);
        }
        PathFree(&path);
        CPicObj* parent = tools->useObjectDrawingModel ? on->DestParent(false, false) : nullptr;
        if (parent) {
            auto* drawing = new CPicShape(true);
            drawing->SetObjectBits(CPicShape::kDrawingObject);
            ShapeMerge(&t, &drawing->shape, 3);
            parent->AddChild(drawing, CPicObj::kLast, nullptr);
            drawing->Select(true, false);
        } else {
            ShapeMerge(&t, dest, 3);
        }
        ShapeFree(&t);
        block.EndTransaction();
        done = true;
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
    on->InvalidateDocRect(nullptr, false, false);
    return done;
}

void CBezierPenTool::DropPath()
{
    anchors.clear();
    dragging = false;
    closingDrag = false;
    Refresh();
}

void CBezierPenTool::Refresh()
{
    if (view)
        view->InvalidateDocRect(nullptr, false, false);
}

void CBezierPenTool::Draw(CDraw* draw)
{
    if (!draw || anchors.size() < 2)
        return;
    PATH path;
    BuildPath(anchors, false, &path);
    SHAPE_LINE line{};
    line.style = SHAPE_LINE::lineSolid;
    line.capType = 1;
    line.joinType = 1;
    line.thickness = 1;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.rgb.alpha = 255;
    draw->DrawPathPlain(&path, &line, nullptr, false);
    PathFree(&path);
}

void CBezierPenTool::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    if (message.view == view) {
        anchors.clear();
        dragging = false;
        closingDrag = false;
        view = nullptr;
    }
}
