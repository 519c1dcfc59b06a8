// Duplicating a symbol: written through its first instance (which stays
// where it is) or through a temporary instance when it has none; a kind
// without instances gives no duplicate.
#include "ObjectStore/DocumentPageDuplicate.h"

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"

namespace {

// Adds a symbol of the given type whose first frame holds one filled square, 400 units a side. The
// square is built in a temporary shape and then merged into the frame's own shape.
CDocumentPage* AddSymbolWithBox(CSketchDoc& doc, const char16_t* name, int type)
{
    auto* page = new CDocumentPage(&doc);
    page->Create(&doc, true);
    page->SetSymbolType(type);
    page->SetLabel(name);
    doc.AddSymbol(page, doc.GetFirstSymbol(), false);
    SHAPE* shape = &page->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->shape;
    SHAPE temp;
    ShapeInit(&temp, nullptr);
    PATH path;
    PathInit(&path);
    const SRECT r{0, 400, 0, 400};
    PathMakeRect(&path, &r);
    ShapeAddPath(&temp, &path, 0, 0, 0);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = 0xFF336699;
    // The fill is looked up in temp, the shape being painted, so this has to come before the
    // merge.
    ShapePathFill(&temp, ShapeFindFill(&temp, &fill), 1);
    ShapeMerge(&temp, shape, 3);
    // The temporary shape and the path were both initialised in this function and are freed here,
    // once the frame's shape has taken the result.
    ShapeFree(&temp);
    PathFree(&path);
    return page;
}

// Counts by following the instance links from the symbol's first instance, so a symbol that was
// never placed gives 0.
int Instances(CDocumentPage* page)
{
    int n = 0;
    for (CPicSymbol* s = page->GetFirstInstance(); s; s = s->m_nextInstance)
        ++n;
    return n;
}

}  // namespace

TEST(DuplicateSymbol, ThroughTheFirstInstanceOrATemporaryOne)
{
    ObjectStoreClassInit();
    CSketchDoc doc(0);
    ASSERT_TRUE(doc.OnNewDocument());
    CDocumentPage* placed = AddSymbolWithBox(doc, u"Placed", CDocumentPage::kGraphic);
    CDocumentPage* unplaced = AddSymbolWithBox(doc, u"Unplaced", CDocumentPage::kGraphic);
    auto* instance = new CPicSymbol(false);
    doc.GetFirstPage()->DefaultLayer()->AddChild(instance, CPicObj::kLast);
    // From here on "Placed" has one instance and "Unplaced" has none, which gives the two ways of
    // duplicating tested below.
    instance->Attach(placed);
    doc.FreeTransactions(0);

    struct Case
    {
        CDocumentPage* source;
        const char16_t* name;
        int instancesAfter;
    };
    // The expected count is 1 for "Placed", its stage instance alone, and 0 for "Unplaced", whose
    // temporary instance must be gone again.
    for (const Case& c : {Case{placed, u"Placed copy", 1}, Case{unplaced, u"Unplaced copy", 0}}) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        CDocumentPage* copy = DuplicateSymbol(c.source, CString(c.name));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, c.source);
        EXPECT_EQ(copy->GetName(), CString(c.name));
        EXPECT_EQ(copy->GetSymbolType(), CDocumentPage::kGraphic);
        copy->AddRef();
        ASSERT_NE(copy->GetContent(), nullptr);
        CPicFrame* frame = copy->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
        // Four edges are the sides of the square, with none lost or added by the copying.
        EXPECT_EQ(frame->shape.nEdges, 4);
        copy->Release();
        // The source keeps its instances; the one on the stage still shows it.
        EXPECT_EQ(Instances(c.source), c.instancesAfter);
        EXPECT_EQ(Instances(copy), 0);
    }
    // Checked after both duplications: the instance used for writing must still show the original
    // symbol and still belong to the first page.
    EXPECT_EQ(instance->GetLibraryPage(), placed);
    EXPECT_EQ(instance->OwnerPage(), doc.GetFirstPage());
    doc.FreeTransactions(0);
}
