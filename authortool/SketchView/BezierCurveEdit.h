// The feedback and the editing keys of the cubic curves that shapes carry
// beside their edges (Geometry/BezierCurveList.h): drawing the curve being
// drawn and the selected curves with their anchors and handles; nudging
// selected points with the arrow keys, deleting anchors or curves, selecting
// the curves connected to selected ones, and copying the curve selection
// into the shape's edge selection.
#pragma once

#include <vector>

#include "Geometry/BezierCurveList.h"
#include "playerengine/Geometry.h"

class CDraw;
class CPicLayer;
class CPicObj;
class CSketchView;
struct SHAPE;

class CBezierCurveDragDraw
{
public:
    // Handle kinds of CDraw::DrawHandle.
    enum : int {
        kSquare = 2049,
        kCircle = 2050,
        kHollow = 256,
    };

    // Appends the quadratic outline of the cubic (count at least 3); 1.
    static int AddCurveOutline(PATH* path, const SPOINT pts[4], long count);
    // Appends the tangent of anchor 0 (`which` 0) or anchor 3 as a polyline.
    static int AddCurveTangentHandle(PATH* path, int which, bool mirror, const SPOINT pts[4], long count,
                                     const SPOINT* extra);
    // Draws the anchors (circles where handles show, squares otherwise;
    // hollow or solid by selection and "Settings"/"ShowAnchorsAsSolid") and
    // the handle dots.
    static int AddCurveControlPoints(CDraw* draw, const SPOINT pts[4], long count, bool firstSquare, bool lastSquare,
                                     bool firstHandles, bool lastHandles, bool firstSelected, bool lastSelected,
                                     bool mirrorDot, const SPOINT* prevHandle, const SPOINT* nextHandle, SRGB* colour,
                                     bool skipFirst);
    static void DrawCurveInProgress(CSketchView* view, CDraw* draw, SPOINT pts[4], int count, const SPOINT* extra,
                                    bool skipFirst, bool mirror);
    static void InvalidateCurveInProgress(CSketchView* view, SPOINT pts[4], int count, const SPOINT* extra,
                                          bool skipFirst);
    // Draws the selected curves of the list; 1 when it held a curve.
    static int DrawCurvesInListUsingDC(CSketchView* view, CDraw* draw, CBezierCurveList* list, bool outlineFromPoints,
                                       SRGB* colour, bool toRoot, const MATRIX* matrix);
    static int DrawCurvesInList(CSketchView* view, CDraw* draw, CBezierCurveList* list, bool toRoot,
                                const MATRIX* matrix);
    static void DrawCurveInTransform(CSketchView* view, CDraw* draw, const MATRIX& m);
    // The outline colour of the view's active layer, else opaque black.
    static SRGB FeedbackColour(CSketchView* view);
    // The anchor's handle kind: hollow when its selection equals the
    // preference.
    static int AnchorKind(bool circle, bool selected);

    static inline bool curveDrawInProgress = false;
};

class CBezierCurveEdit
{
public:
    static constexpr int kEditMovePoint = 174;
    static constexpr int kEditPen = 150;
    static constexpr unsigned kConnectedBudgetMs = 500;

    // One curve list the view can reach, with its shape.
    struct Reached {
        CBezierCurveList* list = nullptr;
        SHAPE* shape = nullptr;
        CPicObj* owner = nullptr;   // the frame or drawing object
        bool drawingObject = false;
    };
    // The lists of the view's editable frames (the destination shape's for
    // the active one), then those of their drawing objects.
    static std::vector<Reached> ReachableLists(CSketchView* view);

    // The curves connected to the edge at p through the shape's vertices.
    static long GetSlowListOfConnectedCurvesFromPt(CSketchView* view, const SPOINT* p, long ignored, CDWordArray& out,
                                                   SHAPE* ignored2);
    static long GetSlowListOfConnectedCurves(CBezierCurveList& list, CSketchView* view, long curve, long ignored,
                                             CDWordArray& out, SHAPE* ignored2);
    // Selects every curve connected to a selected one; past the time budget
    // (the tick clock) all curves of the list. -1 without curve handles.
    static long GetListOfConnectedCurves(SHAPE* shape, CSketchView* view);
    // Moves the selected points of every reachable list once by (dx, dy)
    // in one "Move Point" step: selected anchors with their handles, or,
    // where no anchor is selected, the selected curves whole.
    static bool NudgePoints(CSketchView* view, int dx, int dy, bool ignored);
    // The arrow keys (123 to 126) nudge by a view pixel (ten with Shift, a
    // document pixel with pixel snapping); the delete keys (51, 117, -1)
    // delete selected anchors or curves. True when anchors were deleted or
    // points moved.
    static bool KeyDown(CSketchView* view, short key, bool shift);
    // The curve selection into the shape's edge selection, in one step.
    static bool SyncSelectionOfBezierCurves(CSketchView* view, SHAPE* shape, bool asSelectionChange);

    // After an edit of `shape`'s curves: when it is the path of the view's
    // motion tween span, the span takes the edit into its motion
    // (`deleted`: the anchors deleted, may be null). True when it was.
    static bool CarryMotionPathEdit(CSketchView* view, SHAPE* shape, const std::vector<SPOINT>* deleted);
    // Whether `shape` is the path shape of the view's motion tween span.
    static bool IsMotionPathShape(CSketchView* view, SHAPE* shape);

    static inline bool shapeSyncInProgress = false;

private:
    static bool DeleteSelected(CSketchView* view);
};
