#include "shell/window/ApplicationWindow.h"
#include "DrawingTools/ToolSettings.h"
#include "xmlToUI/RuntimeDialog.h"

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/ActionscriptFrameTabController.h"
#include "ActionscriptEditor/CodeEditorServices.h"
#include "Alerts/Alerts.h"
#include "Dialogs/FontMappingDialog.h"
#include "Dialogs/GenericPromptIlskDialog.h"
#include "Dialogs/LayerPropertiesIlskDialog.h"
#include "Dialogs/TarvelProgressDialog.h"
#include "Library/panel/DialogLibraryItemTree.h"
#include "Dialogs/TargetModel.h"
#include "Dialogs/EditCommandsDialog.h"
#include "TarvelDialogs/VayloSdkDialogs.h"
#include "Dialogs/ScriptFileDialogs.h"
#include "TarvelPanels/InstanceNameIlskDialog.h"
#include "Dialogs/TargetNavigationControl.h"
#include "Dialogs/MoveGuideIlskDialog.h"
#include "Dialogs/PresetShapeIlskDialogs.h"
#include "Dialogs/VideoImportWizardDialog.h"
#include "ui/pellow/SwfExtensionPanels.h"
#include "Utility/ConfigurationFolders.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/JSObjSwfPanel.h"
#include "JavaScript/Interp/PanelMessages.h"
#include "Library/panel/LibraryPanel.h"
#include "StageCommands/ViewCommandHandler.h"
#include "Dialogs/CreateClassDialog.h"
#include "TarvelDialogs/ExportImageOptionsDialogs.h"
#include "TarvelDialogs/ExportPngIlskDialog.h"
#include "TarvelDialogs/ExportQuicktimeEnhancedDialog.h"
#include "TarvelDialogs/NewDocumentIlskDialog.h"
#include "TarvelDialogs/PackagesSettingsAS3Ilsk.h"
#include "TarvelDialogs/PreferencesDialog.h"
#include "TarvelDialogs/SyncedSettingsHooks.h"
#include "TarvelDialogs/DocumentSetupDialog.h"
#include "Dialogs/StageSettingsIlskDialogs.h"
#include "TarvelDialogs/PublishSettingsController.h"
#include "TarvelDialogs/SymbolPropertiesApply.h"
#include "TarvelDialogs/SymbolPropertiesDialog.h"
#include "AppFramework/SymbolUpdate.h"
#include "JavaScript/Interp/JSObjLibItemSymbol.h"
#include "TarvelPanels/ComponentPanel.h"
#include "TarvelPanels/ScenePanel.h"
#include "TarvelPanels/HistoryPanel/HistoryPanel.h"
#include "TarvelPanels/SyncPanel.h"
#include "TarvelPanels/SyncDialogs.h"
#include "TarvelPanels/PrefsPageSyncSettings.h"
#include "TarvelPanels/SwfPanelFolderInfo.h"
#include "orrin/Commands.h"
#include "Preferences/KSPreferences.h"
#include "SettingsSync/CloudSyncFile.h"
#include "SettingsSync/SyncAccessToken.h"
#include "SettingsSync/SyncEngine.h"
#include "SettingsSync/SyncHttp.h"
#include "TarvelPanels/AlignPanel.h"
#include "TarvelPanels/GradientEditor.h"
#include "TarvelPanels/ColorPanel.h"
#include "TarvelPanels/SwatchPanel.h"
#include "TarvelPanels/InfoPanel.h"
#include "TarvelPanels/TransformPanel.h"
#include "TarvelPanels/ConsolePanel.h"
#include "TarvelPanels/ErrorsPanel.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "Timeline/TimelineCaptures.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "DrawingTools/ToolCommands.h"
#include "Tools/src/panel/ToolsPanel.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "nubraui/QtFront.h"
#include "Debugger/DebuggerCommandAttachment.h"
#include "Debugger/panels/DebugConsole.h"
#include "Debugger/panels/VariablesPanel.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "shell/window/DebuggerHost.h"
#include "nubraui/audio/QtAudio.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/controls/QtMultiColumnTree.h"
#include "nubraui/dialogs/QtFileDialogs.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "shell/AlertHandlers.h"
#include "shell/App.h"
#include "AppDocuments/SketchViewPanelHost.h"
#include "shell/window/VideoDeploymentScript.h"
#include "shell/window/WindowParts.h"
#include "ui/UI_TarvelControls_Kesto/ColorPickerDialog.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/WindowPanelCommands.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "ui/swfviewer/DialogMovie.h"
#include "ui/tabs/SWFPanel.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/swfviewer/PlayerPreview.h"
#include "shell/window/ScriptPanelServices.h"
#include "ui/tabs/StartPageTab.h"
#include "ui/tabs/front/StartPageFront.h"
#include "ui/tabs/front/TestMovieWindows.h"
#include "LiveStage/LiveStageConsole.h"
#include "LiveStage/LiveStageDocument.h"
#include "LiveStage/LiveStageManager.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "AppDocuments/KsDocument.h"
#include "SketchView/SketchView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QMainWindow>
#include <QStatusBar>

#include <functional>
#include <memory>

