// The application object: start-up and shut-down as ordered tables of named
// hooks, the command line, idle time and timers, the application's commands
// and menus, and the open documents.
//
// One App lives on main's stack. It runs on a user interface front (the
// toolkit's, or orrin's HeadlessFront in tests) and never talks to the
// toolkit itself.
#pragma once

#include "AppDocuments/Documents.h"
#include "Application/Application.h"
#include "Application/HookTable.h"
#include "orrin/AppBase.h"
#include "orrin/Commands.h"
#include "orrin/Messaging.h"
#include "revozodod/FileSupport.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrin::uisupport {
class Menu;
class Timer;
class UI_XMLMenuParser;
} // namespace orrin::uisupport

// Milliseconds from the start of main to the end of the shell's start-up.
extern std::uint32_t appInitTime;

class CSketchDoc;
class CSketchView;
class TarvelSketchView;
class SketchViewPanel;

namespace pellowhost {
class PellowPanel;
class PellowWorkspace;
} // namespace pellowhost

namespace kestopro {

class KsDocument;
class ResourceManager;
class SketchViewPanelHost;

// Fixed command id ranges. The command registry's ids begin at
// kFirstNamedCommandID: from there up a command no handler answers for is
// disabled.
constexpr std::int32_t kFirstNamedCommandID = 32768;
constexpr std::int32_t kFirstRecentFileCommandID = 33800;
constexpr std::int32_t kLastRecentFileCommandID = 33810;
constexpr std::size_t kRecentFilesLimit = 10;
// The application's name as the window and its message boxes show it.
constexpr const char16_t* kApplicationName = u"Kesto Pro";
// The preference section that keeps the recent files between runs.
constexpr const char16_t* kRecentFilesSection = u"RecentFiles";

// What Help > About shows: the application's name and version first.
std::string AboutText();
constexpr std::int32_t kWindowListSize = 100;

// The application object of the shell, the one the areas below it reach
// through Application::Get.
class App : public Application {
public:
    // `launchTimeStamp` is the number of seconds since the launch began (0
    // when unknown). Reserves the synthetic ids, disables unanswered
    // commands from kFirstNamedCommandID, limits the recent files to 10
    // (kept in the preferences between runs) and registers the
    // application's own start-up and shut-down hooks.
    explicit App(double launchTimeStamp = 0);
    ~App() override;

    static App* GetApp();

    // ---- start-up and shut-down
    HookTable& GetInitializationHooks() override { return m_initHooks; }
    HookTable& GetInitApplicationHooks() override { return m_initAppHooks; }
    HookTable& GetTerminationHooks() override { return m_termHooks; }
    // Command names map to ids once the step "RegisterApplicationCommands"
    // has loaded the registry: handlers that are bound by name belong in a
    // hook of that step (they run after the application's own).
    // The shell's start-up: runs the initialisation table (InitApplication
    // is one of its steps), then builds the menus from "OrrinMainMenu" and
    // "MainMenu" and shows the main window. Raises on a failed step.
    void Initialize();
    void InitApplication();
    // Stops the timers and runs the termination table; runs once.
    void TerminateApplication();
    bool IsTerminated() const { return m_terminated; }
    // The plug-in host: started in the step "PlugInHost" of InitApplication
    // (no host procedures, no plug-ins folder, no options); the application
    // then holds its "BR Basic Suite" (API 4) until the workspace goes, and
    // ends it in the shut-down step "PlugInHost".
    bool IsPlugInHostRunning() const { return m_plugInHostRunning; }
    // A test seam: told "Basic Suite <acquire count>" after the application
    // acquired or released its suite and "BRTerm" once the host ended.
    void SetPlugInHostReport(std::function<void(const std::string&)> report) { m_plugInHostReport = std::move(report); }
    // The launch time (seconds since the epoch) given by main's time stamp.
    double GetLaunchTime() const { return m_launchTime; }

