// The instance sections of the Properties panel that change how instances
// look rather than what they are: the colour effect (none, brightness,
// tint, advanced, alpha) with its live changes, the display section (blend
// mode, cache or export as bitmap, opaque background and its matte colour,
// run-time visibility), and the 3D position with the document's
// perspective angle and vanishing point.
//
// Every gesture is one undo step: a slider or scrub keeps one transaction
// open on the page while it runs (colour) or previews on the live stage and
// restores before each step (3D), and ends it with the final value. An
// interaction that ends without its end (Escape on a slider, the panel
// going away) is aborted: the objects go back and no transaction is left
// open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SketchView/SelectionManager.h"
#include "ObjectStore/ColorEffect.h"
#include "TarvelPanels/TarvelPI.h"

class CDocumentPage;
class CObList;
class CPicObj;
class CSketchView;
class TransactionDescriptor;
struct SHAPE_FILL;

namespace nubraui::controls {
class UI_Slider;
class UI_StaticText;
struct UI_SliderChangedMessage;
} // namespace nubraui::controls

namespace tarvel {

class KestoColorSwatchButton;
class UI_Checkbox_Kesto;
class UI_HotTextNumber_Kesto;
class UI_NumberEdit_Kesto;
class UI_Popup_Kesto;
class UI_TextButton_Kesto;
struct UI_InteractiveControlChangedMessage;

// The stage view the three sections' selection tests look at: the
// application's active view, or the one a test gives (null: none).
using EffectsActiveViewFunction = std::function<CSketchView*()>;
void SetEffectsActiveViewFunction(EffectsActiveViewFunction f);
CSketchView* EffectsActiveView();

// ---------------------------------------------------------------------------
// Colour effect: model

// Sets the descriptor's arguments to the script name of an instance
// property and a value; a property without a name leaves it as it was.
void SetArgumentsByPropID(TransactionDescriptor* descriptor, int propID, int value);

class PIColorStyleModel : public PIModel {
public:
    static constexpr int kModelID = 36;
    enum Kind : int { kNone = 0, kBrightness = 1, kTint = 2, kAdvanced = 3, kAlpha = 4 };
    // Script property ids of the advanced terms and of the kind.
    enum PropID : int {
        kPropAlphaPercent = 4, kPropRedPercent = 5, kPropGreenPercent = 6, kPropBluePercent = 7,
        kPropAlphaAmount = 8, kPropRedAmount = 9, kPropGreenAmount = 10, kPropBlueAmount = 11, kPropColorMode = 12,
    };
    static constexpr int kEditUndefined = 1;
    static constexpr int kEditAlpha = 49;
    static constexpr int kEditBrightness = 50;
    static constexpr int kEditTint = 51;
    static constexpr int kEditTintRed = 52;
    static constexpr int kEditTintGreen = 53;
    static constexpr int kEditTintBlue = 54;
    static constexpr int kEditAdvancedPercent = 56;
    static constexpr int kEditAdvancedAmount = 57;
    static constexpr int kEditInstanceProperty = 58;
    static constexpr const char16_t* kPrefsSection = u"Colors";

    PIColorStyleModel();
    ~PIColorStyleModel() override;

    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    static const char16_t* HelpID() { return u"HELPID_PI_COLORSTYLE"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIColorStyleModel>(); }
    void UpdateModel() override { SetTargetInfoEffects(); }

    void SetTargetInfoEffects();
    void SetXFormMode(int kind, int percent, SRGB color);
    void CalcMixedStates();
    void CalcMixedColorStates(const ColorTransformExtended* current, const ColorTransformExtended* previous);
    void OnColorEffectChanged(int kind);
    void ApplyXFormModeSettings();
    void ApplySettings(bool merge);
    void EndDesiredDescriptor();
    void CopyNewInfoToSelection();
    void CopyNewInfoToInstances(int target);
    bool CopyNewColorInfoToInstance(int target, CPicObj* object);
    void DoLiveDrag(signed char unused);
    void FlagInstances(int how, signed char unused);
    void OnTintColorFinishDrag(const SHAPE_FILL& fill);
    // Ends the open live change: writes the last values, selects the objects
    // again and closes its step with the final descriptor.
    void EndLiveDrag();
    // Takes the open live change back (no step left).
    void CancelLiveDrag();
    bool IsLiveDragActive() const { return liveDragActive; }

