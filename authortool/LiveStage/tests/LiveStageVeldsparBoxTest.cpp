// A rich text container's own settings on the live stage: its background
// and border drawn by the stage and the renderer alike, a password shown
// as asterisks, what the text object answers of itself, and what typing
// puts into a text of one line or of a largest number of characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "ObjectStore/PicVeldsparDozade.h"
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

namespace veldsparboxtest {

std::u16string Chars(CPicText* text)
{
    std::u16string out;
    for (int i = 0; text && i + 1 < text->GetLength(); ++i)
        out.push_back(static_cast<char16_t>(text->glyphs[size_t(i)].ch));
    return out;
}

std::u16string Flow(const std::u16string& text, const std::u16string& attributes = u"")
{
    return u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"12\" " + attributes + u"><p>" + text +
           u"</p></TextFlow>";
}

// A container's box where its matrix places it (unscaled).
SRECT Placed(CPicVeldsparText* box)
{
    MATRIX m;
    box->GetMatrix(&m);
    const SRECT own = box->GetBox();
    return SRECT{m.tx, m.tx + (own.xmax - own.xmin), m.ty, m.ty + (own.ymax - own.ymin)};
}

// The pixel at (x, y) as 0xRRGGBB.
uint32_t At(CBitBuffer& bits, int32_t x, int32_t y)
{
    return reinterpret_cast<const uint32_t*>(bits.Row(y))[x] & 0x00FFFFFFu;
}

// Whether two colours are within `tolerance` in each channel.
bool Near(uint32_t a, uint32_t b, int tolerance = 3)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The share of pixels differing by more than 2 in any channel.
double Outliers(CBitBuffer& a, CBitBuffer& b)
{
    long off = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            off += !Near(At(a, x, y), At(b, x, y), 2);
    return static_cast<double>(off) / (static_cast<double>(a.width()) * a.height());
}

class LiveStageVeldsparBox : public ::testing::Test {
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

    fonttest::ManagedFonts fonts;
    TimelineDocument d;
    CPicObj* frame = nullptr;
};

// A box 150 × 60 pixels at (50, 50), its text at the top left.
const SRECT kBox{1000, 4000, 1000, 2200};

TEST_F(LiveStageVeldsparBox, TheBoxsBackgroundAndBorderAreDrawnUnderItsTextOnTheStageAndByTheRenderer)
{
    struct Case {
        std::vector<std::pair<const char16_t*, const char16_t*>> settings;
        uint32_t inside;   // away from the text, inside the border
        uint32_t edge;     // on the box's edge
        int border;        // the border's width, pixels
    };
    const Case cases[] = {
        {{}, 0xFFFFFF, 0xFFFFFF, 0},
        {{{u"sc/backgroundColor", u"0x00ff00"}}, 0x00FF00, 0x00FF00, 0},
        // Half opaque over white.
        {{{u"sc/backgroundColor", u"0x0000ff"}, {u"sc/backgroundAlpha", u"0.5"}}, 0x7F7FFF, 0x7F7FFF, 0},
        {{{u"sc/borderWidth", u"4"}, {u"sc/borderColor", u"0xff0000"}}, 0xFFFFFF, 0xFF0000, 4},
        {{{u"sc/backgroundColor", u"0x00ff00"}, {u"sc/borderWidth", u"6"}, {u"sc/borderColor", u"0x0"}}, 0x00FF00,
         0x000000, 6},
        // A width without a colour, or a colour without a width: no border.
        {{{u"sc/borderWidth", u"4"}}, 0xFFFFFF, 0xFFFFFF, 0},
        {{{u"sc/borderColor", u"0xff0000"}}, 0xFFFFFF, 0xFFFFFF, 0},
    };
    CPicVeldsparText* box = PlaceBox(kBox, Flow(u"Hello"));
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& [name, value] : c.settings)
            trace += CString(name).ToUtf8() + "=" + CString(value).ToUtf8() + " ";
        SCOPED_TRACE(trace);
        // Each case from the settings a box starts with, set as the
        // Properties panel sets them.
        const std::pair<const char16_t*, const char16_t*> initial[] = {{u"sc/backgroundColor", u"none"},
                                                                        {u"sc/backgroundAlpha", u"1"},
                                                                        {u"sc/borderWidth", u"0"},
                                                                        {u"sc/borderColor", u"none"}};
        if (ReadyPlayer())
            box->PrepareForPlayer(ReadyPlayer());
        for (const auto& [name, value] : initial)
            box->SetTextPropertyValue(CString(name), CString(value));
        for (const auto& [name, value] : c.settings)
            box->SetTextPropertyValue(CString(name), CString(value));
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        CBitBuffer staged, rendered;
        DrawBoth(player, staged, rendered);
        ASSERT_NE(box->StageText(), nullptr);
        EXPECT_EQ(Chars(box->StageText()), u"Hello");
        for (CBitBuffer* bits : {&staged, &rendered}) {
            SCOPED_TRACE(bits == &staged ? "stage" : "renderer");
            EXPECT_TRUE(Near(At(*bits, 150, 100), c.inside, 4)) << std::hex << At(*bits, 150, 100);
            EXPECT_TRUE(Near(At(*bits, 50, 80), c.edge, 4)) << std::hex << At(*bits, 50, 80);
            EXPECT_TRUE(Near(At(*bits, 199, 80), c.edge, 4)) << std::hex << At(*bits, 199, 80);
            EXPECT_TRUE(Near(At(*bits, 120, 109), c.edge, 4)) << std::hex << At(*bits, 120, 109);
            // Centred on the edge: half of it outside, nothing beyond.
            if (c.border > 0) {
                EXPECT_TRUE(Near(At(*bits, 50 - c.border / 2, 80), c.edge, 4));
                EXPECT_TRUE(Near(At(*bits, 50 + c.border / 2 - 1, 80), c.edge, 4));
                EXPECT_TRUE(Near(At(*bits, 50 + c.border / 2 + 1, 80), c.inside, 4));
            }
            EXPECT_EQ(At(*bits, 50 - c.border / 2 - 2, 80), 0xFFFFFFu);
            EXPECT_EQ(At(*bits, 120, 40), 0xFFFFFFu);
            // The text stands on the background: dark ink in its first line.
            bool ink = false;
            for (int32_t x = 52; x < 100 && !ink; ++x)
                for (int32_t y = 53; y < 66 && !ink; ++y)
                    ink = Near(At(*bits, x, y), 0x000000, 60) && c.edge != 0x000000;
            if (c.edge != 0x000000) {
                EXPECT_TRUE(ink);
            }
        }
        EXPECT_LT(Outliers(staged, rendered), 0.01);
    }
}

