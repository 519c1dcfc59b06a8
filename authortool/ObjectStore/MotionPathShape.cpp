/*
 * Lets the path of a motion tween span behave as an editable stage shape. A drag gives it a
 * temporary display object, which BeginDrag adds under the parent's content sprite and EndDrag
 * takes away, also when the shape is destroyed. Selection shows in the stroke alpha, and storing
 * marks the shape as floating just for the write. CarryEditIntoMotion turns an edited outline into
 * changes of the motion and, when the start moved, shifts the whole motion by that distance.
 */
#include "ObjectStore/MotionPathShape.h"

#include <cmath>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicFrameMotionPath_p.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ksadocmodel/src/Visitor.h"
#include "mivrel/Archive.h"

IMPLEMENT_SERIAL(CMotionPathShape, CPicShape, 1)

CMotionPathShape::CMotionPathShape() : CPicShape(false)
{
    // The frame records the motion; the path's own state is never undone.
    undoSaved = true;
    recordPathEdits = false;
}

CMotionPathShape::~CMotionPathShape()
{
    EndDrag();
}

// ---------------------------------------------------------------------------
// Drags on the live stage

void CMotionPathShape::BeginDrag()
{
    if (m_dragDisplay)
        return;
    CPicObj* parent = GetParent();
    CPicFrame* frame = parent ? parent->GetCPicFramePtr() : nullptr;
    StageDisplayObject* parentDisplay = frame ? frame->ActiveObjectForView(nullptr) : nullptr;
    IStagePlayer* player = parentDisplay ? parentDisplay->Player() : nullptr;
    // Only a keyframe display object that shows the path holds a path shape.
    if (!player || !frame->MotionPathShapeOn(parentDisplay))
        return;
    StageDisplayObject* display = player->GetMemoryManager().CreateStageDisplayShape(this, false);
    if (!display)
        return;
    display->SetView(parentDisplay->View());
    player->AddChildToParentAt(display->Atom(), parentDisplay->contentSprite(), -1);
    m_dragDisplay = display;
    // The drag moves the path through its active display object.
    if (!m_activeDisplay)
        m_activeDisplay = display;
    LoadDisplayObject(display, nullptr);
}

void CMotionPathShape::EndDrag()
{
    StageDisplayObject* display = m_dragDisplay;
    // The member is cleared before any call out, so a nested EndDrag finds nothing and the display
    // is destroyed once.
    m_dragDisplay = nullptr;
    if (!display)
        return;
    // An active display that was set before the drag is left alone; only the one BeginDrag put
    // there is cleared.
    if (m_activeDisplay == display)
        m_activeDisplay = nullptr;
    if (IStagePlayer* player = display->Player())
        player->RemoveFromParent(display->Atom());
    display->Destroy();
}

void CMotionPathShape::SetInDrag(MATRIX* m, bool dragging)
{
    if (dragging) {
        // The display is made before the base class starts the drag, and at the end it goes only
        // after the base class has finished.
        BeginDrag();
        CPicShape::SetInDrag(m, true);
        return;
    }
    CPicShape::SetInDrag(m, false);
    EndDrag();
}

void CMotionPathShape::SetInTransformDrag(int mode, std::list<CPicShape*>& list)
{
    if (mode != 0) {
        BeginDrag();
        CPicShape::SetInTransformDrag(mode, list);
        return;
    }
    CPicShape::SetInTransformDrag(mode, list);
    EndDrag();
}

void CMotionPathShape::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCMotionPathShape(this);
}

void CMotionPathShape::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCMotionPathShape(this);
}

void CMotionPathShape::Serialize(CArchive& ar)
{
    if (!ar.IsStoring()) {
        CPicShape::Serialize(ar);
        return;
    }
    SetFloater(true);
    CPicShape::Serialize(ar);
    SetFloater(false);
}

void CMotionPathShape::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index)
{
    SetFloater(true);
    CPicShape::WriteXKS(handler, file, index);
    SetFloater(false);
}

bool CMotionPathShape::SetStrokeAlpha(uint8_t alpha)
{
    if (shape.nLines == 0 || !shape.lines)
        return false;
    const bool changed = shape.lines[0].fill.color.rgb.alpha != alpha;
    for (int i = 0; i < shape.nLines; ++i)
        shape.lines[i].fill.color.rgb.alpha = alpha;
    return changed;
}

void CMotionPathShape::Select(bool select, bool quiet)
{
    CPicShape::Select(select, quiet);
    // The selection state is read after the base call, so the alpha follows the state really
    // reached, and an unchanged alpha causes no ShapeChanged.
    if (SetStrokeAlpha(IsSelected() ? kSelectedAlpha : kUnselectedAlpha))
        ShapeChanged();
}

CPicFrame* CMotionPathShape::GetPathFrame()
{
    CPicObj* parent = GetParent();
    CPicFrame* frame = parent ? parent->GetCPicFramePtr() : nullptr;
    // Having a parent frame is not enough: that frame must hold this very shape as its path.
    return frame && frame->GetMotionPathShape() == this ? frame : nullptr;
}

bool CMotionPathShape::CarryEditIntoMotion(SHAPE* edited, const std::vector<SPOINT>* deleted)
{
    CPicFrame* frame = edited == &shape ? GetPathFrame() : nullptr;
    if (!frame)
        return false;
    // Where the path's start went: the motion starts at its target, so a
    // moved start moves the target (and the path's other points stay).
    KestoMotion::CKestoAnimationCore* motion = frame->GetAnimationCore();
    double dx = 0, dy = 0;
    std::vector<KestoMotion::Kesto2DPathPoint> points;
    KestoMotion::Kesto2DPathPoint start;
    const bool plain = motion && !motion->Has3DProperties();
    if (plain && frame->GetMotionPathPointsInOrder(points) > 0 &&
        motion->Get2DBezierPointData(0, start.prevX, start.prevY, start.anchorX, start.anchorY, start.nextX,
            start.nextY)) {
        // Measured before the update below, while the motion still has the old start: a shape now
        // starting at 130 against 100 gives dx 30.
        dx = points[0].anchorX - start.anchorX;
        dy = points[0].anchorY - start.anchorY;
    }
    frame->SaveUndo();
    frame->UpdateMotionObjectFromMotionPath(deleted, false);
    // Both offsets stay 0 without a 2D motion, so this block is skipped and motion is not null
    // inside it.
    if (std::fabs(dx) >= motionpath::kPointTolerance || std::fabs(dy) >= motionpath::kPointTolerance) {
        // The start is read again because the update may have changed it. Its negative is the
        // offset, so a start of 30 is shifted by -30, and MoveMotionPath then applies the measured
        // distance.
        if (motion->Get2DBezierPointData(0, start.prevX, start.prevY, start.anchorX, start.anchorY, start.nextX,
                start.nextY))
            motion->OffsetPathPoints(-start.anchorX, -start.anchorY, 0.0, false);
        frame->MoveMotionPath(dx, dy, 0.0);
    }
    frame->SaveRecalcMotionObjectFramesUndo();
    return true;
}
