// Which transform handle a point hits and the cursor it shows, how a
// handle points on the screen, and the undo item of a moved
// transformation point.
#include "SketchView/SketchView.h"
#include "SketchView/ProxyUndoItem.h"

#include <cmath>

#include "Cursor/KsCursor.h"
#include "Geometry/ShapeStyle.h"
#include "History/Undo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "nubraui/ui/Input.h"

namespace {

enum : unsigned {
    kCurTaper = 15812,
    kCurDirectMove = 14671,
    kCurMoveTP = 15285,
    kCurRotate = 16077,
    kCurXSkewV = 16085,
    kCurXSkewH = 16083,
    kCurXSkew45 = 16082,
    kCurXSkewM45 = 16084,
    kCurArrowHorizontal = 16079,
    kCurArrowVertical = 16081,
    kCurArrowTLBR = 16080,
    kCurArrowTRBL = 16078,
    kCurScaleHorizontal = 16073,
    kCurScaleVertical = 16075,
    kCurScaleTLBR = 16074,
    kCurScaleTRBL = 16072,
    kCurCrossArrow = 14501,
    kCurSelectAdd = 15282,
};

constexpr uint8_t kModShift = 2;
constexpr uint8_t kModCommand = 4;

constexpr unsigned kSkewCursor[4] = {kCurXSkewV, kCurXSkewH, kCurXSkew45, kCurXSkewM45};
constexpr unsigned kArrowCursor[4] = {kCurArrowHorizontal, kCurArrowVertical, kCurArrowTLBR, kCurArrowTRBL};
constexpr unsigned kScaleCursor[4] = {kCurScaleHorizontal, kCurScaleVertical, kCurScaleTLBR, kCurScaleTRBL};

SPOINT Mapped(const MATRIX& m, const SPOINT& p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

SPOINT RectPointOf(const SRECT& r, int index)
{
    return CSketchView::HandlePoint(r, index);
}

// The nearest of `count` candidates strictly nearer than `limit`; the
// earlier one of equal distances. -1 when none.
int Nearest(const SPOINT* candidates, int count, const SPOINT& point, int32_t limit)
{
    int hit = -1;
    int32_t best = limit;
    for (int i = 0; i < count; ++i) {
        const int32_t d = PointDistance(&candidates[i], &point);
        if (d < best) {
            best = d;
            hit = i;
        }
    }
    return hit;
}

} // namespace

// ---------------------------------------------------------------------------
// The undo item of a moved transformation point

CProxyUndoItem::CProxyUndoItem(CSketchView* view, const SPOINT& newCentre, const SPOINT& oldCentre)
    : m_view(view), m_newCentre(newCentre), m_oldCentre(oldCentre)
{
    ListenTo(GetUnlinkSketchViewBroadcaster());
}

void CProxyUndoItem::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    if (message.view == m_view)
        m_view = nullptr;
}

void CProxyUndoItem::Apply()
{
    // The history outlives the view that recorded the step (a second window
    // of the document may undo it): without the view there is nothing to
    // move back.
    if (!m_view)
        return;
    if (m_oldCentre.x == rectEmptyValue && m_oldCentre.y == rectEmptyValue)
        m_view->SetProxyCenter(nullptr);
    else
        m_view->SetProxyCenter(&m_oldCentre);
}

// ---------------------------------------------------------------------------
// Handle directions and hits

