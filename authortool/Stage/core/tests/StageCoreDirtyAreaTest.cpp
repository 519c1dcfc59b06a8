// What a small repaint visits and what a play step marks dirty, among many
// children: the index that places each child by the rectangles of its
// shapes against the one that places it by the rectangle round all of them,
// and a node's own shape built again against the whole subtree marked
// dirty; each pair painting the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "StageCoreTestHost.h"
#include "playerengine/Bitmap.h"

namespace stagecoredirtyarea {

using stagecore::Heap;
using stagecoretest::DrawingViewFixture;
using stagecoretest::RectShape;
using stagecoretest::State;
using stagecoretest::WorstDifference;

constexpr int kSize = 128;
constexpr SFIXED kView = 3277;   // twips to device pixels, 16.16: about 1/20

class StageCoreDirtyArea : public DrawingViewFixture {
protected:
    void SetUp() override
    {
        SetUpDrawingView(kSize, kView);
    }
    void TearDown() override
    {
        stagecore::SetLeavesUnchangedPixels(true);
        DrawingViewFixture::TearDown();
    }
    // A display object of its own shape (given by identifier, as the
    // external shapes are) that may hold children and be selected.
    QXAtom ShapeObject(std::int64_t id, std::vector<RectShape> rects, QXAtom parent = 0)
    {
        State().shapes[id] = std::move(rects);
        const QXAtom shape = New("ZuzorArod.display.StageDisplayShapeSelectable", {Int(id)});
        EXPECT_EQ(Call(Root(), "AddChildToParent", {shape, parent ? parent : m_view, Int(-1)}), 0);
        return shape;
    }
    QXAtom Group(std::int64_t id, QXAtom parent = 0)
    {
        const QXAtom group = New("ZuzorArod.display.StageDisplayObject", {Int(id)});
        EXPECT_EQ(Call(Root(), "AddChildToParent", {group, parent ? parent : m_view, Int(-1)}), 0);
        return group;
    }
    // The object's matrix (translation in pixels).
    void Move(QXAtom o, double a, double b, double c, double d, double dx, double dy)
    {
        ASSERT_EQ(Call(Root(), "ApplyTransform", {o, Num(a), Num(b), Num(c), Num(d), Num(dx), Num(dy)}), 0);
    }
    // The shape's geometry asked for again, with no area given.
    void Rebuild(QXAtom shape)
    {
        ASSERT_EQ(Call(shape, "SetFlagsAndBounds", {Int(0), Int(0), Num(0), Num(0), Num(0), Num(0), Heap::kFalse}), 0);
    }
    void PaintWhole(CBitBuffer& bits)
    {
        ASSERT_TRUE(bits.CreateBits(kSize, kSize));
        Core()->Paint(bits, SRECT{0, kSize, 0, kSize});
    }
    // The union of the rectangles the play steps since `from` reported.
    static SRECT ReportedSince(std::size_t from)
    {
        SRECT out;
        RectSetEmpty(&out);
        const auto& all = State().invalidations;
        for (std::size_t i = from; i < all.size(); ++i) {
            if (RectIsEmpty(&out)) {
                out = all[i];
            } else {
                out.xmin = std::min(out.xmin, all[i].xmin), out.xmax = std::max(out.xmax, all[i].xmax);
                out.ymin = std::min(out.ymin, all[i].ymin), out.ymax = std::max(out.ymax, all[i].ymax);
            }
        }
        return out;
    }
};

// 400 groups of three small squares each, the squares of a group far apart
// over the whole view (as a layer's drawings lie), so that the rectangle
// round a group covers most of the view. Small areas must meet only the
// groups with a square near them, and every painting must equal the one
// that visits the groups by their whole rectangles.
TEST_F(StageCoreDirtyArea, ChildrenPlacedByTheirPiecesPaintAsPlacedByTheirWholeReach)
{
    stagecore::Player& core = *Core();
    Shape(1, {{0, 0, 2560, 2560, 0xFFF0F0F0u}});
    std::vector<QXAtom> groups, squares;
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<SCOORD>((seed >> 8) % range);
    };
    for (int g = 0; g < 400; ++g) {
        groups.push_back(Group(1000 + g));
        for (int k = 0; k < 3; ++k) {
            const SCOORD x = next(2400), y = next(2400);
            const std::uint32_t colour = 0xFF000000u | (static_cast<std::uint32_t>(g * 0x020A05 + k * 0x405000) & 0xFFFFFFu);
            squares.push_back(Shape(2000 + g * 3 + k, {{x, y, x + 40 + next(100), y + 40 + next(100), colour}}, groups.back()));
        }
    }
    Play();
    stagecore::Object& view = *core.heap().ObjectOf(m_view);
    const MATRIX m{kView, 0, 0, kView, 0, 0};
    struct Answers {
        std::vector<std::vector<std::uint32_t>> lists;
        std::size_t visited = 0;
    };
    auto answers = [&] {
        Answers all;
        for (int y = 0; y < kSize; y += 16)
            for (int x = 0; x < kSize; x += 16) {
                std::vector<std::uint32_t> out;
                EXPECT_TRUE(core.ChildrenReaching(view, m, SRECT{x, x + 4, y, y + 4}, out));
                all.visited += out.size();
                all.lists.push_back(out);
            }
        return all;
    };
    // Small areas painted one by one over a white buffer.
    auto paintSmall = [&](CBitBuffer& bits) {
        ASSERT_TRUE(bits.CreateBits(kSize, kSize));
        for (int y = 0; y < kSize; y += 16)
            for (int x = 0; x < kSize; x += 16)
                core.Paint(bits, SRECT{x, x + 16, y, y + 16});
    };
    QXAtom added = 0;
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"as built", [] {}},
        {"a square moved inside its group", [&] { Move(squares[7], 1, 0, 0, 1, 30, -15); }},
        {"a group moved", [&] { Move(groups[5], 1, 0, 0, 1, -12.5, 8.5); }},
        {"a group turned and scaled", [&] { Move(groups[9], 0.8, 0.6, -0.6, 0.8, 45, -10); }},
        {"a group hidden", [&] { ASSERT_EQ(m_funcs.SetProperty(&m_handle, groups[11], "visible", Heap::kFalse), 0); }},
        {"a square added to a group", [&] { added = Shape(3, {{1200, 1200, 1500, 1350, 0xFF2080F0u}}, groups[20]); }},
        {"the added square moved", [&] { Move(added, 1, 0, 0, 1, -45, 35); }},
        {"a group holding more squares than are kept apart",
         [&] {
             for (int k = 0; k < 20; ++k)
                 Shape(4 + k, {{k * 120, 2400 - k * 110, k * 120 + 50, 2450 - k * 110, 0xFF804020u}}, groups[30]);
         }},
        {"a group inside a group",
         [&] {
             const QXAtom inner = Group(5000, groups[40]);
             Shape(5001, {{100, 100, 200, 200, 0xFF00C000u}}, inner);
             Shape(5002, {{2300, 2300, 2400, 2400, 0xFFC000C0u}}, inner);
             Move(inner, 1, 0, 0, 1, 2, 1);
         }},
        {"a filtered group",
         [&] {
             ASSERT_EQ(Call(Root(), "ApplyFilters",
                            {groups[50], New("Array", {New("kesto.filters.BlurFilter", {Num(4), Num(4), Int(1)})})}),
                       0);
         }},
        {"a square removed", [&] { ASSERT_EQ(Call(Root(), "RemoveFromParent", {squares[100]}), 0); }},
        {"a square's drawing grows",
         [&] {
             State().shapes[2000 + 60] = {{300, 300, 2200, 600, 0xFF2050F0u}};
             Rebuild(squares[60]);
         }},
        {"the group's filter taken off", [&] { ASSERT_EQ(Call(Root(), "ClearFilters", {groups[50]}), 0); }},
        {"a group turned in depth",
         [&] {
             const double c = 0.8, s = 0.6;
             std::vector<QXAtom> turn = {groups[70]};
             for (double v : {c, 0.0, s, 0.0, 0.0, 1.0, 0.0, 0.0, -s, 0.0, c, 0.0, 10.0, 6.0, 0.0, 1.0})
                 turn.push_back(Num(v));
             ASSERT_EQ(Call(Root(), "Apply3DTransform", turn), 0);
         }},
        {"a square moved beside the turned group", [&] { Move(squares[80 * 3], 1, 0, 0, 1, 20, 10); }},
        {"the turned group laid flat again", [&] { ASSERT_EQ(Call(Root(), "ClearTransform", {groups[70]}), 0); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        Play();
        const Answers pieces = answers();
        CBitBuffer piecesWhole, piecesSmall;
        PaintWhole(piecesWhole);
        paintSmall(piecesSmall);

        core.SetPlacesChildrenByPieces(false);
        const Answers reach = answers();
        CBitBuffer reachWhole, reachSmall;
        PaintWhole(reachWhole);
        paintSmall(reachSmall);
        core.SetPlacesChildrenByPieces(true);

        ASSERT_EQ(pieces.lists.size(), reach.lists.size());
        for (std::size_t i = 0; i < pieces.lists.size(); ++i)
            EXPECT_TRUE(std::includes(reach.lists[i].begin(), reach.lists[i].end(), pieces.lists[i].begin(),
                                      pieces.lists[i].end()))
                << "area " << i << ": the pieces meet only children the whole reach meets";
        EXPECT_EQ(WorstDifference(piecesWhole, reachWhole), 0);
        EXPECT_EQ(WorstDifference(piecesSmall, reachSmall), 0);
        EXPECT_EQ(WorstDifference(piecesSmall, piecesWhole), 0);
        EXPECT_EQ(WorstDifference(m_pixels, reachWhole), 0);   // what the play steps repainted
        // 64 small areas over about 400 children: by the whole reach most
        // children meet each area; by pieces only those with a square near.
        EXPECT_LT(pieces.visited * 3, reach.visited) << pieces.visited << " against " << reach.visited;
    }
}

