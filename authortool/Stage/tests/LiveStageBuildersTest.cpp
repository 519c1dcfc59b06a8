// The builders: a document shape drawn on the live stage gives the stage
// movie its geometry when asked (QXA_BuildEdges), so the stage paints it
// and hit tests it; the flag words choose fills, strokes, outlines, masks
// and selection looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "AppFramework/SketchDoc.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/tests/TestDocument.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "Stage/LiveStageDocument.h"
#include "Stage/ViewStage.h"
#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace {

class BuildersPageView : public livestagetest::TestView {
public:
    explicit BuildersPageView(CPicPage* page) : m_page(page) {}
    CPicPage* PageObj() override { return m_page; }

private:
    CPicPage* m_page;
};

class LiveStageBuilders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteStageMovieMarker(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        page = new CPicPage;
        page->SetOwner(&docPage);
        docPage.SetContent(page);
        layer = new Probe("layer", nullptr, false);
        page->AddChild(layer);
        manager = &GiveLiveStage(doc);
        manager->GetPlayer(true);
        player = manager->Player();
        ASSERT_TRUE(player);
        ASSERT_TRUE(player->IsMovieLoaded());
    }
    void TearDown() override { delete page; }

    // A square from (1000, 1000) to (3000, 3000) twips (moved right by dx):
    // fill 1 inside, and a line of the given width (none for 0) around it.
    CPicShape* Square(std::uint32_t colour, std::int16_t lineWidth, SCOORD dx = 0)
    {
        auto* square = new CPicShape(false);
        layer->AddChild(square);
        mergetest::AddSolidFills(&square->shape, 1, colour);
        std::uint16_t line = 0;
        if (lineWidth > 0) {
            SHAPE_LINE l;
            ShapeEmptyLine(&l);
            l.thickness = lineWidth;
            l.fill.color.all = 0xFF0000FFu;
            line = ShapeFindLine(&square->shape, &l);
        }
        for (const CURVE& c :
             {mergetest::LineTw(1000 + dx, 1000, 3000 + dx, 1000), mergetest::LineTw(3000 + dx, 1000, 3000 + dx, 3000),
              mergetest::LineTw(3000 + dx, 3000, 1000 + dx, 3000), mergetest::LineTw(1000 + dx, 3000, 1000 + dx, 1000)}) {
            EXPECT_EQ(mergetest::MergeCurve(&square->shape, c, line, 0, 1), 0);
        }
        SRECT changed;
        ShapeCalcUpdate(&square->shape, &changed);
        return square;
    }
    // Draws the object on the stage under `parent` (a new sprite when 0).
    StageDisplayObject* Draw(CPicShape* object, QXAtom parent = 0)
    {
        std::int64_t none[1] = {0};
        DrawContext ctx;
        ctx.player = player;
        ctx.parentKey = parent ? parent : player->CreateASObject("kesto.display.Sprite", 0, none);
        object->stageDraw(&ctx);
        return object->ActiveObjectForView(nullptr);
    }
    // The geometry of the display object's content, built when not yet.
    const stagecore::ExternalShape& Built(StageDisplayObject* display)
    {
        stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());
        const QXAtom content = display->content();
        stagecore::DisplayNode* node = core->NodeOf(content);
        static const stagecore::ExternalShape none;
        if (!node || !node->shape)
            return none;
        core->BuildShape(core->heap().ObjectOf(content), static_cast<std::uint32_t>(node->flag1));
        return *node->shape;
    }
    // The display object's flag words set, its geometry built again.
    const stagecore::ExternalShape& BuiltWith(StageDisplayObject* display, CPicShape* shape, std::uint32_t flags)
    {
        SRECT bounds = shape->strokeBounds;
        display->Shape().SetFlagsAndBounds(static_cast<long>(flags), 0, bounds, false, 0);
        return Built(display);
    }

    CSketchDoc doc;
    CDocumentPage docPage{&doc};
    CPicPage* page = nullptr;
    CPicObj* layer = nullptr;
    SketchDocStagePlayerManager* manager = nullptr;
    CStagePlayer* player = nullptr;
};

