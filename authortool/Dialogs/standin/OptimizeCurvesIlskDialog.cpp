/*
 * Edits two preferences and changes no shape itself: after OK the new smoothing strength and
 * totals choice are in the preference section, where later code can read them. The model loads
 * them as text and a flag, the dialog's callbacks keep both current, and ValidateAndApply parses
 * and stores them. A separate function words the result from two curve counts.
 */
#include "Dialogs/standin/OptimizeCurvesIlskDialog.h"

#include <string>

#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Localizer.h"

namespace tarvel::model {

namespace {

constexpr const char16_t* kOptimizeSection = u"Optimize Curves";

} // namespace

OptimizeCurvesModel::OptimizeCurvesModel(CSketchDoc* document) : DialogModel(document)
{
    using kestoprocore::KSPreferences;
    m_smoothingText = CString::FromUtf8(std::to_string(KSPreferences::GetProfileInt(kOptimizeSection, u"Smoothing", 50)));
    // A stored value other than 0 counts as on; with nothing stored the totals are shown.
    m_showTotals = KSPreferences::GetProfileInt(kOptimizeSection, u"ShowTotals", 1) != 0;
}

bool OptimizeCurvesModel::ValidateAndApply()
{
    int smoothing = 0;
    // A refused text returns before either preference is written, so the two settings are stored
    // together or not at all.
    if (!utils::ParseWholeNumber(m_smoothingText, 0, 100, smoothing))
        return false;
    using kestoprocore::KSPreferences;
    KSPreferences::WriteProfileInt(kOptimizeSection, u"Smoothing", smoothing);
    KSPreferences::WriteProfileInt(kOptimizeSection, u"ShowTotals", m_showTotals ? 1 : 0);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void OptimizeCurvesIlskDialog::InitControls()
{
    m_smoothing = GetNode<UI_TextEdit>("UI_SMOOTHING");
    m_totals = GetNode<UI_Popup>("UI_TOTALS");
    if (m_smoothing)
        utils::SetStringValue(*m_smoothing, m_model->m_smoothingText);
    if (m_totals)
        m_totals->SetValue(m_model->m_showTotals ? 1.0 : 0.0);
}

void OptimizeCurvesIlskDialog::ConnectControls()
{
    if (m_smoothing)
        m_smoothing->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_smoothing, m_model->m_smoothingText); });
    if (m_totals)
        m_totals->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_showTotals = m_totals->GetValue() >= 0.5; });
}

int DoOptimizeCurvesIlskDialog(CSketchDoc* document)
{
    auto model = std::make_unique<model::OptimizeCurvesModel>(document);
    auto dialog = std::make_unique<OptimizeCurvesIlskDialog>(model.get());
    dialog->Launch(u"OptimizeCurves", u"", nullptr);
    const int response = dialog->GetResponse();
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    return response;
}

std::u16string OptimizeTotalsMessage(int before, int after)
{
    // Widened to 64 bits because the product with 100 would overflow an int once the difference
    // passes 21,474,836. The division drops the fraction: 40 curves down to 25 is 1500 / 40, shown
    // as 37. A count that grew gives a negative figure, 40 to 50 being -25, and a count of 0
    // before gives 0 instead of a division by zero.
    const int reduction = before > 0 ? static_cast<int>((int64_t{before} - after) * 100 / before) : 0;
    auto digits = [](int value) {
        std::u16string out;
        // Digits and the minus sign are plain ASCII, so widening each char gives the right UTF-16
        // text.
        for (char c : std::to_string(value))
            out += static_cast<char16_t>(c);
        return out;
    };
    const std::u16string values[3] = {digits(before), digits(after), digits(reduction)};
    // Entry i belongs to placeholder @i; the seven entries not named here are null.
    const std::u16string* const list[10] = {&values[0], &values[1], &values[2]};
    return ReplacePlaceholders(
        LoadLocalizedText("$$$/IDS_OPTIMIZE_TOTALS=The original shapes had @0 curves.^n^nThe optimized shape has @1 "
                          "curves.^n^nThis is a @2% reduction."),
        list);
}

} // namespace tarvel::dialogs
