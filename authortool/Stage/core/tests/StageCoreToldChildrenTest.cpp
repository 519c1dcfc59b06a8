// A node's index of its many children mended after a change: looking only
// at the children told changed (on the way up from what changed) finds the
// same children for every area, and paints the same pixels, as an index
// built afresh and as a mend that asks every child.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StageCoreTestHost.h"
#include "playerengine/Bitmap.h"

namespace stagecoretoldchildren {

using stagecore::Heap;
using stagecoretest::DrawingViewFixture;
using stagecoretest::State;
using stagecoretest::WorstDifference;

// At this scale the 2560-twip background below comes to 2560 * 3277 / 65536, about 128 pixels, so
// it just fills the picture.
constexpr int kSize = 128;
constexpr SFIXED kView = 3277;   // twips to device pixels, 16.16: about 1/20

class StageCoreToldChildren : public DrawingViewFixture {
protected:
    void SetUp() override { SetUpDrawingView(kSize, kView); }
    // The test switches both settings off for a while, and a failed ASSERT can leave it in
    // between. They go back on here, while the fixture still has its core.
    void TearDown() override
    {
        Core()->SetMendsOnlyToldChildren(true);
        Core()->SetKeepsChildReaches(true);
        DrawingViewFixture::TearDown();
    }
    // Without a parent the group goes straight into the view, whose child index is under test. The
    // method returns a value, so it can only use EXPECT; ASSERT needs a void function.
    QXAtom Group(std::int64_t id, QXAtom parent = 0)
    {
        const QXAtom group = New("ZuzorArod.display.StageDisplayObject", {Int(id)});
        EXPECT_EQ(Call(Root(), "AddChildToParent", {group, parent ? parent : m_view, Int(-1)}), 0);
        return group;
    }
    // A failed ASSERT in here leaves only this helper, so the test itself carries on with its
    // comparisons.
    void Move(QXAtom o, double dx, double dy)
    {
        ASSERT_EQ(Call(Root(), "ApplyTransform", {o, Num(1), Num(0), Num(0), Num(1), Num(dx), Num(dy)}), 0);
    }
    void Turn(QXAtom o)
    {
        std::vector<QXAtom> turn = {o};
        // A turn about the y axis, four values to a column: 0.8 and 0.6 are its cosine and sine
        // (0.64 + 0.36 = 1), and the last four move it by 12 and 4.
        for (double v : {0.8, 0.0, 0.6, 0.0, 0.0, 1.0, 0.0, 0.0, -0.6, 0.0, 0.8, 0.0, 12.0, 4.0, 0.0, 1.0})
            turn.push_back(Num(v));
        ASSERT_EQ(Call(Root(), "Apply3DTransform", turn), 0);
    }
};

// What the view's index gives for 64 small areas, and the view painted in
// 16 px tiles.
struct Seen {
    std::vector<std::vector<std::uint32_t>> lists;
    CBitBuffer tiles;
};

TEST_F(StageCoreToldChildren, AMendOfTheToldChildrenFindsWhatAFreshIndexFinds)
{
    stagecore::Player& core = *Core();
    const QXAtom background = Shape(1, {{0, 0, 2560, 2560, 0xFFF0F0F0u}});
    std::vector<QXAtom> groups, squares;
    std::uint32_t seed = 4242;
    auto next = [&seed](std::uint32_t range) {
        // A fixed seed and wrapping 32-bit arithmetic give the same scene on every run. The shift
        // drops the low bits, which repeat soonest in such a generator.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<SCOORD>((seed >> 8) % range);
    };
    for (int g = 0; g < 300; ++g) {
        groups.push_back(Group(1000 + g));
        for (int k = 0; k < 2; ++k) {
            const SCOORD x = next(2400), y = next(2400);
            const std::uint32_t colour = 0xFF000000u | (static_cast<std::uint32_t>(g * 0x03070B + k * 0x506000) & 0xFFFFFFu);
            // Sides run from 40 to 129 twips, 2 to 6.5 pixels, so a square reaches few areas. The
            // farthest edge is 2399 + 129 = 2528, inside the background's 2560. Square g * 2 + k
            // belongs to group g, which the changes below count on.
            squares.push_back(Shape(2000 + g * 2 + k, {{x, y, x + 40 + next(90), y + 40 + next(90), colour}}, groups.back()));
        }
    }
    Play();
    stagecore::Object& view = *core.heap().ObjectOf(m_view);
    const MATRIX m{kView, 0, 0, kView, 0, 0};
    // Reads the scene under whichever settings the core has at the moment, so one lambda serves
    // all three ways of finding children.
    auto see = [&](Seen& seen) {
        seen.lists.clear();
        for (int y = 0; y < kSize; y += 16)
            for (int x = 0; x < kSize; x += 16) {
                std::vector<std::uint32_t> out;
                // The area is the 4-pixel corner of a 16-pixel tile; SRECT takes both x values
                // first, then both y values.
                EXPECT_TRUE(core.ChildrenReaching(view, m, SRECT{x, x + 4, y, y + 4}, out));
                seen.lists.push_back(out);
            }
        EXPECT_TRUE(seen.tiles.CreateBits(kSize, kSize));
        for (int y = 0; y < kSize; y += 16)
            for (int x = 0; x < kSize; x += 16)
                core.Paint(seen.tiles, SRECT{x, x + 16, y, y + 16});
    };
    // Set by one change and used by a later one, so they must outlive the lambdas that capture
    // them by reference.
    QXAtom added = 0, inner = 0;
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes pile up on one scene and run in this order. Some need an earlier one: the added
    // square must exist before it moves, and the group must be turned before it is laid flat.
    const std::vector<Change> changes = {
        {"a square moved inside its group", [&] { Move(squares[11], 30, -20); }},
        {"two groups moved", [&] { Move(groups[3], -15, 9), Move(groups[250], 22, 4); }},
        {"a group hidden", [&] { ASSERT_EQ(m_funcs.SetProperty(&m_handle, groups[17], "visible", Heap::kFalse), 0); }},
        {"the group shown again", [&] { ASSERT_EQ(m_funcs.SetProperty(&m_handle, groups[17], "visible", Heap::kTrue), 0); }},
        {"a square added to a group", [&] { added = Shape(3, {{1200, 1200, 1500, 1350, 0xFF2080F0u}}, groups[40]); }},
        {"the added square moved", [&] { Move(added, -45, 35); }},
        {"a group inside a group", [&] {
             // The view's own child here is groups[60]; the next change moves only the inner
             // group, one level further down.
             inner = Group(5000, groups[60]);
             Shape(5001, {{100, 100, 220, 200, 0xFF00C000u}}, inner);
         }},
        {"the inner group moved", [&] { Move(inner, 40, 50); }},
        {"a group turned in depth", [&] { Turn(groups[90]); }},
        {"a square beside it moved", [&] { Move(squares[2 * 91], 10, 10); }},
        {"the turned group laid flat", [&] { ASSERT_EQ(Call(Root(), "ClearTransform", {groups[90]}), 0); }},
        {"a filtered group",
         [&] {
             // A blur spreads colour past the edges of the squares, so the group reaches further
             // though nothing in it has moved.
             ASSERT_EQ(Call(Root(), "ApplyFilters",
                            {groups[120], New("Array", {New("kesto.filters.BlurFilter", {Num(4), Num(4), Int(1)})})}),
                       0);
         }},
        {"its filter taken off", [&] { ASSERT_EQ(Call(Root(), "ClearFilters", {groups[120]}), 0); }},
        {"a square's drawing grows",
         [&] {
             // The new drawing is 1900 by 300 twips, about 95 by 15 pixels, so the square now
             // belongs in areas far from its old ones.
             State().shapes[2000 + 150] = {{300, 300, 2200, 600, 0xFF2050F0u}};
             ASSERT_EQ(Call(squares[150], "SetFlagsAndBounds",
                            {Int(0), Int(0), Num(0), Num(0), Num(0), Num(0), Heap::kFalse}),
                       0);
         }},
        {"many groups moved", [&] {
             // The even groups from 0 to 238, so 120 of the view's children change before a single
             // play step.
             for (int g = 0; g < 120; ++g)
                 Move(groups[static_cast<std::size_t>(g * 2)], 3, -2);
         }},
        // Groups no change reached so far, alike in all a mend compares
        // but where their squares lie: only where they stand tells them apart.
        {"a group taken out and put back two places lower", [&] {
             ASSERT_EQ(Call(Root(), "RemoveFromParent", {groups[243]}), 0);
             ASSERT_EQ(Call(Root(), "AddChildToParent", {groups[243], m_view, Int(242)}), 0);
         }},
        {"a group put in another's place", [&] {
             // One group leaves and one comes in, so the view has as many children as before and
             // their number gives nothing away.
             ASSERT_EQ(Call(Root(), "RemoveFromParent", {groups[70]}), 0);
             const QXAtom stranger = Group(900);
             Shape(901, {{300, 2200, 700, 2500, 0xFF20C040u}}, stranger);
             ASSERT_EQ(Call(Root(), "RemoveFromParent", {stranger}), 0);
             ASSERT_EQ(Call(Root(), "AddChildToParent", {stranger, m_view, Int(70)}), 0);
         }},
        // The background sets every edge of the index's area.
        {"the background moved in from the edges", [&] { Move(background, 40, 30); }},
        {"the background moved back", [&] { Move(background, -40, -30); }},
        {"a square removed", [&] { ASSERT_EQ(Call(Root(), "RemoveFromParent", {squares[200]}), 0); }},
        {"a group removed", [&] { ASSERT_EQ(Call(Root(), "RemoveFromParent", {groups[210]}), 0); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        Play();   // paints the dirty part through the mended index
        Seen told, asked, fresh;
        see(told);
        // Nothing plays again before the comparison, so this is still the frame that the play step
        // left.
        const CBitBuffer& played = m_pixels;

        core.SetMendsOnlyToldChildren(false);
        see(asked);
        core.SetMendsOnlyToldChildren(true);

        // The reference: with no reaches kept, neither the lists nor the whole picture can lean on
        // a mended index. Keeping must be on again before the next change, or that round would
        // have no kept index to mend.
        core.SetKeepsChildReaches(false);
        see(fresh);
        CBitBuffer whole;
        ASSERT_TRUE(whole.CreateBits(kSize, kSize));
        core.Paint(whole, SRECT{0, kSize, 0, kSize});
        core.SetKeepsChildReaches(true);

        EXPECT_EQ(told.lists, fresh.lists);
        EXPECT_EQ(asked.lists, fresh.lists);
        EXPECT_EQ(WorstDifference(told.tiles, whole), 0);
        // Unlike the tiles, which are painted anew, this frame keeps old pixels wherever the play
        // step did not repaint, so a missed dirty area shows here.
        EXPECT_EQ(WorstDifference(played, whole), 0) << "what the play step repainted";
    }
}

} // namespace stagecoretoldchildren
