#include "ObjectStore/MotionPathShape.h"

#include "ksadocmodel/src/Visitor.h"
#include "mivrel/Archive.h"

IMPLEMENT_SERIAL(CMotionPathShape, CPicShape, 1)

CMotionPathShape::CMotionPathShape()
{
    // The frame records the motion; the path's own state is never undone.
    undoSaved = true;
    recordPathEdits = false;
}

CMotionPathShape::~CMotionPathShape() = default;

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
    if (SetStrokeAlpha(IsSelected() ? kSelectedAlpha : kUnselectedAlpha))
        ShapeChanged();
}