TEST_F(LiveStageVeldsparBox, APasswordShowsAsterisksAndConvertsToAnInputTextOfItsOwnCharacters)
{
    CPicVeldsparText* box = PlaceBox(kBox, Flow(u"Hello", u"objectDisplayAsPassword=\"true\""));
    CPicVeldsparText* plain = PlaceBox(SRECT{1000, 4000, 2400, 3400}, Flow(u"Hello"));
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged, rendered;
    DrawBoth(player, staged, rendered);
    EXPECT_EQ(Chars(box->StageText()), u"*****");
    EXPECT_EQ(Chars(plain->StageText()), u"Hello");
    EXPECT_LT(Outliers(staged, rendered), 0.01);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(box, false, false), CString(u"Hello"));
    EXPECT_TRUE(VeldsparDozade::isPassword(box));
    EXPECT_FALSE(VeldsparDozade::isPassword(plain));
    EXPECT_EQ(box->GetStageClassname(), CString(u"ks.text.VeldsparTextField"));
    EXPECT_EQ(plain->GetStageClassname(), CString(u"ks.text.TCMText"));
    // Converted: an input text of the password line type, holding the
    // characters themselves.
    veldspar2classic::ChainLayout layout = veldspar2classic::LayOutChain(box, false);
    ASSERT_EQ(layout.texts.size(), 1u);
    CPicText* text = layout.texts[0].get();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextType(), CPicText::textInput);
    EXPECT_EQ(text->GetLineType(), 3);
    veldspar2classic::copyObjAttributes(box, text);
    EXPECT_EQ(Chars(text), u"Hello");
}

