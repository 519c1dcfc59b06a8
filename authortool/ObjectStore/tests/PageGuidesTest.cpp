// Ruler guides and scale-9 guides of a page.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Geometry/ShapeStyle.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicPage.h"
#include "TestDocument.h"
#include "TimelineFixture.h"

namespace pageguidestest {

// Joins the guides in stored order with single spaces: a vertical guide at 100 and a horizontal
// one at 50 give "v100 h50", an empty vector gives "". A comparison therefore fails on a wrong
// order as well as on a wrong position.
std::string Guides(const VectorOfCGuideLine& guides)
{
    std::string out;
    for (const CGuideLine& g : guides)
        out += std::string(out.empty() ? "" : " ") + (g.IsVertical() ? "v" : "h") + std::to_string(g.Location());
    return out;
}

// Both x edges come before both y edges, the order in which the SRECT initialisers in these tests
// are written too.
std::string Rect(const SRECT& r)
{
    return std::to_string(r.xmin) + "," + std::to_string(r.xmax) + "," + std::to_string(r.ymin) + "," +
           std::to_string(r.ymax);
}

// Tests all four edges, so a rectangle reset only in part does not pass.
bool IsAllEmpty(const SRECT& r)
{
    return r.xmin == rectEmptyValue && r.xmax == rectEmptyValue && r.ymin == rectEmptyValue &&
           r.ymax == rectEmptyValue;
}

class PageGuidesTest : public ::testing::Test
{
protected:
    // A keyframe whose content covers `content` (empty: nothing).
    void Content(SRECT content)
    {
        // The layer is added for empty content too, so that case means a keyframe without
        // children, not a page without layers.
        CPicLayer* layer = t.AddLayer({5});
        if (!RectIsEmpty(&content)) {
            auto* probe = new Probe("content");
            probe->m_ownRect = content;
            layer->FindFrame(0)->AddChild(probe);
        }
    }

