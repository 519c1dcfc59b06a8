// The Swatches panel (panel 276): the active document's solid colours and
// gradients in one grid of 21 columns, the swatch equal to the current fill
// or stroke marked, and the swatch list commands of its menu (duplicate,
// delete, add, replace, load and save, clear, Web 216, sort by colour). A
// click on a swatch gives its colour to the colour manager's target.
#pragma once

#include <memory>
#include <vector>

#include "ColorManagement/manager/ColorManager.h"
#include "orrin/Messaging.h"
#include "ui/pellow/PellowPanel.h"

class CColorDef;
class SwatchGridControl;

namespace kestopro {
class DocumentViewActivationChangedMessage;
}

namespace kestoauth {

class SwatchPanel;

class SwatchController : public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
                         public orrin::messaging::Listener<const FillChangedMessage&>,
                         public orrin::messaging::Listener<const StrokeColorChangedMessage&>,
                         public orrin::messaging::Listener<const StrokeStyleChangedMessage&>,
                         public orrin::messaging::Listener<const ColorSetFocusChangedMessage&>,
                         public orrin::messaging::Listener<const ColorListChangedMessage&> {
public:
    explicit SwatchController(SwatchPanel* panel);
    ~SwatchController() override;
    SwatchController(const SwatchController&) = delete;
    SwatchController& operator=(const SwatchController&) = delete;

    void ConnectControls();
    void HandleMenuCommands(unsigned command);
    void OnAddSwatch();

    void ListenToMessage(const FillChangedMessage& message) override;
    void ListenToMessage(const StrokeColorChangedMessage& message) override;
    void ListenToMessage(const StrokeStyleChangedMessage& message) override;
    void ListenToMessage(const ColorSetFocusChangedMessage& message) override;
    void ListenToMessage(const ColorListChangedMessage& message) override;
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void DocumentViewActivationChanged(CSketchView* view);

private:
    // The grid marks the swatch equal to the fill (or the stroke).
    void SelectCurrent(bool stroke);

    SwatchPanel* m_panel;
    std::shared_ptr<SwatchGridControl> m_grid;
};

class SwatchPanel : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kPanelID = 276;
    static constexpr int kColumns = 21;
    enum Command : unsigned {
        kDuplicateSwatch = 32806,
        kDeleteSwatch = 32898,
        kAddColors = 32803,
        kReplaceColors = 33374,
        kLoadDefaultColors = 33174,
        kSaveColors = 33380,
        kSaveAsDefault = 33382,
        kClearColors = 32855,
        kWeb216 = 33377,
        kSortByColor = 33432,
    };

    SwatchPanel(pellowhost::ITabType tabType, std::u16string title);
    ~SwatchPanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);

    // Builds the grid and the controller (once).
    void BuildControls();
    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    std::u16string GetHelpID() override { return u"HELPID_PANEL_COLORSWATCH"; }
    void DoGetSnapSizes(std::vector<nubraui::ui::PointF>& sizes) const override { sizes.push_back({256, 252}); }
    void PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu) override;
    bool DoFlyoutMenuCommand(unsigned command) override;
    void UI_SizeChanged() override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

    // The first cell (1-based) whose fill equals the colour's, matrices
    // aside, from the end when `fromEnd`; -1 when none.
    int FindColorIndex(const CColorDef* color, bool fromEnd) const;

    SwatchController* GetController() const { return m_controller.get(); }
    const std::shared_ptr<SwatchGridControl>& GetGrid() const { return m_grid; }

private:
    std::shared_ptr<SwatchGridControl> m_grid;
    std::unique_ptr<SwatchController> m_controller;
};

void RegisterSwatchPanel();

}  // namespace kestoauth
