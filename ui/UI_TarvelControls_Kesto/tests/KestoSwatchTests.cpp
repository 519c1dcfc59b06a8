// The application's colour well and its swatch popup, headless: clicks,
// the fill it reports, placement against the monitor, the popup's layout by
// rows and options, live and final reports, and the deferred close.
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocStage.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"
#include "ui/UI_TarvelControls_Kesto/OverlayWindow.h"
#include "nubraui/drawbot/tests/DoubleDensityDrawbot.h"
#include "playerengine/Bitmap.h"
#include "nubraui/controls/Dialog.h"
#include "SketchView/SketchView.h"
#include "History/UndoStep.h"
#include "Stage/tests/StageFixture.h"
#include "orrin/AppBase.h"
#include "shell/App.h"
#include "AppDocuments/SketchViewPanelHost.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tarvel;
using nubraui::drawbot::ColorRGBA;
using nubraui::ui::MouseEvent;

namespace {

class KestoSwatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 273 colours and the red that Fill appends make 274 swatches, one more than 13 rows of 21
        // hold. Tests that depend on positions fill the list again with fewer.
        Fill(21 * 13);
        // The source is static and captures the fixture, so TearDown has to clear it before the
        // lists it points to are destroyed.
        KestoColorSwatchButton::SetSwatchListSource([this] {
            return KestoColorSwatchButton::SwatchLists{&swatchColors, &swatchGradients, nullptr};
        });
        host = std::make_shared<nubraui::controls::UI_View>();
        host->SetFrame({0, 0, 1400, 900});
        button = MakeButton(KestoColorSwatchButton::kSwatchAllowNone, {100, 100, 30, 20});
    }
    void TearDown() override
    {
        // The popup is hidden before the source is cleared, while the lists it was opened with are
        // still there.
        if (button && button->GetPopup())
            button->GetPopup()->UI_Hide(true);
        KestoColorSwatchButton::SetSwatchListSource(nullptr);
    }
    void Fill(int count)
    {
        swatchColors.DeleteAllEntries();
        // The divisors 7, 5 and 3 give 105 different colours before they repeat, so a short list
        // has no duplicates while 273 entries do.
        for (int i = 0; i < count; ++i)
            swatchColors.AddColor(new TarvelColorDef(ColorRGBA{(i % 7) / 6.0f, (i % 5) / 4.0f, (i % 3) / 2.0f, 1}, true));
        // Pure red always comes last. Swatches are numbered from 1, so after Fill(10) it is number
        // 11.
        swatchColors.AddColor(new TarvelColorDef(ColorRGBA{1, 0, 0, 1}, true));
    }
    std::shared_ptr<KestoColorSwatchButton> MakeButton(unsigned options, nubraui::controls::RectF frame)
    {
        auto b = std::make_shared<KestoColorSwatchButton>(options);
        b->SetFrame(frame);
        host->AppendChild(b);
        // Buttons made here share one counter, so a test that uses several of them sees their
        // messages added up.
        b->NotifyWhenChanged([this](nubraui::controls::UI_ControlChangedMessage*) { ++swatchMessages; });
        return b;
    }
    static bool Click(KestoColorSwatchButton& b, int button = 1, uint8_t mods = 0)
    {
        // A press alone is enough, because the button opens its popup on the way down. The point
        // is relative to the button.
        return b.UI_DoMouseEvent(&b, MouseEvent(MouseEvent::kPress, button, 1, {5, 5}, mods));
    }
    // Usable just while the popup is open, since GetPopup is dereferenced unchecked. A popup of
    // another class makes the cast throw, which fails the test.
    KestoColorSwatchPopup& Popup() const { return dynamic_cast<KestoColorSwatchPopup&>(*button->GetPopup()); }

    CColorList swatchColors;
    CColorList swatchGradients;
    std::shared_ptr<nubraui::controls::UI_View> host;
    std::shared_ptr<KestoColorSwatchButton> button;
    int swatchMessages = 0;
};

TEST_F(KestoSwatchTest, ClicksThatDoNotOpenAreNotConsumedAndAllowNoneTogglesWithOption)
{
    // A display-only button, a disabled one and the second mouse button all answer false, so the
    // press remains available to whatever else handles it.
    auto display = MakeButton(KestoColorSwatchButton::kSwatchDisplayOnly, {0, 0, 30, 20});
    EXPECT_FALSE(Click(*display));
    button->SetEnabled(false);
    EXPECT_FALSE(Click(*button));
    button->SetEnabled(true);
    EXPECT_FALSE(Click(*button, 2));
    // Option toggles None in place of opening the popup. Both presses are consumed and each sends
    // one change, which gives the count of 2.
    EXPECT_TRUE(Click(*button, 1, nubraui::ui::kModOption));
    EXPECT_TRUE(button->IsNoneSelected());
    EXPECT_TRUE(Click(*button, 1, nubraui::ui::kModOption));
    EXPECT_FALSE(button->IsNoneSelected());
    EXPECT_EQ(swatchMessages, 2);
    EXPECT_EQ(button->GetPopup(), nullptr) << "no popup";
}

TEST_F(KestoSwatchTest, TheFillReportsAnOpaqueColourWordAndTheGradientType)
{
    button->SetColor(ColorRGBA{1, 0, 0, 0.5f});
    SHAPE_FILL fill;
    button->GetColor(&fill);
    // The button holds half alpha, yet the word's top byte is FF: the fill gives the colour
    // without its transparency.
    EXPECT_EQ(fill.color.all, 0xFFFF0000u);
    EXPECT_EQ(fill.style, 0);
    SHAPE_FILL gradient{};
    gradient.style = SHAPE_FILL::fillLinearGradient;
    gradient.gradCount = 2;
    gradient.colorArray[0].all = 0xFF00FF00u;
    gradient.colorArray[1].all = 0xFF0000FFu;
    TarvelColorDef def(ColorRGBA{0, 0, 0, 1}, true);
    // Assigns just the CColorDef part and leaves the TarvelColorDef members as they were built.
    // Other tests put a gradient or a bitmap into a colour the same way.
    static_cast<CColorDef&>(def) = CColorDef(gradient);
    button->SetColor(def);
    button->GetColor(&fill);
    EXPECT_EQ(fill.style, 0x10);
    Click(*button);
    EXPECT_FALSE(Popup().GetAlphaField().IsVisible()) << "a gradient opens without alpha";
}