// A group with a shape of its own over children of its own: the shape
// built again marks only where it painted and paints now, while the
// children's pixels stay; the pixels equal a whole painting, and equal
// those of marking the whole subtree dirty. Where the shape's pixels reach
// past it (a filter on the group, or the group selected) the whole subtree
// is marked.
TEST_F(StageCoreDirtyArea, AShapeBuiltAgainMarksItsOwnPixelsAndLeavesItsChildrens)
{
    Shape(1, {{0, 0, 2560, 2560, 0xFFF0F0F0u}});
    struct Case {
        const char* what;
        bool leaves;        // only what changed marked dirty
        bool filtered;
        bool selected;
        bool ownOnly;       // the reported area lies within the own shape's
    };
    const std::vector<Case> cases = {
        {"own shape alone", true, false, false, true},
        {"whole subtree asked for", false, false, false, false},
        {"a filtered group", true, true, false, false},
        {"a selected group", true, false, true, false},
    };
    std::int64_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stagecore::SetLeavesUnchangedPixels(c.leaves);
        const std::int64_t ownId = ++id;
        const QXAtom group = ShapeObject(ownId, {{1000, 1000, 1400, 1400, 0xFF3060C0u}});
        Shape(++id, {{100, 100, 300, 300, 0xFFC03030u}}, group);
        Shape(++id, {{2200, 2200, 2400, 2400, 0xFF30C030u}}, group);
        if (c.filtered) {
            ASSERT_EQ(Call(Root(), "ApplyFilters",
                           {group, New("Array", {New("kesto.filters.BlurFilter", {Num(2), Num(2), Int(1)})})}),
                      0);
        }
        if (c.selected) {
            ASSERT_EQ(Call(group, "Select", {Heap::kTrue, Int(1)}), 0);
        }
        Play();
        // The own shape grows and moves; the children stay.
        State().shapes[ownId] = {{900, 1100, 1500, 1300, 0xFF3060C0u}};
        const std::size_t from = State().invalidations.size();
        Rebuild(group);
        Play();
        const SRECT reported = ReportedSince(from);
        CBitBuffer whole;
        PaintWhole(whole);
        EXPECT_EQ(WorstDifference(m_pixels, whole), 0);
        if (!c.filtered) {
            EXPECT_EQ(whole.Pixel(46, 60), 0xFF3060C0u) << "the grown shape";
            EXPECT_EQ(whole.Pixel(60, 51), 0xFFF0F0F0u) << "where the shape no longer lies";
        }
        ASSERT_FALSE(RectIsEmpty(&reported));
        const SRECT own{900 / 20 - 4, 1500 / 20 + 4, 1000 / 20 - 4, 1400 / 20 + 4};
        const bool within = reported.xmin >= own.xmin && reported.xmax <= own.xmax && reported.ymin >= own.ymin &&
                            reported.ymax <= own.ymax;
        EXPECT_EQ(within, c.ownOnly) << reported.xmin << " " << reported.xmax << " " << reported.ymin << " "
                                     << reported.ymax;
        ASSERT_EQ(Call(Root(), "RemoveFromParent", {group}), 0);
        Play();
    }
}

