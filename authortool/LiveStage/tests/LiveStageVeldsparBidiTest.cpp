// Rich text with right-to-left characters and paragraphs on the live stage:
// the characters of each laid-out line in the order the bidirectional
// algorithm stands them, the caret's places and clicks along such a line,
// the first-line indent of a right-to-left paragraph, and the stage's and
// the renderer's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicTextBidi.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicVeldsparTextSelection.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Geometry.h"

namespace veldsparbiditest {

// Pixels that are not white in the rectangle [left, right) × [top, bottom).
long Ink(CBitBuffer& bits, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    long n = 0;
    for (int32_t y = std::max(0, top); y < std::min(bottom, bits.height()); ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(bits.Row(y));
        for (int32_t x = std::max(0, left); x < std::min(right, bits.width()); ++x)
            n += (p[x] & 0x00FFFFFFu) != 0x00FFFFFFu;
    }
    return n;
}

class LiveStageVeldsparBidi : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        ASSERT_NO_FATAL_FAILURE(livestagetest::PrepareLiveStage());
        GiveLiveStage(d.doc);
        frame = d.AddLayer({1})->GetFirstChild();
    }
    // A container 300 × 60 pixels (unless given, in twips) from (50, y / 20)
    // of one paragraph with `paragraph` attributes, in the fixture font at
    // 24 points. `flow` holds attributes of the flow (a box's columns).
    CPicVeldsparText* Place(int32_t y, const std::u16string& paragraph, const std::u16string& text,
                            int32_t width = 6000, const std::u16string& flow = u"", int32_t height = 1200)
    {
        const SRECT box{1000, 1000 + width, y, y + height};
        const std::u16string markup = u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"24\" " + flow + u"><p " +
                                      paragraph + u">" + text + u"</p></TextFlow>";
        auto* container = new CPicVeldsparText(&box, CString(markup), false);
        frame->AddChild(container, CPicObj::kLast);
        return container;
    }
    void DrawBoth(CBitBuffer& staged, CBitBuffer& rendered)
    {
        auto* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
        ASSERT_NE(player, nullptr);
        player->InitializeVeldspar(true);
        livestagetest::DrawBothWays(player, d.content, 400, 400, staged, rendered);
    }

    fonttest::ManagedFonts fonts;
    TimelineDocument d;
    CPicObj* frame = nullptr;
};

