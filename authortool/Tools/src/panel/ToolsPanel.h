// The dockable tools panel: a picture button per tool slot of the tool
// manager (dividers where the slots have separators), the stroke and fill
// swatches with the no-colour, default-colours and swap-colours buttons on
// the application's colour manager, and the option buttons of the chosen
// tool. It follows the tool manager, the colour manager, the selection, the
// snap-to-objects setting and the active document view, lays its controls
// out as a grid for any size from one column to one row, and hands the keys
// it does not use to the active stage view.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/Tool.h"
#include "AppMessages/SnapToObjectsMessage.h"
#include "Tools/src/panel/ToolButtons.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "orrin/Messaging.h"
#include "AppDocuments/Documents.h"
#include "AppResources/ResourceManager.h"
#include "ui/pellow/PellowPanel.h"

namespace tarvel {
struct SelectionOrFocusChangedMessage;
}

namespace tarvel {
class KestoColorSwatchButton;
}

namespace kestoauth {

class ToolsPanel;

// The panel's root ("ToolPanelRoot", class "ToolsPanelRoot" in the layout):
// a plain container that knows its panel, so that the buttons find it.
class ToolsPanelRootView : public nubraui::controls::UI_LayoutSubView {
public:
    explicit ToolsPanelRootView(ToolsPanel* panel = nullptr) : m_panel(panel) {}
    ToolsPanel* GetPanel() const { return m_panel; }
    void SetPanel(ToolsPanel* panel) { m_panel = panel; }
    void ForgetPanel() { m_panel = nullptr; }
    bool UI_GetHostOriginOnScreen(nubraui::ui::PointF& origin) const override;

private:
    ToolsPanel* m_panel;
};

extern const char* const TabType_ToolsPanel;

class ToolsPanel : public pellowhost::PellowPanel,
                   public orrin::messaging::Listener<const ActiveToolChangedMessage&>,
                   public orrin::messaging::Listener<const ToolsReloadedMessage&>,
                   public orrin::messaging::Listener<const ToolPropertyChangedMessage&>,
                   public orrin::messaging::Listener<const FillChangedMessage&>,
                   public orrin::messaging::Listener<const StrokeColorChangedMessage&>,
                   public orrin::messaging::Listener<const tarvel::SelectionOrFocusChangedMessage&>,
                   public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
                   public orrin::messaging::Listener<const kestopro::messaging::SnapToObjectsMessage&> {
public:
    static constexpr pellowhost::ITabType kTabType = 273;

    ToolsPanel(pellowhost::ITabType type, std::u16string name);
    ~ToolsPanel() override;
    static std::shared_ptr<ToolsPanel> Make();

    // ----- set-up
    // Builds the controls from the application's "toolspanel" layout; with
    // no resource manager the panel stays empty.
    void CreateControlsContainer() override;
    // The same with the given resources (null: the panel stays empty).
    void CreateControlsFrom(const kestopro::ResourceManager* resources);
    void FinishCreate() override;
    // Builds the controls of a layout text and wires the colour controls. A
    // text that cannot be read raises UI_NodeBuilderError; without
    // "ToolsContainer" (or any other required control but "ColorNoneButton")
    // it raises "Invalid type conversion.". Either way the panel keeps no
    // controls.
    void BuildControls(const std::string& layout, const std::string& sourceName = "toolspanel");
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& ids);
    // The layout's own control classes: "KestoColorSwatchButton",
    // "UI_PictureButton_Kesto" and the root "ToolsPanelRoot"; null for any
    // other name.
    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);

    // ----- tool buttons
    void PopulateTools();
    void AddItem(const std::shared_ptr<nubraui::controls::UI_InteractiveControlView>& button);
    void AddSeparator();
    ToolPictureButtonP GetToolPictureButton(int index) const;
    int GetActiveButtonIndex() const { return m_activeButtonIndex; }
    void SetActiveButtonIndex(int index) { m_activeButtonIndex = index; }
    int GetCurrentToolID() const { return m_currentToolID; }
    void SetActiveToolID(int id);
    void UpdateActiveTool();
    void DoubleClickTool(int toolID);
    ToolMap* GetToolMap() const { return m_toolMap.get(); }

    // ----- option buttons
    void LoadToolOptions(int toolID);
    void AddToolOption(const ToolOptionButtonP& button);
    void UpdateToolOptionButtonState(int buttonID);
    void UpdateToolOptionButtonState(const ToolPictureButtonP& button);
    ToolMap* GetOptionMap() const { return m_optionMap.get(); }
    TOOL* GetShownTool() const { return m_shownTool; }

    // ----- layout
    void RelayoutControls(const nubraui::ui::RectF& bounds);
    static int LayoutGrid(nubraui::controls::UI_View* container, const nubraui::ui::RectF& bounds, float marginX,
                          float marginY, float gapX, float gapY, bool centre);
    static void AdjustSeparatorSizes(nubraui::controls::UI_View* container, float width, float height, float insetX,
                                     float insetY);
    void UI_SizeChanged() override;
    void DoGetSnapSizes(std::vector<nubraui::ui::PointF>& sizes) const override;

    // ----- colour controls
    void NoneColorButtonChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void DefaultColorButtonChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void SwapColorButtonChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void StrokeColorChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void FillColorChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void LiveStrokeColorControlChanged();
    void LiveFillColorControlChanged();

    // ----- host
    pellowhost::ITabType GetID() const override { return kTabType; }
    std::u16string GetHelpID() override { return u"HELPID_PANEL_TOOLS"; }
    bool ShouldGrayForView() override { return false; }
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoTimerNotify(int timer) override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    // The tooltip of the tool or option button under a point.
    std::u16string UI_GetToolTipAt(nubraui::ui::PointF point) const override;

    // ----- messages
    void ListenToMessage(const ActiveToolChangedMessage& message) override;
    void ListenToMessage(const ToolsReloadedMessage& message) override;
    void ListenToMessage(const ToolPropertyChangedMessage& message) override;
    void ListenToMessage(const FillChangedMessage& message) override;
    void ListenToMessage(const StrokeColorChangedMessage& message) override;
    void ListenToMessage(const tarvel::SelectionOrFocusChangedMessage& message) override;
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::SnapToObjectsMessage& message) override;

    // ----- controls (null until built)
    nubraui::controls::UI_View* FindControl(const std::string& id) const;
    nubraui::controls::UI_View* GetPanelRoot() const { return m_panelRoot.get(); }
    nubraui::controls::UI_View* GetToolsContainer() const { return m_toolsContainer; }
    nubraui::controls::UI_View* GetToolOptionsContainer() const { return m_toolOptionsContainer; }
    nubraui::controls::UI_View* GetColorContainer() const { return m_colorContainer; }
    tarvel::KestoColorSwatchButton* GetStrokeColorButton() const { return m_strokeColorButton; }
    tarvel::KestoColorSwatchButton* GetFillColorButton() const { return m_fillColorButton; }
    tarvel::UI_PictureButton_Kesto* GetNoneColorButton() const { return m_noneColorButton; }
    nubraui::ui::RectF GetRootFrameInPanel() const;
    nubraui::ui::PointF LocalToGlobal(nubraui::ui::PointF local) const;