// The road end to end: the document's square is hit on the stage where it
// is filled and stroked, and missed around it; its geometry is asked for
// once, and again after the shape tells the stage of a change.
TEST_F(LiveStageBuilders, ADocumentShapeOnTheStageIsHitWhereItIsDrawn)
{
    CPicShape* square = Square(0xFFFF0000u, 40);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    SketchDocLiveStage& tree = manager->Document();
    struct Case {
        SPOINT at;
        bool hit;
    };
    for (const Case& c : {Case{{2000, 2000}, true}, Case{{1010, 2000}, true}, Case{{990, 2000}, true},
                          Case{{900, 2000}, false}, Case{{3200, 3200}, false}, Case{{2000, 4000}, false}}) {
        EXPECT_EQ(tree.StageHitTest(square, c.at), c.hit) << c.at.x << ", " << c.at.y;
    }
    const stagecore::ExternalShape& shape = Built(display);
    ASSERT_EQ(shape.fills.size(), 1u);
    ASSERT_EQ(shape.lines.size(), 1u);
    EXPECT_EQ(shape.fills[0].color.all, 0xFFFF0000u);
    EXPECT_EQ(shape.lines[0].thickness, 40);
    ASSERT_EQ(shape.edges.size(), 4u);
    int paths = 0;
    for (const stagecore::ShapeEdge& e : shape.edges) {
        paths += e.newPath ? 1 : 0;
        EXPECT_TRUE(e.straight);
        EXPECT_EQ(e.line, 1);
        EXPECT_EQ((e.fill0 == 1) + (e.fill1 == 1), 1) << "filled on one side";
        EXPECT_EQ(e.control.x, (e.start.x + e.end.x) / 2) << "a straight edge's midpoint";
    }
    EXPECT_EQ(paths, 1) << "one path around the loop";

    // A change of the geometry reaches the stage through the display shape.
    mergetest::AddSolidFills(&square->shape, 1, 0xFF00FF00u);
    ASSERT_EQ(mergetest::MergeCurve(&square->shape, mergetest::LineTw(1000, 1000, 3000, 3000), 0, 2, 1), 0);
    SRECT changed;
    ShapeCalcUpdate(&square->shape, &changed);
    square->UpdateSelf(player);
    EXPECT_EQ(Built(display).edges.size(), 5u) << "built again after the change";
}

// The stage paints the square into a view's buffer: its red inside, the
// blue stroke on its edge, nothing around it.
TEST_F(LiveStageBuilders, TheStagePaintsADocumentShapeIntoTheViewsBuffer)
{
    BuildersPageView view(page);
    ASSERT_EQ(doc.GetPlayerForView(&view), player);
    CPicShape* square = Square(0xFFFF0000u, 40);
    ASSERT_TRUE(Draw(square, player->ViewRoot(&view)));
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(200, 200));
    player->SetViewAndBitmap(&view, &buffer);
    player->QXP_DoPlay();
    EXPECT_EQ(buffer.Pixel(100, 100), 0xFFFF0000u);
    EXPECT_EQ(buffer.Pixel(49, 100), 0xFF0000FFu) << "the stroke on the left side";
    EXPECT_EQ(buffer.Pixel(47, 100), 0u);
    EXPECT_EQ(buffer.Pixel(20, 20), 0u);
    player->SetViewAndBitmap(&view, nullptr);
    doc.ReleasePlayerForView(&view);
}

