// What tools ask of a classic text about points and paths, scroll boxes
// keeping the caret in view, and breaking text apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FontManagement/tests/FontTestSupport.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/tests/GlyphRecordingDraw.h"
#include "TestDocument.h"
#include "playerengine/BitBuffer.h"

namespace {

class PicTextHitTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }
    static void Fill(CPicText& t, const std::u16string& s)
    {
        t.InsertValidWideChars(s.c_str(), int(s.size()), t.glyphs[0].styleIndex);
    }
    static void Restyle(CPicText& t, uint32_t mask, int size, uint32_t colour)
    {
        CTextStyle s;
        s.size = size;
        s.color.all = colour;
        t.DoApplyStyle(&s, mask, 0, t.nGlyphs);
        t.Compose(false);
    }
    static int Lasso(CPicText& t, const SRECT& r)
    {
        PATH path;
        PathMakeRect(&path, &r);
        return t.PathCompare(&path, 0, false);
    }
    // The pieces on `parent`, first to last.
    static std::vector<CPicObj*> Children(CPicObj* parent)
    {
        std::vector<CPicObj*> out;
        for (CPicObj* c = parent->GetFirstChild(); c; c = c->GetNext())
            out.push_back(c);
        return out;
    }

    fonttest::ManagedFonts fonts;
};

