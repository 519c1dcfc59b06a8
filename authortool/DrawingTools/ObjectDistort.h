// The drags of distort mode: a corner or a side of the selection's
// quadrilateral moves and the selected drawings follow through a
// projective map of the starting quadrilateral onto the new one. With
// shift a corner slides along one of its edges and the other end of that
// edge moves the other way (a symmetric taper).
//
// Handles follow the view's distort hit test: 0 bottom left, 1 bottom
// right, 2 top right, 3 top left, 4 to 7 the middles of the bottom, right,
// top and left sides. Corners are kept as the view stores its distort
// points: 0 top left, 1 top right, 2 bottom right, 3 bottom left.
#pragma once

#include <memory>
#include <vector>

#include "DrawingTools/DragGesture.h"
#include "DrawingTools/ObjectTransform.h"
#include "SketchView/SNAP.h"
#include "Geometry/FMatrix.h"

class CPicObj;
class IStagePlayer;

class ObjectDistorter : public ObjectXFormer
{
public:
    // `type` is 4 for distort mode, or the scale type when a ctrl-drag of a
    // scale handle hands over (then it commits only while ctrl is down).
    ObjectDistorter(CSketchView* view, SPOINT pressPoint, SPOINT handlePoint, int type, int handle);

    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragFinished(bool alt, bool shift, bool ctrl) override;
    void DragAborted(bool undoLiveStep) override;
    void FillDescriptor(TransactionDescriptor& descriptor) const override;

    int GetUpdateCount() const { return updateCount; }
    const SPOINT* GetCurrentCorners() const { return current; }
    const FMATRIX& GetDistortion() const { return distortion; }
    // The corner a corner handle drags, its two neighbours; the two corners
    // of a side handle (-1 for none).
    static void HandleCorners(int handle, int& dragged, int& first, int& second, int& side1, int& side2);
    // Whether the quadrilateral is convex with sides of at least a twip and
    // no angle nearly straight.
    static bool ConvexQuad(const SPOINT corners[4]);

protected:
    // Splits curves whose extreme lies inside them, before distorting.
    void PreSplitCurves();

    CSketchView* view;
    [[maybe_unused]] SPOINT pressPoint;  // where the drag began (kept with the drag)
    SPOINT handlePoint;
    int type;
    int handle;
    SPOINT grabOffset;
    SNAP_CONTEXT snapContext{};
    bool halfPixel = false;
    SPOINT start[4]{};
    SPOINT current[4]{};
    SRECT bounds{};
    CPicObj* singleObject = nullptr;
    FMATRIX distortion{};
    MATRIX matrix{};
    MATRIX inverse{};
    bool sideDrag = false;
    SPOINT sideStart{0, 0};
    int firstNeighbour = -1, secondNeighbour = -1, draggedCorner = -1, firstSide = -1, secondSide = -1;
    int updateCount = 0;
    // A new distortion: its curves are split at their extremes when committed.
    bool preSplit = false;
    // The view's corners at the start (the selection's own space).
    bool hadPoints = false;
    SPOINT startLocal[4]{};
};

// The live-stage form: the player shows the distortion while the drag
// runs (one play step per update); the document changes at the release.
// A scale drag that hands over to it passes its own list of objects,
// already in the player's transform drag.
class StagePlayerObjectDistorter : public ObjectDistorter
{
public:
    StagePlayerObjectDistorter(CSketchView* view, SPOINT pressPoint, SPOINT handlePoint, int type, int handle,
                               const std::vector<CPicObj*>* scalerObjects = nullptr);
    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragAborted(bool rebuild) override;
    void Draw(CDraw* draw) override;

private:
    IStagePlayer* player = nullptr;
    bool fromScaler = false;
    bool inPlayerDrag = false;
    std::vector<CPicObj*> objects;
};

class DistortObjectsDragGesture : public DragGesture
{
public:
    DistortObjectsDragGesture(TOOL* tool, CSketchView* view, int handle, SPOINT handleSourcePoint,
                              const MATRIX& matrix, SPOINT pressPoint, bool alt, bool shift, bool ctrl);
    ~DistortObjectsDragGesture() override;

    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char alt, signed char shift,
                    signed char ctrl) override;
    void DragFinished(SPOINT last, SPOINT start, signed char alt, signed char shift, signed char ctrl) override;
    void DragAborted(SPOINT last, SPOINT start, signed char alt, signed char shift, signed char ctrl) override;
    void Draw(CDraw* draw) override;
    using DragGesture::Draw;
    bool DragSetCursor(SPOINT point, signed char alt, signed char shift, signed char ctrl) override;

    unsigned GetCursor() const { return cursor; }
    ObjectDistorter* GetTransformer() const { return transformer.get(); }

private:
    int handle;
    unsigned cursor;
    std::unique_ptr<ObjectDistorter> transformer;
};

// The distort points of the selection in its own space (stored ones, else
// the box corners), and the handle frame's matrix; false without a box.
bool DistortHandleFrame(CSketchView* view, SPOINT corners[4], MATRIX& matrix);
// The point of a distort handle among the corners (untransformed).
SPOINT DistortHandlePoint(const SPOINT corners[4], int handle);
