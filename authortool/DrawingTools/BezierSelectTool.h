// The subselection tool: selects the anchors, tangent handles and whole
// paths of the cubic curve lists (Geometry/BezierCurveList.h) of the
// destination drawing and of drawing objects, and starts the drags that move
// them or draw a selection marquee over them (BezierPointDrags.h). A press
// that meets no curve falls back to the handles of other tools: text and
// primitive handles, the free transform handles (with Command), the fill
// transform handles and the arrow's drags. The pen hands it the presses that
// move, convert or continue points (`fromPen`).
#pragma once

#include <memory>

#include "SketchView/BezierCurveEdit.h"
#include "DrawingTools/Tool.h"
#include "mivrel/Collections.h"
#include "orrin/Messaging.h"

class CPicFrame;
class CPicObj;
class DragGesture;
struct CSketchViewTarget;
struct SHAPE;
namespace ksadocmodel::messaging {
struct SelectionChangedMessage;
}

class CBezierSelectTool : public KestoTOOL,
                          private orrin::messaging::Listener<const ksadocmodel::messaging::SelectionChangedMessage&>
{
public:
    enum : unsigned {
        kCursorDirectSelect = 14429,
        kCursorDirectSelectBBox = 14430,
        kCursorDirectSelectAnchor = 14431,
        kCursorMove = 14433,
        kCursorMoveCopy = 16440,
    };
    // The view's handle mode while Command is held.
    static constexpr int kBezierHandleMode = 12;
    // The edit type of a layer made current by a press, and the one used
    // while an undo transaction is already being recorded.
    static constexpr int kEditSetLayer = 13;

    CBezierSelectTool();
    ~CBezierSelectTool() override;

    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    // A click makes the press's gesture and finishes it at once: it
    // selects without moving.
    void Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command) override;
    void DragStarted(CSketchView* view, SPOINT start, SPOINT last, signed char option, signed char shift,
                     signed char command) override;
    void DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char option,
                    signed char shift, signed char command) override;
    void DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                      signed char command) override;
    void DragAborted(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                     signed char command) override;
    bool DragSetCursor(CSketchView* view, SPOINT point, signed char option, signed char shift,
                       signed char command) override;
    // Keys during a drag reach the gesture; one it leaves alone refreshes
    // the gesture at the last pointer position.
    bool DragKeyDown(CSketchView* view, unsigned short character, short keyCode, SPOINT current, SPOINT start,
                     signed char option, signed char shift, signed char command) override;
    bool DragKeyUp(CSketchView* view, unsigned short character, short keyCode, SPOINT current, SPOINT start,
                   signed char option, signed char shift, signed char command) override;
    // Command puts the view into the Bezier handle mode; the arrow and
    // delete keys edit the selected points (CBezierCurveEdit::KeyDown).
    bool KeyDown(CSketchView* view, unsigned short character, short keyCode, signed char option,
                 signed char shift, signed char command) override;
    bool KeyUp(CSketchView* view, unsigned short character, short keyCode, signed char option, signed char shift,
               signed char command) override;
    // The cursor between presses: an anchor, a handle or a segment of the
    // destination's curves, else the plain subselection cursor.
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    void Draw(CDraw* draw) override;
    using KestoTOOL::Draw;

    // The cursor of a pointer move (also used by the pen while Command is
    // held); false when none was chosen.
    bool MouseMove(CSketchView* view, SPOINT point);
    // Searches the curves of the drawing objects of the destination, then of
    // the destination itself when it is a shape object, at the target's
    // point; the object of a hit on a selected curve becomes the target's
    // object. True on a hit.
    bool HitSelectedPath(CSketchView* view, CSketchViewTarget& target);
    // Selects the path under the point (every curve on a motion path; the
    // point is mapped by `matrix` when given); without `keepSelection`,
    // a path not yet selected replaces the list's selection unless an
    // anchor was hit. True when the path became newly selected.
    bool BezierSelectCurve(CSketchView* view, SPOINT point, bool keepSelection, CPicFrame* frame, SHAPE* shape,
                           CBezierCurveList* list, CDWordArray& curves, const MATRIX* matrix);
    // The gesture for a press (the caller owns it), or null.
    std::unique_ptr<DragGesture> DragStartedCreateNewGesture(CSketchView* view, bool wasTapped, SPOINT point,
                                                             SPOINT lastPoint, signed char option, signed char shift,
                                                             signed char command, bool fromPen, bool modeFour);

    DragGesture* GetGesture() const { return gesture.get(); }
    // The curves selected by the last press (the path a curve drag moves).
    const CDWordArray& SelectedCurves() const { return selectedCurves; }

    CBezierCurveDragDraw dragDraw;

private:
    // While it is the current tool, a change of the selection rebuilds the
    // curve lists of the active view.
    void ListenToMessage(const ksadocmodel::messaging::SelectionChangedMessage& message) override;
    void UpdateViewMode(CSketchView* view, signed char command);

    std::unique_ptr<DragGesture> gesture;
    CDWordArray selectedCurves;
    bool listening = false;
};

// The frame under a point (the view's hit-test coordinates): the frame enclosing the object hit
// there, else the active layer's frame at the view's current frame; null
// without an active layer.
CPicFrame* GetTargetPicFrame(CSketchView* view, SPOINT point);
// Whether the curve's stroke is a whole odd number of pixels wide: the
// move drags then snap to pixel centres.
bool SnapCurveToHalfPixel(SHAPE* shape, const CBezierCurveDef* curve);
// On a motion tween's frame (with its motion), the curve of the motion
// path that goes on from anchor `point` (0 or 3) of `curve` in the path's
// order, its point there stored in `otherPoint`: the curve before for the
// anchor where `curve` is entered, the one after for the anchor where it
// is left (a reversed curve is entered at point 3). Only a neighbour whose
// anchor lies within 20 twips of this anchor counts; -1 otherwise, and off
// a motion frame. `curveDef` is the curve as the caller holds it (null:
// the list's own).
long GetMotionConnectedCurveIndex(CBezierCurveList* list, long curve, long point, long* otherPoint, CPicFrame* frame,
                                  const CBezierCurveDef* curveDef);
// Every curve list the view reaches is rebuilt from its shape's edges;
// connected curves are collected and the views redrawn when one changed.
void RevalidateCurveList(CSketchView* view);
