// The drags on the transform handles of the stage selection: a transformer
// turns pointer positions into a matrix and commits it, and the transform
// drag gesture picks the transformer for the handle and wraps its final
// commit in one step.
//
// Handle indices follow the view's handle box (CSketchView::HandlePoint):
// 0 to 3 the corners from the top left clockwise, 4 to 7 the middles of the
// top, right, bottom and left sides, 8 the transformation point, 9 to 12 the
// rotation zones beyond corners 0 to 3, 18 to 21 the skew zones along the
// edges 0-1, 1-2, 2-3 and 3-0.
//
// Each accepted update shows itself in the document as a live step that the
// next update undoes again, so the document always holds the start state
// under the whole drag's matrix; the release leaves one step of the
// transform's kind (Rotate, Scale, Skew, Set Transformation Point), a
// cancel none.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DrawingTools/DragGesture.h"
#include "SketchView/SNAP.h"
#include "playerengine/Geometry.h"

class CPicFrame;
class CPicFrameUndoItem;
class CPicObj;
class IStagePlayer;
class TransactionDescriptor;

// Transform types: the low four bits are the family (0 transformation
// point, 1 scale, 2 rotate, 3 skew).
enum : int {
    kXformRotate = 2,
    kXformDistort = 4,
    kXformEnvelope = 5,
    kXformCenter = 16,
    kXformScale = 17,
    kXformScaleX = 33,
    kXformScaleY = 49,
    kXformSkewY = 19,
    kXformSkewX = 35,
};

enum : int {
    kHandleCenter = 8,
};

// Edit types of the transform steps.
enum : int {
    kEditRotate = 180,
    kEditSkew = 181,
    kEditScale = 184,
    kEditDistort = 187,
    kEditEnvelope = 188,
    kEditSetTransformPoint = 190,
};

// The name of a handle (0 to 7) in edit records: "top left", ...
const char* TransformHandleName(int handle);

// Takes back the live step of a transform drag's previous update, without
// the tool switch of the Edit menu's Undo.
void UndoTransformLiveStep(CSketchView* view);

// Snapping of a dragged distort or envelope point (view twips): the point
// plus the grab offset, snapped to objects (the marker set on `former`),
// then onto the pixel grid (pixel centres with `halfPixel`).
SPOINT SnapDraggedPoint(CSketchView* view, SPOINT point, SPOINT grabOffset, SPOINT handlePoint, SNAP_CONTEXT* context,
                        int width, int height, bool halfPixel, class ObjectXFormer* former);
// The snapping of a dragged transform point `current` (the pointer plus
// the grab offset): to objects under the transform family `code` (with
// `anchor` the fixed point, or null), else to the alignment guides, then
// onto the pixel grid.
SPOINT SnapTransformPoint(CSketchView* view, SPOINT current, unsigned short code, SPOINT handlePoint,
                          SPOINT* anchor, SPOINT pressPoint, SPOINT grabOffset, SNAP_CONTEXT* context, int width,
                          int height, bool halfPixel, class ObjectXFormer* former);
// Whether a stroke of an odd number of pixels lies within 200 twips of the
// point: such strokes stay sharp on pixel centres.
bool HalfPixelSnappingAt(CSketchView* view, SPOINT point);

// The box the handles of the selection stand on: with one selected object
// (no 3D content) its raw bounds, matrix and transformation point (its own
// coordinates), else the selection proxy's. False when the box is empty.
bool TransformHandleFrame(CSketchView* view, SRECT& rect, MATRIX& matrix, SPOINT& centre, CPicObj*& single);

// The 3D placements of the objects at the start of a drag, in order, and
// of those on a motion tween the tween's placement at the playhead (in
// order of those objects); answers how many are on a tween.
int SaveOriginalMatrix3D(const std::vector<CPicObj*>& objects, std::vector<Matrix3D>& saved,
                         std::vector<Matrix3D>& savedTween);
// Gives each object its saved placement back.
void RestoreOriginalMatrix3D(const std::vector<CPicObj*>& objects, const std::vector<Matrix3D>& saved);

