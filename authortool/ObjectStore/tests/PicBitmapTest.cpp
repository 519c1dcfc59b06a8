// Bitmap instances: the record, the item's use and the trash, bounds and
// hits with the colour under the point, breaking apart, undo, and the
// item-wide edits (replace, delete, update) over instances and fills.
#include <gtest/gtest.h>

#include <cstring>

#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeRecords.h"
#include "Geometry/ShapeXKS.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/MediaDocument.h"
#include "RecordBytes.h"
#include "TestDocument.h"
#include "mivrel/Archive.h"

namespace picbitmaptest {

using recordtest::Bytes;

// Fixture whose document, keyframe and items start fresh for each test. The keyframe holds the
// placed instances and shapes, m_items the bitmap items, and TearDown deletes both, so a test must
// not delete what it got from NewItem or Place.
class PicBitmapTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override { t.doc.SetFirstPage(&t.docPage); }
    void TearDown() override
    {
        // An instance taken off the keyframe by an undoable edit, as breaking apart does, is not
        // reached by the loop below, which walks only the keyframe's present children.
        t.DropHistory();
        // Instances first: they give their uses back to the items.
        CPicObj::sDeleteContext = &t.doc;
        // The next sibling is read before Orphan unlinks the child, since the link could not be
        // followed once the child is detached and deleted.
        for (CPicObj* child = t.keyframe->GetFirstChild(); child;) {
            CPicObj* next = child->GetNext();
            child->Orphan();
            delete child;
            child = next;
        }
        // The delete context is static and would outlive this test's document, so it is cleared as
        // soon as the last instance is gone.
        CPicObj::sDeleteContext = nullptr;
        t.doc.SetFirstPage(nullptr);
        for (CMediaBits* item : m_items)
            delete item;
        ForgetMediaDocument(&t.doc);
    }
    // A 2 x 2 bitmap item: opaque red, transparent black, opaque green,
    // half-transparent blue; bounds 40 x 40 twips.
    CMediaBits* NewItem()
    {
        SBitmap pixels;
        pixels.Create(SBitmapCore::format32, 2, 2, nullptr);
        // One word per pixel with alpha in the top byte, row by row: the first two are the upper
        // row, the last two the lower. Two 4-byte pixels fill a row, so one copy of 16 bytes
        // covers both rows. The hit test relies on this layout.
        const uint32_t colours[4] = {0xFFFF0000, 0x00000000, 0xFF00FF00, 0x80000080};
        std::memcpy(pixels.bits, colours, sizeof colours);
        auto* item = new CMediaBits;
        item->CreateBits(&t.doc, &pixels, true);
        m_items.push_back(item);
        return item;
    }
    // Adds an instance of the item to the keyframe, which keeps it until TearDown. The cast is
    // unchecked and relies on a bitmap item making a CPicBitmap.
    CPicBitmap* Place(CMediaBits* item)
    {
        auto* instance = static_cast<CPicBitmap*>(item->MakePicObj());
        t.keyframe->AddChild(instance);
        return instance;
    }
    // A shape on the keyframe with a 400-twip square drawn with the given
    // line and side fill indices (0: none) of its own tables.
    static void DrawSquare(CPicShape* shape, uint16_t line, uint16_t fill)
    {
        PATH path;
        PathInit(&path);
        const SRECT r{0, 400, 0, 400};
        PathMakeRect(&path, &r);
        // Only one side of the path gets the fill; the other is passed as 0. The indices must come
        // from this same shape's tables, as ShapeFindFill and ShapeFindLine return them.
        ShapeAddPath(&shape->shape, &path, line, 0, fill);
        PathFree(&path);
    }
    // Builds a plain value and counts no use of the item. Media and bits must name the same item,
    // and the matrix is the identity, with 1.0 in fixed point on its diagonal.
    static SHAPE_FILL BitmapFill(CMediaBits* item)
    {
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillBitmap;
        fill.media = item;
        fill.bits = &item->bitmap;
        fill.matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
        return fill;
    }

    TestDocument t;
    std::vector<CMediaBits*> m_items;
};

