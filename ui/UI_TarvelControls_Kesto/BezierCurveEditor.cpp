/*
 * Edits an ease curve held in view pixels, with y growing downwards and a 4 pixel margin around
 * the plot. Init converts the incoming curve and records the plot size that later resizes are
 * measured from. A mouse press hit tests the points, keeps a snapshot for undo, works out the drag
 * limits and starts an input capture; DragToPoint then relies on those press fields. Edits store
 * the former curve through PushUndo and end in UpdatePositionReadout, which renews the text and
 * reports an interactive change. One static record, shared between editors, holds the clipboard
 * and the last reported position.
 */
#include "ui/UI_TarvelControls_Kesto/BezierCurveEditor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Cursor/KsCursor.h"
#include "Utility/Localizer.h"
#include "nubraui/drawbot/Drawbot.h"
#include "revozodod/NumberText.h"
#include "ui/UI_TarvelControls_Kesto/CurveCaptures.h"

namespace tarvel {

namespace {

using nubraui::drawbot::ColorRGBA;
using nubraui::drawbot::Drawbot;
using nubraui::drawbot::RectT;
using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;
using nubraui::ui::PointF;

constexpr double kTolerance = 8;      // a hit lies strictly nearer than this
// Measured to the line through two neighbouring samples, not to the curve itself. Segment hits use
// this limit instead of kTolerance, which applies to anchors and handles.
constexpr double kSegmentNear = 4;    // a segment's sampled bracket must be this near
constexpr double kEps = 1e-8;
constexpr int kDrawSteps = 20;

constexpr unsigned kCursorSegment = 14429;
constexpr unsigned kCursorDelete = 15372;
constexpr unsigned kCursorAnchor = 14430;
constexpr unsigned kCursorHandle = 14431;
constexpr unsigned kCursorNothing = 14432;

// SetupGridAxis takes the first step that fits, so both tables must stay in ascending order; the
// last entry is also the fallback for very long ranges.
constexpr int kXSteps[] = {1, 2, 5, 10, 25, 50, 100, 200, 500, 1000, 5000, 10000, 20000, 50000};
constexpr int kYSteps[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 500, 1000, 5000, 10000, 20000, 50000};

// The curve every editor copies to and pastes from; lives for the program.
struct SharedCurveState {
    CustomEase clipboard;
    bool hasClipboard = false;
    // -1 on both axes means that no selected point has been reported.
    double lastX = -1;
    double lastY = -1;
};

SharedCurveState& Shared()
{
    static SharedCurveState state;
    return state;
}

// Values within kEps of zero count as zero, so NearTestSeg does not mistake rounding noise for a
// change of direction.
int Sign(double v)
{
    return v < -kEps ? -1 : (v > kEps ? 1 : 0);
}

double Dot(const RPoint2& a, const RPoint2& b)
{
    return a.x * b.x + a.y * b.y;
}

// Distance from p to the unbounded line through a with direction v, from the cross product divided
// by the length of v. A direction of almost no length gives 0, so two samples that coincide pass
// the nearness test in NearTestSeg.
double DistanceToLine(const RPoint2& p, const RPoint2& a, const RPoint2& v)
{
    const double len = std::sqrt(Dot(v, v));
    if (len <= kEps)
        return 0;
    const RPoint2 d = p - a;
    return std::fabs(d.x * v.y - d.y * v.x) / len;
}

// A cubic in power form, a*t^3 + b*t^2 + c*t + d. At evaluates it by nested multiplication, and
// DrawEase uses the coefficients directly for its differences.
struct Cubic {
    RPoint2 a, b, c, d;
    RPoint2 At(double t) const { return ((a * t + b) * t + c) * t + d; }
    RPoint2 Derivative(double t) const { return (a * (3 * t) + b * 2) * t + c; }
};

// Expands the four Bezier control points into power form. At t = 0 the result is p[0], and at t =
// 1 the coefficients add up to p[3].
Cubic CubicOf(const RPoint2 p[4])
{
    Cubic k;
    k.a = -1.0 * p[0] + 3.0 * p[1] - 3.0 * p[2] + p[3];
    k.b = 3.0 * p[0] - 6.0 * p[1] + 3.0 * p[2];
    k.c = -3.0 * p[0] + 3.0 * p[1];
    k.d = p[0];
    return k;
}

// Rounds to four decimals with halves going away from zero: 0.12346 becomes trunc(1235.1) / 10000
// = 0.1235, and -0.12346 becomes -0.1235.
double Round4(double v)
{
    return std::trunc(v * 10000 + (v > 0 ? 0.5 : -0.5)) / 10000;
}

ColorRGBA Grey(float level)
{
    return ColorRGBA{level, level, level, 1};
}

std::u16string Formatted(double value)
{
    return revozodod::utility::NumberToString(value, 0, 2, 6, 31);
}

// Needs l <= r and t <= b, because std::clamp is undefined when the limits cross.
RPoint2 ClampInto(RPoint2 p, double l, double t, double r, double b)
{
    p.x = std::clamp(p.x, l, r);
    p.y = std::clamp(p.y, t, b);
    return p;
}

} // namespace

BezierCurveEditor::BezierCurveEditor()
{
    SetWantsKeyboardFocus(true);
    UI_RegisterKeyboardFilter(true);
}

// The filter registered in the constructor is withdrawn here, and the undo records, which the
// editor owns through raw pointers, are deleted.
BezierCurveEditor::~BezierCurveEditor()
{
    UI_RegisterKeyboardFilter(false);
    FreeUndo();
}

bool BezierCurveEditor::HasClipboardCurve()
{
    return Shared().hasClipboard;
}

void BezierCurveEditor::ClearClipboardForTesting()
{
    Shared() = SharedCurveState();
}

// The 8 pixels are the 4 pixel margin on both sides. The result is zero or negative for a view no
// wider than 8, so callers test it before dividing or drawing.
double BezierCurveEditor::PlotWidth() const
{
    return UI_GetLocalRectF().width - 8;
}

double BezierCurveEditor::PlotHeight() const
{
    return UI_GetLocalRectF().height - 8;
}

// The points are stored in pixels, so a new size must move them. Each coordinate is taken relative
// to the old plot and scaled to the new one: with a width going from 200 to 400, x = 54 becomes 4
// + 50 / 200 * 400 = 104.
void BezierCurveEditor::UI_SizeChanged()
{
    if (m_plotW == PlotWidth() && m_plotH == PlotHeight())
        return;
    const double oldW = m_plotW, oldH = m_plotH;
    auto rescale = [&](CustomEase& ease) {
        for (int i = 0; i < ease.GetNumPoints(); ++i) {
            EasePoint p = ease.GetPoint(i);
            for (RPoint2* q : {&p.inTangent, &p.anchor, &p.outTangent}) {
                q->x = 4 + (oldW != 0 ? (q->x - 4) / oldW : 0) * PlotWidth();
                q->y = 4 + (oldH != 0 ? (q->y - 4) / oldH : 0) * PlotHeight();
            }
            ease.SetPoint(i, p);
        }
    };
    rescale(m_curve);
    // Undo snapshots are in the same pixels as the curve, so they are rescaled too; otherwise Undo
    // after a resize would bring back points placed for the old size.
    for (CEaseUndo* u = m_undoFirst; u; u = u->newer)
        rescale(u->ease);
    m_plotW = PlotWidth();
    m_plotH = PlotHeight();
    if (m_frameCount >= 3) {
        SetupGridAxis(true, m_firstFrame, m_frameCount);
        SetupGridAxis(false, 0, 100);
    }
    Repaint();
}

// Maps ease coordinates, where 0 to 1 spans the plot and y points up, to pixels. In a 200 by 100
// plot (0.25, 0.25) becomes x = 4 + 50 = 54 and y = 4 + 75 = 79. The argument is changed in place,
// and a second call on the same curve would scale it again.
void BezierCurveEditor::TransformToViewCoords(CustomEase& ease) const
{
    const double w = PlotWidth(), h = PlotHeight();
    for (int i = 0; i < ease.GetNumPoints(); ++i) {
        EasePoint p = ease.GetPoint(i);
        for (RPoint2* q : {&p.inTangent, &p.anchor, &p.outTangent}) {
            q->x = 4 + q->x * w;
            q->y = 4 + (1 - q->y) * h;
        }
        ease.SetPoint(i, p);
    }
}

// The inverse of TransformToViewCoords: in a 200 by 100 plot, pixel (54, 79) gives (0.25, 0.25).
// It overwrites its argument, so pass a copy when the pixel curve is still needed. A plot side of
// zero gives 0 rather than a division by zero.
void BezierCurveEditor::TransformToEaseCoords(CustomEase& ease) const
{
    const double w = PlotWidth(), h = PlotHeight();
    for (int i = 0; i < ease.GetNumPoints(); ++i) {
        EasePoint p = ease.GetPoint(i);
        for (RPoint2* q : {&p.inTangent, &p.anchor, &p.outTangent}) {
            q->x = w != 0 ? (q->x - 4) / w : 0;
            q->y = h != 0 ? 1 - (q->y - 4) / h : 0;
        }
        // Only the anchor is limited in height; handles may lie above 1 or below 0.
        p.anchor.y = std::clamp(p.anchor.y, 0.0, 1.0);
        for (RPoint2* q : {&p.inTangent, &p.anchor, &p.outTangent}) {
            q->x = Round4(q->x);
            q->y = Round4(q->y);
        }
        ease.SetPoint(i, p);
    }
}

void BezierCurveEditor::Init(const CustomEase& ease, int firstFrame, int frameCount)
{
    m_firstFrame = firstFrame;
    m_frameCount = frameCount;
    m_curve = ease;
    // The default points come in ease coordinates, so they must be allocated before the conversion
    // to pixels below.
    if (m_curve.IsDefaultEase())
        m_curve.AllocateDefaultPoints();
    m_selected = -1;
    // Must be the size used by the conversion that follows, because UI_SizeChanged rescales from
    // these two values.
    m_plotW = PlotWidth();
    m_plotH = PlotHeight();
    TransformToViewCoords(m_curve);
    // Older snapshots belong to the curve that was just replaced, so undo must not reach them.
    FreeUndo();
    m_modified = false;
    if (m_frameCount >= 3) {
        SetupGridAxis(true, firstFrame, frameCount);
        SetupGridAxis(false, 0, 100);
    }
    UpdatePositionReadout();
}

// Chooses label and line spacing for one axis. With start 0, range 60 and a length of 300 pixels,
// step 10 is the first to give at most 10 cells; a cell is 50 pixels and is split in 2, so lines
// are 25 apart. On the x axis the first label is 9, shown as 10, and the first line lies at 45 + 4
// - 50 = -1.
void BezierCurveEditor::SetupGridAxis(bool xAxis, int start, int range)
{
    GridAxis& axis = xAxis ? m_xGrid : m_yGrid;
    const int* first = xAxis ? std::begin(kXSteps) : std::begin(kYSteps);
    const int* last = xAxis ? std::end(kXSteps) : std::end(kYSteps);
    int step = *(last - 1);
    for (const int* s = first; s != last; ++s)
        if (range / *s <= 10) {
            step = *s;
            break;
        }
    int label = start;
    // Frames count from 0 but are shown from 1, so on the x axis label + 1 has to be a multiple of
    // the step.
    while ((xAxis ? label + 1 : label) % step != 0)
        ++label;
    const int length = static_cast<int>(xAxis ? PlotWidth() : PlotHeight());
    const int cells = range / step;
    const int perCell = cells > 0 ? length / cells : length;
    int subdivisions = 1;
    // Cells wider than 30 pixels are split into the fewest parts that are at most 30 wide in whole
    // pixels: 100 gives 50, then 33, then 25, so 4 parts.
    if (perCell > 30) {
        subdivisions = 2;
        while (perCell / subdivisions > 30)
            ++subdivisions;
    }
    const double labelPixels = range > 0 ? double(step) * length / range : 0;
    axis.labelStep = step;
    axis.firstLabel = label;
    axis.lineSpacing = labelPixels / subdivisions;
    // Starts one label step before the first label so that the part of the plot left of it, or
    // above it on the y axis, gets lines too. Drawing and snapping skip negative positions.
    axis.firstLine = range > 0 ? double(label - start) * length / range + 4 - labelPixels : 4;
}

void BezierCurveEditor::UI_Draw(Drawbot& drawbot)
{
    const nubraui::ui::RectF local = UI_GetLocalRectF();
    drawbot.SaveState();
    drawbot.ClipToRect({0, 0, local.width, local.height});
    drawbot.FillRect({0, 0, local.width, local.height}, ColorRGBA{1, 1, 1, 1});
    if (PlotWidth() > 0 && PlotHeight() > 0) {
        // The grid axes are set up only for three frames or more. This test matches that, and so
        // keeps DrawGrid from looping with a label step that was never set.
        if (m_frameCount > 2)
            DrawGrid(drawbot);
        DrawEase(drawbot);
        if (m_selected >= 0 && m_selected < m_curve.GetNumPoints()) {
            const EasePoint p = m_curve.GetPoint(m_selected);
            const ColorRGBA dark = Grey(1 - m_gridGrey);
            drawbot.StrokeLine(float(p.inTangent.x), float(p.inTangent.y), float(p.anchor.x), float(p.anchor.y),
                               dark, 1);
            drawbot.StrokeLine(float(p.outTangent.x), float(p.outTangent.y), float(p.anchor.x), float(p.anchor.y),
                               dark, 1);
            // The first point has no segment before it and the last none after it, so the handle
            // on that side shapes nothing; HitTest ignores it as well.
            if (m_selected > 0)
                DrawTanPoint(drawbot, p.inTangent);
            if (m_selected < m_curve.GetNumPoints() - 1)
                DrawTanPoint(drawbot, p.outTangent);
        }
    }
    DrawChildren(drawbot);
    drawbot.RestoreState();
}

void BezierCurveEditor::DrawGrid(Drawbot& drawbot)
{
    const double left = PlotLeft(), top = PlotTop();
    const double right = left + PlotWidth(), bottom = top + PlotHeight();
    const ColorRGBA grid = Grey(m_gridGrey);
    // A spacing of zero would make the loop endless, as x would never advance.
    if (m_xGrid.lineSpacing > 0)
        for (double x = m_xGrid.firstLine; x < right; x += m_xGrid.lineSpacing)
            if (x >= 0)
                drawbot.StrokeLine(float(x), float(top), float(x), float(bottom), grid, 1);
    if (m_yGrid.lineSpacing > 0)
        for (double y = m_yGrid.firstLine; y < bottom; y += m_yGrid.lineSpacing)
            if (y >= 0)
                drawbot.StrokeLine(float(left), float(y), float(right), float(y), grid, 1);

    const float size = 11;
    const ColorRGBA text = Grey(150.0f / 255.0f);
    const double w = PlotWidth(), h = PlotHeight();
    for (int l = m_xGrid.firstLabel; l <= m_firstFrame + m_frameCount; l += m_xGrid.labelStep) {
        const std::u16string label = revozodod::utility::NumberToString(l + 1, 0, 0, 0, 31);
        const double x = 4 + double(l - m_firstFrame) * w / m_frameCount;
        const float width = drawbot.TextWidth(label.c_str(), size);
        double at = x;
        // A label on the right edge is moved left by its full width to stay inside the view.
        // Others are centred on their line, unless that would start left of 0; those start at the
        // line itself.
        if (std::fabs(x - right) <= kEps)
            at = x - width;
        else if (x > width / 2)
            at = x - width / 2;
        drawbot.DrawText(label.c_str(), float(at), float(bottom), size, text);
    }
    const auto metrics = drawbot.GetFontMetrics(size);
    const double lineHeight = metrics.ascent + metrics.descent;
    for (int v = m_yGrid.firstLabel; v <= 100; v += m_yGrid.labelStep) {
        // The y labels start at 0, which is left out at the bottom edge, where the frame numbers
        // are drawn.
        if (v == m_yGrid.firstLabel)
            continue;
        const double y = 4 + h - (v * h / 100);
        const std::u16string label = GetFormattedYValue(v);
        // The text is centred on its line, but its top is kept at 0 or below. With a line height
        // of 14, the 100% label at y = 4 would start at -3, so it starts at 0 and is placed at 14.
        drawbot.DrawText(label.c_str(), float(left), float(std::max(y - lineHeight / 2, 0.0) + lineHeight), size,
                         text);
    }
}

void BezierCurveEditor::DrawEase(Drawbot& drawbot)
{
    const double l = PlotLeft(), t = PlotTop(), r = l + PlotWidth(), b = t + PlotHeight();
    const ColorRGBA dark = Grey(1 - m_gridGrey);
    const float half = float(m_markSize / 2), side = float(m_markSize - 1);
    for (const EasePoint& p : m_curve.Points()) {
        const RPoint2 a = ClampInto(p.anchor, l, t, r, b);
        drawbot.FillRect({float(a.x) - half, float(a.y) - half, float(a.x) - half + side, float(a.y) - half + side},
                         ColorRGBA{0, 0, 0, 1});
    }
    for (int i = 0; i + 1 < m_curve.GetNumPoints(); ++i) {
        RPoint2 cp[4];
        m_curve.GetCubicBezierPoints(i, cp);
        const Cubic k = CubicOf(cp);
        // Forward differences of B(t) with step 1/n.
        const double h = 1.0 / kDrawSteps, h2 = h * h, h3 = h2 * h;
        RPoint2 f = k.d;
        RPoint2 d1 = k.a * h3 + k.b * h2 + k.c * h;
        RPoint2 d2 = k.a * (6 * h3) + k.b * (2 * h2);
        const RPoint2 d3 = k.a * (6 * h3);
        RPoint2 from = ClampInto(f, l, t, r, b);
        for (int s = 0; s < kDrawSteps; ++s) {
            // The order matters: each sum must use the next difference as it was before its own
            // update. Only the drawn copy is clamped, so f stays exact and the line leaves the
            // plot's edge again where the curve returns.
            f += d1;
            d1 += d2;
            d2 += d3;
            const RPoint2 to = ClampInto(f, l, t, r, b);
            drawbot.StrokeLine(float(from.x), float(from.y), float(to.x), float(to.y), dark, 1);
            from = to;
        }
    }
}

// Draws one handle as a rounded square, and nothing when it lies outside the view. Unlike anchors,
// handles are not pulled to the edge, where they would appear at a place that HitTest does not
// accept.
void BezierCurveEditor::DrawTanPoint(Drawbot& drawbot, const RPoint2& p)
{
    const nubraui::ui::RectF local = UI_GetLocalRectF();
    if (local.width <= 0 || local.height <= 0 || p.x < 0 || p.y < 0 || p.x > local.width || p.y > local.height)
        return;
    const float half = float(m_markSize / 2), side = float(m_markSize - 1);
    const RectT<float> square{float(p.x) - half, float(p.y) - half, float(p.x) - half + side,
                              float(p.y) - half + side};
    drawbot.FillRoundRect(square, 15, ColorRGBA{1, 1, 1, 1});
    drawbot.StrokeRoundRect(square, 15, Grey(0.5f), 1);
}

// Looks for the spot on a segment where the line to p is at right angles to the curve. The sign of
// derivative dot (p - B(t)) is positive while moving along the curve brings it closer to p, so a
// change of sign marks a nearest or farthest spot. Ten samples find the interval and bisection
// refines it. False means that no change lies near enough; the outputs are then untouched.
bool BezierCurveEditor::NearTestSeg(const RPoint2& p, int segment, double& tOut, double& distance) const
{
    RPoint2 cp[4];
    if (!m_curve.GetCubicBezierPoints(segment, cp))
        return false;
    const Cubic k = CubicOf(cp);
    auto signAt = [&](double t) { return Sign(Dot(k.Derivative(t), p - k.At(t))); };
    int previous = Sign(Dot(k.Derivative(0), p - cp[0]));
    RPoint2 previousPoint = cp[0];
    double hi = -1;
    int signLo = 0, signHi = 0;
    for (int i = 1; i <= 10; ++i) {
        const double t = i / 10.0;
        const int s = signAt(t);
        const RPoint2 here = k.At(t);
        // Only the first suitable change is kept. A zero sign never replaces previous, so a sample
        // that falls exactly on the spot does not hide the change; the next nonzero sample reveals
        // it.
        if (hi < 0 && previous != 0 && s != 0 && previous != s &&
            DistanceToLine(p, previousPoint, here - previousPoint) <= kSegmentNear) {
            hi = t;
            signLo = previous;
            signHi = s;
        }
        if (s != 0)
            previous = s;
        previousPoint = here;
    }
    if (hi < 0)
        return false;
    if (signHi == 1) {
        tOut = hi;
        distance = p.Distance(cp[3]);
        return true;
    }
    // Reached only for a change from positive to negative, where the distance has a local minimum.
    // The interval is 0.1 wide, and 20 halvings shrink it to about 0.0000001 in t.
    double lo = hi - 0.1, mid = lo;
    for (int i = 0; i < 20; ++i) {
        if (std::fabs(hi - lo) <= kEps)
            break;
        mid = (lo + hi) / 2;
        const int s = signAt(mid);
        if (s == 0)
            break;
        if (s == signLo)
            lo = mid;
        else
            hi = mid;
    }
    tOut = mid;
    distance = p.Distance(k.At(mid));
    return true;
}

// Fills hit with kind 1 for an anchor, 2 for a handle of the selected point, 3 for a segment or 0
// for nothing. For a handle, side is 0 for in and 1 for out, and flag tells that both are within
// reach. Anchors win over handles and both win over segments; Command with Option puts the handle
// first, so a handle lying on an anchor can still be reached.
bool BezierCurveEditor::HitTest(const PointF& point, HitRecord& hit, uint8_t modifiers) const
{
    const RPoint2 p(point.x, point.y);
    hit = HitRecord();
    HitRecord handleHit;
    bool haveHandle = false;
    const int n = m_curve.GetNumPoints();
    if (m_selected >= 0 && m_selected < n) {
        const EasePoint sp = m_curve.GetPoint(m_selected);
        // Handles of points in tangent mode 2 cannot be picked.
        if (sp.tangentMode != 2) {
            const bool hasIn = m_selected > 0, hasOut = m_selected < n - 1;
            const bool nearIn = hasIn && p.Distance(sp.inTangent) < kTolerance;
            const bool nearOut = hasOut && p.Distance(sp.outTangent) < kTolerance;
            if (nearIn || nearOut) {
                handleHit.kind = 2;
                handleHit.index = m_selected;
                handleHit.side = nearIn ? 0 : 1;
                handleHit.flag = nearIn && nearOut;
                haveHandle = true;
                const uint8_t both = nubraui::ui::kModCommand | nubraui::ui::kModOption;
                if ((modifiers & both) == both) {
                    hit = handleHit;
                    return true;
                }
            }
        }
    }
    for (int i = 0; i < n; ++i)
        if (p.Distance(m_curve.GetPoint(i).anchor) < kTolerance) {
            hit.kind = 1;
            hit.index = i;
            return true;
        }
    if (haveHandle) {
        hit = handleHit;
        return true;
    }
    if (n >= 2) {
        double best = 0;
        for (int i = 0; i + 1 < n; ++i) {
            double t = 0, d = 0;
            // Of several segments that match, the one with the smallest distance wins; on a tie
            // the earlier one stays.
            if (NearTestSeg(p, i, t, d) && (hit.kind == 0 || d < best)) {
                hit.kind = 3;
                hit.index = i;
                hit.parameter = t;
                best = d;
            }
        }
        if (hit.kind == 3)
            return true;
    }
    hit = HitRecord();
    return false;
}

bool BezierCurveEditor::UI_DoMouseEvent(nubraui::ui::UI_Node*, const MouseEvent& event)
{
    if (!UI_IsShown())
        return false;
    HitRecord hit;
    HitTest(event.GetPosition(), hit, event.GetModifiers());
    m_lastHitKind = hit.kind;
    const uint8_t mods = event.GetModifiers();
    // Option counts only without Command, because the two together ask HitTest for the handle and
    // must not delete the anchor.
    const bool option = (mods & nubraui::ui::kModOption) != 0 && (mods & nubraui::ui::kModCommand) == 0;
    if (event.GetAction() == MouseEvent::kPress && event.GetButton() == 1) {
        if (!UI_HasKeyboardFocus())
            UI_GainKeyboardFocus();
        if (hit.kind == 0) {
            m_selected = -1;
            Repaint();
            UpdatePositionReadout();
        } else {
            // Taken before anything changes, so an inserted point and the drag that follows are
            // undone in one step.
            const CustomEase snapshot = m_curve;
            if (hit.kind == 1 && option) {
                // The two end points are never removed; the curve has to keep its start and end.
                if (hit.index > 0 && hit.index < m_curve.GetNumPoints() - 1)
                    m_curve.RemovePoint(hit.index);
                m_selected = -1;
                Repaint();
                UpdatePositionReadout();
                PushUndo(snapshot);
                return true;
            }
            const EasePoint hitPoint = m_curve.GetPoint(hit.index);
            // A point locked on both axes can be selected but not dragged, so no capture starts
            // and no undo entry is made.
            if (hit.kind == 1 && hitPoint.lockX && hitPoint.lockY) {
                m_selected = hit.index;
                Repaint();
                UpdatePositionReadout();
                return true;
            }
            if (hit.kind == 3) {
                m_curve.InsertPoint(hit.index, hit.parameter);
                Repaint();
                // Splitting segment i puts the new point at index i + 1.
                hit.index += 1;
            }
            HitRecord again;
            // After an insertion the mouse usually lies on the new anchor, and this second test
            // picks it up. If it finds nothing the first hit stays, and ApplyDrag moves kind 3
            // just like an anchor.
            HitTest(event.GetPosition(), again, mods);
            if (again.kind != 0)
                hit = again;
            const double left = PlotLeft(), right = PlotLeft() + PlotWidth();
            m_dragTop = static_cast<int>(PlotTop());
            m_dragBottom = static_cast<int>(PlotTop() + PlotHeight());
            if (hit.kind == 2) {
                m_dragLeft = static_cast<int>(left);
                m_dragRight = static_cast<int>(right);
            } else {
                const int n = m_curve.GetNumPoints();
                // An anchor stays 2 pixels short of its neighbours so that points keep their
                // order: between neighbours at x = 50 and 120 it may move from 52 to 118. End
                // points use the plot's edge on their outer side, and handles may use the full
                // plot.
                m_dragLeft = static_cast<int>(hit.index > 0 ? m_curve.GetPoint(hit.index - 1).anchor.x + 2 : left);
                m_dragRight =
                    static_cast<int>(hit.index < n - 1 ? m_curve.GetPoint(hit.index + 1).anchor.x - 2 : right);
            }
            const EasePoint sp = m_curve.GetPoint(hit.index);
            m_oppositeLength = 0;
            // In tangent mode 1 the opposite handle turns with the dragged one but keeps the
            // length it had at the press. ApplyDrag needs that length, since it recomputes the
            // handle on each move.
            if (hit.kind == 2 && sp.tangentMode == 1)
                m_oppositeLength = sp.anchor.Distance(hit.side == 0 ? sp.outTangent : sp.inTangent);
            m_selected = hit.index;
            m_dragStarted = false;
            m_pressPosition = event.GetPosition();
            m_pressHit = hit;
            m_firstMovePending = true;
            UpdatePositionReadout();
            Repaint();
            nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(
                std::make_shared<BezierCurveCapture>(this, event));
            PushUndo(snapshot);
        }
    }
    unsigned cursor = kCursorNothing;
    switch (hit.kind) {
    case 3:
        cursor = kCursorSegment;
        break;
    case 1:
        cursor = option ? kCursorDelete : kCursorAnchor;
        break;
    case 2:
        cursor = kCursorHandle;
        break;
    default:
        break;
    }
    ks::Cursor::SetCursor(cursor);
    return true;
}

// Moves each coordinate onto a grid line less than 3 pixels away; the cast drops the fraction, so
// 2.9 counts as 2. Axes are handled separately, and the first line within reach is taken.
void BezierCurveEditor::SnapToGrid(RPoint2& p) const
{
    if (m_frameCount < 3)
        return;
    const double right = PlotLeft() + PlotWidth(), bottom = PlotTop() + PlotHeight();
    if (m_xGrid.lineSpacing > 0)
        for (double x = m_xGrid.firstLine; x < right; x += m_xGrid.lineSpacing)
            if (x >= 0 && std::abs(static_cast<int>(x - p.x)) <= 2) {
                p.x = x;
                break;
            }
    if (m_yGrid.lineSpacing > 0)
        for (double y = m_yGrid.firstLine; y < bottom; y += m_yGrid.lineSpacing)
            if (y >= 0 && std::abs(static_cast<int>(y - p.y)) <= 2) {
                p.y = y;
                break;
            }
}

// Puts the dragged item at q and writes the point into m_curve. An anchor takes both handles along
// by the same offset. The caller's point is updated too, including what AdjustOppositeTangent
// changes.
void BezierCurveEditor::ApplyDrag(EasePoint& point, const RPoint2& q)
{
    if (m_pressHit.kind == 1 || m_pressHit.kind == 3) {
        const RPoint2 offset = q - point.anchor;
        point.anchor = q;
        point.inTangent += offset;
        point.outTangent += offset;
    } else if (m_pressHit.kind == 2) {
        RPoint2& dragged = m_pressHit.side == 0 ? point.inTangent : point.outTangent;
        RPoint2& other = m_pressHit.side == 0 ? point.outTangent : point.inTangent;
        dragged = q;
        if (point.tangentMode == 1) {
            const RPoint2 away = point.anchor - q;
            const double len = away.Mag();
            // The opposite handle points away from the dragged one at its stored length. With the
            // anchor at (100, 50), the dragged handle at (70, 10) and a stored length of 25, away
            // is (30, 40) with length 50, so the other handle goes to (115, 70). A handle dragged
            // onto its anchor gives no direction, so the other collapses there until the next
            // move.
            other = len <= kEps ? point.anchor : point.anchor + away * (m_oppositeLength / len);
        }
    }
    m_curve.SetPoint(m_selected, point);
    if (m_pressHit.kind == 2 && point.tangentMode == 1) {
        HitRecord adjusted = m_pressHit;
        adjusted.index = m_selected;
        m_curve.AdjustOppositeTangent(adjusted);
        point = m_curve.GetPoint(m_selected);
    }
}

// For an end point one of the two indexes names no segment (-1 for the first point), so this
// relies on CurveIsSingleValued accepting such an index.
bool BezierCurveEditor::SegmentsAroundAreSingleValued(int index) const
{
    return m_curve.CurveIsSingleValued(index - 1) && m_curve.CurveIsSingleValued(index);
}

// Moves the item chosen at the press towards the mouse. The order is start threshold, choice of
// handle, snapping, limits and then the test for a single valued curve, so snapping can never
// carry the item past its limits.
void BezierCurveEditor::DragToPoint(const PointF& point)
{
    if (m_selected < 0 || m_selected >= m_curve.GetNumPoints())
        return;
    RPoint2 q(point.x, point.y);
    const EasePoint before = m_curve.GetPoint(m_selected);
    if (m_pressHit.kind == 1) {
        if (before.lockX)
            q.x = m_pressPosition.x;
        if (before.lockY)
            q.y = m_pressPosition.y;
    }
    if (!m_dragStarted) {
        // Small movements during a click leave the curve alone. The drag begins at 3 whole pixels
        // on either axis, and from then on even smaller offsets are followed.
        if (std::abs(static_cast<int>(q.x - m_pressPosition.x)) <= 2 &&
            std::abs(static_cast<int>(q.y - m_pressPosition.y)) <= 2)
            return;
        m_dragStarted = true;
    }
    // When both handles were under the mouse, the first real move decides: to the left takes the
    // in handle, to the right or straight up or down the out handle.
    if (m_firstMovePending && m_pressHit.kind == 2 && m_pressHit.flag)
        m_pressHit.side = static_cast<int>(q.x - m_pressPosition.x) >= 0 ? 1 : 0;
    m_firstMovePending = false;

    // Holding X turns off both grid snapping and levelling.
    const bool noSnap = nubraui::ui::IsCharKeyDown(u'x') || nubraui::ui::IsKeyDown(nubraui::ui::kKeyX);
    if (!noSnap) {
        // Levelling with a neighbouring anchor, or a handle with its own anchor, wins over the
        // grid in y; the grid may still set x.
        bool levelled = false;
        if (m_pressHit.kind == 1 || m_pressHit.kind == 3) {
            for (int neighbour : {m_selected - 1, m_selected + 1}) {
                if (neighbour < 0 || neighbour >= m_curve.GetNumPoints())
                    continue;
                const double y = m_curve.GetPoint(neighbour).anchor.y;
                if (std::abs(static_cast<int>(q.y - y)) <= 3) {
                    q.y = y;
                    levelled = true;
                    break;
                }
            }
        } else if (m_pressHit.kind == 2 && std::abs(static_cast<int>(q.y - before.anchor.y)) <= 3) {
            q.y = before.anchor.y;
            levelled = true;
        }
        RPoint2 snapped = q;
        SnapToGrid(snapped);
        q.x = snapped.x;
        if (!levelled)
            q.y = snapped.y;
    }
    // Limits that cross leave the dragged item no place on that axis (an
    // anchor whose neighbours are under 4 px apart has none 2 px short of
    // both): it keeps its place there, so it never passes a neighbour.
    const RPoint2 held = m_pressHit.kind == 2 ? (m_pressHit.side == 0 ? before.inTangent : before.outTangent)
                                              : before.anchor;
    q.y = m_dragTop <= m_dragBottom ? std::clamp(q.y, double(m_dragTop), double(m_dragBottom)) : held.y;
    q.x = m_dragLeft <= m_dragRight ? std::clamp(q.x, double(m_dragLeft), double(m_dragRight)) : held.x;

    EasePoint working = before;
    ApplyDrag(working, q);
    auto good = [&]() {
        // A handle shapes only the segment on its own side, so the search tests just that one. An
        // anchor affects both.
        if (m_pressHit.kind == 2)
            return m_curve.CurveIsSingleValued(m_pressHit.side == 0 ? m_selected - 1 : m_selected);
        return SegmentsAroundAreSingleValued(m_selected);
    };
    // The wanted position folds the curve, so bisect between the point before this move (lo) and
    // the rejected one (hi). lo advances only to positions that pass the test. Twenty halvings
    // bring even 800 pixels below the 0.001 limit.
    if (!SegmentsAroundAreSingleValued(m_selected)) {
        EasePoint lo = before, hi = m_curve.GetPoint(m_selected);
        auto keyX = [&](const EasePoint& e) {
            if (m_pressHit.kind == 2)
                return m_pressHit.side == 0 ? e.inTangent.x : e.outTangent.x;
            return e.anchor.x;
        };
        for (int i = 0; i < 20 && std::fabs(keyX(hi) - keyX(lo)) > 0.001; ++i) {
            EasePoint mid = lo;
            mid.inTangent = (lo.inTangent + hi.inTangent) * 0.5;
            mid.anchor = (lo.anchor + hi.anchor) * 0.5;
            mid.outTangent = (lo.outTangent + hi.outTangent) * 0.5;
            mid.lockX = lo.lockX || hi.lockX;
            mid.lockY = lo.lockY || hi.lockY;
            m_curve.SetPoint(m_selected, mid);
            if (good())
                lo = mid;
            else
                hi = mid;
        }
        working.inTangent.x = lo.inTangent.x;
        working.anchor.x = lo.anchor.x;
        working.outTangent.x = lo.outTangent.x;
        m_curve.SetPoint(m_selected, lo);
        // Only x is held back to the position found; y still follows the mouse. ApplyDrag runs
        // again to place the handles for this mixed position.
        q.x = keyX(lo);
        working = lo;
        ApplyDrag(working, q);
    }
    Repaint();
    UpdatePositionReadout();
}

// Moves the selected point by pixels for the arrow keys, handles included. End points do not move.
// If the result is no longer single valued, the snapshot is put back and no undo entry is made.
void BezierCurveEditor::Nudge(double dx, double dy, bool shift)
{
    const int n = m_curve.GetNumPoints();
    if (m_selected <= 0 || m_selected >= n - 1)
        return;
    const CustomEase snapshot = m_curve;
    EasePoint p = m_curve.GetPoint(m_selected);
    const double L = std::trunc(PlotLeft()), R = std::trunc(PlotLeft() + PlotWidth());
    const double T = std::trunc(PlotTop()), B = std::trunc(PlotTop() + PlotHeight());
    if (dx != 0 && !shift && m_frameCount > 0 && R > L) {
        const double w = R - L, frames = m_frameCount;
        const int cellOld = static_cast<int>((p.anchor.x - L) / w * frames);
        const int cellNew = static_cast<int>((p.anchor.x + dx - L) / w * frames);
        // A horizontal step that would cross a frame boundary stops on it. With L = 4, w = 300 and
        // 60 frames a frame is 5 pixels: from x = 63.5 a step of 1 goes from cell 11 to 12, so dx
        // becomes 4 + 60 - 63.5 = 0.5. Shift skips this and moves the full 10 pixels.
        if (cellOld != cellNew) {
            const bool right = dx > 0;
            const int boundary = right ? cellOld + 1 : cellOld;
            dx = L + boundary / frames * w - p.anchor.x;
            // The point is already on the boundary, so stopping there would block it for good. It
            // moves one frame instead, but at most 1 pixel.
            if (std::fabs(dx) <= kEps)
                dx = std::clamp(right ? w / frames : -w / frames, -1.0, 1.0);
        }
    }
    const RPoint2 step(dx, dy);
    p.anchor += step;
    p.inTangent += step;
    p.outTangent += step;
    // The overshoot is taken back from anchor and handles alike, so the handles keep their shape
    // at the plot's edge.
    RPoint2 back(0, 0);
    if (p.anchor.x < L)
        back.x = L - p.anchor.x;
    else if (p.anchor.x > R)
        back.x = R - p.anchor.x;
    if (p.anchor.y < T)
        back.y = T - p.anchor.y;
    else if (p.anchor.y > B)
        back.y = B - p.anchor.y;
    p.anchor += back;
    p.inTangent += back;
    p.outTangent += back;
    m_curve.SetPoint(m_selected, p);
    if (SegmentsAroundAreSingleValued(m_selected))
        PushUndo(snapshot);
    else
        m_curve = snapshot;
    Repaint();
    UpdatePositionReadout();
}

bool BezierCurveEditor::UI_DoPreKeyboardEvent(nubraui::ui::UI_Node* target, const KeyboardEvent& key)
{
    if (key.GetAction() != KeyboardEvent::kPress)
        return false;
    // The focused editor takes its keys on the focus path; a popup keeps its own.
    if (target == this || dynamic_cast<nubraui::controls::UI_Popup*>(target))
        return false;
    return HandleKey(key);
}

bool BezierCurveEditor::UI_DoKeyboardEvent(nubraui::ui::UI_Node*, const KeyboardEvent& key)
{
    if (key.GetAction() != KeyboardEvent::kPress)
        return false;
    return HandleKey(key);
}

bool BezierCurveEditor::HandleKey(const KeyboardEvent& key)
{
    const uint8_t mods = key.GetModifiers();
    const bool command = (mods & (nubraui::ui::kModCommand | nubraui::ui::kModControl)) != 0;
    const bool shift = (mods & nubraui::ui::kModShift) != 0;
    const int16_t code = key.GetKeyCode();
    const char16_t ch = key.GetCharacter();
    // Subtracting 32 gives the ASCII capital, so the shortcuts work with Shift or Caps Lock as
    // well.
    auto letter = [&](char16_t lower) { return ch == lower || ch == lower - 32; };
    const double step = shift ? 10 : 1;
    switch (code) {
    case nubraui::ui::kKeyBackspace:
    case nubraui::ui::kKeyForwardDelete:
        if (m_selected > 0 && m_selected < m_curve.GetNumPoints() - 1) {
            const CustomEase snapshot = m_curve;
            m_curve.RemovePoint(m_selected);
            PushUndo(snapshot);
        }
        m_selected = -1;
        Repaint();
        UpdatePositionReadout();
        return false;
    case kPlayKey:
        // The flag is true only while this begin and finish pair runs, so code called from it can
        // tell a play request from a curve edit.
        m_playRequest = true;
        BeginInteractiveChange();
        FinishInteractiveChange();
        m_playRequest = false;
        return true;
    case nubraui::ui::kKeyLeft:
        Nudge(-step, 0, shift);
        return true;
    case nubraui::ui::kKeyRight:
        Nudge(step, 0, shift);
        return true;
    case nubraui::ui::kKeyUp:
        Nudge(0, -step, shift);
        return true;
    case nubraui::ui::kKeyDown:
        Nudge(0, step, shift);
        return true;
    default:
        break;
    }
    if (!command)
        return false;
    // Copy also goes by the key code, so it works when the character delivered is not a c.
    if (letter(u'c') || code == nubraui::ui::kKeyC) {
        Shared().clipboard = m_curve;
        Shared().hasClipboard = true;
        return true;
    }
    if (letter(u'v')) {
        if (!Shared().hasClipboard)
            return false;
        const CustomEase snapshot = m_curve;
        m_curve = Shared().clipboard;
        // An empty clipboard curve stands for the default one, whose points must be allocated and
        // converted to pixels before use.
        if (m_curve.GetNumPoints() == 0) {
            m_curve.AllocateDefaultPoints();
            TransformToViewCoords(m_curve);
        }
        m_selected = -1;
        PushUndo(snapshot);
        Repaint();
        UpdatePositionReadout();
        return true;
    }
    if (letter(u'z')) {
        Undo();
        return true;
    }
    if (letter(u'r')) {
        Redo();
        return true;
    }
    return false;
}

// Adds a record holding the curve as it was before an edit. Records form a list from oldest to
// newest; m_undoCurrent is the one Undo takes next, and those after it can be redone. A new edit
// deletes the latter, since they continue from a curve that no longer exists.
void BezierCurveEditor::PushUndo(const CustomEase& snapshot)
{
    m_modified = true;
    auto* entry = new CEaseUndo(snapshot);
    // Everything after the current entry goes (all of it without one).
    CEaseUndo* drop = m_undoCurrent ? m_undoCurrent->newer : m_undoFirst;
    while (drop) {
        CEaseUndo* next = drop->newer;
        delete drop;
        drop = next;
    }
    // Either branch overwrites the one link that still pointed at the deleted records.
    if (m_undoCurrent) {
        m_undoCurrent->newer = entry;
        entry->older = m_undoCurrent;
    } else {
        m_undoFirst = entry;
    }
    m_undoCurrent = entry;
}

void BezierCurveEditor::FreeUndo()
{
    while (m_undoFirst) {
        CEaseUndo* next = m_undoFirst->newer;
        delete m_undoFirst;
        m_undoFirst = next;
    }
    m_undoCurrent = nullptr;
}

namespace {

// The curve and the record's snapshot change places; an empty snapshot is
// the default curve in the editor's coordinates.
void Exchange(CustomEase& curve, CEaseUndo& record, const BezierCurveEditor& editor)
{
    CustomEase restored = record.ease;
    if (restored.GetNumPoints() == 0) {
        restored.AllocateDefaultPoints();
        editor.TransformToViewCoords(restored);
    }
    record.ease = curve;
    curve = restored;
}

} // namespace

// Swapping lets one record serve both directions. After edits A to B to C the records hold A and
// B; Undo shows B and leaves C in the second record, from which Redo fetches it. The selection is
// dropped because its index may not fit the restored curve.
void BezierCurveEditor::Undo()
{
    if (!m_undoCurrent)
        return;
    Exchange(m_curve, *m_undoCurrent, *this);
    m_selected = -1;
    m_undoCurrent = m_undoCurrent->older;
    // No record left to undo means the curve is back where editing began.
    if (!m_undoCurrent)
        m_modified = false;
    Repaint();
    UpdatePositionReadout();
}

void BezierCurveEditor::Redo()
{
    // Without a current record everything has been undone, so the oldest record is the next to
    // redo.
    CEaseUndo* target = m_undoCurrent ? m_undoCurrent->newer : m_undoFirst;
    if (!target)
        return;
    Exchange(m_curve, *target, *this);
    m_selected = -1;
    m_undoCurrent = target;
    m_modified = true;
    Repaint();
    UpdatePositionReadout();
}

// Recorded like any other edit, so Undo brings the former curve back.
void BezierCurveEditor::ResetToDefaultCurve()
{
    const CustomEase snapshot = m_curve;
    m_curve.AllocateDefaultPoints();
    TransformToViewCoords(m_curve);
    m_selected = -1;
    PushUndo(snapshot);
    Repaint();
    UpdatePositionReadout();
}

// Converts the anchor's x to a frame number counted from 1, fractions included. With first frame
// 0, 60 frames and a plot 300 wide, x = 64 gives 1 + 60 / 300 * 60 = 13. Without a selection the
// result is 0.
double BezierCurveEditor::GetSelectedPointFrameValue() const
{
    if (m_selected < 0 || m_selected >= m_curve.GetNumPoints() || PlotWidth() == 0)
        return 0;
    return m_firstFrame + 1 + (m_curve.GetPoint(m_selected).anchor.x - 4) / PlotWidth() * m_frameCount;
}

// Height in percent, with 100 at the top: in a plot 100 high, y = 79 gives (1 - 0.75) * 100 = 25.
double BezierCurveEditor::GetSelectedPointYValue() const
{
    if (m_selected < 0 || m_selected >= m_curve.GetNumPoints() || PlotHeight() == 0)
        return 0;
    return (1 - (m_curve.GetPoint(m_selected).anchor.y - 4) / PlotHeight()) * 100;
}

std::u16string BezierCurveEditor::GetFormattedYValue(double value)
{
    return Formatted(value) + u"%";
}

// Call after changing the selection or moving the selected point. A position equal to the last one
// reported returns early, so a drag that does not move the point sends no change; with nothing
// selected the report is always sent.
void BezierCurveEditor::UpdatePositionReadout()
{
    SharedCurveState& shared = Shared();
    if (m_selected < 0 || m_selected >= m_curve.GetNumPoints()) {
        shared.lastX = shared.lastY = -1;
    } else {
        const RPoint2 a = m_curve.GetPoint(m_selected).anchor;
        if (a.x == shared.lastX && a.y == shared.lastY)
            return;
        shared.lastX = a.x;
        shared.lastY = a.y;
    }
    UpdateFrameInfo();
    ContinueInteractiveChange(0);
}

void BezierCurveEditor::UpdateFrameInfo()
{
    std::u16string frame = u"--", percent = u"--";
    if (m_selected >= 0 && m_selected < m_curve.GetNumPoints()) {
        frame = Formatted(GetSelectedPointFrameValue());
        const double y = GetSelectedPointYValue();
        // Rounding can leave a tiny value, even a negative one, at the bottom edge; it is shown as
        // plain 0.
        percent = Formatted(std::fabs(y) < 0.01 ? 0 : y);
    }
    std::u16string text = LoadLocalizedText("$$$/CustomEase/Label/Frame=Frame:   @0,   @1%");
    // Replaces the first occurrence of a marker and does nothing when the text lacks it, so a
    // translation may put the two values in either order.
    auto replace = [&](std::u16string_view marker, const std::u16string& with) {
        if (const size_t at = text.find(marker); at != std::u16string::npos)
            text.replace(at, marker.size(), with);
    };
    replace(u"@0", frame);
    replace(u"@1", percent);
    m_readout = text;
}

} // namespace tarvel
