/*
 * Draws the rulers of a stage tab and turns presses on them into guide drags. StageRulers owns one
 * UI_RulerView per orientation, and each of those hosts its UI_Ruler inside a scroll view. A ruler
 * reads origin, scale and unit from the stage view and its document, stores them through Set and
 * paints from the stored values. Messages about the view's position, tracking, ended transactions
 * and a departing view keep the stored state current. Hiding resets the two measuring rulers, so
 * showing them has to read the stage view again.
 */
#include "Stage/UI_Ruler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/GuideLine.h"
#include "Stage/RulerAddGuideCapture.h"
#include "Stage/RulerTicks.h"
#include "Utility/Units.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

using namespace nubraui::ui;
using nubraui::drawbot::ColorRGBA;
using nubraui::drawbot::Drawbot;

namespace {

constexpr float kLabelSize = 11;
constexpr ColorRGBA kTrackColor{1, 0, 0, 1};

// A position left of or above the origin keeps its minus sign.
std::u16string Digits(int32_t value)
{
    // The decimal text is plain ASCII, at most a minus and digits, so widening it byte by byte
    // gives correct UTF-16: -12 becomes the three units "-12".
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

} // namespace

// ---------------------------------------------------------------------------
// UI_Ruler

UI_Ruler::UI_Ruler(UI_RulerView* view, int orientation)
    : m_orientation(orientation), m_rulerView(view), m_view(view ? view->GetStageView() : nullptr)
{
    // A ruler without a stage view joins no broadcaster and keeps its default measures. The first
    // two broadcasters belong to this view; the other two are shared, which is why their handlers
    // check whether the message concerns this ruler.
    if (m_view) {
        orrin::messaging::Listener<const UpdateRulerTrackingMessage&>::ListenTo(m_view->GetRulerTrackingBroadcaster());
        orrin::messaging::Listener<const StageviewSizeOrPosChangedMessage&>::ListenTo(
            m_view->GetSizeOrPosBroadcaster());
        orrin::messaging::Listener<const UnlinkSketchViewMessage&>::ListenTo(GetUnlinkSketchViewBroadcaster());
        orrin::messaging::Listener<const ksadocmodel::messaging::TransactionEndMessage&>::ListenTo(
            ksadocmodel::messaging::GetTransactionEndMessageBroadcaster());
    }
}

// The listeners leave their broadcasters as they go.
UI_Ruler::~UI_Ruler() = default;

// Stores the measures and asks for a repaint when at least one differs from what is held; a call
// with identical values leaves the ruler alone.
void UI_Ruler::Set(float origin, int32_t scale, int32_t twipsPerUnit, bool decimal)
{
    if (scale == m_scale && twipsPerUnit == m_twipsPerUnit && decimal == m_decimal) {
        if (origin == m_origin)
            return;
        m_origin = origin;
        UI_Invalidate();
        return;
    }
    m_origin = origin;
    m_scale = scale;
    m_twipsPerUnit = twipsPerUnit;
    m_decimal = decimal;
    UI_Invalidate();
}

// The matrix translation is where document 0 falls in the view, so its negation is the ruler
// position at the leading edge. With document 0 drawn 120 pixels in, tx is 120 and the origin
// -120. The horizontal ruler uses tx and a, the vertical one ty and d. Unit 0 selects
// sixty-fourths and other units hundredths; without a document unit 1 is assumed.
void UI_Ruler::UpdateRulerOrigin()
{
    if (!m_rulerView || !m_view || m_orientation == kRulerCorner)
        return;
    CSketchDoc* doc = m_view->GetDocument();
    const int units = doc ? StageOf(*doc).GetRulerUnits() : 1;
    MATRIX m;
    m_view->DocToDevice(&m, false, false);
    if (m_orientation == kRulerHorizontal)
        Set(static_cast<float>(-m.tx), m.a, UnitFactor(units), units != 0);
    else
        Set(static_cast<float>(-m.ty), m.d, UnitFactor(units), units != 0);
    UI_Invalidate();
}

// Clearing the marks here keeps a red line from an earlier drag from showing up when the rulers
// are shown again. No repaint is requested.
void UI_Ruler::Reset()
{
    m_twipsPerUnit = 1440;
    m_scale = 0x10000;
    m_decimal = false;
    m_marks[0] = m_marks[1] = kNoMark;
    m_origin = 0;
    m_thickness = kThickness;
}

void UI_Ruler::SizeFromHost(const RectF& rect)
{
    if (m_orientation == kRulerHorizontal)
        UI_SetSize(rect.width, m_thickness);
    else if (m_orientation == kRulerVertical)
        UI_SetSize(m_thickness, rect.height);
    else
        UI_SetSize(m_thickness, m_thickness);
}

void UI_Ruler::DrawPolygon(Drawbot& drawbot, float width, const std::vector<PointF>& points)
{
    const ColorRGBA ink = GetColor(kRulerInk);
    // Starting at the second point means an empty list or a single point draws nothing.
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i].x == points[i - 1].x && points[i].y == points[i - 1].y)
            continue;
        drawbot.StrokeLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, ink, width);
    }
}