TEST_F(KestoSwatchTest, ThePopupWidensFrom13To14RowsAndPacksItsRightEdge)
{
    struct RowCase {
        int count;
        int width, grid;
    };
    // Fill adds the red one, so these counts mean 273 swatches, exactly 13 rows of 21, and 274,
    // which need a 14th row. Popup and grid both widen by 15 and the popup keeps its 8 beyond the
    // grid.
    for (const RowCase& c : {RowCase{21 * 13 - 1, 324, 316}, RowCase{21 * 13, 339, 331}}) {
        SCOPED_TRACE(c.count);
        Fill(c.count);
        Click(*button);
        EXPECT_EQ(Popup().GetDesiredWidth(), c.width);
        EXPECT_EQ(Popup().GetGrid()->GetFrame().width, c.grid);
        EXPECT_EQ(Popup().UI_GetGlobalStructureRect().width, c.width);
        // Closed before the next round, so that the following click opens a popup laid out for the
        // new list.
        Popup().CloseSavingChanges(false);
    }
    Fill(10);
    Click(*button);
    const float w = Popup().UI_GetLocalRectF().width;
    const nubraui::controls::RectF alpha = Popup().GetAlphaField().GetFrame();
    // The distance from the alpha field to the right edge is 50 when None is offered and 27
    // without it: the controls move up to the edge and leave no gap for the hidden button.
    EXPECT_EQ(w - (alpha.x + alpha.width), 50) << "with None";
    EXPECT_TRUE(Popup().GetNoneButton().IsVisible());
    Popup().CloseSavingChanges(false);
    auto plain = MakeButton(0, {100, 100, 30, 20});
    Click(*plain);
    auto& popup = dynamic_cast<KestoColorSwatchPopup&>(*plain->GetPopup());
    const nubraui::controls::RectF a = popup.GetAlphaField().GetFrame();
    EXPECT_EQ(popup.UI_GetLocalRectF().width - (a.x + a.width), 27);
    EXPECT_FALSE(popup.GetNoneButton().IsVisible());
    popup.CloseSavingChanges(false);
}

TEST_F(KestoSwatchTest, NearTheRightEdgeThePopupEndsAtTheButtonsLeftEdge)
{
    Fill(10);
    // The button stands at x 1350 in a host 1400 wide. A popup of 324 starting there would reach
    // 1674, so it is placed to end at 1350.
    auto edge = MakeButton(0, {1400 - 20 - 30, 100, 30, 20});
    Click(*edge);
    const nubraui::controls::RectF placed = edge->GetPopup()->UI_GetGlobalStructureRect();
    EXPECT_EQ(placed.width, 324);
    EXPECT_EQ(placed.x + placed.width, 1350);
    // The button's bottom is at 900, the host's lower edge. There is no room below, so the popup
    // ends at the button's top, 880.
    auto low = MakeButton(0, {100, 880, 30, 20});
    Click(*low);
    const nubraui::controls::RectF above = low->GetPopup()->UI_GetGlobalStructureRect();
    EXPECT_EQ(above.y + above.height, 880);
    edge->GetPopup()->UI_Hide(true);
    low->GetPopup()->UI_Hide(true);
}

TEST_F(KestoSwatchTest, HoversReportLiveAndACancelStillEndsWithOneChangeOfTheInitialColour)
{
    Fill(10);
    button->SetColor(ColorRGBA{1, 0, 0, 1});
    int live = 0;
    // The live function is separate from the change message: it runs while the mouse hovers,
    // whereas swatchMessages counts what NotifyWhenChanged hears.
    button->InstallNotifyLiveColorChangedFunction(std::make_shared<std::function<void()>>([&] { ++live; }));
    Click(*button);
    KestoColorSwatchPopup& popup = Popup();
    EXPECT_EQ(popup.GetGrid()->GetActiveSwatch(), 11) << "the button's colour is the active swatch";
    // Swatch 3 is entry 2 of Fill, with red 2/6, so the button's red visibly leaves 1 without a
    // click.
    popup.GetGrid()->OnLButtonMove(3, {});
    EXPECT_EQ(live, 1);
    EXPECT_NE(button->GetColor().red, 1) << "the button follows live";
    // Reset after the hover, so that the count covers nothing but the cancel. An owner that
    // followed the live colour needs that one message to learn that the initial colour is back.
    swatchMessages = 0;
    popup.UI_DoKeyboardEvent(&popup, nubraui::ui::KeyboardEvent(nubraui::ui::KeyboardEvent::kPress, 0,
                                                                nubraui::ui::kKeyEscape, false));
    EXPECT_EQ(swatchMessages, 1);
    EXPECT_EQ(button->GetColor().red, 1);
    EXPECT_EQ(button->GetColor().green, 0);
    EXPECT_EQ(button->GetPopup(), nullptr);
}

