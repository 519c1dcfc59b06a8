// The handles the stage view draws over the selection: the selection
// proxy (a multiple selection as one transformable thing), the handle
// rectangle that follows the handle mode, the bounding box with its eight
// handles and transformation point, the distort quadrilateral, the
// envelope, the point box, and the handles of a gradient or bitmap fill
// being edited.
#include "SketchView/SketchView.h"
#include "SketchView/ProxyUndoItem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "History/Undo.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicEnvelope.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Renderer/Draw.h"
#include "playerengine/Bitmap.h"

namespace {

constexpr uint16_t kTransformHandle = 132;
constexpr uint16_t kControlHandle = 136;
constexpr uint16_t kCentreHandle = 258;
constexpr int32_t kGradientRadius = 16384;

SHAPE_LINE BoxLine()
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 1;
    line.miterLimit = 768;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = 0xFF000000u;
    return line;
}

void PlainSegment(CDraw* draw, const SPOINT& a, const SPOINT& b)
{
    SHAPE_LINE line = BoxLine();
    PATH path;
    PathAddPoint(&path, &a, 0, 0, 2);
    PathAddPoint(&path, &b, 0, 0, 2);
    draw->DrawPathPlain(&path, &line, nullptr, false);
}

SPOINT Mapped(const MATRIX* m, const SPOINT& p)
{
    if (!m)
        return p;
    SPOINT out;
    MatrixTransformPoint(m, &p, &out);
    return out;
}

// The handle points of a rectangle, y growing downwards: 0 top left, 1 top
// right, 2 bottom right, 3 bottom left, 4 top middle, 5 right middle, 6
// bottom middle, 7 left middle, 8 the centre.
SPOINT RectPoint(const SRECT& r, int index)
{
    const SCOORD cx = static_cast<SCOORD>((int64_t{r.xmin} + r.xmax) / 2);
    const SCOORD cy = static_cast<SCOORD>((int64_t{r.ymin} + r.ymax) / 2);
    switch (index) {
    case 0: return SPOINT{r.xmin, r.ymin};
    case 1: return SPOINT{r.xmax, r.ymin};
    case 2: return SPOINT{r.xmax, r.ymax};
    case 3: return SPOINT{r.xmin, r.ymax};
    case 4: return SPOINT{cx, r.ymin};
    case 5: return SPOINT{r.xmax, cy};
    case 6: return SPOINT{cx, r.ymax};
    case 7: return SPOINT{r.xmin, cy};
    default: return SPOINT{cx, cy};
    }
}

SPOINT Middle(const SPOINT& a, const SPOINT& b)
{
    return SPOINT{static_cast<SCOORD>((int64_t{a.x} + b.x) / 2), static_cast<SCOORD>((int64_t{a.y} + b.y) / 2)};
}

SRECT Grown6(SRECT r)
{
    if (!RectIsEmpty(&r))
        RectInset(-6, &r);
    return r;
}

constexpr uint64_t kSignatureSeed = 1469598103934665603ull;

// One more object in a selection's signature (FNV-1a over the addresses).
uint64_t Signed(uint64_t signature, const CPicObj* object)
{
    auto value = reinterpret_cast<uintptr_t>(object);
    for (size_t i = 0; i < sizeof(value); ++i) {
        signature ^= (value >> (8 * i)) & 0xFF;
        signature *= 1099511628211ull;
    }
    return signature;
}

} // namespace

bool CSketchView::StoredEnvelopePoints(CPicObj* single, bool twentyFive, SPOINT* out)
{
    const PicEnvelope* envelope = single ? single->GetEnvelope() : nullptr;
    if (!envelope || envelope->HasTwentyFivePoints() != twentyFive)
        return false;
    std::copy(envelope->proxyPoints, envelope->proxyPoints + envelope->ProxyPointCount(), out);
    return true;
}

SPOINT CSketchView::HandlePoint(const SRECT& r, int index)
{
    return RectPoint(r, index);
}

SRECT CSketchView::SelectedShapeBounds(SHAPE* shape)
{
    SRECT r;
    RectSetEmpty(&r);
    if (!shape || !ShapeHasSelection(shape))
        return r;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter))
        if (ShapeEdgeSelected(edge) || ShapeEdgeLineSelected(edge))
            ShapeEdgeAddBounds(shape, edge, &r);
    RectShift(&r, -8);
    return r;
}