    void ClearMixedFlags();
    // The selected objects of the view's editable frames that take a colour
    // effect, in the walk's order.
    std::vector<CPicObj*> ColorObjects(bool selectedOnly) const;
    // The inspector's current object while it is still on the stage.
    CPicObj* LivePrimaryObject() const;
    // The "Colors" preferences (read with their defaults).
    static int PrefBrightness();
    static int PrefTintPercent();
    static SRGB PrefTintColor();
    static int PrefAlpha();

    int pendingEditType = kEditUndefined;
    int pendingAdvancedPropID = -1;
    int pendingPropID = -1;
    int16_t advBluePercent = 0;
    int32_t advBlueAmount = 0;
    int16_t advGreenPercent = 0;
    int32_t advGreenAmount = 0;
    int16_t advRedPercent = 0;
    int32_t advRedAmount = 0;
    int16_t advAlphaPercent = 0;
    int32_t advAlphaAmount = 0;
    int32_t colorMode = kNone;
    int16_t brightnessPercent = 0;
    int16_t tintPercent = 50;
    int32_t tintRed = 255;
    int32_t tintGreen = 255;
    int32_t tintBlue = 255;
    int16_t alphaPercent = 100;
    SRGB tintColor;
    int32_t desiredRedPercent = 100;
    int32_t desiredGreenPercent = 100;
    int32_t desiredBluePercent = 100;
    int32_t desiredAlphaPercent = 100;
    int32_t desiredRedAmount = 0;
    int32_t desiredGreenAmount = 0;
    int32_t desiredBlueAmount = 0;
    int32_t desiredAlphaAmount = 0;
    bool liveDragActive = false;
    bool mixedAdvBluePercent = false;
    bool mixedAdvBlueAmount = false;
    bool mixedAdvGreenPercent = false;
    bool mixedAdvGreenAmount = false;
    bool mixedAdvRedPercent = false;
    bool mixedAdvRedAmount = false;
    bool mixedAdvAlphaPercent = false;
    bool mixedAdvAlphaAmount = false;
    bool mixedMode = false;
    bool mixedBrightness = false;
    bool mixedTintPercent = false;
    bool mixedTintColor = false;
    bool mixedAlphaPercent = false;
    bool layoutChanged = true;

private:
    // The page the live change's transaction is open on.
    CDocumentPage* m_livePage = nullptr;
    bool m_cursorSuppressed = false;
};

// ---------------------------------------------------------------------------
// Colour effect: section and controller

class PIColorStyleSection;

class PIColorStyleController : public PISectionController {
public:
    explicit PIColorStyleController(PIColorStyleSection* section);
    ~PIColorStyleController() override;

    void ConnectControls() override;
    void UpdateInspector() override;
    // Deactivating ends nothing but an open live change, which is aborted.
    void SetActivated(bool on) override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIColorStyleModel*>(model); }
    PIModel* GetModel() override { return m_model; }

    void PutSettingsToUI();
    void ShowControlsForEffect(int kind);
    int GetShownKind() const { return shownKind; }

