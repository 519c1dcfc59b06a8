// CMotionPathShape: the path of a motion tween span as a stage shape. It is
// built from the motion's Bezier points (one cubic curve between two path
// points, recorded in the shape's curve list), kept in the span's motion
// data and drawn over the stage in the layer's colour; it never sits among
// the frame's children. The curve tools edit it like a drawn stroke, and
// the frame carries those edits back into the motion.
//
// The shape records no undo of its own: the frame records the motion.
// Tools that edit the shape itself (free transform of the path, moving its
// transformation point) turn recordPathEdits on for their edit.
#pragma once

#include <vector>

#include "ObjectStore/PicShape.h"

class CPicFrame;

class CMotionPathShape : public CPicShape
{
    DECLARE_SERIAL(CMotionPathShape)
public:
    // The property inspector's page of a motion path, and its live-stage kind.
    static constexpr int kPIID = 16;
    static constexpr int kStageType = 11;
    // The alpha of the path's stroke while selected and while not.
    static constexpr uint8_t kSelectedAlpha = 255;
    static constexpr uint8_t kUnselectedAlpha = 64;

    CMotionPathShape();
    ~CMotionPathShape() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CMotionPathShape* GetCMotionPathShapePtr() override { return this; }
    using IAcceptVisitor::GetCMotionPathShapePtr;
    CMotionPathShape* GetMotionPathShape() override { return this; }

    // Stored as a floating shape.
    void Serialize(CArchive& ar) override;
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) override;
    // Selecting makes the stroke opaque, deselecting translucent.
    void Select(bool select, bool quiet) override;
    bool IsMotionObjectPath() override { return true; }
    bool IsRecordingPathEdits() override { return recordPathEdits; }
    int GetPIID() override { return kPIID; }
    int stageType() override { return kStageType; }

    // Sets the alpha of every stroke style; true when the first one changed.
    bool SetStrokeAlpha(uint8_t alpha);
    // The motion tween span whose path this is, or null.
    CPicFrame* GetPathFrame();
    // After a curve tool edited `edited` (any shape): when it is this
    // path's shape, the span records its undo state and takes the edit into
    // its motion (`deleted`: the anchors the tool deleted, may be null).
    // True when it was this path.
    bool CarryEditIntoMotion(SHAPE* edited, const std::vector<SPOINT>* deleted);

    // The path is drawn over the stage, not by the live stage: for the time
    // of a drag it is given a display shape of its own, the last child of
    // its parent's content sprite (when that keyframe's display object
    // shows the path, in a path shape of its own), released when the drag
    // ends however it ends.
    void SetInDrag(MATRIX* m, bool dragging) override;
    void SetInTransformDrag(int mode, std::list<CPicShape*>& list) override;
    void BeginDrag();
    StageDisplayObject* DragDisplay() const { return m_dragDisplay; }

    bool recordPathEdits = false;
    // The shape shows where a move being dragged would leave the path (see
    // CPicFrame::UpdateMotionPathForMove): the span's updates that only
    // bring the shape in line with its motion leave it until the move ends.
    // Each rebuild from a motion clears it.
    bool showsMove = false;

private:
    void EndDrag();

    StageDisplayObject* m_dragDisplay = nullptr;
};
