// Drawing objects held as symbols under the paint tools, driven through the
// stage node on a real drawing document: the paint bucket, the ink bottle,
// the eyedropper, the fill transform tool, snapping and the paint commands
// of the selection change or read the whole drawing, each change one step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "ColorManagement/ColorDef.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BrushTool.h"
#include "DrawingTools/BuiltinTools.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Curve.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShapeObj.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"
#include "AppDocuments/KsDocument.h"
#include "Utility/MasterHandlers.h"
#include "revozodod/FileSupport.h"

namespace shapesymboltest {

using tooltest::ToolScriptStage;

// Opaque colours as alpha, red, green and blue bytes, from the highest to the lowest.
constexpr uint32_t kSymRed = 0xffff0000u;
constexpr uint32_t kSymBlue = 0xff0000ffu;
constexpr uint32_t kSymGreen = 0xff00ff00u;

// A linear gradient with two colours at the ends of the 0 to 255 range. The other fields are zero,
// and the matrix is taken as given, so a test can tell by it whose placement was kept.
SHAPE_FILL SymGradient(uint32_t a, uint32_t b, MATRIX placement)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillLinearGradient;
    f.gradCount = 2;
    f.posArray[0] = 0;
    f.posArray[1] = 255;
    f.colorArray[0].all = a;
    f.colorArray[1].all = b;
    f.matrix = placement;
    return f;
}

SHAPE_FILL SymSolid(uint32_t argb)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillSolid;
    f.color.all = argb;
    return f;
}

// The fill of the area at a point of the artwork (twips).
SHAPE_FILL SymFillAt(SHAPE* shape, SPOINT twips)
{
    // Works on the by-value copy, so the caller's point stays in twips while the search uses shape
    // units.
    PointShift(&twips, shapeUnitShift);
    // Outside any area the fill stays zero. Its colour then equals none of the opaque test
    // colours, so a missed area fails a check and does not pass by chance.
    SHAPE_FILL f{};
    if (SHAPE_CONTOUR* c = ShapeFindContour(shape, &twips))
        ShapeGetFill(shape, c->fill & styleIndexMask, &f);
    return f;
}

// Every stroke width of the artwork, in edge order.
std::string SymStrokeWidths(SHAPE* shape)
{
    std::string out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        SHAPE_LINE line;
        // An edge without a line style keeps the thickness of this empty line in the result, so it
        // still takes a place in the list.
        ShapeEmptyLine(&line);
        if (e->line & styleIndexMask)
            ShapeGetLine(shape, e->line & styleIndexMask, &line);
        // A space follows the last width too, and the expected strings therefore end in one.
        out += std::to_string(line.thickness) + " ";
    }
    return out;
}

class ShapeSymbolScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The colour manager and the tool manager outlive a single test. Setting the colours, the
        // drawing model, the gap size and the fill lock here keeps one test's choices from
        // reaching the next.
        CColorManager& colours = theColorManager;
        colours.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
        colours.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->useObjectDrawingModel = false;
        brush = tools->Brush();
        brush->SetToolProperty(BRUSH::kPropGapSize, 0);
        brush->lockFill = false;
        s.Run("snap off");
        AddDrawing();
    }
    // The tool manager is shared, so the paint tool a test picked would otherwise still be active
    // afterwards.
    void TearDown() override { s.Run("tool arrow"); }

    // A drawing object at (4000, 2000) whose artwork is a red rectangle
    // (0,0)-(2000,1000) with a black 1-pixel outline: on the stage pixels
    // 200-300 x 100-150.
    void AddDrawing()
    {
        page = new CDocumentPage(s.Doc());
        page->Create(s.Doc(), true);
        page->SetSymbolType(CDocumentPage::kGraphic);
        page->SetLabel(u"Drawing");
        s.Doc()->AddSymbol(page, s.Doc()->GetFirstSymbol(), false);
        // The artwork lives in the first frame of the symbol's first layer, not in the scene's
        // frame; painting has to reach it there.
        CPicFrame* art = page->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
        picshapetest::AddFilledRect(art, SRECT{0, 2000, 0, 1000}, kSymRed);
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = 20;
        line.fill.color.all = 0xff000000u;
        const uint16_t index = ShapeFindLine(&art->shape, &line);
        QTREE_ITER iter;
        QTreeIterInit(&iter, &art->shape.qtree, 0, nullptr);
        // Gives the stroke to the finished edges of the filled rectangle by setting their line
        // index directly.
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            e->line = index;
        drawing = new CPicShapeObj(false);
        s.Frame()->AddChild(drawing);
        drawing->Attach(page);
        // Only moves the artwork, without scaling. Its middle (1000,500) comes to (5000,2500)
        // twips on the stage, which at 20 twips to a pixel is (250,125), the point the tests
        // click.
        MATRIX m{fixed1, 0, 0, fixed1, 4000, 2000};
        drawing->SetMatrix(&m);
        // This item marks the object as a drawn shape; the test of the binary document asks for it
        // again after reading.
        drawing->AddPersistentDataItem(new CStringPersistentData(CString(u"shapeType"), CString(u"rectangle")));
        // The setup is not to be undone by a test: without this the counts of steps would include
        // it.
        s.Doc()->FreeTransactions(0);
    }
    // Goes through the placed object on each call, so the tests read the artwork that the object
    // shows at that moment.
    SHAPE* Art() { return &drawing->GetTheParent()->shape; }
    uint32_t ArtColour() { return SymFillAt(Art(), SPOINT{1000, 500}).color.all; }
    // The colour the tools would fill with now, read from the shared colour manager and not from
    // the drawing.
    static uint32_t FillWord()
    {
        TarvelColorDef def(nubraui::drawbot::ColorRGBA{}, true);
        theColorManager.GetFillColor(&def);
        return def.GetRGB().all;
    }

    ToolScriptStage s;
    BRUSH* brush = nullptr;
    CDocumentPage* page = nullptr;
    CPicShapeObj* drawing = nullptr;
};