    // ---- the command line and the main loop
    // arguments[0] is the program. "UnitTest..." as arguments[1] runs the
    // built-in tests and returns without an event loop; otherwise
    // "-AlwaysRunJSKS" and "-SilkTest" set the launch mode,
    // "--quit-after-load" makes the run non-interactive, other arguments not
    // beginning with "-" are documents to open (what open-file events bring
    // on other systems), and the event loop runs.
    void ProcessCommandLineParamsAndRunEventLoop(const std::vector<std::u16string>& arguments);
    int GetLaunchMode() const override { return m_launchMode; }
    // The command line sets the launch mode; tests set it here.
    void SetLaunchMode(int mode) { m_launchMode = mode; }
    int GetTestRunMode() const { return m_testRunMode; }
    bool GetQuitAfterLoad() const { return m_quitAfterLoad; }
    // The built-in test runner of "UnitTest" runs; it answers the run's exit
    // status (1 when a check failed).
    using UnitTestRunner = std::function<int(const std::vector<std::u16string>&)>;
    void SetUnitTestRunner(UnitTestRunner runner) { m_unitTestRunner = std::move(runner); }
    // Where the non-interactive run reports (standard output by default).
    void SetReportStream(std::ostream* stream) { m_report = stream; }
    // 0, or 1 when a document given on the command line could not be opened
    // or a check of the built-in tests failed.
    int GetExitStatus() const { return m_exitStatus; }

    void DoIdle() override;
    // Closes the documents last to first, each with its save prompt; a
    // cancel stops the quit.
    bool DoAppCanQuit() override;

    // The one-second timer's work (the inter-application message pump).
    void SetInterAppMessagePump(std::function<void()> pump) { m_messagePump = std::move(pump); }
    // The one-second timer's turn (and the idle time's): the pump runs
    // unless a script is running or a document folder is being read, when
    // the messages wait for the next turn.
    void DoHarrowbyTimerNotify();
    static bool InterAppMessagesMayRun();
    // Help > Manage Extensions: starts the extension manager (or the
    // installer service for it); says so when neither can be found. The
    // launcher's result.
    int ManageExtensions();
    // Minutes counted by the 60-second timer; every auto-recovery interval
    // (preference "Application"/"AutoRecoverIntervalMinutes", 10 by
    // default) after its phase, each registered document is asked to
    // recover.
    int GetMinuteCount() const { return m_minutes; }
    void SetAutoRecoverIntervalMinutes(int minutes) override { m_autoRecoverInterval = minutes > 0 ? minutes : 10; }
    // The recovery copy follows the work: a registered document that
    // changed gets its copy (BeginAutoRecover) once no change came for
    // kEarlyAutoRecoverDelayMs, or kLongestAutoRecoverWaitMs after its first
    // change not yet in a copy while changes go on; never while a script
    // runs or a folder document is read, nor while the document's previous
    // copy is still under way (the next one follows it). The timer looks
    // every kAutoRecoverTickMs while changes wait or copies are under way.
    void AutoRecoverSoon(BaseDocument* document) override;
    static constexpr int kEarlyAutoRecoverDelayMs = 3000;
    static constexpr int kLongestAutoRecoverWaitMs = 30000;
    static constexpr int kAutoRecoverTickMs = 250;
    // Registers the document with the auto-recovery timer at the present
    // minute (again: a new phase); StopAutoRecover removes it.
    void StartAutoRecover(BaseDocument* document) override;
    void StopAutoRecover(BaseDocument* document) override;
    // Every open document starts a new auto-recovery phase now, or leaves
    // the timer (auto-recovery switched on or off in the preferences).
    void RestartAutoRecover() override;
    void PauseAutoRecover() override;

