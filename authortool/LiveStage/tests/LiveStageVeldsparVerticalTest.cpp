// Vertical and right-to-left rich text on a document's own live stage:
// the flow's progression and direction lay its lines out as columns from
// the right or as rows from the right, on the stage as the renderer draws
// them, through a chain of containers, and into the conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "AppFramework/SketchDocModel.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Geometry.h"

namespace veldspar_vertical_test {

// The bounds (pixels) and count of the pixels that are not white.
struct Ink {
    long count = 0;
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
// The ink of the pixels [left, right) × [top, bottom) that are not white.
Ink InkIn(CBitBuffer& bits, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Ink ink;
    for (int32_t y = std::max(0, top); y < std::min(bottom, bits.height()); ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(bits.Row(y));
        for (int32_t x = std::max(0, left); x < std::min(right, bits.width()); ++x) {
            if ((p[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// The ink of the whole bitmap.
Ink InkOf(CBitBuffer& bits) { return InkIn(bits, 0, 0, bits.width(), bits.height()); }

std::u16string Chars(CPicText* text)
{
    std::u16string out;
    for (int i = 0; text && i + 1 < text->GetLength(); ++i)
        out += static_cast<char16_t>(text->glyphs[size_t(i)].ch);
    return out;
}

class LiveStageVeldsparVertical : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 300, kHeight = 200;   // pixels of the drawn page

    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        ASSERT_NO_FATAL_FAILURE(livestagetest::PrepareLiveStage());
        GiveLiveStage(d.doc);
        frame = d.AddLayer({1})->GetFirstChild();
    }
    // A container in `box` (twips) holding the paragraphs of `text` ("|"
    // between them) in the fixture font at 20 pixels.
    CPicVeldsparText* Place(const SRECT& box, const std::u16string& text)
    {
        std::u16string markup = u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>";
        for (char16_t c : text)
            markup += c == u'|' ? std::u16string(u"</p><p>") : std::u16string(1, c);
        markup += u"</p></TextFlow>";
        auto* container = new CPicVeldsparText(&box, CString(markup), false);
        frame->AddChild(container, CPicObj::kLast);
        return container;
    }
    CStagePlayer* ReadyPlayer()
    {
        auto* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
        if (player)
            player->InitializeVeldspar(true);
        return player;
    }
    // Properties set on characters [from, to) of a container (its whole
    // text unless given), one step.
    void Set(CPicVeldsparText* container, const std::vector<std::pair<const char16_t*, const char16_t*>>& values,
             int from = 0, int to = 0x7FFF)
    {
        VeldsparDozade::setSelection(container, from, to, false);
        TransactionBlock block(container->OwnerPage());
        block.BeginTransaction(0x100, TransactionDescriptor(CPicVeldsparText::kTransactionDescriptor));
        for (const auto& [name, value] : values)
            container->SetTextPropertyValue(CString(name), CString(value));
        container->UpdateDataFromAS();
        block.EndTransaction();
    }
    void Staged(CStagePlayer* player, CBitBuffer& bits)
    {
        ASSERT_TRUE(bits.CreateBits(kWidth, kHeight));
        SRGB white;
        white.all = 0xFFFFFFFFu;
        MATRIX identity;
        MatrixIdentity(&identity);
        player->DrawPage(d.content, &identity, &bits, white, 0, false);
    }
    void Rendered(CBitBuffer& bits)
    {
        ASSERT_TRUE(bits.CreateBits(kWidth, kHeight));
        SRGB white;
        white.all = 0xFFFFFFFFu;
        const SRECT twips{0, kWidth * 20, 0, kHeight * 20}, pixels{0, kWidth, 0, kHeight};
        MATRIX toPixels;
        MatrixMap(&twips, &pixels, &toPixels);
        livestagetest::DrawByRenderer(d.content, toPixels, bits, white);
    }

    fonttest::ManagedFonts fonts;
    TimelineDocument d;
    CPicObj* frame = nullptr;
};

TEST_F(LiveStageVeldsparVertical, ProgressionAndDirectionPlaceTheLinesOnTheStageAsTheRendererDrawsThem)
{
    // A box of 200 × 150 pixels at (50, 20), two short paragraphs.
    CPicVeldsparText* a = Place(SRECT{1000, 5000, 400, 3400}, u"Kesto|154");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsMovieLoaded());

    struct Case {
        const char16_t* progression;
        const char16_t* direction;
        bool vertical;
        // Where the ink lies in the box (pixels from its edges): near its
        // right edge or its left, near its bottom or its top.
        bool right, bottom;
    };
    const Case cases[] = {
        {u"tb", u"ltr", false, false, false},
        {u"rl", u"ltr", true, true, false},
        {u"tb", u"rtl", false, true, false},
        {u"rl", u"rtl", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.progression).ToUtf8() + " " + CString(c.direction).ToUtf8());
        Set(a, {{u"flow/blockProgression", c.progression}, {u"flow/direction", c.direction}});
        EXPECT_EQ(a->IsVertical(), c.vertical);
        CBitBuffer staged;
        Staged(player, staged);
        CPicText* text = a->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(Chars(text), u"Kesto\r154");
        EXPECT_EQ(text->IsVertical(), c.vertical);
        ASSERT_EQ(text->nLines, 2);
        const CTextLine& first = text->lines[0];
        const CTextLine& second = text->lines[1];
        // The text's own space: the box's, in by the gutter.
        const int32_t right = 4000 - 80, bottom = 3000 - 80;
        if (c.vertical) {
            EXPECT_TRUE(text->IsFlowReversed());
            // Columns from the right, the first at the box's right edge;
            // the characters down each column, from its top or, right to
            // left, ending at its bottom.
            EXPECT_GT(first.x, second.x);
            EXPECT_NEAR(first.x + first.columnWidth / 2, right, 20);
            EXPECT_NEAR(first.x - first.columnWidth / 2, second.x + second.columnWidth / 2 + second.leading, 20);
            int64_t along = first.y;
            for (int i = first.firstChar; i < first.firstChar + 5; ++i) {
                EXPECT_GT(text->glyphs[size_t(i)].dy, 100) << i;
                along += text->glyphs[size_t(i)].dy;
            }
            if (c.bottom) {
                EXPECT_NEAR(along, bottom, 40);
            } else {
                EXPECT_NEAR(first.y, 0, 40);
            }
        } else {
            EXPECT_LT(first.y, second.y);
            int64_t along = first.x;
            for (int i = first.firstChar; i < first.firstChar + 5; ++i)
                along += text->glyphs[size_t(i)].dx;
            if (c.right) {
                EXPECT_NEAR(along, right, 40);
            } else {
                EXPECT_NEAR(first.x, 0, 40);
            }
        }

        // On the page: the ink's side of the box (50 to 250, 20 to 170).
        const Ink ink = InkOf(staged);
        ASSERT_GT(ink.count, 100);
        EXPECT_GE(ink.left, 50);
        EXPECT_LE(ink.right, 250);
        EXPECT_GE(ink.top, 20);
        EXPECT_LE(ink.bottom, 170);
        if (c.right) {
            EXPECT_GT(ink.right, 235);
        } else {
            EXPECT_LT(ink.left, 65);
        }
        if (c.bottom) {
            EXPECT_GT(ink.bottom, 150);
        } else {
            EXPECT_LT(ink.top, 35);
        }
        if (c.vertical) {
            EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);
        } else {
            EXPECT_LT(ink.bottom - ink.top, ink.right - ink.left);
        }

        CBitBuffer rendered;
        Rendered(rendered);
        EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
    }

    // A conversion keeps the columns.
    Set(a, {{u"flow/blockProgression", u"rl"}, {u"flow/direction", u"ltr"}});
    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), false), 1);
    CPicText* converted = nullptr;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        if (child->IsPicText())
            converted = static_cast<CPicText*>(child);
    ASSERT_NE(converted, nullptr);
    EXPECT_TRUE(converted->IsVertical());
    EXPECT_TRUE(converted->IsFlowReversed());
    EXPECT_EQ(Chars(converted), u"Kesto\r154");
}

