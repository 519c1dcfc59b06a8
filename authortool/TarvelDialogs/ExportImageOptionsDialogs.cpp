/*
 * Lets the user set the options of a GIF or JPEG export and writes them back to the exporter. A
 * launch function builds a model, points it at the exporter and initialises it, then runs a dialog
 * that holds a bare pointer to that model. Control callbacks copy edits into the model's fields,
 * so the exporter keeps its old values until ValidateAndApply has passed its checks. Size handling
 * comes from the bitmap size base classes, which nearly every override here also calls. When OK is
 * refused, what the model recorded about the failure decides which field gets the keyboard focus.
 */
#include "TarvelDialogs/ExportImageOptionsDialogs.h"

#include <cmath>
#include <memory>

#include "Dialogs/SketchControllerValidators.h"
#include "ImageExport/GIFExport.h"
#include "ImageExport/JPEGExport.h"

namespace tarvel::model {

namespace {

// Limits the sides of a GIF only; the JPEG model leaves its sides to the base's checks.
constexpr int32_t kGifMaxSide = 3999;
constexpr int32_t kMaxRepetitions = 3000;

} // namespace

// The base runs first because the exporter's resolution, size option and areas must replace the
// defaults it sets. m_exporter must be assigned before this is called. Without one, the GIF
// options are reset and the base's size values stay.
void ExportGifIlskDialogModel::Initialize()
{
    BitmapSizeIlskDialogModel::Initialize();
    m_repetitionsFailed = false;
    if (!m_exporter) {
        m_interlace = m_smooth = m_transparent = m_ditherSolids = false;
        m_colours = -1;
        m_repetitions = 0;
        return;
    }
    m_sizeOptionHidden = m_exporter->flag;
    m_smooth = m_exporter->smooth;
    m_interlace = m_exporter->interlace;
    m_transparent = m_exporter->transparent;
    m_colours = m_exporter->paletteChoice;
    // Any nonzero dither counts as on, and OK writes back just 0 or 1, so a stored 2 comes back as
    // 1.
    m_ditherSolids = m_exporter->dither != 0;
    m_repetitions = m_exporter->loopCount;
    m_resolution = ResolutionFromFixed(m_exporter->resolution);
    m_animated = m_exporter->animated;
    m_sizeOption = m_exporter->size;
    m_exportArea = m_exporter->exportBounds;
    m_stageArea = m_exporter->stageBounds;
}

// The checks stop at the first failure, and the exporter is written only after the last, so a
// refusal leaves it unchanged. For example, a width of 4000 exceeds 3999: kFailedWidth is recorded
// and neither the height nor the repetitions are looked at.
bool ExportGifIlskDialogModel::ValidateAndApply()
{
    using sketch_controller::ValidateMinMaxInteger;
    if (!ValidateMinMaxInteger(m_width, kMinSide(), kGifMaxSide)) {
        m_failedField = kFailedWidth;
        return false;
    }
    if (!ValidateMinMaxInteger(m_height, kMinSide(), kGifMaxSide)) {
        m_failedField = kFailedHeight;
        return false;
    }
    if (!BitmapSizeIlskDialogModel::ValidateAndApply())
        return false;
    if (!ValidateMinMaxInteger(m_repetitions, 0, kMaxRepetitions)) {
        // Repetitions have a flag of their own beside m_failedField; HandleOkButton reads it to
        // find the field to focus.
        m_repetitionsFailed = true;
        return false;
    }
    // Without an exporter the values are still checked, and passing counts as success although
    // nothing is stored.
    if (!m_exporter)
        return true;
    m_exporter->paletteChoice = m_colours;
    m_exporter->resolution = ResolutionToFixed(m_resolution);
    m_exporter->smooth = m_smooth;
    m_exporter->interlace = m_interlace;
    m_exporter->transparent = m_transparent;
    m_exporter->dither = m_ditherSolids ? 1 : 0;
    m_exporter->loopCount = m_repetitions;
    m_exporter->size = m_sizeOption;
    m_exporter->width = m_width;
    m_exporter->height = m_height;
    // The area written back is m_currentArea, not the m_exportArea that Initialize filled from the
    // same exporter field.
    m_exporter->exportBounds = m_currentArea;
    return true;
}

void ExportJpegIlskDialogModel::Initialize()
{
    BitmapSizeIlskDialogModel::Initialize();
    if (!m_exporter) {
        m_quality = 0;
        m_progressive = false;
        return;
    }
    m_sizeOptionHidden = m_exporter->flag;
    m_resolution = ResolutionFromFixed(m_exporter->resolution);
    m_sizeOption = m_exporter->size;
    m_exportArea = m_exporter->exportBounds;
    m_stageArea = m_exporter->stageBounds;
    m_progressive = m_exporter->progressive;
    m_quality = m_exporter->quality;
}

// Runs the size checks before the quality check, so a bad size is refused first even if the
// quality is bad too. A quality of 101 is refused with no failed field set here; HandleOkButton
// relies on that.
bool ExportJpegIlskDialogModel::ValidateAndApply()
{
    if (!BitmapSizeIlskDialogModel::ValidateAndApply())
        return false;
    if (!sketch_controller::ValidateMinMaxInteger(m_quality, 0, 100))
        return false;
    if (!m_exporter)
        return true;
    m_exporter->resolution = ResolutionToFixed(m_resolution);
    m_exporter->width = m_width;
    m_exporter->height = m_height;
    m_exporter->size = m_sizeOption;
    m_exporter->exportBounds = m_currentArea;
    m_exporter->progressive = m_progressive;
    m_exporter->quality = m_quality;
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

// ----- GIF

void ExportGifIlskDialog::InitControls()
{
    m_interlace = GetNode<UI_Checkbox>("ID_ExportGif_Interlace");
    m_smooth = GetNode<UI_Checkbox>("ID_ExportGif_Smooth");
    m_transparent = GetNode<UI_Checkbox>("ID_ExportGif_Transparent");
    m_dither = GetNode<UI_Checkbox>("ID_ExportGif_DitherSolids");
    m_colours = GetNode<UI_Popup>("ID_ExportGif_NumColors");
    m_loop = GetNode<UI_NumberEdit>("ID_ExportGif_Loop");
    m_loopLabel = GetNode<UI_StaticText>("ID_ExportGif_Loop_label");
    m_repetitionsText = GetNode<UI_StaticText>("ID_ExportGif_Repetitions");
    m_zeroTo = GetNode<UI_StaticText>("ID_ExportGif_0To");
    if (m_loop)
        m_loop->SetDecimalPlaces(0);
    BitmapSizeIlskDialog::InitControls();
}

void ExportGifIlskDialog::UpdateControls()
{
    BitmapSizeIlskDialog::UpdateControls();
    if (m_colours)
        m_colours->SetValue(m_gif->m_colours);
    if (m_interlace)
        m_interlace->SetValue(m_gif->m_interlace ? 1 : 0);
    if (m_smooth)
        m_smooth->SetValue(m_gif->m_smooth ? 1 : 0);
    if (m_transparent)
        m_transparent->SetValue(m_gif->m_transparent ? 1 : 0);
    if (m_dither)
        m_dither->SetValue(m_gif->m_ditherSolids ? 1 : 0);
    if (m_loop)
        m_loop->SetNumber(m_gif->m_repetitions);
    // The controls are only ever hidden here, not shown again, so m_animated has to be settled
    // before the first update. It stays false without an exporter, which hides them as well. The
    // casts give the braced list one common pointer type, which the loop needs.
    if (!m_gif->m_animated) {
        for (UI_View* view : {static_cast<UI_View*>(m_repetitionsText.get()), static_cast<UI_View*>(m_zeroTo.get()),
                              static_cast<UI_View*>(m_loop.get()), static_cast<UI_View*>(m_loopLabel.get())})
            if (view)
                view->SetVisible(false);
    }
}

void ExportGifIlskDialog::ConnectControls()
{
    BitmapSizeIlskDialog::ConnectControls();
    // Callbacks are registered only for controls that were found, which is why the handlers use
    // their control without a null check. They capture a bare this, so they must not run after the
    // dialog is gone.
    if (m_interlace)
        m_interlace->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnInterlacedChanged(); });
    if (m_smooth)
        m_smooth->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSmoothChanged(); });
    if (m_transparent)
        m_transparent->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnTransparentChanged(); });
    if (m_dither)
        m_dither->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnDitherChanged(); });
    if (m_colours)
        m_colours->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnColorsOptionChanged(); });
    if (m_loop)
        m_loop->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            // Other kinds of change message are ignored, so m_repetitions follows edits only.
            if (message->kind == kChangeEditing)
                OnAnimationLoopChanged();
        });
}

