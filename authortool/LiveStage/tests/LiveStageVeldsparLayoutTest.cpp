// Rich text containers laid out on the live stage with the layout settings
// classic text has no place for: the lines read from the laid-out text of
// each container (a table of cases) and the stage's and the renderer's
// pixels where drawing changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Geometry.h"

namespace veldsparlayouttest {

std::u16string Chars(CPicText* text)
{
    std::u16string out;
    for (int i = 0; i + 1 < text->GetLength(); ++i)
        out.push_back(static_cast<char16_t>(text->glyphs[size_t(i)].ch));
    return out;
}

// A flow of paragraphs ("|" between them) in the fixture font, the flow
// element taking `attributes` too.
std::u16string Flow(const std::u16string& text, const std::u16string& attributes = u"",
                    const std::u16string& size = u"12")
{
    std::u16string out = u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"" + size + u"\" " + attributes + u"><p>";
    for (char16_t c : text)
        out += c == u'|' ? std::u16string(u"</p><p>") : std::u16string(1, c);
    return out + u"</p></TextFlow>";
}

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

class LiveStageVeldsparLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        ASSERT_NO_FATAL_FAILURE(livestagetest::PrepareLiveStage());
        GiveLiveStage(d.doc);
        frame = d.AddLayer({1})->GetFirstChild();
    }
    CPicVeldsparText* PlaceBox(const SRECT& box, const std::u16string& markup)
    {
        auto* text = new CPicVeldsparText(&box, CString(markup), false);
        frame->AddChild(text, CPicObj::kLast);
        return text;
    }
    CStagePlayer* ReadyPlayer()
    {
        auto* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
        if (player)
            player->InitializeVeldspar(true);
        return player;
    }
    // The page drawn on the stage and by the renderer, 400 × 200 pixels.
    void DrawBoth(CStagePlayer* player, CBitBuffer& staged, CBitBuffer& rendered)
    {
        livestagetest::DrawBothWays(player, d.content, 400, 200, staged, rendered);
    }
    // `b` made the next container of `a`, then the page drawn both ways.
    void LinkAndDraw(CPicVeldsparText* a, CPicVeldsparText* b, CBitBuffer& staged, CBitBuffer& rendered)
    {
        ASSERT_TRUE(a->SetNextConnection(b));
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        DrawBoth(player, staged, rendered);
    }

    fonttest::ManagedFonts fonts;
    TimelineDocument d;
    CPicObj* frame = nullptr;
};

// A box 300 × 50 pixels at (50, 50): its frame 296 pixels wide, 46 tall,
// three 12-point lines to a column.
const SRECT kBox{1000, 7000, 1000, 2000};

TEST_F(LiveStageVeldsparLayout, ColumnsTakeTheLinesInTurnAndTheLastKeepsWhatIsLeft)
{
    struct Case {
        const char16_t* text;
        const char16_t* attributes;
        std::vector<int> columnOf;  // the column of each line
        int32_t step;               // twips from one column to the next
    };
    const Case cases[] = {
        {u"a|b|c|d|e|f", u"", {0, 0, 0, 0, 0, 0}, 0},
        // (5920 - 400) / 2 wide, the gap of 20 pixels between.
        {u"a|b|c|d|e|f", u"flowCode8=\"2\"", {0, 0, 0, 1, 1, 1}, 2760 + 400},
        {u"a|b|c|d|e|f|g|h", u"flowCode8=\"3\" columnGap=\"10\"", {0, 0, 0, 1, 1, 1, 2, 2}, (5920 - 400) / 3 + 200},
        {u"a|b|c|d|e|f|g|h", u"flowCode8=\"2\"", {0, 0, 0, 1, 1, 1, 1, 1}, 2760 + 400},
        // As many 100-pixel columns as fit in 296: two, sharing the width.
        {u"a|b|c|d", u"flowCode8=\"0\" columnWidth=\"100\"", {0, 0, 0, 1}, 2760 + 400},
    };
    int32_t below = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.attributes).ToUtf8());
        // Each case's box below the last.
        CPicVeldsparText* a =
            PlaceBox(SRECT{kBox.xmin, kBox.xmax, kBox.ymin + below, kBox.ymax + below}, Flow(c.text, c.attributes));
        below += 2000;
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        CBitBuffer staged, rendered;
        DrawBoth(player, staged, rendered);
        CPicText* text = a->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->nLines, static_cast<int>(c.columnOf.size()));
        const CTextLine& first = text->lines[0];
        for (int i = 0; i < text->nLines; ++i) {
            const CTextLine& line = text->lines[size_t(i)];
            const int column = c.columnOf[size_t(i)];
            EXPECT_EQ(line.x - first.x, column * c.step) << "line " << i;
            // Each column's first line stands where the first column's does.
            if (i > 0 && column != c.columnOf[size_t(i - 1)]) {
                EXPECT_EQ(line.y, first.y) << "line " << i;
            } else if (i > 0) {
                EXPECT_GT(line.y, text->lines[size_t(i - 1)].y) << "line " << i;
            }
            // The caret at the line's start stands on it, in its column.
            int top = 0;
            EXPECT_EQ(text->FindLineFromPos(line.firstChar, &top), i);
            EXPECT_EQ(top, line.y - line.ascent) << "line " << i;
            SPOINT caretTop, caretBottom;
            const MATRIX identity{65536, 0, 0, 65536, 0, 0};
            text->SetSelection(line.firstChar, line.firstChar);
            text->GetTextCursorPos(&identity, &caretTop, &caretBottom);
            // (through the text's matrix, a translation here)
            EXPECT_EQ(caretTop.x - text->matrix.tx, line.x) << "line " << i;
            EXPECT_EQ(caretTop.y - text->matrix.ty, line.y - line.ascent) << "line " << i;
        }
    }
}

