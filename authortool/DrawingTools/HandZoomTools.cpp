/*
 * Scrolls and zooms a sketch view from drags, taps and double clicks. The hand keeps its drag in
 * window pixels, because document points shift under the pointer as the view scrolls. The
 * magnifier works in root twips: taps and small marquees step the scale about a point, larger
 * marquees fill the view with their area. Its marquee lives from the first drag update to the
 * finish or abort, and drawing shows it in between. One direction rule serves both the zoom step
 * and the cursor, so the two agree.
 */
#include "DrawingTools/HandZoomTools.h"

#include <algorithm>
#include <cstdint>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "SketchView/SNAP.h"

using namespace nubraui::ui;

namespace {

// Doubles in 64 bits and stops at INT32_MAX, since a scale above half that limit would overflow.
SFIXED ZoomDoubled(SFIXED scale) { return static_cast<SFIXED>(std::min<int64_t>(int64_t{scale} * 2, INT32_MAX)); }

// A document point of the edited level in window pixels.
SPOINT HandWindowPoint(CSketchView* view, SPOINT point)
{
    MATRIX m;
    view->DocToDevice(&m, true, false);
    SPOINT out;
    MatrixTransformPoint(&m, &point, &out);
    return out;
}

SRECT ZoomRectOf(SPOINT a, SPOINT b)
{
    SRECT r;
    RectSetPoint2(&a, &b, &r);
    return r;
}

// A rectangle of root twips redrawn in window pixels, grown by 2.
void ZoomInvalidateRoot(CSketchView* view, const SRECT& rect)
{
    if (RectIsEmpty(&rect))
        return;
    MATRIX m;
    view->DocToDevice(&m, false, true);
    SRECT device;
    MatrixTransformRect(&m, &rect, &device);
    RectInset(-2, &device);
    view->SEV_InvalidateRect(&device);
}

} // namespace

// ---------------------------------------------------------------------------
// Hand

void CHandTool::DragStarted(CSketchView* view, SPOINT start, SPOINT, signed char, signed char, signed char)
{
    if (!view)
        return;
    anchor = HandWindowPoint(view, start);
    lastPoint = anchor;
}

void CHandTool::DragUpdate(CSketchView* view, SPOINT current, SPOINT, SPOINT, signed char, signed char shift,
                           signed char)
{
    if (!view)
        return;
    SPOINT point = HandWindowPoint(view, current);
    if (shift) {
        SPOINT constrained;
        ConstrainPoint45(&anchor, &point, &constrained);
        point = constrained;
    }
    SPOINT position{0, 0};
    view->SEV_GetScrollPosition(&position);
    // The scroll runs against the pointer so the page follows it: from 100 to 130 in x, the
    // position drops by 30.
    position.x += lastPoint.x - point.x;
    position.y += lastPoint.y - point.y;
    view->SEV_ScrollToPosition(position);
    // Shown rulers are shown afresh: their origins follow the scroll.
    if (CSketchDoc* doc = view->GetDocument(); doc && StageOf(*doc).GetRulerSetting() == 1)
        view->ShowPanelRulers(true);
    // Holds the constrained point when Shift is down, so the next step measures from where the
    // page was really taken.
    lastPoint = point;
}

bool CHandTool::DragSetCursor(CSketchView*, SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetCursor(kHandCursor);
    return true;
}

void CHandTool::OnToolDblClk()
{
    if (CSketchView* view = GetActiveSketchView())
        view->ZoomShowPage();
}

// ---------------------------------------------------------------------------
// Zoom

void CMagnifyTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    TOOL::Activate(activate, a, b, toolIndex);
}

// Gives 1 for in, -1 for out, 0 when the view is at its limit that way. A temporary magnifier
// starts from zooming in whatever the buttons say, and Option reverses either. With zoom in
// chosen, Option gives -1; a limit state of -1 then makes it 0. A null view skips the limit test.
int CMagnifyTool::Direction(CSketchView* view, bool alt) const
{
    int direction = (isTempTool || zoomIn) ? 1 : -1;
    if (alt)
        direction = -direction;
    if (view && direction == view->GetZoomLimitState())
        return 0;
    return direction;
}

