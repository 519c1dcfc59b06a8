// The drags of envelope mode: one of the 24 envelope points of the
// selection moves (an anchor with its two tangent handles; with ctrl a side
// anchor takes its whole side), and the selected drawings are bent through
// the new envelope. Every pointer move bends the document anew from the
// state before the drag, so the release leaves one Envelope step; its undo
// brings the view's envelope points and edge trees back too.
#pragma once

#include <memory>

#include "SketchView/SketchView.h"
#include "DrawingTools/DragGesture.h"
#include "DrawingTools/ObjectTransform.h"
#include "SketchView/SNAP.h"
#include "History/Undo.h"

class CObArray;
class CPicObj;
class CPicShape;
class IStagePlayer;

// The view's envelope state (points, bounds, edge trees) before an edit.
// Applying it records the state it replaces and hands the view fresh
// copies of its trees, so undo and redo may alternate.
class CEnvelopeUndoItem : public CUndoItem, private orrin::messaging::Listener<const UnlinkSketchViewMessage&>
{
public:
    // Null points: the view held no envelope.
    CEnvelopeUndoItem(CSketchView* view, const SPOINT* points, const SRECT* bounds, CObArray* edges);
    ~CEnvelopeUndoItem() override;
    void Apply() override;

private:
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;

    CSketchView* view;
    bool hasPoints;
    SPOINT points[25]{};
    SRECT bounds{};
    std::unique_ptr<CObArray> edges;
};

// The view's envelope state now, or null without a view.
CEnvelopeUndoItem* SaveEnvelopeUndo(CSketchView* view);

class ObjectEnveloper : public ObjectXFormer
{
public:
    ObjectEnveloper(CSketchView* view, SPOINT pressPoint, SPOINT handlePoint, int type, int handle);
    ~ObjectEnveloper() override;

    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragFinished(bool alt, bool shift, bool ctrl) override;
    void DragAborted(bool) override {}
    // The view draws the envelope handles from its points.
    void Draw(CDraw*) override {}
    void FillDescriptor(TransactionDescriptor&) const override {}

    const SPOINT* GetPoints() const { return points; }
    int GetUpdateCount() const { return updateCount; }
    unsigned GetCursor() const { return cursor; }
    // Keeps a smooth side anchor smooth: the opposite handle turns to stay
    // collinear through the anchor with its length kept (nothing with alt,
    // or when the pair was more than 10 degrees from collinear).
    static void AdjustOppositePoint(SPOINT old, SPOINT anchor, SPOINT& opposite, SPOINT moved, bool alt);

protected:
    // The selected shape objects the envelope bends, each recorded for undo.
    std::vector<CPicShape*> BentObjects(bool recordUndo);

    SPOINT grabOffset;
    SPOINT handlePoint;
    CSketchView* view;
    [[maybe_unused]] SPOINT pressPoint;  // where the drag began (kept with the drag)
    bool halfPixel = false;
    SPOINT points[25]{};
    int handle;
    bool isTangent = false;
    bool hasLinkedPrevious = false;
    bool hasLinkedNext = false;
    int linkedPrevious = 0xFFFF;
    int linkedNext = 0xFFFF;
    MATRIX inverse{};
    SRECT bounds{};
    CPicObj* singleObject = nullptr;
    int updateCount = 0;
    CObArray* edges = nullptr;
    int32_t selectionWidth = 0;
    int32_t selectionHeight = 0;
    SNAP_CONTEXT snapContext{};
    unsigned cursor;
    std::unique_ptr<CEnvelopeUndoItem> undoItem;
};

// The live-stage form: the player shows the bent envelope while the drag
// runs (one play step per update); the drawings are bent at the release.
class StagePlayerObjectEnveloper : public ObjectEnveloper
{
public:
    StagePlayerObjectEnveloper(IStagePlayer* player, CSketchView* view, SPOINT pressPoint, SPOINT handlePoint,
                               int type, int handle);
    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragFinished(bool alt, bool shift, bool ctrl) override;
    void DragAborted(bool rebuild) override;
    void Draw(CDraw* draw) override;
    // Gives the view its envelope state from before the drag back.
    void RestoreViewState();

private:
    IStagePlayer* player = nullptr;
    bool inPlayerDrag = false;
    std::vector<CPicObj*> objects;
};

class EnvelopeObjectsDragGesture : public DragGesture
{
public:
    EnvelopeObjectsDragGesture(TOOL* tool, CSketchView* view, int handle, SPOINT handleSourcePoint,
                               const MATRIX& matrix, SPOINT pressPoint, bool alt, bool shift, bool ctrl);
    ~EnvelopeObjectsDragGesture() override;

    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char alt, signed char shift,
                    signed char ctrl) override;
    void DragFinished(SPOINT last, SPOINT start, signed char alt, signed char shift, signed char ctrl) override;
    void DragAborted(SPOINT last, SPOINT start, signed char alt, signed char shift, signed char ctrl) override;
    bool DragSetCursor(SPOINT point, signed char alt, signed char shift, signed char ctrl) override;

    unsigned GetCursor() const { return cursor; }
    // The live stage's transformer (null without a live stage).
    StagePlayerObjectEnveloper* GetLiveTransformer() const { return transformer.get(); }

private:
    bool firstUpdate = true;
    int handle;
    unsigned cursor;
    SPOINT handleSource;
    MATRIX matrix;
    // On a live stage: one transformer and one step open for the whole drag.
    std::unique_ptr<StagePlayerObjectEnveloper> transformer;
    std::unique_ptr<TransactionBlock> liveBlock;
    bool transactionClosed = true;
};

// The envelope points of the selection in its own space (stored ones, else
// the untouched envelope of the box), and the handle frame's matrix.
bool EnvelopeHandleFrame(CSketchView* view, SPOINT points[25], MATRIX& matrix);