TEST_F(LiveStageVeldsparLayout, WhatTheColumnsCannotHoldFlowsIntoTheNextContainer)
{
    CPicVeldsparText* a = PlaceBox(kBox, Flow(u"a|b|c|d|e|f|g|h", u"flowCode8=\"2\""));
    CPicVeldsparText* b = PlaceBox(SRECT{1000, 7000, 2400, 3400}, u"<TextFlow/>");
    CBitBuffer staged, rendered;
    ASSERT_NO_FATAL_FAILURE(LinkAndDraw(a, b, staged, rendered));
    ASSERT_NE(a->StageText(), nullptr);
    ASSERT_NE(b->StageText(), nullptr);
    EXPECT_EQ(Chars(a->StageText()), u"a\rb\rc\rd\re\rf");
    EXPECT_EQ(Chars(b->StageText()), u"g\rh");

    // Drawn: the second column's ink right of the first's, on the stage
    // and by the renderer alike, nothing in the gap.
    // The first column from x 52 to 190, the second from 210 to 348;
    // the box's rows 52 to 98.
    for (CBitBuffer* bits : {&staged, &rendered}) {
        SCOPED_TRACE(bits == &staged ? "stage" : "renderer");
        EXPECT_GT(Ink(*bits, 52, 52, 190, 98), 30);
        EXPECT_GT(Ink(*bits, 210, 52, 348, 98), 30);
        EXPECT_EQ(Ink(*bits, 190, 52, 210, 98), 0);
        // The next box shows the rest.
        EXPECT_GT(Ink(*bits, 52, 122, 190, 168), 20);
    }
}

