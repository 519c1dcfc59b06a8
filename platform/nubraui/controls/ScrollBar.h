// A scroll bar as a node, free of Qt: a range, the part of it in view (a
// start and an end whose difference is the page size) and the steps a
// click on its arrows or its track makes. Interactive scrolls reach the
// change handler as kind kChangeEditing (1), as a drag of the thumb would.
#pragma once

#include "nubraui/controls/Controls.h"

namespace nubraui::controls {

class UI_ScrollBar : public UI_InteractiveControlView {
public:
    // The thickness of a scroll bar of the toolkit, in points.
    static float GetDefaultSize() { return 15.0f; }

    enum Part : int { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3 };

    void SetRange(double minimum, double maximum);
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    // The part in view: the value is its start; the page size its length.
    void SetScrollValues(double start, double end);
    double GetPageSize() const { return m_page; }
    void SetPageSize(double page) { m_page = page > 0 ? page : 0; }
    // One step of the user: lines move by 1, pages by the page size, kept
    // within the minimum and the maximum less the page; a disabled bar or
    // a step that does not move does nothing. True when it moved.
    bool DoScroll(int part);

private:
    double m_minimum = 0;
    double m_maximum = 0;
    double m_page = 0;
};

} // namespace nubraui::controls
