/*
 * Keeps a document's library: the list of its items and, beside it, an index from lower-cased name
 * to items. Add and Remove update both and raise a generation count, while the folders also stand
 * in a list of the document's state, from which SetDocument starts the item list. Deleting a
 * selection widens it to everything inside the chosen folders, works in a transaction with
 * broadcasts held back and then sends one message. The symbol duplicator, clipboard services and
 * item editor are installed from outside and shared by all controllers; what depends on them does
 * nothing while they are unset.
 */
#include "Library/LibraryController.h"

#include "Utility/CStringZ.h"

#include <algorithm>
#include <unordered_set>

#include "Library/LibraryFolder.h"
#include "Library/LibraryTransaction.h"
#include "Library/LibraryUndo.h"
#include "Library/LinkageProps.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LibraryDocumentState.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicSymbol.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/StringUtilities.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

SymbolDuplicator& TheSymbolDuplicator()
{
    static SymbolDuplicator duplicator = nullptr;
    return duplicator;
}

// A scene page is listed nowhere: only symbols are library items.
bool IsScene(const CLibraryItem* item)
{
    return item->IsLibraryDocumentPage() && item->IsScenePage();
}

LibraryClipboardServices& TheClipboardServices()
{
    static LibraryClipboardServices services;
    return services;
}

}  // namespace

void SetLibraryClipboardServices(const LibraryClipboardServices& services)
{
    TheClipboardServices() = services;
}

void SetSymbolDuplicator(SymbolDuplicator duplicator)
{
    TheSymbolDuplicator() = duplicator;
}

CLibraryController::CLibraryController() = default;

CLibraryController::~CLibraryController()
{
    // The document may have gone first: its state is looked up, never made.
    CLibraryDocumentState* state = FindLibraryDocumentState(m_model);
    // Another controller may have taken over the document since, so the link is cut only if it
    // still points here.
    if (state && state->controller == this)
        state->controller = nullptr;
}

void CLibraryController::SetDocument(CDocumentModel* model)
{
    if (m_model && m_model != model) {
        CLibraryDocumentState* old = FindLibraryDocumentState(m_model);
        if (old && old->controller == this)
            old->controller = nullptr;
    }
    m_model = model;
    m_doc = SketchDocOf(model);
    if (!model)
        return;
    GetLibraryDocumentState(model)->controller = this;
    // The list starts again from the document's folders, except those in the trash. Other items
    // have to come in through Add.
    m_items.clear();
    BuildFolderList(m_items);
}

// Items in different folders may share a name, so each key holds a list; "Ball" and "ball" are
// filed under the same key. Filing an item twice under one name leaves a single entry.
void CLibraryController::FileInCache(CLibraryItem* item, const CString& name)
{
    CString key = name;
    key.MakeLower();
    std::vector<CLibraryItem*>& list = m_cache[key];
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

// The name must be the one the item was filed under; an unknown name changes nothing. A list that
// runs empty is erased with its key, so a key that is present has at least one item.
void CLibraryController::DropFromCache(CLibraryItem* item, const CString& name)
{
    CString key = name;
    key.MakeLower();
    auto entry = m_cache.find(key);
    if (entry == m_cache.end())
        return;
    auto& list = entry->second;
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
    if (list.empty())
        m_cache.erase(entry);
}

// Null and scene pages are ignored. Adding an item again does not list it twice, but the
// generation still rises. Unlike Remove, this sends no message.
void CLibraryController::Add(CLibraryItem* item)
{
    if (!item || IsScene(item))
        return;
    if (!m_items.Contains(item))
        m_items.push_back(item);
    ++m_generation;
    CString name;
    item->GetNameForLibrary(name);
    FileInCache(item, name);
}

// Call this while the item still answers the name it was filed under, because that name is the
// index key. The item is taken out of the list and the index but not deleted.
void CLibraryController::Remove(CLibraryItem* item)
{
    if (!item)
        return;
    CString name;
    item->GetNameForLibrary(name);
    DropFromCache(item, name);
    // A scene is never in the list, so nothing changes for the listeners and the generation stays
    // as it is.
    if (IsScene(item))
        return;
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it != m_items.end())
        m_items.erase(it);
    ++m_generation;
    if (m_broadcast)
        m_itemListBroadcaster.BroadcastMessage(InvalidateItemListMessage{false});
}

void CLibraryController::InvalidateItemList(bool resyncNow)
{
    // The generation rises even while broadcasts are held back, so a comparison of generations
    // still shows the change.
    ++m_generation;
    if (m_broadcast)
        m_itemListBroadcaster.BroadcastMessage(InvalidateItemListMessage{resyncNow});
}

