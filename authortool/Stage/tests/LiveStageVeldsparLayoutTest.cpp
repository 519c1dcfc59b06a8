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
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "Stage/LiveStageDocument.h"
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
        ObjectStoreClassInit();
        ASSERT_TRUE(WriteStageMovieMarker(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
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
        SRGB white;
        white.all = 0xFFFFFFFFu;
        const SRECT twips{0, 8000, 0, 4000};
        ASSERT_TRUE(staged.CreateBits(400, 200));
        ASSERT_TRUE(rendered.CreateBits(400, 200));
        const SRECT bitmapTwips{0, 8000, 0, 4000}, pixels{0, 400, 0, 200};
        MATRIX onStage, toPixels;
        MatrixMap(&twips, &bitmapTwips, &onStage);
        MatrixMap(&twips, &pixels, &toPixels);
        player->DrawPage(d.content, &onStage, &staged, white, 0, false);
        CDrawBits draw(&rendered, true, true);
        draw.viewOptions.fullQuality = true;
        draw.Concat(&toPixels);
        draw.SetFrame(0);
        draw.FillBackground(white);
        d.content->Draw(&draw);
        draw.DrawFlush();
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
            if (i > 0 && column != c.columnOf[size_t(i - 1)])
                EXPECT_EQ(line.y, first.y) << "line " << i;
            else if (i > 0)
                EXPECT_GT(line.y, text->lines[size_t(i - 1)].y) << "line " << i;
        }
    }
}

TEST_F(LiveStageVeldsparLayout, WhatTheColumnsCannotHoldFlowsIntoTheNextContainer)
{
    CPicVeldsparText* a = PlaceBox(kBox, Flow(u"a|b|c|d|e|f|g|h", u"flowCode8=\"2\""));
    CPicVeldsparText* b = PlaceBox(SRECT{1000, 7000, 2400, 3400}, u"<TextFlow/>");
    ASSERT_TRUE(a->SetNextConnection(b));
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged, rendered;
    DrawBoth(player, staged, rendered);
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

} // namespace veldsparlayouttest