namespace kestopro {

namespace {

constexpr std::int32_t kFirstExtensionCommandID = 33900;

// Window > Extensions: a movie of the user's "WindowSWF" per item, each
// showing or hiding its panel; an item is enabled while its movie is there
// and checked while its panel shows. Window > Code Snippets and Window >
// Quendry do the same for their movies of that folder.
void InstallExtensionMovies(App& app)
{
    CSwfPanelFolderInfo* movies = CSwfPanelFolderInfo::GetInstance();
    movies->InitInstance(SketchUtilities::GetConfigurationPath("$$$/private/IDS_DSP_WINDOW=WindowSWF", true,
                                                               SketchUtilities::kUserConfig));
    movies->SetFirstCommandID(kFirstExtensionCommandID);
    CSwfPanelFolderInfo::SetCommandRegistrar([](const CString& name, std::uint32_t id) {
        orrin::uisupport::CommandRegistry::Get().RegisterCommand(name.Str(), static_cast<std::int32_t>(id));
    });
    movies->PopulateWindowSWFMenu(app.GetMenu(u"ExtensionsMenu").get());
    const auto toggle = [](std::int32_t id) {
        CSwfPanelFolderInfo* list = CSwfPanelFolderInfo::GetInstance();
        const CString file = list->GetSWFNameForCommandID(static_cast<std::uint32_t>(id));
        if (file.IsEmpty())
            return true;
        list->m_launchingName = file;
        const std::u16string& name = file.Str();
        pellowhost::swfextension::ToggleSWFPanel(name.substr(0, name.size() - 4), list->GetFolderPath().Str());
        list->m_launchingName.Empty();
        return true;
    };
    const auto enable = [](orrin::uisupport::EnablementParms& parms) {
        CSwfPanelFolderInfo* list = CSwfPanelFolderInfo::GetInstance();
        parms.enabled = list->SWFFileExists(static_cast<std::uint32_t>(parms.commandID));
        parms.checked = false;
        if (parms.enabled) {
            const std::u16string path =
                (list->GetFolderPath() + list->GetSWFNameForCommandID(static_cast<std::uint32_t>(parms.commandID)))
                    .Str();
            for (const pellowhost::swfextension::OpenSwfPanel& open : pellowhost::swfextension::GetActiveSWFPanels())
                if (open.moviePath == path && open.panel)
                    parms.checked = pellowhost::PanelManager::Instance().IsPanelShown(open.panel->shared_from_this());
        }
        return true;
    };
    app.GetCommandHandler().RegisterCommandRangeFunctions(kFirstExtensionCommandID, kFirstExtensionCommandID + 30,
                                                          toggle, enable);
    // Two movies have Window commands of their own (and no Extensions item).
    for (const auto& [command, file] : {std::pair{"Window.CodeSnippets", u"Code Snippets.swf"},
                                        std::pair{"Window.Quendry", u"Quendry.swf"}})
        if (const std::int32_t id = app.CommandID(command)) {
            movies->AddCmdIDPanelNameToMap(static_cast<std::uint32_t>(id), CString(file));
            app.GetCommandHandler().RegisterCommandFunctions(id, toggle, enable);
        }
}

// Settings sync: the engine and its list of cloud files at start-up, its
// client's reports on the main thread, the shortcut sets of the user's
// configuration folder (applied again when sets come down), and the
// engine and the token gone at shut-down.
void InstallSettingsSync(App& app)
{
    settingssync::SetMainThreadPoster([](settingssync::Task task) {
        if (QCoreApplication* qt = QCoreApplication::instance())
            QMetaObject::invokeMethod(qt, std::move(task), Qt::QueuedConnection);
    });
    // Manage Account opens the account page the setting names (https only).
    const auto accountPage = [] {
        const CString address = kestoprocore::KSPreferences::GetProfileString(u"Settings", u"SyncAccountAddress", u"");
        const QUrl url(QString::fromStdU16String(address.Str()));
        return url.isValid() && url.scheme() == QStringLiteral("https") ? url : QUrl();
    };
    const auto openAccountPage = [accountPage] {
        if (const QUrl url = accountPage(); !url.isEmpty())
            QDesktopServices::openUrl(url);
    };
    tarvel::dialogs::PrefsPageSyncSettingsView::SetAccountPageOpener(openAccountPage);
    // Help's sync items follow the sync panel; without one they are off.
    app.GetInitializationHooks().Register("RegisterApplicationCommands", [&app, accountPage, openAccountPage] {
        const auto registerNamed = [&app](const char* name, auto handler, auto enabler) {
            if (const std::int32_t id = app.CommandID(name))
                app.GetCommandHandler().RegisterCommandFunctions(id, std::move(handler), std::move(enabler));
        };
        registerNamed(
            "Help.SyncSettingsNow", [](std::int32_t) { return kestopro::SyncUIModel::DoSyncNow(); },
            [](orrin::uisupport::EnablementParms& parms) {
                kestopro::SyncUIModel::DoUpdateSyncNow(parms.enabled, parms.itemText);
                return true;
            });
        registerNamed(
            "Help.LastSync", [](std::int32_t) { return true; },
            [](orrin::uisupport::EnablementParms& parms) {
                kestopro::SyncUIModel::DoUpdateLastSync(parms.enabled, parms.itemText);
                return true;
            });
        registerNamed(
            "Help.ManageSyncAccount",
            [openAccountPage](std::int32_t) {
                openAccountPage();
                return true;
            },
            [accountPage](orrin::uisupport::EnablementParms& parms) {
                kestopro::SyncUIModel::DoUpdateManageAccount(parms.enabled);
                // Only where an account page is named.
                parms.enabled = parms.enabled && !accountPage().isEmpty();
                return true;
            });
    });
    app.GetInitApplicationHooks().Register("SettingsSyncFileList", [&app] {
        SyncPrefs::SyncEngineImpl::SetShortcutsFolder(revozodod::filesupport::Dir(
            SketchUtilities::GetConfigurationPath("$$$/private/IDS_SHORTCUTS_FOLDER=Shortcuts", false,
                                                  SketchUtilities::kUserConfig)
                .Str()));
        // Settings taken from the cloud reach the active document and the
        // application as their dialogs apply them.
        SyncPrefs::ApplyHooks hooks =
            tarvel::dialogs::MakeSyncedSettingsHooks([&app] { return app.GetActiveSketchView(); });
        hooks.loadKeyMappings = [&app](const CString&) { app.LoadKeyboardShortcuts(); };
        hooks.quitWarning = [&app] { return tarvel::dialogs::DoSyncQuittingKestoWarningDialog(app.GetActiveSketchView()); };
        SyncPrefs::SyncEngineImpl::SetApplyHooks(std::move(hooks));
        CloudSyncFile::ReadXMLSync();
        SyncPrefs::SyncEngineImpl::GetInstance();
    });
    app.GetTerminationHooks().Register("ExtensionPanelFolders", [] { CSwfPanelFolderInfo::Destroy(); });
    app.GetTerminationHooks().Register("IdentityToken", [] { WyncoteAccessTokenGenKsPro::ExitInstance(); });
    app.GetTerminationHooks().Register("SettingsSync", [] {
        SyncPrefs::SyncEngineImpl::ExitInstance();
        SyncPrefs::SyncEngineImpl::SetApplyHooks({});
        settingssync::SetMainThreadPoster(nullptr);
    });
}

// The extension panels' class, what their script objects ask of them, and
// the script host running their close scripts.
void InstallSwfPanelServices()
{
    kestoauth::RegisterSWFPanels();
    kestoauth::SWFPanel::SetCloseScriptRunner([](const CString& script) { JSObjSwfPanel::RunCloseScript(script); });
    // A panel is named by the extension folder's display name of its movie;
    // a panel restored from a saved workspace reads the folder first.
    kestoauth::SWFPanel::SetDisplayNameSource([](const std::u16string& base) {
        CSwfPanelFolderInfo* movies = CSwfPanelFolderInfo::GetInstance();
        if (!movies->IsInitialized())
            movies->InitInstance(SketchUtilities::GetConfigurationPath("$$$/private/IDS_DSP_WINDOW=WindowSWF", true,
                                                                       SketchUtilities::kUserConfig));
        return movies->GetPanelLocalizedName(CString(base)).Str();
    });
    // The scripts' dpiChanged listeners hear of a panel movie's new scale.
    kestoauth::SWFPanel::SetScaleFactorNotifier([](kestoauth::SWFPanel& panel, double factor) {
        kestopro::messaging::GetSWFPanelScaleFactorChangedMessageBroadcaster().BroadcastMessage(
            {&panel, factor, panel.GetName()});
    });
    // A panel is used only while it is one of the open extension panels.
    auto open = [](void* panel) -> kestoauth::SWFPanel* {
        for (const pellowhost::swfextension::OpenSwfPanel& each : pellowhost::swfextension::GetActiveSWFPanels())
            if (each.panel == panel)
                return dynamic_cast<kestoauth::SWFPanel*>(each.panel);
        return nullptr;
    };
    JSObjSwfPanel::PanelServices services;
    services.isOpen = [open](void* panel) { return open(panel) != nullptr; };
    services.name = [open](void* panel) { return CString(open(panel)->GetName()); };
    services.moviePath = [open](void* panel) { return CString(open(panel)->GetPanelName()); };
    services.player = [open](void* panel) -> PlayerInstance* { return open(panel)->GetPlayerInstance(); };
    services.onCloseScript = [open](void* panel) { return open(panel)->GetJsksOnCloseCallbackScript(); };
    services.setOnCloseScript = [open](void* panel, const CString& script) {
        open(panel)->SetJsksOnCloseCallbackScript(script);
    };
    services.show = [open](void* panel, bool show) {
        pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
        if (const pellowhost::PanelRef ref = open(panel)->weak_from_this().lock(); manager && ref)
            manager->ShowPanel(ref, show ? pellowhost::PanelManager::kShow : pellowhost::PanelManager::kHide, false);
    };
    services.setFocus = [open](void* panel) { pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(open(panel), true, false); };
    services.reload = [open](void* panel) { open(panel)->ReloadSWFContent(); };
    services.answersCalls = [open](void* panel) {
        return kestopro::swfviewer::KestoPlayerInstance::IsExtensionPanelMovie(open(panel)->GetPanelName());
    };
    JSObjSwfPanel::SetPanelServices(std::move(services));
}


// The live stage manager a drawing document was given, or null.
SketchDocStagePlayerManager* StageManagerOf(CSketchDoc* doc)
{
    return doc ? dynamic_cast<SketchDocStagePlayerManager*>(doc->StagePlayerManagerGiven()) : nullptr;
}

// What the live stage's console commands act on: the active view's
// document, its live stage and its frames.
class ActiveStageDocument : public StageConsoleDocument {
public:
    // Null without an active drawing view.
    StageConsoleDocument* For(CSketchView* view)
    {
        m_view = view;
        m_doc = view ? view->GetDocument() : nullptr;
        m_manager = StageManagerOf(m_doc);
        return m_manager ? this : nullptr;
    }
    bool LiveStageEnabled() override { return m_manager->Enabled(); }
    void SetLiveStageEnabled(bool enabled) override { m_manager->SetEnabled(enabled); }
    void ReleaseAllPlayers() override { m_manager->ReleaseAllPlayers(false); }
    void InvalidateViews() override { m_doc->GetInvalidateViewBroadcaster().BroadcastMessage(InvalidateViewMessage{}); }
    CStagePlayer* Player() override { return m_manager->Player(); }
    int FrameCount() override
    {
        CPicPage* page = m_view->PageObj();
        return page ? page->GetNumFrames() : 0;
    }
    void SetActiveFrame(int frame) override { m_view->SetActiveFrame(frame); }
    void UpdateWindow() override { m_view->InvalidateAllDocViewRects(nullptr, false, true); }
    void UpdateMainWindow() override {}

private:
    CSketchView* m_view = nullptr;
    CSketchDoc* m_doc = nullptr;
    SketchDocStagePlayerManager* m_manager = nullptr;
};

ActiveStageDocument& TheActiveStageDocument()
{
    static ActiveStageDocument document;
    return document;
}

} // namespace

// The lines written for the Output panel go on to the handler before (the
// Output panel's); the last one shows in the status line.
class ApplicationWindow::StatusLineTrace : public kestoprocore::trace::TraceHandler {
public:
    explicit StatusLineTrace(nubraui::QtFront& front)
        : m_front(front), m_previous(kestoprocore::trace::InstallMasterTraceHandler(this))
    {
    }
    ~StatusLineTrace() override { kestoprocore::trace::InstallMasterTraceHandler(m_previous); }
    void HandleAppendString(const std::u16string& text) override
    {
        Next().HandleAppendString(text);
        m_pending += text;
        bool changed = false;
        for (size_t end = m_pending.find(u'\n'); end != std::u16string::npos; end = m_pending.find(u'\n')) {
            if (end > 0) {
                m_line = m_pending.substr(0, end);
                changed = true;
            }
            m_pending.erase(0, end + 1);
        }
        if (QMainWindow* window = m_front.GetMainWindow(); window && changed)
            window->statusBar()->showMessage(QString::fromStdU16String(m_line));
    }
    void HandleClear() override { Next().HandleClear(); }
    void HandleBringOutputWinToTopOnNextFlush(bool top) override { Next().HandleBringOutputWinToTopOnNextFlush(top); }
    bool HandleSaveTextFile(const std::u16string& path, bool append, bool system) override
    {
        return Next().HandleSaveTextFile(path, append, system);
    }
    const std::u16string& Line() const { return m_line; }

private:
    kestoprocore::trace::TraceHandler& Next()
    {
        static kestoprocore::trace::TraceHandler standardOutput;
        return m_previous ? *m_previous : standardOutput;
    }