void UI_Ruler::DrawTrack(Drawbot& drawbot, float position, bool vertical)
{
    if (vertical)
        drawbot.StrokeLine(0, position, kThickness, position, kTrackColor, 1);
    else
        drawbot.StrokeLine(position, 0, position, kThickness, kTrackColor, 1);
}

void UI_Ruler::UI_Draw(Drawbot& drawbot)
{
    // The unit is checked before anything is measured, so the ticks below use the document's
    // present unit even if no message announced a change.
    FollowDocumentUnit();
    const RectF local = UI_GetLocalRectF();
    const nubraui::drawbot::RectT<float> area{local.x, local.y, local.x + local.width, local.y + local.height};
    drawbot.SaveState();
    drawbot.FillRect(area, GetColor(kRulerBackground));
    drawbot.ClipToRect(area);
    // The corner has a background but no ticks; its early exit must restore the drawing state
    // saved above.
    if (m_orientation == kRulerCorner) {
        drawbot.RestoreState();
        return;
    }
    const bool vertical = m_orientation == kRulerVertical;
    float visibleStart = 0;
    float visibleLength = vertical ? local.height : local.width;
    // Inside a scroll view just the scrolled-to part is measured, which limits the ticks to those
    // that can be seen; without one the ruler's whole length counts.
    if (UI_ScrollView* scroll = UI_GetScrollViewAncestor()) {
        const PointF position = scroll->GetScrollPosition();
        const RectF shown = scroll->UI_GetLocalRectF();
        visibleStart = vertical ? position.y : position.x;
        visibleLength = vertical ? shown.height : shown.width;
    }
    // From here on, drawing coordinates are ruler positions. With origin -120 the shift is +120,
    // so position 0 lands 120 pixels in; an unscrolled ruler 800 pixels long then asks for ticks
    // from -120 to 680.
    drawbot.Translate(vertical ? 0 : -m_origin, vertical ? -m_origin : 0);
    const float s = visibleStart + m_origin;
    const float e = s + visibleLength;

    const ColorRGBA ink = GetColor(kRulerInk);
    const float t = m_thickness;
    for (const rulerticks::Tick& tick : rulerticks::Ticks(m_twipsPerUnit, m_scale, m_decimal, s, e, t)) {
        const auto x = static_cast<float>(tick.position);
        const auto length = static_cast<float>(tick.length);
        if (vertical)
            DrawPolygon(drawbot, 1, {{t - length, x + 1}, {t, x + 1}});
        else
            DrawPolygon(drawbot, 1, {{x, t - length}, {x, t}});
        if (!tick.label)
            continue;
        const std::u16string label = Digits(tick.labelValue);
        if (vertical) {
            // Reads upwards, 2 pixels after the tick, the baseline 8 pixels
            // in, or deeper where the font's ascent would pass the ruler's
            // outer edge.
            const float w = drawbot.TextWidth(label.c_str(), kLabelSize);
            const float baseline = std::max(8.0f, std::floor(drawbot.GetFontMetrics(kLabelSize).ascent));
            drawbot.SaveState();
            drawbot.Rotate(-90);
            // After the quarter turn the text's x axis runs up the ruler, hence the negated
            // position. For a tick at 100 and a label 12 pixels wide the text starts at 114 and
            // ends at 102. The cap at t - 2 keeps the baseline inside the edge next to the stage,
            // at 14 for a thickness of 16.
            drawbot.DrawText(label.c_str(), -(x + w + 2), std::min(baseline, t - 2), kLabelSize, ink);
            drawbot.RestoreState();
        } else {
            drawbot.DrawText(label.c_str(), x + 3, 10, kLabelSize, ink);
        }
    }
    // Marks are kept in twips and converted at each paint, so they stay on the same document
    // position when the zoom changes. Drawing them last puts them over ticks and labels.
    for (int32_t mark : m_marks)
        if (mark != kNoMark)
            DrawTrack(drawbot, static_cast<float>(rulerticks::TwipsToRuler(mark, m_scale) + 1), vertical);
    drawbot.RestoreState();
}

