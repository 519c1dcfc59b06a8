// The track control's drawing on the raster drawbot: cell colours of each
// kind of row, the playhead line, glyphs, frame numbers, button-symbol
// labels, onion markers and icons.
#include "TrackControlTestSupport.h"

#include <algorithm>

#include "AppFramework/SketchDocStage.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicUpdate.h"
#include "nubraui/drawbot/RasterDrawbot.h"
#include "AppFramework/SketchDocModel.h"

namespace {

using nubraui::drawbot::RasterDrawbot;

constexpr uint32_t kTrackPaper = 0xFFFFFFFFu;
constexpr uint32_t kTrackInk = 0xFF000000u;

// Records the texts, the icons and the leftmost and rightmost fills.
class RecordingTrackDrawbot : public RasterDrawbot {
public:
    RecordingTrackDrawbot(int w, int h) : RasterDrawbot(w, h, kTrackPaper) {}
    void DrawTextInWidth(const char16_t* text, float x, float y, float size, const nubraui::drawbot::ColorRGBA& c,
                         float maxWidth) override
    {
        texts.emplace_back(text);
        RasterDrawbot::DrawTextInWidth(text, x, y, size, c, maxWidth);
    }
    void FillRect(const nubraui::drawbot::RectT<float>& r, const nubraui::drawbot::ColorRGBA& c) override
    {
        maxLeft = std::max(maxLeft, r.left);
        RasterDrawbot::FillRect(r, c);
    }
    std::vector<std::u16string> texts;
    float maxLeft = -1e9f;
};

std::vector<std::string>& TrackIconNames()
{
    static std::vector<std::string> names;
    return names;
}

bool RecordTrackIcon(nubraui::drawbot::Drawbot&, const char* name, bool, float, float, int* w, int* h)
{
    TrackIconNames().emplace_back(name);
    *w = 8;
    *h = 8;
    return true;
}

class TrackDrawTest : public TrackControlTest {
protected:
    void Settle()
    {
        t.content->Resolve();
        CPicUpdate update;
        t.content->CalcUpdate(&update);
    }
    void SetTween(CPicFrame* frame, int type) { frame->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | type); }
};