    // ---- auto-recovery copies
    // The paths of the recovery copies that exist (no repeats, compared
    // ignoring case), kept in "AutoRecoverFilenames.txt" of the user
    // configuration folder, one UTF-8 path and a line feed per copy.
    bool AddActiveAutoRecoverFilename(const std::u16string& path) override;
    bool RemoveActiveAutoRecoverFilename(const std::u16string& path) override;
    bool IsActiveAutoRecoverFilename(const std::u16string& path) const override;
    const std::vector<std::u16string>& GetActiveAutoRecoverFilenames() const { return m_autoRecoverFiles; }
    // Rewrites the list file (beside it, then renamed over it); nothing
    // without a configuration folder.
    void SaveActiveAutoRecoverFilenames() override;
    // Reads the list file (lines over 1023 bytes, missing files and repeats
    // are skipped) and offers to open the copies it names.
    void LoadActiveAutoRecoverFilenames();
    static std::u16string GetAutoRecoverListPath();

    // ---- commands and menus
    AppCommandHandler& GetCommandHandler() override { return *m_commands; }
    std::int32_t CommandID(const char* name) const override;
    std::shared_ptr<orrin::uisupport::Menu> GetMenu(const std::u16string& id) const override;
    std::shared_ptr<orrin::uisupport::Menu> GetGotoMenu() const { return GetMenu(u"GotoMenu"); }
    std::shared_ptr<orrin::uisupport::Menu> GetWSMenu() const { return GetMenu(u"WSMenu"); }
    const std::vector<std::shared_ptr<orrin::uisupport::Menu>>& GetMenuBar() const { return m_menuBar; }
    void UpdateDocumentsWindowMenu() override;
    void UpdateRecentFilesMenu();
    void UpdateMenusForActiveDoc() override;
    std::int32_t GetFirstWindowListCommandID() const { return m_windowListFirst; }
    // Keyboard shortcuts: the command table's, changed by the shortcut set
    // the preference "Settings"/"currentShortcutSet" names (the file of that
    // name with ".xml" in the "Shortcuts" folder of the user's configuration
    // folder; none for an empty name). A set that cannot be read or used is
    // reported and the command table's shortcuts stay in effect. The menus
    // show the shortcuts of their commands.
    void LoadKeyboardShortcuts();

    // Brings the application to the front when it is not there.
    void BringToForeground() override;
    // Dispatches the pending user-interface events one by one, waiting up
    // to half a second for each next one; returns when none comes in time.
    void ModalPumpEventQueue();

    ResourceManager* GetResourceManager() const override { return m_resources.get(); }
    void SetResourceManager(std::unique_ptr<ResourceManager> resources);