// The selection sprite of an object not selected shows nothing: hiding
// and showing it marks nothing dirty (every change is marked while the
// whole of each changed object is), and the object selected afterwards
// shows its selection as a whole painting does, the same either way.
TEST_F(StageCoreDirtyArea, TheSelectionSpriteOfAnObjectNotSelectedMarksNothing)
{
    struct Step {
        const char* what;
        bool visible;
        bool select;
        bool marksDirty;   // while only what changed is marked
    };
    const std::vector<Step> steps = {
        {"hidden, not selected", false, false, false},
        {"shown, not selected", true, false, false},
        {"hidden again", false, false, false},
        {"selected", false, true, true},
        {"hidden while selected", false, false, true},
        {"shown while selected", true, false, true},
    };
    CBitBuffer last[2];
    for (const bool leaves : {true, false}) {
        SCOPED_TRACE(leaves ? "only what changed" : "the whole of each changed object");
        stagecore::SetLeavesUnchangedPixels(leaves);
        Shape(1, {{0, 0, 2560, 2560, 0xFFF0F0F0u}});
        const QXAtom square = ShapeObject(2, {{800, 800, 1600, 1600, 0xFF3060C0u}});
        Play();
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const std::size_t from = State().invalidations.size();
            if (step.select) {
                ASSERT_EQ(Call(square, "Select", {Heap::kTrue, Int(1), Num(35), Num(35), Num(50), Num(50)}), 0);
            } else {
                ASSERT_EQ(m_funcs.SetProperty(&m_handle, square, "SelectionSpriteVisible",
                                              step.visible ? Heap::kTrue : Heap::kFalse),
                          0);
            }
            Play();
            const SRECT reported = ReportedSince(from);
            EXPECT_EQ(!RectIsEmpty(&reported), step.marksDirty || !leaves);
            CBitBuffer whole;
            PaintWhole(whole);
            EXPECT_EQ(WorstDifference(m_pixels, whole), 0);
        }
        PaintWhole(last[leaves ? 0 : 1]);
    }
    EXPECT_EQ(WorstDifference(last[0], last[1]), 0);
}