int CSketchView::BestDirection(const SRECT* r, const MATRIX* m, int handle)
{
    MATRIX t = m ? *m : MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    MATRIX toRoot;
    SymbolToRoot(&toRoot);
    MatrixConcat(&t, &toRoot, &t);
    int64_t sx = 0, sy = 0;
    if (handle >= 0 && handle <= 3) {
        static constexpr int kNeighbours[4][2] = {{3, 1}, {0, 2}, {1, 3}, {2, 0}};
        const SPOINT c = Mapped(t, RectPointOf(*r, handle));
        for (int n : kNeighbours[handle]) {
            const SPOINT p = Mapped(t, RectPointOf(*r, n));
            SPOINT v{p.x - c.x, p.y - c.y};
            PointNormalize(&v, 65536);
            sx += v.x;
            sy += v.y;
        }
    } else {
        static constexpr int kEdge[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
        const int edge = std::clamp(handle - 4, 0, 3);
        const SPOINT a = Mapped(t, RectPointOf(*r, kEdge[edge][0]));
        const SPOINT b = Mapped(t, RectPointOf(*r, kEdge[edge][1]));
        const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
        sx = dy;
        sy = -dx;
    }
    const float length = std::sqrt(float(sx) * float(sx) + float(sy) * float(sy));
    if (length == 0)
        return 0;
    const float c = -float(sx) / length;
    if (c > 0.92f || c < -0.92f)
        return 0;
    if (c > -0.39f && c < 0.39f)
        return 1;
    return ((sx * sy + 0x8000) >> 16) > 0 ? 2 : 3;
}

bool CSketchView::HitHandles(SPOINT* point, signed char)
{
    m_handleHit = -1;
    m_handleCursor = 0;
    const int mode = m_handleMode;
    if (mode == 0 || !point || RectIsEmpty(&m_handleRect))
        return false;
    auto setCursor = [this](unsigned id) {
        m_handleCursor = id;
        ks::Cursor::SetCursor(id);
    };
    // The handles of the edited fill, then its centre.
    if ((mode == 3 || mode == 11) && (m_editFillIndex || m_editLineIndex) && GetEditFillShape()) {
        CPicShape* shape = GetEditFillShape();
        SHAPE_FILL fill;
        GetEditFill(&shape->shape, &fill);
        const MATRIX saved = m_editFillMatrix;
        int code = -1;
        unsigned cursor = 0;
        SPOINT at{0, 0};
        bool hit = false;
        if (fill.style & SHAPE_FILL::fillBitmapBit)
            hit = HitBitmapFillHandle(point, code, cursor, at);
        else if (fill.style == SHAPE_FILL::fillLinearGradient)
            hit = HitLinearGradientHandle(point, code, cursor, at);
        else if (fill.style == SHAPE_FILL::fillRadialGradient)
            hit = HitRadialGradientHandle(point, code, cursor, at);
        m_editFillMatrix = saved;
        if (!hit) {
            const SPOINT centre = Mapped(FillToPage(fill), HandlePoint(m_fillHandleBox, 8));
            if (PointDistance(&centre, point) < HitHandleErr()) {
                hit = true;
                code = 0;
                cursor = kCurCrossArrow;
            }
        }
        if (!hit)
            return false;
        m_handleHit = code;
        setCursor(cursor);
        return true;
    }
    // The shape hints of the keyframe beginning at the active frame.
    if (mode == 4) {
        CPicFrame* frame = ShownHintKeyframe();
        if (!frame || !frame->HitHintHandles(GetDevicePixelSize(), point))
            return false;
        m_handleHit = 0;
        setCursor(kCurSelectAdd);
        return true;
    }
    SRECT r;
    MATRIX m;
    SPOINT centre;
    CPicObj* single = nullptr;
    if (!HandleFrame(&r, &m, &centre, &single))
        return false;
    const int32_t e = HitHandleErr();
    const uint8_t mods = nubraui::ui::GetCurrentModifiers();
    const bool shift = (mods & kModShift) != 0, command = (mods & kModCommand) != 0;

    if (mode == 8) {
        SPOINT q[8];
        if (!GetProxyDistortPoints(q) && !StoredEnvelopePoints(single, false, q)) {
            q[0] = RectPointOf(r, 0);
            q[1] = RectPointOf(r, 1);
            q[2] = RectPointOf(r, 2);
            q[3] = RectPointOf(r, 3);
        }
        // Bottom left, bottom right, top right, top left, then the middles.
        const SPOINT corners[4] = {q[3], q[2], q[1], q[0]};
        SPOINT candidates[8];
        for (int i = 0; i < 4; ++i) {
            candidates[i] = Mapped(m, corners[i]);
            const SPOINT& a = corners[i];
            const SPOINT& b = corners[(i + 1) % 4];
            candidates[4 + i] = Mapped(m, SPOINT{static_cast<SCOORD>((int64_t{a.x} + b.x) / 2),
                                                 static_cast<SCOORD>((int64_t{a.y} + b.y) / 2)});
        }
        const int hit = Nearest(candidates, 8, *point, e);
        if (hit < 0)
            return false;
        m_handleHit = hit;
        setCursor(hit < 4 && shift ? kCurTaper : kCurDirectMove);
        return true;
    }
    if (mode == 9) {
        SPOINT envelope[25];
        if (!GetProxyEnvelopePoints(envelope) && !StoredEnvelopePoints(single, true, envelope))
            MakeEnvelopeFromBounds(&r, envelope);
        SPOINT candidates[24];
        for (int i = 0; i < 24; ++i)
            candidates[i] = Mapped(m, envelope[i]);
        const int hit = Nearest(candidates, 24, *point, e);
        if (hit < 0)
            return false;
        m_handleHit = hit;
        const bool edgeAnchor = hit == 3 || hit == 9 || hit == 15 || hit == 21;
        setCursor(command && edgeAnchor ? kCurTaper : kCurDirectMove);
        return true;
    }

    const bool rotationZones = mode == 7 || mode == 10 || mode == 12;
    MATRIX inverse;
    MatrixInvert(&m, &inverse);
    const SPOINT inBox = Mapped(inverse, *point);
    const bool outside = !RectPointIn(&r, &inBox);
    // A handle is hit only within E; the rotation zone outside a corner
    // reaches 3 E but keeps its own nearest distance, so that a handle
    // farther than E never wins over it.
    int hit = -1;
    int32_t best = e;
    int32_t turnBest = 3 * e;
    const int candidates = mode == 12 ? 8 : 9;
    for (int i = 0; i < candidates; ++i) {
        const SPOINT p = Mapped(m, i < 8 ? RectPointOf(r, i) : centre);
        const int32_t d = PointDistance(&p, point);
        if (d < best) {
            hit = i;
            best = d;
        } else if (i == 8 && d < e) {
            hit = 8;
        } else if (rotationZones && i < 4 && d < turnBest && outside && (hit < 0 || hit >= 9)) {
            hit = i + 9;
            turnBest = d;
        }
    }
    if (hit < 0 && rotationZones) {
        static constexpr int kEdge[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
        int32_t edgeBest = e;
        for (int k = 0; k < 4; ++k) {
            const SPOINT a = Mapped(m, RectPointOf(r, kEdge[k][0]));
            const SPOINT b = Mapped(m, RectPointOf(r, kEdge[k][1]));
            const int32_t d = PointNearestLine(&a, &b, point);
            if (d < edgeBest) {
                edgeBest = d;
                hit = 18 + k;
            }
        }
        if (hit < 0) {
            const SPOINT origin = Mapped(m, SPOINT{0, 0});
            if (PointDistance(&origin, point) < e) {
                ViewTools* tools = GetViewTools();
                return !(tools && tools->ActiveToolIsScripted());
            }
            return false;
        }
    }
    if (hit < 0)
        return false;
    m_handleHit = hit;

    if (mode == 10 && !(hit == 8 || (hit >= 9 && hit <= 12) || (hit >= 18 && hit <= 21)))
        return false;
    if (hit == 8) {
        setCursor(kCurMoveTP);
    } else if (rotationZones) {
        if (hit >= 9 && hit <= 12) {
            setCursor(kCurRotate);
        } else if (hit >= 18) {
            setCursor(kSkewCursor[BestDirection(&r, &m, 4 + hit - 18)]);
        } else {
            ViewTools* tools = GetViewTools();
            const bool freeTransform = tools && tools->IsActive(ViewTool::kFreeTransform, false);
            if (freeTransform && command && mode != 12 && CanDistortSelection(nullptr)) {
                setCursor(hit < 4 && shift ? kCurTaper : kCurDirectMove);
            } else {
                const int direction = BestDirection(&r, &m, hit);
                setCursor(hit < 4 && !shift ? kScaleCursor[direction] : kArrowCursor[direction]);
            }
        }
    } else if (mode == 2) {
        const int direction = BestDirection(&r, &m, hit);
        setCursor(hit < 4 && shift ? kScaleCursor[direction] : kArrowCursor[direction]);
    } else if (hit >= 4 && hit <= 7) {
        setCursor(kSkewCursor[BestDirection(&r, &m, hit)]);
    } else {
        setCursor(kCurRotate);
    }
    // The free transform tool drags with the handle's cursor.
    if (mode == 7)
        if (ViewTools* tools = GetViewTools())
            tools->SetFreeTransformHandleCursor(m_handleCursor);
    return true;
}