TEST_F(LiveStageVeldsparVertical, AVerticalFlowRunsOnThroughItsChainColumnByColumn)
{
    // Each box wide enough for two columns of 20-pixel characters.
    CPicVeldsparText* a = Place(SRECT{4000, 5000, 400, 3400}, u"ab|cd|ef|gh");
    CPicVeldsparText* b = Place(SRECT{1000, 2000, 400, 3400}, u"");
    ASSERT_TRUE(a->SetNextConnection(b));
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged;
    Staged(player, staged);   // the containers on the stage take properties
    Set(a, {{u"flow/blockProgression", u"rl"}});
    Staged(player, staged);
    ASSERT_NE(a->StageText(), nullptr);
    ASSERT_NE(b->StageText(), nullptr);
    EXPECT_EQ(Chars(a->StageText()), u"ab\rcd");
    EXPECT_EQ(Chars(b->StageText()), u"ef\rgh");
    EXPECT_TRUE(b->StageText()->IsVertical());
    // The ink of each box lies in it.
    const Ink ink = InkOf(staged);
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.right, 250);
    CBitBuffer rendered;
    Rendered(rendered);
    EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
}

// Converted to classic text, each container of a vertical chain keeps what
// the stage shows in it, as columns from the right in its own box, drawn
// where the stage drew it; the links are gone.
TEST_F(LiveStageVeldsparVertical, AVerticalChainConvertsToClassicColumnsEachKeepingWhatItsContainerShows)
{
    // Each box wide enough for two columns of 20-pixel characters; in the
    // second case the first box's own text runs into three columns.
    struct Case {
        const char* name;
        const char16_t* text;
        const char16_t* first;
        const char16_t* second;
    };
    const Case cases[] = {
        {"two paragraphs each", u"ab|cd|ef|gh", u"ab\rcd", u"ef\rgh"},
        {"a paragraph split", u"ab|cdefghijklmnop|q", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a layer of its own.
        if (&c != &cases[0])
            frame = d.AddLayer({1})->GetFirstChild();
        CPicVeldsparText* a = Place(SRECT{4000, 5000, 400, 3400}, c.text);
        CPicVeldsparText* b = Place(SRECT{1000, 2000, 400, 3400}, u"");
        ASSERT_TRUE(a->SetNextConnection(b));
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        CBitBuffer staged;
        Staged(player, staged);
        Set(a, {{u"flow/blockProgression", u"rl"}});
        Staged(player, staged);
        ASSERT_NE(a->StageText(), nullptr);
        ASSERT_NE(b->StageText(), nullptr);
        const std::u16string first = Chars(a->StageText()), second = Chars(b->StageText());
        const int columnsOfFirst = a->StageText()->nLines;
        if (c.first) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(second, c.second);
        }
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        const Ink stagedA = InkIn(staged, 150, 0, kWidth, kHeight), stagedB = InkIn(staged, 0, 0, 150, kHeight);
        ASSERT_GT(stagedA.count, 20);
        ASSERT_GT(stagedB.count, 20);

        EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), false), 2);
        std::vector<CPicText*> converted;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsPicText())
                converted.push_back(static_cast<CPicText*>(child));
        std::vector<CPicVeldsparText*> left;
        veldspar2classic::GetAllVeldsparObjectsInDoc(ModelOf(&d.doc), left);
        EXPECT_TRUE(left.empty());
        ASSERT_EQ(converted.size(), 2u);
        // In the order of the chain, each with its container's text.
        CPicText* ca = converted[0];
        CPicText* cb = converted[1];
        EXPECT_EQ(Chars(ca), first);
        EXPECT_EQ(Chars(cb), second);
        for (CPicText* text : {ca, cb}) {
            EXPECT_TRUE(text->IsVertical());
            EXPECT_TRUE(text->IsFlowReversed());
            text->Compose(false);
            // Its columns from the right, each in its own box.
            for (int i = 1; i < text->nLines; ++i) {
                EXPECT_LT(text->lines[size_t(i)].x, text->lines[size_t(i - 1)].x) << "column " << i;
            }
        }
        EXPECT_EQ(ca->nLines, columnsOfFirst);
        // Drawn where the stage drew each container's text.
        CBitBuffer rendered;
        Rendered(rendered);
        const Ink renderedA = InkIn(rendered, 150, 0, kWidth, kHeight), renderedB = InkIn(rendered, 0, 0, 150, kHeight);
        for (const auto& [onStage, classic] : {std::pair{stagedA, renderedA}, std::pair{stagedB, renderedB}}) {
            EXPECT_NEAR(classic.left, onStage.left, 2);
            EXPECT_NEAR(classic.right, onStage.right, 2);
            EXPECT_NEAR(classic.top, onStage.top, 2);
            EXPECT_NEAR(classic.bottom, onStage.bottom, 2);
            EXPECT_NEAR(double(classic.count), double(onStage.count), onStage.count / 20.0 + 10);
        }
    }
}

