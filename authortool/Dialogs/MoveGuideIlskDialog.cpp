/*
 * Edits one guide position, kept in twips, through a number field and a unit popup. Initialize
 * copies the caller's number into the model, OnPositionChanged and OnUnitsChanged change only that
 * copy, and ValidateAndApply writes it back through m_guidePos. The unit and its factor must
 * change together, because ShownValue divides the twips by the factor and OnPositionChanged
 * multiplies by it.
 */
#include "Dialogs/MoveGuideIlskDialog.h"
#include "Dialogs/NumberFieldFactories.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "AppFramework/SketchDocStage.h"
#include "Dialogs/PresetShapeIlskDialogs.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "DrawingTools/GESTURE.h"
#include "Utility/Units.h"

namespace tarvel::model {

namespace {

constexpr int kUnitPoints = 2;
constexpr int kUnitPixels = 5;
constexpr int kLastUnit = 5;

// Twips as the unit's text shows them, read back as that text reads.
int32_t MoveGuideRoundTrip(int units, int32_t twips, CString& text)
{
    // The first call writes the text from the twips and the second reads the text back into value,
    // so the returned position agrees with what the text can express.
    DDX_UnitString(text, units, twips, false, false);
    int value = twips;
    DDX_UnitString(text, units, value, true, true);
    return value;
}

} // namespace

void MoveGuideIlskDialogModel::Initialize()
{
    m_position = m_guidePos ? *m_guidePos : 0;
    m_units = m_document ? StageOf(*m_document).GetRulerUnits() : 0;
    // An index outside 0 to 5 falls back to 0 here, whereas OnUnitsChanged clamps: 9 becomes 0
    // here and 5 there.
    if (m_units < 0 || m_units > kLastUnit)
        m_units = 0;
    FormatUnitString(m_units, m_position, m_positionStr);
    m_unitFactor = UnitFactor(m_units);
}

bool MoveGuideIlskDialogModel::ValidateAndApply()
{
    if (m_guidePos)
        *m_guidePos = m_position;
    return true;
}

void MoveGuideIlskDialogModel::OnPositionChanged(double typed)
{
    // NaN would pass through the clamp below and make the integer cast undefined; returning keeps
    // the last position and text.
    if (!std::isfinite(typed))
        return;
    double v = typed;
    // With points or pixels 2.25 becomes 3 and -2.25 becomes -3; zero takes the floor branch and
    // stays 0.
    if (m_units == kUnitPoints || m_units == kUnitPixels)
        v = v > 0 ? std::ceil(v) : std::floor(v);
    // The fraction of a twip is dropped toward zero: with a factor of 1440, 1.13 gives 1627.2 and
    // then 1627. The bounds lie inside the int32_t range, so the cast below is defined even for
    // huge input.
    const double twips = std::clamp(std::trunc(v * m_unitFactor), -2000000000.0, 2000000000.0);
    m_position = MoveGuideRoundTrip(m_units, static_cast<int32_t>(twips), m_positionStr);
}

void MoveGuideIlskDialogModel::OnUnitsChanged(int units)
{
    m_units = std::clamp(units, 0, kLastUnit);
    FormatUnitString(m_units, m_position, m_positionStr);
    m_unitFactor = UnitFactor(m_units);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// The field's least number: every position a guide can have.
constexpr double kMoveGuideMinimum = -1e100;

} // namespace

void MoveGuideIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    AddNumberFieldFactories(map);
}

void MoveGuideIlskDialog::InitControls()
{
    // A number of 2 decimals (the zeros that end it dropped); negative
    // positions, a guide left of or above the stage, are numbers too.
    auto number = GetNode<UI_NumberEdit>("UI_INPUT_NUMBER");
    if (number) {
        number->SetDecimalPlaces(2);
        number->SetNumberFormatFlags(UI_NumberEdit::kNumberDropZeros);
        number->SetMinimum(kMoveGuideMinimum);
    }
    m_number = number;
    m_units = GetNode<UI_Popup>("UI_RULER_UNITS");
    if (m_units)
        m_units->SetValue(m_model->m_units);
    UpdateNumberControl();
}

void MoveGuideIlskDialog::UpdateNumberControl()
{
    // m_number is held as a plain text edit, so the cast is needed to reach SetNumber; a null
    // field gives a null cast and is skipped.
    if (auto* number = dynamic_cast<UI_NumberEdit*>(m_number.get()))
        number->SetNumber(m_model->ShownValue());
}

void MoveGuideIlskDialog::ConnectControls()
{
    if (m_number)
        m_number->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            double value = 0;
            // When no number can be read, the model keeps its last position.
            if (utils::GetTypedNumber(*m_number, 2, value))
                m_model->OnPositionChanged(value);
        });
    if (m_units)
        m_units->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            m_model->OnUnitsChanged(static_cast<int>(m_units->GetValue()));
            UpdateNumberControl();
        });
}

void MoveGuideIlskDialog::HandleOkButton(bool validated)
{
    if (!validated && m_number)
        m_number->UI_GainKeyboardFocus(3);
}

int DoMoveGuideIlskDialog(CSketchDoc* doc, int32_t& position)
{
    if (!doc)
        return 2;
    auto model = std::make_unique<model::MoveGuideIlskDialogModel>(doc);
    // Must be set before Initialize, which reads the starting position through it and would
    // otherwise start at 0.
    model->m_guidePos = &position;
    model->Initialize();
    auto dialog = std::make_unique<MoveGuideIlskDialog>(model.get());
    dialog->Launch(u"MoveGuide", u"", nullptr);
    const bool ok = dialog->GetResponse() == 1;
    // The dialog first, then the model it edits.
    dialog.reset();
    model.reset();
    return ok ? 1 : 2;
}

void InstallMoveGuideDialog()
{
    // Cancel and a null document both return 2, so the caller gets false for either.
    GESTURE::guideDialog = [](CSketchDoc* doc, int32_t& position) {
        return DoMoveGuideIlskDialog(doc, position) == 1;
    };
}

} // namespace tarvel::dialogs
