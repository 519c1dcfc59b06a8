// The pencil's freehand drag: the pointer positions are collected into a
// polygon (in the edited symbol's coordinates) and turned into edges by
// PENCIL::ProcessStroke. Without live drawing the stroke is processed once,
// at the release, and the drag shows a thin feedback polyline; with live
// drawing the whole polygon is processed again after every move, each time
// undoing the previous result, so the stage shows the final stroke while it
// is drawn. Either way the drag leaves one "Pencil" step.
#pragma once

#include "DrawingTools/DragGesture.h"
#include "DrawingTools/PointConstrainer.h"
#include "Geometry/Path.h"
#include "DrawingTools/ToolCapture.h"

class PENCIL;

class DragGesturePencilTool : public DragGesture
{
public:
    static constexpr int kEditPencil = 156;
    static constexpr unsigned kCursorEdit = 1206;

    // `press` in root coordinates.
    DragGesturePencilTool(PENCIL* tool, CSketchView* view, SPOINT press);

    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    // The feedback polyline while live drawing is off.
    void Draw(CDraw* draw) override;
    using DragGesture::Draw;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;

    const POLYGON& Points() const { return points; }
    bool FirstUpdate() const { return firstUpdate; }

private:
    PENCIL* Pencil() const;
    // Processes the polygon in one step, undoing the previous result.
    void Process();

    bool firstUpdate = true;
    bool finished = false;
    FPSLimiter limiter{30};
    SPOINT lastPoint{0, 0};
    POLYGON points;
    BDirectionalConstrainer constrainer;
};