void ExportGifIlskDialog::HandleOkButton(bool validated)
{
    BitmapSizeIlskDialog::HandleOkButton(validated);
    if (!validated && m_gif->m_repetitionsFailed) {
        if (m_loop)
            m_loop->UI_GainKeyboardFocus(3);
        // ValidateAndApply sets this flag but does not clear it. Left set, it would pull the focus
        // to the repetitions at a later refusal caused by, say, the width.
        m_gif->m_repetitionsFailed = false;
    }
}

void ExportGifIlskDialog::OnInterlacedChanged()
{
    // Only a value of 1 counts as checked; any other value reads as off.
    m_gif->m_interlace = m_interlace->GetValue() == 1;
}

void ExportGifIlskDialog::OnSmoothChanged()
{
    m_gif->m_smooth = m_smooth->GetValue() == 1;
}

void ExportGifIlskDialog::OnTransparentChanged()
{
    m_gif->m_transparent = m_transparent->GetValue() == 1;
}

void ExportGifIlskDialog::OnDitherChanged()
{
    m_gif->m_ditherSolids = m_dither->GetValue() == 1;
}

void ExportGifIlskDialog::OnColorsOptionChanged()
{
    // The popup's value is kept as it is and becomes the exporter's paletteChoice on OK.
    m_gif->m_colours = static_cast<int32_t>(m_colours->GetValue());
}