TEST_F(LiveStageVeldsparBox, TheTextObjectAnswersItsEditPolicyAndPointTextAndTypingKeepsToItsLimits)
{
    CPicVeldsparText* editable = PlaceBox(kBox, Flow(u"Hello", u"objectEditPolicy=\"readWrite\" objectMaxChars=\"7\""));
    CPicVeldsparText* single = PlaceBox(SRECT{1000, 4000, 2400, 3400}, Flow(u"ab", u"objectMultiline=\"false\""));
    CPicVeldsparText* point = PlaceBox(SRECT{4200, 5200, 1000, 2000}, Flow(u"a long line of text here",
                                                                           u"objectIsPointText=\"true\" "
                                                                           u"objectBorderWidth=\"4\" "
                                                                           u"objectBorderColor=\"0xff0000\""));
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    for (CPicVeldsparText* t : {editable, single, point})
        t->PrepareForPlayer(player);
    EXPECT_TRUE(VeldsparDozade::isEditable(editable));
    EXPECT_FALSE(VeldsparDozade::isEditable(single));
    EXPECT_TRUE(VeldsparDozade::IsVeldsparPointText(point));
    EXPECT_TRUE(point->IsVeldsparPointText());
    EXPECT_FALSE(single->IsVeldsparPointText());
    EXPECT_EQ(editable->GetStageClassname(), CString(u"ks.text.VeldsparTextField"));

    // Typing stops at seven characters, as one step; deleting is free.
    const int steps = d.UndoCount();
    VeldsparDozade::setSelection(editable, 5, 5, false);
    editable->InsertChars(CString(u" there"));
    EXPECT_EQ(VeldsparDozade::getTextInFlow(editable, false, false), CString(u"Hello t"));
    EXPECT_EQ(VeldsparDozade::getEndSelection(editable), 7);
    EXPECT_EQ(d.UndoCount(), steps + 1);
    editable->InsertChars(CString(u"x"));
    EXPECT_EQ(VeldsparDozade::getTextInFlow(editable, false, false), CString(u"Hello t"));
    editable->ReplaceText(CString(u""), 0, 2);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(editable, false, false), CString(u"llo t"));
    // A text of one line takes no paragraph end.
    VeldsparDozade::setSelection(single, 1, 1, false);
    single->InsertChars(CString(u"\r\n-\r"));
    EXPECT_EQ(VeldsparDozade::getTextInFlow(single, false, false), CString(u"a-b"));

    // A point text keeps its line whole past its box, and its border takes
    // the line in.
    CBitBuffer staged, rendered;
    DrawBoth(player, staged, rendered);
    CPicText* text = point->StageText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->nLines, 1);
    const SRECT line = text->lines[0].bounds;
    ASSERT_GT(4200 + 40 + line.xmax, 5200 + 400) << "the line runs on past the box it was placed with";
    // The border's right side stands past the line's end and its gutter,
    // in pixels, and none stands at the right edge the box was placed with.
    const SRECT placed = Placed(point);
    EXPECT_GE(placed.xmax, 4200 + 40 + line.xmax + 40);
    const int32_t right = placed.xmax / 20, middle = (placed.ymin + placed.ymax) / 40;
    for (CBitBuffer* bits : {&staged, &rendered}) {
        SCOPED_TRACE(bits == &staged ? "stage" : "renderer");
        EXPECT_TRUE(Near(At(*bits, right, middle), 0xFF0000, 40)) << std::hex << At(*bits, right, middle);
        // Above the line's ink, below the border's top.
        const int32_t clear = placed.ymin / 20 + 2;
        EXPECT_EQ(At(*bits, 5200 / 20, clear), 0xFFFFFFu);
        EXPECT_EQ(At(*bits, right + 4, middle), 0xFFFFFFu);
    }
    EXPECT_LT(Outliers(staged, rendered), 0.01);
    // A click on the line past the box hits the text, one past the line
    // not; its bounds take the line in.
    auto probeAt = [](int32_t x, int32_t y) {
        CPicHitTest probe;
        probe.point = SPOINT{x, y};
        probe.tolerance = probe.tolerance2 = 20;
        return probe;
    };
    CPicHitTest onLine = probeAt(4200 + 40 + line.xmax - 100, middle * 20);
    CPicHitTest pastLine = probeAt(4200 + 40 + line.xmax + 400, middle * 20);
    EXPECT_TRUE(point->HitTest(&onLine));
    EXPECT_FALSE(point->HitTest(&pastLine));
    CPicBounds bounds;
    point->GetBounds(&bounds, false, true);
    EXPECT_GE(bounds.m_rect.xmax, 4200 + 40 + line.xmax);
    EXPECT_LT(bounds.m_rect.xmax, 4200 + 40 + line.xmax + 200);
}

