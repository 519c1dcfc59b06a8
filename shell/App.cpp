#include "SettingsSync/SyncEngine.h"
#include "shell/App.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ColorManagement/manager/SwatchProvider.h"
#include "ui/pellow/PellowPanel.h"
#include "ASCompiler/AuthASCJNIDozade.h"
#include "Java/JavaVMSupport.h"

#include "orrin/IdleTasks.h"
#include "AppDocuments/SketchViewPanelHost.h"
#include "AppFramework/SketchDocKinds.h"
#include "SketchView/SketchView.h"
#include "Components/manager/ComponentManager.h"
#include "Debugger/vrex/VREXConsoleCommands.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "DrawingTools/ToolManager.h"
#include "ImportExport/ExternalImportManager.h"

#include "FontManagement/EditorFonts.h"
#include "FontManagement/FontManager.h"
#include "JavaScript/Interp/JSInterp.h"
#include "Utility/TraceHost.h"
#include "Localization/Localizer.h"
#include "Preferences/KSPreferences.h"
#include "XKSBinding/KestoXKS.h"
#include "ExtensionInstaller/ExtensionInstaller.h"
#include "Utility/Language.h"
#include "Preferences/KestoHelp.h"
#include "Preferences/PemblyHelper.h"
#include "Preferences/PemblyLoader.h"
#include "shell/AppParts.h"
#include "shell/UsageReports.h"
#include "shell/ViewServices.h"
#include "Alerts/Alerts.h"
#include "Dialogs/TarvelProgressDialog.h"
#include "Preferences/PrefsUtils.h"
#include "Publish/DetectionSettings.h"
#include "ASCompilerShared/ActionScriptCompiler.h"
#include "SWFExport/SwfTagCache.h"
#include "XMLParser/LibXML2ParseHandler.h"
#include "orrin/Menus.h"
#include "orrin/Timers.h"
#include "Utility/ConfigurationFolders.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/CommandLine.h"
#include "AppDocuments/ApplicationViewSource.h"
#include "AppDocuments/KsDocument.h"
#include "AppDocuments/TextDocument.h"
#include "AppMessages/Messages.h"
#include "AppResources/ResourceManager.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "Utility/HarrowbyIdler.h"
#include "services/pluginhost/PluginHost.h"
#include "revozodod/UTF.h"
#include "nubraui/controls/Dialog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>

std::uint32_t appInitTime = 0;

