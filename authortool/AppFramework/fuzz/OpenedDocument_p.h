// What the document targets do with a document once it is written: open it
// as File > Open does, load and let go the content of every media item
// (bitmaps, sounds, video) and, when asked, every scene and symbol, and
// close it.
#pragma once

#include <filesystem>
#include <new>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "mivrel/Exceptions.h"
#include "mivrel/String.h"

namespace fuzzdocument {

// Loads and lets go the content of every media item of an opened document
// and, with `pages`, of every scene and symbol.
inline void LoadEveryItem(CSketchDoc& doc, bool pages)
{
    for (CMediaElem* item = MediaDocument::GetFirstMedia(&doc); item; item = item->nextMedia) {
        try {
            item->AddRef();
            item->Release();
        } catch (const CException&) {
        } catch (const std::bad_alloc&) {
        }
    }
    if (pages)
        for (CDocumentPage* list : {doc.GetFirstPage(), doc.GetFirstSymbol()})
            for (CDocumentPage* page = list; page; page = page->GetNextPage()) {
                page->AddRef();
                page->Release();
            }
}

inline void OpenLoadAndClose(const std::filesystem::path& path, bool pages)
{
    CSketchDoc doc;
    CSketchDoc::g_bSuppressForcedAlerts = true;
    if (doc.OnOpenDocument(CString::FromUtf8(path.string()).GetString()))
        LoadEveryItem(doc, pages);
    doc.OnCloseDocument(false);
    doc.DeleteContents();
}

} // namespace fuzzdocument
