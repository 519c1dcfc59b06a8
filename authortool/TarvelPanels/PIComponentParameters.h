// The component parameters section of the Properties panel: the parameters
// of the one selected component instance as a two-column tree (the name,
// and a value control by the parameter's type), with buttons that add,
// remove and reorder parameters; and its controller, which builds the rows
// from the component model and writes edited values back as undoable steps.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Components/ValueInfo.h"
#include "playerengine/QXAbi.h"
#include "TarvelDialogs/NumberedName.h"
#include "TarvelPanels/FilterSection.h"
#include "TarvelPanels/PIComponentModel.h"
#include "TarvelPanels/TarvelPI.h"
#include "orrin/Messaging.h"
#include "AppMessages/Messages.h"
#include "ui/UI_TarvelControls_Kesto/FilterEditorTree.h"

namespace nubraui::controls {
class UI_Popup;
class UI_StaticText;
class UI_SubView;
} // namespace nubraui::controls

class CQXAFunctionArg;
class CSmartClipMovie;

namespace tarvel {

class PIComponentParametersSection;
class PlayerPreview;
class UI_PictureButton_Kesto;

// The kinds of value control of a parameter row.
enum UIValueType : int32_t {
    kUIValueNumber = 0,
    kUIValueBool = 4,
    kUIValueRGBA = 5,
    kUIValuePopup = 8,
    kUIValuePopupCombo = 9,
    kUIValueString = 10,
    kUIValueComponentValueInfo = 11,
    kUIValueNone = 255,
};

enum UIUnitsType : int32_t {
    kUIUnitsNone = 0,
    kUIUnitsPixels = 1,
    kUIUnitsDegrees = 2,
    kUIUnitsPercent = 3,
};

// A typed value of a parameter row.
struct ComponentValueManager {
    UIValueType type = kUIValueNone;
    UIUnitsType units = kUIUnitsNone;
    union {
        double d;
        bool b;
        uint8_t rgba[4];
        int32_t index;
    } value{0.0};
    CString text;
    ValueInfo info;
};

namespace component {

class PropertyType {
public:
    ComponentValueManager value;
    CString postfix;
    bool flag1 = false;
    ComponentValueManager extra1;
    bool flag2 = false;
    ComponentValueManager extra2;
    CString tooltip;

    // The localised postfix of the units; false (and empty) for none and
    // unknown units.
    static bool UnitsToPostfixString(UIUnitsType units, CString& text);
};

class PropertyRow : public BaseRow {
public:
    bool IsHeaderRow() const override { return false; }

    CString valueText;
    int32_t initialNumber = 0;
    bool editable = true;
    PropertyType type;
    std::vector<CString> listValues;
};

} // namespace component

// The tree of the section; names are edited in place.
class ComponentParameters_MultiColumnTree : public nubraui::controls::FilterEditor_MultiColumnTree {
public:
    ComponentParameters_MultiColumnTree(PIComponentParametersSection* section)
        : FilterEditor_MultiColumnTree(1, 18.0f), m_section(section)
    {
    }
    ~ComponentParameters_MultiColumnTree() override;
    void DetachSection() { m_section = nullptr; }

    bool IsCellEditable(nubraui::controls::UI_MultiColumnTreeRow* row, uint32_t column) override;
    std::u16string GetCellString(nubraui::controls::UI_MultiColumnTreeRow* row, uint32_t column) override;
    bool SetCellString(nubraui::controls::UI_MultiColumnTreeRow* row, uint32_t column,
                       const std::u16string& text) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, nubraui::controls::UI_MultiColumnTreeRow& row, uint32_t column,
                  const nubraui::controls::RectF& rect) override;

    bool editing = false;

private:
    PIComponentParametersSection* m_section;
};

