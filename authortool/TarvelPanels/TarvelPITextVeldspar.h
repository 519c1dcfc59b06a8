// Rich text in the Properties panel. Rich text is formatted through a map
// of named text-format properties ("domain/key" names, text values); this
// file holds the names, the conversions between a classic text style and
// such a map, the rich text model (the selection's map, the defaults of new
// rich text and the text tool kept in step), the base of the rich text
// sections (row show/hide rules, points and percent, every change one
// undoable step named by the property's domain) and the locale and
// behaviour popups.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TarvelPanels/ASPropUI.h"
#include "mivrel/String.h"

class CPicObj;
class CTextStyle;


namespace tarvel {

// ---------------------------------------------------------------------------
// Names

extern const std::string VELDSPAR_CHAR_DOMAIN;       // "char"
extern const std::string VELDSPAR_PAR_DOMAIN;        // "par"
extern const std::string VELDSPAR_CONTAINER_DOMAIN;  // "cont"
extern const std::string VELDSPAR_TEXT_FIELD_DOMAIN; // "sc"
extern const std::string VELDSPAR_LINK_DOMAIN;       // "link"
extern const std::string VELDSPAR_TCY_DOMAIN;        // "tcy"
extern const std::string VELDSPAR_FLOW_DOMAIN;       // "flow"

extern const std::string EDIT_POLICY_PROP, ANTIALIAS_PROP, BORDER_WIDTH_PROP;
extern const std::string FONT_PROP, FONT_WEIGHT_PROP, FONT_STYLE_PROP, FONT_SIZE_PROP, LEADING_PROP, TRACKING_PROP,
    UNDERLINE_PROP, STRIKETHROUGH_PROP, KERNING_PROP, TEXT_COLOR_PROP, TEXT_ALPHA_PROP, ROTATION_PROP, CASE_PROP,
    DIGITCASE_PROP, DIGITWIDTH_PROP, DOMINANT_BASELINE_PROP, ALIGNMENT_BASELINE_PROP, LIGATURES_PROP, BREAK_PROP,
    BASELINE_SHIFT_PROP, CHAR_LOCALE_PROP;
extern const std::string LINK_URL_PROP, LINK_TARGET_PROP, TCY_PROP;
extern const std::string PAR_ALIGN_PROP, PAR_LAST_ALIGN_PROP, PAR_INDENT_PROP, LEFT_MARGIN_PROP, RIGHT_MARGIN_PROP,
    SPACE_BEFORE_PROP, SPACE_AFTER_PROP, PAR_DIRECTION_PROP, TEXT_JUSTIFY_PROP, JUST_RULE_PROP, JUST_STYLE_PROP,
    LEADING_MODEL_PROP;
extern const std::string NUM_COLUMNS_PROP, COLUMN_GAP_PROP, CONT_ALIGN_PROP, PADDING_LEFT_PROP, PADDING_RIGHT_PROP,
    PADDING_TOP_PROP, PADDING_BOTTOM_PROP, FIRST_BASELINE_PROP;
extern const std::string ORIENTATION_PROP, LINE_BREAK_PROP, FLOW_DIRECTION_PROP, FLOW_LOCALE_PROP;
extern const std::string PAR_ALIGN_AND_LAST_PROP;

// The names and words only the rich text sections use.
namespace veldspar {
extern const std::string TEXT_ENGINE_PROP, FONT_MULTI_PROP, EMBEDFONTS_PROP, PADDING_LOCK_PROP, MULTILINE_PROP,
    PASSWORD_PROP, MAX_CHARS_PROP, POINT_TEXT_PROP;
extern const std::string COMBINED_FONT_PROP, COMBINED_TEXT_COLOR_PROP, COMBINED_HILITE_COLOR_PROP,
    COMBINED_BACK_COLOR_PROP, COMBINED_BORDER_COLOR_PROP, COMBINED_BEHAVIOR_PROP, COMBINED_ANTIALIAS_PROP;
extern const std::string SUPERSCRIPT_PROP, SUBSCRIPT_PROP, ATO_KERNING_PROP, ATO_ROTATION_PROP;
extern const std::string TEXT_ENGINE_VELDSPAR, TEXT_ENGINE_CLASSIC, FONT_NORMAL, FONT_ITALIC, FONT_BOLD,
    USE_DEVICE_FONTS_VALUE, SINGLELINE_VALUE, MULTILINE_VALUE, MULTILINE_NOWRAP_VALUE, PASSWORD_VALUE;
// Reported by the live stage, never written.
extern const std::string HAS_MULTI_CONTAINER_PROP, IS_INSERTION_POINT_PROP;
} // namespace veldspar

// ---------------------------------------------------------------------------
// Conversions between a classic style and a property map. The attribute
// bits are those of CTextStyle: size 0x1, font 0x2, colour 0x4, bold 0x8,
// italic 0x10, character position 0x80, alignment 0x400.

void GetVeldsparPropertiesFromStyle(uint32_t attributes, const CTextStyle& style, PropertyMap& map);
// The bits set in the style from the map's definite entries.
uint32_t GetTextStyleFromProperties(const PropertyMap& map, CTextStyle& style);
// Size, font name and alignment to the classic text preferences.
void WriteStyleToPrefs(const CTextStyle& style, uint32_t attributes);
// Gives the stage views the style of selected rich text (from its format
// data) and the hand-over of a style to it (as its properties).
void InstallRichTextStyleServices();

// ---------------------------------------------------------------------------
// The model

class PITextVeldsparModel : public ASPropertiesModel {
public:
    static constexpr int kModelID = 11;
    static constexpr int kLiveMap = 0;
    static constexpr int kDefaultsMap = 1;

