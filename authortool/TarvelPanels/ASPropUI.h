// Sections bound to named properties: the model keeps the inspected
// values in a property map of texts (ASPropUtils.h) and applies every change
// itself; the section controller owns one small controller per control (or
// group of controls), shows the map in them and routes their changes back,
// resolving aliases ("name#alias") and composite names ("a|b") on the way.
// The rich-text sections build on these classes.
#pragma once

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TarvelPanels/ASPropUtils.h"
#include "TarvelPanels/TarvelPI.h"
#include "nubraui/ui/NodeBuilder.h"

class FontaroFontManager;

namespace nubraui::controls {
class UI_Checkbox;
class UI_PictureButton;
class UI_PicturePopup;
class UI_Popup;
class UI_TextEdit;
} // namespace nubraui::controls

namespace tarvel {

class ASPropertiesUIController;
class KestoColorSwatchButton;
class UI_HotTextNumber_Kesto;
class KestoFontNamePreviewPopup;
class KestoFontStylePreviewPopup;
class UI_TextEdit_Kesto;
struct UI_InteractiveControlChangedMessage;

// The model given to a property section is of another kind (or none).
class ASPropModelError : public std::logic_error {
public:
    ASPropModelError() : std::logic_error("the model of a property section is no property model") {}
};

class ASPropertiesModel : public PIModel {
public:
    // The map in use: the selection's (0, after construction) or the
    // subclass's second one (1).
    PropertyMap& GetPropertyValues() { return m_maps[m_current]; }
    const PropertyMap& GetPropertyValues() const { return m_maps[m_current]; }
    PropertyMap& GetMap(int which) { return m_maps[which ? 1 : 0]; }
    void UseMap(int which) { m_current = which ? 1 : 0; }
    bool HasProperty(const std::string& name) const { return GetPropertyValues().count(name) != 0; }
    // Stores the value (not mixed), then applies it.
    void SetPropertyValueFromUI(const std::string& name, const std::string& value, int commit);
    virtual void UpdatePropertyInASObj(const std::string& name, const std::string& value, int commit) = 0;

private:
    PropertyMap m_maps[2];
    int m_current = 0;
};

// One unit of a number with units.
struct UnitSpec {
    std::string name;
    std::string suffix;
    double minimum = 0;
    double maximum = 0;
    int decimals = 0;
    int menuItem = -1;
};

struct MenuItemSpec {
    std::string display;
    std::string value;
    virtual ~MenuItemSpec() = default;
    // Display texts compared unit by unit after lower-casing; a proper
    // prefix comes first.
    virtual bool operator<(const MenuItemSpec& other) const;
};

class ASPropUIControllerBase {
public:
    ASPropUIControllerBase(std::string name, ASPropertiesUIController* owner)
        : m_name(std::move(name)), m_owner(owner)
    {
    }
    virtual ~ASPropUIControllerBase() = default;
    virtual void UpdateControls(const PropertyMap& map) = 0;
    // The mapped value of the first substitution (in key order) that
    // matches, else the value itself.
    virtual std::string GetSubstitution(const std::string& value) const;

    const std::string& GetName() const { return m_name; }
    std::map<std::string, std::string> substitutions;

protected:
    void Send(const std::string& value, int commit = 1);
    const PropInfo* Find(const PropertyMap& map) const;

    std::string m_name;
    ASPropertiesUIController* m_owner;
};

class ASPropIconSwapper {
public:
    ASPropIconSwapper(std::string name, ASPropertiesUIController* owner, const std::string& buttonId);
    void AddValueIconMapping(const std::string& value, const std::string& icon) { m_icons[value] = icon; }
    void SetAppropriateIcon(const PropertyMap& map);
    const std::string& GetCurrentIcon() const { return m_current; }
    // Values of missing properties (filled by the text model).
    static PropertyDefaults sDefaults;

private:
    std::string m_name;
    ASPropertiesUIController* m_owner;
    std::string m_current;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_button;
    std::map<std::string, std::string> m_icons;
};

class ASPropertiesUIController : public PISectionController {
public:
    ASPropertiesUIController(PISection* section, unsigned modelID, const nubraui::ui::UI_ControlIdMap& controls)
        : PISectionController(section, modelID), m_controls(controls)
    {
    }
    ~ASPropertiesUIController() override;

    void UpdateInspector() override;
    // Keeps a property model; anything else leaves none and raises
    // ASPropModelError.
    void SetModel(PIModel* model) override;
    PIModel* GetModel() override { return m_model; }
    ASPropertiesModel* GetPropertiesModel() const { return m_model; }