class PIComponentParametersController : public PISectionController,
                                        private orrin::messaging::Listener<const kestopro::messaging::UserPropertiesModifiedMessage&> {
public:
    static constexpr int kEditSetInstanceProperty = 58;
    static constexpr int kEditUndefined = 59;

    explicit PIComponentParametersController(PIComponentParametersSection* section);
    ~PIComponentParametersController() override;

    void ConnectControls() override;
    void UpdateInspector() override;
    void SetActivated(bool on) override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIComponentModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    PIComponentModel* GetComponentModel() const { return m_model; }

    void RefreshTree(bool force);
    // The parameter index of the one selected row (-1 for none).
    int GetCurrentSelectedIndex() const;
    // The parameter of a row id (null when the id names none).
    NameValueInfo* ParameterOfRow(int64_t id) const;
    int IndexOfRow(int64_t id) const;
    const std::vector<int64_t>& GetRowIds() const { return m_rowIds; }
    // Before an edit: when the instance's parameters changed since they were
    // read (an Undo or Redo whose refresh of the panel has not come yet), the
    // values are read again, so the edit does not write stale ones back.
    // False when the instance's parameters are then no longer the ones the
    // rows show (other names or another number of them).
    bool CatchUpWithInstance();
    // Catches up; when the rows no longer match, shows the tree again and
    // answers false (also without a model).
    bool InStepWithInstance();

    bool GetPropertyValue(int64_t id, double& out) const;
    bool GetPropertyValue(int64_t id, CString& out) const;
    bool GetPropertyValue(int64_t id, int& out) const;
    bool GetPropertyValue(int64_t id, bool& out) const;
    bool GetPropertyValue(int64_t id, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha) const;

    bool SetPropertyValue(int64_t id, double value);
    bool SetPropertyValue(int64_t id, const CString& value);
    bool SetPropertyValue(int64_t id, const ValueInfo& value);
    bool SetPropertyValue(int64_t id, uint8_t red, uint8_t green, uint8_t blue);
    void PreSetPropertyValue(int64_t id);
    void PreSetValuesForPopup(component::PropertyRow* row, nubraui::controls::UI_Popup& popup);

    void OnButtonPlus();
    void OnButtonRemove();
    void OnButtonMoveUp();
    void OnButtonMoveDown();

    // A call of the component's interface movie: "updateProperties" with
    // one array of alternating names and values sets those parameters the
    // instance has, as one step when a value changes. 0 when handled, 1
    // for any other call.
    QXError QXA_CallFunctionCallback(const char16_t* name, std::vector<CQXAFunctionArg*>& arguments);

    // Shows a line in the Output panel; replaced in tests.
    using TraceFunction = std::function<void(const std::u16string&)>;
    static void SetTraceFunction(TraceFunction f) { Trace() = std::move(f); }
    static TraceFunction& Trace();

private:
    // A component definition changed: its interface movie is loaded again
    // and the model reloaded.
    void ListenToMessage(const kestopro::messaging::UserPropertiesModifiedMessage&) override;
    template <class Change> bool Write(int64_t id, int editType, bool saveUndo, Change change);
    void ApplyAndRebuild();
    void MoveSelected(int from, int to);

    PIComponentParametersSection* m_section;
    PIComponentModel* m_model = nullptr;
    std::vector<int64_t> m_rowIds;
};

class PIComponentParametersSection : public PISection {
public:
    static constexpr int kSectionType = 63;
    using TreeRow = nubraui::controls::UI_MultiColumnTreeRow;
    using TreeRowP = nubraui::controls::UI_MultiColumnTreeRowP;

    PIComponentParametersSection() : PISection(u"piComponentParameters", false) { SetNarrowForScrollBar(true); }
    ~PIComponentParametersSection() override;