// ---------------------------------------------------------------------------
// Selection queries

bool CSketchView::CanApplyEffectToSelection(bool needFilters)
{
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
            GraphicEffectInstance* effects = object->IsSelected() ? object->GetGraphicEffect() : nullptr;
            if (effects && effects->Supports(GraphicEffectInstance::kSupportsFilters) &&
                (!needFilters || effects->GetFilters()))
                return true;
        }
    return false;
}

int CSketchView::CountSelectedObjects()
{
    if (ActiveText())
        return 0;
    if (const SelectionWalk* kept = KeptSelectionWalk(false))
        return kept->count;
    int count = 0;
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        if (ShapeHasSelection(&frame->shape))
            ++count;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected())
                ++count;
    }
    return count;
}

CPicObj* CSketchView::GetTheSingleSelectedObject(bool allowTransformableChildren)
{
    if (m_handleMode == 12 || ActiveText() || CountSelectedObjects() > 1)
        return nullptr;
    if (const SelectionWalk* kept = KeptSelectionWalk(false)) {
        // Nothing or one thing selected: a selected object, else the frame
        // whose drawing has the selected parts.
        CPicObj* child = kept->firstSelectedChild;
        if (child && !allowTransformableChildren && child->HasTransformableChildObjects())
            return nullptr;
        return child ? child : kept->firstPartFrame;
    }
    CPicShape* partFrame = nullptr;
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->IsSelected())
                continue;
            if (!allowTransformableChildren && child->HasTransformableChildObjects())
                return nullptr;
            return child;
        }
        if (!partFrame && ShapeHasSelection(&frame->shape))
            partFrame = frame;
    }
    return partFrame;
}

// ---------------------------------------------------------------------------
// Selection proxy

void CSketchView::ClearSelProxy()
{
    SelectionProxy& p = m_proxy;
    p.initialised = true;
    p.objects.clear();
    p.objects.reserve(SelectionProxy::kMaxObjects);
    MatrixIdentity(&p.matrix);
    p.group = nullptr;
    p.centre = SPOINT{rectEmptyValue, rectEmptyValue};
    p.selected = 0;
    p.signature = kSignatureSeed;
}

// The selected objects of the editable frames, top layer first and each
// frame's objects from the front, at most kMaxObjects listed; the walk
// goes on over the rest of the selection for its count and signature.
void CSketchView::ResetProxyList()
{
    if (!m_proxy.initialised)
        ClearSelProxy();
    m_proxy.objects.clear();
    m_proxy.selected = 0;
    m_proxy.signature = kSignatureSeed;
    CViewParentIter iter(this, CViewParentIter::kReverse);
    while (CPicShape* frame = iter.NextFrame()) {
        for (CPicObj* child = frame->GetLastChild(); child; child = child->GetPrev()) {
            if (!child->IsSelected())
                continue;
            if (m_proxy.objects.size() < SelectionProxy::kMaxObjects)
                m_proxy.objects.push_back(child);
            ++m_proxy.selected;
            m_proxy.signature = Signed(m_proxy.signature, child);
        }
    }
    m_proxy.changes = 0;
}

bool CSketchView::ValidateSelProxy()
{
    if (!m_proxy.initialised) {
        ClearSelProxy();
        return false;
    }
    const size_t listed = m_proxy.objects.size();
    size_t selected = 0;
    uint64_t signature = kSignatureSeed;
    CViewParentIter iter(this, CViewParentIter::kReverse);
    while (CPicShape* frame = iter.NextFrame()) {
        for (CPicObj* child = frame->GetLastChild(); child; child = child->GetPrev()) {
            if (!child->IsSelected())
                continue;
            if (selected < listed && m_proxy.objects[selected] != child)
                return false;
            ++selected;
            signature = Signed(signature, child);
        }
    }
    if (selected < listed)
        return false;
    return listed > 0 && selected == m_proxy.selected && signature == m_proxy.signature;
}

void CSketchView::RebuildSelProxy()
{
    ClearSelProxy();
    ResetProxyList();
    MatrixIdentity(&m_proxy.matrix);
    SelectionBounds(&m_proxy.bounds, false);
    if (m_proxy.objects.size() <= 1) {
        m_proxy.group = GetTheSingleSelectedObject(true);
        if (m_proxy.group && !m_proxy.group->IsPicShape() && m_proxy.group->Has3DInside(true, false))
            m_proxy.group = nullptr;
    }
    m_proxy.distortValid = false;
    m_proxy.envelopeValid = false;
}

