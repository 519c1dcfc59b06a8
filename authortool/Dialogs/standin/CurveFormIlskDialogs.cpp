/*
 * Runs two small forms whose only result is a set of stored preferences. Each model's constructor
 * reads its section into texts and flags, InitControls shows them, and ConnectControls copies
 * every edit back into the model. ValidateAndApply parses the texts and writes the section again.
 * The document is merely passed to the base model, and no curve is changed here. The two
 * FromPreferences functions read the same keys later, with the same fallbacks as the constructors,
 * so a default has to be changed in both places.
 */
#include "Dialogs/standin/CurveFormIlskDialogs.h"

#include <string>

#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "Preferences/KSPreferences.h"

namespace {

constexpr const char16_t* kSmoothSection = u"Smooth Curves";
constexpr const char16_t* kStraightenSection = u"Straighten Curves";

CString CurveFormNumber(int value)
{
    return CString::FromUtf8(std::to_string(value));
}

// The stored number is returned without a range check. One outside the limits would appear in its
// field as it is, and ValidateAndApply would then refuse it until it is edited.
int CurveFormPref(const char16_t* section, const char16_t* key, int fallback)
{
    return kestoprocore::KSPreferences::GetProfileInt(section, key, fallback);
}

} // namespace

namespace tarvel::model {

SmoothCurvesModel::SmoothCurvesModel(CSketchDoc* document) : DialogModel(document)
{
    m_strengthText = CurveFormNumber(CurveFormPref(kSmoothSection, u"Strength", 50));
    m_lowerText = CurveFormNumber(CurveFormPref(kSmoothSection, u"Lower", 135));
    m_upperText = CurveFormNumber(CurveFormPref(kSmoothSection, u"Upper", 160));
    m_useLower = CurveFormPref(kSmoothSection, u"UseLower", 1) != 0;
    m_useUpper = CurveFormPref(kSmoothSection, u"UseUpper", 1) != 0;
}

bool SmoothCurvesModel::ValidateAndApply()
{
    // The numbers go into locals first and nothing is written until all three have parsed, so one
    // bad field leaves every stored preference as it was. Both angles are checked even when their
    // limit is switched off, so an unreadable text there still refuses the form.
    int strength = 0, lower = 0, upper = 0;
    if (!utils::ParseWholeNumber(m_strengthText, 0, 100, strength) ||
        !utils::ParseWholeNumber(m_lowerText, 0, 180, lower) || !utils::ParseWholeNumber(m_upperText, 0, 180, upper))
        return false;
    using kestoprocore::KSPreferences;
    KSPreferences::WriteProfileInt(kSmoothSection, u"Strength", strength);
    KSPreferences::WriteProfileInt(kSmoothSection, u"Lower", lower);
    KSPreferences::WriteProfileInt(kSmoothSection, u"Upper", upper);
    KSPreferences::WriteProfileInt(kSmoothSection, u"UseLower", m_useLower ? 1 : 0);
    KSPreferences::WriteProfileInt(kSmoothSection, u"UseUpper", m_useUpper ? 1 : 0);
    return true;
}

StraightenCurvesModel::StraightenCurvesModel(CSketchDoc* document) : DialogModel(document)
{
    m_strengthText = CurveFormNumber(CurveFormPref(kStraightenSection, u"Strength", 50));
}

bool StraightenCurvesModel::ValidateAndApply()
{
    int strength = 0;
    // Returning before the write keeps the last accepted strength in the preferences.
    if (!utils::ParseWholeNumber(m_strengthText, 0, 100, strength))
        return false;
    kestoprocore::KSPreferences::WriteProfileInt(kStraightenSection, u"Strength", strength);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void SmoothCurvesIlskDialog::InitControls()
{
    // A control that the layout lacks comes back null and is skipped here and in ConnectControls.
    // Its model value then stays as loaded and is written back unchanged.
    m_strength = GetNode<UI_TextEdit>("UI_STRENGTH");
    m_lower = GetNode<UI_TextEdit>("UI_LOWER");
    m_upper = GetNode<UI_TextEdit>("UI_UPPER");
    m_useLower = GetNode<UI_Popup>("UI_USE_LOWER");
    m_useUpper = GetNode<UI_Popup>("UI_USE_UPPER");
    if (m_strength)
        utils::SetStringValue(*m_strength, m_model->m_strengthText);
    if (m_lower)
        utils::SetStringValue(*m_lower, m_model->m_lowerText);
    if (m_upper)
        utils::SetStringValue(*m_upper, m_model->m_upperText);
    if (m_useLower)
        m_useLower->SetValue(m_model->m_useLower ? 1.0 : 0.0);
    if (m_useUpper)
        m_useUpper->SetValue(m_model->m_useUpper ? 1.0 : 0.0);
}

void SmoothCurvesIlskDialog::ConnectControls()
{
    // The parameter is itself a reference to a model member, so capturing it by reference stays
    // valid after this helper has returned. It does tie the callback to the model, which has to be
    // alive whenever a change is reported.
    auto text = [](const UI_TextEditP& edit, CString& into) {
        if (edit)
            edit->NotifyWhenChanged([edit, &into](UI_ControlChangedMessage*) { utils::GetStringValue(*edit, into); });
    };
    text(m_strength, m_model->m_strengthText);
    text(m_lower, m_model->m_lowerText);
    text(m_upper, m_model->m_upperText);
    // The popup's value is a double that InitControls sets to 1.0 or 0.0. Comparing with 0.5
    // splits the two without testing doubles for equality.
    auto choice = [](const std::shared_ptr<UI_Popup>& popup, bool& into) {
        if (popup)
            popup->NotifyWhenChanged([popup, &into](UI_ControlChangedMessage*) { into = popup->GetValue() >= 0.5; });
    };
    choice(m_useLower, m_model->m_useLower);
    choice(m_useUpper, m_model->m_useUpper);
}

void StraightenCurvesIlskDialog::InitControls()
{
    m_strength = GetNode<UI_TextEdit>("UI_STRENGTH");
    if (m_strength)
        utils::SetStringValue(*m_strength, m_model->m_strengthText);
}

void StraightenCurvesIlskDialog::ConnectControls()
{
    if (m_strength)
        m_strength->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_strength, m_model->m_strengthText); });
}