TEST_F(PicTextHitTest, ClicksOnStaticTextFollowTheGlyphOutlines)
{
    CPicText label;
    Fill(label, u"O");
    Restyle(label, CTextStyle::kSize | CTextStyle::kColor, 1600, 0xFF000000u);
    MATRIX at{fixed1, 0, 0, fixed1, 3000, 1000};
    label.SetMatrix(&at);
    SRECT ink;
    label.OutlineBounds(&ink);
    ASSERT_FALSE(RectIsEmpty(&ink));
    const SCOORD midY = (ink.ymin + ink.ymax) / 2 + 1000;
    const SPOINT hole{(ink.xmin + ink.xmax) / 2 + 3000, midY};
    const SPOINT stroke{ink.xmin + 30 + 3000, midY};
    const SPOINT beside{ink.xmin - 40 + 3000, midY};

    auto hits = [](CPicText& t, SPOINT p, int tolerance, bool wholeBox = false) {
        CPicHitTest probe;
        probe.point = p;
        probe.tolerance = tolerance;
        return t.HitTestText(&probe, wholeBox);
    };
    const struct {
        SPOINT point;
        int tolerance;
        bool hit;
        const char* what;
    } cases[] = {
        {hole, 0, false, "between the strokes"},
        {stroke, 0, true, "on the stroke"},
        {beside, 0, false, "beside the stroke"},
        {beside, 60, true, "within the tolerance of the outline"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hits(label, c.point, c.tolerance), c.hit) << c.what;
    EXPECT_TRUE(hits(label, hole, 0, true)) << "a whole-box test";
    label.SetSelected(true);
    EXPECT_TRUE(hits(label, hole, 0)) << "selected text hits inside its box";
    label.SetSelected(false);

    CPicText field;
    field.SetTextType(CPicText::textInput);
    Fill(field, u"O");
    Restyle(field, CTextStyle::kSize | CTextStyle::kColor, 1600, 0xFF000000u);
    field.SetMatrix(&at);
    EXPECT_TRUE(hits(field, hole, 0)) << "editable text hits inside its box";

    // Picking colours: black is reported as 0x010101.
    for (uint32_t colour : {0xFF000000u, 0xFFFF0000u}) {
        Restyle(label, CTextStyle::kColor, 1600, colour);
        uint32_t picked = 0;
        bool found = false;
        CPicHitTest probe;
        probe.point = stroke;
        probe.colour = &picked;
        probe.colourFound = &found;
        ASSERT_TRUE(label.HitTest(&probe));
        EXPECT_TRUE(found);
        EXPECT_EQ(picked, colour == 0xFF000000u ? 0x00010101u : 0x00FF0000u);
    }
}

TEST_F(PicTextHitTest, LassosAndOutlineBounds)
{
    CPicText t;
    Fill(t, u"Hi there");
    Restyle(t, CTextStyle::kSize, 800, 0);
    MATRIX at{fixed1, 0, 0, fixed1, 500, 700};
    t.SetMatrix(&at);
    SRECT drawn;
    MatrixTransformRect(&t.matrix, &t.drawnBounds, &drawn);
    SRECT around = drawn;
    RectInset(-200, &around);
    EXPECT_EQ(Lasso(t, around), 2);
    SRECT half = around;
    half.xmax = (drawn.xmin + drawn.xmax) / 2;
    EXPECT_EQ(Lasso(t, half), 3);
    SRECT away = around;
    RectOffset(0, 20000, &away);
    EXPECT_EQ(Lasso(t, away), 1);
    // Around the line's box but only the upper half of the glyphs' ink.
    SRECT outline;
    t.OutlineBounds(&outline);
    SRECT top = around;
    top.ymax = (outline.ymin + outline.ymax) / 2 + 700;
    EXPECT_EQ(Lasso(t, top), 3);

    // The outlines lie inside the line, above its descent; spaces and the
    // final return add nothing.
    const CTextLine& line = t.lines[0];
    EXPECT_GE(outline.xmin, line.x - 20);
    EXPECT_GE(outline.ymin, line.y - line.ascent - 20);
    EXPECT_LT(outline.ymax, line.y + line.descent) << "no descenders";
    EXPECT_LE(outline.ymax, line.y + 20);
    CPicText spaced;
    Fill(spaced, u"Hi there   ");
    Restyle(spaced, CTextStyle::kSize, 800, 0);
    SRECT spacedOutline;
    spaced.OutlineBounds(&spacedOutline);
    EXPECT_TRUE(RectEqual(&spacedOutline, &outline));
    CPicText blank;
    Fill(blank, u"   ");
    SRECT none;
    blank.OutlineBounds(&none);
    EXPECT_TRUE(RectIsEmpty(&none));
}

TEST_F(PicTextHitTest, AScrollBoxKeepsTheCaretLineInView)
{
    CPicText t;
    t.SetTextType(CPicText::textInput);
    t.SetLineType(2);
    t.scrollable = 1;
    Fill(t, u"one\rtwo\rthree\rfour\rfive\rsix\rseven\reight\rnine\rten");
    t.SetSelection(0, 0);
    t.InvalChars(0, 0xffff);
    t.Compose(false);
    ASSERT_EQ(t.nLines, 10);
    const int32_t lineHeight = t.lines[1].y - t.lines[0].y;
    t.frameRect = SRECT{0, 3000, 0, 3 * lineHeight + lineHeight / 2};
    t.visibleBounds = SRECT{-40, 3040, -40, t.frameRect.ymax + 40};
    t.InvalChars(0, 0xffff);
    t.Compose(false);
    ASSERT_TRUE(t.EditWithScrollingMode());
    ASSERT_EQ(t.scrollOffset, 0);
    const int shown = t.lastVisibleLine;
    ASSERT_GE(shown, 2);

    // Down to the last line shown: no scrolling; one more: exactly one line.
    for (int i = 0; i < shown; ++i)
        t.Arrow(5, false);
    EXPECT_EQ(t.scrollOffset, 0);
    t.Arrow(5, false);
    EXPECT_EQ(t.scrollOffset, -lineHeight);
    EXPECT_EQ(t.firstVisibleLine, 1);
    EXPECT_EQ(t.lastVisibleLine, shown + 1);

    // A point on a line above the view is outside it; one in it is not.
    bool outside = false;
    SPOINT onFirst{t.lines[0].x + 10, t.lines[0].y + t.scrollOffset};
    t.PointToPos(&onFirst, &outside);
    EXPECT_TRUE(outside);
    SPOINT onShown{t.lines[2].x + 10, t.lines[2].y + t.scrollOffset};
    EXPECT_EQ(t.PointToPos(&onShown, &outside), t.lines[2].firstChar);
    EXPECT_FALSE(outside);

    // The text's end brings the last line in; its start the first.
    t.Arrow(9, false);
    EXPECT_EQ(t.lastVisibleLine, 9);
    EXPECT_LT(t.scrollOffset, -lineHeight);
    t.Arrow(8, false);
    EXPECT_EQ(t.scrollOffset, 0);
    EXPECT_EQ(t.firstVisibleLine, 0);

    // A page is the lines shown less one; Page Up goes back.
    t.Arrow(11, false);
    EXPECT_EQ(t.scrollOffset, -shown * lineHeight);
    EXPECT_EQ(t.firstVisibleLine, shown);
    EXPECT_EQ(t.lastVisibleLine, 2 * shown);
    t.Arrow(10, false);
    EXPECT_EQ(t.scrollOffset, 0);
    EXPECT_EQ(t.firstVisibleLine, 0);

    // Typing at the end scrolls the new last line in.
    t.SetSelection(t.nGlyphs - 1, t.nGlyphs - 1);
    t.InsertChars(CString(u"\releven"));
    t.Compose(false);
    EXPECT_EQ(t.lastVisibleLine, 10);

    // A shorter box scrolls the caret's line back into view.
    SRECT start = t.frameRect;
    SPOINT from{1500, start.ymax}, to{1500, start.ymax - lineHeight};
    t.SetSelection(t.lines[2].firstChar, t.lines[2].firstChar);
    t.ResizeFrame(&from, 4, &to, &start, false);
    t.Compose(false);
    EXPECT_LE(t.firstVisibleLine, 2);
    EXPECT_GE(t.lastVisibleLine, 2);

    // Fields that grow with their text do not scroll.
    t.autoExpand = true;
    EXPECT_FALSE(t.ScrollUpdate(9, -1));
    t.autoExpand = false;
    t.ToggleScrollingMode();
    EXPECT_EQ(t.scrollable, 0);
}

TEST_F(PicTextHitTest, BreakingApartGivesOneTextPerCharacterOrAShape)
{
    TestDocument doc;
    auto* t = new CPicText;
    doc.Begin();
    doc.keyframe->AddChild(t);
    Fill(*t, u"H i");
    Restyle(*t, CTextStyle::kSize | CTextStyle::kColor, 600, 0xFF0000FFu);
    MATRIX at{fixed1, 0, 0, fixed1, 2000, 3000};
    t->SetMatrix(&at);
    doc.End();
    EXPECT_EQ(t->BreakApartTest(), 1);
    ASSERT_EQ(Children(doc.keyframe).size(), 1u) << "the test breaks nothing";
    t->Compose(false);
    const CTextLine line = t->lines[0];
    const SPOINT penH{line.x + 2000, line.y + 3000};
    const SPOINT penI{line.x + t->glyphs[0].dx + t->glyphs[1].dx + 2000, line.y + 3000};

    doc.Begin();
    EXPECT_EQ(t->BreakApart(0, nullptr), 1);
    doc.End();
    const std::vector<CPicObj*> pieces = Children(doc.keyframe);
    ASSERT_EQ(pieces.size(), 2u);
    const SPOINT pens[2] = {penH, penI};
    const char16_t codes[2] = {u'H', u'i'};
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(pieces[size_t(k)]->IsPicText());
        auto* piece = static_cast<CPicText*>(pieces[size_t(k)]);
        piece->Compose(false);
        ASSERT_EQ(piece->nGlyphs, 2);
        EXPECT_EQ(piece->glyphs[0].ch, codes[k]);
        EXPECT_EQ(piece->StyleOf(0).size, 600);
        EXPECT_EQ(piece->StyleOf(0).color.all, 0xFF0000FFu);
        EXPECT_TRUE(piece->autoExpand);
        EXPECT_TRUE(piece->IsSelected());
        // The piece's first baseline starts at the character's pen.
        SPOINT baseline{piece->frameRect.xmin, piece->frameRect.ymin + piece->lines[0].ascent}, placed;
        MatrixTransformPoint(&piece->matrix, &baseline, &placed);
        EXPECT_NEAR(placed.x, pens[k].x, 1) << k;
        EXPECT_NEAR(placed.y, pens[k].y, 1) << k;
    }
    doc.Undo();
    ASSERT_EQ(Children(doc.keyframe).size(), 1u);
    EXPECT_EQ(Children(doc.keyframe)[0], t);

    // One character becomes a shape with its outline.
    auto* single = new CPicText;
    doc.Begin();
    doc.keyframe->AddChild(single);
    Fill(*single, u" H");
    doc.End();
    doc.Begin();
    EXPECT_EQ(single->BreakApart(0, nullptr), 1);
    doc.End();
    const std::vector<CPicObj*> after = Children(doc.keyframe);
    ASSERT_EQ(after.size(), 2u);
    ASSERT_TRUE(after[1]->IsPicShape());
    auto* shape = static_cast<CPicShape*>(after[1]);
    EXPECT_GT(shape->shape.nEdges, 0);
    EXPECT_TRUE(shape->IsFloater());

    // Nothing to break: blank text, or a scrolling field.
    CPicText blank;
    Fill(blank, u"  ");
    EXPECT_EQ(blank.BreakApartTest(), 0);
    CPicText scrolling;
    scrolling.SetTextType(CPicText::textInput);
    Fill(scrolling, u"ab");
    scrolling.scrollable = 1;
    EXPECT_EQ(scrolling.BreakApartTest(), 0);
}

} // namespace

