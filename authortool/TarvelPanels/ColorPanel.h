// The Color panel (panel 275, layout "colorpanel") and its controller. The
// controller keeps the panel's own copy of the current stroke and fill,
// shows it in the controls and turns each control change into a new stroke
// or fill for the colour manager, which announces it so that the active
// stage view applies it to the selection as one step. Picker and gradient
// editor edits preview at once and are committed when the left button is
// let go (or at once when it is not held): a drag is one step.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ColorManagement/manager/ColorManager.h"
#include "Geometry/ShapeStyle.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/drawbot/ColorRGBA.h"
#include "nubraui/ui/NodeBuilder.h"
#include "orrin/Messaging.h"
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"
#include "ui/pellow/PellowPanel.h"

class CSketchView;
class SwatchGridControl;

namespace kestopro {
class DocumentViewActivationChangedMessage;
}
namespace nubraui::controls {
class UI_InteractiveControlChangedMessage;
}

namespace tarvel {

struct SelectionOrFocusChangedMessage;
class GradientEditor;
class KestoColorSwatchButton;
class UI_HotTextNumber_Kesto;
class UI_PictureButton_Kesto;
class UI_PictureButtonEnabler_Kesto;
class UI_Checkbox_Kesto;

// The chip under the picker: the new colour in its upper half, the colour
// the edit started from in its lower half, each over a grid where it is
// not opaque.
class KestoColorChipView : public nubraui::controls::UI_View {
public:
    KestoColorChipView();
    void SetInitialColor(const nubraui::drawbot::ColorRGBA& color) { m_initial = color; }
    void SetNewColor(const nubraui::drawbot::ColorRGBA& color) { m_new = color; }
    const nubraui::drawbot::ColorRGBA& GetInitialColor() const { return m_initial; }
    const nubraui::drawbot::ColorRGBA& GetNewColor() const { return m_new; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    // The grid pen's alpha byte for a colour's alpha (0 for an opaque one).
    static int GridAlpha(float alpha);

private:
    nubraui::drawbot::ColorRGBA m_initial{0, 0, 0, 1};
    nubraui::drawbot::ColorRGBA m_new{0, 0, 0, 1};
};

// The Color panel's picker: the picker controls with the tooltips of
// their fields.
class KestoColorPickerContainer : public kestopro::UI_ColorPickerControlsContainer_Kesto {
public:
    KestoColorPickerContainer(const kestopro::ColorPickerLayout* layout, int mode);
    // The child of the id in the content view takes the localised text.
    void SetTooltips(const char* id, const char* key);
};

}  // namespace tarvel

namespace kestoauth {

class ColorPanel;

// Fill type popup entries.
enum ColorTypeIndex : int { kColorTypeNone = 0, kColorTypeSolid, kColorTypeLinear, kColorTypeRadial, kColorTypeBitmap };

class ColorController : public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
                        public orrin::messaging::Listener<const ColorListChangedMessage&>,
                        public orrin::messaging::Listener<const MediaListChangedMessage&>,
                        public orrin::messaging::Listener<const tarvel::SelectionOrFocusChangedMessage&>,
                        public orrin::messaging::Listener<const FillChangedMessage&>,
                        public orrin::messaging::Listener<const StrokeColorChangedMessage&> {
public:
    explicit ColorController(ColorPanel* panel);
    ~ColorController() override;
    ColorController(const ColorController&) = delete;
    ColorController& operator=(const ColorController&) = delete;

    void ConnectControls();

    // ----- Control handlers
    void StrokeIconChanged();
    void FillIconChanged();
    void DefaultIconChanged();
    void NoColorIconChanged();
    void SwapIconChanged();
    void FillColorControlChanged();
    void StrokeColorControlChanged();
    void FillTypeChanged();
    void ExtendButtonChanged();
    void ReflectButtonChanged();
    void RepeatButtonChanged();
    void LinearRGBChanged();
    void AlphaHotTextChanged(int changeKind);
    void ImportButtonChanged();

    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const ColorListChangedMessage& message) override;
    void ListenToMessage(const MediaListChangedMessage& message) override;
    void ListenToMessage(const tarvel::SelectionOrFocusChangedMessage& message) override;
    void ListenToMessage(const FillChangedMessage& message) override;
    void ListenToMessage(const StrokeColorChangedMessage& message) override;
    void DocumentViewActivationChanged(CSketchView* view);

    // SetFillColor, SetFillType, UpdateColorControls, UpdatePlayerEnabledControls.
    void FullRefresh();
    void SetFillColor();
    void SetFillType();
    void UpdateColorControls();
    void UpdatePlayerEnabledControls();
    void ApplyColorChange();
    void ApplyBothColorChanges(bool swap);
    // The target's colour button shows the colour; nothing is kept.
    void UpdateColorSwatch(const nubraui::drawbot::ColorRGBA& color);
    void SetColorControl(bool stroke);