// The flag words: outline, mask, fills with selection, strokes with and
// without highlight.
TEST_F(LiveStageBuilders, TheFlagWordsChooseWhatIsBuilt)
{
    CPicShape* square = Square(0x80FF0000u, 20);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);

    const stagecore::ExternalShape& outline = BuiltWith(display, square, 0x80000000u);
    ASSERT_EQ(outline.lines.size(), 1u);
    EXPECT_TRUE(outline.fills.empty());
    EXPECT_EQ(outline.lines[0].thickness, 1) << "a hairline";
    EXPECT_EQ(outline.lines[0].fill.color.all, 0xFFFFFFFFu);
    EXPECT_EQ(outline.edges.size(), 4u);

    const stagecore::ExternalShape& mask = BuiltWith(display, square, 0x1000000u);
    ASSERT_EQ(mask.fills.size(), 1u);
    EXPECT_EQ(mask.fills[0].color.rgb.alpha, 255) << "an opaque silhouette";
    EXPECT_EQ(mask.edges.size(), 4u);

    // Fills with selection: n styles as they are, then n opaque; the whole
    // shape selected puts every filled side on the opaque copy.
    const stagecore::ExternalShape& fills = BuiltWith(display, square, 0x20000000u);
    ASSERT_EQ(fills.fills.size(), 2u);
    EXPECT_EQ(fills.fills[0].color.rgb.alpha, 0x80);
    EXPECT_EQ(fills.fills[1].color.rgb.alpha, 255);
    for (const stagecore::ShapeEdge& e : fills.edges) {
        EXPECT_EQ(std::max(e.fill0, e.fill1), 1);
        EXPECT_EQ(e.line, 0);
    }
    square->SetSelected(true);
    for (const stagecore::ShapeEdge& e : BuiltWith(display, square, 0x20000000u).edges) {
        EXPECT_EQ(std::max(e.fill0, e.fill1), 2) << "the opaque copy";
    }
    square->SetSelected(false);

    // Strokes: a plain section and a highlight section; without an active
    // view nothing; with one the unselected edges go to the plain one, the
    // selected to the highlight one, whose one-pixel line is 80 twips wide.
    EXPECT_TRUE(BuiltWith(display, square, 0x10000000u).lines.empty()) << "no active view";
    livestagetest::TestView view;
    player->SetActiveView(&view);
    struct Case {
        bool selected;
        std::int32_t line;   // of every edge: 1 the plain section's, 2 the highlight's
    };
    for (const Case& c : {Case{false, 1}, Case{true, 2}}) {
        square->SetSelected(c.selected);
        const stagecore::ExternalShape& strokes = BuiltWith(display, square, 0x10000000u);
        ASSERT_EQ(strokes.lines.size(), 2u);
        EXPECT_EQ(strokes.lines[0].thickness, 20);
        EXPECT_EQ(strokes.lines[1].thickness, 80) << "the highlight copy of a 1-pixel line";
        ASSERT_EQ(strokes.edges.size(), 4u) << c.selected;
        for (const stagecore::ShapeEdge& e : strokes.edges) {
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.fill0 + e.fill1, 0);
        }
    }
    EXPECT_TRUE(BuiltWith(display, square, 0x10000000u | 0x80000000u).lines.empty()) << "the sign bit: none";
    square->SetSelected(false);
    player->SetActiveView(nullptr);
}

// Gradients keep their kind: a radial one with a focal point is sent as
// focal (its focal point kept), without one as plain radial.
TEST_F(LiveStageBuilders, RadialGradientsAreSentAsFocalOnlyWithAFocalPoint)
{
    for (const std::int16_t focal : {std::int16_t(0), std::int16_t(-64)}) {
        CPicShape* square = Square(0xFFFF0000u, 0);
        SHAPE_FILL& fill = square->shape.fills[0];
        fill.style = SHAPE_FILL::fillRadialGradient;
        fill.gradCount = 2;
        fill.posArray[0] = 0;
        fill.posArray[1] = 255;
        fill.colorArray[0].all = 0xFF000000u;
        fill.colorArray[1].all = 0xFFFFFFFFu;
        fill.focalPoint = focal;
        MatrixIdentity(&fill.matrix);
        const stagecore::ExternalShape& built = Built(Draw(square));
        ASSERT_EQ(built.fills.size(), 1u);
        EXPECT_EQ(built.fills[0].style, SHAPE_FILL::fillRadialGradient);
        EXPECT_EQ(built.fills[0].focalPoint, focal);
        EXPECT_EQ(built.fills[0].gradCount, 2);
        EXPECT_EQ(built.fills[0].colorArray[1].all, 0xFFFFFFFFu);
    }
}

// An object drawn alone into a bitmap goes through an export of its own:
// painted over the background through the matrix, and afterwards the
// object has no display objects left of it and the export is closed.
TEST_F(LiveStageBuilders, AnObjectDrawnIntoABitmapIsPaintedThroughAnExportOfItsOwn)
{
    CPicShape* square = Square(0xFFFF0000u, 0);
    CBitBuffer bitmap;
    ASSERT_TRUE(bitmap.CreateBits(200, 200));
    MATRIX toPixels{fixed1, 0, 0, fixed1, 0, 0};   // twenty twips a pixel
    SRGB white;
    white.all = 0xFFFFFFFFu;
    player->DrawObject(square, &toPixels, &bitmap, white);
    EXPECT_EQ(bitmap.Pixel(100, 100), 0xFFFF0000u);
    EXPECT_EQ(bitmap.Pixel(20, 20), 0xFFFFFFFFu) << "the background around it";
    EXPECT_EQ(bitmap.Pixel(170, 100), 0xFFFFFFFFu);
    EXPECT_TRUE(square->displayObjects.empty());
    EXPECT_EQ(square->ActiveObjectForView(nullptr), nullptr);
    EXPECT_EQ(player->ExportDepth(), 0u);
    EXPECT_EQ(bitmap.LockCount(), 0);

    // Moved by the matrix; a shape already on a view keeps its display object.
    StageDisplayObject* shown = Draw(square);
    ASSERT_TRUE(shown);
    MATRIX moved{fixed1, 0, 0, fixed1, -800, 0};
    player->DrawObject(square, &moved, &bitmap, white);
    EXPECT_EQ(bitmap.Pixel(15, 100), 0xFFFF0000u);
    EXPECT_EQ(bitmap.Pixel(130, 100), 0xFFFFFFFFu);
    EXPECT_EQ(square->displayObjects, std::vector<StageDisplayObject*>{shown});
    EXPECT_EQ(square->ActiveObjectForView(nullptr), shown);
}