    PITextVeldsparModel();
    ~PITextVeldsparModel() override;

    // The one working model, made on first request.
    static PITextVeldsparModel* Instance();
    // The working model, or null while there is none.
    static PITextVeldsparModel* Existing();

    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI_VELDSPARTEXT"; }
    // The working model, handed to the first inspector that asks; later
    // askers get none (there is never a second rich text model).
    std::unique_ptr<PIModel> NewModel() override;
    void UpdateModel() override { InitSettingsFromCurrentSelection(); }
    void UpdatePropertyInASObj(const std::string& name, const std::string& value, int commit) override;

    void InitToDefaultSettings();
    void InitDefaultPropertyValue(const std::string& name, const std::string& fallback);
    void InitSettingsFromCurrentSelection();
    void RefreshFromStage(const CString& formatData);
    // Replaces the whole map by the lines of the format data ("name\tvalue",
    // further values after further tabs making the entry mixed).
    static void ApplyFormatDataToPropertyMap(const CString& formatData, PropertyMap& map);

    bool SelectionHasMultiContainerFlow() const;
    bool IsInsertionPoint() const;
    bool InToolMode() const { return m_toolMode; }
    PropertyMap& LiveMap() { return GetMap(kLiveMap); }
    PropertyMap& DefaultsMap() { return GetMap(kDefaultsMap); }

    void OnInstanceNameChange(const CString& name);
    void ApplyInstanceNameChanges(const CString& name);

    // The 24 names remembered for new rich text.
    static const std::vector<std::pair<std::string, std::string>>& DefaultsTable();

    // What the live stage's text preview does for the model: the format data
    // of rich text objects, a property given to the edited text and to
    // selected ones. They start as the live stage's own (LiveStageServices);
    // a container without a preview has no format data and takes nothing.
    struct StageServices {
        std::function<CString(const std::vector<CPicObj*>& objects)> getTextObjectProperties;
        std::function<void(CPicObj* edited, const CString& name, const CString& value)> setEditedTextProperty;
        std::function<void(const CString& name, const CString& value, const std::vector<CPicObj*>& objects)>
            setTextObjectProperty;
    };
    static StageServices& Services();
    static StageServices LiveStageServices();

private:
    CPicObj* EditedRichText() const;
    std::vector<CPicObj*> SelectedRichTexts() const;
    void KeepToolInStep(const PropertyMap& changed);