TEST_F(PicBitmapTest, InstancesHoldOneUseAndNoneForATrashedItem)
{
    CMediaBits* item = NewItem();
    // Counts are compared with this starting value, so the test does not depend on what a new item
    // counts for itself.
    const int base = item->useCount;
    CPicBitmap* a = Place(item);
    CPicBitmap* b = Place(item);
    EXPECT_EQ(item->useCount, base + 2);
    EXPECT_EQ(item->GetUsageForLibrary(), 2);
    EXPECT_EQ(a->FindInLibrary(), item);

    // Letting go of the item gives one use back: base + 2 becomes base + 1.
    b->SetBits(nullptr);
    EXPECT_EQ(item->useCount, base + 1);
    EXPECT_EQ(item->GetUsageForLibrary(), 1);

    // Trashing hides the item from the instance without taking its use away: GetBits gives null
    // and the library counts 0, yet useCount stays at base + 1 for a.
    item->SetParentIDDirect(kTrashFolderID);
    EXPECT_EQ(a->GetBits(), nullptr);
    EXPECT_EQ(item->GetUsageForLibrary(), 0);
    CPicBitmap trashed;
    trashed.SetBits(item);
    EXPECT_EQ(item->useCount, base + 1);  // no use for a trashed item
    CPicBounds bounds;
    a->GetBounds(&bounds);
    EXPECT_TRUE(bounds.IsEmpty());
    // Out of the trash again, the item gets back the use that a held all along, and the count
    // returns to base.
    item->SetParentIDDirect(kNoParentID);
    a->SetBits(nullptr);
    EXPECT_EQ(item->useCount, base);
}

TEST_F(PicBitmapTest, RecordRoundTripsByMediaNumberForEachVersion)
{
    CMediaBits* item = NewItem();
    CPicBitmap* instance = Place(item);
    MatrixTranslate(&instance->matrix, 100, -40);
    struct Case
    {
        int version;
        uint8_t schema;
    };
    // Version 6 writes schema 1, while 7 and 130 both write schema 2, so the cases cover each side
    // of the change and a much later version.
    for (Case c : {Case{6, 1}, Case{7, 2}, Case{130, 2}}) {
        SCOPED_TRACE(c.version);
        // Only a number stands for the item in the record, so storing and loading are given the
        // same document, through which the number leads back to this very item.
        const Bytes bytes = recordtest::Store(c.version, [&](CArchive& ar) { instance->Serialize(ar); }, &t.doc);
        const int before = item->useCount;
        CPicBitmap read;
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }, &t.doc), 0);
        EXPECT_EQ(read.GetBits(), item);
        EXPECT_EQ(item->useCount, before + 1);
        EXPECT_TRUE(MatrixEqual(&read.matrix, &instance->matrix));
        // The tail: media number, then the persistent-data byte from schema 2.
        const size_t tail = c.schema >= 2 ? 3 : 2;
        // The media number takes two bytes, low byte first, so this looks at its low byte alone:
        // at size - 2 for schema 1 and size - 3 for schema 2. Comparing it with the whole number
        // holds while the number is below 256.
        EXPECT_EQ(bytes[bytes.size() - tail], item->mediaNumber);
        if (c.schema >= 2) {
            EXPECT_EQ(bytes.back(), 0);
        }
        // The loaded instance is a local outside the keyframe, so it gives its use back here,
        // before the next version is tried.
        read.SetBits(nullptr);
    }
    t.doc.SetKsaVersionForSaveAs(130);
}

TEST_F(PicBitmapTest, ASchemaZeroRecordEmbedsItsPixelsInANewItem)
{
    CMediaBits* source = NewItem();
    CPicBitmap instance;
    // The record is put together by hand in the order the reader expects: base object, schema
    // byte, matrix, then the pixels themselves where later schemas have a media number.
    Bytes bytes = recordtest::Store(130, [&](CArchive& ar) {
        // The qualified call writes the base part alone; the virtual one would add the bitmap's
        // own current record after it.
        instance.CPicObj::Serialize(ar);
        ar << uint8_t{0};
        MATRIX identity;
        MatrixIdentity(&identity);
        ar << identity;
        source->bitmap.Serialize(ar, false);
    });
    CPicBitmap read;
    ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }, &t.doc), 0);
    CMediaBits* made = read.GetBits();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, source);
    // Loading made this item, not NewItem, so it is listed here for TearDown to delete with the
    // others.
    m_items.push_back(made);
    EXPECT_EQ(made->GetDocument(), &t.doc);
    EXPECT_EQ(made->bitmap.width, 2);
    // Column 0 of row 1 is the third colour of NewItem, opaque green, which shows that the pixels
    // came through the record in place.
    EXPECT_EQ(made->bitmap.GetRGBPixel(0, 1), 0xFF00FF00u);
    read.SetBits(nullptr);

    // Schema 3 is above those the round trip meets, and the record stops right after that byte;
    // loading it ends with endOfFile.
    Bytes newer = recordtest::Store(130, [&](CArchive& ar) {
        instance.CPicObj::Serialize(ar);
        ar << uint8_t{3};
    });
    CPicBitmap refused;
    EXPECT_EQ(recordtest::Load(newer, [&](CArchive& ar) { refused.Serialize(ar); }, &t.doc),
              CArchiveException::endOfFile);
}