TEST_F(LiveStageVeldsparVertical, ARunsRotationTurnsEachGlyphInRowsAndInColumns)
{
    // One dash, wide and thin as it stands upright.
    CPicVeldsparText* a = Place(SRECT{1000, 5000, 400, 3400}, u"\u2014");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged;
    Staged(player, staged);
    struct Case {
        const char16_t* progression;
        const char16_t* rotation;
        bool tall;   // the dash stands across its line, else along it
    };
    const Case cases[] = {
        {u"tb", u"auto", false},     {u"tb", u"rotate0", false},  {u"tb", u"rotate90", true},
        {u"tb", u"rotate180", false}, {u"tb", u"rotate270", true},
        {u"rl", u"auto", true},      {u"rl", u"rotate0", true},   {u"rl", u"rotate90", false},
        {u"rl", u"rotate180", true}, {u"rl", u"rotate270", false},
    };
    std::map<std::u16string, Ink> inks;
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.progression).ToUtf8() + " " + CString(c.rotation).ToUtf8());
        Set(a, {{u"flow/blockProgression", c.progression}, {u"char/textRotation", c.rotation}});
        Staged(player, staged);
        const Ink ink = InkOf(staged);
        ASSERT_GT(ink.count, 10);
        const int32_t width = ink.right - ink.left + 1, height = ink.bottom - ink.top + 1;
        if (c.tall) {
            EXPECT_GT(height, 3 * width);
            EXPECT_GT(height, 12);
        } else {
            EXPECT_GT(width, 3 * height);
            EXPECT_GT(width, 12);
        }
        // Inside the box.
        EXPECT_GE(ink.left, 50);
        EXPECT_LE(ink.right, 250);
        EXPECT_GE(ink.top, 20);
        inks[std::u16string(c.progression) + c.rotation] = ink;
        CBitBuffer rendered;
        Rendered(rendered);
        EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
    }
    // Turned about the middle of its cell: in a row the dash keeps its
    // middle (across the line, the em box's middle, which lies a little
    // above the dash's); in a column the sideways runs and the turned
    // glyphs agree.
    auto middleX = [](const Ink& ink) { return (ink.left + ink.right) / 2; };
    auto middleY = [](const Ink& ink) { return (ink.top + ink.bottom) / 2; };
    EXPECT_NEAR(middleX(inks[u"tbrotate90"]), middleX(inks[u"tbauto"]), 2);
    EXPECT_NEAR(middleX(inks[u"tbrotate180"]), middleX(inks[u"tbauto"]), 2);
    EXPECT_NEAR(middleY(inks[u"tbrotate180"]), middleY(inks[u"tbauto"]), 4);
    EXPECT_NEAR(middleX(inks[u"rlrotate0"]), middleX(inks[u"rlauto"]), 2);
    EXPECT_NEAR(middleY(inks[u"rlrotate0"]), middleY(inks[u"rlauto"]), 2);
    EXPECT_NEAR(middleX(inks[u"rlrotate180"]), middleX(inks[u"rlauto"]), 4);

    // Converted, the sideways column stays: classic text lays its run
    // sideways too.
    Set(a, {{u"flow/blockProgression", u"rl"}, {u"char/textRotation", u"auto"}});
    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), false), 1);
    CBitBuffer rendered;
    Rendered(rendered);
    const Ink converted = InkOf(rendered);
    EXPECT_GT(converted.bottom - converted.top, 3 * (converted.right - converted.left));
    EXPECT_NEAR(middleX(converted), middleX(inks[u"rlauto"]), 2);
}

