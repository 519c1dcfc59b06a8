#include "ObjectStore/PicShape.h"

IMPLEMENT_SERIAL(CPicShape, CPicObj, 1)

CPicShape::CPicShape(bool recordUndo) : CPicObj(recordUndo)
{
}

void CPicShape::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicShape(this);
}

void CPicShape::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicShape(this);
}
