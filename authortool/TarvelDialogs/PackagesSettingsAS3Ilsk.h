// The ActionScript 3.0 Settings dialog of a document: the document class
// with its check and edit buttons, the export frame, the compiler options,
// the dialect, and three tabs (source path, library path, configuration
// constants). Everything edits a PackagesSettingsAS3IlskModel; the movie's
// publish settings change only when OK succeeds. Its layout is
// "AS3Settings".
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Dialogs/ItemTree.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "Dialogs/TarvelIlskForms.h"
#include "TarvelDialogs/AS3SettingsTreeControllers.h"
#include "TarvelDialogs/PackagesSettingsAS3IlskModel.h"
#include "mivrel/String.h"

class CPubSwfProperties;
class CSketchDoc;

namespace kestopro {
class Application;
}

namespace nubraui::controls {
class UI_Checkbox;
class UI_HotTextNumber;
class UI_PictureButton;
class UI_Popup;
class UI_TextEdit;
} // namespace nubraui::controls

namespace tarvel::dialogs {

class PackagesSettingsAS3Ilsk;

// The width a tree cell needs for a text (the trees' cell font). Tests
// replace it to measure texts by a rule of their own; empty: the tree's.
using CellMeasure = std::function<float(const std::u16string&)>;
CellMeasure& AS3SettingsCellMeasure();
float MeasureAS3Cell(controls::ItemTree* tree, const std::u16string& text);

// The layout kinds of the settings dialogs: "picture_button", the item
// tree "placeholder" and the number field "hot_number".
void AddAS3SettingsControlFactories(CustomControlMap& map);

// What the SWC chooser makes of a chosen file by the first bytes of its
// "library.swf": a movie starting with 'Z' is LZMA-compressed when its
// signature is "ZWS", damaged otherwise; both are refused. Only the entry's
// first bytes are inflated; a file that is no zip archive, has no such
// entry or an empty one is accepted.
enum class ChosenSWC { kAccepted, kLZMACompressed, kDamaged };
// How many of the movie's first bytes the check inflates: its signature.
inline constexpr std::size_t kChosenSWCSignatureBytes = 3;
ChosenSWC CheckChosenSWC(const CString& path);
// Checks a chosen SWC; a refused one is told (the LZMA message or the
// damaged one) and answers true.
bool RefuseChosenSWC(const CString& path);

// The folder part of a path (before the last '/' or '\'; empty without
// either), its file name and its extension (after the name's last '.').
void SplitLongPath(const CString& path, CString* folder, CString* name, CString* extension);

// ----- The source path tab.
class PackagesSettingsPropPage : public controls::ItemTreeContainer {
public:
    PackagesSettingsPropPage(model::PackagesSettingsAS3IlskModel* model, PackagesSettingsAS3Ilsk* dialog);
    ~PackagesSettingsPropPage() override;

    void InitControls();
    void ConnectControls();
    void UpdateButtons();
    void PopulateSrcPathTree();
    void AddSourcePathTreeItems(const std::vector<model::SourcePathItem*>& entries);

    void HandleSingleClick(controls::ItemTreeNode* node) override;
    void HandleDoubleClick(controls::ItemTreeNode*, unsigned) override {}
    void HandleEditItem(controls::ItemTreeNode* node, const CString& text, unsigned column) override;

    void OnSourcePathAddBtn();
    void OnSourcePathMinusBtn();
    void OnSourcePathOpenFolderBtn();
    void OnSourcePathUpBtn();
    void OnSourcePathDownBtn();

    controls::ItemTree* GetTree() const { return m_tree.get(); }

private:
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_plus, m_minus, m_folder, m_up, m_down;
    std::shared_ptr<controls::ItemTree> m_tree;
    std::unique_ptr<SourcePathTreeController> m_controller;
    model::PackagesSettingsAS3IlskModel* m_model;
    PackagesSettingsAS3Ilsk* m_dialog;
};

// ----- The library path tab.
class LibPathPropPage : public controls::ItemTreeContainer {
public:
    LibPathPropPage(model::PackagesSettingsAS3IlskModel* model, PackagesSettingsAS3Ilsk* dialog);
    ~LibPathPropPage() override;

    void InitControls();
    void ConnectControls();
    void UpdateControlState();
    void UpdateRSLSetState();
    void EnablePreloaderSwf(bool enable);
    void PopulateLibPathTree();
    void AddLibPathTreeItems(const std::vector<model::LibPathItem*>& rows);
    void GetOpenRowStatus();
    void SetOpenRowStatus();
    void OnLibPathOption();

    void HandleSingleClick(controls::ItemTreeNode* node) override;
    void HandleDoubleClick(controls::ItemTreeNode* node, unsigned column) override;
    void HandleEditItem(controls::ItemTreeNode* node, const CString& text, unsigned column) override;
    void UpdateSelection(controls::ItemTreeNode* node) override;
    using controls::ItemTreeContainer::UpdateSelection;