namespace kestopro {

using orrin::uisupport::CommandRegistry;
using orrin::uisupport::CommandRouter;
using orrin::uisupport::EnablementParms;
using orrin::uisupport::Menu;
using orrin::uisupport::MenuItem;
using orrin::uisupport::Timer;
using revozodod::filesupport::File;
using revozodod::utility::UTF16to8;
using revozodod::utility::UTF8to16;

std::string AboutText()
{
    return ApplicationNameAndVersion() + "\n\nVector animation and interactive content, published as SWF movies.";
}

App::App(double launchTimeStamp)
    : m_initHooks("start-up", InitializationSteps()),
      m_initAppHooks("InitApplication", InitApplicationSteps()),
      m_termHooks("TerminateApplication", TerminationSteps()),
      m_report(&std::cout),
      m_commands(std::make_unique<AppCommandHandler>()),
      m_menuParser(std::make_unique<orrin::uisupport::UI_XMLMenuParser>())
{
    MakeCurrent();
    SetAppResourceManagerProc([]() -> ResourceManager* {
        App* app = App::GetApp();
        return app ? app->GetResourceManager() : nullptr;
    });
    // The areas below (the scripts' objects, the message boxes, the
    // selection, the timeline's track controls) read the stage views and the
    // view in front, and follow its activations, through the application.
    InstallApplicationViewSource();
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    m_launchTime = launchTimeStamp > 0 && launchTimeStamp < now ? now - launchTimeStamp : now;

    m_windowListFirst = orrin::uisupport::SyntheticCmdMgr::Get().ReserveCmdRange(kWindowListSize);
    // Every named command that no handler answers for shows disabled.
    CommandRouter::Get().AutoDisableUserCmds(kFirstNamedCommandID);
    CommandRouter::Get().SetApplicationHandler(m_commands.get());
    SetRecentFilesLimit(kRecentFilesLimit);

    m_secondTimer = std::make_unique<Timer>([this] { DoHarrowbyTimerNotify(); });
    m_minuteTimer = std::make_unique<Timer>([this] { OnMinuteTimer(); });
    struct ActivationListener : orrin::messaging::Listener<orrin::app::AppActivationMessage const&> {
        explicit ActivationListener(App& app) : m_app(app) {}
        void ListenToMessage(orrin::app::AppActivationMessage const& message) override { m_app.OnAppActivation(message); }
        App& m_app;
    };
    m_activationListener = std::make_unique<ActivationListener>(*this);
    m_activationListener->ListenTo(GetAppActivationNotifier());
    // The panel host's focus the selection follows, Find and Replace's
    // walk of the documents.
    InstallViewServices();
    RegisterOwnHooks();
}

App::~App()
{
    // The Text > Font fill started at start-up ends with the application: an
    // application destroyed without quitting (tests) leaves the font manager
    // behind, and a fill still running would outlive what it reads.
    if (auto* fonts = dynamic_cast<FontaroFontManager*>(FontaroFontManagerBase::PeekInstance()))
        fonts->JoinMenuThread();
    FontaroFontManager::SetActiveDocumentSource(nullptr);
    // The workspace's panels and commands go while the application's
    // handler is still there.
    m_activeDocumentPanel = nullptr;
    m_workspace.reset();
    // An application destroyed without quitting (tests) ends the host here.
    ReleasePlugInHostSuite();
    EndPlugInHost();
    StopTimers();
    CHarrowbyIdler::Get().Stop();
    m_activeDocument = nullptr;
    m_activationOrder.clear();
    m_announcedView = nullptr;
    while (!GetDocuments().empty())
        RemoveDocument(GetDocuments().back().get());
    RemoveScriptHost();
    if (CommandRouter::Get().GetApplicationHandler() == m_commands.get())
        CommandRouter::Get().SetApplicationHandler(nullptr);
    // The idle work queued for this application goes with it: a later start
    // in the same process (each test of a window program) never runs it.
    orrin::uisupport::IdleTaskQueue::Get().Clear();
    LeaveCurrent();
}

App* App::GetApp()
{
    // The shell's application is the only kind there is.
    return static_cast<App*>(Application::Get());
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

void App::RegisterOwnHooks()
{
    m_initHooks.Register("Localizer", [] { InstallLocalizer(); });
    m_initHooks.Register("ParserFactory", [] { InitParserFactory(); });
    m_initHooks.Register("ResourceManager", [this] {
        if (!m_resources)
            m_resources = std::make_unique<ResourceManager>(ResourceManager::FindResourceFolder());
    });
    m_initHooks.Register("InitApplication", [this] { InitApplication(); });
    // Handlers are bound by command id, so the application's own are bound
    // once the registry is loaded; hooks added to this step later run after
    // these two and may look names up too.
    m_initHooks.Register("RegisterApplicationCommands", [this] { RegisterApplicationCommands(); });
    m_initHooks.Register("RegisterApplicationCommands", [this] { SetupCommandHandlers(); });
    // Shortcut sets name commands, so they are read once the registry is.
    m_initHooks.Register("RegisterApplicationCommands", [this] { LoadKeyboardShortcuts(); });
    m_initAppHooks.Register("ReadPreferences", [this] {
        kestoprocore::InitPreferences();
        kestoprocore::CKestoHelp::Initialize();
        ReadRecentFiles();
    });
    // The current fill and stroke come from the preferences, and follow the
    // selection of each document view that becomes active (not a movie's).
    m_initAppHooks.Register("ReadPreferences", [this] {
        CColorManager::InitializeSettings();
        // The colour picker controls show the active document's swatches.
        KestoColorSwatchProvider::Instance();
        CColorManager::SetActiveDocumentIsMovieQuery([this] {
            pellowhost::PellowPanel* panel = GetActiveDocumentPanel();
            return panel && panel->GetTabType() == pellowhost::kTestMovieTab;
        });
        if (!IsRegisteredForDocumentViewActivationChangedMessage(theColorManager))
            RegisterForDocumentViewActivationChangedMessage(theColorManager);
    });
    // The shipped configuration (the HTML templates with their player check)
    // goes to the user's folder when it is new; the player versions go to
    // the local-data folder the check reads them from.
    m_initAppHooks.Register("FirstRunCopy", [] {
        const bool copied = SketchUtilities::CopyFirstRunConfiguration();
        CDetectionAssets::InstallShippedVersionsFile(copied);
    });
    // The font manager enumerates the fonts on its thread while start-up goes
    // on. An application destroyed without quitting (tests) waits for the
    // thread when its hooks go, so the thread never outlives it.
    struct FontEnumerationGuard {
        ~FontEnumerationGuard()
        {
            if (FontaroFontManagerBase* manager = FontaroFontManagerBase::PeekInstance())
                manager->WaitForInstallation();
        }
    };
    m_initAppHooks.Register("FontManager", [this, guard = std::make_shared<FontEnumerationGuard>()] {
        // A plain manager that a lower area made before the application
        // started (without the application's font items) gives way to the
        // application's own.
        if (FontaroFontManagerBase* known = FontaroFontManagerBase::PeekInstance();
            known && !dynamic_cast<FontaroFontManager*>(known))
            FontaroFontManagerBase::DeleteInstance();
        FontaroFontManager::StartInstance();
        tarvel::utils::PrefsUtils::SetFontEngine(&EditorFontsFromManager::Get());
        // Shared fonts resolve through the font items of the document in front.
        FontaroFontManager::SetActiveDocumentSource([this]() -> CDocumentModel* { return GetActiveSketchDoc(); });
    });
    m_initAppHooks.Register("PlugInHost", [this] { StartPlugInHost(); });
    // The inter-application messaging starts under the application's
    // specifier; its pump runs each second and at idle time.
    m_initAppHooks.Register("InterAppMessageTimer", [this] {
        CStringZ specifier;
        specifier.LoadString("$$$/private/IDS_APP_SPECIFIER=kesto-13.0");
        if (!CHarrowbyIdler::Get().Start(specifier.Str()))
            std::cerr << "kestopro: the inter-application messaging did not start\n";
        if (!m_messagePump)
            m_messagePump = [] { CHarrowbyIdler::Get().CheckHarrowbyMessages(); };
        // The messaging extension's logging switches.
        CHarrowbyIdler::Get().SetLoggingReader([](bool& incoming, bool& outgoing) {
            incoming = kestoprocore::KSPreferences::GetProfileBool(u"Harrowby", u"LogIncoming", false);
            outgoing = kestoprocore::KSPreferences::GetProfileBool(u"Harrowby", u"LogOutgoing", false);
        });
        StartTimers();
    });
    // ActionScript 3 compiles run on the hosted compiler, whose Java virtual
    // machine starts on the first compile.
    m_initAppHooks.Register("JavaEnvironment", [] { AuthASCJNIDozade::Install(); });
    // The copies of a session that ended without closing its documents are
    // offered once the application runs.
    m_initAppHooks.Register("AutoRecoverReopen", [this] {
        m_autoRecoverInterval = kestoprocore::KSPreferences::GetProfileInt(u"Application",
                                                                           u"AutoRecoverIntervalMinutes", 10);
        if (m_autoRecoverInterval <= 0)
            m_autoRecoverInterval = 10;
        // A test run offers nothing: nobody is there to answer.
        PostToEventLoop([this] {
            if (m_testRunMode != 1)
                LoadActiveAutoRecoverFilenames();
        });
    });
    m_termHooks.Register("StopTimers", [this] {
        StopTimers();
        // Its endpoints go with it.
        CHarrowbyIdler::Get().Stop();
    });
    // Saves the missing-font map.
    m_termHooks.Register("FontManager", [] {
        tarvel::utils::PrefsUtils::SetFontEngine(nullptr);
        FontaroFontManager::DeleteInstance();
    });
    // The compiler's process-wide tables.
    m_termHooks.Register("ActionScriptCompiler", [] { ActionScriptCompiler::Shutdown(); });
    // The publish cache deletes its folder.
    m_termHooks.Register("SWFTagCache", [] { SwfTagCache::Terminate(); });
    m_termHooks.Register("PreferencesManager", [this] { WriteRecentFiles(); });
    // The importer plug-ins are shut down and unloaded.
    m_termHooks.Register("ExternalImporters", [] { CExternalImportManager::DeleteInstance(); });
    m_termHooks.Register("WritePreferences", [] {
        if (!kestoprocore::TerminatePreferences())
            throw std::runtime_error("a preference section could not be written");
    });
    // The workspace's hold on the host goes first: the workspace of this
    // program is torn down after the shut-down steps, the host with them.
    m_termHooks.Register("PlugInHost", [this] {
        ReleasePlugInHostSuite();
        EndPlugInHost();
    });
    m_termHooks.Register("JavaVirtualMachine", [] { JavaVMSupport::Shutdown(); });
    // The script files' breakpoints are kept for the next run.
    // The developer console's "vrex.bp.add" and "vrex.bp.remove".
    RegisterVREXConsoleCmds();
    m_termHooks.Register("Debugger", [] {
        UnregisterVREXConsoleCmds();
        CVrexDebugManager::Terminate();
    });
    // The installed components ask the windows which files are open and
    // which drawing is active; their documents close before the application.
    CComponentManager::SetHooks({[this](const CString& path) { return IsDocumentAlreadyOpen(path.Str(), nullptr); },
                                 [this] { return GetActiveSketchDoc(); }, nullptr});
    m_termHooks.Register("Components", [] {
        CComponentManager::Terminate();
        CComponentManager::SetHooks({});
    });
    // The tools go with the application: the text tool's style holds keys of
    // the font manager that went before, and a second start in one process
    // (each test of a window program) builds its tools anew.
    m_termHooks.Register("ToolManager", [] { CKestoToolManager::DeleteInstance(); });
    InstallScriptHost();
    RegisterUsageReports(*this);
    // The parts the program adds (the importer plug-ins' modules).
    appparts::Run(*this);
}

// The recent files: keys "File1" (the most recent) to "File10" of the
// preference section "RecentFiles", an empty text for an unused place.
static std::u16string RecentFileKey(std::size_t index)
{
    return u"File" + UTF8to16(std::to_string(index + 1));
}

void App::ReadRecentFiles()
{
    std::vector<std::u16string> listed;
    for (std::size_t i = 0; i < kRecentFilesLimit; ++i) {
        const std::u16string path =
            kestoprocore::KSPreferences::GetProfileString(kRecentFilesSection, RecentFileKey(i).c_str(), u"").Str();
        if (!path.empty())
            listed.push_back(path);
    }
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
        AddRecentFile(*it);
    UpdateRecentFilesMenu();
}

void App::WriteRecentFiles() const
{
    std::vector<std::u16string> recent;
    GetRecentFilesList(recent);
    for (std::size_t i = 0; i < kRecentFilesLimit; ++i)
        kestoprocore::KSPreferences::WriteProfileString(kRecentFilesSection, RecentFileKey(i).c_str(),
                                                        i < recent.size() ? recent[i].c_str() : u"");
}

void App::SetResourceManager(std::unique_ptr<ResourceManager> resources)
{
    m_resources = std::move(resources);
}

void App::Initialize()
{
    if (m_initialized)
        return;
    m_initHooks.Run(true);
    LoadMenus();
    // The scripts of the Commands folder follow the menu resource's items.
    RefreshCommandsMenu();
    StartFontMenuFill();
    m_initialized = true;
    UpdateMenusForActiveDoc();
    if (GetUIFront())
        GetUIFront()->ShowMainWindow(kApplicationName, m_menuBar);
}

void App::StartPlugInHost()
{
    if (m_plugInHostRunning || BRInit(nullptr, nullptr, 0) != 0)
        return;
    m_plugInHostRunning = true;
    const void* basic = nullptr;
    if (BRSuitesSuiteProcs().AcquireSuite(nullptr, "BR Basic Suite", 4, 0, &basic) == 0)
        m_plugInBasicSuite = basic;
    ReportPlugInHost("Basic Suite");
}

void App::ReleasePlugInHostSuite()
{
    if (!m_plugInHostRunning || !m_plugInBasicSuite)
        return;
    m_plugInBasicSuite = nullptr;
    BRSuitesSuiteProcs().ReleaseSuite(nullptr, "BR Basic Suite", 4, 0);
    ReportPlugInHost("Basic Suite");
}

void App::EndPlugInHost()
{
    if (!m_plugInHostRunning)
        return;
    m_plugInHostRunning = false;
    BRTerm();
    ReportPlugInHost("BRTerm");
}

void App::ReportPlugInHost(const std::string& line)
{
    if (!m_plugInHostReport)
        return;
    if (line != "Basic Suite") {
        m_plugInHostReport(line);
        return;
    }
    BRSuite* suite = nullptr;
    std::int32_t count = -1;
    const BRSuitesSuite& suites = BRSuitesSuiteProcs();
    if (suites.FindSuite(nullptr, "BR Basic Suite", 4, 0, &suite) == 0 && suite)
        suites.GetSuiteAcquireCount(suite, &count);
    m_plugInHostReport(line + " " + std::to_string(count));
}

void App::InitApplication()
{
    m_initAppHooks.Run(true);
}

void App::TerminateApplication()
{
    if (m_terminated)
        return;
    m_terminated = true;
    try {
        m_termHooks.Run(false);
    } catch (const std::exception& e) {
        std::cerr << "kestopro: a shut-down step failed: " << e.what() << "\n";
    }
}

void App::RegisterApplicationCommands()
{
    std::optional<std::string> text = m_resources ? m_resources->GetText("CommandRegistry", "xml") : std::nullopt;
    if (!text)
        orrin::uisupport::ThrowResourceError("the resource \"CommandRegistry\" is missing");
    CommandRegistry::Get().LoadFromXml(*text, "CommandRegistry");
}

// A menu text written as a dictionary key ("$$$/Menu/File=File", in a
// resource also "($$$/Menu/File=File)") shows the dictionary's text for it.
static std::u16string LocalizedMenuText(const std::u16string& text)
{
    std::u16string key = text;
    if (key.size() > 2 && key.front() == u'(' && key.back() == u')')
        key = key.substr(1, key.size() - 2);
    if (key.rfind(u"$$$/", 0) != 0)
        return text;
    CStringZ localized;
    localized.LoadString(UTF16to8(key).c_str());
    return localized.Str();
}

static void LocalizeMenu(Menu& menu, std::set<const Menu*>& done)
{
    if (!done.insert(&menu).second)
        return;
    menu.SetTitle(LocalizedMenuText(menu.GetTitle()));
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        MenuItem& item = menu.GetItem(i);
        if (item.submenu) {
            LocalizeMenu(*item.submenu, done);
            item.text = item.submenu->GetTitle();
        } else {
            item.text = LocalizedMenuText(item.text);
        }
    }
}

void App::LoadMenus()
{
    m_menuBar.clear();
    for (const char* name : {"OrrinMainMenu", "MainMenu"}) {
        std::optional<std::string> text = m_resources ? m_resources->GetText(name, "xml") : std::nullopt;
        if (!text)
            orrin::uisupport::ThrowResourceError(std::string("the resource \"") + name + "\" is missing");
        m_menuParser->LoadMenus(*text, name, CommandRegistry::Get());
        // The menus of the bar are the submenus of the resource's own menu.
        if (auto bar = m_menuParser->GetMenuForID(UTF8to16(name))) {
            for (int i = 0; i < bar->GetItemCount(); ++i) {
                if (bar->GetItem(i).submenu)
                    m_menuBar.push_back(bar->GetItem(i).submenu);
            }
        }
    }
    std::set<const Menu*> done;
    for (const auto& menu : m_menuBar)
        LocalizeMenu(*menu, done);
    ApplyShortcutsToMenus();
    auto window = GetMenu(u"WindowMenu");
    m_windowMenuFixedItems = window ? window->GetItemCount() : -1;
}

// Text > Font is filled once at start-up on the font manager's menu thread,
// which waits there for the font enumeration: the generic fonts and the
// installed families. The thread fills a menu of its own; the application's
// menu takes its items on the main thread the first time it shows, unless a
// stage view has filled it by then, so the menu the user interface reads is
// never written from another thread.
void App::StartFontMenuFill()
{
    auto* fonts = dynamic_cast<FontaroFontManager*>(FontaroFontManagerBase::PeekInstance());
    const std::shared_ptr<Menu> menu = GetMenu(u"FontMenu");
    if (!fonts || !menu)
        return;
    auto filled = std::make_shared<Menu>(menu->GetID(), menu->GetTitle());
    fonts->PopulateTextFontMenuByThread(nullptr, filled);
    Menu* target = menu.get();
    menu->SetWillShow([target, filled] {
        if (auto* manager = dynamic_cast<FontaroFontManager*>(FontaroFontManagerBase::PeekInstance()))
            manager->JoinMenuThread();
        if (target->GetItemCount() != 0)
            return;
        for (int i = 0; i < filled->GetItemCount(); ++i) {
            target->AppendSeparator();
            target->GetItem(i) = filled->GetItem(i);
        }
    });
}

// ---------------------------------------------------------------------------
// Command line, idle time, timers, quit

void App::ProcessCommandLineParamsAndRunEventLoop(const std::vector<std::u16string>& arguments)
{
    if (arguments.size() >= 2 && arguments[1].rfind(u"UnitTest", 0) == 0) {
        m_testRunMode = 1;
        if (m_unitTestRunner)
            m_exitStatus = m_unitTestRunner(arguments);
        else
            *m_report << "No built-in test suites are available.\n";
        return;
    }
    std::vector<std::u16string> files;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::u16string& argument = arguments[i];
        if (argument == u"-AlwaysRunJSKS") {
            m_launchMode = kLaunchModeAlwaysRunJSKS;
        } else if (argument == u"-SilkTest") {
            m_launchMode = kLaunchModeSilkTest;
            m_testRunMode = 2;
        } else if (argument == u"--quit-after-load") {
            m_quitAfterLoad = true;
            // Nobody answers a dialog of such a run: none waits for it.
            nubraui::controls::UI_Dialog::SetUnattended(true);
        } else if (argument == u"-specifier" || argument == u"-instance") {
            // The form another application launches this one with: the
            // messaging set-up reads the specifier and its parameters from
            // the launch queue, so the values here open nothing.
            if (i + 1 < arguments.size())
                ++i;
        } else if (argument == u"-nostartupscreen") {
            // This application shows no start-up screen to leave out.
        } else if (!argument.empty() && argument[0] == u'-') {
            std::cerr << "kestopro: ignoring unknown option " << UTF16to8(argument) << "\n";
        } else if (!argument.empty()) {
            files.push_back(argument);
        }
    }
    // A run without a window writes the Output panel's lines and the
    // scripts' messages to standard error too; its questions are answered
    // No by the headless alert handler.
    std::unique_ptr<kestoprocore::trace::TraceHandler> errorEcho;
    if (m_quitAfterLoad) {
        struct ErrorEcho : kestoprocore::trace::TraceHandler {
            kestoprocore::trace::TraceHandler* next = nullptr;
            void HandleAppendString(const std::u16string& text) override
            {
                std::cerr << UTF16to8(text);
                if (next)
                    next->HandleAppendString(text);
            }
            void HandleClear() override
            {
                if (next)
                    next->HandleClear();
            }
            // A script's save of the Output panel writes what the panel holds.
            bool HandleSaveTextFile(const std::u16string& path, bool append, bool systemEncoding) override
            {
                return !next || next->HandleSaveTextFile(path, append, systemEncoding);
            }
        };
        auto echo = std::make_unique<ErrorEcho>();
        kestoprocore::trace::TraceHandler& current = kestoprocore::trace::GetMasterTraceHandler();
        echo->next = &current;
        kestoprocore::trace::InstallMasterTraceHandler(echo.get());
        errorEcho = std::move(echo);
        JSInterp::SetMessageEcho([](const std::u16string& text) { std::cerr << UTF16to8(text) << "\n"; });
    }
    for (const std::u16string& path : files)
        PostToEventLoop([this, path] { OpenFromCommandLine(path); });
    if (m_quitAfterLoad) {
        PostToEventLoop([this] {
            ReportWindowMenu();
            // Nobody is there to answer the save question: what launch
            // scripts changed is not kept (their files stay as they were).
            CloseAllOpenDocuments(false);
            QuitApp();
        });
    }
    RunEventLoop();
    if (m_quitAfterLoad)
        nubraui::controls::UI_Dialog::SetUnattended(false);
    if (errorEcho) {
        auto* echo = static_cast<kestoprocore::trace::TraceHandler*>(errorEcho.get());
        if (&kestoprocore::trace::GetMasterTraceHandler() == echo)
            kestoprocore::trace::InstallMasterTraceHandler(nullptr);
        JSInterp::SetMessageEcho({});
    }
}

