// The library path item dialog: how one entry of a document's ActionScript
// 3 library path is linked (merged into code, external, runtime shared
// library; whether it follows the profile's default link type) and, for a
// runtime shared library, its deployment URLs with their policy file URLs,
// which can be reset to the application's definition for the entry's SWC
// file. The entry changes only on OK. Its layout is "LibraryPathItem".
#pragma once

#include <memory>
#include <vector>

#include "Dialogs/ItemTree.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "mivrel/String.h"

class GlobalRSLPathInfo;
class LibraryPathInfo;

namespace nubraui::controls {
class UI_Checkbox;
class UI_Popup;
class UI_StaticText;
class UI_TextButton;
class UI_PictureButton;
} // namespace nubraui::controls

namespace tarvel::model {

// One URL pair: column 0 the URL, column 1 the policy file URL.
class RSLItem : public controls::ItemTreeNode {
public:
    RSLItem(CString url, CString policyFileURL) : mURL(std::move(url)), mPolicyFileURL(std::move(policyFileURL)) {}
    std::u16string GetLabel(unsigned column) const override
    {
        return column == 1 ? mPolicyFileURL.Str() : mURL.Str();
    }
    CString mURL;
    CString mPolicyFileURL;
};

class LibraryPathItemIlskDialogModel : public DialogModel {
public:
    LibraryPathItemIlskDialogModel(LibraryPathInfo* entry, int defaultLinkType)
        : m_entry(entry), m_defaultLinkType(defaultLinkType)
    {
    }
    ~LibraryPathItemIlskDialogModel() override;

    // The application's definition for the entry's SWC file, the entry's
    // pairs as items, its link type and default flag; nothing selected.
    void Initialize() override;
    // OK: a runtime shared library needs one non-empty URL (else the
    // message, false); then the entry takes the trimmed pairs with a URL,
    // the link type and the default flag.
    bool ValidateAndApply() override;

    bool AddRSLItem(const CString& url, const CString& policyFileURL);
    // The items are the definition's pairs in order, letter case counting.
    bool PathsAreDefaults() const;
    // The definition's pairs in place of the items, nothing selected; false
    // without a definition.
    bool ResetPathsToDefaults();
    // The selected item goes; the selection moves to the next item, else
    // the one before, else none.
    bool DeleteRSLItem();
    int IndexOfSelected() const;

    std::vector<RSLItem*> m_items;              // owned
    RSLItem* m_selected = nullptr;
    LibraryPathInfo* m_entry;                   // not owned; written on OK
    const GlobalRSLPathInfo* m_global = nullptr;
    int m_defaultLinkType;
    int m_linkType = 0;
    bool m_useDefault = false;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class LibraryPathItemIlskDialog : public TarvelIlskDialog, public controls::ItemTreeContainer {
public:
    explicit LibraryPathItemIlskDialog(model::LibraryPathItemIlskDialogModel* model);
    ~LibraryPathItemIlskDialog() override;

    void InitControls() override;
    void ConnectControls() override;
    // "picture_button" the picture buttons, "placeholder" the item tree.
    void InitCustomControlMap(CustomControlMap& map) override;

    void InitializeTree();
    void UpdateButtons();

    void OnUseDefaultChanged();
    void OnLinkTypeChanged();
    void OnResetDefaultsButton();
    void OnPlusButton();
    void OnMinusButton();
    void OnUpButton();
    void OnDownButton();

    void HandleSingleClick(controls::ItemTreeNode* node) override { UpdateSelection(node); }
    void HandleDoubleClick(controls::ItemTreeNode* node, unsigned) override { UpdateSelection(node); }
    void UpdateSelection(controls::ItemTreeNode* node) override;
    using controls::ItemTreeContainer::UpdateSelection;
    void HandleEditItem(controls::ItemTreeNode* node, const CString& text, unsigned column) override;

    controls::ItemTree* GetTree() const { return m_tree.get(); }

private:
    void Exchange(int offset);

    model::LibraryPathItemIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_useDefault;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_linkTypeLabel;
    std::shared_ptr<nubraui::controls::UI_Popup> m_linkType;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_reset;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_plus;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_minus;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_up;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_down;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_treeLabel;
    std::shared_ptr<controls::ItemTree> m_tree;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_deploymentText;
    std::unique_ptr<controls::ItemTreeController> m_controller;
    uint32_t m_urlColumnId = 0;
    uint32_t m_policyColumnId = 0;
};

// Runs the dialog on the entry; true after OK (the entry then changed).
bool DoLibraryPathItemIlskDialog(LibraryPathInfo* entry, int defaultLinkType);

} // namespace tarvel::dialogs
