/*
 * Drives the library panel: it turns tree selections, toolbar buttons and command ids into changes
 * to the document's library, then brings the rows and the preview back in line. A command id goes
 * through one dispatcher, which either fills in a menu record or, if the command's enabler agrees,
 * runs its handler. Handlers take the selection from the tree, hand the work to the library, the
 * model or a dialog, and commonly follow up with Sync(), a selection and a return of focus.
 * Broadcasts from the application and from the followed document arrive as messages that attach,
 * detach, resync or grey the panel. Modal work raises a dialog flag shared by all controllers, and
 * it must be raised after the enabler has been asked, not before.
 */
#include "Library/panel/LibraryPanelController.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/LaunchAndEdit.h"
#include "SketchView/LaunchAndEditLibraryItem.h"
#include "Alerts/Alerts.h"
#include "Dialogs/LinkagePropertiesDialog.h"
#include "Dialogs/SharedLibraryURLDialog.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/panel/LibraryItemPreview.h"
#include "Library/panel/LibraryItemTree.h"
#include "Library/panel/LibraryPanel.h"
#include "Library/panel/LibraryPanelModel.h"
#include "Library/panel/LibrarySelector.h"
#include "Dialogs/MoveToFolderDialog.h"
#include "TarvelDialogs/UserPropertiesIlskDialog.h"
#include "TarvelDialogs/BitmapPropertiesDialog.h"
#include "TarvelDialogs/MultipleItemsEditDialog.h"
#include "TarvelDialogs/SoundPropertiesDialog.h"
#include "TarvelDialogs/SoundSettingsIlskDialog.h"
#include "TarvelDialogs/VideoPropertiesIlskDialog.h"
#include "Dialogs/FontEmbeddingIlskDialog.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/FontElem.h"
#include "TarvelDialogs/SymbolPropertiesDialog.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/MediaSound.h"
#include "SWFExport/SymbolExport.h"
#include "TarvelDialogs/GenerateSpriteSheetDialogData.h"
#include "TarvelDialogs/GenerateSpriteSheetDialogModel.h"
#include "Utility/Localizer.h"
#include "mivrel/CmdUI.h"
#include "orrin/Commands.h"
#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"
#include "AppDocuments/SketchViewPanelHost.h"
#include "AppDocuments/Documents.h"
#include "AppMessages/Messages.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "orrin/AppBase.h"

#include <algorithm>

namespace tarvel {

namespace {

// These numbers are handed to TransactionDescriptor by ExpandCollapseAllFolders() and
// SelectUnusedItems() to tell their transactions apart.
constexpr int kEditExpandAllFolders = 198;
constexpr int kEditSelectUnused = 199;

// Sets the shared dialog flag for the length of a command, whichever way
// the command ends.
class DialogFlagScope {
public:
    // The old value is kept rather than assumed false, so scopes can nest: an inner scope saves
    // true and puts back true, and the flag drops when the outer one ends.
    DialogFlagScope() : m_was(LibraryPanelController::m_dialogIsOpen) { LibraryPanelController::m_dialogIsOpen = true; }
    ~DialogFlagScope() { LibraryPanelController::m_dialogIsOpen = m_was; }
    // A copy would restore the saved value a second time, possibly while another scope still needs
    // the flag raised.
    DialogFlagScope(const DialogFlagScope&) = delete;
    DialogFlagScope& operator=(const DialogFlagScope&) = delete;

private:
    bool m_was;
};

CDocumentPage* AsPage(CLibraryItem* item)
{
    // The kind test comes before the cast, and a null item gives null, so callers can pass
    // GetSingleSelectedItem() straight in without a check of their own.
    return item && item->IsLibraryDocumentPage() ? dynamic_cast<CDocumentPage*>(item) : nullptr;
}

CMediaBits* AsBits(CLibraryItem* item)
{
    // The kind is settled in two steps: the item must be a media element, then the element must
    // report itself as bits. That second answer is what the unchecked static_cast relies on. The
    // sound and video helpers below follow the same pattern.
    auto* media = item && item->IsLibraryMediaElem() ? dynamic_cast<CMediaElem*>(item) : nullptr;
    return media && media->IsMediaBits() ? static_cast<CMediaBits*>(media) : nullptr;
}

CMediaSound* AsSound(CLibraryItem* item)
{
    auto* media = item && item->IsLibraryMediaElem() ? dynamic_cast<CMediaElem*>(item) : nullptr;
    return media && media->IsMediaSound() ? static_cast<CMediaSound*>(media) : nullptr;
}

CMediaVideoStream* AsVideo(CLibraryItem* item)
{
    auto* media = item && item->IsLibraryMediaElem() ? dynamic_cast<CMediaElem*>(item) : nullptr;
    return media && media->IsMediaVideoStream() ? static_cast<CMediaVideoStream*>(media) : nullptr;
}

CFontElem* AsFont(CLibraryItem* item)
{
    return item && item->IsLibraryFont() ? dynamic_cast<CFontElem*>(item) : nullptr;
}

bool IsMovieClip(CLibraryItem* item)
{
    // Components pass this test too, since they are movie clips; IsPlainSymbol() is the stricter
    // test that turns them away.
    CDocumentPage* page = AsPage(item);
    return page && page->IsSymbol() && page->GetSymbolType() == CDocumentPage::kMovieClip;
}

bool IsComponent(CDocumentPage* page)
{
    return page && page->GetPropertySymbol().IsSmart();
}

// A graphic, a button, or a movie clip that is not a component.
bool IsPlainSymbol(CLibraryItem* item)
{
    CDocumentPage* page = AsPage(item);
    if (!page || !page->IsSymbol())
        return false;
    // The component test matters for movie clips alone: a graphic or a button passes whatever its
    // property symbol says.
    const int type = page->GetSymbolType();
    return type == CDocumentPage::kGraphic || type == CDocumentPage::kButton ||
           (type == CDocumentPage::kMovieClip && !IsComponent(page));
}

// The shell's Edit commands by name and the standard ids they stand for.
struct EditCommand {
    const char16_t* name;
    unsigned standard;
};
// Names are matched to ids at run time through the command registry, so the shell's numbers for
// these commands need not equal the panel's own.
constexpr EditCommand kEditCommands[] = {
    {u"Edit.Cut", LibraryPanelController::kCut},
    {u"Edit.Copy", LibraryPanelController::kCopy},
    {u"Edit.Paste", LibraryPanelController::kPaste},
    {u"Edit.SelectAll", LibraryPanelController::kSelectAll},
};

unsigned StandardIdOf(std::int32_t id)
{
    // Translates the shell's id for a named Edit command into the panel's id. Other ids come back
    // unchanged, so ids that are already the panel's own pass through. Id 0 is kept from matching
    // a table entry and also comes back as 0.
    const auto& registry = orrin::uisupport::CommandRegistry::Get();
    for (const EditCommand& command : kEditCommands)
        if (registry.CommandIDForName(command.name) == id && id != 0)
            return command.standard;
    return static_cast<unsigned>(id);
}

} // namespace

LibraryPanelController::LibraryPanelController(LibraryPanel* panel) : m_panel(panel)
{
    // These four subscriptions do not depend on which document is shown. Those tied to one
    // document are made in ListenToDocument(), and view activations are followed from
    // ConnectControls() on.
    Listener<const orrin::app::DocStatusMessage&>::ListenTo(orrin::app::DocumentApplication::GetDocStatusNotifier());
    Listener<const ksadocmodel::messaging::GuideMovedMessage&>::ListenTo(
        ksadocmodel::messaging::GetGuideMovedMessageBroadcaster());
    Listener<const ksadocmodel::messaging::ExportInvisibleLayersUpdatedMessage&>::ListenTo(
        ksadocmodel::messaging::GetExportInvisibleLayersUpdatedMessageBroadcaster());
    Listener<const kestopro::messaging::UnlinkKsDocumentMessage&>::ListenTo(
        kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster());
}

LibraryPanelController::~LibraryPanelController()
{
    // Activations are unregistered here by hand, because they were registered with the application
    // and not through a Listener base. The application is looked up again and may be gone by now,
    // in which case there is nothing to unregister from.
    if (m_followsActivations)
        if (kestopro::Application* app = kestopro::Application::Get())
            if (app->IsRegisteredForDocumentViewActivationChangedMessage(*this))
                app->UnregisterForDocumentViewActivationChangedMessage(*this);
}

void LibraryPanelController::ConnectControls()
{
    // Can be called more than once: the registration test keeps a second call from registering the
    // controller twice.
    kestopro::Application* app = kestopro::Application::Get();
    if (!app || !m_panel)
        return;
    if (!app->IsRegisteredForDocumentViewActivationChangedMessage(*this))
        app->RegisterForDocumentViewActivationChangedMessage(*this);
    m_followsActivations = true;
    // The grey state is set at once from the current view, because activation messages tell of
    // later changes and not of the view that is already active.
    if (m_panel->IsExternal())
        m_panel->SetGrayForView(m_panel->ShouldGrayForView());
    else
        m_panel->SetGrayForView(!app->GetActiveSketchView());
}

void LibraryPanelController::ListenToDocument(CSketchDoc* doc)
{
    // All five are stopped before any is started, so after a change from document A to document B
    // nothing from A still reaches the panel. A null document leaves the controller listening to
    // none of them.
    Listener<const InvalidateItemListMessage&>::StopListening();
    Listener<const LibraryItemChangedMessage&>::StopListening();
    Listener<const SelectAndRevealItemInLibraryMessage&>::StopListening();
    Listener<const ::DocumentTitleChangedMessage&>::StopListening();
    Listener<const LibraryFilterChangedMessage&>::StopListening();
    if (!doc)
        return;
    if (CLibraryController* library = doc->GetLibraryController()) {
        Listener<const InvalidateItemListMessage&>::ListenTo(library->m_itemListBroadcaster);
        Listener<const LibraryItemChangedMessage&>::ListenTo(library->m_itemChangedBroadcaster);
        Listener<const SelectAndRevealItemInLibraryMessage&>::ListenTo(library->m_revealBroadcaster);
    }
    Listener<const ::DocumentTitleChangedMessage&>::ListenTo(doc->GetTitleChangedBroadcaster());
    Listener<const LibraryFilterChangedMessage&>::ListenTo(doc->GetLibraryFilterBroadcaster());
}

void LibraryPanelController::SwitchLibraryToDocument(CSketchDoc* doc)
{
    // A document opened only as a library never becomes the one a panel
    // follows.
    if (!m_panel || m_panel->IsExternal() || !doc || doc->IsOpenedAsLibrary())
        return;
    // The newly active document always joins the selector's list; a pinned
    // panel keeps its own document.
    m_panel->AttachSketchDoc(doc, false);
    // The panel's document is read after the attach, so the selector is set to what the panel
    // really shows and not to the document that was just announced.
    if (LibrarySelectorToolbar* toolbar = m_panel->GetToolbar(); toolbar && toolbar->IsDocPinned())
        toolbar->SelectSketchDoc(m_panel->GetDocument());
}

void LibraryPanelController::AddSymbolButtonChanged()
{
    // The toolbar buttons call their handlers directly and so skip the dispatcher's
    // IsCommandEnabled() test. This guard and the checks inside the handler take its place.
    if (NoDialog())
        AddNewSymbol();
}

void LibraryPanelController::AddFolderButtonChanged()
{
    if (NoDialog())
        AddNewFolder();
}

void LibraryPanelController::PropertiesButtonChanged()
{
    if (NoDialog())
        EditProperties();
}

void LibraryPanelController::DeleteButtonChanged()
{
    if (NoDialog())
        DeleteSelectedItems();
}

void LibraryPanelController::FilterTree(const std::u16string& text)
{
    LibraryItemTree* tree = Tree();
    if (!tree || !m_panel)
        return;
    // An edit in progress is closed first, because the row it sits in is about to be thrown away
    // with the others.
    if (tree->GetEditRow())
        tree->EndEditCellOfRow();
    // The selected item is remembered before the rows go, since emptying the tree takes the
    // selected row with it.
    CLibraryItem* selected = tree->GetSingleSelectedItem();
    tree->SetFilter(text.c_str());
    // A search always builds the rows again.
    tree->EmptyTree();
    m_panel->Sync();
    // The selection comes back if the item still has a row under the new filter; otherwise nothing
    // is reselected.
    if (selected && tree->GetTreeRow(selected)) {
        SelectAndRevealItem(selected);
        m_panel->TreeChanged();
    }
}

void LibraryPanelController::FilterEditChangedInteractive(const std::u16string& text)
{
    FilterTree(text);
}

void LibraryPanelController::FilterEditChanged(const std::u16string& text)
{
    // Text that is not empty has no effect here, because FilterEditChangedInteractive() filters on
    // it. Empty text resets the filter.
    if (text.empty())
        FilterTree(text);
}

void LibraryPanelController::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    if (!m_panel)
        return;
    // An external library's panel keeps its own document and its own rule.
    if (m_panel->IsExternal()) {
        m_panel->SetGrayForView(m_panel->ShouldGrayForView());
        return;
    }
    CSketchView* view = message.GetSketchView();
    // Another kind of view (a script's) greys the panel; a stage view
    // brings it back. A drawing announced before its stage exists changes
    // nothing.
    if (!view) {
        if (message.GetView() && !message.GetView()->IsKsDocumentView())
            m_panel->SetGrayForView(true);
        return;
    }
    m_panel->SetGrayForView(false);
    SwitchLibraryToDocument(view->GetDocument());
}

