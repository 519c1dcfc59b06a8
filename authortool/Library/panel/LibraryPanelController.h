// The command side of one Library panel: runs and enables the library
// commands whichever way they come (the options menu, the tree's context
// menu, the buttons under the tree, the application's Edit menu while the
// panel has the focus). The items' own work is the item operations', the
// library controller's and the dialogs'.
//
// It also keeps its panel current: it follows the active document (unless
// the panel is pinned), lets go of a closing one, refreshes the rows when
// the library changes (a burst of changes costs one refresh 0.1 s later),
// reveals items on request, redraws the preview when guides or the export
// of hidden layers change, and follows the shown document's title and
// search.
#pragma once

#include <cstdint>

#include <string>

#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "mivrel/String.h"
#include "orrin/Messaging.h"
#include "ui/workspace/MFCCommandHandler.h"

class CSketchDoc;
class CSketchView;
class CLaunchAndEditItem;
struct DocumentTitleChangedMessage;
struct LibraryFilterChangedMessage;
namespace kestopro {
class DocumentViewActivationChangedMessage;
namespace messaging {
struct UnlinkKsDocumentMessage;
}
}
namespace orrin::app {
class DocStatusMessage;
}
namespace ksadocmodel::messaging {
struct GuideMovedMessage;
struct ExportInvisibleLayersUpdatedMessage;
}

