// CPicShape: a stage object that carries a vector drawing of its own beside
// its child objects. This holds the least that keyframes need of it (their
// base class); the shape object work fills in the drawing itself.
#pragma once

#include "ObjectStore/PicObj.h"

class CPicShape : public CPicObj
{
    DECLARE_SERIAL(CPicShape)
public:
    explicit CPicShape(bool recordUndo = true);

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicShape* GetCPicShapePtr() override { return this; }
    using IAcceptVisitor::GetCPicShapePtr;
    bool IsPicShape() const override { return true; }

    // Whether the object's own drawing has any edges.
    virtual bool HasShapeEdges() const { return false; }
};