    nubraui::QtFront& m_front;
    kestoprocore::trace::TraceHandler* m_previous;
    std::u16string m_pending;
    std::u16string m_line;
};

ApplicationWindow::ApplicationWindow(App& app, nubraui::QtFront& front, const Options& options)
    : m_app(app), m_front(front), m_options(options)
{
    if (options.interactive) {
        m_handlers = std::make_unique<InteractiveHandlers>(app);
        KsKestoDialogHandler::SetExportOptionsDialogs(
            {[](CSketchDoc* doc, GIFExport* gif) { return tarvel::dialogs::DoExportGifIlskDialog(doc, gif) == 1; },
             [](CSketchDoc* doc, JPEGExport* jpeg) { return tarvel::dialogs::DoExportJpegIlskDialog(doc, jpeg) == 1; },
             [](CSketchDoc* doc, PNGExport* png) { return tarvel::dialogs::DoExportPngIlskDialog(doc, png) == 1; }});
        // A document shown with fonts the system lacks offers Font Mapping.
        KsKestoDialogHandler::SetMissingFontCheck(
            [](CSketchDoc* doc) { tarvel::dialogs::DoMissingFontCheckAndShow(doc); });
        // Long operations get their progress windows.
        app.GetInitApplicationHooks().Register("ProgressFactory", [] {
            kestoprocore::ui::SetProgressIndicatorFactory(
                std::make_unique<tarvel::dialogs::TarvelProgressDialogFactory>());
        });
    }
    // What the scripts' application object asks of the window: the Actions
    // panel, the create-class dialog and the New Document kinds. Added to
    // the shell's services, after them in the same start-up step.
    app.GetInitApplicationHooks().Register("ScriptHost", [&app] {
        JSObjKesto::AppServices services = JSObjKesto::GetAppServices();
        services.showActionsPanel = [&app](bool show) {
            // Window > Actions shows a hidden panel (making it when there is
            // none) and hides a shown one.
            if (pellowhost::PanelManager::Instance().IsPanelShown(pellowhost::kActionsPanel) != show)
                if (const std::int32_t id = app.CommandID("Window.Actions"))
                    orrin::uisupport::CommandRouter::Get().HandleCommand(id);
        };
        services.createClassDialog = [](CSketchDoc* drawing, bool isInterface, const CString& className,
                                        const CString& baseName) {
            tarvel::dialogs::DoCreateClassIlskDialog(drawing, isInterface, !className.IsEmpty(), className.GetString(),
                                                     baseName.GetString(), nullptr, false);
        };
        // The New Document kinds: drawings, script files and the class
        // dialog for a class or an interface.
        app.SetClassDialogRunner([&app](bool isInterface) {
            tarvel::dialogs::DoCreateClassIlskDialog(app.GetActiveSketchDoc(), isInterface, false, u"", u"", nullptr,
                                                     false);
        });
        services.createNewDocumentOfKind = [&app](int kind) { app.CreateNewDocument(kind); };
        services.showNewDocumentDialog = [&app] { app.DoFileNewDialog(); };
        // Scripts call the start page's movie through its player.
        services.startPagePlayer = []() -> PlayerInstance* {
            kestopro::StartPageTab* page = kestopro::StartPageTab::FindFirstOpen();
            return page ? page->GetPlayerInstance() : nullptr;
        };
        // Extension movie panels: the movies of the configuration folder's
        // "WindowSWF".
        services.swfPanels = [] {
            std::vector<JSObjKesto::AppServices::SwfPanelInfo> out;
            for (const pellowhost::swfextension::OpenSwfPanel& panel : pellowhost::swfextension::GetActiveSWFPanels())
                out.push_back({CString(panel.name), CString(panel.moviePath), panel.panel});
            return out;
        };
        services.toggleSwfPanel = [](const CString& name) {
            const CString folder = SketchUtilities::GetConfigurationPath("$$$/private/IDS_WINDOWSWF_DIRECTORY=WindowSWF",
                                                                         false, SketchUtilities::kUserConfig);
            pellowhost::swfextension::ToggleSWFPanel(name.Str(), folder.Str());
        };
        JSObjKesto::SetAppServices(std::move(services));
        InstallSwfPanelServices();
        InstallScriptPanelServices(app);
    });
    tarvel::sketch_controller::SetPlatformWindowSource(
        [&front]() -> tarvel::sketch_controller::PlatformWindow { return front.GetMainWindow(); });
    // Symbol Properties brings a linked symbol up to date from its source file.
    tarvel::sketch_controller::SetSymbolUpdater(
        [](const CString& path, CDocumentPage* page) { return UpdateSymbol(path, page); });
    // So does a script that relinks a symbol item; only a refusal (a symbol
    // whose source holds it) refuses the new link.
    JSObjLibItemSymbol::SetSourceUpdater([](const CString& path, CDocumentPage* page) {
        bool refused = false;
        UpdateSymbol(path, page, &refused);
        return !refused;
    });
    if (options.fileDialogs)
        nubraui::dialogs::InstallQtFileDialogs();
    if (options.audio)
        nubraui::audio::InstallQtAudioOutput();
    // Layout dialogs run modally in the toolkit's windows while the window
    // is up; Close puts back the presenter that was there before.
    m_dialogPresenterBefore = nubraui::controls::UI_Dialog::SetPresenter(nullptr);
    m_dialogPresenterInstalled = true;
    nubraui::controls::InstallQtDialogPresenter();
    // A message box without a title of its own is titled with the
    // application's name (not the program file's).
    m_applicationNameBefore = nubraui::controls::UI_Dialog::SetApplicationName(kApplicationName);
    // Panels that draw themselves show their layouts' controls as widgets.
    nubraui::controls::InstallQtControlHosts();
    // Code editors edit on the Scintilla component's widget; the editor
    // presets are read at start-up, the code hints end at shut-down.
    nubratexteditor::InstallQtTextEditor();
    kestoauth::RegisterCodeEditorServices(app);
    // Alt-clicks with the rectangle and oval tools ask the shape's size first.
    tarvel::dialogs::InstallPresetShapeDialogs();
    tarvel::dialogs::InstallMoveGuideDialog();
    // A script class's operation on a stage view of a document behind
    // another tab hands the application's commands to that view's document
    // view while it works there.
    InstallForcedViewActivation();
    // Scripts' prompt() asks on the generic prompt.
    JSUtility::InstallPromptRunner([](const CString& message, const CString& text) {
        return tarvel::dialogs::DoGenericPromptIlskDialog(message, text);
    });
    // A script tool's options button shows its settings dialog, built from
    // the tool's settings file.
    InstallToolSettingsDialogRunner([](const CString& description, std::map<CString, CString>& values) {
        CRuntimeDialog dialog(description, values, nullptr, nullptr, true);
        return dialog.RunModal() == CRuntimeDialog::kAccepted ? 1 : 0;
    });
    // The timeline's Layer Properties and motion preset name dialogs.
    tarvel::dialogs::InstallTimelineDialogs();
    // New Symbol, Convert to Symbol and Duplicate Symbol ask through their
    // dialogs.
    tarvel::dialogs::InstallSymbolDialogs();
    // A target without an instance name gets one through the instance name
    // prompt once the user agrees.
    tarvel::model::TellTargetIlskDialogModel::SetNamePrompt([](const CString& question, CString& name) {
        if (tarvel::alerts::DoAskRenameAlert(question) == 2)
            return false;
        CString typed;
        if (tarvel::dialogs::DoInstanceNameIlskDialog(typed) != 1)
            return false;
        name = typed;
        return true;
    });
    // Commands > Manage Saved Commands... lists, renames and deletes them
    // in Edit Commands.
    tarvel::dialogs::InstallEditCommandsDialog(app);
    // Help > Manage Vaylo SDKs... edits the runtime SDK list; a feature that
    // needs the Plyx SDK asks for its folder in the component SDK warning.
    tarvel::dialogs::InstallVayloSdkManageDialog(app);
    KsKestoDialogHandler::SetPlyxSDKWarningDialog(tarvel::dialogs::DoPlyxSDKWarningIlskDialog);
    // A script file given at launch or dropped on the window runs or opens
    // as the user answers.
    app.SetScriptOpenQuestion(tarvel::dialogs::AskUserShouldRunJSKS);
    // File > Publish Settings and the Properties panel's target button open
    // the Publish Settings dialog; its pages go at shut-down.
    tarvel::dialogs::InstallPublishSettingsDialog(app);
    // File > ActionScript Settings... opens the document's ActionScript 3.0
    // Settings.
    tarvel::dialogs::InstallActionScriptSettingsDialogs(app);
    // File > New... runs the New Document dialog, File > Save as Template...
    // its warning and dialog.
    tarvel::dialogs::InstallNewDocumentDialogs(app, options.newDocumentDialog);
    // Edit > Preferences... (and the workspace's request) opens the
    // Preferences dialog on General; its pages go at shut-down.
    tarvel::dialogs::InstallPreferencesDialog(app);
    // Text > Font Mapping... opens the Font Mapping dialog.
    tarvel::dialogs::InstallFontMappingDialog(app);
    // File > Import > Import Video and video files given to the imports run
    // the video import wizard.
    tarvel::dialogs::InstallVideoImportWizard();
    // File > Export > Export Video... asks for its options in this dialog.
    tarvel::dialogs::InstallExportQuicktimeEnhancedDialog();
    // Deployment as a playback component calls its configuration script
    // through the script host.
    kestopro::InstallVideoDeploymentScript();
    // Scripts of the inter-application messaging (the video encoder's
    // replies among them) run in the script host.
    kestopro::InstallMessagingScriptRunner();
    // Timeline views: theme colours, the selection manager, icons.
    tarvel::InstallTrackControlServices();
    // Window > Timeline builds the Timeline panel.
    tarvel::RegisterTimelinePanel();
    // Window > Properties builds the Properties panel. It keeps its type
    // while frames are dragged in the timeline and stays still while the
    // timeline plays.
    tarvel::RegisterPropertiesPanel();
    tarvel::PIManager::SetFrameDragTest([] {
        nubraui::ui::UI_NodeManager* nodes = nubraui::ui::UI_NodeManager::Get();
        return nodes && dynamic_cast<tarvel::FrameHitCapture*>(nodes->GetInputCapture()) != nullptr;
    });
    tarvel::PIManager::SetTimelinePlayingTest([](CSketchView* view) {
        const tarvel::TarvelTrackControl* timeline = tarvel::FindTimelineTrackControl();
        return timeline && timeline->GetCurrentView() == view && timeline->InPlayMode();
    });
    // Window > Library builds the Library panel.
    tarvel::RegisterLibraryPanel();
    // Window > Actions (F9) builds the Actions panel.
    kestoauth::RegisterActionsPanel();
    // Window > Output builds the Output panel.
    kestoauth::RegisterOutputPanel();
    // Window > Debug Panels builds the call stack and Variables panels.
    kestoauth::RegisterDebugConsolePanel();
    kestoauth::RegisterVariablesPanel();
    // The compilers' messages go to the Compiler Errors panel (Window >
    // Compiler Errors), which the first message opens.
    m_errors = std::make_unique<kestoauth::ErrorsPanelController>();
    kestoauth::RegisterErrorsPanel();
    // Window > Components builds the Components panel.
    kestoauth::RegisterComponentPanel();
    // Window > Scene builds the Scene panel.
    kestoauth::RegisterScenePanel();
    // Window > History builds the History panel.
    tarvel::RegisterHistoryPanel();
    // The settings sync button in the application frame.
    kestopro::SyncUIModel::RegisterSyncPanel();
    tarvel::dialogs::RegisterSyncSettingsPage();
    InstallSettingsSync(app);
    // Window > Align builds the Align panel.
    kestoauth::RegisterAlignPanel();
    // The colour manager keeps its hidden gradient editor and makes the
    // Color panel's from it; a swatch button that edits a gradient (the
    // filters' gradients) opens a gradient editor in its popup.
    tarvel::InstallGradientEditorHooks();
    tarvel::InstallGradientEditorPopup();
    // Window > Color builds the Color panel; a drag in its picker commits
    // when the left button is let go.
    kestoauth::RegisterColorPanel();
    // Window > Swatches builds the Swatches panel.
    kestoauth::RegisterSwatchPanel();
    // Window > Info builds the Info panel.
    kestoauth::RegisterInfoPanel();
    // Window > Transform builds the Transform panel.
    kestoauth::RegisterTransformPanel();
    kestoauth::ColorPanel::SetLeftButtonQuery(
        [] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; });
    // The panels the program adds (Motion Presets, Find and Replace).
    windowparts::Run(windowparts::Step::kPanels);
    nubraui::controls::InstallQtDragFactory();
}

