// Drawing classic text: chunks, the selection highlight, the colours of the
// text being edited, and text turned into shape geometry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontManagement/GlyphOutline.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "Renderer/Draw.h"
#include "XKS/XKSAttributeRecords.h"
#include "Renderer/Render.h"
#include "playerengine/BitBuffer.h"

namespace {

// Collects chunks and filled rectangles instead of drawing.
class RecordingDraw : public CDraw
{
public:
    // One recorded call to DrawTextChunk. Positions and character codes are dropped, since the
    // tests look only at how a run is split and in what colour.
    struct Chunk
    {
        int count;
        SRGB colour;
    };
    bool DrawTextChunk(int count, SPOINT*, unsigned short*, SPOINT*, const DrawTextStyle* style) override
    {
        chunks.push_back({count, style->color});
        return true;
    }
    // A path drawn with a line but no fill is skipped. A filled one is kept as its bounds, so only
    // for an upright rectangle does the entry give the exact area.
    void DrawPath(PATH* path, SHAPE_LINE*, SHAPE_FILL* fill) override
    {
        if (!fill)
            return;
        SRECT b;
        PathBounds(path, &b);
        fills.emplace_back(b, fill->color);
    }
    std::vector<Chunk> chunks;
    std::vector<std::pair<SRECT, SRGB>> fills;
};

class PicTextDrawTest : public ::testing::Test
{
protected:
    // Googletest runs this once, before the suite's first test, so the class setup is done before
    // any CPicText here is constructed.
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running at all, so no test measures text
        // without its fonts.
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }
    static void Fill(CPicText& t, const std::u16string& s)
    {
        // The text goes in at the current selection. The style index is read from glyphs[0] before
        // the insertion, so even a new CPicText must already hold one character.
        t.InsertValidWideChars(s.c_str(), int(s.size()), t.glyphs[0].styleIndex);
    }
    // The text in opaque black at `size` twips.
    static void FillInBlack(CPicText& t, const std::u16string& s, int size)
    {
        Fill(t, s);
        CTextStyle black;
        black.size = size;
        black.color.all = 0xFF000000u;
        // The mask limits the change to size and colour, so the other fields of `black` don't
        // matter. The range takes in the closing character too.
        t.DoApplyStyle(&black, CTextStyle::kSize | CTextStyle::kColor, 0, t.nGlyphs);
    }

    fonttest::ManagedFonts fonts;
};

TEST_F(PicTextDrawTest, ARunOf600CharactersDrawsIn250250And100)
{
    CPicText t;
    Fill(t, std::u16string(600, u'i'));
    // 115200 twips leave 192 for each of the 600 characters, enough to keep the narrow letters on
    // one line. The frame is written directly, so the characters are invalidated before composing.
    t.frameRect.xmax = 115200;
    t.InvalChars(0, t.nGlyphs);
    t.Compose(false);
    ASSERT_EQ(t.nLines, 1);
    RecordingDraw draw;
    t.Draw(&draw);
    // The run is cut after every 250 characters and the rest goes last: 600 = 250 + 250 + 100.
    ASSERT_EQ(draw.chunks.size(), 3u);
    EXPECT_EQ(draw.chunks[0].count, 250);
    EXPECT_EQ(draw.chunks[1].count, 250);
    EXPECT_EQ(draw.chunks[2].count, 100);
}

TEST_F(PicTextDrawTest, AZeroWidthSelectionShowsTwoDevicePixelsAndWhiteTextBeingEditedIsGrey)
{
    CPicText t;
    Fill(t, u"a\u200Bb");
    CTextStyle white;
    white.color.all = 0xFFFFFFFFu;
    t.DoApplyStyle(&white, CTextStyle::kColor, 0, t.nGlyphs);
    t.Compose(false);
    // The case needs a character without ink. If the font in use gives the zero-width space some,
    // there is nothing to test.
    if (t.glyphs[1].inkRight != 0)
        GTEST_SKIP() << "the zero-width space has ink here";
    t.SetSelection(1, 2);
    for (int zoom : {1, 4}) {
        RecordingDraw draw;
        // At zoom 1 a device pixel is 20 twips, at zoom 4 it is 5. Two pixels are therefore 40 and
        // 10 twips, which is the 40 / zoom expected below.
        draw.viewMatrix = MATRIX{fixed1 * zoom / 20, 0, 0, fixed1 * zoom / 20, 0, 0};
        // The view matrix was assigned directly, so the draw object has to update its matrix state
        // before the text uses it.
        draw.UpdateMat();
        draw.textPassFlags = CDraw::kActiveTextPass;
        t.Draw(&draw);
        int highlights = 0;
        for (const auto& [rect, colour] : draw.fills)
            if (colour.all == CPicText::s_selectedTextBackground.all) {
                ++highlights;
                EXPECT_EQ(rect.xmax - rect.xmin, 40 / zoom) << "zoom " << zoom;
            }
        EXPECT_EQ(highlights, 1);
        bool grey = false;
        // One grey chunk is enough: the selected character may be drawn in another colour than its
        // neighbours.
        for (const auto& c : draw.chunks)
            grey = grey || c.colour.all == 0xFF959595u;
        EXPECT_TRUE(grey) << "white text being edited draws grey";
    }
    t.SetSelection(0, 0);
    // A new draw object without the active text flag. The chunks come out in full white again,
    // which shows that the grey belongs to the drawing and was not written into the text's style.
    RecordingDraw plain;
    t.Draw(&plain);
    ASSERT_FALSE(plain.chunks.empty());
    for (const auto& c : plain.chunks)
        EXPECT_EQ(c.colour.all, 0xFFFFFFFFu);
}