// The index supplies all items of that name and the qualifier chooses among them. The key is
// compared as given while the entries are filed in lower case, so callers must pass it in lower
// case.
CLibraryItem* CLibraryController::Find(const CString& key, LibraryItemQualifier& qualifier) const
{
    if (key.IsEmpty())
        return nullptr;
    auto entry = m_cache.find(key);
    if (entry == m_cache.end())
        return nullptr;
    return qualifier.qualify(entry->second.cbegin(), entry->second.cend());
}

// Must run before the item takes its new name: the old key is read from the item itself. If the
// item already answered the new name, its entry under the old one would stay behind.
void CLibraryController::RenameInCache(CLibraryItem* item, const CString& newName)
{
    if (!item)
        return;
    CString name;
    item->GetNameForLibrary(name);
    DropFromCache(item, name);
    FileInCache(item, newName);
}

void CLibraryController::RenameInCache(CLibraryItem* item, const unsigned short* newName)
{
    CString name;
    if (newName) {
        // Reads up to the terminating zero. A null pointer skips the loop and files the item under
        // the empty name.
        for (const unsigned short* p = newName; *p; ++p)
            name += static_cast<char16_t>(*p);
    }
    RenameInCache(item, name);
}

void CLibraryController::SetLibraryItemExpand(CLibraryItem* item, bool expanded)
{
    constexpr int kEditExpandFolder = 197;
    if (!m_model || !item)
        return;
    TransactionBlock block(m_model->GetUndoContext());
    TransactionDescriptor descriptor(kEditExpandFolder);
    descriptor.SetArguments(1, expanded);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        // The state is saved before the change, so that the undo record holds the old value. An
        // exception from either step aborts the transaction and goes no further.
        item->SaveUndo();
        item->SetExpanded(expanded ? 1 : 0);
    } catch (...) {
        block.AbortTransaction(nullptr);
        return;
    }
    block.EndTransaction();
}

namespace {
CLibraryController::ItemEditor& TheItemEditor()
{
    static CLibraryController::ItemEditor editor;
    return editor;
}
}  // namespace

// Returns the editor it replaces, so that a caller can put the old one back later.
CLibraryController::ItemEditor CLibraryController::SetItemEditor(ItemEditor editor)
{
    ItemEditor previous = std::move(TheItemEditor());
    TheItemEditor() = std::move(editor);
    return previous;
}

void CLibraryController::EditItem(CLibraryItem* item)
{
    if (item && TheItemEditor())
        TheItemEditor()(item);
}

CLibraryItem* CLibraryController::GetLibraryItemFromPath(const CString& path) const
{
    // An empty path asks for the selected item, and only a single one counts: with two items
    // selected the answer is null, just as with none.
    if (!path.IsEmpty())
        return m_items.GetItemWithPath(path);
    CLibraryItem* selected = nullptr;
    for (CLibraryItem* item : m_items) {
        if (!item->IsSelected())
            continue;
        if (selected)
            return nullptr;
        selected = item;
    }
    // The document's first scene stands in for no selection; scenes are
    // the document layer's and not listed here.
    return selected;
}

// Folders, compiled clips and fonts are told apart by their type queries; symbols and media go by
// their kind word. A symbol of kind "Sprite", for example, gives "movie clip" and 1. An unknown
// path or kind gives "undefined" and 0.
int CLibraryController::GetItemType(const CString& path, CString& name) const
{
    name = u"undefined";
    CLibraryItem* item = m_items.GetItemWithPath(path);
    if (!item)
        return 0;
    if (item->IsLibraryFolder()) {
        name = u"folder";
        return 5;
    }
    if (item->IsCompiledClip()) {
        name = u"compiled clip";
        return 11;
    }
    if (item->IsLibraryFont()) {
        name = u"font";
        return 6;
    }
    // Symbols and media name their kind themselves, in the plain words.
    CString kind;
    item->GetKindForLibrary(kind, true);
    static const struct {
        const char16_t* kind;
        const char16_t* name;
        int code;
    } kKinds[] = {
        {u"Component", u"component", 4},    {u"Plyx Component", u"movie clip", 1}, {u"Sprite", u"movie clip", 1},
        {u"Movie Clip", u"movie clip", 1},  {u"Button", u"button", 2},           {u"Graphic", u"graphic", 3},
        {u"Bitmap", u"bitmap", 7},          {u"Sound", u"sound", 8},             {u"Embedded Video", u"video", 9},
    };
    if (item->IsLibraryDocumentPage() || item->IsLibraryMediaElem())
        for (const auto& k : kKinds)
            if (kind == CString(k.kind)) {
                name = k.name;
                return k.code;
            }
    return 0;
}