    void OnLibPathInfoBtn() { OnLibPathOption(); }
    void OnLibPathAddBtn();
    void OnLibPathMinusBtn();
    void OnLibPathOpenSwcBtn();
    void OnLibPathOpenXveBtn();
    void OnLibPathOpenFolderBtn();
    void OnLibPathUpBtn();
    void OnLibPathDownBtn();
    void OnDefaultLinkageChanged();
    void OnPreloaderMethodChanged();
    void OnPreloaderSwfChanged();
    void OnBrowserBtn();

    controls::ItemTree* GetTree() const { return m_tree.get(); }
    nubraui::controls::UI_TextEdit* GetPreloaderSwfField() const { return m_preSwf.get(); }

    // The library path item dialog (tests answer for it).
    using ItemDialogRunner = std::function<bool(LibraryPathInfo* entry, int defaultLinkType)>;
    static ItemDialogRunner& GetItemDialogRunner();

private:
    void ChooseFile(bool swc);
    void TakeChosenPath(const CString& path);
    void SetPreloaderField(const CString& text);

    std::shared_ptr<nubraui::controls::UI_PictureButton> m_info, m_add, m_minus, m_swc, m_xve, m_folder, m_up,
        m_down, m_browse;
    std::shared_ptr<nubraui::controls::UI_Popup> m_defaultLinkage, m_preMethod;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_preSwf;
    std::shared_ptr<controls::ItemTree> m_tree;
    std::unique_ptr<LibPathTreeController> m_controller;
    model::PackagesSettingsAS3IlskModel* m_model;
    PackagesSettingsAS3Ilsk* m_dialog;
    bool m_settingField = false;
};

// ----- The configuration constants tab.
class ConfigConstPropPage : public controls::ItemTreeContainer {
public:
    ConfigConstPropPage(model::PackagesSettingsAS3IlskModel* model, PackagesSettingsAS3Ilsk* dialog);
    ~ConfigConstPropPage() override;

    void InitControls();
    void ConnectControls();
    void UpdateControls();
    void PopulateConfigConstTree();

    void HandleSingleClick(controls::ItemTreeNode* node) override;
    void HandleDoubleClick(controls::ItemTreeNode*, unsigned) override {}
    void HandleEditItem(controls::ItemTreeNode* node, const CString& text, unsigned column) override;

    void OnConfigConstAddBtn();
    void OnConfigConstMinusBtn();

    controls::ItemTree* GetTree() const { return m_tree.get(); }

private:
    std::unique_ptr<controls::ItemTreeController> m_controller;
    std::shared_ptr<controls::ItemTree> m_tree;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_plus, m_minus;
    model::PackagesSettingsAS3IlskModel* m_model;
    PackagesSettingsAS3Ilsk* m_dialog;
};

// ----- The dialog.
class PackagesSettingsAS3Ilsk : public TarvelIlskDialog, public TabGroupManager {
public:
    explicit PackagesSettingsAS3Ilsk(model::PackagesSettingsAS3IlskModel* model);
    ~PackagesSettingsAS3Ilsk() override;

    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    int GetButtonLayout() override { return 1; }
    void HandleOkButton(bool applied) override;
    void ChangeInitialFocus() override;
    bool HandleTabClicked(nubraui::controls::UI_TabContainerP container, unsigned long index) override;

    void OnDocumentClassEdit();
    void OnFrameEdit();
    void OnStrictModeChecked();
    void OnWarningModeChecked();
    void OnAutoDeclareChecked();
    void OnDialectSelected();
    void OnCheckDefinition();
    void OnEditDefinition();

    // The keyboard focus to the class field with its text selected.
    void FocusClassField();

    PackagesSettingsPropPage* GetSourcePathPage() const { return m_sourcePathPage.get(); }
    LibPathPropPage* GetLibPathPage() const { return m_libPathPage.get(); }
    ConfigConstPropPage* GetConfigConstPage() const { return m_configConstPage.get(); }
    model::PackagesSettingsAS3IlskModel* GetModel() const { return m_model; }

private:
    model::PackagesSettingsAS3IlskModel* m_model;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_documentClassEdit;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_exportFrameEdit;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_strictCheck, m_warningsCheck, m_autoDeclareCheck;
    std::shared_ptr<nubraui::controls::UI_Popup> m_dialectPopup;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_checkDefinitionButton, m_editDefinitionButton;
    std::unique_ptr<PackagesSettingsPropPage> m_sourcePathPage;
    std::unique_ptr<LibPathPropPage> m_libPathPage;
    std::unique_ptr<ConfigConstPropPage> m_configConstPage;
};

// Runs the dialog on the movie settings of the document: 1 after OK (the
// properties then hold the new settings), 2 otherwise.
int DoPackagesSettingsAS3Ilsk(CPubSwfProperties* properties, CSketchDoc* document);

// File > ActionScript Settings... on the active ActionScript 3 document:
// the dialog, then on OK the settings saved into the document and the code
// model told that its class path changed.
bool RunActionScriptSettingsCommand(CSketchDoc* document);
void InstallActionScriptSettingsDialogs(kestopro::Application& app);

} // namespace tarvel::dialogs