private:
    void Populate();
    void ShowFill(bool askTool);
    void ShowStroke(bool askTool);
    void SetEnabledForView(bool hasView);

    float m_buttonWidth = 32;
    float m_buttonHeight = 26;
    int m_activeButtonIndex = -1;
    int m_currentToolID = -1;
    TOOL* m_shownTool = nullptr;
    std::unique_ptr<ToolMap> m_toolMap;
    std::unique_ptr<ToolMap> m_optionMap;
    std::shared_ptr<ToolsPanelRootView> m_panelRoot;
    nubraui::controls::UI_View* m_toolsContainer = nullptr;
    nubraui::controls::UI_View* m_strokeColorSubview = nullptr;
    nubraui::controls::UI_View* m_fillColorSubview = nullptr;
    nubraui::controls::UI_View* m_colorOptionsSubview = nullptr;
    nubraui::controls::UI_View* m_colorContainer = nullptr;
    nubraui::controls::UI_View* m_toolOptionsContainer = nullptr;
    tarvel::UI_PictureButton_Kesto* m_noneColorButton = nullptr;
    tarvel::UI_PictureButton_Kesto* m_defaultColorsButton = nullptr;
    tarvel::UI_PictureButton_Kesto* m_swapColorsButton = nullptr;
    tarvel::KestoColorSwatchButton* m_strokeColorButton = nullptr;
    tarvel::KestoColorSwatchButton* m_fillColorButton = nullptr;
};

} // namespace kestoauth