namespace {

// A file that could not be opened, told unless its opening told already.
void ReportOpenError(const DocumentOpenError& e)
{
    if (e.WasReported())
        return;
    SketchUtilities::DisplayMessageBox(UTF8to16(e.what()).c_str(), alertstyle::kOk | alertstyle::kIconStop, true);
}

}  // namespace

bool App::RevertDocument(BaseDocument* document)
{
    if (!document || !document->CanRevertDocument())
        return false;
    const std::u16string path = document->GetPathName();
    // The view goes with its document.
    if (!CloseSpecificDocument(document, true))
        return false;
    File file(path);
    try {
        return OpenDocument(&file) != nullptr;
    } catch (const DocumentOpenError& e) {
        ReportOpenError(e);
    }
    return false;
}

bool App::RunOrSkipOutsideScript(const File& file)
{
    if (!m_scriptOpenQuestion || file.GetExtension(true) != u".jsks")
        return false;
    bool run = true;
    bool cancelled = false;
    m_scriptOpenQuestion(file, run, cancelled);
    if (cancelled)
        return true;
    if (!run)
        return false;
    RunScriptFile(file.FullPath());
    return true;
}

void App::DoOpenDroppedFiles(const std::vector<std::u16string>& files)
{
    for (const std::u16string& path : files) {
        File file(path);
        if (RunOrSkipOutsideScript(file))
            continue;
        try {
            OpenDocument(&file);
        } catch (const DocumentOpenError& e) {
            ReportOpenError(e);
        }
    }
}

