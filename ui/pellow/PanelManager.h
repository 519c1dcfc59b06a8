// The one registry of every panel and document tab: creates panels by id
// through the panel factory, finds, shows, hides, toggles and closes them,
// records where a closed panel stood so that it comes back there, answers
// the framework's notifications about docks, panes and groups, and captures
// and rebuilds whole arrangements (PanelLayout.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pellow/Pellow.h"
#include "ui/pellow/ContainerState.h"
#include "ui/pellow/PanelFactory.h"

namespace orrin::uisupport {
class Menu;
}

namespace pellowhost {

class PellowPanel;
class PellowPlatformMenuHelperBase;

// Panels the application always has.
constexpr ITabType kRequiredPanels[] = {kOutputPanel, kTimelinePanel, kSyncPanel};
// An id the rebuild never builds.
constexpr ITabType kNeverRebuiltID = 11115431;
constexpr PELLOWSize kPaletteMinimum{1, 1};
constexpr PELLOWSize kPaletteMaximum{10000, 10000};
// The origin of the temporary pane's dock, off every screen.
constexpr PELLOWPoint kTmpPaneOrigin{5610, 5701};

class PanelManager {
public:
    enum ShowType { kHide = 0, kShow = 1 };
    enum CreateType { kFindOnly = 0, kCreate = 1 };

    // Made on first use; needs an initialised framework.
    static PanelManager& Instance();
    static PanelManager* PeekInstance();
    static void DestroyInstance();

    PanelManager(const PanelManager&) = delete;
    PanelManager& operator=(const PanelManager&) = delete;
    virtual ~PanelManager();

    PanelFactory& GetFactory() { return *m_factory; }
    // Replaces the factory (tests build their own panels).
    void SetFactory(std::unique_ptr<PanelFactory> factory);

    // ---- registry and look-up
    PanelRef GetPanel(ITabType id) const;
    static PanelRef GetPanelFromList(std::vector<PanelRef>& list, ITabType id, bool remove);
    PanelRef GetPanelFromPellowPalette(PELLOWWidgetRef widget) const;
    void RegisterPanel(const PanelRef& panel);
    bool RemovePanelFromList(PellowPanel* panel);
    const std::vector<PanelRef>& GetPanels() const { return m_panels; }
    PanelRef ConstructTabPanel(ITabType type, PELLOWWidgetRef view);
    PanelRef FindFirstTabOfType(ITabType type) const;
    void FindAllTabsOfType(ITabType type, std::vector<PanelRef>& out) const;
    void FindAllTabsOfTypes(const std::vector<ITabType>& types, std::vector<PanelRef>& out) const;
    PanelRef GetLastTouchedTabPanel(ITabType type) const;
    bool IsAnyPanelShownOfType(ITabType type) const;
    // The workspace's application container, or null.
    PELLOWWidgetRef GetAppTarget() const;

    // ---- creation
    void CreateRequiredPanels();
    PanelRef GetOrCreatePanel(ITabType id, CreateType create, float x = -1, float y = -1, float width = -1,
                              float height = -1);
    PanelRef CreatePanel(ITabType id, float x = -1, float y = -1, float width = -1, float height = -1);
    PELLOWWidgetRef CreateToolbar(const PanelRef& panel, std::int32_t dockBarId, PELLOWPoint point, PELLOWSize size,
                                  bool visible);
    PELLOWWidgetRef GetOrCreatePellowDock(std::int32_t anchor);

    // ---- showing and hiding
    PanelRef ShowPanel(ITabType id, ShowType show, bool flag = false);
    PanelRef ShowPellowPanel(ITabType id, ShowType show, bool flag, float x, float y, float width, float height);
    void ShowPanel(const PanelRef& panel, ShowType show, bool flag);
    void ToggleInspector(ITabType id, bool flag);
    bool IsPanelShown(ITabType id);
    bool IsPanelShown(const PanelRef& panel) const;
    void ToggleAllPanels();
    bool IsAllPanelsHidden() const { return m_allPanelsHidden; }

    // ---- closing
    bool ClosePanel(PellowPanel* panel);
    bool CloseTabGroup(PELLOWWidgetRef group);
    void RemoveTab(PellowPanel* panel);
    void PellowWidgetClosed(PELLOWWidgetRef widget);
    void PellowTabGroupClosed(PELLOWWidgetRef group);

    // ---- capture and rebuild (PanelLayout.cpp)
    std::unique_ptr<ContainerState> CreateStateFromPanels();
    std::unique_ptr<ContainerStateInfo> CreateTabGroupContainerStateInfo(PELLOWWidgetRef group, bool addToState,
                                                                         bool saveAll, ContainerStateInfo** added = nullptr);
    std::unique_ptr<ContainerStateInfo> CreatePanelContainerStateInfo(PELLOWWidgetRef palette, bool addToState,
                                                                      ContainerStateInfo** added = nullptr);
    // Rebuilds the arrangement of the saved container state, which is
    // empty afterwards. Always true.
    bool CreatePanelsFromState(bool destroyUnplaced);
    void CreateVisiblePanelsInState();
    PELLOWWidgetRef GetTmpPane(bool create);

    // ---- saved state
    ContainerState* GetSavedContainerState() const { return m_savedState.get(); }
    ContainerState& GetOrMakeSavedContainerState();
    void SetSavedContainerState(std::unique_ptr<ContainerState> state) { m_savedState = std::move(state); }
    bool IsLoading() const { return m_loading; }
    void SetLoading(bool loading) { m_loading = loading; }