// Where a point text's one line ends on the page: its pen's start and the
// advances of its characters.
int32_t LineEnd(CPicVeldsparText* box, int line)
{
    CPicText* text = box->StageText();
    const CTextLine& l = text->lines[size_t(line)];
    int32_t end = l.x;
    for (int c = l.firstChar; c < l.firstChar + l.charCount && c + 1 < text->GetLength(); ++c)
        if (text->glyphs[size_t(c)].ch != u'\r')
            end += text->glyphs[size_t(c)].dx;
    return end;
}

// A point text's box is its text's: it grows and shrinks with the lines, as
// wide as the longest and as tall as all of them, with its paddings and the
// gutter around them; the aligned edge stays where it is. Its bounds, its
// hits and the frame the stage draws follow it.
TEST_F(LiveStageVeldsparBox, APointTextsBoxFollowsItsTextAsItGrowsAndShrinks)
{
    struct Case {
        const char16_t* flow;   // the flow's own attributes
        int anchor;             // the edge that stays: 0 left, 1 right, 2 the centre
        int32_t padding[4];     // left, right, top, bottom, twips
    };
    const Case cases[] = {
        {u"", 0, {0, 0, 0, 0}},
        {u"paragraphCode3=\"1\"", 1, {0, 0, 0, 0}},
        {u"paragraphCode3=\"2\"", 2, {0, 0, 0, 0}},
        {u"paddingLeft=\"6\" paddingRight=\"10\" paddingTop=\"4\" paddingBottom=\"8\"", 0, {120, 200, 80, 160}},
    };
    int32_t below = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.flow).ToUtf8());
        // A box narrower and taller than its one line.
        const SRECT start{2000, 3000, 200 + below, 1400 + below};
        below += 1000;
        CPicVeldsparText* point = PlaceBox(
            start, Flow(u"a long line of text here", std::u16string(u"objectIsPointText=\"true\" ") + c.flow));
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        CBitBuffer staged, rendered;
        DrawBoth(player, staged, rendered);
        const int32_t anchorAt = c.anchor == 0 ? start.xmin : c.anchor == 1 ? start.xmax : (start.xmin + start.xmax) / 2;
        auto anchored = [&](const SRECT& b) {
            return c.anchor == 0 ? b.xmin : c.anchor == 1 ? b.xmax : (b.xmin + b.xmax) / 2;
        };
        // The box holds the line, the gutter and the paddings on each side.
        auto expectFollows = [&](int lines) {
            CPicText* text = point->StageText();
            ASSERT_NE(text, nullptr);
            ASSERT_EQ(text->nLines, lines);
            const SRECT box = Placed(point);
            int32_t widest = 0;
            for (int i = 0; i < lines; ++i)
                widest = std::max(widest, LineEnd(point, i) - text->lines[size_t(i)].x);
            EXPECT_NEAR(box.xmax - box.xmin, widest + 80 + c.padding[0] + c.padding[1], 2);
            const CTextLine& first = text->lines[0];
            const CTextLine& last = text->lines[size_t(lines - 1)];
            EXPECT_EQ(box.ymax - box.ymin,
                      (last.y + last.descent) - (first.y - first.ascent) + 80 + c.padding[2] + c.padding[3]);
            EXPECT_EQ(box.ymin, start.ymin);
            EXPECT_NEAR(anchored(box), anchorAt, 1);
            // The box keeps its corner in the object's space (the matrix
            // moves it), where every tool takes it.
            EXPECT_EQ(point->GetBox().xmin, start.xmin);
            EXPECT_EQ(point->GetBox().ymin, start.ymin);
            // The text's area starts its padding and a gutter in: the
            // widest line starts there.
            int32_t areaStart = INT32_MAX;
            for (int i = 0; i < lines; ++i)
                areaStart = std::min(areaStart, text->lines[size_t(i)].x);
            EXPECT_NEAR(areaStart, c.padding[0], 2);
            // The bounds are the box.
            CPicBounds bounds;
            point->GetBounds(&bounds, false, true);
            EXPECT_EQ(bounds.m_rect.xmin, box.xmin);
            EXPECT_EQ(bounds.m_rect.xmax, box.xmax);
            EXPECT_EQ(bounds.m_rect.ymin, box.ymin);
            EXPECT_EQ(bounds.m_rect.ymax, box.ymax);
        };
        expectFollows(1);
        const SRECT grown = Placed(point);
        EXPECT_GT(grown.xmax - grown.xmin, start.xmax - start.xmin + 1000);
        EXPECT_LT(grown.ymax - grown.ymin, start.ymax - start.ymin);
        // Shorter: the box shrinks with it, a click where the long line was
        // misses, and the stage's frame is the new box.
        point->ReplaceText(CString(u"ab"), 0, point->GetLength());
        DrawBoth(player, staged, rendered);
        ASSERT_EQ(Chars(point->StageText()), u"ab");
        expectFollows(1);
        const SRECT shrunk = Placed(point);
        EXPECT_LT(shrunk.xmax - shrunk.xmin, 1000);
        CPicHitTest inside, wasInside;
        inside.point = SPOINT{(shrunk.xmin + shrunk.xmax) / 2, (shrunk.ymin + shrunk.ymax) / 2};
        wasInside.point = SPOINT{c.anchor == 1 ? grown.xmin + 100 : grown.xmax - 100, inside.point.y};
        inside.tolerance = inside.tolerance2 = wasInside.tolerance = wasInside.tolerance2 = 20;
        EXPECT_TRUE(point->HitTest(&inside));
        EXPECT_FALSE(point->HitTest(&wasInside));
        // Typed a character at a time, blanks too: the aligned edge stays
        // after every one.
        for (char16_t ch : std::u16string(u" c d  e ")) {
            const int end = point->GetLength();
            VeldsparDozade::setSelection(point, end, end, false);
            point->InsertChars(CString(std::u16string(1, ch)));
            // Laid out again as the stage does while it shows the text: the
            // box stays (a blank at the line's end hangs outside an
            // aligned line).
            point->stageLayOut();
            point->stageLayOut();
            EXPECT_NEAR(anchored(Placed(point)), anchorAt, 1) << "after " << point->GetLength() << " characters";
        }
        // Two paragraphs: as tall as both lines, as wide as the longer.
        point->ReplaceText(CString(u"ab\rlonger line"), 0, point->GetLength());
        DrawBoth(player, staged, rendered);
        expectFollows(2);
        EXPECT_GT(Placed(point).ymax - Placed(point).ymin, shrunk.ymax - shrunk.ymin + 200);
        EXPECT_LT(Outliers(staged, rendered), 0.01);
    }
}

