// File > New...: the New Document dialog. Its General tab lists the eight
// document types (four kinds of drawing document, an ActionScript 3.0
// class and interface, an ActionScript file and a JavaScript file) and
// edits what the chosen type needs: the stage size in a ruler unit, the
// frame rate and the stage colour of a drawing (Make Default stores them
// for new documents of that type), or the name of a class or interface.
// Its Templates tab lists the templates of the "Templates" configuration
// folders by category with a preview and the template's description. On
// OK the model remembers the choices and creates what was chosen: a
// drawing set to the entered stage settings in one "Modify KSA Document"
// step, a script document, a class or interface file, or an untitled copy
// of a template. Layout "NewDocument".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Dialogs/ItemTree.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "Dialogs/TarvelIlskForms.h"
#include "TemplateFolders/TemplateFolderInfo.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

namespace kestopro {
class Application;
}

namespace nubraui::controls {
class UI_Checkbox;
class UI_HotTextNumber;
class UI_Popup;
class UI_RadioButton;
class UI_StaticText;
class UI_TextButton;
class UI_TextEdit;
} // namespace nubraui::controls

namespace tarvel {
class KestoColorSwatchButton;
class TemplatePreview;
} // namespace tarvel

namespace tarvel::model {

// A row of the dialog's trees: a document type (its kind is the type id),
// a template category (kind -1) or a template (kind 0).
class KsaFileItem : public controls::ItemTreeNode {
public:
    KsaFileItem(int index, int kind, CString label) : itemIndex(index), itemKind(kind), label(std::move(label)) {}
    std::u16string GetLabel(unsigned) const override { return label.Str(); }

    int32_t itemIndex;
    int32_t itemKind;
    CString label;
};

class NewDocumentIlskDialogModel : public DialogModel {
public:
    NewDocumentIlskDialogModel();
    ~NewDocumentIlskDialogModel() override;

    // Reads the remembered values and lists the document types and the
    // template categories.
    void Initialize() override;
    // The range checks for a drawing type; on the General tab the name
    // check for a class or interface (its message shown). Stores nothing.
    bool ValidateAndApply() override;

    // The unit popup: false (the range message shown) keeps the unit;
    // otherwise the unit changes and the size bounds in it are given.
    bool SetUnitType(int unit, double& minimum, double& maximum);
    // Make Default: false (a message shown) writes nothing.
    bool SetDefaultDocumentSettings();
    // The class or interface name check; `message` is the text to show
    // when it fails.
    bool ValidateNames(const CString& name, CString& message);
    // Asked before the tabs switch.
    bool ValidateActiveTab();
    // The width, height and frame-rate checks in that order; errorCode
    // names the first failure (1, 2, 3) or is 0.
    bool ValidateRanges();
    static CString GetFileTypeDescriptin(int typeId);
    // Lists the templates of the category; the position to select.
    int ReloadKsaFileList(int category);
    // After OK: writes the choices and creates the document.
    void ApplyNewDocument();
    void ApplyNewClassOrInterface();
    static bool IsValidPackageName(const CString& package);

    // The preference keys of a drawing type's default size (types 0 to 3).
    static const char16_t* WidthKey(int typeId);
    static const char16_t* HeightKey(int typeId);

    uint8_t activeTab = 0;
    int32_t errorCode = 0;
    int32_t documentType = 0;
    double stageWidth = 0;   // twips
    double stageHeight = 0;
    int32_t unitType = 5;
    CString unitLabel;
    double twipsPerUnit = 20;
    double frameRate = 0;
    SRGB backgroundColor{};
    bool isClass = false;
    bool isInterface = false;
    int32_t classEditor = 1;
    int32_t interfaceEditor = 1;
    bool dontAskForClass = false;
    bool dontAskForInterface = false;
    CString className;
    CString interfaceName;
    bool appliedDontAsk = false;
    int32_t appliedEditor = 1;
    CString emptyNameError;
    CString invalidNameError;
    std::vector<KsaFileItem*> typeItems;
    std::vector<KsaFileItem*> categoryItems;
    std::vector<KsaFileItem*> templateItems;
    int32_t templateIndex = 0;
    int32_t categoryIndex = 0;
    int32_t savedTemplateIndex = 0;
    int32_t savedCategoryIndex = 0;
    bool isDocumentType = true;
    struct Size {
        int32_t width;
        int32_t height;
    };
    Size defaultSizes[4]{};
    CString widthKey;
    CString heightKey;
    TemplateFolderInfo templateFolders;

private:
    void GetDefaultDocumentSettings();
    void InitGeneralFileType();
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class NewDocumentIlskDialog;

// The trees' controller: row icons by the row's kind.
class KsaFileTreeController : public controls::ItemTreeController {
public:
    KsaFileTreeController(controls::ItemTreeContainer* container, controls::ItemTree* tree)
        : ItemTreeController(container), m_tree(tree)
    {
    }
    ~KsaFileTreeController() override;
    nubraui::drawbot::BufferImageP GetPngForTreeItem(controls::ItemTreeNode* item, unsigned column) override;
    // The icon name of a row kind ("" for none).
    static const char* IconNameFor(int kind);
    controls::ItemTree* GetTree() const { return m_tree; }

private:
    controls::ItemTree* m_tree;
    nubraui::drawbot::BufferImageP m_icon;
};

class NewGeneralTab : public controls::ItemTreeContainer {
public:
    NewGeneralTab(NewDocumentIlskDialog* dialog, model::NewDocumentIlskDialogModel* model)
        : m_dialog(dialog), m_model(model)
    {
    }
    ~NewGeneralTab() override;