    // ---- documents
    // Opens the file (a null file makes a new untitled drawing document), or
    // brings it to the front when it is open already; the document becomes
    // the active one. Raises DocumentOpenError. The flag has no effect.
    BaseDocument* OpenDocument(revozodod::filesupport::File* file, bool unused = false) override;
    // Opens the file as OpenDocument does, without listing it in the recent
    // files: a file the program made for itself (a Test Movie's movie, a
    // recovery copy offered at the start) is no document the user opened.
    BaseDocument* OpenDocumentOutsideRecentFiles(revozodod::filesupport::File& file);
    // A new untitled drawing document of a drawing kind: 4 ActionScript
    // 3.0, 5 desktop application, 7 and 8 the two phone application kinds
    // (each with its stage size and publish defaults); it opens in a tab and
    // becomes the active document. Null for any other kind.
    BaseDocument* CreateKSADocument(int sketchDocKind) override;
    // What the New Document dialog's document types make, at once: 0 to 3
    // drawing documents of the kinds 4, 5, 8 and 7; 4 and 5 new untitled
    // ActionScript and JSKS script documents; 6 and 7 run the class
    // dialog for a class or an interface (null); any other type nothing.
    // Each document made is a usage event of its own.
    BaseDocument* CreateNewDocument(int documentType) override;
    // Runs the class dialog for a class (false) or an interface (true);
    // the window installs it.
    using ClassDialogRunner = std::function<void(bool isInterface)>;
    void SetClassDialogRunner(ClassDialogRunner runner) { m_classDialog = std::move(runner); }
    // File > New...: the New Document dialog, on the tab and choices the
    // preferences remember; without one installed (the window installs it)
    // a new ActionScript 3.0 drawing at once.
    void DoFileNewDialog();
    void SetNewDocumentDialogRunner(NewDocumentDialogRunner runner) override { m_newDocumentDialog = std::move(runner); }
    // An untitled copy of a template document, in a tab and made current;
    // the copy remembers the template's file. Raises DocumentOpenError.
    BaseDocument* OpenTemplateFile(const revozodod::filesupport::File& file) override;
    // File > Save as Template... of a drawing document; the window installs
    // it, and the command stays disabled without one.
    void SetSaveAsTemplateRunner(SaveAsTemplateRunner runner) override { m_saveAsTemplate = std::move(runner); }
    const SaveAsTemplateRunner& GetSaveAsTemplateRunner() const override { return m_saveAsTemplate; }
    std::u16string GetNextDefaultTitle();
    BaseDocument* GetActiveDocument() const override { return m_activeDocument; }
    BaseDocument* GetActiveKsDocument() const override;
    void SetActiveDocument(BaseDocument* document) override;
    bool SetActiveWindow(BaseDocument* document) override;
    // Open documents in the order of the Window menu.
    void GetAllOpenDocuments(std::vector<BaseDocument*>& out) const override;
    BaseDocument* GetBaseDocumentIfOpen(const revozodod::filesupport::File& file) const override;
    bool IsDocumentAlreadyOpen(const std::u16string& path, const BaseDocument* except) const override;
    // Opens a drawing file invisibly for a preview: no window, no recent
    // file, no auto-recovery; null when the file cannot be read. The caller
    // closes (OnCloseDocument) and deletes it.
    std::unique_ptr<KsDocument> OpenPreviewDocumentFile(const revozodod::filesupport::File& file) const override;
    // Opens a drawing file invisibly as a library only (nothing in it can be
    // changed) and hands it to an external Library panel that waits for one
    // (SetKsDocForExternalLibrary). False when the file cannot be read or no
    // panel took the document (it is then closed).
    bool OpenAndAttachToLibraryPanel(const revozodod::filesupport::File& file) override;
    bool AreAnyDocumentsOpen(bool modifiedOnly) const override;
    // Without force a refusal of the document keeps it open (false).
    bool CloseSpecificDocument(orrin::document::DocumentInterface* document, bool force) override;
    // Reads the document again from its file, unasked: it closes without
    // saving and its file opens in its place. Nothing happens to a document
    // that cannot be reverted (no changes, or its file gone or read-only).
    // True when it was reverted.
    bool RevertDocument(BaseDocument* document) override;
    // prompt false first marks every document unmodified. Closes last to
    // first; the first refusal stops. True when all are closed.
    bool CloseAllOpenDocuments(bool prompt) override;
    // The session ends without questions (the program was told to stop):
    // every document closes unasked and keeps its auto-recovery copy, which
    // the next start offers to reopen.
    void CloseDocumentsForEndOfSession();
    bool IsEndingSession() const override { return m_endingSession; }
    void SaveAllOpenDocuments() override;
    // Asks for a file to save an untitled document as; none by default.
    using SaveFileChooser = std::function<std::optional<revozodod::filesupport::File>(BaseDocument&)>;
    void SetSaveFileChooser(SaveFileChooser chooser) { m_saveChooser = std::move(chooser); }
    std::optional<revozodod::filesupport::File> GetSaveFileNameFromDialog(BaseDocument& document) override;
    // Asks for files to open (File > Open): the open dialog with the
    // document types unless a chooser is set.
    using OpenFileChooser = std::function<std::vector<std::u16string>()>;
    void SetOpenFileChooser(OpenFileChooser chooser) { m_openChooser = std::move(chooser); }
    DocumentKindRegistry& GetDocumentKinds() { return m_documentKinds; }

