/*
 * Lets the user edit the settings of a PNG export in a dialog and hands them back to a PNGExport
 * object. DoExportPngIlskDialog ties a model to the exporter, has Initialize copy the exporter's
 * values in, and launches the dialog on that model. The control handlers change only the model, so
 * the exporter keeps its old values until ValidateAndApply writes them back. A change to one
 * number goes through UpdateNumberControls, which refreshes the other number fields; a change of
 * colour or background type goes through UpdateColorControls. The control pointers are fetched in
 * InitControls and may be null, so ConnectControls needs InitControls to have run first.
 */
#include "TarvelDialogs/ExportPngIlskDialog.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/CustomControlAdapters.h"
#include "ImageExport/PNGExport.h"
#include "Utility/CStringZ.h"
#include "revozodod/NumberText.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace tarvel::model {

namespace {

// Maps a PNG colour type to the popup's value; ValidateAndApply holds the reverse mapping, so the
// two must change together. Types other than 3 and 2 become kColour32 and are written back as 6:
// an exporter that came in with 4 leaves with 6 after an OK.
int ColourTypeOf(int pngColourType)
{
    switch (pngColourType) {
    case 3:
        return ExportPngIlskDialogModel::kColour8;
    case 2:
        return ExportPngIlskDialogModel::kColour24;
    default:
        return ExportPngIlskDialogModel::kColour32;
    }
}

} // namespace

void ExportPngIlskDialogModel::Initialize()
{
    // The base class goes first, so that the values copied below replace whatever it sets in the
    // shared size fields.
    BitmapSizeIlskDialogModel::Initialize();
    // Without an exporter the model gets fixed values, and fields not named here keep what they
    // had. The colour type -1 matches none of the enum's values.
    if (!m_exporter) {
        m_sizeOption = 0;
        m_colourType = -1;
        m_smooth = false;
        m_dither = false;
        return;
    }
    m_colourType = ColourTypeOf(m_exporter->colorType);
    // The exporter keeps the resolution in a fixed format and the model as a plain number.
    // ResolutionToFixed in ValidateAndApply converts it back, so both ends must use the matching
    // pair.
    m_resolution = ResolutionFromFixed(m_exporter->resolution);
    m_sizeOption = m_exporter->size;
    m_smooth = m_exporter->smooth;
    m_exportArea = m_exporter->exportBounds;
    m_stageArea = m_exporter->stageBounds;
    m_dither = m_exporter->dither;
    m_background = m_exporter->background;
    m_backgroundType = m_exporter->backgroundType;
    m_frameCount = m_exporter->frameCount;
    // DoExportPngIlskDialog picks the layout from this flag and InitControls picks the controls to
    // fetch, so it has to be set before the dialog is launched.
    m_sequence = m_exporter->sequence;
    if (CSketchDoc* document = GetDocument())
        m_documentBackground = document->GetBackgroundColor();
}

bool ExportPngIlskDialogModel::ValidateAndApply()
{
    // The base check comes before the first write, so a refused size leaves the exporter
    // untouched.
    if (!BitmapSizeIlskDialogModel::ValidateAndApply())
        return false;
    if (!m_exporter)
        return true;
    m_exporter->smooth = m_smooth;
    m_exporter->dither = m_dither;
    m_exporter->resolution = ResolutionToFixed(m_resolution);
    m_exporter->size = m_sizeOption;
    m_exporter->width = m_width;
    m_exporter->height = m_height;
    // The area written is m_currentArea, not the m_exportArea that Initialize filled from the same
    // exporter field.
    m_exporter->exportBounds = m_currentArea;
    m_exporter->background = m_background;
    m_exporter->backgroundType = m_backgroundType;
    // colorType and depthFormat are set as a pair in each case, so the exporter does not get a PNG
    // type with the depth of another one. For example, kColour24 gives type 2 with kDepth24.
    switch (m_colourType) {
    case kColour8:
        m_exporter->colorType = 3;
        m_exporter->depthFormat = PNGExport::kDepth8;
        break;
    case kColour24:
        m_exporter->colorType = 2;
        m_exporter->depthFormat = PNGExport::kDepth24;
        break;
    default:
        m_exporter->colorType = 6;
        m_exporter->depthFormat = PNGExport::kDepth32;
        break;
    }
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using model::BitmapSizeIlskDialogModel;
using model::ExportPngIlskDialogModel;

namespace {

// Scales each channel from 0..255 to 0..1. The divisor is a float on purpose: an integer division
// would turn each value below 255 into 0.
nubraui::drawbot::ColorRGBA ToRGBA(const SRGB& colour)
{
    return {colour.rgb.red / 255.0f, colour.rgb.green / 255.0f, colour.rgb.blue / 255.0f, colour.rgb.alpha / 255.0f};
}

// Goes from 0..1 back to a byte. The clamp comes before the cast because converting an
// out-of-range float to uint8_t is undefined. The cast drops the fraction: 0.5 gives 127.5 and so
// 127, while 1.0 gives exactly 255.
uint8_t ToByte(float component)
{
    return static_cast<uint8_t>(std::clamp(component, 0.0f, 1.0f) * 255.0f);
}

CString Localized(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return CString(text);
}

// The swatch options: a modifier click toggles no colour (2), the two extra
// swatch lists are left out (8), and 1 goes on to the colour picker.
constexpr unsigned kSwatch8Bit = 10;
constexpr unsigned kSwatch24Bit = 9;

} // namespace

void ExportPngIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    AddNumberControls(map);
    map["swatch"] = custom_controls::SwatchAdapterFactory;
}

