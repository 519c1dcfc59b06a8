// A rich text container selected, or edited, in a view drawn through the
// live stage: drawn as the renderer draws it, the container being edited
// on a level of its own with its caret and selected range, and nothing of
// the edit left when editing ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "AppFramework/SketchDocModel.h"
#include "AppFramework/SketchDocPages.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "LiveStage/ViewStage.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace richtextonstage {

using OnStageView = livestagetest::SizedView<480, 320>;

using livestagetest::Outliers;

using livestagetest::Copy;

// With KESTO_RICH_TEXT_ON_STAGE_DUMP naming a folder, both drawings of a
// case are written there (raw 32-bit rows, 480 pixels wide).
void Dump(const std::string& name, CBitBuffer& stage, CBitBuffer& drawn)
{
    const char* dump = std::getenv("KESTO_RICH_TEXT_ON_STAGE_DUMP");
    if (!dump)
        return;
    for (auto [bits, kind] : {std::pair{&stage, "stage"}, std::pair{&drawn, "draw"}}) {
        const std::string path = std::string(dump) + "/" + name + "-" + kind + ".raw";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            for (int32_t y = 0; y < bits->height(); ++y)
                std::fwrite(bits->Row(y), 4, static_cast<size_t>(bits->width()), f);
            std::fclose(f);
        }
    }
}

// The share of pixels the glyphs' edges may differ by, and what a case may
// add to that. (With the text's gutter not put on the device's sub-pixels
// before each glyph's origin, as the renderer concatenates them, its glyphs
// lay a quarter pixel lower on the stage: 0.67 % of the page. With the
// view's scale taken to the sub-pixels in one step, not as the renderer's
// pixels times four, the last glyphs of a turned container lay a quarter
// pixel off at 200 %: 0.26 %.)
constexpr double kGlyphEdges = 0.001, kOwn = 0.0002;

class RichTextOnStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        ASSERT_NO_FATAL_FAILURE(livestagetest::PrepareLiveStage());
        was = CStagePlayer::ViewsOnStage();
        CStagePlayer::SetViewsOnStage(true);
        GiveLiveStage(d.doc);
        frame = d.AddLayer({1})->GetFirstChild();
        SetActiveSketchView(&view);
    }
    void TearDown() override
    {
        view.ActivateText(nullptr);
        SetActiveSketchView(nullptr);
        CStagePlayer::SetViewsOnStage(was);
    }

    // A container in `box` (twips) holding `text` in the fixture font.
    CPicVeldsparText* Place(const SRECT& box, const std::u16string& text, const char16_t* extra = u"")
    {
        std::u16string markup = u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\" ";
        markup += extra;
        markup += u"><p>" + text + u"</p></TextFlow>";
        auto* container = new CPicVeldsparText(&box, CString(markup), false);
        frame->AddChild(container, CPicObj::kLast);
        return container;
    }
    bool Ready()
    {
        player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
        if (!player)
            return false;
        player->InitializeVeldspar(true);
        if (!player->IsMovieLoaded())
            return false;
        view.SetPage(&d.scene);
        view.DeselectAll();
        return true;
    }
    // The view drawn through the stage into `staged`, then by the
    // renderer (left in the view's bits); answers the share of outliers.
    double DrawBothWays(CBitBuffer& staged) { return livestagetest::DrawBothWays(view, staged); }
    // The view drawn both ways before `text` is edited (the stage's drawing
    // kept in `before`, the share of outliers, within the glyphs' edges, in
    // `outliers`), then `text` made the view's text being edited, on the
    // stage.
    void DrawAndActivate(CPicVeldsparText* text, CBitBuffer& before, double& outliers)
    {
        outliers = DrawBothWays(before);
        ASSERT_LE(outliers, kGlyphEdges);
        view.ActivateText(text);
        ASSERT_EQ(view.ActiveText(), text);
        ASSERT_TRUE(view.DrawsOnStage());
    }
    // The stage's levels over the page: each one's object, and whether
    // it is a text level.
    std::vector<std::pair<CPicObj*, bool>> Levels()
    {
        std::vector<std::pair<CPicObj*, bool>> out;
        const ViewStage* stage = player ? player->ViewStageOf(&view) : nullptr;
        for (std::size_t i = 1; stage && i < stage->Levels().size(); ++i)
            out.emplace_back(stage->Levels()[i].edited, stage->Levels()[i].text);
        return out;
    }
    // Both drawings of the view compared: the share of outliers; the
    // stage's drawing kept in `kept` when given.
    double Check(const char* name, double bound, CBitBuffer* kept = nullptr)
    {
        EXPECT_TRUE(view.DrawsOnStage()) << name << ": drawn by the renderer both times";
        CBitBuffer staged;
        const double outliers = DrawBothWays(staged);
        Dump(name, staged, view.Bits());
        std::printf("%s: %.4f %% outliers\n", name, outliers * 100);
        EXPECT_LE(outliers, bound) << name;
        if (kept)
            Copy(staged, *kept);
        return outliers;
    }

    fonttest::ManagedFonts fonts;
    TimelineDocument d;
    CPicObj* frame = nullptr;
    CStagePlayer* player = nullptr;
    OnStageView view;
    bool was = false;
};

