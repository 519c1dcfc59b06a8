// CPicShapeObj: vector artwork held as a symbol. The shape lives in frame 0
// of the first layer of a library page, which a graphic symbol instance
// places on the stage; everything an instance does it inherits. What it
// adds reads the fills and strokes of its shape as a whole.
//
// Without its frame every query answers false and nothing changes.
#pragma once

#include <functional>

#include "ObjectStore/PicSymbol.h"

class CColorDef;
class CPicFrame;
struct SHAPE;
struct SHAPE_CONTOUR;
struct SHAPE_FILL;
struct SHAPE_LINE;
struct SPOINT;

// The drawing tools' paint operations on one shape, which the object store
// cannot reach itself: the stage installs them (InstallShapeObjectPaint).
// Until then the setters of a drawing object change nothing.
struct ShapeObjectPaint
{
    void (*setFillColor)(SHAPE*, const SHAPE_FILL&, bool all, bool fillBare, bool useGivenMatrix);
    void (*setStrokeColor)(SHAPE*, const CColorDef&, bool all, bool strokeBare, bool useGivenMatrix);
    void (*setStrokeSize)(SHAPE*, const SHAPE_LINE&, bool all);
    void (*setStrokePattern)(SHAPE*, const SHAPE_LINE&, bool all);
    void (*setStrokeStyle)(SHAPE*, const SHAPE_LINE&, bool all, bool forceColour);
    void (*setStrokeParameters)(SHAPE*, const SHAPE_LINE&, int which, bool all);
    // Fits a fill's gradient to a contour around a centre (twips);
    // `moved`, when given, tells whether the placement was changed.
    bool (*calcGradient)(SHAPE_FILL*, SHAPE*, SHAPE_CONTOUR*, bool selectedOnly, const SPOINT* centre,
                         bool* moved, bool wholeShape, bool keepRotation);
};

class CPicShapeObj : public CPicSymbol
{
    DECLARE_SERIAL(CPicShapeObj)
public:
    explicit CPicShapeObj(bool recordUndo = true) : CPicSymbol(recordUndo) {}

    int GetPIID() override { return kPIID; }
    int GetBehavior() const override { return 0; }
    // The page holding the artwork is no item of its own in the Library
    // panel: its listed flag is cleared before the instance attaches.
    void Attach(CDocumentPage* page) override;

    // The paint operations the setters use; null uninstalls them.
    static void InstallPaint(const ShapeObjectPaint* paint);
    static const ShapeObjectPaint* Paint();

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

    // Paint changes of the whole drawing. Callers open the undoable step;
    // each setter records the drawing's frame for undo. With `at` (stage
    // twips, under the instance's matrix) the area under the point gets its
    // gradient placed there first, keeping its present placement when the
    // new fill is a gradient of the same kind in other colours.
    void SetFillColor(const SHAPE_FILL& fill, const SPOINT* at = nullptr);
    void SetStrokeColor(const CColorDef& colour);
    void SetStrokeSize(const SHAPE_LINE& line);
    void SetStrokePattern(const SHAPE_LINE& line);
    void SetStrokeStyle(const SHAPE_LINE& line);
    void SetStrokeParameters(const SHAPE_LINE& line, int which);

    // True when the object carries the "shapeType" item of persistent data
    // that marks a drawing object made by a shape tool.
    bool HasShapeType() const;

private:
    SHAPE* Shape() const;
    // Clears the marks, records the artwork, runs `first` (when given),
    // selects the whole shape, applies `whole`, deselects and invalidates;
    // nothing without the frame or the paint operations.
    void PaintWhole(const std::function<void(SHAPE*)>& whole, const std::function<void(SHAPE*)>& first = nullptr);
};
