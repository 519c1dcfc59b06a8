/*
 * Keeps the step list in line with a document's history and carries out what the user does with
 * the selected rows. Messages about views, documents and transactions lead to UpdateInspector or
 * straight to NotifyHistoryChanged, which refills m_undo and m_redo from the document in m_shown.
 * Rows number the done steps first and the undone ones after them, and the commands turn selected
 * rows back into descriptors through GetTransactionDescriptor. SetUndoState goes the other way and
 * moves the document to a row by running Undo or Redo commands. The tree controller at the end
 * serves the list's context menu and selection changes.
 */
#include "TarvelPanels/HistoryPanel/HistoryPanelController.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "AppDocuments/Documents.h"
#include "AppDocuments/KsDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppMessages/Messages.h"
#include "Application/Application.h"
#include "Dialogs/EditCommandsDialog.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/SketchView.h"
#include "SketchView/SketchViewMessages.h"
#include "SketchView/StageClipboard.h"
#include "TarvelPanels/HistoryPanel/HistoryPanel.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "orrin/Commands.h"
#include "orrin/Menus.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/pellow/PellowPanel.h"

namespace tarvel {

namespace fs = std::filesystem;

namespace {

// The four fixed pieces of a saved command file.
constexpr const char16_t* kCommandFile1 = u"//\r// ";
constexpr const char16_t* kCommandFile2 = u"\r//\r// This command was recorded by ";
constexpr const char16_t* kCommandFile3 = u".\r//\r\r";
constexpr const char16_t* kCommandFile4 = u"\r";

constexpr const char* kProductNameKey = "$$$/private/IDS_KESTO_NAME_FULL=Corvane Kesto Professional";
constexpr const char* kCommandsFolderKey = "$$$/private/IDS_COMMANDS_DIR=Commands";
constexpr const char* kSaveAsCommandTitleKey = "$$$/HistorySaveAsCmd/Title=Save As Command";
constexpr const char* kNoRepeatKey =
    "$$$/IDS_MSG_HISTORY_PLAYNOREPEAT=Steps shown as icons marked with a red X cannot be replayed, copied, or "
    "saved, and will be skipped. This may cause other steps not to replay as intended. Continue anyway?";
constexpr const char* kClearKey =
    "$$$/IDS_MSG_HISTORY_DELETESTEPS=Clearing the History removes all Undo steps to free up memory and disk "
    "space. This command cannot be undone.^nDo you want to continue?";
// SaveStepsAsCommand fills @0 with the command's name and @1 with the error text.
constexpr const char* kNoSaveKey =
    "$$$/IDS_MSG_COMMAND_NOSAVE=The command could not be saved as ^Q@0^Q: @1";

// Values passed to DisplayMessageBox and compared with its result; an answer other than kYes
// counts as a refusal.
constexpr unsigned kYesNo = 4;
constexpr unsigned kWarning = 0x30;
constexpr int kYes = 6;

// Given to a descriptor merged from more than one step; a single step keeps its own type.
constexpr EDIT_TYPE kReplayStepsType = 8;

// Keeps SetUndoState from running inside itself: the commands it runs
// and the messages they send come back to the controller.
bool inState = false;

// A function-local static, so it exists by its first use. While it holds no function, ActiveView
// asks the application instead.
std::function<CSketchView*()>& ViewSource()
{
    static std::function<CSketchView*()> source;
    return source;
}

// The text's lines, "\r\n", "\r" and "\n" each ending one; an empty text
// has none.
std::vector<std::u16string> Lines(const std::u16string& text)
{
    std::vector<std::u16string> lines;
    std::u16string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            // Steps over the second half of a "\r\n" pair, which would otherwise add an empty
            // line.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            lines.push_back(std::move(line));
            // A moved-from string has no specified content, so it is emptied before the next line
            // is gathered.
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    // Only text after the last line end is left here: "a\r\nb" gives "a" and "b", and "a\n" gives
    // just "a". Empty lines in the middle are kept.
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

CString Localised(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

} // namespace

// One table feeds both the flyout menu and the rows' context menu, in this order. An id of 0 is a
// separator, and inView puts an entry in the View submenu. The inView entries must stay together
// and follow kHistoryViewMenu: PopulateFlyoutMenu closes the submenu where their run ends, and
// BuildContextMenu creates it at that entry.
const std::vector<HistoryMenuEntry>& HistoryMenuEntries()
{
    static const std::vector<HistoryMenuEntry> entries = {
        {kHistoryReplay, "$$$/IDR_CONTEXT_HISTORY/ID_HISTORYPALETTE_PLAY=Replay Steps", false},
        {kHistoryCopy, "$$$/IDR_CONTEXT_HISTORY/ID_HISTORYPALETTE_COPY=Copy Steps", false},
        {kHistorySaveAsCommand, "$$$/IDR_CONTEXT_HISTORY/ID_HISTORYPALETTE_MAKE_COMMAND=Save As Command...", false},
        {0, nullptr, false},
        {kHistoryViewMenu, "$$$/IDR_CONTEXT_HISTORY/ID_HISTORYPALETTE_VIEW_MENU=View", false},
        {kHistoryViewDefault, "$$$/IDR_CONTEXT_HISTORY/ID_HP_VIEW_DEFAULT=Default", true},
        {kHistoryViewArgumentsInPanel, "$$$/IDR_CONTEXT_HISTORY/ID_HP_VIEW_PANEL_ARGS=Arguments in Panel", true},
        {kHistoryViewJavaScriptInPanel, "$$$/IDR_CONTEXT_HISTORY/ID_HP_VIEW_PANEL_JS=JavaScript in Panel", true},
        {0, nullptr, true},
        {kHistoryViewArgumentsInTooltip, "$$$/IDR_CONTEXT_HISTORY/ID_HP_VIEW_TOOLTIP_ARGS=Arguments in Tooltip", true},
        {kHistoryViewJavaScriptInTooltip, "$$$/IDR_CONTEXT_HISTORY/ID_HP_VIEW_TOOLTIP_JS=JavaScript in Tooltip",
         true},
        {0, nullptr, false},
        {kHistoryClear, "$$$/IDR_CONTEXT_HISTORY/ID_HISTORYPALETTE_CLEAR_HISTORY=Clear History", false},
    };
    return entries;
}

// ----- Construction

HistoryPanelController::HistoryPanelController(HistoryPanel* panel) : m_panel(panel)
{
    // The controls are copied once, so the panel must have built them already. Without a panel
    // they stay null, and the methods that use them test for that.
    if (m_panel) {
        m_list = m_panel->GetStepList();
        m_save = m_panel->GetSaveButton();
        m_copy = m_panel->GetCopyButton();
        m_replay = m_panel->GetReplayButton();
    }
}

HistoryPanelController::~HistoryPanelController()
{
    // The panel outlives its controller, so it must not go on naming a followed view that no
    // listener would clear any more.
    if (m_panel)
        m_panel->SetFollowedView(nullptr);
    // Unregisters only what ConnectControls registered; the application may be gone by now, hence
    // the second test.
    if (m_connected)
        if (kestopro::Application* app = kestopro::Application::Get())
            app->UnregisterForDocumentViewActivationChangedMessage(*this);
    orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>::StopListening();
    orrin::messaging::Listener<const ksadocmodel::messaging::TransactionEndMessage&>::StopListening();
    orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&>::StopListening();
    orrin::messaging::Listener<const UnlinkSketchViewMessage&>::StopListening();
    orrin::messaging::Listener<const kestopro::messaging::NewActivePageMessage&>::StopListening();
    orrin::messaging::Listener<const ksadocmodel::messaging::TransactionDescriptorUpdatedMessage&>::StopListening();
    // The list is shared and may live on, so its pointer back is cleared, but only if it still
    // names this controller.
    if (m_list && m_list->GetController() == this)
        m_list->SetController(nullptr);
}

// Buttons and messages are attached here and not in the constructor, so a controller that is
// merely constructed hears nothing. BuildControls calls this after the list has been given its
// controller.
void HistoryPanelController::ConnectControls()
{
    if (m_save)
        m_save->NotifyWhenChanged([this](auto*) { OnRightMouseSaveAsCommand(); });
    if (m_copy)
        m_copy->NotifyWhenChanged([this](auto*) { OnRightMouseCopy(); });
    if (m_replay)
        m_replay->NotifyWhenChanged([this](auto*) { OnRightMousePlay(); });
    // Without an application m_connected stays false, and the destructor then leaves the
    // activation message alone.
    if (kestopro::Application* app = kestopro::Application::Get()) {
        app->RegisterForDocumentViewActivationChangedMessage(*this);
        m_connected = true;
    }
    orrin::messaging::Listener<const ksadocmodel::messaging::TransactionEndMessage&>::ListenTo(
        ksadocmodel::messaging::GetTransactionEndMessageBroadcaster());
    orrin::messaging::Listener<const ksadocmodel::messaging::TransactionDescriptorUpdatedMessage&>::ListenTo(
        ksadocmodel::messaging::GetTransactionDescriptorUpdatedMessageBroadcaster());
    orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&>::ListenTo(
        kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster());
    orrin::messaging::Listener<const UnlinkSketchViewMessage&>::ListenTo(GetUnlinkSketchViewBroadcaster());
    orrin::messaging::Listener<const kestopro::messaging::NewActivePageMessage&>::ListenTo(
        kestopro::messaging::GetNewActivePageBroadcaster());
}

void HistoryPanelController::SetActiveViewSource(std::function<CSketchView*()> source)
{
    ViewSource() = std::move(source);
}

// A source that has been set decides alone: if it returns null there is no active view, and the
// application is not asked.
CSketchView* HistoryPanelController::ActiveView()
{
    if (ViewSource())
        return ViewSource()();
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetActiveSketchView() : nullptr;
}

// ----- Commands

void HistoryPanelController::OnRightMousePlay()
{
    Selection selection;
    GetSelection(selection);
    PlaySteps(selection, true);
}

void HistoryPanelController::OnRightMouseCopy()
{
    Selection selection;
    GetSelection(selection);
    CopySteps(selection, true);
}

void HistoryPanelController::OnRightMouseSaveAsCommand()
{
    Selection selection;
    GetSelection(selection);
    SaveStepsAsCommand(selection, true);
}

bool HistoryPanelController::AskYesNo(const CString& question) const
{
    return SketchUtilities::DisplayMessageBox(question.Str().c_str(), kYesNo, false) == kYes;
}

CDocumentPage* HistoryPanelController::ReplayPage() const
{
    // The active view's page comes first, then the shown document's current page, then its first
    // one. With no document shown there is no page, even if a view is active.
    if (!m_shown)
        return nullptr;
    if (CSketchView* view = ActiveView())
        if (CDocumentPage* page = view->GetPage())
            return page;
    return m_shown->GetCurrentPage() ? m_shown->GetCurrentPage() : m_shown->GetFirstPage();
}

void HistoryPanelController::PlaySteps(const Selection& selection, bool warn)
{
    if (!ActiveView() || selection.empty())
        return;
    // The steps are merged into a copy first, so neither the question nor the replay depends on
    // m_undo and m_redo staying as they are.
    const TransactionDescriptor descriptor = GetStepsAsDescriptor(selection);
    const CString warning = GetStepsWarningMessage(selection);
    if (warn && !warning.IsEmpty() && !AskYesNo(warning))
        return;
    CSketchView::ExecuteTransactionDescriptor(descriptor, ReplayPage());
}

void HistoryPanelController::CopySteps(const Selection& selection, bool warn)
{
    if (selection.empty())
        return;
    const CString warning = GetStepsWarningMessage(selection);
    if (warn && !warning.IsEmpty() && !AskYesNo(warning))
        return;
    // These pointers lead into m_undo, m_redo or m_default, so they are gathered after the
    // question has been answered and used up before returning.
    std::vector<const TransactionDescriptor*> steps;
    nubraui::clipboard::Content content;
    content.hasText = true;
    for (unsigned row : selection)
        steps.push_back(GetTransactionDescriptor(static_cast<int>(row)));
    content.text = stageclipboard::HistoryStepsText(steps);
    // The same steps go on the clipboard twice, as plain text and under the history data type.
    content.data[stageclipboard::kHistoryDataType] = stageclipboard::WriteHistorySteps(steps);
    nubraui::clipboard::PutContent(content);
}

// Refuses an empty name, one with ".." anywhere in it, control characters and both kinds of slash.
// "Fade In" passes; "a..b" and "sub/x" do not.
bool HistoryPanelController::IsSafeCommandName(const CString& name)
{
    const std::u16string& text = name.Str();
    if (text.empty() || text.find(u"..") != std::u16string::npos)
        return false;
    for (char16_t c : text)
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\')
            return false;
    return true;
}

// Writes a temporary file beside the target and renames it over the target only when everything
// has succeeded, so a failed save leaves an existing command as it was. On failure error holds the
// system's text for the first step that went wrong.
bool HistoryPanelController::WriteCommandFile(const std::string& path, const CString& text, std::string& error)
{
    const fs::path target(path);
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    // mkostemp replaces the six X's in this string, which then holds the real name for the rename
    // and unlink below.
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The new file keeps an old command's permissions (a new one is the
    // user's to read and write, and the others' to read).
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    // The text starts with the UTF-8 byte order mark.
    std::string bytes = "\xEF\xBB\xBF";
    bytes += revozodod::utility::UTF16to8(text.View());
    size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
    // interrupted call is tried again; another failure, or a result of 0, ends the loop short and
    // is reported below.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    bool ok = written == bytes.size();
    // EIO stands in when errno is 0, so the message does not describe a success.
    if (!ok)
        error = std::strerror(errno ? errno : EIO);
    // The data is flushed before the rename, so that the command's name does not come to stand for
    // contents that never reached the disk.
    if (ok && ::fsync(fd) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    // The descriptor is closed whether or not the writing worked, but a close error is recorded
    // only if nothing failed earlier.
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    // The rename replaces an existing command in one step, so a reader finds either the old file
    // or the new one.
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    // After any failure the temporary file is still in the folder under its own name, and is
    // removed here.
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

// For the name Foo the file starts with the lines "//", "// Foo", "//", the "recorded by" line
// with the product's name, and "//", then a blank line. The steps follow with their comments, and
// one more line end closes the file.
CString HistoryPanelController::GetCommandFileText(const CString& name, const Selection& selection)
{
    CString text(kCommandFile1);
    text += name;
    text += CString(kCommandFile2);
    text += Localised(kProductNameKey);
    text += CString(kCommandFile3);
    text += GetStepsAsJavaScript(selection, true);
    text += CString(kCommandFile4);
    return text;
}

void HistoryPanelController::SaveStepsAsCommand(const Selection& selection, bool warn)
{
    const CString warning = GetStepsWarningMessage(selection);
    if (warn && !warning.IsEmpty() && !AskYesNo(warning))
        return;
    CString name, path;
    dialogs::DoHistorySaveAsCmdDlg(kSaveAsCommandTitleKey, name, path);
    // The dialog leaving both texts empty means there is nothing to save, so this returns without
    // a message.
    if (name.IsEmpty() && path.IsEmpty())
        return;
    // The name the user typed names a file of the Commands folder, and no
    // other: a name that could reach out of it saves nothing.
    const CString folderText = SketchUtilities::GetConfigurationPath(kCommandsFolderKey, true, SketchUtilities::kUserConfig);
    const fs::path folder = fs::path(folderText.ToUtf8()).lexically_normal();
    std::error_code code;
    // An error here is not reported on its own: if the folder could not be made, WriteCommandFile
    // fails to create its temporary file and that error is shown.
    if (!fs::exists(folder, code))
        fs::create_directories(folder, code);
    const fs::path file = (folder / (name.ToUtf8() + CString(kCommandExtension).ToUtf8())).lexically_normal();
    std::string error;
    bool ok = false;
    // Besides the name itself, the place it leads to is checked: with links and dots resolved, the
    // file's parent must be the Commands folder. A failed check writes nothing and is reported as
    // an invalid argument.
    if (!IsSafeCommandName(name) || folderText.IsEmpty() ||
        fs::weakly_canonical(file.parent_path(), code) != fs::weakly_canonical(folder, code)) {
        error = std::strerror(EINVAL);
    } else {
        ok = WriteCommandFile(file.string(), GetCommandFileText(name, selection), error);
    }
    if (!ok) {
        CStringZ message;
        message.ReplaceInString(kNoSaveKey, name, CString::FromUtf8(error));
        SketchUtilities::DisplayMessageBox(message.Str().c_str(), kWarning, false);
        return;
    }
    // Reached only after a successful write, so the menu is rebuilt just when there is a new or
    // changed command.
    if (kestopro::Application* app = kestopro::Application::Get())
        app->RefreshCommandsMenu();
}

// Works on the active view's document and does nothing without one. The rows are refreshed
// directly after the transactions are freed, without waiting for a message.
void HistoryPanelController::OnRightMouseClearHistory()
{
    CSketchView* view = ActiveView();
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return;
    if (SketchUtilities::DisplayMessageBox(kClearKey, kYesNo, false) != kYes)
        return;
    doc->FreeTransactions(0);
    NotifyHistoryChanged(doc);
}

// ----- Queries

void HistoryPanelController::GetSelection(Selection& selection) const
{
    // Without a list the selection is empty, which the callers treat as nothing to do.
    selection = m_list ? m_list->GetSelectedIndexes() : Selection{};
}

// One executable step in the selection is enough. With two executable rows and one that is not,
// the commands stay enabled and GetStepsWarningMessage supplies the question to ask first.
bool HistoryPanelController::ShouldControlsEnable() const
{
    Selection selection;
    GetSelection(selection);
    return !selection.empty() && !IsAllOfSelectionNonExecutable();
}

bool HistoryPanelController::IsAllOfSelectionNonExecutable() const
{
    Selection selection;
    GetSelection(selection);
    // An empty selection answers false although no row in it is executable; ShouldControlsEnable
    // tests for emptiness separately.
    if (selection.empty() || !m_list)
        return false;
    for (unsigned row : selection)
        if (m_list->GetItemData(row) & HistoryItemTree::kExecutable)
            return false;
    return true;
}

// Maps a row to its step. With three done and two undone steps, row 2 is m_undo[2], row 3 is
// m_redo[0], and row 5 or -1 gives m_default. The result is not null, so callers use it unchecked,
// but it must not be kept across NotifyHistoryChanged, which refills both vectors.
const TransactionDescriptor* HistoryPanelController::GetTransactionDescriptor(int row)
{
    const int done = static_cast<int>(m_undo.size());
    if (row >= 0 && row < done)
        return &m_undo[static_cast<size_t>(row)];
    if (row >= done && row < done + static_cast<int>(m_redo.size()))
        return &m_redo[static_cast<size_t>(row - done)];
    m_default.SetRedrawState(2);
    return &m_default;
}

CDocumentPage* HistoryPanelController::GetUndoPage() const
{
    if (!m_shown)
        return nullptr;
    // The page the current undo step belongs to wins over the one on view. Unlike in ReplayPage,
    // an active view's answer is final here, even when it is null.
    if (CUndoTransaction* undo = m_shown->GetCurrentUndo())
        if (CDocumentPage* page = undo->GetPage())
            return page;
    if (CSketchView* view = ActiveView())
        return view->GetPage();
    return m_shown->GetCurrentPage() ? m_shown->GetCurrentPage() : m_shown->GetFirstPage();
}

TransactionDescriptor HistoryPanelController::GetStepsAsDescriptor(const Selection& selection)
{
    TransactionDescriptor merged;
    bool first = true;
    for (unsigned row : selection) {
        const TransactionDescriptor* step = GetTransactionDescriptor(static_cast<int>(row));
        // The first step is copied whole, so the result starts from its settings and not from
        // those of an empty descriptor; later steps are merged in row order.
        if (first)
            merged = *step;
        else
            merged.Merge(step);
        first = false;
    }
    if (selection.size() > 1) {
        // The joined script is read before the type changes and set again afterwards, so the
        // descriptor keeps the merged steps' script under its new type.
        const CString script = merged.GetJavascript();
        merged.SetType(kReplayStepsType);
        merged.SetJavascript(script);
    }
    return merged;
}

CString HistoryPanelController::GetStepsWarningMessage(const Selection& selection)
{
    if (!m_list)
        return CString();
    // One row that is not executable is enough for the warning. An empty string means there is
    // nothing to ask, and the callers test for that.
    for (unsigned row : selection)
        if (!(m_list->GetItemData(row) & HistoryItemTree::kExecutable))
            return Localised(kNoRepeatKey);
    return CString();
}

// Joins the steps' scripts in selection order with "\r" line ends. With comments, a step described
// as "Move" and "10" on two lines, with the script "a();", becomes "// Move", "//    10", "a();"
// and a blank line. Without comments the script is added as it stands, plus one line end.
CString HistoryPanelController::GetStepsAsJavaScript(const Selection& selection, bool withComments)
{
    std::u16string out;
    for (unsigned row : selection) {
        const TransactionDescriptor* step = GetTransactionDescriptor(static_cast<int>(row));
        if (!withComments) {
            out += step->GetJavascript().Str();
            out += u'\r';
            continue;
        }
        CString user;
        step->GetUserString(user);
        std::vector<std::u16string> lines = Lines(user.Str());
        // A step without a description still gets one comment line, so each step in the file
        // begins with one.
        if (lines.empty())
            lines.emplace_back();
        for (size_t i = 0; i < lines.size(); ++i)
            out += (i == 0 ? u"// " : u"//    ") + lines[i] + u'\r';
        // Splitting and joining again turns whatever line ends the script has into "\r", like the
        // rest of the file.
        for (const std::u16string& line : Lines(step->GetJavascript().Str()))
            out += line + u'\r';
        out += u'\r';
    }
    return CString(out);
}

std::shared_ptr<const kestopro::Icon> HistoryPanelController::GetMyIcon(const char* name,
                                                                         kestopro::IconOptions options) const
{
    if (!m_panel || !name)
        return nullptr;
    return kestopro::IconProvider::Get().GetIcon(name, options);
}

// ----- Refresh

void HistoryPanelController::UpdateButtons()
{
    // A disabled list turns the buttons off too, whatever is selected; that is how SetDisabled on
    // the panel reaches them.
    const bool enabled = ShouldControlsEnable() && (!m_list || m_list->IsEnabled());
    if (m_replay)
        m_replay->SetEnabled(enabled);
    // Copy and Save read the state back from Replay, so the three agree even if Replay did not
    // take the requested state.
    if (m_copy)
        m_copy->SetEnabled(m_replay ? m_replay->IsEnabled() : enabled);
    if (m_save)
        m_save->SetEnabled(m_replay ? m_replay->IsEnabled() : enabled);
}

void HistoryPanelController::NotifyHistoryChanged(CSketchDoc* doc)
{
    if (!m_list)
        return;
    // No document: the rows and both descriptor lists are emptied together, so no row is left
    // without a step, and m_shown no longer points to a document that may be going away.
    if (!doc) {
        m_list->RemoveEveryRow();
        m_undo.clear();
        m_redo.clear();
        m_list->SetAnchorItem(-1);
        UpdateButtons();
        m_list->RedrawMarkedItems();
        m_shown = nullptr;
        return;
    }
    const bool docChanged = doc != m_shown;
    // Selected rows are mere indexes and would point at unrelated steps of the new document.
    if (docChanged)
        m_list->DeselectAllRows(true);
    m_shown = doc;
    int32_t position = 0;
    const bool entryChanged = doc->GetUndoDescriptors(m_undo, m_redo, position);
    // With the same document and unchanged entries the list is left alone, which keeps the user's
    // scroll position. A new document goes on even if its entries look the same.
    if (!docChanged && !entryChanged)
        return;
    // The history position that row 0 stands for; SetUndoState subtracts it to turn a position
    // into a row.
    m_listBase = position;
    m_list->SetRowCount(m_undo.size() + m_redo.size());
    m_list->Redraw();
    if (m_panel)
        m_panel->UI_Invalidate();
    UpdateButtons();
    m_list->RedrawMarkedItems();
    // Scrolls to the latest done step: with three done steps that is row 2, and any undone ones
    // come after it.
    if (!m_undo.empty())
        m_list->MakeVisible(static_cast<unsigned>(m_undo.size() - 1));
}

// Compares the view the panel follows with the active one, and refreshes the rows or switches them
// to the new view's document.
void HistoryPanelController::UpdateInspector()
{
    if (!m_panel)
        return;
    // Forgetting the document while hidden makes the next NotifyHistoryChanged take it for a new
    // one, so the rows are refilled in full.
    if (!m_panel->IsPanelVisible())
        m_shown = nullptr;
    CSketchView* followed = m_panel->GetFollowedView();
    CSketchView* active = ActiveView();
    if (followed == active) {
        if (followed)
            NotifyHistoryChanged(followed->GetDocument());
        return;
    }
    m_panel->SetFollowedView(active);
    if (!active) {
        NotifyHistoryChanged(nullptr);
        return;
    }
    CSketchDoc* doc = active->GetDocument();
    // Another view of the document already shown needs no refill, so rows and selection stay as
    // they are.
    if (doc && doc != m_shown)
        NotifyHistoryChanged(doc);
}

// Puts the refresh off to idle time. However many requests come in before then, the flag lets only
// one task be queued.
void HistoryPanelController::AsyncUpdateInspector()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // The task may run after the controller is gone. The weak pointer expires with m_alive, and
    // the test inside returns before this is touched.
    std::weak_ptr<int> alive = m_alive;
    kestopro::Application::AddIdleTask([alive, this] {
        if (!alive.lock())
            return;
        // Cleared before the update, so a request made while it runs can queue another task.
        m_refreshPending = false;
        UpdateInspector();
    });
}

void HistoryPanelController::RunCommand(const char16_t* name)
{
    const int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(name);
    if (orrin::uisupport::CommandHandlerBase* handler = orrin::uisupport::CommandHandlerBase::GetCurrentCommandHandler();
        id && handler)
        handler->CallCommandChain(id);
    // Sent even when no handler or command ID was found. This controller listens to the same
    // message, so the rows follow each single Undo or Redo.
    ksadocmodel::messaging::GetTransactionEndMessageBroadcaster().BroadcastMessage(
        ksadocmodel::messaging::TransactionEndMessage{});
}

// Moves the document to a history position by undoing or redoing one step at a time. Does nothing
// without an active view or when called from within itself.
void HistoryPanelController::SetUndoState(int position)
{
    if (inState)
        return;
    CSketchView* view = ActiveView();
    if (!view)
        return;
    // The destructor puts both settings back however the function is left; otherwise an exception
    // would leave inState set and block all later calls.
    struct Guard {
        CSketchView* view;
        Guard(CSketchView* v) : view(v)
        {
            inState = true;
            view->SetKeepActiveText(true);
        }
        ~Guard()
        {
            view->SetKeepActiveText(false);
            inState = false;
        }
    } guard(view);
    const int done = static_cast<int>(m_undo.size());
    const int relative = position - m_listBase;
    // With five done steps and a base of 0, position 2 gives 2 undos and leaves rows 0 to 2 done;
    // position 6 gives -2, which means two redos. Position -1 undoes all five, and anything lower
    // is held to that. The count is fixed before the loops because each command may refill m_undo.
    const int steps = relative < -1 ? done : done - 1 - relative;
    for (int i = 0; i < steps; ++i)
        RunCommand(u"Edit.Undo");
    for (int i = 0; i < -steps; ++i)
        RunCommand(u"Edit.Redo");
}

// ----- Menus

void HistoryPanelController::GetMenuItemState(unsigned id, bool& enabled, bool& checked)
{
    // The defaults for an id without a case below: enabled and unchecked.
    enabled = true;
    checked = false;
    switch (id) {
    case kHistoryReplay:
    case kHistoryCopy:
    case kHistorySaveAsCommand: enabled = ShouldControlsEnable(); break;
    // Undone steps count as well, so Clear History stays available after everything has been
    // undone.
    case kHistoryClear: enabled = m_shown && (m_shown->GetCurrentUndo() || m_shown->GetCurrentRedo()); break;
    case kHistoryViewDefault:
    case kHistoryViewArgumentsInPanel:
    case kHistoryViewJavaScriptInPanel:
    case kHistoryViewArgumentsInTooltip:
    case kHistoryViewJavaScriptInTooltip:
        // The id's distance from kHistoryViewDefault is the display mode, so Default is mode 0.
        // HandleMenuCommands uses the same sum, and the view ids must therefore run on in the
        // order of the modes.
        checked = m_list && m_list->GetDisplayMode() == static_cast<int>(id - kHistoryViewDefault);
        break;
    default: break;
    }
}

void HistoryPanelController::EnableContextMenuItems(orrin::uisupport::Menu& menu)
{
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        orrin::uisupport::MenuItem& item = menu.GetItem(i);
        // Submenus are walked by the same method, so the View items get their check marks too;
        // separators are passed over by the test below.
        if (item.submenu)
            EnableContextMenuItems(*item.submenu);
        if (item.kind == orrin::uisupport::MenuItem::Kind::kCommand && item.commandID)
            GetMenuItemState(static_cast<unsigned>(item.commandID), item.enabled, item.checked);
    }
}

void HistoryPanelController::EnableContextMenuItems(pellowhost::FlyoutMenu& menu)
{
    // A std::function, because the lambda has to call itself by name for the submenus.
    const std::function<void(std::vector<pellowhost::FlyoutMenu::Item>&)> walk =
        [&](std::vector<pellowhost::FlyoutMenu::Item>& items) {
            for (pellowhost::FlyoutMenu::Item& item : items) {
                walk(item.submenu);
                // A separator carries command 0 and keeps the state it was added with.
                if (item.command)
                    GetMenuItemState(item.command, item.enabled, item.checked);
            }
        };
    walk(menu.items);
}

// Takes ids from both the flyout and the context menu; those without a case here are ignored.
void HistoryPanelController::HandleMenuCommands(unsigned id)
{
    switch (id) {
    case kHistoryClear: OnRightMouseClearHistory(); break;
    case kHistoryCopy: OnRightMouseCopy(); break;
    case kHistorySaveAsCommand: OnRightMouseSaveAsCommand(); break;
    case kHistoryReplay: OnRightMousePlay(); break;
    case kHistoryViewDefault:
    case kHistoryViewArgumentsInPanel:
    case kHistoryViewJavaScriptInPanel:
    case kHistoryViewArgumentsInTooltip:
    case kHistoryViewJavaScriptInTooltip: {
        const int mode = static_cast<int>(id - kHistoryViewDefault);
        if (m_list)
            m_list->SetDisplayMode(mode);
        // The mode is stored even when there is no list to show it.
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", HistoryItemTree::kDisplayModeKey, mode);
        if (m_list)
            m_list->Redraw();
        break;
    }
    default: break;
    }
}

// ----- Messages

void HistoryPanelController::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    // Activation of a view sets the followed view at once, and the rows change only if its
    // document is another one. When no view is active, the old rows stay but the panel is
    // disabled.
    CSketchView* view = message.GetSketchView();
    if (view && m_panel) {
        m_panel->SetFollowedView(view);
        CSketchDoc* doc = view->GetDocument();
        if (doc && doc != m_shown)
            NotifyHistoryChanged(doc);
    }
    if (m_panel)
        m_panel->SetDisabled(view == nullptr);
}

void HistoryPanelController::ListenToMessage(const ksadocmodel::messaging::TransactionEndMessage&)
{
    // A disabled list ignores transactions, so its rows stay as they were.
    if (!m_list || !m_list->IsEnabled() || !m_panel)
        return;
    CSketchView* followed = m_panel->GetFollowedView();
    CSketchDoc* doc = followed ? followed->GetDocument() : nullptr;
    // While the document is still undoing, or no view is followed yet, the refresh waits for idle
    // time; otherwise the rows are brought up to date within this call.
    if (!followed || (doc && doc->IsUndoRunning()))
        AsyncUpdateInspector();
    else
        UpdateInspector();
}

void HistoryPanelController::ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message)
{
    // Only the document on show matters: its rows are emptied and m_shown is cleared, so later
    // calls do not reach into it. Other kinds of document fail the cast and are passed over.
    auto* drawing = dynamic_cast<kestopro::KsDocument*>(message.document);
    if (drawing && m_shown && drawing->GetSketchDoc() == m_shown) {
        m_shown = nullptr;
        NotifyHistoryChanged(nullptr);
    }
}

void HistoryPanelController::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    // The panel must let go of a followed view before it disappears; other views closing change
    // nothing here.
    if (m_panel && message.view && message.view == m_panel->GetFollowedView()) {
        m_panel->SetFollowedView(nullptr);
        NotifyHistoryChanged(nullptr);
    }
}

