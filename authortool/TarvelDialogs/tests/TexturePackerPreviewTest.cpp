// The sprite sheet preview on its own: the zoom field and the wheel, the
// playback buttons, the timer and the frame field, packer changes, the
// count labels of shared cells, the checkerboard and the messages, drawn
// into pixels headless.
#include <gtest/gtest.h>

#include <memory>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "Dialogs/tests/DialogTestSupport.h"
#include "ImageExport/PNGExport.h"
#include "SpriteSheets/tests/FakeSprites.h"
#include "TarvelDialogs/TexturePackerPreview.h"
#include "nubraui/drawbot/QtDrawbot.h"
#include "nubraui/drawbot/RasterDrawbot.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace {

using SpriteSheet::UI_TexturePacker_Preview;
using nubraui::drawbot::RasterDrawbot;
using nubraui::ui::MouseEvent;

constexpr float kSide = 215;

struct PreviewFixture {
    explicit PreviewFixture(bool sheetView)
    {
        png->background.all = 0;
        packer.SetImageExporter(png);
        preview->SetFrame({0, 0, kSide, kSide});
        preview->SetTexturePacker(&packer);
        preview->PreviewSpriteSheet(sheetView);
    }
    RasterDrawbot Draw()
    {
        RasterDrawbot surface(static_cast<int32_t>(kSide), static_cast<int32_t>(kSide));
        surface.SetSupplier(&supplier);
        preview->UI_Draw(surface);
        return surface;
    }
    bool Wheel(int delta, uint8_t modifiers, float x = 50, float y = 50)
    {
        MouseEvent wheel(MouseEvent::kWheel, 0, 0, {x, y}, modifiers);
        wheel.SetWheelDelta(delta);
        return preview->UI_DoMouseEvent(nullptr, wheel);
    }
    // The zoom typed into the field.
    void TypeZoom(const char16_t* text)
    {
        preview->GetZoomField()->StartTyping(text);
        preview->GetZoomField()->CommitTyping();
    }
    nubraui::controls::UI_InteractiveControlView& Button(size_t index)
    {
        return dynamic_cast<nubraui::controls::UI_InteractiveControlView&>(*preview->GetRowControls().at(index));
    }

    dialogtest::TestApp app{KESTO_SOURCE_RESOURCES_DIR};
    nubraui::drawbot::QtDrawSupplier supplier;
    TexturePacker packer{nullptr};
    std::shared_ptr<PNGExport> png = std::make_shared<PNGExport>();
    std::shared_ptr<UI_TexturePacker_Preview> preview = std::make_shared<UI_TexturePacker_Preview>();
};

std::vector<uint32_t> Colours(int count)
{
    std::vector<uint32_t> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back(0xFF000000u | static_cast<uint32_t>(0x203040 * (i + 1)));
    return colours;
}