// A selection (two squares apart) is painted together through an export of
// its own; afterwards the squares are as they were: one not on the stage,
// one still showing its view's display object.
TEST_F(LiveStageBuilders, ASelectionIsPaintedTogetherAndLeavesItsObjectsAsTheyWere)
{
    CPicShape* red = Square(0xFFFF0000u, 0);
    CPicShape* green = Square(0xFF00FF00u, 0, 3000);
    StageDisplayObject* shown = Draw(green);
    ASSERT_TRUE(shown);
    CBitBuffer bitmap;
    ASSERT_TRUE(bitmap.CreateBits(300, 200));
    MATRIX toPixels{fixed1, 0, 0, fixed1, 0, 0};
    SRGB white;
    white.all = 0xFFFFFFFFu;
    livestagetest::ListWalk walk({red, green});
    player->DrawSelection(&walk, &toPixels, &bitmap, white);
    EXPECT_EQ(bitmap.Pixel(100, 100), 0xFFFF0000u);
    EXPECT_EQ(bitmap.Pixel(250, 100), 0xFF00FF00u);
    EXPECT_EQ(bitmap.Pixel(20, 20), 0xFFFFFFFFu) << "the background around them";
    EXPECT_EQ(bitmap.Pixel(175, 100), 0xFFFFFFFFu) << "and between them";
    EXPECT_TRUE(red->displayObjects.empty());
    EXPECT_EQ(red->ActiveObjectForView(nullptr), nullptr);
    EXPECT_EQ(green->displayObjects, std::vector<StageDisplayObject*>{shown});
    EXPECT_EQ(player->ExportDepth(), 0u);
    EXPECT_EQ(bitmap.LockCount(), 0);

    // Nothing to walk: the background only.
    livestagetest::ListWalk none({});
    player->DrawSelection(&none, &toPixels, &bitmap, white);
    EXPECT_EQ(bitmap.Pixel(100, 100), 0xFFFFFFFFu);
}

// The document showing tab order reaches the stage movie: the compiled
// clip on the view's page gets its label with its relative tab index, and
// loses it when the labels are turned off.
TEST_F(LiveStageBuilders, TheDocumentsTabOrderModeLabelsTheClipsOnTheViewsPage)
{
    auto* item = new CSwfPage;
    item->Create(&doc, true);
    item->SetLabel(u"Clip");
    item->mediaNumber = 1;
    item->SetMovieRect(SRECT{0, 2000, 0, 1000});
    CPicSwf* clip = item->MakeInstance();
    ASSERT_TRUE(clip);
    layer->AddChild(clip);
    clip->SetAccessibiltyInfoDirect(false, CString(), CString(), CString(), CString(u"4"), false, false);
    BuildersPageView view(page);
    player->AddView(&view);
    ViewStage* stage = player->ViewStageOf(&view);
    ASSERT_TRUE(stage);
    stage->SetPage(page);
    DrawContext context;
    context.player = player;
    context.parentKey = stage->Levels()[0].sprite;
    StageDisplayObject* display = clip->CreateDisplayObject(&context);
    ASSERT_TRUE(display);
    stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());

    doc.SetTabOrderMode(2);
    ASSERT_TRUE(core->NodeOf(display->Atom()));
    EXPECT_EQ(core->NodeOf(display->Atom())->tabLabel, 4);
    doc.SetTabOrderMode(1);
    EXPECT_EQ(core->NodeOf(display->Atom())->tabLabel, 0);
    player->RemoveView(&view);
    delete clip;
    ForgetMediaDocument(&doc);
}

