// What the stage core's library is handed while document objects are built
// on the stage, caught on the way in and passed on unchanged: the gradient
// records of a shape's fills and strokes (linear as kind 0x10, radial without
// a focal point as 0x12 and with one as 0x13, the focal point carried), and
// the bitmap an object drawn alone is painted into (the caller's own when it
// has 32 bits, else a 32-bit work bitmap converted into the caller's).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/tests/TestDocument.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCore.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/ProbePageFixture.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/QXAbi.h"
#include "playerengine/QXScripting.h"

namespace librarycallsonstage {

// The library's entry table the player calls through.
struct TableOf : CStagePlayer {
    // A pointer to a protected member can only be formed through a derived class, which is why
    // this struct exists; the resulting pointer applies to a plain CStagePlayer, so no TableOf
    // object is made. The const_cast lets the fixture write to the entries.
    static QXPFunctionTable* Of(CStagePlayer* player)
    {
        return const_cast<QXPFunctionTable*>(player->*(&TableOf::m_playerFunctions));
    }
};

// The two values are copied out of the record during the call, so the checks afterwards don't
// depend on how long the caller keeps the record.
struct Caught {
    std::uint8_t type;
    std::int16_t focalPoint;
};
// The table's slots hold plain function pointers with no room for a context, so the catchers
// report through globals. They only append; a test clears the lists before the drawing it wants to
// look at.
std::vector<Caught> g_fills, g_lines;
// The entries found in the table by SetUp: the catchers forward to them, and TearDown writes them
// back.
qxp::AddGradientFill g_fill = nullptr;
qxp::AddGradientLine g_line = nullptr;
qxp::BeginShape g_begin = nullptr;

// The export's bitmaps at each shape begun.
CStagePlayer* g_player = nullptr;
struct Bound {
    CBitBuffer* work;
    CBitBuffer* target;
};
std::vector<Bound> g_bound;

// The record is noted before the call is forwarded, and the library's own result is returned, so
// the builder goes on as it would without the catcher.
std::int32_t CatchFill(QXP* p, void* shape, const QXGradientRecord* g)
{
    g_fills.push_back({g->type, g->focalPoint});
    return g_fill(p, shape, g);
}
std::int32_t CatchBegin(QXP* p, void* shape, std::int32_t fills, std::int32_t lines)
{
    // The bitmaps are read here because the export is still open while its shape is being built;
    // once DrawObject returns, the work bitmap is null again.
    if (g_player) {
        g_bound.push_back({g_player->ExportWorkBitmap(), g_player->ExportTargetBitmap()});
    }
    return g_begin(p, shape, fills, lines);
}
std::int32_t CatchLine(QXP* p, void* shape, const QXLineRecord* line, const QXGradientRecord* g)
{
    g_lines.push_back({g->type, g->focalPoint});
    return g_line(p, shape, line, g);
}

class LibraryCallsOnStage : public livestagetest::ProbePageOnLiveStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProbePageOnLiveStage::SetUp());
        // The player is there only after the base SetUp, so the table is fetched after it.
        table = TableOf::Of(player);
        ASSERT_TRUE(table);
        g_fill = QXSlotAs<qxp::AddGradientFill>(table->entries[kQXP_AddGradientFill]);
        g_line = QXSlotAs<qxp::AddGradientLine>(table->entries[kQXP_AddGradientLine]);
        g_begin = QXSlotAs<qxp::BeginShape>(table->entries[kQXP_BeginShape]);
        // All three originals must be known before any slot is replaced, or a catcher would
        // forward to a null pointer.
        ASSERT_TRUE(g_fill && g_line && g_begin);
        table->entries[kQXP_AddGradientFill] = QXSlotOf(&CatchFill);
        table->entries[kQXP_AddGradientLine] = QXSlotOf(&CatchLine);
        table->entries[kQXP_BeginShape] = QXSlotOf(&CatchBegin);
        g_player = player;
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp stopped at a fatal failure, hence the check.
        // The entries go back before the base tears down, while the player that gave the table is
        // still there.
        if (table && g_fill && g_line && g_begin) {
            table->entries[kQXP_AddGradientFill] = QXSlotOf(g_fill);
            table->entries[kQXP_AddGradientLine] = QXSlotOf(g_line);
            table->entries[kQXP_BeginShape] = QXSlotOf(g_begin);
        }
        g_player = nullptr;
        ProbePageOnLiveStage::TearDown();
    }
    // A two-stop gradient of the given style and focal point.
    static SHAPE_FILL Gradient(std::uint8_t style, std::int16_t focal)
    {
        SHAPE_FILL fill{};
        fill.style = style;
        // Only the first two stops count: opaque black at 0 and opaque white at 255, the ends of
        // the range.
        fill.gradCount = 2;
        fill.posArray[0] = 0;
        fill.posArray[1] = 255;
        fill.colorArray[0].all = 0xFF000000u;
        fill.colorArray[1].all = 0xFFFFFFFFu;
        fill.focalPoint = focal;
        MatrixIdentity(&fill.matrix);
        return fill;
    }
    // A square from (1000, 1000) to (3000, 3000) twips filled and stroked
    // with `fill`.
    CPicShape* Square(const SHAPE_FILL& fill)
    {
        auto* square = new CPicShape(false);
        layer->AddChild(square);
        // Makes room for one fill, whose solid style is then replaced by the one asked for. Edges
        // name fills from 1, so fills[0] is the 1 passed to MergeCurve below and 0 means no fill.
        mergetest::AddSolidFills(&square->shape, 1, 0xFFFF0000u);
        square->shape.fills[0] = fill;
        SHAPE_LINE l;
        ShapeEmptyLine(&l);
        // 40 twips are 2 pixels at 20 twips a pixel, so the stroke reaches one pixel to each side
        // of the edge.
        l.thickness = 40;
        l.fill = fill;
        const std::uint16_t line = ShapeFindLine(&square->shape, &l);
        // Each edge starts where the one before it ended and the last returns to (1000, 1000), so
        // the loop closes and keeps fill 1 on its inner side all the way round.
        for (const CURVE& c : {mergetest::LineTw(1000, 1000, 3000, 1000), mergetest::LineTw(3000, 1000, 3000, 3000),
                               mergetest::LineTw(3000, 3000, 1000, 3000), mergetest::LineTw(1000, 3000, 1000, 1000)}) {
            EXPECT_EQ(mergetest::MergeCurve(&square->shape, c, line, 0, 1), 0);
        }
        SRECT changed;
        ShapeCalcUpdate(&square->shape, &changed);
        return square;
    }
    // A square filled and stroked with `gradient`, drawn on the stage and
    // built, its filled areas and strokes sent.
    void DrawSquare(const SHAPE_FILL& gradient)
    {
        CPicShape* square = Square(gradient);
        // No arguments are passed (the count is 0); the single element is there because C++ has no
        // empty arrays.
        std::int64_t none[1] = {0};
        DrawContext ctx;
        ctx.player = player;
        ctx.parentKey = player->CreateASObject("kesto.display.Sprite", 0, none);
        square->stageDraw(&ctx);
        StageDisplayObject* display = square->ActiveObjectForView(nullptr);
        ASSERT_TRUE(display);
        stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());
        const QXAtom content = display->content();
        stagecore::DisplayNode* node = core->NodeOf(content);
        ASSERT_TRUE(node && node->shape);
        // Building the content directly sends the gradients now, without a play step or a view to
        // paint into.
        core->BuildShape(core->heap().ObjectOf(content), static_cast<std::uint32_t>(node->flag1));
    }

    QXPFunctionTable* table = nullptr;
};