    // ---- scripts (the Commands menu)
    // Runs a script file as a command of the active document (one undo
    // step); the script host's outcome code (3 without a host).
    int RunScriptFile(const std::u16string& path);
    // The scripts of the Commands folder, by title, as the menu lists them.
    const std::vector<std::u16string>& GetSavedCommands() const override { return m_savedCommands; }
    // The menu's saved commands: command id to script file.
    std::map<std::uint32_t, std::u16string> GetCurCommands() const override;
    // Lists the Commands folder's scripts in the Commands menu again.
    void RefreshCommandsMenu() override;
    // Asks for a script to run (Commands > Run Command...): the open dialog
    // for script files.
    std::vector<std::u16string> ChooseScriptToRun();

    // ---- the panel workspace (ui/pellow lies above the shell, so main
    // installs how it is made)
    void SetWorkspaceFactory(WorkspaceFactory factory) override { m_workspaceFactory = std::move(factory); }
    // Makes the workspace once with the factory; null without one. The
    // application keeps it until it is destroyed.
    pellowhost::PellowWorkspace* InitWorkspace() override;
    pellowhost::PellowWorkspace* GetPanelWorkspace() const override { return m_workspace.get(); }
    // The desktop's request to show the application again goes to the
    // workspace (it installs the handler; none: nothing happens).
    void DoHandleReopenEvent() override;
    // Files dropped on the main window open as chosen files do: drawings
    // in their tabs, scripts as the script open question answers (in
    // their script tab without one).
    void DoOpenDroppedFiles(const std::vector<std::u16string>& files) override;
    void SetReopenHandler(std::function<void()> handler) override { m_reopenHandler = std::move(handler); }
    // Asks whether a script file (".jsks") that comes from outside (a
    // launch argument, a file dropped on the window) runs as a command or
    // opens for editing; `cancelled` does neither. The window installs its
    // dialog; without one the file opens.
    using ScriptOpenQuestion =
        std::function<void(const revozodod::filesupport::File& file, bool& runAsCommand, bool& cancelled)>;
    void SetScriptOpenQuestion(ScriptOpenQuestion question) { m_scriptOpenQuestion = std::move(question); }
    // The current document tab takes the keyboard focus back (after a
    // dialog was cancelled); `flag` is kept for callers.
    void RequestDocumentTabTakeFocus(bool flag) override;
    // The start page, shown while no document is open, loads its movie again
    // (nothing while a document is open or without a start page).
    void ReloadStartPage() override;
    void SetStartPageReloader(std::function<void()> reload) override { m_startPageReloader = std::move(reload); }
    // The panel of the active document tab, or null: the workspace answers.
    using ActiveDocumentPanelQuery = std::function<pellowhost::PellowPanel*()>;
    void SetActiveDocumentPanelQuery(ActiveDocumentPanelQuery query) { m_activeDocumentPanel = std::move(query); }
    pellowhost::PellowPanel* GetActiveDocumentPanel() const override
    {
        return m_activeDocumentPanel ? m_activeDocumentPanel() : nullptr;
    }