// An 8-bit bitmap is painted through a 32-bit copy and mapped to its own
// colours.
TEST_F(LiveStageBuilders, AnEightBitBitmapTakesThePaintingInItsOwnColours)
{
    CPicShape* square = Square(0xFFFF0000u, 0);
    SColorTable table{};
    table.n = 3;
    table.colors[0].all = 0xFF000000u;
    table.colors[1].all = 0xFFFFFFFFu;
    table.colors[2].all = 0xFFF00000u;
    CBitBuffer bitmap;
    ASSERT_TRUE(bitmap.CreateBits(200, 200, 8, &table));
    MATRIX toPixels{fixed1, 0, 0, fixed1, 0, 0};
    SRGB white;
    white.all = 0xFFFFFFFFu;
    player->DrawObject(square, &toPixels, &bitmap, white);
    ASSERT_EQ(bitmap.depth(), 8);
    EXPECT_EQ(bitmap.Row8(100)[100], 2) << "red: the nearest entry";
    EXPECT_EQ(bitmap.Row8(20)[20], 1) << "the white background";
    EXPECT_EQ(bitmap.LockCount(), 0);
    EXPECT_EQ(player->ExportDepth(), 0u);
}

// A sprite sheet lays frames out in one bitmap, each at its matrix; the
// objects are left as they were.
TEST_F(LiveStageBuilders, ASpriteSheetPaintsEachFrameAtItsPlace)
{
    CPicShape* square = Square(0xFFFF0000u, 0);
    CBitBuffer sheet;
    ASSERT_TRUE(sheet.CreateBits(400, 200));
    SRGB white;
    white.all = 0xFFFFFFFFu;
    player->BeginSpriteSheetExport(&sheet, white, true);
    ASSERT_TRUE(player->ExportStage());
    player->AddFrameToSpriteSheet(square, 0, MATRIX{fixed1, 0, 0, fixed1, 0, 0});
    player->AddFrameToSpriteSheet(square, 0, MATRIX{fixed1, 0, 0, fixed1, 4000, 0});
    EXPECT_EQ(player->ExportStage()->SpriteSheetFrames().size(), 2u);
    player->FinishSpriteSheetExport();
    EXPECT_EQ(sheet.Pixel(100, 100), 0xFFFF0000u) << "the first frame";
    EXPECT_EQ(sheet.Pixel(300, 100), 0xFFFF0000u) << "the second, 200 pixels on";
    EXPECT_EQ(sheet.Pixel(200, 100), 0xFFFFFFFFu);
    EXPECT_TRUE(square->displayObjects.empty());
    EXPECT_EQ(square->ActiveObjectForView(nullptr), nullptr);
    EXPECT_EQ(player->ExportDepth(), 0u);

    player->BeginSpriteSheetExport(nullptr, white, false);
    EXPECT_EQ(player->ExportDepth(), 1u) << "opened without a bitmap";
    player->FinishSpriteSheetExport();
    EXPECT_EQ(player->ExportDepth(), 0u);
}

// A movie's frames are painted one by one through the movie's matrix, from
// what the export's view stage shows.
TEST_F(LiveStageBuilders, AMovieExportPaintsEachFrameThroughItsMatrix)
{
    CPicShape* square = Square(0xFFFF0000u, 0);
    CBitBuffer frame;
    ASSERT_TRUE(frame.CreateBits(200, 200));
    SRGB white;
    white.all = 0xFFFFFFFFu;
    MATRIX half{fixed1 / 2, 0, 0, fixed1 / 2, 0, 0};
    player->BeginMovieExport(&half, &frame, white);
    ASSERT_TRUE(player->ExportStage());
    player->ExportStage()->SetPage(square);
    player->DrawFrame(0);
    EXPECT_EQ(frame.Pixel(50, 50), 0xFFFF0000u) << "half size: from 25 to 75 pixels";
    EXPECT_EQ(frame.Pixel(100, 100), 0xFFFFFFFFu);
    player->EndExport();
    EXPECT_TRUE(square->displayObjects.empty());
    EXPECT_EQ(player->ExportDepth(), 0u);
}

// Exports nest: the inner one's end gives the outer one its view stage back.
TEST_F(LiveStageBuilders, NestedExportsRestoreTheOuterOne)
{
    EXPECT_EQ(player->ExportStage(), nullptr);
    player->BeginExport();
    ViewStage* outer = player->ExportStage();
    ASSERT_TRUE(outer);
    EXPECT_NE(outer->Atom(), 0) << "an extra view root of the stage movie";
    player->BeginExport();
    EXPECT_NE(player->ExportStage(), outer);
    EXPECT_EQ(player->ExportDepth(), 2u);
    player->EndExport();
    EXPECT_EQ(player->ExportStage(), outer);
    player->EndExport();
    EXPECT_EQ(player->ExportStage(), nullptr);
    EXPECT_EQ(player->ExportDepth(), 0u);
}