namespace {

// Shared by both forms: Model needs a constructor taking the document, and Dialog one taking a raw
// model pointer, which is why the model is made first. The dialog's response is read before either
// object is destroyed.
template <class Model, class Dialog>
int RunCurveForm(CSketchDoc* document, const char16_t* layout)
{
    auto model = std::make_unique<Model>(document);
    auto dialog = std::make_unique<Dialog>(model.get());
    dialog->Launch(layout, u"", nullptr);
    const int response = dialog->GetResponse();
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    return response;
}

} // namespace

int DoSmoothCurvesIlskDialog(CSketchDoc* document)
{
    return RunCurveForm<model::SmoothCurvesModel, SmoothCurvesIlskDialog>(document, u"SmoothCurves");
}

int DoStraightenCurvesIlskDialog(CSketchDoc* document)
{
    return RunCurveForm<model::StraightenCurvesModel, StraightenCurvesIlskDialog>(document, u"StraightenCurves");
}

// Starts from the widest range and narrows only the sides that are switched on. With strength 50,
// UseLower 0 and Upper 160 the result is 50, 0, 160; with nothing stored it is 50, 135, 160.
SmoothCurvesSettings SmoothCurvesFromPreferences()
{
    SmoothCurvesSettings s{CurveFormPref(kSmoothSection, u"Strength", 50), 0, 360};
    if (CurveFormPref(kSmoothSection, u"UseLower", 1) != 0)
        s.lowAngle = CurveFormPref(kSmoothSection, u"Lower", 135);
    if (CurveFormPref(kSmoothSection, u"UseUpper", 1) != 0)
        s.highAngle = CurveFormPref(kSmoothSection, u"Upper", 160);
    return s;
}

int StraightenStrengthFromPreferences()
{
    return CurveFormPref(kStraightenSection, u"Strength", 50);
}

} // namespace tarvel::dialogs