// Converted to classic text, each box of a chain keeps what the stage
// shows in it: the first box's two columns hold six paragraphs, which its
// classic text (of one column) then lays across the whole box, the box's
// frame; the next box takes the rest.
TEST_F(LiveStageVeldsparLayout, AConvertedBoxOfColumnsKeepsWhatItsColumnsHoldAcrossTheWholeBox)
{
    for (const char16_t* direction : {u"", u" flowCode6=\"1\""}) {
        SCOPED_TRACE(direction[0] ? "columns from the right" : "columns from the left");
        const SCOORD below = direction[0] ? 3000 : 0;
        CPicVeldsparText* a = PlaceBox(SRECT{kBox.xmin, kBox.xmax, kBox.ymin + below, kBox.ymax + below},
                                       Flow(u"a|b|c|d|e|f|g|h", std::u16string(u"flowCode8=\"2\"") + direction));
        CPicVeldsparText* b = PlaceBox(SRECT{1000, 7000, 2400 + below, 3400 + below}, u"<TextFlow/>");
        CBitBuffer staged, rendered;
        ASSERT_NO_FATAL_FAILURE(LinkAndDraw(a, b, staged, rendered));
        ASSERT_NE(a->StageText(), nullptr);
        ASSERT_NE(b->StageText(), nullptr);
        const std::u16string first = Chars(a->StageText()), rest = Chars(b->StageText());
        EXPECT_EQ(first, u"a\rb\rc\rd\re\rf");

        veldspar2classic::ChainLayout layout = veldspar2classic::LayOutChain(a, false);
        ASSERT_EQ(layout.texts.size(), 2u);
        ASSERT_NE(layout.texts[0], nullptr);
        ASSERT_NE(layout.texts[1], nullptr);
        CPicText& converted = *layout.texts[0];
        EXPECT_EQ(Chars(&converted), first);
        EXPECT_EQ(Chars(layout.texts[1].get()), rest);
        // The box's frame, less the gutter: 6000 - 80 twips wide.
        EXPECT_EQ(converted.frameRect.xmax - converted.frameRect.xmin, 6000 - 80);
        EXPECT_EQ(converted.frameRect.xmin, a->StageText()->visibleBounds.xmin);
        ASSERT_EQ(converted.nLines, 6);
        // One column: each line below the one before, within the frame.
        for (int i = 0; i < converted.nLines; ++i) {
            const CTextLine& line = converted.lines[size_t(i)];
            EXPECT_GE(line.x, converted.frameRect.xmin) << "line " << i;
            EXPECT_LE(line.x, converted.frameRect.xmax) << "line " << i;
            if (i > 0) {
                EXPECT_GT(line.y, converted.lines[size_t(i - 1)].y) << "line " << i;
            }
        }
    }
}

// A container that holds no text of its own lays what flows into it with
// its own settings: its columns and its vertical alignment.
TEST_F(LiveStageVeldsparLayout, AnEmptyLinkedContainerLaysWhatFlowsIntoItInItsOwnColumns)
{
    // The first box holds three lines; the second, as tall, takes the
    // other five into two columns, the last at its bottom.
    CPicVeldsparText* a = PlaceBox(kBox, Flow(u"a|b|c|d|e|f|g|h"));
    CPicVeldsparText* b = PlaceBox(SRECT{1000, 7000, 2400, 3400}, u"<TextFlow flowCode8=\"2\" flowCode9=\"2\"/>");
    CBitBuffer staged, rendered;
    ASSERT_NO_FATAL_FAILURE(LinkAndDraw(a, b, staged, rendered));
    ASSERT_NE(a->StageText(), nullptr);
    CPicText* text = b->StageText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Chars(a->StageText()), u"a\rb\rc");
    EXPECT_EQ(Chars(text), u"d\re\rf\rg\rh");
    ASSERT_EQ(text->nLines, 5);
    const CTextLine &first = text->lines[0], &fourth = text->lines[3];
    // Two columns of (296 - 20) / 2 pixels, 20 apart: the fourth line
    // begins the second.
    EXPECT_EQ(fourth.x - first.x, 2760 + 400);
    for (int i : {1, 2, 4}) {
        EXPECT_EQ(text->lines[size_t(i)].x, text->lines[size_t(i - 1)].x) << "line " << i;
    }
    // Each column's last line at the box's bottom.
    for (int i : {2, 4}) {
        const CTextLine& line = text->lines[size_t(i)];
        EXPECT_EQ(line.y + line.descent, text->frameRect.ymax) << "line " << i;
    }
    // Drawn: ink in both columns of the second box, stage and renderer
    // alike; the second column's top, which its two lines leave, empty.
    // The second box's rows 122 to 168; its second column from 190.
    const int32_t topOfSecond = (2400 + 40 + text->lines[3].y - text->lines[3].ascent) / 20;
    for (CBitBuffer* bits : {&staged, &rendered}) {
        SCOPED_TRACE(bits == &staged ? "stage" : "renderer");
        EXPECT_GT(Ink(*bits, 52, 122, 190, 168), 20);
        EXPECT_GT(Ink(*bits, 210, 122, 348, 168), 10);
        EXPECT_EQ(Ink(*bits, 190, 122, 210, 168), 0);
        EXPECT_EQ(Ink(*bits, 210, 122, 348, topOfSecond - 1), 0);
    }
}