bool UI_Ruler::UI_DoMouseEvent(UI_Node*, const MouseEvent& event)
{
    if (event.GetAction() != MouseEvent::kPress || event.GetButton() != 1)
        return false;
    // The press is still consumed here, although no guide can be dragged from the corner or
    // without a view.
    if (m_orientation == kRulerCorner || !m_view)
        return true;
    // A placeholder position across the ruler until the pointer moves.
    const PointF at = event.GetPosition();
    const bool vertical = m_orientation == kRulerVertical;
    // Measured from the ruler's stage-side edge, so a press on the ruler itself is negative: at
    // 5.7 across a ruler 16 thick, 5 - 16 gives -11. A vertical ruler makes a vertical guide.
    const auto across = static_cast<int32_t>(std::trunc(vertical ? at.x : at.y) - m_thickness);
    BeginRulerAddGuideCapture(m_view, this, event, std::make_unique<CGuideLine>(vertical, across));
    return true;
}

void UI_Ruler::ListenToMessage(const UpdateRulerTrackingMessage& message)
{
    if (!UI_IsShown() || m_orientation == kRulerCorner)
        return;
    const SRECT* rect = message.rect;
    // A null or empty rectangle ends the tracking; the repaint is skipped if no mark was set.
    if (!rect || rect->xmin == rectEmptyValue) {
        if (m_marks[0] != kNoMark || m_marks[1] != kNoMark) {
            m_marks[0] = m_marks[1] = kNoMark;
            UI_Invalidate();
        }
        return;
    }
    const int32_t a = m_orientation == kRulerHorizontal ? rect->xmin : rect->ymin;
    const int32_t b = m_orientation == kRulerHorizontal ? rect->xmax : rect->ymax;
    if (a == m_marks[0] && b == m_marks[1])
        return;
    m_marks[0] = a;
    m_marks[1] = b;
    UI_Invalidate();
}

void UI_Ruler::ListenToMessage(const StageviewSizeOrPosChangedMessage&)
{
    UpdateRulerOrigin();
}

void UI_Ruler::ListenToMessage(const ksadocmodel::messaging::TransactionEndMessage&)
{
    FollowDocumentUnit();
}

// The document's unit changed without the view moving: the ticks are
// measured in it again (nothing happens while the unit stands).
void UI_Ruler::FollowDocumentUnit()
{
    if (!m_rulerView || !m_view || m_orientation == kRulerCorner)
        return;
    if (CSketchDoc* doc = m_view->GetDocument()) {
        const int units = StageOf(*doc).GetRulerUnits();
        // Once UpdateRulerOrigin has stored the new unit this test fails, so UI_Draw can call the
        // method at each paint without causing endless repaints.
        if (UnitFactor(units) != m_twipsPerUnit || (units != 0) != m_decimal)
            UpdateRulerOrigin();
    }
}