TEST_F(LiveStageVeldsparVertical, AHorizontalInVerticalRunStandsAcrossItsColumnInOneCell)
{
    CPicVeldsparText* a = Place(SRECT{1000, 5000, 400, 3400}, u"ab12c");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged;
    Staged(player, staged);
    Set(a, {{u"flow/blockProgression", u"rl"}});
    Set(a, {{u"tcy/tcy", u"true"}}, 2, 4);
    Staged(player, staged);
    CPicText* text = a->StageText();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->nLines, 1);
    // The run's first character takes a cell as tall as its line, the
    // second none; the characters around keep their own steps.
    const CTextStyle& across = text->StyleOf(2);
    EXPECT_NE(across.horizontalInColumn, 0);
    EXPECT_EQ(text->StyleOf(1).horizontalInColumn, 0);
    EXPECT_EQ(text->glyphs[2].dy, across.ascent + across.descent);
    EXPECT_EQ(text->glyphs[3].dy, 0);
    EXPECT_GT(text->glyphs[1].dy, 100);
    EXPECT_GT(text->glyphs[4].dy, 100);
    CBitBuffer rendered;
    Rendered(rendered);
    EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);

    // Only the digits, across and not: side by side they are wider than
    // tall, centred on the column's axis; sideways, taller than wide.
    Set(a, {{u"tcy/tcy", u"false"}});
    VeldsparDozade::replaceWord(a, CString(u"12"), 0, 5);
    Staged(player, staged);
    ASSERT_EQ(Chars(a->StageText()), u"12");
    const Ink sideways = InkOf(staged);
    Set(a, {{u"tcy/tcy", u"true"}});
    Staged(player, staged);
    const Ink upright = InkOf(staged);
    ASSERT_GT(sideways.count, 20);
    ASSERT_GT(upright.count, 20);
    EXPECT_GT(sideways.bottom - sideways.top, sideways.right - sideways.left);
    EXPECT_GT(upright.right - upright.left, upright.bottom - upright.top);
    const CTextLine& column = a->StageText()->lines[0];
    const int32_t axis = (1000 + 40 + column.x) / 20;
    EXPECT_NEAR((upright.left + upright.right) / 2, axis, 2);
    Rendered(rendered);
    EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
}