// Selected, the container's box is framed on the stage as the renderer
// frames it, plain and with a background and border.
TEST_F(RichTextOnStage, ASelectedContainerIsFramedOnTheStageAsTheRendererFramesIt)
{
    CPicVeldsparText* plain = Place(SRECT{600, 4600, 600, 2200}, u"Hello rich text");
    CPicVeldsparText* boxed = Place(SRECT{600, 6000, 3200, 5200}, u"A second box");
    ASSERT_TRUE(Ready());
    boxed->PrepareForPlayer(player);
    for (const auto& [name, value] : {std::pair{u"sc/backgroundColor", u"0xffff99"}, std::pair{u"sc/borderWidth", u"2"},
                                      std::pair{u"sc/borderColor", u"0x0"}})
        boxed->SetTextPropertyValue(CString(name), CString(value));
    // The glyphs' edges are drawn a little differently by the two (the
    // page with nothing selected); a frame adds no difference of its own.
    const double page = Check("selected-none", kGlyphEdges);
    for (CPicVeldsparText* container : {plain, boxed}) {
        container->Select(true, false);
        ASSERT_TRUE(view.DrawsOnStage());
        Check(container == plain ? "selected-plain" : "selected-both", page + kOwn);
    }
    view.DeselectAll();
    Check("selected-left", page + kOwn);
}

// Edited, the container is shown on a text level of its own over the
// page, with its caret or its selected range, as the renderer draws it;
// typed into and taken back by Undo, it stays so; editing ended, the
// level goes and the page is as it was.
TEST_F(RichTextOnStage, AContainerBeingEditedDrawsOnTheStageAsTheRendererDrawsIt)
{
    CPicVeldsparText* a = Place(SRECT{600, 6600, 600, 2600}, u"Hello rich text");
    CPicVeldsparText* other = Place(SRECT{600, 6600, 3600, 5000}, u"Another");
    ASSERT_TRUE(Ready());
    other->PrepareForPlayer(player);
    other->SetTextPropertyValue(CString(u"sc/backgroundColor"), CString(u"none"));
    CBitBuffer opened;
    double page = 0;
    ASSERT_NO_FATAL_FAILURE(DrawAndActivate(a, opened, page));
    VeldsparDozade::setSelection(a, 3, 3, false);
    Check("edited-caret", page + kOwn);
    EXPECT_EQ(Levels(), (std::vector<std::pair<CPicObj*, bool>>{{a, true}}));
    VeldsparDozade::setSelection(a, 2, 9, false);
    Check("edited-range", page + kOwn);

    const int steps = d.UndoCount();
    VeldsparDozade::setSelection(a, 5, 5, false);
    a->InsertChars(CString(u", more"));
    ASSERT_EQ(d.UndoCount(), steps + 1);
    Check("edited-typed", page + kOwn);
    EXPECT_EQ(Levels(), (std::vector<std::pair<CPicObj*, bool>>{{a, true}}));
    d.doc.Undo();
    Check("edited-undone", page + kOwn);

    // Another container of its layer changed and put back: the container
    // edited stays on its level.
    for (const char16_t* colour : {u"0xffff99", u"none"}) {
        other->SetTextPropertyValue(CString(u"sc/backgroundColor"), CString(colour));
        Check("edited-other-changed", kGlyphEdges);
        const ViewStage* stage = player->ViewStageOf(&view);
        ASSERT_NE(stage, nullptr);
        ASSERT_EQ(stage->Levels().size(), 2u);
        ASSERT_NE(a->ActiveObjectForView(&view), nullptr);
        EXPECT_EQ(a->ActiveObjectForView(&view)->parent(), stage->Levels()[1].sprite);
    }

    view.ActivateText(nullptr);
    EXPECT_TRUE(Levels().empty());
    view.DeselectAll();
    CBitBuffer left;
    EXPECT_LE(DrawBothWays(left), page + kOwn);
    EXPECT_EQ(Outliers(left, opened, 0), 0) << "nothing of the edit left";
}