void CSketchView::GetSelProxyMat(MATRIX* out)
{
    if (!m_proxy.initialised)
        ClearSelProxy();
    *out = m_proxy.matrix;
}

void CSketchView::SetSelProxyMat(const MATRIX* m)
{
    if (!m)
        return;
    m_proxy.matrix = *m;
    ++m_proxy.changes;
}

void CSketchView::GetSelProxyBounds(SRECT* out)
{
    if (!m_proxy.initialised)
        ClearSelProxy();
    *out = m_proxy.bounds;
}

void CSketchView::SetProxyCenter(const SPOINT* point)
{
    const SPOINT old = m_proxy.centre;
    if (CPicObj* group = m_proxy.group) {
        if (point) {
            const SPOINT onPage = Mapped(&m_proxy.matrix, *point);
            group->SetCenter(&onPage);
        } else {
            group->ResetCenter();
        }
    }
    m_proxy.centre = point ? *point : SPOINT{rectEmptyValue, rectEmptyValue};
    if (CUndoTransaction* transaction = CUndoTransaction::theUndo;
        transaction && (old.x != m_proxy.centre.x || old.y != m_proxy.centre.y))
        transaction->AddItem(new CProxyUndoItem(this, m_proxy.centre, old));
}

void CSketchView::GetProxyCenter(SPOINT* out)
{
    if (!m_proxy.initialised)
        ClearSelProxy();
    if (CPicObj* group = m_proxy.group) {
        SPOINT centre;
        group->GetCenter(&centre);
        MATRIX inverse;
        MatrixInvert(&m_proxy.matrix, &inverse);
        *out = Mapped(&inverse, centre);
    } else if (m_proxy.centre.x != rectEmptyValue) {
        *out = m_proxy.centre;
    } else {
        *out = RectPoint(m_proxy.bounds, 8);
    }
}

bool CSketchView::GetProxyDistortPoints(SPOINT out[4])
{
    if (!m_proxy.distortValid)
        return false;
    if (!ValidateSelProxy()) {
        m_proxy.distortValid = false;
        return false;
    }
    std::copy(m_proxy.distort, m_proxy.distort + 4, out);
    return true;
}

void CSketchView::SetProxyDistortPoints(const SPOINT* points)
{
    if (!points) {
        m_proxy.distortValid = false;
        return;
    }
    std::copy(points, points + 4, m_proxy.distort);
    m_proxy.distortValid = true;
    for (int i = 0; i < 4; ++i)
        RectUnionPoint(&points[i], &m_proxy.bounds);
    ResetProxyList();
}

bool CSketchView::GetProxyEnvelopePoints(SPOINT out[25])
{
    if (!m_proxy.envelopeValid)
        return false;
    if (!ValidateSelProxy()) {
        m_proxy.envelopeValid = false;
        return false;
    }
    std::copy(m_proxy.envelope, m_proxy.envelope + 25, out);
    return true;
}

void CSketchView::SetProxyEnvelopePoints(const SPOINT* points)
{
    if (!points) {
        m_proxy.envelopeValid = false;
        return;
    }
    std::copy(points, points + 25, m_proxy.envelope);
    m_proxy.envelopeValid = true;
    for (int i = 0; i < 25; ++i)
        RectUnionPoint(&points[i], &m_proxy.bounds);
    ResetProxyList();
}

void CSketchView::MakeEnvelopeFromBounds(const SRECT* r, SPOINT out[25])
{
    // Anchors from the bottom left round by the right, the top and the left.
    const int order[8] = {3, 6, 2, 5, 1, 4, 0, 7};
    for (int i = 0; i < 8; ++i)
        out[3 * i] = RectPoint(*r, order[i]);
    out[24] = out[0];
    for (int i = 0; i < 8; ++i) {
        const SPOINT a = out[3 * i], b = out[3 * i + 3];
        for (int k = 1; k <= 2; ++k) {
            out[3 * i + k] = SPOINT{static_cast<SCOORD>(a.x + (double(b.x) - a.x) * k / 3.0),
                                    static_cast<SCOORD>(a.y + (double(b.y) - a.y) * k / 3.0)};
        }
    }
}