TEST_F(TrackDrawTest, CellsOfEachKindOfRowAndThePlayheadLine)
{
    std::vector<CPicLayer*> l = Layers(4, {5, 5});
    l[0]->FindFrame(0)->AddChild(NewDrawing(2), CPicObj::kLast);
    SetTween(l[1]->FindFrame(0), 1);
    l[2]->FindFrame(0)->SetDuration(3);
    l[2]->RemoveFrames(3, 7);
    l[3]->SetFolder();
    Settle();
    Bind();
    control.SetFrameNum(4);
    RasterDrawbot bot(600, 300, kTrackPaper);
    control.UI_Draw(bot);
    struct Case {
        const char* name;
        int x, y;
        uint32_t argb;
    };
    const Case cases[] = {
        {"content span", 190, 29, 0xFFAFAFAFu},
        {"classic tween", 190, 47, 0xFFCCCCFFu},
        {"blank keyframe", 185, 65, 0xFFD6D6D6u},
        {"empty cell after the frames", 203, 66, 0xFFD6D6D6u},
        {"folder row", 203, 85, 0xFFCDCDCDu},
        {"below the rows", 203, 120, 0xFFC6C6C6u},
        {"playhead on a row", 211, 30, 0xFFCD0000u},
        {"playhead below the rows", 211, 200, 0xFFCD0000u},
        {"beside the playhead", 212, 120, 0xFFC6C6C6u},
        {"below the last name", 60, 120, 0xFFC6C6C6u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bot.Pixel(c.x, c.y), c.argb) << c.name;
}

TEST_F(TrackDrawTest, GlyphsOfStaticAndBrokenSpans)
{
    std::vector<CPicLayer*> l = Layers(2, {1, 2});
    l[1]->FindFrame(0)->SetDuration(5);
    SetTween(l[1]->FindFrame(0), 1);
    Settle();
    Bind();
    control.SetFrameNum(40);
    RasterDrawbot bot(600, 300, kTrackPaper);
    control.UI_Draw(bot);
    // A blank one-frame span: a hollow dot (12 pixels) and no end box.
    EXPECT_EQ(bot.CountPixels(kTrackInk, {176, 25, 7, 18}), 12);
    // A blank two-frame span: the hollow dot and the hollow end box.
    EXPECT_EQ(bot.CountPixels(kTrackInk, {184, 25, 15, 18}), 12 + 22);
    // An empty classic tween cannot tween: a dashed line (dash 1, gap 2,
    // a 2-pixel pen: the raster's square brush makes each dash 2 wide).
    const int y = 43 + 18 - 7;
    for (int x : {188, 191, 194})
        EXPECT_EQ(bot.Pixel(x, y), kTrackInk) << x;
    for (int x : {190, 193})
        EXPECT_NE(bot.Pixel(x, y), kTrackInk) << x;
}

TEST_F(TrackDrawTest, FrameNumbersAndButtonStateNames)
{
    Layers(1, {5});
    Settle();
    Bind();
    RecordingTrackDrawbot bot(600, 300);
    control.UI_Draw(bot);
    std::vector<std::u16string> numbers;
    for (const std::u16string& s : bot.texts)
        if (!s.empty() && s[0] >= u'0' && s[0] <= u'9')
            numbers.push_back(s);
    ASSERT_GE(numbers.size(), 3u);
    EXPECT_EQ(numbers[0], u"1");
    EXPECT_EQ(numbers[1], u"5");
    EXPECT_EQ(numbers[2], u"10");
    EXPECT_EQ(numbers.back(), u"50");

    control.SetControlStyle(1, 5);
    RecordingTrackDrawbot button(600, 300);
    control.UI_Draw(button);
    // The header comes before the layer names.
    ASSERT_GE(button.texts.size(), 5u);
    const std::vector<std::u16string> states(button.texts.begin(), button.texts.begin() + 5);
    const std::vector<std::u16string> expected{u"Up", u"Over", u"Down", u"Hit", u"Hit"};
    EXPECT_EQ(states, expected);
}

TEST_F(TrackDrawTest, OnionMarkersArePaintedPixelForPixel)
{
    Layers(1, {10});
    Settle();
    Bind();
    view.SetOnionMarkers(2, 6);
    control.SetAlwaysShowMarkers(true);
    tarvel::TRect start, end;
    control.F4_CalcOnionRects(&start, &end);
    ASSERT_EQ(TrackRectText(start), "189,2,7,21");
    RasterDrawbot bot(600, 300, kTrackPaper);
    control.UI_Draw(bot);
    const int X = 189, Y = 2, m = 7;
    struct Case {
        const char* name;
        int x, y;
        uint32_t argb;
    };
    const Case cases[] = {
        {"stem above", X + 3, Y + 3, kTrackInk},     {"top flag", X + 7, Y, kTrackInk},
        {"ring left", X, Y + m + 4, kTrackInk},      {"ring right", X + 6, Y + m + 3, kTrackInk},
        {"shading", X + 1, Y + m + 3, 0xFF808080u},  {"light shading", X + 3, Y + m + 4, 0xFFDEDEDEu},
        {"highlight", X + 4, Y + m + 5, kTrackPaper}, {"bottom flag", X + 7, Y + 20, kTrackInk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bot.Pixel(c.x, c.y), c.argb) << c.name;
    // The end marker's ring ends 2 pixels right of frame 6's column.
    const int R = static_cast<int>(end.x + end.width);
    EXPECT_EQ(R, 176 + 7 * 8 + 2);
    EXPECT_EQ(bot.Pixel(R, Y + m + 4), kTrackInk);
}

TEST_F(TrackDrawTest, IconsOfHiddenAndCurrentLayers)
{
    std::vector<CPicLayer*> l = Layers(2, {3});
    l[0]->SetHidden(true, false);
    l[0]->SetCurrent();
    Settle();
    Bind();
    TrackIconNames().clear();
    tarvel::SetTimelineIconDrawer(&RecordTrackIcon);
    RasterDrawbot bot(600, 300, kTrackPaper);
    control.UI_Draw(bot);
    tarvel::SetTimelineIconDrawer(nullptr);
    auto has = [](const char* n) {
        return std::find(TrackIconNames().begin(), TrackIconNames().end(), n) != TrackIconNames().end();
    };
    EXPECT_TRUE(has("VisibilityOff"));
    EXPECT_TRUE(has("NoEdit"));
    EXPECT_TRUE(has("Layer"));
    EXPECT_TRUE(has("HorizontalResize"));
    EXPECT_FALSE(has("Edit"));
    EXPECT_STREQ(tarvel::PngNameForID(25225), "label_bo");
    EXPECT_STREQ(tarvel::PngNameForID(12345), "");
}

TEST_F(TrackDrawTest, ALongSpanIsCutAtTheLargestCoordinate)
{
    std::vector<CPicLayer*> l = Layers(1, {2000});
    Settle();
    Bind();
    control.SetControlStyle(0, 4);   // 24-pixel frames: 48,000 pixels of span
    RecordingTrackDrawbot bot(600, 300);
    control.UI_Draw(bot);
    // The end box sits at the cut end, not 48,000 pixels out.
    EXPECT_LT(bot.maxLeft, 32768);
    EXPECT_GT(bot.maxLeft, 32000);
}

} // namespace

namespace {

TEST_F(TrackDrawTest, PropertyKeyframesOfShownGroupsGetDiamonds)
{
    // Six-frame motion tween spans whose in-between records flag frames: bit
    // 0 a keyframe of a shown group, bit 1 a position keyframe.
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint8_t>> flags;
        int diamonds;
    };
    const Case cases[] = {
        {"no keyframes", {}, 0},
        {"one shown keyframe", {{2, 1}}, 1},
        {"two", {{2, 1}, {4, 3}}, 2},
        {"a position keyframe of a hidden group", {{3, 2}}, 0},
    };
    std::vector<CPicLayer*> l = Layers(4, {6});
    for (CPicLayer* layer : l)
        SetTween(layer->FindFrame(0), CPicFrame::kMotionSpan);
    Settle();
    Bind();
    control.SetFrameNum(40);
    for (size_t row = 0; row < l.size(); ++row) {
        CPicFrame* span = l[row]->FindFrame(0);
        span->AllocateBetweenFrameData(1);
        for (auto [frame, bits] : cases[row].flags)
            span->GetBetweenInfo(static_cast<unsigned>(frame), 0)->m_keyframeFlags = bits;
    }
    RasterDrawbot bot(600, 300, kTrackPaper);
    control.UI_Draw(bot);
    // Frames 1 to 5 of each row, short of the end box: 13 pixels a diamond.
    auto ink = [&](size_t row) {
        return bot.CountPixels(kTrackInk, {176 + 8, 25 + 18 * static_cast<int>(row), 4 * 8, 17});
    };
    const int plain = ink(0);
    for (size_t row = 0; row < l.size(); ++row) {
        SCOPED_TRACE(cases[row].name);
        EXPECT_EQ(ink(row) - plain, 13 * cases[row].diamonds);
    }
}

TEST(TrackMotionKeyframes, OnlyMotionSpansWithRecordsAnswer)
{
    CPicFrame frame;
    frame.SetDuration(4);
    frame.AllocateBetweenFrameData(1);
    frame.GetBetweenInfo(1, 0)->m_keyframeFlags = 1;
    EXPECT_FALSE(frame.MotionKeyframeVisible(1)) << "a static span";
    frame.SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kMotionSpan);
    frame.AllocateBetweenFrameData(1);
    frame.GetBetweenInfo(1, 0)->m_keyframeFlags = 1;
    EXPECT_TRUE(frame.MotionKeyframeVisible(1));
    EXPECT_FALSE(frame.MotionKeyframeVisible(2));
    EXPECT_FALSE(frame.MotionKeyframeVisible(-1));
    EXPECT_FALSE(frame.MotionKeyframeVisible(9));
}

} // namespace