    // Registers a controller under its name; none, or a name taken, is
    // dropped.
    void AddPropertyController(std::unique_ptr<ASPropUIControllerBase> controller);
    void AddIconSwapper(ASPropIconSwapper* swapper) { m_swappers.push_back(swapper); }
    ASPropUIControllerBase* GetPropertyController(const std::string& name) const;
    size_t GetPropertyControllerCount() const { return m_controllers.size(); }

    nubraui::controls::UI_ViewP GetNodeForID(const std::string& id) const;
    template <class T> std::shared_ptr<T> GetTypedControlForID(const std::string& id) const
    {
        return nubraui::ui::GetTypedControlForID<T>(m_controls, id);
    }
    std::shared_ptr<nubraui::controls::UI_PictureButton> InitPictureButton(const std::string& id) const;

    // Resolves aliases and composites, then hands each part to the model.
    virtual void SetPropertyValueFromUI(const std::string& name, const std::string& value, int commit);
    virtual double ConvertUnit(double value, const UnitSpec& from, const UnitSpec& to, const std::string& name);
    virtual double EnumToUnit(const std::string& value, const UnitSpec& to, const std::string& name);

private:
    const nubraui::ui::UI_ControlIdMap& m_controls;
    std::map<std::string, std::unique_ptr<ASPropUIControllerBase>> m_controllers;
    std::vector<ASPropIconSwapper*> m_swappers;
    ASPropertiesModel* m_model = nullptr;
};

// ---------------------------------------------------------------------------
// The controllers

class StringPropController : public ASPropUIControllerBase {
public:
    StringPropController(std::string name, ASPropertiesUIController* owner, const std::string& fieldId);
    void UpdateControls(const PropertyMap& map) override;
    void FieldChanged();

private:
    std::shared_ptr<UI_TextEdit_Kesto> m_field;
    std::string m_last;
    bool m_mixed = false;
};

class CheckboxController : public ASPropUIControllerBase {
public:
    CheckboxController(std::string name, ASPropertiesUIController* owner, const std::string& boxId,
                       std::string offValue, std::string onValue);
    void UpdateControls(const PropertyMap& map) override;
    void BoxChanged();

private:
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_box;
    std::string m_off, m_on;
};

class ToggleButtonController : public ASPropUIControllerBase {
public:
    ToggleButtonController(std::string name, ASPropertiesUIController* owner, const std::string& buttonId,
                           std::string offValue, std::string onValue);
    void UpdateControls(const PropertyMap& map) override;
    void ButtonChanged();

private:
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_button;
    std::string m_off, m_on;
};

class MultiToggleButtonController;

struct ValueButtonSpec {
    std::string buttonId;
    std::string value;
    std::shared_ptr<nubraui::controls::UI_PictureButton> button;
    MultiToggleButtonController* group = nullptr;
    void ToggleButtonChanged();
};

class MultiToggleButtonController : public ASPropUIControllerBase {
public:
    using ASPropUIControllerBase::ASPropUIControllerBase;
    void AddValueButton(const ValueButtonSpec& entry);
    void SetPropValue(const std::string& value);
    void UpdateControls(const PropertyMap& map) override;
    const std::vector<std::unique_ptr<ValueButtonSpec>>& GetButtons() const { return m_buttons; }

private:
    std::vector<std::unique_ptr<ValueButtonSpec>> m_buttons;
};

class PopupMenuPropController : public ASPropUIControllerBase {
public:
    PopupMenuPropController(std::string name, ASPropertiesUIController* owner, const std::string& popupId);
    void AddValue(const std::string& display, const std::string& value);
    bool HasValue(const std::string& value) const;
    void DisableValue(const std::string& value);
    void EnableAllValues();
    void RebuildMenu();
    void UpdateControls(const PropertyMap& map) override;
    void PopupChanged(int position);

protected:
    std::shared_ptr<nubraui::controls::UI_Popup> m_popup;
    std::vector<MenuItemSpec> m_items;
    std::vector<std::string> m_hidden;
    std::vector<size_t> m_indexMap;
    bool m_rebuild = true;
};

class PicturePopupPropController : public ASPropUIControllerBase {
public:
    PicturePopupPropController(std::string name, ASPropertiesUIController* owner, const std::string& popupId);
    void AddValue(const std::string& display, const std::string& value, const std::string& icon);
    void UpdateControls(const PropertyMap& map) override;
    void PopupChanged(int position);
    int GetCurrentPosition() const { return m_position; }

private:
    std::shared_ptr<nubraui::controls::UI_PicturePopup> m_popup;
    std::vector<std::string> m_values;
    std::vector<std::string> m_icons;
    int m_position = -1;
};

class ColorPropController : public ASPropUIControllerBase {
public:
    ColorPropController(std::string name, ASPropertiesUIController* owner, const std::string& swatchId,
                        std::string noColorValue);
    void UpdateControls(const PropertyMap& map) override;
    void SwatchChanged();
    unsigned GetSwatchOptions() const { return m_options; }

private:
    std::shared_ptr<KestoColorSwatchButton> m_swatch;
    std::string m_noColor;
    bool m_alpha = false;
    bool m_allowsNone = false;
    unsigned m_options = 0;
};

// A number in a hot-text field with an optional suffix and scale, or in
// the document's measurement unit; interim values while dragged.
class HotNumericPropController : public ASPropUIControllerBase {
public:
    HotNumericPropController(std::string name, ASPropertiesUIController* owner, const std::string& numberId,
                             double minimum, double maximum, bool useDocumentUnits, double scale, float increment,
                             bool dropPrecisionOnIncrement);
    void SetValueSuffix(std::string suffix) { m_suffix = std::move(suffix); }
    void UpdateControls(const PropertyMap& map) override;
    void HotTextControlChanged(const UI_InteractiveControlChangedMessage& message);
    double GetScale() const { return m_scale; }
    // The document unit of the active view (replaced in tests; 2 points
    // without a document).
    static std::function<int()>& DocumentUnitFunction();

private:
    std::shared_ptr<UI_HotTextNumber_Kesto> m_number;
    bool m_useDocumentUnits;
    int m_documentUnit = 2;
    double m_scale = 1;
    double m_fixedScale;
    double m_minimum, m_maximum;
    std::string m_suffix;
    double m_lastShown = std::numeric_limits<double>::quiet_NaN();
    bool m_mixed = false;
    int m_lastKind = 0;
};

// A number with a popup of units and of named values (such as auto).
class HotNumWithUnitsPropController : public ASPropUIControllerBase {
public:
    HotNumWithUnitsPropController(std::string name, ASPropertiesUIController* owner, const std::string& numberId,
                                  const std::string& unitPopupId);
    void AddUnit(const UnitSpec& unit);
    void AddEnumValue(const std::string& display, const std::string& value);
    void SetControlsForUnit(const UnitSpec& unit);
    void SetControlsForEnum(const std::string& value);
    void UpdateControls(const PropertyMap& map) override;
    void HotTextControlChanged(const UI_InteractiveControlChangedMessage& message);
    void UnitsControlChanged(int position);
    const std::string& GetCurrentUnit() const { return m_currentUnit; }
    const std::string& GetCurrentEnum() const { return m_currentEnum; }

private:
    const UnitSpec& UnitBySuffix(const std::string& suffix) const;
    const UnitSpec& UnitByName(const std::string& name) const;
    int MatchingEnum(const std::string& value) const;