// ---------------------------------------------------------------------------
// The handle frame: rectangle, matrix and transformation point

bool CSketchView::HandleFrame(SRECT* r, MATRIX* m, SPOINT* centre, CPicObj** single)
{
    CPicObj* object = m_handleMode == 12 ? nullptr : GetTheSingleSelectedObject(false);
    if (object && object->Has3DInside(true, false))
        object = nullptr;
    *single = object;
    if (object) {
        if (CPicShape* frame = object->IsPicFrame() ? object->GetCPicShapePtr() : nullptr) {
            *r = SelectedShapeBounds(&frame->shape);
            MatrixIdentity(m);
            *centre = RectPoint(*r, 8);
        } else {
            // Placed by the object's matrix below.
            *r = RawBoundsUnderMatrix(object);
            // A motion tween's target stands where the tween puts it now.
            if (!object->BelongsToNewAnimationSpan() || !object->GetAnimationXFormMatrix(m, 0, true, true))
                object->GetMatrix(m);
            object->GetXformCenter(centre);
        }
    } else {
        if (!ValidateSelProxy())
            RebuildSelProxy();
        *r = m_proxy.bounds;
        *m = m_proxy.matrix;
        GetProxyCenter(centre);
    }
    if (RectIsEmpty(r))
        return false;
    if (r->xmin == r->xmax) {
        --r->xmin;
        ++r->xmax;
    }
    if (r->ymin == r->ymax) {
        --r->ymin;
        ++r->ymax;
    }
    return true;
}

SPOINT CSketchView::GetTransformOrigin(bool localSpace, const int* handle)
{
    CPicObj* single = m_handleMode == 12 ? nullptr : GetTheSingleSelectedObject(false);
    if (single && !single->Has3DInside(true, false)) {
        SRECT bounds;
        if (localSpace) {
            bounds = RawBoundsUnderMatrix(single);
        } else {
            SelectionBounds(&bounds, false);
        }
        if (handle)
            return RectPoint(bounds, *handle);
        if (!single->HasCenter())
            return RectPoint(bounds, 8);
        SPOINT own;
        MATRIX m;
        single->GetXformCenter(&own, &m);
        return localSpace ? own : Mapped(&m, own);
    }
    if (!ValidateSelProxy())
        RebuildSelProxy();
    SPOINT p;
    if (handle)
        p = RectPoint(m_proxy.bounds, *handle);
    else
        GetProxyCenter(&p);
    return localSpace ? p : Mapped(&m_proxy.matrix, p);
}

// ---------------------------------------------------------------------------
// The handle rectangle

void CSketchView::InvalidateHandleArea(const SRECT& r)
{
    if (!RectIsEmpty(&r))
        InvalidateDocRect(&r, false, false);
}

void CSketchView::LiftForFirstTransformHandles()
{
    // Never while an Undo is being recorded: the lift would become part of
    // the Undo. The next handle update does it.
    constexpr int kUndoEditType = 2;
    if (CUndoTransaction::theUndo && CUndoTransaction::theUndo->GetDescriptor().GetEditType() == kUndoEditType)
        return;
    firstTransformHandles = false;
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame())
        if (ShapeHasSelection(&frame->shape)) {
            ExtractSelection(true, nullptr, false);
            return;
        }
}

void CSketchView::RefreshSelectionHandles()
{
    if (!GetStagePlayer(false))
        return;
    CStagePlayerView* self = this;
    auto prepare = [self](CPicObj* object) {
        if (!object->IsSelected())
            return;
        for (const auto& [parent, display] : object->StageDisplays())
            if (display && display->View() == self)
                object->PrepareSelectionFeedback(display);
    };
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        prepare(frame);
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
            prepare(object);
    }
}

