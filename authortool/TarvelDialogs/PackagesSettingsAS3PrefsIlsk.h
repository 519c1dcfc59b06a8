// The application-wide ActionScript 3.0 Settings dialog: the default
// source path, library path and external library path (each a list of
// entries joined by ";") and the Plyx SDK folder, edited on the caller's
// four strings, which change only on OK. Its layout is "AS3SettingsPrefs".
#pragma once

#include <memory>
#include <vector>

#include "Dialogs/ItemTree.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "mivrel/String.h"

namespace nubraui::controls {
class UI_PictureButton;
class UI_TextButton;
class UI_TextEdit;
} // namespace nubraui::controls

namespace tarvel::model {

class PathItem : public controls::ItemTreeNode {
public:
    enum ItemType : int32_t { kSourcePath = 0, kLibraryPath = 1, kExternalLibraryPath = 2 };
    PathItem(CString label, ItemType type) : mLabel(std::move(label)), mType(type) {}
    std::u16string GetLabel(unsigned) const override { return mLabel.Str(); }
    CString mLabel;
    ItemType mType;
};

// One list being edited, bound to the caller's string.
class ClassPathSetting {
public:
    explicit ClassPathSetting(CString* pathStr) : m_pathStr(pathStr) {}
    virtual ~ClassPathSetting();
    ClassPathSetting(const ClassPathSetting&) = delete;
    ClassPathSetting& operator=(const ClassPathSetting&) = delete;

    // The entries of the caller's string: split at ";", trimmed, empty
    // parts left out; the selection stays.
    void AddItems(PathItem::ItemType type);
    // Appends and selects an entry.
    bool AddEntry(const CString& path, PathItem::ItemType type);
    // The selected entry goes; the next one (else the one before, else
    // none) is selected. False when nothing was selected.
    bool DeleteEntry();
    // The entries with a path, joined by ";", into the caller's string.
    void OnApply();
    int IndexOfSelected() const;

    std::vector<PathItem*> m_items;   // owned
    PathItem* m_selItem = nullptr;
    CString* m_pathStr;               // not owned

private:
    void Clear();
};

class PackagesSettingsAS3PrefsIlskModel : public DialogModel {
public:
    PackagesSettingsAS3PrefsIlskModel(CString& sourcePaths, CString& libraryPaths, CString& externalLibraryPaths,
                                      CString& sdkPath);
    ~PackagesSettingsAS3PrefsIlskModel() override;
    bool ValidateAndApply() override;

    std::unique_ptr<ClassPathSetting> m_sourcePathSetting;
    std::unique_ptr<ClassPathSetting> m_libPathSetting;
    std::unique_ptr<ClassPathSetting> m_extLibPathSetting;
    CString m_sdkPath;
    CString* m_sdkPathOut;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class PackagesSettingsAS3PrefsIlskDialog : public TarvelIlskDialog, public controls::ItemTreeContainer {
public:
    explicit PackagesSettingsAS3PrefsIlskDialog(model::PackagesSettingsAS3PrefsIlskModel* model);
    ~PackagesSettingsAS3PrefsIlskDialog() override;

    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    int GetButtonLayout() override { return 1; }

    void HandleSingleClick(controls::ItemTreeNode* node) override;
    void HandleDoubleClick(controls::ItemTreeNode* node, unsigned column) override;
    void HandleEditItem(controls::ItemTreeNode* node, const CString& text, unsigned column) override;

    // One list's tree, setting and buttons.
    struct List {
        std::shared_ptr<controls::ItemTree> tree;
        std::unique_ptr<controls::ItemTreeController> controller;
        model::ClassPathSetting* setting = nullptr;
        model::PathItem::ItemType type = model::PathItem::kSourcePath;
        std::shared_ptr<nubraui::controls::UI_PictureButton> add, minus, swc, folder, up, down;
        float columnWidth = 340;
    };
    List& GetList(model::PathItem::ItemType type) { return m_lists[type]; }

    void PopulateTree(List& list);
    void UpdateButtons(List& list);
    void OnAdd(List& list);
    void OnMinus(List& list);
    void OnMove(List& list, int offset);
    void OnBrowseForFolder(List& list, const char* promptKey);
    void OnBrowseForSWC(List& list);
    void OnPlyxSDKEdit();
    void OnPlyxSDKBrowser();

private:
    List* ListOf(controls::ItemTreeNode* node);

    model::PackagesSettingsAS3PrefsIlskModel* m_model;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_sdkField;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_sdkBrowse;
    List m_lists[3];
};

// Runs the dialog on the four strings; OK writes them back.
void DoPackagesSettingsAS3PrefsIlskDialog(CString& sourcePaths, CString& libraryPaths, CString& externalLibraryPaths,
                                          CString& sdkPath);

} // namespace tarvel::dialogs
