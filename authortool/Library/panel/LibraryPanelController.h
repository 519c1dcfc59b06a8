// The command side of one Library panel: runs and enables the library
// commands whichever way they come (the options menu, the tree's context
// menu, the buttons under the tree, the application's Edit menu while the
// panel has the focus). The items' own work is the item operations', the
// library controller's and the dialogs'.
#pragma once

#include <cstdint>

#include "Library/LibraryItem.h"
#include "mivrel/String.h"
#include "ui/workspace/MFCCommandHandler.h"

class CSketchDoc;
class CSketchView;

namespace tarvel {

class LibraryPanel;
class LibraryItemTree;

class LibraryPanelController : public MFCCommandHandler {
public:
    // The library commands.
    static constexpr unsigned kNewSymbol = 33290;
    static constexpr unsigned kNewFolder = 33288;
    static constexpr unsigned kNewFont = 33289;
    static constexpr unsigned kNewVideo = 33291;
    static constexpr unsigned kRename = 33294;
    static constexpr unsigned kDelete = 33271;
    static constexpr unsigned kDuplicate = 33272;
    static constexpr unsigned kMoveToFolder = 33286;
    static constexpr unsigned kEdit = 33273;
    static constexpr unsigned kPrimaryEditor = 33275;
    static constexpr unsigned kEditWith = 33274;
    static constexpr unsigned kEditWithKalloway = 33770;
    static constexpr unsigned kEditClass = 65051;
    static constexpr unsigned kProperties = 33293;
    static constexpr unsigned kLinkage = 33285;
    static constexpr unsigned kUserProperties = 33300;
    static constexpr unsigned kUpdate = 33298;
    static constexpr unsigned kPlay = 33292;
    static constexpr unsigned kExpandFolder = 33277;
    static constexpr unsigned kCollapseFolder = 33270;
    static constexpr unsigned kExpandAllFolders = 33276;
    static constexpr unsigned kCollapseAllFolders = 33269;
    static constexpr unsigned kLibraryProps = 33399;
    static constexpr unsigned kSelectUnused = 33295;
    static constexpr unsigned kSelectAll = 57642;
    static constexpr unsigned kCut = 57635;
    static constexpr unsigned kCopy = 57634;
    static constexpr unsigned kPaste = 57637;
    static constexpr unsigned kTypeGraphic = 33280;
    static constexpr unsigned kTypeButton = 33268;
    static constexpr unsigned kTypeMovieClip = 33287;
    static constexpr unsigned kSoundExport = 33278;
    static constexpr unsigned kExportSWF = 33284;
    static constexpr unsigned kExportSWC = 33283;
    static constexpr unsigned kExportPNGSequence = 34841;
    static constexpr unsigned kGenerateSpriteSheet = 34842;
    static constexpr unsigned kConvertToCompiledClip = 33282;

    // More than this many items (folder contents counted) are deleted only
    // after a question, and the history is emptied.
    static constexpr size_t kDeleteWithoutAsking = 30;

    // Set while a panel command that runs a modal dialog or a rename is
    // under way, in whichever Library panel: most commands are then off.
    static inline bool m_dialogIsOpen = false;

    explicit LibraryPanelController(LibraryPanel* panel);
    ~LibraryPanelController() override;

    // The shell's Edit menu commands reach the panel's as their standard
    // ids (Cut, Copy, Paste, Select All).
    bool DoHandleCommand(std::int32_t id) override;
    bool DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText) override;
    // No record: runs the command; a record: fills it in. True for every
    // library command.
    bool MFCSHim_UnifiedOrrinCmdDispatch(std::uint32_t id, CCmdUI* record) override;
    // A command chosen in the options menu or the context menu; ids not on
    // those menus are ignored.
    void HandleMenuCommands(unsigned id);
    static bool IsMenuCommand(unsigned id);
    // Whether a command can run now, and (Play, the primary editor) its
    // label.
    bool IsCommandEnabled(unsigned id, CString* label = nullptr);

    // ----- Enablers.
    bool CutSelectedItemsEnabled();
    bool CopySelectedItemsEnabled();
    bool PasteEnabled();
    bool DeleteSelectedItemsEnabled();
    bool MoveSelectedItemsToFolderEnabled();
    bool ExpandAllFoldersEnabled();
    bool CollapseAllFoldersEnabled();
    bool ExpandSelectedFolderEnabled();
    bool CollapseSelectedFolderEnabled();
    bool EditSelectedItemEnabled();
    bool EditSelectedItemClassEnabled();
    bool EditPropertiesEnabled();
    bool EditLinkageEnabled();
    bool UpdateSelectedItemsEnabled();
    bool ConvertSelectedItemToCompiledClipEnabled();
    bool GenerateSpriteSheetEnabled();
    bool PlaySelectedItemEnabled(CString& label);
    bool EditSelectedItemWithPrimaryEditorEnabled(CString& label);
    bool RenameEnabled();
    bool NewItemEnabled();
    bool SelectUnusedItemsEnabled();
    bool SelectAllEnabled();
    // The export compression of the selected sounds (one or more).
    bool EditSoundExportSettingsEnabled();

    // ----- Handlers.
    void DeleteSelectedItems();
    void CutSelectedItems();
    void CopySelectedItems();
    void PasteItems();
    void EditProperties();
    void EditLinkage();
    void AddNewSymbol();
    void AddNewFolder();
    void RenameSelectedItem();
    void DuplicateSelectedItem();
    void MoveSelectedItemsToFolder();
    void EditSelectedItem();
    void UpdateSelectedItems();
    void PlayOrStop();
    void ExpandCollapseSelectedFolder();
    void ExpandCollapseAllFolders(bool expand);
    void SelectUnusedItems();
    void SelectAllItems();
    void ChangeSelectionToSymbolType(int type);
    // Export SWF, Export SWC File or Export PNG Sequence of the one selected
    // symbol.
    void ExportSelectedItem(unsigned id);
    void EditSoundExportSettings();
    void AddNewFont();
    void AddNewVideo();

    // ----- Helpers for the panel and its tree controller.
    CLibraryItem* GetSingleSelectedItem() const;
    void GetSelectedItems(TVectorOfLibraryItems& out) const;
    // Selects and reveals the item's row, then previews it. Quietly the
    // selection records no step of its own (a new item's selection belongs
    // to the step that made it).
    void SelectAndRevealItem(CLibraryItem* item, bool quiet = false);
    void PreviewThis(CLibraryItem* item);
    void StartPreviewPlay(CLibraryItem* item);
    void StopPreviewPlay();
    bool IsPreviewPlaying() const;
    void StartNameEdit(CLibraryItem* item);
    void SetFocusToLibraryItemTree();
    bool LibraryItemsEmpty() const;
    // A document shown by a panel that is not an external library's, not
    // opened as a library, with a stage view.
    bool EditableLibrary() const;
    // The stage view of a drawing (the application's answer); null when
    // none.
    static CSketchView* StageViewFor(CSketchDoc* doc);
    // The folder a new item goes to: the one holding the single selected
    // item (beside a selected folder, not into it), else the top level.
    TLibraryItemID TargetFolder() const;

private:
    CSketchDoc* Document() const;
    LibraryItemTree* Tree() const;
    bool NoDialog() const { return !m_dialogIsOpen; }

    LibraryPanel* m_panel;
};

} // namespace tarvel