    void XFormModeControlChanged();
    // The slider and field rows (tint, brightness, alpha, red, green, blue).
    enum Row : int { kRowTint, kRowBrightness, kRowAlpha, kRowRed, kRowGreen, kRowBlue, kRowCount };
    void SliderControlChanged(Row row, int phase);
    void ValueControlChanged(Row row);
    void TintSliderControlChanged(int phase) { SliderControlChanged(kRowTint, phase); }
    void TintValueControlChanged() { ValueControlChanged(kRowTint); }
    void BrightnessSliderControlChanged(int phase) { SliderControlChanged(kRowBrightness, phase); }
    void BrightnessValueControlChanged() { ValueControlChanged(kRowBrightness); }
    void AlphaSliderControlChanged(int phase) { SliderControlChanged(kRowAlpha, phase); }
    void AlphaValueControlChanged() { ValueControlChanged(kRowAlpha); }
    void RedSliderControlChanged(int phase) { SliderControlChanged(kRowRed, phase); }
    void RedValueControlChanged() { ValueControlChanged(kRowRed); }
    void GreenSliderControlChanged(int phase) { SliderControlChanged(kRowGreen, phase); }
    void GreenValueControlChanged() { ValueControlChanged(kRowGreen); }
    void BlueSliderControlChanged(int phase) { SliderControlChanged(kRowBlue, phase); }
    void BlueValueControlChanged() { ValueControlChanged(kRowBlue); }
    // The advanced grid: 0 alpha A, 1 alpha B, 2 red A, ... 7 blue B.
    void AdvancedControlChanged(int cell, int phase);
    void AdvAlphaAControlChanged(int phase) { AdvancedControlChanged(0, phase); }
    void AdvAlphaBControlChanged(int phase) { AdvancedControlChanged(1, phase); }
    void AdvRedAControlChanged(int phase) { AdvancedControlChanged(2, phase); }
    void AdvRedBControlChanged(int phase) { AdvancedControlChanged(3, phase); }
    void AdvGreenAControlChanged(int phase) { AdvancedControlChanged(4, phase); }
    void AdvGreenBControlChanged(int phase) { AdvancedControlChanged(5, phase); }
    void AdvBlueAControlChanged(int phase) { AdvancedControlChanged(6, phase); }
    void AdvBlueBControlChanged(int phase) { AdvancedControlChanged(7, phase); }
    void LivePopupColorControlChanged();
    void ColorControlChanged();

private:
    PIColorStyleModel* m_model = nullptr;
    std::shared_ptr<UI_Popup_Kesto> m_popup;
    std::shared_ptr<nubraui::controls::UI_Slider> m_sliders[kRowCount];
    std::shared_ptr<UI_NumberEdit_Kesto> m_values[kRowCount];
    std::shared_ptr<nubraui::controls::UI_StaticText> m_labels[kRowCount];
    std::shared_ptr<UI_HotTextNumber_Kesto> m_advanced[8];
    std::shared_ptr<nubraui::controls::UI_StaticText> m_advancedLabels[8];
    double interactionStartValue = 0;
    int shownKind = -1;
    std::shared_ptr<KestoColorSwatchButton> m_swatch;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_percent;
    std::vector<CPicObj*> bitmapObjects;
};

class PIColorStyleSection : public PISection {
public:
    static constexpr int kSectionType = 10;
    PIColorStyleSection() : PISection(u"piSymbolColorStyle", false) {}
    ~PIColorStyleSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIColorStyleController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    bool GetDefaultIsOpen() override { return false; }
    PISectionP NewSection() override { return Make<PIColorStyleSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIColorStyleModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;

    std::shared_ptr<UI_Popup_Kesto> modePopup;
    std::shared_ptr<nubraui::controls::UI_Slider> sliders[PIColorStyleController::kRowCount];
    std::shared_ptr<UI_NumberEdit_Kesto> values[PIColorStyleController::kRowCount];
    std::shared_ptr<nubraui::controls::UI_StaticText> labels[PIColorStyleController::kRowCount];
    std::shared_ptr<UI_HotTextNumber_Kesto> advanced[8];
    std::shared_ptr<nubraui::controls::UI_StaticText> advancedLabels[8];
    std::shared_ptr<KestoColorSwatchButton> swatch;
    std::shared_ptr<nubraui::controls::UI_StaticText> percentLabel;

private:
    std::unique_ptr<PIColorStyleController> m_controller;
};

// ---------------------------------------------------------------------------
// Display: blend mode, bitmap rendering, visibility

// Blend popup position to blend mode (0 at the dividers), and back.
extern const int32_t blendModeUItoDef[20];
extern const int32_t blendModeDeftoUI[16];

class PICompositionModel : public PIModel {
public:
    static constexpr int kModelID = 35;
    static constexpr int kEditBlendMode = 292;
    static constexpr int kEditBitmapRenderMode = 301;
    static constexpr int kEditBitmapBackground = 302;
    static constexpr int kEditMatteColor = 303;
    static constexpr int kEditVisible = 305;
    // Script property ids of the steps' arguments.
    static constexpr int kPropVisible = 33;
    static constexpr int kPropBitmapRenderMode = 34;
    static constexpr int kPropUseBackgroundColor = 35;
    static constexpr int kPropBackgroundColor = 36;

    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    static const char16_t* HelpID() { return u"HELPID_PI_COMPOSITION"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PICompositionModel>(); }
    void UpdateModel() override { CalcMixedStates(); }

