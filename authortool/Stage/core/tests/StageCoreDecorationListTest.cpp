// The lists of selected, marked and 3D-axed objects: an object joins at the
// back and leaves from anywhere, each listed once, in the order a plain
// list of them keeps; and a stage whose decorations were shown on many
// objects and taken away again from every other one paints as the stage
// that only ever decorated the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "StageCoreTestHost.h"

namespace stagecoredecorationlist {

using stagecore::Heap;
using stagecore::Object;
using stagecore::ObjectList;
using stagecoretest::DrawingViewFixture;
using stagecoretest::State;
using stagecoretest::WorstDifference;

// Random joins and leaves of 64 objects (some joining twice, some leaving
// unlisted) against a vector worked the plain way: the same objects in the
// same order after every step.
TEST(StageCoreObjectList, KeepsTheOrderAndMembersOfAPlainList)
{
    std::vector<std::unique_ptr<Object>> pool;
    for (int i = 0; i < 64; ++i)
        pool.push_back(std::make_unique<Object>());
    ObjectList list;
    std::vector<Object*> plain;
    std::mt19937 rng(213);
    std::uniform_int_distribution<int> pick(0, 63), action(0, 2);
    for (int step = 0; step < 5000; ++step) {
        Object* o = pool[static_cast<std::size_t>(pick(rng))].get();
        const bool listed = std::find(plain.begin(), plain.end(), o) != plain.end();
        switch (action(rng)) {
        case 0:   // joins (a listed one stays where it is)
            list.Add(o);
            if (!listed)
                plain.push_back(o);
            break;
        case 1:   // leaves
            list.Remove(o);
            plain.erase(std::remove(plain.begin(), plain.end(), o), plain.end());
            break;
        default:   // moves to the back, as a changed marker does
            list.Remove(o);
            list.Add(o);
            plain.erase(std::remove(plain.begin(), plain.end(), o), plain.end());
            plain.push_back(o);
            break;
        }
        ASSERT_EQ(std::vector<Object*>(list.begin(), list.end()), plain) << "step " << step;
        ASSERT_EQ(list.size(), plain.size());
        ASSERT_EQ(list.empty(), plain.empty());
        for (const auto& p : pool) {
            ASSERT_EQ(list.Contains(p.get()), std::find(plain.begin(), plain.end(), p.get()) != plain.end())
                << "step " << step;
        }
    }
}

constexpr int kSize = 160;
constexpr SFIXED kView = 3277;   // twips to device pixels, 16.16: about 1/20
constexpr int kSide = 24;        // shapes a row and a column

class StageCoreDecorationList : public DrawingViewFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpDrawingView(kSize, kView));
        for (int i = 0; i < kSide * kSide; ++i) {
            const SCOORD x = static_cast<SCOORD>(i % kSide) * 120 + 100, y = static_cast<SCOORD>(i / kSide) * 120 + 100;
            State().shapes[1000 + i] = {{x, y, x + 60, y + 60, 0xFF3060C0u}};
            const QXAtom shape = New("ZuzorArod.display.StageDisplayShapeSelectable", {Int(1000 + i)});
            ASSERT_EQ(Call(Root(), "AddChildToParent", {shape, m_view, Int(-1)}), 0);
            m_shapes.push_back(shape);
        }
        ASSERT_NO_FATAL_FAILURE(Play());
    }
    // Selected with its highlight, its centre marked and its 3D axes shown
    // (pixels; neighbours' decorations overlap), or all taken away.
    void Decorate(int i, bool on)
    {
        const QXAtom o = m_shapes[static_cast<std::size_t>(i)];
        const double x = (i % kSide) * 6 + 5, y = (i / kSide) * 6 + 5;
        ASSERT_EQ(Call(o, "Select", {on ? Heap::kTrue : Heap::kFalse, Int(1), Num(x), Num(y), Num(4), Num(4)}), 0);
        if (!on)
            return;
        ASSERT_EQ(Call(o, "drawFilledCircle", {Num(x + 2), Num(y + 2)}), 0);
        ASSERT_EQ(Call(o, "draw3DAxis",
                       {Num(x), Num(y), Num(x + 7), Num(y), Num(x), Num(y - 7), Num(x + 4), Num(y + 4)}),
                  0);
    }
    void PaintWhole(CBitBuffer& into)
    {
        ASSERT_TRUE(into.CreateBits(kSize, kSize));
        Core()->Paint(into, SRECT{0, kSize, 0, kSize});
    }
    std::vector<QXAtom> m_shapes;
};

TEST_F(StageCoreDecorationList, DecorationsTakenAwayFromEveryOtherObjectPaintAsThoseNeverShown)
{
    const int count = kSide * kSide;
    CBitBuffer bare, evens, again;
    ASSERT_NO_FATAL_FAILURE(PaintWhole(bare));
    for (int i = 0; i < count; i += 2)
        ASSERT_NO_FATAL_FAILURE(Decorate(i, true));
    ASSERT_NO_FATAL_FAILURE(PaintWhole(evens));
    ASSERT_GT(WorstDifference(bare, evens), 0) << "the decorations show";
    // The odd ones decorated among them and taken away again, from the
    // last to the first and then the first to the last.
    for (int i = 1; i < count; i += 2)
        ASSERT_NO_FATAL_FAILURE(Decorate(i, true));
    for (int i = count - 1; i > count / 2; i -= 2)
        ASSERT_NO_FATAL_FAILURE(Decorate(i, false));
    for (int i = 1; i <= count / 2; i += 2)
        ASSERT_NO_FATAL_FAILURE(Decorate(i, false));
    ASSERT_NO_FATAL_FAILURE(PaintWhole(again));
    EXPECT_EQ(WorstDifference(evens, again), 0);
    // And all of them taken away: the stage as it was.
    for (int i = 0; i < count; i += 2)
        ASSERT_NO_FATAL_FAILURE(Decorate(i, false));
    ASSERT_NO_FATAL_FAILURE(PaintWhole(again));
    EXPECT_EQ(WorstDifference(bare, again), 0);
}

} // namespace stagecoredecorationlist
