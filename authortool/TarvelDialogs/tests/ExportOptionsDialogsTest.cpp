// The image size block's arithmetic, and the GIF and JPEG export options
// dialogs run through scripted modal runs: what they show of an exporter,
// what OK writes back, the range checks with their focus, and Cancel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "ImageExport/GIFExport.h"
#include "ImageExport/JPEGExport.h"
#include "ImageExport/PNGExport.h"
#include "TarvelDialogs/ExportImageOptionsDialogs.h"
#include "TarvelDialogs/ExportPngIlskDialog.h"
#include "TarvelDialogs/tests/ExportDialogControls.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "nubraui/controls/Controls.h"

namespace {

using namespace nubraui::controls;
using tarvel::model::BitmapSizeIlskDialogModel;

using exportdialogtest::Control;
using exportdialogtest::HasFocus;

// 550 by 400 pixels of stage, and an exported area of 100 by 50 pixels.
constexpr SRECT kStage{0, 11000, 0, 8000};
// Coordinates are in twentieths of a pixel: (2200 - 200) / 20 = 100 and (1400 - 400) / 20 = 50. As
// the left and top edges are not 0, a size has to come from the difference of two edges.
constexpr SRECT kContent{200, 2200, 400, 1400};

// The argument of VerifyAspect names the value just edited. That value is kept and the other two
// are worked out from it and the chosen area, so each step here sets one field and then passes its
// flag.
TEST(BitmapSizeModel, EditingOneValueDerivesTheOthers)
{
    BitmapSizeIlskDialogModel model(nullptr);
    model.Initialize();
    model.m_stageArea = kStage;
    model.m_exportArea = kContent;
    // Nothing chosen: the stage's aspect.
    model.m_resolution = 72;
    model.VerifyAspect(BitmapSizeIlskDialogModel::VALID_ALL);
    // At 72 dots per inch a pixel of the stage is a pixel of the image: 11000 / 20 = 550 and 8000
    // / 20 = 400.
    EXPECT_EQ(model.m_width, 550);
    EXPECT_EQ(model.m_height, 400);
    model.m_width = 100;
    model.VerifyAspect(BitmapSizeIlskDialogModel::VALID_WIDTH);
    // 100 * 8000 / 11000 = 72.7, rounded to 73. The resolution is 72 * 100 / 550 = 13.0909, kept
    // to two decimals.
    EXPECT_EQ(model.m_height, 73);
    EXPECT_DOUBLE_EQ(model.m_resolution, 13.09);
    model.m_height = 800;
    model.VerifyAspect(BitmapSizeIlskDialogModel::VALID_HEIGHT);
    // 800 is twice the stage's 400 pixels, so the width becomes 2 * 550 and the resolution 2 * 72.
    EXPECT_EQ(model.m_width, 1100);
    EXPECT_DOUBLE_EQ(model.m_resolution, 144);
    // Option 0: the exported area.
    model.m_sizeOption = 0;
    model.m_resolution = 144;
    model.VerifyAspect(BitmapSizeIlskDialogModel::VALID_RESOLUTION);
    // The area is 100 by 50 pixels at 72 dots per inch, so 144 doubles both sides.
    EXPECT_EQ(model.m_width, 200);
    EXPECT_EQ(model.m_height, 100);
    // An area without width: the largest ratio and a resolution below 1.
    model.m_exportArea = SRECT{0, 0, 0, 2000};
    model.m_width = 10;
    model.VerifyAspect(BitmapSizeIlskDialogModel::VALID_WIDTH);
    // VerifyAspect does not limit what it derives: both results lie outside the ranges that
    // ValidateAndApply accepts, so such an area is stopped there.
    EXPECT_GT(model.m_height, 8000);
    EXPECT_LT(model.m_resolution, 1);
}

TEST(BitmapSizeModel, RatiosAndChecks)
{
    // The ratio is 16.16 fixed point, rounded to nearest: 8000 / 11000 * 65536 = 47662.5 and a
    // little more, which gives 47663.
    EXPECT_EQ(BitmapSizeIlskDialogModel::Ratio(8000, 11000), 47663);
    // A zero divisor does not divide: the result is the largest or the smallest value, by the sign
    // of the first argument.
    EXPECT_EQ(BitmapSizeIlskDialogModel::Ratio(1, 0), INT32_MAX);
    EXPECT_EQ(BitmapSizeIlskDialogModel::Ratio(-1, 0), INT32_MIN);
    // -20 / 10 is -2, and -2 * 65536 = -131072, so the sign is kept.
    EXPECT_EQ(BitmapSizeIlskDialogModel::Ratio(-20, 10), -131072);
    // 13.09 * 65536 = 857866.24, which is stored as 857866.
    EXPECT_EQ(BitmapSizeIlskDialogModel::ResolutionToFixed(13.09), 857866);
    EXPECT_FLOAT_EQ(static_cast<float>(BitmapSizeIlskDialogModel::ResolutionFromFixed(72 << 16)), 72.0f);

    // ValidateAndApply reports a refused value in a message box, so the driver that answers and
    // records boxes has to be in place before the loop.
    alerttest::BoxDriver boxes(alerttest::Press(1));
    BitmapSizeIlskDialogModel model(nullptr);
    model.Initialize();
    const struct {
        int width, height;
        double resolution;
        // 0 means accepted, 1 the width, 2 the height and 3 the resolution. The first case sits on
        // the limits themselves, 4 wide, 8000 high and a resolution of 1, which shows that they
        // are included.
        int failed;
    } cases[] = {{4, 8000, 1, 0}, {3, 10, 72, 1}, {10, 8001, 72, 2}, {10, 10, 0.5, 3}, {10, 10, 1200.01, 3}};
    for (const auto& c : cases) {
        model.m_width = c.width;
        model.m_height = c.height;
        model.m_resolution = c.resolution;
        EXPECT_EQ(model.ValidateAndApply(), c.failed == 0) << c.width << " " << c.height << " " << c.resolution;
        // The dialogs use this number to find the field to focus, so an accepted set of values has
        // to leave it at 0.
        EXPECT_EQ(model.m_failedField, c.failed);
    }
    // Four of the five cases are refused, with one box each. Entry 2 therefore belongs to the
    // third refused case, the resolution of 0.5.
    ASSERT_EQ(boxes.seen.size(), 4u);
    EXPECT_EQ(boxes.seen[0].text, u"Please enter a number between 4 and 8000.");
    EXPECT_EQ(boxes.seen[2].text, u"Please enter a number between 1.00 and 1200.00.");

    // Match Screen: 72 for a document in pixels, 96 otherwise.
    model.ExecuteMatchScreen();
    // This model has no document at all, which counts as not being in pixels.
    EXPECT_EQ(model.m_resolution, 96);
    CSketchDoc doc(0);
    ASSERT_TRUE(doc.OnNewDocument());
    // The model is made before the units are set, and the units change again between the two
    // calls, so Match Screen has to read them from the document each time it runs.
    BitmapSizeIlskDialogModel pixels(&doc);
    doc.SetUnitType(5);
    pixels.ExecuteMatchScreen();
    EXPECT_EQ(pixels.m_resolution, 72);
    doc.SetUnitType(1);
    pixels.ExecuteMatchScreen();
    EXPECT_EQ(pixels.m_resolution, 96);
}

// Keeps the document alive for as long as the exporter that is set up with it is in use. The check
// in the constructor is an EXPECT because ASSERT needs a function returning void and cannot be
// used there.
struct ExportDocument {
    CSketchDoc doc{0};
    ExportDocument() { EXPECT_TRUE(doc.OnNewDocument()); }
    // The bounds and the resolution are assigned after Setup, so the tests' numbers hold whatever
    // Setup itself put there. The resolution is 16.16 fixed point, hence the shift. A fixed area
    // means that the dialog does not offer the choice of area.
    template <class Exporter> void SetUp(Exporter& exporter, bool areaFixed)
    {
        exporter.Setup(CString(u"/tmp/out"), &doc, areaFixed);
        exporter.stageBounds = kStage;
        exporter.exportBounds = kContent;
        exporter.resolution = 72 << 16;
    }
};

TEST(ExportGifDialog, ShowsTheExporterAndOKWritesItBack)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    ExportDocument d;
    AnimatedGIFExport gif;
    d.SetUp(gif, false);
    // Option 1 is the whole stage, which is why the dialog opens with 550 by 400 and not with the
    // 100 by 50 of the exported area.
    gif.size = 1;
    gif.paletteChoice = 0;
    gif.interlace = true;
    gif.smooth = false;
    gif.transparent = false;
    gif.dither = 1;
    gif.loopCount = 3;
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* width = Control<UI_NumberEdit>(window, "ID_EDIT_WIDTH");
        auto* height = Control<UI_NumberEdit>(window, "ID_EDIT_HEIGHT");
        auto* resolution = Control<UI_NumberEdit>(window, "ID_EDIT_RESOLUTION");
        auto* loop = Control<UI_NumberEdit>(window, "ID_ExportGif_Loop");
        auto* colours = Control<UI_Popup>(window, "ID_ExportGif_NumColors");
        ASSERT_TRUE(width && height && resolution && loop && colours);
        EXPECT_EQ(width->GetText(), u"550");
        EXPECT_EQ(height->GetText(), u"400");
        EXPECT_EQ(resolution->GetText(), u"72.00");
        EXPECT_EQ(loop->GetText(), u"3");
        // The repetitions show because this exporter is the animated one; the next test uses the
        // still image and finds them hidden.
        EXPECT_TRUE(loop->IsVisible());
        EXPECT_EQ(colours->GetValue(), 0);
        EXPECT_EQ(Control<UI_Checkbox>(window, "ID_ExportGif_Interlace")->GetValue(), 1);
        EXPECT_EQ(Control<UI_Checkbox>(window, "ID_ExportGif_DitherSolids")->GetValue(), 1);
        EXPECT_TRUE(Control<UI_Popup>(window, "ID_POP_SIZEOPTION")->IsVisible());
        // A typed width stays as typed; the others follow it.
        width->UI_UserEditedText(u"100");
        EXPECT_EQ(width->GetText(), u"100");
        EXPECT_EQ(height->GetText(), u"73");
        EXPECT_EQ(resolution->GetText(), u"13.09");
        // The controls are driven as a user would drive them, so the dialog's own handlers have to
        // pick the changes up. Dithering is left alone, to show that an untouched value comes back
        // as it was.
        colours->UI_UserChose(1);
        Control<UI_Checkbox>(window, "ID_ExportGif_Smooth")->Toggle();
        Control<UI_Checkbox>(window, "ID_ExportGif_Interlace")->Toggle();
        // 0 is the lowest count of repetitions that is accepted, so this must not be refused.
        loop->UI_UserEditedText(u"0");
        window.RequestDefault();
    });
    // 1 stands for OK and 2 for Cancel or nothing to edit; the exporter is written to only in the
    // first case.
    EXPECT_EQ(tarvel::dialogs::DoExportGifIlskDialog(&d.doc, &gif), 1);
    EXPECT_EQ(run.runs, 1);
    EXPECT_EQ(gif.width, 100);
    EXPECT_EQ(gif.height, 73);
    // What is stored comes from the rounded 13.09 shown in the field, 857866, and not from the
    // exact 72 * 100 / 550, which would be about 857926.
    EXPECT_EQ(gif.resolution, BitmapSizeIlskDialogModel::ResolutionToFixed(13.09));
    EXPECT_EQ(gif.paletteChoice, 1);
    EXPECT_TRUE(gif.smooth);
    EXPECT_FALSE(gif.interlace);
    EXPECT_EQ(gif.dither, 1);
    EXPECT_EQ(gif.loopCount, 0);
    // The exporter started with a right edge of 2200, that of the exported area, so 11000 shows
    // that OK replaced the bounds to match option 1.
    EXPECT_EQ(gif.exportBounds.xmax, kStage.xmax) << "the chosen area is exported";
}

