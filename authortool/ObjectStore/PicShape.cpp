#include "ObjectStore/PicShape.h"

#include "Geometry/ShapeRecords.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/KsaVersion.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

IMPLEMENT_SERIAL(CPicShape, CPicObj, 1)

namespace {

constexpr KsaSchemaVersion kPicShapeVersions[] = {{2, 5}, {3, 8}, {4, 9}, {5, 9}, {6, 9}};

} // namespace

CPicShape::CPicShape(bool recordUndo) : CPicObj(recordUndo)
{
    MatrixIdentity(&matrix);
    ShapeInit(&shape, nullptr);
}

CPicShape::~CPicShape()
{
    ShapeFree(&shape);
}

void CPicShape::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicShape(this);
}

void CPicShape::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicShape(this);
}

uint8_t CPicShape::SchemaForVersion(int version)
{
    return CKsaVersion::SchemaForVersion(kPicShapeVersions, version);
}

int CPicShape::ShapeLevelForSchema(int schema)
{
    return schema < 3 ? 0 : schema - 2;
}

void CPicShape::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(kPicShapeVersions, ar);
        ar << schema << matrix;
        ShapeSave(&shape, ar, ShapeLevelForSchema(schema));
        return;
    }
    uint8_t schema;
    ar >> schema;
    // A newer record carries a shape of a level this code cannot read.
    CKsaVersion::CheckSchema(kPicShapeVersions, schema);
    ar >> matrix;
    ShapeFree(&shape);
    ShapeInit(&shape, nullptr);
    const int err = ShapeRestore(&shape, ar, ShapeLevelForSchema(schema));
    boundsValid = false;
    if (err != 0)
        AfxThrowMemoryException();
}
