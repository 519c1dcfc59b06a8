// CLibraryController: the per-document index of the library. It keeps the
// flat list of every library item of the document outside the trash and a
// cache from lower-cased leaf names to items, and offers look-up by
// identifier, name and path, selection, deletion and duplication. It owns no
// item: the items call Add and Remove as they enter or leave the library.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Library/LibraryItem.h"
#include "orrin/Messaging.h"

class CFontElem;
class CMediaBits;
class CLibraryFolder;
class CMediaVideoStream;
class CSwfPage;
class CPicObj;
class TVectorOfLibraryFolders;
class TVectorOfLibraryItemRefs;
class TVectorOfPicObj;
class CDocumentModel;
class CSketchDoc;

struct InvalidateItemListMessage
{
    bool resyncNow;
};

struct LibraryItemChangedMessage
{
    CLibraryItem* item;
    bool contentChanged;
    bool renamedOrRedefined;
};

struct SelectAndRevealItemInLibraryMessage
{
    CLibraryItem* item;
};

class CLibraryController
{
public:
    // Edit types of the transactions opened here.
    static const int kEditCut = 22;
    static const int kEditDeleteLibraryItem = 202;
    static const int kEditCreateFolder = 246;

    class LibraryItemQualifier
    {
    public:
        virtual CLibraryItem* qualify(std::vector<CLibraryItem*>::const_iterator first,
            std::vector<CLibraryItem*>::const_iterator last) = 0;
        virtual ~LibraryItemQualifier() = default;
    };
    using LibraryItemLookupCache = std::map<CString, std::vector<CLibraryItem*>>;

    CLibraryController();
    CLibraryController(const CLibraryController&) = delete;
    CLibraryController& operator=(const CLibraryController&) = delete;
    virtual ~CLibraryController();
    // The script interface's library object of this document and its slot
    // (a garbage-collection root of the script engine); null until made.
    virtual void* GetJavaScriptLibraryRoot() { return m_scriptRoot; }
    virtual void** GetJavaScriptLibraryRootPtr() { return &m_scriptRoot; }

    // Binds the controller to the document and refills the list with the
    // document's folders outside the trash; the document adds its other
    // items through Add.
    void SetDocument(CDocumentModel* doc);
    CSketchDoc* GetDocument() const { return m_doc; }
    CDocumentModel* GetDocModel() const { return m_model; }

    // Appends the item unless present (scene pages are ignored) and files it
    // in the cache. Adding twice is harmless.
    void Add(CLibraryItem* item);
    void Remove(CLibraryItem* item);
    void InvalidateItemList(bool resyncNow);
    // The library panel shows the library again (at once, or once an edit
    // in place is over).
    void SyncLibraryWindow() { InvalidateItemList(true); }
    // Moves on whenever items join or leave the library or its list is
    // invalidated: lists built from the library stay good while it holds.
    unsigned GetGeneration() const { return m_generation; }

    const TVectorOfLibraryItems& GetItems() const { return m_items; }

    // Cache look-up; the key must be lower-cased by the caller.
    CLibraryItem* Find(const CString& key, LibraryItemQualifier& qualifier) const;
    // The first item with the identifier, or null.
    CLibraryItem* FindByID(const TLibraryItemID& id) const { return m_items.GetItemWithID(id); }
    // Files the item under its new name; called before the name changes.
    void RenameInCache(CLibraryItem* item, const CString& newName);
    void RenameInCache(CLibraryItem* item, const unsigned short* newName);

    bool ItemExists(const CString& path) const { return m_items.GetItemWithPath(path) != nullptr; }
    // The item at the path; with an empty path, the single selected item.
    CLibraryItem* GetLibraryItemFromPath(const CString& path) const;
    // Item kind code and script name ("folder", "undefined", ...).
    int GetItemType(const CString& path, CString& name) const;
    // Opens or closes a folder in the library's tree as one step ("Expand
    // Library Folder(s)", the new state its argument).
    void SetLibraryItemExpand(CLibraryItem* item, bool expanded);
    // Opens an item for editing: a symbol or scene on the stage, a media
    // item or font in its properties dialog, a folder not at all. The
    // Library panel installs the editor; without one nothing opens.
    using ItemEditor = std::function<void(CLibraryItem*)>;
    static ItemEditor SetItemEditor(ItemEditor editor);
    static void EditItem(CLibraryItem* item);