TEST_F(PicTextDrawTest, TextBecomesShapeGeometryInsideItsLine)
{
    InstallGlyphOutlines();
    CPicText t;
    Fill(t, u"Hi");
    t.Compose(false);
    SHAPE shape;
    ASSERT_EQ(ShapeInit(&shape, nullptr), 0);
    {
        // The draw object lives in its own block, so it is finished with the shape before the
        // bounds are read. Failed() has to be asked while it still exists.
        CDrawShape draw(&shape);
        t.Draw(&draw);
        EXPECT_FALSE(draw.Failed());
    }
    SRECT bounds, withStrokes;
    ShapeBounds(&shape, 0, &bounds, &withStrokes);
    ASSERT_FALSE(RectIsEmpty(&bounds));
    // Brings the bounds from the shape's finer units back to twips, so they can be compared with
    // the line. The margins of 20 below are one pixel.
    RectShift(&bounds, -shapeUnitShift);
    const CTextLine& line = t.lines[0];
    EXPECT_GE(bounds.xmin, line.x - 20);
    EXPECT_LE(bounds.xmax, line.bounds.xmax + 20);
    EXPECT_GE(bounds.ymin, line.y - line.ascent - 20);
    // Neither letter of "Hi" goes below the baseline, so line.y limits the ink at the bottom.
    EXPECT_LE(bounds.ymax, line.y + 20);
    // The checks above would also pass for geometry squashed to almost nothing; this one asks for
    // a real height.
    EXPECT_GT(bounds.ymax - bounds.ymin, line.ascent / 2);
    ShapeFree(&shape);
}

TEST_F(PicTextDrawTest, GlyphsAreFilledThroughTheRendererWithTheirHolesOpen)
{
    CPicText t;
    // 1600 twips are 80 pixels at the view's scale, so the letter fits the 120 pixel buffer.
    FillInBlack(t, u"o", 1600);
    t.Compose(false);
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(120, 120));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            bits.Row(y)[x] = 0xFFFFFFFFu;
    {
        CDrawBits draw(&bits, true, true);
        // Keeps the white written above as the background. The checks need it to tell the open
        // hole from ink.
        draw.renderer->keepExistingPixels = 1;
        MATRIX view{fixed1 / 20, 0, 0, fixed1 / 20, 0, 0};
        draw.Concat(&view);
        t.Draw(&draw);
        // Flushed before the pixels are read, so that no drawing is still pending.
        draw.DrawFlush();
    }
    // The o's ink: its box on the line, in pixels.
    const CTextLine& line = t.lines[0];
    const CTextChar& g = t.glyphs[0];
    const int left = (line.x + g.inkLeft) / 20, right = (line.x + g.inkRight) / 20;
    const int baseline = line.y / 20;
    // Across the o's middle (half its x-height, about a quarter of the size
    // above the baseline): ink, then the open hole, then ink again.
    const int y = baseline - 1600 / 4 / 20;
    std::string row;
    // Sorts each pixel by its low byte: '#' is ink, '.' is background, and '+' is a blended edge
    // that counts as neither.
    for (int x = left; x <= right; ++x)
        row.push_back((bits.Row(y)[x] & 0xFF) < 100 ? '#' : ((bits.Row(y)[x] & 0xFF) > 200 ? '.' : '+'));
    const size_t firstInk = row.find('#');
    ASSERT_NE(firstInk, std::string::npos) << row;
    // The search starts at the first ink, so white to the left of the letter is not taken for the
    // hole.
    const size_t hole = row.find('.', firstInk);
    ASSERT_NE(hole, std::string::npos) << row;
    EXPECT_NE(row.find('#', hole), std::string::npos) << row;
    EXPECT_EQ(bits.Row(y)[(left + right) / 2], 0xFFFFFFFFu) << row;
}