TEST_F(PicBitmapTest, HitsReportTheColourUnderThePoint)
{
    CMediaBits* item = NewItem();
    CPicBitmap* instance = Place(item);
    // The instance covers x from 1000 to 1040. Point (1035, 5) is (35, 5) in the item; at 20 twips
    // a pixel that is column 1, row 0, the transparent one. It still counts as a hit, but with a
    // marker colour in place of the pixel's value. Point (5, 5) lies left of the instance and
    // misses.
    MatrixTranslate(&instance->matrix, 1000, 0);
    struct Case
    {
        SPOINT point;
        bool hit;
        uint32_t colour;
    };
    const Case cases[] = {
        {{1005, 5}, true, 0xFFFF0000},
        {{1035, 5}, true, CPicBitmap::kTransparentHitColour},  // transparent black
        {{1005, 35}, true, 0xFF00FF00},
        {{1035, 35}, true, 0x80000080},
        {{5, 5}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.x * 1000 + c.point.y);
        // Both outputs are reset for each point, so a result left from the previous one cannot
        // pass the checks.
        uint32_t colour = 0;
        bool found = false;
        CPicHitTest probe;
        probe.point = c.point;
        probe.colour = &colour;
        probe.colourFound = &found;
        EXPECT_EQ(instance->HitTest(&probe), c.hit);
        EXPECT_EQ(found, c.hit);
        if (c.hit) {
            EXPECT_EQ(colour, c.colour);
        }
    }
}

TEST_F(PicBitmapTest, BreakingApartMakesABitmapFilledShape)
{
    CMediaBits* item = NewItem();
    CPicBitmap* instance = Place(item);
    MatrixTranslate(&instance->matrix, 200, 0);
    // With this first argument the call also returns 1 but leaves the instance on the keyframe, so
    // the return value alone does not tell whether it was broken apart.
    EXPECT_EQ(instance->BreakApart(-32000, nullptr), 1);
    EXPECT_EQ(instance->GetParent(), t.keyframe);

    t.Begin();
    EXPECT_EQ(instance->BreakApart(0, nullptr), 1);
    t.End();
    // The instance has left the keyframe and the new shape is now its first child.
    EXPECT_EQ(instance->GetParent(), nullptr);
    CPicObj* piece = t.keyframe->GetFirstChild();
    ASSERT_NE(piece, nullptr);
    ASSERT_TRUE(piece->IsPicShape());
    auto* shape = static_cast<CPicShape*>(piece);
    EXPECT_TRUE(shape->IsFloater());
    bool bitmapFill = false;
    // The fill is searched for, as the test does not rely on its position in the table. It must
    // name the item and have the repeating smoothed style, unlike the clipped style used when
    // drawing into movies.
    for (uint16_t i = 0; i < shape->shape.nFills; ++i)
        if (shape->shape.fills[i].media == item && shape->shape.fills[i].style == CPicBitmap::kFillRepeatSmoothed)
            bitmapFill = true;
    EXPECT_TRUE(bitmapFill);
    CPicBounds bounds;
    shape->GetBounds(&bounds);
    // The shape takes over the placement: 40 twips of bitmap moved by 200 run from 200 to 240.
    EXPECT_EQ(bounds.m_rect.xmin, 200);
    EXPECT_EQ(bounds.m_rect.xmax, 240);
}