void CSketchView::UpdateHandles()
{
    if (m_handleMode == 0) {
        RefreshSelectionHandles();
        return;
    }
    if ((m_handleMode == 1 || m_handleMode == 2 || m_handleMode == 7) && firstTransformHandles)
        LiftForFirstTransformHandles();
    // The 3D handle reaches beyond the selection: its old and new areas.
    Refresh3DHandleArea();
    SRECT next;
    RectSetEmpty(&next);
    const bool fillEdit = (m_handleMode == 3 || m_handleMode == 11) && (m_editFillIndex || m_editLineIndex) &&
                          GetEditFillShape();
    if (fillEdit) {
        next = FillHandleRect();
    } else if (m_handleMode == 4) {
        if (CPicFrame* frame = ShownHintKeyframe())
            frame->GetHintsBounds(&next);
    } else if ((m_handleMode == 8 || m_handleMode == 9) && CountSelectedObjects() == 0 &&
               !(m_handleMode == 8 && HasSelection(kSelMotionPath, false))) {
        // (A selected motion path is distorted on its own.)
        SetMode(7);
        return;
    } else {
        SRECT r;
        MATRIX m;
        SPOINT centre;
        CPicObj* single = nullptr;
        if (m_handleMode != 12 && HandleFrame(&r, &m, &centre, &single) && single) {
            SRECT area = r;
            RectUnionPoint(&centre, &area);
            area = Grown6(area);
            SRECT mapped;
            MatrixTransformRect(&m, &area, &mapped);
            InvalidateHandleArea(mapped);
            InvalidateDocRect(nullptr, false, false);
        } else {
            if (!ValidateSelProxy()) {
                RebuildSelProxy();
                InvalidateDocRect(nullptr, false, false);
            }
            if (!m_proxy.objects.empty()) {
                SRECT mapped;
                MatrixTransformRect(&m_proxy.matrix, &m_proxy.bounds, &mapped);
                InvalidateHandleArea(Grown6(mapped));
            }
        }
        SelectionBounds(&next, false);
    }
    if (RectIsEmpty(&next)) {
        const int mode = m_handleMode;
        if (mode > 14)
            SetMode(7);
        else if (mode == 3 || mode == 4) {
            InvalidateHandleArea(m_handleRect);
            RectSetEmpty(&m_handleRect);
        }
        else if (mode == 12)
            SetMode(0);
        else if (mode != 4 && mode != 7 && mode != 10 && mode != 13 && mode != 14)
            SetMode(7);
        InvalidateHandleArea(m_handleRect);
    } else if (!RectEqual(&next, &m_handleRect)) {
        InvalidateHandleArea(m_handleRect);
        if (fillEdit) {
            CPicShape* shape = GetEditFillShape();
            if (!MatrixIsIdentity(&shape->matrix)) {
                SRECT mapped;
                MatrixTransformRect(&shape->matrix, &next, &mapped);
                next = mapped;
            }
        }
        InvalidateHandleArea(next);
        m_handleRect = next;
    }
    RefreshSelectionHandles();
}

// ---------------------------------------------------------------------------
// Fill handles

MATRIX CSketchView::FillToPage(const SHAPE_FILL& fill)
{
    MATRIX f = fill.matrix;
    MatrixConcat(&f, &m_editFillMatrix, &f);
    if (CPicShape* shape = GetEditFillShape(); shape && !MatrixIsIdentity(&shape->matrix))
        MatrixConcat(&f, &shape->matrix, &f);
    return f;
}

SRECT CSketchView::FillHandleRect()
{
    CPicShape* shape = GetEditFillShape();
    SHAPE_FILL fill;
    GetEditFill(&shape->shape, &fill);
    MATRIX inverse;
    MatrixInvert(&fill.matrix, &inverse);
    RectSetEmpty(&m_fillHandleBox);
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        const bool byLine = m_editLineIndex && (edge->line & styleIndexMask) == m_editLineIndex;
        const bool byFill = m_editFillIndex && ((edge->half[0].fill & styleIndexMask) == m_editFillIndex ||
                                                (edge->half[1].fill & styleIndexMask) == m_editFillIndex);
        if (!byLine && !byFill)
            continue;
        CURVE c;
        CurveShift(&edge->curve, -8, &c);
        CurveTransform(&c, &inverse);
        SRECT b;
        CurveTightBounds(&c, &b);
        RectUnion(&m_fillHandleBox, &b, &m_fillHandleBox);
    }
    if (RectIsEmpty(&m_fillHandleBox))
        return m_fillHandleBox;
    if (fill.style & SHAPE_FILL::fillBitmapBit) {
        const int32_t w = fill.bits ? fill.bits->width : 0, h = fill.bits ? fill.bits->height : 0;
        if (w > 0 && h > 0) {
            const SPOINT p = m_editFillPoint;
            const int32_t x0 = w * (p.x / w + (p.x < 0 ? -1 : 0));
            const int32_t y0 = h * (p.y / h + (p.y < 0 ? -1 : 0));
            m_fillHandleBox = SRECT{x0, x0 + w, y0, y0 + h};
        }
    } else if (fill.style == SHAPE_FILL::fillRadialGradient) {
        m_fillHandleBox = SRECT{-kGradientRadius, kGradientRadius, -kGradientRadius, kGradientRadius};
    } else if (fill.style == SHAPE_FILL::fillLinearGradient) {
        m_fillHandleBox.xmin = -kGradientRadius;
        m_fillHandleBox.xmax = kGradientRadius;
    }
    SRECT mapped;
    MatrixTransformRect(&fill.matrix, &m_fillHandleBox, &mapped);
    return mapped;
}

