// Glyph outlines: engine outlines and their cache, traced small text and
// its buckets, the curve sinks and the three consumers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <cstdint>

#include "FontManagement/GlyphOutline.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Geometry/Curve.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/TextStyle.h"

namespace {

// Counts what arrives.
class Counter : public CGlyphOutline
{
public:
    // Counts and bounds add up over successive GetOutline calls; a test that wants the figures of
    // one glyph has to reset them first.
    void AddCurve(CURVE* curve) override
    {
        ++curves;
        SRECT b;
        CurveTightBounds(curve, &b);
        RectUnion(&bounds, &b, &bounds);
    }
    void Close() override { ++closes; }
    int curves = 0;
    int closes = 0;
    // Starts as the empty rectangle, so the first union gives the bounds of the first curve and
    // not a box stretched to the origin.
    SRECT bounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
};

class GlyphOutlineTest : public ::testing::Test
{
protected:
    // Runs once before the first test object is built, and so before the CTextStyle member below
    // is constructed.
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without the fonts reports
        // skips and not failures.
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        style.SetDefault(false);
        ASSERT_TRUE(style.StyleSetFont(u"DejaVu Sans"));
        style.size = 2048;
    }

    fonttest::ManagedFonts fonts;
    CTextStyle style;
};

TEST_F(GlyphOutlineTest, LettersGiveTheirContoursAndSpacesAnEmptyCachedOutline)
{
    Counter o;
    o.SetStyle(&style);
    ASSERT_TRUE(o.GetOutline(u'o'));
    EXPECT_EQ(o.closes, 2) << "an o is two contours";
    EXPECT_GT(o.curves, 4);
    // At 2048 twips to the em the outline is in twips: an o of DejaVu Sans
    // stands on the baseline, about half an em high.
    EXPECT_NEAR(o.bounds.ymax, 0, 40);
    // With y down and the baseline at 0, the letter lies at negative y. Half of the 2048 em is
    // 1024, well within 900 to 1300.
    EXPECT_GT(o.bounds.ymax - o.bounds.ymin, 900);
    EXPECT_LT(o.bounds.ymax - o.bounds.ymin, 1300);

    Counter space;
    space.SetStyle(&style);
    // The cache is shared by the tests in the process, so only the change in its count says
    // something, and a full ring stays at 1024.
    const int before = GlyphOutlineCacheCount();
    EXPECT_TRUE(space.GetOutline(u' '));
    EXPECT_EQ(space.curves, 0);
    EXPECT_GE(GlyphOutlineCacheCount(), std::min(before + 1, 1024));
    // The second request must succeed too: an outline without curves is a valid cached answer and
    // not a failed fetch.
    EXPECT_TRUE(space.GetOutline(u' '));
    EXPECT_EQ(space.curves, 0);

    CCompareGlyph compare;
    compare.SetStyle(&style);
    PATH path;
    const SRECT r{0, 100, 0, 100};
    PathMakeRect(&path, &r);
    EXPECT_EQ(compare.ComparePath(u' ', &path, nullptr), 3) << "no curves";
    // This square reaches far beyond an o of about 1000 twips, so the path encloses the whole
    // glyph, for which the answer is 2.
    const SRECT big{-100000, 100000, -100000, 100000};
    PATH all;
    PathMakeRect(&all, &big);
    EXPECT_EQ(compare.ComparePath(u'o', &all, nullptr), 2);
}

TEST_F(GlyphOutlineTest, FauxStylesAreNotReplayedFromAPlainOutline)
{
    CTextStyle italic = style;
    italic.italic = 1;
    Counter plain;
    // Style and character are the same in both requests and only this flag differs. The unslanted
    // outline is fetched first, so a cache that ignored the flag would hand it to the second
    // request.
    plain.applyFauxStyles = false;
    plain.SetStyle(&italic);
    ASSERT_TRUE(plain.GetOutline(u'l'));
    Counter slanted;
    slanted.SetStyle(&italic);
    ASSERT_TRUE(slanted.GetOutline(u'l'));
    EXPECT_GT(slanted.bounds.xmax - slanted.bounds.xmin, plain.bounds.xmax - plain.bounds.xmin + 100)
        << "the slanted l is wider than the plain one fetched before it";
}

