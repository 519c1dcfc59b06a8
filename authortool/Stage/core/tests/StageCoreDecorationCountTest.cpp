// Whether a keyframe's motion path waits for the frames, marks and axes of
// what lies inside it: found by each node's count of the selected, marked
// and 3D-axed objects in its subtree, the answer is the one a look at every
// such object of the player gives, through selections, marks and axes
// inside and outside the keyframes and the tree's moves; the counts are
// those of the tree as it stands, and the play step's pixels a whole
// painting's.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "StageCoreTestHost.h"

namespace stagecoredecorationcount {

using stagecore::Heap;
using stagecoretest::DrawingViewFixture;
using stagecoretest::RectShape;
using stagecoretest::State;
using stagecoretest::WorstDifference;

// At kView's scale 96 pixels span about 1920 twips, so every rectangle below, up to 1800 twips
// across, lies inside the bitmap.
constexpr int kSize = 96;
constexpr SFIXED kView = 3277;   // twips to device pixels, 16.16: about 1/20
constexpr std::int64_t kShowsPath = 0x400000;

// Builds the trees by the player's own calls and walks them independently of the stored counts.
// Rectangles are given in twips.
class StageCoreDecorationCount : public DrawingViewFixture {
protected:
    void SetUp() override { SetUpDrawingView(kSize, kView); }
    void TearDown() override
    {
        // The test switches this off for part of every step; it goes back on before the base
        // fixture tears down.
        Core()->SetFindsDecorationsByCount(true);
        DrawingViewFixture::TearDown();
    }
    // The rectangles are put in the host's state under the id before the object is made with that
    // id. Checks here are EXPECT, since ASSERT cannot be used in a function that returns a value.
    QXAtom Selectable(std::int64_t id, std::vector<RectShape> rects, QXAtom parent)
    {
        State().shapes[id] = std::move(rects);
        const QXAtom shape = New("ZuzorArod.display.StageDisplayShapeSelectable", {Int(id)});
        EXPECT_EQ(Call(Root(), "AddChildToParent", {shape, parent, Int(-1)}), 0);
        return shape;
    }
    QXAtom Group(std::int64_t id, QXAtom parent)
    {
        const QXAtom group = New("ZuzorArod.display.StageDisplayObject", {Int(id)});
        EXPECT_EQ(Call(Root(), "AddChildToParent", {group, parent, Int(-1)}), 0);
        return group;
    }
    // A keyframe with a path across it, its last child.
    QXAtom Keyframe(std::int64_t id, SCOORD y)
    {
        // Takes two ids, id for the group and id + 1 for its path, so callers leave the next one
        // free: 10 uses 10 and 11.
        const QXAtom key = Group(id, m_view);
        const QXAtom path = Selectable(id + 1, {{100, y + 180, 1800, y + 220, 0xFFFF00FFu}}, key);
        EXPECT_EQ(Call(path, "SetFlagsAndBounds",
                       {Int(kShowsPath), Int(0), Num(0), Num(0), Num(0), Num(0), Heap::kFalse}),
                  0);
        return key;
    }
    stagecore::Object& Of(QXAtom atom) { return *Core()->heap().ObjectOf(atom); }
    // The listings in the subtree, counted by a walk.
    static std::uint32_t Listings(const stagecore::Object& o)
    {
        const stagecore::DisplayNode& n = *o.node;
        // Counts listings, not objects: one both selected and showing its axes adds 2. The node's
        // own listings are included with its descendants'.
        std::uint32_t count = ((n.listed & stagecore::kListedSelected) != 0) +
                              ((n.listed & stagecore::kListedMarked) != 0) + ((n.listed & stagecore::kListedAxes) != 0);
        for (const stagecore::Object* child : n.children)
            count += Listings(*child);
        return count;
    }
    // Every node's count against its walk; false at the first apart.
    static bool CountsHold(const stagecore::Object& o)
    {
        // Each node is checked against a fresh walk of its own subtree, so errors that cancel out
        // higher up still show at the lower node.
        if (o.node->decorated != Listings(o))
            return false;
        for (const stagecore::Object* child : o.node->children)
            if (!CountsHold(*child))
                return false;
        return true;
    }
};

TEST_F(StageCoreDecorationCount, TheCountsFindWhatALookAtEveryListedObjectFinds)
{
    stagecore::Player& core = *Core();
    // The paths lie at about 9 to 11 and 54 to 56 pixels down, clear of each other.
    const QXAtom keyA = Keyframe(10, 0), keyB = Keyframe(20, 900);
    const QXAtom holder = Group(30, keyA);
    const QXAtom square = Selectable(31, {{200, 200, 600, 600, 0xFF3060C0u}}, holder);
    std::vector<QXAtom> elsewhere;
    // Children of the view itself, added after both keyframes: their listings must raise the
    // view's count and neither keyframe's.
    for (int i = 0; i < 12; ++i)
        elsewhere.push_back(Selectable(100 + i, {{1000 + 60 * i, 1400, 1040 + 60 * i, 1440, 0xFF20A020u}}, m_view));
    Play();
    // An ASSERT failing in one of these lambdas leaves only the lambda; the remaining steps still
    // run.
    const auto select = [&](QXAtom o, bool on) {
        ASSERT_EQ(Call(o, "Select", {on ? Heap::kTrue : Heap::kFalse, Int(1), Num(10), Num(10), Num(20), Num(20)}), 0);
    };
    const auto drag = [&](bool on) {
        ASSERT_EQ(Call(square, "InDrag", {on ? Heap::kTrue : Heap::kFalse, Heap::kFalse, Num(10), Num(10), Num(20), Num(20)}),
                  0);
    };
    const auto cross = [&](QXAtom o, bool on) {
        ASSERT_EQ(Call(o, "DrawRegistrationCross", {Num(20), Num(20), on ? Heap::kTrue : Heap::kFalse}), 0);
    };
    // Two calls, so the listings must leave the counts of the old ancestors and then join those of
    // the new. Index 0 puts the object ahead of a keyframe's path, where the holder at first came
    // after it.
    const auto move = [&](QXAtom o, QXAtom to) {
        ASSERT_EQ(Call(Root(), "RemoveFromParent", {o}), 0);
        ASSERT_EQ(Call(Root(), "AddChildToParent", {o, to, Int(0)}), 0);
    };
    // The steps build on each other and cannot be reordered: the axes shown on the square travel
    // with its holder into the second keyframe and back. A count above zero is not enough to make
    // a path wait: the square selected at rest holds nothing, but dragged, or under a blended
    // holder, it does.
    const struct {
        const char* what;
        std::function<void()> change;
        bool heldA, heldB;   // whether each keyframe's path waits, as the objects are placed after it
    } steps[] = {
        {"objects elsewhere selected", [&] { for (QXAtom o : elsewhere) select(o, true); }, false, false},
        {"the square selected (its frame in place)", [&] { select(square, true); }, false, false},
        {"the square dragged", [&] { drag(true); }, true, false},
        {"the drag over", [&] { drag(false); }, false, false},
        {"its holder blended", [&] { ASSERT_EQ(Call(holder, "ApplyBlendMode", {Int(2)}), 0); }, true, false},
        {"its holder normal again", [&] { ASSERT_EQ(Call(holder, "ApplyBlendMode", {Int(0)}), 0); }, false,
         false},
        {"its 3D axes shown",
         [&] {
             ASSERT_EQ(Call(square, "draw3DAxis", {Num(20), Num(30), Num(40), Num(30), Num(20), Num(10), Num(30), Num(20)}),
                       0);
         },
         true, false},
        {"its holder moved into the other keyframe", [&] { move(holder, keyB); }, false, true},
        {"a cross on an object elsewhere, not selected", [&] { select(elsewhere[3], false), cross(elsewhere[3], true); },
         false, true},
        {"the keyframe holding it taken off the view", [&] { ASSERT_EQ(Call(Root(), "RemoveFromParent", {keyB}), 0); },
         false, false},
        {"and put back", [&] { ASSERT_EQ(Call(Root(), "AddChildToParent", {keyB, m_view, Int(-1)}), 0); }, false, true},
        {"the holder back in the first", [&] { move(holder, keyA); }, true, false},
        {"the object with the cross put in the second", [&] { move(elsewhere[3], keyB); }, true, true},
        {"the cross taken away", [&] { cross(elsewhere[3], false); }, true, false},
        {"the square deselected (its axes with it)", [&] { select(square, false); }, false, false},
        {"a group of selected objects put in the second keyframe",
         [&] {
             // Objects 5 to 7 are still selected from the first step. The group is filled while on
             // the view, so its last move must carry a whole subtree's listings into the second
             // keyframe at once.
             const QXAtom group = Group(40, m_view);
             for (int i = 5; i < 8; ++i)
                 move(elsewhere[static_cast<std::size_t>(i)], group);
             ASSERT_EQ(Call(elsewhere[6], "InDrag", {Heap::kTrue, Heap::kFalse, Num(0), Num(0), Num(5), Num(5)}), 0);
             move(group, keyB);
         },
         false, true},
    };
    // A keyframe has one path, and the second member of its entry tells whether that path waits.
    // EXPECT does not stop on an empty result, hence the test before front().
    const auto held = [&](QXAtom key) {
        const stagecore::Player::PathsRound paths = core.MotionPathsFrom(&Of(key));
        EXPECT_EQ(paths.size(), 1u);
        return !paths.empty() && paths.front().second;
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Checked before Play(), so the counts must be right as soon as the change returns. The
        // walk starts at the view and passes over the second keyframe while that is off it.
        EXPECT_TRUE(CountsHold(Of(m_view))) << "the counts are the tree's";
        // The same tree is asked both ways with nothing changed between, first by looking at every
        // listed object, then by the counts.
        core.SetFindsDecorationsByCount(false);
        const bool lookedA = held(keyA), lookedB = held(keyB);
        core.SetFindsDecorationsByCount(true);
        EXPECT_EQ(held(keyA), lookedA);
        EXPECT_EQ(held(keyB), lookedB);
        // The table is checked as well, since the two ways could agree on a wrong answer.
        EXPECT_EQ(lookedA, step.heldA);
        EXPECT_EQ(lookedB, step.heldB);
        Play();
        CBitBuffer whole;
        ASSERT_TRUE(whole.CreateBits(kSize, kSize));
        // The rectangle's order is xmin, xmax, ymin, ymax. This fresh painting owes nothing to
        // earlier steps, so a part the play step failed to repaint shows as a difference.
        core.Paint(whole, SRECT{0, kSize, 0, kSize});
        EXPECT_EQ(WorstDifference(m_pixels, whole), 0) << "the play step's pixels are a whole painting's";
    }
}

} // namespace stagecoredecorationcount