    TimelineDocument t;
};

TEST_F(PageGuidesTest, Scale9GuidesComeFromTheGridTheContentOrTheOrigin)
{
    struct Case
    {
        const char* name;
        SRECT stored;
        SRECT content;
        const char* guides;
    };
    const SRECT none{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    // Without a stored grid the guides sit a quarter of the size in from the edges: 400 by 200
    // gives 0+100, 0+50, 400-100 and 200-50. A size of 7 divides down to 1, so -7..0 and 3..10
    // give -6, 4, -1 and 9. Empty content falls back to 100 on both sides of the origin, and a
    // stored grid wins over the content.
    const Case cases[] = {
        {"empty content", none, none, "v-100 h-100 v100 h100"},
        {"content 400 by 200", none, SRECT{0, 400, 0, 200}, "v100 h50 v300 h150"},
        {"odd sizes truncate", none, SRECT{-7, 0, 3, 10}, "v-6 h4 v-1 h9"},
        {"stored grid", SRECT{10, 90, 20, 80}, SRECT{0, 400, 0, 200}, "v10 h20 v90 h80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page stays detached while its layers and the scene's grid are exchanged. The owner
        // is set again last, because the guides are read straight after it with no call of
        // InitScale9Guides in between.
        t.content->SetOwner(nullptr);
        // Ends because a deleted layer leaves the page's child list, so the next call answers the
        // following layer or null.
        while (CPicObj* layer = t.content->GetFirstChild())
            delete layer;
        Content(c.content);
        t.scene.SetScale9(true);
        t.scene.SetScale9Rect(c.stored);
        t.content->SetOwner(&t.scene);
        EXPECT_EQ(Guides(t.content->GetScale9Guides()), c.guides);
        for (const CGuideLine& g : t.content->GetScale9Guides())
            EXPECT_TRUE(g.IsDirty());
    }
}

TEST_F(PageGuidesTest, TheGridIsNormalisedAndOnlyAnsweredWithScale9On)
{
    t.scene.SetScale9(true);
    t.content->InitScale9Guides();
    SRECT r;
    ASSERT_TRUE(t.content->GetScale9Rect(r));
    EXPECT_EQ(Rect(r), "-100,100,-100,100");

    // The left guide dragged past the right one, the top below the bottom.
    t.content->GetScale9Guides()[0].SetLocation(true, 300);
    // The guides are stored as left, top, right, bottom. With left at 300 and top at 250 against
    // right and bottom at 100, the grid swaps both pairs and reads 100..300 by 100..250.
    t.content->GetScale9Guides()[1].SetLocation(false, 250);
    ASSERT_TRUE(t.content->GetScale9Rect(r));
    EXPECT_EQ(Rect(r), "100,300,100,250");
    ASSERT_TRUE(t.content->GetClampedScale9Rect(r));
    EXPECT_EQ(Rect(r), "100,300,100,250");
    // A clamped grid set by hand is answered as it is, in place of the one derived from the
    // guides.
    t.content->SetClampedScale9Rect(SRECT{1, 2, 3, 4});
    ASSERT_TRUE(t.content->GetClampedScale9Rect(r));
    EXPECT_EQ(Rect(r), "1,2,3,4");

    // Scale-9 off: no grid, although the guides are still stored.
    t.scene.SetScale9(false);
    EXPECT_FALSE(t.content->GetScale9Rect(r));
    // A refused query still writes its output: r held 1,2,3,4 before the call and must not keep
    // it.
    EXPECT_TRUE(IsAllEmpty(r));
    EXPECT_FALSE(t.content->GetClampedScale9Rect(r));
    EXPECT_TRUE(IsAllEmpty(r));
    EXPECT_EQ(t.content->GetScale9Guides().size(), 4u);

    // On again with fewer than four guides: still no grid.
    t.scene.SetScale9(true);
    t.content->GetScale9Guides().pop_back();
    EXPECT_FALSE(t.content->GetScale9Rect(r));
    EXPECT_TRUE(IsAllEmpty(r));
    t.content->ClearScale9Guides();
    EXPECT_FALSE(t.content->GetScale9Rect(r));

    // SetScale9Rect builds the guides whatever the setting.
    t.scene.SetScale9(false);
    t.content->SetScale9Rect(SRECT{5, 6, 7, 8});
    EXPECT_EQ(Guides(t.content->GetScale9Guides()), "v5 h7 v6 h8");
    // Guides are compared by value: a separate object with the same direction and location counts
    // as one of the four, while the same location in the other direction does not.
    const CGuideLine copy(true, 6);
    EXPECT_TRUE(t.content->IsScale9Guide(&copy));
    const CGuideLine other(false, 6);
    EXPECT_FALSE(t.content->IsScale9Guide(&other));
    // From x = 9 the guide v5 is 4 away, which is not below the tolerance of 4, and v6 is 3 away.
    // The horizontal guides are 7 and 8 away from y = 0, so the answer is the third guide.
    EXPECT_EQ(t.content->FindScale9Guide(SPOINT{9, 0}, 4), &t.content->GetScale9Guides()[2]);
    // Off, InitScale9Guides leaves none.
    t.content->InitScale9Guides();
    EXPECT_TRUE(t.content->GetScale9Guides().empty());
}

TEST_F(PageGuidesTest, ClampingKeepsTheGridOneTwipInsideTheShape)
{
    const SRECT bounds{0, 1000, 0, 500};
    struct Case
    {
        SRECT grid;
        const char* clamped;
    };
    // The limits are 1..999 and 1..499. An edge on or beyond the bounds moves to the limit, as -50
    // to 1 and 2000 to 999, and an edge already on the limit stays.
    const Case cases[] = {
        {SRECT{100, 900, 50, 450}, "100,900,50,450"},
        {SRECT{0, 1000, 0, 500}, "1,999,1,499"},
        {SRECT{-50, 2000, 1, 499}, "1,999,1,499"},
        {SRECT{1, 999, -3, 600}, "1,999,1,499"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rect(CPicPage::ClampScale9Rect(c.grid, bounds)), c.clamped);
}

TEST_F(PageGuidesTest, RulerGuidesAreFoundByTheNearestLocation)
{
    CGuideLine v100(true, 100);
    CGuideLine v110(true, 110);
    CGuideLine h105(false, 105);
    t.content->ClearGuides();
    // Settles the page's own changes first, so that the kSelfChanged bit tested below comes from
    // AddGuide.
    t.content->CalcUpdateSelf();
    t.content->AddGuide(v100);
    EXPECT_TRUE(t.content->GetStateBits() & CPicObj::kSelfChanged);
    t.content->AddGuide(v110);
    t.content->AddGuide(h105);
    EXPECT_TRUE(t.content->GetGuides()[0].IsDirty());

    VectorOfCGuideLine& g = t.content->GetGuides();
    struct Case
    {
        SPOINT point;
        int tolerance;
        int expected;  // index, -1 none
    };
    // A vertical guide is measured against the point's x, a horizontal one against its y. The
    // nearest wins if its distance is strictly below the tolerance.
    const Case any[] = {
        {{104, 0}, 10, 0},     // 4 from v100, 6 from v110
        {{105, 0}, 10, 0},     // equal distances: the first
        {{108, 104}, 10, 2},   // h105 is 1 away
        {{130, 0}, 20, -1},    // 20 away from v110: not below the tolerance
        {{130, 0}, 21, 1},
        {{500, 500}, 10, -1},
    };
    for (const Case& c : any) {
        SCOPED_TRACE(c.point.x);
        EXPECT_EQ(t.content->FindGuide(c.point, c.tolerance),
                  c.expected < 0 ? nullptr : &g[static_cast<size_t>(c.expected)]);
    }
    // With a direction given, guides of the other one are passed over: v110 is found at distance 2
    // although h105 is only 1 away.
    EXPECT_EQ(t.content->FindGuide(SPOINT{108, 104}, true, 10), &g[1]);
    EXPECT_EQ(t.content->FindGuide(SPOINT{108, 104}, false, 10), &g[2]);

    // Equal to the stored v100 but not an element of the vector. DeleteGuide goes by address, so
    // nothing is removed.
    CGuideLine outside(true, 100);
    t.content->DeleteGuide(&outside);
    EXPECT_EQ(g.size(), 3u);
    // The found pointer points into the vector, so it is used at once and not kept across the
    // deletion.
    t.content->DeleteGuide(t.content->FindGuide(SPOINT{109, 0}, 5));
    EXPECT_EQ(Guides(g), "v100 h105");
    t.content->ClearGuides();
    EXPECT_TRUE(g.empty());
}

// A guide is stroked over the drawn area only (a dashed line across the
// whole reach would run out of dashes before reaching the stage), and a
// dashed guide's stretch starts on the whole line's dash pattern, so a part
// of the view redrawn shows its dashes where the whole view has them.
TEST(GuideSpan, GuidesAreStrokedOverTheClipOnTheWholeLinesDashes)
{
    SHAPE_LINE dashed, solid;
    ShapeEmptyLine(&dashed);
    dashed.style = SHAPE_LINE::lineDashed;
    dashed.param1 = 80;
    dashed.param2 = 80;
    ShapeEmptyLine(&solid);
    // A low end above the high end asks for the whole reach of the line instead of a clipped part.
    const GuideSpan whole = VisibleGuideSpan(1, 0, &dashed);
    EXPECT_LT(whole.from, -1000000);
    EXPECT_GT(whole.to, 1000000);
    EXPECT_EQ(whole.from, -whole.to);
    struct Case
    {
        int32_t low, high;
    };
    const Case clips[] = {{0, 11000}, {-7, 13}, {4321, 4322}, {-6400, 6399}, {-2000000000, 2000000000},
                          {1999999000, 2000000000}};
    for (const Case& c : clips) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        const GuideSpan d = VisibleGuideSpan(c.low, c.high, &dashed);
        const GuideSpan s = VisibleGuideSpan(c.low, c.high, &solid);
        for (const GuideSpan& span : {d, s}) {
            EXPECT_GE(span.from, whole.from);
            EXPECT_LE(span.to, whole.to);
        }
        // A clip entirely outside the reach must give an empty span, and the coverage checks below
        // would make no sense for it.
        if (c.high < whole.from || c.low > whole.to) {
            EXPECT_GE(d.from, d.to) << "nothing of the guide in the clip";
            continue;
        }
        // Coverage is required only where clip and reach overlap, since a clip may be wider than
        // the line.
        EXPECT_LE(d.from, std::max(c.low, whole.from));
        EXPECT_GE(d.to, std::min(c.high, whole.to));
        // One dash and one gap of 80 make a period of 160. A start that is whole periods away from
        // the full line's start keeps the dashes in place.
        EXPECT_EQ((int64_t{d.from} - whole.from) % 160, 0) << "on the whole line's dashes";
        // For the clip 0..11000 the span may be at most 11000 + 2880 + 160 = 14040 long. The sum
        // is taken in 64 bits because the widest clip, 4000000000 long, does not fit in 32.
        EXPECT_LE(int64_t{d.to} - d.from, int64_t{c.high} - c.low + 2 * 1440 + 160) << "only over the clip";
        EXPECT_EQ(s.to, d.to);
    }
}

} // namespace pageguidestest
