// The pen and its anchor tools. One tool stands for Pen, Add Anchor Point,
// Delete Anchor Point and Convert Anchor Point; the tools-panel index at
// activation picks the mode and Option and Command change it per press.
//
// A press on the stage starts or continues a path of cubic curves; each
// segment is written into the destination shape's curve list and edges as
// one "Pen" step as soon as its end anchor is released (the drag is
// DragGestureBezierPenStroke, PenStrokeGesture.h). On a selected path a
// press converts, deletes or adds anchors; on an open end it continues the
// path. In object drawing mode the path is drawn into a drawing object of
// the pen's own, put on the stage with the first segment.
#pragma once

#include <cstdint>
#include <memory>

#include "DrawingTools/Tool.h"
#include "Geometry/Shape.h"
#include "orrin/Messaging.h"

class CBezierCurveList;
class CPicObj;
class CPicShape;
class DragGesture;
struct CSketchViewTarget;
struct UnlinkSketchViewMessage;
struct StrokeColorChangedMessage;
struct StrokeStyleChangedMessage;
namespace ksadocmodel::messaging {
struct LayerChangedMessage;
}

class CBezierPenTool : public KestoTOOL,
                       private orrin::messaging::Listener<const UnlinkSketchViewMessage&>,
                       private orrin::messaging::Listener<const StrokeColorChangedMessage&>,
                       private orrin::messaging::Listener<const StrokeStyleChangedMessage&>,
                       private orrin::messaging::Listener<const ksadocmodel::messaging::LayerChangedMessage&>
{
public:
    static constexpr int kEditPen = 150;

    enum : int {
        kPenModePen = 0,
        kPenModeAddAnchor = 1,
        kPenModeDeleteAnchor = 2,
        kPenModeConvertAnchor = 3,
        kPenModeConvertAlt = 4,
    };
    // Tools-panel indices of the anchor tools.
    enum : int { kToolIndexAdd = 18, kToolIndexDelete = 19, kToolIndexConvert = 20 };

    enum : unsigned {
        kCurPenNew = 15378,
        kCurPenAdd = 15379,
        kCurPenSubstract = 15380,
        kCurPenClose = 15381,
        kCurPenCorner = 15382,
        kCurPen = 15383,
        kCurPenContinue = 16444,
        kCurPenWeld = 16445,
        kCurEditAnchor = 16446,
        kCurMoveCopy = 16440,
        kCurDirectSelect = 14429,
        kCurMove = 14433,
        kCurPrecisePenNew = 15372,   // the twins of 15378 to 15382 follow in order
        kCurPrecisePath = 15377,
    };
    // The Caps Lock bit of the key state's modifiers.
    static constexpr uint8_t kModCapsLock = 0x08;

    CBezierPenTool();
    ~CBezierPenTool() override;

    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    void Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command) override;
    void DoubleTap(CSketchView* view, SPOINT point, signed char option, signed char shift,
                   signed char command) override;
    void DragStarted(CSketchView* view, SPOINT start, SPOINT current, signed char option, signed char shift,
                     signed char command) override;
    void DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char option,
                    signed char shift, signed char command) override;
    void DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                      signed char command) override;
    void DragAborted(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                     signed char command) override;
    bool DragSetCursor(CSketchView* view, SPOINT point, signed char option, signed char shift,
                       signed char command) override;
    bool DragInProgress(CSketchView*) override { return false; }
    void DecreaseStrokeSize() override;
    void IncreaseStrokeSize() override;
    bool DragKeyDown(CSketchView* view, unsigned short character, short keyCode, SPOINT last, SPOINT start,
                     signed char option, signed char shift, signed char command) override;
    bool DragKeyUp(CSketchView* view, unsigned short character, short keyCode, SPOINT last, SPOINT start,
                   signed char option, signed char shift, signed char command) override;
    // Return ends the path open; the Bezier keys (nudge, delete) act on the
    // selected points while no path is in progress.
    bool KeyDown(CSketchView* view, unsigned short character, short keyCode, signed char option,
                 signed char shift, signed char command) override;
    bool KeyUp(CSketchView* view, unsigned short character, short keyCode, signed char option, signed char shift,
               signed char command) override;
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    bool IsNoneValidFillColor() override { return true; }
    bool IsNoneValidStrokeColor() override { return false; }
    void Draw(CDraw* draw) override;
    void Draw(nubraui::drawbot::Drawbot* surface) override;

    // The mode of a press or cursor decision: Option turns Pen, Add,
    // Delete and Convert into Convert, Delete, Add and mode 4; Option with
    // Command gives Pen.
    int GetCurrentMode(bool option, bool command) const;
    int BaseMode() const { return mode; }
    // The precise twin of a cursor when precise cursors are on.
    static unsigned GetCursorID(unsigned id);
    // "Application"/"ShowPreciseCursors", inverted while Caps Lock is down.
    static bool PreciseCursors();
    // Runs at the start of every cursor decision: the preview point of the
    // path in progress and the close and weld cursors. True when handled.
    bool MouseMove(CSketchView* view, SPOINT point);
    // A drawing object of the destination whose selected curve has an
    // anchor, handle or segment at the target's point becomes its object.
    static bool HitSelectedPath(CSketchView* view, CSketchViewTarget* target);
    static void OffsetCurrentCubicPoints(int dx, int dy);

    // Ends the path in progress; the segments drawn so far stay.
    void EndPath();
    bool Drawing() const { return numPointsForCubic != 0; }
    // The pen's drawing object in object drawing mode, null when none or
    // when it left the document.
    CPicShape* PenShape();
    // Forgets a borrowed pen shape that is no longer on the view's
    // destination (an undo took it away); true when it was dropped.
    bool DropVanishedPenShape(CSketchView* view);

    // The path in progress, shared by the pen's gestures: the live entries
    // of cubicPoints (0 none, 2 one anchor, 4 a segment being shaped), the
    // last anchor, its out handle, the new anchor's in handle and the new
    // anchor (destination twips).
    static inline int numPointsForCubic = 0;
    static inline SPOINT cubicPoints[4] = {};
    static inline bool penWasTapped = false;
    static inline int creationAge = 1;

    SHAPE_LINE strokeStyle{};
    CPicShape* penShape = nullptr;
    bool penShapeBorrowed = false;
    SPOINT pendingOutHandle{0, 0};
    bool hasPendingOutHandle = false;
    CSketchView* lastView = nullptr;
    bool pressEditsPoint = false;
    bool pressContinuesPath = false;
    bool drawPathOnce = true;
    int64_t lastCurveIndex = -1;