TEST(SpriteSheetPreview, TheRowOfEachViewAndTheZoomByFieldAndWheel)
{
    PreviewFixture sheet(true);
    EXPECT_EQ(sheet.preview->GetRowControls().size(), 1u);
    PreviewFixture animation(false);
    ASSERT_EQ(animation.preview->GetRowControls().size(), 7u);
    EXPECT_EQ(animation.preview->GetRowControls().front().get(), animation.preview->GetZoomField());
    EXPECT_EQ(animation.preview->GetRowControls().back().get(), animation.preview->GetFrameField());
    EXPECT_EQ(animation.preview->GetRowControls()[3].get(), animation.preview->GetPlayPauseButton());

    sheet.packer.AddSpriteData(spritesheettest::Sprite("ball", 100, 100, Colours(1)));
    EXPECT_EQ(sheet.preview->GetZoomPercent(), 100u);
    const uint8_t zoom = nubraui::ui::kModOption;
    sheet.TypeZoom(u"8");
    EXPECT_EQ(sheet.preview->GetZoomPercent(), 8u);
    EXPECT_FLOAT_EQ(sheet.preview->GetZoomFactor(), 0.08f);
    // Wheel steps from a zoom to the next (one notch is 120).
    const struct {
        uint64_t from;
        int notches;
        uint64_t to;
    } steps[] = {
        {8, -1, 10}, {8, 1, 10}, {100, 1, 110}, {100, -1, 90}, {2000, 1, 2000}, {1900, 1, 2000},
        {15, -20, 10}, {10, -1, 10}, {11, -1, 10}, {50, 3, 65},
    };
    for (const auto& s : steps) {
        sheet.TypeZoom(CString::FromUtf8(std::to_string(s.from)).Str().c_str());
        ASSERT_EQ(sheet.preview->GetZoomPercent(), s.from);
        EXPECT_TRUE(sheet.Wheel(120 * s.notches, zoom)) << s.from;
        EXPECT_EQ(sheet.preview->GetZoomPercent(), s.to) << s.from << " " << s.notches;
        EXPECT_EQ(sheet.preview->GetZoomField()->GetNumber(), static_cast<double>(s.to));
    }
    // The field keeps to its range; the content follows the zoom.
    sheet.TypeZoom(u"5000");
    EXPECT_EQ(sheet.preview->GetZoomPercent(), 2000u);
    EXPECT_EQ(sheet.preview->GetZoomField()->GetDisplayText(), u"2000%");
    sheet.TypeZoom(u"3");
    EXPECT_EQ(sheet.preview->GetZoomPercent(), 8u);
    EXPECT_EQ(sheet.preview->GetZoomField()->GetDisplayText(), u"8%");
    sheet.TypeZoom(u"2000");
    EXPECT_FLOAT_EQ(sheet.preview->GetContentRect().width, static_cast<float>(sheet.packer.GetSheetWidth()) * 20);
    // The point under the mouse stays under it.
    sheet.TypeZoom(u"400");
    sheet.preview->ScrollTo({0, 0});
    ASSERT_TRUE(sheet.Wheel(120, zoom, 40, 30));
    EXPECT_EQ(sheet.preview->GetZoomPercent(), 440u);
    EXPECT_NEAR(sheet.preview->GetScrollPosition().x, 40 * 1.1f - 40, 0.01);
    EXPECT_NEAR(sheet.preview->GetScrollPosition().y, 30 * 1.1f - 30, 0.01);
    // Without a modifier the wheel scrolls; other modifiers are not ours.
    EXPECT_TRUE(sheet.Wheel(-120, 0));
    EXPECT_FALSE(sheet.Wheel(120, nubraui::ui::kModCommand));
}

TEST(SpriteSheetPreview, ButtonsTimerFieldAndPackerChangesStepThroughTheFrames)
{
    PreviewFixture f(false);
    auto walk = spritesheettest::Sprite("walk", 10, 10, Colours(5));
    f.packer.AddSpriteData(walk);
    f.preview->PreviewSprite(nullptr);
    ASSERT_EQ(f.preview->GetFrameCount(), 5u);
    EXPECT_EQ(f.preview->GetFrameField()->GetMaximum(), 5);
    EXPECT_EQ(f.preview->GetFrameField()->GetNumber(), 1);
    EXPECT_TRUE(f.preview->IsPlaying());
    // Playing starts once drawn; the timer wraps from 5 to 1.
    f.Draw();
    const int timer = f.preview->GetTimerID();
    ASSERT_GT(f.preview->UI_GetTimerInterval(timer), 0);
    for (int i = 0; i < 4; ++i)
        f.preview->UI_FireTimer(timer);
    EXPECT_EQ(f.preview->GetFrameField()->GetNumber(), 5);
    f.preview->UI_FireTimer(timer);
    EXPECT_EQ(f.preview->GetCurrentFrame(), 0u);
    EXPECT_EQ(f.preview->GetFrameField()->GetNumber(), 1);
    // Any button pauses and shows Play; previous from 1 is 5, next from 5
    // is 1, last and first.
    f.Button(2).UI_UserChangedValue(1);
    EXPECT_FALSE(f.preview->IsPlaying());
    EXPECT_LT(f.preview->UI_GetTimerInterval(timer), 0);
    EXPECT_EQ(f.preview->GetPlayPauseButton()->GetImageBaseName(), "Play");
    EXPECT_EQ(f.preview->GetPlayPauseButton()->GetToolTip(), u"Play");
    EXPECT_EQ(f.preview->GetCurrentFrame(), 4u);
    EXPECT_EQ(f.preview->GetFrameField()->GetNumber(), 5);
    f.Button(4).UI_UserChangedValue(1);
    EXPECT_EQ(f.preview->GetFrameField()->GetNumber(), 1);
    f.Button(5).UI_UserChangedValue(1);
    EXPECT_EQ(f.preview->GetCurrentFrame(), 4u);
    f.Button(1).UI_UserChangedValue(1);
    EXPECT_EQ(f.preview->GetCurrentFrame(), 0u);
    // Paused, Option and Shift on the wheel step (back from 1 is 5).
    const uint8_t step = nubraui::ui::kModOption | nubraui::ui::kModShift;
    ASSERT_TRUE(f.Wheel(-120, step));
    EXPECT_EQ(f.preview->GetCurrentFrame(), 4u);
    ASSERT_TRUE(f.Wheel(120, step));
    EXPECT_EQ(f.preview->GetCurrentFrame(), 0u);
    // The frame field: 3 typed shows the third frame.
    f.preview->GetFrameField()->StartTyping(u"3");
    f.preview->GetFrameField()->CommitTyping();
    EXPECT_EQ(f.preview->GetCurrentFrame(), 2u);
    // Play resumes; a packer change restarts at frame 1 with the new count.
    f.Button(3).UI_UserChangedValue(1);
    EXPECT_TRUE(f.preview->IsPlaying());
    EXPECT_EQ(f.preview->GetPlayPauseButton()->GetImageBaseName(), "Pause");
    f.preview->UI_FireTimer(timer);
    EXPECT_EQ(f.preview->GetCurrentFrame(), 3u);
    walk->frames.resize(3);
    f.packer.DirtyThePacking(TexturePacker::kDirtyFrames | TexturePacker::kDirtyPacking | TexturePacker::kDirtyImage);
    EXPECT_TRUE(f.preview->IsDirty());
    f.Draw();
    EXPECT_EQ(f.preview->GetCurrentFrame(), 0u);
    EXPECT_EQ(f.preview->GetFrameField()->GetNumber(), 1);
    EXPECT_EQ(f.preview->GetFrameField()->GetMaximum(), 3);
    // While playing the wheel with Option and Shift zooms instead.
    ASSERT_TRUE(f.Wheel(120, step));
    EXPECT_EQ(f.preview->GetCurrentFrame(), 0u);
    EXPECT_EQ(f.preview->GetZoomPercent(), 110u);
}

