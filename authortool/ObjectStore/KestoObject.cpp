/*
 * Sends both visitor forms to VisitCKestoObject, which subclasses get unless they override Accept.
 */
#include "ObjectStore/KestoObject.h"

IMPLEMENT_DYNAMIC(CKestoObject, CObject)

void CKestoObject::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCKestoObject(this);
}

void CKestoObject::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCKestoObject(this);
}
