// The path of a motion tween keyframe over the live stage: the keyframe
// draws its path shape and frame markers in its layer's colour.
#include "SketchView/SketchView.h"

#include "Geometry/BezierCurveList.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"

void CSketchView::DrawMotionPath(CDraw* draw, CPicShape* frame)
{
    if (CPicFrame* key = frame ? frame->GetCPicFramePtr() : nullptr)
        key->DrawMotionPath(draw);
}

// Applies m to a selected motion path in two parts: the path takes the change of shape about its
// start anchor, and the shift of that anchor goes to the motion as a separate move.
void CSketchView::TransformMotionObject(CPicFrame* frame, MATRIX* m)
{
    CMotionPathShape* path = frame && m ? frame->GetMotionPathShape() : nullptr;
    if (!path || !path->IsSelected())
        return;
    // Saved before the first change to the curve, so undo gets the untouched path.
    frame->SaveUndo();
    SPOINT before{0, 0}, after{0, 0};
    bool foundBefore = false, foundAfter = false;
    if (CBezierCurveList* list = path->shape.bezierList) {
        int index = 0;
        foundBefore = list->FindStartAnchor(&before, index);
        list->SelectAllCurveSegments(1);
        list->TransformBezierPoints(m, &path->shape, 1);
        foundAfter = list->FindStartAnchor(&after, index);
        // Puts the start anchor back where it was. If m takes it from x 100 to 120, every point
        // moves by -20; before and after keep their values, since the steps below still need the
        // difference of 20.
        if (foundBefore && foundAfter && (before.x != after.x || before.y != after.y)) {
            MATRIX back{fixed1, 0, 0, fixed1, before.x - after.x, before.y - after.y};
            list->TransformBezierPoints(&back, &path->shape, 1);
        }
    }
    frame->UpdateMotionObjectFromMotionPath(nullptr, false);
    CPicObj* target = frame->GetMotionTargetObject();
    // Runs after the motion has been rebuilt from the path, and only for a target whose object
    // bits are 0.
    if (foundBefore && foundAfter && (before.x != after.x || before.y != after.y) && target &&
        target->GetObjectBits() == 0) {
        MATRIX move{fixed1, 0, 0, fixed1, after.x - before.x, after.y - before.y};
        frame->ApplyTransformToMotionObject(&move, false, true, true, -1, true, false, false);
    }
    // The path's own transformation point follows a move.
    const bool translation = m->a == fixed1 && m->b == 0 && m->c == 0 && m->d == fixed1;
    // Rotation, scaling or skew in m leaves the centre as it is.
    if (translation && path->HasCenter() && foundBefore && foundAfter) {
        SPOINT centre{0, 0};
        path->GetCenter(&centre);
        centre.x += after.x - before.x;
        centre.y += after.y - before.y;
        path->SetCenter(&centre);
    }
}

std::vector<CPicObj*> CSketchView::GetSelectedStageObjectsAndPaths()
{
    bool anyPath = false;
    std::vector<CPicObj*> out;
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        CPicFrame* key = frame->GetCPicFramePtr();
        CMotionPathShape* path = key ? key->GetMotionPathShape() : nullptr;
        const bool withPath = path && path->IsSelected();
        anyPath = anyPath || withPath;
        // A selected path comes ahead of its frame's objects, which are all listed, selected or
        // not.
        if (withPath)
            out.push_back(path);
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
            if (withPath || object->IsSelected())
                out.push_back(object);
    }
    // With no path selected, the list built here is dropped for the ordinary selection.
    return anyPath ? out : GetSelectedStageObjects();
}