// A run set across its column wider than the column's characters widens
// the column to hold it, so that the columns beside it stand clear of it.
TEST_F(LiveStageVeldsparVertical, AWideHorizontalInVerticalRunWidensItsColumn)
{
    // "a" 0, "12345" 2-6, "b" 8.
    CPicVeldsparText* a = Place(SRECT{1000, 5000, 400, 3400}, u"a|12345|b");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged;
    Staged(player, staged);
    Set(a, {{u"flow/blockProgression", u"rl"}});
    Staged(player, staged);
    ASSERT_NE(a->StageText(), nullptr);
    ASSERT_EQ(a->StageText()->nLines, 3);
    const int32_t narrow = a->StageText()->lines[1].columnWidth;
    Set(a, {{u"tcy/tcy", u"true"}}, 2, 7);
    Staged(player, staged);
    CPicText* text = a->StageText();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->nLines, 3);
    int32_t run = 0;
    for (int i = 2; i < 7; ++i)
        run += text->glyphs[size_t(i)].inkRight - text->glyphs[size_t(i)].inkLeft;
    ASSERT_GT(run, narrow) << "the run is wider than its characters' column";
    // Copies: drawing by the renderer lays the text out again.
    const CTextLine right = text->lines[0], middle = text->lines[1], left = text->lines[2];
    EXPECT_GE(middle.columnWidth, run);
    EXPECT_LE(middle.columnWidth, run + 20);
    EXPECT_EQ(right.columnWidth, narrow);
    // The columns beside it move apart to make room: their cells meet its
    // cell's edges and do not reach into it.
    EXPECT_GE(int64_t(right.x) - right.columnWidth / 2, int64_t(middle.x) + middle.columnWidth / 2 - 1);
    EXPECT_LE(int64_t(left.x) + left.columnWidth / 2, int64_t(middle.x) - middle.columnWidth / 2 + 1);
    // Drawn alike, the digits' ink inside their own column's cell.
    CBitBuffer rendered;
    Rendered(rendered);
    EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
    for (CBitBuffer* bits : {&staged, &rendered}) {
        SCOPED_TRACE(bits == &staged ? "stage" : "renderer");
        // Only the run's column: the ink between the cells of the columns
        // beside it, in pixels.
        const int32_t from = (1040 + left.x + left.columnWidth / 2) / 20 + 1;
        const int32_t to = (1040 + right.x - right.columnWidth / 2) / 20 - 1;
        long inside = 0, all = 0;
        const Ink ink = InkOf(*bits);
        ASSERT_GT(ink.count, 40);
        for (int32_t y = 0; y < bits->height(); ++y) {
            const auto* p = reinterpret_cast<const uint32_t*>(bits->Row(y));
            for (int32_t x = 0; x < bits->width(); ++x) {
                if ((p[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                    continue;
                ++all;
                inside += x >= from && x <= to;
            }
        }
        // The digits lie inside; "a" and "b" outside, in their own cells.
        EXPECT_GT(inside, all / 2);
        EXPECT_LT(inside, all);
    }
}

// A vertical flow in a box set to two columns shares the box's height
// out between them, one above the other, the gap between: its lines run
// down the upper one from the box's right edge to its left edge, then on
// down the lower one from the right edge again. The box's alignment
// places each column's lines across it by the room they leave.
TEST_F(LiveStageVeldsparVertical, AVerticalFlowFillsTheBoxsColumnsOneBelowTheOther)
{
    // A box of 200 × 150 pixels at (50, 20); twelve paragraphs of two
    // digits, each a line of its own.
    CPicVeldsparText* a = Place(SRECT{1000, 5000, 400, 3400}, u"12|34|56|78|90|12|34|56|78|90|12|34");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged;
    Staged(player, staged);
    Set(a, {{u"flow/blockProgression", u"rl"}});
    Staged(player, staged);
    ASSERT_NE(a->StageText(), nullptr);
    // In one column the lines run on leftwards past the box's left edge.
    {
        CPicText* alone = a->StageText();
        ASSERT_EQ(alone->nLines, 12);
        for (int i = 1; i < 12; ++i) {
            EXPECT_LT(alone->lines[size_t(i)].x, alone->lines[size_t(i - 1)].x) << "line " << i;
        }
    }
    Set(a, {{u"cont/columnCount", u"2"}, {u"cont/columnGap", u"20"}});
    Staged(player, staged);
    CPicText* text = a->StageText();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->nLines, 12);
    // The lower column begins with the line that stands no further left.
    const int second = livestagetest::SecondColumnsFirstLine(text);
    ASSERT_GE(second, 4);
    ASSERT_LE(second, 10);
    const SRECT& frame = text->frameRect;
    const CTextLine& first = text->lines[0];
    EXPECT_NEAR(first.x + first.columnWidth / 2, frame.xmax, 20);
    EXPECT_EQ(text->lines[size_t(second)].x, first.x);
    // Each column as tall as half the box less the gap of 20 pixels.
    const int32_t column = (text->visibleBounds.ymax - text->visibleBounds.ymin - 400) / 2;
    EXPECT_NEAR(frame.ymax - frame.ymin, column, 20);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const CTextLine& line = text->lines[size_t(i)];
        const bool lower = i >= second;
        int32_t length = 0;
        for (int k = line.firstChar; k < line.firstChar + line.charCount && k + 1 < text->GetLength(); ++k)
            length += text->glyphs[size_t(k)].dy;
        // Within the box across, within its column along.
        EXPECT_GE(line.x - line.columnWidth / 2, frame.xmin - 20);
        EXPECT_EQ(line.y, first.y + (lower ? column + 400 : 0));
        EXPECT_LE(line.y + length, frame.ymin + (lower ? column + 400 : 0) + column);
        if (i > 0 && i != second) {
            EXPECT_LT(line.x, text->lines[size_t(i - 1)].x);
        }
    }
    // On the stage as the renderer draws it: ink in both columns, the
    // upper one's from the box's right edge to its left.
    CBitBuffer rendered;
    Rendered(rendered);
    EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
    const Ink ink = InkOf(staged);
    EXPECT_GT(ink.right, (5000 - 40) / 20 - 30);
    EXPECT_LT(ink.left, (1000 + 40) / 20 + 30);
    const int32_t lowerTop = (400 + 40 + column + 400) / 20;
    long upper = 0, below = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(staged.Row(y));
        for (int32_t x = 0; x < kWidth; ++x)
            if ((p[x] & 0x00FFFFFFu) != 0x00FFFFFFu)
                ++(y < lowerTop ? upper : below);
    }
    EXPECT_GT(upper, 200);
    EXPECT_GT(below, 100);

    // "bottom" puts the lower column's lines, which leave room, at the
    // box's left edge; the full upper column stays.
    Set(a, {{u"cont/verticalAlign", u"bottom"}});
    Staged(player, staged);
    text = a->StageText();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->nLines, 12);
    const CTextLine& last = text->lines[11];
    EXPECT_NEAR(last.x - last.columnWidth / 2, text->frameRect.xmin, 20);
    EXPECT_NEAR(text->lines[0].x + text->lines[0].columnWidth / 2, text->frameRect.xmax, 600);
    Rendered(rendered);
    EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
}