// The characters of a line (the first unless given) from left to right.
std::u16string Visual(CPicText* text, int index = 0)
{
    const CTextLine& line = text->lines[size_t(index)];
    std::vector<int64_t> lefts = pictext_bidi::LineIsReordered(*text, line)
                                     ? pictext_bidi::VisualLefts(*text, line)
                                     : std::vector<int64_t>();
    std::vector<std::pair<int64_t, char16_t>> placed;
    int64_t pen = line.x;
    for (int i = line.firstChar; i < line.firstChar + line.charCount && i + 1 < text->GetLength(); ++i) {
        const int64_t at = lefts.empty() ? pen : lefts[size_t(i - line.firstChar)];
        placed.push_back({at, char16_t(text->glyphs[size_t(i)].ch)});
        pen += text->glyphs[size_t(i)].dx;
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::u16string out;
    for (const auto& p : placed)
        out.push_back(p.second);
    return out;
}

TEST_F(LiveStageVeldsparBidi, RightToLeftCharactersAndParagraphsStandInTheOrderTheAlgorithmGives)
{
    // Hebrew letters alef, bet, gimel (U+05D0 to U+05D2).
    struct Case {
        const char16_t* paragraph;
        const char16_t* text;
        const char16_t* shown;  // left to right
    };
    const Case cases[] = {
        {u"", u"ab \u05D0\u05D1\u05D2 cd", u"ab \u05D2\u05D1\u05D0 cd"},
        {u"", u"Kesto.", u"Kesto."},
        {u"paragraphCode5=\"1\"", u"\u05D0\u05D1\u05D2", u"\u05D2\u05D1\u05D0"},
        {u"paragraphCode5=\"1\"", u"Kesto.", u".Kesto"},
        {u"paragraphCode5=\"1\"", u"\u05D0\u05D1 12 \u05D2", u"\u05D2 12 \u05D1\u05D0"},
        {u"paragraphCode5=\"1\"", u"\u05D0 ab cd", u"ab cd \u05D0"},
        // Arabic seen, lam, alef, meem: joined, lam and alef in one glyph.
        {u"paragraphCode5=\"1\"", u"\u0633\u0644\u0627\u0645", u"\u0645\u0627\u0644\u0633"},
    };
    std::vector<CPicVeldsparText*> placed;
    int32_t y = 0;
    for (const Case& c : cases) {
        placed.push_back(Place(y, c.paragraph, c.text));
        y += 1000;
    }
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(CString(cases[k].text).ToUtf8());
        CPicText* text = placed[k]->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_GE(text->nLines, 1);
        EXPECT_EQ(Visual(text), cases[k].shown);
        const long onStage = Ink(staged, 50, 50 * int32_t(k), 350, 50 * int32_t(k) + 50);
        const long byRenderer = Ink(rendered, 50, 50 * int32_t(k), 350, 50 * int32_t(k) + 50);
        ASSERT_GT(byRenderer, 50);
        EXPECT_LT(std::abs(onStage - byRenderer), byRenderer / 50 + 10);
        // The outlines the text gives for its bounds span its ink.
        int32_t inkStart = -1, inkEnd = 0;
        for (int32_t x = 50; x < 350; ++x)
            if (Ink(rendered, x, 50 * int32_t(k), x + 1, 50 * int32_t(k) + 50) > 0) {
                inkEnd = x + 1;
                if (inkStart < 0)
                    inkStart = x;
            }
        SRECT outline;
        text->OutlineBounds(&outline);
        ASSERT_FALSE(RectIsEmpty(&outline));
        EXPECT_NEAR((1040 + outline.xmin) / 20.0, inkStart, 1.5);
        EXPECT_NEAR((1040 + outline.xmax) / 20.0, inkEnd, 1.5);
    }
    // The Arabic letters take their joined forms, lam and alef one glyph
    // drawn where the two stand; meem after them stands alone, in the form
    // its code gives.
    CPicText* arabic = placed.back()->StageText();
    ASSERT_NE(arabic, nullptr);
    EXPECT_NE(arabic->glyphs[0].glyph, 0u);
    EXPECT_NE(arabic->glyphs[1].glyph, 0u);
    EXPECT_EQ(arabic->glyphs[2].glyph, CTextChar::kPartOfGlyph);
    EXPECT_EQ(arabic->glyphs[3].glyph, 0u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(arabic->glyphs[size_t(i)].bidiLevel, 1) << i;
    }
}

TEST_F(LiveStageVeldsparBidi, TheCaretAndClicksFollowTheCharactersOfARightToLeftLine)
{
    CPicVeldsparText* container = Place(0, u"paragraphCode5=\"1\"", u"\u05D0\u05D1\u05D2");
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    CPicText* text = container->StageText();
    ASSERT_NE(text, nullptr);
    const CTextLine& line = text->lines[0];
    // The line stands at the right of its box (its start), its first
    // character rightmost: the caret before it at the line's right end,
    // after the last at its left end.
    const int32_t lineWidth = text->glyphs[0].dx + text->glyphs[1].dx + text->glyphs[2].dx;
    EXPECT_EQ(text->FindXFromPos(0), line.x + lineWidth);
    EXPECT_EQ(text->FindXFromPos(1), line.x + lineWidth - text->glyphs[0].dx);
    EXPECT_EQ(text->FindXFromPos(3), line.x);
    EXPECT_GT(line.x, text->frameRect.xmin + 3000);
    // A click right of the middle of the rightmost letter goes before it,
    // one left of the leftmost after the last.
    EXPECT_EQ(text->FindPosFromX(&line, line.x + lineWidth - 20), 0);
    EXPECT_EQ(text->FindPosFromX(&line, line.x + lineWidth - text->glyphs[0].dx + 20), 1);
    EXPECT_EQ(text->FindPosFromX(&line, line.x - 100), 3);
}