TVectorOfLibraryItems* CLibraryController::GetFolders() const
{
    CLibraryDocumentState* state = GetLibraryDocumentState(m_model);
    return state ? &state->folders : nullptr;
}

// Appends to the list without clearing it. Folders in the trash stay in the document's own folder
// list but are left out here.
void CLibraryController::BuildFolderList(TVectorOfLibraryItems& out) const
{
    if (TVectorOfLibraryItems* folders = GetFolders()) {
        for (CLibraryItem* folder : *folders) {
            if (folder->GetParentID() != kTrashFolderID)
                out.push_back(folder);
        }
    }
}

void CLibraryController::SelectAll(bool selected)
{
    for (CLibraryItem* item : m_items)
        item->Select(selected);
}

void CLibraryController::Select(const TVectorOfLibraryItems& items)
{
    // One look-up per library item, however many are chosen.
    const std::unordered_set<const CLibraryItem*> chosen(items.begin(), items.end());
    for (CLibraryItem* item : m_items) {
        const bool selected = chosen.count(item) != 0;
        // Only an item whose state really changes saves undo, and it does so before the change, so
        // choosing the same items again records nothing.
        if (item->IsSelected() != selected) {
            item->SaveUndo(0);
            item->Select(selected);
        }
    }
}

void CLibraryController::Select(const TLibraryItemID& id, bool selected)
{
    if (CLibraryItem* item = m_items.GetItemWithID(id))
        item->Select(selected);
}

bool CLibraryController::Select(const CString& path, bool selected)
{
    CLibraryItem* item = m_items.GetItemWithPath(path);
    if (!item)
        return false;
    item->Select(selected);
    return true;
}

bool CLibraryController::HasSelection() const
{
    return std::any_of(m_items.begin(), m_items.end(), [](CLibraryItem* i) { return i->IsSelected(); });
}

// Without inclusive the result keeps the library's order. With it, the contents of selected
// folders are added and the list is reordered as BuildInclusiveList describes.
void CLibraryController::ExtractSelection(TVectorOfLibraryItems& out, bool inclusive) const
{
    out.clear();
    for (CLibraryItem* item : m_items) {
        if (item->IsSelected())
            out.push_back(item);
    }
    if (inclusive)
        BuildInclusiveList(out);
}

bool CLibraryController::GetCurSelParentFolderID(TLibraryItemID& id) const
{
    id = kNoParentID;
    CLibraryItem* selected = nullptr;
    for (CLibraryItem* item : m_items) {
        if (!item->IsSelected())
            continue;
        if (selected)
            return false;
        selected = item;
    }
    if (!selected)
        return false;
    // A selected folder is itself the parent wanted; any other item gives the folder it lies in.
    // With no selection or several items, the id stays kNoParentID and the answer is false.
    id = selected->CanBeParent() ? selected->GetID() : selected->GetParentID();
    return true;
}

// Rewrites the list to hold the given items and everything below them: folders first, inner before
// outer, then all other items. If folder A holds folder B and B holds symbol s, the list {A}
// becomes B, A, s.
void CLibraryController::BuildInclusiveList(TVectorOfLibraryItems& list) const
{
    if (list.empty())
        return;
    TVectorOfLibraryItems folders;
    TVectorOfLibraryItems others;
    for (CLibraryItem* item : list)
        (item->CanBeParent() ? folders : others).push_back(item);
    const TVectorOfLibraryItems all = m_items;
    // Counted by index because the body appends to this same vector, which would invalidate
    // iterators. The Contains test keeps out duplicates and also ends the loop when folders
    // contain each other.
    for (size_t i = 0; i < folders.size(); ++i) {
        TVectorOfLibraryItems below;
        all.GetAllDescendants(folders[i], below);
        for (CLibraryItem* item : below) {
            TVectorOfLibraryItems& set = item->CanBeParent() ? folders : others;
            if (!set.Contains(item))
                set.push_back(item);
        }
    }
    // Leaf folders first: repeatedly take the first folder that holds none
    // of the remaining folders.
    TVectorOfLibraryItems ordered;
    while (!folders.empty()) {
        auto leaf = std::find_if(folders.begin(), folders.end(), [&](CLibraryItem* folder) {
            return std::none_of(folders.begin(), folders.end(), [&](CLibraryItem* other) {
                return other != folder && other->GetParentID() == folder->GetID();
            });
        });
        // A loop of folders has no leaf: take them in order.
        if (leaf == folders.end())
            leaf = folders.begin();
        ordered.push_back(*leaf);
        folders.erase(leaf);
    }
    list = ordered;
    list.insert(list.end(), others.begin(), others.end());
}