namespace {

// A text drawn at 1 pixel a point into a white 400 x 400 bitmap; the box
// of its ink in pixels (empty: none), and an inked pixel on each of its
// edges (left, right, top, bottom).
SRECT DrawnInk(CPicText& t, std::vector<SPOINT>* edges = nullptr)
{
    CBitBuffer bits;
    EXPECT_TRUE(bits.CreateBits(400, 400));
    GlyphRecordingDraw draw(&bits, true, true);
    DrawOnWhite(draw, t, SRECT{0, 8000, 0, 8000}, SRECT{0, 400, 0, 400});
    SRECT box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x)
            if ((reinterpret_cast<const uint32_t*>(bits.Row(y))[x] & 0xFFu) < 128) {
                box.xmin = std::min(box.xmin, x);
                box.xmax = std::max(box.xmax, x + 1);
                box.ymin = std::min(box.ymin, y);
                box.ymax = std::max(box.ymax, y + 1);
            }
    if (edges) {
        edges->assign(4, SPOINT{0, 0});
        for (int32_t y = 0; y < bits.height(); ++y)
            for (int32_t x = 0; x < bits.width(); ++x)
                if ((reinterpret_cast<const uint32_t*>(bits.Row(y))[x] & 0xFFu) < 128) {
                    const SPOINT p{x, y};
                    if (x == box.xmin)
                        (*edges)[0] = p;
                    if (x + 1 == box.xmax)
                        (*edges)[1] = p;
                    if (y == box.ymin && (*edges)[2].x == 0)
                        (*edges)[2] = p;
                    if (y + 1 == box.ymax)
                        (*edges)[3] = p;
                }
    }
    return box;
}