void UI_Ruler::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    // The message can be about another tab's view, so only a match clears the pointer; afterwards
    // the null checks turn measuring and dragging off.
    if (message.view == m_view)
        m_view = nullptr;
}

// ---------------------------------------------------------------------------
// UI_RulerView

UI_RulerView::UI_RulerView(CSketchView* view, int orientation) : m_orientation(orientation), m_view(view)
{
    CreateRuler();
}

UI_RulerView::~UI_RulerView()
{
    // The scroll view was given a plain pointer to the ruler, so it has to let go before the ruler
    // is destroyed.
    if (m_scroll)
        m_scroll->SetContent(nullptr);
    m_ruler.reset();
    m_scroll.reset();
}

void UI_RulerView::CreateRuler()
{
    m_ruler = std::make_unique<UI_Ruler>(this, m_orientation);
    m_scroll = std::make_unique<UI_ScrollView>();
    m_scroll->SetContent(m_ruler.get());
    m_scroll->UI_SetParent(this);
    UI_SizeChanged();
    m_ruler->UI_SetShown(true);
}

void UI_RulerView::UI_SizeChanged()
{
    // A resize can arrive before CreateRuler has made both children, or after they are gone.
    if (!m_scroll || !m_ruler)
        return;
    const RectF rect = UI_GetLocalRectF();
    m_scroll->UI_SetSize(rect.width, rect.height);
    // The ruler must be sized before its rectangle is read back as the content size, or the scroll
    // view would be given the old extent.
    m_ruler->SizeFromHost(rect);
    const RectF ruler = m_ruler->UI_GetLocalRectF();
    m_scroll->SetContentSize(PointF{ruler.width, ruler.height});
}

void UI_RulerView::UpdateRulerOrigin()
{
    if (m_ruler)
        m_ruler->UpdateRulerOrigin();
}

void UI_RulerView::Reset()
{
    if (m_ruler)
        m_ruler->Reset();
}

// ---------------------------------------------------------------------------
// StageRulers

StageRulers::StageRulers(CSketchView* view)
{
    // The orientation doubles as the index into m_views. Host and ruler are both hidden, because
    // CreateRuler shows the ruler and the tracking handler tests the ruler's own shown state.
    for (int orientation = kRulerHorizontal; orientation <= kRulerCorner; ++orientation) {
        m_views[orientation] = std::make_unique<UI_RulerView>(view, orientation);
        m_views[orientation]->UI_SetShown(false);
        m_views[orientation]->GetRuler()->UI_SetShown(false);
    }
}

StageRulers::~StageRulers() = default;

UI_RulerView* StageRulers::GetRulerView(int orientation) const
{
    return orientation >= kRulerHorizontal && orientation <= kRulerCorner ? m_views[orientation].get() : nullptr;
}

bool StageRulers::ShowRulers(bool show)
{
    if (show == m_shown)
        return false;
    m_shown = show;
    for (const auto& view : m_views) {
        view->UI_SetShown(show);
        view->GetRuler()->UI_SetShown(show);
    }
    // The corner measures nothing, so it is left out.
    for (int orientation : {kRulerHorizontal, kRulerVertical}) {
        if (show)
            m_views[orientation]->UpdateRulerOrigin();
        else
            m_views[orientation]->Reset();
    }
    return true;
}

void StageRulers::ScrollChanged()
{
    // Hidden rulers can skip this, since ShowRulers reads the origin again when they appear.
    if (!m_shown)
        return;
    m_views[kRulerHorizontal]->UpdateRulerOrigin();
    m_views[kRulerVertical]->UpdateRulerOrigin();
}
