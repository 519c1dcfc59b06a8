// The drag of a pen press: its first update edits the point pressed on
// (continue from an open end, convert to a corner, delete, add an anchor
// on a segment); otherwise it places the new anchor and shapes its handles
// (mirrored, a cusp with Option, 45 degrees with Shift, the anchor moved
// with the space bar). The release writes the segment into the shape as
// one "Pen" step, closing or joining the path on an open end.
#pragma once

#include <optional>

#include "DrawingTools/DragGesture.h"
#include "Geometry/BezierCurveList.h"

class CBezierPenTool;
class CPicShape;
struct SHAPE;

class DragGestureBezierPenStroke : public DragGesture
{
public:
    DragGestureBezierPenStroke(CBezierPenTool* tool, CSketchView* view, SPOINT point, bool option, bool shift,
                               bool command, int mode, SHAPE* shape, CBezierCurveList* list, CPicShape* penShape,
                               bool insidePenShape, bool pathWasSelected, bool atLastAnchor, bool retract,
                               const tagBezierFindInfo& pressHit, const MATRIX* objectInverse);

    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift,
                      signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift,
                     signed char command) override;
    void Draw(CDraw* draw) override;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;
    bool DragKeyDown(unsigned short character, short keyCode, SPOINT last, SPOINT start, signed char option,
                     signed char shift, signed char command) override;
    bool DragKeyUp(unsigned short character, short keyCode, SPOINT last, SPOINT start, signed char option,
                   signed char shift, signed char command) override;

    // Whether the drag recorded an undoable step.
    bool RecordedStep() const { return recordedStep; }
    unsigned CursorId() const { return cursorId; }

private:
    CBezierPenTool* Pen() const;
    int Tolerance() const;
    void InvalidateInProgress();
    // The point edits of the first update; true when one applied.
    bool FirstUpdateEdits(bool option);
    void ConvertToCorner(bool option);
    void DeleteAnchor();
    void AddAnchor();
    // Commits the segment of the four live points; true when it closed or
    // joined the path.
    bool CommitSegment(bool& joined);
    void SelectConnected(SPOINT anchor);

    unsigned cursorId;
    int mode;
    bool seenFirstUpdate = false;
    bool shiftAtPress;
    bool insidePenShape;
    SPOINT anchor;
    SPOINT pointer;
    SPOINT reflectedHandle;
    SPOINT firstUpdatePoint{0, 0};
    SPOINT lastAnchor;
    SPOINT lastPointer;
    const SPOINT* anchorOutHandle = nullptr;
    SHAPE* shape;
    CBezierCurveList* list;
    CPicShape* penShape;
    SPOINT savedLastAnchor;
    SPOINT savedLastHandle;
    int savedCount;
    bool handleShaped = false;
    bool pathWasSelected;
    bool atLastAnchor;
    bool retract;
    tagBezierFindInfo pressHit;
    std::optional<MATRIX> objectInverse;
    bool showExtraHandle = false;
    SPOINT extraHandle{0, 0};
    bool spaceHeld = false;
    bool firstUpdatePending = true;
    bool recordedStep = false;
    bool finished = false;
};