TEST_F(LiveStageVeldsparBidi, ARightToLeftParagraphsFirstLineIsIndentedFromTheRight)
{
    const std::u16string words = u"\u05D0\u05D1 \u05D2\u05D0 \u05D1\u05D2 \u05D0\u05D1 \u05D2\u05D0 \u05D1\u05D2";
    CPicVeldsparText* rtl = Place(0, u"paragraphCode5=\"1\" textIndent=\"30\"", words, 2400);
    CPicVeldsparText* ltr = Place(1500, u"textIndent=\"30\"", u"ab cd ef ab cd ef", 2400);
    CPicVeldsparText* justified =
        Place(3000, u"paragraphCode5=\"1\" paragraphCode3=\"3\" paragraphCode6=\"1\" textIndent=\"30\"", words, 2400);
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    CPicText* a = rtl->StageText();
    CPicText* b = ltr->StageText();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_GE(a->nLines, 2);
    ASSERT_GE(b->nLines, 2);
    // Right to left: the first line ends 30 points (600 twips) short of the
    // right edge where the second reaches it; left to right the first
    // begins 600 twips further right.
    auto rightEdge = [](CPicText* t, int i) {
        const CTextLine& l = t->lines[size_t(i)];
        int64_t width = 0;
        int end = l.firstChar + l.charCount;
        while (end > l.firstChar && (t->glyphs[size_t(end - 1)].ch == u' ' || t->glyphs[size_t(end - 1)].ch == 13))
            --end;
        for (int k = l.firstChar; k < end; ++k)
            width += t->glyphs[size_t(k)].dx;
        return int64_t(l.x) + width;
    };
    EXPECT_NEAR(rightEdge(a, 1) - rightEdge(a, 0), 600, 2);
    // Justified, the first line spans the room the indent leaves it.
    CPicText* c = justified->StageText();
    ASSERT_NE(c, nullptr);
    ASSERT_GE(c->nLines, 2);
    EXPECT_NEAR(rightEdge(c, 0), c->frameRect.xmax - 600, 40);
    EXPECT_LT(rightEdge(c, 0), c->frameRect.xmax - 500);
    EXPECT_NEAR(int64_t(b->lines[0].x) - b->lines[1].x, 600, 2);
}

