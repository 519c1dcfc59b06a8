// The 3D rotation and translation tools. The view draws the handles of its
// current 3D object (rings and the free-rotation circle, or the axis
// arrows) and the centre point about which rotations turn. A click beside
// the handles selects; a drag on a handle turns or moves every selected 3D
// object, previewed on the objects themselves and recorded at the release
// as one step; a drag on the centre point moves it, a double click on it
// centres it in the selection's 3D bounds.
#pragma once

#include <memory>
#include <vector>

#include "DrawingTools/DragGesture.h"
#include "DrawingTools/DraggedBitmaps.h"
#include "DrawingTools/ObjectTransform.h"
#include "DrawingTools/Tool.h"
#include "History/TransactionDescriptor.h"

class CPicFrame;
class CPicObj;
class IStagePlayer;

// The cursors over the 3D handles.
enum : unsigned {
    kCursor3DMoveX = 16766,
    kCursor3DMoveY = 16767,
    kCursor3DMoveZ = 16768,
    kCursor3DMove = 14433,
    kCursor3DDirectSelect = 14429,
};

// The state of one selected 3D object at the start of a drag.
struct ThreeDSaved {
    CPicObj* object = nullptr;
    // The keyframe of the motion tween that drives the object, or null.
    CPicFrame* tween = nullptr;
    bool tween3D = false;
    Matrix3D matrix;
    SPOINT3D centre{0, 0, 0};
    bool hadCentre = false;
    SPOINT centre2D{0, 0};
    bool hadCentre2D = false;
    // On a motion tween: the change from the object's own 3D matrix to the
    // tween's at the playhead, and the tween's 3D matrix there.
    Matrix3D betweenMatrix;
    Matrix3D tweenMatrix;
    // On a motion tween: where the stage shows the object at the playhead
    // when the drag starts, and its 3D centre there (parent's space).
    Matrix3D shown;
    SPOINT3D shownCentre{0, 0, 0};
};

// Starts of the drags: the objects the drag changes and their saved state.
class ThreeDFormerBase : public ObjectXFormer
{
public:
    ThreeDFormerBase(CSketchView* view, SPOINT start, CPicObj* object, int kind);
    ~ThreeDFormerBase() override
    {
        LeaveDrag();
        caches.Rebuild();
    }
    void FillDescriptor(TransactionDescriptor&) const override {}
    // Nothing is saved for an object without 3D.
    bool Active() const { return mainObject != nullptr; }

protected:
    // Every object back to its start (feedback cleared).
    void RestoreAll();
    void SaveAll();
    // The view's live stage player, if any, shows the drag from here on;
    // LeaveDrag ends that.
    void EnterDrag();
    void LeaveDrag();
    // The live stage player, if any, shows each object's new 3D matrix;
    // the panels that follow tool drags hear of the 3D change.
    // With `playStep` the live stage then runs one step, a target of a flat
    // motion tween under the global flag.
    void ShowStep(bool playStep = false);
    static Matrix3D TurnedAfterShown(const ThreeDSaved& s, const Matrix3D& turn);
    // The view redraws where the dragged objects stand now (all of it where
    // the renderer draws the view). A step calls it before and after it
    // moves them, a cancel before and after putting them back: no edit
    // step closes, so the document tells the view of no change.
    void RedrawDragged();
    // A turn on the parent's axes that the drag's steps show each object on
    // a flat motion tween with: about its centre, after where the stage
    // showed it at the start (its tween takes the turn so). An object on a
    // 3D tween is shown where the step's preview, held in the document,
    // places it at the playhead. Without the flag the step shows each object
    // by its own matrices.
    bool tweensTurnedAfterShown = false;
    Matrix3D tweenTurn;

    // The tool manager's axes flag for the time of a call (no refresh).
    static void SetGlobal3D(bool global);

    CSketchView* view;
    SPOINT startPoint;
    int handleKind;
    CPicObj* hitObject;
    CPicObj* mainObject = nullptr;
    bool mainOnTween = false;
    IStagePlayer* stagePlayer = nullptr;
    bool savedGlobal = true;
    bool editMultiple = false;
    bool changed = false;
    std::vector<ThreeDSaved> saved;
    // The dragged objects shown through cached bitmaps: off from the first
    // step that changes anything, rebuilt once at the end.
    DraggedBitmaps caches;
};