namespace {

// The pixels of a 120 x 120 white buffer after drawing `t` at 1/20 scale.
std::vector<uint32_t> DrawnPixels(CPicText& t)
{
    CBitBuffer bits;
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and can't
    // be used in a function that returns one.
    EXPECT_TRUE(bits.CreateBits(120, 120));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            bits.Row(y)[x] = 0xFFFFFFFFu;
    {
        CDrawBits draw(&bits, true, true);
        draw.renderer->keepExistingPixels = 1;
        MATRIX view{fixed1 / 20, 0, 0, fixed1 / 20, 0, 0};
        draw.Concat(&view);
        t.Draw(&draw);
        draw.DrawFlush();
    }
    // Copied row by row, so pixel (x, y) is at index y * 120 + x and two drawings can be compared
    // index by index after their buffers are gone.
    std::vector<uint32_t> out;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            out.push_back(bits.Row(y)[x]);
    return out;
}

// Keeps the point and kind of each handle and drops its colour; the tab index label is drawn as a
// handle.
class HandleDraw : public CDraw
{
public:
    void DrawHandle(SPOINT* point, int kind, SRGB*) override { handles.emplace_back(*point, kind); }
    std::vector<std::pair<SPOINT, int>> handles;
};

} // namespace

TEST_F(PicTextDrawTest, TextWithFiltersIsDrawnThroughItsFilterBitmapUntilItsCharactersChange)
{
    CPicText t;
    FillInBlack(t, u"o", 1600);
    t.Compose(false);
    const std::vector<uint32_t> plain = DrawnPixels(t);
    EXPECT_EQ(t.GetEffectBitmap(), nullptr);

    // A drop shadow 10 pixels down and right: ink where the plain text has
    // none, drawn from the filter bitmap.
    CXKSFilterReader filters;
    wadr::CXKSFilterCommon common;
    common.m_strength = wadr::CKSReal(1);
    filters.AddDropShadowFilter(common, wadr::CKSColor(0, 0, 0), wadr::CKSReal(1), wadr::CKSReal(45),
                                wadr::CKSReal(10), false, false);
    filters.HandTo(&t);
    const std::vector<uint32_t> shadowed = DrawnPixels(t);
    ASSERT_NE(t.GetEffectBitmap(), nullptr);
    EXPECT_FALSE(t.IsEffectBitmapDirty());
    int added = 0;
    // Counts pixels that were light in the plain drawing and are dark now. Ink the two drawings
    // share adds nothing, so the sum can come only from the filter.
    for (size_t i = 0; i < plain.size(); ++i)
        added += (plain[i] & 0xFF) > 200 && (shadowed[i] & 0xFF) < 100 ? 1 : 0;
    EXPECT_GT(added, 20);

    // New characters make the bitmap stale; the next drawing makes it again.
    t.SetSelection(1, 1);
    Fill(t, u"o");
    // The insertion alone marks the bitmap as stale, before anything is drawn.
    EXPECT_TRUE(t.IsEffectBitmapDirty());
    DrawnPixels(t);
    EXPECT_FALSE(t.IsEffectBitmapDirty());
}

TEST_F(PicTextDrawTest, TheTabIndexLabelOfNamedFields)
{
    // A label needs a dynamic or input field, a tab index, and mode 2 or 3. Each of the last three
    // cases breaks one of these conditions.
    const struct {
        int type;
        const char16_t* index;
        int mode;
        bool drawn;
    } cases[] = {
        {CPicText::textDynamic, u"3", 2, true},  {CPicText::textInput, u"12", 3, true},
        {CPicText::textStatic, u"3", 2, false}, {CPicText::textDynamic, u"", 2, false},
        {CPicText::textDynamic, u"3", 1, false},
    };
    for (const auto& c : cases) {
        CPicText t;
        Fill(t, u"ab");
        t.SetTextType(c.type);
        t.SetAccessibiltyInfoDirect(false, CString(), CString(), CString(), CString(c.index), false, false);
        HandleDraw draw;
        t.DrawTabIndexLabel(&draw, c.mode);
        // Stops the test on a wrong count, because handles[0] is read below for the drawn cases.
        ASSERT_EQ(draw.handles.size(), c.drawn ? 1u : 0u) << c.type << " " << c.mode;
        if (!c.drawn)
            continue;
        CPicBounds bounds;
        t.GetBounds(&bounds, false, true);
        SPOINT corner;
        RectGetPoint(&bounds.m_rect, 3, &corner);
        EXPECT_EQ(draw.handles[0].first.x, corner.x);
        EXPECT_EQ(draw.handles[0].first.y, corner.y);
        // The handle's kind also carries the index, in the bits from 16 up: "3" gives 0x30090 and
        // "12" gives 0xC0090.
        EXPECT_EQ(draw.handles[0].second, 0x90 | (std::stoi(CString(c.index).ToUtf8()) << 16));
    }
}