// In a box of columns, the box's vertical alignment places each column by
// the room its own lines leave: in the middle, at the bottom, or with the
// room shared out between its lines; the caret stands on its line.
TEST_F(LiveStageVeldsparLayout, TheBoxsVerticalAlignmentPlacesEachColumn)
{
    // Boxes 125 × 100 pixels side by side (their frames 96 tall): six
    // lines to a column, so that eight lines fill the first and leave two
    // for the second.
    const SRECT box{100, 2600, 200, 2200};
    struct Case {
        const char16_t* align;
        int code;
    };
    const Case cases[] = {{u"middle", 1}, {u"bottom", 2}, {u"justify", 3}};
    int32_t right = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.align).ToUtf8());
        const std::u16string attributes = u"flowCode8=\"2\" flowCode9=\"" + std::u16string(1, u'0' + c.code) + u"\"";
        const int32_t left = box.xmin + right;
        CPicVeldsparText* a = PlaceBox(SRECT{left, box.xmax + right, box.ymin, box.ymax},
                                       Flow(u"a|b|c|d|e|f|g|h", attributes));
        right += 2600;
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        CBitBuffer staged, rendered;
        DrawBoth(player, staged, rendered);
        CPicText* text = a->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->nLines, 8);
        const SRECT& frame = text->frameRect;
        auto top = [&](int i) { return text->lines[size_t(i)].y - text->lines[size_t(i)].ascent; };
        auto bottom = [&](int i) { return text->lines[size_t(i)].y + text->lines[size_t(i)].descent; };
        ASSERT_GT(text->lines[6].x, text->lines[5].x) << "the seventh line begins the second column";
        for (int first : {0, 6}) {
            SCOPED_TRACE(first);
            const int last = first == 0 ? 5 : 7;
            const int32_t above = top(first) - frame.ymin, under = frame.ymax - bottom(last);
            if (c.code == 1) {
                EXPECT_NEAR(above, under, 1);
            } else {
                EXPECT_EQ(under, 0);
            }
            if (c.code == 3) {
                EXPECT_EQ(above, 0);
            }
            // The lines keep their order down the column.
            for (int i = first + 1; i <= last; ++i) {
                EXPECT_GT(top(i), top(i - 1));
            }
        }
        // The second column, holding two lines, moved down, or when
        // justified kept its top and spread its lines apart.
        if (c.code == 3) {
            EXPECT_EQ(top(6), frame.ymin);
            EXPECT_GT(top(7) - top(6), 2 * (top(1) - top(0)));
        } else {
            EXPECT_GT(top(6), frame.ymin + 400);
            EXPECT_EQ(top(7) - top(6), top(1) - top(0));
        }
        // The caret at the start of each line stands on it.
        for (int i = 0; i < text->nLines; ++i) {
            int lineTop = 0;
            EXPECT_EQ(text->FindLineFromPos(text->lines[size_t(i)].firstChar, &lineTop), i);
            EXPECT_EQ(lineTop, top(i)) << "line " << i;
        }
        // Drawn so on the stage and by the renderer: ink at the second
        // column's lines, none above them.
        const int32_t origin = box.ymin + 40, boxTop = origin / 20;
        const int32_t y6 = (origin + top(6)) / 20, y7 = (origin + bottom(7)) / 20;
        const int32_t x6 = (left + 40 + text->lines[6].x) / 20, x7 = (left + 40 + frame.xmax) / 20 + 60;
        for (CBitBuffer* bits : {&staged, &rendered}) {
            SCOPED_TRACE(bits == &staged ? "stage" : "renderer");
            EXPECT_GT(Ink(*bits, x6, y6, x7, y7 + 1), 5);
            EXPECT_EQ(Ink(*bits, x6, boxTop, x7, y6 - 1), 0);
        }
    }
}

// The pen after a line's last visible character, and the steps between
// its characters that grew past their advances: at spaces and elsewhere.
struct LineSpread {
    int32_t end = 0;
    int grownSpaces = 0, grownLetters = 0;
};
LineSpread Spread(CPicText* text, int index)
{
    const CTextLine& line = text->lines[size_t(index)];
    int visibleEnd = line.firstChar + line.charCount;
    while (visibleEnd > line.firstChar && (text->glyphs[size_t(visibleEnd - 1)].ch == u' ' ||
                                           text->glyphs[size_t(visibleEnd - 1)].ch == u'\r'))
        --visibleEnd;
    LineSpread out;
    out.end = line.x;
    for (int i = line.firstChar; i < visibleEnd; ++i) {
        const CTextChar& g = text->glyphs[size_t(i)];
        out.end += g.dx;
        if (g.dx > g.advance)
            ++(g.ch == u' ' ? out.grownSpaces : out.grownLetters);
    }
    return out;
}