void LibraryPanelController::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    // Documents of other kinds, and a message without a document, end up as a null doc and are
    // ignored.
    auto* ks = dynamic_cast<kestopro::KsDocument*>(message.GetDocument());
    CSketchDoc* doc = ks ? ks->GetSketchDoc() : nullptr;
    if (!m_panel || !doc)
        return;
    // Closing is tested first, so a message that reports both states detaches the document and
    // does not attach it again.
    if (message.IsClosing())
        m_panel->DetachSketchDoc(doc);
    else if (message.BecameActive())
        SwitchLibraryToDocument(doc);
}

void LibraryPanelController::ListenToMessage(const InvalidateItemListMessage& message)
{
    if (!m_panel)
        return;
    // While a name is typed in place the rows are rebuilt once the edit is
    // over.
    LibraryItemTree* tree = Tree();
    // Rows are rebuilt at once in one case out of four: an immediate resync was asked for and no
    // name is being edited. The other three wait for the scheduled sync.
    if (message.resyncNow && !(tree && tree->GetEditRow()))
        m_panel->Sync();
    else
        m_panel->ScheduleSync();
}

void LibraryPanelController::ListenToMessage(const LibraryItemChangedMessage&)
{
    // A changed item may sort elsewhere: the rows are refreshed together.
    if (m_panel)
        m_panel->ScheduleSync();
}

void LibraryPanelController::ListenToMessage(const SelectAndRevealItemInLibraryMessage& message)
{
    if (!m_panel || !message.item)
        return;
    // The rows are brought up to date first: the item may be new.
    m_panel->Sync();
    // The search field is left before the item is selected, and the sync above has already given a
    // new item its row.
    m_panel->LeaveSearchField();
    SelectAndRevealItem(message.item);
    m_panel->TreeChanged();
}

void LibraryPanelController::RefreshPreview()
{
    LibraryItemPreview* preview = m_panel ? m_panel->GetPreview() : nullptr;
    if (CLibraryItem* item = preview ? preview->GetItem() : nullptr) {
        // Clearing the preview first makes the second call a change from nothing to the item,
        // rather than a repeat of the item already shown. Both the guide and the invisible-layers
        // messages use this to redraw.
        preview->PreviewThis(nullptr);
        preview->PreviewThis(item);
    }
}

void LibraryPanelController::ListenToMessage(const ksadocmodel::messaging::GuideMovedMessage&)
{
    RefreshPreview();
}

void LibraryPanelController::ListenToMessage(const ksadocmodel::messaging::ExportInvisibleLayersUpdatedMessage&)
{
    RefreshPreview();
}

void LibraryPanelController::ListenToMessage(const ::DocumentTitleChangedMessage&)
{
    if (m_panel)
        m_panel->HandleDocumentTitleChanged();
}

void LibraryPanelController::ListenToMessage(const LibraryFilterChangedMessage&)
{
    if (m_panel)
        m_panel->ClearFilter(true);
}

void LibraryPanelController::ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message)
{
    auto* ks = dynamic_cast<kestopro::KsDocument*>(message.document);
    // An unlinked document leaves the panel through the same call as one that is closing.
    if (m_panel && ks && ks->GetSketchDoc())
        m_panel->DetachSketchDoc(ks->GetSketchDoc());
}