// What the two columns of a vertical box cannot hold flows on into the
// next container of its chain: the box keeps the lines that fit across it
// in each column.
TEST_F(LiveStageVeldsparVertical, WhatAVerticalBoxsColumnsCannotHoldFlowsIntoTheNextContainer)
{
    // A box 100 pixels wide, and the next 50 pixels wide left of it.
    CPicVeldsparText* a = Place(SRECT{3000, 5000, 400, 3400}, u"1|2|3|4|5|6|7|8|9|0|1|2|3|4|5|6");
    CPicVeldsparText* b = Place(SRECT{1000, 2000, 400, 3400}, u"");
    ASSERT_TRUE(a->SetNextConnection(b));
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged;
    Staged(player, staged);
    Set(a, {{u"flow/blockProgression", u"rl"}, {u"cont/columnCount", u"2"}});
    Staged(player, staged);
    CPicText* first = a->StageText();
    CPicText* next = b->StageText();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(next, nullptr);
    // Nothing lost, nothing twice.
    EXPECT_EQ(Chars(first) + u"\r" + Chars(next), u"1\r2\r3\r4\r5\r6\r7\r8\r9\r0\r1\r2\r3\r4\r5\r6");
    // The first box holds two columns of lines, each within it across.
    const int second = livestagetest::SecondColumnsFirstLine(first);
    ASSERT_GT(second, 1);
    EXPECT_GE(first->nLines, 2 * second - 1);
    EXPECT_LT(first->nLines, 16);
    for (int i = 0; i < first->nLines; ++i) {
        const CTextLine& line = first->lines[size_t(i)];
        EXPECT_GE(line.x - line.columnWidth / 2, first->frameRect.xmin - 20) << "line " << i;
    }
    CBitBuffer rendered;
    Rendered(rendered);
    EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
}

TEST_F(LiveStageVeldsparVertical, LinesUnderAndThroughAColumnAndItsHighlightRunAlongIt)
{
    CPicVeldsparText* a = Place(SRECT{1000, 5000, 400, 3400}, u"Kesto");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged;
    Staged(player, staged);
    struct Case {
        const char16_t* rotation;
        const char16_t* name;
        const char16_t* value;
        const char16_t* initial;
        int leftMoves;   // the least move of the ink's left edge (pixels, to the left)
        long moreInk;    // the least extra ink
    };
    const Case cases[] = {
        // Lying sideways, the characters' bottoms face left: the line
        // under them runs down their left, the one through them inside.
        {u"auto", u"char/textDecoration", u"underline", u"none", 1, 50},
        {u"auto", u"char/lineThrough", u"true", u"false", 0, 30},
        {u"auto", u"char/backgroundColor", u"#FFFF00", u"transparent", 0, 500},
        // Upright, the line under them runs down the column's left edge.
        {u"rotate270", u"char/textDecoration", u"underline", u"none", 2, 50},
        {u"rotate270", u"char/lineThrough", u"true", u"false", 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.rotation).ToUtf8() + " " + CString(c.name).ToUtf8());
        Set(a, {{u"flow/blockProgression", u"rl"},
                {u"char/textRotation", c.rotation},
                {u"char/textDecoration", u"none"},
                {u"char/lineThrough", u"false"},
                {u"char/backgroundColor", u"transparent"}});
        Staged(player, staged);
        const Ink plain = InkOf(staged);
        ASSERT_GT(plain.count, 100);
        Set(a, {{c.name, c.value}});
        Staged(player, staged);
        const Ink decorated = InkOf(staged);
        EXPECT_GE(decorated.count, plain.count + c.moreInk);
        // Across, within the column; along it, no further than its cells
        // reach.
        const CTextLine& column = a->StageText()->lines[0];
        int64_t end = column.y;
        for (int i = 0; i < 5; ++i)
            end += a->StageText()->glyphs[size_t(i)].dy;
        EXPECT_GE(decorated.left, (1000 + 40 + column.x - column.columnWidth / 2) / 20 - 1);
        EXPECT_LE(decorated.right, (1000 + 40 + column.x + column.columnWidth / 2) / 20 + 1);
        if (c.leftMoves > 0) {
            EXPECT_LE(decorated.left, plain.left - c.leftMoves);
        } else if (c.moreInk < 500) {
            EXPECT_GE(decorated.left, plain.left - 1);
        }
        EXPECT_GE(decorated.top, 20);
        EXPECT_LE(decorated.bottom, (400 + 40 + end) / 20 + 1);
        EXPECT_LE(decorated.right, 250);
        // Taller than wide, as the column is.
        EXPECT_GT(decorated.bottom - decorated.top, 2 * (decorated.right - decorated.left));
        CBitBuffer rendered;
        Rendered(rendered);
        EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
    }

    // A sideways column drawn in two runs: the second goes on where the
    // first ends, the column as long as in one.
    Set(a, {{u"char/textRotation", u"auto"},
            {u"char/textDecoration", u"none"},
            {u"char/lineThrough", u"false"},
            {u"char/backgroundColor", u"transparent"}});
    Staged(player, staged);
    const Ink whole = InkOf(staged);
    Set(a, {{u"char/color", u"#FF0000"}}, 2, 5);
    Staged(player, staged);
    const Ink split = InkOf(staged);
    EXPECT_NEAR(split.top, whole.top, 1);
    EXPECT_NEAR(split.bottom, whole.bottom, 1);
    EXPECT_NEAR(split.count, whole.count, whole.count / 10);
    CBitBuffer rendered;
    Rendered(rendered);
    EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
}