TEST_F(LiveStageVeldsparLayout, AJustifiedParagraphSharesItsRoomAsItsRulesAndItsLastLineAlignmentAsk)
{
    // Two lines in a box 200 pixels wide (its frame 196): the first
    // justified, the last as `textAlignLast` says.
    enum Last { kStart, kEnd, kCentre, kFull };
    struct Case {
        const char16_t* paragraph;  // attributes of the paragraph
        Last last;
        bool letters;  // the first line's room between its letters
        const char16_t* flow = u"";  // attributes of the flow
    };
    const Case cases[] = {
        {u"paragraphCode3=\"3\"", kStart, false},
        {u"paragraphCode3=\"3\" paragraphCode4=\"1\"", kEnd, false},
        {u"paragraphCode3=\"3\" paragraphCode4=\"2\"", kCentre, false},
        {u"paragraphCode3=\"3\" paragraphCode4=\"3\"", kFull, false},
        // Distributed, or the East Asian rule: between the letters too.
        {u"paragraphCode3=\"3\" paragraphCode6=\"1\"", kStart, true},
        {u"paragraphCode3=\"3\" paragraphCode1=\"2\" paragraphCode4=\"3\"", kFull, true},
        // The automatic rule of Japanese text is the East Asian one.
        {u"paragraphCode3=\"3\"", kStart, true, u"locale=\"ja\""},
        {u"paragraphCode3=\"3\" paragraphCode1=\"1\"", kStart, false, u"locale=\"ja\""},
    };
    int32_t below = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.paragraph).ToUtf8());
        const std::u16string markup = u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"12\" " +
                                      std::u16string(c.flow) + u"><p " +
                                      std::u16string(c.paragraph) +
                                      u">Kesto lays out these words in lines to fit the box</p></TextFlow>";
        CPicVeldsparText* a = PlaceBox(SRECT{1000, 5000, 1000 + below, 2400 + below}, markup);
        below += 2000;
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        CBitBuffer staged, rendered;
        DrawBoth(player, staged, rendered);
        CPicText* text = a->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->nLines, 2);
        const int32_t left = text->frameRect.xmin, right = text->frameRect.xmax;
        const LineSpread first = Spread(text, 0), last = Spread(text, 1);
        // The first line reaches the right edge, short by less than a twip
        // for each of its gaps.
        EXPECT_LE(first.end, right);
        EXPECT_GE(first.end, right - 60);
        EXPECT_GT(first.grownSpaces, 0);
        if (c.letters) {
            EXPECT_GT(first.grownLetters, 3);
        } else {
            EXPECT_EQ(first.grownLetters, 0);
        }
        const int32_t width = last.end - text->lines[1].x;
        switch (c.last) {
        case kStart:
            EXPECT_EQ(text->lines[1].x, left);
            break;
        case kEnd:
            EXPECT_EQ(last.end, right);
            break;
        case kCentre:
            EXPECT_NEAR(text->lines[1].x - left, right - last.end, 2);
            break;
        case kFull:
            EXPECT_EQ(text->lines[1].x, left);
            EXPECT_GE(last.end, right - 60);
            EXPECT_LE(last.end, right);
            break;
        }
        EXPECT_GT(width, 0);
        // The first two boxes are in the picture: the last line's ink
        // where its characters stand, on the stage and by the renderer.
        if (below <= 4000) {
            const int32_t top = 1000 + below - 2000 + 40;
            const CTextLine& line = text->lines[1];
            const int32_t y0 = (top + line.y - line.ascent) / 20, y1 = (top + line.y + line.descent) / 20;
            const int32_t x0 = (1040 + line.x) / 20, x1 = (1040 + last.end) / 20;
            for (CBitBuffer* bits : {&staged, &rendered}) {
                EXPECT_GT(Ink(*bits, x0, y0, x0 + 10, y1), 0);
                EXPECT_GT(Ink(*bits, x1 - 10, y0, x1, y1), 0);
                EXPECT_EQ(Ink(*bits, 52, y0, x0 - 1, y1), 0);
                EXPECT_EQ(Ink(*bits, x1 + 2, y0, 250, y1), 0);
            }
        }
    }
}