void App::OpenFromCommandLine(const std::u16string& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(UTF16to8(path)), error);
    if (error)
        absolute = std::filesystem::path(UTF16to8(path));
    File file(UTF8to16(absolute.lexically_normal().string()));
    // Script files given at launch run, in their order, when asked to;
    // otherwise they open in a tab like any other file.
    if (m_launchMode == kLaunchModeAlwaysRunJSKS && absolute.extension() == ".jsks") {
        RunScriptFile(file.FullPath());
        return;
    }
    // In a window session the user says whether a script runs or opens.
    if (!m_quitAfterLoad && RunOrSkipOutsideScript(file))
        return;
    try {
        OpenDocument(&file);
        if (m_quitAfterLoad)
            *m_report << "Opened " << UTF16to8(file.FullPath()) << "\n";
    } catch (const DocumentOpenError& e) {
        // As for a script: a run without the window fails its exit status;
        // in a window session the failure is shown and the status is that
        // of the quit.
        if (m_quitAfterLoad)
            m_exitStatus = 1;
        std::cerr << "kestopro: " << e.what() << "\n";
        if (!m_quitAfterLoad && !e.WasReported())
            SketchUtilities::DisplayMessageBox(UTF8to16(e.what()).c_str(),
                                               alertstyle::kOk | alertstyle::kIconStop, true);
    } catch (const std::exception& e) {
        if (m_quitAfterLoad)
            m_exitStatus = 1;
        std::cerr << "kestopro: " << e.what() << "\n";
    }
}

void App::ReportWindowMenu()
{
    *m_report << "Window menu:\n";
    auto window = GetMenu(u"WindowMenu");
    if (window && m_windowMenuFixedItems >= 0) {
        for (int i = m_windowMenuFixedItems; i < window->GetItemCount(); ++i) {
            const MenuItem& item = window->GetItem(i);
            if (item.kind == MenuItem::Kind::kCommand)
                *m_report << "  " << UTF16to8(item.text) << (item.checked ? " (active)" : "") << "\n";
        }
    }
    m_report->flush();
}

void App::DoIdle()
{
    // The start page would open on the first pass.
    m_firstIdle = false;
    if (m_checkFilesOnIdle) {
        m_checkFilesOnIdle = false;
        CheckDocumentsOnActivation();
    }
    // Makes the publish cache while caching is on, and takes entries that
    // were evicted or cleared out of its lists.
    try {
        SwfTagCache::IdleSweep();
    } catch (const std::exception& e) {
        std::cerr << "kestopro: the publish cache: " << e.what() << "\n";
    }
    // The inter-application messaging pump's step; scripts queued for it
    // run after the step.
    if (InterAppMessagesMayRun())
        CHarrowbyIdler::Get().CheckHarrowbyMessages();
    DocumentApplication::DoIdle();
}

int App::ManageExtensions()
{
    PemblyHelper::LogPemblyEvent(u"Help Command", nullptr, u"Manage Extensions", nullptr);
    CStringZ specifier;
    specifier.LoadString("$$$/private/IDS_APP_SPECIFIER=kesto-13.0");
    // The extension manager is found through the messaging library, which
    // start-up normally started already.
    CHarrowbyIdler& messaging = CHarrowbyIdler::Get();
    if (!messaging.IsStarted() && !messaging.Start(specifier.Str()))
        std::cerr << "kestopro: the inter-application messaging did not start\n";
    const std::string locale = LangPicker::GetInstance().GetUILocaleOrDefault().ToUtf8();
    const int result = LaunchExtensionManager(UTF16to8(specifier.Str()).c_str(), "7.0", locale.c_str());
    if (result == veyra::kNoMinimumVersion || result == veyra::kNotFound)
        SketchUtilities::DisplayMessageBoxWithTitle(
            "$$$/MANAGE_EXTENSIONS_SORVELLO_NOT_INSTALLED=Install Corvane Sorvello to continue.",
            "$$$/private/IDS_PRODUCT_NAME=Kesto Pro", alertstyle::kOk | alertstyle::kIconNote, false);
    return result;
}

bool App::InterAppMessagesMayRun()
{
    // A script's run or a document folder's read is never entered by the
    // scripts other applications send: they wait for the next turn.
    return !JSInterp::ScriptIsExecuting() && !CKestoXKSHandler::m_processingXKSFile;
}

void App::DoHarrowbyTimerNotify()
{
    if (m_messagePump && InterAppMessagesMayRun())
        m_messagePump();
}

void App::DoHandleReopenEvent()
{
    if (m_reopenHandler)
        m_reopenHandler();
}

void App::OnAppActivation(const orrin::app::AppActivationMessage& message)
{
    if (message.GetActivateStatus() != 0)
        return;
    // Checked at the next idle time, outside the toolkit's activation.
    m_checkFilesOnIdle = true;
    // Fonts installed or removed while another application was in front
    // reach the font menus: the manager tells that the fonts changed and
    // the views fill their menus again. (Not before the fonts are known;
    // a menu fill still running is waited for.)
    if (FontaroFontManagerBase* known = FontaroFontManagerBase::PeekInstance(); known && known->IsInstalled())
        if (FontaroFontManager* fonts = FontaroFontManager::GetInstance())
            fonts->FontMenuDirty();
}

void App::CheckDocumentsOnActivation()
{
    std::vector<BaseDocument*> documents;
    GetAllOpenDocuments(documents);
    for (BaseDocument* document : documents) {
        // A document closed by an earlier one's message is skipped.
        if (!AsBaseDocument(document) || !document->CheckFileBackedOnAppActivate())
            continue;
        if (auto* text = dynamic_cast<TextDocument*>(document))
            text->CheckModifiedOnAppActivate();
    }
}

bool App::DoAppCanQuit()
{
    // A settings sync under way asks first; downloaded settings that wait
    // to be applied are taken on the way out.
    if (SyncPrefs::SyncEngineImpl* engine = SyncPrefs::SyncEngineImpl::Existing()) {
        if (!engine->CanExit())
            return false;
        if (engine->GetStatus() == kSyncReadyToApply)
            engine->ApplySettings();
    }
    return CloseAllOpenDocuments(true);
}

void App::StartTimers()
{
    m_secondTimer->Start(1000);
    m_minuteTimer->Start(60000);
}

void App::StopTimers()
{
    if (m_secondTimer)
        m_secondTimer->Stop();
    if (m_minuteTimer)
        m_minuteTimer->Stop();
    if (m_earlyAutoRecoverTimer)
        m_earlyAutoRecoverTimer->Stop();
    m_earlyAutoRecover.clear();
    m_autoRecoverUnderWay.clear();
}

void App::OnMinuteTimer()
{
    ++m_minutes;
    std::vector<BaseDocument*> documents;
    GetAllOpenDocuments(documents);
    for (BaseDocument* document : documents) {
        // A document closed by an earlier one's recovery is skipped.
        if (AsBaseDocument(document) && document->GetAutoRecoverPhase() >= 0 &&
            m_minutes % m_autoRecoverInterval == document->GetAutoRecoverPhase())
            BeginAutoRecoverOf(document);
    }
}

bool App::BeginAutoRecoverOf(BaseDocument* document)
{
    if (std::find(m_autoRecoverUnderWay.begin(), m_autoRecoverUnderWay.end(), document) !=
        m_autoRecoverUnderWay.end())
        return true;
    if (!document->BeginAutoRecover() || !document->AutoRecoverUnderWay())
        return false;
    m_autoRecoverUnderWay.push_back(document);
    FollowAutoRecoverSoon();
    return true;
}

void App::FollowAutoRecoverSoon()
{
    if (!m_earlyAutoRecoverTimer)
        m_earlyAutoRecoverTimer = std::make_unique<Timer>([this] { FollowAutoRecover(); });
    if (!m_earlyAutoRecoverTimer->IsRunning())
        m_earlyAutoRecoverTimer->Start(kAutoRecoverTickMs);
}