// The view at 100 and 200 %: each case checked at both.
constexpr SFIXED kZooms[] = {3277, 2 * 3277};

// Edited inside a symbol that is itself edited in place, the container is
// on a text level over the symbol's level, drawn as the renderer draws it
// with its caret and its selected range.
TEST_F(RichTextOnStage, AContainerEditedInsideASymbolEditedInPlaceDrawsAsTheRendererDrawsIt)
{
    auto* symbol = new CDocumentPage(ModelOf(&d.doc));
    symbol->Create(ModelOf(&d.doc), true);
    symbol->SetSymbolType(CDocumentPage::kGraphic);
    PagesOf(d.doc).AddSymbol(symbol, PagesOf(d.doc).GetFirstSymbol(), false);
    const std::u16string markup = u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>Inside a symbol</p></TextFlow>";
    SRECT box{0, 5000, 0, 1600};
    auto* a = new CPicVeldsparText(&box, CString(markup), false);
    symbol->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(a, CPicObj::kLast);
    Place(SRECT{600, 5000, 4000, 5400}, u"On the page");
    auto* instance = new CPicSymbol(false);
    frame->AddChild(instance, CPicObj::kLast);
    instance->Attach(symbol);
    MATRIX placed{fixed1, 0, 0, fixed1, 900, 700};
    instance->SetMatrix(&placed);
    ASSERT_TRUE(Ready());
    view.EditSymbolInPlace(instance);
    ASSERT_TRUE(view.InSymbolInPlace());
    view.DeselectAll();
    ASSERT_TRUE(view.DrawsOnStage());
    for (const SFIXED zoom : kZooms) {
        SCOPED_TRACE(zoom);
        view.Zoom(zoom, nullptr);
        CBitBuffer entered;
        double page = 0;
        ASSERT_NO_FATAL_FAILURE(DrawAndActivate(a, entered, page));
        // The symbol's level, then the text's over it.
        EXPECT_EQ(Levels(), (std::vector<std::pair<CPicObj*, bool>>{{instance, false}, {a, true}}));
        VeldsparDozade::setSelection(a, 3, 3, false);
        Check(zoom == kZooms[0] ? "symbol-caret-100" : "symbol-caret-200", page + kOwn);
        VeldsparDozade::setSelection(a, 2, 11, false);
        Check(zoom == kZooms[0] ? "symbol-range-100" : "symbol-range-200", page + kOwn);
        view.ActivateText(nullptr);
        view.DeselectAll();
    }
    view.Zoom(kZooms[0], nullptr);
    ASSERT_TRUE(view.ExitSymbolInPlace());
}

