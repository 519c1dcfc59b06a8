// The Align panel (panel 274, layout "alignpanel"): seventeen buttons that
// align, distribute, match the size of and space the selection of the
// active stage view, and the "To stage" box that makes them work against
// the stage instead of the selection's bounds. The box, the controller's
// copy and the setting ("Settings", "AlignToPage") stay equal: the box
// writes the setting, and the Align menu's toggle (which broadcasts) and
// each new active stage view read it back. The panel is disabled while no
// stage view is active.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "Stage/AlignObjects.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "orrin/Messaging.h"
#include "ui/pellow/PellowPanel.h"

class CSketchView;

namespace kestopro {
class DocumentViewActivationChangedMessage;
}
namespace tarvel {
class UI_PictureButton_Kesto;
}

namespace kestoauth {

class AlignPanel;

// One button of the panel: its layout id, its icon and what a press asks
// for (across, down, match; the modes of AlignSelection).
struct AlignButton {
    const char* id;
    const char* icon;
    int horizontal;
    int vertical;
    int match;
};
inline constexpr int kAlignButtonCount = 17;
extern const std::array<AlignButton, kAlignButtonCount> kAlignButtons;

class AlignController : public orrin::messaging::Listener<const kestopro::messaging::AlignToStageMessage&>,
                        public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&> {
public:
    explicit AlignController(AlignPanel* panel);
    ~AlignController() override;
    AlignController(const AlignController&) = delete;
    AlignController& operator=(const AlignController&) = delete;

    // Binds the buttons and the box and starts listening.
    void ConnectControls();

    // The button of index `button` (in kAlignButtons order) was pressed.
    void ButtonPressed(int button);
    void ToStageChanged();
    bool GetToStage() const { return m_toStage; }

    void ListenToMessage(const kestopro::messaging::AlignToStageMessage& message) override;
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    // The panel follows a view becoming active (null: none).
    void DocumentViewActivationChanged(CSketchView* view);

private:
    // The box and the copy take the setting.
    void ReadSetting();

    AlignPanel* m_panel;
    bool m_toStage = false;
    std::array<std::shared_ptr<tarvel::UI_PictureButton_Kesto>, kAlignButtonCount> m_buttons;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_toStageBox;
};

class AlignPanel : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kPanelID = 274;

    AlignPanel(pellowhost::ITabType tabType, std::u16string title);
    ~AlignPanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);

    // The operation of every button, on the active stage view; nothing
    // without one.
    static void AlignObjects(int horizontal, int vertical, int match, bool toStage);

    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    // Builds the controls and the controller from the layout text; false
    // when it cannot be built.
    bool BuildControls(const std::string& layout);

    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    std::u16string GetHelpID() override { return u"HELPID_PANEL_ALIGN"; }
    void UI_SizeChanged() override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

    AlignController* GetController() const { return m_controller.get(); }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetButton(int index) const { return m_buttons.at(index); }
    const std::shared_ptr<nubraui::controls::UI_Checkbox>& GetToStageBox() const { return m_toStageBox; }

private:
    std::unique_ptr<AlignController> m_controller;
    nubraui::controls::UI_ViewP m_root;
    std::array<std::shared_ptr<tarvel::UI_PictureButton_Kesto>, kAlignButtonCount> m_buttons;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_toStageBox;
};

// Window > Align builds the panel.
void RegisterAlignPanel();

}  // namespace kestoauth