TEST(ExportGifDialog, OutOfRangeValuesKeepTheDialogOpenWithTheFocusOnThem)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    ExportDocument d;
    GIFExport gif;
    d.SetUp(gif, true);
    // Above the highest accepted count of 3000, and set here because the field is hidden in this
    // dialog and cannot be typed into.
    gif.loopCount = 4000;
    alerttest::BoxDriver boxes(alerttest::Press(1));
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* width = Control<UI_NumberEdit>(window, "ID_EDIT_WIDTH");
        auto* loop = Control<UI_NumberEdit>(window, "ID_ExportGif_Loop");
        ASSERT_TRUE(width && loop);
        // A still image: no repetitions, and no area choice for a fixed area.
        EXPECT_FALSE(loop->IsVisible());
        EXPECT_FALSE(Control<UI_StaticText>(window, "ID_ExportGif_Repetitions")->IsVisible());
        EXPECT_FALSE(Control<UI_Popup>(window, "ID_POP_SIZEOPTION")->IsVisible());
        EXPECT_FALSE(Control<UI_StaticText>(window, "ID_POP_SIZEOPTION_label")->IsVisible());
        // The upper limit in this dialog is 3999, not the 8000 of the model used alone, so 5000 is
        // refused.
        width->UI_UserEditedText(u"5000");
        EXPECT_EQ(width->GetText(), u"5000");
        // A refused OK returns to the lambda with the dialog still open, so the script can look at
        // the focus and go on.
        window.RequestDefault();
        EXPECT_TRUE(HasFocus(width));
        // A width in range lets the next OK get past the size checks and reach the repetitions.
        width->UI_UserEditedText(u"300");
        // The stored repetitions are still checked.
        window.RequestDefault();
        // The focus goes to the field of the refused value even though that field is hidden here.
        EXPECT_TRUE(HasFocus(loop));
        window.RequestCancel();
    });
    EXPECT_EQ(tarvel::dialogs::DoExportGifIlskDialog(&d.doc, &gif), 2);
    // One box for each refused OK; Cancel checks nothing and adds none.
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[0].text, u"Please enter a number between 4 and 3999.");
    EXPECT_EQ(boxes.seen[1].text, u"Please enter a number between 0 and 3000.");
    EXPECT_EQ(gif.width, 1) << "a refused or cancelled dialog leaves the exporter alone";
    EXPECT_EQ(gif.loopCount, 4000);
}