void App::FollowAutoRecover()
{
    std::vector<BaseDocument*> open;
    GetAllOpenDocuments(open);
    auto isOpen = [&](BaseDocument* document) {
        // A document closed meanwhile, or no longer registered, is passed by.
        return std::find(open.begin(), open.end(), document) != open.end() && AsBaseDocument(document) &&
               document->GetAutoRecoverPhase() >= 0;
    };
    // Copies that ended are taken in.
    const std::vector<BaseDocument*> underWay = m_autoRecoverUnderWay;
    for (BaseDocument* document : underWay)
        if (!isOpen(document) || !document->AutoRecoverUnderWay())
            m_autoRecoverUnderWay.erase(
                std::find(m_autoRecoverUnderWay.begin(), m_autoRecoverUnderWay.end(), document));
    // Not inside a script's run or a document's read: a moment later.
    const bool mayRun = InterAppMessagesMayRun();
    std::vector<BaseDocument*> due;
    for (auto it = m_earlyAutoRecover.begin(); it != m_earlyAutoRecover.end();) {
        if (!isOpen(it->document)) {
            it = m_earlyAutoRecover.erase(it);
            continue;
        }
        it->quietMs += kAutoRecoverTickMs;
        it->waitedMs += kAutoRecoverTickMs;
        const bool busy = std::find(m_autoRecoverUnderWay.begin(), m_autoRecoverUnderWay.end(), it->document) !=
                          m_autoRecoverUnderWay.end();
        if (mayRun && !busy &&
            (it->quietMs >= kEarlyAutoRecoverDelayMs || it->waitedMs >= kLongestAutoRecoverWaitMs)) {
            due.push_back(it->document);
            it = m_earlyAutoRecover.erase(it);
        } else {
            ++it;
        }
    }
    for (BaseDocument* document : due) {
        // A document closed by an earlier one's copy is passed by.
        GetAllOpenDocuments(open);
        if (isOpen(document))
            BeginAutoRecoverOf(document);
    }
    if (m_earlyAutoRecover.empty() && m_autoRecoverUnderWay.empty())
        m_earlyAutoRecoverTimer->Stop();
}

void App::AutoRecoverSoon(BaseDocument* document)
{
    if (!document || document->GetAutoRecoverPhase() < 0)
        return;
    auto it = std::find_if(m_earlyAutoRecover.begin(), m_earlyAutoRecover.end(),
                           [&](const ChangesWaiting& waiting) { return waiting.document == document; });
    if (it == m_earlyAutoRecover.end())
        m_earlyAutoRecover.push_back(ChangesWaiting{document});
    else
        it->quietMs = 0;
    FollowAutoRecoverSoon();
}

void App::StartAutoRecover(BaseDocument* document)
{
    if (document)
        document->SetAutoRecoverPhase(m_minutes % m_autoRecoverInterval);
}

void App::StopAutoRecover(BaseDocument* document)
{
    if (document) {
        document->SetAutoRecoverPhase(-1);
        m_earlyAutoRecover.erase(std::remove_if(m_earlyAutoRecover.begin(), m_earlyAutoRecover.end(),
                                                [&](const ChangesWaiting& waiting) {
                                                    return waiting.document == document;
                                                }),
                                 m_earlyAutoRecover.end());
        m_autoRecoverUnderWay.erase(
            std::remove(m_autoRecoverUnderWay.begin(), m_autoRecoverUnderWay.end(), document),
            m_autoRecoverUnderWay.end());
    }
}

void App::RestartAutoRecover()
{
    std::vector<BaseDocument*> documents;
    GetAllOpenDocuments(documents);
    for (BaseDocument* document : documents)
        StartAutoRecover(document);
}

void App::PauseAutoRecover()
{
    std::vector<BaseDocument*> documents;
    GetAllOpenDocuments(documents);
    for (BaseDocument* document : documents)
        StopAutoRecover(document);
}

// ---------------------------------------------------------------------------
// Auto-recovery copies

static bool SamePathIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    return CString(a).CompareNoCase(b.c_str()) == 0;
}

bool App::AddActiveAutoRecoverFilename(const std::u16string& path)
{
    if (path.empty() || IsActiveAutoRecoverFilename(path))
        return false;
    m_autoRecoverFiles.push_back(path);
    return true;
}

bool App::RemoveActiveAutoRecoverFilename(const std::u16string& path)
{
    for (auto it = m_autoRecoverFiles.begin(); it != m_autoRecoverFiles.end(); ++it) {
        if (SamePathIgnoringCase(*it, path)) {
            m_autoRecoverFiles.erase(it);
            return true;
        }
    }
    return false;
}

bool App::IsActiveAutoRecoverFilename(const std::u16string& path) const
{
    for (const std::u16string& listed : m_autoRecoverFiles) {
        if (SamePathIgnoringCase(listed, path))
            return true;
    }
    return false;
}

std::u16string App::GetAutoRecoverListPath()
{
    const CString folder = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig);
    if (folder.IsEmpty())
        return {};
    return folder.Str() + std::u16string(u"AutoRecoverFilenames.txt");
}

void App::SaveActiveAutoRecoverFilenames()
{
    const std::u16string listPath = GetAutoRecoverListPath();
    if (listPath.empty())
        return;
    const std::string path = UTF16to8(listPath);
    const std::string temporary = path + ".saving";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::u16string& listed : m_autoRecoverFiles)
            out << UTF16to8(listed) << '\n';
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        std::remove(temporary.c_str());
}

void App::LoadActiveAutoRecoverFilenames()
{
    const std::u16string listPath = GetAutoRecoverListPath();
    if (listPath.empty())
        return;
    std::ifstream in(UTF16to8(listPath), std::ios::binary);
    if (!in)
        return;
    constexpr std::size_t kLongestLine = 1023;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.size() > kLongestLine)
            continue;
        std::error_code error;
        const std::u16string path = UTF8to16(line);
        if (!std::filesystem::exists(std::filesystem::path(line), error))
            continue;
        AddActiveAutoRecoverFilename(path);
    }
    if (m_autoRecoverFiles.empty()) {
        // Lines of copies gone since leave the list.
        SaveActiveAutoRecoverFilenames();
        return;
    }
    CStringZ question;
    question.ReplaceInString(m_autoRecoverFiles.size() == 1
                                 ? "$$$/IDS_AUTO_RECOVER_FILES=@0 auto-recover file has been detected from a previous "
                                   "Kesto Professional session.  Would you like to open this file?\n\n"
                                 : "$$$/IDS_AUTO_RECOVER_FILES_MULTIPLE=@0 auto-recover files have been detected from "
                                   "a previous Kesto Professional session.  Would you like to open these files?\n\n",
                             static_cast<int>(m_autoRecoverFiles.size()));
    std::u16string text = question.Str();
    for (std::size_t i = 0; i < m_autoRecoverFiles.size() && i < 5; ++i)
        text += u"  " + m_autoRecoverFiles[i] + u"\n";
    if (m_autoRecoverFiles.size() > 5)
        text += u"  ...\n";
    const bool open = SketchUtilities::DisplayMessageBox(text.c_str(), alertstyle::kYesNo | alertstyle::kIconQuestion,
                                                         false) == alertstyle::kAnswerYes;
    const std::vector<std::u16string> listed = m_autoRecoverFiles;
    for (const std::u16string& path : listed) {
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::path(UTF16to8(path)), error))
            continue;
        if (!open) {
            // Declined: the copies go, and are not asked about again.
            KsDocument::DeleteXKSFile(path);
            RemoveActiveAutoRecoverFilename(path);
            continue;
        }
        File file(path);
        try {
            // The copy is the recovered document's until it is saved,
            // closed without saving or the program quits (KsDocument::
            // TakeOverRecoveryCopy); it is no document the user opened.
            if (auto* document = dynamic_cast<KsDocument*>(OpenDocumentOutsideRecentFiles(file)))
                document->TakeOverRecoveryCopy();
        } catch (const DocumentOpenError& e) {
            std::cerr << "kestopro: " << e.what() << "\n";
        }
    }
    SaveActiveAutoRecoverFilenames();
}

// ---------------------------------------------------------------------------
// Commands and menus

std::int32_t App::CommandID(const char* name) const
{
    return CommandRegistry::Get().CommandIDForName(revozodod::utility::AsciiToUTF16(name));
}

bool App::HasActiveDocumentCommand(EnablementParms& parms) const
{
    parms.enabled = m_activeDocument != nullptr;
    return true;
}