TEST_F(ShapeSymbolScript, TheBucketFillsTheWholeDrawingAsOneStepThatUndoesAndRedoes)
{
    // Kept to show that filling changes the paint and leaves the outline's number of edges alone.
    const int edges = Art()->nEdges;
    s.Run("tool bucket");
    // Set after the tool is chosen and before the click, which uses it as the fill to pour.
    SHAPE_FILL blue = SymSolid(kSymBlue);
    brush->SetSpecialColor(&blue, 0);
    s.Run("click 250,125");
    EXPECT_EQ(ArtColour(), kSymBlue);
    EXPECT_EQ(s.UndoTypes().size(), 1u);
    EXPECT_EQ(s.UndoTypes().back(), 170);
    // Nothing left selected or changed in the scene's own drawing.
    EXPECT_FALSE(ShapeHasSelection(Art()));
    // The scene's own shape was empty and must stay so: the fill belongs in the symbol's artwork.
    EXPECT_EQ(s.Frame()->shape.nEdges, 0);
    EXPECT_EQ(Art()->nEdges, edges);
    s.View()->HandleEditUndo();
    EXPECT_EQ(ArtColour(), kSymRed);
    s.View()->HandleEditRedo();
    EXPECT_EQ(ArtColour(), kSymBlue);
}

TEST_F(ShapeSymbolScript, TheBucketKeepsAGradientsPlacementForOtherColoursOfTheSameKind)
{
    // The two placements differ in their x offset alone, 700 on the artwork and 300 in the tool,
    // so the result shows which one was used, or that neither was.
    const MATRIX user{fixed1, 0, 0, fixed1, 700, 0};
    const MATRIX tool{fixed1, 0, 0, fixed1, 300, 0};
    // Fitted to the artwork's area (0,0)-(2000,1000).
    const MATRIX fitted{4000, 0, 0, 2000, 1000, 500};
    struct Case
    {
        const char* name;
        SHAPE_FILL before;
        SHAPE_FILL next;
        MATRIX expected;
    } cases[] = {
        {"other colours of the same kind keep the placement", SymGradient(kSymGreen, kSymBlue, user),
         SymGradient(kSymRed, kSymBlue, tool), user},
        {"the same colours are fitted again", SymGradient(kSymGreen, kSymBlue, user),
         SymGradient(kSymGreen, kSymBlue, tool), fitted},
        {"a gradient over a solid fill is fitted", SymSolid(kSymRed), SymGradient(kSymRed, kSymBlue, tool), fitted},
    };
    s.Run("tool bucket");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPOINT middle{1000 << shapeUnitShift, 500 << shapeUnitShift};
        SHAPE_CONTOUR* area = ShapeFindContour(Art(), &middle);
        ASSERT_NE(area, nullptr);
        SHAPE_FILL before = c.before;
        // Puts the case's first fill straight into the artwork, so that a case does not depend on
        // what the bucket left behind in the one before.
        ShapeChangeFill(Art(), area->fill & styleIndexMask, ShapeFindFill(Art(), &before));
        SHAPE_FILL next = c.next;
        brush->SetSpecialColor(&next, 0);
        s.Run("click 250,125");
        const SHAPE_FILL placed = SymFillAt(Art(), SPOINT{1000, 500});
        EXPECT_EQ(placed.style, SHAPE_FILL::fillLinearGradient);
        EXPECT_EQ(placed.colorArray[0].all, c.next.colorArray[0].all);
        // In the first case the offset 700 must survive the new colours. In the second the colours
        // already match, and the click gives the fitted matrix instead of 700 or 300.
        EXPECT_TRUE(MatrixEqual(&placed.matrix, &c.expected))
            << placed.matrix.a << " " << placed.matrix.d << " " << placed.matrix.tx << " " << placed.matrix.ty;
    }
}