TEST_F(PicBitmapTest, TransformsAndTheItemAreUndone)
{
    CMediaBits* first = NewItem();
    CMediaBits* second = NewItem();
    CPicBitmap* instance = Place(first);
    // Both edits fall between Begin and End, so a single Undo must bring back the old position and
    // the old item together, and a single Redo must restore both.
    t.Begin();
    MATRIX move;
    MatrixIdentity(&move);
    MatrixTranslate(&move, 60, 80);
    instance->Transform(&move);
    instance->SetBits(second);
    t.End();
    EXPECT_EQ(instance->matrix.tx, 60);
    t.Undo();
    EXPECT_EQ(instance->matrix.tx, 0);
    EXPECT_EQ(instance->GetBits(), first);
    t.Redo();
    EXPECT_EQ(instance->matrix.ty, 80);
    EXPECT_EQ(instance->GetBits(), second);
}

TEST_F(PicBitmapTest, ReplacingAnItemLeavesNoReferenceAndOneStepPerInstance)
{
    CMediaBits* old = NewItem();
    CMediaBits* replacement = NewItem();
    CPicBitmap* a = Place(old);
    CPicBitmap* b = Place(old);
    auto* shape = new CPicShape;
    t.keyframe->AddChild(shape);
    const SHAPE_FILL fill = BitmapFill(old);
    // ShapeFindFill puts the style in the shape's table and returns its index, and the square then
    // draws with it. Both are needed for the item to count as used for a fill.
    DrawSquare(shape, 0, ShapeFindFill(&shape->shape, &fill));
    ASSERT_TRUE(old->IsUsedForFillOrStroke());
    // Taken after the setup, so that only steps made by the replacement are counted.
    const int undoBefore = t.UndoCount();

    old->ReplaceInstances(replacement);
    EXPECT_EQ(a->GetBits(), replacement);
    EXPECT_EQ(b->GetBits(), replacement);
    EXPECT_FALSE(old->IsUsedForFillOrStroke());
    EXPECT_TRUE(replacement->IsUsedForFillOrStroke());
    EXPECT_EQ(old->GetUsageForLibrary(), 0);
    // One step for each instance, and one for the filled shape.
    EXPECT_EQ(t.doc.GetCurrentUndo() ? t.UndoCount() - undoBefore : 0, 3);
}

// A bitmap counts as a fill or stroke only while an edge of some shape
// draws with the style that holds it: a style left in a shape's tables that
// no edge uses (the tables keep styles after their edges go) does not.
TEST_F(PicBitmapTest, ABitmapIsUsedForFillOrStrokeOnlyByAnEdgeThatDrawsWithIt)
{
    struct Case {
        const char* name;
        bool edgeFill;   // the square is filled with the bitmap
        bool edgeLine;   // the square is stroked with a bitmap-filled line
        bool tableFill;  // the bitmap fill is in the fill table, no edge uses it
        bool tableLine;  // the bitmap line is in the line table, no edge uses it
        bool used;
    };
    const Case cases[] = {
        {"a fill in the table alone", false, false, true, false, false},
        {"a line in the table alone", false, false, false, true, false},
        {"both in the tables, the square painted otherwise", false, false, true, true, false},
        {"the square filled with it", true, false, false, false, true},
        {"the square stroked with it", false, true, false, false, true},
    };
    // Shapes of earlier cases stay on the keyframe, but each case has its own item, so they cannot
    // affect its answer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMediaBits* item = NewItem();
        auto* shape = new CPicShape;
        t.keyframe->AddChild(shape);
        const SHAPE_FILL bitmap = BitmapFill(item);
        SHAPE_FILL solid{};
        solid.style = SHAPE_FILL::fillSolid;
        solid.color.all = 0xFF336699u;
        SHAPE_LINE bitmapLine{};
        bitmapLine.thickness = 20;
        // A line carries its own fill, so a stroke can refer to a bitmap without any entry in the
        // fill table.
        bitmapLine.fill = bitmap;
        SHAPE_LINE solidLine{};
        solidLine.thickness = 20;
        solidLine.fill = solid;
        // Called as much for its effect on the table as for the index: in the first case the
        // bitmap gets an entry here, while the square is later drawn with the solid fill.
        const uint16_t fill = ShapeFindFill(&shape->shape, c.edgeFill || c.tableFill ? &bitmap : &solid);
        const uint16_t line = ShapeFindLine(&shape->shape, c.edgeLine || c.tableLine ? &bitmapLine : &solidLine);
        ASSERT_NE(fill, 0);
        ASSERT_NE(line, 0);
        // When the edge is to use the bitmap this is the index found above, otherwise that of the
        // solid style. With tableFill set, the table then holds both and the bitmap's entry has no
        // edge.
        const uint16_t otherFill = c.edgeFill ? fill : ShapeFindFill(&shape->shape, &solid);
        const uint16_t otherLine = c.edgeLine ? line : ShapeFindLine(&shape->shape, &solidLine);
        DrawSquare(shape, otherLine, otherFill);
        EXPECT_EQ(item->IsUsedForFillOrStroke(), c.used);
    }
}