TEST(ExportJpegDialog, QualityAndProgressiveAndTheirChecks)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    ExportDocument d;
    JPEGExport jpeg;
    d.SetUp(jpeg, false);
    // Option 0 is the exported area, the opposite of the GIF test, so the dialog opens with 100 by
    // 50.
    jpeg.size = 0;
    // Outside the accepted range of 0 to 100. The dialog shows it unchanged and objects only when
    // OK is asked for.
    jpeg.quality = 120;
    // Inches: Match Screen gives 96 dots per inch.
    d.doc.SetUnitType(1);
    alerttest::BoxDriver boxes(alerttest::Press(1));
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* quality = Control<UI_HotTextNumber>(window, "ID_EDIT_QUALITY");
        auto* width = Control<UI_NumberEdit>(window, "ID_EDIT_WIDTH");
        ASSERT_TRUE(quality && width);
        // The exported area at 72 dots per inch: its own pixels.
        EXPECT_EQ(width->GetText(), u"100");
        EXPECT_EQ(Control<UI_NumberEdit>(window, "ID_EDIT_HEIGHT")->GetText(), u"50");
        EXPECT_EQ(quality->GetNumber(), 120);
        window.RequestDefault();
        EXPECT_TRUE(HasFocus(quality));
        // With 80 in place, the second OK below has nothing left to refuse, and one box is all
        // that is recorded.
        quality->UI_UserChangedValue(80, kChangeEditing);
        Control<UI_Checkbox>(window, "ID_CHECKBOX_DISPLAY")->Toggle();
        // Match Screen, then the whole stage.
        Control<UI_TextButton>(window, "ID_BTN_MATCHSCREEN")->Click();
        EXPECT_EQ(Control<UI_NumberEdit>(window, "ID_EDIT_RESOLUTION")->GetText(), u"96.00");
        Control<UI_Popup>(window, "ID_POP_SIZEOPTION")->UI_UserChose(1);
        // 550 * 96 / 72 = 733.3, so 733. The resolution from Match Screen is kept when the area
        // changes, and the size follows from both; the height becomes 400 * 96 / 72 = 533.
        EXPECT_EQ(width->GetText(), u"733");
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoExportJpegIlskDialog(&d.doc, &jpeg), 1);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, u"Please enter a number between 0 and 100.");
    EXPECT_EQ(jpeg.quality, 80);
    EXPECT_TRUE(jpeg.progressive);
    EXPECT_EQ(jpeg.width, 733);
    EXPECT_EQ(jpeg.height, 533);
    EXPECT_EQ(jpeg.size, 1);
    EXPECT_EQ(jpeg.resolution, 96 << 16);
    // Nothing to edit: nothing shown.
    EXPECT_EQ(tarvel::dialogs::DoExportJpegIlskDialog(nullptr, &jpeg), 2);
    EXPECT_EQ(tarvel::dialogs::DoExportJpegIlskDialog(&d.doc, nullptr), 2);
    // Still the one run from above, so neither of the calls with a null argument opened a dialog.
    EXPECT_EQ(run.runs, 1);
}