CSketchDoc* LibraryPanelController::Document() const
{
    // A non-null result here, or from Tree() or GetSingleSelectedItem(), also proves that m_panel
    // is set. Many methods below rely on this and use m_panel without testing it again.
    return m_panel ? m_panel->GetDocument() : nullptr;
}

LibraryItemTree* LibraryPanelController::Tree() const
{
    return m_panel ? m_panel->GetTree() : nullptr;
}

CSketchView* LibraryPanelController::StageViewFor(CSketchDoc* doc)
{
    // Finds the stage view that belongs to the given document, which need not be the active view.
    // Handlers use it so that a pinned panel works on its own document and not on the one in
    // front.
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetSketchViewForSketchDoc(doc) : nullptr;
}

bool LibraryPanelController::EditableLibrary() const
{
    CSketchDoc* doc = Document();
    // The base condition of the commands that change the library: a document is shown, it was not
    // opened as an external library, and it has a stage view. The document test comes first
    // because it also vouches for m_panel in the next term.
    return doc && !m_panel->IsExternal() && !doc->IsOpenedAsLibrary() && StageViewFor(doc);
}

CLibraryItem* LibraryPanelController::GetSingleSelectedItem() const
{
    LibraryItemTree* tree = Tree();
    return tree ? tree->GetSingleSelectedItem() : nullptr;
}

void LibraryPanelController::GetSelectedItems(TVectorOfLibraryItems& out) const
{
    // Without a tree the list is left as the caller passed it, which for the callers here means
    // empty.
    if (LibraryItemTree* tree = Tree())
        tree->GetSelectedItems(out);
}

bool LibraryPanelController::LibraryItemsEmpty() const
{
    LibraryItemTree* tree = Tree();
    // A missing tree or document counts as empty, so callers can treat "no library" and "no items"
    // alike.
    return !tree || !Document() || tree->NumItemsInTree() == 0;
}

TLibraryItemID LibraryPanelController::TargetFolder() const
{
    // New items go beside the selected item, in its parent, even when the selected item is itself
    // a folder. Without a single selected item they go to the top level.
    CLibraryItem* item = GetSingleSelectedItem();
    return item ? item->GetParentID() : kNoParentID;
}

// ---------------------------------------------------------------------------
// Preview and tree helpers

void LibraryPanelController::SelectAndRevealItem(CLibraryItem* item, bool quiet)
{
    LibraryItemTree* tree = Tree();
    if (!tree || !item)
        return;
    // The quiet path does the steps one by one: the old selection goes, the item's row is
    // revealed, then it is selected. SelectUnusedItems() uses the same order for several items.
    if (quiet) {
        tree->DeselectAllRows(false);
        tree->RevealItems(TVectorOfLibraryItems(item));
        tree->SelectItems(TVectorOfLibraryItems(item), true, true);
    } else {
        tree->SelectAndRevealItem(item);
    }
    m_panel->TreeChanged();
    // Both paths set the preview here, so callers need not do it themselves.
    PreviewThis(item);
}

void LibraryPanelController::PreviewThis(CLibraryItem* item)
{
    if (LibraryItemPreview* preview = m_panel ? m_panel->GetPreview() : nullptr)
        preview->PreviewThis(item);
}

void LibraryPanelController::StartPreviewPlay(CLibraryItem* item)
{
    if (LibraryItemPreview* preview = m_panel ? m_panel->GetPreview() : nullptr)
        preview->StartPreviewPlay(item);
}

void LibraryPanelController::StopPreviewPlay()
{
    if (LibraryItemPreview* preview = m_panel ? m_panel->GetPreview() : nullptr)
        preview->StopPreviewPlay();
}

bool LibraryPanelController::IsPreviewPlaying() const
{
    LibraryItemPreview* preview = m_panel ? m_panel->GetPreview() : nullptr;
    return preview && preview->IsPreviewPlaying();
}

void LibraryPanelController::StartNameEdit(CLibraryItem* item)
{
    if (LibraryItemTree* tree = Tree(); tree && item) {
        // The item needs a row to be edited in, so a caller that has just made the item must sync
        // and reveal it first, as AddNewFolder() does.
        tree->StartNameEdit(item);
        m_panel->TreeChanged();
    }
}

void LibraryPanelController::SetFocusToLibraryItemTree()
{
    if (m_panel)
        m_panel->FocusTree();
}

// ---------------------------------------------------------------------------
// Enablers

bool LibraryPanelController::NewItemEnabled()
{
    return EditableLibrary() && NoDialog();
}

bool LibraryPanelController::CutSelectedItemsEnabled()
{
    LibraryItemTree* tree = Tree();
    // Copy, Delete and Move to Folder all answer with this result, so a condition added here
    // changes four commands.
    return EditableLibrary() && tree && tree->HasSelectedItems() && NoDialog();
}

bool LibraryPanelController::CopySelectedItemsEnabled()
{
    return CutSelectedItemsEnabled();
}

bool LibraryPanelController::PasteEnabled()
{
    return EditableLibrary() && NoDialog();
}

bool LibraryPanelController::DeleteSelectedItemsEnabled()
{
    return CutSelectedItemsEnabled();
}

bool LibraryPanelController::MoveSelectedItemsToFolderEnabled()
{
    return CutSelectedItemsEnabled();
}

bool LibraryPanelController::ExpandAllFoldersEnabled()
{
    LibraryItemTree* tree = Tree();
    // Expanding and collapsing ask for a document rather than for EditableLibrary(), so an
    // external library's folders can be opened and closed too.
    return tree && Document() && tree->AnyFoldersExpandCollapse(false);
}

bool LibraryPanelController::CollapseAllFoldersEnabled()
{
    LibraryItemTree* tree = Tree();
    return tree && Document() && tree->AnyFoldersExpandCollapse(true);
}

bool LibraryPanelController::ExpandSelectedFolderEnabled()
{
    LibraryItemTree* tree = Tree();
    CLibraryItem* item = GetSingleSelectedItem();
    // The tree needs no null test of its own: an item can come from GetSingleSelectedItem() only
    // when there is a tree.
    const auto* row = item ? tree->GetTreeRow(item) : nullptr;
    return row && item->CanBeParent() && !row->IsOpen() && tree->ItemHasChild(item);
}

bool LibraryPanelController::CollapseSelectedFolderEnabled()
{
    LibraryItemTree* tree = Tree();
    CLibraryItem* item = GetSingleSelectedItem();
    const auto* row = item ? tree->GetTreeRow(item) : nullptr;
    // The exact counterpart of ExpandSelectedFolderEnabled(), differing in the row's open state.
    // At most one of the two is enabled for a row, which is why the dispatcher can send both
    // commands to the same toggle.
    return row && item->CanBeParent() && row->IsOpen() && tree->ItemHasChild(item);
}

bool LibraryPanelController::EditSelectedItemEnabled()
{
    if (!EditableLibrary() || !NoDialog())
        return false;
    CLibraryItem* item = GetSingleSelectedItem();
    if (!item || !item->IsEditable())
        return false;
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* active = app ? app->GetActiveSketchView() : nullptr;
    // A symbol whose page is already open on the active stage is not offered for editing, since
    // that would lead back to where the user is. Items that are not pages skip this comparison.
    return !(active && AsPage(item) && active->GetPage() == AsPage(item));
}

bool LibraryPanelController::EditSelectedItemClassEnabled()
{
    // The class file dialog is not there yet.
    return false;
}

bool LibraryPanelController::EditPropertiesEnabled()
{
    // Several items are judged before the single-item tests, because those need one selected item
    // and would refuse a multiple selection.
    if (SeveralItemsSelected())
        return EditableLibrary() && NoDialog() && SeveralItemsEditable();
    // Only a symbol's, a bitmap's and a sound's dialogs are there yet (not
    // a video's or a font's).
    CLibraryItem* item = GetSingleSelectedItem();
    if (!EditableLibrary() || LibraryItemsEmpty() || !NoDialog() || !item || !item->HasProperties())
        return false;
    // A font's dialog works on a stage view of the font's own document (the
    // active one could show another document, whose library would get a
    // new font instead).
    if (AsFont(item))
        return StageViewFor(Document()) != nullptr;
    // Each kind accepted here has its own branch in OpenItemPropertiesDialog(), so the two must
    // change together. A page that is not a symbol is refused, although that function would open
    // the symbol dialog for any page.
    return (AsPage(item) && AsPage(item)->IsSymbol()) || AsBits(item) || AsSound(item) || AsVideo(item);
}