void ExportGifIlskDialog::OnAnimationLoopChanged()
{
    // The cast drops any fraction; the range is left to ValidateAndApply.
    m_gif->m_repetitions = static_cast<int32_t>(ShownNumber(*m_loop));
}

int DoExportGifIlskDialog(CSketchDoc* document, GIFExport* exporter)
{
    auto model = std::make_unique<model::ExportGifIlskDialogModel>(document);
    // Must come before Initialize, which otherwise finds no exporter and takes the defaults.
    model->m_exporter = exporter;
    model->Initialize();
    auto dialog = std::make_unique<ExportGifIlskDialog>(model.get());
    dialog->Launch(u"ExportGif", u"", nullptr);
    const int response = dialog->GetResponse();
    // The dialog goes before the model because it holds a bare pointer to it; the response has
    // been read by then.
    dialog.reset();
    model.reset();
    return response == 1 ? 1 : 2;
}

// ----- JPEG

void ExportJpegIlskDialog::InitControls()
{
    m_progressive = GetNode<UI_Checkbox>("ID_CHECKBOX_DISPLAY");
    m_quality = GetNode<UI_HotTextNumber>("ID_EDIT_QUALITY");
    if (m_quality) {
        // Out-of-range stored qualities are shown as they are, and refused
        // on OK.
        m_quality->SetFormatFlags(m_quality->GetFormatFlags() & ~UI_HotTextNumber::kFormatClampToRange);
        m_quality->SetMinimum(0);
        m_quality->SetMaximum(100);
    }
    BitmapSizeIlskDialog::InitControls();
}

void ExportJpegIlskDialog::ConnectControls()
{
    if (m_progressive)
        m_progressive->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnProgressiveDisplayChanged(); });
    if (m_quality)
        m_quality->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnQualityChanged(); });
    BitmapSizeIlskDialog::ConnectControls();
}

void ExportJpegIlskDialog::UpdateControls()
{
    if (m_quality)
        m_quality->SetNumber(m_jpeg->m_quality);
    if (m_progressive)
        m_progressive->SetValue(m_jpeg->m_progressive ? 1 : 0);
    BitmapSizeIlskDialog::UpdateControls();
}

void ExportJpegIlskDialog::HandleOkButton(bool validated)
{
    BitmapSizeIlskDialog::HandleOkButton(validated);
    // The JPEG model has no flag for a bad quality, so a refusal with no failed field recorded is
    // put down to the quality.
    if (!validated && m_jpeg->m_failedField == model::BitmapSizeIlskDialogModel::kFailedNone && m_quality)
        m_quality->UI_GainKeyboardFocus(3);
}

void ExportJpegIlskDialog::OnProgressiveDisplayChanged()
{
    m_jpeg->m_progressive = m_progressive->GetValue() == 1;
}

void ExportJpegIlskDialog::OnQualityChanged()
{
    // A fraction is cut, not rounded: 79.6 is stored as 79.
    m_jpeg->m_quality = static_cast<int32_t>(m_quality->GetNumber());
}

int DoExportJpegIlskDialog(CSketchDoc* document, JPEGExport* exporter)
{
    // Gives the same result as a cancelled dialog, so the caller cannot tell the two apart.
    if (!document || !exporter)
        return 2;
    auto model = std::make_unique<model::ExportJpegIlskDialogModel>(document);
    model->m_exporter = exporter;
    model->Initialize();
    auto dialog = std::make_unique<ExportJpegIlskDialog>(model.get());
    dialog->Launch(u"ExportJPEG", u"", nullptr);
    const int response = dialog->GetResponse();
    dialog.reset();
    model.reset();
    // Every response other than 1 is reported as 2.
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