TEST_F(LibraryCallsOnStage, ARadialGradientIsSentAsFocalOnlyWithAFocalPoint)
{
    struct Case {
        const char* name;
        std::uint8_t style;
        std::int16_t focal;
        std::uint8_t type;
    };
    // Zero is the boundary: a negative and a positive focal point both give 0x13, so the choice
    // depends on the value being nonzero, not on its sign.
    const Case cases[] = {
        {"radial, focal point 0", SHAPE_FILL::fillRadialGradient, 0, 0x12},
        {"radial, focal point -64", SHAPE_FILL::fillRadialGradient, -64, 0x13},
        {"radial, focal point 200", SHAPE_FILL::fillRadialGradient, 200, 0x13},
        {"linear", SHAPE_FILL::fillLinearGradient, 0, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_fills.clear();
        g_lines.clear();
        DrawSquare(Gradient(c.style, c.focal));
        // A fatal failure inside DrawSquare only leaves that function, so an empty list here also
        // stops the test when nothing was built.
        ASSERT_FALSE(g_fills.empty()) << "the fill went as a gradient";
        ASSERT_FALSE(g_lines.empty()) << "the stroke went as a gradient";
        for (const std::vector<Caught>* sent : {&g_fills, &g_lines}) {
            for (const Caught& g : *sent) {
                EXPECT_EQ(g.type, c.type);
                EXPECT_EQ(g.focalPoint, c.focal);
            }
        }
    }
}

// The same square is drawn at both depths. The catcher shows which bitmaps were bound during the
// build, and the pixels show that the result reached the caller's bitmap.
TEST_F(LibraryCallsOnStage, AnObjectDrawnAloneIsPaintedIntoAWorkBitmapOnlyForFewerThan32Bits)
{
    SHAPE_FILL red{};
    red.style = SHAPE_FILL::fillSolid;
    red.color.all = 0xFFFF0000u;
    CPicShape* square = Square(red);
    // The palette has no exact red: 0xFFF00000 is 15 off in one channel, while black and white are
    // 255 or more away in total, so red should map to entry 2.
    SColorTable table8{};
    table8.n = 3;
    table8.colors[0].all = 0xFF000000u;
    table8.colors[1].all = 0xFFFFFFFFu;
    table8.colors[2].all = 0xFFF00000u;
    SRGB white;
    white.all = 0xFFFFFFFFu;
    for (const int depth : {32, 8}) {
        SCOPED_TRACE(depth);
        CBitBuffer bitmap;
        ASSERT_TRUE(depth == 32 ? bitmap.CreateBits(200, 200) : bitmap.CreateBits(200, 200, 8, &table8));
        // Entries from the previous depth would be compared with this round's bitmap and fail the
        // wrong expectation.
        g_bound.clear();
        // At 20 twips a pixel the square covers pixels 50 to 150, so the pixel checked at (100,
        // 100) lies in its middle, clear of the stroke.
        MATRIX toPixels{fixed1, 0, 0, fixed1, 0, 0};
        player->DrawObject(square, &toPixels, &bitmap, white);
        ASSERT_FALSE(g_bound.empty()) << "the square was built inside the export";
        for (const Bound& b : g_bound) {
            if (depth == 32) {
                EXPECT_EQ(b.work, &bitmap) << "painted straight into the caller's bitmap";
                EXPECT_EQ(b.target, nullptr);
            } else {
                ASSERT_NE(b.work, nullptr);
                EXPECT_NE(b.work, &bitmap);
                EXPECT_EQ(b.target, &bitmap);
            }
        }
        if (depth == 32) {
            EXPECT_EQ(bitmap.Pixel(100, 100), 0xFFFF0000u);
        } else {
            EXPECT_EQ(bitmap.Row8(100)[100], 2) << "red: the nearest entry";
        }
        // After the call the export must be closed and the caller's bitmap unlocked, at both
        // depths.
        EXPECT_EQ(player->ExportWorkBitmap(), nullptr);
        EXPECT_EQ(player->ExportDepth(), 0u);
        EXPECT_EQ(bitmap.LockCount(), 0);
    }
}

} // namespace librarycallsonstage
