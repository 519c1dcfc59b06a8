// Live buttons on the stage: while they are on, button instances answer
// the mouse as in the player (over, down, up) before the tools see it.
#include "SketchView/SketchView.h"

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"

namespace {

// Mouse events are routed to the button under the pointer, and the result tells whether the event
// was used up here. HandleMouseEventsOnHitButton finds the button with HitButton and passes it to
// the down or over handler, which change its look through SetButtonShown. Two members carry state
// between events: m_liveButtonLink holds the hovered button, m_pressedButton the one a press
// landed on. Until the release, the pressed button takes precedence over whatever lies under the
// pointer.
constexpr int kButtonUp = 0;
constexpr int kButtonOver = 1;
constexpr int kButtonDown = 2;

CPicSymbol* AsButton(CPicObj* object)
{
    CPicSymbol* symbol = object ? object->GetCPicSymbolPtr() : nullptr;
    return symbol && symbol->IsPicButton() ? symbol : nullptr;
}

} // namespace

CPicSymbol* CSketchView::HitButton(const nubraui::ui::PointF& point)
{
    CPicPage* page = PageObj();
    if (GetDrawMode() == 0 || !page)
        return nullptr;
    const SPOINT scrolled = GetScrolledOffset();
    SPOINT device{static_cast<SCOORD>(point.x) - scrolled.x, static_cast<SCOORD>(point.y) - scrolled.y};
    MATRIX toDoc;
    DeviceToDoc(&toDoc, true, false);
    SPOINT p;
    MatrixTransformPoint(&toDoc, &device, &p);
    // Top layer first, hidden and locked ones too; layers shown as outlines
    // do not count.
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || layer->IsFolder() || layer->OutlineViewMode())
            continue;
        CPicFrame* key = layer->FindFrame(m_activeFrame);
        if (!key)
            continue;
        // Walking from the last child finds the front button first. The hit test uses the bounding
        // rectangle, so an empty corner inside the bounds of a round button counts as a hit.
        for (CPicObj* child = key->GetLastChild(); child; child = child->GetPrev()) {
            CPicSymbol* button = AsButton(child);
            if (!button)
                continue;
            CPicBounds bounds;
            button->GetBounds(&bounds, true, true);
            if (!RectIsEmpty(&bounds.m_rect) && RectPointIn(&bounds.m_rect, &p))
                return button;
        }
    }
    return nullptr;
}

void CSketchView::SetButtonShown(CPicSymbol* button, int state)
{
    // A repeated state costs no recalculation or redraw; each move over a held button asks for the
    // down state again.
    if (!button || button->GetButtonState() == state)
        return;
    button->SetButtonState(state);
    if (CPicPage* page = PageObj())
        page->CalcUpdate(nullptr);
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::ClearButton()
{
    if (!m_buttonsActive)
        return;
    // The link is kept, so the next move over the same button finds it linked but up, and shows it
    // over again.
    if (CPicSymbol* button = AsButton(m_liveButtonLink.Get()))
        SetButtonShown(button, kButtonUp);
}

bool CSketchView::HandleHitButtonOnMouseDown(CPicSymbol* button)
{
    if (!m_buttonsActive || !button)
        return false;
    SetButtonShown(button, kButtonDown);
    if (Playing())
        DoPlay();
    return true;
}

bool CSketchView::HandleHitButtonOnMouseOver(CPicSymbol* button)
{
    if (!m_buttonsActive || !button)
        return false;
    CPicSymbol* hovered = AsButton(m_liveButtonLink.Get());
    // A button that is linked but down gets past this test, which is how a release brings it back
    // to over.
    if (hovered == button && button->GetButtonState() == kButtonOver)
        return false;
    if (hovered && hovered != button) {
        SetButtonShown(hovered, kButtonUp);
        m_liveButtonLink.Unlink();
    }
    SetButtonShown(button, kButtonOver);
    m_liveButtonLink.Set(button);
    return true;
}

// Compares pointers only and never reads through the argument, so it can be asked about a button
// that may no longer exist. Only direct children of the keyframes at the active frame count.
bool CSketchView::ButtonOnStage(CPicSymbol* button)
{
    CPicPage* page = PageObj();
    if (!button || !page)
        return false;
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        CPicFrame* key = layer ? layer->FindFrame(m_activeFrame) : nullptr;
        for (CPicObj* child = key ? key->GetFirstChild() : nullptr; child; child = child->GetNext())
            if (child == button)
                return true;
    }
    return false;
}

bool CSketchView::HandleMouseEventsOnHitButton(const nubraui::ui::MouseEvent& event)
{
    using nubraui::ui::MouseEvent;
    if (!m_buttonsActive) {
        m_pressedButton = nullptr;
        return false;
    }
    // The pressed button is held without a link: one that has left the
    // stage since the press (playback, an undo) is forgotten.
    if (m_pressedButton && !ButtonOnStage(m_pressedButton))
        m_pressedButton = nullptr;
    CPicSymbol* b = HitButton(event.GetPosition());
    if (CPicSymbol* pressed = m_pressedButton) {
        switch (event.GetAction()) {
        case MouseEvent::kMove:
            // Dragging off shows the held button as over, not up, and dragging back shows it down
            // again; other buttons passed on the way do not react.
            return b == pressed ? HandleHitButtonOnMouseDown(b) : HandleHitButtonOnMouseOver(pressed);
        case MouseEvent::kRelease:
            if (b == pressed) {
                const bool taken = HandleHitButtonOnMouseOver(b);
                m_pressedButton = nullptr;
                return taken;
            }
            // Released elsewhere, the button goes up, and the release is still used up here.
            SetButtonShown(pressed, kButtonUp);
            m_pressedButton = nullptr;
            return true;
        default:
            return false;
        }
    }
    if (!b) {
        if (CPicSymbol* hovered = AsButton(m_liveButtonLink.Get()))
            SetButtonShown(hovered, kButtonUp);
        m_liveButtonLink.Unlink();
        return false;
    }
    if (event.GetAction() == MouseEvent::kPress && event.IsButton(1)) {
        // An Option double-click is passed on without recording a press, so later events are not
        // tied to this button.
        if (event.GetClickCount() > 1 && (event.GetModifiers() & nubraui::ui::kModOption))
            return false;
        const bool taken = HandleHitButtonOnMouseDown(b);
        m_pressedButton = b;
        return taken;
    }
    if (event.GetAction() == MouseEvent::kMove)
        return HandleHitButtonOnMouseOver(b);
    return false;
}