namespace {

TEST_F(TrackDrawTest, ASoundKeyframeDrawsTheWaveOfItsItemsSamples)
{
    // 44.1 kHz 16-bit mono at half of full scale, two frames long at the
    // document's rate; a quiet second layer has the same sound muted.
    auto* item = new CMediaSound;
    item->Create(ModelOf(&t.doc), true);
    item->mediaNumber = 7;
    item->sound.format = soundformat::k16Bit | soundformat::kRateMask;
    const int perFrame = StageOf(t.doc).GetFrameDelay44();
    ASSERT_GT(perFrame, 0);
    item->sound.nSamples = static_cast<uint32_t>(2 * perFrame);
    ASSERT_TRUE(item->AllocateBuffer());
    --item->useCount;
    auto* samples = reinterpret_cast<int16_t*>(item->sound.Data());
    for (uint32_t i = 0; i < item->sound.nSamples; ++i)
        samples[i] = static_cast<int16_t>(i % 2 ? 16384 : -16384);
    std::vector<CPicLayer*> l = Layers(2, {10});
    l[0]->FindFrame(0)->SetSound(item);
    Settle();
    Bind();
    control.SetFrameNum(40);
    RasterDrawbot bot(600, 300, kTrackPaper);
    control.UI_Draw(bot);
    // Theme colour 10112 at the default brightness.
    const uint32_t wave = 0xFF8A84C3u;
    struct Case {
        const char* name;
        int x, y;
        bool inWave;
    };
    const Case cases[] = {
        {"middle of frame 1", 180, 33, true},
        {"frame 2, a quarter up", 190, 30, true},
        {"frame 2, above the half-height wave", 190, 27, false},
        {"frame 3: the sound has ended", 196, 33, false},
        {"the row without a sound", 190, 51, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bot.Pixel(c.x, c.y) == wave, c.inWave) << c.name;
    l[0]->FindFrame(0)->SetSound(nullptr);
}

} // namespace

namespace {

TEST_F(TrackDrawTest, ThePreviewStyleDrawsAThumbnailInASpansFirstCell)
{
    std::vector<CPicLayer*> l = Layers(2, {3});
    l[0]->FindFrame(0)->AddChild(NewDrawing(2), CPicObj::kLast);
    Settle();
    Bind();
    control.SetFrameNum(40);
    {
        RasterDrawbot bot(600, 300, kTrackPaper);
        control.UI_Draw(bot);
        EXPECT_EQ(bot.CountPixels(kTrackPaper, {176, 25, 24, 17}), 0) << "no thumbnails in the normal style";
    }
    control.SetControlStyle(2, 6);
    ASSERT_EQ(control.mFrameWidth, 40);
    ASSERT_EQ(control.mLayerHeight, 40);
    RasterDrawbot bot(600, 300, kTrackPaper);
    control.UI_Draw(bot);
    // The first cell: 39 by 39 pixels of thumbnail over white, the drawing's
    // strokes in it; the empty span's thumbnail is all white.
    const int cell = 39 * 39;
    const int white = bot.CountPixels(kTrackPaper, {176, 25, 39, 39});
    EXPECT_GT(white, cell / 2);
    EXPECT_LT(white, cell);
    EXPECT_EQ(bot.CountPixels(kTrackPaper, {176, 65, 39, 39}), cell);
    // The span's other cells keep the span's colour.
    EXPECT_EQ(bot.CountPixels(kTrackPaper, {216, 25, 39, 39}), 0);
}

// An animated span (a symbol instance whose symbol has several frames)
// gets one thumbnail per cell, each at its frame: here the symbol shows its
// drawing on its first frame only, so the first cell has strokes and the
// next two are white.
TEST_F(TrackDrawTest, AnAnimatedSpanHasAThumbnailPerCellAtItsFrame)
{
    std::vector<CPicLayer*> l = Layers(1, {3});
    CDocumentPage symbol(ModelOf(&t.doc));
    auto* timeline = new CPicPage;
    symbol.SetContent(timeline);
    auto* inner = new CPicLayer;
    timeline->AddChild(inner, CPicObj::kLast);
    for (int i = 0; i < 3; ++i)
        inner->Create()->SetDuration(1);
    inner->FindFrame(0)->AddChild(NewDrawing(2), CPicObj::kLast);
    auto* instance = new CPicSymbol(false);
    l[0]->FindFrame(0)->AddChild(instance, CPicObj::kLast);
    instance->Attach(&symbol);
    Settle();
    Bind();
    control.SetFrameNum(40);
    control.SetControlStyle(2, 6);
    ASSERT_EQ(control.mFrameWidth, 40);
    RasterDrawbot bot(600, 300, kTrackPaper);
    control.UI_Draw(bot);
    const int cell = 39 * 39;
    const int first = bot.CountPixels(kTrackPaper, {176, 25, 39, 39});
    EXPECT_GT(first, cell / 2);
    EXPECT_LT(first, cell) << "the drawing of the symbol's first frame";
    EXPECT_EQ(bot.CountPixels(kTrackPaper, {216, 25, 39, 39}), cell) << "frame 1 of the symbol is empty";
    EXPECT_EQ(bot.CountPixels(kTrackPaper, {256, 25, 39, 39}), cell);
    // The instance goes before the symbol page it refers to.
    instance->Orphan();
    delete instance;
}

} // namespace
