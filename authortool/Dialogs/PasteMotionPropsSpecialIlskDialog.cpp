/*
 * Turns six checkboxes into a bit mask of motion groups. Initialize fills the model from the
 * preferences and the availability flags, InitControls shows those values, and each change handler
 * copies its box back into the model. ValidateAndApply therefore works from the model alone,
 * building the mask and storing the choices, and the caller's mask is replaced only after OK.
 */
#include "Dialogs/PasteMotionPropsSpecialIlskDialog.h"

#include "Preferences/KSPreferences.h"
#include "nubraui/controls/Controls.h"

using kestoprocore::KSPreferences;

namespace tarvel::model {

namespace {

constexpr const char16_t* kSection = u"Motion Props Paste Special";

} // namespace

void PasteMotionPropsSpecialIlskDialogModel::Initialize()
{
    // The key names must match those written in ValidateAndApply, or a choice would not carry over
    // to the next run.
    m_position = KSPreferences::GetProfileBool(kSection, u"Position", true);
    m_rotation = KSPreferences::GetProfileBool(kSection, u"Rotation", true);
    m_scale = KSPreferences::GetProfileBool(kSection, u"Scale", true);
    m_skew = KSPreferences::GetProfileBool(kSection, u"Skew", true);
    // What was stored for these two does not decide how they start.
    m_colors = m_coloursAvailable;
    // An unavailable group starts unchecked, and InitControls also disables its box.
    m_filters = m_filtersAvailable;
}

bool PasteMotionPropsSpecialIlskDialogModel::ValidateAndApply()
{
    // Starts empty rather than from the old result, so an unchecked group's bits are cleared. The
    // group constants do not overlap: position and rotation alone give 0x7 | 0x380 = 0x387, all
    // six give 0x1FFFFF, and none gives 0.
    uint32_t bits = 0;
    if (m_position)
        bits |= kPositionBits;
    if (m_scale)
        bits |= kScaleBits;
    if (m_skew)
        bits |= kSkewBits;
    if (m_rotation)
        bits |= kRotationBits;
    if (m_colors)
        bits |= kColorBits;
    if (m_filters)
        bits |= kFilterBits;
    if (m_result)
        *m_result = bits;
    KSPreferences::WriteProfileBool(kSection, u"Position", m_position);
    KSPreferences::WriteProfileBool(kSection, u"Rotation", m_rotation);
    KSPreferences::WriteProfileBool(kSection, u"Scale", m_scale);
    KSPreferences::WriteProfileBool(kSection, u"Skew", m_skew);
    KSPreferences::WriteProfileBool(kSection, u"Color Transforms", m_colors);
    KSPreferences::WriteProfileBool(kSection, u"Filters", m_filters);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

void Show(UI_Checkbox* box, bool on, bool enabled)
{
    if (!box)
        return;
    box->SetValue(on ? 1 : 0);
    box->SetEnabled(enabled);
}

// Only a value of 1 counts as checked. Without a box the current model value is returned, so the
// handlers leave it unchanged.
bool Checked(const std::shared_ptr<UI_Checkbox>& box, bool current)
{
    return box ? box->GetValue() == 1 : current;
}

} // namespace

void PasteMotionPropsSpecialIlskDialog::InitControls()
{
    m_position = GetNode<UI_Checkbox>("ID_PASTEPROPSPOSITION");
    m_rotation = GetNode<UI_Checkbox>("ID_PASTEPROPSROTATION");
    m_scale = GetNode<UI_Checkbox>("ID_PASTEPROPSSCALE");
    m_skew = GetNode<UI_Checkbox>("ID_PASTEPROPSSKEW");
    m_colors = GetNode<UI_Checkbox>("ID_PASTEPROPSCOLORXFORM");
    m_filters = GetNode<UI_Checkbox>("ID_PASTEPROPSFILTERS");
    Show(m_position.get(), m_model->m_position, true);
    Show(m_rotation.get(), m_model->m_rotation, true);
    Show(m_scale.get(), m_model->m_scale, true);
    Show(m_skew.get(), m_model->m_skew, true);
    Show(m_colors.get(), m_model->m_colors, m_model->m_coloursAvailable);
    Show(m_filters.get(), m_model->m_filters, m_model->m_filtersAvailable);
}

void PasteMotionPropsSpecialIlskDialog::ConnectControls()
{
    // The inner lambda copies the handler pointer, since connect and its parameters are gone by
    // the time a box changes. A box the layout lacks is skipped.
    auto connect = [this](const std::shared_ptr<UI_Checkbox>& box, void (PasteMotionPropsSpecialIlskDialog::*handler)()) {
        if (box)
            box->NotifyWhenChanged([this, handler](UI_ControlChangedMessage*) { (this->*handler)(); });
    };
    connect(m_position, &PasteMotionPropsSpecialIlskDialog::OnPositionChanged);
    connect(m_rotation, &PasteMotionPropsSpecialIlskDialog::OnRotationChanged);
    connect(m_scale, &PasteMotionPropsSpecialIlskDialog::OnScaleChanged);
    connect(m_skew, &PasteMotionPropsSpecialIlskDialog::OnSkewChanged);
    connect(m_colors, &PasteMotionPropsSpecialIlskDialog::OnColorsChanged);
    connect(m_filters, &PasteMotionPropsSpecialIlskDialog::OnFiltersChanged);
}

void PasteMotionPropsSpecialIlskDialog::OnPositionChanged() { m_model->m_position = Checked(m_position, m_model->m_position); }
void PasteMotionPropsSpecialIlskDialog::OnRotationChanged() { m_model->m_rotation = Checked(m_rotation, m_model->m_rotation); }
void PasteMotionPropsSpecialIlskDialog::OnScaleChanged() { m_model->m_scale = Checked(m_scale, m_model->m_scale); }
void PasteMotionPropsSpecialIlskDialog::OnSkewChanged() { m_model->m_skew = Checked(m_skew, m_model->m_skew); }
void PasteMotionPropsSpecialIlskDialog::OnColorsChanged() { m_model->m_colors = Checked(m_colors, m_model->m_colors); }
void PasteMotionPropsSpecialIlskDialog::OnFiltersChanged() { m_model->m_filters = Checked(m_filters, m_model->m_filters); }

int DoPasteMotionPropsSpecialIlskDialog(signed char filtersAvailable, signed char coloursAvailable, unsigned int& mask)
{
    // The model writes into this local, not into mask, so a cancelled dialog cannot alter the
    // caller's value. It must outlive the model, which keeps its address.
    uint32_t result = mask;
    // The constructor takes colours before filters, the reverse of this function's parameters;
    // both are bool there, so swapping them would still compile.
    auto model = std::make_unique<model::PasteMotionPropsSpecialIlskDialogModel>(&result, coloursAvailable != 0,
                                                                                 filtersAvailable != 0);
    model->Initialize();
    auto dialog = std::make_unique<PasteMotionPropsSpecialIlskDialog>(model.get());
    dialog->Launch(u"PasteMotionPropsSpecial", u"", nullptr);
    const bool ok = dialog->GetResponse() == 1;
    // The dialog holds a raw pointer to the model, so it is destroyed first; its response has
    // already been read.
    dialog.reset();
    model.reset();
    if (!ok)
        return 2;
    mask = result;
    return 1;
}

} // namespace tarvel::dialogs
