// Reshaping a drawing directly with the arrow: a drag on an unselected
// corner moves it and bends the edges that meet there; a drag on an
// unselected edge bends it so that the point under the press follows the
// pointer; with Option or Command the drag first puts a new corner on the
// edge at the press and then moves it.
//
// ShapeReshaper does the geometry on the planar shape in shape units
// (twips << 8). The three gestures work step by step: every update undoes
// the previous one and applies the whole movement from the press again as
// one "Reshape" step, so the release keeps exactly one step and an abort
// leaves the drawing as it was. In a view with a live stage player the
// corner and edge drags instead keep one "Reshape" transaction open for the
// whole drag and move one reshaper along with the pointer; the release ends
// the transaction, an abort rolls it back.
#pragma once

#include "SketchView/SketchView.h"
#include "DrawingTools/DragGesture.h"
#include "playerengine/Geometry.h"

#include <memory>

class CObList;
class CPicFrame;
class IStagePlayer;
class GESTURE;
class TransactionBlock;
struct SHAPE;
struct SHAPE_EDGE;
struct SHAPE_VERTEX;

class ShapeReshaper
{
public:
    enum Mode : int { kVertex = 1, kEdge = 2 };
    // The handle kinds of the snap marker: snapped, free.
    static constexpr int kHandleSnapped = 1538;
    static constexpr int kHandleFree = 514;

    // `press` in the twips of the shape's parent (the edited symbol);
    // `matrix` maps the shape into that space (identity for a raw drawing).
    // `grabOut` receives the grabbed point (twips), `deltaOut` at the finish
    // the pointer's movement from it; either may be null.
    ShapeReshaper(CSketchView* view, SHAPE* shape, const SPOINT& press, int mode, SHAPE_VERTEX* vertex,
                  SHAPE_EDGE* edge, int lineStyle, const MATRIX& matrix, SPOINT* grabOut, SPOINT* deltaOut);
    ShapeReshaper(const ShapeReshaper&) = delete;
    ShapeReshaper& operator=(const ShapeReshaper&) = delete;
    virtual ~ShapeReshaper();

    // The undo state of the shape hints on the moved vertex or edge (the
    // edit records its edges itself).
    void SaveUndo();
    // Applies the pointer at `point` (parent twips).
    void DragUpdate(const SPOINT& point);
    // Straightens a nearly straight edge and reports the movement.
    void DragFinished();
    // The snap marker: null hides it.
    virtual void SetSnapPoint(const SPOINT* point, bool found, bool flag);
    virtual void Draw(CDraw* draw);

    SFIXED GrabParameter() const { return grabParameter; }
    SPOINT GrabPoint() const { return grabPoint; }
    bool SnapFound() const { return snapFound; }
    // Whether an update moved anything.
    bool Changed() const { return changed; }

private:
    void UpdateEdge();
    void UpdateVertex(const SPOINT& point);
    // Moves the edge's control point by moveDelta times the 16.16 factor.
    void BendEdge(SHAPE_EDGE* edge, SFIXED factor, bool restoreLineMark);

    CSketchView* view;
    SHAPE* shape;
    SPOINT startPoint;   // the press, parent twips
    int mode;
    SHAPE_VERTEX* vertex;
    SHAPE_EDGE* edge;
    int lineStyle;
    MATRIX objectMatrix;
    MATRIX objectInverse;
    SPOINT* startOut;
    SPOINT* deltaOut;
    SPOINT vertexStart{0, 0};   // shape units
    SPOINT lastPoint{0, 0};     // shape units (parent space)
    SPOINT moveDelta{0, 0};     // shape units (the shape's space)
    SPOINT trackPoint{0, 0};
    SFIXED grabParameter = 0;
    SPOINT grabPoint{0, 0};     // the shape's twips
    int32_t snapDistance = 0;
    MATRIX inPlaceMatrix;
    MATRIX inPlaceInverse;
    bool halfPixel = false;
    bool edgeWasLine = false;
    // The shape hints of the active keyframe that follow the reshape.
    CPicFrame* frame = nullptr;
    CObList* movingHints = nullptr;
    SPOINT snapMarker{0, 0};
    bool showSnapMarker = false;
    bool snapFound = false;
    bool changed = false;
    bool edgeBent = false;
};

