/*
 * Saves, loads and questions a CPicShape and checks the answers against literal bytes and values.
 * The serialization tests go through SavePicShape, which writes an object to memory for a chosen
 * document version; the bytes are then checked or altered and loaded into a second object, so the
 * schema bytes in the data alone tell the reader which layout it has. The other tests ask an
 * object directly, and StageCountingShape counts refreshes by overriding the virtual call that
 * would make them. No test shares an object with another, so they can run in any order.
 */
#include "ObjectStore/PicShape.h"

#include "Geometry/ShapeStyle.h"
#include "AppFramework/SketchDoc.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "PicShapeFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace pic_shape_tests {

// Version 0 stands for an archive with no document attached, and the table below expects the same
// record from it as from version 130. The bytes are copied out because the memory file ends with
// this function.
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
        // The archive is closed before its file is read, so that nothing it still buffers is
        // missing from the bytes.
        ar.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

// The edge starts a style change, so that the record carries its styles.
void AddStroke(CPicShape& object, SCOORD y)
{
    picshapetest::AddLongStroke(&object.shape, y, SHAPE_EDGE::edgeStyleBit);
}

TEST(PicShapeTest, SchemaAndShapeLevelByDocumentVersion)
{
    // The shape's own fields follow the object record, whose length depends
    // on its schema (12 bytes up to schema 2, 14 for 4 and 5, 15 for 6).
    struct Case { int version; int objectSchema; size_t objectLength; int schema; int level; };
    // Traced for version 8: the object record takes bytes 0 to 13, byte 14 holds the shape's
    // schema 3, the matrix fills the 24 bytes from 15 to 38, and byte 39 is the format byte.
    const Case cases[] = {{5, 1, 12, 2, 0},  {6, 1, 12, 2, 0},  {7, 2, 12, 2, 0},   {8, 4, 14, 3, 1},
                          {9, 5, 14, 6, 4}, {10, 5, 14, 6, 4}, {130, 6, 15, 6, 4}, {0, 6, 15, 6, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CPicShape object(false);
        AddStroke(object, 0);
        const std::vector<uint8_t> bytes = SavePicShape(object, c.version);
        const size_t own = c.objectLength;
        // Stops here if the record is short, since the reads below go up to bytes[own + 25].
        ASSERT_GT(bytes.size(), own + 26);
        EXPECT_EQ(bytes[0], c.objectSchema);
        EXPECT_EQ(bytes[own], c.schema);
        EXPECT_EQ(CPicShape::ShapeLevelForSchema(c.schema), c.level);
        EXPECT_EQ(bytes[own + 25], 5);   // the shape record's format byte after the matrix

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
        // Versions 5 to 7 (level 0) and 8 (level 1) lose the bit on the way; from version 9 on
        // (level 4) it comes back.
        EXPECT_EQ((e->flags & SHAPE_EDGE::edgeStyleBit) != 0, c.level >= 2);
    }
}

TEST(PicShapeTest, NewerSchemaIsRefused)
{
    CPicShape object(false);
    std::vector<uint8_t> bytes = SavePicShape(object, 130);
    // Version 130 writes a 15-byte object record, so index 15 is the shape's schema. It was 6, and
    // 7 is one above the highest schema the first test expects.
    bytes[15] = 7;  // the shape's schema, after the object record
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

TEST(PicShapeTest, APlainShapeAnswersThePrimitiveQuestionsWithDefaults)
{
    CPicShape object(false);
    SPOINT points[8];
    EXPECT_EQ(object.GetPrimitiveControlPts(points), 0);
    SPOINT p{256, 512}, q{0, 0};
    EXPECT_EQ(object.ResolveHandleOverLap(7, &p, &q), 7);
    SRECT keyline{0, 1000, 0, 1000};
    EXPECT_EQ(object.ResizePrimitiveControlPt(3, &p, &keyline), 0);
    EXPECT_EQ(p.x, 256);
    EXPECT_EQ(object.GetMotionPathShape(), nullptr);

    SHAPE_LINE line;
    // A pattern other than zero shows up a field that GetPrimitiveLine leaves unset.
    std::memset(&line, 0x5a, sizeof line);
    object.GetPrimitiveLine(&line);
    EXPECT_EQ(line.thickness, 0);
    EXPECT_EQ(line.capType, 1);
    EXPECT_EQ(line.joinType, 1);
    EXPECT_EQ(line.miterLimit, 0x300);
    EXPECT_EQ(line.fill.color.all, 0u);
    EXPECT_EQ(line.fill.media, nullptr);
    SHAPE_LINE empty;
    ShapeEmptyLine(&empty);
    EXPECT_TRUE(ShapeLineEqual(&line, &empty));

    SHAPE_FILL fill;
    std::memset(&fill, 0x5a, sizeof fill);
    object.GetPrimitiveFill(&fill);
    EXPECT_EQ(fill.style, 0);
    EXPECT_EQ(fill.color.all, 0u);
    // The default fill's matrix is cleared, not the identity, which would have fixed1 here.
    EXPECT_EQ(fill.matrix.a, 0);
    EXPECT_EQ(fill.gradCount, 0);
    EXPECT_EQ(fill.media, nullptr);
    EXPECT_TRUE(ShapeFillIsNone(&fill));
}

TEST(PicShapeTest, KindAnswersForTheInspectorAndTheLiveStage)
{
    CPicShape object(false);
    EXPECT_EQ(object.GetPIID(), 5);
    EXPECT_EQ(static_cast<CPIInspectable&>(object).GetPIID(), 5);
    // A shape takes no instance name: the inspector's defaults.
    EXPECT_FALSE(object.CanHaveInstanceName());
    // The name is dropped: the getter still answers with the default.
    object.SetPIInstanceName(CString(u"box"));
    CString name;
    object.GetPIInstanceName(name);
    EXPECT_EQ(name, CString(u"InstName"));
    EXPECT_EQ(object.stageType(), 2);
    EXPECT_FALSE(object.stageIsPrimitive());
    EXPECT_TRUE(object.stageHasEmptyPath());
    AddStroke(object, 0);
    EXPECT_FALSE(object.stageHasEmptyPath());
}

// Counts the refreshes of its live-stage image.
class StageCountingShape : public CPicShape
{
public:
    StageCountingShape() : CPicShape(false) {}
    // Does not call the base, so no stage player is needed.
    bool UpdateSelf(IStagePlayer*) override
    {
        ++updates;
        return true;
    }
    int updates = 0;
};

// For a floating, unlocked shape the first Select counts 1, the repeated one adds nothing and the
// deselection makes 2. A locked shape refuses Select and so has no change to show.
TEST(PicShapeTest, AFloatingShapeRefreshesItsImageWhenItsSelectionChanges)
{
    for (bool floating : {false, true}) {
        for (bool locked : {false, true}) {
            SCOPED_TRACE(std::string(floating ? "floating" : "not floating") + (locked ? ", locked" : ""));
            // Only a floating shape that can be selected shows each change.
            const int expected = floating && !locked ? 2 : 0;
            StageCountingShape object;
            object.SetFloater(floating);
            object.Lock(locked, false);
            object.Select(true, false);
            object.Select(true, false);   // no change, no refresh
            object.Select(false, false);
            EXPECT_EQ(object.updates, expected);
            EXPECT_FALSE(object.IsSelected());
        }
    }
}

} // namespace pic_shape_tests
