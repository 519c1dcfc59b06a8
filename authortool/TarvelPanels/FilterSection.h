// The filter section of the Properties panel: the bitmap filters of the
// selected clips, buttons, compiled clips, text and components as a tree,
// one row per filter with a row per setting below it, the buttons and menus
// that add, delete, enable, copy, paste, reset and save filters as presets,
// and the value control of each setting.
//
// The controller keeps a motion object of its own as a working copy: the
// current object's filters are loaded into it, every edit changes it first,
// and its filter list is then written to every selected object inside one
// undoable transaction. The document's filter lists stay the record.
#pragma once

class CColorDef;

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "TarvelPanels/FilterHelper.h"
#include "TarvelPanels/TarvelPI.h"
#include "mivrel/String.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/FilterEditorTree.h"

class CObList;
class CPicFrame;
class CPicObj;
class CPresetManager;
class CSketchView;
namespace KestoMotion {
class CKestoAnimationCore;
}
namespace AnimationCore::Properties {
class AnimationPropertyBase;
class CPropertyContainer;
}

namespace tarvel {

class FilterSection;
class KestoPicturePopup;
class UI_HotTextNumber_Kesto;
struct UI_InteractiveControlChangedMessage;

// ---------------------------------------------------------------------------
// Values of the setting rows

enum FilterSectionValueType : int32_t {
    kFilterValueDouble = 0,
    kFilterValueFloat = 1,
    kFilterValueInt = 2,
    kFilterValueUInt = 3,
    kFilterValueBool = 4,
    kFilterValueColor = 5,
    kFilterValueGradient = 6,
    kFilterValueBevelGradient = 7,
    kFilterValueTypeList = 8,
    kFilterValueQualityList = 9,
};

enum FilterSectionUnitsType : int32_t {
    kFilterUnitNone = 0,
    kFilterUnitPixels = 1,
    kFilterUnitDegrees = 2,
    kFilterUnitPercent = 3,
};

// The localised postfix of a unit ("px", the degree sign, "%"); empty for
// none and unknown units.
void UnitsToPostfixString(FilterSectionUnitsType unit, CString& text);

using FilterGradientColors = std::vector<AnimationCore::DataTypes::BasicRGBAColor>;
using FilterGradientRatios = std::vector<int>;

// A tagged value of a setting row.
struct FilterSectionValueManager {
    FilterSectionValueType type = kFilterValueDouble;
    FilterSectionUnitsType unit = kFilterUnitNone;
    union {
        double d;
        float f;
        int32_t i;
        uint32_t u;
        bool b;
        uint8_t rgba[4];
    } value{0.0};
    FilterGradientColors gradientColors;
    FilterGradientRatios gradientRatios;

    FilterSectionValueManager() = default;
    FilterSectionValueManager(FilterSectionValueType kind, FilterSectionUnitsType units) : type(kind), unit(units) {}
    // The value as a double for the number kinds (0 to 3, 8, 9).
    double AsDouble() const;
    void SetFromDouble(double v);
    static bool IsNumberKind(FilterSectionValueType kind);
    // Raises the value to the minimum, then lowers it to the maximum, for
    // the number kinds when all three records are of one kind.
    void Legalize(const FilterSectionValueManager& min, const FilterSectionValueManager& max, bool applyMin,
                  bool applyMax);
};

// The value part of a setting row: the value, its postfix and its bounds.
class PropertyType {
public:
    FilterSectionValueManager value;
    CString postfix;

    void SetMinValue(const FilterSectionValueManager& min)
    {
        m_min = min;
        m_hasMin = true;
    }
    void SetMaxValue(const FilterSectionValueManager& max)
    {
        m_max = max;
        m_hasMax = true;
    }
    // False when the bound is absent (or the kind holds no number).
    bool GetMinValue(double& out) const;
    bool GetMaxValue(double& out) const;
    bool HasMin() const { return m_hasMin; }
    bool HasMax() const { return m_hasMax; }
    const FilterSectionValueManager& Min() const { return m_min; }
    const FilterSectionValueManager& Max() const { return m_max; }

private:
    bool m_hasMin = false;
    FilterSectionValueManager m_min;
    bool m_hasMax = false;
    FilterSectionValueManager m_max;
};

// ---------------------------------------------------------------------------
// Row records

class FilterEnableButton;

class BaseRow {
public:
    virtual ~BaseRow() = default;
    virtual bool IsHeaderRow() const = 0;

    int64_t rowId = -1;
    CString name;
    bool flag = false;
    std::u16string id;
};

class HeaderRow : public BaseRow {
public:
    bool IsHeaderRow() const override { return true; }

