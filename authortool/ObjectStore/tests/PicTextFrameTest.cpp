// The classic text box as a stage object: handles, cursors, resizing from a
// handle drag, and setting the width and height.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "Renderer/Draw.h"

namespace {

class PicTextFrameTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }
    // A field of `type` holding "ab" in a box 0..2000 x 0..1000.
    static void Make(CPicText& t, int type)
    {
        t.SetTextType(type);
        const std::u16string s = u"ab";
        t.InsertValidWideChars(s.c_str(), int(s.size()), t.glyphs[0].styleIndex);
        t.frameRect = SRECT{0, 2000, 0, 1000};
        t.visibleBounds = SRECT{-40, 2040, -40, 1040};
        t.InvalChars(0, 0xffff);
    }

    fonttest::ManagedFonts fonts;
};

TEST_F(PicTextFrameTest, HandlesAndTheirCursors)
{
    CPicText label, field;
    Make(label, CPicText::textStatic);
    Make(field, CPicText::textInput);
    SPOINT points[8];
    EXPECT_EQ(label.GetAllHandlePoints(points), 4);
    EXPECT_EQ(field.GetAllHandlePoints(points), 8);
    MATRIX m{fixed1, 0, 0, fixed1, 500, 300};
    label.SetMatrix(&m);
    field.SetMatrix(&m);
    // The width handle: top-right of static text, bottom-right of editable
    // text, through the matrix.
    SPOINT p;
    EXPECT_EQ(label.GetHandlePoint(&p), 2);
    EXPECT_EQ(p.x, label.visibleBounds.xmax + 500);
    EXPECT_EQ(p.y, label.visibleBounds.ymin + 300);
    EXPECT_EQ(field.GetHandlePoint(&p), 1);
    EXPECT_EQ(p.y, field.visibleBounds.ymax + 300);
    // Hits within the tolerance, in table order.
    field.GetAllHandlePoints(points);
    SPOINT near{points[5].x + 500 + 3, points[5].y + 300}, hit{};
    EXPECT_EQ(field.HitHandle(&hit, &near, 5), 5);
    EXPECT_EQ(hit.x, points[5].x + 500);
    SPOINT far{points[5].x + 500 + 30, points[5].y + 300};
    EXPECT_EQ(field.HitHandle(&hit, &far, 5), -1);

    const int editable[8] = {15526, 15528, 15526, 15528, 15534, 15533, 15534, 15533};
    for (int h = 0; h < 8; ++h) {
        EXPECT_EQ(field.GetCursorID(h), editable[h]) << h;
        EXPECT_EQ(label.GetCursorID(h), 15533) << h;
    }
    EXPECT_EQ(field.GetCursorID(8), -1);
}

// Records the handles a text draws.
class TextHandleDraw : public CDraw
{
public:
    void DrawHandle(SPOINT* point, int kind, SRGB*) override { handles.emplace_back(*point, kind); }
    std::vector<std::pair<SPOINT, int>> handles;
};