    TVectorOfLibraryItems* GetFolders() const;
    void BuildFolderList(TVectorOfLibraryItems& out) const;
    void StoreLibraryID(int id) { m_libraryId = id; }
    int GetLibraryID() const { return m_libraryId; }

    // Selection.
    void SelectAll(bool selected);
    void Select(const TVectorOfLibraryItems& items);
    void Select(const TLibraryItemID& id, bool selected);
    bool Select(const CString& path, bool selected);
    bool HasSelection() const;
    void ExtractSelection(TVectorOfLibraryItems& out, bool inclusive) const;
    bool GetCurSelParentFolderID(TLibraryItemID& id) const;
    // Hands the selection to `saved` and deselects it; Restore selects the
    // saved items again instead of the present selection.
    void SaveAndClearSelectedLibraryItems(TVectorOfLibraryItems& saved);
    void RestoreSelectedLibraryItems(TVectorOfLibraryItems& saved);
    // The list with every folder's descendants added, folders first, leaf
    // folders before their parents.
    void BuildInclusiveList(TVectorOfLibraryItems& list) const;

    // Deletion and duplication.
    bool DeleteSelectedItems(bool noPrompt, bool keepUndo);
    bool DeleteItem(const CString& path);
    bool DeleteItem(CLibraryItem* item);
    CLibraryItem* DuplicateItem(CLibraryItem* item);
    // A new folder named `name` in the document's folder list and the
    // library, its parent left to the caller: MakeFolder records it as one
    // "Create New Folder" step, MakeFolderXKS (while a document is read)
    // records nothing. Null without a document.
    CLibraryFolder* MakeFolder(const CString& name);
    // The folders of the path, each made where missing (one "Create New
    // Folder" step each when `undoable`); an empty path names a new top
    // "untitled folder N". Slashes at the ends and doubled ones are
    // dropped. False when a name was refused (the user was told).
    bool MakeFolders(const CString& path, bool undoable);
    CLibraryFolder* MakeFolderXKS(const CString& name);
    // "untitled folder N" with the first N above every such name in use
    // under the parent among the items.
    static void GenerateUniqueFolderName(CString& name, const TLibraryItemID& parent,
                                         const TVectorOfLibraryItems& items);
    // Takes every folder out of the document's list and destroys it (when
    // the document empties itself).
    void DeleteAllFolders();
    // The document's folder list record. Folders read join the document's
    // list, and the library unless they sit in the trash; they belong to
    // the document.
    void SerializeFolders(CArchive& ar);
    // Stored folder names are the names folders report: nothing to do.
    void FixUpMacFolders(bool) {}

    // Copies the selection (with the content of selected folders) to the
    // system clipboard as a clipboard document under "Kesto11Picture".
    bool CopyToClipboard(bool unused = false);
    bool CopySelectedItems();
    // Copies the selection, then deletes it, as one undoable edit.
    bool CutSelectedItems();