// A host that says it composes the bitmap itself: a play step after a shape
// is added reports where it changed but leaves the bitmap's pixels as the
// host left them; a part asked for is painted, nothing else. Set again, a
// bitmap is the library's to paint whole at the next step.
TEST_F(StageCoreDirtyArea, ABitmapTheHostComposesIsPaintedOnlyWhereAsked)
{
    static constexpr std::uint32_t kHosts = 0xFF00FF00u, kRed = 0xFFFF0000u;
    auto fill = [this] {
        m_pixels.LockBits();
        for (int y = 0; y < kSize; ++y)
            std::fill_n(m_pixels.Row(y), kSize, kHosts);
        m_pixels.UnlockBits();
    };
    auto count = [this](std::uint32_t argb, const SRECT& r) {
        int n = 0;
        for (int y = r.ymin; y < r.ymax; ++y)
            for (int x = r.xmin; x < r.xmax; ++x)
                n += m_pixels.Row(y)[x] == argb ? 1 : 0;
        return n;
    };
    auto option = Slot<qxp::SetOption>(kQXP_SetOption);
    Play();
    fill();
    ASSERT_EQ(option(&m_handle, kQXOptionHostComposes, nullptr), 0);
    // A red square from 20 to 60 pixels.
    Shape(1, {{400, 400, 1200, 1200, kRed}});
    const std::size_t before = State().invalidations.size();
    Play();
    const SRECT whole{0, kSize, 0, kSize};
    ASSERT_GT(State().invalidations.size(), before) << "the change is reported";
    EXPECT_EQ(count(kHosts, whole), kSize * kSize) << "the host's pixels are left alone";
    Slot<qxp::DrawRect>(kQXP_DrawRect)(&m_handle, 30, 30, 50, 50);
    EXPECT_EQ(count(kRed, SRECT{30, 50, 30, 50}), 20 * 20) << "the part asked for is painted";
    EXPECT_EQ(count(kHosts, whole), kSize * kSize - 20 * 20);

    // The bitmap set again: the library paints it whole on its own.
    fill();
    QXBitmap bitmap;
    bitmap.bits = m_pixels.LockBits();
    bitmap.width = bitmap.height = kSize;
    bitmap.rowBytes = m_pixels.rowBytes();
    ASSERT_EQ(Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, &bitmap), 0);
    m_pixels.UnlockBits();
    Play();
    EXPECT_EQ(count(kHosts, whole), 0);
    EXPECT_EQ(count(kRed, SRECT{20, 60, 20, 60}), 40 * 40);
    // Without a bitmap there is nothing to compose.
    ASSERT_EQ(Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, nullptr), 0);
    EXPECT_NE(option(&m_handle, kQXOptionHostComposes, nullptr), 0);
}

} // namespace stagecoredirtyarea
