// CPicShape: a stage object that carries a vector drawing of its own beside
// its child objects: a SHAPE placed by a matrix.
//
// Record (after the object's own): schema u8, the matrix as six 32-bit
// words, then the shape record at level 0 for schemas below 3 and schema
// minus 2 otherwise. Schemas by document version: 2 for 5 to 7, 3 for 8, 6
// for 9 and later and without a document; 4 and 5 are read only.
#pragma once

#include "Geometry/Shape.h"
#include "ObjectStore/PicObj.h"

class CArchive;

class CPicShape : public CPicObj
{
    DECLARE_SERIAL(CPicShape)
public:
    explicit CPicShape(bool recordUndo = true);
    ~CPicShape() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicShape* GetCPicShapePtr() override { return this; }
    using IAcceptVisitor::GetCPicShapePtr;
    bool IsPicShape() const override { return true; }

    void Serialize(CArchive& ar) override;

    // Whether the object's own drawing has any edges.
    virtual bool HasShapeEdges() const { return shape.nEdges > 0; }

    // The schema written for a document save-as version, and the level of
    // the shape record a schema carries.
    static uint8_t SchemaForVersion(int version);
    static int ShapeLevelForSchema(int schema);

    MATRIX matrix;
    SHAPE shape;
    bool boundsValid = false;
};