// Superscripts, subscripts and rich text's own baseline shift are found
// where they are drawn: in a column across it at their smaller size
// (sideways ones beyond the column's edge too), in a row up or down. Alone,
// the run's outline bounds hold its ink and keep to it where it leaves its
// column's cell. Beside a plain line or column, on the side the run moves
// towards (so that it stays within the text's box), a click on each edge
// of its ink hits and a lasso around its ink alone touches the text.
TEST_F(PicTextHitTest, SuperscriptsSubscriptsAndShiftedRunsAreFoundWhereTheyAreDrawn)
{
    struct Case {
        const char* name;
        bool vertical;
        bool rotation;
        int position;  // 0 normal, 1 superscript, 2 subscript
        int baselineShift;
        bool towardsEnd;  // moves right (columns) or down (rows)
    };
    const Case cases[] = {
        {"sideways superscript", true, true, 1, 0, true},
        {"sideways subscript", true, true, 2, 0, false},
        {"sideways superscript, shifted", true, true, 1, 300, true},
        {"sideways subscript, shifted", true, true, 2, -300, false},
        {"upright superscript", true, false, 1, 0, true},
        {"upright subscript", true, false, 2, 0, false},
        {"upright, shifted", true, false, 0, -300, false},
        {"row superscript, shifted", false, false, 1, 400, false},
        {"row, shifted down", false, false, 0, -400, true},
    };
    // The run "gyp" in the case's style, after or before a plain line "x"
    // (drawn white, so that only the run's ink is seen) or alone.
    auto make = [](const Case& c, int plain) {
        auto t = std::make_unique<CPicText>();
        t->SetTextType(CPicText::textStatic);
        const std::u16string s = plain == 0 ? u"gyp" : plain < 0 ? u"x\rgyp" : u"gyp\rx";
        Fill(*t, s);
        CTextStyle apply;
        apply.SetDefault(false);
        EXPECT_TRUE(apply.StyleSetFont(u"DejaVu Sans"));
        apply.size = 1200;
        apply.color.all = 0xFF000000u;
        t->DoApplyStyle(&apply, CTextStyle::kFont | CTextStyle::kSize | CTextStyle::kColor, 0, t->nGlyphs);
        const int run = plain < 0 ? 2 : 0;
        if (plain != 0) {
            CTextStyle white;
            white.color.all = 0xFFFFFFFFu;
            t->DoApplyStyle(&white, CTextStyle::kColor, plain < 0 ? 0 : 3, plain < 0 ? 2 : 5);
        }
        for (CTextStyle& style : t->styles) {
            style.orientation = c.vertical ? 1 : 0;
            style.rotation = c.rotation ? 1 : 0;
            style.ideographic = 0;
        }
        for (int i = run; i < run + 3; ++i) {
            CTextStyle& style = t->styles[size_t(t->glyphs[size_t(i)].styleIndex)];
            style.characterPosition = static_cast<uint8_t>(c.position);
            style.baselineShift = static_cast<int16_t>(c.baselineShift);
        }
        t->frameRect = SRECT{2000, 6000, 1000, 7800};
        t->InvalChars(0, 0xffff);
        t->Compose(false);
        return t;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const auto alone = make(c, 0);
            ASSERT_EQ(alone->IsVertical(), c.vertical);
            ASSERT_EQ(alone->nLines, 1);
            const SRECT ink = DrawnInk(*alone);
            ASSERT_LT(ink.xmin, ink.xmax);
            SRECT bounds;
            alone->OutlineBounds(&bounds);
            EXPECT_LE(bounds.xmin / 20.0, ink.xmin + 1.5);
            EXPECT_GE(bounds.xmax / 20.0, ink.xmax - 1.5);
            EXPECT_LE(bounds.ymin / 20.0, ink.ymin + 1.5);
            EXPECT_GE(bounds.ymax / 20.0, ink.ymax - 1.5);
            const CTextLine& line = alone->lines[0];
            if (c.vertical && (ink.xmin + 1) * 20 < line.x - line.columnWidth / 2) {
                EXPECT_NEAR(bounds.xmin / 20.0, ink.xmin, 1.5) << "past the column's left edge";
            }
            if (c.vertical && (ink.xmax - 1) * 20 > line.x + line.columnWidth / 2) {
                EXPECT_NEAR(bounds.xmax / 20.0, ink.xmax, 1.5) << "past the column's right edge";
            }
            if (!c.vertical) {
                EXPECT_NEAR(bounds.ymin / 20.0, ink.ymin, 1.5);
                EXPECT_NEAR(bounds.ymax / 20.0, ink.ymax, 1.5);
            }
        }
        const auto t = make(c, c.towardsEnd ? 1 : -1);
        ASSERT_EQ(t->nLines, 2);
        std::vector<SPOINT> edges;
        const SRECT ink = DrawnInk(*t, &edges);
        ASSERT_LT(ink.xmin, ink.xmax);
        auto clicked = [&](int32_t x, int32_t y) {
            CPicHitTest probe;
            probe.point = SPOINT{SCOORD(x), SCOORD(y)};
            probe.tolerance = probe.tolerance2 = 10;
            return t->HitTest(&probe);
        };
        // The middle of each edge's inked pixel.
        const char* edgeNames[] = {"left", "right", "top", "bottom"};
        for (int e = 0; e < 4; ++e) {
            EXPECT_TRUE(clicked(edges[size_t(e)].x * 20 + 10, edges[size_t(e)].y * 20 + 10))
                << "the ink's " << edgeNames[e] << " edge";
        }
        const SRECT around{SCOORD(ink.xmin * 20 - 20), SCOORD(ink.xmax * 20 + 20), SCOORD(ink.ymin * 20 - 20),
                           SCOORD(ink.ymax * 20 + 20)};
        EXPECT_NE(Lasso(*t, around), 1);
        const SRECT whole{0, 8000, 0, 8000};
        EXPECT_EQ(Lasso(*t, whole), 2);
    }
}

} // namespace
