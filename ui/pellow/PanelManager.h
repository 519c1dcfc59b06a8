// The one registry of every panel and document tab: creates panels by id
// through the panel factory, finds, shows, hides, toggles and closes them,
// records where a closed panel stood so that it comes back there, answers
// the framework's notifications about docks, panes and groups, and captures
// and rebuilds whole arrangements (PanelLayout.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pellow/Pellow.h"
#include "ui/pellow/ContainerState.h"
#include "ui/pellow/PanelFactory.h"

namespace pellowhost {

class PellowPanel;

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

    static std::int32_t HostEventHandler(PELLOWFourCC code, void* context, void* userData,
                                         PELLOWDictionaryRef dictionary);

private:
    PanelManager();
    std::int32_t HandleHostEvent(PELLOWFourCC code, PELLOWDictionaryRef dictionary);
    std::int32_t CloseDockTabs(PELLOWWidgetRef dock);
    void ConnectAddedWidget(PELLOWWidgetRef widget);
    void SuspendLayout();
    void ResumeLayout();

    std::unique_ptr<PanelFactory> m_factory;
    std::unique_ptr<ContainerState> m_savedState;
    std::u16string m_currentPanelSetName;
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
