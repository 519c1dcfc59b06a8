// The drags of the subselection tool (and of the pen's point edits) on the
// cubic curves of a shape: DragGestureBezierMoveAnchor moves a hit anchor,
// with every selected anchor, or a hit tangent handle; DragGestureBezierMoveCurve
// moves the whole path under a hit segment; DragGestureBezierSelectRect
// selects anchors and paths with a marquee.
//
// Both move drags work on a private copy of the shape's curve list, show it
// while dragging, and on release make the copy the shape's list and rebuild
// the changed edges in one "Move Point" step whose argument is the total
// offset; the list as it was goes to that step's undo. With Option a moved
// path is copied: the path stays and a moved copy is added.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "DrawingTools/DragGesture.h"
#include "DrawingTools/SelectionGestures.h"
#include "Geometry/BezierCurveList.h"
#include "mivrel/Collections.h"

class CBezierSelectTool;
class CPicFrame;
class CPicObj;
struct SHAPE;

// What the two move drags share: the working copy, the mapping of the
// pointer into a transformed drawing object, snapping, the feedback and the
// finish with its one step.
class BezierMoveDragGesture : public DragGesture
{
public:
    static constexpr int kEditMovePoint = 174;

    ~BezierMoveDragGesture() override;
    // The finish runs; the step it made is undone again.
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void Draw(CDraw* draw) override;
    using DragGesture::Draw;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;

    const CBezierCurveList* WorkingList() const { return workingList.get(); }
    unsigned CursorId() const { return cursorId; }
    SPOINT TotalOffset() const { return totalOffset; }
    bool MadeStep() const { return madeStep; }

protected:
    BezierMoveDragGesture(CBezierSelectTool* tool, CSketchView* view, SHAPE* shape, CPicObj* object, SPOINT pressPoint,
                          bool fromPen);
    // The pointer in the working shape's coordinates: mapped into the
    // drawing object, then snapped (`snap`) to the view and to pixels.
    SPOINT MapPointer(SPOINT pointer, bool snap);
    // Hands the working list to the shape and, when something changed,
    // records the one step; `copyOnDrop` keeps the changed curves as they
    // were and appends moved copies.
    void Commit(bool copyOnDrop);
    static void Offset(SPOINT& p, SPOINT d);
    // The pen's path in progress follows a moved anchor: its last anchor
    // and out handle move by the total offset when Shift is held or the
    // press was at that anchor.
    void OffsetPenPath(bool shift);

    unsigned cursorId;
    SHAPE* shape;
    std::unique_ptr<CBezierCurveList> workingList;
    CPicFrame* frame = nullptr;
    SPOINT pressPoint;
    SPOINT last;
    SPOINT totalOffset{0, 0};
    bool moved = true;
    bool changed = false;
    bool snapToCentres = false;
    bool fromPen;
    bool inObject = false;
    CPicObj* object;
    MATRIX objectMatrix{fixed1, 0, 0, fixed1, 0, 0};
    MATRIX objectInverse{fixed1, 0, 0, fixed1, 0, 0};
    bool committed = false;
    bool madeStep = false;
};

class DragGestureBezierMoveAnchor : public BezierMoveDragGesture
{
public:
    // `point` the hit point, `pressHit` the search result in the working
    // shape's coordinates, `pressPoint` the press as given.
    DragGestureBezierMoveAnchor(CBezierSelectTool* tool, CSketchView* view, SPOINT point, bool copy, bool shift,
                                bool command, SHAPE* shape, const tagBezierFindInfo& pressHit, CPicObj* object,
                                SPOINT pressPoint, bool fromPen);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    // The space bar: held, a handle drag moves its anchor.
    bool DragKeyDown(unsigned short character, short keyCode, SPOINT, SPOINT, signed char, signed char,
                     signed char) override;
    bool DragKeyUp(unsigned short character, short keyCode, SPOINT, SPOINT, signed char, signed char,
                   signed char) override;

    bool DragsHandle() const { return pressHit.hitKind == tagBezierFindInfo::hitHandle; }
    bool PulledFromAnchor() const { return pulledFromAnchor; }

private:
    void MoveAnchor(SPOINT to);
    void MoveHandle(SPOINT to, bool copy);
    // The handle of `def` at its anchor `end` (0 or 3).
    static SPOINT* HandleAt(CBezierCurveDef* def, long end);

    tagBezierFindInfo pressHit;
    SPOINT startPoint;
    SPOINT current;
    SPOINT spaceOffset{0, 0};
    bool spaceMovesAnchor = false;
    bool openEndMoved = false;
    bool pulledFromAnchor = false;
    bool spaceHeld = false;
    CBezierCurveDef* curve = nullptr;
    SPOINT* hitPoint = nullptr;
    // At the dragged handle's (or the hit anchor's) anchor: the handle on
    // this side, the anchor, the same anchor in the neighbouring curve and
    // that curve's handle there; null when absent.
    SPOINT* thisTangent = nullptr;
    SPOINT* anchorPoint = nullptr;
    SPOINT* otherAnchor = nullptr;
    SPOINT* otherTangent = nullptr;
    long otherCurve = -1;
    long anchorIndex = 0;
    // The curve ends at the hit anchor as the shape holds them at the
    // press (index, end 0 or 3), when three or more meet there.
    std::vector<std::pair<long, long>> connected;
    bool lengthFixed = false;
    int64_t handleLength = 0;
};

class DragGestureBezierMoveCurve : public BezierMoveDragGesture
{
public:
    DragGestureBezierMoveCurve(CBezierSelectTool* tool, CSketchView* view, SPOINT point, bool copy, bool shift,
                               bool command, SHAPE* shape, const tagBezierFindInfo& pressHit, const CDWordArray& curves,
                               CPicObj* object, SPOINT pressPoint, bool fromPen);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;

private:
    tagBezierFindInfo pressHit;
    CDWordArray curves;
    bool copyOnDrop = false;
    bool allSameX = false;
    bool allSameY = false;
    bool neitherStraight = false;
    bool onMotionPath = false;
};

class DragGestureBezierSelectRect : public SelectionRectDragGesture
{
public:
    // `inverse` maps the view's coordinates into the drawing object whose
    // list is searched; null for the destination's own list.
    DragGestureBezierSelectRect(CBezierSelectTool* tool, CSketchView* view, bool extend, CPicFrame* frame,
                                CBezierCurveList* list, const CDWordArray& curves, const MATRIX* inverse);
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;

private:
    CBezierSelectTool* selectTool;
    CPicFrame* frame;
    CBezierCurveList* list;
    CDWordArray curves;
    SHAPE* shape = nullptr;
    bool extend;
    bool hasMatrix;
    MATRIX objectInverse{fixed1, 0, 0, fixed1, 0, 0};
};
