// The stage objects that dragged library items place.
#include "Library/LibraryController.h"

#include <algorithm>

#include "Library/LibraryFolder.h"
#include "Library/LibraryItemRef.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicSymbol.h"

// The kinds are tried in turn: symbol page, media, font. Anything else, such as a folder or a page
// that is no symbol, gives null, which the list builder below skips.
CPicObj* CLibraryController::CreatePicObjForDragAndDrop(CLibraryItem* item)
{
    if (!item)
        return nullptr;
    if (item->IsLibraryDocumentPage()) {
        auto* page = static_cast<CDocumentPage*>(item);
        return page->IsSymbol() ? page->MakeInstance() : nullptr;
    }
    if (auto* media = dynamic_cast<CMediaElem*>(item))
        return media->MakePicObj();
    if (item->IsLibraryFont())
        if (auto* font = dynamic_cast<CFontElem*>(item))
            return font->MakePicObj();
    return nullptr;
}

void CLibraryController::CreatePicObjListForDragAndDrop(TVectorOfLibraryItems* items, TVectorOfLibraryItemRefs& refs,
                                                        TVectorOfLibraryFolders& folders, TVectorOfPicObj& objects)
{
    if (!items)
        return;
    // The selected flag marks the items used so far; the user's selection
    // comes back afterwards.
    TVectorOfLibraryItems saved;
    // The flags must be clear before the loop: one left over from the user's selection would make
    // the IsSelected test skip a dragged item.
    SaveAndClearSelectedLibraryItems(saved);
    TVectorOfLibraryItems used;
    try {
        for (CLibraryItem* item : *items) {
            if (!item)
                continue;
            if (item->IsLibraryFolder()) {
                auto* folder = static_cast<CLibraryFolder*>(item);
                if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                    folders.push_back(folder);
                continue;
            }
            // With a symbol dragged ahead of a bitmap it contains, the bitmap is already marked
            // here and gets no object of its own.
            if (item->IsSelected())
                continue;
            CPicObj* object = CreatePicObjForDragAndDrop(item);
            if (!object)
                continue;
            objects.push_back(object);
            object->SelectLibraryItemsUsedInTree(&used, &folders, item->GetParentID());
        }
    } catch (...) {
        // Marks go before the saved selection returns; the other way round, items in both lists
        // would end up deselected. An exception from the loop leaves refs as it was, while objects
        // made so far stay in the caller's list.
        for (CLibraryItem* item : used)
            item->Select(false);
        RestoreSelectedLibraryItems(saved);
        throw;
    }
    for (CLibraryItem* item : used)
        item->Select(false);
    RestoreSelectedLibraryItems(saved);
    for (CLibraryItem* item : used)
        refs.push_back(new CLibraryItemRef(*item));
}