    // ---- other
    void UpdateIconsOnThemeChanged();
    std::string GetIconModeString(ITabType id) const { return m_factory->GetIconModeString(id); }
    bool HasCurrentPanelSet() const { return m_currentPanelSet; }

    // ---- panel sets: the workspace layout files (PanelSets.cpp)
    // Reads the layout file and rebuilds the panels from it; false for a
    // missing or unreadable file, or one that names no panel (the panels
    // stay as they are).
    bool LoadPanelSet(const std::u16string& path, bool createPanels, bool forceOption, bool destroyUnplaced);
    // Loads name + ".xml" from the user, localised or application folder,
    // else the default panel set file.
    bool LoadPanelSetFromName(const std::u16string& name, bool createPanels);
    // The start-up load: the current workspace, else the default; a file
    // that does not load gives way to the next.
    bool LoadInitialPanelSet(const std::u16string& defaultFileName, bool createPanels);
    // Captures the arrangement and writes it as a layout file.
    bool SavePanelSet(const std::u16string& path);
    // Saves the arrangement as the user's workspace of that name and makes
    // it current. When a workspace of that name exists, `confirmReplace`
    // decides; declined writes nothing and still answers true (handled).
    bool SaveNewPanelSet(const std::u16string& name, const std::function<bool()>& confirmReplace);
    // Records the current workspace in "current.txt"; false for an empty
    // name or one that is not a plain file name.
    bool SetCurrentPanelSet(const std::u16string& name);
    std::u16string GetCurrentPanelSet();
    void PopulateInBuiltWorkspaces();
    void PopulateUserWorkspaces();
    void ClearWorkspaceLists();
    void GetWorkspaceNames(std::vector<std::u16string>& out);
    std::size_t GetNumberInBuiltWorkspaces() const { return m_inBuiltWorkspaces.size(); }
    std::size_t GetNumberUserWorkspaces() const { return m_userWorkspaces.size(); }
    const std::vector<std::u16string>& GetUserWorkspaces() const { return m_userWorkspaces; }
    // The first existing of user, localised and application folder + the
    // file name; empty when none exists.
    std::u16string FindWorkspace(const std::u16string& fileName) const;
    bool RemoveFromWorkspaceList(const std::u16string& name);
    // Deletes the user's workspace file and its original (in the user
    // folder only); deleting the current one loads the default workspace.
    void DeleteUserWorkspace(const std::u16string& name);
    // Puts the current workspace back to its original layout and loads
    // it; false when no panel set is current.
    bool RevertCurrentPanelSet();
    // Once, at the end: saves the arrangement over the current workspace
    // in the user folder (current name + ".xml") when a panel set was
    // loaded.
    void SaveCurrentPanelSetAtEnd();
    void SetDefaultPanelSetFileName(const std::u16string& name) { m_defaultPanelSetFileName = name; }
    // Saves the arrangement over the current workspace in the user folder
    // (current name + ".xml"); false without a current name.
    bool SaveCurrentPanelSet();

    // ---- the Workspace commands' dialogs (WorkspaceCommands.cpp); the
    // parent is the platform window the questions go over (null: the main
    // window). Each dialog the user cancels gives the document tab the
    // keyboard focus back.
    // Asks for a name (again while it holds a forbidden character) and
    // saves the arrangement under it; false when cancelled.
    bool NewPanelSet(void* parentWindow);
    // Lets the user choose one of their workspaces and deletes it once
    // confirmed; true when a name was chosen.
    bool ChooseDeleteWorkspace(void* parentWindow);
    bool GetWorkspaceNameForDelete(void* parentWindow, std::u16string& name);
    // Puts the current workspace back to its original layout once
    // confirmed; false when none is current or declined.
    bool ConfirmRevertCurrWorkspace(void* parentWindow);
    // The ten characters a workspace name cannot hold.
    static bool HasForbiddenWorkspaceCharacter(const std::u16string& name);

    // ---- the workspace items of the Workspaces menu
    void InstallMenuHelper(std::shared_ptr<orrin::uisupport::Menu> menu);
    PellowPlatformMenuHelperBase* GetMenuHelper() const { return m_menuHelper.get(); }

    static std::int32_t HostEventHandler(PELLOWFourCC code, void* context, void* userData,
                                         PELLOWDictionaryRef dictionary);

private:
    PanelManager();
    std::int32_t HandleHostEvent(PELLOWFourCC code, PELLOWDictionaryRef dictionary);
    std::int32_t CloseDockTabs(PELLOWWidgetRef dock);
    void ConnectAddedWidget(PELLOWWidgetRef widget);
    void SuspendLayout();
    void ResumeLayout();
    // Whether a record of the layout lists a panel the factory knows.
    bool NamesAnyPanel(const ContainerState& state) const;

    std::unique_ptr<PanelFactory> m_factory;
    std::unique_ptr<ContainerState> m_savedState;
    std::unique_ptr<PellowPlatformMenuHelperBase> m_menuHelper;
    std::u16string m_currentPanelSetName;
    std::u16string m_defaultPanelSetFileName;
    std::vector<std::u16string> m_inBuiltWorkspaces;
    std::vector<std::u16string> m_userWorkspaces;
    bool m_loaded = false;
    bool m_loading = false;
    PELLOWWidgetRef m_tmpPane = nullptr;
    bool m_currentPanelSet = false;
    bool m_allPanelsHidden = false;
    std::vector<PanelRef> m_panels;
    std::int32_t m_layoutSuspendCount = 0;
    bool m_destroying = false;
    PELLOWHostEventTargetRef m_workspaceTarget = nullptr;
};

} // namespace pellowhost