// Needs a view; callers check for null first. Direction 0 leaves the scale alone.
void CMagnifyTool::ZoomAt(CSketchView* view, SPOINT rootPoint, bool alt)
{
    const int direction = Direction(view, alt);
    if (direction > 0)
        view->Zoom(ZoomDoubled(view->GetScale()), &rootPoint, 0);
    else if (direction < 0)
        view->Zoom(view->GetScale() / 2, &rootPoint, 0);
}

bool CMagnifyTool::SetCursor(CSketchView* view, SPOINT*)
{
    const bool alt = (ScriptedKeyState::Get().GetModifiers() & kModOption) != 0;
    const int direction = Direction(view, alt);
    ks::Cursor::SetCursor(direction > 0 ? kCursorZoomIn : direction < 0 ? kCursorZoomOut : kCursorNoZoom);
    return true;
}

void CMagnifyTool::Tap(CSketchView* view, SPOINT point, signed char alt, signed char, signed char)
{
    if (!view)
        return;
    TransformPointSymbolToRoot(view, &point);
    ZoomAt(view, point, alt != 0);
}

void CMagnifyTool::DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char,
                              signed char, signed char)
{
    if (!view)
        return;
    TransformPointSymbolToRoot(view, &current);
    TransformPointSymbolToRoot(view, &previous);
    TransformPointSymbolToRoot(view, &start);
    // The rectangle of the previous step is redrawn too, or its outline would stay behind when the
    // marquee shrinks.
    ZoomInvalidateRoot(view, ZoomRectOf(start, previous));
    marquee = ZoomRectOf(start, current);
    ZoomInvalidateRoot(view, marquee);
}

void CMagnifyTool::DragFinished(CSketchView* view, SPOINT, SPOINT, signed char alt, signed char, signed char)
{
    const SRECT rect = marquee;
    // Emptied before the early returns, so no path leaves a marquee for Draw to show.
    RectSetEmpty(&marquee);
    if (!view)
        return;
    ZoomInvalidateRoot(view, rect);
    view->SetZoomToFit(false, false);
    if (!isTempTool)
        DeactivateActiveText();
    if (RectIsEmpty(&rect))
        return;
    // With a pixel size of 20 the threshold is 320: a marquee measuring 300 counts as a tap at its
    // centre, one of 340 is zoomed to. Option matters only for the tap.
    if (int64_t{RectSize(&rect)} > int64_t{16} * view->GetPixelSize()) {
        view->ZoomArea(&rect, true);
    } else {
        const SPOINT centre{static_cast<SCOORD>((int64_t{rect.xmin} + rect.xmax) / 2),
                            static_cast<SCOORD>((int64_t{rect.ymin} + rect.ymax) / 2)};
        ZoomAt(view, centre, alt != 0);
    }
}

void CMagnifyTool::DragAborted(CSketchView* view, SPOINT, SPOINT, signed char, signed char, signed char)
{
    const SRECT rect = marquee;
    RectSetEmpty(&marquee);
    if (view)
        ZoomInvalidateRoot(view, rect);
}

void CMagnifyTool::OnToolDblClk()
{
    CSketchView* view = GetActiveSketchView();
    if (!view)
        return;
    if (view->IsScreenView())
        view->SetZoomToFit(true, true);
    else
        view->ZoomView(0x10000, false);
}

int CMagnifyTool::GetToolProperty(unsigned int property)
{
    if (property == kPropZoomIn)
        return zoomIn ? 1 : 0;
    if (property == kPropZoomOut)
        return zoomIn ? 0 : 1;
    return KestoTOOL::GetToolProperty(property);
}

// The value is ignored: naming a property selects its direction, even with 0.
void CMagnifyTool::SetToolProperty(unsigned int property, int)
{
    if (property != kPropZoomIn && property != kPropZoomOut)
        return;
    const bool in = property == kPropZoomIn;
    if (in == zoomIn) {
        BroadcastToolPropertyChangedMessage(property);
        return;
    }
    zoomIn = in;
    // Both are announced because the two properties are opposites and change together.
    BroadcastToolPropertyChangedMessage(kPropZoomOut);
    BroadcastToolPropertyChangedMessage(kPropZoomIn);
}

void CMagnifyTool::Draw(CDraw* draw)
{
    if (!RectIsEmpty(&marquee))
        DrawDragSelectionFeedback(draw, &marquee);
}
