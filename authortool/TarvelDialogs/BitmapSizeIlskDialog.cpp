/*
 * Keeps width, height and resolution of a bitmap size dialog consistent with an area measured in
 * twips. When the user edits one number, its handler stores it in the model, VerifyAspect derives
 * the other two, ClampForDisplay limits those, and the result goes back to the fields that were
 * not edited. The chosen size option decides whether the export area or the stage area is used. On
 * OK, ValidateAndApply checks the three numbers and remembers the first that fails, so that
 * HandleOkButton can put the focus there.
 */
#include "TarvelDialogs/BitmapSizeIlskDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/SketchControllerValidators.h"
#include "Dialogs/OwnControlAdapter.h"
#include "nubraui/controls/ColorControls.h"

namespace tarvel::model {

namespace {

constexpr double kTwipsPerInch = 1440.0;
// These limits serve both the clamping during editing and the final check, so the two agree.
constexpr double kMinResolution = 1;
constexpr double kMaxResolution = 1200;
constexpr int kPixelUnits = 5;

int32_t Width(const SRECT& r)
{
    // Subtracts in 64 bits, because the difference of two far apart 32-bit edges can overflow
    // before it is stored.
    return static_cast<int32_t>(static_cast<int64_t>(r.xmax) - r.xmin);
}

int32_t Height(const SRECT& r)
{
    return static_cast<int32_t>(static_cast<int64_t>(r.ymax) - r.ymin);
}

// The pixels of `side` at a ratio, rounded half up.
int32_t Scaled(int32_t side, int32_t ratio)
{
    // The ratio is 16.16 fixed point, where 65536 stands for 1, and 0x8000 adds the half for
    // rounding. A side of 5 at ratio 32768 is 163840 + 32768 = 196608, which shifts down to 3. The
    // 64-bit product keeps large sides from overflowing.
    return static_cast<int32_t>((static_cast<int64_t>(side) * ratio + 0x8000) >> 16);
}

// Pixels over the inches of a length, kept to two decimals (cut). A length
// of 0 gives a value below 1.
double ResolutionOf(int32_t pixels, int32_t twips)
{
    // Avoids a division by zero; ClampForDisplay later raises the 0 to the lowest resolution.
    if (twips == 0)
        return 0;
    // 100 pixels over 4320 twips, which is 3 inches, give 33.333, cut to 33.33.
    const double resolution = pixels / (twips / kTwipsPerInch);
    return std::trunc(resolution * 100) / 100;
}

} // namespace

// A size option of -1 means none is chosen, and VerifyAspect then works with the stage area. The
// areas themselves are not reset here.
void BitmapSizeIlskDialogModel::Initialize()
{
    m_width = 0;
    m_height = 0;
    m_resolution = 0;
    m_sizeOption = -1;
    m_sizeOptionHidden = false;
    m_inVerify = false;
    m_failedField = kFailedNone;
}

// Gives numerator / denominator in 16.16 fixed point, rounded. Signs are taken off first and put
// back at the end. A zero denominator, or a quotient too large for the format, gives the largest
// value of the right sign.
int32_t BitmapSizeIlskDialogModel::Ratio(int32_t numerator, int32_t denominator)
{
    const bool negative = (numerator < 0) != (denominator < 0);
    const uint64_t n = static_cast<uint64_t>(std::llabs(numerator));
    const uint64_t d = static_cast<uint64_t>(std::llabs(denominator));
    if (d == 0)
        return negative ? INT32_MIN : INT32_MAX;
    // Computes twice the ratio, adds one and halves it, which rounds to the nearest. For 2 / 3
    // that is 87381 + 1 = 87382, halved to 43691, where plain division would give 43690.
    const uint64_t q = (n * 131072) / d + 1;
    if (q >= (uint64_t{1} << 32))
        return negative ? INT32_MIN : INT32_MAX;
    const int32_t ratio = static_cast<int32_t>(q >> 1);
    return negative ? -ratio : ratio;
}

// Turns 16.16 fixed point into a plain number: 6291456 becomes 96.
double BitmapSizeIlskDialogModel::ResolutionFromFixed(int32_t fixed)
{
    return static_cast<float>(fixed) * (1.0f / 65536.0f);
}

// The reverse of ResolutionFromFixed, cutting what is finer than 1/65536: 72.5 becomes 4751360.
// Resolutions up to the limit of 1200 fit well within 32 bits.
int32_t BitmapSizeIlskDialogModel::ResolutionToFixed(double resolution)
{
    return static_cast<int32_t>(static_cast<float>(resolution) * 65536.0f);
}

// Derives the other values from the edited one. For an area of 7200 by 3600 twips, a width of 360
// gives the ratio 32768, so a height of 180, and 360 pixels over 5 inches give a resolution of 72.
void BitmapSizeIlskDialogModel::VerifyAspect(VALID_TYPE edited)
{
    // Ignores a call that arrives while another is still at work on the same values.
    if (m_inVerify)
        return;
    m_inVerify = true;
    m_currentArea = m_sizeOption == 0 ? m_exportArea : m_stageArea;
    const int32_t w = Width(m_currentArea);
    const int32_t h = Height(m_currentArea);
    switch (edited) {
    case VALID_WIDTH:
        m_height = Scaled(m_width, Ratio(h, w));
        m_resolution = ResolutionOf(m_width, w);
        break;
    case VALID_HEIGHT:
        m_width = Scaled(m_height, Ratio(w, h));
        m_resolution = ResolutionOf(m_height, h);
        break;
    case VALID_ALL:
    case VALID_RESOLUTION:
        // With no single side edited, the resolution leads and both sides follow, rounded: 11000
        // twips at 72 give 550 pixels.
        m_width = static_cast<int32_t>(w * m_resolution / kTwipsPerInch + 0.5);
        m_height = static_cast<int32_t>(h * m_resolution / kTwipsPerInch + 0.5);
        break;
    }
    m_inVerify = false;
}

// Limits the derived values to 4 to 8000 pixels and to the resolution range. The edited value is
// spared so that a number half typed, such as the 1 of 100, is not changed under the user;
// ValidateAndApply checks it on OK.
void BitmapSizeIlskDialogModel::ClampForDisplay(VALID_TYPE edited)
{
    auto clampSide = [](int32_t& side) {
        if (side <= 3)
            side = 4;
        else if (side > 8000)
            side = 8000;
    };
    if (edited != VALID_WIDTH)
        clampSide(m_width);
    if (edited != VALID_HEIGHT)
        clampSide(m_height);
    if (edited != VALID_RESOLUTION)
        m_resolution = std::clamp(m_resolution, kMinResolution, kMaxResolution);
}

void BitmapSizeIlskDialogModel::ExecuteMatchScreen()
{
    auto* document = GetDocument();
    // The result is 72 when the document's ruler is in pixels and 96 otherwise, also without a
    // document. The sides are not touched, so the caller must follow with VerifyAspect, as
    // OnMatchScreenButton does through UpdateNumberControls.
    m_resolution = document && document->GetRulerUnits() == kPixelUnits ? 72 : 96;
}

// Stops at the first value out of range, in the order width, height, resolution. Clearing the
// failed field first keeps an earlier failure from steering the focus.
bool BitmapSizeIlskDialogModel::ValidateAndApply()
{
    using sketch_controller::ValidateMinMaxDouble;
    using sketch_controller::ValidateMinMaxInteger;
    m_failedField = kFailedNone;
    if (!ValidateMinMaxInteger(m_width, kMinSide(), kMaxSide())) {
        m_failedField = kFailedWidth;
        return false;
    }
    if (!ValidateMinMaxInteger(m_height, kMinSide(), kMaxSide())) {
        m_failedField = kFailedHeight;
        return false;
    }
    if (!ValidateMinMaxDouble(m_resolution, kMinResolution, kMaxResolution)) {
        m_failedField = kFailedResolution;
        return false;
    }
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using model::BitmapSizeIlskDialogModel;

// Assigning through `[]` replaces a factory already registered under the same key, unlike the
// `try_emplace` of AddQualityFieldFactory.
void AddNumberControls(CustomControlMap& map)
{
    map["number_edit"] = [](const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                            const nubraardwynilsk::FactoryToken&) -> nubraardwynilsk::ClientWidgetAdapterP {
        auto field = std::make_shared<UI_NumberEdit>();
        field->SetNodeID(node.name);
        field->SetCharacters(6);
        return std::make_shared<custom_controls::ViewAdapter>(field, parameters);
    };
    map["hot_number"] = [](const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                           const nubraardwynilsk::FactoryToken&) -> nubraardwynilsk::ClientWidgetAdapterP {
        auto field = std::make_shared<UI_HotTextNumber>();
        field->SetNodeID(node.name);
        return std::make_shared<custom_controls::ViewAdapter>(field, parameters);
    };
}

// Rounds to the decimals the field displays, so that digits the user cannot see do not count as an
// edit. With two places 71.994 becomes 71.99; a negative number of places is treated as 0.
double ShownNumber(const UI_NumberEdit& edit)
{
    const double scale = std::pow(10.0, std::max(0, edit.GetDecimalPlaces()));
    return std::round(edit.GetNumber() * scale) / scale;
}

// The decimal places are set before any number is shown, and ShownNumber relies on them later.
void BitmapSizeIlskDialog::InitControls()
{
    m_widthEdit = GetNode<UI_NumberEdit>("ID_EDIT_WIDTH");
    m_heightEdit = GetNode<UI_NumberEdit>("ID_EDIT_HEIGHT");
    m_resolutionEdit = GetNode<UI_NumberEdit>("ID_EDIT_RESOLUTION");
    m_matchScreen = GetNode<UI_TextButton>("ID_BTN_MATCHSCREEN");
    m_sizeOption = GetNode<UI_Popup>("ID_POP_SIZEOPTION");
    m_sizeOptionLabel = GetNode<UI_StaticText>("ID_POP_SIZEOPTION_label");
    if (m_widthEdit)
        m_widthEdit->SetDecimalPlaces(0);
    if (m_heightEdit)
        m_heightEdit->SetDecimalPlaces(0);
    if (m_resolutionEdit)
        m_resolutionEdit->SetDecimalPlaces(2);
    // The sizes follow the stored resolution and the chosen area.
    m_model->VerifyAspect(BitmapSizeIlskDialogModel::VALID_ALL);
    UpdateControls();
    // Hiding the popup does not switch off the option: its value in the model still picks the
    // area.
    if (m_model->m_sizeOptionHidden) {
        if (m_sizeOption)
            m_sizeOption->SetVisible(false);
        if (m_sizeOptionLabel)
            m_sizeOptionLabel->SetVisible(false);
    }
}

void BitmapSizeIlskDialog::ConnectControls()
{
    if (m_widthEdit)
        m_widthEdit->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            // The number fields respond to editing messages alone, while the button and the popup
            // below act on any message.
            if (message->kind == kChangeEditing)
                OnWidthChanged();
        });
    if (m_heightEdit)
        m_heightEdit->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (message->kind == kChangeEditing)
                OnHeightChanged();
        });
    if (m_resolutionEdit)
        m_resolutionEdit->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (message->kind == kChangeEditing)
                OnResolutionChanged();
        });
    if (m_matchScreen)
        m_matchScreen->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnMatchScreenButton(); });
    if (m_sizeOption)
        m_sizeOption->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSizeOptionChanged(); });
}