// Expects the order made by BuildInclusiveList, with folders ahead of the other items.
void CLibraryController::DeleteInclusive(TVectorOfLibraryItems& list)
{
    const bool fewItems = list.size() < 30;
    // This is a pass of its own so that every item has loaded its instances before the first one
    // is deleted.
    for (CLibraryItem* item : list)
        item->PreLoadInstances();
    // Going from the back removes the contents before the folders: B, A, s is deleted as s, A, B.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        (*it)->DeleteInstances(fewItems);
        (*it)->Delete();
    }
}

// Answers false only when the user declines a question. An empty selection, or a deletion aborted
// by a CException, still answers true.
bool CLibraryController::DeleteSelectedItems(bool noPrompt, bool keepUndo)
{
    TVectorOfLibraryItems list;
    ExtractSelection(list, true);
    // Without a model the undo mode counts as document level, which skips the first question.
    const bool docLevel = m_model ? m_model->UndoModeIsDocLevel() : true;
    if (!noPrompt) {
        if (!docLevel) {
            const int answer = SketchUtilities::DisplayMessageBox(
                "$$$/IDS_LIB_DELETECONFIRMATION_NO_UNDO=Are you sure you want to delete the "
                "selected items? ^nYou cannot undo this action and your current undo history will "
                "be cleared.",
                0x24, false);
            if (answer != 6)
                return false;
        }
        // The count covers the contents of selected folders too. Thirty items pass without this
        // question, 31 bring it up.
        if (list.size() > 30) {
            CString text(LoadLocalizedText(docLevel
                    ? "$$$/IDS_LIB_LOTSOFITEMS_NO_UNDO=Do you really want to delete @0 "
                      "items?^nYou cannot undo this action and your current undo history will be "
                      "cleared."
                    : "$$$/IDS_LIB_LOTSOFITEMS=Do you really want to delete @0 items?")
                              .c_str());
            CString count;
            count.Format(u"%d", static_cast<int>(list.size()));
            text.Replace(u"@0", count.GetString());
            const int answer = SketchUtilities::DisplayMessageBox(text.GetString(), 0x24, false);
            if (answer == 2 || answer == 7)
                return false;
            // Going ahead with so many items gives up undo: this makes freed true below, and the
            // stored transactions are dropped.
            keepUndo = false;
        }
    }
    {
        // The block makes the transaction object go out of scope before FreeTransactions is called
        // on the history.
        CLibraryTransaction transaction(m_model, kEditDeleteLibraryItem);
        // Remove would otherwise broadcast for each item. The earlier value is put back rather
        // than true, so a caller that had already silenced the controller keeps it silent.
        const bool broadcast = m_broadcast;
        m_broadcast = false;
        try {
            DeleteInclusive(list);
        } catch (const CException&) {
            transaction.Abort();
        }
        m_broadcast = broadcast;
    }
    const bool freed = !keepUndo || !docLevel;
    if (freed && m_model)
        m_model->FreeTransactions(0);
    if (m_broadcast)
        m_itemListBroadcaster.BroadcastMessage(InvalidateItemListMessage{freed});
    return true;
}

bool CLibraryController::DeleteItem(const CString& path)
{
    // An empty path means the selection, with its questions to the user. A path that matches no
    // item answers false.
    if (path.IsEmpty())
        return DeleteSelectedItems(false, true);
    CLibraryItem* item = m_items.GetItemWithPath(path);
    return item ? DeleteItem(item) : false;
}

// Asks nothing and opens no transaction of its own. A folder takes everything below it along.
bool CLibraryController::DeleteItem(CLibraryItem* item)
{
    if (!item)
        return false;
    if (item->CanBeParent()) {
        TVectorOfLibraryItems list(item);
        BuildInclusiveList(list);
        DeleteInclusive(list);
    } else {
        item->DeleteInstances(true);
        item->Delete();
    }
    return true;
}

CLibraryItem* CLibraryController::DuplicateItem(CLibraryItem* item)
{
    // Only pages can be copied, and only once a duplicator is installed; otherwise the answer is
    // null.
    if (!item || !item->IsLibraryDocumentPage() || !TheSymbolDuplicator())
        return nullptr;
    CString name;
    m_items.GenerateNameForDupe(item, name, false);
    return TheSymbolDuplicator()(item, name);
}