TEST_F(PicTextFrameTest, TheWidthHandleIsDrawnAtTheCornerOfTheTextsOwnHandle)
{
    // Not on the first glyph of columns from the right, which stands at the
    // box's top-right corner.
    struct Case {
        const char* name;
        int type;
        int orientation;   // 0 rows, 1 columns from the left, 2 from the right
        int handle;
    };
    const Case cases[] = {
        {"static rows", CPicText::textStatic, 0, 2},
        {"editable rows", CPicText::textInput, 0, 1},
        {"columns from the left", CPicText::textStatic, 1, 1},
        {"columns from the right", CPicText::textStatic, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicText text;
        Make(text, c.type);
        text.SetOrientation(c.orientation);
        text.InvalChars(0, 0xffff);
        SPOINT points[8];
        const int count = text.GetAllHandlePoints(points);
        TextHandleDraw draw;
        SRGB black = {};
        text.DrawHandles(&draw, &black, 1);
        ASSERT_EQ(static_cast<int>(draw.handles.size()), count);
        int special = 0;
        for (const auto& [point, kind] : draw.handles) {
            if (kind == 2049)
                continue;
            ++special;
            EXPECT_EQ(point.x, points[c.handle].x);
            EXPECT_EQ(point.y, points[c.handle].y);
        }
        EXPECT_EQ(special, 1);
        // Every other corner (and side) has its plain handle.
        for (int h = 0; h < count; ++h) {
            if (h == c.handle)
                continue;
            const bool drawn = std::any_of(draw.handles.begin(), draw.handles.end(), [&](const auto& d) {
                return d.second == 2049 && d.first.x == points[h].x && d.first.y == points[h].y;
            });
            EXPECT_TRUE(drawn) << h;
        }
    }
}

TEST_F(PicTextFrameTest, DraggingAHandleResizesTheBoxNotTheGlyphs)
{
    const struct {
        int type;
        int handle;
        SPOINT drag;
        bool constrain;
        SRECT frame;  // expected, before the height floor
    } cases[] = {
        {CPicText::textInput, 5, {1000, 50}, false, {0, 3000, 0, 1000}},      // right middle: width only
        {CPicText::textInput, 7, {500, 0}, false, {500, 2000, 0, 1000}},       // left middle moves the left edge
        {CPicText::textInput, 1, {300, 100}, true, {0, 2300, 0, 1300}},        // constrained corner: on the diagonal
        {CPicText::textInput, 3, {-200, -100}, false, {-200, 2000, -100, 1000}},  // top-left corner
        {CPicText::textStatic, 3, {-400, 90}, false, {-400, 2000, 0, 1000}},   // static: the width only
        {CPicText::textStatic, 1, {600, 90}, false, {0, 2600, 0, 1000}},
    };
    for (const auto& c : cases) {
        CPicText t;
        Make(t, c.type);
        const size_t sizeBefore = t.styles.size();
        SRECT start = t.frameRect;
        SPOINT from{0, 0};
        SPOINT to = c.drag;
        t.ResizeFrame(&from, c.handle, &to, &start, c.constrain);
        EXPECT_EQ(t.frameRect.xmin, c.frame.xmin) << c.handle;
        EXPECT_EQ(t.frameRect.xmax, c.frame.xmax) << c.handle;
        // (Static text lays its height out to its lines.)
        if (c.type != CPicText::textStatic) {
            EXPECT_EQ(t.frameRect.ymin, c.frame.ymin) << c.handle;
            EXPECT_EQ(t.frameRect.ymax, c.frame.ymax) << c.handle;
        }
        EXPECT_EQ(t.visibleBounds.xmin, t.frameRect.xmin - 40);
        EXPECT_EQ(t.styles.size(), sizeBefore);
    }

    // A box dragged shorter than its line keeps the line's height.
    CPicText t;
    Make(t, CPicText::textInput);
    SRECT start = t.frameRect;
    SPOINT from{0, 0}, to{0, -990};
    t.ResizeFrame(&from, 4, &to, &start, false);
    t.Compose(false);
    ASSERT_GE(t.nLines, 1);
    EXPECT_GE(t.frameRect.ymax - t.frameRect.ymin, t.lines[0].ascent + t.lines[0].descent);
}

TEST_F(PicTextFrameTest, WidthAndHeightHaveFloorsAndLimits)
{
    CPicText t;
    Make(t, CPicText::textDynamic);
    t.SetWidth(50);
    EXPECT_GE(t.frameRect.xmax - t.frameRect.xmin, 120);
    t.SetHeight(10);
    EXPECT_EQ(t.frameRect.ymax - t.frameRect.ymin, 120);
    t.SetHeight(200000);
    EXPECT_EQ(t.frameRect.ymax - t.frameRect.ymin, 115200);
    EXPECT_EQ(t.visibleBounds.ymax, t.frameRect.ymax + 40);
    t.SetHorizFlex(true);
    EXPECT_TRUE(t.autoExpand);
}

} // namespace