    int32_t categoryType = 0;
    std::shared_ptr<FilterEnableButton> enableButton;
    bool flag2 = false;
    bool flag3 = false;
};

class PropertyRow : public BaseRow {
public:
    bool IsHeaderRow() const override { return false; }

    int32_t value = 0;
    bool enabled = true;
    bool editableAsGraph = false;
    bool supportsKeyframes = false;
    bool linkable = false;
    PropertyType type;
    CString tooltip;
    std::vector<const char*> itemKeys;
};

// The eye of a filter row; knows its row's index among the filters.
class FilterEnableButton : public UI_PictureButton_Kesto {
public:
    int32_t rowIndex = -1;
    // Over the enabled button itself: the toolkit's cursor 17.
    bool UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, uint8_t flags) override;
};

// ---------------------------------------------------------------------------
// The model and the controller

class PIFilterMainModel : public PIModel {
public:
    static constexpr int kModelID = 30;
    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    static const char16_t* HelpID() { return u"HELPID_PI_FILTERS"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIFilterMainModel>(); }
    void UpdateModel() override {}
};

struct FilterCategoryStruct {
    CString name;
};

class FilterSectionController : public PISectionController {
public:
    explicit FilterSectionController(FilterSection* section);
    ~FilterSectionController() override;

    void ConnectControls() override {}
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = model; }
    PIModel* GetModel() override { return m_model; }

    // The stage view every read and edit goes through: the application's
    // active view (replaced in tests).
    using ActiveViewFunction = std::function<CSketchView*()>;
    static void SetActiveViewFunction(ActiveViewFunction function);
    static CSketchView* ActiveView();

    // ----- Reading the selection.
    void SynchronizeToCurrentSelection(const std::vector<CPicObj*>* unused = nullptr);
    bool AllocateLocalKestoAnimationCore();
    KestoMotion::CKestoAnimationCore* GetMotion() const { return m_motion.get(); }
    CPicObj* GetCurrentObject() const { return m_currentObject; }
    bool GetFilterListFromCore(CObList* list);
    void RebuildTree();

    // ----- Values by row.
    void PreSetPropertyValue(int64_t row);
    void PostSetPropertyValue(int64_t row);
    bool SetPropertyValue(int64_t row, double value);
    bool SetPropertyValue(int64_t row, float value);
    bool SetPropertyValue(int64_t row, int value);
    bool SetPropertyValue(int64_t row, unsigned value);
    bool SetPropertyValue(int64_t row, bool value);
    bool SetPropertyValue(int64_t row, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    bool SetPropertyValue(int64_t row, const FilterGradientColors& colors, const FilterGradientRatios& ratios);
    bool GetPropertyValue(int64_t row, double& value);
    bool GetPropertyValue(int64_t row, float& value);
    bool GetPropertyValue(int64_t row, int& value);
    bool GetPropertyValue(int64_t row, unsigned& value);
    bool GetPropertyValue(int64_t row, bool& value);
    bool GetPropertyValue(int64_t row, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha);
    bool GetPropertyValue(int64_t row, FilterGradientColors& colors, FilterGradientRatios& ratios);
    bool PropertyIsEnabled(int64_t row);
    bool PropertyIsSpatial(int64_t row);

    // ----- Applying the motion object's filters to the selection.
    void ApplyFiltersToSelectedObjects(int from, int to, bool unused = false);
    void ApplyFilterListToSelectedObjects(const CObList* list, int from, int to, bool onlyIfDifferent);
    void SaveUndo();
    void TriggerViewRedraw();

    // ----- Structural edits, each one undo step.
    void GetCategoryAddList(int64_t row, std::vector<FilterCategoryStruct>& list);
    void AddCategoryItemAtIndex(int64_t row, int addIndex);
    void RemoveCategoryItemAtIndex(int64_t row, int index);
    void RemoveAllCategoryItems(int64_t row);
    void EnableFilterItemAtIndex(int64_t row, int index, bool on);
    void EnableAllFilterItems(int64_t row, bool on);
    void ReorderFilters(nubraui::controls::FilterEditor_MultiColumnTree& tree, const std::u16string& dragType,
                        const nubraui::ui::MouseEvent& mouse);
    void MoveFilter(nubraui::controls::FilterEditor_MultiColumnTree* tree, int from, int to);
    void ResetAllCategoryItems(int64_t row);
    void ResetProperty(int64_t row);
    void OnClipboardCopySelected(int index);
    void OnClipboardCopyAll();
    void OnClipboardPaste();

    // ----- Rows and names.
    bool AnimCoreIDToUIString(const std::u16string& id, CString& text) const
    {
        return m_names.AnimCoreIDToUIString(id, text);
    }
    bool AnimCoreIDToTooltipString(const std::u16string& id, CString& text) const
    {
        return m_names.AnimCoreIDToTooltipString(id, text);
    }
    static bool PropertyIsLinkable(const std::u16string& id);
    // The motion node of a row's property (the row plus its offset, minus 1).
    AnimationCore::Properties::AnimationPropertyBase* FindProperty(int64_t row);
    int32_t GetRowOffset(int64_t row) const;

private:
    using Property = AnimationCore::Properties::AnimationPropertyBase;
    using Container = AnimationCore::Properties::CPropertyContainer;

    void ForgetCachedRow();
    void BuildRows();
    void AddPropertyCategory(int64_t parent, Container* container);
    void AddAnimationProperty(Property* property, int64_t parent);
    void ReloadFromObject(CPicObj* object);
    void SetFrameRate();
    Container* FilterContainerForCategoryRow(int64_t row);
    template <class Edit> void RunEdit(const TransactionDescriptor& descriptor, bool saveUndo, Edit&& edit);
    template <class V> bool SetTypedValue(int64_t row, V value);
    template <class V> bool GetTypedValue(int64_t row, V& value);

    PIModel* m_model = nullptr;
    FilterSection* m_filterSection;
    CPicFrame* m_currentFrame = nullptr;
    std::unique_ptr<KestoMotion::CKestoAnimationCore> m_motion;
    bool m_rowsBuilt = false;
    bool m_valueEditUnderWay = false;
    int64_t m_cachedRow = -1;
    Property* m_cachedProperty = nullptr;
    FilterStringMaps m_names;
    std::map<int32_t, int32_t> m_rowOffsets;
    int32_t m_skippedNodes = 0;
    int32_t m_containerBase = 0;
    CPicObj* m_currentObject = nullptr;
};

