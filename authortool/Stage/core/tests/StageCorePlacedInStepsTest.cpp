// An object placed in two steps (its own matrix, then another after it, as
// a key object at a classic in-between is) is drawn at sub-pixels as the
// same two levels nested would be: each step rounded in turn, not their
// composition rounded once. A later matrix, or steps that do not compose to
// the matrix it has, leave it drawn by its matrix alone.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "StageCoreTestHost.h"
#include "playerengine/BitBuffer.h"

namespace stagecore_placed_in_steps_test {

using stagecoretest::DrawingViewFixture;
using stagecoretest::RectShape;
using stagecoretest::WorstDifference;

constexpr int kPixels = 48;
constexpr SFIXED kToPixels = 3277;   // twips to device pixels, 16.16: a little over 1/20

// How many pixels are not white.
int Inked(const CBitBuffer& b)
{
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            n += b.Pixel(x, y) != 0xFFFFFFFFu;
    return n;
}

MATRIX Moved(double scale, SCOORD tx, SCOORD ty)
{
    const auto s = static_cast<SFIXED>(scale * 65536.0);
    return MATRIX{s, 0, 0, s, tx, ty};
}

class StageCorePlacedInSteps : public DrawingViewFixture {
protected:
    void SetUp() override { SetUpDrawingView(kPixels, kToPixels); }

    std::vector<QXAtom> Numbers(const MATRIX& m)
    {
        return {Num(m.a / 65536.0), Num(m.b / 65536.0), Num(m.c / 65536.0),
                Num(m.d / 65536.0), Num(m.tx / 20.0),   Num(m.ty / 20.0)};
    }
    void Place(QXAtom sprite, const MATRIX& m) { ASSERT_EQ(Call(sprite, "TransformRaw", Numbers(m)), 0); }
    void Steps(QXAtom sprite, const MATRIX& own, const MATRIX& then)
    {
        std::vector<QXAtom> a = Numbers(own);
        const std::vector<QXAtom> b = Numbers(then);
        a.insert(a.end(), b.begin(), b.end());
        ASSERT_EQ(Call(sprite, "PlacedInSteps", a), 0);
    }
    QXAtom Sprite(QXAtom parent)
    {
        const QXAtom sprite = New("ZuzorArod.display.StageDisplayObject", {Int(++m_id)});
        EXPECT_EQ(Call(Root(), "AddChildToParent", {sprite, parent, Int(-1)}), 0);
        return sprite;
    }
    // A rectangle of 10.3 by 7.9 pixels (its edges between pixels, so that
    // where they lie shows in their coverage) in the innermost sprite
    // `place` makes, painted alone into `out`; `place` answers the top
    // sprite and the innermost.
    void Paint(const std::function<std::pair<QXAtom, QXAtom>()>& place, CBitBuffer& out)
    {
        const auto [top, innermost] = place();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        Shape(++m_id, {RectShape{0, 0, 206, 158, 0xFF2040C0u}}, innermost);
        Play();
        ASSERT_TRUE(out.CreateBits(kPixels, kPixels));
        for (int y = 0; y < kPixels; ++y)
            for (int x = 0; x < kPixels; ++x)
                out.Row(y)[x] = m_pixels.Pixel(x, y);
        ASSERT_EQ(Call(Root(), "RemoveFromParent", {top}), 0);
        Play();
    }
    // Placed by `m` alone.
    void PaintPlaced(const MATRIX& m, CBitBuffer& out)
    {
        Paint(
            [&] {
                const QXAtom s = Sprite(m_view);
                Place(s, m);
                return std::pair{s, s};
            },
            out);
    }

    std::int64_t m_id = 100;
};

// Each row: the object's own matrix and the one after it. Their offsets'
// quarter pixels lie near a half, so that rounded one after the other they
// land a quarter pixel from their sum rounded once (checked: the rows tell
// the two ways apart).
TEST_F(StageCorePlacedInSteps, ADisplayPlacedInTwoStepsIsDrawnAsTheTwoLevelsNested)
{
    const struct {
        const char* what;
        MATRIX own, then;
    } rows[] = {
        {"moved, then moved", Moved(1, 142, 87), Moved(1, 162, 112)},
        {"scaled and moved, then moved", Moved(1.5, 122, 67), Moved(1, 182, 132)},
        {"moved, then scaled and moved", Moved(1, 102, 92), Moved(0.75, 202, 47)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MATRIX composed;
        MatrixConcat(&row.own, &row.then, &composed);
        CBitBuffer nested, inSteps, once;
        ASSERT_NO_FATAL_FAILURE(Paint(
            [&] {
                const QXAtom outer = Sprite(m_view);
                Place(outer, row.then);
                const QXAtom inner = Sprite(outer);
                Place(inner, row.own);
                return std::pair{outer, inner};
            },
            nested));
        ASSERT_NO_FATAL_FAILURE(Paint(
            [&] {
                const QXAtom s = Sprite(m_view);
                Place(s, composed);
                Steps(s, row.own, row.then);
                return std::pair{s, s};
            },
            inSteps));
        ASSERT_NO_FATAL_FAILURE(PaintPlaced(composed, once));
        EXPECT_GT(Inked(nested), 60) << "the rectangle is painted";
        EXPECT_GT(WorstDifference(nested, once), 8) << "the row tells the two roundings apart";
        EXPECT_EQ(WorstDifference(inSteps, nested), 0);
    }
}

// Steps are dropped by a later matrix, and not taken when they do not
// compose to the matrix the object has: it is then drawn by that matrix
// alone, as one placed so from the start.
TEST_F(StageCorePlacedInSteps, AMatrixGivenAfterOrStepsThatDoNotComposeLeaveTheMatrixAlone)
{
    const MATRIX own = Moved(1, 142, 87), then = Moved(1, 162, 112);
    MATRIX composed;
    MatrixConcat(&own, &then, &composed);
    const MATRIX later = Moved(1, 306, 201);
    const MATRIX elsewhere = Moved(1, 140, 87);
    const struct {
        const char* what;
        MATRIX drawnBy;
        std::function<void(QXAtom)> place;
    } rows[] = {
        {"a matrix given after the steps", later,
         [&](QXAtom s) {
             Place(s, composed);
             Steps(s, own, then);
             Place(s, later);
         }},
        {"steps composing elsewhere", composed,
         [&](QXAtom s) {
             Place(s, composed);
             Steps(s, elsewhere, then);
         }},
        {"steps kept, then steps composing elsewhere", composed,
         [&](QXAtom s) {
             Place(s, composed);
             Steps(s, own, then);
             Steps(s, elsewhere, then);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CBitBuffer shown, alone;
        ASSERT_NO_FATAL_FAILURE(Paint(
            [&] {
                const QXAtom s = Sprite(m_view);
                row.place(s);
                return std::pair{s, s};
            },
            shown));
        ASSERT_NO_FATAL_FAILURE(PaintPlaced(row.drawnBy, alone));
        EXPECT_GT(Inked(alone), 60) << "the rectangle is painted";
        EXPECT_EQ(WorstDifference(shown, alone), 0);
    }
}

} // namespace stagecore_placed_in_steps_test