// Latin letters standing upright in a vertical text, in a font without
// vertical metrics: each glyph's ink lies in its cell of the column, and the
// letters stand on one baseline (an A and an x end on the same row).
TEST_F(PicTextDrawTest, UprightLettersOfALatinFontStandOnOneBaselineInTheirCells)
{
    CPicText t;
    FillInBlack(t, u"Ax", 800);
    for (CTextStyle& style : t.styles) {
        style.orientation = 1;
        style.ideographic = 1;
    }
    t.frameRect = SRECT{0, 4000, 0, 4000};
    // The styles and the frame were changed directly, so the whole text is invalidated before it
    // is composed as a column.
    t.InvalChars(0, 0xffff);
    t.Compose(false);
    ASSERT_TRUE(t.IsVertical());
    const int side = 200;
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(side, side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            bits.Row(y)[x] = 0xFFFFFFFFu;
    {
        CDrawBits draw(&bits, true, true);
        draw.renderer->keepExistingPixels = 1;
        MATRIX view{fixed1 / 20, 0, 0, fixed1 / 20, 0, 0};
        draw.Concat(&view);
        t.Draw(&draw);
        draw.DrawFlush();
    }
    // Each letter's cell in pixels: across the column's axis by half the
    // size, down from its pen by its advance. Ink is looked for from the
    // cell above's end (or ten rows above the column) to the cell below's
    // start (or ten rows below).
    struct Cell
    {
        int left, right, top, bottom;
        char16_t ch;
    };
    std::vector<Cell> cells;
    for (int l = 0; l < t.nLines; ++l) {
        const CTextLine& line = t.lines[size_t(l)];
        int pen = line.y;
        for (int i = line.firstChar; i < line.firstChar + line.charCount && i < t.nGlyphs; ++i) {
            const CTextChar& g = t.glyphs[size_t(i)];
            // line.x is the middle of the column, so a cell reaches 400 twips to each side, 40
            // pixels in all. The closing character 13 gets no cell, though its advance still moves
            // the pen.
            if (g.ch != 13)
                cells.push_back({(line.x - 400) / 20, (line.x + 400) / 20, pen / 20, (pen + g.dy) / 20, g.ch});
            pen += g.dy;
        }
    }
    ASSERT_EQ(cells.size(), 2u);
    std::vector<int> bottoms;
    for (size_t k = 0; k < cells.size(); ++k) {
        const Cell& c = cells[k];
        SCOPED_TRACE(char(c.ch));
        // A neighbour counts only if it stands in the same column. Next to one, the search stops
        // at the shared edge, so the other letter's ink is not counted as stray.
        const bool above = k > 0 && cells[k - 1].left == c.left, below = k + 1 < cells.size() && cells[k + 1].left == c.left;
        const int from = above ? c.top : std::max(0, c.top - 10), to = below ? c.bottom : c.bottom + 10;
        ASSERT_GE(c.left, 0);
        // Keeps the search, with its ten extra rows, within the bitmap's height.
        ASSERT_LE(to, side);
        int first = -1, last = -1, outside = 0;
        for (int y = from; y < to; ++y)
            for (int x = c.left; x <= c.right; ++x)
                if ((bits.Row(y)[x] & 0xFF) < 128) {
                    // The row at c.bottom is allowed, since the cell's edges were cut down to
                    // whole pixels.
                    if (y < c.top || y > c.bottom)
                        ++outside;
                    first = first < 0 ? y : first;
                    last = y;
                }
        ASSERT_GE(first, 0) << "no ink";
        EXPECT_EQ(outside, 0) << "ink from row " << first << " to " << last << ", cell " << c.top << " to " << c.bottom;
        // Measured from the letter's own cell top, so letters in different cells can be compared.
        // Neither A nor x goes below the baseline, so their last rows show where it lies, give or
        // take a pixel.
        bottoms.push_back(last - c.top);
    }
    ASSERT_EQ(bottoms.size(), 2u);
    EXPECT_LE(std::abs(bottoms[0] - bottoms[1]), 1) << "the A ends " << bottoms[0] << " below its cell's top, the x "
                                                     << bottoms[1];
}

} // namespace
