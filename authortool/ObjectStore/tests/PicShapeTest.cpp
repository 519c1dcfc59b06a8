#include "ObjectStore/PicShape.h"

#include "Geometry/Curve.h"
#include "ObjectStore/standin/SketchDoc.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> SavePicShape(CPicShape& object, int version)
{
    CSketchDoc doc;
    doc.SetKsaVersionForSaveAs(version);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        if (version > 0)
            ar.SetDocument(&doc);
        object.Serialize(ar);
        ar.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

void AddStroke(CPicShape& object, SCOORD y)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000;
    const uint16_t l = ShapeFindLine(&object.shape, &line);
    const SPOINT a{0, y}, b{25600, y};
    CURVE c;
    CurveSetLine(&a, &b, &c);
    SHAPE_EDGE* e = nullptr;
    ASSERT_EQ(ShapeEdgeCreate(&c, &e), 0);
    e->line = l;
    e->flags |= SHAPE_EDGE::edgeStyleBit;
    ASSERT_EQ(ShapeMergeSplitEdge(&object.shape, e), 0);
}

TEST(PicShapeTest, SchemaAndShapeLevelByDocumentVersion)
{
    struct Case { int version; int schema; int level; };
    const Case cases[] = {{5, 2, 0}, {6, 2, 0}, {7, 2, 0}, {8, 3, 1}, {9, 6, 4}, {10, 6, 4}, {130, 6, 4}, {0, 6, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CPicShape object(false);
        AddStroke(object, 0);
        const std::vector<uint8_t> bytes = SavePicShape(object, c.version);
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(bytes[0], c.schema);
        EXPECT_EQ(CPicShape::ShapeLevelForSchema(c.schema), c.level);
        EXPECT_EQ(bytes[25], 5);   // the shape record's format byte after the matrix

        CPicShape back(false);
        CMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size());
        CArchive ar(&file, CArchive::load);
        back.Serialize(ar);
        EXPECT_TRUE(back.HasShapeEdges());
        EXPECT_EQ(back.shape.nEdges, 1);
        EXPECT_EQ(back.matrix.a, fixed1);
        // The style bit of a straight edge is kept from level 2 on.
        QTREE_ITER iter;
        QTreeIterInit(&iter, &back.shape.qtree, 0, nullptr);
        SHAPE_EDGE* e = ShapeEdgeIterNext(&iter);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ((e->flags & SHAPE_EDGE::edgeStyleBit) != 0, c.level >= 2);
    }
}

TEST(PicShapeTest, NewerSchemaIsRefused)
{
    CPicShape object(false);
    std::vector<uint8_t> bytes = SavePicShape(object, 130);
    bytes[0] = 7;
    CPicShape back(false);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    try {
        back.Serialize(ar);
        ADD_FAILURE();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    EXPECT_FALSE(back.HasShapeEdges());
}

} // namespace