// A box of two columns lays a right-to-left paragraph's rows into both,
// each row in the order the algorithm gives and standing at the right of
// its own column, the caret and clicks on its reordered characters; on
// the stage as the renderer draws it.
TEST_F(LiveStageVeldsparBidi, RightToLeftRowsInABoxOfColumnsStandInTheirOrderInEachColumn)
{
    // Words of Hebrew letters, two and three each, and digits.
    const std::u16string words = u"\u05D0\u05D1 \u05D2\u05D0\u05D1 12 \u05D0\u05D1 \u05D2\u05D0\u05D1 "
                                 u"\u05D0\u05D1 \u05D2\u05D0\u05D1 34 \u05D0\u05D1 \u05D2\u05D0\u05D1";
    CPicVeldsparText* container = Place(0, u"paragraphCode5=\"1\"", words, 6000, u"flowCode8=\"2\"");
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    CPicText* text = container->StageText();
    ASSERT_NE(text, nullptr);
    ASSERT_GE(text->nLines, 3);
    // The second column begins with the first row standing no lower than
    // the one before it.
    int second = -1;
    for (int i = 1; i < text->nLines && second < 0; ++i)
        if (text->lines[size_t(i)].y <= text->lines[size_t(i - 1)].y)
            second = i;
    ASSERT_GT(second, 0);
    const int32_t step = text->lines[size_t(second)].x - text->lines[0].x;
    ASSERT_GT(step, 2000);
    for (int i = 0; i < text->nLines; ++i) {
        SCOPED_TRACE(i);
        const CTextLine& line = text->lines[size_t(i)];
        // The row's characters shown right to left: the first of the row
        // rightmost, digits left to right among them.
        const std::u16string shown = Visual(text, i);
        std::u16string own;
        for (int k = line.firstChar; k < line.firstChar + line.charCount && k + 1 < text->GetLength(); ++k)
            own.push_back(char16_t(text->glyphs[size_t(k)].ch));
        std::u16string reversed(own.rbegin(), own.rend());
        for (std::size_t k = 0; k + 1 < reversed.size(); ++k)
            if (reversed[k] >= u'0' && reversed[k] <= u'9' && reversed[k + 1] >= u'0' && reversed[k + 1] <= u'9')
                std::swap(reversed[k], reversed[k + 1]);
        EXPECT_EQ(shown, reversed);
        // The caret before the row's first character at its column's right
        // edge (a space at its end standing left of it).
        const int32_t columnRight = text->frameRect.xmax + (i >= second ? step : 0);
        const int32_t caretAtStart = text->FindXFromPos(line.firstChar);
        EXPECT_NEAR(caretAtStart, columnRight, 40);
        // A click just left of the row's right end goes before its first
        // character.
        EXPECT_EQ(text->FindPosFromX(&line, caretAtStart - 20), line.firstChar);
        // So does a click there on the stage, in the row's own column.
        const SPOINT click{SCOORD(1040 + caretAtStart - 20), SCOORD(40 + line.y - line.ascent / 2)};
        EXPECT_EQ(veldspar2classic::IndexAtPoint(container, container, click), line.firstChar);
    }
    const long onStage = Ink(staged, 0, 0, 400, 60), byRenderer = Ink(rendered, 0, 0, 400, 60);
    ASSERT_GT(byRenderer, 100);
    EXPECT_LT(std::abs(onStage - byRenderer), byRenderer / 50 + 10);
    // Ink in both columns.
    const int32_t middle = (1040 + text->frameRect.xmax + step / 2) / 20;
    EXPECT_GT(Ink(staged, 50, 0, middle - 5, 60), 50);
    EXPECT_GT(Ink(staged, middle + 5, 0, 350, 60), 50);
}

