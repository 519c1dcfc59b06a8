// CKestoObject: the root of every document-model class. It answers the
// visitors as a CKestoObject and the casts to CObject and CKestoObject, and
// adds the kind queries that every model class keeps (all false here).
#pragma once

#include "ksadocmodel/src/Visitor.h"

class CKestoObject : public ksadocmodel::VisitableObject
{
    DECLARE_DYNAMIC(CKestoObject)
public:
    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CKestoObject* GetCKestoObjectPtr() override { return this; }
    using IAcceptVisitor::GetCKestoObjectPtr;

    virtual bool IsDocumentPage() const { return false; }
    virtual bool IsFontElem() const { return false; }
    virtual bool IsMediaElem() const { return false; }
    virtual bool IsPicMorphShape() const { return false; }
    virtual bool IsPicObj() const { return false; }
    virtual bool IsDeprecatedObject() const { return false; }

protected:
    CKestoObject() = default;
    CKestoObject(const CKestoObject&) = default;
    CKestoObject& operator=(const CKestoObject&) = default;
};