TEST_F(ShapeSymbolScript, TheInkBottleRestylesEveryStrokeOfTheDrawing)
{
    PENCIL* pencil = CKestoToolManager::GetInstance()->Pencil();
    s.Run("tool inkBottle");
    // The style is set after the tool is chosen, so that choosing the tool cannot replace it
    // before the click.
    ShapeEmptyLine(&pencil->strokeStyle);
    pencil->strokeStyle.thickness = 60;
    pencil->strokeStyle.fill.color.all = kSymBlue;
    s.Run("click 250,125");
    // The click falls in the middle of the fill, on none of the strokes, and still changes the
    // four of them.
    EXPECT_EQ(SymStrokeWidths(Art()), "60 60 60 60 ");
    ASSERT_FALSE(s.UndoTypes().empty());
    EXPECT_EQ(s.UndoTypes().back(), 159);
    s.View()->HandleEditUndo();
    EXPECT_EQ(SymStrokeWidths(Art()), "20 20 20 20 ");
}

TEST_F(ShapeSymbolScript, TheEyedropperTakesTheDrawingsFillColourAndKeepsItsTool)
{
    SPOINT middle{1000 << shapeUnitShift, 500 << shapeUnitShift};
    SHAPE_CONTOUR* area = ShapeFindContour(Art(), &middle);
    ASSERT_NE(area, nullptr);
    // The tool colour and the artwork are both red after SetUp. Turning the artwork green makes
    // the reading prove that the colour came from the drawing.
    SHAPE_FILL green = SymSolid(kSymGreen);
    ShapeChangeFill(Art(), area->fill & styleIndexMask, ShapeFindFill(Art(), &green));
    s.Run("tool eyeDropper");
    TOOL* dropper = CKestoToolManager::GetInstance()->GetActiveTool();
    s.Run("click 250,125");
    EXPECT_EQ(FillWord(), kSymGreen);
    EXPECT_EQ(CKestoToolManager::GetInstance()->GetActiveTool(), dropper);
    // Taking a colour changes the tools and not the document, so nothing is recorded.
    EXPECT_TRUE(s.UndoTypes().empty());
}

TEST_F(ShapeSymbolScript, TheFillTransformToolEditsTheDrawingsGradientUnderItsMatrix)
{
    SPOINT middle{1000 << shapeUnitShift, 500 << shapeUnitShift};
    SHAPE_CONTOUR* area = ShapeFindContour(Art(), &middle);
    ASSERT_NE(area, nullptr);
    SHAPE_FILL gradient = SymGradient(kSymGreen, kSymBlue, MATRIX{4000, 0, 0, 2000, 1000, 500});
    // The index is kept because the view must report this same fill as the one being edited.
    const uint16_t index = ShapeFindFill(Art(), &gradient);
    ShapeChangeFill(Art(), area->fill & styleIndexMask, index);
    s.Run("tool fillXform; click 250,125");
    EXPECT_EQ(s.View()->GetEditFillShape(), drawing->GetTheParent());
    EXPECT_EQ(s.View()->GetEditFillIndex(), index);
    EXPECT_EQ(s.View()->GetMode(), 3);
    // The view needs the drawing's own placement to show the handles of a gradient that is stored
    // in artwork coordinates.
    const MATRIX placed{fixed1, 0, 0, fixed1, 4000, 2000};
    EXPECT_TRUE(MatrixEqual(&s.View()->GetEditFillMatrix(), &placed));
    // A solid drawing has nothing to edit.
    SHAPE_FILL red = SymSolid(kSymRed);
    ShapeChangeFill(Art(), index, ShapeFindFill(Art(), &red));
    // Going through the arrow ends the first edit, so the null below comes from the click on the
    // solid fill.
    s.Run("tool arrow; tool fillXform; click 250,125");
    EXPECT_EQ(s.View()->GetEditFillShape(), nullptr);
}

