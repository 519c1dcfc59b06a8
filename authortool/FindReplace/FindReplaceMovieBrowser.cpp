/*
 * Collects a document's library items by kind (symbols, bitmaps, sounds, videos) and turns such a
 * list into names. The media kinds share one template that filters the document's media items with
 * a test. The functions append to the caller's vector without clearing it.
 */
#include "FindReplace/FindReplaceMovieBrowser.h"

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/MediaElem.h"

namespace kestoauth {

namespace {

constexpr int kSymbols = 2;
constexpr int kMedia = 4;

template <class Test>
void BuildMediaList(const CSketchDoc& doc, TVectorOfLibraryItems& items, Test test)
{
    // Gathered in a local list first, so the filter does not touch what `items` already held. An
    // item that is not a CMediaElem is skipped before the test could dereference a null pointer.
    std::vector<CLibraryItem*> media;
    doc.BuildLibraryItemList(media, kMedia);
    for (CLibraryItem* item : media)
        if (auto* elem = dynamic_cast<CMediaElem*>(item); elem && test(*elem))
            items.push_back(item);
}

}  // namespace

void FindReplaceMovieBrowser::BuildLibrarySymbolList(const CSketchDoc& doc, TVectorOfLibraryItems& items)
{
    std::vector<CLibraryItem*> symbols;
    doc.BuildLibraryItemList(symbols, kSymbols);
    items.insert(items.end(), symbols.begin(), symbols.end());
}

void FindReplaceMovieBrowser::BuildLibraryBitmapList(const CSketchDoc& doc, TVectorOfLibraryItems& items)
{
    BuildMediaList(doc, items, [](const CMediaElem& e) { return e.IsMediaBits(); });
}

void FindReplaceMovieBrowser::BuildLibrarySoundList(const CSketchDoc& doc, TVectorOfLibraryItems& items)
{
    BuildMediaList(doc, items, [](const CMediaElem& e) { return e.IsMediaSound(); });
}

void FindReplaceMovieBrowser::BuildLibraryVideoList(const CSketchDoc& doc, TVectorOfLibraryItems& items)
{
    BuildMediaList(doc, items, [](const CMediaElem& e) { return e.IsMediaVideoStream(); });
}

void FindReplaceMovieBrowser::GetLibraryNames(const TVectorOfLibraryItems& items, std::vector<CString>& names)
{
    // One name per item, in order and with duplicates kept, so names match items by index if
    // `names` started empty. The items must not be null.
    for (CLibraryItem* item : items) {
        CString name;
        item->GetNameForLibrary(name);
        names.push_back(name);
    }
}

}  // namespace kestoauth