class ObjectThreeDRotate : public ThreeDFormerBase
{
public:
    ObjectThreeDRotate(CSketchView* view, SPOINT start, CPicObj* object, int kind);
    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragFinished(bool alt, bool shift, bool ctrl) override;
    void DragAborted(bool undoLiveStep) override;

    // The whole degrees of a turn from the start angle to the current one
    // (16.16 degrees); with `snap45` the nearest multiple of 45.
    static int StepDegrees(SFIXED startAngle, SFIXED currentAngle, bool snap45);
    // The rotation step's arguments: each angle times 20, truncated.
    static DescriptorPoint3 HistoryAngles(double x, double y, double z);
    double AngleX() const { return angleX; }
    double AngleY() const { return angleY; }
    double AngleZ() const { return angleZ; }

private:
    Matrix3D rotation;
    Matrix3D localRotation;
    SFIXED startAngle = 0;
    bool localMode = false;
    bool axisFlags[3]{};
    SPOINT3D centre{0, 0, 0};
    SPOINT screenCentre{0, 0};
    double angleX = 0, angleY = 0, angleZ = 0;
    // The two-dimensional tweens a free rotation turned into 3D ones for
    // the drag; turned back at its end.
    std::vector<CPicFrame*> convertedTweens;
    void RevertConvertedTweens();
    // The preview of an object on a motion tween: the tween's matrix at
    // the playhead turned by the step's angles.
    void Draw3DRotationMotionFeedBack(const ThreeDSaved& s);
};

class ObjectThreeDXFormerTranslate : public ThreeDFormerBase
{
public:
    ObjectThreeDXFormerTranslate(CSketchView* view, SPOINT start, CPicObj* object, int kind);
    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragFinished(bool alt, bool shift, bool ctrl) override;
    void DragAborted(bool undoLiveStep) override;
    const int32_t* Offset() const { return offset; }

private:
    // The preview of an object on a motion tween: the tween's matrix at
    // the playhead followed by `m`.
    void Draw3DTranslationMotionFeedBack(const ThreeDSaved& s, const Matrix3D& m);
    Matrix3D move;
    Matrix3D worldMove;
    MATRIX symbolToRoot{fixed1, 0, 0, fixed1, 0, 0};
    SPOINT rootOffset{0, 0};
    SPOINT handlePoints[19]{};
    int32_t offset[3]{};
};

class ObjectThreeDXFormerCenter : public ThreeDFormerBase
{
public:
    ObjectThreeDXFormerCenter(CSketchView* view, SPOINT start, CPicObj* object, int kind);
    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragFinished(bool alt, bool shift, bool ctrl) override;
    void DragAborted(bool undoLiveStep) override;

private:
    void Restore();
    // The motion path drawn again through the point as it stands now.
    void PathThroughPoint();
    // The stored centre that shows `shownCentre` moved by `move`.
    SPOINT3D MovedCentre() const;
    Matrix3D move;
    MATRIX symbolToRoot{fixed1, 0, 0, fixed1, 0, 0};
    int32_t offset[3]{};
    SPOINT3D savedCentre{0, 0, 0};
    // Where the handles show the centre; at a motion tween's in-between
    // (`carried`) the point there, taken back by the inverse of the
    // in-between's placement (`fromShown`) and then the keyframe's
    // (`shownToKey`).
    SPOINT3D shownCentre{0, 0, 0};
    bool carried = false;
    Matrix3D fromShown;
    Matrix3D shownToKey;
    // On a motion tween without 3D the point stays in the stage's plane
    // and the transformation point goes with it; this one is put back.
    bool flatTween = false;
    SPOINT savedCentre2D{rectEmptyValue, rectEmptyValue};
    // The motion tween the object is the target of, whose path runs
    // through the point.
    CPicFrame* tween = nullptr;
};