    // ---- document tabs (none without the tabs' SketchViewPanelHost)
    void SetSketchViewPanelHost(SketchViewPanelHost* host) { m_panelHost = host; }
    SketchViewPanelHost* GetSketchViewPanelHost() const override { return m_panelHost; }
    // The stage view commands act on: that of the current document tab, or
    // the one a script forces while it works there.
    CSketchView* GetActiveSketchView() const override;
    SketchViewPanel* GetActiveSketchViewPanel() const override;
    SketchViewPanel* GetSketchViewPanelForSketchView(CSketchView* view) const;
    // Opens a new stage tab for the document (current from then on) and
    // updates the menus; null without the tabs' SketchViewPanelHost.
    SketchViewPanel* OpenSketchViewPanel(BaseDocument* document, bool unused = true);
    // Numbers the stage tabs of each document (1 for its first tab, 2 for
    // the second, ...) in the tabs' order.
    void UpdateWindowCounts() override;
    // A second stage tab of the active drawing document (null without one).
    SketchViewPanel* DuplicateSketchViewPanel() override;
    // The stage tab showing the drawing, the current tab first; null when none.
    SketchViewPanel* GetSketchViewPanelForSketchDoc(CSketchDoc* drawing) const;
    // The drawing documents as the panels ask for them: the active one (that
    // of the current document tab's stage; null when none), the stage view
    // showing a drawing (the active view first, else the view of its
    // document's tab; null when none, as for a drawing opened only as a
    // library), the same view as the panel side's stage node, and the open
    // document holding a drawing (null when none).
    CSketchDoc* GetActiveSketchDoc() const override;
    // The drawings of the open drawing documents, in the Window menu's
    // order; the open drawing with the id (null: none).
    std::vector<CSketchDoc*> GetAllOpenSketchDocs() const;
    CSketchDoc* FindSketchDocById(int id) const;
    // Saves a modified drawing: to `path` (taken as its file) when not
    // empty, else its own save. True when it was written.
    bool SaveSpecificDocIfModified(CSketchDoc* drawing, const std::u16string& path) override;
    // Closes every movie document; true when one was closed.
    bool CloseAllPlayerDocuments();
    void SetAllDocumentsModifiedFlag(bool modified);
    // Every drawing but `except` lets go of what it reads back when needed.
    void FlushMemory(CSketchDoc* except);
    CSketchView* GetSketchViewForSketchDoc(CSketchDoc* drawing) const override;
    TarvelSketchView* GetTarvelSketchViewForSketchDoc(CSketchDoc* drawing) const;
    KsDocument* GetKsDocumentForSketchDoc(CSketchDoc* drawing) const override;

    // ---- messages
    void RegisterForDocumentViewActivationChangedMessage(
        orrin::messaging::Listener<DocumentViewActivationChangedMessage const&>& listener) override;
    void UnregisterForDocumentViewActivationChangedMessage(
        orrin::messaging::Listener<DocumentViewActivationChangedMessage const&>& listener) override;
    bool IsRegisteredForDocumentViewActivationChangedMessage(
        const orrin::messaging::Listener<DocumentViewActivationChangedMessage const&>& listener) const override
    {
        return m_viewActivation.HasListener(listener);
    }
    void NotifyDocumentViewActivationChanged(DocumentView* view) override;

private:
    void RegisterOwnHooks();
    void RegisterApplicationCommands();
    void SetupCommandHandlers();
    void SetupScriptCommandHandlers();
    void InstallScriptHost();
    void RemoveScriptHost();
    void StartPlugInHost();
    void ReleasePlugInHostSuite();
    void EndPlugInHost();
    void ReportPlugInHost(const std::string& line);
    void InstallApplicationScriptServices();
    void LoadMenus();
    void StartFontMenuFill();
    void ApplyShortcutsToMenus();
    void StartTimers();
    void StopTimers();
    void OnMinuteTimer();
    void OpenFromCommandLine(const std::u16string& path);
    // A script file from outside, asked about: true when it was run or the
    // user cancelled (nothing more to do), false when it is to be opened.
    bool RunOrSkipOutsideScript(const revozodod::filesupport::File& file);
    // The recent files from the preferences (at start-up) and back (at
    // shut-down, before the preferences are written).
    void ReadRecentFiles();
    void WriteRecentFiles() const;
    void OnAppActivation(const orrin::app::AppActivationMessage& message);
    void CheckDocumentsOnActivation();
    std::vector<std::u16string> ChooseFilesToOpen();
    void ReportWindowMenu();
    BaseDocument* AsBaseDocument(orrin::document::DocumentInterface* document) const;
    bool HasActiveDocumentCommand(orrin::uisupport::EnablementParms& parms) const;