// When the frame is a motion tween's, its undo state is saved (before its
// path is reshaped).
void MotionObjectSaveUndoBeforeReshape(CPicFrame* frame);

// The state the three reshape drags share.
class ReshapeDragGesture : public DragGesture
{
public:
    // `matrix` maps the target's shape into the edited symbol's space.
    ReshapeDragGesture(TOOL* tool, CSketchView* view, const CSketchViewTarget& target, const MATRIX& matrix,
                       CPicFrame* ownerFrame);
    ~ReshapeDragGesture() override;

    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void Draw(CDraw* draw) override;
    using DragGesture::Draw;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;
    // A motion path the arrow cannot reshape stops the drag from within.
    bool WasDragAbortedInternally() const override { return abortedInternally; }

    static constexpr int kEditReshape = 15;

protected:
    // Applies the whole movement from the press to `current` in the open
    // step; false when nothing could be reshaped.
    virtual bool Apply(SPOINT current) = 0;
    virtual unsigned Cursor() const = 0;
    // The hit test of the press again (the undo replaced the shape's parts).
    void FindTargetAgain();
    // The reshaper of the press (vertex and edge drags) on `on` (the
    // target's shape for null), null when the press holds nothing it can
    // reshape.
    virtual std::unique_ptr<ShapeReshaper> MakeReshaper(SHAPE*) { return nullptr; }
    // The arrow that made the drag, null for another tool.
    GESTURE* SelectionTool() const { return selectionTool; }
    // Whether the owner frame is a motion tween's.
    bool OwnerIsMotion() const;
    // Without the arrow: the tween is refitted to its reshaped path, and a
    // grabbed start anchor takes the tweened object along.
    void RefitOwnerToPath();
    // The update found a motion path it cannot reshape: the drag ends.
    void AbortInternally();
    // Lets go of the press's parts (a motion path was rebuilt): the next
    // update finds them again.
    void ForgetTarget();
    // With a live stage player: the drag goes live (called by the vertex and
    // edge gestures once constructed).
    void BeginLive(bool holdLibrary);
    bool IsLive() const { return live; }

    std::unique_ptr<ShapeReshaper> reshaper;
    CSketchViewTarget target;
    bool firstUpdate = true;
    MATRIX matrix;
    CPicFrame* ownerFrame;
    SPOINT grabOut{0, 0};
    SPOINT deltaOut{0, 0};
    bool abortedInternally = false;
    bool targetForgotten = false;

private:
    void EndLive(bool keep);

    bool live = false;
    bool liveEnded = false;
    IStagePlayer* player = nullptr;
    std::unique_ptr<TransactionBlock> block;
    bool noOpenTransaction = true;
    bool libraryHeld = false;
    GESTURE* selectionTool = nullptr;
};

class ReshapeVertexDragGesture : public ReshapeDragGesture
{
public:
    ReshapeVertexDragGesture(TOOL* tool, CSketchView* view, const CSketchViewTarget& target, const MATRIX& matrix,
                             CPicFrame* ownerFrame);
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;

protected:
    bool Apply(SPOINT current) override;
    unsigned Cursor() const override { return 1219; }
    std::unique_ptr<ShapeReshaper> MakeReshaper(SHAPE* on) override;
};

class ReshapeEdgeDragGesture : public ReshapeDragGesture
{
public:
    // Live, the library panel's refresh waits for the end of the drag.
    ReshapeEdgeDragGesture(TOOL* tool, CSketchView* view, const CSketchViewTarget& target, const MATRIX& matrix,
                           CPicFrame* ownerFrame);

protected:
    bool Apply(SPOINT current) override;
    unsigned Cursor() const override { return 1216; }
    std::unique_ptr<ShapeReshaper> MakeReshaper(SHAPE* on) override;
};

// Option or Command on an edge: a corner at the press (an existing one is
// used), then moved.
class ReshapeAddVertexDragGesture : public ReshapeDragGesture
{
public:
    using ReshapeDragGesture::ReshapeDragGesture;

protected:
    bool Apply(SPOINT current) override;
    unsigned Cursor() const override { return 1219; }
};
