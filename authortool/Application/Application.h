// The application as the areas below the shell see it: its start-up and
// shut-down tables, its commands and menus, the open documents and their
// tabs, and the activation of document views. The shell's application
// object (shell/App.h) implements it and is the one Get answers while it
// exists; without it (programs and tests without the shell) Get is null.
#pragma once

#include "orrin/AppBase.h"
#include "orrin/Commands.h"
#include "orrin/Messaging.h"
#include "revozodod/FileSupport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrin::uisupport {
class Menu;
} // namespace orrin::uisupport

class CSketchDoc;
class CSketchView;
class SketchViewPanel;

namespace pellowhost {
class PellowPanel;
class PellowWorkspace;
} // namespace pellowhost

namespace kestopro {

class BaseDocument;
class DocumentView;
class DocumentViewActivationChangedMessage;
class HookTable;
class KsDocument;
class ResourceManager;
class SketchViewPanelHost;

using AppCommandHandler = orrin::uisupport::CommandDispatcher<orrin::uisupport::CommandHandler>;

// Launch modes set by the command line.
constexpr int kLaunchModeNormal = 0;
constexpr int kLaunchModeAlwaysRunJSKS = 1;
constexpr int kLaunchModeSilkTest = 2;

class Application : public orrin::app::DocumentApplication {
public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application() override;

    // The application that exists (the first one made, while it lives), or
    // null.
    static Application* Get();

    // True while a colour picker dialog exists, until its modal run ends
    // (popups that close on focus loss stay open meanwhile).
    bool pickerDialogOpen = false;

    // ---- start-up and shut-down
    // Command names map to ids once the step "RegisterApplicationCommands"
    // of the start-up table has loaded the registry: handlers that are
    // bound by name belong in a hook of that step.
    virtual HookTable& GetInitializationHooks() = 0;
    virtual HookTable& GetInitApplicationHooks() = 0;
    virtual HookTable& GetTerminationHooks() = 0;
    virtual int GetLaunchMode() const = 0;

    // ---- auto-recovery
    // Registers the document with the auto-recovery timer at the present
    // minute (again: a new phase); StopAutoRecover removes it.
    virtual void StartAutoRecover(BaseDocument* document) = 0;
    virtual void StopAutoRecover(BaseDocument* document) = 0;
    // Every open document starts a new auto-recovery phase now, or leaves
    // the timer (auto-recovery switched on or off in the preferences).
    virtual void RestartAutoRecover() = 0;
    virtual void PauseAutoRecover() = 0;
    virtual void SetAutoRecoverIntervalMinutes(int minutes) = 0;
    // The document changed: a registered one gets a recovery copy holding
    // the change a moment later (BeginAutoRecover), not an interval later.
    virtual void AutoRecoverSoon(BaseDocument* document) = 0;
    // The paths of the recovery copies that exist, kept between runs.
    virtual bool AddActiveAutoRecoverFilename(const std::u16string& path) = 0;
    virtual bool RemoveActiveAutoRecoverFilename(const std::u16string& path) = 0;
    virtual bool IsActiveAutoRecoverFilename(const std::u16string& path) const = 0;
    virtual void SaveActiveAutoRecoverFilenames() = 0;

    // ---- commands and menus
    virtual AppCommandHandler& GetCommandHandler() = 0;
    // The registry id of a named command (0: none).
    virtual std::int32_t CommandID(const char* name) const = 0;
    virtual std::shared_ptr<orrin::uisupport::Menu> GetMenu(const std::u16string& id) const = 0;
    std::shared_ptr<orrin::uisupport::Menu> GetGotoMenu() const { return GetMenu(u"GotoMenu"); }
    std::shared_ptr<orrin::uisupport::Menu> GetWSMenu() const { return GetMenu(u"WSMenu"); }
    virtual void UpdateDocumentsWindowMenu() = 0;
    virtual void UpdateMenusForActiveDoc() = 0;
    // Brings the application to the front when it is not there.
    virtual void BringToForeground() = 0;
    virtual ResourceManager* GetResourceManager() const = 0;