TEST_F(GlyphOutlineTest, TheRingHolds1024OutlinesAndReplacesTheOldest)
{
    // One context serves all requests, so its curve count is set to 0 before each fetch that is
    // measured.
    Counter o;
    o.SetStyle(&style);
    // 1024 fresh characters fill every slot; the first of them sits where
    // the 1025th goes.
    const uint16_t first = 0x4E00;
    for (uint16_t c = first; c < first + 1024; ++c)
        ASSERT_TRUE(o.GetOutline(c));
    EXPECT_EQ(GlyphOutlineCacheCount(), 1024);
    o.curves = 0;
    // A hit, which leaves the order of replacement alone: first + 1 remains the next to go after
    // first, although it has just been used.
    ASSERT_TRUE(o.GetOutline(first + 1));
    const int replayed = o.curves;
    // With first at 0x4E00 this is 0x5200, the 1025th character, and it takes the slot of 0x4E00.
    ASSERT_TRUE(o.GetOutline(uint16_t(first + 1024)));
    // The oldest (first) was replaced: fetching it again is a miss that
    // takes the slot of first + 1.
    ASSERT_TRUE(o.GetOutline(first));
    o.curves = 0;
    ASSERT_TRUE(o.GetOutline(first + 2));
    EXPECT_EQ(o.curves, replayed) << "first + 2 is still cached and replays the same curves";
    EXPECT_EQ(GlyphOutlineCacheCount(), 1024);
}