void CSketchView::DrawFillHandles(CDraw* draw)
{
    CPicShape* shape = GetEditFillShape();
    if (!shape)
        return;
    SHAPE_FILL fill;
    GetEditFill(&shape->shape, &fill);
    const MATRIX f = FillToPage(fill);
    MATRIX toPage = m_editFillMatrix;
    if (!MatrixIsIdentity(&shape->matrix))
        MatrixConcat(&toPage, &shape->matrix, &toPage);
    DrawGradientGuides(draw, &fill, &m_fillHandleBox, 3, &toPage);
    auto polar = [](SFIXED angle) {
        const SPOINT origin{0, 0};
        SPOINT p;
        PointPolar(kGradientRadius, angle, &origin, &p);
        return p;
    };
    auto at = [&](const SPOINT& local) { return Mapped(&f, local); };
    // The angle of the fill's x axis on the page, as a rotation.
    const SPOINT left = at(polar(0xB40000)), right = at(polar(0));
    const double theta = std::atan2(double(right.y) - left.y, double(right.x) - left.x) * 180.0 / M_PI;
    MATRIX rotation;
    MatrixIdentity(&rotation);
    MatrixRotate(&rotation, static_cast<SFIXED>(std::lround(theta * 65536.0)));
    auto shaped = [&](SPOINT p, HandleStyle style, MATRIX* m) { draw->DrawHandle2(&p, style, m); };
    SPOINT centre = at(RectPoint(m_fillHandleBox, 8));
    const SRECT& box = m_fillHandleBox;
    if (fill.style & SHAPE_FILL::fillBitmapBit) {
        shaped(at(RectPoint(box, 0)), kHandleCornerArrow, nullptr);
        shaped(at(RectPoint(box, 7)), kHandleArrowRight, &rotation);
        shaped(at(RectPoint(box, 4)), kHandleArrowDown, &rotation);
        shaped(at(RectPoint(box, 2)), kHandleTriangleUp, nullptr);
        shaped(at(RectPoint(box, 6)), kHandleShearHorizontal, &rotation);
        SPOINT rightMiddle = at(RectPoint(box, 5));
        draw->DrawHandle(&rightMiddle, kCentreHandle, nullptr);
        shaped(rightMiddle, kHandleShearVertical, &rotation);
    } else if (fill.style == SHAPE_FILL::fillLinearGradient) {
        shaped(at(RectPoint(box, 5)), kHandleArrowRight, nullptr);
        shaped(at(RectPoint(box, 2)), kHandleTriangleUp, nullptr);
    } else if (fill.style == SHAPE_FILL::fillRadialGradient) {
        const int focal = fill.focalPoint;
        const double ratio = std::min(std::abs(focal) / 255.0, 1.0);
        SPOINT focalPoint;
        const SPOINT origin{0, 0};
        PointPolar(static_cast<SCOORD>(kGradientRadius * ratio), focal < 0 ? 0xB40000 : 0, &origin, &focalPoint);
        MATRIX focalMatrix{fixed1, 0, 0, fixed1, 0, -5};
        MatrixConcat(&focalMatrix, &rotation, &focalMatrix);
        shaped(at(focalPoint), kHandleTriangleDown, &focalMatrix);
        shaped(at(polar(0)), kHandleArrowRight, nullptr);
        shaped(at(polar(15 << 16)), kHandleCornerArrow, nullptr);
        shaped(at(polar(30 << 16)), kHandleTriangleUp, nullptr);
    } else {
        return;
    }
    draw->DrawHandle(&centre, kCentreHandle, nullptr);
}