    std::shared_ptr<UI_HotTextNumber_Kesto> m_number;
    std::shared_ptr<nubraui::controls::UI_Popup> m_popup;
    std::vector<UnitSpec> m_units;
    std::vector<std::string> m_enums;
    int m_firstEnumPosition = -1;
    float m_numberLeft = 0, m_popupLeft = 0;
    std::string m_currentUnit, m_typedUnit, m_currentEnum;
    double m_lastShown = std::numeric_limits<double>::quiet_NaN();
    bool m_mixed = false;
    int m_lastKind = 0;
};

// A family popup and a style popup bound to a composite font property
// ("family|style|weight", style "italic" or "normal", weight "bold" or
// "normal"); a choice is written to the write name as one such value.
class FontPropController : public ASPropUIControllerBase {
public:
    FontPropController(std::string name, std::string writeName, ASPropertiesUIController* owner,
                       const std::string& familyPopupId, const std::string& stylePopupId);
    void RefreshFontMenu();
    void UpdateControls(const PropertyMap& map) override;
    void FamilyPopupChanged(int kind);
    void StylePopupChanged(int kind);
    // The family and style names of a font name with style bits (1 italic,
    // 2 bold): an installed face, a device font ("_sans"; no style) or a
    // shared font ("name*"; no style). False, both empty, for anything else.
    bool FontNameToFamilyAndStyle(const std::string& fontName, int styleBits, std::string& family,
                                  std::string& style);
    const std::string& GetCurrentFamily() const { return m_currentFamily; }
    const std::string& GetCurrentStyle() const { return m_currentStyle; }

private:
    // Fills the style popup with the faces of the family the family popup
    // shows; false when it has none.
    bool AddStyleNames();
    void FontChosen(uint32_t menuId);

    std::string m_writeName;
    std::shared_ptr<KestoFontNamePreviewPopup> m_family;
    std::shared_ptr<KestoFontStylePreviewPopup> m_style;
    ::FontaroFontManager* m_fonts = nullptr;
    std::string m_currentFamily, m_currentStyle;
    bool m_needsRefresh = true;
};

} // namespace tarvel