// A range of a linked chain that reaches from its first container into the
// next ones is drawn in each container it reaches, as the renderer draws it.
TEST_F(RichTextOnStage, ARangeReachingAcrossALinkedChainIsDrawnInEachContainerAsTheRendererDrawsIt)
{
    CPicVeldsparText* first = Place(SRECT{600, 3600, 600, 1400}, u"1234 5678 9012 3456 7890 1234 5678");
    CPicVeldsparText* second = Place(SRECT{600, 3600, 2000, 2800}, u"");
    CPicVeldsparText* third = Place(SRECT{4400, 7400, 2000, 2800}, u"");
    ASSERT_TRUE(Ready());
    ASSERT_TRUE(first->SetNextConnection(second));
    ASSERT_TRUE(second->SetNextConnection(third));
    for (const SFIXED zoom : kZooms) {
        SCOPED_TRACE(zoom);
        view.Zoom(zoom, nullptr);
        CBitBuffer opened;
        double page = 0;
        ASSERT_NO_FATAL_FAILURE(DrawAndActivate(first, opened, page));
        // From the first container into the second, then into the third:
        // each time more of the chain is highlighted on the stage.
        CBitBuffer before;
        VeldsparDozade::setSelection(first, 3, 6, false);
        Check(zoom == kZooms[0] ? "chain-6-100" : "chain-6-200", page + kOwn, &before);
        for (const int end : {14, 27}) {
            SCOPED_TRACE(end);
            VeldsparDozade::setSelection(first, 3, end, false);
            const std::string name = std::string("chain-") + std::to_string(end) + (zoom == kZooms[0] ? "-100" : "-200");
            CBitBuffer reached;
            Check(name.c_str(), page + kOwn, &reached);
            EXPECT_GT(Outliers(reached, before, 0), 0.001) << "the range drawn in the next container";
            Copy(reached, before);
        }
        view.ActivateText(nullptr);
        view.DeselectAll();
    }
}

// A container turned on the page: selected, its frame and glyphs, and
// edited, its range, drawn as the renderer draws them.
TEST_F(RichTextOnStage, ATurnedContainerSelectedOrEditedDrawsAsTheRendererDrawsIt)
{
    CPicVeldsparText* a = Place(SRECT{0, 4000, 0, 1400}, u"A turned box");
    ASSERT_TRUE(Ready());
    const double turn = 0.35;
    MATRIX turned{SFIXED(fixed1 * std::cos(turn)), SFIXED(fixed1 * std::sin(turn)), SFIXED(-fixed1 * std::sin(turn)),
                  SFIXED(fixed1 * std::cos(turn)), 1500, 900};
    a->SetMatrix(&turned);
    for (const SFIXED zoom : kZooms) {
        SCOPED_TRACE(zoom);
        view.Zoom(zoom, nullptr);
        const char* at = zoom == kZooms[0] ? "-100" : "-200";
        CBitBuffer opened, framed;
        const double page = Check((std::string("turned-none") + at).c_str(), kGlyphEdges, &opened);
        a->Select(true, false);
        ASSERT_TRUE(view.DrawsOnStage());
        Check((std::string("turned-selected") + at).c_str(), page + kOwn, &framed);
        EXPECT_GT(Outliers(framed, opened, 0), 0.001) << "the turned frame drawn on the stage";
        view.DeselectAll();
        view.ActivateText(a);
        ASSERT_EQ(view.ActiveText(), a);
        VeldsparDozade::setSelection(a, 2, 2, false);
        CBitBuffer caret, range;
        Check((std::string("turned-caret") + at).c_str(), page + kOwn, &caret);
        VeldsparDozade::setSelection(a, 2, 8, false);
        Check((std::string("turned-range") + at).c_str(), page + kOwn, &range);
        EXPECT_GT(Outliers(range, caret, 0), 0.001) << "the turned range drawn on the stage";
        view.ActivateText(nullptr);
        view.DeselectAll();
    }
}