TEST_F(LiveStageVeldsparLayout, KerningOnOrAutomaticPullsThePairsTogetherAndOffLeavesThemApart)
{
    struct Case {
        const char16_t* code;  // of the kerning: 0 off, 1 on, 2 automatic
        bool kerned;
    };
    const Case cases[] = {{u"0", false}, {u"1", true}, {u"2", true}, {nullptr, true}};
    std::vector<int32_t> widths;
    int32_t below = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code ? CString(c.code).ToUtf8() : std::string("unset"));
        const std::u16string span = c.code ? u"<span leafCode3=\"" + std::u16string(c.code) + u"\">" : u"<span>";
        CPicVeldsparText* a = PlaceBox(SRECT{1000, 7000, 1000 + below, 2400 + below},
                                       u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"40\"><p>" + span +
                                           u"AVAV</span></p></TextFlow>");
        below += 1500;
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        CBitBuffer staged, rendered;
        DrawBoth(player, staged, rendered);
        CPicText* text = a->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->GetLength(), 5);
        EXPECT_EQ(text->StyleOf(0).autoKern != 0, c.kerned);
        // "A" before "V": its advance is the pair's kerned step.
        widths.push_back(text->glyphs[0].advance);
        if (c.kerned) {
            EXPECT_LT(widths.back(), widths.front() - 20) << "the pair is kerned";
        }
    }
    // Drawn: the kerned text's ink ends further left than the unkerned's
    // (their boxes 75 pixels apart from y 50).
    CBitBuffer staged, rendered;
    DrawBoth(ReadyPlayer(), staged, rendered);
    for (CBitBuffer* bits : {&staged, &rendered}) {
        SCOPED_TRACE(bits == &staged ? "stage" : "renderer");
        auto rightmost = [&](int32_t top) {
            int32_t found = -1;
            for (int32_t x = 0; x < bits->width(); ++x)
                if (Ink(*bits, x, top, x + 1, top + 50) > 0)
                    found = x;
            return found;
        };
        const int32_t off = rightmost(52), on = rightmost(127);
        ASSERT_GT(off, 60);
        EXPECT_LT(on, off - 2);
    }
}

TEST_F(LiveStageVeldsparLayout, UpperCaseAndSmallCapitalsAreWhatTheStageLaysOutAndDraws)
{
    struct Case {
        const char16_t* code;  // of the case: 1 upper, 2 lower, 3 capitals, 4 small letters to small capitals
        const char16_t* shown;
        std::vector<uint16_t> sizes;  // twips, of each character
    };
    const Case cases[] = {
        {u"0", u"Kesto", {400, 400, 400, 400, 400}},
        {u"1", u"KESTO", {400, 400, 400, 400, 400}},
        {u"2", u"kesto", {400, 400, 400, 400, 400}},
        {u"3", u"Kesto", {280, 400, 400, 400, 400}},
        {u"4", u"KESTO", {400, 280, 280, 280, 280}},
    };
    int32_t below = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.code).ToUtf8());
        CPicVeldsparText* a = PlaceBox(SRECT{1000 + below, 3000 + below, 1000, 2400},
                                       u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\" leafCode6=\"" +
                                           std::u16string(c.code) + u"\"><p>Kesto</p></TextFlow>");
        below += 1500;
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        CBitBuffer staged, rendered;
        DrawBoth(player, staged, rendered);
        CPicText* text = a->StageText();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(Chars(text), c.shown);
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(text->StyleOf(int(i)).size, c.sizes[i]) << i;
        }
    }
    // Drawn side by side, 75 pixels apart: after the first letter, the
    // capitals' ink reaches above the small letters' height (rows 53 to
    // 57 at 20 pixels), the small letters' only in the "t", the small
    // capitals' not at all.
    CBitBuffer staged, rendered;
    DrawBoth(ReadyPlayer(), staged, rendered);
    for (CBitBuffer* bits : {&staged, &rendered}) {
        SCOPED_TRACE(bits == &staged ? "stage" : "renderer");
        auto tall = [&](int k) { return Ink(*bits, 52 + 75 * k + 13, 53, 52 + 75 * k + 70, 58); };
        ASSERT_GT(Ink(*bits, 52 + 75 * 4, 58, 52 + 75 * 4 + 70, 80), 100);
        EXPECT_GT(tall(1), 3 * tall(2));
        EXPECT_GT(tall(2), 0);
        EXPECT_EQ(tall(4), 0);
    }
}

