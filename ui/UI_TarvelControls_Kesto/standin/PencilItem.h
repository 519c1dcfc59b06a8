// Stand-in for the stroke settings dialog's pencil item: a copy of a
// stroke record and a flag.
#pragma once

#include "Geometry/ShapeStyle.h"

class CPencilItem
{
public:
    CPencilItem(const SHAPE_LINE* line, bool flag) : m_line(*line), m_flag(flag) {}
    virtual ~CPencilItem() = default;
    void GetLineStyle(SHAPE_LINE* out) const { *out = m_line; }
    void SetLineStyle(const SHAPE_LINE& line) { m_line = line; }
    const SHAPE_LINE& Line() const { return m_line; }
    bool GetFlag() const { return m_flag; }

private:
    SHAPE_LINE m_line;
    bool m_flag;
};