    HookTable m_initHooks;
    HookTable m_initAppHooks;
    HookTable m_termHooks;
    double m_launchTime = 0;
    bool m_initialized = false;
    bool m_terminated = false;
    bool m_endingSession = false;
    bool m_firstIdle = true;

    const void* m_plugInBasicSuite = nullptr;
    bool m_plugInHostRunning = false;
    std::function<void(const std::string&)> m_plugInHostReport;

    int m_launchMode = kLaunchModeNormal;
    int m_testRunMode = 0;
    bool m_quitAfterLoad = false;
    int m_exitStatus = 0;
    UnitTestRunner m_unitTestRunner;
    std::ostream* m_report;

    std::unique_ptr<AppCommandHandler> m_commands;
    std::unique_ptr<ResourceManager> m_resources;
    std::unique_ptr<orrin::uisupport::UI_XMLMenuParser> m_menuParser;
    std::vector<std::shared_ptr<orrin::uisupport::Menu>> m_menuBar;
    int m_windowMenuFixedItems = -1;
    std::int32_t m_windowListFirst = 0;

    std::unique_ptr<orrin::uisupport::Timer> m_secondTimer;
    // The documents whose changes no recovery copy holds yet (with the
    // time since their last change and since their first), those whose copy
    // is under way, and the timer that follows them.
    struct ChangesWaiting {
        BaseDocument* document;
        int quietMs = 0;
        int waitedMs = 0;
    };
    std::vector<ChangesWaiting> m_earlyAutoRecover;
    std::vector<BaseDocument*> m_autoRecoverUnderWay;
    std::unique_ptr<orrin::uisupport::Timer> m_earlyAutoRecoverTimer;
    void FollowAutoRecover();
    BaseDocument* OpenDocumentListed(revozodod::filesupport::File* file, bool recent);
    void FollowAutoRecoverSoon();
    // Starts the document's copy; true when it is under way after.
    bool BeginAutoRecoverOf(BaseDocument* document);
    std::unique_ptr<orrin::uisupport::Timer> m_minuteTimer;
    std::function<void()> m_messagePump;
    int m_minutes = 0;
    int m_autoRecoverInterval = 10;
    std::vector<std::u16string> m_autoRecoverFiles;
    bool m_checkFilesOnIdle = false;
    std::unique_ptr<orrin::messaging::Listener<orrin::app::AppActivationMessage const&>> m_activationListener;

    DocumentKindRegistry m_documentKinds;
    BaseDocument* m_activeDocument = nullptr;
    // The open documents in the order they last became active, the latest
    // last: a movie's window that closes gives the front back to the
    // document the user came from.
    std::vector<BaseDocument*> m_activationOrder;
    // The document view the last activation message named.
    DocumentView* m_announcedView = nullptr;
    SketchViewPanelHost* m_panelHost = nullptr;
    WorkspaceFactory m_workspaceFactory;
    std::shared_ptr<pellowhost::PellowWorkspace> m_workspace;
    std::function<void()> m_startPageReloader;
    ActiveDocumentPanelQuery m_activeDocumentPanel;
    std::function<void()> m_reopenHandler;
    ScriptOpenQuestion m_scriptOpenQuestion;
    int m_untitledCount = 0;
    int m_untitledScriptCount = 0;
    SaveFileChooser m_saveChooser;
    ClassDialogRunner m_classDialog;
    NewDocumentDialogRunner m_newDocumentDialog;
    SaveAsTemplateRunner m_saveAsTemplate;
    OpenFileChooser m_openChooser;
    std::vector<std::u16string> m_savedCommands;
    std::int32_t m_savedCommandsFirst = 0;
    int m_commandsMenuFixedItems = -1;
    bool m_ownsScriptHost = false;
    orrin::messaging::Broadcaster<DocumentViewActivationChangedMessage const&> m_viewActivation;
};

} // namespace kestopro
