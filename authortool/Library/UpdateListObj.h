// An entry of a list of library items to bring up to date from their
// source files: the item, whether it is to be updated, and the identifier
// recorded when the entry was made (a symbol's linkage source identifier,
// any other item's own identifier), by which the entry finds its item again
// after an update replaced it. The Library's Update dialog and the scripts'
// update build such lists; an entry owns nothing, and the list's maker
// deletes its entries.
#pragma once

#include "Library/LibraryItem.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LinkageProps.h"
#include "mivrel/Collections.h"
#include "mivrel/Object.h"

class CUpdateListObj : public CObject {
public:
    // `libraryItem` is never null.
    CUpdateListObj(CLibraryItem* libraryItem, signed char toUpdate)
        : item(libraryItem), update(toUpdate != 0), id(RecordedID(libraryItem))
    {
    }
    ~CUpdateListObj() override = default;
    CUpdateListObj(const CUpdateListObj&) = default;
    CUpdateListObj& operator=(const CUpdateListObj&) = default;

    static TLibraryItemID RecordedID(CLibraryItem* item)
    {
        if (item && item->IsLibraryDocumentPage())
            if (const CLinkageProps* linkage = item->GetLinkageProps(); linkage && linkage->GetSourceInfo())
                return linkage->GetSourceInfo()->GetID();
        return item ? item->GetID() : TLibraryItemID();
    }

    CLibraryItem* item;
    bool update;
    TLibraryItemID id;
};

// The entries in the order the dialog walks and numbers them.
using CUpdateList = CTypedPtrList<CObList, CUpdateListObj*>;
