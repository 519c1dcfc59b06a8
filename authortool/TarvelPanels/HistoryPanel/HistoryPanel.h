// The History panel (panel 487, layout "historypanel"): the step list above
// the Replay, Copy and Save As Command buttons, with the History menu in
// its flyout menu (and as the rows' context menu). It builds its contents
// from the layout and makes the controllers; all the rest is the
// controller's (HistoryPanelController.h).
#pragma once

#include <memory>
#include <string>

#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "ui/pellow/PellowPanel.h"

class CSketchView;

namespace tarvel {

class HistoryItemTree;
class HistoryPanelController;
class HistoryPanelTreeController;
class UI_PictureButton_Kesto;

class HistoryPanel : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kPanelID = pellowhost::kHistoryPanel;
    static constexpr const char16_t* kTabType = u"HistoryPanel";
    // The Replay button is its caption's width and this much more.
    static constexpr float kReplayPadding = 10;

    HistoryPanel(pellowhost::ITabType tabType, std::u16string title);
    ~HistoryPanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);
    // The first History panel that exists, or null.
    static HistoryPanel* FindFirst();

    // The layout's own controls: the step list and the picture buttons.
    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    // Builds the contents and the controllers from the layout text; false
    // (and an empty panel) when the layout lacks the list or a button.
    bool BuildControls(const std::string& layout);

    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    std::u16string GetHelpID() override { return u"HELPID_PANEL_HISTORY"; }
    void NotifyVisibility(bool) override {}
    void PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu) override;
    bool DoFlyoutMenuCommand(unsigned id) override;
    // A disabled panel shows its rows greyed and takes no input.
    void SetDisabled(bool disabled) override;
    void UI_SizeChanged() override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

    HistoryPanelController* GetController() const { return m_controller.get(); }
    HistoryPanelTreeController* GetTreeController() const { return m_treeController.get(); }
    const std::shared_ptr<HistoryItemTree>& GetStepList() const { return m_list; }
    const std::shared_ptr<UI_PictureButton_Kesto>& GetSaveButton() const { return m_save; }
    const std::shared_ptr<UI_PictureButton_Kesto>& GetCopyButton() const { return m_copy; }
    const std::shared_ptr<nubraui::controls::UI_TextButton>& GetReplayButton() const { return m_replay; }

    // The stage view whose document the rows show (kept by the controller).
    CSketchView* GetFollowedView() const { return m_followed; }
    void SetFollowedView(CSketchView* view) { m_followed = view; }

private:
    void LayoutControls();
    void SizeReplayButton();

    std::shared_ptr<HistoryItemTree> m_list;
    std::shared_ptr<UI_PictureButton_Kesto> m_save;
    std::shared_ptr<UI_PictureButton_Kesto> m_copy;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_replay;
    std::unique_ptr<HistoryPanelController> m_controller;
    std::unique_ptr<HistoryPanelTreeController> m_treeController;
    CSketchView* m_followed = nullptr;
    nubraui::controls::UI_ViewP m_root;
};

// Window > History builds the panel (an empty registration takes it away).
void RegisterHistoryPanel();
void UnregisterHistoryPanel();

} // namespace tarvel