void App::SetupCommandHandlers()
{
    AppCommandHandler& commands = *m_commands;
    auto always = [](EnablementParms& parms) {
        parms.enabled = true;
        return true;
    };
    auto withActive = [this](EnablementParms& parms) { return HasActiveDocumentCommand(parms); };
    auto withAny = [this](EnablementParms& parms) {
        parms.enabled = HasOpenDocument();
        return true;
    };
    auto reportOpenError = [](const DocumentOpenError& e) { ReportOpenError(e); };
    auto registerNamed = [&](const char* name, AppCommandHandler::HandlerFunction handler,
                             AppCommandHandler::EnablerFunction enabler) {
        if (const std::int32_t id = CommandID(name))
            commands.RegisterCommandFunctions(id, std::move(handler), std::move(enabler));
    };

    registerNamed(
        "Control.ClearPublishCache",
        [](std::int32_t) {
            if (SwfTagCache* cache = SwfTagCache::Get())
                cache->ClearCache();
            return true;
        },
        [](EnablementParms& parms) {
            parms.enabled = SwfTagCache::Peek() != nullptr;
            return true;
        });
    registerNamed(
        "File.New",
        [this](std::int32_t) {
            DoFileNewDialog();
            return true;
        },
        always);
    registerNamed(
        "File.Open",
        [this, reportOpenError](std::int32_t) {
            for (const std::u16string& path : ChooseFilesToOpen()) {
                File file(path);
                try {
                    OpenDocument(&file);
                } catch (const DocumentOpenError& e) {
                    reportOpenError(e);
                }
            }
            return true;
        },
        always);
    registerNamed(
        "File.Close",
        [this](std::int32_t) {
            if (m_activeDocument)
                CloseSpecificDocument(m_activeDocument, false);
            return true;
        },
        withActive);
    registerNamed(
        "File.CloseAll",
        [this](std::int32_t) {
            CloseAllOpenDocuments(true);
            return true;
        },
        withAny);
    registerNamed(
        "File.Save",
        [this](std::int32_t) {
            if (m_activeDocument)
                m_activeDocument->GetView().HandleFileSave();
            return true;
        },
        [this](EnablementParms& parms) {
            parms.enabled = m_activeDocument && m_activeDocument->GetView().CanFileSave();
            return true;
        });
    registerNamed(
        "File.SaveAs",
        [this](std::int32_t) {
            if (m_activeDocument)
                m_activeDocument->GetView().HandleFileSaveAs();
            return true;
        },
        [this](EnablementParms& parms) {
            parms.enabled = m_activeDocument && m_activeDocument->GetView().CanFileSaveAs();
            return true;
        });
    registerNamed(
        "File.Revert",
        [this](std::int32_t) {
            if (m_activeDocument)
                m_activeDocument->GetView().HandleFileRevert();
            return true;
        },
        [this](EnablementParms& parms) {
            parms.enabled = m_activeDocument && m_activeDocument->GetView().CanFileRevert();
            return true;
        });
    registerNamed(
        "File.SaveAll",
        [this](std::int32_t) {
            SaveAllOpenDocuments();
            return true;
        },
        withAny);
    registerNamed(
        "Help.ManageExtensions",
        [this](std::int32_t) {
            ManageExtensions();
            return true;
        },
        always);
    // The usage-report library's own dialog: whether it may keep a record.
    registerNamed(
        "Help.CorvaneProductImprovementProgram",
        [](std::int32_t) {
            corvane::pembly::CorvanePemblyDisplayOptInOutDialog(
                reinterpret_cast<intptr_t>(tarvel::sketch_controller::GetPlatformWindow()));
            return true;
        },
        always);
    // The help page of what the active script editor's selection names.
    registerNamed(
        "Help.KestoHelp",
        [](std::int32_t) {
            kestoprocore::CKestoHelp::LaunchHelpForASSelection();
            return true;
        },
        [](EnablementParms& parms) {
            parms.enabled = kestoprocore::CKestoHelp::CanLaunchHelpForASSelection();
            return true;
        });
    // Without a selection that has a help page the item says what it needs.
    if (const std::int32_t help = CommandID("Help.KestoHelp")) {
        CStringZ reason;
        reason.LoadString("$$$/Menu/Help/KestoHelpNeedsSelection=Help (F1) opens the page of the ActionScript word "
                          "selected in the Actions panel or a script window: it needs such a selection, and the help "
                          "pages installed in the application's Help folder.");
        CommandRegistry::Get().SetDisabledReason(help, reason.Str());
    }
    registerNamed(
        "Help.About",
        [](std::int32_t) {
            const std::u16string text = UTF8to16(AboutText());
            SketchUtilities::DisplayMessageBox(text.c_str(), alertstyle::kOk | alertstyle::kIconNote, true);
            return true;
        },
        always);
    registerNamed(
        "File.Quit",
        [this](std::int32_t) {
            QuitApp();
            return true;
        },
        always);

    commands.RegisterCommandRangeFunctions(
        kFirstRecentFileCommandID, kLastRecentFileCommandID,
        [this, reportOpenError](std::int32_t id) {
            std::vector<std::u16string> recent;
            GetRecentFilesList(recent);
            const std::size_t index = static_cast<std::size_t>(id - kFirstRecentFileCommandID);
            if (index < recent.size()) {
                File file(recent[index]);
                try {
                    OpenDocument(&file);
                } catch (const DocumentOpenError& e) {
                    RemoveRecentFile(recent[index]);
                    UpdateRecentFilesMenu();
                    reportOpenError(e);
                }
            }
            return true;
        },
        [this](EnablementParms& parms) {
            std::vector<std::u16string> recent;
            GetRecentFilesList(recent);
            parms.enabled = static_cast<std::size_t>(parms.commandID - kFirstRecentFileCommandID) < recent.size();
            return true;
        });

    commands.RegisterCommandRangeFunctions(
        m_windowListFirst, m_windowListFirst + kWindowListSize - 1,
        [this](std::int32_t id) {
            std::vector<BaseDocument*> documents;
            GetAllOpenDocuments(documents);
            const std::size_t index = static_cast<std::size_t>(id - m_windowListFirst);
            if (index < documents.size())
                documents[index]->BringDocumentToFocus();
            return true;
        },
        [this](EnablementParms& parms) {
            std::vector<BaseDocument*> documents;
            GetAllOpenDocuments(documents);
            const std::size_t index = static_cast<std::size_t>(parms.commandID - m_windowListFirst);
            parms.enabled = index < documents.size();
            parms.checked = parms.enabled && documents[index] == m_activeDocument;
            return true;
        });
    SetupScriptCommandHandlers();
}

std::shared_ptr<Menu> App::GetMenu(const std::u16string& id) const
{
    return m_menuParser->GetMenuForID(id);
}

void App::UpdateDocumentsWindowMenu()
{
    auto window = GetMenu(u"WindowMenu");
    if (!window || m_windowMenuFixedItems < 0)
        return;
    window->RemoveItemsFrom(m_windowMenuFixedItems);
    std::vector<BaseDocument*> documents;
    GetAllOpenDocuments(documents);
    if (documents.empty())
        return;
    if (m_windowMenuFixedItems > 0)
        window->AppendSeparator();
    const std::size_t shown = std::min<std::size_t>(documents.size(), kWindowListSize);
    for (std::size_t i = 0; i < shown; ++i) {
        window->AppendItem(documents[i]->GetTitle(), m_windowListFirst + static_cast<std::int32_t>(i));
        window->CheckItem(window->GetItemCount() - 1, documents[i] == m_activeDocument);
    }
}

void App::UpdateRecentFilesMenu()
{
    auto recentMenu = GetMenu(u"RecentFilesMenu");
    if (!recentMenu)
        return;
    recentMenu->RemoveItemsFrom(0);
    std::vector<std::u16string> recent;
    GetRecentFilesList(recent);
    for (std::size_t i = 0; i < recent.size() && i < kRecentFilesLimit; ++i)
        recentMenu->AppendItem(recent[i], kFirstRecentFileCommandID + static_cast<std::int32_t>(i));
}

void App::UpdateMenusForActiveDoc()
{
    UpdateDocumentsWindowMenu();
    UpdateRecentFilesMenu();
}

// ---------------------------------------------------------------------------
// Documents

std::u16string App::GetNextDefaultTitle()
{
    CStringZ title;
    title.ReplaceInString("$$$/IDS_UNTITLED_DOCUMENT=Untitled-@0", ++m_untitledCount);
    return title.Str();
}

BaseDocument* App::OpenDocument(File* file, bool)
{
    return OpenDocumentListed(file, true);
}

BaseDocument* App::OpenDocumentOutsideRecentFiles(File& file)
{
    return OpenDocumentListed(&file, false);
}

BaseDocument* App::OpenDocumentListed(File* file, bool recent)
{
    std::unique_ptr<BaseDocument> document;
    if (!file) {
        document = m_documentKinds.Create(DocumentKind::kDrawing, nullptr, GetNextDefaultTitle());
    } else {
        if (BaseDocument* open = GetBaseDocumentIfOpen(*file)) {
            open->BringDocumentToFocus();
            return open;
        }
        document = m_documentKinds.Create(DocumentKindForPath(file->FullPath()), file, std::u16string());
        if (recent)
            AddRecentFile(file->FullPath());
    }
    BaseDocument* added = document.get();
    AddDocument(std::move(document));
    SetActiveDocument(added);
    // Scripts hear of new and opened drawings.
    if (added->IsKsDocument())
        JSInterp::RunJSEventListener(file ? JSInterp::kDocumentOpened : JSInterp::kDocumentNew);
    return added;
}