    void CalcMixedStates();
    bool OnBlendModeChanged(int previousPosition, int newPosition);
    void OnBitmapModeChanged(int mode);
    void OnBitmapSizeChanged(int background);
    void OnMatteColorChanged(SRGB colour);
    void OnVisible(bool visible);

    // The selected objects with a graphic-effect part on the view's
    // editable frames, in the walk's order.
    std::vector<CPicObj*> EffectObjects() const;
    // The "ExportAsBitmap" / "BackgroundColor" preference (opaque).
    static SRGB PrefMatteColor();

    int32_t blendMode = 0;
    bool blendMixed = false;
    bool blendUnsupported = false;
    int32_t bitmapMode = 0;
    int32_t background = 0;
    SRGB matteColor;
    bool bitmapModeMixed = false;
    bool backgroundMixed = false;
    bool matteMixed = false;
    bool exportUnsupported = false;
    bool cacheUnsupported = false;
    bool backgroundUnsupported = false;
    bool visible = true;
    bool visibleMixed = false;
    bool visibleUnsupported = false;

    PICompositionModel();

private:
    template <class Change> void RunEdit(const TransactionDescriptor& descriptor, Change change);
};

class PISymbolCompositionSection;

class PISymbolCompositionController : public PISectionController {
public:
    explicit PISymbolCompositionController(PISymbolCompositionSection* section);
    ~PISymbolCompositionController() override;

    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PICompositionModel*>(model); }
    PIModel* GetModel() override { return m_model; }

    void BlendModeControlChanged();
    void BitmapModeControlChanged();
    void BitmapSizeControlChanged();
    void MatteColorControlChanged();
    void VisibleCheckboxChanged();
    void SetTargetInfo();
    void SetTargetInfoEffects();
    void PutSettingsToUI();
    int GetRememberedBlendPosition() const { return m_blendPosition; }

private:
    // Each player-requirement part checks the model's document.
    void UpdatePlayerParts();

    PICompositionModel* m_model = nullptr;
    std::shared_ptr<UI_Popup_Kesto> m_blend, m_bitmapMode, m_bitmapSize;
    std::shared_ptr<KestoColorSwatchButton> m_matte;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_renderText;
    std::shared_ptr<UI_Checkbox_Kesto> m_visible;
    int m_blendPosition = 0;
    // The enable states SetTargetInfoEffects decides.
    bool m_bitmapModeEnabled = false, m_bitmapSizeEnabled = false, m_blendEnabled = false, m_matteEnabled = false;
};

class PISymbolCompositionSection : public PISection {
public:
    static constexpr int kSectionType = 11;
    PISymbolCompositionSection() : PISection(u"piSymbolComposition", false) {}
    ~PISymbolCompositionSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PISymbolCompositionController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    bool GetDefaultIsOpen() override { return false; }
    PISectionP NewSection() override { return Make<PISymbolCompositionSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PICompositionModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;

    std::shared_ptr<UI_Popup_Kesto> blendPopup, bitmapModePopup, bitmapSizePopup;
    std::shared_ptr<KestoColorSwatchButton> matteSwatch;
    std::shared_ptr<nubraui::controls::UI_StaticText> renderText;
    std::shared_ptr<UI_Checkbox_Kesto> visibleBox;

private:
    std::unique_ptr<PISymbolCompositionController> m_controller;
};

// ---------------------------------------------------------------------------
// 3D position and view

class PI3DModel : public PIModel {
public:
    static constexpr int kModelID = 34;
    static constexpr int kEdit3DTranslation = 360;
    static constexpr int kEdit3DViewAngle = 362;
    static constexpr int kEdit3DVanishPoint = 363;
    // The largest coordinate typed into a field, twips (24 bits).
    static constexpr double kMaxTwips = 8388607;