TEST_F(LiveStageVeldsparVertical, TheBoxsAlignmentPlacesTheColumnsAcrossIt)
{
    // A box of 200 × 150 pixels at (50, 20), three columns.
    CPicVeldsparText* a = Place(SRECT{1000, 5000, 400, 3400}, u"Kes|15|4");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged;
    Staged(player, staged);
    struct Case {
        const char16_t* align;
        int left, right;   // where the ink's edges lie (pixels), within 6
    };
    const Case cases[] = {
        {u"top", -1, 248},      // from the right edge, as without
        {u"bottom", 52, -1},    // over at the far (left) edge
        {u"justify", 52, 248},  // spread over the box
    };
    Set(a, {{u"flow/blockProgression", u"rl"}, {u"char/textRotation", u"rotate270"}});
    Staged(player, staged);
    const Ink top = InkOf(staged);
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.align).ToUtf8());
        Set(a, {{u"cont/verticalAlign", c.align}});
        Staged(player, staged);
        const Ink ink = InkOf(staged);
        ASSERT_GT(ink.count, 100);
        if (c.left >= 0) {
            EXPECT_NEAR(ink.left, c.left, 6);
        }
        if (c.right >= 0) {
            EXPECT_NEAR(ink.right, c.right, 6);
        }
        // The columns keep their length and place along them.
        EXPECT_EQ(ink.top, top.top);
        EXPECT_EQ(ink.bottom, top.bottom);
        CBitBuffer rendered;
        Rendered(rendered);
        EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
    }
    // In the middle: as far from either edge.
    Set(a, {{u"cont/verticalAlign", u"middle"}});
    Staged(player, staged);
    const Ink middle = InkOf(staged);
    EXPECT_NEAR(middle.left - 50, 250 - middle.right, 4);
    EXPECT_LT(middle.right, top.right - 20);
}

TEST_F(LiveStageVeldsparVertical, ABaselineShiftMovesAColumnsCharactersAndTheirLinesToTheRight)
{
    CPicVeldsparText* a = Place(SRECT{1000, 5000, 400, 3400}, u"Kesto");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged;
    Staged(player, staged);
    struct Case {
        const char16_t* rotation;
        const char16_t* tcy;
        const char16_t* decoration;
    };
    const Case cases[] = {
        {u"auto", u"false", u"none"},      // sideways, the chunk turned
        {u"rotate270", u"false", u"none"}, // upright
        {u"rotate0", u"false", u"none"},   // each glyph turned
        {u"auto", u"true", u"none"},       // across the column
        {u"auto", u"false", u"underline"}, // with the line under them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.rotation).ToUtf8() + " " + CString(c.tcy).ToUtf8() + " " + CString(c.decoration).ToUtf8());
        Set(a, {{u"flow/blockProgression", u"rl"},
                {u"char/textRotation", c.rotation},
                {u"tcy/tcy", c.tcy},
                {u"char/textDecoration", c.decoration},
                {u"char/baselineShift", u"0"}});
        Staged(player, staged);
        const Ink plain = InkOf(staged);
        Set(a, {{u"char/baselineShift", u"6"}});
        Staged(player, staged);
        const Ink shifted = InkOf(staged);
        EXPECT_NEAR(shifted.left, plain.left + 6, 1);
        EXPECT_NEAR(shifted.right, plain.right + 6, 1);
        EXPECT_NEAR(shifted.top, plain.top, 1);
        EXPECT_NEAR(shifted.count, plain.count, plain.count / 10);
        CBitBuffer rendered;
        Rendered(rendered);
        EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
    }
}

