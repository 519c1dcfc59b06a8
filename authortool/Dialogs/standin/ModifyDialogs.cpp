/*
 * Backs two forms whose edits travel as text. A model's constructor turns the starting values into
 * text, InitControls puts that text into the fields, and the callbacks from ConnectControls copy
 * each edit back. Nothing is parsed until ValidateAndApply, which turns the text into numbers,
 * checks them and then applies them to the view; a false result means the values were refused or
 * the apply failed. Expand Fill remembers its values in the preferences, Scale and Rotate in two
 * statics.
 */
#include "Dialogs/standin/ModifyDialogs.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "AppFramework/SketchDocStage.h"
#include "AppFramework/SketchView.h"
#include "Dialogs/SketchControllerApply.h"
#include "Dialogs/SketchControllerValidators.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Units.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

namespace {

constexpr const char16_t* kExpandSection = u"Expand Fill";

// The whole text as a number; a text that is no number gives NaN, which the
// range check refuses with its message.
double NumberOf(const CString& text)
{
    std::string s = text.ToUtf8();
    // For a text of blanks alone the first erase removes everything; the second search then finds
    // nothing, and npos + 1 wraps to 0, which is a valid position in an empty string.
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    if (s.empty())
        return std::numeric_limits<double>::quiet_NaN();
    // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    // The end pointer must reach the end of the trimmed text: " 12.5 " gives 12.5, while "12%"
    // stops at the percent sign and gives NaN. "1e999" is read to its end but overflows, which
    // ERANGE catches.
    if (end != s.c_str() + s.size() || errno == ERANGE)
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

CString NumberText(double value)
{
    // %g keeps six significant digits and drops trailing zeros: 100 becomes "100", 33.3333333
    // becomes "33.3333".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return CString(buffer);
}

} // namespace

ExpandFillModel::ExpandFillModel(CSketchView* view) : DialogModel(view ? view->GetDocument() : nullptr, view)
{
    using kestoprocore::KSPreferences;
    m_distance = KSPreferences::GetProfileInt(kExpandSection, u"Distance", 80);
    // A stored value other than kInset, say 7, counts as kExpand, so the popup gets one of its two
    // states.
    m_direction = KSPreferences::GetProfileInt(kExpandSection, u"Direction", kExpand) == kInset ? kInset : kExpand;
    m_units = m_document ? StageOf(*m_document).GetRulerUnits() : 5;
    FormatUnitString(m_units, m_distance, m_distanceText);
}

bool ExpandFillModel::ValidateAndApply()
{
    // Refreshes m_distance from the edited text; the check and the apply below read the model, so
    // this has to come first.
    if (!DDX_UnitString(m_distanceText, m_units, m_distance, true, true))
        return false;
    if (!sketch_controller::ValidateExpandFillChanges(m_view, this))
        return false;
    using kestoprocore::KSPreferences;
    // Written once the values have passed but before the apply, so they are the next starting
    // values even when the apply fails.
    KSPreferences::WriteProfileInt(kExpandSection, u"Distance", m_distance);
    KSPreferences::WriteProfileInt(kExpandSection, u"Direction", m_direction);
    if (!sketch_controller::ApplyExpandFillChanges(m_view, this)) {
        sketch_controller::ShowApplyFailed();
        return false;
    }
    return true;
}

double ScalePercentDialogModel::s_percent = 100;
double ScalePercentDialogModel::s_angle = 0;

ScalePercentDialogModel::ScalePercentDialogModel(CSketchView* view)
    : DialogModel(view ? view->GetDocument() : nullptr, view), m_percent(s_percent), m_angle(s_angle)
{
    m_percentText = NumberText(m_percent);
    m_angleText = NumberText(m_angle);
}

bool ScalePercentDialogModel::ValidateAndApply()
{
    m_percent = NumberOf(m_percentText);
    m_angle = NumberOf(m_angleText);
    if (!sketch_controller::ValidateScalePercentChanges(this))
        return false;
    // The statics have to be set before the apply call, which takes its values from them and not
    // from the members.
    s_percent = m_percent;
    s_angle = m_angle;
    if (!sketch_controller::ApplyScalePercentChanges(m_view, this)) {
        sketch_controller::ShowApplyFailed();
        return false;
    }
    m_percent = s_percent;
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void ExpandFillIlskDialog::InitControls()
{
    m_distance = GetNode<UI_TextEdit>("UI_DISTANCE");
    m_direction = GetNode<UI_Popup>("UI_DIRECTION");
    if (m_distance)
        utils::SetStringValue(*m_distance, m_model->m_distanceText);
    if (m_direction)
        m_direction->SetValue(m_model->m_direction == model::ExpandFillModel::kInset ? 1.0 : 0.0);
}

void ExpandFillIlskDialog::ConnectControls()
{
    if (m_distance)
        m_distance->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_distance, m_model->m_distanceText); });
    if (m_direction)
        m_direction->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            // The popup reports a double, so 0.5 is the dividing line between its entries 0 and 1.
            m_model->m_direction =
                m_direction->GetValue() >= 0.5 ? model::ExpandFillModel::kInset : model::ExpandFillModel::kExpand;
        });
}

void ScalePercentIlskDialog::InitControls()
{
    m_percent = GetNode<UI_TextEdit>("UI_SCALE");
    m_angle = GetNode<UI_TextEdit>("UI_ROTATE");
    if (m_percent)
        utils::SetStringValue(*m_percent, m_model->m_percentText);
    if (m_angle)
        utils::SetStringValue(*m_angle, m_model->m_angleText);
}

void ScalePercentIlskDialog::ConnectControls()
{
    if (m_percent)
        m_percent->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_percent, m_model->m_percentText); });
    if (m_angle)
        m_angle->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_angle, m_model->m_angleText); });
}

namespace {

// Dialog keeps the raw pointer to Model, so both live here on the heap for the whole of Launch.
// The response is read before either is destroyed. A null view returns 0, the same as a form that
// did not close with OK.
template <class Model, class Dialog>
int Run(CSketchView* view, const char16_t* layout)
{
    if (!view)
        return 0;
    auto model = std::make_unique<Model>(view);
    auto dialog = std::make_unique<Dialog>(model.get());
    dialog->Launch(layout, u"", nullptr);
    const int response = dialog->GetResponse();
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    return response;
}

} // namespace

int DoExpandFillIlskDialog(CSketchView* view)
{
    return Run<model::ExpandFillModel, ExpandFillIlskDialog>(view, u"ExpandFill");
}

int DoScalePercentIlskDialog(CSketchView* view)
{
    return Run<model::ScalePercentDialogModel, ScalePercentIlskDialog>(view, u"ScalePercent");
}

} // namespace tarvel::dialogs