void CLibraryController::ItemChanged(CLibraryItem* item, bool contentChanged, bool renamed)
{
    m_itemChangedBroadcaster.BroadcastMessage(LibraryItemChangedMessage{item, contentChanged, renamed});
}

namespace {

bool IsScenePage(const CDocumentModel* doc, const CDocumentPage* page)
{
    for (const CDocumentPage* scene = doc->GetFirstPage(); scene; scene = scene->GetNextPage())
        if (scene == page)
            return true;
    return false;
}

// Searches upwards: a symbol is in use if it is exported in the first frame, or if a page holding
// one of its instances is a scene or is itself in use. With s placed in t and t on a scene, asking
// about s goes to t, reaches the scene and answers true. Two symbols that only hold each other
// answer false.
bool InUse(const CDocumentModel* doc, CLibraryItem* item, std::unordered_set<const CDocumentPage*>& visited)
{
    if (!item)
        return false;
    if (const CLinkageProps* linkage = item->GetLinkageProps(); linkage && linkage->IsExportedInFirstFrame())
        return true;
    if (item->IsLibraryDocumentPage()) {
        auto* page = dynamic_cast<CDocumentPage*>(item);
        if (!page)
            return false;
        if (IsScenePage(doc, page))
            return true;
        // A page already asked about in this question adds nothing: a
        // symbol that holds itself ends here.
        if (!visited.insert(page).second)
            return false;
        for (CPicSymbol* instance = page->GetFirstInstance(); instance; instance = instance->m_nextInstance)
            if (CDocumentPage* owner = instance->RefPage(); owner && InUse(doc, owner, visited))
                return true;
        return false;
    }
    if (item->IsLibraryMediaElem()) {
        auto* media = dynamic_cast<CMediaElem*>(item);
        return media && (media->GetUsageForLibrary() > 0 || media->IsUsedForFillOrStroke());
    }
    // Whatever is neither page nor media counts as in use, so GetUnusedItems does not list it.
    return true;
}

} // namespace

bool CLibraryController::ItemIsInUse(CLibraryItem* item) const
{
    if (!m_doc)
        return false;
    // Each question needs its own set, since pages left over from another item's search would be
    // skipped here.
    std::unordered_set<const CDocumentPage*> visited;
    return InUse(m_model, item, visited);
}

// Appends to the list without clearing it, and runs a separate search for each item.
void CLibraryController::GetUnusedItems(TVectorOfLibraryItems& out) const
{
    for (CLibraryItem* item : m_items)
        if (!ItemIsInUse(item))
            out.push_back(item);
}

CLibraryItem* CLibraryController::FindInLibrary(CPicObj* object) const
{
    return object ? object->FindInLibrary() : nullptr;
}

void CLibraryController::SelectAndRevealInLibrary(CPicObj* object)
{
    if (CLibraryItem* item = FindInLibrary(object))
        m_revealBroadcaster.BroadcastMessage(SelectAndRevealItemInLibraryMessage{item});
}

// True when comparing a's path with b's gives a positive result, so equal paths answer false, as a
// sort requires. Both items must have linkage properties and source info, because these are used
// without a test for null.
bool CLibraryController::LibItemFilePathCompare(CLibraryItem* a, CLibraryItem* b)
{
    return NaturalOrderStringCompare(a->GetLinkageProps()->GetSourceInfo()->GetFilePath(),
               b->GetLinkageProps()->GetSourceInfo()->GetFilePath())
        > 0;
}

// Pairs with RestoreSelectedLibraryItems. The list holds plain pointers, so none of the saved
// items may be deleted in between.
void CLibraryController::SaveAndClearSelectedLibraryItems(TVectorOfLibraryItems& saved)
{
    ExtractSelection(saved, false);
    for (CLibraryItem* item : saved)
        item->Select(false);
}

void CLibraryController::RestoreSelectedLibraryItems(TVectorOfLibraryItems& saved)
{
    // Clears whatever was selected in the meantime, so that exactly the saved items end up
    // selected.
    SelectAll(false);
    for (CLibraryItem* item : saved)
        item->Select(true);
}

CLibraryFolder* CLibraryController::MakeFolder(const CString& name)
{
    // MakeFolderXKS makes the same tests; making them here first avoids opening a transaction in
    // which nothing would happen.
    if (!m_doc || !GetFolders())
        return nullptr;
    CLibraryTransaction transaction(m_model, kEditCreateFolder);
    return MakeFolderXKS(name);
}

