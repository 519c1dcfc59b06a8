// The drags of the line, rectangle and oval tools. Each pointer move undoes
// what the previous move drew and draws the shape again from the press
// point to the current point in a fresh step, so the stage always shows the
// final object; the release's update is the one that stays. Shift
// constrains (square, circle, 45-degree lines), Alt draws from the centre,
// snapping applies to both points, and nothing is drawn until the drag is
// longer than five pixels. A plain shape merges into the stage's drawing
// or, in object drawing mode, becomes a drawing object; a primitive becomes
// a rectangle or oval primitive.
#pragma once

#include "DrawingTools/DragGesture.h"
#include "playerengine/Geometry.h"

class PENCIL;
struct SHAPE;

// A gradient or bitmap stroke of the tool is fitted to the whole new shape
// `t` (a solid or missing stroke leaves it as it is).
void PaintShapeStroke(SHAPE* t, const PENCIL& tool);

// The state the three drags share.
class ShapeToolDragGesture : public DragGesture
{
public:
    ShapeToolDragGesture(PENCIL* tool, CSketchView* view, SPOINT start);

    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void Draw(CDraw* draw) override;
    using DragGesture::Draw;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;

    bool FirstUpdate() const { return firstUpdate; }
    bool Snapped() const { return snapped; }
    SPOINT SnapPoint() const { return snapPoint; }
    // Set by the Alt-click dialog: draw whatever the drag's length.
    bool forceCreate = false;

    static constexpr unsigned kCursorPrecise = 1100;

protected:
    PENCIL* Pencil() const;
    // Undoes the previous update's result, if it made one.
    void UndoPrevious();
    // Forgets the redo step an undone build leaves.
    void DropRedo();
    // Snaps both points; `current` takes the snapped point.
    void SnapPoints(bool lineMode, SPOINT& start, SPOINT& current);
    // The rectangle of the two points, squared with Shift, centred with Alt.
    SRECT ShapeRect(SPOINT& start, SPOINT& current, signed char option, signed char shift) const;
    // Whether the drag is long enough to draw.
    bool LongEnough(SPOINT start, SPOINT current) const;
    // Redraws the previous and the new area, grown by half the stroke.
    void InvalidateAreas(const SRECT& r);

    bool firstUpdate = true;
    bool inProgress = true;
    SRECT lastRect{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    bool snapped = false;
    SPOINT snapPoint;
};

class DragGestureLineTool : public ShapeToolDragGesture
{
public:
    DragGestureLineTool(PENCIL* tool, CSketchView* view, SPOINT start);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
};

class DragGestureRectangleTool : public ShapeToolDragGesture
{
public:
    DragGestureRectangleTool(PENCIL* tool, CSketchView* view, SPOINT start, bool option);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    // Down Arrow grows and Up Arrow shrinks the corner radii while held.
    bool DragKeyDown(unsigned short character, short keyCode, SPOINT current, SPOINT start, signed char option,
                     signed char shift, signed char command) override;
    bool DragKeyUp(unsigned short character, short keyCode, SPOINT current, SPOINT start, signed char option,
                   signed char shift, signed char command) override;

    bool radiusGrow = false;
    bool radiusShrink = false;
};

class DragGestureOvalTool : public ShapeToolDragGesture
{
public:
    DragGestureOvalTool(PENCIL* tool, CSketchView* view, SPOINT start, bool option);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    // Builds the oval of `rect` in the open step.
    static void CreateOval(CSketchView* view, PENCIL* tool, SRECT& rect, bool primitive, signed char inProgress);
};

// The sweep of an oval from its angles (degrees): end minus start brought
// into (0, 360]; equal angles give 360. Non-finite angles count as 0 and
// others are reduced modulo 360 first, so any value ends at once.
float OvalSweep(double startAngle, double endAngle);
// An angle as the oval's start: finite, within (-360, 360).
float OvalAngle(double degrees);
