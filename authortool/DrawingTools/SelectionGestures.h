// The drags of the selection arrow: the move or copy of the selection
// (DragObjectsGesture with its ObjectDragger), the marquee
// (SelectionRectDragGesture, SelectItemsInRect) and the drag of a rectangle
// or oval primitive's control point (ResizePrimitiveDragGesture).
//
// A move shows itself in the document as a trial step (edit type 184) that
// the next update undoes again; the release makes the one real step (175
// "Move", or 29 "Duplicate" with Option). With the live stage player the
// objects are only shown moved until the release.
#pragma once

#include <memory>
#include <vector>

#include "DrawingTools/DragGesture.h"
#include "DrawingTools/DraggedBitmaps.h"
#include "SketchView/SNAP.h"
#include "ObjectStore/DrawContext.h"
#include "playerengine/Geometry.h"

class CObList;
class CPicFrame;
class CPicFrameUndoItem;

class CPicObj;
class CPicShape;
class CSketchView;
class CUndoTransaction;
class IStagePlayer;
struct SnapAlignTargets;

// Whether each move of a drag on the live stage redraws the whole view (the
// reference) or only where the moved selection was and is now (the default).
void SetDragRedrawsWholeView(bool whole);
bool DragRedrawsWholeView();

class ObjectDragger
{
public:
    // The limit of a moved selection's bounds on each axis, twips.
    static constexpr int32_t kCoordinateLimit = 8388607;

    ObjectDragger(CSketchView* view, SPOINT point);
    ObjectDragger(const ObjectDragger&) = delete;
    ObjectDragger& operator=(const ObjectDragger&) = delete;
    virtual ~ObjectDragger();

    virtual void DragUpdate(SPOINT point, bool option, bool shift);
    virtual void DragFinished(bool option);
    virtual void DragAborted();
    virtual void DrawSnapIndicator(CDraw* draw);

    // The lift of the selected parts taken back while it is the newest step
    // (a drag given up, or released having moved nothing).
    void TakeBackLift();

    bool CopyAllowed() const { return copyAllowed; }
    SPOINT GetDelta() const { return delta; }
    SPOINT GetGrip() const { return grip; }
    bool GripSnapped() const { return gripSnapped; }
    // What the moves snap to, as last gathered.
    const SnapGatheredTargets& GatheredSnap() const { return gatheredSnap; }
    // The move of `bounds` by `d` kept within the coordinate limit (an empty
    // rectangle: each coordinate of `d` within it). Sums in 64 bits.
    static SPOINT ClampDelta(const SRECT& bounds, SPOINT d);

protected:
    // The selected parts of shapes lifted into floating objects of their own
    // (one step, recorded in `liftStep`).
    void LiftSelectedParts();
    // The moved motion span's state into the open step: the state from
    // before the drag for the final step, the state now for a trial step.
    void SaveMotionUndo();
    // The timeline's frame selection holds motion tween spans only.
    bool OnlyMotionSpansSelected() const;
    // The area (document coordinates) is more than a third of the view.
    bool CoversMuchOfTheView(const SRECT& area) const;
    // Where a trial step's moved selection shows with the move `d`, its
    // handles and transformation point included (document coordinates).
    SRECT TrialShownArea(SPOINT d) const;