class ObjectXFormer
{
public:
    ObjectXFormer() = default;
    ObjectXFormer(const ObjectXFormer&) = delete;
    ObjectXFormer& operator=(const ObjectXFormer&) = delete;
    virtual ~ObjectXFormer();

    virtual void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) = 0;
    // Commits the whole drag (inside the caller's transaction).
    virtual void DragFinished(bool alt, bool shift, bool ctrl) = 0;
    // Takes back the live step of the last update, when there is one.
    virtual void DragAborted(bool undoLiveStep);
    virtual void SetSnapPoint(const SPOINT* point, bool hot);
    virtual void Draw(CDraw* draw);
    // The arguments of the step the release records.
    virtual void FillDescriptor(TransactionDescriptor& descriptor) const = 0;

    // The state of the motion tween whose target (or path) is selected,
    // taken when the drag starts; the first commit records it, so that its
    // step restores the span as it was before the drag.
    void CaptureMotionTweenUndoItem(CSketchView* view);
    void SaveMotionTweenUndoItem(CSketchView* view);
    bool HoldsMotionTweenUndoItem() const { return motionTweenUndo != nullptr; }
    // The motion tween span of the edited frames whose key object or motion
    // path is selected, or null.
    static CPicFrame* SelectedMotionTweenFrame(CSketchView* view);

    bool HasSnapPoint() const { return hasSnapPoint; }
    bool SnapPointHot() const { return snapPointHot; }
    SPOINT GetSnapPoint() const { return snapPoint; }

protected:
    SPOINT snapPoint{0, 0};
    bool hasSnapPoint = false;
    bool snapPointHot = false;
    bool uncommitted = true;
    bool liveApply = true;
    // A live step is in the document.
    bool liveStep = false;
    CPicFrameUndoItem* motionTweenUndo = nullptr;
};

// What every transformer reads from the view when it starts.
class SelectionXFormer : public ObjectXFormer
{
public:
    SelectionXFormer(CSketchView* view, SPOINT transformPoint, SPOINT oppositePoint, SPOINT pressPoint,
                     SPOINT handlePoint, int type, int handle);
    void DragAborted(bool undoLiveStep) override;
    // The snap marker; on selected Bezier points the curves as they will be.
    void Draw(CDraw* draw) override;

    // The stage matrix of the drag so far.
    const MATRIX& StageMatrix() const { return stageMatrix; }
    // An update has been accepted.
    bool Started() const { return started; }

protected:
    // Undoes the previous live step and commits the current matrix as a
    // new one of `editType`.
    void ApplyLive(int editType, bool alt, bool shift, bool ctrl);
    // Takes `drag`, made in the selection's own space, as the drag so far:
    // sets the stage matrix, tracks the bounds, redraws and applies it live.
    void ApplyLocalDrag(const MATRIX& drag, SPOINT current, int editType, bool alt, bool shift, bool ctrl);
    // Applies the stage matrix to the selection (no transaction of its own).
    void CommitStageMatrix();
    // Tells the panels that follow the selection of the drag so far (the
    // stage matrix and the pointer); the document holds the selection as
    // the drag found it.
    void TellPanels();
    // The pointer of the last update.
    SPOINT pointer{0, 0};
    // On selected Bezier points (view mode 12) nothing is applied before the
    // release: the selection proxy shows the drag and the curves are drawn
    // under it.
    bool bezierPoints = false;

    CSketchView* view;
    SPOINT transformPoint;
    SPOINT oppositePoint;
    SPOINT pressPoint;
    SPOINT handlePoint;
    int type;
    int handle;
    SPOINT lastPoint;
    SPOINT grabOffset;
    SRECT selectionBounds;
    CPicObj* singleObject = nullptr;
    // The single object's placement now when a motion tween moves it: the
    // drag works in that frame of reference.
    bool animated = false;
    MATRIX startMatrix;
    MATRIX inverseStart;
    MATRIX stageMatrix;
    bool started = false;
    bool altAtLastUpdate = false;