TEST_F(ShapeSymbolScript, SnappingFindsTheDrawingsArtworkNotItsBox)
{
    ASSERT_NE(GetActiveSketchView(), nullptr);
    // On the top edge, far from its corners, middle and the box's points.
    SPOINT target{4500, 2010};
    SNAP_CONTEXT c;
    SnapInit(&c, &target, 100);
    SnapTestObject(&c, drawing);
    EXPECT_EQ(c.bestRank, kSnapRankEdge);
    // The snap goes straight up to the edge: x stays 4500 and y becomes 2000.
    EXPECT_EQ(c.bestPoint.x, 4500);
    EXPECT_EQ(c.bestPoint.y, 2000);
}

TEST_F(ShapeSymbolScript, ThePaintCommandsOfTheSelectionChangeTheWholeDrawing)
{
    s.Run("tool arrow; click 250,125");
    ASSERT_TRUE(drawing->IsSelected());
    // Drops anything the selecting click recorded, so that the two paint commands below account
    // for the whole count.
    s.Doc()->FreeTransactions(0);
    // The selection's paint is read from the artwork: its fill and stroke
    // and their colours, not its widths.
    SHAPE_FILL read{};
    EXPECT_TRUE(theColorManager.GetSelectedFill(s.View(), read));
    EXPECT_EQ(read.color.all, kSymRed);
    CColorDef stroke;
    EXPECT_TRUE(theColorManager.GetSelectedStrokeColor(s.View(), stroke));
    EXPECT_EQ(stroke.GetShapeFill()->color.all, 0xff000000u);
    int16_t thickness = 0;
    bool sameThickness = true;
    // The thickness is that of the first stroke found, the drawing's.
    EXPECT_TRUE(theColorManager.GetSelectedStrokeThickness(s.View(), thickness, sameThickness));
    // Changes the fill and, further down, the stroke width as two separate commands, which is why
    // two undos are needed to get back to red and 20 twips.
    s.View()->ApplyNewFillColor(SymSolid(kSymBlue), false);
    EXPECT_EQ(ArtColour(), kSymBlue);
    SHAPE_LINE wide;
    ShapeEmptyLine(&wide);
    wide.thickness = 100;
    s.View()->ApplyNewStrokeSize(wide, false, true, false);
    EXPECT_EQ(SymStrokeWidths(Art()), "100 100 100 100 ");
    EXPECT_EQ(s.UndoTypes().size(), 2u) << s.History();
    s.View()->HandleEditUndo();
    s.View()->HandleEditUndo();
    EXPECT_EQ(ArtColour(), kSymRed);
    EXPECT_EQ(SymStrokeWidths(Art()), "20 20 20 20 ");
}

// Saved for an older version the document is a binary compound document,
// whose records name each object's class.
TEST_F(ShapeSymbolScript, ABinaryDocumentKeepsTheDrawingItsArtworkAndItsUnlistedPage)
{
    // Answers messages with 1 while the file is saved and read, so neither waits for a user, and
    // puts the former handler back at the end of the test.
    struct QuietAlerts : kestoprocore::alerts::AlertHandler
    {
        QuietAlerts() { previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
        ~QuietAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
        int ShowAlert(const std::u16string&, const std::u16string&, unsigned) override { return 1; }
        AlertHandler* previous = nullptr;
    } alerts;
    EXPECT_FALSE(page->IsListedInLibrary());
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "ShapeSymbolScript10.ksa";
    // A successful save returns the same document, so any other result stops the test before the
    // file is opened.
    ASSERT_EQ(s.Doc()->DoFileSaveAs(CString::FromUtf8(path.string()).GetString(), 10, false), s.Doc());
    {
        // A second document in its own block: it is closed again before the file is copied or
        // removed below.
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path.string()).GetString()));
        CDocumentPage* scene = opened.GetFirstPage();
        // Holds the scene while its objects are looked at; the Release at the end of the block
        // pairs with it.
        scene->AddRef();
        CPicFrame* frame = scene->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
        // The cast gives null if the object came back as another class, and a missing frame gives
        // null as well, so both show up in the same check.
        auto* read = frame ? dynamic_cast<CPicShapeObj*>(frame->GetFirstChild()) : nullptr;
        EXPECT_NE(read, nullptr);
        if (read) {
            EXPECT_TRUE(read->HasShapeType());
            ASSERT_NE(read->GetTheParent(), nullptr);
            EXPECT_EQ(SymFillAt(&read->GetTheParent()->shape, SPOINT{1000, 500}).color.all, kSymRed);
            // The page was unlisted before the save, and that has to be read back along with the
            // artwork.
            EXPECT_FALSE(read->GetLibraryPage()->IsListedInLibrary());
        }
        scene->Release();
    }
    // A copy for looking at it in the application, when asked for.
    if (const char* keep = std::getenv("KESTO_SHAPE_SYMBOL_COPY"))
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
    // Comes last, since the optional copy is made from this file.
    std::filesystem::remove(path);
}

} // namespace shapesymboltest
