// The gradient records a document shape's fills and strokes go to the stage
// with: linear as kind 0x10, radial without a focal point as 0x12 and with
// one as 0x13, the focal point carried. The records are caught on their way
// into the stage core's library and passed on unchanged.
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
#include "Stage/LiveStageDocument.h"
#include "Stage/core/StageCore.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/QXAbi.h"
#include "playerengine/QXScripting.h"

namespace gradientkindonstage {

// The library's entry table the player calls through.
struct TableOf : CStagePlayer {
    static QXPFunctionTable* Of(CStagePlayer* player)
    {
        // Naming the member through the derived struct yields a pointer to a member of its base,
        // which C++ lets a derived class form even for a protected one, so it applies to a player
        // that is no TableOf. The const is cast away because SetUp writes to the table's entries.
        return const_cast<QXPFunctionTable*>(player->*(&TableOf::m_playerFunctions));
    }
};

// Values copied out of a gradient record while the call is in progress, so the checks made later
// don't depend on how long the record lives.
struct Caught {
    std::uint8_t type;
    std::int16_t focalPoint;
};
// Globals, because the catchers are plain functions called through table slots and have no fixture
// to reach.
std::vector<Caught> g_fills, g_lines;
qxp::AddGradientFill g_fill = nullptr;
qxp::AddGradientLine g_line = nullptr;

// Notes the record, then calls the saved entry with the same arguments and hands back its result,
// so the caller sees what it would without the catcher.
std::int32_t CatchFill(QXP* p, void* shape, const QXGradientRecord* g)
{
    g_fills.push_back({g->type, g->focalPoint});
    return g_fill(p, shape, g);
}
std::int32_t CatchLine(QXP* p, void* shape, const QXLineRecord* line, const QXGradientRecord* g)
{
    g_lines.push_back({g->type, g->focalPoint});
    return g_line(p, shape, line, g);
}

// Puts the catchers in the player's table for the length of a test. An ASSERT that fails in SetUp
// skips the test body but still runs TearDown, so the pointers start null and TearDown checks
// them.
class GradientKindOnStage : public ::testing::Test {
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
        table = TableOf::Of(player);
        ASSERT_TRUE(table);
        // The entries are read before they are replaced; the other way round each catcher would
        // save itself and call itself without end.
        g_fill = QXSlotAs<qxp::AddGradientFill>(table->entries[kQXP_AddGradientFill]);
        g_line = QXSlotAs<qxp::AddGradientLine>(table->entries[kQXP_AddGradientLine]);
        ASSERT_TRUE(g_fill && g_line);
        table->entries[kQXP_AddGradientFill] = QXSlotOf(&CatchFill);
        table->entries[kQXP_AddGradientLine] = QXSlotOf(&CatchLine);
    }
    void TearDown() override
    {
        // Holds only once both entries were saved, so a SetUp that stopped early never writes null
        // into the table.
        if (table && g_fill && g_line) {
            table->entries[kQXP_AddGradientFill] = QXSlotOf(g_fill);
            table->entries[kQXP_AddGradientLine] = QXSlotOf(g_line);
        }
        delete page;
    }
    // A two-stop gradient of the given style and focal point.
    static SHAPE_FILL Gradient(std::uint8_t style, std::int16_t focal)
    {
        SHAPE_FILL fill{};
        fill.style = style;
        fill.gradCount = 2;
        fill.posArray[0] = 0;
        fill.posArray[1] = 255;
        fill.colorArray[0].all = 0xFF000000u;
        fill.colorArray[1].all = 0xFFFFFFFFu;
        fill.focalPoint = focal;
        // The zeroed fill would otherwise keep an all-zero matrix, which collapses the gradient to
        // a point.
        MatrixIdentity(&fill.matrix);
        return fill;
    }
    // A square filled and stroked with `gradient`, drawn on the stage and
    // built, its filled areas and strokes sent.
    void DrawSquare(const SHAPE_FILL& gradient)
    {
        auto* square = new CPicShape(false);
        layer->AddChild(square);
        mergetest::AddSolidFills(&square->shape, 1, 0xFFFF0000u);
        // The edges merged below name fill 1, which is this entry at index 0.
        square->shape.fills[0] = gradient;
        SHAPE_LINE l;
        ShapeEmptyLine(&l);
        l.thickness = 40;
        l.fill = gradient;
        const std::uint16_t line = ShapeFindLine(&square->shape, &l);
        // The sides run head to tail and close at (1000, 1000), so the inside lies on the same
        // side of each, and one pair of fill numbers, 0 and 1, serves all four.
        for (const CURVE& c : {mergetest::LineTw(1000, 1000, 3000, 1000), mergetest::LineTw(3000, 1000, 3000, 3000),
                               mergetest::LineTw(3000, 3000, 1000, 3000), mergetest::LineTw(1000, 3000, 1000, 1000)}) {
            EXPECT_EQ(mergetest::MergeCurve(&square->shape, c, line, 0, 1), 0);
        }
        SRECT changed;
        ShapeCalcUpdate(&square->shape, &changed);
        std::int64_t none[1] = {0};
        DrawContext ctx;
        ctx.player = player;
        ctx.parentKey = player->CreateASObject("kesto.display.Sprite", 0, none);
        square->stageDraw(&ctx);
        StageDisplayObject* display = square->ActiveObjectForView(nullptr);
        // A failed ASSERT here leaves only this helper; the test goes on and then stops at its
        // checks for empty lists.
        ASSERT_TRUE(display);
        stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());
        const QXAtom content = display->content();
        stagecore::DisplayNode* node = core->NodeOf(content);
        ASSERT_TRUE(node && node->shape);
        core->BuildShape(core->heap().ObjectOf(content), static_cast<std::uint32_t>(node->flag1));
    }

    // Declared ahead of docPage, which takes its address, and so destroyed after it.
    CSketchDoc doc;
    CDocumentPage docPage{&doc};
    CPicPage* page = nullptr;
    CPicObj* layer = nullptr;
    SketchDocStagePlayerManager* manager = nullptr;
    CStagePlayer* player = nullptr;
    QXPFunctionTable* table = nullptr;
};

TEST_F(GradientKindOnStage, ARadialGradientIsSentAsFocalOnlyWithAFocalPoint)
{
    struct Case {
        const char* name;
        std::uint8_t style;
        std::int16_t focal;
        std::uint8_t type;
    };
    // The values try both signs and the width: 200 cut to a signed byte would come back as -56,
    // and -64 read as unsigned would be 65472.
    const Case cases[] = {
        {"radial, focal point 0", SHAPE_FILL::fillRadialGradient, 0, 0x12},
        {"radial, focal point -64", SHAPE_FILL::fillRadialGradient, -64, 0x13},
        {"radial, focal point 200", SHAPE_FILL::fillRadialGradient, 200, 0x13},
        {"linear", SHAPE_FILL::fillLinearGradient, 0, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists outlive a case, so records of the one before would be checked against this
        // one's type.
        g_fills.clear();
        g_lines.clear();
        DrawSquare(Gradient(c.style, c.focal));
        // Without this, the loops below would pass on an empty list, having compared nothing.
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

} // namespace gradientkindonstage