// A special stroke is built as the areas it covers: its edges carry no
// line, and the expanded strokes (kept in the shape for the next build)
// follow as a section of fills.
TEST_F(LiveStageBuilders, ASpecialStrokeIsBuiltAsTheAreasItCovers)
{
    CPicShape* square = Square(0xFFFF0000u, 60);
    square->shape.lines[0].style = SHAPE_LINE::lineDashed;
    square->shape.lines[0].param1 = 120;   // dash
    square->shape.lines[0].param2 = 120;   // gap
    ASSERT_EQ(square->strokeOutlineShape.nEdges, 0);
    const stagecore::ExternalShape& built = Built(Draw(square));
    ASSERT_GT(built.edges.size(), 8u) << "the square, then the dashes";
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(built.edges[i].line, 0) << "the dashed edges carry no line";
    }
    for (std::size_t i = 4; i < built.edges.size(); ++i) {
        const stagecore::ShapeEdge& e = built.edges[i];
        EXPECT_TRUE(e.line > 0 || std::max(e.fill0, e.fill1) > 1) << "a dash is drawn";
        if (e.line > 0) {
            EXPECT_EQ(built.lines[static_cast<std::size_t>(e.line - 1)].thickness, 60);
        }
    }
    EXPECT_GT(square->strokeOutlineShape.nEdges, 0) << "kept for the next build";

    // The strokes alone: the dashes in place of the dashed edges.
    livestagetest::TestView view;
    player->SetActiveView(&view);
    const stagecore::ExternalShape& strokes = BuiltWith(Draw(square), square, 0x10000000u);
    player->SetActiveView(nullptr);
    ASSERT_GT(strokes.edges.size(), 4u);
    for (const stagecore::ShapeEdge& e : strokes.edges) {
        EXPECT_TRUE(e.line > 0 || std::max(e.fill0, e.fill1) > 0) << "only dashes";
        if (e.line > 0) {
            EXPECT_EQ(strokes.lines[static_cast<std::size_t>(e.line - 1)].thickness, 60);
        }
    }
}

// A video without a picture shows a crossed box over the instance's
// bounds: three sides, then the two diagonals joined by the left side.
TEST_F(LiveStageBuilders, AVideoWithoutAPictureShowsACrossedBox)
{
    CPicShape* square = Square(0xFFFF0000u, 0);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    player->buildEdgesHook = [&](std::int64_t, std::uint32_t, void*) { player->BuildVideo(square, nullptr); };
    const stagecore::ExternalShape& box = BuiltWith(display, square, 0);
    player->buildEdgesHook = nullptr;
    ASSERT_EQ(box.lines.size(), 1u);
    EXPECT_TRUE(box.fills.empty());
    EXPECT_EQ(box.lines[0].fill.color.all, 0xFF000000u) << "black";
    ASSERT_EQ(box.edges.size(), 6u);
    const SPOINT corner[6][2] = {{{1000, 1000}, {3000, 1000}}, {{3000, 1000}, {3000, 3000}}, {{3000, 3000}, {1000, 3000}},
                                 {{3000, 3000}, {1000, 1000}}, {{1000, 1000}, {1000, 3000}}, {{1000, 3000}, {3000, 1000}}};
    for (int i = 0; i < 6; ++i) {
        const stagecore::ShapeEdge& e = box.edges[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.newPath, i == 0 || i == 3) << i;
        EXPECT_EQ(e.start.x, corner[i][0].x) << i;
        EXPECT_EQ(e.start.y, corner[i][0].y) << i;
        EXPECT_EQ(e.end.x, corner[i][1].x) << i;
        EXPECT_EQ(e.end.y, corner[i][1].y) << i;
        EXPECT_EQ(e.line, 1);
    }
    EXPECT_EQ(box.edges[3].control.x, 2000) << "a diagonal's midpoint";
}

