// The library side of a drawing document as its panels, dialogs and
// commands use it: the library controller, the item lists and look-ups, the
// trash test and the library panel's refresh and filter. CSketchDoc derives
// from CSketchDocLibrary and implements it; code that only needs these
// includes this header and uses LibraryOf, without the whole document class.
#pragma once

#include <vector>

#include "mivrel/String.h"

class CLibraryController;
class CLibraryItem;
class CSketchDoc;
class TLibraryItemID;

class CSketchDocLibrary
{
public:
    virtual CLibraryController* GetLibraryController() const = 0;
    // Refreshes the library panel now while refreshes are enabled, else
    // marks a refresh pending; invisible documents never refresh it.
    virtual void RefreshLibraryWindoid() = 0;
    virtual void ClearLibraryFilter(bool flag) = 0;
    // Appends: 1 folders, 2 symbols (never armature containers; screens only
    // with 0x10; trashed ones only with 0x40), 4 media, 8 fonts.
    virtual void BuildLibraryItemList(std::vector<CLibraryItem*>& list, int flags) const = 0;
    // BuildLibraryItemList sorted stably in library order.
    virtual void BuildSortedLibraryItemList(std::vector<CLibraryItem*>& list, int flags) const = 0;
    // The first item named `name` (ignoring case) outside the trash whose
    // kind bits share one with `kinds` (bit 1 searches the folders first)
    // and, when `folder` is given, that lies in that folder.
    virtual CLibraryItem* LibraryGetHandle(const CString& name, int kinds, const TLibraryItemID* folder) const = 0;
    // The item is in the trash folder.
    static bool IsInTrash(const CLibraryItem* item);

protected:
    CSketchDocLibrary() = default;
    ~CSketchDocLibrary() = default;
    CSketchDocLibrary(const CSketchDocLibrary&) = delete;
    CSketchDocLibrary& operator=(const CSketchDocLibrary&) = delete;
};

// The library side of a document (its CSketchDocLibrary base).
CSketchDocLibrary& LibraryOf(CSketchDoc& doc);
const CSketchDocLibrary& LibraryOf(const CSketchDoc& doc);