bool LibraryPanelController::SeveralItemsSelected()
{
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    // No selection and a single item both give false, so a false answer does not mean that an item
    // is selected.
    return items.size() > 1;
}

bool LibraryPanelController::SeveralItemsEditable()
{
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    // The multiple-edit manager decides, so a mixed selection is accepted or refused in one place
    // for both Properties and Linkage.
    return CEditMultipleManager::EnablePropertiesCommand(&items);
}

bool LibraryPanelController::EditLinkageEnabled()
{
    if (SeveralItemsSelected())
        return EditableLibrary() && !LibraryItemsEmpty() && SeveralItemsEditable();
    // One symbol, bitmap or sound: a compiled clip's dialog is not there
    // yet. The dialog flag is not consulted.
    CLibraryItem* item = GetSingleSelectedItem();
    if (!EditableLibrary() || LibraryItemsEmpty() || !item || !item->HasLinkage() || !item->GetLinkageProps())
        return false;
    // A page is decided here, symbol or not, and does not fall through to the media test.
    if (CDocumentPage* page = AsPage(item))
        return page->IsSymbol();
    auto* media = item->IsLibraryMediaElem() ? dynamic_cast<CMediaElem*>(item) : nullptr;
    return media && (media->IsMediaBits() || media->IsMediaSound());
}

bool LibraryPanelController::UpdateSelectedItemsEnabled()
{
    if (!EditableLibrary() || !NoDialog())
        return false;
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    // One updatable item is enough. UpdateSelectedItems() still passes on the whole selection, so
    // the list it sends can also hold items that cannot be updated.
    return std::any_of(items.begin(), items.end(), [](CLibraryItem* item) { return item && item->IsUpdatable(); });
}

bool LibraryPanelController::ConvertSelectedItemToCompiledClipEnabled()
{
    if (!EditableLibrary())
        return false;
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    // Remembers whether a movie clip was seen, since folders are skipped without counting. A
    // folder and two clips give true, a folder alone gives false, and a clip with a bitmap gives
    // false at the bitmap.
    bool any = false;
    for (CLibraryItem* item : items) {
        if (item->IsLibraryFolder())
            continue;
        if (!IsMovieClip(item))
            return false;
        any = true;
    }
    return any;
}

bool LibraryPanelController::GenerateSpriteSheetEnabled()
{
    // A symbol or a bitmap among the selection (folders with their
    // contents) that can go onto a sheet; an external library's are not
    // offered.
    if (!EditableLibrary())
        return false;
    CSketchDoc* doc = Document();
    CLibraryController* library = doc ? doc->GetLibraryController() : nullptr;
    if (!library)
        return false;
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    // Widens the list from the selected rows to what lies inside selected folders, so a folder
    // alone can enable the command.
    library->BuildInclusiveList(items);
    // The first item that yields sheet data settles the answer. An item without the visitor
    // interface reaches Create() as null.
    for (CLibraryItem* item : items)
        if (GenerateSpriteSheetDialogData::Create(dynamic_cast<ksadocmodel::IAcceptVisitor*>(item)))
            return true;
    return false;
}

bool LibraryPanelController::PlaySelectedItemEnabled(CString& label)
{
    // While something plays, the command reads Stop and stays enabled whatever is selected;
    // otherwise a change of selection could leave a running preview that the command cannot stop.
    // PlayOrStop() tests the same state first.
    if (IsPreviewPlaying()) {
        label = LoadLocalizedText("$$$/IDS_LIBOPTIONS_STOP=Stop").c_str();
        return true;
    }
    label = LoadLocalizedText("$$$/IDS_LIBOPTIONS_PLAY=Play").c_str();
    CLibraryItem* item = GetSingleSelectedItem();
    return item && item->IsPlayable();
}

bool LibraryPanelController::EditSelectedItemWithPrimaryEditorEnabled(CString& label)
{
    // The plain label is written before any test, so each early return leaves a usable text
    // behind. A more specific label replaces it once an editor has been found.
    label = LoadLocalizedText("$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EDIT=Edit").c_str();
    if (!EditableLibrary() || !NoDialog())
        return false;
    CLibraryItem* item = GetSingleSelectedItem();
    if (!item)
        return false;
    // Items without an outside editor fall back to the ordinary Edit command, under the plain
    // label. EditSelectedItemWithPrimaryEditor() branches on the same test, so the label and the
    // action agree.
    if (!item->IsEditableWithExternalEditor())
        return EditSelectedItemEnabled();
    auto* media = dynamic_cast<CMediaElem*>(item);
    LaunchAndEdit::EditorItem editor;
    if (!media || !LaunchAndEdit::GetPrimaryEditorForFile(media->GetAbsPathName(), editor))
        return false;
    label = LoadLocalizedText("$$$/IDS_EDIT_WITH=Edit with @0").c_str();
    // With an editor named Viewer, "Edit with @0" becomes "Edit with Viewer".
    label.Replace(u"@0", editor.name.GetString());
    return true;
}

bool LibraryPanelController::EditSelectedItemWithExternalEditorEnabled()
{
    CLibraryItem* item = GetSingleSelectedItem();
    return EditableLibrary() && NoDialog() && item && item->IsEditableWithExternalEditor();
}

bool LibraryPanelController::EditSelectedItemWithKallowayEnabled()
{
    CLibraryItem* item = GetSingleSelectedItem();
    return EditableLibrary() && NoDialog() && item && item->IsEditableWithKalloway();
}

bool LibraryPanelController::RenameEnabled()
{
    return EditableLibrary() && GetSingleSelectedItem();
}

bool LibraryPanelController::SelectUnusedItemsEnabled()
{
    return EditableLibrary() && !LibraryItemsEmpty() && NoDialog();
}

bool LibraryPanelController::SelectAllEnabled()
{
    LibraryItemTree* tree = Tree();
    // Selecting changes nothing in the library, so this works in an external library's panel as
    // well.
    return tree && tree->NumItemsInTree() > 0 && NoDialog();
}

