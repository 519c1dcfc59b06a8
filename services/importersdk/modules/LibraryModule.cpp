// The library module: folders and symbols of the import's document, found
// by name, moved and removed, through records that live until the import
// returns.
#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryUndo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "services/importersdk/modules/Modules.h"

// Gives the record its MFC runtime class, which DYNAMIC_DOWNCAST needs to tell it from pages and
// instances.
IMPLEMENT_DYNAMIC(ZNXLibraryItemId, CObject)

namespace importersdk {

// Makes a new record on each call, even for an item that already has one. Several records can
// therefore point at the same page or folder, and removing the item means clearing them all
// through ZNXLibraryIDs.
ZNXLibraryItemId* HandOutLibraryRecord(const TLibraryItemID& id, CDocumentPage* page, CLibraryFolder* folder)
{
    auto* record = new ZNXLibraryItemId;
    record->id = id;
    record->page = page;
    record->folder = folder;
    ZNXLibraryIDs().Add(record);
    return record;
}

// Finds the page behind three kinds of handle: the page itself, an instance's library page, or the
// page of a symbol's record. A folder's record yields null, as does a symbol's record after its
// page was removed.
CDocumentPage* ZNXGetDocumentPage(const void* handle)
{
    CObject* object = Resolve(handle);
    if (auto* page = DYNAMIC_DOWNCAST(CDocumentPage, object))
        return page;
    if (auto* instance = DYNAMIC_DOWNCAST(CPicSymbol, object))
        return instance->GetLibraryPage();
    if (auto* record = DYNAMIC_DOWNCAST(ZNXLibraryItemId, object))
        return record->page;
    return nullptr;
}

namespace {

// Null for a record without a folder, which covers symbols as well as folders that
// DeleteParentIfEmpty has taken away.
ZNXLibraryItemId* FolderRecord(const void* handle)
{
    auto* record = ResolveAs<ZNXLibraryItemId>(handle);
    return record && record->folder ? record : nullptr;
}

// The counterpart for symbols: a record whose page was cleared by ForgetPage no longer passes.
ZNXLibraryItemId* SymbolRecord(const void* handle)
{
    auto* record = ResolveAs<ZNXLibraryItemId>(handle);
    return record && record->page ? record : nullptr;
}

// Takes away the folder when it holds nothing any more, then its parents
// as they become empty, up to the first that still holds something.
void DeleteParentIfEmpty(TLibraryItemID folderId)
{
    CSketchDoc* doc = ViewDocument();
    CLibraryController* library = doc ? doc->GetLibraryController() : nullptr;
    TVectorOfLibraryItems* folders = library ? library->GetFolders() : nullptr;
    if (!folders)
        return;
    // Looks through both lists, because a folder that holds only an empty subfolder still holds
    // something. The cast gives both pointers the same type, which the braced list requires.
    auto holdsSomething = [&](const TLibraryItemID& id) {
        for (const TVectorOfLibraryItems* list : {&library->GetItems(), static_cast<const TVectorOfLibraryItems*>(folders)})
            for (CLibraryItem* item : *list)
                if (item->GetParentID() == id)
                    return true;
        return false;
    };
    // The guard bounds the climb, so damaged parent links cannot keep it going. Example: A holds
    // only B, and B has just lost its last symbol. B is deleted, the id becomes A's, A is now
    // empty and goes too, and the climb ends at kNoParentID.
    for (size_t guard = 0; guard <= folders->size(); ++guard) {
        if (folderId == kNoParentID || folderId == kTrashFolderID)
            return;
        CLibraryItem* folder = nullptr;
        for (CLibraryItem* item : *folders)
            if (item->CanBeParent() && item->GetID() == folderId)
                folder = item;
        if (!folder || holdsSomething(folderId))
            return;
        // Read before Delete, while the folder can still be asked for its parent.
        folderId = folder->GetParentID();
        CObArray& ids = ZNXLibraryIDs();
        // All records of this folder are cleared before it is deleted; otherwise a plug-in's
        // handle would lead to a dead folder. FolderRecord refuses them from here on.
        for (int i = 0; i < ids.GetSize(); ++i)
            if (auto* record = static_cast<ZNXLibraryItemId*>(ids[i]); record->folder == folder)
                record->folder = nullptr;
        folder->Delete();
    }
}

class ZNXLibraryModuleDefinition final : public ZNXLibraryModule {
public:
    int CreateFolderUC(void*& out, const char16_t* name, void* parentFolder) override
    {
        ZNXLibraryItemId* parent = nullptr;
        // No parent means the top level. A handle that is given but is no folder is refused before
        // anything is made.
        if (parentFolder && !(parent = FolderRecord(parentFolder)))
            return kZNXWrongKind;
        CSketchDoc* doc = ViewDocument();
        if (!doc)
            return kZNXFailed;
        return Guarded([&] {
            CLibraryFolder* folder = doc->MakeLibraryFolder(TextOf(name));
            if (!folder)
                return int{kZNXFailed};
            ZNXLibraryItemId* record = HandOutLibraryRecord(folder->GetID(), nullptr, folder);
            if (parent)
                folder->SetParentID(parent->id);
            CString path;
            // Asked for only after the parent is set, so that the path is that of the folder's
            // final place.
            folder->GetLibraryPath(path);
            doc->DeleteXKSFolderOnNextSave(false, path.GetString());
            out = HandleOf(record);
            return int{kZNXOk};
        });
    }
    int CreateFolder(void*& folder, const char* name, void* parentFolder) override
    {
        const CString text = ConvertImporterToCString(name);
        return CreateFolderUC(folder, text.GetString(), parentFolder);
    }
    int CreateItemUC(void*& out, const char16_t* name, ZNXItemBehavior behavior, void* parentFolder) override
    {
        ZNXLibraryItemId* parent = nullptr;
        if (parentFolder && !(parent = FolderRecord(parentFolder)))
            return kZNXWrongKind;
        CSketchDoc* doc = ViewDocument();
        if (!doc)
            return kZNXFailed;
        return Guarded([&] {
            auto* page = new CDocumentPage(doc);
            page->Create(ModelOfDocument(doc), true);
            // Any other behaviour leaves the symbol type as Create set it.
            if (behavior == kZNXMovieClip)
                page->SetSymbolType(CDocumentPage::kMovieClip);
            else if (behavior == kZNXButton)
                page->SetSymbolType(CDocumentPage::kButton);
            doc->AddSymbol(page, nullptr, true);
            // Undoing the import takes the symbol away again.
            page->SaveUndo(CLibraryUndoItem::kAdded);
            // Handed out after AddSymbol, so the id copied into the record is the one the page has
            // as a member of the document.
            ZNXLibraryItemId* record = HandOutLibraryRecord(page->GetID(), page, nullptr);
            if (parent)
                page->SetParentID(parent->id);
            if (name) {
                CString text(name);
                // Both kinds of slash become hyphens, so "a/b\c" is stored as "a-b-c". A null name
                // skips this and sets no name at all.
                text.Replace(u"\\", u"-");
                text.Replace(u"/", u"-");
                page->SetLibraryItemName(text);
            }
            out = HandleOf(record);
            return int{kZNXOk};
        });
    }
    int CreateItem(void*& item, const char* name, ZNXItemBehavior behavior, void* parentFolder) override
    {
        // Null is passed on as null, because a converted CString would give an empty text, which
        // the wide version would set as a name.
        if (!name)
            return CreateItemUC(item, nullptr, behavior, parentFolder);
        const CString text = ConvertImporterToCString(name);
        return CreateItemUC(item, text.GetString(), behavior, parentFolder);
    }
    // Searches with kind 2 where SelectFolderUC uses 1. The null parent differs from a pointer to
    // kNoParentID, which SelectItemInFolderUC passes when it gets no folder.
    int SelectItemUC(void*& item, const char16_t* name) override { return GetHandle(item, name, 2, nullptr); }
    int SelectItem(void*& item, const char* name) override
    {
        const CString text = ConvertImporterToCString(name);
        return SelectItemUC(item, text.GetString());
    }
    int SelectFolderUC(void*& folder, const char16_t* name) override { return GetHandle(folder, name, 1, nullptr); }
    int SelectFolder(void*& folder, const char* name) override
    {
        const CString text = ConvertImporterToCString(name);
        return SelectFolderUC(folder, text.GetString());
    }
    int SetScale9(void* item, bool enable, ZNXRect& rect) override
    {
        ZNXLibraryItemId* record = SymbolRecord(item);
        // A handle without a symbol record and a symbol without a timeline get the same answer.
        // The timeline is needed for the guides below.
        if (!record || !record->page->GetContent())
            return kZNXNoItem;
        return Guarded([&] {
            SRECT r;
            CopyRect(r, rect);
            // The rectangle is stored even when scaling is switched off. The guides are set up
            // last, after the flag and the rectangle they belong to are in place.
            record->page->SetScale9(enable);
            record->page->SetScale9Rect(r);
            record->page->GetContent()->InitScale9Guides();
            return int{kZNXOk};
        });
    }
    int MoveItemToFolder(void* item, void* folder) override
    {
        ZNXLibraryItemId* target = nullptr;
        // Tested before the item, so a wrong folder is reported even when the item is null.
        if (folder && !(target = FolderRecord(folder)))
            return kZNXWrongKind;
        if (!item)
            return kZNXNullArgument;
        // No folder means a move to the top level.
        const TLibraryItemID to = target ? target->id : kNoParentID;
        return Guarded([&] {
            if (ZNXLibraryItemId* symbol = SymbolRecord(item)) {
                symbol->page->SetParentID(to);
                return int{kZNXOk};
            }
            // Tried only when the handle is no symbol; what is neither symbol nor bitmap is
            // refused.
            if (CMediaBits* bits = BitmapItemOf(item)) {
                bits->SetParentID(to);
                return int{kZNXOk};
            }
            return int{kZNXWrongKind};
        });
    }
    int SelectItemInFolderUC(void*& item, void* folder, const char16_t* name) override
    {
        if (!name)
            return kZNXNullArgument;
        ZNXLibraryItemId* parent = nullptr;
        if (folder && !(parent = FolderRecord(folder)))
            return kZNXWrongKind;
        // A local copy, so that GetHandle can be given an address in both cases.
        const TLibraryItemID id = parent ? parent->id : kNoParentID;
        return GetHandle(item, name, 15, &id);
    }
    int SelectItemInFolder(void*& item, void* folder, const char* name) override
    {
        // Skips the conversion, so that the wide version sees the null and refuses it.
        if (!name)
            return SelectItemInFolderUC(item, folder, nullptr);
        const CString text = ConvertImporterToCString(name);
        return SelectItemInFolderUC(item, folder, text.GetString());
    }
    // Deletes a symbol or bitmap together with its instances, then any folders this leaves empty.
    int RemoveItem(void* item) override
    {
        if (!item)
            return kZNXNullArgument;
        return Guarded([&] {
            if (ZNXLibraryItemId* symbol = SymbolRecord(item)) {
                CDocumentPage* page = symbol->page;
                // Taken before the page is deleted, since the folder clean-up at the end needs it.
                const TLibraryItemID parent = page->GetParentID();
                page->DeleteInstances(true);
                page->Delete();
                // Has to follow the removal within this call, or a handle kept by the plug-in
                // would still lead to the deleted page.
                ForgetPage(page);
                DeleteParentIfEmpty(parent);
                return int{kZNXOk};
            }
            if (CMediaBits* bits = BitmapItemOf(item)) {
                const TLibraryItemID parent = bits->GetParentID();
                bits->DeleteInstances(true);
                bits->Delete();
                // No ForgetPage on this path: a bitmap's record from GetHandle has a null page
                // from the start.
                DeleteParentIfEmpty(parent);
                return int{kZNXOk};
            }
            return int{kZNXWrongKind};
        });
    }

private:
    // The common search behind the Select methods. A name that is not found gives kZNXNoItem and
    // leaves `out` alone.
    static int GetHandle(void*& out, const char16_t* name, int kinds, const TLibraryItemID* parent)
    {
        CSketchDoc* doc = ViewDocument();
        if (!doc)
            return kZNXFailed;
        return Guarded([&] {
            CLibraryItem* item = doc->LibraryGetHandle(TextOf(name), kinds, parent);
            if (!item)
                return int{kZNXNoItem};
            ZNXLibraryItemId* record = nullptr;
            // CanBeParent decides the kind of record, and the static cast relies on it. An item
            // that is neither folder nor page gets a record with only its id, as the dynamic cast
            // yields null.
            if (item->CanBeParent())
                record = HandOutLibraryRecord(item->GetID(), nullptr, static_cast<CLibraryFolder*>(item));
            else
                record = HandOutLibraryRecord(item->GetID(), dynamic_cast<CDocumentPage*>(item), nullptr);
            out = HandleOf(record);
            return int{kZNXOk};
        });
    }
    // Records of a removed symbol stand for nothing any more.
    static void ForgetPage(CDocumentPage* page)
    {
        CObArray& ids = ZNXLibraryIDs();
        // Goes through the whole list without stopping at the first match, since one page may have
        // several records. Only pointers are compared, so the deleted page is not touched.
        for (int i = 0; i < ids.GetSize(); ++i)
            if (auto* record = static_cast<ZNXLibraryItemId*>(ids[i]); record->page == page)
                record->page = nullptr;
    }
};

} // namespace

ZNXLibraryModule* LibraryModule()
{
    // Built on first use and kept; the records it hands out live in ZNXLibraryIDs, not in this
    // object.
    static ZNXLibraryModuleDefinition module;
    return &module;
}

} // namespace importersdk