// Has work to do only after a failed check, when it moves the focus to the field the model
// recorded. With none recorded the focus stays where it is.
void BitmapSizeIlskDialog::HandleOkButton(bool validated)
{
    if (validated)
        return;
    std::shared_ptr<UI_NumberEdit> field;
    switch (m_model->m_failedField) {
    case BitmapSizeIlskDialogModel::kFailedWidth:
        field = m_widthEdit;
        break;
    case BitmapSizeIlskDialogModel::kFailedHeight:
        field = m_heightEdit;
        break;
    case BitmapSizeIlskDialogModel::kFailedResolution:
        field = m_resolutionEdit;
        break;
    default:
        break;
    }
    if (field)
        field->UI_GainKeyboardFocus(3);
}

void BitmapSizeIlskDialog::UpdateControls()
{
    UpdateNumberControls(BitmapSizeIlskDialogModel::VALID_ALL);
    if (m_sizeOption)
        m_sizeOption->SetValue(m_model->m_sizeOption);
}

// The order matters: the values are derived, then limited, then shown. The edited field is not
// written to, so the user's typing is left alone; VALID_ALL writes all three.
void BitmapSizeIlskDialog::UpdateNumberControls(VALID_TYPE edited)
{
    m_model->VerifyAspect(edited);
    m_model->ClampForDisplay(edited);
    if (edited != BitmapSizeIlskDialogModel::VALID_WIDTH && m_widthEdit)
        m_widthEdit->SetNumber(m_model->m_width);
    if (edited != BitmapSizeIlskDialogModel::VALID_HEIGHT && m_heightEdit)
        m_heightEdit->SetNumber(m_model->m_height);
    if (edited != BitmapSizeIlskDialogModel::VALID_RESOLUTION && m_resolutionEdit)
        m_resolutionEdit->SetNumber(m_model->m_resolution);
}

