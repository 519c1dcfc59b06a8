// The drag capture of a press on the stage: owns the mouse until the button
// is released, turns the press into a tap or the drag sequence of its tool
// (a move past four pixels on either axis, or a hold of 501 ms and a move,
// starts the drag), converts positions to document twips, feeds the tool
// its tablet pressure, forwards keys pressed during the drag and asks the
// tool for the cursor.
#pragma once

#include <cstdint>

#include "DrawingTools/Tool.h"
#include "nubraui/ui/Input.h"

class CSketchView;

class ToolCapture : public nubraui::ui::InputCapture
{
public:
    ToolCapture(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& press, TOOL* tool);

    void Begin() override {}
    void End() override;
    bool DoKeyboardEvent(const nubraui::ui::KeyboardEvent& event) override;
    bool DoCursor(nubraui::ui::PointF position, uint8_t modifiers) override;
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;

    void SketchViewToDocPoint(const nubraui::ui::PointF& position, SPOINT* out);
    CSketchView* GetView() const;
    TOOL* GetTool() const { return m_tool; }
    // The tool goes away (tools reloaded): the capture does nothing more.
    void ForgetTool() { m_tool = nullptr; }
    bool IsDragging() const { return m_dragging; }

    // Exceptions a tool raised during a drag, kept for the trace.
    static int GetDroppedExceptionCount() { return s_droppedExceptions; }

private:
    void SetFlags(uint8_t modifiers);
    void Trace(const char* where, const char* what);

    TOOL* m_tool;
    SPOINT m_start{0, 0};
    SPOINT m_last{0, 0};
    signed char m_shift = 0;
    signed char m_option = 0;
    signed char m_command = 0;
    bool m_dragging = false;
    uint32_t m_pressTime = 0;
    static inline int s_droppedExceptions = 0;
};

// Frame pacing of the live brush and pencil strokes: every update is drawn.
class FPSLimiter
{
public:
    explicit FPSLimiter(unsigned int fps) : m_fps(fps) {}
    bool BeginFrame() { return true; }
    void EndFrame() {}
    unsigned int GetRate() const { return m_fps; }

private:
    unsigned int m_fps;
};
