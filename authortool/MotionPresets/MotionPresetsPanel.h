// The Motion Presets panel (panel 270, layout "motionPresetsPanel"): the
// default presets that come with the application (read-only) and the
// user's custom presets, as a tree of folders and preset files read from
// the two "Motion Presets" configuration folders; a search field that
// shows the matching rows as a flat list; the row count; the Save, New
// Folder, Remove and Apply buttons; the flyout and context menus; and the
// operations the scripts' PresetPanel object calls.
//
// Presets are ".xml" files whose root element is "AnimationCore" and
// automation scripts (".jsks"); a file named "names.xml" is never one. The
// default rows may take display names from the localised folder's
// "names.xml". Every operation changes the disk first and the rows second;
// the rows are read again from the folders where the two may differ.
//
// Names given by scripts or typed by the user name one entry of a folder:
// a preset path never leads out of the presets folders. Nothing is ever
// deleted, renamed, moved or written under "Default Presets", and deleting
// follows no link.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JavaScript/Interp/JSObjPresetPanel.h"
#include "MotionPresets/MotionPresetsTree.h"
#include "Utility/MotionPresetsMessages.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/SplitterView.h"
#include "nubraui/ui/NodeBuilder.h"
#include "orrin/Messaging.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/swfviewer/PlayerPreview.h"

class CPicFrame;
class CSketchView;

namespace kestopro {
class DocumentViewActivationChangedMessage;
}

namespace nubraui::controls {
class UI_SearchBox;
}

namespace orrin::uisupport {
class Menu;
}

namespace tarvel {

class MotionPresetsPanel;
class UI_PictureButton_Kesto;

// The panel's preview pane: the preview movie of the selected preset, shown
// only while one plays.
class MotionPresetsItemPreview : public PlayerPreview {
public:
    MotionPresetsItemPreview();
    void SetShowingPreview(bool show);
    bool ShowingPreview() const { return m_showing; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    // How many movies were asked to load.
    int GetLoadCount() const { return m_loads; }
    bool LoadPreview(const CString& path);

private:
    bool m_showing = false;
    int m_loads = 0;
};

// The divider between the preview and the rest of the panel: a split that
// would leave less than 40 pixels below the divider is moved up.
class SplitterView_Kesto : public nubraui::controls::UI_SplitterView {
public:
    SplitterView_Kesto(int direction, float split, float dividerSize);
    float GetDividerSize() const { return m_dividerSize; }

private:
    float m_dividerSize;
};

// The panel's commands: the flyout and context menus, the buttons, their
// enabling from the selection, and the panel's enabling by the active view.
class MotionPresetsPanelController
    : public orrin::messaging::Listener<const kestopro::messaging::RefreshMotionPresetsMessage&>,
      public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&> {
public:
    enum Command : unsigned {
        kImport = 33758,
        kExport = 33759,
        kRename = 33760,
        kNewFolder = 33761,
        kRemove = 33762,
        kSave = 33763,
        kApply = 33764,
        kApplyAtEnd = 33774,
    };

    explicit MotionPresetsPanelController(MotionPresetsPanel* panel);
    ~MotionPresetsPanelController() override;
    MotionPresetsPanelController(const MotionPresetsPanelController&) = delete;
    MotionPresetsPanelController& operator=(const MotionPresetsPanelController&) = delete;

    // Binds the search field and the buttons; enables the panel by the
    // active view.
    void ConnectControls();

    // Whether a command of the table may run now; false for other ids.
    bool IsCommandEnabled(unsigned id) const;
    // Runs the command of an id (other ids do nothing).
    void HandleMenuCommands(unsigned id);
    // Enables the menu's items by their commands; Import, New Folder and
    // Save only `withFlyoutItems`.
    void EnableContextMenuItems(orrin::uisupport::Menu& menu, bool withFlyoutItems) const;
    // The selected rows of the tree in use: no row false; `single` exactly
    // one; `presetsOnly` some preset below the top (and, with
    // `deletableOnly`, not read-only); else `deletableOnly` some deletable
    // row; else some row below the top.
    bool CheckSelection(bool single, bool deletableOnly, bool presetsOnly) const;
    void SetFocusToTree();

    // ----- The commands.
    void SaveButtonChanged();
    void AddFolderButtonChanged();
    void DeleteButtonChanged();
    void OnOptionsRename();
    void OnOptionsImport();
    void OnOptionsExport();
    // Apply: with Shift held the motion ends where the object stands.
    void ApplyButtonChanged();
    // Applies the selected preset to the stage selection, from where the
    // object stands or (`atEnd`) so that the motion ends there; a script
    // preset runs instead. Tells the user what to select when the panel's
    // or the stage's selection cannot take it, and asks before a motion
    // tween is replaced.
    void ApplyButtonOrMenu(bool atEnd);
    void RenameRow(MotionPresetsTreeNode* row);

    // ----- The search field.
    bool UpdateFilter();
    void SearchTextChanged(int kind);
    // The field's clear button: an emptied search shows the main tree again.
    void SearchClearChanged();
    const CString& GetSearchText() const { return m_searchText; }
    // The text typed into the search field (as the user would).
    void TypeSearchText(const std::u16string& text);

    bool refreshSuppressed = false;

    void ListenToMessage(const kestopro::messaging::RefreshMotionPresetsMessage& message) override;
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;

private:
    MotionPresetsPanel* m_panel;
    CString m_searchText;
};

// One serves each of the panel's two trees.
class MotionPresetsPanelTreeController : public MotionPresetsTreeController {
public:
    MotionPresetsPanelTreeController(MotionPresetsTree* tree, MotionPresetsPanel* panel);