    bool m_toolMode = false;
};

// ---------------------------------------------------------------------------
// The section framework

// A row shown or hidden by the option groups and by a property's value.
struct NodeShowHidePrefSpec {
    NodeShowHidePrefSpec(nubraui::controls::UI_ViewP node, bool asian, bool rightToLeft, bool invert,
                         bool relayout, std::string propertyName, std::string values)
        : node(std::move(node)), byGroups(true), asianGroup(asian), rightToLeftGroup(rightToLeft), invert(invert),
          relayout(relayout), propertyName(std::move(propertyName)), values(std::move(values))
    {
    }
    NodeShowHidePrefSpec(nubraui::controls::UI_ViewP node, std::string propertyName, std::string values,
                         bool relayout)
        : node(std::move(node)), relayout(relayout), propertyName(std::move(propertyName)), values(std::move(values))
    {
    }

    nubraui::controls::UI_ViewP node;
    bool byGroups = false;
    bool asianGroup = false;
    bool rightToLeftGroup = false;
    bool invert = false;
    bool relayout = false;
    std::string propertyName;
    std::string values;
};

// The rich text model is not the model a section was given.
class VeldsparModelError : public ASPropModelError {
};

class PIVeldsparSectionController : public ASPropertiesUIController {
public:
    // Edit types of the steps, by domain.
    static constexpr int kEditChar = 372;
    static constexpr int kEditPar = 373;
    static constexpr int kEditContainer = 374;
    static constexpr int kEditFlow = 375;
    static constexpr int kEditUndefined = 1;

    PIVeldsparSectionController(PISection* section, unsigned number, const nubraui::ui::UI_ControlIdMap& controls);

    void UpdateInspector() override;
    void SetActivated(bool) override {}
    // Takes only the rich text model; anything else leaves none and raises
    // VeldsparModelError.
    void SetModel(PIModel* model) override;
    PIModel* GetModel() override { return m_model; }
    PITextVeldsparModel* GetVeldsparModel() const { return m_model; }

    void ShowHideNodeByPrefs(const std::string& controlId, bool asianGroup, bool rightToLeftGroup, bool invert,
                             bool relayout);
    void ShowHideNodeByProperty(const std::string& controlId, const std::string& propertyName,
                                const std::string& values, bool relayout);
    void ShowHideNodeByPrefsAndProperty(const std::string& controlId, bool asianGroup, bool rightToLeftGroup,
                                        bool invert, const std::string& propertyName, const std::string& values,
                                        bool relayout);
    void UpdateForShowHidePrefChange();

    // Points and percent of the font size; other pairs unchanged, and so is
    // everything at a font size that is no positive number.
    double ConvertUnit(double value, const UnitSpec& from, const UnitSpec& to, const std::string& name) override;
    // One undoable step per change named by the property's domain; steps of
    // a value still being dragged are taken back before the next.
    void SetPropertyValueFromUI(const std::string& name, const std::string& value, int commit) override;
    virtual void SetPropertyValueFromUIImpl(const std::string& name, const std::string& value, int commit);

    // The edit type of a property's domain.
    static int EditTypeOfProperty(const std::string& name);
    const std::vector<NodeShowHidePrefSpec>& GetRows() const { return m_rows; }
    bool HasProvisionalStep() const { return m_provisional; }

private:
    nubraui::controls::UI_ViewP RowNode(const std::string& controlId) const;
    void Relayout(nubraui::controls::UI_View& row, bool shown);