TEST_F(LiveStageVeldsparLayout, BreakOpportunitiesAndExplicitLineBreaksDecideWhereTheLinesEnd)
{
    // A frame 60 pixels wide: "aaa bbb" fits on a line, "aaa bbb ccc" not.
    struct Case {
        const char16_t* flow;       // attributes of the flow
        const char16_t* paragraph;  // its one paragraph
        std::vector<int> starts;    // the first character of each line; empty: see below
    };
    const Case cases[] = {
        {u"", u"aaa bbb ccc ddd", {0, 8}},
        // Nowhere within "bbb ccc": it moves on whole.
        {u"", u"aaa <span leafCode12=\"3\">bbb ccc</span> ddd", {0, 4, 12}},
        // After every character.
        {u"", u"<span leafCode12=\"1\">ab cd</span>", {0, 1, 2, 3, 4}},
        // Only at paragraph ends: the line runs on past the frame.
        {u"flowCode12=\"1\"", u"aaa bbb ccc ddd", {0}},
        // Between any two: the first line filled beyond "aaa bbb ".
        {u"", u"<span leafCode12=\"2\">aaa bbb ccc ddd</span>", {}},
    };
    int32_t below = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.paragraph).ToUtf8());
        CPicVeldsparText* a = PlaceBox(SRECT{1000, 2280, 1000 + below, 4000 + below},
                                       u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"12\" " +
                                           std::u16string(c.flow) + u"><p>" + c.paragraph + u"</p></TextFlow>");
        below += 3200;
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        CBitBuffer staged, rendered;
        DrawBoth(player, staged, rendered);
        CPicText* text = a->StageText();
        ASSERT_NE(text, nullptr);
        std::vector<int> starts;
        for (int i = 0; i < text->nLines; ++i)
            starts.push_back(text->lines[size_t(i)].firstChar);
        if (!c.starts.empty()) {
            EXPECT_EQ(starts, c.starts);
        } else {
            ASSERT_GE(starts.size(), 2u);
            EXPECT_GT(starts[1], 8);
            EXPECT_NE(text->glyphs[size_t(starts[1] - 1)].ch, u' ');
        }
        if (c.starts.size() == 1) {
            EXPECT_GT(Spread(text, 0).end, text->frameRect.xmax) << "past the frame";
        }
    }
}