TEST_F(KestoSwatchTest, AClickedSwatchCommitsAndThePopupGoesOnlyAfterItsCloseTimer)
{
    Fill(10);
    Click(*button);
    // A weak pointer, because a strong one would keep the popup alive and hide whether the timer
    // really lets it go.
    std::weak_ptr<KestoSwatchPopup> popup =
        std::dynamic_pointer_cast<KestoSwatchPopup>(button->GetPopup()->weak_from_this().lock());
    KestoColorSwatchPopup& open = Popup();
    // Fetched while the popup is open, to fire that timer by hand later without waiting.
    const int timer = open.GetCloseTimerID();
    // The commit runs inside the grid's own mouse handler. The button lets go of its popup at
    // once, but the object must outlast the call, so its destruction is left to the timer.
    open.GetGrid()->OnLButtonDown(4, {});
    EXPECT_EQ(swatchMessages, 1);
    EXPECT_EQ(button->GetPopup(), nullptr);
    ASSERT_FALSE(popup.expired()) << "closing, not gone";
    EXPECT_TRUE(popup.lock()->IsClosing());
    // The temporary from lock() holds the popup during the call and is gone at the end of the
    // statement, so expired() can be true on the next line.
    popup.lock()->UI_FireTimer(timer);
    EXPECT_TRUE(popup.expired());
}

TEST_F(KestoSwatchTest, HoveringAGradientSwatchEmptiesTheHexFieldAndTheSampleShowsIt)
{
    Fill(3);
    SHAPE_FILL gradient{};
    gradient.style = SHAPE_FILL::fillLinearGradient;
    gradient.gradCount = 2;
    gradient.colorArray[0].all = 0xFF00FF00u;
    gradient.colorArray[1].all = 0xFF0000FFu;
    swatchGradients.AddColor(new CColorDef(gradient));
    Click(*button);
    KestoColorSwatchPopup& popup = Popup();
    // Four solids (three and the red) come before the gradient, so it is number 5. With numbering
    // from 1, the item count is also the last swatch's number.
    const int last = popup.GetGrid()->GetNumItems();
    popup.GetGrid()->OnLButtonMove(last, {});
    // No hex number describes a gradient, so the field becomes unknown and shows nothing, while
    // the sample takes the gradient's style. Hovering a solid swatch afterwards must fill the
    // field again.
    EXPECT_TRUE(popup.GetHexField().IsValueUnknown());
    EXPECT_TRUE(popup.GetHexField().GetDisplayText().empty());
    SHAPE_FILL shown;
    popup.GetSample().GetColor(&shown);
    EXPECT_EQ(shown.style, 0x10);
    popup.GetGrid()->OnLButtonMove(1, {});
    EXPECT_FALSE(popup.GetHexField().IsValueUnknown());
}

TEST_F(KestoSwatchTest, ABitmapFillIsDrawnAsItsBitmapAndWithoutPixelsAsItsColour)
{
    SBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(SBitmapCore::format32, 4, 4, nullptr));
    // Rows are reached through rowBytes and not through the width, as a bitmap's rows may be
    // padded.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(bitmap.bits + y * bitmap.rowBytes)[x] = 0xff30c090u;
    // Never created, so it has no pixels. A fill that points to it must fall back to its colour
    // word.
    SBitmap empty;
    // Pixels are 0xAARRGGBB: shift 16 takes red, 8 green and 0 blue.
    const auto channel = [](uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    for (SBitmap* source : {&bitmap, &empty}) {
        SCOPED_TRACE(source == &bitmap ? "bitmap" : "no pixels");
        SHAPE_FILL fill{};
        fill.style = 0x40;
        fill.color.all = 0xFFFF0000u;
        fill.bits = source;
        fill.matrix.a = fill.matrix.d = 0x140000;
        TarvelColorDef def(ColorRGBA{0, 0, 0, 1}, true);
        static_cast<CColorDef&>(def) = CColorDef(fill);
        button->SetColor(def);
        nubraui::drawbot::RasterDrawbot drawn(30, 20);
        button->DrawSwatch(&drawn, {2, 2, 28, 18});
        const uint32_t mid = drawn.Pixel(15, 10);
        if (source == &bitmap) {
            // The 2 leaves room for rounding when the bitmap is scaled.
            EXPECT_NEAR(channel(mid, 16), 0x30, 2);
            EXPECT_NEAR(channel(mid, 8), 0xc0, 2);
            EXPECT_NEAR(channel(mid, 0), 0x90, 2);
            // Compared with a fresh surface: the swatch starts at (2, 2), so the corner must still
            // have its initial value.
            EXPECT_EQ(drawn.Pixel(0, 0), nubraui::drawbot::RasterDrawbot(30, 20).Pixel(0, 0)) << "only the swatch";
        } else {
            EXPECT_EQ(channel(mid, 16), 0xFF) << "its representative colour";
            EXPECT_EQ(channel(mid, 8), 0);
        }
    }
}

// Green to blue, as a linear or a radial gradient.
SHAPE_FILL SwatchGreenToBlue(uint8_t style)
{
    SHAPE_FILL gradient{};
    gradient.style = style;
    gradient.gradCount = 2;
    // The first position stays 0 from the initialisation, so the two colours sit at the ends of
    // the range 0 to 255.
    gradient.posArray[1] = 255;
    gradient.colorArray[0].all = 0xFF00FF00u;
    gradient.colorArray[1].all = 0xFF0000FFu;
    return gradient;
}