// A single image: the area choice, the colour types with their background
// controls, and what OK writes.
TEST(ExportPngDialog, ColourTypesDriveTheBackgroundControlsAndOKWritesThem)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    ExportDocument d;
    PNGExport png;
    d.SetUp(png, false);
    png.size = 1;
    png.colorType = 4;  // no PNG type of ours: opens as 24-bit with alpha
    png.backgroundType = 1;
    // The top byte is alpha, then red, green and blue. The alpha of 0x80 is there to show that
    // 24-bit ignores it below.
    png.background.all = 0x80102030u;
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* width = Control<UI_HotTextNumber>(window, "ID_ExportPng_Width");
        auto* colour = Control<UI_Popup>(window, "ID_ExportPng_ColorType");
        auto* background = Control<UI_Popup>(window, "ID_ExportPng_BackgroundType");
        auto* swatch = Control<tarvel::KestoColorSwatchButton>(window, "ID_ExportPng_Swatch");
        ASSERT_TRUE(width && colour && background && swatch);
        EXPECT_TRUE(HasFocus(FindViewByID(window, "UI_OK")));
        EXPECT_EQ(width->GetNumber(), 550);
        EXPECT_EQ(width->GetDisplayText(), u"550.00   pixels");
        // The entries of this list are 0 for 8-bit, 1 for 24-bit and 2 for 24-bit with alpha. They
        // are positions, not the numbers kept in colorType.
        EXPECT_EQ(colour->GetValue(), 2);
        EXPECT_FALSE(swatch->IsVisible()) << "no background with an alpha channel";
        EXPECT_FALSE(background->IsVisible());
        // Looked up directly because Control would fail the test on a control that is not there,
        // which is what is expected here.
        EXPECT_EQ(FindViewByID(window, "ID_ExportPng_FrameNum"), nullptr);
        // 24-bit: the background shows, opaque.
        colour->UI_UserChose(1);
        EXPECT_TRUE(swatch->IsVisible());
        EXPECT_TRUE(swatch->IsEnabled());
        // The stored colour has an alpha of 0x80, so a full alpha shows that it was dropped for a
        // type without transparency.
        EXPECT_EQ(swatch->GetColor().alpha, 1.0f);
        // The swatch is given other options for each colour type: 9 here and 10 once 8-bit is
        // chosen below.
        EXPECT_EQ(swatch->GetSwatchOptions(), 9u);
        // The document's colour: shown, not to be changed.
        background->UI_UserChose(0);
        EXPECT_FALSE(swatch->IsEnabled());
        // The stored colour has a red of 0x10, so a full red can only have come from the document.
        EXPECT_EQ(swatch->GetColor().red, 1.0f);
        // Back to the exporter's own colour first, since the swatch is disabled while the
        // document's colour is used.
        background->UI_UserChose(1);
        colour->UI_UserChose(0);
        EXPECT_EQ(swatch->GetSwatchOptions(), 10u);
        // A colour picked with alpha 0 stays transparent in 8-bit.
        swatch->SetColor(nubraui::drawbot::ColorRGBA{1, 0, 0, 0});
        // Setting the colour from code is followed by the message that a user's pick would send;
        // the dialog learns of the new colour through it.
        swatch->SendChangedMessage();
        // The size follows a typed width (kind 1 only).
        width->UI_UserChangedValue(110, kChangeEditing);
        // 110 * 400 / 550 = 80, the proportions of the stage.
        EXPECT_EQ(Control<UI_HotTextNumber>(window, "ID_ExportPng_Height")->GetNumber(), 80);
        Control<UI_Checkbox>(window, "ID_ExportPng_Smooth")->Toggle();
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoExportPngIlskDialog(&d.doc, &png), 1);
    EXPECT_EQ(run.runs, 1);
    // Entry 0 of the list is stored as colour type 3, the palette type of the PNG format, and the
    // depth is set along with it.
    EXPECT_EQ(png.colorType, 3);
    EXPECT_EQ(png.depthFormat, PNGExport::kDepth8);
    EXPECT_EQ(png.width, 110);
    EXPECT_EQ(png.height, 80);
    EXPECT_EQ(png.backgroundType, 1);
    // Red with an alpha of 0: the colour part survives, unlike the choice of no colour, which
    // stores 0 throughout.
    EXPECT_EQ(png.background.all, 0x00FF0000u);
    EXPECT_FALSE(png.smooth);
}

