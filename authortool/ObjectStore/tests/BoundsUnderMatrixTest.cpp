// A symbol's timeline measured under a matrix, as the exporters measure an
// instance's frame: the record's matrix places everything that is added,
// transformation points and a classic tween's in-between frames included.
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicSymbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/tests/SymbolFixture.h"

using namespace symboltest;

namespace {

// Measures small timelines through the matrix of a bounds record and compares the result with the
// same content placed by other means. The helpers fill a symbol's keyframes with boxes, groups,
// tweens or clips, and Measured takes the bounds of one frame. Upright placements must match the
// transformed plain bounds exactly, turned and skewed ones must match a frame built by hand from
// the box corners, and the drag's way of measuring must match Measured. Rectangles are written
// xmin, xmax, ymin, ymax, and matrices a, b, c, d, tx, ty with fixed1 as 1.
std::string Text(const SRECT& r)
{
    return "(" + std::to_string(r.xmin) + "," + std::to_string(r.ymin) + ")-(" + std::to_string(r.xmax) + "," +
           std::to_string(r.ymax) + ")";
}

// A group holding a filled box, placed by its own matrix.
CPicShape* AddGroup(CPicObj* parent, SRECT box, SCOORD tx, SCOORD ty)
{
    auto* group = new CPicShape(false);
    parent->AddChild(group, CPicObj::kLast);
    // The box is given in the group's own space and the matrix below moves it: 0 to 1000 by 0 to
    // 500 placed at (4000, 2000) covers 4000 to 5000 by 2000 to 2500.
    picshapetest::AddFilledRect(group, box, 0xff3366ccu);
    MATRIX at{fixed1, 0, 0, fixed1, tx, ty};
    group->SetMatrix(&at);
    return group;
}

// Walks from the page's content to its first layer and that layer's first keyframe. The index
// counts keyframes, not frames: in a symbol built with {4, 1}, index 1 is the keyframe at frame 4.
// Nothing is checked on the way, so the keyframe must exist.
CPicFrame* KeyOf(CDocumentPage* page, int index)
{
    auto* frame = static_cast<CPicFrame*>(page->GetContent()->GetFirstChild()->GetFirstChild());
    for (int i = 0; i < index; ++i)
        frame = static_cast<CPicFrame*>(frame->GetNext());
    return frame;
}

// A new symbol `id` of a classic tween over four frames between two groups
// of one box, the second 4000 x 2000 twips on.
CDocumentPage* TweenOfTwoGroups(SymbolDocument& d, uint32_t id)
{
    // The first keyframe spans four frames and the second follows at frame 4, so frame 2 is half
    // way and lies (2000, 1000) from the start.
    CDocumentPage* page = d.AddSymbol(id, {4, 1}, {0, 1});
    AddGroup(KeyOf(page, 0), SRECT{0, 1000, 0, 500}, 0, 0);
    AddGroup(KeyOf(page, 1), SRECT{0, 1000, 0, 500}, 4000, 2000);
    KeyOf(page, 0)->SetKeyMode(CPicFrame::kClassicTween);
    return page;
}

// A new symbol `id` whose one frame holds a clip of `inside` placed at
// (700, 400) twips.
CDocumentPage* ClipHolding(SymbolDocument& d, CDocumentPage* inside, uint32_t id)
{
    CDocumentPage* page = d.AddSymbol(id, {1}, {0});
    auto* clip = new CPicSymbol(false);
    KeyOf(page, 0)->AddChild(clip, CPicObj::kLast);
    clip->Attach(inside);
    MATRIX at{fixed1, 0, 0, fixed1, 700, 400};
    clip->SetMatrix(&at);
    return page;
}

// The exporters' measure: strokes and centres in, exact, through `m`, over
// the one frame.
SRECT Measured(CDocumentPage* page, int frame, const MATRIX& m)
{
    CPicBounds bounds;
    bounds.m_includeCenters = true;
    bounds.m_extra = true;
    bounds.m_matrix = m;
    // Both ends of the window are set to the frame. Left at its default, the window would let in
    // the whole timeline, and a tween would be measured over its full path.
    bounds.m_windowFirst = bounds.m_windowLast = frame;
    page->GetContent()->GetBounds(&bounds, false, true);
    return bounds.m_rect;
}

TEST(BoundsUnderMatrix, ATimelineMeasuredThroughAMatrixIsItsOwnBoundsPlacedByIt)
{
    SymbolDocument d;
    const struct
    {
        const char* name;
        int frame;  // the frame measured
        // Called once, when the loop reaches the row. All rows build into the same document, so
        // each symbol needs an id of its own.
        std::function<CDocumentPage*()> build;
    } contents[] = {
        {"a group with its transformation point", 0,
         [&] {
             CDocumentPage* page = d.AddSymbol(1, {1}, {0});
             CPicShape* group = AddGroup(KeyOf(page, 0), SRECT{0, 2000, 0, 1000}, 500, 300);
             const SPOINT pivot{2900, 1700};  // off the box
             group->SetCenter(&pivot);
             return page;
         }},
        {"a group in a group, the inner one with its point", 0,
         [&] {
             CDocumentPage* page = d.AddSymbol(2, {1}, {0});
             CPicShape* outer = AddGroup(KeyOf(page, 0), SRECT{0, 400, 0, 400}, 200, 100);
             // Two matrices add up before the record's own applies: this box starts at (200 + 800,
             // 100 + 900), which is (1000, 1000) in the symbol.
             CPicShape* inner = AddGroup(outer, SRECT{0, 1000, 0, 600}, 800, 900);
             const SPOINT pivot{-300, 2000};
             inner->SetCenter(&pivot);
             return page;
         }},
        {"a drawing with its transformation point", 0,
         [&] {
             CDocumentPage* page = d.AddSymbol(3, {1}, {0});
             CPicFrame* key = KeyOf(page, 0);
             picshapetest::AddFilledRect(key, SRECT{100, 1500, 200, 900}, 0xff00aa00u);
             CPicShape* drawing = AddGroup(key, SRECT{0, 600, 0, 600}, 1800, 0);
             drawing->SetFloater(true);
             // Past the drawing's box at high x and at low y, so that counting the point stretches
             // two sides of the measured rectangle.
             const SPOINT pivot{3000, -400};
             drawing->SetCenter(&pivot);
             return page;
         }},
        {"a classic tween between two groups, half way", 2,
         [&] {
             return TweenOfTwoGroups(d, 4);
         }},
        {"a motion tween of a clip, half way", 4,
         [&] {
             // The scene's own keyframe: a clip moved by 3000 x 1500 twips
             // over ten frames.
             CPicSymbol* clip = d.Place(d.AddSymbol(7, {1}));
             MATRIX at{fixed1, 0, 0, fixed1, 2000, 1000};
             clip->SetMatrix(&at);
             d.key->SetDuration(10);
             int last = 0;
             CFrameSelection selection;
             EXPECT_TRUE(d.key->CreateNewMotionObject(nullptr, last, selection));
             // The move has to be made at the last of the ten frames. Made at frame 0, it would
             // shift the start of the tween instead of its end.
             d.content->SetCurrentFrame(9);
             MATRIX move{fixed1, 0, 0, fixed1, 3000, 1500};
             d.Begin();
             clip->Transform(&move);
             d.End();
             d.content->SetCurrentFrame(0);
             // Works out the in-between frames before anything is measured. The check that follows
             // makes sure frame 4 has its entry, as the row is about an in-between frame and not a
             // keyframe.
             d.key->CalcMotionObjectBetween(0, -1);
             EXPECT_NE(d.key->GetBetweenInfo(4, 0), nullptr);
             return &d.scene;
         }},
        {"a clip holding a group with its point", 0,
         [&] {
             CDocumentPage* inside = d.AddSymbol(5, {1}, {0});
             CPicShape* group = AddGroup(KeyOf(inside, 0), SRECT{0, 800, 0, 800}, 0, 0);
             // The group sits at the symbol's origin, so the point lies well past the box, which
             // ends at 800. The clip then moves both by (700, 400).
             const SPOINT pivot{1600, 1600};
             group->SetCenter(&pivot);
             return ClipHolding(d, inside, 6);
         }},
    };
    const struct
    {
        const char* name;
        // No placement here turns or skews, because only then is the transformed rectangle still
        // the tight frame of the content. The flip sends x to 10000 - x, so the right edge of the
        // content becomes the left edge of the result.
        MATRIX m;
    } placements[] = {
        {"moved", MATRIX{fixed1, 0, 0, fixed1, 6000, -2500}},
        {"doubled and moved", MATRIX{2 * fixed1, 0, 0, 2 * fixed1, -1000, 3000}},
        {"halved across", MATRIX{fixed1 / 2, 0, 0, fixed1, 400, 400}},
        {"flipped", MATRIX{-fixed1, 0, 0, fixed1, 10000, 0}},
    };
    MATRIX identity;
    MatrixIdentity(&identity);
    for (const auto& c : contents) {
        CDocumentPage* page = c.build();
        const SRECT own = Measured(page, c.frame, identity);
        // Two empty rectangles would agree under every placement and prove nothing.
        ASSERT_FALSE(RectIsEmpty(&own)) << c.name;
        for (const auto& p : placements) {
            SCOPED_TRACE(std::string(c.name) + ", " + p.name);
            SRECT expected;
            MatrixTransformRect(&p.m, &own, &expected);
            EXPECT_EQ(Text(Measured(page, c.frame, p.m)), Text(expected));
        }
    }
}

// Two boxes at opposite corners of a group: turned, the pair's frame is
// narrower than its upright rectangle turned.
constexpr SRECT kNear{0, 400, 0, 400};
// Together with kNear this makes an upright frame from (0, 0) to (2000, 1000), with two corners
// left empty. As it starts at 0, kFar.xmax and kFar.ymax are also the pair's width and height,
// which a later check relies on.
constexpr SRECT kFar{1600, 2000, 600, 1000};

CPicShape* AddPair(CPicObj* parent, SCOORD tx, SCOORD ty)
{
    auto* group = new CPicShape(false);
    parent->AddChild(group, CPicObj::kLast);
    for (const SRECT& box : {kNear, kFar})
        picshapetest::AddFilledRect(group, box, 0xff3366ccu);
    MATRIX at{fixed1, 0, 0, fixed1, tx, ty};
    group->SetMatrix(&at);
    return group;
}

// The frame of the pair's eight corners, moved by (dx, dy) and placed by `m`.
SRECT PairPlaced(SCOORD dx, SCOORD dy, const MATRIX& m)
{
    SRECT r;
    RectSetEmpty(&r);
    for (const SRECT& box : {kNear, kFar})
        for (const SPOINT corner : {SPOINT{box.xmin, box.ymin}, SPOINT{box.xmax, box.ymin}, SPOINT{box.xmin, box.ymax},
                                    SPOINT{box.xmax, box.ymax}}) {
            // The shift comes before the matrix, because it is the pair's place inside the
            // timeline. Applied afterwards, it would not be turned or scaled along with the boxes.
            const SPOINT moved{corner.x + dx, corner.y + dy};
            SPOINT placed;
            MatrixTransformPoint(&m, &moved, &placed);
            RectUnionPoint(&placed, &r);
        }
    return r;
}

// Builds a turn about the origin followed by a move, each factor rounded to the nearest
// fixed-point step. At 30 degrees without a move, the point (1000, 0) goes to about (866, 500).
MATRIX Turned(double degrees, SCOORD tx, SCOORD ty)
{
    const double r = degrees * 3.14159265358979323846 / 180;
    const auto fx = [](double v) { return static_cast<SFIXED>(std::lround(v * fixed1)); };
    return MATRIX{fx(std::cos(r)), fx(std::sin(r)), fx(-std::sin(r)), fx(std::cos(r)), tx, ty};
}

// Turned or skewed, an instance's frame is measured round the drawings it
// places, at an in-between frame too: not round its upright rectangle turned,
// which reaches past the drawings at its empty corners.
TEST(BoundsUnderMatrix, ATurnedOrSkewedPlacementIsMeasuredRoundTheDrawingsItPlaces)
{
    SymbolDocument d;
    const struct
    {
        const char* name;
        int frame;
        // Each page is built on the spot by calling its lambda in the table, so all of them exist
        // before the first one is measured.
        CDocumentPage* page;
    } contents[] = {
        {"a pair of boxes in a group", 0,
         [&] {
             CDocumentPage* page = d.AddSymbol(1, {1}, {0});
             AddPair(KeyOf(page, 0), 300, 200);
             return page;
         }()},
        {"a classic tween of the pair, half way", 2,
         [&] {
             CDocumentPage* page = d.AddSymbol(2, {4, 1}, {0, 1});
             AddPair(KeyOf(page, 0), 0, 0);
             AddPair(KeyOf(page, 1), 4000, 2000);
             KeyOf(page, 0)->SetKeyMode(CPicFrame::kClassicTween);
             return page;
         }()},
        {"a classic tween of the pair, a quarter of the way", 1,
         [&] {
             CDocumentPage* page = d.AddSymbol(3, {4, 1}, {0, 1});
             AddPair(KeyOf(page, 0), 0, 0);
             // A quarter of (-4000, 8000) is (-1000, 2000), a whole number of twips, so the
             // in-between adds no rounding of its own to the shift.
             AddPair(KeyOf(page, 1), -4000, 8000);
             KeyOf(page, 0)->SetKeyMode(CPicFrame::kClassicTween);
             return page;
         }()},
    };
    const struct
    {
        const char* name;
        MATRIX m;
    } placements[] = {
        {"turned 30 degrees", Turned(30, 0, 0)},
        {"turned -45 degrees and moved", Turned(-45, 5000, -1200)},
        {"turned 120 degrees and doubled",
         [] {
             MATRIX m = Turned(120, 700, 700);
             // Only the linear part is doubled; the move stays at (700, 700).
             m.a *= 2, m.b *= 2, m.c *= 2, m.d *= 2;
             return m;
         }()},
        {"skewed", MATRIX{fixed1, 0, -fixed1 / 2, fixed1, 100, 0}},
    };
    MATRIX identity;
    MatrixIdentity(&identity);
    for (const auto& c : contents) {
        // Upright, the pair's frame tells how far its frame moved it.
        const SRECT own = Measured(c.page, c.frame, identity);
        // The in-between may only have shifted the pair. With its size still 2000 by 1000, the
        // corner at own.xmin and own.ymin is the whole shift, and PairPlaced can use it.
        ASSERT_EQ(own.xmax - own.xmin, kFar.xmax) << c.name;
        ASSERT_EQ(own.ymax - own.ymin, kFar.ymax) << c.name;
        for (const auto& p : placements) {
            SCOPED_TRACE(std::string(c.name) + ", " + p.name);
            const SRECT expected = PairPlaced(own.xmin, own.ymin, p.m);
            SRECT loose;
            MatrixTransformRect(&p.m, &own, &loose);
            const auto around = [](const SRECT& r) { return (r.xmax - r.xmin) + (r.ymax - r.ymin); };
            // Width plus height of the loose rectangle must clearly exceed that of the tight one.
            // For the pair turned by 30 degrees it is about 2232 + 1866 against 1632 + 1866, so
            // measuring the turned rectangle instead of the drawings cannot pass.
            ASSERT_GT(around(loose), around(expected) + 200) << "the fixture tells the two apart";
            const SRECT measured = Measured(c.page, c.frame, p.m);
            // Corners are rounded to whole twips on both sides, so a difference of two is allowed,
            // far below the gap of more than 200 demanded above.
            EXPECT_NEAR(measured.xmin, expected.xmin, 2) << Text(measured) << " against " << Text(expected);
            EXPECT_NEAR(measured.xmax, expected.xmax, 2) << Text(measured) << " against " << Text(expected);
            EXPECT_NEAR(measured.ymin, expected.ymin, 2) << Text(measured) << " against " << Text(expected);
            EXPECT_NEAR(measured.ymax, expected.ymax, 2) << Text(measured) << " against " << Text(expected);
        }
    }
}

// A drag measures without the exact flag and leaves empty frames out; its
// record's matrix (and an in-between's) places the drawings as the
// exporters' exact measure places them.
TEST(BoundsUnderMatrix, TheDragsMeasurePlacesDrawingsByItsMatrixAsTheExactMeasureDoes)
{
    SymbolDocument d;
    const struct
    {
        const char* name;
        int frame;
        CDocumentPage* page;
    } contents[] = {
        {"a group", 0,
         [&] {
             CDocumentPage* page = d.AddSymbol(1, {1}, {0});
             AddGroup(KeyOf(page, 0), SRECT{0, 2000, 0, 1000}, 500, 300);
             return page;
         }()},
        {"a classic tween between two groups, half way", 2,
         [&] {
             return TweenOfTwoGroups(d, 2);
         }()},
        {"a clip holding a group", 0,
         [&] {
             CDocumentPage* inside = d.AddSymbol(3, {1}, {0});
             // Through the clip the box covers 800 to 1600 by 400 to 1200. The "moved" placement
             // takes it to 6800 to 7600 by -2100 to -1300, and both measures have to say so.
             AddGroup(KeyOf(inside, 0), SRECT{0, 800, 0, 800}, 100, 0);
             return ClipHolding(d, inside, 4);
         }()},
    };
    const struct
    {
        const char* name;
        MATRIX m;
    } placements[] = {
        {"upright", MATRIX{fixed1, 0, 0, fixed1, 0, 0}},
        {"moved", MATRIX{fixed1, 0, 0, fixed1, 6000, -2500}},
        {"doubled and moved", MATRIX{2 * fixed1, 0, 0, 2 * fixed1, -1000, 3000}},
        {"flipped", MATRIX{-fixed1, 0, 0, fixed1, 10000, 0}},
    };
    for (const auto& c : contents) {
        for (const auto& p : placements) {
            SCOPED_TRACE(std::string(c.name) + ", " + p.name);
            CPicBounds drag;
            drag.m_includeCenters = true;
            // Leaves out areas without size. The contents are filled boxes with no transformation
            // point set, so the drag has nothing to drop that the exact measure would count.
            drag.m_skipEmpty = true;
            drag.m_matrix = p.m;
            drag.m_windowFirst = drag.m_windowLast = c.frame;
            c.page->GetContent()->GetBounds(&drag, false, true);
            // Compared without tolerance, as the placements only move, scale or flip.
            EXPECT_EQ(Text(drag.m_rect), Text(Measured(c.page, c.frame, p.m)));
        }
    }
}

} // namespace