    bool nothingToUndo = true;
    bool livePreview = true;
    CSketchView* view;
    SPOINT startPoint;
    MATRIX moveMatrix;
    SPOINT delta{0, 0};
    SPOINT current;
    SPOINT grip;
    SPOINT lastPoint;
    SPOINT gripOffset{0, 0};
    SNAP_CONTEXT snapContext{};
    int32_t snapDistance = 0;
    SRECT selectionBounds;
    MATRIX inPlaceMatrix;
    MATRIX inPlaceInverse;
    bool gripSnapped = false;
    SnapRecord objectSnap;
    bool copyAllowed = true;
    bool updated = false;
    // A move leaving the document alone has been told to the listeners
    // (the next such move tells them the document is untouched).
    bool movedUntouched = false;
    std::vector<CPicObj*> selectedObjects;
    IStagePlayer* stagePlayer = nullptr;
    // Objects with 3D placement are among the selected ones.
    bool has3D = false;
    // The motion tween span whose key object is selected, and its state from
    // before the drag, which the final step records (kept across the trial
    // steps, freed with the dragger when no step took it).
    CPicFrame* motionFrame = nullptr;
    CPicFrameUndoItem* motionUndo = nullptr;
    // DragFinished runs for a trial step.
    bool inTrial = false;
    // The step that lifted the selected parts (null when none were).
    CUndoTransaction* liftStep = nullptr;
    bool modifiedBeforeLift = false;   // the document's unsaved state before the lift
    // The shape hints on the selected edges of the active keyframe, which
    // move with the selection (each step saves them).
    CPicFrame* hintFrame = nullptr;
    CObList* movingHints = nullptr;
    // The moved clips drawn from cached bitmaps: off from the first update,
    // rebuilt at the release (or when the drag is dropped).
    DraggedBitmaps cachedSymbols;
    // What the moves snap and line up to, gathered once for a drag that
    // leaves the document alone until the release (the live stage's).
    SnapGatheredTargets gatheredSnap;
    std::unique_ptr<SnapAlignTargets> gatheredAlign;
    bool gatheredAlignHeld = false;
    // A trial step redraws only `trialRedraw` (the area the last step and
    // this one show the selection in) when `trialRedrawsPart` is set; the
    // area the last step showed it in.
    bool trialRedrawsPart = false;
    SRECT trialRedraw{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    SRECT trialShown{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
};

// The move on the live stage: the player shows the objects moved; the
// document changes once, at the release.
class StagePlayerObjectDragger : public ObjectDragger
{
public:
    StagePlayerObjectDragger(CSketchView* view, SPOINT point, bool copy);
    void DragUpdate(SPOINT point, bool option, bool shift) override;
    void DragAborted() override;
    void DrawSnapIndicator(CDraw* draw) override;

private:
    // Where the moved selection shows with the move `d`, its handles and
    // transformation point included (document coordinates).
    SRECT ShownArea(SPOINT d) const;

    std::vector<CPicObj*> objects;
    CPicObj* singleObject = nullptr;
    MATRIX objectMatrix;
    bool copyShown = false;
    bool inDrag = false;
    // The area the last move showed the selection in, redrawn at the next.
    SRECT shownArea{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
};

class DragObjectsGesture : public DragGesture
{
public:
    DragObjectsGesture(TOOL* tool, CSketchView* view, SPOINT point, bool copy);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void Draw(CDraw* draw) override;
    using DragGesture::Draw;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;
    ObjectDragger* GetDragger() const { return dragger.get(); }

private:
    std::unique_ptr<ObjectDragger> dragger;
};

class SelectionRectDragGesture : public DragGesture
{
public:
    SelectionRectDragGesture(TOOL* tool, CSketchView* view);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void Draw(CDraw* draw) override;
    using DragGesture::Draw;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;
    const SRECT& GetRect() const { return rect; }

private:
    SRECT rect{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
};

// Selects what the rectangle (root twips) covers as one "Selection Rect"
// step, replacing the selection or, with Shift, adding to it. A rectangle
// of at most ten pixel sizes selects nothing and keeps the selection.
void SelectItemsInRect(CSketchView* view, const SRECT& rect, bool shift);

// Drags a control point of a rectangle or oval primitive. Each update is a
// trial step undone by the next; the release makes one "Change primitive"
// step and the primitive tool takes the new settings; an abort leaves the
// primitive as it was.
class ResizePrimitiveDragGesture : public DragGesture
{
public:
    ResizePrimitiveDragGesture(TOOL* tool, CSketchView* view, CPicShape* primitive, int handle, bool overlap);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;

private:
    // Moves the control point from `start` to `current`; answers the bits
    // of the parameters changed.
    int Resize(SPOINT current, SPOINT start);
    void UndoTrial();
    // The primitive tool takes over the parameters named by `changed`.
    void WriteBackSettings(int changed);

    CPicShape* primitive;
    SRECT keylineBounds{0, 0, 0, 0};
    MATRIX inverse;
    int handle;
    bool overlapPending;
    bool trialMade = false;
};
