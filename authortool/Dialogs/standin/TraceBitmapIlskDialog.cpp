/*
 * Loads the trace settings from the preferences into a model, lets a small form edit them and
 * writes them back on OK. Control changes are copied into the model as they happen, so validation
 * reads the model and not the controls. The two numbers stay text until OK, while the popup
 * choices are held as zero-based indices. The caller gets just the dialog's response and finds the
 * new settings in the preferences.
 */
#include "Dialogs/standin/TraceBitmapIlskDialog.h"

#include <string>

#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "Preferences/KSPreferences.h"

namespace tarvel::model {

namespace {

constexpr const char16_t* kTraceSection = u"Trace";
constexpr int kTraceCurveFits = 6;
constexpr int kTraceCornerThresholds = 3;

CString TraceNumberText(int value)
{
    return CString::FromUtf8(std::to_string(value));
}

// A stored choice outside its list shows the default.
int TraceChoice(const char16_t* key, int fallback, int count)
{
    // The count is exclusive: with 6 curve fits a stored 5 is kept, while a stored 6 or -1 gives
    // the fallback.
    const int value = kestoprocore::KSPreferences::GetProfileInt(kTraceSection, key, fallback);
    return value >= 0 && value < count ? value : fallback;
}

} // namespace

TraceBitmapModel::TraceBitmapModel(CSketchDoc* document) : DialogModel(document)
{
    using kestoprocore::KSPreferences;
    // The numbers are not range-checked on loading, unlike the popup choices. A stored threshold
    // of 900 is shown as it stands and then refused on OK until it is edited.
    m_thresholdText = TraceNumberText(KSPreferences::GetProfileInt(kTraceSection, u"Threshold", 100));
    m_minimumAreaText = TraceNumberText(KSPreferences::GetProfileInt(kTraceSection, u"MinPixels", 8));
    m_curveFit = TraceChoice(u"Smoothing", 3, kTraceCurveFits);
    m_corners = TraceChoice(u"Corners", 1, kTraceCornerThresholds);
}

bool TraceBitmapModel::ValidateAndApply()
{
    // Both texts are parsed into locals and the choices checked before the first write, so a
    // refused form never leaves the preferences half updated.
    int threshold = 0;
    int minimumArea = 0;
    if (!utils::ParseWholeNumber(m_thresholdText, 1, 500, threshold) ||
        !utils::ParseWholeNumber(m_minimumAreaText, 1, 1000, minimumArea))
        return false;
    if (m_curveFit < 0 || m_curveFit >= kTraceCurveFits || m_corners < 0 || m_corners >= kTraceCornerThresholds)
        return false;
    using kestoprocore::KSPreferences;
    KSPreferences::WriteProfileInt(kTraceSection, u"Threshold", threshold);
    KSPreferences::WriteProfileInt(kTraceSection, u"MinPixels", minimumArea);
    KSPreferences::WriteProfileInt(kTraceSection, u"Smoothing", m_curveFit);
    KSPreferences::WriteProfileInt(kTraceSection, u"Corners", m_corners);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void TraceBitmapIlskDialog::InitControls()
{
    m_threshold = GetNode<UI_TextEdit>("UI_THRESHOLD");
    m_minimumArea = GetNode<UI_TextEdit>("UI_MIN_AREA");
    m_curveFit = GetNode<UI_Popup>("UI_CURVE_FIT");
    m_corners = GetNode<UI_Popup>("UI_CORNERS");
    if (m_threshold)
        utils::SetStringValue(*m_threshold, m_model->m_thresholdText);
    if (m_minimumArea)
        utils::SetStringValue(*m_minimumArea, m_model->m_minimumAreaText);
    if (m_curveFit)
        m_curveFit->SetValue(double(m_model->m_curveFit));
    if (m_corners)
        m_corners->SetValue(double(m_model->m_corners));
}

void TraceBitmapIlskDialog::ConnectControls()
{
    if (m_threshold)
        m_threshold->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_threshold, m_model->m_thresholdText); });
    if (m_minimumArea)
        m_minimumArea->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_minimumArea, m_model->m_minimumAreaText); });
    // The popup reports its index as a double; adding 0.5 before the cast rounds it, so 1.9999
    // becomes 2 and not 1.
    if (m_curveFit)
        m_curveFit->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_curveFit = int(m_curveFit->GetValue() + 0.5); });
    if (m_corners)
        m_corners->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_corners = int(m_corners->GetValue() + 0.5); });
}

int DoTraceSettingsIlskDialog(CSketchDoc* document)
{
    auto model = std::make_unique<model::TraceBitmapModel>(document);
    auto dialog = std::make_unique<TraceBitmapIlskDialog>(model.get());
    dialog->Launch(u"TraceBitmap", u"", nullptr);
    const int response = dialog->GetResponse();
    // The model first, then the dialog.
    model.reset();
    // The dialog holds a plain pointer to the model, which is gone by now, so the dialog's
    // destruction must not reach into it.
    dialog.reset();
    return response;
}

} // namespace tarvel::dialogs