// A container scaled, unevenly and evenly, at a fraction of a pixel: its
// glyphs, its box with a border, its frame, caret and range drawn on the
// stage as the renderer draws them, at 100 and 200 %. (With the box's fills
// placed by the shape's whole-pixel origin, not on the sub-pixels where the
// renderer draws them, 0.5 - 1.3 % of the page differed; with glyph points
// rounded twice, enlarged glyphs' edges differed by up to 0.18 % at 200 %.)
// Being edited, the container is drawn by the view alone: drawn on the stage
// too, its box's part-covered edges came out twice as dark (0.11 - 0.58 %).
// Every drawing is now the renderer's, pixel for pixel.
TEST_F(RichTextOnStage, AScaledContainerSelectedOrEditedDrawsAsTheRendererDrawsIt)
{
    constexpr double kScaledGlyphEdges = 0.0, kEdited = 0.0;
    CPicVeldsparText* a = Place(SRECT{0, 4000, 0, 1400}, u"A scaled box of text");
    ASSERT_TRUE(Ready());
    a->PrepareForPlayer(player);
    for (const auto& [name, value] : {std::pair{u"sc/backgroundColor", u"0xffff99"}, std::pair{u"sc/borderWidth", u"1"},
                                      std::pair{u"sc/borderColor", u"0x0"}})
        a->SetTextPropertyValue(CString(name), CString(value));
    const struct {
        const char* name;
        double sx, sy;
    } scales[] = {{"wide", 1.37, 0.81}, {"large", 1.6, 1.6}, {"small", 0.7, 0.7}};
    for (const auto& scale : scales) {
        SCOPED_TRACE(scale.name);
        MATRIX scaled{SFIXED(fixed1 * scale.sx), 0, 0, SFIXED(fixed1 * scale.sy), 1507, 913};
        a->SetMatrix(&scaled);
        a->Invalidate(CPicObj::kInvalidateSelf);
        for (const SFIXED zoom : kZooms) {
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            const std::string at = std::string("scaled-") + scale.name + (zoom == kZooms[0] ? "-100" : "-200");
            CBitBuffer opened, framed;
            const double page = Check((at + "-none").c_str(), kScaledGlyphEdges, &opened);
            a->Select(true, false);
            ASSERT_TRUE(view.DrawsOnStage());
            Check((at + "-selected").c_str(), page + kOwn, &framed);
            EXPECT_GT(Outliers(framed, opened, 0), 0.001) << "the scaled frame drawn on the stage";
            view.DeselectAll();
            view.ActivateText(a);
            ASSERT_EQ(view.ActiveText(), a);
            VeldsparDozade::setSelection(a, 2, 2, false);
            CBitBuffer caret, range;
            Check((at + "-caret").c_str(), kEdited, &caret);
            VeldsparDozade::setSelection(a, 2, 8, false);
            Check((at + "-range").c_str(), kEdited, &range);
            EXPECT_GT(Outliers(range, caret, 0), 0.001) << "the scaled range drawn on the stage";
            view.ActivateText(nullptr);
            view.DeselectAll();
        }
    }
}


// A wide container with a background and border reaches far enough that
// its glyph shape was once built coarser than sixteen units to the twip:
// built at sixteen (no longer coarser), and at the coarser units kept as the
// reference, it draws on the stage as the renderer draws it, selected or
// not. (With the merge cutting long edges off the grid, at sixteen units
// the box lost its fill's right side: 12.9 % of the page.)
TEST_F(RichTextOnStage, AWideBorderedContainerBuiltAtSixteenUnitsToTheTwipDrawsAsTheRendererDrawsIt)
{
    CPicVeldsparText* boxed = Place(SRECT{0, 5400, 0, 2000}, u"A box reaching far");
    ASSERT_TRUE(Ready());
    boxed->PrepareForPlayer(player);
    for (const auto& [name, value] : {std::pair{u"sc/backgroundColor", u"0xffff99"}, std::pair{u"sc/borderWidth", u"2"},
                                      std::pair{u"sc/borderColor", u"0x0"}})
        boxed->SetTextPropertyValue(CString(name), CString(value));
    const bool was = CStagePlayer::CoarserGlyphUnitsFarOut();
    for (const bool coarser : {false, true}) {
        SCOPED_TRACE(coarser ? "coarser far out (the reference)" : "sixteen units");
        CStagePlayer::SetCoarserGlyphUnitsFarOut(coarser);
        boxed->UpdateSelf(player);
        boxed->Select(false, false);
        Check(coarser ? "wide-coarser" : "wide-sixteen", kGlyphEdges);
        if (coarser) {
            EXPECT_LT(player->LastGlyphUnits(), CStagePlayer::kGlyphUnits) << "the box reaches past 2^15 units";
        } else {
            EXPECT_EQ(player->LastGlyphUnits(), CStagePlayer::kGlyphUnits);
        }
        boxed->Select(true, false);
        Check(coarser ? "wide-coarser-selected" : "wide-sixteen-selected", kGlyphEdges + kOwn);
        // Every pixel as the renderer's, not only within the outliers' bound.
        CBitBuffer staged;
        DrawBothWays(staged);
        EXPECT_EQ(Outliers(view.Bits(), staged, 0), 0);
        view.DeselectAll();
    }
    CStagePlayer::SetCoarserGlyphUnitsFarOut(was);
}

} // namespace richtextonstage
