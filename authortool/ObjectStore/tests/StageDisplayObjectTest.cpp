// The display-object proxies: what each operation passes to the stage
// movie (read back from the recording player), the local drawing state,
// partners and the way back to the pool.
#include "ObjectStore/StageDisplayObject.h"

#include <gtest/gtest.h>

#include "ObjectStore/tests/RecordingStagePlayer.h"

namespace {

// The display wraps an atom that the player hands out, and each test calls a method on it and then
// reads back what the player recorded under that atom. The player is declared first because the
// display keeps its address and must be constructed after it and destroyed before it.
struct Proxies : ::testing::Test {
    RecordingStagePlayer player;
    StageDisplayObject display{&player, player.Atom("display"), nullptr};
    std::int64_t Atom() const { return display.Atom(); }
    std::vector<double> Last(const std::string& name) { return player.Numbers(player.LastCall(Atom(), name)); }
};

TEST_F(Proxies, BlendModesAreNumberedFromNormal)
{
    // Modes 0 and 1 both pass 0, and from there the number passed is one lower than the mode, so
    // 14 passes 13.
    for (auto [mode, passed] : {std::pair{0L, 0.0}, {1L, 0.0}, {2L, 1.0}, {5L, 4.0}, {14L, 13.0}}) {
        display.ApplyBlendMode(mode);
        EXPECT_EQ(Last("ApplyBlendMode"), std::vector<double>{passed}) << mode;
    }
}

TEST_F(Proxies, SelectPassesBoundsOnlyWhenGiven)
{
    // Without bounds the call carries two numbers, and the last argument is left out along with
    // the rectangle.
    display.Select(true, 0xFF0000, nullptr, false);
    EXPECT_EQ(Last("Select"), (std::vector<double>{1, 0xFF0000}));
    // SRECT lists xmin, xmax, ymin, ymax in twips, 20 to the pixel, while the stage gets x, y,
    // width and height in pixels. Here 20/20 = 1, 40/20 = 2, (220 - 20)/20 = 10 and (140 - 40)/20
    // = 5.
    const SRECT bounds{20, 220, 40, 140};
    display.Select(false, 3, &bounds, true);
    EXPECT_EQ(Last("Select"), (std::vector<double>{0, 3, 1, 2, 10, 5, 1}));
    // Matrices: the scale terms from 16.16, the translation in pixels.
    display.Transform(MATRIX{fixed1 * 2, 0, fixed1 / 2, fixed1, 200, -40});
    EXPECT_EQ(Last("TransformRaw"), (std::vector<double>{2, 0, 0.5, 1, 10, -2}));
    // The four points go out as one flat run of x, y pairs in pixels, so the last one, (60, 80),
    // ends the list as 3, 4.
    const SPOINT axis[4] = {{0, 0}, {20, 0}, {0, 40}, {60, 80}};
    display.Draw3DAxis(axis);
    EXPECT_EQ(Last("draw3DAxis"), (std::vector<double>{0, 0, 1, 0, 0, 2, 3, 4}));
    display.InDrag(true, true, &bounds);
    EXPECT_EQ(Last("InDrag"), (std::vector<double>{1, 1, 1, 2, 10, 5}));
    // Once the first argument is false it is passed alone, even though bounds are given.
    display.InDrag(false, true, &bounds);
    EXPECT_EQ(Last("InDrag"), std::vector<double>{0});
}

TEST_F(Proxies, DisplayShapeBoundsGrowOnlyWhereTheyMust)
{
    DisplayShape shape(&player, player.Atom("shape"));
    // The fixture's Last looks under the display's atom, so calls on the shape need a reader for
    // the shape's own atom.
    auto last = [&](const char* name) { return player.Numbers(player.LastCall(shape.Atom(), name)); };
    // A rectangle without height is widened by one twip on every side: the origin moves to -0.05,
    // the width becomes 202/20 = 10.1 and the height 2/20 = 0.1. The next rectangle has both
    // extents and passes unchanged.
    shape.SetBounds(SRECT{0, 200, 0, 0});
    EXPECT_EQ(last("SetBoundsDirect"), (std::vector<double>{-0.05, -0.05, 10.1, 0.1}));
    shape.SetBounds(SRECT{0, 200, 0, 100});
    EXPECT_EQ(last("SetBoundsDirect"), (std::vector<double>{0, 0, 10, 5}));
    // With true as the fourth argument the twip is added although the rectangle has both extents,
    // which gives a height of 102/20 = 5.1.
    shape.SetFlagsAndBounds(1, 2, SRECT{0, 200, 0, 100}, true, 7);
    EXPECT_EQ(last("SetFlagsAndBounds"), (std::vector<double>{1, 2, -0.05, -0.05, 10.1, 5.1, 1, 1, 7}));
    SRECT empty;
    // An empty rectangle with false goes out as four zeros, without the twip around it.
    RectSetEmpty(&empty);
    shape.SetFlagsAndBounds(1, 2, empty, false, 0);
    EXPECT_EQ(last("SetFlagsAndBounds"), (std::vector<double>{1, 2, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Proxies, TheOpaqueBackgroundIsSetOnlyWhenItChanges)
{
    const std::int64_t content = player.Atom("content");
    // The background is set on the object found in the display's content property, so the calls
    // are counted under that object's atom.
    player.m_properties[{Atom(), "content"}] = content;
    auto sets = [&] { return player.CallCount(content, "set opaqueBackground"); };
    // Both colours share the low 24 bits and differ in the top byte: zero there sets null, and
    // 0x01 sets 0xFFFFFF. The first call counts as a change even though it sets null.
    display.SetContentCacheAsBitmapAndOpaqueTransform(true, 0x00FFFFFF);
    EXPECT_EQ(sets(), 1);
    EXPECT_EQ(player.Text(player.Property(content, "opaqueBackground")), "null");
    EXPECT_TRUE(player.AtomIsTrue(player.Property(content, "cacheAsBitmap")));
    display.SetContentCacheAsBitmapAndOpaqueTransform(true, 0x01FFFFFF);
    EXPECT_EQ(sets(), 2);
    EXPECT_EQ(player.AtomToInt(player.Property(content, "opaqueBackground")), 0xFFFFFF);
    display.SetContentCacheAsBitmapAndOpaqueTransform(false, 0x01FFFFFF);
    EXPECT_EQ(sets(), 2) << "the same colour again";
}

TEST_F(Proxies, ContentBoundsAreReadOnlyWhenTheStageHasThem)
{
    SRECT bounds{1, 2, 3, 4};
    // A null answer returns false and leaves the caller's rectangle as it was, so xmax is still 2.
    player.m_answers["GetContentBounds"] = player.NullObjectAtom();
    EXPECT_FALSE(display.GetContentBounds(bounds));
    EXPECT_EQ(bounds.xmax, 2);
    const std::int64_t r = player.Atom("rectangle");
    player.m_answers["GetContentBounds"] = r;
    // The edges come back in pixels and are stored as whole twips: 1.5 gives 30, -2 gives -40, and
    // 10.07 gives 201 from 201.4.
    player.m_properties[{r, "left"}] = player.DoubleToAtom(1.5);
    player.m_properties[{r, "top"}] = player.DoubleToAtom(-2);
    player.m_properties[{r, "right"}] = player.DoubleToAtom(10.07);
    player.m_properties[{r, "bottom"}] = player.DoubleToAtom(5);
    EXPECT_TRUE(display.GetContentBounds(bounds));
    EXPECT_EQ((std::vector<SCOORD>{bounds.xmin, bounds.ymin, bounds.xmax, bounds.ymax}),
              (std::vector<SCOORD>{30, -40, 201, 100}));
}

TEST_F(Proxies, TheEmptySymbolGraphicNeedsTheOwnBitAndAPlainDrawing)
{
    // The top bit is required, and 0x1000 or 0x0002 beside it turns drawing into clearing, while
    // 0x20 makes no difference. Clearing is a stage call too, so the last recorded call tells the
    // two outcomes apart.
    struct Case {
        std::uint32_t flags;
        const char* call;
    } cases[] = {
        {0x80000000u, "DrawEmptySymbolGraphic"},
        {0x80000000u | 0x20, "DrawEmptySymbolGraphic"},
        {0x80000000u | 0x1000, "ClearEmptySymbolGraphic"},
        {0x80000000u | 0x0002, "ClearEmptySymbolGraphic"},
        {0, "ClearEmptySymbolGraphic"},
    };
    for (const Case& c : cases) {
        display.SetFlags(c.flags);
        display.DrawEmptySymbol();
        EXPECT_EQ(player.CallsOn(Atom()).back().name, c.call) << std::hex << c.flags;
    }
}

TEST_F(Proxies, TheDrawingContextKeepsTheOwnBitsAndTellsOutlineChanges)
{
    DrawContext context;
    context.flags = 0x0008 | 0x2000;
    context.outlineColor = 0xFF00FF00u;
    // The 0x40 set here is gone after SetDrawContext, which takes the context's flags and carries
    // over the in-place edit bit. The own flag follows the second argument, on for true and off
    // for false.
    display.SetFlags(StageDisplayObject::kHiddenForInPlaceEdit | 0x40);
    display.SetDrawContext(&context, true);
    EXPECT_EQ(display.Flags(), StageDisplayObject::kHiddenForInPlaceEdit | StageDisplayObject::kOwnFlag | 0x2008u);
    EXPECT_EQ(display.OutlineColor(), 0xFF00FF00u);
    display.SetDrawContext(&context, false);
    EXPECT_FALSE(display.Flags() & StageDisplayObject::kOwnFlag);

    // These are compared with the context last set, flags 0x2008 and colour 0xFF00FF00. Either
    // 0x0008 or 0x4000 counts as outlines, so 0x6000 is no change, but losing both, losing 0x2000
    // or having another colour is one.
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::uint32_t colour;
        bool changed;
    } cases[] = {
        {"the same", 0x2008, 0xFF00FF00u, false},
        {"the other outline bit", 0x6000, 0xFF00FF00u, false},
        {"no outlines", 0x2000, 0xFF00FF00u, true},
        {"another colour", 0x2008, 0xFFFF0000u, true},
        {"not a redraw pass", 0x0008, 0xFF00FF00u, true},
    };
    for (const Case& c : cases) {
        DrawContext other;
        other.flags = c.flags;
        other.outlineColor = c.colour;
        EXPECT_EQ(display.OutlineModeChanged(&other), c.changed) << c.name;
    }
}

TEST(StageDisplayPartners, DestroyingEitherClearsTheOthersLinkAndReturnsToThePool)
{
    // This pool only notes the pointers and deletes nothing, so the unique_ptr still owns a
    // destroyed display and the test can go on reading it.
    struct Pool : StageDisplayPool {
        std::vector<StageDisplayObject*> returned;
        void ReturnToPool(StageDisplayObject* d) override { returned.push_back(d); }
    } pool;
    RecordingStagePlayer player;
    auto a = std::make_unique<StageDisplayObject>(&player, player.Atom("a"), &pool);
    auto b = std::make_unique<StageDisplayObject>(&player, player.Atom("b"), &pool);
    a->SetNextPartner(b.get());
    EXPECT_EQ(b->PreviousPartner(), a.get());
    // A frame number other than -1 is set first so that the reset in Destroy shows.
    a->FrameNumber(4);
    a->Destroy();
    EXPECT_EQ(b->PreviousPartner(), nullptr);
    EXPECT_EQ(a->NextPartner(), nullptr);
    EXPECT_EQ(a->FrameNumber(), -1);
    EXPECT_EQ(pool.returned, std::vector<StageDisplayObject*>{a.get()});
    EXPECT_EQ(player.CallsOn(a->Atom()).back().name, "Destroy");
    // Now b comes first in the pair, and it is deleted rather than destroyed by a call, so its
    // destructor has to clear the link held by a. The atom is copied beforehand because b can't be
    // asked for it afterwards.
    b->SetNextPartner(a.get());
    const std::int64_t atom = b->Atom();
    b.reset();
    EXPECT_EQ(a->PreviousPartner(), nullptr);
    EXPECT_EQ(player.m_locks[atom], -1) << "unlocked when deleted";
}

} // namespace