void ExportPngIlskDialog::ChangeInitialFocus()
{
    if (auto ok = GetNode<UI_TextButton>("UI_OK"))
        ok->UI_GainKeyboardFocus(3);
}

void ExportPngIlskDialog::InitControls()
{
    m_smooth = GetNode<UI_Checkbox>("ID_ExportPng_Smooth");
    m_colourType = GetNode<UI_Popup>("ID_ExportPng_ColorType");
    m_backgroundLabel = GetNode<UI_StaticText>("ID_ExportPng_BackgroundType_label");
    m_backgroundType = GetNode<UI_Popup>("ID_ExportPng_BackgroundType");
    m_swatch = GetNode<KestoColorSwatchButton>("ID_ExportPng_Swatch");
    m_width = GetNode<UI_HotTextNumber>("ID_ExportPng_Width");
    m_height = GetNode<UI_HotTextNumber>("ID_ExportPng_Height");
    m_resolution = GetNode<UI_HotTextNumber>("ID_ExportPng_Res");
    const std::pair<UI_HotTextNumber*, const char*> numbers[] = {
        {m_width.get(), "$$$/ExportPNG/Label/Width/Pixels=   pixels"},
        {m_height.get(), "$$$/ExportPNG/Label/Height/Pixels=   pixels"},
        {m_resolution.get(), "$$$/ExportPNG/Label/Dpi=   dpi"},
    };
    for (const auto& [field, label] : numbers) {
        // A layout may lack a field; its entry is then a null pointer and is skipped.
        if (!field)
            continue;
        // Typed values stay as typed; they are clamped when shown.
        field->SetFormatFlags(UI_HotTextNumber::kFormatShowUnit);
        field->SetUnitLabel(Localized(label).Str());
        field->SetDecimalPlaces(2);
        // These wide limits leave the real range to the model's ClampForDisplay. A value of 1e9
        // still fits int32_t, the type that width and height are cast to.
        field->SetMinimum(-1e9);
        field->SetMaximum(1e9);
    }
    m_model->VerifyAspect(BitmapSizeIlskDialogModel::VALID_ALL);
    // The two layouts differ here: a sequence has the frame texts and no size popup. The pointers
    // that are not fetched stay null, which is how UpdateControls and ConnectControls know to
    // leave those controls alone.
    if (m_model->m_sequence) {
        m_total = GetNode<UI_StaticText>("ID_ExportPng_Total");
        m_frameNumber = GetNode<UI_StaticText>("ID_ExportPng_FrameNum");
        m_frame = GetNode<UI_StaticText>("ID_ExportPng_Frame");
        for (UI_View* text : {static_cast<UI_View*>(m_total.get()), static_cast<UI_View*>(m_frameNumber.get()),
                              static_cast<UI_View*>(m_frame.get())})
            if (text)
                text->SetEnabled(false);
    } else {
        m_sizeOption = GetNode<UI_Popup>("ID_POP_SIZEOPTION");
    }
    UpdateControls();
}

// A handler is attached only to a control that exists, which is why the handlers use their own
// control without a null test. The lambdas capture this, so the dialog must outlive the
// notifications.
void ExportPngIlskDialog::ConnectControls()
{
    if (m_smooth)
        m_smooth->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSmoothChanged(); });
    if (m_colourType)
        m_colourType->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnColorsOptionChanged(); });
    if (m_backgroundType)
        m_backgroundType->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnBackGroundOptionChanged(); });
    if (m_swatch)
        m_swatch->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnBackGroundColorChanged(); });
    if (m_width)
        m_width->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnWidthChanged(message); });
    if (m_height)
        m_height->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnHeightChanged(message); });
    if (m_resolution)
        m_resolution->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnResolutionChanged(message); });
    if (m_sizeOption)
        m_sizeOption->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSizeOptionChanged(); });
}

