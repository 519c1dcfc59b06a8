// The drag of a shape hint marker in the view's hint mode: the hint's point
// on the keyframe it was grabbed on follows the pointer, snapping to the
// shapes' points and edges; let go outside the view's active area the hint
// goes; with Command a copy is made and moved. One "Move Shape Hint" step.
#pragma once

#include <memory>

#include "DrawingTools/DragGesture.h"
#include "DrawingTools/ObjectTransform.h"

class CMorphHintItem;
class CPicFrame;
class CSketchDoc;

class ObjectShapeHintDragger : public ObjectXFormer
{
public:
    static constexpr int kCursorSelectAdd = 15282;
    static constexpr int kCursorSelectNo = 14388;

    // `frame` is the keyframe at the playhead; `copy` the drag's Command.
    ObjectShapeHintDragger(CSketchView* view, SPOINT* point, CPicFrame* frame, bool alt, bool shift, bool copy);
    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragFinished(bool alt, bool shift, bool ctrl) override;
    // Nothing to take back: the dragger makes no live steps.
    void DragAborted(bool) override {}
    void Draw(CDraw* draw) override;
    void FillDescriptor(TransactionDescriptor&) const override {}

    CMorphHintItem* Hint() const { return hint; }
    int CursorId() const { return cursorId; }
    SPOINT Current() const { return current; }

    // The label of a marker: the list's length less one less the hint's
    // place from the head.
    int hintNumber = 0;

private:
    CPicFrame* SideFrame() const { return onStart ? startFrame : listFrame; }

    SPOINT offset{0, 0};
    CSketchView* view;
    CPicFrame* startFrame;
    // The keyframe whose hint list holds the hint (the playhead's keyframe
    // for a start point, the keyframe before it for an end point).
    CPicFrame* listFrame = nullptr;
    SPOINT current{0, 0};
    SPOINT grabbed{0, 0};
    int markerStyle = 8;
    CMorphHintItem* hint = nullptr;
    // The copy made at the start with Command.
    CMorphHintItem* copied = nullptr;
    SPOINT lastPoint{0, 0};
    int snapDistance = 0;
    bool onStart = true;
    int changedSide = 0;
    bool inActiveArea = true;
    MATRIX deviceMatrix{fixed1, 0, 0, fixed1, 0, 0};
    int cursorId = kCursorSelectAdd;
    CSketchDoc* document = nullptr;
    MATRIX symbolToRoot{fixed1, 0, 0, fixed1, 0, 0};
};

class ShapeHintObjectsDragGesture : public DragGesture
{
public:
    ShapeHintObjectsDragGesture(TOOL* tool, CSketchView* view, CPicFrame* frame, SPOINT point, bool alt, bool shift,
                                bool ctrl);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void Draw(CDraw* draw) override;
    using DragGesture::Draw;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;
    ObjectShapeHintDragger* Dragger() const { return dragger.get(); }

    // Whether a press at the point (document twips) lies on a hint marker
    // of the keyframe at the playhead in the view's hint mode.
    static bool PressOnHint(CSketchView* view, SPOINT point, CPicFrame** frame);

private:
    std::unique_ptr<ObjectShapeHintDragger> dragger;
};