TEST_F(GlyphOutlineTest, OutlineMissesPastTheRingReuseTheOpenedFaceFile)
{
    Counter o;
    o.SetStyle(&style);
    ASSERT_TRUE(o.GetOutline(u'A'));
    const int curvesOfA = o.curves;
    const SRECT boundsOfA = o.bounds;
    // The open count covers the whole process, so only the difference across the loop is judged.
    const uint64_t opensBefore = fontaro::FaceFileOpenCount();
    // 3000 distinct characters overrun the ring of 1024: every one is a
    // miss, fetched once through this context and once through a fresh
    // bounds context (as a text export asks for each glyph).
    const uint16_t first = 0x5000;
    for (uint16_t c = first; c < first + 3000; ++c) {
        ASSERT_TRUE(o.GetOutline(c));
        // A new context on each pass has no state from the pass before, so an open face kept only
        // inside a context would show up as one open per character.
        CGlyphBounds b;
        b.SetStyle(&style);
        SRECT r;
        b.GetBounds(c, &r);
    }
    EXPECT_LE(fontaro::FaceFileOpenCount() - opensBefore, 1u) << "the face file is opened once, not per miss";
    // The first outline, long gone from the ring, comes back unchanged.
    o.curves = 0;
    // The bounds have grown over 3000 other characters by now and would hide a changed A if they
    // were not emptied along with the count.
    o.bounds = SRECT{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    ASSERT_TRUE(o.GetOutline(u'A'));
    EXPECT_EQ(o.curves, curvesOfA);
    EXPECT_EQ(o.bounds.xmin, boundsOfA.xmin);
    EXPECT_EQ(o.bounds.xmax, boundsOfA.xmax);
    EXPECT_EQ(o.bounds.ymin, boundsOfA.ymin);
    EXPECT_EQ(o.bounds.ymax, boundsOfA.ymax);
}

TEST_F(GlyphOutlineTest, SmallTextTracesAndItsBucketsHoldAtMost51Shapes)
{
    CTextStyle small = style;
    small.aliasText = 1;
    small.bitmapSize = 60;
    small.size = 60;
    {
        Counter o;
        o.SetStyle(&small);
        // Worked through: 60 * 131072 / 4 is 1966080, and adding 1 and halving gives 983040. That
        // is 15 * 65536, or 60 / 4 in 16.16 fixed point; the doubling and the + 1 round to
        // nearest.
        const int64_t expected = (int64_t(60) * (1 << 17) / 4 + 1) / 2;
        EXPECT_EQ(o.context.matrix.a, expected) << "4 units to the em below 80 twips";
    }
    const uint16_t code = u'Q';
    // Starts from the bucket's present count, which need not be 0 if something in the process has
    // already traced this character.
    int largest = 0, last = OptimizedGlyphCacheBucketCount(code);
    bool emptied = false;
    for (int i = 0; i < 60 && !emptied; ++i) {
        GlyphOutlineContext context;
        context.SetStyle(&small);
        // The second argument differs on each pass (200, 220, 240 and so on), so one character
        // keeps adding new shapes to its bucket.
        context.SetSmallTextFlag(true, 200 + 20 * i);
        context.usePath = true;
        ASSERT_TRUE(context.GetOutline(code, true));
        EXPECT_GT(context.path.nPoints, 0);
        const int now = OptimizedGlyphCacheBucketCount(code);
        largest = std::max(largest, now);
        // The count falls only when a full bucket is emptied, and the shape just traced is then
        // its sole entry. From an empty bucket this comes on pass 52, within the 60 allowed.
        if (now < last) {
            emptied = true;
            EXPECT_EQ(now, 1);
        }
        last = now;
    }
    EXPECT_TRUE(emptied);
    EXPECT_EQ(largest, 51);
}

TEST_F(GlyphOutlineTest, ZeroLengthCurvesAreDroppedAndTheTracerFindsHoles)
{
    GlyphOutlineContext context;
    context.usePath = true;
    // The current point is set away from the dot, so a curve that was joined or made current
    // before being dropped would show in the two checks below.
    context.current = SPOINT{5 << 16, 5 << 16};
    CURVE dot;
    const SPOINT p{9 << 16, 9 << 16};
    CurveSetLine(&p, &p, &dot);
    context.AddCurve(&dot);
    EXPECT_EQ(context.path.nPoints, 0);
    EXPECT_EQ(context.current.x, 5 << 16);

    // Traced images: loops of pixel corners, outer ones clockwise on screen
    // (positive area with y down), holes the other way.
    struct TraceCase {
        const char* name;
        std::vector<uint8_t> rows;
        int width;
        std::vector<int64_t> areas;   // twice the signed area of each loop, sorted
        std::vector<size_t> corners;  // corners of each loop, sorted
    };
    // Each byte is one row, with the leftmost pixel in the high bit. The ring is 111, 101, 111:
    // its outer loop covers 9 pixels (twice is 18) and its hole 1 pixel (-2).
    const TraceCase cases[] = {
        {"a ring: an outer loop and a hole", {0xE0, 0xA0, 0xE0}, 3, {-2, 18}, {4, 4}},
        {"pixels touching at a corner stay apart", {0x80, 0x40}, 2, {2, 2}, {4, 4}},
        {"an L", {0x80, 0xC0}, 2, {6}, {6}},
        {"nothing set", {0x00, 0x00}, 2, {}, {}},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TracedGlyph traced = TraceOneBitImage(c.rows.data(), c.width, int(c.rows.size()), 1);
        std::vector<int64_t> areas;
        std::vector<size_t> corners;
        for (const auto& loop : traced.loops) {
            int64_t twice = 0;
            // The shoelace sum, with the modulo joining the last corner to the first. A unit
            // square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2.
            for (size_t i = 0; i < loop.size(); ++i) {
                const SPOINT& a = loop[i];
                const SPOINT& b = loop[(i + 1) % loop.size()];
                twice += int64_t{a.x} * b.y - int64_t{b.x} * a.y;
            }
            areas.push_back(twice);
            corners.push_back(loop.size());
        }
        // Sorted so that the order in which the tracer returns its loops does not matter. Areas
        // and corners are sorted apart, so equal positions need not belong to the same loop.
        std::sort(areas.begin(), areas.end());
        std::sort(corners.begin(), corners.end());
        EXPECT_EQ(areas, c.areas);
        EXPECT_EQ(corners, c.corners);
    }
}

TEST_F(GlyphOutlineTest, HitTestsAndBounds)
{
    CHitTestGlyph hit;
    hit.SetStyle(&style);
    CGlyphBounds bounds;
    bounds.SetStyle(&style);
    SRECT b;
    ASSERT_TRUE(bounds.GetBounds(u'l', &b));
    // The middle of the bounds works for an l, which is solid there; for an o it would fall into
    // the hole.
    const SPOINT inside{(b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2};
    // The return value says that the test could be made; whether the point was hit is asked
    // separately through Hit().
    ASSERT_TRUE(hit.HitTest(u'l', inside, 0));
    EXPECT_TRUE(hit.Hit());
    const SPOINT outside{b.xmax + 300, (b.ymin + b.ymax) / 2};
    ASSERT_TRUE(hit.HitTest(u'l', outside, 0));
    EXPECT_FALSE(hit.Hit());
    // The point lies 300 to the right of the bounds, so a tolerance of 400 reaches the glyph where
    // 0 did not. The same object is used again, so each test must replace the last answer.
    ASSERT_TRUE(hit.HitTest(u'l', outside, 400));
    EXPECT_TRUE(hit.Hit()) << "near within the tolerance";
}

} // namespace