namespace tarvel {

class LibraryPanel;
class LibraryItemTree;

class LibraryPanelController
    : public MFCCommandHandler,
      public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
      public orrin::messaging::Listener<const orrin::app::DocStatusMessage&>,
      public orrin::messaging::Listener<const InvalidateItemListMessage&>,
      public orrin::messaging::Listener<const LibraryItemChangedMessage&>,
      public orrin::messaging::Listener<const SelectAndRevealItemInLibraryMessage&>,
      public orrin::messaging::Listener<const ksadocmodel::messaging::GuideMovedMessage&>,
      public orrin::messaging::Listener<const ksadocmodel::messaging::ExportInvisibleLayersUpdatedMessage&>,
      public orrin::messaging::Listener<const ::DocumentTitleChangedMessage&>,
      public orrin::messaging::Listener<const LibraryFilterChangedMessage&>,
      public orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&> {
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

    // Joins the document status, guide, hidden-layer export and unlink
    // broadcasts.
    explicit LibraryPanelController(LibraryPanel* panel);
    ~LibraryPanelController() override;
    // Once the panel's parts exist: follows view activations and sets the
    // panel's first enabled state (greyed without an active stage view).
    void ConnectControls();
    // The panel shows another document (null: none): the library and
    // document messages come from that one.
    void ListenToDocument(CSketchDoc* doc);
    // A document became the active one: a panel that is not pinned (nor an
    // external library's) shows it.
    void SwitchLibraryToDocument(CSketchDoc* doc);
    // The buttons under the tree; nothing while a library dialog or rename
    // of any panel runs.
    void AddSymbolButtonChanged();
    void AddFolderButtonChanged();
    void PropertiesButtonChanged();
    void DeleteButtonChanged();
    // The search text while it is typed (each change filters again; the
    // single selected item stays selected and previewed while it matches)
    // and once it is committed (an empty text fills the whole tree again).
    void FilterEditChangedInteractive(const std::u16string& text);
    void FilterEditChanged(const std::u16string& text);

    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;
    void ListenToMessage(const InvalidateItemListMessage& message) override;
    void ListenToMessage(const LibraryItemChangedMessage& message) override;
    // The stage's Show in Library: the item is selected, revealed and
    // previewed.
    void ListenToMessage(const SelectAndRevealItemInLibraryMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::GuideMovedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::ExportInvisibleLayersUpdatedMessage& message) override;
    void ListenToMessage(const ::DocumentTitleChangedMessage& message) override;
    // The document's search was emptied (a new item is to be seen).
    void ListenToMessage(const LibraryFilterChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message) override;

    // The shell's Edit menu commands reach the panel's as their standard
    // ids (Cut, Copy, Paste, Select All).
    bool DoHandleCommand(std::int32_t id) override;
    bool DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText) override;
    // No record: runs the command; a record: fills it in. True for every
    // library command.
    bool MFCSHim_UnifiedOrrinCmdDispatch(std::uint32_t id, CCmdUI* record) override;
    // The entries whose records are filled in by handlers of their own
    // (the others through the enabling rules directly).
    void OnUpdateOptionsDuplicate(CCmdUI* record);
    void OnUpdateOptionsEditWith(CCmdUI* record);
    void OnUpdateOptionsEditWithKalloway(CCmdUI* record);
    void OnUpdateOptionsEditWithPrimaryEditor(CCmdUI* record);
    void OnUpdateOptionsComponentDefinition(CCmdUI* record);
    void OnUpdateOptionsPlay(CCmdUI* record);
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
    bool EditComponentDefinitionEnabled();
    bool UpdateSelectedItemsEnabled();
    bool ConvertSelectedItemToCompiledClipEnabled();
    bool GenerateSpriteSheetEnabled();
    bool PlaySelectedItemEnabled(CString& label);
    bool EditSelectedItemWithPrimaryEditorEnabled(CString& label);
    bool EditSelectedItemWithExternalEditorEnabled();
    bool EditSelectedItemWithKallowayEnabled();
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
    // The Component Definition dialog for the selected movie clip symbol;
    // after OK the item is shown anew, and its instances when the live
    // preview changed.
    void EditComponentDefinition();
    void AddNewSymbol();
    void AddNewFolder();
    void RenameSelectedItem();
    void DuplicateSelectedItem();
    void MoveSelectedItemsToFolder();
    void EditSelectedItem();
    // The selected media item's file in another application, which the
    // active stage view watches: the primary editor (an item that is no
    // media is edited as by Edit), an editor the user chooses, the audio
    // editor. The item is selected and revealed afterwards.
    void EditSelectedItemWithPrimaryEditor();
    void EditSelectedItemWithExternalEditor();
    void EditSelectedItemWithKalloway();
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
    void ExportSelectedItemAsSWC() { ExportSelectedItem(kExportSWC); }
    void ExportSelectedItemAsPNGSequence() { ExportSelectedItem(kExportPNGSequence); }
    void EditSoundExportSettings();
    // Convert to Compiled Clip of the selected movie clip symbols.
    void ConvertSelectedItemsToCompiledClips();
    void AddNewFont();
    void AddNewVideoCanvas();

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
    // The one selected media item's file made ready and opened by `opener`;
    // the watch goes to the stage view when it opened.
    using Opener = bool (CLaunchAndEditItem::*)();
    void EditSelectedItemInAnotherApplication(Opener opener);
    // Several items selected; whether the edit of several items takes them;
    // that edit run (Linkage: `linkageOnly`).
    bool SeveralItemsSelected();
    bool SeveralItemsEditable();
    void EditSeveralItems(bool linkageOnly);
    // Fills in a record by the enabling rule of `id`, with the label of
    // Play and of the primary editor.
    void UpdateRecord(unsigned id, CCmdUI* record);
    CSketchDoc* Document() const;
    LibraryItemTree* Tree() const;
    bool NoDialog() const { return !m_dialogIsOpen; }

    // The preview shows its item again (guides or layers it draws changed).
    void RefreshPreview();
    void FilterTree(const std::u16string& text);

    LibraryPanel* m_panel;
    bool m_followsActivations = false;
};

// Opens the properties dialog of a library item of the document (font,
// bitmap, sound, video or symbol); the dialog's answer (1 for OK), 0 for
// an item without one.
int OpenItemPropertiesDialog(CSketchDoc* doc, CLibraryItem* item);

} // namespace tarvel
