// The library side of a drawing document as its panels, dialogs and
// commands use it: the library controller, the item lists and look-ups, the
// trash test, new folders and the library panel's refresh and filter. CSketchDoc derives
// from CSketchDocLibrary and implements it; code that only needs these
// includes this header and uses LibraryOf, without the whole document class.
// A part of the document model (DocumentModel.h), which the object tree
// reaches; LibraryOf (AppFramework/SketchDocLibrary.h) reaches it from the
// application's document.
#pragma once

#include <vector>

#include "mivrel/String.h"

class CLibraryController;
class CLibraryFolder;
class CLibraryItem;
class TLibraryItemID;
class TVectorOfLibraryItems;

class CSketchDocLibrary
{
public:
    virtual CLibraryController* GetLibraryController() const = 0;
    // Refreshes the library panel now while refreshes are enabled, else
    // marks a refresh pending; invisible documents never refresh it.
    virtual void RefreshLibraryWindoid() = 0;
    virtual void ClearLibraryFilter(bool flag) = 0;
    // Library panel refreshes can be held back; one asked for meanwhile
    // waits and runs when they are enabled again.
    virtual void EnableLibraryRefresh(bool on) = 0;
    bool IsLibraryRefreshEnabled() const { return m_libraryRefreshEnabled; }
    bool IsLibraryRefreshPending() const { return m_libraryRefreshPending; }
    // A new folder named `path` at the library root, made as one undoable
    // step; null without a library controller.
    virtual CLibraryFolder* MakeLibraryFolder(const CString& path) = 0;
    // Appends: 1 folders, 2 symbols (never armature containers; screens only
    // with 0x10; trashed ones only with 0x40), 4 media, 8 fonts.
    virtual void BuildLibraryItemList(std::vector<CLibraryItem*>& list, int flags) const = 0;
    // BuildLibraryItemList's items as a library item list, for the name and
    // look-up checks over it.
    TVectorOfLibraryItems LibraryItemList(int flags) const;
    // BuildLibraryItemList sorted stably in library order.
    virtual void BuildSortedLibraryItemList(std::vector<CLibraryItem*>& list, int flags) const = 0;
    // The first item named `name` (ignoring case) outside the trash whose
    // kind bits share one with `kinds` (bit 1 searches the folders first)
    // and, when `folder` is given, that lies in that folder.
    virtual CLibraryItem* LibraryGetHandle(const CString& name, int kinds, const TLibraryItemID* folder) const = 0;
    // The item is in the trash folder.
    static bool IsInTrash(const CLibraryItem* item);
    // The item's library path (its folders and name), and whether the
    // library holds an item with the identifier.
    virtual void GetItemPath(const CLibraryItem* item, CString& path) const = 0;
    virtual bool ContainsItemWithID(const TLibraryItemID& id) const = 0;
    // The URL the library's items exported for runtime sharing are loaded
    // from; setting it hands it to those items.
    virtual const CString& GetExportURL() const = 0;
    virtual void SetSharedLibURL(const CString& url) = 0;

    // How pastes into this document settle library conflicts without
    // asking: 0 they ask, 1 replace, 2 keep the existing items, 3 put the
    // pasted ones into the duplicate items folder.
    int GetPasteConflictPreset() const { return m_pasteConflictPreset; }
    void SetPasteConflictPreset(int preset) { m_pasteConflictPreset = preset; }

protected:
    CSketchDocLibrary() = default;
    ~CSketchDocLibrary() = default;
    CSketchDocLibrary(const CSketchDocLibrary&) = delete;
    CSketchDocLibrary& operator=(const CSketchDocLibrary&) = delete;

    bool m_libraryRefreshEnabled = true;
    bool m_libraryRefreshPending = false;
    int m_pasteConflictPreset = 0;
};
