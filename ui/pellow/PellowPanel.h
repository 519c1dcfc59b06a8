// The base of every panel and document-area tab: a toolkit view held in a
// framework palette (panels) or document (tabs). It keeps the panel's sizes,
// name, icon and flyout menu, answers the framework's host events, routes
// clicks and the keyboard focus, and offers hooks for saving and restoring
// per-panel state.
//
// Panels are held by shared references (PanelRef); the panel manager holds
// one for every registered panel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nubraui/ui/SubView.h"
#include "pellow/Pellow.h"
#include "revozodod/PropList.h"
#include "ui/pellow/BaseEventHandler.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/WorkspacePaths.h"

namespace pellowhost {

// The flyout menu of a panel's corner button.
struct FlyoutMenu {
    struct Item {
        std::u16string text;  // empty with command 0: a separator
        unsigned command = 0;
        bool enabled = true;  // a disabled item shows greyed and runs nothing
        bool checked = false; // shows a check mark
        // A submenu's items (non-empty: the item opens them and runs
        // nothing itself).
        std::vector<Item> submenu;
    };
    std::vector<Item> items;
    void Add(std::u16string text, unsigned command, bool enabled = true, bool checked = false)
    {
        items.push_back({std::move(text), command, enabled, checked, {}});
    }
    void AddSubmenu(std::u16string text, std::vector<Item> submenu, bool enabled = true)
    {
        items.push_back({std::move(text), 0, enabled, false, std::move(submenu)});
    }
    void AddSeparator() { items.push_back({}); }
};

// Flyout commands of every panel.
constexpr unsigned kFlyoutHelp = 1;
constexpr unsigned kFlyoutClose = 2;
constexpr unsigned kFlyoutCloseGroup = 3;

class PellowPanel : public nubraui::ui::UI_SubView,
                    public BaseEventHandler,
                    public std::enable_shared_from_this<PellowPanel> {
public:
    // A palette panel: its palette is made by CreateYourself.
    PellowPanel(ITabType tabType, std::u16string name, bool wantsKeyboardFocus = true);
    // A panel in an existing host (a document, a host view).
    PellowPanel(ITabType tabType, std::u16string name, PELLOWWidgetRef hostView, bool toolkitFlag,
                bool wantsKeyboardFocus);
    ~PellowPanel() override;

    // ---- creation
    virtual void CreateControlsContainer();
    virtual void FinishCreate();
    virtual void AttachPanelContents(nubraui::ui::UI_SubView* node);
    virtual bool CreateYourself(PELLOWWidgetRef parent, PELLOWSize size, PELLOWSize preferred, bool flag);
    virtual void DestroyYourself();
    virtual PELLOWSize GetMinSize();
    virtual PELLOWSize GetMaxSize();
    virtual PELLOWSize GetInitialSize();
    virtual void SetPanelSize(int, int) {}
    virtual bool ShouldGrayForView();
    virtual void SetDisabled(bool disabled);
    virtual void SetName(const std::u16string& name);
    std::int32_t HandleHostEvent(PELLOWFourCC code, void* context, PELLOWDictionaryRef dictionary) override;
    virtual ITabType GetID() const { return -1; }
    virtual void NotifyVisibility(bool) {}
    virtual void NotifyClosed() {}
    virtual void Touch();
    virtual bool IsPanelVisible() const;
    virtual void SetPanelStyle(std::uint32_t style) { m_panelStyle = style; }
    virtual bool DoesSupportPanelStyle(std::uint32_t style) const { return (style & 3) != 2; }
    virtual PELLOWWidgetRef GetOrCreatePellowPalette(PELLOWWidgetRef parent, PELLOWSize minimum, PELLOWSize initial,
                                                     PELLOWSize preferred, PELLOWSize maximum);
    virtual void GetStateSizes(std::vector<PELLOWSize>&) {}
    virtual void DoLoadStateData(const revozodod::proplist::PropList&) {}
    virtual void DoSaveStateData(revozodod::proplist::PropList&) {}
    virtual bool ObliterateWhenClosed() { return false; }
    virtual bool SaveStateWhenObliterated() { return true; }
    virtual void NotifyObliterating() {}
    virtual void Initialize();
    virtual bool IsStretchy() { return true; }
    virtual void PopulateFlyoutMenu(FlyoutMenu&) {}
    virtual bool DoFlyoutMenuCommand(unsigned) { return false; }
    virtual PELLOWWidgetRef GetPellowTabGroup() const;
    virtual PELLOWWidgetRef GetPellowTabPane() const;
    virtual PELLOWWidgetRef GetPellowDock() const;
    virtual void TrackPanelOptionsMenu(nubraui::ui::PointF) {}
    virtual void NotifyStateChange(int) {}
    virtual bool CanTransformInto(std::uint16_t) { return false; }
    virtual void CreateIcon(ITabType id, PELLOWWidgetRef widget);
    virtual std::u16string GetHelpID() { return {}; }
    // The sizes the panel's palette may snap to (none by default): a
    // floating palette the user sizes to within kSnapReach pixels of one,
    // both ways, takes it.
    virtual void DoGetSnapSizes(std::vector<nubraui::ui::PointF>&) const {}
    static constexpr float kSnapReach = 8;
    // The size the user just gave a floating palette made one of its snap
    // sizes when it is near one; false when it is near none.
    bool SnapToSize();
    virtual bool GetHelpURL(std::u16string&) { return false; }
    virtual void SyncWithPellowBounds();
    // Closes the panel as a document-area tab; false when it refused (a
    // document whose save prompt was cancelled). Panels are removed
    // through the panel manager.
    virtual bool CloseAsTab();

    // The palette of an id in a parent group, titled by the name or, when
    // that is empty, by the factory's title of the id; its flyout button
    // is on. Null on failure.
    static PELLOWWidgetRef CreatePellowPalette(ITabType id, const std::u16string& name, std::int32_t count,
                                               PELLOWWidgetRef parent, PELLOWSize minimum, PELLOWSize initial,
                                               PELLOWSize preferred, PELLOWSize maximum);

    // ---- state
    ITabType GetTabType() const { return m_tabType; }
    const std::u16string& GetName() const { return m_name; }
    std::uint32_t GetPanelStyle() const { return m_panelStyle; }
    bool IsCreated() const { return m_created; }
    bool IsDestroying() const { return m_destroying; }
    bool IsClosedByHost() const { return m_closedByHost; }
    void SetClosedByHost(bool closed) { m_closedByHost = closed; }
    bool GetKeepsFocus() const { return m_keepsFocus; }
    void SetKeepsFocus(bool keeps) { m_keepsFocus = keeps; }
    std::uint32_t GetLastTouched() const { return m_lastTouched; }
    PELLOWWidgetRef GetHostWidget() const { return m_hostWidget; }
    // A placeholder's palette becomes the host of the panel built for it.
    void AdoptHostWidget(PELLOWWidgetRef widget) { m_hostWidget = widget; }
    PELLOWWidgetRef GetHostView() const { return m_hostView; }
    nubraui::ui::UI_ScrollView* GetControlsContainer() const { return m_controls.get(); }
    bool IsDisabled() const { return m_disabled; }
    bool IsPanelClosed() const;
    bool IsFloating() const;
    bool IsDocumentTab() const { return m_tabType >= kFirstTabType; }

    void SetCurrentSize(int width, int height);
    bool GetCurrentSize(int& width, int& height) const;
    void ClosePanel();

    void InstallVisibilityChangedNotifyFunction(std::shared_ptr<std::function<void(bool)>> callback);
    void InternalNotifyVisibility(bool visible);

    // ---- flyout menu
    void DisplayFlyoutMenu();
    void AddDefaultFlyoutMenuItems(FlyoutMenu& menu);
    // Runs a flyout command as a choice of the menu would.
    void RunFlyoutCommand(unsigned command);
    void DisplayPanelHelp();
    // Pops a menu up at a rectangle of the panel and answers the command
    // chosen (0: none). The screen front installs it; without one no menu
    // shows.
    using FlyoutMenuRunner =
        std::function<unsigned(PellowPanel& panel, const FlyoutMenu& menu, const nubraui::ui::RectF& at)>;
    static void SetFlyoutMenuRunner(FlyoutMenuRunner runner);
    // Pops a menu of the panel's own up at a rectangle of the panel (a
    // context menu) through the same runner; 0 without one.
    unsigned RunPanelMenu(const FlyoutMenu& menu, const nubraui::ui::RectF& at);

    // ---- input and focus
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    // A click activated the panel's window; false: the click goes on.
    virtual bool UI_DoMouseActivate();
    bool UI_WantsKeyboardFocus() override;
    void UI_FocusChanged(bool focused) override;
    // A control inside the panel took the keyboard focus: the panel counts
    // as focused, as when it took the focus itself.
    void UI_DescendantFocusGained(nubraui::ui::UI_SubView* descendant) override;
    void LoseKeyboardFocus();
    void AutoActivateDocument();
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void UI_SizeChanged() override;
    void UI_Show(bool show);
    bool UI_IsShownFlag() const { return m_shownFlag; }

protected:
    std::shared_ptr<void> KeepAlive() override { return weak_from_this().lock(); }

private:
    ITabType m_tabType;
    std::u16string m_name;
    std::uint32_t m_panelStyle = 0;
    bool m_created = false;
    std::uint32_t m_lastTouched = 0;
    PELLOWWidgetRef m_hostWidget = nullptr;
    PELLOWWidgetRef m_hostView = nullptr;
    std::unique_ptr<nubraui::ui::UI_ScrollView> m_controls;
    bool m_wantsKeyboardFocus;
    bool m_keepsFocus = false;
    bool m_destroying = false;
    bool m_closedByHost = false;
    bool m_disabled = false;
    bool m_shownFlag = false;
    std::vector<std::shared_ptr<std::function<void(bool)>>> m_visibilityCallbacks;
    PellowImage m_icon;
};

} // namespace pellowhost
