/*
 * Runs the Soften Fill Edges form on settings kept in the preferences. The model loads them as
 * texts, the controls show the texts and store edits in them, and ValidateAndApply converts,
 * checks and saves. The caller gets only the response and finds the new settings in the
 * preferences.
 */
#include "Dialogs/standin/SoftenEdgesIlskDialog.h"

#include <string>

#include "Dialogs/SketchControllerValidators.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "Preferences/KSPreferences.h"

namespace tarvel::model {

namespace {

constexpr const char16_t* kSection = u"Soften Edges";
constexpr int kTwipsPerPixel = 20;

CString NumberText(int value)
{
    return CString::FromUtf8(std::to_string(value));
}

} // namespace

SoftenEdgesModel::SoftenEdgesModel(CSketchDoc* document) : DialogModel(document)
{
    using kestoprocore::KSPreferences;
    m_expand = KSPreferences::GetProfileInt(kSection, u"Expand", 0) != 0;
    m_stepsText = NumberText(KSPreferences::GetProfileInt(kSection, u"Steps", 4));
    // The preference is in twips and the form in whole pixels: the default 80 shows as 4, and a
    // stored 90 also shows as 4 because the division drops the remainder.
    m_distanceText = NumberText(KSPreferences::GetProfileInt(kSection, u"Distance", 80) / kTwipsPerPixel);
}

bool SoftenEdgesModel::ValidateAndApply()
{
    // A text that is no whole number counts as 0, which the checks refuse
    // with their range messages.
    int pixels = 0;
    int steps = 0;
    m_steps = utils::ParseWholeNumber(m_stepsText, 0, 1000000, steps) ? steps : 0;
    // 30 pixels become 600 twips. The parse limit of 1000000 keeps the product at 20000000 at
    // most, well within a 32-bit int.
    m_distance = utils::ParseWholeNumber(m_distanceText, 0, 1000000, pixels) ? pixels * kTwipsPerPixel : 0;
    m_units = 5;
    // The validator is handed the model itself, so m_steps, m_distance and m_units are set first;
    // a refusal returns before any preference is written.
    if (sketch_controller::ValidateSoftenEdgesChanges(this) != sketch_controller::kSoftenValid)
        return false;
    using kestoprocore::KSPreferences;
    KSPreferences::WriteProfileInt(kSection, u"Expand", m_expand ? 1 : 0);
    KSPreferences::WriteProfileInt(kSection, u"Steps", m_steps);
    KSPreferences::WriteProfileInt(kSection, u"Distance", m_distance);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void SoftenEdgesIlskDialog::InitControls()
{
    m_distance = GetNode<UI_TextEdit>("UI_DISTANCE");
    m_steps = GetNode<UI_TextEdit>("UI_STEPS");
    m_direction = GetNode<UI_Popup>("UI_DIRECTION");
    if (m_distance)
        utils::SetStringValue(*m_distance, m_model->m_distanceText);
    if (m_steps)
        utils::SetStringValue(*m_steps, m_model->m_stepsText);
    // Popup value 1 stands for expand and 0 for the other direction, matching the 0.5 threshold in
    // ConnectControls.
    if (m_direction)
        m_direction->SetValue(m_model->m_expand ? 1.0 : 0.0);
}

void SoftenEdgesIlskDialog::ConnectControls()
{
    if (m_distance)
        m_distance->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_distance, m_model->m_distanceText); });
    if (m_steps)
        m_steps->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_steps, m_model->m_stepsText); });
    if (m_direction)
        m_direction->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_expand = m_direction->GetValue() >= 0.5; });
}

int DoSoftenEdgesIlskDialog(CSketchDoc* document)
{
    auto model = std::make_unique<model::SoftenEdgesModel>(document);
    auto dialog = std::make_unique<SoftenEdgesIlskDialog>(model.get());
    dialog->Launch(u"SoftenEdges", u"", nullptr);
    const int response = dialog->GetResponse();
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    return response;
}

} // namespace tarvel::dialogs