TEST_F(PicBitmapTest, AGoneItemTurnsFillsRedAndInstancesEmpty)
{
    CMediaBits* item = NewItem();
    CPicBitmap* instance = Place(item);
    auto* shape = new CPicShape;
    t.keyframe->AddChild(shape);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillBitmap;
    fill.media = item;
    fill.bits = &item->bitmap;
    // No edge is drawn with this fill: updates must reach styles that are only in the table.
    // Indices start at 1 because 0 means none, hence fills[index - 1] below.
    const uint16_t index = ShapeFindFill(&shape->shape, &fill);
    ASSERT_NE(index, 0);

    item->allowSmoothing = false;
    // Setting the flag is not enough; the update carries it into the fills, where smoothing off
    // shows as 2 added to the bitmap style.
    item->Update(CMediaElem::kUpdateSmoothing);
    EXPECT_EQ(shape->shape.fills[index - 1].style, SHAPE_FILL::fillBitmap | 2);

    // The update only announces that the item is gone. The object itself still exists and is
    // deleted in TearDown, by which time neither the fill nor the instance refers to it.
    item->Update(CMediaElem::kUpdateGone);
    EXPECT_EQ(shape->shape.fills[index - 1].style, SHAPE_FILL::fillSolid);
    EXPECT_EQ(shape->shape.fills[index - 1].color.all, 0xFFFF0000u);
    EXPECT_EQ(instance->GetBits(), nullptr);
}

// Follows the use count through the hooks: base + 1 with the fill in the table, base + 2 once a
// copy is read back, one less after the release by hand, and base again when the shape is freed.
TEST_F(PicBitmapTest, ShapeHooksGiveFillsUsesNumbersAndPaths)
{
    InstallShapeMediaHooks();
    CMediaBits* item = NewItem();
    const int base = item->useCount;
    {
        SHAPE shape;
        ShapeInit(&shape, nullptr);
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillBitmap;
        fill.media = item;
        fill.bits = &item->bitmap;
        ASSERT_NE(ShapeFindFill(&shape, &fill), 0);
        EXPECT_EQ(item->useCount, base + 1);

        const Bytes bytes =
            recordtest::Store(130, [&](CArchive& ar) { ShapeSaveFillStyle(&shape.fills[0], ar, 1); }, &t.doc);
        SHAPE_FILL read{};
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { ShapeRestoreFillStyle(&read, ar, 1); }, &t.doc), 0);
        EXPECT_EQ(read.media, item);
        EXPECT_EQ(read.bits, &item->bitmap);
        EXPECT_EQ(item->useCount, base + 2);
        // The restored style is a bare struct outside any shape, so ShapeFree will not return its
        // use and the test must do so itself.
        ShapeMediaRelease(read.media);

        // A number that names no bitmap (here: one in the trash) reads as red.
        item->SetParentIDDirect(kTrashFolderID);
        // The same bytes are read again, so only the item's move to the trash makes the
        // difference. This style takes no use, and so none is released for it.
        SHAPE_FILL missing{};
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { ShapeRestoreFillStyle(&missing, ar, 1); }, &t.doc), 0);
        EXPECT_EQ(missing.media, nullptr);
        EXPECT_EQ(missing.color.all, 0xFFFF0000u);
        item->SetParentIDDirect(kNoParentID);
        ShapeFree(&shape);
    }
    EXPECT_EQ(item->useCount, base);
    // The hooks stay: they are what the object store installs for the
    // whole process, and later tests rely on them.
}

}  // namespace picbitmaptest