// The drag of both 3D tools on a handle: its cursor and its former.
class ThreeDDragGesture : public DragGesture
{
public:
    ThreeDDragGesture(TOOL* tool, CSketchView* view, SPOINT start, CPicObj* object, int kind, bool rotation);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;
    ObjectXFormer* Former() const { return former.get(); }

private:
    unsigned cursorId;
    std::unique_ptr<ObjectXFormer> former;
};

// What both tools share.
class ThreeDToolBase : public KestoTOOL
{
public:
    ThreeDToolBase(int viewMode, bool rotation) : viewMode(viewMode), rotation(rotation) {}
    ~ThreeDToolBase() override;
    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    void Tap(CSketchView* view, SPOINT point, signed char alt, signed char shift, signed char ctrl) override;
    void DoubleTap(CSketchView* view, SPOINT point, signed char alt, signed char shift, signed char ctrl) override;
    void DragStarted(CSketchView* view, SPOINT start, SPOINT current, signed char alt, signed char shift,
                     signed char ctrl) override;
    void DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char alt,
                    signed char shift, signed char ctrl) override;
    void DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char alt, signed char shift,
                      signed char ctrl) override;
    void DragAborted(CSketchView* view, SPOINT last, SPOINT start, signed char alt, signed char shift,
                     signed char ctrl) override;
    bool DragSetCursor(CSketchView* view, SPOINT point, signed char alt, signed char shift,
                       signed char ctrl) override;
    bool DragInProgress(CSketchView*) override { return gesture != nullptr; }
    int GetViewMode() override { return viewMode; }
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    void Draw(CDraw* draw) override;
    using KestoTOOL::Draw;

    virtual void DoTap(CSketchView* view, SPOINT* point, bool shift, bool shiftSelect) = 0;
    ThreeDDragGesture* GetGesture() const { return gesture.get(); }

    // The selection click of both tools beside the handles.
    static void HandleDoTapNotOnHandle(CSketchView* view, SPOINT* point, bool shift, bool shiftSelect);
    // The double click on the centre point: the centre moves to the middle
    // of the selected 3D objects' bounds as one step.
    static void ApplyDoubleClickCenter(CSketchView* view, SPOINT point);
    // False, with the player warning, when the publish settings are older
    // than 3D needs (player 10, script 3).
    static bool PublishAllows3D(CSketchView* view);

protected:
    int viewMode;
    bool rotation;
    std::unique_ptr<ThreeDDragGesture> gesture;
};

class ThreeDRotate : public ThreeDToolBase
{
public:
    ThreeDRotate() : ThreeDToolBase(13, true) {}
    void DoTap(CSketchView* view, SPOINT* point, bool shift, bool shiftSelect) override;
};

class ThreeDTransform : public ThreeDToolBase
{
public:
    ThreeDTransform() : ThreeDToolBase(14, false) {}
    void DoTap(CSketchView* view, SPOINT* point, bool shift, bool shiftSelect) override;
};

// The object's 3D centre in its own coordinates.
void GetLocalCenterPt(CPicObj* object, SPOINT3D* out);
// Snaps a point (document twips) in place while snapping is on: to the
// view's snap targets, and with snapping to objects to the axes through it.
void DoSnapPoint(CSketchView* view, SPOINT* point);
// Moves the object's 3D centre by `move`, with undo. On a motion tween's
// target the tween's frames follow the new centre, and the object keeps its
// place at the playhead there, its centre standing where the move put it.
void ApplyCenterPointChange(CSketchView* view, CPicObj* object, const Matrix3D& move);
// Shows the object's 3D centre moved by `move` without recording it: the
// point `from` moved, and for a motion tween's target (`motion`) carried
// back by `inverseBetween` from where the tween shows it at the playhead
// into the object's own placement; on a flat tween's target the point's z
// is 0 and the 2D point moves with it. The live stage and the 3D handle are
// told.
void DrawMoveCenterFeedback(CSketchView* view, CPicObj* object, const Matrix3D& move,
                            const Matrix3D& inverseBetween, const SPOINT3D& from, bool motion);
// The keyframe of the motion tween whose target the object is, or null.
CPicFrame* MotionTweenOf(CPicObj* object);