    std::vector<NodeShowHidePrefSpec> m_rows;
    bool m_hasPropertyRows = false;
    bool m_asianShown = true;
    bool m_rightToLeftShown = true;
    bool m_provisional = false;
    // The step the last provisional change made: it is taken back only
    // while it is still the page's last step.
    int m_provisionalStep = 0;
    PITextVeldsparModel* m_model = nullptr;
};

// The base of the five body sections of rich text.
class PIVeldsparSection : public PISection {
public:
    PIVeldsparSection(const char16_t* layoutName, bool shownForTextTool)
        : PISection(layoutName, false), m_shownForTextTool(shownForTextTool)
    {
    }
    ~PIVeldsparSection() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void ConnectControls() override;
    PISectionController* GetController() override { return m_controller.get(); }
    int GetModelID() override { return PITextVeldsparModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;
    nubraui::ui::UI_ControlIdMap& GetControlMap() { return m_controls; }

protected:
    std::unique_ptr<PIVeldsparSectionController> m_controller;
    nubraui::ui::UI_ControlIdMap m_controls;
    bool m_shownForTextTool;
};

// ---------------------------------------------------------------------------
// The header: text engine, text type, orientation, instance name.

class UI_AutoGhostTextEdit_Kesto;

class PIVeldsparHeaderController : public PIVeldsparSectionController {
public:
    PIVeldsparHeaderController(PISection* section, const nubraui::ui::UI_ControlIdMap& controls)
        : PIVeldsparSectionController(section, 0, controls)
    {
    }
    void ConnectControls() override;
    void UpdateInspector() override;
    // "textEngine" is never stored: "classic" in tool mode makes the text
    // tool make classic text; every other property goes the usual way.
    void SetPropertyValueFromUI(const std::string& name, const std::string& value, int commit) override;
    void InstanceNameEditChanged();

private:
    std::shared_ptr<UI_AutoGhostTextEdit_Kesto> m_name;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_selectionType;
    std::shared_ptr<nubraui::controls::UI_Popup> m_engine;
};

class PIVeldsparHeaderSection : public PISectionHeader {
public:
    static constexpr int kSectionType = 4;
    explicit PIVeldsparHeaderSection(const char16_t* layoutName = u"piTextHdr") : PISectionHeader(layoutName) {}
    ~PIVeldsparHeaderSection() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override;
    void ConnectControls() override;
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIVeldsparHeaderSection>(GetLayoutName()); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PITextVeldsparModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == 10 || type == 11 || type == 42; }
    nubraui::ui::UI_ControlIdMap& GetControlMap() { return m_controls; }

private:
    nubraui::ui::UI_ControlIdMap m_controls;
    std::unique_ptr<PIVeldsparHeaderController> m_controller;
};

// ---------------------------------------------------------------------------
// Popups

// The 44 languages of a locale property, sorted by their names in the
// interface language; codes with a region part select their language.
class LocaleMenuPropController : public PopupMenuPropController {
public:
    LocaleMenuPropController(std::string propertyName, ASPropertiesUIController* owner, const std::string& popupId);
    void SortItems();
    std::string GetSubstitution(const std::string& value) const override;
    const std::vector<MenuItemSpec>& Items() const { return m_items; }
};

// Orders menu items by label in the order of a locale, ignoring case.
class LocaleMenuItemComparer {
public:
    explicit LocaleMenuItemComparer(const CString& locale) : m_locale(locale) {}
    bool operator()(const MenuItemSpec& a, const MenuItemSpec& b) const;

private:
    CString m_locale;
};

// Line breaking, multiline and password at once ("VELDSPAR_LINE_TYPE"),
// without the behaviours the selected text cannot take.
class BehaviorPropController : public PopupMenuPropController {
public:
    explicit BehaviorPropController(ASPropertiesUIController* owner);
    void UpdateControls(const PropertyMap& map) override;
    // The values offered at the last update, in menu order.
    std::vector<std::string> OfferedValues() const;
};

} // namespace tarvel
