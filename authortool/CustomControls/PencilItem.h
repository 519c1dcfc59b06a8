// One entry of a stroke style popup: a named stroke style (hairline, solid,
// dashed, hatched, ...) holding its own copy of stroke settings, and a flag
// kept for its creator (the item does not read it).
#pragma once

#include "Geometry/ShapeStyle.h"
#include "mivrel/Object.h"

class CPencilItem : public CObject {
    DECLARE_DYNAMIC(CPencilItem)
public:
    CPencilItem(const SHAPE_LINE* line, signed char flag);
    ~CPencilItem() override;

    // The whole record, byte for byte.
    void GetLineStyle(SHAPE_LINE* out) const;
    void SetLineStyle(const SHAPE_LINE& line);
    const SHAPE_LINE& Line() const { return m_line; }
    signed char GetFlag() const { return m_flag; }

    // Enters the class record into the registry for the rest of the run
    // (the first item made does it too).
    static void RegisterClass();

private:
    SHAPE_LINE m_line;
    signed char m_flag;
};
