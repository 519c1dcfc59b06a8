/*
 * Carries the video export's options from the exporter into a model, lets a form or a test's
 * answerer change that copy, and writes it back once it is accepted. The control handlers touch
 * the model alone; ValidateAndApply is where the exporter's settings are stored.
 * DoExportQuicktimeEnhancedDialog uses the answerer if one is set, else the form.
 */
#include "Dialogs/standin/ExportVideoDialog.h"

#include "ImportExport/EnhancedQuickTimeExport.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

ExportVideoModel::ExportVideoModel(int, EnhancedQuickTimeExport* exporter) : DialogModel(nullptr), m_exporter(exporter)
{
    // Without an exporter the fields keep their declared defaults, and ValidateAndApply answers
    // false.
    if (!exporter)
        return;
    const CPlayerCapture::Settings& settings = exporter->GetSettings();
    m_transparent = settings.transparent != 0;
    // Any stop mode but 1 counts as stopping at the end. A stored value of 0 means no time is set,
    // and the text is then made from 10000.
    m_stopAtEnd = settings.stopMode != 1;
    m_stopTimeText = EnhancedQuickTimeExport::CreateTimeString(settings.stopValue != 0 ? settings.stopValue : 10000);
    m_convertInSedrin = exporter->GetConvertVideoInSedrin();
}

bool ExportVideoModel::ValidateAndApply()
{
    if (!m_exporter)
        return false;
    std::uint32_t stopTime = m_exporter->GetSettings().stopValue;
    // The text is parsed before the first setting is written, so a refused time leaves the
    // exporter as it was. While the end is chosen the text is not read and cannot block OK.
    if (!m_stopAtEnd) {
        stopTime = EnhancedQuickTimeExport::ParseTimeString(m_stopTimeText);
        if (stopTime == EnhancedQuickTimeExport::kNotATime || stopTime == 0)
            return false;
    }
    CPlayerCapture::Settings& settings = m_exporter->GetSettings();
    settings.transparent = m_transparent ? 1 : 0;
    settings.stopMode = m_stopAtEnd ? 0 : 1;
    settings.stopValue = m_stopAtEnd ? 0 : stopTime;
    m_exporter->SetConvertVideoInSedrin(m_convertInSedrin);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void ExportVideoIlskDialog::InitControls()
{
    m_transparent = GetNode<UI_Checkbox>("UI_TRANSPARENT");
    m_stop = GetNode<UI_Popup>("UI_STOP");
    m_time = GetNode<UI_TextEdit>("UI_STOP_TIME");
    m_convert = GetNode<UI_Checkbox>("UI_CONVERT");
    if (m_transparent)
        m_transparent->SetValue(m_model->m_transparent ? 1.0 : 0.0);
    if (m_stop)
        m_stop->SetValue(m_model->m_stopAtEnd ? 0.0 : 1.0);
    if (m_time)
        utils::SetStringValue(*m_time, m_model->m_stopTimeText);
    if (m_convert)
        m_convert->SetValue(m_model->m_convertInSedrin ? 1.0 : 0.0);
    EnableTime();
}

// Runs at the start and after each change of the popup; a disabled field keeps its text in the
// model.
void ExportVideoIlskDialog::EnableTime()
{
    if (m_time)
        m_time->SetEnabled(!m_model->m_stopAtEnd);
}

void ExportVideoIlskDialog::ConnectControls()
{
    if (m_transparent)
        m_transparent->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_transparent = m_transparent->GetValue() >= 0.5; });
    if (m_stop)
        m_stop->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            // Choice 0 is the movie's end and 1 a time, so 0.5 parts them. The model must change
            // before EnableTime reads it.
            m_model->m_stopAtEnd = m_stop->GetValue() < 0.5;
            EnableTime();
        });
    if (m_time)
        m_time->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_time, m_model->m_stopTimeText); });
    if (m_convert)
        m_convert->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_convertInSedrin = m_convert->GetValue() >= 0.5; });
}

namespace {

ExportVideoAnswerer& Answerer()
{
    static ExportVideoAnswerer answerer;
    return answerer;
}

} // namespace

ExportVideoAnswerer SetExportVideoAnswerer(ExportVideoAnswerer answerer)
{
    ExportVideoAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

int DoExportQuicktimeEnhancedDialog(int frameRate, EnhancedQuickTimeExport* exporter)
{
    auto model = std::make_unique<model::ExportVideoModel>(frameRate, exporter);
    if (Answerer()) {
        // No form can stay open here, so a 1 whose time is refused comes back as 0.
        const int response = Answerer()(*model);
        return response == 1 && model->ValidateAndApply() ? 1 : 0;
    }
    auto dialog = std::make_unique<ExportVideoIlskDialog>(model.get());
    dialog->Launch(u"ExportVideo", u"", nullptr);
    const int response = dialog->GetResponse();
    // The dialog and its handlers reach the model through a raw pointer, so the dialog goes first.
    dialog.reset();
    return response == 1 ? 1 : 0;
}

void InstallExportVideoDialog()
{
    EnhancedQuickTimeExport::SetOptionsDialog(&DoExportQuicktimeEnhancedDialog);
}

} // namespace tarvel::dialogs