    // ---- documents
    // Opens the file (a null file makes a new untitled drawing document), or
    // brings it to the front when it is open already; the document becomes
    // the active one. Raises DocumentOpenError. The flag has no effect.
    virtual BaseDocument* OpenDocument(revozodod::filesupport::File* file, bool unused = false) = 0;
    // A new untitled drawing document of a drawing kind, in a tab and
    // active; null for a kind that is no drawing kind.
    virtual BaseDocument* CreateKSADocument(int sketchDocKind) = 0;
    // What the New Document dialog's document types make.
    virtual BaseDocument* CreateNewDocument(int documentType) = 0;
    // File > New...'s dialog; the window installs it.
    using NewDocumentDialogRunner = std::function<void()>;
    virtual void SetNewDocumentDialogRunner(NewDocumentDialogRunner runner) = 0;
    // An untitled copy of a template document, in a tab and made current.
    // Raises DocumentOpenError.
    virtual BaseDocument* OpenTemplateFile(const revozodod::filesupport::File& file) = 0;
    // File > Save as Template... of a drawing document; the window installs
    // it, and the command stays disabled without one.
    using SaveAsTemplateRunner = std::function<void(CSketchDoc*)>;
    virtual void SetSaveAsTemplateRunner(SaveAsTemplateRunner runner) = 0;
    virtual const SaveAsTemplateRunner& GetSaveAsTemplateRunner() const = 0;
    virtual BaseDocument* GetActiveDocument() const = 0;
    virtual BaseDocument* GetActiveKsDocument() const = 0;
    virtual void SetActiveDocument(BaseDocument* document) = 0;
    virtual bool SetActiveWindow(BaseDocument* document) = 0;
    // Open documents in the order of the Window menu.
    virtual void GetAllOpenDocuments(std::vector<BaseDocument*>& out) const = 0;
    virtual BaseDocument* GetBaseDocumentIfOpen(const revozodod::filesupport::File& file) const = 0;
    virtual bool IsDocumentAlreadyOpen(const std::u16string& path, const BaseDocument* except) const = 0;
    // A drawing file opened invisibly for a preview (null when it cannot
    // be read); the caller closes (OnCloseDocument) and deletes it.
    virtual std::unique_ptr<KsDocument> OpenPreviewDocumentFile(const revozodod::filesupport::File& file) const = 0;
    // A drawing file opened as a library only for an external Library
    // panel that waits for one; false when none took it.
    virtual bool OpenAndAttachToLibraryPanel(const revozodod::filesupport::File& file) = 0;
    virtual bool AreAnyDocumentsOpen(bool modifiedOnly) const = 0;
    // Without force a refusal of the document keeps it open (false).
    virtual bool CloseSpecificDocument(orrin::document::DocumentInterface* document, bool force) = 0;
    // Reads the document again from its file, unasked; true when reverted.
    virtual bool RevertDocument(BaseDocument* document) = 0;
    // prompt false first marks every document unmodified. True when all are
    // closed.
    virtual bool CloseAllOpenDocuments(bool prompt) = 0;
    // True while the session ends without questions.
    virtual bool IsEndingSession() const = 0;
    virtual void SaveAllOpenDocuments() = 0;
    // The file to save an untitled document as (the application's chooser).
    virtual std::optional<revozodod::filesupport::File> GetSaveFileNameFromDialog(BaseDocument& document) = 0;

    // ---- scripts (the Commands menu)
    // The scripts of the Commands folder, by title, as the menu lists them.
    virtual const std::vector<std::u16string>& GetSavedCommands() const = 0;
    // The menu's saved commands: command id to script file.
    virtual std::map<std::uint32_t, std::u16string> GetCurCommands() const = 0;
    virtual void RefreshCommandsMenu() = 0;

    // ---- the panel workspace
    using WorkspaceFactory = std::function<std::shared_ptr<pellowhost::PellowWorkspace>(Application&)>;
    virtual void SetWorkspaceFactory(WorkspaceFactory factory) = 0;
    // Makes the workspace once with the factory; null without one.
    virtual pellowhost::PellowWorkspace* InitWorkspace() = 0;
    virtual pellowhost::PellowWorkspace* GetPanelWorkspace() const = 0;
    // The desktop's request to show the application again (the workspace
    // installs the handler).
    virtual void SetReopenHandler(std::function<void()> handler) = 0;
    // The current document tab takes the keyboard focus back (after a
    // dialog was cancelled).
    virtual void RequestDocumentTabTakeFocus(bool flag) = 0;
    // Runs the task once at the end of the next idle pass (an empty task is
    // dropped).
    static void AddIdleTask(std::function<void()> task);
    // The start page loads its movie again (nothing while a document is
    // open or without a start page); the start page installs the reload.
    virtual void ReloadStartPage() = 0;
    virtual void SetStartPageReloader(std::function<void()> reload) = 0;
    // The panel of the active document tab, or null.
    virtual pellowhost::PellowPanel* GetActiveDocumentPanel() const = 0;

    // ---- document tabs (none without the tabs' SketchViewPanelHost)
    virtual SketchViewPanelHost* GetSketchViewPanelHost() const = 0;
    // The stage view commands act on: that of the current document tab, or
    // the one a script forces while it works there.
    virtual CSketchView* GetActiveSketchView() const = 0;
    virtual SketchViewPanel* GetActiveSketchViewPanel() const = 0;
    // Numbers the stage tabs of each document in the tabs' order.
    virtual void UpdateWindowCounts() = 0;
    // A second stage tab of the active drawing document (null without one).
    virtual SketchViewPanel* DuplicateSketchViewPanel() = 0;
    // The drawing of the current document tab's stage (null when none).
    virtual CSketchDoc* GetActiveSketchDoc() const = 0;
    // Saves a modified drawing: to `path` when not empty, else its own
    // save. True when it was written.
    virtual bool SaveSpecificDocIfModified(CSketchDoc* drawing, const std::u16string& path) = 0;
    virtual CSketchView* GetSketchViewForSketchDoc(CSketchDoc* drawing) const = 0;
    virtual KsDocument* GetKsDocumentForSketchDoc(CSketchDoc* drawing) const = 0;

    // ---- messages
    using ViewActivationListener = orrin::messaging::Listener<DocumentViewActivationChangedMessage const&>;
    virtual void RegisterForDocumentViewActivationChangedMessage(ViewActivationListener& listener) = 0;
    virtual void UnregisterForDocumentViewActivationChangedMessage(ViewActivationListener& listener) = 0;
    virtual bool IsRegisteredForDocumentViewActivationChangedMessage(
        const ViewActivationListener& listener) const = 0;
    virtual void NotifyDocumentViewActivationChanged(DocumentView* view) = 0;

protected:
    // The shell's application makes itself the one Get answers as it is
    // made (when none is) and leaves as it goes.
    void MakeCurrent();
    void LeaveCurrent();
};

} // namespace kestopro