    // The drag's own matrix before its pivot (the rotation, the scale or
    // the skew), the pivot of the last update (the view's coordinates) and
    // the number of updates taken.
    MATRIX pureMatrix{fixed1, 0, 0, fixed1, 0, 0};
    SPOINT pivotPoint{0, 0};
    int acceptedUpdates = 0;
    double rotationDegrees = 0;
    // The single selected object holds 3D content: the selection proxy
    // carries the drag. A 3D motion tween's target turns about its centre
    // on the stage.
    bool is3D = false;
    bool has3DMotionCentre = false;
    SPOINT motionCentre3D{0, 0};
    // The selected objects without and with 3D placement, and the
    // placements of the latter at the start.
    std::vector<CPicObj*> objects2D;
    std::vector<CPicObj*> objects3D;
    std::vector<Matrix3D> saved3D;
    std::vector<Matrix3D> savedTween3D;
};

// Rotation about the transformation point (with alt the opposite corner),
// and the move of the transformation point itself.
class ObjectTransformer : public SelectionXFormer
{
public:
    using SelectionXFormer::SelectionXFormer;
    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragFinished(bool alt, bool shift, bool ctrl) override;
    void FillDescriptor(TransactionDescriptor& descriptor) const override;
    // The rotation, 16.16 degrees.
    SFIXED GetAngle() const { return angle; }

private:
    SFIXED angle = 0;
    SPOINT currentPoint{0, 0};
};

// Scaling from a corner (both axes) or a side (one axis) about the
// transformation point or, with alt, the opposite handle.
class ObjectScaler : public SelectionXFormer
{
public:
    ObjectScaler(CSketchView* view, SPOINT transformPoint, SPOINT oppositePoint, SPOINT pressPoint, SPOINT handlePoint,
                 int type, int handle);
    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragFinished(bool alt, bool shift, bool ctrl) override;
    void FillDescriptor(TransactionDescriptor& descriptor) const override;
    SFIXED GetXFactor() const { return xFactor; }
    SFIXED GetYFactor() const { return yFactor; }
    // The factor of one axis: the pointer's distance from the pivot over
    // the handle's, rounded; 1.0 when the handle lies within 4 twips of the
    // pivot; never below `minimum` in magnitude (nor the extent, when that
    // is smaller); negative past the pivot.
    static SFIXED AxisFactor(int32_t handle, int32_t pivot, int32_t pointer, int32_t minimum);
    void DragAborted(bool undoLiveStep) override;
    // While ctrl is held in free transform mode a distort transformer has
    // taken the drag over.
    bool Distorting() const { return distorter != nullptr; }
    // The distort transformer for this drag's handle.
    virtual std::unique_ptr<ObjectXFormer> CreateDistorter();

protected:
    void DropDistorter() { distorter.reset(); }

private:
    SFIXED xFactor = fixed1;
    SFIXED yFactor = fixed1;
    int32_t minimumSize = 4;
    bool canDistort = false;
    std::unique_ptr<ObjectXFormer> distorter;
    bool halfPixel = false;
    SNAP_CONTEXT snapContext{};
};

// Slanting along a side: vertical (term b) from the left or right side,
// horizontal (term c) from the top or bottom, limited to +-2.0.
class ObjectSkewer : public SelectionXFormer
{
public:
    using SelectionXFormer::SelectionXFormer;
    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragFinished(bool alt, bool shift, bool ctrl) override;
    void FillDescriptor(TransactionDescriptor& descriptor) const override;
    SFIXED GetB() const { return b; }
    SFIXED GetC() const { return c; }
    // The skew term for a pointer offset over the handle's distance from the
    // pivot, limited to +-2.0 (a zero distance saturates, then is cut).
    static SFIXED Term(int32_t offset, int32_t distance);

private:
    SFIXED b = 0;
    SFIXED c = 0;
};

class TransformObjectsDragGesture : public DragGesture
{
public:
    TransformObjectsDragGesture(TOOL* tool, CSketchView* view, int mode, int handle, CPicObj* object,
                                const SRECT& rect, const MATRIX& matrix, SPOINT pointer, bool alt, bool shift,
                                bool ctrl);
    ~TransformObjectsDragGesture() override;

