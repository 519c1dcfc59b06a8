// Stand-ins for the custom ease curve editor and the sound envelope
// editor, until their dialogs land: each records what its mouse capture
// asks of it (drag points, the end of a drag, cursor questions) and holds
// the hit kind the curve editor's own hit test would give.
#pragma once

#include <vector>

#include "nubraui/controls/Controls.h"

namespace tarvel {

class BezierCurveEditor : public nubraui::controls::UI_InteractiveControlView {
public:
    // 1 a curve point, 2 a tangent handle, anything else nothing.
    int GetHitKind() const { return m_hitKind; }
    void SetHitKind(int kind) { m_hitKind = kind; }
    void DragToPoint(nubraui::ui::PointF point) { dragPoints.push_back(point); }
    // The edit is done: listeners hear of a finished user change.
    void FinishedUserChange() { ++finishedUserChanges; }

    std::vector<nubraui::ui::PointF> dragPoints;
    int finishedUserChanges = 0;

private:
    int m_hitKind = 0;
};

class EnvelopeEditor : public nubraui::controls::UI_InteractiveControlView {
public:
    void DragToPoint(nubraui::ui::PointF point) { dragPoints.push_back(point); }
    void EndDrag() { ++endDrags; }
    void FinishedUserChange() { ++finishedUserChanges; }
    // The editor's own cursor: answers what `cursorAnswer` holds.
    bool UI_DoCursor(nubraui::ui::UI_Node*, nubraui::ui::PointF point, uint8_t) override
    {
        cursorPoints.push_back(point);
        return cursorAnswer;
    }

    std::vector<nubraui::ui::PointF> dragPoints;
    std::vector<nubraui::ui::PointF> cursorPoints;
    int endDrags = 0;
    int finishedUserChanges = 0;
    bool cursorAnswer = false;
};

} // namespace tarvel