// A vertical point text's box follows its column: as long down as the
// column's characters, as wide as the column, its top and its right side
// (where right-to-left columns start) staying where they are.
TEST_F(LiveStageVeldsparBox, AVerticalPointTextsBoxFollowsItsColumn)
{
    const SRECT start{2000, 4000, 400, 1400};
    CPicVeldsparText* point = PlaceBox(start, Flow(u"Kesto", u"objectIsPointText=\"true\" flowCode11=\"0\""));
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    for (const std::u16string& typed : {std::u16string(u"Kesto"), std::u16string(u"Kesto lays out columns")}) {
        SCOPED_TRACE(CString(typed).ToUtf8());
        if (typed != u"Kesto")
            point->ReplaceText(CString(typed), 0, point->GetLength());
        CBitBuffer staged, rendered;
        DrawBoth(player, staged, rendered);
        CPicText* text = point->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->IsVertical());
        ASSERT_EQ(Chars(text), typed);
        ASSERT_EQ(text->nLines, 1);
        int32_t run = 0;
        for (int i = 0; i + 1 < text->GetLength(); ++i)
            run += text->glyphs[size_t(i)].advance;
        const SRECT box = Placed(point);
        EXPECT_EQ(box.ymin, start.ymin);
        EXPECT_EQ(box.ymax - box.ymin, std::max(run, 120) + 80);
        EXPECT_NEAR(box.xmax, start.xmax, 1);
        EXPECT_NEAR(box.xmax - box.xmin, text->lines[0].columnWidth + 80, 2);
        EXPECT_LT(Outliers(staged, rendered), 0.01);
    }
}