// ---------------------------------------------------------------------------
// The section

class FilterSection : public PISection, public nubraui::controls::FilterEditorTreeOwner {
public:
    static constexpr int kSectionType = 64;
    using TreeRow = nubraui::controls::UI_MultiColumnTreeRow;
    using TreeRowP = nubraui::controls::UI_MultiColumnTreeRowP;
    using Tree = nubraui::controls::FilterEditor_MultiColumnTree;

    FilterSection();
    ~FilterSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override;
    void ConnectControls() override {}
    PISectionController* GetController() override { return m_controller.get(); }
    FilterSectionController* GetFilterController() const { return m_controller.get(); }
    PISectionP NewSection() override { return Make<FilterSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIFilterMainModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;
    void UI_SizeChanged() override;

    // Sets up a tree made outside a layout (tests, and layouts without one).
    void SetupFiltersPITree(std::shared_ptr<Tree> tree);
    Tree* GetTree() const { return m_tree.get(); }

    // ----- Rows, for the controller.
    int64_t AddCategory(int64_t parent, const CString& name, bool flag1, bool flag2, bool flag3,
                        const std::u16string& id, int32_t categoryType);
    int64_t AddProperty(int64_t parent, const CString& name, FilterSectionValueType kind, FilterSectionUnitsType unit,
                        const CString& tooltip, bool tweenable, bool enabled, bool supportsKeyframes,
                        bool editableAsGraph, bool linkable, const std::u16string& id, int32_t value,
                        const std::vector<const char*>* itemKeys);
    BaseRow* FindBaseRow(int64_t row) const;
    PropertyRow* FindPropertyRow(int64_t row) const;
    BaseRow* FindPropertyRowParent(int64_t row) const;
    TreeRow* GetTreeRow(int64_t row) const;
    BaseRow* RecordOf(const TreeRow* row) const;
    size_t GetRowCount() const { return m_rows.size(); }
    void ClearAll();
    void UpdateEditor(const std::vector<CPicObj*>* objects);
    void SynchronizePostProcess();
    void SaveSpinnieState(std::vector<bool>& states, int& count) const;
    void RestoreSpinnieState(const std::vector<bool>& states, bool unused, int count);
    int64_t GetLastVisibleRowID() const;
    void ScrollLastVisibleRowIntoView(int64_t id, bool stepBack);

    // ----- Buttons and menus.
    void EnableFilterPlacardControls() override;
    void MoveFilter(TreeRow* dragged, TreeRow* target) override;
    void ReorderFilters(Tree& tree, const std::u16string& dragType, const nubraui::ui::MouseEvent& mouse) override;
    bool IsValueCellEditable(TreeRow* row) override;
    bool SetValueCellString(TreeRow* row, const std::u16string& text) override;
    bool ActivateValueCell(TreeRow* row) override;
    // The row whose disclosure triangle was clicked becomes the selected one.
    void HandleRowDisclosureChange(TreeRow* row, bool open) override;
    // A filter row without settings shown (a disabled filter).
    bool IsRowNameDisabled(TreeRow* row) override;
    void AddFilterButtonChanged(int index);
    void DeleteFilterButtonChanged();
    void EnableFilterButtonChanged(int rowIndex, uint8_t modifiers);
    void AddFilterPresetsButtonChanged(int index);
    void ReloadPresetMenu(bool reload);
    void OnResetFilter();
    void OnPresetSaveAs();
    void OnPresetEdit();
    TreeRow* GetSelectedFilterRow() const;
    bool FilterRowSelected() const;
    void OnRowSelectionChanged();
    int TopLevelIndex(const TreeRow* row) const;

    KestoPicturePopup* GetAddPopup() const { return m_addPopup.get(); }
    KestoPicturePopup* GetOptionsPopup() const { return m_optionsPopup.get(); }
    UI_PictureButton_Kesto* GetDeleteButton() const { return m_deleteButton.get(); }
    CPresetManager* GetPresetManager() const { return m_presets.get(); }
    // Sets up the buttons made outside a layout (tests).
    void SetupButtons(std::shared_ptr<KestoPicturePopup> add, std::shared_ptr<UI_PictureButton_Kesto> remove,
                      std::shared_ptr<KestoPicturePopup> options);

    // ----- Value controls.
    bool CreateControlsForRow(TreeRow* row);
    bool CreateControlsForPropertyRow(TreeRow* row);
    void OnRowVisibilityChanged(TreeRow* row, bool shown);
    void UpdateRow(TreeRow* row, PropertyRow* record, unsigned flags, bool unused);
    void UpdateRow(int64_t row, unsigned flags, bool unused);
    void UpdateAllPropertyRows(unsigned flags);
    void UpdateAllPropertyRowsForCategory(int64_t category, unsigned flags, bool unused);
    bool GetPropertyControlValue(TreeRow* row, PropertyRow* record, FilterSectionValueManager& value);
    void UpdatePropertyControlValue(TreeRow* row, const FilterSectionValueManager& value);
    bool GetLinkedProperty(int64_t row, int64_t& other) const;
    void ValueNumberChanged(TreeRow* row, const UI_InteractiveControlChangedMessage& message);
    void ValuePopupChanged(TreeRow* row, int index);
    void ValueCheckboxChanged(TreeRow* row, bool on);
    void ColorControlChanged(TreeRow* row, const nubraui::drawbot::ColorRGBA& color);
    // Every stop of the chosen gradient fill becomes the row's gradient; a
    // fill without stops (a solid colour) changes nothing.
    void GradientControlChanged(TreeRow* row, const CColorDef& color);
    void LockButtonChanged();
    bool IsLinkOn() const { return m_linkOn; }
    // The value control of a row (the first child of its value cell).
    nubraui::controls::UI_View* GetValueControl(const TreeRow* row) const;

    // The preset dialogs and the overwrite question (replaced in tests).
    struct PresetUI {
        // The entered name; empty for Cancel.
        std::function<CString(const CString& last)> askName;
        // 6 for Yes.
        std::function<int(const CString& message)> askOverwrite;
        // 1 for OK; fills the new names (every given name, renamed ones
        // changed; empty when none was) and the deleted names.
        std::function<int(const std::vector<CString>& names, std::vector<CString>& newNames,
                          std::vector<CString>& deleted)>
            editPresets;
    };
    static PresetUI& GetPresetUI();

private:
    int64_t Register(const TreeRowP& row, std::unique_ptr<BaseRow> record);
    // The value column's text of a row (fronts that draw the cells show it).
    void ShowValueText(TreeRow* row, const FilterSectionValueManager& value);
    void ShowHeaderText(TreeRow* row);
    void FillAddPopup();

    std::shared_ptr<Tree> m_tree;
    uint32_t m_propertyColumnId = 0;
    uint32_t m_valueColumnId = 1;
    std::shared_ptr<UI_PictureButton_Kesto> m_deleteButton;
    std::shared_ptr<KestoPicturePopup> m_addPopup;
    std::shared_ptr<KestoPicturePopup> m_optionsPopup;
    std::unique_ptr<CPresetManager> m_presets;
    std::vector<TreeRowP> m_rows;
    std::map<const TreeRow*, std::unique_ptr<BaseRow>> m_records;
    std::unique_ptr<HeaderRow> m_root;
    int32_t m_addMenuOffset = 0;
    double m_numberEditStart = 1e9;
    bool m_numberEditStarted = false;
    bool m_linkOn = true;
    // The tree's height in the layout, and the space kept below it.
    float m_treeLayoutHeight = 0;
    static constexpr float kTreeBottomMargin = 4;
    std::unique_ptr<FilterSectionController> m_controller;
};

} // namespace tarvel