    bool ContextMenuHandler(nubraui::ui::PointF point, MotionPresetsTreeNode* row) override;
    // Appends the text of `key` with its command; the item at `position`
    // gets the command id.
    static void AddContextItem(orrin::uisupport::Menu& menu, const char* key, int position, unsigned id);
    bool DoubleClickHandler(MotionPresetsTreeNode* row, nubraui::ui::PointF point, uint8_t modifiers) override;
    bool FinishEditNameInRow(MotionPresetsTreeNode* row, const CString& newName) override;
    // The panel's row font: the interface's, at the tree's cell size.
    std::optional<nubraui::controls::TextFont> GetFont() override;
    MotionPresetsTreeNode* GetUserPresetsNode() override;
    bool MoveItemsIntoFolder(MotionPresetsTreeNode* target, const std::vector<MotionPresetsTreeNode*>& rows,
                             bool askOnConflict) override;
    void SelectionChangedHandler() override;
    void FocusChangedHandler(bool focused) override;

private:
    MotionPresetsPanel* m_panel;
    // The row whose preview was loaded last.
    std::weak_ptr<nubraui::controls::UI_MultiColumnTreeRow> m_previewed;
};

// The panel state's key of the split between the preview and the rest.
inline constexpr const char* kPanelMotionPresetsSplitterPercent = "MotionPresetsSplitterPercentPropertyKey";

class MotionPresetsPanel : public pellowhost::PellowPanel,
                           public nubraui::controls::UI_ControlHost,
                           public JSObjPresetPanel::PanelHost {
public:
    static constexpr pellowhost::ITabType kPanelID = 270;
    static constexpr float kDividerSize = 6;

    MotionPresetsPanel(pellowhost::ITabType tabType, std::u16string title);
    ~MotionPresetsPanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);
    // The panel while one exists, else null.
    static MotionPresetsPanel* GetInstance() { return s_instance; }

    // Where the presets are: the shipped ones' folder and the user's
    // (empty: the configuration folders'); the stage view presets come
    // from and go to (empty: the application's active one).
    struct Places {
        CString defaults;
        CString custom;
        std::function<CSketchView*()> activeView;
        // The folder whose "names.xml" names the default rows.
        CString localized;
    };
    static void SetPlaces(Places places);
    static CString DefaultPresetsFolder();
    static CString CustomPresetsFolder();
    static CSketchView* ActiveView();

    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);
    // Builds the controls from the layout text and reads the folders;
    // false when the layout lacks a control (a trace line says which).
    bool BuildControls(const std::string& layout);