    // The transform type of a handle in a view mode; side zones map onto
    // their side handle and rotation zones onto their corner.
    static int CalcTransformType(int mode, int& handle);
    static unsigned CalcCursorID(CSketchView* view, int type, int mode, int handle, const SRECT& rect,
                                 const MATRIX& matrix, bool shift, bool ctrl);

    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char alt, signed char shift,
                    signed char ctrl) override;
    void DragFinished(SPOINT last, SPOINT start, signed char alt, signed char shift, signed char ctrl) override;
    void DragAborted(SPOINT last, SPOINT start, signed char alt, signed char shift, signed char ctrl) override;
    void Draw(CDraw* draw) override;
    using DragGesture::Draw;
    bool DragSetCursor(SPOINT point, signed char alt, signed char shift, signed char ctrl) override;

    int GetType() const { return type; }
    int GetHandle() const { return handle; }
    unsigned GetCursor() const { return cursor; }
    ObjectXFormer* GetTransformer() const { return transformer.get(); }

private:
    int type;
    int handle;
    int oppositeHandle;
    unsigned cursor;
    int mode;
    std::unique_ptr<ObjectXFormer> transformer;
};

// ---------------------------------------------------------------------------
// Live-stage forms: while the view shows the live stage player, the player
// shows the drag (the proxy outline under the drag's matrix, each dragged
// object moved); the document changes once, at the release.

class StagePlayerXFormerLink
{
protected:
    // Collects the selected objects in the view's player (when it has one).
    explicit StagePlayerXFormerLink(CSketchView* view);
    // Hands the player the drag so far: the proxy matrix and each object's
    // placement (3D objects through the player's transform about `pivot`).
    void ShowOnStage(CSketchView* view, const MATRIX& proxyMatrix, const MATRIX& stageMatrix,
                     const MATRIX& inverseStart, const MATRIX& pure, SPOINT pivot,
                     const std::vector<Matrix3D>& saved3D, const std::vector<CPicObj*>& objects3D, bool moveSelf);
    // The same for a scale or skew: a single object takes the matrix
    // itself, several go through the proxy.
    void ShowScaledOnStage(CSketchView* view, CPicObj* single, const MATRIX& start, const MATRIX& stageMatrix,
                           const MATRIX& inverseStart, const MATRIX& pure, SPOINT pivot,
                           const std::vector<Matrix3D>& saved3D, const std::vector<CPicObj*>& objects3D);
    // Ends the player's transform drag if one is under way.
    void LeavePlayerDrag();
    IStagePlayer* player = nullptr;
    std::vector<CPicObj*> objects;
    bool inPlayerDrag = false;
};

class StagePlayerObjectTransformer : public ObjectTransformer, protected StagePlayerXFormerLink
{
public:
    StagePlayerObjectTransformer(CSketchView* view, SPOINT transformPoint, SPOINT oppositePoint, SPOINT pressPoint,
                                 SPOINT handlePoint, int type, int handle);
    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragAborted(bool undoLiveStep) override;
    // The player draws the feedback.
    void Draw(CDraw*) override {}
};

class StagePlayerObjectScaler : public ObjectScaler, protected StagePlayerXFormerLink
{
public:
    StagePlayerObjectScaler(CSketchView* view, SPOINT transformPoint, SPOINT oppositePoint, SPOINT pressPoint,
                            SPOINT handlePoint, int type, int handle);
    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragFinished(bool alt, bool shift, bool ctrl) override;
    void DragAborted(bool undoLiveStep) override;
    // The snap marker, through the player.
    void Draw(CDraw* draw) override;
    std::unique_ptr<ObjectXFormer> CreateDistorter() override;
};

class StagePlayerObjectSkewer : public ObjectSkewer, protected StagePlayerXFormerLink
{
public:
    StagePlayerObjectSkewer(CSketchView* view, SPOINT transformPoint, SPOINT oppositePoint, SPOINT pressPoint,
                            SPOINT handlePoint, int type, int handle);
    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragFinished(bool alt, bool shift, bool ctrl) override;
    void DragAborted(bool undoLiveStep) override;
    void Draw(CDraw* draw) override;
};