// A bitmap fill of a document shape paints the item's shared pixels: the
// stage's shape holds the shared bitmap locked while it keeps the style and
// gives the lock back when it lets it go; the bitmap then waits on the
// released list of its item.
TEST_F(LiveStageBuilders, ABitmapFillPaintsTheItemsSharedPixelsWhileTheStageHoldsThem)
{
    auto* item = new CMediaBits;
    ASSERT_TRUE(item->bitmap.Create(SBitmapCore::format32, 10, 10, nullptr));
    for (int y = 0; y < 10; ++y)
        std::fill_n(reinterpret_cast<std::uint32_t*>(item->bitmap.bits + y * item->bitmap.rowBytes), 10, 0xFF00FF00u);
    item->compressionKind = CMediaBits::kLossless;
    CPicShape* square = Square(0xFFFF0000u, 0);
    SHAPE_FILL& fill = square->shape.fills[0];
    fill.style = SHAPE_FILL::fillBitmap | SHAPE_FILL::bitmapIsClipped;
    fill.media = item;
    fill.matrix = MATRIX{200 << 16, 0, 0, 200 << 16, 1000, 1000};   // each pixel 200 twips, over the square
    BuildersPageView view(page);
    ASSERT_EQ(doc.GetPlayerForView(&view), player);
    StageDisplayObject* display = Draw(square, player->ViewRoot(&view));
    ASSERT_TRUE(display);
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(200, 200));
    player->SetViewAndBitmap(&view, &buffer);
    player->QXP_DoPlay();
    EXPECT_EQ(buffer.Pixel(100, 100), 0xFF00FF00u) << std::hex << buffer.Pixel(100, 100);
    EXPECT_EQ(buffer.Pixel(20, 20), 0u);
    SharedQXBitmap* shared = item->sharedBitmap;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->LockCount(), 2) << "the item's lock and the stage's";

    // The stage lets the style go: its lock comes back through the host.
    stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());
    stagecore::DisplayNode* node = core->NodeOf(display->content());
    ASSERT_TRUE(node && node->shape);
    node->shape->Clear();
    EXPECT_EQ(shared->LockCount(), 1);
    const auto& released = SharedQXBitmap::Released();
    EXPECT_NE(std::find(released.begin(), released.end(), shared), released.end());
    player->SetViewAndBitmap(&view, nullptr);
    doc.ReleasePlayerForView(&view);
    fill.style = SHAPE_FILL::fillSolid;
    fill.media = nullptr;
    delete item;
    EXPECT_TRUE(std::find(released.begin(), released.end(), shared) == released.end());
}

// A bitmap instance on the stage paints the item's pixels over the item's
// bounds through the instance's matrix (clipped; smoothed as the item
// allows), and in outline mode a hairline box in the colour given.
TEST_F(LiveStageBuilders, ABitmapInstancePaintsItsPixelsOverItsBoundsOrItsOutline)
{
    SBitmap pixels;
    ASSERT_TRUE(pixels.Create(SBitmapCore::format32, 40, 20, nullptr));
    for (int y = 0; y < 20; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.bits + y * pixels.rowBytes);
        std::fill_n(row, 20, 0xFFFF0000u);
        std::fill_n(row + 20, 20, 0xFF0000FFu);
    }
    auto* item = new CMediaBits;
    item->CreateBits(&doc, &pixels, true);
    auto* instance = static_cast<CPicBitmap*>(item->MakePicObj());
    ASSERT_TRUE(instance);
    layer->AddChild(instance);
    instance->matrix.tx = 1000;
    instance->matrix.ty = 1000;
    BuildersPageView view(page);
    ASSERT_EQ(doc.GetPlayerForView(&view), player);
    DrawContext ctx;
    ctx.player = player;
    ctx.parentKey = player->ViewRoot(&view);
    instance->stageDraw(&ctx);
    ASSERT_FALSE(instance->displayObjects.empty());
    StageDisplayObject* display = instance->displayObjects.front();
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(200, 200));
    player->SetViewAndBitmap(&view, &buffer);
    player->QXP_DoPlay();
    EXPECT_EQ(buffer.Pixel(55, 60), 0xFFFF0000u) << std::hex << buffer.Pixel(55, 60);
    EXPECT_EQ(buffer.Pixel(85, 60), 0xFF0000FFu) << std::hex << buffer.Pixel(85, 60);
    EXPECT_EQ(buffer.Pixel(95, 60), 0u) << "clipped to the bounds";
    EXPECT_EQ(buffer.Pixel(60, 75), 0u);
    // As the renderer draws the instance, pixel for pixel within 2.
    {
        CBitBuffer rendered;
        ASSERT_TRUE(rendered.CreateBits(200, 200));
        const SRECT twips{0, 4000, 0, 4000}, device{0, 200, 0, 200};
        MATRIX toPixels;
        MatrixMap(&twips, &device, &toPixels);
        CDrawBits draw(&rendered, true, true);
        draw.viewOptions.fullQuality = true;
        draw.Concat(&toPixels);
        draw.SetFrame(0);
        instance->Draw(&draw);
        draw.DrawFlush();
        int worst = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                for (int shift = 0; shift < 32; shift += 8)
                    worst = std::max(worst, std::abs(int((buffer.Pixel(x, y) >> shift) & 0xFF) -
                                                     int((rendered.Pixel(x, y) >> shift) & 0xFF)));
        EXPECT_LE(worst, 2);
    }

    stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());
    auto rebuilt = [&](std::uint32_t flags) -> const stagecore::ExternalShape& {
        stagecore::DisplayNode* node = core->NodeOf(display->content());
        static const stagecore::ExternalShape none;
        if (!node || !node->shape)
            return none;
        node->shape->Clear();
        core->BuildShape(core->heap().ObjectOf(display->content()), flags);
        return *node->shape;
    };
    for (bool smoothing : {true, false}) {
        item->allowSmoothing = smoothing;
        const stagecore::ExternalShape& built = rebuilt(0);
        ASSERT_EQ(built.fills.size(), 1u);
        EXPECT_EQ(built.fills[0].style, smoothing ? 0x41 : 0x43);
        EXPECT_EQ(built.fills[0].matrix.a, 20 << 16) << "one pixel, 20 twips";
        ASSERT_EQ(built.edges.size(), 4u);
        EXPECT_TRUE(built.edges[0].newPath);
        EXPECT_EQ(built.edges[1].start.x, 800);
        EXPECT_EQ(built.edges[2].start.y, 400);
    }
    // Outline mode: the flags carry the colour.
    const stagecore::ExternalShape& outline = rebuilt(0xFF00FF00u);
    EXPECT_TRUE(outline.fills.empty());
    ASSERT_EQ(outline.lines.size(), 1u);
    EXPECT_EQ(outline.lines[0].thickness, 1);
    SRGB green;
    green.all = 0xFF00FF00u;
    EXPECT_EQ(outline.lines[0].fill.color.all, green.all);
    ASSERT_EQ(outline.edges.size(), 4u);
    EXPECT_EQ(outline.edges[3].line, 1);
    player->SetViewAndBitmap(&view, nullptr);
    doc.ReleasePlayerForView(&view);
}