    void HandleSingleClick(controls::ItemTreeNode* item) override;
    void HandleDoubleClick(controls::ItemTreeNode* item, unsigned column) override;
    void InitControls();
    void ConnectControls();
    void SetupControls();
    void SetInitialFocus();

    void UpdateControls(int typeId);
    // Make Default under the unit popup's left edge.
    void AlignMakeDefault();
    controls::ItemTree* GetTree() const { return m_tree.get(); }

private:
    void UpdateEditorControls();
    void DisplayEditorControls();
    void InitEditorControlsValue();
    void UpdateClassNameError(const CString& name);
    void SetWidthHeight();
    void AdjustControlsLayout();
    void SelectRememberedType();
    void FocusErrorField();

    void OnWidthChanged();
    void OnHeightChanged();
    void OnUnitsChanged();
    void OnFrameRateChanged();
    void OnColorChanged();
    void OnDefaultButton();
    void OnClassNameEdited();
    void OnInterfanceNameEdited();
    void OnKestoProfessional();
    void OnKestoBuilder();
    void OnDontShowAgainChecked();

    std::shared_ptr<nubraui::controls::UI_Popup> m_units;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_frameRate, m_width, m_height;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_makeDefault;
    KestoColorSwatchButton* m_swatch = nullptr;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_description;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_widthLabel, m_heightLabel, m_unitsLabel, m_frameRateLabel,
        m_colorLabel;
    std::shared_ptr<controls::ItemTree> m_tree;
    std::unique_ptr<KsaFileTreeController> m_controller;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_whichApp;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_proRadio, m_builderRadio;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_dontAsk;
    std::shared_ptr<nubraui::controls::UI_View> m_editorGroup;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_classLabel, m_interfaceLabel;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_className, m_interfaceName;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_nameError;
    NewDocumentIlskDialog* m_dialog;
    model::NewDocumentIlskDialogModel* m_model;
};

class NewTemplateTab : public controls::ItemTreeContainer {
public:
    NewTemplateTab(NewDocumentIlskDialog* dialog, model::NewDocumentIlskDialogModel* model)
        : m_dialog(dialog), m_model(model)
    {
    }
    ~NewTemplateTab() override;

    void HandleSingleClick(controls::ItemTreeNode* item) override;
    void HandleDoubleClick(controls::ItemTreeNode* item, unsigned column) override;
    void InitControls();
    void ConnectControls() {}
    void SetupControls();
    void SetInitialFocus();

    bool RefreshKsaFileTree(int category);
    float CalcMaxWidth(const std::vector<model::KsaFileItem*>& items, float minimum) const;
    controls::ItemTree* GetCategoryTree() const { return m_categoryTree.get(); }
    controls::ItemTree* GetTemplateTree() const { return m_templateTree.get(); }
    TemplatePreview* GetPreview() const { return m_preview.get(); }

    // The width of a label in a tree cell (tests measure by a rule of their
    // own); empty: the template tree's.
    using CellMeasure = std::function<float(const std::u16string&)>;
    static CellMeasure& Measure();

private:
    float m_templateColumnMinimum = 0;
    float m_categoryColumnMinimum = 0;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_description;
    std::shared_ptr<TemplatePreview> m_preview;
    std::shared_ptr<controls::ItemTree> m_categoryTree;
    std::unique_ptr<KsaFileTreeController> m_categoryController;
    std::shared_ptr<controls::ItemTree> m_templateTree;
    std::unique_ptr<KsaFileTreeController> m_templateController;
    NewDocumentIlskDialog* m_dialog;
    model::NewDocumentIlskDialogModel* m_model;
};

class NewDocumentIlskDialog : public TarvelIlskDialog, public TabGroupManager {
public:
    explicit NewDocumentIlskDialog(model::NewDocumentIlskDialogModel* model);
    ~NewDocumentIlskDialog() override;

    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    // Cancel before OK.
    int GetButtonLayout() override { return 1; }
    void HandleOkButton(bool ok) override;
    void ChangeInitialFocus() override;
    void SetupControls();
    bool HandleTabClicked(nubraui::controls::UI_TabContainerP container, unsigned long index) override;

    void EnableOkButton(bool enable);
    // Moves the keyboard focus to the field the model's errorCode names.
    void FocusErrorField();

    NewGeneralTab& GetGeneralTab() { return m_general; }
    NewTemplateTab& GetTemplateTab() { return m_templates; }
    model::NewDocumentIlskDialogModel* GetModel() const { return m_model; }
    nubraui::controls::UI_TabContainerP GetTabGroup() const { return m_tabContainer; }

private:
    NewGeneralTab m_general;
    NewTemplateTab m_templates;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_ok;
    model::NewDocumentIlskDialogModel* m_model;
};

// Runs the dialog; OK creates what was chosen. 1 after OK, 2 otherwise.
int DoNewDocumentIlskDialog();

// File > New... and the scripts' New Document requests run the dialog
// (unless `newDocumentDialog` is off); File > Save as Template... runs its
// warning and dialog.
void InstallNewDocumentDialogs(kestopro::Application& app, bool newDocumentDialog = true);

} // namespace tarvel::dialogs
