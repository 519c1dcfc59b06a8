// The runtime SDK dialogs of the script tools.
//
// Manage Vaylo SDKs (Help > Manage Vaylo SDKs..., layout "VayloSdkManage"):
// the SDKs the SDK manager lists, built-in and added; Add takes an SDK
// folder whose packaging tool reports a version newer than the current
// built-in SDK's, Remove takes an added one away. OK saves the list, then
// removes what the manager keeps of the removed SDKs and registers the
// added SDKs' targets; Cancel changes nothing on disk.
//
// The component SDK warning (layout "PlyxSDKWarning"): which feature
// needs the Plyx SDK, the SDK's folder (typed or chosen), and OK captioned
// with the path list the caller then adds the SDK's paths to. OK stores
// the folder as the preference "ActionsInspector" / "Plyx SDK Path".
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Dialogs/ItemTree.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "mivrel/String.h"

class CSketchDoc;

namespace kestopro {
class Application;
}

namespace tarvel {
class VayloSdkManager;
}

namespace nubraui::controls {
class UI_PictureButton;
class UI_StaticImage;
class UI_StaticText;
class UI_TextButton;
class UI_TextEdit;
} // namespace nubraui::controls

namespace tarvel::model {

// One SDK row: column 0 the version, column 1 the folder.
class VayloSdkItem : public controls::ItemTreeNode {
public:
    VayloSdkItem(CString version, CString path, bool builtIn)
        : m_version(std::move(version)), m_path(std::move(path)), m_builtIn(builtIn)
    {
    }
    std::u16string GetLabel(unsigned column) const override { return column == 1 ? m_path.Str() : m_version.Str(); }
    CString m_version;
    CString m_path;
    bool m_builtIn;
};

class VayloSdkManageIlskDialogModel : public DialogModel {
public:
    VayloSdkManageIlskDialogModel(CSketchDoc* document, VayloSdkManager& manager)
        : m_document(document), m_manager(manager)
    {
    }
    // OK: the removed SDKs leave the manager, the list is saved (a refusal,
    // which the manager explains, keeps the dialog open) and applied.
    bool ValidateAndApply() override;

    // One item per SDK of the manager, in its order; the first selected.
    void AddVayloSdkItems();
    // Adds the SDK to the manager's list (which refuses a version it
    // lists, saying so) and selects its new item; false when refused.
    bool AddNewVayloSdk(const CString& version, const CString& path);
    // Takes the selected added SDK out of the list (the manager lets it go
    // on OK); the selection moves to the next item, else the one before.
    // False without a selected item or for a built-in one.
    bool RemoveVayloSdk();
    int IndexOfSelected() const;

    std::vector<std::unique_ptr<VayloSdkItem>> m_items;
    VayloSdkItem* m_selected = nullptr;
    // The current built-in SDK's version; empty when its tool gave none.
    CString m_minimumVersion;
    CSketchDoc* m_document;
    VayloSdkManager& m_manager;
    // Versions removed while the dialog is open.
    std::vector<CString> m_removed;
};

class PlyxSDKWarningIlskDialogModel : public DialogModel {
public:
    PlyxSDKWarningIlskDialogModel(const CString& featureText, const CString& pathListName,
                                  const CString& pathListUpdateName, const CString& pathsToAdd);
    // The folder from the preference (the default SDK folder without one)
    // and the warning text.
    void Initialize() override;
    void InitWarnDescription();
    // Stores the folder; true.
    bool ValidateAndApply() override;

    CString m_featureText;
    CString m_pathListName;
    CString m_sdkPath;
    CString m_pathsToAdd;
    CString m_pathListUpdateName;
    CString m_warnDescription;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class VayloSdkManageIlskDialog : public TarvelIlskDialog, public controls::ItemTreeContainer {
public:
    // Reads the current built-in SDK's version into the model.
    explicit VayloSdkManageIlskDialog(model::VayloSdkManageIlskDialogModel* model);
    ~VayloSdkManageIlskDialog() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    // Cancel before OK.
    int GetButtonLayout() override { return 1; }

    void HandleSingleClick(controls::ItemTreeNode* node) override;
    void HandleDoubleClick(controls::ItemTreeNode*, unsigned) override {}
    void UpdateSelection(controls::ItemTreeNode*) override {}
    using controls::ItemTreeContainer::UpdateSelection;

    // The version the SDK folder's packaging tool prints (with its line
    // end), appended to `version`; nothing when the tool cannot run, runs
    // too long or prints nothing.
    static void GetSdkVersionViaVDT(const CString& sdkFolder, CString& version);
    // 1 when `a` is newer, -1 when older, 0 when equal; dotted numbers
    // compared part by part as digit strings (3.6 is older than 3.6.0).
    static int CompareSdkVersion(const CString& a, const CString& b);
    // A version fit to name a record and a folder: digits with dots
    // between, at least two parts.
    static bool IsWellFormedVersion(const CString& version);
    // How long the packaging tool may run (tests shorten it).
    static void SetVersionToolLimit(std::chrono::milliseconds limit);

    void OnAddSDKButton();
    void OnRemoveSDKButton();

private:
    void PopulateTree();
    void UpdateButtons();
    void Refocus();

    model::VayloSdkManageIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_add;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_remove;
    std::shared_ptr<controls::ItemTree> m_tree;
    std::unique_ptr<controls::ItemTreeController> m_controller;
};

class PlyxSDKWarningIlskDialog : public TarvelIlskDialog {
public:
    explicit PlyxSDKWarningIlskDialog(model::PlyxSDKWarningIlskDialogModel* model)
        : TarvelIlskDialog(model), m_model(model)
    {
    }
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    void HandleOkButton(bool validated) override;

private:
    void InitOKButton();
    void UpdateOK();
    void OnPlyxSDKPathEdit();
    void OnPlyxSDKFolderButton();

    model::PlyxSDKWarningIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_StaticImage> m_icon;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_description;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_path;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_ok;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_cancel;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_browse;
};

// Runs Manage Vaylo SDKs for the document (its target follows the SDKs on
// OK), on the application's SDK manager or the one given.
void DoVayloSdkManageIlskDialog(CSketchDoc* document, VayloSdkManager* manager = nullptr);

// Help > Manage Vaylo SDKs... runs it for the active drawing (enabled
// always: the list is the application's).
void InstallVayloSdkManageDialog(kestopro::Application& app);

// 1 after OK (the folder then stored), 2 otherwise.
int DoPlyxSDKWarningIlskDialog(const CString& featureText, const CString& pathListName,
                               const CString& pathListUpdateName, const CString& pathsToAdd);

} // namespace tarvel::dialogs
