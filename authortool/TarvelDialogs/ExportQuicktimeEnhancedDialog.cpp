/*
 * Collects the options for recording a movie and puts them into an EnhancedQuickTimeExport.
 * DoExportQuicktimeEnhancedDialog fills a model from the exporter and launches the dialog on it;
 * InstallExportQuicktimeEnhancedDialog registers that function with the exporter class. Handlers
 * write each edit straight into the model, and text such as the time or the path is checked only
 * in ValidateAndApply. When that refuses, it leaves the reason in m_failedField, which
 * HandleOkButton uses to choose the field to focus. The flag m_stopAtLastFrame is the one source
 * for both radio buttons and for the time field's enabled state.
 */
#include "TarvelDialogs/ExportQuicktimeEnhancedDialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "VideoCapture/EnhancedQuickTimeExport.h"
#include "TarvelDialogs/PublishPageView.h"
#include "Utility/CStringZ.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

namespace {

// Message box answers and buttons.
constexpr unsigned kYesNoWarning = 0x34;
// Any answer other than this one counts as a refusal to overwrite.
constexpr int kYes = 6;

void ShowMessage(const CString& text)
{
    SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
}

// True when a new file can be made at `path`: one is made there (never
// through a link, never over a file that appeared meanwhile) and removed
// at once.
bool CanCreateFile(const CString& path)
{
    // An empty destination is refused without touching the file system.
    if (path.IsEmpty())
        return false;
    // Kept in a variable so that the characters stay valid for both the open and the unlink.
    const std::string name = path.ToUtf8();
    // O_CREAT with O_EXCL fails if the name exists in any form. A success therefore means this
    // call made the file, and the unlink below cannot remove one that was there before.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // A missing folder or a lack of write permission also ends up here.
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(name.c_str());
    return true;
}

} // namespace

void ExportQuicktimeEnhancedDialogModel::Initialize()
{
    m_failedField = kFailedNone;
    // Without an exporter the defaults stay: stop at the last frame, with no time and no
    // destination.
    if (!m_exporter)
        return;
    const CPlayerCapture::Settings& settings = m_exporter->GetSettings();
    m_width = settings.width;
    m_height = settings.height;
    m_ignoreStageColor = settings.transparent != 0;
    m_convertInSedrin = m_exporter->GetConvertVideoInSedrin();
    m_stopMode = settings.stopMode;
    m_stopTime = static_cast<int32_t>(settings.stopValue);
    // Mode 0 is the last frame; any other mode counts as stopping after a time, and
    // ValidateAndApply writes it back as 1.
    m_stopAtLastFrame = m_stopMode == 0;
    m_stopTimeText = m_stopMode != 0 ? EnhancedQuickTimeExport::CreateTimeString(settings.stopValue) : CString();
    m_destinationPath = m_exporter->outputPath;
}

bool ExportQuicktimeEnhancedDialogModel::ValidateAndApply()
{
    // Cleared on each attempt, so that a reason left by an earlier refusal cannot steer the focus.
    // Each return of false below must set it again.
    m_failedField = kFailedNone;
    if (m_stopAtLastFrame) {
        // m_stopTime is not touched here. If the exporter came with a stop value of 5000, that
        // number is written back along with mode 0.
        m_stopMode = 0;
    } else {
        const std::uint32_t milliseconds = EnhancedQuickTimeExport::ParseTimeString(m_stopTimeText);
        // Both a zero time and text that is no time are refused, and this happens before the
        // exporter is changed.
        if (milliseconds == 0 || milliseconds == EnhancedQuickTimeExport::kNotATime) {
            CStringZ message;
            message.LoadString(
                "$$$/IDS_EXPORT_QUICKTIME_INVALIDTIME=Please enter a valid stop time in the time elapsed field.");
            ShowMessage(CString(message));
            m_failedField = kFailedStopTime;
            return false;
        }
        m_stopMode = 1;
        m_stopTime = static_cast<int32_t>(milliseconds);
    }
    if (m_exporter) {
        // A reference, so these assignments change the exporter itself. They come before the
        // destination check: if that refuses, the exporter already has the new stop and
        // transparency options but still its old outputPath. Width and height are only displayed
        // and are not written back.
        CPlayerCapture::Settings& settings = m_exporter->GetSettings();
        settings.transparent = m_ignoreStageColor ? 1 : 0;
        settings.stopMode = m_stopMode;
        // The casts to int32_t and back keep the same bits. A value of 3000000000 is held as
        // -1294967296 in m_stopTime and arrives here as 3000000000 again.
        settings.stopValue = static_cast<std::uint32_t>(m_stopTime);
        m_exporter->SetConvertVideoInSedrin(m_convertInSedrin);
    }
    // An existing file leads to the question and a new name to the trial creation. The two cannot
    // be swapped, since CanCreateFile fails for any name that already exists.
    if (SketchUtilities::FileExists(m_destinationPath)) {
        CStringZ question;
        question.ReplaceInString(
            "$$$/IDS_WARN_OVERWRITEMOVPROMPT=Path '@0' already exists.^nDo you want to replace it?", m_destinationPath);
        if (SketchUtilities::DisplayMessageBox(CString(question).GetString(), kYesNoWarning, false) != kYes) {
            // The user has just answered a question, so no further message is shown; the focus
            // goes to the file name.
            m_failedField = kFailedDestination;
            return false;
        }
    } else if (!CanCreateFile(m_destinationPath)) {
        CStringZ message;
        message.ReplaceInString("$$$/IDS_INVALID_EXPORT_PATH=Unable to write to filename '@0'. Please choose a "
                                "different filename or path.",
                                m_destinationPath);
        ShowMessage(CString(message));
        m_failedField = kFailedDestination;
        return false;
    }
    if (m_exporter)
        m_exporter->outputPath = m_destinationPath;
    return true;
}

