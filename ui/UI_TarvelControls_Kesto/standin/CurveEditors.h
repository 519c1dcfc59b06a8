// Stand-in for the sound envelope editor, until its dialog lands: it
// records what its mouse capture asks of it (drag points, the end of a
// drag, cursor questions).
#pragma once

#include <vector>

#include "nubraui/controls/Controls.h"

namespace tarvel {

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