TEST_F(KestoSwatchTest, GradientsAreDrawnAsTheGradientInTheWellAndInTheGridCells)
{
    const auto green = [](uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); };
    const auto blue = [](uint32_t p) { return static_cast<int>(p & 0xFF); };
    // The well: a linear gradient runs left to right; a radial one from the
    // middle out, alike in every direction (no left-to-right ramp).
    {
        TarvelColorDef def(ColorRGBA{0, 0, 0, 1}, true);
        static_cast<CColorDef&>(def) = CColorDef(SwatchGreenToBlue(SHAPE_FILL::fillLinearGradient));
        button->SetColor(def);
        nubraui::drawbot::RasterDrawbot drawn(40, 40);
        button->DrawSwatch(&drawn, {0, 0, 40, 40});
        // Sampled one pixel in from the edge, where a little of the other colour is already mixed
        // in; hence more than 220 and not 255.
        EXPECT_GT(green(drawn.Pixel(1, 20)), 220);
        EXPECT_GT(blue(drawn.Pixel(38, 20)), 220);
        EXPECT_EQ(drawn.Pixel(20, 2), drawn.Pixel(20, 37)) << "constant down a column";
    }
    {
        TarvelColorDef def(ColorRGBA{0, 0, 0, 1}, true);
        static_cast<CColorDef&>(def) = CColorDef(SwatchGreenToBlue(SHAPE_FILL::fillRadialGradient));
        button->SetColor(def);
        nubraui::drawbot::RasterDrawbot drawn(40, 40);
        button->DrawSwatch(&drawn, {0, 0, 40, 40});
        EXPECT_GT(green(drawn.Pixel(20, 20)), 220) << "its first colour in the middle";
        EXPECT_GT(blue(drawn.Pixel(0, 0)), 220) << "its last in the corners";
        EXPECT_GT(blue(drawn.Pixel(39, 39)), 220);
        // Both points lie equally far from the middle. A linear gradient would give them different
        // colours, since their x differs.
        EXPECT_EQ(drawn.Pixel(20, 3), drawn.Pixel(3, 20)) << "as far up as left";
    }
    // A cell of the popup's grid shows a gradient swatch the same way; a
    // solid swatch stays flat.
    Fill(1);
    // After Fill(1) the swatches are 1, the red at 2 and this gradient at 3, which are the numbers
    // passed to DrawCell below.
    swatchGradients.AddColor(new CColorDef(SwatchGreenToBlue(SHAPE_FILL::fillLinearGradient)));
    Click(*button);
    SwatchGridView& grid = *Popup().GetGrid();
    nubraui::drawbot::RasterDrawbot cells(60, 20);
    grid.DrawCell(cells, {0, 0, 15, 15}, 3);
    grid.DrawCell(cells, {20, 0, 15, 15}, 2);
    // The limit is lower than in the well: a cell is just 15 wide, so a pixel near its edge is
    // already further along the gradient.
    EXPECT_GT(green(cells.Pixel(2, 7)), 180) << "gradient cell, left";
    EXPECT_GT(blue(cells.Pixel(12, 7)), 180) << "gradient cell, right";
    EXPECT_EQ(cells.Pixel(0, 7), 0xFF000000u) << "the cell's frame";
    // The second cell starts at x 20, so 22 and 32 are the same offsets, 2 and 12, at which the
    // gradient cell differs.
    EXPECT_EQ(cells.Pixel(22, 7), cells.Pixel(32, 7)) << "a solid cell is flat";
}

using SwatchScaledDrawbot = nubraui::drawbot::testing::DoubleDensityDrawbot;

TEST_F(KestoSwatchTest, OnADenserSurfaceAGradientIsRenderedInItsPixels)
{
    TarvelColorDef def(ColorRGBA{0, 0, 0, 1}, true);
    static_cast<CColorDef&>(def) = CColorDef(SwatchGreenToBlue(SHAPE_FILL::fillLinearGradient));
    button->SetColor(def);
    SwatchScaledDrawbot drawn(80, 60);
    // This rectangle is left, top, right and bottom: 28 by 17 points from (2, 3). At two pixels a
    // point that is 56 by 34 from (4, 6). A gradient rendered in points and then enlarged would
    // copy a smaller picture.
    button->DrawSwatch(&drawn, {2, 3, 30, 20});
    ASSERT_FALSE(drawn.copied.empty());
    EXPECT_EQ(drawn.copied.back().x, 4);
    EXPECT_EQ(drawn.copied.back().y, 6);
    EXPECT_EQ(drawn.copied.back().width, 56) << "the swatch's 28 points, two pixels each";
    EXPECT_EQ(drawn.copied.back().height, 34);

    // A gradient cell of the popup's grid likewise.
    Fill(1);
    swatchGradients.AddColor(new CColorDef(SwatchGreenToBlue(SHAPE_FILL::fillLinearGradient)));
    Click(*button);
    SwatchScaledDrawbot cells(80, 60);
    // A cell's rectangle is x, y, width and height instead, so 15 by 15 points at (5, 4) become 30
    // by 30 pixels at (10, 8).
    Popup().GetGrid()->DrawCell(cells, {5, 4, 15, 15}, 3);
    ASSERT_FALSE(cells.copied.empty());
    EXPECT_EQ(cells.copied.back().x, 10);
    EXPECT_EQ(cells.copied.back().y, 8);
    EXPECT_EQ(cells.copied.back().width, 30) << "the cell's 15 points, two pixels each";
    EXPECT_EQ(cells.copied.back().height, 30);
}