    void ItemChanged(CLibraryItem* item, bool contentChanged, bool renamed);
    // The library item a stage object uses; null for null.
    CLibraryItem* FindInLibrary(CPicObj* object) const;
    // Asks the library panel to select and show the item the object uses;
    // nothing when it uses none.
    void SelectAndRevealInLibrary(CPicObj* object);
    static bool LibItemFilePathCompare(CLibraryItem* a, CLibraryItem* b);
    // Whether the item counts as used: exported in the first frame; a scene;
    // a symbol with an instance on a page that is itself used (each page is
    // looked at once per question, so a symbol holding itself ends); media
    // with instances or serving as a bitmap fill or stroke; folders, fonts
    // and other items always. Without a document nothing is used.
    bool ItemIsInUse(CLibraryItem* item) const;
    // Appends the items that are not in use, in the library's order.
    void GetUnusedItems(TVectorOfLibraryItems& out) const;
    // ----- Items made from library paths ("folder/sub/name"): the folders
    // of the path are found or made (intermediate names match exactly, the
    // last one without regard to ASCII case); an empty name gets the next
    // free default name.
    // "/a//b///c/" becomes "a/b/c"; a path without "/" stays as it is.
    static void StripExtraSlashes(CString& path);
    // The folder of a new item of the path: the top level (kNoParentID)
    // without "/", kNullItemID when a folder cannot be made.
    TLibraryItemID GetTargetFolderID(const CString& path);
    // The folder the path names, made with the folders above it where
    // missing (one step each unless `xks`, while a document is read); null
    // when a name is taken (the box says so) or a folder cannot be made.
    CLibraryFolder* BuildFolders(const CString& path, bool xks);
    // A new font item ("Font N" for an empty name), as one step when
    // `undoable` (its name is then checked); null when refused.
    CFontElem* MakeFont(CString& path, bool undoable);
    // A new script video ("Video N" for an empty name; the name is always
    // checked), as one step when `undoable`; without `create` only the name
    // is checked and null is the answer.
    CMediaVideoStream* MakeVideo(CString& path, bool create, bool undoable);
    // A new default bitmap of the path ("Bitmap N" for an empty name, N one
    // more than the largest number after "Bitmap " in its folder; the name
    // is always checked), as one step when `undoable`; false when refused.
    bool MakeBitmap(CString& path, bool undoable);
    // A new bitmap item of the document, named and in the folder: 32 by 32
    // pixels of 32 bits, clear but for the border and both diagonals, which
    // are opaque blue (0xFF0000FF).
    CMediaBits* CreateDefaultBitmapItem(const CString& name, const TLibraryItemID& parent);
    // A new compiled clip item of the path (no default name, no name check,
    // no step), in the document's media list; null without a document or
    // when its folder cannot be made.
    CSwfPage* MakeCompiledClip(CString& path);
    // The stage object a dragged item places: an instance of a symbol, the
    // media instance of a bitmap, sound or video; null for anything else
    // (folders, fonts, scenes) and for null.
    static CPicObj* CreatePicObjForDragAndDrop(CLibraryItem* item);
    // The stage objects for dragged items, in order, with the items they use
    // (new references the caller deletes) and the folders of both. A folder
    // is only listed; an item that an object made earlier uses already gets
    // no object of its own (a symbol's bitmap dragged after the symbol). The
    // library's selection is kept. The objects belong to the caller.
    void CreatePicObjListForDragAndDrop(TVectorOfLibraryItems* items, TVectorOfLibraryItemRefs& refs,
                                        TVectorOfLibraryFolders& folders, TVectorOfPicObj& objects);

    orrin::messaging::Broadcaster<InvalidateItemListMessage const&> m_itemListBroadcaster;
    orrin::messaging::Broadcaster<LibraryItemChangedMessage const&> m_itemChangedBroadcaster;
    orrin::messaging::Broadcaster<SelectAndRevealItemInLibraryMessage const&> m_revealBroadcaster;

    const LibraryItemLookupCache& GetCache() const { return m_cache; }

private:
    void FileInCache(CLibraryItem* item, const CString& name);
    void DropFromCache(CLibraryItem* item, const CString& name);
    void DeleteInclusive(TVectorOfLibraryItems& list);

    TVectorOfLibraryItems m_items;
    bool m_broadcast = true;
    LibraryItemLookupCache m_cache;
    int m_libraryId = 0;
    CDocumentModel* m_model = nullptr;
    unsigned m_generation = 0;
    CSketchDoc* m_doc = nullptr;  // m_model's application document
    void* m_scriptRoot = nullptr;
};

// The duplication of a symbol page belongs to the document layer, which
// installs it here: it makes a copy of the page named `name`, adopts it into
// the document (recording its undo) and returns its library item.
using SymbolDuplicator = CLibraryItem* (*)(CLibraryItem* page, const CString& name);
void SetSymbolDuplicator(SymbolDuplicator duplicator);

// The clipboard services of the library copy, installed by the application:
// the clipboard document writer of the document-folder format (instances of
// the items, the references and folders they use, serialised in memory) and
// the user interface's clipboard send (add data under a format name, send,
// release).
struct LibraryClipboardServices
{
    bool (*writeClipboardDocument)(CDocumentModel* doc, const TVectorOfLibraryItems& items,
        std::vector<uint8_t>& bytes) = nullptr;
    void (*send)(const CString& format, const std::vector<uint8_t>& bytes) = nullptr;
};
void SetLibraryClipboardServices(const LibraryClipboardServices& services);