void BitmapSizeIlskDialog::OnWidthChanged()
{
    if (!m_widthEdit)
        return;
    const auto width = static_cast<int32_t>(ShownNumber(*m_widthEdit));
    // An unchanged number stops here, so a message that brings no new value does not start another
    // round of updates.
    if (width != m_model->m_width) {
        m_model->m_width = width;
        UpdateNumberControls(BitmapSizeIlskDialogModel::VALID_WIDTH);
    }
}

void BitmapSizeIlskDialog::OnHeightChanged()
{
    if (!m_heightEdit)
        return;
    const auto height = static_cast<int32_t>(ShownNumber(*m_heightEdit));
    if (height != m_model->m_height) {
        m_model->m_height = height;
        UpdateNumberControls(BitmapSizeIlskDialogModel::VALID_HEIGHT);
    }
}

void BitmapSizeIlskDialog::OnResolutionChanged()
{
    if (!m_resolutionEdit)
        return;
    // Both sides of the comparison below are usually at two decimals, since ResolutionOf cuts its
    // result to that precision as well.
    const double resolution = ShownNumber(*m_resolutionEdit);
    if (resolution != m_model->m_resolution) {
        m_model->m_resolution = resolution;
        UpdateNumberControls(BitmapSizeIlskDialogModel::VALID_RESOLUTION);
    }
}

void BitmapSizeIlskDialog::OnMatchScreenButton()
{
    m_model->ExecuteMatchScreen();
    // The resolution was set by the model and not typed, so its field has to be written along with
    // the sides.
    UpdateNumberControls(BitmapSizeIlskDialogModel::VALID_ALL);
}

void BitmapSizeIlskDialog::OnSizeOptionChanged()
{
    if (m_sizeOption)
        m_model->m_sizeOption = static_cast<int32_t>(m_sizeOption->GetValue());
    // A different area keeps the resolution and recomputes both sides from it.
    UpdateNumberControls(BitmapSizeIlskDialogModel::VALID_ALL);
}

} // namespace tarvel::dialogs