TEST_F(KestoSwatchTest, AlphaAndHexInteractionsHoldTheButtonsAndCommitOnlyAChange)
{
    struct Case {
        const char* name;
        bool hex;
        float there, back;  // scrub steps
        bool commits;
    };
    // A second step of 0 means there is none. -10 and then 10 ends on the starting value, which
    // must not count as a change even though the value moved in between.
    for (const Case& c : {Case{"alpha back to its start", false, -10, 10, false},
                          Case{"alpha changed", false, -10, 0, true},
                          Case{"hex back to its start", true, -20, 20, false},
                          Case{"hex changed", true, -20, 0, true}}) {
        SCOPED_TRACE(c.name);
        button->SetColor(ColorRGBA{1, 0, 0, 0.5f});
        Click(*button);
        KestoColorSwatchPopup& popup = Popup();
        // Both fields are handled through their common base, so hex and alpha run through the same
        // steps.
        nubraui::controls::UI_HotTextNumber& field =
            c.hex ? static_cast<nubraui::controls::UI_HotTextNumber&>(popup.GetHexField()) : popup.GetAlphaField();
        field.BeginScrub();
        field.ScrubBy(c.there);
        // While a number is being scrubbed, None and the colour dialog are held, so that no second
        // choice can begin in the middle of it. An alpha scrub leaves the swatches enabled.
        EXPECT_FALSE(popup.GetNoneButton().IsEnabled());
        EXPECT_FALSE(popup.GetColorDialogButton().IsEnabled());
        EXPECT_EQ(popup.GetGrid()->IsEnabled(), !c.hex) << "a hex interaction holds the swatches";
        if (c.back != 0)
            field.ScrubBy(c.back);
        field.EndScrub();
        if (c.commits) {
            // The commit has closed the popup, so the references to it and its field are not used
            // past this point.
            EXPECT_EQ(button->GetPopup(), nullptr);
            continue;
        }
        // Ending on the starting value commits nothing and the popup stays open. The swatches are
        // released again, but the two buttons remain held.
        ASSERT_NE(button->GetPopup(), nullptr) << "the value it started with: still open";
        EXPECT_TRUE(popup.GetGrid()->IsEnabled());
        EXPECT_FALSE(popup.GetNoneButton().IsEnabled()) << "until the popup closes";
        EXPECT_FALSE(popup.GetColorDialogButton().IsEnabled());
        popup.CloseSavingChanges(false);
    }
}

TEST_F(KestoSwatchTest, AHolderWithoutAFunctionIsSkipped)
{
    Click(*button);
    // The pointer is set but the std::function inside is empty, and calling that would throw
    // std::bad_function_call. A check of the pointer alone is therefore not enough, neither for
    // the colour function nor for the closing one.
    button->GetPopup()->mColorChangedFn = std::make_shared<std::function<void()>>();
    EXPECT_NO_THROW(button->GetPopup()->SendColorChangedMessage());
    button->GetPopup()->mClosedFn = std::make_shared<std::function<void()>>();
    EXPECT_NO_THROW(Popup().CloseSavingChanges(false));
}

class SwatchTextView : public CSketchView {
public:
    // Fixed sizes stand in for a window. SRECT lists both x values before both y values, while
    // StageDeviceRect takes left, top, right and bottom.
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 800, 600}; }
};

// The current document tab's stage view, counting the focus handed back.
class SwatchTextTabHost : public kestopro::SketchViewPanelHost {
public:
    // Answers the view but no panel or document, so the code under test has to manage with the
    // active view alone.
    CSketchView* ActiveSketchView() override { return &view; }
    SketchViewPanel* ActivePanel() override { return nullptr; }
    SketchViewPanel* PanelFor(CSketchView*) override { return nullptr; }
    SketchViewPanel* OpenPanel(kestopro::BaseDocument*) override { return nullptr; }
    kestopro::DocumentView* ViewOf(kestopro::BaseDocument*) override { return nullptr; }
    void TakeFocus() override { ++focusTaken; }
    SwatchTextView view;
    int focusTaken = 0;
};

class KestoSwatchOverTextTest : public KestoSwatchTest {
protected:
    void SetUp() override
    {
        KestoSwatchTest::SetUp();
        app.SetUIFront(&front);
        app.SetSketchViewPanelHost(&tabs);
    }
    void TearDown() override
    {
        // The base closes the popup first, while the view and the host can still be reached to
        // clear the flag and take the focus. After that the view drops the text and the
        // application drops the host, both of which are destroyed before it.
        KestoSwatchTest::TearDown();
        tabs.view.SetEditedText(nullptr);
        app.SetSketchViewPanelHost(nullptr);
    }
    orrin::app::HeadlessFront front;
    kestopro::App app;
    SwatchTextTabHost tabs;
    // The last member and so the first destroyed, which is why TearDown takes it out of the view
    // beforehand.
    CPicObj text{false};
};

TEST_F(KestoSwatchOverTextTest, ThePopupAndItsColourDialogFlagTheViewEditingATextAndHandTheFocusBack)
{
    struct Case {
        const char* name;
        bool editing;
        bool throughDialog;
    };
    for (const Case& c : {Case{"popup over a text", true, false}, Case{"colour dialog over a text", true, true},
                          Case{"popup, no text edited", false, false}, Case{"dialog, no text edited", false, true}}) {
        SCOPED_TRACE(c.name);
        tabs.view.SetEditedText(c.editing ? &text : nullptr);
        tabs.focusTaken = 0;
        Click(*button);
        EXPECT_EQ(tabs.view.GetColorPopupFlag(), c.editing) << "set while the popup is open";
        // -1 matches neither expected value, so a dialog that never ran fails the check.
        int flaggedInDialog = -1;
        if (c.throughDialog) {
            nubraui::controls::UI_Dialog::SetPresenter(nullptr);
            // The driver runs in place of a user while the dialog is modal: it reads the flag at
            // that moment and then presses a button to let the dialog end.
            nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& dialog) {
                flaggedInDialog = tabs.view.GetColorPopupFlag();
                nubraui::controls::FindMarkedButton(dialog, false)->Click();
            });
            Popup().ColorButtonChanged();
            // Removed again at once, because it refers to locals of this round.
            nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
            EXPECT_EQ(flaggedInDialog, c.editing ? 1 : 0) << "set while the colour dialog runs";
        } else {
            Popup().CloseSavingChanges(false);
        }
        EXPECT_FALSE(tabs.view.GetColorPopupFlag()) << "cleared when it closes";
        // The popup's hide, then (through the dialog) the dialog's end: each
        // hands the focus back once; never without an edited text.
        EXPECT_EQ(tabs.focusTaken, c.editing ? (c.throughDialog ? 2 : 1) : 0);
    }
}