void App::DoFileNewDialog()
{
    if (m_newDocumentDialog) {
        m_newDocumentDialog();
        return;
    }
    try {
        OpenDocument(nullptr);
    } catch (const DocumentOpenError& e) {
        ReportOpenError(e);
    }
}

BaseDocument* App::OpenTemplateFile(const File& file)
{
    ObjectStoreClassInit();
    XKSClipboardUtilities::InstallClipboardDocumentServices();
    const std::u16string title = GetNextDefaultTitle();
    auto document = std::make_unique<KsDocument>(CSketchDocKinds::kActionScript3, title);
    try {
        document->ReadFromTemplate(file);
    } catch (...) {
        throw DocumentOpenError("cannot open the template \"" + revozodod::utility::UTF16to8(file.FullPath()) + "\"",
                                true);
    }
    // Untitled like every new document.
    if (CSketchDoc* drawing = document->GetSketchDoc())
        drawing->SetTitle(CString(title));
    BaseDocument* added = document.get();
    AddDocument(std::move(document));
    SetActiveDocument(added);
    JSInterp::RunJSEventListener(JSInterp::kDocumentNew);
    return added;
}

BaseDocument* App::CreateKSADocument(int sketchDocKind)
{
    if (sketchDocKind == CSketchDocKinds::kActionScript3)
        return OpenDocument(nullptr);
    if (sketchDocKind != CSketchDocKinds::kDesktopApp && sketchDocKind != CSketchDocKinds::kAppIOS &&
        sketchDocKind != CSketchDocKinds::kAppAndroid)
        return nullptr;
    std::unique_ptr<BaseDocument> document = CreateUntitledDrawing(sketchDocKind, GetNextDefaultTitle());
    BaseDocument* added = document.get();
    AddDocument(std::move(document));
    SetActiveDocument(added);
    JSInterp::RunJSEventListener(JSInterp::kDocumentNew);
    return added;
}

BaseDocument* App::CreateNewDocument(int documentType)
{
    struct Made {
        int kind;               // the drawing kind, or -1 for a script document
        DocumentKind script;
        const char16_t* event;
    };
    static const Made kMade[] = {
        {CSketchDocKinds::kActionScript3, DocumentKind::kDrawing, u"New AS3 Kesto Doc Created"},
        {CSketchDocKinds::kDesktopApp, DocumentKind::kDrawing, u"New Vaylo Kesto Doc Created"},
        {CSketchDocKinds::kAppAndroid, DocumentKind::kDrawing, u"New Vaylo for Android Kesto Doc Created"},
        {CSketchDocKinds::kAppIOS, DocumentKind::kDrawing, u"New iPhone Kesto Doc Created"},
        {-1, DocumentKind::kActionScript, u"New AS text file Created"},
        {-1, DocumentKind::kJsks, u"New JSKS text file Created"},
    };
    if (documentType == 6 || documentType == 7) {
        if (m_classDialog)
            m_classDialog(documentType == 7);
        return nullptr;
    }
    if (documentType < 0 || documentType >= static_cast<int>(std::size(kMade)))
        return nullptr;
    const Made& made = kMade[documentType];
    BaseDocument* document = nullptr;
    if (made.kind >= 0) {
        document = CreateKSADocument(made.kind);
    } else {
        CStringZ title;
        title.ReplaceInString("$$$/IDS_UNTITLED_SCRIPT=Script-@0", ++m_untitledScriptCount);
        std::unique_ptr<BaseDocument> script = m_documentKinds.Create(made.script, nullptr, title.Str());
        document = script.get();
        AddDocument(std::move(script));
        SetActiveDocument(document);
    }
    if (document)
        PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, made.event, nullptr);
    return document;
}

std::unique_ptr<KsDocument> App::OpenPreviewDocumentFile(const File& file) const
{
    auto document = std::make_unique<KsDocument>(4);
    if (!document->GetSketchDoc())
        return nullptr;
    document->GetSketchDoc()->SetInvisibleDoc();
    try {
        document->Read(file);
    } catch (...) {
        // Nothing half-read stays behind.
        document->OnCloseDocument();
        return nullptr;
    }
    return document;
}

bool App::OpenAndAttachToLibraryPanel(const File& file)
{
    std::unique_ptr<KsDocument> document;
    {
        // The document is marked as opened as a library while it is read.
        const bool was = CSketchDoc::s_OpeningAsLibrary;
        CSketchDoc::s_OpeningAsLibrary = true;
        try {
            document = OpenPreviewDocumentFile(file);
        } catch (...) {
            CSketchDoc::s_OpeningAsLibrary = was;
            throw;
        }
        CSketchDoc::s_OpeningAsLibrary = was;
    }
    if (!document)
        return false;
    bool taken = false;
    messaging::GetSetKsDocForExternalLibraryBroadcaster().BroadcastMessage(
        messaging::SetKsDocForExternalLibrary{document.get(), &taken});
    if (taken) {
        document.release();
        return true;
    }
    document->OnCloseDocument();
    return false;
}

BaseDocument* App::AsBaseDocument(orrin::document::DocumentInterface* document) const
{
    for (const auto& open : GetDocuments()) {
        if (open.get() == document)
            return static_cast<BaseDocument*>(open.get());
    }
    return nullptr;
}

BaseDocument* App::GetActiveKsDocument() const
{
    return m_activeDocument && m_activeDocument->IsKsDocument() ? m_activeDocument : nullptr;
}

void App::SetActiveDocument(BaseDocument* document)
{
    if (document && !AsBaseDocument(document))
        return;
    if (document != m_activeDocument) {
        m_activeDocument = document;
        if (document) {
            std::erase(m_activationOrder, document);
            m_activationOrder.push_back(document);
        }
        DocumentView* view = nullptr;
        if (document)
            view = m_panelHost ? m_panelHost->ViewOf(document) : nullptr;
        if (document && !view)
            view = &document->GetView();
        // A drawing's stage view tells the script host; other tabs leave
        // its active view and document as they were.
        if (JSInterp* host = JSInterp::GetInstance(); host && document && document->IsKsDocument()) {
            if (CSketchView* stage = view ? view->GetSketchView() : nullptr)
                host->SketchViewActivated(stage);
            else
                host->DocumentActivated(static_cast<KsDocument*>(document)->GetSketchDoc());
        }
        NotifyDocumentViewActivationChanged(view);
        if (document)
            GetDocStatusNotifier().BroadcastMessage(
                orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kBecameActive, document));
    } else if (document && m_panelHost) {
        // A drawing is announced before its tab and stage view exist; once
        // they do, the listeners hear of the view that shows it.
        DocumentView* view = m_panelHost->ViewOf(document);
        if (view && view != m_announcedView)
            NotifyDocumentViewActivationChanged(view);
    }
    UpdateMenusForActiveDoc();
}

CSketchView* App::GetActiveSketchView() const
{
    // A script working on a view behind another tab has it count as active.
    if (JSInterp* host = JSInterp::GetInstance(); host && host->GetForcedSketchView())
        return host->GetForcedSketchView();
    return m_panelHost ? m_panelHost->ActiveSketchView() : nullptr;
}

SketchViewPanel* App::GetActiveSketchViewPanel() const
{
    return m_panelHost ? m_panelHost->ActivePanel() : nullptr;
}

SketchViewPanel* App::GetSketchViewPanelForSketchView(CSketchView* view) const
{
    return m_panelHost && view ? m_panelHost->PanelFor(view) : nullptr;
}

void App::ReloadStartPage()
{
    if (m_startPageReloader && !HasOpenDocument())
        m_startPageReloader();
}

void App::RequestDocumentTabTakeFocus(bool)
{
    if (m_panelHost)
        m_panelHost->TakeFocus();
}

pellowhost::PellowWorkspace* App::InitWorkspace()
{
    if (!m_workspace && m_workspaceFactory)
        m_workspace = m_workspaceFactory(*this);
    return m_workspace.get();
}

SketchViewPanel* App::OpenSketchViewPanel(BaseDocument* document, bool)
{
    if (!m_panelHost || !document || !AsBaseDocument(document))
        return nullptr;
    SketchViewPanel* panel = m_panelHost->OpenPanel(document);
    UpdateMenusForActiveDoc();
    return panel;
}

void App::UpdateWindowCounts()
{
    if (m_panelHost)
        m_panelHost->UpdateWindowCounts();
}

SketchViewPanel* App::DuplicateSketchViewPanel()
{
    return OpenSketchViewPanel(GetActiveKsDocument());
}