bool ExportQuicktimeEnhancedDialogModel::OnBrowse(nubraui::ui::UI_Node* parent)
{
    // The chooser works on a copy, so the destination changes only when it reports a choice.
    CString chosen = m_destinationPath;
    if (sketch_controller::DoFileBrowseDialog(chosen,
                                              "$$$/Dialog/ExportQuicktimeDialog/File/Browse/Tooltip=Select Export "
                                              "Destination",
                                              "$$$/private/SELECT55/IDS_FILEEXT_MOV=mov",
                                              "$$$/private/SELECT55/IDS_FILETYPE_MOV=QuickTime Movie (*.mov)", parent))
        m_destinationPath = chosen;
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

std::u16string Whole(int32_t value)
{
    const std::string text = std::to_string(value);
    // Widening char by char is enough because to_string yields only ASCII digits and perhaps a
    // minus sign, which have the same codes in UTF-16.
    return std::u16string(text.begin(), text.end());
}

} // namespace

ExportQuicktimeEnhancedDialog::~ExportQuicktimeEnhancedDialog() = default;

void ExportQuicktimeEnhancedDialog::InitControls()
{
    m_width = GetNode<UI_StaticText>("ID_ExportQuicktimeEnhanced_Width");
    m_height = GetNode<UI_StaticText>("ID_ExportQuicktimeEnhanced_Height");
    m_transparent = GetNode<UI_Checkbox>("ID_ExportQuicktimeEnhanced_TransparentCheckbox");
    m_useSedrin = GetNode<UI_Checkbox>("ID_ExportQuicktimeEnhanced_UseSedrin");
    m_stopLastFrame = GetNode<UI_RadioButton>("ID_ExportQuicktimeEnhanced_StopLastFrame");
    m_stopTime = GetNode<UI_RadioButton>("ID_ExportQuicktimeEnhanced_StopTime");
    m_stopTimeText = GetNode<UI_TextEdit>("ID_ExportQuicktimeEnhanced_StopTimeText");
    m_fileName = GetNode<UI_TextEdit>("ID_ExportQuicktimeEnhanced_FileName");
    if (m_width)
        m_width->SetText(Whole(m_model->m_width));
    if (m_height)
        m_height->SetText(Whole(m_model->m_height));
    if (m_transparent)
        m_transparent->SetValue(m_model->m_ignoreStageColor ? 1 : 0);
    if (m_useSedrin)
        m_useSedrin->SetValue(m_model->m_convertInSedrin ? 1 : 0);
    if (m_fileName)
        utils::SetStringValue(*m_fileName, m_model->m_destinationPath);
    // In last-frame mode there is no time in the model, so the field keeps the text the layout
    // gave it.
    if (m_stopTimeText && !m_model->m_stopAtLastFrame)
        utils::SetStringValue(*m_stopTimeText, m_model->m_stopTimeText);
    // Runs last to set the radio buttons and the time field from the model.
    UpdateControls();
}

void ExportQuicktimeEnhancedDialog::UpdateControls()
{
    const bool last = m_model->m_stopAtLastFrame;
    if (m_stopLastFrame)
        m_stopLastFrame->SetValue(last ? 1 : 0);
    if (m_stopTime)
        m_stopTime->SetValue(last ? 0 : 1);
    if (m_stopTimeText)
        m_stopTimeText->SetEnabled(!last);
}