// Brings the model's sizes into agreement after one of them changed and shows the result. The
// field named by edited is not rewritten, because that would replace the text under the user's
// cursor. VALID_WIDTH thus refreshes only height and resolution; VALID_ALL refreshes all three.
void ExportPngIlskDialog::UpdateNumberControls(VALID_TYPE edited)
{
    m_model->VerifyAspect(edited);
    m_model->ClampForDisplay(edited);
    if (edited != BitmapSizeIlskDialogModel::VALID_WIDTH && m_width)
        m_width->SetNumber(m_model->m_width);
    if (edited != BitmapSizeIlskDialogModel::VALID_HEIGHT && m_height)
        m_height->SetNumber(m_model->m_height);
    if (edited != BitmapSizeIlskDialogModel::VALID_RESOLUTION && m_resolution)
        m_resolution->SetNumber(m_model->m_resolution);
}

void ExportPngIlskDialog::UpdateControls()
{
    UpdateNumberControls(BitmapSizeIlskDialogModel::VALID_ALL);
    if (m_frameNumber)
        m_frameNumber->SetText(revozodod::utility::InternationalizeNum(
            revozodod::utility::NumberToString(m_model->m_frameCount, 0, 0, 0, 31)));
    if (m_sizeOption)
        m_sizeOption->SetValue(m_model->m_sizeOption);
    if (m_colourType)
        m_colourType->SetValue(m_model->m_colourType);
    if (m_backgroundType)
        m_backgroundType->SetValue(m_model->m_backgroundType);
    // Shows the chosen colour for now; UpdateColorControls, called last, replaces it when the
    // document's background is selected.
    if (m_swatch)
        m_swatch->SetColor(ToRGBA(m_model->m_background));
    if (m_smooth)
        m_smooth->SetValue(m_model->m_smooth ? 1 : 0);
    UpdateColorControls();
}

void ExportPngIlskDialog::UpdateColorControls()
{
    // The document's colour is only displayed. m_background stays as it was, so switching back to
    // the chosen background brings the author's colour back.
    if (m_model->m_backgroundType == ExportPngIlskDialogModel::kDocumentBackground) {
        if (m_swatch)
            m_swatch->SetColor(ToRGBA(m_model->m_documentBackground));
    } else {
        // A 24-bit image has no alpha, so the model's colour is made opaque here. The change is
        // lasting: an alpha of 128 becomes 255 and stays 255 after a return to another colour
        // type.
        if (m_model->m_colourType == ExportPngIlskDialogModel::kColour24 && m_model->m_background.rgb.alpha != 255)
            m_model->m_background.rgb.alpha = 255;
        if (m_swatch)
            m_swatch->SetColor(ToRGBA(m_model->m_background));
    }
    if (m_swatch)
        m_swatch->SetEnabled(m_model->m_backgroundType == ExportPngIlskDialogModel::kChosenBackground);
    // The background controls make sense only when the image is flattened onto a colour, so they
    // are hidden for kColour32 and shown for any other value.
    const bool withAlpha = m_model->m_colourType == ExportPngIlskDialogModel::kColour32;
    for (UI_View* view : {static_cast<UI_View*>(m_backgroundLabel.get()), static_cast<UI_View*>(m_backgroundType.get()),
                          static_cast<UI_View*>(m_swatch.get())})
        if (view)
            view->SetVisible(!withAlpha);
    if (withAlpha || !m_swatch)
        return;
    // The 8-bit type gets 10, which is 8 + 2, and the 24-bit type gets 9, which is 8 + 1. Both
    // leave out the extra lists, but only 24-bit leads on to the picker.
    m_swatch->SetSwatchOptions(m_model->m_colourType == ExportPngIlskDialogModel::kColour8 ? kSwatch8Bit
                                                                                            : kSwatch24Bit);
}

void ExportPngIlskDialog::EnableDisableReturnKey(const UI_ControlChangedMessage& message)
{
    auto ok = GetNode<UI_TextButton>("UI_OK");
    if (!ok)
        return;
    // kChangeEditing matches neither branch, so it leaves the button as the previous message set
    // it.
    if (message.kind == kChangeValue)
        ok->SetDefaultButton(false);
    else if (message.kind == kChangeCommitted || message.kind == kChangeSelection)
        ok->SetDefaultButton(true);
}