    // ----- Folders (the main tree).
    MotionPresetsTreeNode* BuildTreeFromFolder(bool defaults, int sortCode);
    void IterateDirectory(MotionPresetsTreeNode* folderRow);
    MotionPresetsTreeNode* AddNodeToTree(const CString& name, bool isFolder, MotionPresetsTreeNode* parentRow);
    void RefreshTree();

    // ----- Views.
    void ShowFilteredTree(bool filtering);
    void UpdateInfoText();
    void UpdateButtonStatus();
    bool IsPanelActive() const { return !IsDisabled(); }
    // The shown tree: the main tree, or the filtered list while searching.
    MotionPresetsTree* GetTreeInUse() const;
    MotionPresetsTree* GetMainTree() const { return m_tree.get(); }
    MotionPresetsTree* GetFilteredTree() const { return m_filtered.get(); }
    MotionPresetsTreeNode* GetDefaultPresetsRow() const { return m_defaultRow; }
    MotionPresetsTreeNode* GetCustomPresetsRow() const { return m_customRow; }
    MotionPresetsPanelController* GetController() const { return m_controller.get(); }
    nubraui::controls::UI_SearchBox* GetSearchField() const { return m_search.get(); }
    nubraui::controls::UI_StaticText* GetInfoText() const { return m_info.get(); }
    UI_PictureButton_Kesto* GetSaveButton() const { return m_save.get(); }
    UI_PictureButton_Kesto* GetNewFolderButton() const { return m_newFolder.get(); }
    UI_PictureButton_Kesto* GetRemoveButton() const { return m_remove.get(); }
    nubraui::controls::UI_TextButton* GetApplyButton() const { return m_apply.get(); }
    MotionPresetsItemPreview* GetPreview() const { return m_preview.get(); }
    SplitterView_Kesto* GetSplitter() const { return m_splitter.get(); }
    nubraui::controls::UI_StaticText* GetPreviewText() const { return m_previewText.get(); }
    const std::map<CString, CString>& GetLocalizedNames() const { return m_names; }

    // ----- Preset files.
    // Copies a valid preset file into the target folder (the main tree's
    // first selected folder, or Custom Presets): under its own file name
    // when `name` is empty, else as name.xml. With `ask` an existing file
    // of that name is replaced after a question; without, it refuses.
    bool ImportPreset(const CString& sourcePath, const CString& name, bool ask);
    // Writes the text as UTF-8, beside the file first and then in its
    // place, so a failure keeps what was there.
    static bool WriteXMLString(const CString& path, const CString& text);
    // A file that exists and is a motion preset.
    static bool IsExistingPresetFile(const CString& path);
    // The selected stage object's motion tween frame with its motion.
    static CPicFrame* GetPresetPicFrame();
    static bool IsSelectionOldTween();
    // Splits at the last "/" (ends trimmed); without one the folder path
    // is the whole path and the name is left.
    static void SplitPathAndName(const CString& path, CString& folderPath, CString& name);
    // The preview movie beside a preset (".swf" in place of its extension).
    static CString PreviewPathOf(const CString& presetPath);
    // Deletes a preset file, or a folder with its content, when it lies
    // under the custom presets folder and is no link.
    bool DeleteFileOrFolder(const CString& path, bool isFolder);

    // ----- The split between the preview and the rest.
    float GetSplitPercentage() const;
    void SetSplitPercentage(float split);
    // Keeps at least 40 pixels below the divider in a splitter `height` high.
    static float ValidateSplitPercentage(float split, float height, float dividerSize);

