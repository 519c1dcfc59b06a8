/*
 * Follows one press on the stage until its end and decides whether the tool sees a tap or a drag.
 * The constructor fixes m_start; DoMouseEvent starts the drag, then sends pressure and updates
 * while m_last trails the pointer; End picks the closing call from m_dragging and the cancelled
 * state. Mouse and cursor events refresh the modifier flags, and key events reuse them. After
 * ForgetTool the event handlers and End return at once.
 */
#include "DrawingTools/ToolCapture.h"

#include <cstdio>
#include <exception>

#include "SketchView/SketchView.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/StagePlayer.h"

using namespace nubraui::ui;

ToolCapture::ToolCapture(UI_Node* node, const MouseEvent& press, TOOL* tool) : InputCapture(node, press), m_tool(tool)
{
    SketchViewToDocPoint(press.GetPosition(), &m_start);
    m_last = m_start;
    m_pressTime = GetTickCount();
    SetFlags(press.GetModifiers());
    // Setting m_dragging here skips the threshold test, so DragStarted is not sent twice and End
    // does not report a tap.
    if (m_tool && m_tool->dragStartsOnPress) {
        m_dragging = true;
        m_tool->DragStarted(GetView(), m_start, m_last, m_option, m_shift, m_command);
    }
}

CSketchView* ToolCapture::GetView() const { return dynamic_cast<CSketchView*>(GetNode()); }

void ToolCapture::SketchViewToDocPoint(const PointF& position, SPOINT* out)
{
    ::SketchViewToDocPoint(GetView(), position, out);
}

void ToolCapture::SetFlags(uint8_t modifiers)
{
    m_option = OptionFlag(modifiers);
    m_shift = ShiftFlag(modifiers);
    m_command = CommandFlag(modifiers);
}

void ToolCapture::Trace(const char* where, const char* what)
{
    ++s_droppedExceptions;
    std::fprintf(stderr, "tool drag: exception in %s dropped: %s\n", where, what);
}

bool ToolCapture::DoMouseEvent(const MouseEvent& event)
{
    if (!m_tool)
        return false;
    CSketchView* view = GetView();
    SPOINT current{0, 0};
    SketchViewToDocPoint(event.GetPosition(), &current);
    SetFlags(event.GetModifiers());
    const bool move = event.GetAction() == MouseEvent::kMove;

    if (!m_dragging && move) {
        // Positions are in document units, so the four pixels are scaled: with a pixel size of 20
        // the limit is 80, and a move of 81 on one axis is far enough while 80 on both is not.
        const int64_t threshold = int64_t{4} * (view ? view->GetPixelSize() : 1);
        const int64_t dx = std::llabs(int64_t{m_start.x} - current.x);
        const int64_t dy = std::llabs(int64_t{m_start.y} - current.y);
        // Unsigned subtraction stays right when the tick count wraps: a press at 0xFFFFFF00 and a
        // move at 0x100 give 512 ms.
        const uint32_t held = GetTickCount() - m_pressTime;
        if (dx > threshold || dy > threshold || held >= 501) {
            // Set before the call so that End, if the tool aborts from inside DragStarted, sees a
            // drag and not a tap.
            m_dragging = true;
            try {
                m_tool->DragStarted(view, m_start, m_last, m_option, m_shift, m_command);
            } catch (const std::exception& e) {
                Trace("DragStarted", e.what());
            } catch (...) {
                Trace("DragStarted", "unknown");
            }
        }
    }

    // A drag the tool cancelled (AbortDrag in DragStarted) has ended with
    // DragAborted: no updates follow it.
    if (m_dragging && m_tool && !HasBeenCancelled()) {
        try {
            CKestoToolManager* manager = CKestoToolManager::GetInstance();
            if (manager->HandleInkEvents(event))
                return move;
            double pressure = 1.0, angle = 0.0;
            if (manager->GetPressureAndAngleFromEvent(event, &pressure, &angle))
                m_tool->DragPressure(pressure, angle);
            else
                m_tool->DragPressure(1.0, 0.0);
            // ForgetTool may have run during the calls above, so m_tool is tested again.
            if (move && m_tool) {
                m_tool->DragUpdate(view, current, m_last, m_start, m_option, m_shift, m_command);
                // Moved on only after DragUpdate returns: if it throws, the next update starts
                // from the old point and covers the gap.
                m_last = current;
            }
            if (view)
                if (IStagePlayer* player = view->GetStagePlayer(false))
                    player->VAZ_DoPlay();
        } catch (const std::exception& e) {
            Trace("DragUpdate", e.what());
        } catch (...) {
            Trace("DragUpdate", "unknown");
        }
    }
    return move;
}

void ToolCapture::End()
{
    if (!m_tool)
        return;
    CSketchView* view = GetView();
    // The tap is reported at the press position, and DragFinished gets the last updated point, not
    // the place of release.
    if (!m_dragging)
        m_tool->Tap(view, m_start, m_option, m_shift, m_command);
    else if (HasBeenCancelled())
        m_tool->DragAborted(view, m_last, m_start, m_option, m_shift, m_command);
    else
        m_tool->DragFinished(view, m_last, m_start, m_option, m_shift, m_command);
}

bool ToolCapture::DoKeyboardEvent(const KeyboardEvent& event)
{
    if (!m_tool)
        return false;
    const short keyCode = event.IsPrintable() ? 0 : event.GetKeyCode();
    const unsigned short character = event.GetCharacter();
    CSketchView* view = GetView();
    switch (event.GetAction()) {
    case KeyboardEvent::kPress:
        return m_tool->DragKeyDown(view, character, keyCode, m_last, m_start, m_option, m_shift, m_command);
    case KeyboardEvent::kRelease:
        return m_tool->DragKeyUp(view, character, keyCode, m_last, m_start, m_option, m_shift, m_command);
    default:
        return false;
    }
}

bool ToolCapture::DoCursor(PointF position, uint8_t modifiers)
{
    if (!m_tool)
        return false;
    CSketchView* view = GetView();
    SPOINT point{0, 0};
    SketchViewToDocPoint(position, &point);
    SetFlags(modifiers);
    if (m_tool->DragSetCursor(view, point, m_option, m_shift, m_command))
        return true;
    // The result is dropped: the capture claims the cursor even when the tool has none to show.
    m_tool->SetCursor(view, &point);
    return true;
}