ApplicationWindow::~ApplicationWindow()
{
    Close();
}

void ApplicationWindow::Open()
{
    // The live stage: its console commands, on the active view's document
    // and on every open document, and the player that draws library
    // bitmaps' previews; a player's abort reloads at idle time.
    CStagePlayerManager::Startup();
    StageConsole().activeDocument = [this] { return TheActiveStageDocument().For(m_app.GetActiveSketchView()); };
    StageConsole().enableInDocuments = [this](bool enable) {
        std::vector<BaseDocument*> documents;
        m_app.GetAllOpenDocuments(documents);
        for (BaseDocument* document : documents) {
            auto* drawing = dynamic_cast<KsDocument*>(document);
            CSketchDoc* doc = drawing ? drawing->GetSketchDoc() : nullptr;
            if (SketchDocStagePlayerManager* manager = StageManagerOf(doc)) {
                manager->SetEnabled(enable);
                if (!enable)
                    manager->ReleaseAllPlayers(false);
                doc->GetInvalidateViewBroadcaster().BroadcastMessage(InvalidateViewMessage{});
            }
        }
    };
    CStagePlayer::IdleTaskQueue() = [this](std::function<void()> task) { m_app.AddIdleTask(std::move(task)); };
    // A tab per drawing document in the main window.
    m_tabs = windowparts::MakeDocumentTabs(m_app, m_front.GetMainWindow()).host;
    // The panels around them (Window > Timeline, Tools, ...).
    pellowhost::PanelFactory::RegisterPanelClass(
        pellowhost::kToolsPanel, [](pellowhost::ITabType, std::u16string) { return kestoauth::ToolsPanel::Make(); });
    m_open = true;
    InstallExtensionMovies(m_app);
    // A newly signed-in user is offered settings sync once.
    App::AddIdleTask([] {
        if (App* app = App::GetApp())
            tarvel::dialogs::ShowSyncFirstLaunchDialogOnce(app->GetActiveSketchView());
    });
    // Panels without a class yet are not offered (they would open empty).
    pellowhost::WindowPanelCommands::SetStandInPanelsDisabled(true);
    m_panels = std::make_unique<pellowhost::PanelHostFront>(m_app, m_front.GetMainWindow());
    // Scripts hear of a change of the interface's theme.
    if (pellowhost::PellowWorkspace* workspace = m_app.GetPanelWorkspace())
        workspace->AddThemeChangedFunction(std::make_shared<std::function<void()>>([] { JSInterp::ThemeChanged(); }));
    // Window > Color Picker...
    m_colorPicker = std::make_unique<ColorPickerCommand>();
    m_app.GetCommandHandler().AddAttachment(m_colorPicker.get());
    // Window > Tools and the tools' keys choose tools.
    m_app.GetCommandHandler().AddAttachment(ToolCommandAttachment::GetInstance());
    // The debugger reports through the event loop and switches workspaces;
    // Debug > Continue, End Debug Session and the steps drive it.
    m_debuggerHost = std::make_unique<DebuggerHost>(m_app);
    m_previousDebuggerHost = CVrexDebugManager::SetHost(m_debuggerHost.get());
    m_app.GetCommandHandler().AddAttachment(DebuggerCommandAttachment::GetInstance());
    // Movies opened as files play in windows of their own.
    m_movies = std::make_unique<swfviewer::TestMovieWindows>(m_front.GetMainWindow());
    // Control > Test Movie exports the drawing and plays it in one of them
    // (a part the program adds).
    windowparts::Run(windowparts::Step::kTestMovie);
    // Movies inside XML-described dialogs play on the same players.
    swfviewer::InstallDialogMovies();
    tarvel::InstallPlaceholderPlayerPreview();
    // Their target lists show the document's targets in the dialogs' item tree.
    tarvel::controls::CTargetNavigationControl::Install();
    // Dialogs that pick a library item or folder show the library's tree.
    tarvel::controls::DialogLibraryItemTree::Install();
    // Relative target paths start from what the Actions panel shows the
    // script of, when it shows one of the view's.
    tarvel::model::TellTargetIlskDialogModel::SetScriptedObjectSource([](CSketchView* view) -> CPicObj* {
        // A closed tab is no part of the workspace.
        kestoauth::ActionscriptFrameTab* panel = kestoauth::ActionscriptFrameTab::FindOpenPanel();
        if (panel && panel->IsPanelClosed())
            panel = nullptr;
        kestoauth::ActionscriptFrameTabController* controller = panel ? panel->GetController() : nullptr;
        if (!controller || controller->GetBoundView() != view)
            return nullptr;
        CActionContainer* shown = controller->GetShownContainer();
        if (!shown || !shown->IsActionContainerPicFrame())
            return nullptr;
        return static_cast<CFrameActionContainer*>(shown)->GetFrame();
    });
    // The start page over the document area while no document is open.
    if (m_tabs && m_panels->GetPresenter().GetDocumentArea())
        m_startPage = std::make_unique<swfviewer::StartPageFront>(m_panels->GetPresenter().GetDocumentArea());
    // Every line written for the Output panel goes there (it opens when
    // hidden), the last one to the status line too.
    m_outputTrace = std::make_unique<kestoauth::OutputPanelTraceHandler>();
    m_statusLine = std::make_unique<StatusLineTrace>(m_front);
    // A long script leaves the windows alive: they follow the window system
    // (shown, moved, sized, uncovered) and paint what the script changed as
    // it goes, and nothing of the "keep running?" question stays on them.
    // The application's own calls, timers and commands wait for the script
    // meanwhile, and so does the user's input. A run that quits after its
    // launch files has no one watching: its window waits for the script.
    JSInterp::SetRunRefresh([this](bool afterQuestion) {
        if (m_app.GetQuitAfterLoad())
            return;
        const nubraui::ApplicationCallHold hold;
        // A document the script opened shows at once: the start page, which
        // otherwise goes at the next idle pass, goes now.
        if (m_startPage && m_startPage->IsShown() && m_app.HasOpenDocument())
            m_startPage->Close();
        if (afterQuestion)
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    window->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

std::u16string ApplicationWindow::GetStatusLine() const
{
    return m_statusLine ? m_statusLine->Line() : std::u16string();
}

void ApplicationWindow::InstallForcedViewActivation()
{
    // The document view of a document's current tab.
    auto viewOf = [this](BaseDocument* document) -> DocumentView* {
        if (!document)
            return nullptr;
        SketchViewPanelHost* host = m_app.GetSketchViewPanelHost();
        DocumentView* view = host ? host->ViewOf(document) : nullptr;
        return view ? view : &document->GetView();
    };
    JSInterp::ViewActivation activation;
    activation.frontView = [this, viewOf]() -> void* { return viewOf(m_app.GetActiveDocument()); };
    activation.drawingOf = [](void* view) -> CSketchDoc* {
        CSketchView* stage = view ? static_cast<DocumentView*>(view)->GetSketchView() : nullptr;
        return stage ? stage->GetDocument() : nullptr;
    };
    // The timeline shows the stage view's page (none without a view).
    auto bindTimeline = [](CSketchView* timelineOf, CSketchView* stage) {
        if (tarvel::TarvelTrackControl* track = timelineOf->GenerallyDontUseThisTrackControl()) {
            track->SetViewForTimeline(stage);
            track->SetPage(stage ? stage->GetPage() : nullptr);
        }
    };
    activation.force = [this, viewOf, bindTimeline](void*, CSketchView* stage) {
        for (const auto& document : m_app.GetDocuments()) {
            DocumentView* view = viewOf(static_cast<BaseDocument*>(document.get()));
            if (view && view->GetSketchView() == stage) {
                ViewCommandHandler::GetInstance()->ActivateView(view);
                bindTimeline(stage, stage);
                return;
            }
        }
    };
    activation.restore = [bindTimeline](CSketchView* stage, void* to) {
        auto* view = static_cast<DocumentView*>(to);
        ViewCommandHandler::GetInstance()->ActivateView(view);
        if (stage)
            bindTimeline(stage, view->GetSketchView());
    };
    JSInterp::SetViewActivation(std::move(activation));
}

void ApplicationWindow::Close()
{
    m_statusLine.reset();
    m_outputTrace.reset();
    JSUtility::InstallPromptRunner(nullptr);
    InstallToolSettingsDialogRunner(nullptr);
    JSInterp::SetViewActivation({});
    JSInterp::SetRunRefresh({});
    if (m_open) {
        if (m_colorPicker)
            m_app.GetCommandHandler().RemoveAttachment(m_colorPicker.get());
        m_app.GetCommandHandler().RemoveAttachment(ToolCommandAttachment::GetInstance());
        m_app.GetCommandHandler().RemoveAttachment(DebuggerCommandAttachment::GetInstance());
        if (m_debuggerHost) {
            CVrexDebugManager::SetHost(m_previousDebuggerHost);
            m_debuggerHost.reset();
        }
        m_panels.reset();
        pellowhost::PanelFactory::RegisterPanelClass(pellowhost::kToolsPanel, nullptr);
        pellowhost::WindowPanelCommands::SetStandInPanelsDisabled(false);
        m_open = false;
    }
    if (m_options.interactive)
        kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
    m_handlers.reset();
    tarvel::sketch_controller::SetPlatformWindowSource(nullptr);
    tarvel::sketch_controller::SetSymbolUpdater(nullptr);
    JSObjLibItemSymbol::SetSourceUpdater(nullptr);
    RemoveScriptPanelServices();
    m_startPage.reset();
    CSketchView::SetTestMovieRunner({});
    CStagePlayerManager::Shutdown();
    StageConsole() = {};
    CStagePlayer::IdleTaskQueue() = nullptr;
    m_movies.reset();
    m_colorPicker.reset();
    m_tabs.reset();
    kestoauth::UnregisterOutputPanel();
    kestoauth::UnregisterDebugConsolePanel();
    kestoauth::UnregisterVariablesPanel();
    kestoauth::UnregisterErrorsPanel();
    windowparts::Remove(windowparts::Step::kPanels);
    m_errors.reset();
    if (m_dialogPresenterInstalled) {
        nubraui::controls::UI_Dialog::SetPresenter(m_dialogPresenterBefore);
        nubraui::controls::UI_Dialog::SetApplicationName(m_applicationNameBefore);
        m_dialogPresenterInstalled = false;
    }
}

} // namespace kestopro