void ExportQuicktimeEnhancedDialog::ConnectControls()
{
    if (m_transparent)
        m_transparent->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnIgnoreStageColor(); });
    // A radio button speaks for its choice only when it is selected.
    if (m_stopLastFrame)
        m_stopLastFrame->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            // UpdateControls sets the other button to 0. Without this test, a notification from
            // that deselected button would flip the stop mode back.
            if (m_stopLastFrame->GetValue() != 0)
                OnStopLastFrame();
        });
    if (m_stopTime)
        m_stopTime->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (m_stopTime->GetValue() != 0)
                OnStopTime();
        });
    if (m_stopTimeText)
        m_stopTimeText->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            // A missing message is treated as an edit, while other kinds are ignored because the
            // text was already taken during editing.
            if (!message || message->kind == kChangeEditing)
                OnStopTimeChanged();
        });
    // The browse button is needed only for this connection, so it is not kept as a member.
    if (auto browse = GetNode<UI_InteractiveControlView>("ID_ExportQuicktimeEnhanced_Browse"))
        browse->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnFileBrowseClicked(); });
    if (m_useSedrin)
        m_useSedrin->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnUseSedrinChanged(); });
    if (m_fileName)
        m_fileName->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (!message || message->kind == kChangeEditing)
                OnFilePathChanged();
        });
}

void ExportQuicktimeEnhancedDialog::HandleOkButton(bool validated)
{
    if (validated)
        return;
    // With kFailedNone, or when the field is not in the layout, the focus stays where it is.
    if (m_model->m_failedField == model::ExportQuicktimeEnhancedDialogModel::kFailedDestination && m_fileName)
        m_fileName->UI_GainKeyboardFocus(3);
    else if (m_model->m_failedField == model::ExportQuicktimeEnhancedDialogModel::kFailedStopTime && m_stopTimeText)
        m_stopTimeText->UI_GainKeyboardFocus(3);
}

void ExportQuicktimeEnhancedDialog::OnIgnoreStageColor()
{
    m_model->m_ignoreStageColor = m_transparent->GetValue() != 0;
}

void ExportQuicktimeEnhancedDialog::OnUseSedrinChanged()
{
    m_model->m_convertInSedrin = m_useSedrin->GetValue() != 0;
}

void ExportQuicktimeEnhancedDialog::OnStopLastFrame()
{
    m_model->m_stopAtLastFrame = true;
    UpdateControls();
}

void ExportQuicktimeEnhancedDialog::OnStopTime()
{
    m_model->m_stopAtLastFrame = false;
    UpdateControls();
}

// Typing a time also selects the timed mode, so the text is not ignored on OK. The two buttons are
// set directly here, without UpdateControls, and the enabled state of the field being typed in is
// left alone.
void ExportQuicktimeEnhancedDialog::OnStopTimeChanged()
{
    utils::GetStringValue(*m_stopTimeText, m_model->m_stopTimeText);
    if (m_model->m_stopAtLastFrame) {
        m_model->m_stopAtLastFrame = false;
        if (m_stopTime)
            m_stopTime->SetValue(1);
        if (m_stopLastFrame)
            m_stopLastFrame->SetValue(0);
    }
}

void ExportQuicktimeEnhancedDialog::OnFilePathChanged()
{
    utils::GetStringValue(*m_fileName, m_model->m_destinationPath);
}

void ExportQuicktimeEnhancedDialog::OnFileBrowseClicked()
{
    // The field is rewritten even after a cancelled choice; it then receives the path the model
    // already had.
    m_model->OnBrowse(GetParentDialog().get());
    if (m_fileName)
        utils::SetStringValue(*m_fileName, m_model->m_destinationPath);
}

int DoExportQuicktimeEnhancedDialog(int frameRate, EnhancedQuickTimeExport* exporter)
{
    // A null exporter is accepted: the model keeps its defaults and ValidateAndApply skips its
    // writes to the exporter.
    auto model = std::make_unique<model::ExportQuicktimeEnhancedDialogModel>();
    model->m_frameRate = frameRate;
    model->m_exporter = exporter;
    // Must follow the assignment of m_exporter, from which it reads, and come before the launch,
    // as InitControls fills the controls from the model.
    model->Initialize();
    auto dialog = std::make_unique<ExportQuicktimeEnhancedDialog>(model.get());
    dialog->Launch(u"ExportQuicktimeEnhanced", u"", nullptr);
    const int response = dialog->GetResponse();
    // Destroyed before the model, to which the dialog keeps a plain pointer.
    dialog.reset();
    model.reset();
    return response == 1 ? 1 : 2;
}

void InstallExportQuicktimeEnhancedDialog()
{
    // Passes the address of a free function, which stays valid for the whole run, so no object has
    // to be kept alive for it.
    EnhancedQuickTimeExport::SetOptionsDialog(&DoExportQuicktimeEnhancedDialog);
}

} // namespace tarvel::dialogs