// The document's background colour changed as one step of an edit type:
// how a colour preview (169) or another edit reaches the history.
void SwatchBackgroundStep(stagetest::StageDocument& d, int32_t editType, uint32_t argb)
{
    RunAsUndoStep(&d.scene, TransactionDescriptor(editType), [&] {
        // Saves the state before the colour is set, so that undoing the step brings the old
        // background back.
        HistoryOf(d.doc).SaveUndo();
        StageOf(d.doc).SetBackgroundColor(stagetest::Argb(argb));
    });
}

int32_t SwatchNewestEdit(const CSketchDoc& doc)
{
    // -1 means there is nothing to undo, which keeps an empty history apart from any edit type
    // passed to SwatchBackgroundStep.
    TransactionDescriptor newest(0);
    return HistoryOf(doc).GetNextUndoDescriptor(newest) ? newest.GetEditType() : -1;
}

// The active stage view shows a document with a history.
class KestoSwatchPreviewTest : public KestoSwatchTest {
protected:
    void SetUp() override
    {
        KestoSwatchTest::SetUp();
        d.AddLayer({1})->SetCurrent();
        // The popup finds the document through the active view, so the view is given the scene
        // whose history the tests inspect.
        tabs.view.SetPage(&d.scene);
        app.SetUIFront(&front);
        app.SetSketchViewPanelHost(&tabs);
    }
    void TearDown() override
    {
        // Closes the popup while the host is still registered, since a cancel reaches the history
        // through it.
        KestoSwatchTest::TearDown();
        app.SetSketchViewPanelHost(nullptr);
    }
    stagetest::StageDocument d;  // outlives the view
    orrin::app::HeadlessFront front;
    kestopro::App app;
    SwatchTextTabHost tabs;
};

TEST_F(KestoSwatchPreviewTest, ACancelTakesBackTheColourPreviewOnlyWhenItIsTheNewestStep)
{
    constexpr uint32_t kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
    struct Case {
        const char* name;
        bool later;    // another edit after the preview
        bool commit;
        uint32_t background;
    };
    // The preview turns white into green. A cancel returns it to white, a commit keeps green, and
    // with a blue step on top the cancel must leave blue, because undoing would take back the
    // wrong edit.
    for (const Case& c : {Case{"cancelled preview", false, false, stagetest::kWhite},
                          Case{"committed preview", false, true, kGreen},
                          Case{"another edit after it", true, false, kBlue}}) {
        SCOPED_TRACE(c.name);
        // Empties the history left by the previous case; an old step of type 169 would falsify the
        // check for it below.
        HistoryOf(d.doc).FreeTransactions(0);
        StageOf(d.doc).SetBackgroundColor(stagetest::Argb(stagetest::kWhite));
        SwatchBackgroundStep(d, 169, kGreen);
        if (c.later)
            SwatchBackgroundStep(d, 1, kBlue);
        Click(*button);
        Popup().CloseSavingChanges(c.commit);
        EXPECT_EQ(StageOf(d.doc).GetBackgroundColor().all, c.background);
        // The step of type 169 can still be found unless the cancel took it back, so it is missing
        // in just the first case.
        EXPECT_EQ(HistoryOf(d.doc).GetNextRepeatDescriptorForType(169) != nullptr, c.commit || c.later)
            << "the preview step stays unless it was taken back";
        // A cancel that opened an edit to undo the preview must also have closed it.
        EXPECT_EQ(d.scene.GetTransactionDepth(), 0) << "no edit left open";
    }
}

TEST_F(KestoSwatchPreviewTest, WithoutAPreviewStepACancelUndoesNothing)
{
    // The newest step has another type, so the cancel must leave both the colour and the step.
    // Type 1 is any edit that is not a colour preview.
    SwatchBackgroundStep(d, 1, 0xFF0000FFu);
    Click(*button);
    Popup().CloseSavingChanges(false);
    EXPECT_EQ(StageOf(d.doc).GetBackgroundColor().all, 0xFF0000FFu);
    EXPECT_EQ(SwatchNewestEdit(d.doc), 1);
}

class SwatchFakeSampler : public nubraui::controls::ScreenSampler {
public:
    bool Sample(float, float, ColorRGBA& colour) override
    {
        // Fails without writing to the colour, so a caller that ignored the result would be left
        // with its own old value.
        if (!answers)
            return false;
        colour = {0.2f, 0.4f, 0.6f, 1};
        return true;
    }
    bool answers = true;
};

class SwatchFakeTap : public nubraui::controls::PopupMouseTap {
public:
    // Only remembers who holds the grab and drops the handler: the tests send the mouse events to
    // the popup themselves.
    bool Grab(nubraui::controls::OS_PopupWindow& popup, std::function<bool(const MouseEvent&)>) override
    {
        grabbed = &popup;
        return true;
    }
    void Release(nubraui::controls::OS_PopupWindow&) override { grabbed = nullptr; }
    nubraui::controls::OS_PopupWindow* grabbed = nullptr;
};

class KestoSwatchSamplingTest : public KestoSwatchTest {
protected:
    void SetUp() override
    {
        KestoSwatchTest::SetUp();
        // Sampler and tap are installed before the click, because the popup takes the grab as it
        // opens. TearDown goes the other way: it closes the popup first, so that the grab is
        // released through this tap, and then removes both.
        nubraui::controls::SetScreenSampler(&sampler);
        nubraui::controls::SetPopupMouseTap(&tap);
        Fill(10);
        // Half alpha, to tell the button's own alpha from the 1 that the sampler answers.
        button->SetColor(ColorRGBA{1, 0, 0, 0.5f});
        Click(*button);
    }
    void TearDown() override
    {
        KestoSwatchTest::TearDown();
        nubraui::controls::SetScreenSampler(nullptr);
        nubraui::controls::SetPopupMouseTap(nullptr);
    }
    bool Mouse(int action, float x, float y)
    {
        KestoColorSwatchPopup& popup = Popup();
        // A move carries no button. Coordinates are relative to the popup, so a negative y lies
        // above it.
        return popup.UI_DoMouseEvent(&popup, MouseEvent(action, action == MouseEvent::kMove ? 0 : 1, 1, {x, y}, 0));
    }
    SwatchFakeSampler sampler;
    SwatchFakeTap tap;
};