// ---------------------------------------------------------------------------
// Drawing

void CSketchView::DrawObjSpaceBounds(const SRECT* r, CDraw* draw, bool drawHandles, uint16_t style, bool drawCentre,
                                     const SPOINT* centre)
{
    draw->DrawFlush();
    const SPOINT corners[4] = {RectPoint(*r, 3), RectPoint(*r, 0), RectPoint(*r, 1), RectPoint(*r, 2)};
    for (int i = 0; i < 4; ++i)
        PlainSegment(draw, corners[i], corners[(i + 1) % 4]);
    if (drawHandles)
        for (int i = 0; i < 8; ++i) {
            SPOINT p = RectPoint(*r, i);
            draw->DrawHandle(&p, style, nullptr);
        }
    if (drawCentre && m_handleMode != 12) {
        SPOINT c;
        if (centre)
            c = *centre;
        else if ((m_proxy.group && m_proxy.group->HasCenter()) || m_proxy.centre.x != rectEmptyValue)
            GetProxyCenter(&c);
        else
            c = RectPoint(*r, 8);
        draw->DrawHandle(&c, kCentreHandle, nullptr);
    }
}

void CSketchView::DrawPicObjSpaceBounds(CPicObj* object, CDraw* draw, bool drawHandles, uint16_t style,
                                        bool drawCentre)
{
    SRECT r;
    MATRIX m;
    SPOINT centre;
    CPicObj* single = nullptr;
    if (!object || !HandleFrame(&r, &m, &centre, &single))
        return;
    // While the live stage shows a drag, the box follows it there: the
    // bounds the player was given under the drag's matrix so far.
    IStagePlayer* player = GetStagePlayer(false);
    SPOINT pts[4];
    if (player && player->ShowsDrag()) {
        const SRECT shown = player->GetProxyBounds();
        if (!RectIsEmpty(&shown)) {
            r = shown;
            m = player->GetMatrix();
        }
    } else if (style == kTransformHandle && object->GetProjectedBoundsPts(pts, false, false, nullptr) == 4) {
        // An object with 3D inside answers its perspective corners on the
        // page: the box is the rectangle round them.
        RectSetEmpty(&r);
        for (const SPOINT& p : pts)
            RectUnionPoint(&p, &r);
        const SPOINT onPage = Mapped(&m, centre);
        MatrixIdentity(&m);
        centre = onPage;
    }
    draw->DrawFlush();
    const SPOINT corners[4] = {Mapped(&m, RectPoint(r, 3)), Mapped(&m, RectPoint(r, 0)), Mapped(&m, RectPoint(r, 1)),
                               Mapped(&m, RectPoint(r, 2))};
    for (int i = 0; i < 4; ++i)
        PlainSegment(draw, corners[i], corners[(i + 1) % 4]);
    if (drawHandles)
        for (int i = 0; i < 8; ++i) {
            SPOINT p = Mapped(&m, RectPoint(r, i));
            draw->DrawHandle(&p, style, nullptr);
        }
    if (drawCentre) {
        SPOINT c = Mapped(&m, centre);
        draw->DrawHandle(&c, kCentreHandle, nullptr);
    }
}

void CSketchView::DrawDistortBounds(const SPOINT points[4], CDraw* draw, uint16_t style)
{
    draw->DrawFlush();
    for (int i = 0; i < 4; ++i)
        PlainSegment(draw, points[i], points[(i + 1) % 4]);
    const SPOINT at[8] = {points[0], Middle(points[3], points[0]), points[1], Middle(points[0], points[1]),
                          points[2], Middle(points[1], points[2]), points[3], Middle(points[2], points[3])};
    for (SPOINT p : at)
        draw->DrawHandle(&p, style, nullptr);
}

void CSketchView::DrawEnvelopeSeg(const SPOINT p[4], CDraw* draw)
{
    // The cubic from p0 to p3 in 20 straight pieces.
    SPOINT last = p[0];
    for (int i = 1; i <= 20; ++i) {
        const double t = i / 20.0, u = 1.0 - t;
        const double x = u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x + t * t * t * p[3].x;
        const double y = u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y + t * t * t * p[3].y;
        const SPOINT next{static_cast<SCOORD>(std::lround(x)), static_cast<SCOORD>(std::lround(y))};
        PlainSegment(draw, last, next);
        last = next;
    }
    // Tangents when a control point leaves the chord.
    auto offChord = [&](const SPOINT& c) {
        SPOINT nearest;
        PointNearestLine(&p[0], &p[3], &c, &nearest);
        return PointFastDistance(&c, &nearest) > 10;
    };
    if (offChord(p[1]) || offChord(p[2])) {
        PlainSegment(draw, p[0], p[1]);
        PlainSegment(draw, p[2], p[3]);
    }
}