bool LibraryPanelController::IsCommandEnabled(unsigned id, CString* label)
{
    // Callers that want just the answer pass no label; the text then lands in a local string and
    // is dropped.
    CString scratch;
    CString& text = label ? *label : scratch;
    // Menu updates and the dispatcher both ask this switch, so a command shown greyed is also
    // refused when it is run. An id without a case here counts as disabled.
    switch (id) {
    case kNewSymbol:
    case kNewFolder: return NewItemEnabled();
    case kRename: return RenameEnabled();
    case kDelete: return DeleteSelectedItemsEnabled();
    case kDuplicate: {
        CLibraryItem* item = GetSingleSelectedItem();
        return EditableLibrary() && NoDialog() && item && item->IsDuplicatable();
    }
    case kMoveToFolder: return MoveSelectedItemsToFolderEnabled();
    case kLibraryProps: return EditableLibrary() && NoDialog();
    case kEdit: return EditSelectedItemEnabled();
    case kPrimaryEditor: return EditSelectedItemWithPrimaryEditorEnabled(text);
    case kEditWith: return EditSelectedItemWithExternalEditorEnabled();
    case kEditWithKalloway: return EditSelectedItemWithKallowayEnabled();
    case kEditClass: return EditSelectedItemClassEnabled();
    case kProperties: return EditPropertiesEnabled();
    case kLinkage: return EditLinkageEnabled();
    case kUserProperties: return EditComponentDefinitionEnabled();
    case kUpdate: return UpdateSelectedItemsEnabled();
    case kPlay: return PlaySelectedItemEnabled(text);
    case kExpandFolder: return ExpandSelectedFolderEnabled();
    case kCollapseFolder: return CollapseSelectedFolderEnabled();
    case kExpandAllFolders: return ExpandAllFoldersEnabled();
    case kCollapseAllFolders: return CollapseAllFoldersEnabled();
    case kSelectUnused: return SelectUnusedItemsEnabled();
    case kSelectAll: return SelectAllEnabled();
    case kCut: return CutSelectedItemsEnabled();
    case kCopy: return CopySelectedItemsEnabled();
    case kPaste: return PasteEnabled();
    case kTypeGraphic:
    case kTypeButton:
    // The type commands need an editable library and nothing more; which selected items can change
    // type is left to the model.
    case kTypeMovieClip: return EditableLibrary();
    // The exports follow the selection only, an external library's too.
    case kExportSWF:
    case kExportSWC: return IsMovieClip(GetSingleSelectedItem());
    case kExportPNGSequence: return IsPlainSymbol(GetSingleSelectedItem());
    case kConvertToCompiledClip: return ConvertSelectedItemToCompiledClipEnabled();
    case kGenerateSpriteSheet: return GenerateSpriteSheetEnabled();
    case kSoundExport: return EditSoundExportSettingsEnabled();
    // A new font also needs a stage view of its own, because AddNewFont() hands that view to the
    // model.
    case kNewFont: return NewItemEnabled() && StageViewFor(Document());
    case kNewVideo: return NewItemEnabled();
    // Dialogs and exporters that are not there yet: New Symbol's sibling
    // dialogs (font, video), outside editors, the shared library address,
    // the sound settings and the symbol exports.
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Dispatch

bool LibraryPanelController::IsMenuCommand(unsigned id)
{
    // A list of exceptions: an id not named here gives true even when it is not a library command,
    // so HandleMenuCommands() tests IsLibraryCommand() as well.
    switch (id) {
    case kLinkage:
    case kSelectAll:
    case kTypeGraphic:
    case kTypeButton:
    case kTypeMovieClip:
    case kSoundExport: return false;
    default: return true;
    }
}

bool LibraryPanelController::DoHandleCommand(std::int32_t id)
{
    // The null record is what marks this call as a request to run the command instead of asking
    // about its state.
    return MFCSHim_UnifiedOrrinCmdDispatch(StandardIdOf(id), nullptr);
}

bool LibraryPanelController::DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked,
                                              std::u16string& itemText)
{
    const unsigned standard = StandardIdOf(id);
    // The Edit menu keeps its own labels.
    std::u16string text = itemText;
    // The base class gets the translated id and a copy of the text, so whatever it writes can
    // still be kept from the caller.
    if (!MFCCommandHandler::DoCommandEnabled(static_cast<std::int32_t>(standard), enabled, checked, text))
        return false;
    // The new text is handed back when the id needed no translation. For the shell's own Edit.Cut
    // id, say, the state is reported but the caller's label stays as it was.
    if (standard == static_cast<unsigned>(id))
        itemText = text;
    return true;
}

namespace {

bool IsLibraryCommand(unsigned id)
{
    // This list is the gate of the dispatcher: an id missing here goes to the base handler, even
    // if the switches below have a case for it. A new command therefore needs an entry here, a
    // case in IsCommandEnabled() and a case in the dispatcher.
    static constexpr unsigned kIds[] = {
        LibraryPanelController::kNewSymbol,       LibraryPanelController::kNewFolder,
        LibraryPanelController::kNewFont,         LibraryPanelController::kNewVideo,
        LibraryPanelController::kRename,          LibraryPanelController::kDelete,
        LibraryPanelController::kDuplicate,       LibraryPanelController::kMoveToFolder,
        LibraryPanelController::kEdit,            LibraryPanelController::kPrimaryEditor,
        LibraryPanelController::kEditWith,        LibraryPanelController::kEditWithKalloway,
        LibraryPanelController::kEditClass,       LibraryPanelController::kProperties,
        LibraryPanelController::kLinkage,         LibraryPanelController::kUserProperties,
        LibraryPanelController::kUpdate,          LibraryPanelController::kPlay,
        LibraryPanelController::kExpandFolder,    LibraryPanelController::kCollapseFolder,
        LibraryPanelController::kExpandAllFolders, LibraryPanelController::kCollapseAllFolders,
        LibraryPanelController::kLibraryProps,    LibraryPanelController::kSelectUnused,
        LibraryPanelController::kSelectAll,       LibraryPanelController::kCut,
        LibraryPanelController::kCopy,            LibraryPanelController::kPaste,
        LibraryPanelController::kTypeGraphic,     LibraryPanelController::kTypeButton,
        LibraryPanelController::kTypeMovieClip,   LibraryPanelController::kSoundExport,
        LibraryPanelController::kExportSWF,       LibraryPanelController::kExportSWC,
        LibraryPanelController::kExportPNGSequence, LibraryPanelController::kGenerateSpriteSheet,
        LibraryPanelController::kConvertToCompiledClip,
    };
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

} // namespace

void LibraryPanelController::UpdateRecord(unsigned id, CCmdUI* record)
{
    // Two commands change their wording with the selection. For the rest the string stays empty or
    // is ignored, so the menu's own text remains. The text is set for a disabled command too.
    CString label;
    record->Enable(IsCommandEnabled(id, &label));
    if ((id == kPlay || id == kPrimaryEditor) && !label.IsEmpty())
        record->SetText(label.GetString());
}

void LibraryPanelController::OnUpdateOptionsDuplicate(CCmdUI* record)
{
    UpdateRecord(kDuplicate, record);
}

void LibraryPanelController::OnUpdateOptionsEditWith(CCmdUI* record)
{
    UpdateRecord(kEditWith, record);
}

void LibraryPanelController::OnUpdateOptionsEditWithKalloway(CCmdUI* record)
{
    UpdateRecord(kEditWithKalloway, record);
}

void LibraryPanelController::OnUpdateOptionsEditWithPrimaryEditor(CCmdUI* record)
{
    UpdateRecord(kPrimaryEditor, record);
}

void LibraryPanelController::OnUpdateOptionsComponentDefinition(CCmdUI* record)
{
    UpdateRecord(kUserProperties, record);
}

void LibraryPanelController::OnUpdateOptionsPlay(CCmdUI* record)
{
    UpdateRecord(kPlay, record);
}

bool LibraryPanelController::MFCSHim_UnifiedOrrinCmdDispatch(std::uint32_t id, CCmdUI* record)
{
    // Ids that are not the library's go on to the base handler with the record untouched.
    if (!IsLibraryCommand(id))
        return MFCCommandHandler::MFCSHim_UnifiedOrrinCmdDispatch(id, record);
    // A record means a question about the command's state, so this branch fills it in and returns
    // without running anything.
    if (record) {
        switch (id) {
        case kDuplicate: OnUpdateOptionsDuplicate(record); break;
        case kEditWith: OnUpdateOptionsEditWith(record); break;
        case kEditWithKalloway: OnUpdateOptionsEditWithKalloway(record); break;
        case kPrimaryEditor: OnUpdateOptionsEditWithPrimaryEditor(record); break;
        case kUserProperties: OnUpdateOptionsComponentDefinition(record); break;
        case kPlay: OnUpdateOptionsPlay(record); break;
        default: UpdateRecord(id, record); break;
        }
        return true;
    }
    // A command runs only when it can: one without its dialog or exporter
    // does nothing.
    if (!IsCommandEnabled(id))
        return true;
    // Handlers from here on run with their enabler's conditions met. A refused command has already
    // returned true above, which reports it as dealt with rather than unknown.
    switch (id) {
    case kNewSymbol: AddNewSymbol(); break;
    case kNewFolder: AddNewFolder(); break;
    case kRename: RenameSelectedItem(); break;
    case kDelete: DeleteSelectedItems(); break;
    case kDuplicate: DuplicateSelectedItem(); break;
    case kMoveToFolder: MoveSelectedItemsToFolder(); break;
    case kProperties: EditProperties(); break;
    case kLinkage: EditLinkage(); break;
    case kUserProperties: EditComponentDefinition(); break;
    case kLibraryProps: dialogs::DoSharedLibraryURLDialog(Document()); break;
    case kEdit: EditSelectedItem(); break;
    case kPrimaryEditor: EditSelectedItemWithPrimaryEditor(); break;
    case kEditWith: EditSelectedItemWithExternalEditor(); break;
    case kEditWithKalloway: EditSelectedItemWithKalloway(); break;
    case kUpdate: UpdateSelectedItems(); break;
    case kPlay: PlayOrStop(); break;
    // One toggle serves both commands. The enablers make sure it goes the right way, since Expand
    // passes for a closed row and Collapse for an open one.
    case kExpandFolder:
    case kCollapseFolder: ExpandCollapseSelectedFolder(); break;
    case kExpandAllFolders: ExpandCollapseAllFolders(true); break;
    case kCollapseAllFolders: ExpandCollapseAllFolders(false); break;
    case kSelectUnused: SelectUnusedItems(); break;
    case kSelectAll: SelectAllItems(); break;
    case kCut: CutSelectedItems(); break;
    case kCopy: CopySelectedItems(); break;
    case kPaste: PasteItems(); break;
    case kExportSWF: ExportSelectedItem(id); break;
    case kExportSWC: ExportSelectedItemAsSWC(); break;
    case kExportPNGSequence: ExportSelectedItemAsPNGSequence(); break;
    // The numbers 0, 1 and 2 are passed through unchanged to the model as graphic, button and
    // movie clip.
    case kTypeGraphic: ChangeSelectionToSymbolType(0); break;
    case kTypeButton: ChangeSelectionToSymbolType(1); break;
    case kTypeMovieClip: ChangeSelectionToSymbolType(2); break;
    case kSoundExport: EditSoundExportSettings(); break;
    case kConvertToCompiledClip: ConvertSelectedItemsToCompiledClips(); break;
    case kGenerateSpriteSheet: dialogs::DoGenerateSpriteSheetDialog(Document(), nullptr); break;
    case kNewFont: AddNewFont(); break;
    case kNewVideo: AddNewVideoCanvas(); break;
    default: break;
    }
    return true;
}

void LibraryPanelController::HandleMenuCommands(unsigned id)
{
    // Narrower than the dispatcher: Linkage, for example, is a library command but is refused here
    // because IsMenuCommand() leaves it out.
    if (id != 0 && IsMenuCommand(id) && IsLibraryCommand(id))
        MFCSHim_UnifiedOrrinCmdDispatch(id, nullptr);
}

// ---------------------------------------------------------------------------
// Handlers

void LibraryPanelController::DeleteSelectedItems()
{
    CSketchDoc* doc = Document();
    CLibraryController* library = doc ? doc->GetLibraryController() : nullptr;
    if (!EditableLibrary() || !library)
        return;
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    // The preview lets go of the item before it is deleted, so it does not go on showing something
    // that has left the library.
    if (LibraryItemPreview* preview = m_panel->GetPreview(); preview && items.Contains(preview->GetItem()))
        PreviewThis(nullptr);
    SetFocusToLibraryItemTree();
    // The library deletes its own selection, not the tree's, so the tree's selection has to be
    // copied into it first.
    library->Select(items);
    TVectorOfLibraryItems all;
    // The size limit is checked against the list the library extracts from that selection, not
    // against the number of selected rows.
    library->ExtractSelection(all, true);
    bool keepUndo = true;
    // The comparison is strict: a count equal to the limit is deleted without a question and stays
    // undoable.
    if (all.size() > kDeleteWithoutAsking) {
        CString text(LoadLocalizedText("$$$/IDS_LIB_LOTSOFITEMS_NO_UNDO=Do you really want to delete @0 items?^nYou "
                                       "cannot undo this action and your current undo history will be cleared.")
                         .c_str());
        CString count;
        count.Format(u"%d", static_cast<int>(all.size()));
        // With 250 items the text asks whether to delete 250 items.
        text.Replace(u"@0", count.GetString());
        const int answer = alerts::ShowCaution(text, 36);
        // Any of these three answers leaves the items in place; every other answer goes ahead with
        // the deletion.
        if (answer == 7 || answer == 2 || answer == 0)
            return;
        // Matches what the question just announced: after a confirmed large deletion no undo is
        // kept. Smaller deletions pass true.
        keepUndo = false;
    }
    library->DeleteSelectedItems(true, keepUndo);
    m_panel->Sync();
}

void LibraryPanelController::CutSelectedItems()
{
    CSketchDoc* doc = Document();
    CLibraryController* library = doc ? doc->GetLibraryController() : nullptr;
    if (!EditableLibrary() || !library)
        return;
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    // As with deletion, the preview must release an item before it leaves the library. Cutting
    // asks no question, whatever the count.
    if (LibraryItemPreview* preview = m_panel->GetPreview(); preview && items.Contains(preview->GetItem()))
        PreviewThis(nullptr);
    library->Select(items);
    library->CutSelectedItems();
    m_panel->Sync();
}

void LibraryPanelController::CopySelectedItems()
{
    CSketchDoc* doc = Document();
    if (CLibraryController* library = doc ? doc->GetLibraryController() : nullptr) {
        TVectorOfLibraryItems items;
        GetSelectedItems(items);
        // Copying also works from the library's own selection, so it is set first. No sync
        // follows, since copying leaves the rows as they are.
        library->Select(items);
        library->CopySelectedItems();
    }
}

void LibraryPanelController::PasteItems()
{
    if (!EditableLibrary())
        return;
    if (CSketchView* view = StageViewFor(Document())) {
        // Pasting is done by the document's stage view rather than by the library, so without such
        // a view nothing happens. The sync then shows whatever new items the paste brought in.
        view->HandleEditPaste(true, true);
        m_panel->Sync();
    }
}

void LibraryPanelController::EditProperties()
{
    // Tested again because the toolbar button comes here without the dispatcher. It has to run
    // before the flag below is raised, since the enabler requires that no dialog be open.
    if (!EditPropertiesEnabled())
        return;
    DialogFlagScope flag;
    if (SeveralItemsSelected()) {
        EditSeveralItems(false);
        return;
    }
    // An answer of 1 means that the dialog was accepted, and the rows are refreshed just for that.
    // The preview is told of a possible change whatever the answer.
    const int answer = OpenItemPropertiesDialog(Document(), GetSingleSelectedItem());
    if (answer == 1)
        m_panel->Sync();
    if (LibraryItemPreview* preview = m_panel->GetPreview())
        preview->ItemChanged();
    SetFocusToLibraryItemTree();
}

void LibraryPanelController::EditLinkage()
{
    // Repeats the enabler, so a direct call is held to the same conditions as one from the
    // dispatcher. Past this point either several editable items are selected or there is one item
    // with linkage properties.
    if (!EditLinkageEnabled())
        return;
    if (SeveralItemsSelected()) {
        DialogFlagScope flag;
        EditSeveralItems(true);
        return;
    }
    CLibraryItem* item = GetSingleSelectedItem();
    dialogs::DoLinkagePropertiesDialog(Document(), item);
    m_panel->Sync();
    SetFocusToLibraryItemTree();
}

bool LibraryPanelController::EditComponentDefinitionEnabled()
{
    // Any single movie clip qualifies, whether or not it is a component yet, so the dialog can
    // also be opened for a plain clip.
    return EditableLibrary() && NoDialog() && !SeveralItemsSelected() && IsMovieClip(GetSingleSelectedItem());
}

namespace {

// Whether a symbol shows a live preview, and the change count of the movie
// it builds from it (0 without a preview).
struct LivePreviewState {
    explicit LivePreviewState(CPropertySymbol& symbol)
        : exists(symbol.m_livePreviewMovie.SwfExists() || symbol.m_linkedLivePreviewMovie.SwfExists()),
          changeCount(exists ? symbol.m_linkedLivePreviewMovie.GetChangeCount() : 0)
    {
    }
    // Must stay declared before changeCount: members are initialised in declaration order, and the
    // count's initialiser reads this one.
    bool exists;
    int32_t changeCount;
};

} // namespace

void LibraryPanelController::EditComponentDefinition()
{
    if (!EditComponentDefinitionEnabled())
        return;
    CLibraryItem* item = GetSingleSelectedItem();
    CDocumentPage* page = AsPage(item);
    CSketchDoc* doc = Document();
    // The reference keeps the page alive while the dialog runs and during the updates after it. It
    // is paired with the Release() near the end, so a new early return in between would have to
    // release it too.
    page->AddRef();
    // Taken before the dialog opens, because the dialog works on the page itself and the old state
    // could not be read afterwards.
    const LivePreviewState before(page->GetPropertySymbol());
    int answer;
    {
        // The flag covers the dialog alone; the inner block ends it before the library and the
        // stage are told of the change.
        DialogFlagScope flag;
        answer = dialogs::DoUserPropertiesIlskDialog(page);
    }
    if (answer == 1) {
        page->SetModified(true);
        if (CLibraryController* library = doc ? doc->GetLibraryController() : nullptr)
            library->ItemChanged(item, true, true);
        const LivePreviewState after(page->GetPropertySymbol());
        // The stage is touched just when the live preview differs. A count going from 4 to 5
        // updates the instances, as does a preview appearing or vanishing; with no preview before
        // or after, both sides hold false and 0 and the stage is left alone.
        if (after.exists != before.exists || after.changeCount != before.changeCount) {
            // The instances are brought up to date before the views are told to redraw, so the
            // redraw shows the new preview.
            page->UpdateInstancesOnStage(true);
            if (doc)
                doc->GetInvalidateViewBroadcaster().BroadcastMessage(InvalidateViewMessage{});
        }
        m_panel->Sync();
        if (LibraryItemPreview* preview = m_panel->GetPreview())
            preview->ItemChanged();
    }
    page->Release();
    SetFocusToLibraryItemTree();
}

void LibraryPanelController::EditSeveralItems(bool linkageOnly)
{
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    CSketchDoc* doc = Document();
    // The callers have already raised the dialog flag and checked the selection. The dialog's
    // result is not looked at, so the rows and the preview are refreshed in every case.
    dialogs::DoMultipleItemsEditDialog(doc, StageViewFor(doc), items, linkageOnly);
    m_panel->Sync();
    if (LibraryItemPreview* preview = m_panel->GetPreview())
        preview->ItemChanged();
    SetFocusToLibraryItemTree();
}

void LibraryPanelController::AddNewSymbol()
{
    DialogFlagScope flag;
    CSketchDoc* doc = Document();
    CSketchView* view = StageViewFor(doc);
    if (!view)
        return;
    // A null page means that no symbol was made, and the method leaves before it touches the
    // filter or marks the document as modified.
    CDocumentPage* page = view->DoSymbolCreate(TargetFolder(), false);
    if (!page)
        return;
    // An active filter could hide the new symbol, and an item without a row cannot be selected. So
    // the filter goes first, then the rows are synced, then the symbol is selected.
    doc->ClearLibraryFilter(false);
    doc->SetModifiedFlag(true);
    m_panel->Sync();
    SelectAndRevealItem(page);
}

void LibraryPanelController::AddNewFolder()
{
    DialogFlagScope flag;
    CSketchDoc* doc = Document();
    if (!doc)
        return;
    CLibraryFolder* folder = LibraryPanelModel::MakeNewFolder(doc, TargetFolder());
    if (!folder)
        return;
    // The folder has no row until the sync below, so both the selection and the name edit have to
    // wait for it.
    doc->RefreshLibraryWindoid();
    m_panel->Sync();
    // The quiet selection comes before the name edit, which then opens on a row that is already
    // revealed and selected.
    SelectAndRevealItem(folder, true);
    StartNameEdit(folder);
}

void LibraryPanelController::RenameSelectedItem()
{
    DialogFlagScope flag;
    if (CLibraryItem* item = GetSingleSelectedItem())
        StartNameEdit(item);
}

void LibraryPanelController::MoveSelectedItemsToFolder()
{
    DialogFlagScope flag;
    CSketchDoc* doc = Document();
    if (!doc)
        return;
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    bool moved = false;
    // The dialog reports through moved whether anything changed, and returns the item to show,
    // which may be null even after a move.
    CLibraryItem* shown = dialogs::DoMoveToFolderDialog(doc, TargetFolder(), items, &moved);
    if (moved) {
        m_panel->Sync();
        if (shown)
            SelectAndRevealItem(shown);
    }
}

void LibraryPanelController::DuplicateSelectedItem()
{
    CLibraryItem* item = GetSingleSelectedItem();
    if (!item)
        return;
    // The dialog is passed in as a function, so the model decides if and when to ask. A null
    // result means that nothing was made, and the rows and the selection stay as they are.
    if (CLibraryItem* made = LibraryPanelModel::DuplicateItem(Document(), item, dialogs::DoDuplicateSymbolIlskDialog)) {
        m_panel->Sync();
        SelectAndRevealItem(made);
    }
    SetFocusToLibraryItemTree();
}

void LibraryPanelController::EditSelectedItem()
{
    CLibraryItem* item = GetSingleSelectedItem();
    if (!item)
        return;
    // Selection and focus return to the panel when the model reports that the item was opened;
    // otherwise both stay where they were.
    if (LibraryPanelModel::EditLibraryItem(item)) {
        SelectAndRevealItem(item);
        SetFocusToLibraryItemTree();
    }
}

void LibraryPanelController::EditSelectedItemInAnotherApplication(Opener opener)
{
    CLibraryItem* item = GetSingleSelectedItem();
    if (!item)
        return;
    auto* media = dynamic_cast<CMediaElem*>(item);
    CSketchView* view = StageViewFor(Document());
    // The outside program works on a file, so the item's data has to be written out first. If that
    // fails, or the item is not media, no editor is started.
    if (media && view && media->ExtractFileForExternalEditing()) {
        // The active stage view watches what opened and takes it back.
        auto watch = std::make_unique<CLaunchAndEditLibraryItem>(view, media);
        // The watcher belongs to this method until the editor has opened; then release() hands it
        // to the view's list. If opening fails, the unique_ptr deletes it and the view hears
        // nothing of it.
        if ((watch.get()->*opener)())
            view->AddToExternalEditList(watch.release());
    }
    // Done whether or not an editor opened, so the user finds the item again either way.
    SelectAndRevealItem(item);
    SetFocusToLibraryItemTree();
}

void LibraryPanelController::EditSelectedItemWithExternalEditor()
{
    CLibraryItem* item = GetSingleSelectedItem();
    if (item && item->IsEditableWithExternalEditor())
        EditSelectedItemInAnotherApplication(&CLaunchAndEditItem::OpenWithUserChosenEditor);
}

void LibraryPanelController::EditSelectedItemWithKalloway()
{
    CLibraryItem* item = GetSingleSelectedItem();
    if (item && item->IsEditableWithKalloway())
        EditSelectedItemInAnotherApplication(&CLaunchAndEditItem::OpenWithKalloway);
}

void LibraryPanelController::EditSelectedItemWithPrimaryEditor()
{
    CLibraryItem* item = GetSingleSelectedItem();
    if (!item)
        return;
    // The same fallback as in the enabler: an item without an outside editor is opened on the
    // stage.
    if (!item->IsEditableWithExternalEditor()) {
        EditSelectedItem();
        return;
    }
    EditSelectedItemInAnotherApplication(&CLaunchAndEditItem::OpenWithPrimaryEditor);
}

void LibraryPanelController::UpdateSelectedItems()
{
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    LibraryPanelModel::UpdateItems(Document(), items);
    SetFocusToLibraryItemTree();
}

void LibraryPanelController::PlayOrStop()
{
    // Stopping comes first and needs no selection, so a running preview can be stopped after the
    // selected item has changed.
    if (IsPreviewPlaying())
        StopPreviewPlay();
    else if (CLibraryItem* item = GetSingleSelectedItem())
        StartPreviewPlay(item);
    SetFocusToLibraryItemTree();
}

void LibraryPanelController::ExpandCollapseSelectedFolder()
{
    LibraryItemTree* tree = Tree();
    CLibraryItem* folder = GetSingleSelectedItem();
    if (!tree || !folder || !folder->CanBeParent())
        return;
    tree->ToggleItemExpand(folder);
    // The row is looked up after the toggle, so IsOpen() gives the new state. A closed folder is
    // opened by the toggle, and the tree's controller is then told true; a folder without a row is
    // reported as closed.
    const auto* row = tree->GetTreeRow(folder);
    if (LibraryItemTreeController* controller = tree->GetController())
        controller->ItemExpandedHandler(folder, row && row->IsOpen());
    m_panel->TreeChanged();
}

void LibraryPanelController::ExpandCollapseAllFolders(bool expand)
{
    LibraryItemTree* tree = Tree();
    CSketchDoc* doc = Document();
    if (!tree || !doc)
        return;
    // The folders' stored state and the rows change together within one transaction, so a single
    // undo step covers the whole command.
    TransactionBlock block(doc->GetUndoContext());
    TransactionDescriptor descriptor(kEditExpandAllFolders);
    descriptor.SetArguments(1, expand);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        // The folders keep their open state as the rows show it.
        for (CLibraryItem* item : doc->GetLibraryController()->GetItems())
            if (item && item->CanBeParent() && tree->ItemHasChild(item) && (item->IsExpanded() != 0) != expand) {
                // Reached just for folders with children whose stored state differs. When
                // expanding, a folder at 0 is saved and set to 1, while one at 1 is skipped.
                // Saving must come before the change, or undo would record the new state.
                item->SaveUndo();
                item->SetExpanded(expand ? 1 : 0);
            }
        tree->ExpandCollapseAllFolders(expand);
    } catch (...) {
        // An exception from either half rolls back the transaction and goes no further. The panel
        // is still told, because some rows may have changed before the failure.
        block.AbortTransaction(nullptr);
        m_panel->TreeChanged();
        return;
    }
    block.EndTransaction();
    m_panel->TreeChanged();
}

void LibraryPanelController::SelectUnusedItems()
{
    LibraryItemTree* tree = Tree();
    CSketchDoc* doc = Document();
    CLibraryController* library = doc ? doc->GetLibraryController() : nullptr;
    if (!tree || !library)
        return;
    TVectorOfLibraryItems unused;
    library->GetUnusedItems(unused);
    // Only items the tree lists can be selected.
    TVectorOfLibraryItems shown;
    // Unused items can be missing from the tree, for instance while a search hides them. They are
    // left out, so the library's selection does not hold items the user cannot see.
    for (CLibraryItem* item : unused)
        if (tree->GetTreeRow(item))
            shown.push_back(item);
    TransactionBlock block(doc->GetUndoContext());
    TransactionDescriptor descriptor(kEditSelectUnused);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        tree->DeselectAllRows(false);
        // With nothing to show, the tree, the library and the preview are all emptied, and the
        // beep tells the user that the command did run.
        if (shown.empty()) {
            library->Select(shown);
            PreviewThis(nullptr);
            m_panel->Beep();
        } else {
            tree->RevealItems(shown);
            tree->SelectItems(shown, true, true);
            // The library keeps a selection apart from the tree's, so both are set to the same
            // list.
            library->Select(shown);
            // The list is not empty here, so back() is valid. The last item stands for the group
            // in the preview, which is cleared if that item cannot be previewed.
            CLibraryItem* last = shown.back();
            PreviewThis(last && last->IsPreviewable() ? last : nullptr);
            SetFocusToLibraryItemTree();
        }
    } catch (...) {
        block.AbortTransaction(nullptr);
        m_panel->TreeChanged();
        return;
    }
    block.EndTransaction();
    m_panel->TreeChanged();
}

