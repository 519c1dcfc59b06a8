// The process keeps one colour manager. The tools' fill and stroke colours
// and the stroke's width and kind that a test sets or picks go back to what
// they were when the object was made, so that each test draws with the colours
// the one before it found.
#pragma once

#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"

#include <cstdint>

namespace kestotest {

class ToolColoursBack {
public:
    ToolColoursBack()
    {
        m_fillNone = theColorManager.GetFillColor(&m_fill);
        m_strokeNone = theColorManager.GetStrokeColor(&m_stroke);
        m_width = theColorManager.m_strokeLine.thickness;
        m_line = theColorManager.m_strokeLine;
    }
    ~ToolColoursBack()
    {
        CColorManager& colours = theColorManager;
        colours.SetFillColor(m_fillNone, m_fill, true);
        colours.SetStrokeColor(m_strokeNone, m_stroke, true);
        colours.SetStrokeWidth([&] { SHAPE_LINE width = colours.m_strokeLine; width.thickness = static_cast<int16_t>(m_width); return width; }(), true, false, false);
        // The rest of the line (its kind, caps and joins) as it was.
        SHAPE_LINE line = m_line;
        line.fill = colours.m_strokeLine.fill;
        colours.m_strokeLine = line;
    }
    ToolColoursBack(const ToolColoursBack&) = delete;
    ToolColoursBack& operator=(const ToolColoursBack&) = delete;

private:
    TarvelColorDef m_fill{nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true};
    TarvelColorDef m_stroke{nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true};
    bool m_fillNone = false;
    bool m_strokeNone = false;
    int16_t m_width = 0;
    SHAPE_LINE m_line{};
};

} // namespace kestotest