void CSketchView::DrawEnvelopeBounds(const SPOINT points[25], CDraw* draw)
{
    draw->DrawFlush();
    for (int i = 0; i < 8; ++i)
        DrawEnvelopeSeg(points + 3 * i, draw);
    for (int i = 0; i < 24; ++i) {
        SPOINT p = points[i];
        draw->DrawHandle(&p, i % 3 == 0 ? kTransformHandle : kControlHandle, nullptr);
    }
}

void CSketchView::DrawHandles(CDraw* draw)
{
    if (!draw || GetActiveSketchView() != this || m_handleMode == 0 || RectIsEmpty(&m_handleRect))
        return;
    const int mode = m_handleMode;
    if (mode == 3 || mode == 11) {
        DrawFillHandles(draw);
        return;
    }
    if (mode == 4) {
        if (CPicFrame* frame = ShownHintKeyframe())
            frame->ShowShapeHints(draw);
        return;
    }
    // A distortion the live stage shows is drawn as its quadrilateral in
    // every mode with a box.
    IStagePlayer* player = GetStagePlayer(false);
    const bool liveDistort = player && player->GetDragState() == 2;
    if ((mode == 13 || mode == 14) && !liveDistort) {
        if (CPicObj* object = GetSelected3DObj(); object && object->GetThreeDInstance())
            Draw3DHandle(draw, object->GetThreeDInstance(), mode);
        return;
    }
    if (mode == 10 && !liveDistort)
        return;
    SRECT r;
    MATRIX m;
    SPOINT centre;
    CPicObj* single = nullptr;
    if (!HandleFrame(&r, &m, &centre, &single))
        return;
    if (mode == 8 || liveDistort) {
        SPOINT q[4];
        if (!GetProxyDistortPoints(q) && !StoredEnvelopePoints(single, false, q)) {
            q[0] = RectPoint(r, 0);
            q[1] = RectPoint(r, 1);
            q[2] = RectPoint(r, 2);
            q[3] = RectPoint(r, 3);
        }
        for (SPOINT& p : q)
            p = Mapped(&m, p);
        DrawDistortBounds(q, draw, kTransformHandle);
    } else if (mode == 1 || mode == 2 || mode == 7) {
        if (m_proxy.changes == 0)
            ResetProxyList();
        CDrawState state;
        draw->Save(&state);
        if (single) {
            DrawPicObjSpaceBounds(single, draw, true, kTransformHandle, true);
        } else if (player && player->CanDrawBounds()) {
            // The outline the live stage shows for the drag so far.
            SRECT shown = player->GetProxyBounds();
            MATRIX at = player->GetMatrix();
            if (RectIsEmpty(&shown)) {
                shown = r;
                at = m;
            }
            draw->Concat(&at);
            DrawObjSpaceBounds(&shown, draw, true, kTransformHandle, true, nullptr);
        } else if (!player || !player->IsInDrag()) {
            draw->Concat(&m);
            DrawObjSpaceBounds(&r, draw, true, kTransformHandle, true, nullptr);
        }
        draw->Restore(&state);
    } else if (mode == 9) {
        SPOINT e[25];
        if (!GetProxyEnvelopePoints(e) && !StoredEnvelopePoints(single, true, e))
            MakeEnvelopeFromBounds(&r, e);
        for (SPOINT& p : e)
            p = Mapped(&m, p);
        DrawEnvelopeBounds(e, draw);
    } else if (mode == 12) {
        SPOINT q[4] = {RectPoint(m_proxy.bounds, 0), RectPoint(m_proxy.bounds, 1), RectPoint(m_proxy.bounds, 2),
                       RectPoint(m_proxy.bounds, 3)};
        if (!MatrixIsIdentity(&m_proxy.matrix))
            for (SPOINT& p : q)
                p = Mapped(&m_proxy.matrix, p);
        DrawDistortBounds(q, draw, kTransformHandle);
    }
}