TEST(SpriteSheetPreview, SharedCellsAreCountedWhereTheyAreLargeEnough)
{
    PreviewFixture f(true);
    f.packer.SetStackDuplicateFrames(true);
    // Three frames of one picture share a 15 x 15 cell.
    f.packer.AddSpriteData(spritesheettest::Sprite("same", 15, 15, {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u}));
    f.Draw();
    ASSERT_EQ(f.preview->GetStackedFrames().size(), 1u);
    EXPECT_EQ(f.preview->GetStackedFrames()[0].count, 3);
    EXPECT_TRUE(f.preview->GetDrawnLabels().empty());
    f.TypeZoom(u"200");
    f.Draw();
    ASSERT_EQ(f.preview->GetDrawnLabels().size(), 1u);
    EXPECT_EQ(f.preview->GetDrawnLabels()[0].count, 3);
    EXPECT_FLOAT_EQ(f.preview->GetDrawnLabels()[0].square.x, 2);
    // Stacking off: nothing shared, nothing labelled.
    f.packer.SetStackDuplicateFrames(false);
    f.Draw();
    EXPECT_TRUE(f.preview->GetStackedFrames().empty());
    EXPECT_TRUE(f.preview->GetDrawnLabels().empty());
}

TEST(SpriteSheetPreview, TheCheckerboardShowsUnderATransparentSheetOnly)
{
    constexpr uint32_t kLight = 0xFFFFFFFFu, kDark = 0xFFCCCCCCu;
    // A red frame and a transparent one: the checkerboard shows through
    // the sheet, and not beyond it.
    PreviewFixture f(true);
    f.packer.SetAllowTrimming(false);
    f.packer.AddSpriteData(spritesheettest::Sprite("red", 40, 40, {0xFFFF0000u}));
    f.packer.AddSpriteData(spritesheettest::Sprite("clear", 40, 40, {0u}));
    f.packer.GetPackedSpriteSheet();
    const auto w = static_cast<int32_t>(f.packer.GetSheetWidth()), h = static_cast<int32_t>(f.packer.GetSheetHeight());
    ASSERT_LT(w, 190);
    ASSERT_LT(h, 190);
    RasterDrawbot clear = f.Draw();
    EXPECT_EQ(f.preview->GetShownMessage(), UI_TexturePacker_Preview::kNoMessage);
    EXPECT_GT(clear.CountPixels(0xFFFF0000u, {0, 0, w, h}), 0);
    EXPECT_GT(clear.CountPixels(kDark, {0, 0, w, h}), 0);
    EXPECT_GT(clear.CountPixels(kLight, {0, 0, w, h}), 0);
    EXPECT_EQ(clear.CountPixels(kDark, {w + 1, 0, 190 - w, 190}), 0);
    // An opaque background: no checkerboard at all.
    f.png->background.all = 0xFF00FF00u;
    f.packer.SetImageExporter(f.png);
    RasterDrawbot opaque = f.Draw();
    EXPECT_GT(opaque.CountPixels(0xFF00FF00u, {0, 0, w, h}), 0);
    EXPECT_EQ(opaque.CountPixels(kDark), 0);
}

