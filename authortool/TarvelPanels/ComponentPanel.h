// The Components panel (panel 277, layout "componentpanel"): the
// components the component manager found, by category, those that suit the
// active document's target player and script version (player 10 and
// ActionScript 3 without a document). A double click, Enter or a drag puts
// one into the current document. The controller follows the active stage
// view and the document's player and refills the tree only when the target
// changed, keeping which categories are open (also across runs). The
// flyout menu reloads the components.
#pragma once

#include <memory>
#include <string>

#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/String.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "orrin/Messaging.h"
#include "ui/pellow/PellowPanel.h"

class CLibraryItem;

namespace kestopro {
class DocumentViewActivationChangedMessage;
}

namespace kestoauth {

class ComponentList;
class ComponentPanel;

// True while a panel fills its tree.
extern bool componentPopulatingPanel;

// The panel's controller: registered for view activation and player
// changes while it lives.
class ComponentController
    : public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
      public ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::DocumentPlayerChanged> {
public:
    explicit ComponentController(ComponentPanel* panel);
    ~ComponentController() override;
    ComponentController(const ComponentController&) = delete;
    ComponentController& operator=(const ComponentController&) = delete;

    // Listens, enables the panel by whether a stage view is active, fills.
    void ConnectControls();
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::DocumentPlayerChanged& message) override;

private:
    ComponentPanel* m_panel;
};

class ComponentPanel : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kPanelID = 277;
    static constexpr unsigned kReloadCommand = 33791;

    ComponentPanel(pellowhost::ITabType tabType, std::u16string title);
    ~ComponentPanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);
    // The first Components panel that exists, or null.
    static ComponentPanel* FindFirst();

    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    // Builds the controls from the layout text (FinishCreate reads it from
    // the resources); false when it cannot be built. A layout without the
    // tree leaves the panel empty and without controller.
    bool BuildControls(const std::string& layout);

    // Fills the tree for the active document's target; without `force`
    // nothing happens when the target is the last one.
    void PopulatePanel(bool force);
    // The component manager made anew and the tree filled again; false
    // (nothing done) when no manager exists.
    bool ReloadComponents();
    // Places the single selected component on the active stage view.
    void HandleEnterKeyPressed();
    // Enables or disables the panel's controls.
    void EnableControls(bool enabled);

    ComponentList* GetList() const { return m_list.get(); }
    ComponentController* GetController() const { return m_controller.get(); }
    int GetLastPlayerVersion() const { return m_lastPlayerVersion; }
    const CString& GetLastPlayerName() const { return m_lastPlayerName; }
    int GetLastScriptVersion() const { return m_lastScriptVersion; }

    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    std::u16string GetHelpID() override { return u"HELPID_PANEL_COMPONENT"; }
    void PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu) override;
    bool DoFlyoutMenuCommand(unsigned id) override;
    void UI_SizeChanged() override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

private:
    void LayoutControls();

    std::unique_ptr<ComponentController> m_controller;
    nubraui::controls::UI_ViewP m_root;
    std::shared_ptr<ComponentList> m_list;
    std::shared_ptr<std::function<void()>> m_enterKey;
    int m_lastPlayerVersion = 0;
    CString m_lastPlayerName;
    int m_lastScriptVersion = 0;
};

// Whether an installed component suits a target (every one does for no
// player name and versions of 0 or less).
bool ComponentSuitsTarget(CLibraryItem* item, int playerVersion, const CString& playerName, int scriptVersion);

// Window > Components builds the panel (an empty registration takes it
// away).
void RegisterComponentPanel();
void UnregisterComponentPanel();

}  // namespace kestoauth