// A first baseline given in a box of columns: each column's lines begin
// there and the column holds what the room below it takes, the rest
// flowing into the next container; the line height gives the same place
// as its number.
TEST_F(LiveStageVeldsparBox, AFirstBaselineInABoxOfColumnsTakesItsRoomFromEachColumnAndFromTheOverflow)
{
    struct Case {
        const char16_t* offset;   // the flow's first baseline attributes
        std::u16string first, next;
    };
    const Case cases[] = {
        {u"", u"a\rb\rc\rd\re\rf", u"g\rh"},
        // 30 points down: two lines to a column.
        {u"flowCode10=\"0\" firstBaselineOffset=\"30\"", u"a\rb\rc\rd", u"e\rf\rg\rh"},
        {u"flowCode10=\"3\"", u"", u""},
        {u"flowCode10=\"0\" firstBaselineOffset=\"14.4\"", u"", u""},
    };
    int32_t below = 0;
    std::vector<int32_t> lineHeightTops;
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.offset).ToUtf8());
        const SRECT box{1000, 7000, 400 + below, 1400 + below};
        CPicVeldsparText* a = PlaceBox(box, Flow(u"a</p><p>b</p><p>c</p><p>d</p><p>e</p><p>f</p><p>g</p><p>h",
                                                 std::u16string(u"flowCode8=\"2\" ") + c.offset));
        CPicVeldsparText* b = PlaceBox(SRECT{1000, 7000, 1500 + below, 2500 + below}, u"<TextFlow/>");
        below += 2400;
        ASSERT_TRUE(a->SetNextConnection(b));
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        CBitBuffer staged, rendered;
        DrawBoth(player, staged, rendered);
        CPicText* text = a->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_NE(b->StageText(), nullptr);
        if (!c.first.empty()) {
            EXPECT_EQ(Chars(text), c.first);
            EXPECT_EQ(Chars(b->StageText()), c.next);
        }
        // Every line inside the box (its frame 46 pixels tall, two pixels
        // in from its top).
        for (int i = 0; i < text->nLines; ++i) {
            EXPECT_LE(text->lines[size_t(i)].y + text->lines[size_t(i)].descent, (box.ymax - box.ymin) - 80 + 20)
                << "line " << i;
        }
        // Both columns' first lines on the first baseline.
        ASSERT_GE(text->nLines, 2);
        int second = 1;
        while (second < text->nLines && text->lines[size_t(second)].x == text->lines[0].x)
            ++second;
        ASSERT_LT(second, text->nLines);
        EXPECT_EQ(text->lines[size_t(second)].y, text->lines[0].y);
        if (c.first.empty()) {
            lineHeightTops.push_back(text->lines[0].y);
        } else if (c.offset[0]) {
            EXPECT_EQ(text->lines[0].y, 30 * 20 - 40);
        }
        EXPECT_LT(Outliers(staged, rendered), 0.01);
    }
    ASSERT_EQ(lineHeightTops.size(), 2u);
    EXPECT_EQ(lineHeightTops[0], lineHeightTops[1]);
    EXPECT_NE(lineHeightTops[0], 0);
}

// Edited, a box with a background of its own keeps showing it inside the
// edit box's outline; a box without one is edited on white, as before.
TEST_F(LiveStageVeldsparBox, AnEditedBoxShowsItsBackgroundInsideTheEditOutline)
{
    CPicVeldsparText* coloured = PlaceBox(kBox, Flow(u"Hello", u"objectBackgroundColor=\"0x00ff00\""));
    CPicVeldsparText* plain = PlaceBox(SRECT{1000, 4000, 2600, 3800}, Flow(u"Hello"));
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged, rendered;
    DrawBoth(player, staged, rendered);
    const std::pair<CPicVeldsparText*, uint32_t> cases[] = {{coloured, 0x00FF00}, {plain, 0xFFFFFF}};
    for (const auto& [box, inside] : cases) {
        CBitBuffer bits;
        ASSERT_TRUE(bits.CreateBits(400, 200));
        SRGB grey;
        grey.all = 0xFF808080u;
        const SRECT twips{0, 8000, 0, 4000}, pixels{0, 400, 0, 200};
        MATRIX toPixels;
        MatrixMap(&twips, &pixels, &toPixels);
        CDrawBits draw(&bits, true, true);
        draw.viewOptions.fullQuality = true;
        draw.Concat(&toPixels);
        draw.SetFrame(0);
        draw.FillBackground(grey);
        draw.textPassFlags |= CDraw::kActiveTextPass;
        box->Draw(&draw);
        draw.DrawFlush();
        const int32_t top = box == coloured ? kBox.ymin / 20 : 2600 / 20;
        EXPECT_TRUE(Near(At(bits, 150, top + 50), inside, 4)) << std::hex << At(bits, 150, top + 50);
    }
}