    void UI_SizeChanged() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIComponentParametersController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PIComponentParametersController* GetParametersController() const { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIComponentParametersSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIComponentModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;

    // ----- rows
    int64_t AddProperty(int64_t parent, const CString& name, UIValueType type, UIUnitsType units,
                        const CString& tooltip, bool editable, const CString& valueText, int32_t number,
                        const std::vector<CString>* listValues);
    void ClearAll();
    void UpdateAllPropertyRows();
    void UpdateRow(TreeRow* row, component::PropertyRow* record);
    component::PropertyRow* GetPropertyRow(nubraui::controls::UI_View* control) const;
    component::PropertyRow* GetPropertyRowByName(const CString& name) const;
    component::PropertyRow* RecordOf(const TreeRow* row) const;
    TreeRow* GetTreeRow(int64_t id) const;
    const std::vector<TreeRowP>& GetRows() const { return m_rows; }
    ComponentParameters_MultiColumnTree* GetTree() const { return m_tree.get(); }
    // The value control of a row (null before the row was shown).
    nubraui::controls::UI_View* GetValueControl(const TreeRow* row) const;

    // ----- what the section shows and its height
    // The component's interface movie in the player, or the tree (with the
    // button strip unless the parameters are locked).
    void ShowHideItems(bool unused);
    int GetDynamicHeight() const;
    // The interface movie of the shown component (null for none).
    CSmartClipMovie* InterfaceMovie() const;
    // The movie the player holds; forgotten, the next ShowHideItems loads
    // the interface movie again.
    const CSmartClipMovie* GetLoadedMovie() const { return m_loadedMovie; }
    void ForgetLoadedMovie() { m_loadedMovie = nullptr; }
    // The player of the interface movie (null until one was shown).
    PlayerPreview* GetPlayer() const { return m_player.get(); }
    // The panel shows the player as a widget of its own while it is shown
    // (the movie's view lies over that widget alone); not shown, the panel
    // lets the widget go.
    void HostPlayer(bool shown);
    // The player and its widget go (the next movie shown makes a new one).
    void ReleasePlayer();
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    // Closed, the section lets its player go; opened again, it shows the
    // interface movie anew.
    void DoSetOpened(bool open) override;

    // ----- user actions
    void OnRowVisibilityChanged(TreeRow* row, bool shown);
    void OnRowClicked(TreeRow* row);
    // Whether the model's parameters are locked by the definition (no
    // renaming, adding, removing or moving).
    bool ParametersLocked() const;
    // The name typed in place for a row; a changed name is one step.
    bool RenameRow(TreeRow* row, const std::u16string& text);
    void ValueCheckboxChanged(nubraui::controls::UI_View* control);
    void ValueNumberEditChanged(nubraui::controls::UI_View* control);
    void ValueTextEditChanged(nubraui::controls::UI_View* control);
    void ValuePopupChanged(nubraui::controls::UI_View* control, int kind);
    void ValuePopupComboChanged(nubraui::controls::UI_View* control, int kind);
    void ColorControlChanged(nubraui::controls::UI_View* control);
    void ComponentValueInfoButtonChanged(nubraui::controls::UI_View* control);
    // The content path dialog on a video component's path (`value` is the
    // parameter's value in the model): the path, the cue points, the
    // preview and the component's size follow the measured video.
    void VideoContentPathChanged(ValueInfo& value, component::PropertyRow* row);
    // The skin chooser on a video component's skin; OK writes the skin, its
    // live preview file and, for a colourable skin, the background colour
    // and alpha.
    void VideoSkinChanged(ValueInfo& value, component::PropertyRow* row);
    // Enables Remove, Move Up and Move Down while a row is selected.
    void EnableButtons();

    std::shared_ptr<nubraui::controls::UI_View> treeSubview;
    std::shared_ptr<nubraui::controls::UI_View> buttonSubview;
    std::shared_ptr<nubraui::controls::UI_StaticText> errorText;
    std::shared_ptr<UI_PictureButton_Kesto> addButton;
    std::shared_ptr<UI_PictureButton_Kesto> removeButton;
    std::shared_ptr<UI_PictureButton_Kesto> moveDownButton;
    std::shared_ptr<UI_PictureButton_Kesto> moveUpButton;

private:
    void SetupPITree();
    bool CreateControlsForPropertyRow(TreeRow* row, component::PropertyRow* record);
    void FitValueControlsToColumn();
    // The position of the parameter of this exact name (-1 for none).
    int ParameterIndexNamed(const char16_t* name) const;

    // Loads the interface movie into the player; false when it does not
    // load.
    bool LoadInterfaceMovie(CSmartClipMovie& movie);

    std::unique_ptr<PIComponentParametersController> m_controller;
    std::shared_ptr<PlayerPreview> m_player;
    CSmartClipMovie* m_loadedMovie = nullptr;
    // Where the player's widget was last placed.
    nubraui::controls::RectF m_hostedAt;
    std::shared_ptr<ComponentParameters_MultiColumnTree> m_tree;
    std::map<const TreeRow*, std::unique_ptr<component::PropertyRow>> m_records;
    std::vector<TreeRowP> m_rows;
    uint32_t m_nameColumn = 0;
    uint32_t m_valueColumn = 1;
    bool m_treeRectSet = false;
    nubraui::controls::RectF m_treeRect;
};

} // namespace tarvel