void LibraryPanelController::SelectAllItems()
{
    LibraryItemTree* tree = Tree();
    if (!tree)
        return;
    // Every row at once, told to the tree's controller once.
    TVectorOfLibraryItems items;
    // Works from the rows, not from the library's items, so a search narrows what gets selected.
    // Rows that carry no item are skipped.
    for (size_t i = 0, n = tree->CountRows(false); i < n; ++i)
        if (CLibraryItem* item = tree->GetLibraryItem(tree->GetRow(i)))
            items.push_back(item);
    tree->SelectItems(items, false, true);
    tree->NotifyOfSelectionChanged();
    SetFocusToLibraryItemTree();
    m_panel->TreeChanged();
}

void LibraryPanelController::ExportSelectedItem(unsigned id)
{
    // AsPage() covers both no selection and an item that is not a page, so the exporter below
    // always gets a page.
    CDocumentPage* page = AsPage(GetSingleSelectedItem());
    if (!page)
        return;
    // Each export asks for its file itself.
    CSymbolExport exporter(page);
    if (id == kExportSWF) {
        // The path is asked for first, and an empty one afterwards means that none was chosen, so
        // nothing is exported.
        exporter.SetupExportPath(CString(u".swf"));
        if (!exporter.ExportPath().IsEmpty())
            exporter.ExportSWF(CString(), nullptr, true, 0);
    } else if (id == kExportSWC) {
        exporter.ExportSWC(false);
    } else {
        exporter.ExportPNGSequence(nullptr, 0, 99999, nullptr, true);
    }
    SetFocusToLibraryItemTree();
}