// Scaled without turning, a point text scales its text: the scale goes to
// its matrix, its box in its own space still follows its lines, and it
// shows twice as wide and tall where a box of its own size would have
// snapped back to its text. A text box of fixed size takes the new size
// instead, its matrix unscaled.
TEST_F(LiveStageVeldsparBox, AScaledPointTextScalesItsTextAndAFixedBoxTakesTheNewSize)
{
    CPicVeldsparText* point = PlaceBox(SRECT{1000, 2000, 200, 1000}, Flow(u"Kesto", u"objectIsPointText=\"true\""));
    CPicVeldsparText* fixed = PlaceBox(SRECT{1000, 3000, 2400, 3000}, Flow(u"Kesto"));
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged, rendered;
    DrawBoth(player, staged, rendered);
    ASSERT_TRUE(point->IsVeldsparPointText());
    ASSERT_FALSE(fixed->IsVeldsparPointText());
    const SRECT ownBefore = point->GetBox(), fixedBefore = fixed->GetBox();
    CPicBounds before;
    point->GetBounds(&before, false, true);
    // Twice the size about the point text's top-left corner.
    auto doubled = [](const SRECT& at) {
        return MATRIX{2 * fixed1, 0, 0, 2 * fixed1, -at.xmin, -at.ymin};
    };
    MATRIX m = doubled(before.m_rect);
    point->TransformRect(&m);
    CPicBounds fixedBounds;
    fixed->GetBounds(&fixedBounds, false, true);
    MATRIX f = doubled(fixedBounds.m_rect);
    fixed->TransformRect(&f);
    DrawBoth(player, staged, rendered);
    DrawBoth(player, staged, rendered);

    MATRIX placed;
    point->GetMatrix(&placed);
    EXPECT_EQ(placed.a, 2 * fixed1);
    EXPECT_EQ(placed.d, 2 * fixed1);
    const SRECT own = point->GetBox();
    EXPECT_EQ(own.xmax - own.xmin, ownBefore.xmax - ownBefore.xmin) << "the box follows the text in its own space";
    EXPECT_EQ(own.ymax - own.ymin, ownBefore.ymax - ownBefore.ymin);
    CPicBounds after;
    point->GetBounds(&after, false, true);
    EXPECT_EQ(after.m_rect.xmin, before.m_rect.xmin) << "scaled about its corner";
    EXPECT_EQ(after.m_rect.ymin, before.m_rect.ymin);
    EXPECT_NEAR(after.m_rect.xmax - after.m_rect.xmin, 2 * (before.m_rect.xmax - before.m_rect.xmin), 2);
    EXPECT_NEAR(after.m_rect.ymax - after.m_rect.ymin, 2 * (before.m_rect.ymax - before.m_rect.ymin), 2);
    // Its letters drawn twice as tall, on the stage as by the renderer: the
    // ink of the top band (where only the point text is).
    for (CBitBuffer* bits : {&staged, &rendered}) {
        SCOPED_TRACE(bits == &staged ? "stage" : "renderer");
        int32_t top = bits->height(), bottom = -1;
        for (int32_t y = 0; y < 110; ++y)
            for (int32_t x = 0; x < bits->width(); ++x)
                if (At(*bits, x, y) != 0xFFFFFFu) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, top);
        // "K" at 12 points is about 9 pixels tall; doubled about 18.
        EXPECT_GE(bottom - top, 15);
    }
    EXPECT_LT(Outliers(staged, rendered), 0.01);

    MATRIX unscaled;
    fixed->GetMatrix(&unscaled);
    EXPECT_EQ(unscaled.a, fixed1);
    EXPECT_EQ(unscaled.d, fixed1);
    EXPECT_EQ(fixed->GetBox().xmax - fixed->GetBox().xmin, 2 * (fixedBefore.xmax - fixedBefore.xmin));
    EXPECT_EQ(fixed->GetBox().ymax - fixed->GetBox().ymin, 2 * (fixedBefore.ymax - fixedBefore.ymin));
}

} // namespace veldsparboxtest