SketchViewPanel* App::GetSketchViewPanelForSketchDoc(CSketchDoc* drawing) const
{
    return m_panelHost && drawing ? m_panelHost->PanelForDrawing(drawing) : nullptr;
}

CSketchDoc* App::GetActiveSketchDoc() const
{
    CSketchView* view = GetActiveSketchView();
    return view ? view->GetDocument() : nullptr;
}

CSketchView* App::GetSketchViewForSketchDoc(CSketchDoc* drawing) const
{
    if (!drawing || !m_panelHost)
        return nullptr;
    if (CSketchView* active = GetActiveSketchView(); active && active->GetDocument() == drawing)
        return active;
    if (KsDocument* document = GetKsDocumentForSketchDoc(drawing))
        if (DocumentView* view = m_panelHost->ViewOf(document))
            return view->GetSketchView();
    return nullptr;
}

TarvelSketchView* App::GetTarvelSketchViewForSketchDoc(CSketchDoc* drawing) const
{
    return m_panelHost && drawing ? m_panelHost->TarvelViewForDrawing(drawing) : nullptr;
}

KsDocument* App::GetKsDocumentForSketchDoc(CSketchDoc* drawing) const
{
    if (!drawing)
        return nullptr;
    for (const auto& document : GetDocuments())
        if (auto* ks = dynamic_cast<KsDocument*>(document.get()); ks && ks->GetSketchDoc() == drawing)
            return ks;
    return nullptr;
}

bool App::SetActiveWindow(BaseDocument* document)
{
    if (!document || !AsBaseDocument(document))
        return false;
    SetActiveDocument(document);
    return true;
}

void App::GetAllOpenDocuments(std::vector<BaseDocument*>& out) const
{
    out.clear();
    for (const auto& document : GetDocuments())
        out.push_back(static_cast<BaseDocument*>(document.get()));
}

BaseDocument* App::GetBaseDocumentIfOpen(const File& file) const
{
    for (const auto& document : GetDocuments()) {
        auto* base = static_cast<BaseDocument*>(document.get());
        if (base->DoIsFileBacked() && base->GetPathName() == file.FullPath())
            return base;
    }
    return nullptr;
}

bool App::IsDocumentAlreadyOpen(const std::u16string& path, const BaseDocument* except) const
{
    for (const auto& document : GetDocuments()) {
        auto* base = static_cast<BaseDocument*>(document.get());
        if (base != except && base->DoIsFileBacked() && CString(base->GetPathName()).CompareNoCase(path.c_str()) == 0)
            return true;
    }
    return false;
}

bool App::AreAnyDocumentsOpen(bool modifiedOnly) const
{
    if (!modifiedOnly)
        return HasOpenDocument();
    for (const auto& document : GetDocuments()) {
        if (document->DoIsDirty() || !document->DoIsFileBacked())
            return true;
    }
    return false;
}

bool App::CloseSpecificDocument(orrin::document::DocumentInterface* document, bool force)
{
    BaseDocument* base = AsBaseDocument(document);
    if (!base)
        return false;
    if (!force && !base->CanClose())
        return false;
    base->OnCloseDocument();
    GetDocStatusNotifier().BroadcastMessage(orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kClosing, base));
    const bool wasActive = base == m_activeDocument;
    const bool wasDrawing = base->IsKsDocument();
    const bool wasMovie = base->IsSwfDocument();
    if (wasActive)
        m_activeDocument = nullptr;
    std::erase(m_activationOrder, base);
    RemoveDocument(base); // destroyed here
    if (wasActive) {
        // Another document comes to the front, or no view is active any more.
        // A movie gives the front back to the latest document other than a
        // movie that was active (the one its test came from), not to another
        // movie's window behind. A drawing or script gives it to the tab the
        // main window shows in its place, whatever window is open beside it
        // (a movie's window is not the next tab).
        BaseDocument* next = nullptr;
        const auto latestNotMovie = [this]() -> BaseDocument* {
            const auto latest = std::find_if(m_activationOrder.rbegin(), m_activationOrder.rend(),
                                             [this](BaseDocument* each) {
                                                 return AsBaseDocument(each) == each && !each->IsSwfDocument();
                                             });
            return latest != m_activationOrder.rend() ? *latest : nullptr;
        };
        if (!wasMovie && m_panelHost)
            if (BaseDocument* shown = m_panelHost->ShownDocument(); shown && AsBaseDocument(shown) == shown)
                next = shown;
        if (!next)
            next = latestNotMovie();
        if (!next && !GetDocuments().empty())
            next = static_cast<BaseDocument*>(GetDocuments().back().get());
        if (!next) {
            if (JSInterp* host = JSInterp::GetInstance())
                host->SketchViewActivated(nullptr);
            NotifyDocumentViewActivationChanged(nullptr);
        } else {
            SetActiveDocument(next);
        }
    }
    // Scripts hear of a closed drawing, after a change of document when
    // none is left to be active.
    if (wasDrawing) {
        if (GetDocuments().empty())
            JSInterp::RunJSEventListener(JSInterp::kDocumentChanged);
        JSInterp::RunJSEventListener(JSInterp::kDocumentClosed);
    }
    UpdateMenusForActiveDoc();
    return true;
}

bool App::CloseAllOpenDocuments(bool prompt)
{
    if (!prompt) {
        for (const auto& document : GetDocuments())
            document->SetDirty(false);
    }
    bool allClosed = true;
    while (!GetDocuments().empty()) {
        auto* last = static_cast<BaseDocument*>(GetDocuments().back().get());
        last->BringDocumentToFocus();
        if (!CloseSpecificDocument(last, false)) {
            allClosed = false;
            break;
        }
    }
    UpdateMenusForActiveDoc();
    return allClosed;
}

void App::CloseDocumentsForEndOfSession()
{
    m_endingSession = true;
    CloseAllOpenDocuments(false);
}

void App::SaveAllOpenDocuments()
{
    std::vector<BaseDocument*> documents;
    GetAllOpenDocuments(documents);
    for (BaseDocument* document : documents)
        document->Save();
    UpdateMenusForActiveDoc();
}

std::vector<std::u16string> App::ChooseFilesToOpen()
{
    if (m_openChooser)
        return m_openChooser();
    auto localized = [](const char* key) {
        CStringZ text;
        text.LoadString(key);
        return text.Str();
    };
    nubraui::dialogs::FileDialogRequest request;
    request.title = localized("$$$/IDS_OPEN=Open");
    request.filters = {
        {localized("$$$/FileDialogFilter/AllKestoDocuments=All Kesto Documents (*.ksa *.xks)"), u"ksa;xks"},
        {localized("$$$/FileDialogFilter/KestoDocument=Kesto Document (*.ksa)"), u"ksa"},
        {localized("$$$/FileDialogFilter/UncompressedKestoDocument=Kesto Uncompressed Document (*.xks)"), u"xks"},
        {localized("$$$/FileDialogFilter/ActionScriptDocument=ActionScript Document (*.as)"), u"as"},
        {localized("$$$/FileDialogFilter/KestoJavaScriptDocument=Kesto JavaScript Document (*.jsks)"), u"jsks"},
        {localized("$$$/IDS_IMPORT_FORMAT_STAR=All Files (*.*)"), u"*"},
    };
    std::u16string last =
        kestoprocore::KSPreferences::GetProfileString(u"Settings", u"lastFileOpenDirectory", u"").Str();
    std::error_code error;
    if (!last.empty() && std::filesystem::is_directory(std::filesystem::path(UTF16to8(last)), error))
        request.initialFolder = last;
    const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileOpenDialog(request);
    return result.chosen ? result.paths : std::vector<std::u16string>{};
}

std::optional<File> App::GetSaveFileNameFromDialog(BaseDocument& document)
{
    return m_saveChooser ? m_saveChooser(document) : std::nullopt;
}

// ---------------------------------------------------------------------------
// Messages

void App::RegisterForDocumentViewActivationChangedMessage(
    orrin::messaging::Listener<DocumentViewActivationChangedMessage const&>& listener)
{
    m_viewActivation.AddListener(listener);
}

void App::UnregisterForDocumentViewActivationChangedMessage(
    orrin::messaging::Listener<DocumentViewActivationChangedMessage const&>& listener)
{
    m_viewActivation.RemoveListener(listener);
}

void App::NotifyDocumentViewActivationChanged(DocumentView* view)
{
    m_announcedView = view;
    m_viewActivation.BroadcastMessage(DocumentViewActivationChangedMessage(view));
    // A listener may announce another view meanwhile (a new drawing's tab is
    // made while its document is announced): the listeners after it heard
    // the older view last, so every listener is told the newer one again.
    if (m_announcedView != view) {
        DocumentView* latest = m_announcedView;
        m_viewActivation.BroadcastMessage(DocumentViewActivationChangedMessage(latest));
    }
}

} // namespace kestopro
