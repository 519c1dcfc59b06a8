#include "Library/panel/LibraryPanelTreeController.h"

#include "AppFramework/SketchDoc.h"

#include <algorithm>
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/panel/LibraryItemDrop.h"
#include "Library/panel/LibraryItemPreview.h"
#include "Library/panel/LibraryPanel.h"
#include "Library/panel/LibraryPanelController.h"
#include "Library/panel/LibraryPanelModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ImportExport/LibraryFiles.h"
#include "Utility/Localizer.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "orrin/Menus.h"
#include "Application/Application.h"

namespace tarvel {

namespace {

using Controller = LibraryPanelController;

// The entries of the context menus.
enum class Entry {
    kSeparator,
    kCut,
    kCopy,
    kPaste,
    kRename,
    kDelete,
    kNewSymbol,
    kNewFolder,
    kNewFont,
    kNewVideo,
    kMoveTo,
    kPrimaryEditor,
    kEditWith,
    kEdit,
    kEditClass,
    kPlay,
    kUpdate,
    kProperties,
    kSpriteSheet,
    kExpandAll,
    kCollapseAll,
    kExpandFolder,
    kCollapseFolder,
    kDuplicate,
    kComponentDefinition,
    kConvert,
    kExportSWF,
    kExportSWC,
    kExportPNG,
    kSharedLibrary,
    kSelectUnused,
};

struct EntryText {
    Entry entry;
    unsigned command;
    const char* key;
};

constexpr EntryText kEntryTexts[] = {
    {Entry::kCut, Controller::kCut, "$$$/IDS_DESCRIPTOR_CUT=Cut"},
    {Entry::kCopy, Controller::kCopy, "$$$/IDS_DESCRIPTOR_COPY=Copy"},
    {Entry::kPaste, Controller::kPaste, "$$$/IDS_DESCRIPTOR_PASTE=Paste"},
    {Entry::kRename, Controller::kRename, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_RENAME=Rename..."},
    {Entry::kDelete, Controller::kDelete, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_DELETE=Delete"},
    {Entry::kNewSymbol, Controller::kNewSymbol, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_NEWSYMBOL=New Symbol..."},
    {Entry::kNewFolder, Controller::kNewFolder, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_NEWFOLDER=New Folder"},
    {Entry::kNewFont, Controller::kNewFont, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_NEWFONT=New Font..."},
    {Entry::kNewVideo, Controller::kNewVideo, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_NEWVIDEO=New Video..."},
    {Entry::kMoveTo, Controller::kMoveToFolder, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_MOVETOFOLDER=Move to..."},
    {Entry::kPrimaryEditor, Controller::kPrimaryEditor, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EDIT=Edit"},
    {Entry::kEditWith, Controller::kEditWith, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EDIT_WITH=Edit with..."},
    {Entry::kEdit, Controller::kEdit, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EDIT=Edit"},
    {Entry::kEditClass, Controller::kEditClass, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EDIT_CLASS=Edit Class"},
    {Entry::kPlay, Controller::kPlay, "$$$/IDS_LIBOPTIONS_PLAY=Play"},
    {Entry::kUpdate, Controller::kUpdate, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_UPDATE=Update..."},
    {Entry::kProperties, Controller::kProperties,
     "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_PROPERTIES=Properties..."},
    {Entry::kSpriteSheet, Controller::kGenerateSpriteSheet,
     "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_GENERATE_SPRITE_SHEET=Generate Sprite Sheet..."},
    {Entry::kExpandAll, Controller::kExpandAllFolders,
     "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EXPANDALLFOLDERS=Expand All Folders"},
    {Entry::kCollapseAll, Controller::kCollapseAllFolders,
     "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_COLLAPSEALLFOLDERS=Collapse All Folders"},
    {Entry::kExpandFolder, Controller::kExpandFolder,
     "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EXPANDFOLDER=Expand Folder"},
    {Entry::kCollapseFolder, Controller::kCollapseFolder,
     "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_COLLAPSEFOLDER=Collapse Folder"},
    {Entry::kDuplicate, Controller::kDuplicate, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_DUPLICATE=Duplicate..."},
    {Entry::kComponentDefinition, Controller::kUserProperties,
     "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_USER_PROPERTIES=Component Definition..."},
    {Entry::kConvert, Controller::kConvertToCompiledClip,
     "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EXPORT_JV=Convert to Compiled Clip"},
    {Entry::kExportSWF, Controller::kExportSWF, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EXPORT_SWF=Export SWF..."},
    {Entry::kExportSWC, Controller::kExportSWC,
     "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EXPORT_SWC=Export SWC File..."},
    {Entry::kExportPNG, Controller::kExportPNGSequence,
     "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EXPORT_PNG_SEQUENCE=Export PNG Sequence..."},
    {Entry::kSharedLibrary, Controller::kLibraryProps,
     "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_LIBRARY_PROPS=Runtime Shared Library URL..."},
    {Entry::kSelectUnused, Controller::kSelectUnused,
     "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_SELECTUNUSEDITEMS=Select Unused Items"},
};

// An entry of a menu's list; `single` entries show only with one row.
struct Slot {
    Entry entry;
    bool single = false;
};

using E = Entry;
constexpr Slot kSep{E::kSeparator};

const std::vector<Slot>& EntriesOfKind(int kind)
{
    static const std::vector<Slot> bitmaps = {{E::kMoveTo}, kSep, {E::kPrimaryEditor, true}, {E::kEditWith, true},
                                              {E::kEditClass, true}, {E::kUpdate}, kSep, {E::kProperties},
                                              {E::kSpriteSheet}};
    static const std::vector<Slot> folder = {{E::kMoveTo},      kSep,           {E::kExpandFolder},
                                             {E::kCollapseFolder}, {E::kExpandAll}, {E::kCollapseAll}};
    static const std::vector<Slot> fonts = {{E::kMoveTo}, kSep, {E::kEditClass, true}, {E::kSeparator, true},
                                            {E::kProperties}};
    static const std::vector<Slot> mixed = {{E::kMoveTo},         kSep,
                                            {E::kPrimaryEditor, true}, {E::kEditClass, true},
                                            {E::kSeparator, true}, {E::kProperties},
                                            {E::kSpriteSheet}};
    static const std::vector<Slot> media = {{E::kMoveTo}, kSep, {E::kEditClass, true}, {E::kUpdate}, kSep,
                                            {E::kProperties}};
    static const std::vector<Slot> sounds = {{E::kMoveTo}, kSep,         {E::kEditClass, true}, {E::kPlay, true},
                                             {E::kUpdate}, kSep,         {E::kProperties}};
    static const std::vector<Slot> symbols = {
        {E::kDuplicate, true}, {E::kMoveTo},         kSep,
        {E::kEdit, true},      {E::kEditClass, true}, {E::kPlay, true},
        {E::kSeparator, true}, {E::kProperties},     {E::kComponentDefinition, true},
        {E::kConvert},         {E::kExportSWF, true}, {E::kExportSWC, true},
        {E::kExportPNG},       {E::kSpriteSheet}};
    static const std::vector<Slot> videos = {{E::kMoveTo}, kSep, {E::kPlay, true}, {E::kUpdate}, kSep,
                                             {E::kProperties}};
    static const std::vector<Slot> none = {{E::kSharedLibrary}, kSep, {E::kSelectUnused}, kSep, {E::kExpandAll},
                                           {E::kCollapseAll}};
    switch (kind) {
    case LibraryPanelModel::kLibraryMenuBitmaps: return bitmaps;
    case LibraryPanelModel::kLibraryMenuFolder: return folder;
    case LibraryPanelModel::kLibraryMenuFonts: return fonts;
    case LibraryPanelModel::kLibraryMenuMixed: return mixed;
    case LibraryPanelModel::kLibraryMenuMedia: return media;
    case LibraryPanelModel::kLibraryMenuSounds: return sounds;
    case LibraryPanelModel::kLibraryMenuSymbols: return symbols;
    case LibraryPanelModel::kLibraryMenuVideos: return videos;
    default: return none;
    }
}

const EntryText* TextOf(Entry entry)
{
    for (const EntryText& text : kEntryTexts)
        if (text.entry == entry)
            return &text;
    return nullptr;
}

} // namespace

LibraryPanelTreeController::LibraryPanelTreeController(LibraryItemTree* tree, LibraryPanel& panel)
    : LibraryItemTreeController(tree), m_panel(panel)
{
}

LibraryPanelTreeController::~LibraryPanelTreeController() = default;

void LibraryPanelTreeController::SelectionChangedHandler()
{
    if (!m_previous)
        m_previous = std::make_unique<TVectorOfLibraryItems>();
    if (!m_current)
        m_current = std::make_unique<TVectorOfLibraryItems>();
    CSketchDoc* doc = m_panel.GetDocument();
    LibraryPanelController* commands = m_panel.GetCommands();
    if (!doc || !commands)
        return;
    m_current->clear();
    GetTree()->GetSelectedItems(*m_current);
    CLibraryItem* last = m_current->empty() ? nullptr : m_current->back();
    const uint8_t modifiers = m_panel.GetEventModifiers();
    if (static_cast<const std::vector<CLibraryItem*>&>(*m_current) !=
        static_cast<const std::vector<CLibraryItem*>&>(*m_previous)) {
        commands->StopPreviewPlay();
        CLibraryController* library = doc->GetLibraryController();
        if (m_current->empty()) {
            if (library)
                library->Select(*m_current);
            commands->PreviewThis(nullptr);
        } else {
            CString path;
            last->GetLibraryPath(path);
            TransactionDescriptor descriptor(kEditSelectLibraryItems);
            // Shift or Control extends the selection: the step says so.
            if (modifiers & (nubraui::ui::kModShift | nubraui::ui::kModControl))
                descriptor.SetArguments(2, path, false);
            else
                descriptor.SetArguments(1, path);
            TransactionBlock block(doc->GetUndoContext());
            block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
            try {
                if (library)
                    library->Select(*m_current);
                commands->PreviewThis(last->IsPreviewable() ? last : nullptr);
            } catch (...) {
                block.AbortTransaction(nullptr);
                throw;
            }
            block.EndTransaction();
        }
        std::swap(m_previous, m_current);
    }
    // An Option-click plays the item at once; the tree keeps the focus.
    if (last && (modifiers & nubraui::ui::kModOption) && !commands->IsPreviewPlaying()) {
        commands->StartPreviewPlay(commands->GetSingleSelectedItem());
        commands->SetFocusToLibraryItemTree();
    }
}

void LibraryPanelTreeController::DeleteSelectedRowItems()
{
    if (LibraryPanelController* commands = m_panel.GetCommands())
        commands->DeleteSelectedItems();
}

void LibraryPanelTreeController::SetFocusToSearchBox()
{
    m_panel.FocusSearch();
}

void LibraryPanelTreeController::ItemExpandedHandler(CLibraryItem* item, bool expanded)
{
    if (item && item->CanBeParent() && (item->IsExpanded() != 0) != expanded)
        LibraryPanelModel::SetLibraryItemExpand(m_panel.GetDocument(), item, expanded);
}

void LibraryPanelTreeController::DoubleClickHandler(CLibraryItem* item)
{
    LibraryItemTree* tree = GetTree();
    LibraryPanelController* commands = m_panel.GetCommands();
    if (!tree || !item || !commands)
        return;
    if (item->CanBeParent()) {
        tree->ToggleItemExpand(item);
        const auto* row = tree->GetTreeRow(item);
        ItemExpandedHandler(item, row && row->IsOpen());
        m_panel.TreeChanged();
        return;
    }
    CLibraryItem* selected = commands->GetSingleSelectedItem();
    if (!LibraryItemCanBeEdited(item) || !selected)
        return;
    if (EditLibraryItem(selected)) {
        commands->SelectAndRevealItem(selected);
        commands->SetFocusToLibraryItemTree();
    }
}

bool LibraryPanelTreeController::ContextMenuHandler(nubraui::ui::PointF point, nubraui::ui::UI_Node& node)
{
    LibraryItemTree* tree = GetTree();
    if (!tree)
        return false;
    TVectorOfLibraryItems items;
    tree->GetSelectedItems(items);
    PopulateLibraryContextMenu(LibraryPanelModel::DetermineContextMenuForLibraryItems(items), point, node);
    return true;
}

std::shared_ptr<orrin::uisupport::Menu> LibraryPanelTreeController::BuildLibraryContextMenu(int kind)
{
    auto menu = std::make_shared<orrin::uisupport::Menu>(u"LibraryContextMenu", u"");
    LibraryPanelController* commands = m_panel.GetCommands();
    if (!commands)
        return menu;
    const bool none = kind == LibraryPanelModel::kLibraryMenuNone;
    const bool single = !none && GetTree()->GetSelCount() == 1;
    std::vector<Slot> slots;
    if (none)
        slots = {{E::kPaste}, kSep, {E::kNewSymbol}, {E::kNewFolder}, {E::kNewFont}, {E::kNewVideo}, kSep};
    else
        slots = {{E::kCut}, {E::kCopy}, {E::kPaste}, kSep, {E::kRename, true}, {E::kDelete}};
    const std::vector<Slot>& own = EntriesOfKind(kind);
    slots.insert(slots.end(), own.begin(), own.end());
    for (const Slot& slot : slots) {
        if (slot.single && !single)
            continue;
        if (slot.entry == E::kSeparator) {
            menu->AppendSeparator();
            continue;
        }
        const EntryText* text = TextOf(slot.entry);
        if (!text)
            continue;
        CString label;
        const bool enabled = commands->IsCommandEnabled(text->command, &label);
        std::u16string shown = LoadLocalizedText(text->key);
        if ((text->command == LibraryPanelController::kPlay || text->command == LibraryPanelController::kPrimaryEditor) &&
            !label.IsEmpty())
            shown = label.GetString();
        const int index = menu->GetItemCount();
        menu->InsertItem(index, shown, static_cast<std::int32_t>(text->command));
        menu->EnableItem(index, enabled);
    }
    return menu;
}

void LibraryPanelTreeController::PopulateLibraryContextMenu(int kind, nubraui::ui::PointF point,
                                                            nubraui::ui::UI_Node& node)
{
    LibraryPanelController* commands = m_panel.GetCommands();
    if (!commands)
        return;
    const std::shared_ptr<orrin::uisupport::Menu> menu = BuildLibraryContextMenu(kind);
    const std::int32_t chosen = nubraui::ui::UI_DoContextMenu(*menu, &node, point);
    // Only an entry that was on and enabled runs.
    const int index = menu->FindItemByCommand(chosen);
    if (chosen > 0 && index >= 0 && menu->GetItem(index).enabled)
        commands->HandleMenuCommands(static_cast<unsigned>(chosen));
}

bool LibraryPanelTreeController::AllowDrop(CSketchDoc* targetDoc, CLibraryItem* target, CSketchDoc* source,
                                           const TVectorOfLibraryItems& items)
{
    LibraryPanelController* commands = m_panel.GetCommands();
    if (!commands || !commands->EditableLibrary() || !targetDoc)
        return false;
    return tarvel::AllowDrop(targetDoc, target, source, &items);
}

void LibraryPanelTreeController::DropItems(CSketchDoc* doc, CLibraryItem* target, const TVectorOfLibraryItems& items)
{
    if (!doc)
        return;
    const TLibraryItemID folder = target ? target->GetID() : kNoParentID;
    // The drag brings the dragged folders' contents too: they stay in their
    // folders, which move.
    TVectorOfLibraryItems top;
    for (CLibraryItem* item : items)
        if (item && !items.ContainsItemWithID(item->GetParentID()))
            top.push_back(item);
    const bool moved = LibraryPanelModel::MoveItemsToFolder(doc, top, folder);
    if (moved && target && target->CanBeParent() && !target->IsExpanded()) {
        if (CLibraryController* library = doc->GetLibraryController())
            library->Select(TVectorOfLibraryItems(target));
        m_panel.Sync();
        GetTree()->DeselectAllRows(false);
        GetTree()->SelectItems(TVectorOfLibraryItems(target), true, true);
    }
    doc->RefreshLibraryWindoid();
    m_panel.Sync();
}

bool LibraryPanelTreeController::AllowDropFiles(const std::vector<std::u16string>& files,
                                                const std::vector<std::u16string>&)
{
    LibraryPanelController* commands = m_panel.GetCommands();
    return !files.empty() && commands && commands->EditableLibrary();
}

void LibraryPanelTreeController::DropFiles(const std::vector<std::u16string>& files,
                                           const std::vector<std::u16string>&, const TLibraryItemID& folder)
{
    CSketchDoc* doc = m_panel.GetDocument();
    CLibraryController* library = doc ? doc->GetLibraryController() : nullptr;
    if (!library || !LibraryPanelController::StageViewFor(doc))
        return;
    for (const std::u16string& file : files) {
        std::vector<CLibraryItem*> before;
        doc->BuildLibraryItemList(before, 15);
        CString name;
        if (!DoFileImportToLibraryForXKS(doc, CString(file.c_str()), name))
            continue;
        // The new items go into the folder the files were dropped on.
        std::vector<CLibraryItem*> after;
        doc->BuildLibraryItemList(after, 15);
        for (CLibraryItem* item : after)
            if (item && !item->CanBeParent() && std::find(before.begin(), before.end(), item) == before.end()) {
                item->SetParentID(folder);
                library->Add(item);
            }
    }
    doc->SetModifiedFlag(true);
    doc->RefreshLibraryWindoid();
    m_panel.Sync();
}

void LibraryPanelTreeController::HandleEditCut()
{
    if (LibraryPanelController* commands = m_panel.GetCommands())
        commands->MFCSHim_UnifiedOrrinCmdDispatch(LibraryPanelController::kCut, nullptr);
}

void LibraryPanelTreeController::HandleEditCopy()
{
    if (LibraryPanelController* commands = m_panel.GetCommands())
        commands->MFCSHim_UnifiedOrrinCmdDispatch(LibraryPanelController::kCopy, nullptr);
}

void LibraryPanelTreeController::HandleEditPaste()
{
    if (LibraryPanelController* commands = m_panel.GetCommands())
        commands->MFCSHim_UnifiedOrrinCmdDispatch(LibraryPanelController::kPaste, nullptr);
}

CSketchView* LibraryPanelTreeController::ViewForUndo() const
{
    CSketchDoc* doc = m_panel.GetDocument();
    if (!m_panel.IsExternal() && doc && doc->GetCurrentUndo()) {
        // A library step keeps its edit type as its kind, a step of the
        // stage in its descriptor.
        const CUndoTransaction* last = doc->GetCurrentUndo();
        const int type = last->GetDescriptor().GetEditType() ? last->GetDescriptor().GetEditType() : last->m_kind;
        if (type >= kFirstLibraryEditType && type <= kLastLibraryEditType)
            if (CSketchView* view = LibraryPanelController::StageViewFor(doc))
                return view;
    }
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetActiveSketchView() : nullptr;
}

void LibraryPanelTreeController::HandleEditUndo()
{
    if (CSketchView* view = ViewForUndo()) {
        view->HandleEditUndo();
        m_panel.Sync();
    }
}

void LibraryPanelTreeController::HandleEditRedo()
{
    CSketchView* view = ViewForUndo();
    CString text;
    if (view && view->CanEditRedo(text)) {
        view->HandleEditRedo();
        m_panel.Sync();
    }
}

} // namespace tarvel