    PI3DModel();
    ~PI3DModel() override;

    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    static const char16_t* HelpID() { return u"HELPID_PI_3DMODEL"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PI3DModel>(); }
    void UpdateModel() override {}

    bool ModelUpdated3D(double& x, double& y, double& z, double& width, double& height, double& angle,
                        double& vanishX, double& vanishY, bool& valid);
    // False when the values are refused (not finite, beyond 24 bits of
    // twips, an angle outside 1..179 degrees) or nothing was done.
    bool Apply3DTransform(double x, double y, double z, double angle, double vanishX, double vanishY, bool commit,
                          bool isAngle, bool isVanish);
    bool HasInteraction() const { return m_interaction != nullptr; }
    // Puts the previewed objects back and forgets the interaction.
    void CancelInteraction();
    bool Has3DObject() const { return m_has3DObject; }
    // The next ModelUpdated3D reads the object again in full.
    void ForgetLastObject() { m_lastObject = nullptr; }
    // The ruler unit's twips of the view's document (20 without one).
    double UnitFactorOf() const;

private:
    void EndInteraction();
    void RestorePreview();

    CPicObj* m_lastObject = nullptr;
    SPOINT3D m_lastPosition{0, 0, 0};
    std::unique_ptr<CObList> m_interaction;
    std::vector<Matrix3D> m_savedMatrices;
    std::vector<SPOINT3D> m_savedCentres;
    bool m_has3DObject = false;
};

class PISymbol3DPositionSection;

class PISymbol3DPositionController
    : public PISectionController,
      public orrin::messaging::Listener<const kestopro::messaging::ToolModifyingObjectMessage&> {
public:
    explicit PISymbol3DPositionController(PISymbol3DPositionSection* section);
    ~PISymbol3DPositionController() override;

    void ConnectControls() override;
    void UpdateInspector() override;
    void SetActivated(bool on) override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PI3DModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    void ListenToMessage(const kestopro::messaging::ToolModifyingObjectMessage& message) override;

    void SetTargetInfo();
    void PutSettingsToUI();
    void Set3DPosition(double x, double y, double z, double width, double height, double angle, double vanishX,
                       double vanishY, bool valid);
    // The fields in order: X, Y, Z, angle, vanishing X, vanishing Y.
    enum Field : int { kX, kY, kZ, kAngle, kVanishX, kVanishY, kFieldCount };
    void EditChanged(Field field, const UI_InteractiveControlChangedMessage& message);
    void ResetControlChanged();

private:
    void Apply(Field field, bool commit);
    double FieldValue(int field) const;

    PI3DModel* m_model = nullptr;
    std::shared_ptr<UI_HotTextNumber_Kesto> m_fields[kFieldCount];
    std::shared_ptr<UI_HotTextNumber_Kesto> m_width, m_height;
    std::shared_ptr<UI_TextButton_Kesto> m_reset;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_fovIcon, m_vanishIcon;
    std::vector<CPicObj*> m_bitmapObjects;
    bool m_listening = false;
};

class PISymbol3DPositionSection : public PISection {
public:
    static constexpr int kSectionType = 3;
    PISymbol3DPositionSection() : PISection(u"piSymbol3DPosition", false) {}
    ~PISymbol3DPositionSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PISymbol3DPositionController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    bool GetDefaultIsOpen() override { return false; }
    PISectionP NewSection() override { return Make<PISymbol3DPositionSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PI3DModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;

    std::shared_ptr<UI_HotTextNumber_Kesto> fields[PISymbol3DPositionController::kFieldCount];
    std::shared_ptr<UI_HotTextNumber_Kesto> widthField, heightField;
    std::shared_ptr<UI_TextButton_Kesto> resetButton;
    std::shared_ptr<nubraui::controls::UI_PictureButton> fovIcon, vanishIcon;

private:
    std::unique_ptr<PISymbol3DPositionController> m_controller;
};

} // namespace tarvel