TEST_F(LiveStageVeldsparLayout, ARunStandsItsDominantBaselineOnTheLinesAlignmentBaseline)
{
    // "Ab" at 20 pixels, then "cd" at 10 standing as the case says: its
    // baseline raised by what the two baselines' heights give.
    enum Height { kNone, kAscentToAscent, kDescentToDescent, kCentreToCentre, kAscentToRoman };
    struct Case {
        const char16_t* flow;  // attributes of the flow
        const char16_t* span;  // of "cd"
        Height height;
    };
    const Case cases[] = {
        {u"", u"", kNone},
        {u"", u"leafCode10=\"2\" leafCode11=\"2\"", kAscentToAscent},
        // Hung from the roman baseline by its ascent.
        {u"", u"leafCode10=\"2\" leafCode11=\"1\"", kAscentToRoman},
        {u"", u"leafCode10=\"3\" leafCode11=\"3\"", kDescentToDescent},
        {u"", u"leafCode10=\"5\" leafCode11=\"5\"", kCentreToCentre},
        // Japanese: the ideographic centres, automatically.
        {u"locale=\"ja\"", u"", kCentreToCentre},
        // The paragraph's dominant baseline is the line's by default.
        {u"leafCode10=\"2\"", u"", kAscentToAscent},
    };
    int32_t below = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.span).ToUtf8() + " " + CString(c.flow).ToUtf8());
        CPicVeldsparText* a = PlaceBox(SRECT{1000 + below, 2800 + below, 1000, 2400},
                                       u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\" " +
                                           std::u16string(c.flow) + u"><p>Ab<span fontSize=\"10\" " + c.span +
                                           u">cd</span></p></TextFlow>");
        below += 2000;
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        CBitBuffer staged, rendered;
        DrawBoth(player, staged, rendered);
        CPicText* text = a->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(Chars(text), u"Abcd");
        float top = 0, descent = 0, gap = 0;
        FontaroFontManagerBase::PeekInstance()->GetHorizontalMetrics(text->StyleOf(0).fontKey, top, descent, gap);
        const double ascent = -top, total = ascent + descent;
        double expected = 0;  // pixels
        switch (c.height) {
        case kNone: break;
        case kAscentToAscent: expected = (20 - 10) * ascent; break;
        case kDescentToDescent: expected = -(20 - 10) * descent; break;
        case kCentreToCentre: expected = (20 - 10) * (ascent - descent) / total / 2; break;
        case kAscentToRoman: expected = -10 * ascent; break;
        }
        EXPECT_EQ(text->StyleOf(0).baselineShift, 0);
        EXPECT_NEAR(text->StyleOf(2).baselineShift, expected * 20, 1.5);
        EXPECT_EQ(text->StyleOf(3).baselineShift, text->StyleOf(2).baselineShift);
    }
    // Drawn, 100 pixels apart: "cd" raised to the line's ascent starts
    // higher than standing on the baseline, hung from it lower, on the
    // stage and by the renderer.
    CBitBuffer staged, rendered;
    DrawBoth(ReadyPlayer(), staged, rendered);
    for (CBitBuffer* bits : {&staged, &rendered}) {
        SCOPED_TRACE(bits == &staged ? "stage" : "renderer");
        auto top = [&](int k) {
            // "cd" begins some 26 pixels into the box.
            const int32_t left = 52 + 100 * k + 26;
            for (int32_t y = 40; y < 130; ++y)
                if (Ink(*bits, left, y, left + 14, y + 1) > 0)
                    return y;
            return -1;
        };
        ASSERT_GT(top(0), 0);
        EXPECT_LT(top(1), top(0) - 5);
        EXPECT_GT(top(2), top(0) + 5);
    }
}

TEST_F(LiveStageVeldsparLayout, AFullStopThatMayNotBeginALineStaysOrPushesItsNeighbourOnAsTheJustificationStyleSays)
{
    // Nine 20-pixel ideographs, then the full stop at the tenth place,
    // which overflows the frame.
    struct Case {
        const char16_t* flow, *paragraph;
        int32_t boxWidth;   // twips
        int secondLine;     // the second line's first character
    };
    const Case cases[] = {
        // Japanese: the East Asian rule, automatically pushing in.
        {u"locale=\"ja\"", u"", 4000, 10},
        {u"locale=\"ja\"", u"paragraphCode2=\"2\"", 4000, 10},
        {u"locale=\"ja\"", u"paragraphCode2=\"3\"", 4000, 8},
        // The least adjustment: in when it overflows by 4 of its 20 pixels,
        // out when by 15.
        {u"locale=\"ja\"", u"paragraphCode2=\"1\"", 4000, 10},
        {u"locale=\"ja\"", u"paragraphCode2=\"1\"", 3780, 8},
        // English spaces its words: the character before goes on.
        {u"", u"", 4000, 8},
        {u"", u"paragraphCode1=\"2\"", 4000, 10},
    };
    int32_t below = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.flow).ToUtf8() + " " + CString(c.paragraph).ToUtf8() + " " + std::to_string(c.boxWidth));
        CPicVeldsparText* a = PlaceBox(SRECT{1000, 1000 + c.boxWidth, 1000 + below, 3000 + below},
                                       u"<TextFlow fontFamily=\"Droid Sans Fallback\" fontSize=\"20\" " +
                                           std::u16string(c.flow) + u"><p " + c.paragraph +
                                           u">\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3002"
                                           u"\u3053\u3055\u3057</p></TextFlow>");
        below += 2200;
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        CBitBuffer staged, rendered;
        DrawBoth(player, staged, rendered);
        CPicText* text = a->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->glyphs[0].advance, 400) << "the fixture's ideographs are 20 pixels";
        ASSERT_GE(text->nLines, 2);
        EXPECT_EQ(text->lines[1].firstChar, c.secondLine);
    }
}

} // namespace veldsparlayouttest