private:
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;
    // While the pen is the current tool its stroke follows the colour
    // manager's; another current layer ends the path.
    void ListenToMessage(const StrokeColorChangedMessage& message) override;
    void ListenToMessage(const StrokeStyleChangedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::LayerChangedMessage& message) override;
    void Listen(bool on);
    void HandleTapOrDrag(CSketchView* view, SPOINT point, SPOINT lastPoint, bool option, bool shift, bool command);
    void ForgetPenShape();
    void LoadStroke();
    // The shape and list the pen works on at a point: the destination, or
    // the drawing object under the point (whose inverse matrix maps the
    // point into it).
    SHAPE* WorkingShape(CSketchView* view);
    void EndGesture();
    // The gesture of the subselection tool for a press the pen hands it
    // (Command, Convert drags, point drags), or null.
    std::unique_ptr<DragGesture> SubselectionGesture(CSketchView* view, SPOINT point, SPOINT lastPoint, bool option,
                                                     bool shift, bool command, bool fromPen, bool modeFour);

    int mode = kPenModePen;
    std::unique_ptr<DragGesture> gesture;
    // The gesture is the subselection tool's: its finish takes root
    // coordinates.
    bool gestureIsSubselection = false;
    // Where the last cursor decision was made (view twips).
    SPOINT lastCursorPoint{0, 0};
    bool cursorPointKnown = false;
};

// Whether the active layer's frame at the current frame belongs to a
// motion tween.
bool PenOnMotionFrame(CSketchView* view);
// A shape's curve list, made and bound to it when it has none.
CBezierCurveList* EnsurePenCurveList(SHAPE* shape);