// A video frame picture fills the video's pixel rectangle (type 0x40),
// locked for the stage while its shape holds it.
TEST_F(LiveStageBuilders, AVideoFramePictureIsLockedForTheStageWhileItsShapeHoldsIt)
{
    SBitmap pixels;
    ASSERT_TRUE(pixels.Create(SBitmapCore::format32, 3, 2, nullptr));
    auto* picture = new SharedQXBitmap(&pixels);
    picture->LockBitmap();   // the instance's
    CPicShape* square = Square(0xFFFF0000u, 0);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    player->buildEdgesHook = [&](std::int64_t, std::uint32_t, void*) { player->BuildVideo(square, picture); };
    const stagecore::ExternalShape& video = BuiltWith(display, square, 0);
    player->buildEdgesHook = nullptr;
    ASSERT_EQ(video.fills.size(), 1u);
    EXPECT_EQ(video.fills[0].style, 0x40);
    EXPECT_EQ(video.fills[0].matrix.a, 20 << 16);
    ASSERT_EQ(video.edges.size(), 4u);
    EXPECT_EQ(video.edges[1].start.x, 60);
    EXPECT_EQ(video.edges[2].start.y, 40);
    EXPECT_EQ(picture->LockCount(), 2);
    stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());
    core->NodeOf(display->content())->shape->Clear();
    EXPECT_EQ(picture->LockCount(), 1);
    picture->UnlockBitmap();
}

// Running until clean stops at the first quiet play step, or at the
// time-out read once from the preferences (1000 ms for 0).
TEST_F(LiveStageBuilders, RunningUntilCleanTakesItsTimeOutFromThePreferences)
{
    struct Case {
        int preference;
        int timeout;
    };
    for (const Case& c : {Case{250, 250}, Case{0, 1000}, Case{-5, 1000}}) {
        kestoprocore::KSPreferences::WriteProfileInt(u"ZuzorArod", u"Run Until Clean Timeout", c.preference);
        SketchDocStagePlayerManager& fresh = GiveLiveStage(doc);
        fresh.GetPlayer(true);
        CStagePlayer* live = fresh.Player();
        ASSERT_TRUE(live);
        EXPECT_EQ(live->RunUntilCleanTimeout(), 0) << "not read before the first use";
        live->RunUntilClean();
        EXPECT_EQ(live->RunUntilCleanTimeout(), c.timeout) << c.preference;
        kestoprocore::KSPreferences::WriteProfileInt(u"ZuzorArod", u"Run Until Clean Timeout", 7);
        live->RunUntilClean();
        EXPECT_EQ(live->RunUntilCleanTimeout(), c.timeout) << "read once";
    }
    kestoprocore::KSPreferences::WriteProfileInt(u"ZuzorArod", u"Run Until Clean Timeout", 0);
}

} // namespace