TEST_F(LiveStageVeldsparVertical, GlyphsTurnedAcrossARowTakeTheirLinesHeightAlongIt)
{
    CPicVeldsparText* a = Place(SRECT{1000, 5000, 400, 3400}, u"iii");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged;
    Staged(player, staged);
    const Ink upright = InkOf(staged);
    const int32_t narrow = a->StageText()->glyphs[0].dx;
    struct Case {
        const char16_t* rotation;
        bool across;
    };
    const Case cases[] = {{u"rotate90", true}, {u"rotate270", true}, {u"rotate180", false}, {u"auto", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.rotation).ToUtf8());
        Set(a, {{u"char/textRotation", c.rotation}});
        Staged(player, staged);
        CPicText* text = a->StageText();
        ASSERT_NE(text, nullptr);
        const CTextStyle& style = text->StyleOf(0);
        const Ink ink = InkOf(staged);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(text->glyphs[size_t(i)].dx, c.across ? style.ascent + style.descent : narrow) << i;
        }
        if (c.across) {
            // Three bars side by side, each in a cell of the line's height.
            EXPECT_GT(ink.right - ink.left, 2 * (style.ascent + style.descent) / 20);
            EXPECT_LT(ink.bottom - ink.top, upright.bottom - upright.top);
        } else {
            EXPECT_NEAR(ink.right - ink.left, upright.right - upright.left, 2);
        }
        CBitBuffer rendered;
        Rendered(rendered);
        EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
    }
}

// Characters that stand upright in a column (ideographs and kana) stand in
// their cells: the first at the top of the box's first column, below the
// box's top and centred on the column's axis, on the stage as the renderer
// draws them, at 100 % and 200 %.
TEST_F(LiveStageVeldsparVertical, UprightCharactersStandInTheirCellsFromTheTopOfTheColumn)
{
    // A box of 200 × 150 pixels at (50, 20); the Japanese font at 20 pixels.
    const SRECT box{1000, 5000, 400, 3400};
    const std::u16string markup = u"<TextFlow fontFamily=\"Droid Sans Fallback\" fontSize=\"20\">"
                                  u"<p>\u65E5\u672C\u3042</p></TextFlow>";
    auto* a = new CPicVeldsparText(&box, CString(markup), false);
    frame->AddChild(a, CPicObj::kLast);
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged;
    Staged(player, staged);
    Set(a, {{u"flow/blockProgression", u"rl"}});
    Staged(player, staged);
    CPicText* text = a->StageText();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->nLines, 1);
    const CTextLine& first = text->lines[0];
    ASSERT_TRUE(text->StyleOf(0).NeedsVerticalLayout());
    // The first column's cells on the page (twips): across it from the
    // axis, down from its top by the characters' steps.
    const int64_t axis = int64_t(text->matrix.tx) + first.x, top = int64_t(text->matrix.ty) + first.y;
    const int64_t half = first.columnWidth / 2;
    std::vector<int64_t> cellTops;
    int64_t along = top;
    for (int i = 0; i < 3; ++i) {
        cellTops.push_back(along);
        along += text->glyphs[size_t(i)].dy;
    }
    cellTops.push_back(along);
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const int32_t w = kWidth * scale, h = kHeight * scale;
        CBitBuffer onStage, rendered;
        ASSERT_TRUE(onStage.CreateBits(w, h));
        ASSERT_TRUE(rendered.CreateBits(w, h));
        SRGB white;
        white.all = 0xFFFFFFFFu;
        MATRIX zoom;
        MatrixIdentity(&zoom);
        zoom.a = zoom.d = 65536 * scale;
        player->DrawPage(d.content, &zoom, &onStage, white, 0, false);
        const SRECT twips{0, kWidth * 20, 0, kHeight * 20}, pixels{0, w, 0, h};
        MATRIX toPixels;
        MatrixMap(&twips, &pixels, &toPixels);
        livestagetest::DrawByRenderer(d.content, toPixels, rendered, white);
        EXPECT_LE(livestagetest::Outliers(onStage, rendered), 0.01);
        auto px = [&](int64_t v) { return static_cast<int32_t>(v * scale / 20); };
        // Each of the first column's characters inside its cell (a pixel
        // of smoothing around it), its ink about the column's axis.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Ink ink = InkIn(onStage, px(axis - 2 * half), i == 0 ? 0 : px(cellTops[size_t(i)]),
                                  px(axis + 2 * half), px(cellTops[size_t(i + 1)]));
            ASSERT_GT(ink.count, 10 * scale * scale);
            EXPECT_GE(ink.top, px(cellTops[size_t(i)]) - 1);
            EXPECT_GE(ink.left, px(axis - half) - 1);
            EXPECT_LE(ink.right, px(axis + half) + 1);
            EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, px(axis), 1.5 * scale);
        }
        // Nothing above the box's top.
        EXPECT_EQ(InkIn(onStage, 0, 0, w, px(box.ymin)).count, 0);
    }
}

} // namespace veldspar_vertical_test