    // The fill the panel edits (the stroke's colour or the fill) and its
    // none flag.
    SHAPE_FILL& TargetFill() { return m_targetIsStroke ? m_stroke : m_fill; }
    bool& TargetNone() { return m_targetIsStroke ? m_strokeNone : m_fillNone; }

    // Alpha byte <-> percent, rounded half up.
    static int AlphaByteFromPercent(double percent);
    static int PercentFromAlphaByte(int alpha);

    // ----- State, read and written by the panel
    bool m_targetIsStroke = false;
    int m_typeIndex = 0;
    int m_spread = 0;
    bool m_linearRGB = false;
    SRGB m_currentColor{};
    bool m_strokeNone = false;
    bool m_fillNone = false;
    SHAPE_FILL m_fill{};
    SHAPE_FILL m_stroke{};
    SHAPE_FILL m_lastSolid{};
    SHAPE_FILL m_lastGradient{};
    int m_bitmapIndex = 0;

private:
    // Set while the panel hands its own change to the colour manager.
    struct Applying {
        explicit Applying(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
        ~Applying() { m_flag = m_was; }
        Applying(const Applying&) = delete;
        Applying& operator=(const Applying&) = delete;
        bool& m_flag;
        bool m_was;
    };
    // A stroke or fill announced by someone else (a swatch, the Tools
    // panel, the selection): the panel's copies, type and controls follow,
    // so that its next edit starts from what is shown.
    void RefreshAfterColourChosenElsewhere();
    void RefillBitmapGrid();
    // The bitmap fill's import into the library (the stage selection kept).
    // False when it failed: the user has been told why (a cancel or a
    // failure already reported says nothing more) and nothing leaves.
    bool ImportBitmaps(CSketchView* view);
    void SpreadChanged(int mode, uint8_t bit);

    ColorPanel* m_panel;
    bool m_applying = false;
};

class ColorPanel : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kPanelID = 275;
    static constexpr unsigned kAddSwatchCommand = 33184;

    ColorPanel(pellowhost::ITabType tabType, std::u16string title);
    ~ColorPanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);

    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    bool BuildControls(const std::string& layout);

    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    std::u16string GetHelpID() override { return u"HELPID_PANEL_COLOR"; }
    void DoGetSnapSizes(std::vector<nubraui::ui::PointF>& sizes) const override { sizes.push_back({256, 252}); }
    void PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu) override;
    bool DoFlyoutMenuCommand(unsigned command) override;
    void UI_SizeChanged() override;
    bool UI_DoTimerNotify(int id) override { return SpendTimeSelf(id); }
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

    void HandleColorPickerChanged();
    void HandleGradientEditorChanged();
    void HandleColorChanged(bool fromPicker);
    bool SpendTimeSelf(int timerID);
    void SyncColorManager();
    bool IsIdle() const { return m_idle; }
    int GetPendingTimer() const { return m_timerID; }

    // Whether the left mouse button is down now (the shell installs the
    // question; without it the button counts as up).
    static void SetLeftButtonQuery(std::function<bool()> query);
    static bool LeftButtonDown();

    ColorController* GetController() const { return m_controller.get(); }

    // The controls, null until built.
    std::shared_ptr<kestopro::UI_ColorPickerControlsContainer_Kesto> colorPicker;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> strokeIcon, fillIcon, defaultButton, nocolorButton, swapButton;
    std::shared_ptr<tarvel::KestoColorSwatchButton> strokeColor, fillColor;
    std::shared_ptr<nubraui::controls::UI_Popup> fillType;
    std::shared_ptr<tarvel::UI_PictureButtonEnabler_Kesto> linearExtend, linearReflect, linearRepeat;
    std::shared_ptr<tarvel::UI_Checkbox_Kesto> linearRGB;
    std::shared_ptr<tarvel::UI_HotTextNumber_Kesto> alphaEdit;
    std::shared_ptr<nubraui::controls::UI_StaticText> alphaText, flowText;
    std::shared_ptr<nubraui::controls::UI_TextButton> importButton;
    std::shared_ptr<SwatchGridControl> bitmapSwatch;
    std::shared_ptr<tarvel::KestoColorChipView> colorChipView;
    std::shared_ptr<tarvel::GradientEditor> gradientEditor;

private:
    std::unique_ptr<ColorController> m_controller;
    nubraui::controls::UI_ViewP m_root;
    int m_timerID = 0;
    bool m_idle = true;
    bool m_suspended = false;
};

void RegisterColorPanel();

}  // namespace kestoauth
