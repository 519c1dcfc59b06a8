// CPicShapeObj: vector artwork held as a symbol. The shape lives in frame 0
// of the first layer of a library page, which a graphic symbol instance
// places on the stage; everything an instance does it inherits. What it
// adds reads the fills and strokes of its shape as a whole.
//
// Without its frame every query answers false and nothing changes.
#pragma once

#include "ObjectStore/PicSymbol.h"

class CColorDef;
class CPicFrame;
struct SHAPE;
struct SHAPE_FILL;
struct SHAPE_LINE;

class CPicShapeObj : public CPicSymbol
{
    DECLARE_SERIAL(CPicShapeObj)
public:
    explicit CPicShapeObj(bool recordUndo = true) : CPicSymbol(recordUndo) {}

    int GetPIID() override { return kPIID; }
    int GetBehavior() const override { return 0; }

    // The drawing's frame: frame 0 of the first layer of the library page.
    CPicFrame* GetTheParent() const;
    // The style of the first stroked edge; false when no edge is stroked.
    bool GetStroke(SHAPE_LINE* line) const;
    // True with the common colour when all stroked edges share one; false
    // (the colour untouched) when two differ; true with the colour untouched
    // when nothing is stroked.
    bool GetStrokeColor(CColorDef* colour) const;
    // The fill of the first filled contour; false when none is filled.
    bool GetFill(SHAPE_FILL* fill) const;
    // False when nothing is filled. Else true; `uniform` becomes false when
    // a filled contour's colour differs from the first one's, and the first
    // one's colour is answered only while `uniform` stays true.
    bool GetFillColor(CColorDef* colour, bool* uniform) const;
    // Clears the shape's change marks (the start of every paint change).
    void ClearForUndo();

private:
    SHAPE* Shape() const;
};
