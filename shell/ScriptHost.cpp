// The script host in the application: its installation at start-up and
// removal at shutdown, the Commands menu (Run Command... and the scripts of
// the Commands folders) and the runs of script files given on the command
// line.
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "AppFramework/SketchDoc.h"
#include "Components/manager/ComponentsFolderInfo.h"
#include "DrawingTools/ToolManager.h"
#include "JavaScript/Interp/JSToolLoader.h"
#include "FontManagement/EditorFonts.h"
#include "JavaScript/Interp/JSDeferClose.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/XMLUIScript.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/TraceHost.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "orrin/Commands.h"
#include "orrin/Menus.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "xmlToUI/RuntimeDialog.h"

namespace kestopro {

namespace {

// Bounds both the list SavedCommandScripts returns and the block of command ids reserved for it,
// so a script at index 0 to 199 has an id of its own within the block.
constexpr std::int32_t kSavedCommandsLimit = 200;

std::u16string ScriptMenuText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

// Looks only at the user's configuration folder, unlike SavedCommandScripts. An empty path means
// there is no such folder, and ChooseScriptToRun tests for that.
std::filesystem::path SavedCommandsFolder()
{
    const std::u16string folder = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig).Str();
    if (folder.empty())
        return {};
    // The folder name is appended as it is, so the configuration path has to end with a separator.
    return std::filesystem::path(revozodod::utility::UTF16to8(folder + ScriptMenuText("$$$/private/IDS_COMMANDS_DIR=Commands")));
}

// The scripts of the Commands folders, sorted by title: the folder listing
// of the configuration folders (the application's, the local data one and,
// last, the user's, where commands are saved), each folder with its direct
// sub-folders, a later folder's file replacing one of the same relative path.
std::vector<std::filesystem::path> SavedCommandScripts()
{
    // The order of the roots decides which file wins when two share a relative path, so the user's
    // folder has to come last.
    std::vector<CString> roots;
    for (const SketchUtilities::ConfigPathType kind :
         {SketchUtilities::kAppConfig, SketchUtilities::kLocalData, SketchUtilities::kUserConfig}) {
        const CString root = SketchUtilities::GetConfigurationPath(false, kind);
        // A kind without a folder is skipped, and a folder reported for two kinds is listed once,
        // at its first place.
        if (!root.IsEmpty() && std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    }
    ComponentsFolderInfo listing(std::move(roots));
    listing.InitData(CString(ScriptMenuText("$$$/private/IDS_COMMANDS_DIR=Commands")));
    std::vector<std::filesystem::path> files;
    for (const CString& document : listing.GetDocuments()) {
        std::filesystem::path file(document.ToUtf8());
        // The comparison is exact: a file ending in ".JSKS" is not listed.
        if (file.extension() == ".jsks")
            files.push_back(std::move(file));
    }
    // The position in this order becomes the command id, so the menu and the handlers rely on
    // repeated listings sorting alike. Scripts with the same title in different folders keep the
    // order of the listing.
    std::stable_sort(files.begin(), files.end(),
                     [](const std::filesystem::path& a, const std::filesystem::path& b) { return a.stem() < b.stem(); });
    // Cut after sorting, so what is dropped is the end of the alphabet: of 203 scripts the last
    // three titles get no menu item.
    if (files.size() > static_cast<std::size_t>(kSavedCommandsLimit))
        files.resize(kSavedCommandsLimit);
    return files;
}

}  // namespace

// Nothing is installed here. The steps are registered as hooks and run when the application runs
// its start-up and shutdown hooks. They capture this, so the App has to be alive whenever a hook
// or an action set by one is called.
void App::InstallScriptHost()
{
    m_initAppHooks.Register("ScriptDocumentFactory", [this] {
        JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
        // Every transaction block of a document brackets it: a close asked
        // for inside waits for the last bracket to end.
        std::unique_ptr<ksadocmodel::DeferCloseFactory> deferClose = std::make_unique<JSDeferCloseFactory>();
        ksadocmodel::SetDeferCloseFactory(deferClose);
        JSDeferClose::Actions actions;
        actions.close = [this](CSketchDoc* drawing, bool force) {
            // The drawing may no longer belong to an open document; then there is nothing to close
            // and only the pending request is cleared.
            if (KsDocument* document = GetKsDocumentForSketchDoc(drawing)) {
                // A forced close drops the changes: the flag is cleared first, so the close meets
                // an unmodified drawing.
                if (force)
                    drawing->SetModifiedFlag(false, true);
                CloseSpecificDocument(document, force);
            }
            // Closed, or kept by the user: later requests are accepted again.
            JSDeferClose::ClearDeferredClose(drawing);
        };
        actions.revert = [this](CSketchDoc* drawing) { RevertDocument(GetKsDocumentForSketchDoc(drawing)); };
        actions.closeAll = [this](bool prompt) { CloseAllOpenDocuments(prompt); };
        JSDeferClose::SetActions(std::move(actions));
    });
    m_initAppHooks.Register("ScriptHost", [this] {
        // The XML dialogs' script methods, on every window made from now on.
        xmltoui::RegisterScriptMethods();
        // Taken before CreateInstance, since afterwards an instance exists either way.
        // RemoveScriptHost destroys the interpreter only if this says it was made here.
        m_ownsScriptHost = !JSInterp::GetInstance();
        JSInterp::CreateInstance();
        // What the application object of the scripts asks of the shell.
        InstallApplicationScriptServices();
        // The script tools of the user's Tools folder join the tools panel
        // (a tool manager made before this lays its tools out again).
        InstallPluginToolLoader();
        if (CToolManager::Get())
            CToolManager::ReloadTools();
    });
    m_initAppHooks.Register("CommandsMenu", [this] { RefreshCommandsMenu(); });
    m_termHooks.Register("ScriptHost", [this] { RemoveScriptHost(); });
}

// The IsKsDocument test is what makes the cast valid and has to stay ahead of it. Documents
// without a drawing are left out, so callers use the entries without a null check. The pointers
// are borrowed and hold only while the documents stay open.
std::vector<CSketchDoc*> App::GetAllOpenSketchDocs() const
{
    std::vector<BaseDocument*> documents;
    GetAllOpenDocuments(documents);
    std::vector<CSketchDoc*> drawings;
    for (BaseDocument* document : documents)
        if (document && document->IsKsDocument())
            if (CSketchDoc* drawing = static_cast<KsDocument*>(document)->GetSketchDoc())
                drawings.push_back(drawing);
    return drawings;
}

// Null when no open drawing has the id, for instance because it was closed since a script took the
// id.
CSketchDoc* App::FindSketchDocById(int id) const
{
    for (CSketchDoc* drawing : GetAllOpenSketchDocs())
        if (drawing->GetDocumentID() == id)
            return drawing;
    return nullptr;
}

// False covers three cases: the drawing has no open document, it has no changes, or the save
// itself returned false. An unmodified drawing is not written even when the path names a new file.
bool App::SaveSpecificDocIfModified(CSketchDoc* drawing, const std::u16string& path)
{
    KsDocument* document = GetKsDocumentForSketchDoc(drawing);
    if (!document || !drawing->IsModified())
        return false;
    if (path.empty())
        return document->Save();
    return document->SaveAsFile(revozodod::filesupport::File(path));
}

bool App::CloseAllPlayerDocuments()
{
    // The loop walks its own copy of the list, so closing a document does not disturb the
    // iteration.
    std::vector<BaseDocument*> documents;
    GetAllOpenDocuments(documents);
    bool closed = false;
    // The call stands before "|| closed" on purpose: the other way round, the first successful
    // close would short-circuit the rest and leave them open. The result is true when at least one
    // document closed.
    for (BaseDocument* document : documents)
        if (document && document->IsSwfDocument())
            closed = CloseSpecificDocument(document, false) || closed;
    return closed;
}

void App::SetAllDocumentsModifiedFlag(bool modified)
{
    std::vector<BaseDocument*> documents;
    GetAllOpenDocuments(documents);
    for (BaseDocument* document : documents)
        if (document)
            document->SetDirty(modified);
}

// Flushes the pages, symbols and media of the open drawings, passing over the one given. Null
// spares none, which is how the script service calls it.
void App::FlushMemory(CSketchDoc* except)
{
    for (CSketchDoc* drawing : GetAllOpenSketchDocs()) {
        if (drawing == except)
            continue;
        drawing->FlushPages();
        drawing->FlushSymbols();
        drawing->FlushMedia();
    }
}

// Fills a table of callbacks and hands it over whole at the end. Nearly all of them capture this,
// so RemoveScriptHost has to replace the table before the App goes away.
void App::InstallApplicationScriptServices()
{
    JSObjKesto::AppServices services;
    services.openDrawings = [this] { return GetAllOpenSketchDocs(); };
    services.findDrawingById = [this](int id) { return FindSketchDocById(id); };
    services.hasStageView = [this](CSketchDoc* drawing) { return GetTarvelSketchViewForSketchDoc(drawing) != nullptr; };
    services.openDocument = [this](const CString& path) {
        // A document that cannot be opened reaches the script as false instead of an exception.
        // Only DocumentOpenError is turned into a result; other exceptions pass through.
        try {
            // An empty path is passed on as a null file, not as a file with an empty name.
            if (path.IsEmpty())
                return OpenDocument(nullptr) != nullptr;
            revozodod::filesupport::File file(path.Str());
            return OpenDocument(&file) != nullptr;
        } catch (const DocumentOpenError&) {
            return false;
        }
    };
    services.activeDrawing = [this] { return GetActiveSketchDoc(); };
    services.saveAllOpenDocuments = [this] { SaveAllOpenDocuments(); };
    services.setAllDocumentsModifiedFlag = [this](bool modified) { SetAllDocumentsModifiedFlag(modified); };
    services.quitApp = [this] { QuitApp(); };
    services.saveSpecificDocIfModified = [this](CSketchDoc* drawing, const CString& path) {
        return SaveSpecificDocIfModified(drawing, path.Str());
    };
    services.getSaveFileNameFromDialog = [this](CSketchDoc* drawing) {
        KsDocument* document = GetKsDocumentForSketchDoc(drawing);
        std::optional<revozodod::filesupport::File> file;
        if (document)
            file = GetSaveFileNameFromDialog(*document);
        // An empty string stands for both a drawing without an open document and a dialog that
        // gave no file.
        return file ? CString(file->FullPath()) : CString();
    };
    services.setActiveWindow = [this](CSketchDoc* drawing) {
        if (KsDocument* document = GetKsDocumentForSketchDoc(drawing))
            SetActiveWindow(document);
    };
    services.closeAllPlayerDocuments = [this] { return CloseAllPlayerDocuments(); };
    services.bringToForeground = [this] { BringToForeground(); };
    services.recentFiles = [this] {
        std::vector<std::u16string> listed;
        GetRecentFilesList(listed);
        return std::vector<CString>(listed.begin(), listed.end());
    };
    services.isFontValid = [](const CString& name) { return EditorFontsFromManager::Get().FindFont(name); };
    services.flushMemory = [this] { FlushMemory(nullptr); };
    services.writeRecoveryCopies = [this] {
        std::vector<BaseDocument*> documents;
        // Documents other than drawings are covered too, but only those with unsaved changes get a
        // copy.
        GetAllOpenDocuments(documents);
        for (BaseDocument* document : documents)
            if (document && document->DoIsDirty())
                document->DoAutoRecover();
    };
    services.runNamedCommand = [this](const CString& name) {
        // An id of 0 means the name is not a known command, and the request is dropped.
        if (const std::int32_t id = CommandID(name.ToUtf8().c_str()))
            orrin::uisupport::CommandRouter::Get().HandleCommand(id);
    };
    // The Actions panel, the create-class dialog and the New Document
    // kinds come with the main window (ApplicationWindow).
    JSObjKesto::SetAppServices(std::move(services));
}

// The callbacks go first and in every case, because they point to this App even when the
// interpreter was made elsewhere. The interpreter and the document factory are removed only when
// this App owns the host.
void App::RemoveScriptHost()
{
    JSObjKesto::SetAppServices({});
    JSDeferClose::SetActions({});
    if (!m_ownsScriptHost)
        return;
    // Cleared before the teardown, so a second call returns above and does not destroy the
    // interpreter again.
    m_ownsScriptHost = false;
    JSInterp::DestroyInstance();
    JsksDoc::SetJsksDocFactory(nullptr);
}

// Needs m_commands to exist, and has to run before RefreshCommandsMenu, which builds its item ids
// from the range reserved here.
void App::SetupScriptCommandHandlers()
{
    AppCommandHandler& commands = *m_commands;
    if (const std::int32_t id = CommandID("Commands.RunCommand")) {
        commands.RegisterCommandFunctions(
            id,
            [this](std::int32_t) {
                // A cancelled dialog gives an empty list, so nothing runs. Several chosen files
                // run one after the other, and a failing one does not stop the next.
                for (const std::u16string& path : ChooseScriptToRun())
                    RunScriptFile(path);
                return true;
            },
            [](EnablementParms& parms) {
                parms.enabled = JSInterp::GetInstance() != nullptr;
                return true;
            });
    }
    // The range registered below includes its last id, hence the minus one: if the first id were
    // 5000, the last would be 5199, and id 5003 would mean the script at index 3.
    m_savedCommandsFirst = orrin::uisupport::SyntheticCmdMgr::Get().ReserveCmdRange(kSavedCommandsLimit);
    commands.RegisterCommandRangeFunctions(
        m_savedCommandsFirst, m_savedCommandsFirst + kSavedCommandsLimit - 1,
        [this](std::int32_t id) {
            const std::size_t index = static_cast<std::size_t>(id - m_savedCommandsFirst);
            // Listed again because m_savedCommands keeps only titles, not paths. The index test
            // covers a listing that has become shorter since the menu was built.
            const std::vector<std::filesystem::path> files = SavedCommandScripts();
            if (index < files.size())
                RunScriptFile(revozodod::utility::UTF8to16(files[index].string()));
            return true;
        },
        [this](EnablementParms& parms) {
            const std::size_t index = static_cast<std::size_t>(parms.commandID - m_savedCommandsFirst);
            // Tests against the titles the menu was built from, which avoids reading the folders
            // for each item. With three scripts listed, only the first three ids of the range are
            // enabled.
            parms.enabled = JSInterp::GetInstance() && index < m_savedCommands.size();
            return true;
        });
}

void App::RefreshCommandsMenu()
{
    // The titles are renewed before the menu is looked up, so they are current even when there is
    // no menu; the enabling of the items and GetCurCommands read them.
    m_savedCommands.clear();
    for (const std::filesystem::path& file : SavedCommandScripts())
        m_savedCommands.push_back(revozodod::utility::UTF8to16(file.stem().string()));
    auto menu = GetMenu(u"CommandsMenu");
    if (!menu)
        return;
    // The items of the menu resource stay; the scripts follow them.
    if (m_commandsMenuFixedItems < 0)
        m_commandsMenuFixedItems = menu->GetItemCount();
    // Takes away the separator and scripts of the last refresh. With 4 fixed items and 3 scripts
    // the menu holds 8 items, and those from index 4 on go. The fixed count is taken once, before
    // any script is appended, since a later count would include them.
    menu->RemoveItemsFrom(m_commandsMenuFixedItems);
    // Without scripts the menu ends at its fixed items, with no trailing separator.
    if (m_savedCommands.empty())
        return;
    menu->AppendSeparator();
    // Item i gets the first id plus i, which the range handlers turn back into the index.
    for (std::size_t i = 0; i < m_savedCommands.size(); ++i)
        menu->AppendItem(m_savedCommands[i], m_savedCommandsFirst + static_cast<std::int32_t>(i));
}

// Maps the command id of each saved script to its full path, by pairing a new listing with the
// titles of the menu position by position. Positions whose titles differ are left out.
std::map<std::uint32_t, std::u16string> App::GetCurCommands() const
{
    std::map<std::uint32_t, std::u16string> commands;
    const std::vector<std::filesystem::path> files = SavedCommandScripts();
    // Only files the menu shows under the same title: a file added since the
    // menu was listed has no id yet.
    for (std::size_t i = 0; i < files.size() && i < m_savedCommands.size(); ++i)
        if (revozodod::utility::UTF8to16(files[i].stem().string()) == m_savedCommands[i])
            commands[static_cast<std::uint32_t>(m_savedCommandsFirst) + static_cast<std::uint32_t>(i)] =
                revozodod::utility::UTF8to16(files[i].string());
    return commands;
}

// Returns the chosen paths, or an empty list when the dialog is cancelled, so callers can loop
// over it without a test.
std::vector<std::u16string> App::ChooseScriptToRun()
{
    nubraui::dialogs::FileDialogRequest request;
    request.title = ScriptMenuText("$$$/IDS_RUN_COMMAND_TITLE=Run Command");
    request.filters = {
        {ScriptMenuText("$$$/FileDialogFilter/JSKSDocument=Kesto JavaScript File (*.jsks)"), u"jsks"},
    };
    // With the error code the folder check does not throw; a missing or unreadable folder just
    // leaves the dialog without an initial folder.
    std::error_code error;
    const std::filesystem::path folder = SavedCommandsFolder();
    if (!folder.empty() && std::filesystem::is_directory(folder, error))
        request.initialFolder = revozodod::utility::UTF8to16(folder.string());
    const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileOpenDialog(request);
    return result.chosen ? result.paths : std::vector<std::u16string>{};
}

// Runs a script file for both the dialog and the menu items. Without an interpreter it returns
// kNoScope and touches neither the exit status nor the menu. A failure sets the exit status to 1,
// and a later success does not set it back.
int App::RunScriptFile(const std::u16string& path)
{
    JSInterp* host = JSInterp::GetInstance();
    if (!host)
        return scriptoutcome::kNoScope;
    const int outcome = host->RunCommand(CString(path), nullptr, true);
    // A run without the window fails its exit status; in a window session
    // the failure was shown to the user and the status is that of the quit.
    if (outcome != scriptoutcome::kSuccess && m_quitAfterLoad)
        m_exitStatus = 1;
    if (m_quitAfterLoad)
        std::cerr.flush();
    // The script may have changed the files in the Commands folders, so the menu is listed again
    // whether the run succeeded or not.
    RefreshCommandsMenu();
    return outcome;
}

}  // namespace kestopro