TEST(SpriteSheetPreview, AnimationTintsAroundTheFrameAndSaysWhenItHasNone)
{
    PreviewFixture f(false);
    f.packer.AddSpriteData(spritesheettest::Sprite("ball", 20, 20, {0xFF0000FFu}));
    f.png->background.all = 0x80FF0000u;
    f.packer.SetImageExporter(f.png);
    f.preview->PreviewSprite(nullptr);
    RasterDrawbot tinted = f.Draw();
    // The frame box is centred in the content: the frame itself untinted.
    const float cw = f.preview->GetContentRect().width, ch = f.preview->GetContentRect().height;
    const int cx = static_cast<int>(std::floor((cw - 20) / 2)) + 10, cy = static_cast<int>(std::floor((ch - 20) / 2)) + 10;
    EXPECT_EQ(tinted.Pixel(cx, cy), 0xFF0000FFu);
    // Around it the red tint over the checkerboard.
    const uint32_t around = tinted.Pixel(3, 3);
    EXPECT_EQ(around >> 24, 0xFFu);
    EXPECT_GT((around >> 16) & 0xFF, (around >> 8) & 0xFF) << std::hex << around;
    // An object that is not on the sheet: the message, the row disabled.
    int other = 0;
    f.preview->PreviewSprite(&other);
    EXPECT_EQ(f.preview->GetFrameCount(), 0u);
    EXPECT_FALSE(f.preview->GetZoomField()->IsEnabled());
    EXPECT_FALSE(f.Wheel(120, nubraui::ui::kModOption));
    RasterDrawbot none = f.Draw();
    EXPECT_EQ(none.CountPixels(0xFF0000FFu), 0);
    EXPECT_EQ(f.preview->GetShownMessage(), UI_TexturePacker_Preview::kNotInSheetMessage);
    // No pixels to show: the low-memory message in place of the sheet, and
    // of the frames (whose object is on a sheet that cannot be drawn).
    PreviewFixture empty(true);
    empty.packer.AddSpriteData(spritesheettest::Sprite("ball", 20, 20, {0xFF0000FFu}));
    empty.packer.SetImageExporter(nullptr);
    empty.Draw();
    EXPECT_EQ(empty.preview->GetShownMessage(), UI_TexturePacker_Preview::kLowMemoryMessage);
    f.preview->PreviewSprite(nullptr);
    f.packer.SetImageExporter(nullptr);
    f.Draw();
    EXPECT_EQ(f.preview->GetShownMessage(), UI_TexturePacker_Preview::kLowMemoryMessage);
}