void HistoryPanelController::ListenToMessage(const kestopro::messaging::NewActivePageMessage& message)
{
    // A page change in a view the panel does not follow is ignored.
    if (m_panel && message.view && message.view == m_panel->GetFollowedView())
        UpdateInspector();
}

void HistoryPanelController::ListenToMessage(const ksadocmodel::messaging::TransactionDescriptorUpdatedMessage&)
{
    UpdateInspector();
}

// ----- The step list's controller

void HistoryPanelTreeController::AddContextItem(orrin::uisupport::Menu& menu, const char* key, unsigned id)
{
    menu.AppendItem(LoadLocalizedText(key), static_cast<int32_t>(id));
}

std::shared_ptr<orrin::uisupport::Menu> HistoryPanelTreeController::BuildContextMenu()
{
    auto menu = std::make_shared<orrin::uisupport::Menu>(u"HistoryContext", u"");
    std::shared_ptr<orrin::uisupport::Menu> view;
    for (const HistoryMenuEntry& entry : HistoryMenuEntries()) {
        // Until the kHistoryViewMenu entry has created the submenu, everything goes to the main
        // menu, even an entry marked inView.
        orrin::uisupport::Menu& into = entry.inView && view ? *view : *menu;
        if (!entry.id) {
            into.AppendSeparator();
        } else if (entry.id == kHistoryViewMenu) {
            view = std::make_shared<orrin::uisupport::Menu>(u"HistoryView", LoadLocalizedText(entry.key));
            menu->AppendSubmenu(view);
            // AppendSubmenu has just added the last item, so that is the one given the ID.
            menu->GetItem(menu->GetItemCount() - 1).commandID = static_cast<int32_t>(kHistoryViewMenu);
        } else {
            AddContextItem(into, entry.key, entry.id);
        }
    }
    return menu;
}

bool HistoryPanelTreeController::ContextMenuHandler(nubraui::ui::PointF point, nubraui::ui::UI_Node* node)
{
    // Looked up on each call, because BuildControls makes this object before the panel's
    // controller; until then the handler reports the click as not handled.
    HistoryPanelController* controller = m_panel ? m_panel->GetController() : nullptr;
    if (!controller)
        return false;
    std::shared_ptr<orrin::uisupport::Menu> menu = BuildContextMenu();
    // The menu is built anew for each click and its states are set just before it opens, so they
    // match the current selection.
    controller->EnableContextMenuItems(*menu);
    const int32_t chosen = nubraui::ui::UI_DoContextMenu(*menu, node, point);
    // A result of 0 or less names no command, but the click still counts as handled.
    if (chosen > 0)
        controller->HandleMenuCommands(static_cast<unsigned>(chosen));
    return true;
}

void HistoryPanelTreeController::SelectionChangedHandler()
{
    // The list can report a selection change before the controller exists or while the panel is
    // being taken down, hence the null test.
    if (HistoryPanelController* controller = m_panel ? m_panel->GetController() : nullptr)
        controller->UpdateButtons();
}

} // namespace tarvel