TEST_F(KestoSwatchSamplingTest, OutsideThePopupTheScreenIsSampledWithTheCurrentAlpha)
{
    KestoColorSwatchPopup& popup = Popup();
    EXPECT_TRUE(popup.IsOverlayShown());
    EXPECT_EQ(tap.grabbed, &popup) << "the desktop's mouse comes to the popup";
    // x 500 lies beyond the popup's width of 324 and y -60 above its top, so the point is well
    // outside.
    EXPECT_TRUE(Mouse(MouseEvent::kMove, 500, -60));
    ColorRGBA c = popup.GetCurrentColor().ToColorRGBA();
    EXPECT_NEAR(c.green, 0.4f, 0.003f);
    // The tolerance covers rounding to 8 bits: 0.5 becomes 128/255, about 0.502. The sampled alpha
    // of 1 is not taken over.
    EXPECT_NEAR(c.alpha, 0.5f, 0.003f);
    EXPECT_EQ(nubraui::ui::GetAppResourceManager().GetShown().id, 14710u);
    // The new position is a different one, so the popup tries to read again and must keep the last
    // colour when that fails.
    sampler.answers = false;
    Mouse(MouseEvent::kMove, 520, -60);
    EXPECT_NEAR(popup.GetCurrentColor().ToColorRGBA().green, 0.4f, 0.003f) << "a failed read keeps the colour";
    // Back over the popup, off the grid: the initial colour with the current alpha.
    Mouse(MouseEvent::kMove, 10, 10);
    EXPECT_FALSE(popup.IsSampling());
    c = popup.GetCurrentColor().ToColorRGBA();
    EXPECT_EQ(c.red, 1);
    EXPECT_EQ(c.green, 0);
    // Shown cursor 0 is the arrow; 14710 is the eyedropper, which must not remain once the mouse
    // is back over the popup's own controls.
    EXPECT_EQ(nubraui::ui::GetAppResourceManager().GetShown().id, 0u);
}

// Moving over the popup shows the eyedropper over the swatches, the
// hot-text cursor over the hex and alpha numbers (not while one is typed
// into) and the arrow elsewhere.
TEST_F(KestoSwatchSamplingTest, TheCursorIsTheEyedropperOverTheGridAndTheHotTextOneOverTheNumbers)
{
    KestoColorSwatchPopup& popup = Popup();
    // A frame is relative to its parent, while mouse points are relative to the popup, so the
    // offsets of the views between them are added up.
    auto centre = [&](const nubraui::controls::UI_View& control) {
        nubraui::controls::RectF r = control.GetFrame();
        for (const nubraui::controls::UI_View* v = control.GetParentView(); v && v != &popup; v = v->GetParentView()) {
            r.x += v->GetFrame().x;
            r.y += v->GetFrame().y;
        }
        return nubraui::ui::PointF{r.x + r.width / 2, r.y + r.height / 2};
    };
    auto shownAt = [&](nubraui::ui::PointF p) {
        // The move itself sets the cursor, which is then read from the shared resource manager.
        Mouse(MouseEvent::kMove, p.x, p.y);
        return nubraui::ui::GetAppResourceManager().GetShown().id;
    };
    ASSERT_TRUE(popup.GetGrid());
    EXPECT_EQ(shownAt(centre(*popup.GetGrid())), 14710u);
    EXPECT_EQ(shownAt(centre(popup.GetHexField())), 18u);
    if (popup.GetAlphaField().IsVisible()) {
        EXPECT_EQ(shownAt(centre(popup.GetAlphaField())), 18u);
    }
    EXPECT_EQ(shownAt(centre(popup.GetNoneButton())), 0u);
    // The same answers when asked for the cursor itself.
    EXPECT_TRUE(popup.UI_DoCursor(&popup, centre(*popup.GetGrid()), 0));
    EXPECT_EQ(nubraui::ui::GetAppResourceManager().GetShown().id, 14710u);
    EXPECT_FALSE(popup.UI_DoCursor(&popup, centre(popup.GetNoneButton()), 0));
    EXPECT_EQ(nubraui::ui::GetAppResourceManager().GetShown().id, 0u);
}

TEST_F(KestoSwatchSamplingTest, LeavingTheSwatchesForThePopupsOtherControlsTakesThePreviewBack)
{
    KestoColorSwatchPopup& popup = Popup();
    const nubraui::controls::RectF cell = popup.GetGrid()->GetCellRect(3);
    // 7 into a cell of 15 is about its middle. The grid's offset is added because the cell's
    // rectangle is relative to the grid.
    const float gx = popup.GetGrid()->GetFrame().x + cell.x + 7, gy = popup.GetGrid()->GetFrame().y + cell.y + 7;
    const auto red = [&] { return popup.GetCurrentColor().ToColorRGBA().red; };
    Mouse(MouseEvent::kMove, gx, gy);
    ASSERT_NE(red(), 1) << "a swatch previewed";
    const nubraui::controls::RectF hex = popup.GetHexField().GetFrame();
    // The hex field shows the previewed colour's number, so moving to it keeps the preview. Moving
    // on to the sample takes it back, and the alpha returns with it.
    Mouse(MouseEvent::kMove, hex.x + 5, hex.y + 5);
    EXPECT_NE(red(), 1) << "over the hex field the preview stays";
    Mouse(MouseEvent::kMove, 10, 10);
    EXPECT_EQ(red(), 1) << "over the sample the initial colour is back";
    EXPECT_NEAR(popup.GetCurrentColor().ToColorRGBA().alpha, 0.5f, 0.003f) << "with its own alpha";
}