// A flow that runs right to left lays a box's columns from its right edge:
// the first column at the right, the next to its left. A paragraph's own
// direction turns its rows but leaves the columns in the box's order.
TEST_F(LiveStageVeldsparBidi, ARightToLeftFlowsColumnsFollowEachOtherFromTheBoxsRightEdge)
{
    const std::u16string hebrew = u"\u05D0\u05D1 \u05D2\u05D0\u05D1 12 \u05D0\u05D1 \u05D2\u05D0\u05D1 "
                                  u"\u05D0\u05D1 \u05D2\u05D0\u05D1 34 \u05D0\u05D1 \u05D2\u05D0\u05D1 "
                                  u"\u05D0\u05D1 56 \u05D2\u05D0\u05D1";
    const std::u16string latin = u"ab cde 12 ab cde ab cde 34 ab cde ab 56 cde";
    struct Case {
        const char16_t* name;
        const char16_t* paragraph;
        const char16_t* flow;
        std::u16string text;
        bool fromRight;
    };
    const Case cases[] = {
        {u"flow rtl", u"", u"flowCode8=\"2\" flowCode6=\"1\"", hebrew, true},
        {u"flow rtl, latin", u"", u"flowCode8=\"2\" flowCode6=\"1\"", latin, true},
        {u"paragraph rtl", u"paragraphCode5=\"1\"", u"flowCode8=\"2\"", hebrew, false},
    };
    // The box's text space: 296 pixels across, two columns of 138 with the
    // gap of 20 between (twips).
    const int32_t width = 5920, column = (5920 - 400) / 2;
    int32_t y = 0;   // each case's box below the last
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        // Three rows to a column.
        CPicVeldsparText* container = Place(y, c.paragraph, c.text, 6000, c.flow, 2200);
        const int32_t top = y + 40;   // the text's origin, the gutter in
        y += 2400;
        CBitBuffer staged, rendered;
        DrawBoth(staged, rendered);
        CPicText* text = container->StageText();
        ASSERT_NE(text, nullptr);
        int second = -1;
        for (int i = 1; i < text->nLines && second < 0; ++i)
            if (text->lines[size_t(i)].y <= text->lines[size_t(i - 1)].y)
                second = i;
        ASSERT_GT(second, 0);
        // The right edges of the first and the second column.
        const int32_t firstRight = c.fromRight ? width : column;
        const int32_t secondRight = c.fromRight ? column : width;
        EXPECT_NEAR(text->frameRect.xmax, firstRight, 20);
        EXPECT_NEAR(text->frameRect.xmax - text->frameRect.xmin, column, 20);
        for (int i = 0; i < text->nLines; ++i) {
            SCOPED_TRACE(i);
            const CTextLine& line = text->lines[size_t(i)];
            const int32_t right = i < second ? firstRight : secondRight;
            // Each row within its column, against its right edge; the
            // first of its right-to-left letters there, where a click
            // goes before it.
            EXPECT_GE(line.bounds.xmin, right - column - 20);
            EXPECT_LE(line.bounds.xmax, right + 20);
            EXPECT_GT(line.bounds.xmax, right - 200);
            if (c.text != hebrew)
                continue;
            const int32_t caretAtStart = text->FindXFromPos(line.firstChar);
            EXPECT_NEAR(caretAtStart, right, 40);
            const SPOINT click{SCOORD(1040 + caretAtStart - 20), SCOORD(top + line.y - line.ascent / 2)};
            EXPECT_EQ(veldspar2classic::IndexAtPoint(container, container, click), line.firstChar);
        }
        // The caret goes from the first column's last row down into the
        // second column's first, and back.
        const CTextLine& last = text->lines[size_t(second - 1)];
        const CTextLine& next = text->lines[size_t(second)];
        const int down = veldspar2classic::LineMoveInChain(container, last.firstChar + 1, 1);
        EXPECT_GE(down, next.firstChar);
        EXPECT_LE(down, next.firstChar + next.charCount);
        const int up = veldspar2classic::LineMoveInChain(container, next.firstChar + 1, -1);
        EXPECT_GE(up, last.firstChar);
        EXPECT_LT(up, next.firstChar);
        // On the page as the renderer draws it, the first column's first
        // row in its column's half of the box, whose other half holds the
        // second column's.
        const long onStage = Ink(staged, 0, (top - 40) / 20, 400, (top - 40) / 20 + 110),
                   byRenderer = Ink(rendered, 0, (top - 40) / 20, 400, (top - 40) / 20 + 110);
        ASSERT_GT(byRenderer, 100);
        EXPECT_LT(std::abs(onStage - byRenderer), byRenderer / 50 + 10);
        const int32_t middle = (1040 + width / 2) / 20;
        const CTextLine& row = text->lines[0];
        const int32_t rowTop = (top + row.y - row.ascent) / 20, rowBottom = (top + row.y + row.descent) / 20;
        const long right = Ink(staged, middle + 2, rowTop, 350, rowBottom);
        const long left = Ink(staged, 50, rowTop, middle - 2, rowBottom);
        EXPECT_GT(right, 50);
        EXPECT_GT(left, 50);
        // The first column holds more rows than the second: below the
        // second's rows ink stands only in the first column's half.
        ASSERT_GT(second, text->nLines - second);
        const CTextLine& low = text->lines[size_t(second - 1)];
        const int32_t lowTop = (top + low.y - low.ascent) / 20, lowBottom = (top + low.y + low.descent) / 20;
        const long lowRight = Ink(staged, middle + 2, lowTop, 350, lowBottom);
        const long lowLeft = Ink(staged, 50, lowTop, middle - 2, lowBottom);
        EXPECT_GT(c.fromRight ? lowRight : lowLeft, 50);
        EXPECT_EQ(c.fromRight ? lowLeft : lowRight, 0);
    }
}

} // namespace veldsparbiditest