// Takes a typed width into the model. The message must not be null, since it is dereferenced at
// once. The button is updated for each kind of message, but the number is read only on
// kChangeEditing.
void ExportPngIlskDialog::OnWidthChanged(UI_ControlChangedMessage* message)
{
    EnableDisableReturnKey(*message);
    if (message->kind != kChangeEditing)
        return;
    const double width = m_width->GetNumber();
    // The comparison is made on the double, before the cast cuts off the fraction. Typing 640.75
    // over a width of 640 counts as a change, stores 640 again and refreshes the other fields,
    // while this field keeps showing 640.75.
    if (width != m_model->m_width) {
        m_model->m_width = static_cast<int32_t>(width);
        UpdateNumberControls(BitmapSizeIlskDialogModel::VALID_WIDTH);
    }
}

void ExportPngIlskDialog::OnHeightChanged(UI_ControlChangedMessage* message)
{
    EnableDisableReturnKey(*message);
    if (message->kind != kChangeEditing)
        return;
    const double height = m_height->GetNumber();
    if (height != m_model->m_height) {
        m_model->m_height = static_cast<int32_t>(height);
        UpdateNumberControls(BitmapSizeIlskDialogModel::VALID_HEIGHT);
    }
}

void ExportPngIlskDialog::OnResolutionChanged(UI_ControlChangedMessage* message)
{
    EnableDisableReturnKey(*message);
    if (message->kind != kChangeEditing)
        return;
    const double resolution = m_resolution->GetNumber();
    if (resolution != m_model->m_resolution) {
        // Unlike width and height, the resolution keeps its fraction: 72.5 is stored as 72.5.
        m_model->m_resolution = resolution;
        UpdateNumberControls(BitmapSizeIlskDialogModel::VALID_RESOLUTION);
    }
}

void ExportPngIlskDialog::OnSizeOptionChanged()
{
    m_model->m_sizeOption = static_cast<int32_t>(m_sizeOption->GetValue());
    // No number field is being typed in here, so all three may be rewritten.
    UpdateNumberControls(BitmapSizeIlskDialogModel::VALID_ALL);
}

void ExportPngIlskDialog::OnSmoothChanged()
{
    m_model->m_smooth = m_smooth->GetValue() == 1;
}

void ExportPngIlskDialog::OnColorsOptionChanged()
{
    m_model->m_colourType = static_cast<int32_t>(m_colourType->GetValue());
    UpdateColorControls();
}

void ExportPngIlskDialog::OnBackGroundOptionChanged()
{
    m_model->m_backgroundType = static_cast<int32_t>(m_backgroundType->GetValue());
    UpdateColorControls();
}

void ExportPngIlskDialog::OnBackGroundColorChanged()
{
    SRGB& stored = m_model->m_background;
    // No colour clears all four channels in one write through the all member, and returns before
    // GetColor is read.
    if (m_swatch->IsNoneSelected()) {
        // No colour: transparent black.
        stored.all = 0;
        m_swatch->mNoColor = true;
        m_swatch->Changed();
        return;
    }
    const nubraui::drawbot::ColorRGBA picked = m_swatch->GetColor();
    stored.rgb.red = ToByte(picked.red);
    stored.rgb.green = ToByte(picked.green);
    stored.rgb.blue = ToByte(picked.blue);
    // After "no colour" the stored alpha is 0, and a picked colour that also has alpha 0 would
    // stay invisible, so that pair becomes 255. With a stored alpha of 128, a picked 0 is kept as
    // 0. The test needs the old stored alpha, so it must be read before this assignment.
    stored.rgb.alpha = picked.alpha == 0.0f && stored.rgb.alpha == 0 ? 255 : ToByte(picked.alpha);
    if (m_model->m_colourType == ExportPngIlskDialogModel::kColour24)
        stored.rgb.alpha = 255;
    // Shows the stored bytes rather than the picked floats, so the swatch reflects an alpha that
    // was changed above.
    m_swatch->SetColor(ToRGBA(stored));
}

int DoExportPngIlskDialog(CSketchDoc* document, PNGExport* exporter)
{
    if (!document || !exporter)
        return 2;
    auto model = std::make_unique<ExportPngIlskDialogModel>(document);
    // Initialize reads through m_exporter, so the pointer has to be set first.
    model->m_exporter = exporter;
    model->Initialize();
    auto dialog = std::make_unique<ExportPngIlskDialog>(model.get());
    dialog->Launch(model->m_sequence ? u"ExportPngSequence" : u"ExportPng", u"", nullptr);
    const int response = dialog->GetResponse();
    // The dialog holds a plain pointer to the model, so it is destroyed before the model, and
    // after its response has been read.
    dialog.reset();
    model.reset();
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