// The tree's colour cell editor on the swatch button: its flags are the
// button's options, a click opens the swatch popup and the popup closing
// finishes the cell's edit once.
TEST_F(KestoSwatchTest, TheTreeColorCellOpensTheSwatchPopupAndFinishesWhenItCloses)
{
    struct TreeSwatchCase {
        const char* how;
        std::function<void(KestoColorSwatchPopup&)> close;
    };
    const TreeSwatchCase cases[] = {
        {"Escape",
         [](KestoColorSwatchPopup& p) {
             p.UI_DoKeyboardEvent(&p, nubraui::ui::KeyboardEvent(nubraui::ui::KeyboardEvent::kPress, 0,
                                                                 nubraui::ui::kKeyEscape, false));
         }},
        {"closed by the screen", [](KestoColorSwatchPopup& p) { p.ClosedByScreen(); }},
    };
    for (const TreeSwatchCase& c : cases) {
        SCOPED_TRACE(c.how);
        // The two options are separate bits that make 9 together, and GetFlags must give back
        // exactly what was passed in.
        auto cell = std::make_shared<nubraui::controls::UI_TreeCellColor>(KestoColorSwatchButton::kSwatchNoAlpha |
                                                                           KestoColorSwatchButton::kSwatchSolidsOnly);
        EXPECT_EQ(cell->GetFlags(), 9u);
        cell->UI_SetLocalRectF({200, 300, 40, 18});
        host->AppendChild(cell);
        std::vector<int> kinds;
        cell->NotifyWhenChanged([&kinds](nubraui::controls::UI_ControlChangedMessage* m) { kinds.push_back(m->kind); });
        Click(*cell);
        ASSERT_NE(cell->GetPopup(), nullptr);
        auto& popup = dynamic_cast<KestoColorSwatchPopup&>(*cell->GetPopup());
        EXPECT_TRUE(popup.IsShown());
        c.close(popup);
        EXPECT_EQ(cell->GetPopup(), nullptr);
        // The tree waits for a single end of the edit. Even Escape and a close by the screen
        // report it as committed, once, or the cell would stay in its editing state.
        EXPECT_EQ(kinds, std::vector<int>{nubraui::controls::kChangeCommitted});
        // Taken out of the host, so that the next case's cell at the same place is not covered by
        // this one.
        host->RemoveChild(cell.get());
    }
}

TEST_F(KestoSwatchSamplingTest, TheGrabGoesOnCommitOnEscapeAndWhenTheScreenClosesThePopup)
{
    struct CloseCase {
        const char* how;
        std::function<void(KestoColorSwatchPopup&)> close;
        int messages;
    };
    const CloseCase cases[] = {
        {"a press outside commits", [this](KestoColorSwatchPopup&) { Mouse(MouseEvent::kPress, 500, -60); }, 1},
        {"Escape",
         [](KestoColorSwatchPopup& p) {
             p.UI_DoKeyboardEvent(&p, nubraui::ui::KeyboardEvent(nubraui::ui::KeyboardEvent::kPress, 0,
                                                                 nubraui::ui::kKeyEscape, false));
         },
         0},
        {"focus lost", [](KestoColorSwatchPopup& p) { p.ClosedByScreen(); }, 0},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.how);
        // The fixture opened the popup for the first case; the later ones find it closed and open
        // it again.
        if (!button->GetPopup())
            Click(*button);
        KestoColorSwatchPopup& popup = Popup();
        // Puts the popup into sampling first, so that the close has a grab and an overlay to give
        // up.
        Mouse(MouseEvent::kMove, 500, -60); // sampling
        swatchMessages = 0;
        c.close(popup);
        // Whichever way the popup closes, the grab must go. If it stayed, the desktop's mouse
        // events would keep going to a popup that is no longer there.
        EXPECT_EQ(tap.grabbed, nullptr);
        EXPECT_EQ(UOverlayWindow::GetTapEnabledCount(), 0);
        EXPECT_EQ(button->GetPopup(), nullptr);
        EXPECT_EQ(swatchMessages, c.messages);
    }
}

TEST_F(KestoSwatchSamplingTest, TheOpeningClickReleasedOverTheButtonKeepsItOpenOverASwatchCommits)
{
    KestoColorSwatchPopup& popup = Popup();
    // The button is at (100, 100); the popup opened under it at (100, 120).
    EXPECT_TRUE(Mouse(MouseEvent::kRelease, 5, -10));
    EXPECT_TRUE(popup.IsShown());
    EXPECT_FALSE(popup.mMouseDownPending);
    // Set again by hand, as if the opening press were still held. Dragging to a swatch and letting
    // go there chooses it in a single gesture.
    popup.mMouseDownPending = true;
    const nubraui::controls::RectF cell = popup.GetGrid()->GetCellRect(3);
    const float gx = popup.GetGrid()->GetFrame().x + cell.x + 7, gy = popup.GetGrid()->GetFrame().y + cell.y + 7;
    Mouse(MouseEvent::kMove, gx, gy);
    EXPECT_EQ(popup.GetGrid()->GetActiveSwatch(), 3) << "the hover reached the grid";
    swatchMessages = 0;
    Mouse(MouseEvent::kRelease, gx, gy);
    EXPECT_EQ(button->GetPopup(), nullptr);
    EXPECT_EQ(swatchMessages, 1);
}

} // namespace