// Opens no transaction itself, which is what MakeFolder adds around it. The new folder goes into
// the document's folder list, from which DeleteAllFolders later destroys it, and through Add into
// the item list and index.
CLibraryFolder* CLibraryController::MakeFolderXKS(const CString& name)
{
    TVectorOfLibraryItems* folders = GetFolders();
    if (!m_doc || !folders)
        return nullptr;
    auto* folder = new CLibraryFolder(name);
    folders->push_back(folder);
    folder->SaveUndo(CLibraryUndoItem::kAdded);
    Add(folder);
    folder->SetSketchDoc(m_model);
    return folder;
}

void CLibraryController::GenerateUniqueFolderName(CString& name, const TLibraryItemID& parent,
                                                  const TVectorOfLibraryItems& items)
{
    const char* const key = "$$$/IDS_LIB_NEWFOLDERNAME_S55=untitled folder @0";
    CStringZ text;
    // One localized pattern serves both to find the next number and to build the name, so the two
    // cannot drift apart. With the default text, the number 3 gives "untitled folder 3".
    text.ReplaceInString(key, items.FindNextAvailID(CString(key), parent));
    name = text;
}

void CLibraryController::DeleteAllFolders()
{
    TVectorOfLibraryItems* folders = GetFolders();
    if (!folders)
        return;
    while (!folders->empty()) {
        CLibraryItem* folder = folders->front();
        // The folder leaves both lists before it is destroyed, so neither is left holding a
        // pointer to it. Taking the front each time also covers the folders in the trash.
        folders->erase(folders->begin());
        Remove(folder);
        folder->Destroy();
    }
}

void CLibraryController::SerializeFolders(CArchive& ar)
{
    TVectorOfLibraryItems* folders = GetFolders();
    if (!folders)
        return;
    TVectorOfLibraryFolders list;
    if (ar.IsStoring()) {
        // Folders in the trash are written as well, because this goes through the document's list
        // and not the item list.
        for (CLibraryItem* item : *folders) {
            if (item->IsLibraryFolder())
                list.push_back(static_cast<CLibraryFolder*>(item));
        }
        list.Serialize(ar);
        return;
    }
    // Folders read before a failure are adopted as well, so that nothing
    // read is lost or leaked.
    auto adopt = [&] {
        for (CLibraryFolder* folder : list) {
            folder->SetDocument(m_model);
            folders->push_back(folder);
            // A folder read from the trash goes back to the document's list only, in keeping with
            // BuildFolderList.
            if (folder->GetParentID() != kTrashFolderID)
                Add(folder);
        }
    };
    try {
        list.Serialize(ar);
    } catch (...) {
        adopt();
        throw;
    }
    adopt();
}

bool CLibraryController::CopyToClipboard(bool)
{
    const LibraryClipboardServices& services = TheClipboardServices();
    if (!services.writeClipboardDocument || !services.send)
        return false;
    // The copy records no undo: the open transaction is set aside meanwhile.
    struct SetAside
    {
        // The member is initialized before the constructor body runs, so the pointer is saved
        // before it is cleared. The destructor puts it back on every way out, including the early
        // return and an exception.
        CUndoTransaction* saved = CUndoTransaction::theUndo;
        SetAside() { CUndoTransaction::theUndo = nullptr; }
        ~SetAside() { CUndoTransaction::theUndo = saved; }
    } setAside;
    TVectorOfLibraryItems items;
    // Inclusive, so that copying a folder takes its contents along.
    ExtractSelection(items, true);
    std::vector<uint8_t> bytes;
    if (!services.writeClipboardDocument(m_model, items, bytes))
        return false;
    services.send(CString(u"Kesto11Picture"), bytes);
    return true;
}

bool CLibraryController::CopySelectedItems()
{
    return HasSelection() && CopyToClipboard();
}

bool CLibraryController::CutSelectedItems()
{
    if (!HasSelection() || !m_doc)
        return false;
    // This transaction encloses the one DeleteSelectedItems opens, so the deletion runs within the
    // cut.
    CLibraryTransaction transaction(m_model, kEditCut);
    try {
        CopyToClipboard();
        // The first argument suppresses the questions. The second asks to keep the undo history,
        // which is still dropped when undo is not at document level.
        DeleteSelectedItems(true, true);
    } catch (const CException&) {
        transaction.Abort();
    }
    return true;
}