void LibraryPanelController::ChangeSelectionToSymbolType(int type)
{
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    // The whole selection goes to the model together with the type number chosen in the
    // dispatcher: 0, 1 or 2.
    LibraryPanelModel::ChangeItemsToSymbolType(Document(), items, type);
}

// ---------------------------------------------------------------------------
// Sound export settings

void LibraryPanelController::ConvertSelectedItemsToCompiledClips()
{
    // The enabler guarantees that the selection holds at least one movie clip and otherwise
    // nothing but folders. Those folders are still in the list passed to the model.
    if (!ConvertSelectedItemToCompiledClipEnabled())
        return;
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    LibraryPanelModel::ConvertItemsToCompiledClips(items);
    m_panel->Sync();
    SetFocusToLibraryItemTree();
}

bool LibraryPanelController::EditSoundExportSettingsEnabled()
{
    if (!EditableLibrary() || !NoDialog())
        return false;
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    // One sound among the selected items is enough, unlike the compiled clip command, where a
    // single item of the wrong kind refuses the whole selection.
    return std::any_of(items.begin(), items.end(), [](CLibraryItem* item) { return AsSound(item) != nullptr; });
}

void LibraryPanelController::EditSoundExportSettings()
{
    // Asked before the flag goes up, since the enabler itself requires that no dialog be open.
    if (!EditSoundExportSettingsEnabled())
        return;
    DialogFlagScope flag;
    TVectorOfLibraryItems items;
    GetSelectedItems(items);
    // The model collects the settings and calls back to show the dialog. The rows are refreshed
    // when it reports true.
    if (LibraryPanelModel::EditSoundExportSettings(
            Document(), items, [](CSoundSettings* settings) { return dialogs::DoSoundSettingsIlskDialog(settings); }))
        m_panel->Sync();
    SetFocusToLibraryItemTree();
}