// The view drawn on a surface of two pixels a point: each point of the
// picture is the two-by-two block of the same colours that a surface of
// one pixel a point shows, in both views, zoomed and scrolled.
TEST(SpriteSheetPreview, AHighDensitySurfaceShowsTheSamePictureAtTwiceThePixels)
{
    // The fonts of the row's fields need the application's font database
    // while the test draws.
    int argc = 1;
    char name[] = "preview";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QGuiApplication> gui =
        QGuiApplication::instance() ? nullptr : std::make_unique<QGuiApplication>(argc, argv);
    const auto render = [](UI_TexturePacker_Preview& preview, nubraui::drawbot::QtDrawSupplier& supplier, int scale) {
        QImage image(static_cast<int>(kSide) * scale, static_cast<int>(kSide) * scale,
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(0xFF123456u);
        {
            QPainter painter(&image);
            nubraui::drawbot::QtDrawbot surface(&painter, scale);
            surface.SetSupplier(&supplier);
            preview.UI_Draw(surface);
        }
        return image;
    };
    for (const bool sheetView : {true, false}) {
        SCOPED_TRACE(sheetView ? "sheet" : "animation");
        PreviewFixture f(sheetView);
        f.png->background.all = 0xFFFFFFFFu;
        f.packer.SetImageExporter(f.png);
        f.packer.SetAllowTrimming(false);
        f.packer.AddSpriteData(spritesheettest::Sprite("red", 37, 23, {0xFFFF0000u}));
        f.packer.AddSpriteData(spritesheettest::Sprite("blue", 29, 41, {0xFF0000FFu}));
        f.preview->PreviewSprite(nullptr);
        f.TypeZoom(u"300");
        f.preview->ScrollTo({7, 5});
        const QImage single = render(*f.preview, f.supplier, 1);
        const QImage dense = render(*f.preview, f.supplier, 2);
        const auto visible = f.preview->GetVisibleRect();
        int differing = 0, coloured = 0;
        for (int y = 1; y < static_cast<int>(visible.height) - 1; ++y)
            for (int x = 1; x < static_cast<int>(visible.width) - 1; ++x) {
                const QRgb one = single.pixel(x, y);
                coloured += one == 0xFFFF0000u || one == 0xFF0000FFu ? 1 : 0;
                for (const int d : {0, 1})
                    differing += dense.pixel(2 * x + d, 2 * y + d) != one ? 1 : 0;
            }
        EXPECT_GT(coloured, 100);
        EXPECT_EQ(differing, 0);
    }
}

// In the dialog's narrow animation view a message runs onto more lines,
// every one inside the view, one under the other.
TEST(SpriteSheetPreview, AMessageWiderThanTheViewIsWrappedWhole)
{
    const std::u16string said = u"Selected symbol is not in the sprite sheet";
    for (const float width : {200.0f, 120.0f}) {
        SCOPED_TRACE(width);
        PreviewFixture f(false);
        f.preview->SetFrame({0, 0, width, 150});
        f.packer.AddSpriteData(spritesheettest::Sprite("ball", 20, 20, {0xFF0000FFu}));
        int other = 0;
        f.preview->PreviewSprite(&other);
        RasterDrawbot drawn = f.Draw();
        ASSERT_EQ(f.preview->GetShownMessage(), UI_TexturePacker_Preview::kNotInSheetMessage);
        const auto& lines = f.preview->GetShownMessageLines();
        ASSERT_FALSE(lines.empty());
        std::u16string joined;
        const auto visible = f.preview->GetVisibleRect();
        for (const auto& line : lines) {
            joined += (joined.empty() ? u"" : u" ") + line.text;
            EXPECT_GE(line.place.x, 0);
            EXPECT_LE(line.place.x + drawn.TextWidth(line.text.c_str(), 20), visible.width);
            EXPECT_LE(line.place.y + line.place.height, visible.height);
        }
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_GE(lines[i].place.y, lines[i - 1].place.y + lines[i - 1].place.height);
        EXPECT_EQ(joined, said);
        EXPECT_EQ(lines.size() > 1, drawn.TextWidth(said.c_str(), 20) > visible.width - 8);
    }
}

TEST(SpriteSheetPreview, APreviewLetsGoOfItsPackersCallback)
{
    TexturePacker first(nullptr), second(nullptr);
    int heard = 0;
    auto other = std::make_shared<std::function<void()>>([&heard] { ++heard; });
    first.AddChangedCallback(other);
    auto preview = std::make_shared<UI_TexturePacker_Preview>();
    preview->SetTexturePacker(&first);
    preview->PreviewSpriteSheet(true);
    preview->RefreshPreview();
    ASSERT_FALSE(preview->IsDirty());
    first.SetAllowRotate(true);
    EXPECT_TRUE(preview->IsDirty());
    // On another packer the first one's changes no longer reach it.
    preview->SetTexturePacker(&second);
    preview->RefreshPreview();
    first.SetAllowRotate(false);
    EXPECT_FALSE(preview->IsDirty());
    second.SetAllowRotate(true);
    EXPECT_TRUE(preview->IsDirty());
    // Gone, it leaves nothing behind in its packer; other callbacks stay.
    preview.reset();
    second.SetAllowRotate(false);
    first.SetAllowRotate(true);
    EXPECT_EQ(heard, 3);
}

} // namespace