    // ----- Script operations (main tree only; no dialogs).
    bool JSGetAllRows(std::vector<uint64_t>& list, bool selectedOnly) override;
    bool Row(uint64_t id, JSObjPresetPanel::RowInfo& info) override;
    bool JSAddNewPreset(const CString& namePath) override;
    bool JSDeleteItem(const CString& namePath, bool folders) override;
    bool JSExportPreset(const CString& localPath, const CString& namePath) override;
    bool JSImportPreset(const CString& localPath, const CString& namePath) override;
    bool JSSelectItem(const CString& namePath, bool replace, bool select) override;
    bool JSRename(const CString& newName) override;
    bool JSNewFolder(const CString& folderPath) override;
    bool JSMoveToFolder(const CString& folderPath, const CString& itemPath) override;
    bool JSOpenFolder(const CString& folderPath, bool expand, bool recurse) override;
    int JSFindPresetIndex(const CString& namePath) override;
    bool JSApply(const CString& namePath) override;

    // Runs a script preset once as one undoable step of the active
    // document; false when the file is not there or the run failed.
    static bool RunScriptPreset(const CString& path);
    // What writing a preset came to.
    enum class SaveOutcome {
        kSaved,     // written (and a new file's row added)
        kDeclined,  // the replace question was not answered Yes
        kNoMotion,  // the selection gives no motion text
        kFailed,    // refused, or the file or its row could not be made
    };
    // Writes a preset of the selected motion into a folder row.
    SaveOutcome SavePresetInto(MotionPresetsTreeNode* folder, const CString& name, bool ask);

    // ----- Panel.
    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    std::u16string GetHelpID() override { return u"HELPID_PANEL_MOTIONPRESETS"; }
    void DoLoadStateData(const revozodod::proplist::PropList& properties) override;
    void DoSaveStateData(revozodod::proplist::PropList& properties) override;
    void PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu) override;
    bool DoFlyoutMenuCommand(unsigned command) override;
    // The context menu of the trees: Export, Rename, Remove, Apply, End.
    std::shared_ptr<orrin::uisupport::Menu> BuildContextMenu() const;
    void UI_SizeChanged() override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

private:
    friend class MotionPresetsPanelController;
    friend class MotionPresetsPanelTreeController;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    MotionPresetsTreeNode* SyncChildWithTree(std::vector<MotionPresetsTreeNode*>& children, const CString& name,
                                             bool isFolder, MotionPresetsTreeNode* parentRow);
    void LayoutControls();
    MotionPresetsTreeNode* FindRow(uint64_t id) const;
    // A folder row that may take new entries: a folder, not read-only.
    static bool IsWritableFolder(const MotionPresetsTreeNode* row);
    // The row's path lies inside the custom presets folder.
    bool IsUnderCustomFolder(const CString& path) const;

    std::unique_ptr<MotionPresetsPanelController> m_controller;
    std::shared_ptr<MotionPresetsTree> m_tree;
    std::unique_ptr<MotionPresetsPanelTreeController> m_treeController;
    std::shared_ptr<MotionPresetsTree> m_filtered;
    std::unique_ptr<MotionPresetsPanelTreeController> m_filteredController;
    MotionPresetsTreeNode* m_defaultRow = nullptr;
    MotionPresetsTreeNode* m_customRow = nullptr;
    nubraui::controls::UI_ViewP m_root;
    std::shared_ptr<SplitterView_Kesto> m_splitter;
    // The lower view: it lays itself out again when the divider moves.
    nubraui::controls::UI_ViewP m_lower;
    bool m_laying = false;
    std::shared_ptr<MotionPresetsItemPreview> m_preview;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_previewText;
    std::shared_ptr<nubraui::controls::UI_SearchBox> m_search;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_info;
    std::shared_ptr<UI_PictureButton_Kesto> m_newFolder;
    std::shared_ptr<UI_PictureButton_Kesto> m_remove;
    std::shared_ptr<UI_PictureButton_Kesto> m_save;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_apply;
    std::map<CString, CString> m_names;

    static inline MotionPresetsPanel* s_instance = nullptr;
};

// Window > Motion Presets builds the panel (an empty registration takes it
// away).
void RegisterMotionPresetsPanel();
void UnregisterMotionPresetsPanel();

}  // namespace tarvel