// A sequence: the frame count instead of the area choice; no colour stores
// transparent black; Return does not close while a number is typed.
TEST(ExportPngDialog, ASequenceShowsItsFramesAndNoColourIsTransparentBlack)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    ExportDocument d;
    PNGExport png;
    d.SetUp(png, true);
    png.sequence = true;
    png.frameCount = 24;
    png.colorType = 3;
    png.backgroundType = 1;
    png.background.all = 0xFF00FF00u;
    alerttest::BoxDriver boxes(alerttest::Press(1));
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* frames = Control<UI_StaticText>(window, "ID_ExportPng_FrameNum");
        auto* swatch = Control<tarvel::KestoColorSwatchButton>(window, "ID_ExportPng_Swatch");
        auto* ok = Control<UI_TextButton>(window, "UI_OK");
        auto* resolution = Control<UI_HotTextNumber>(window, "ID_ExportPng_Res");
        ASSERT_TRUE(frames && swatch && ok && resolution);
        EXPECT_EQ(frames->GetText(), u"24");
        EXPECT_FALSE(frames->IsEnabled());
        // This layout has no area choice at all, whereas the GIF dialog has the control and hides
        // it.
        EXPECT_EQ(FindViewByID(window, "ID_POP_SIZEOPTION"), nullptr);
        // The flag has to be set before the message is sent, because the message is what makes the
        // choice take effect, as mNoColor then shows.
        swatch->mNoneSelected = true;
        swatch->SendChangedMessage();
        EXPECT_TRUE(swatch->mNoColor);
        // The kind of change decides: while a value is still changing, OK gives up being the
        // default button, and the committed change gives that back.
        resolution->UI_UserChangedValue(144, kChangeValue);
        EXPECT_FALSE(ok->IsDefaultButton());
        resolution->UI_UserChangedValue(144, kChangeCommitted);
        EXPECT_TRUE(ok->IsDefaultButton());
        // 5000 is above the limit of 1200, so the first OK is refused with the one box counted
        // below. 144 then lets the second one through.
        resolution->UI_UserChangedValue(5000, kChangeEditing);
        window.RequestDefault();
        resolution->UI_UserChangedValue(144, kChangeEditing);
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoExportPngIlskDialog(&d.doc, &png), 1);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, u"Please enter a number between 1.00 and 1200.00.");
    EXPECT_EQ(png.background.all, 0u);
    // 100 pixels * 144 / 72 = 200. The whole stage would have given 1100.
    EXPECT_EQ(png.width, 200) << "the stored size option still chooses the area";
    EXPECT_EQ(png.resolution, 144 << 16);
    EXPECT_EQ(tarvel::dialogs::DoExportPngIlskDialog(nullptr, &png), 2);
}

} // namespace