void LibraryPanelController::AddNewFont()
{
    DialogFlagScope flag;
    CSketchDoc* doc = Document();
    // The view belongs to the panel's own document, so with a pinned panel the font goes into the
    // library shown and not into the active document's.
    CFontElem* font = LibraryPanelModel::AddNewFont(StageViewFor(doc), TargetFolder());
    if (!font)
        return;
    // As with a new symbol, the filter is cleared before the sync so that the new font gets a row
    // to select.
    doc->ClearLibraryFilter(false);
    m_panel->Sync();
    SelectAndRevealItem(font, true);
}

void LibraryPanelController::AddNewVideoCanvas()
{
    DialogFlagScope flag;
    CSketchDoc* doc = Document();
    // The model makes the video and passes it to the dialog through the callback. The null last
    // argument marks it as new; OpenItemPropertiesDialog() passes the existing video there
    // instead.
    CMediaVideoStream* video = LibraryPanelModel::MakeVideo(
        doc, [doc](CMediaVideoStream& made) { return dialogs::DoVideoPropertiesIlskDialog(doc, made, nullptr); });
    if (!video)
        return;
    doc->ClearLibraryFilter(false);
    m_panel->Sync();
    SelectAndRevealItem(video, true);
}

int OpenItemPropertiesDialog(CSketchDoc* doc, CLibraryItem* item)
{
    // The result is 0 when there is nothing to open, which EditProperties() treats like a dialog
    // that was not accepted.
    if (!doc || !item)
        return 0;
    CString fontName;
    if (CFontElem* font = AsFont(item)) {
        // The font dialog gets the library name with a star added: a font listed as Heading is
        // passed as "Heading*".
        font->GetNameForLibrary(fontName);
        fontName += u"*";
    }
    if (AsFont(item))
        return dialogs::DoFontEmbeddingIlskDialog(LibraryPanelController::StageViewFor(doc), &fontName, item->GetParentID());
    if (CMediaBits* bits = AsBits(item))
        return LibraryPanelModel::EditBitmapProperties(doc, bits, [doc, bits] {
            // The data is read from the bitmap when the model calls back, not when the callback is
            // made, so it reflects whatever the model did first. The dialog works on this local
            // copy.
            BITMAP_PROP_DATA data = BitmapPropDataOf(bits);
            return dialogs::DoBitmapPropertiesDialog(doc, &data);
        });
    if (AsSound(item))
        return dialogs::DoSoundPropertiesDialog(doc, AsSound(item));
    if (AsVideo(item))
        return dialogs::DoVideoPropertiesIlskDialog(doc, *AsVideo(item), AsVideo(item));
    // Tested last and for any page, so limiting it to symbols is up to the caller;
    // EditPropertiesEnabled() does that for the panel.
    if (AsPage(item))
        return dialogs::DoSymbolPropertiesDialog(doc, AsPage(item));
    return 0;
}

} // namespace tarvel
