// Opens the input as File > Open does (a binary document, a package or a
// document folder; see DocumentInput_p.h), then loads the content of every
// media item of the opened document (bitmaps, sounds, video) and every
// scene and symbol, and closes it.
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/fuzz/DocumentInput_p.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "mivrel/Exceptions.h"
#include "mivrel/String.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <new>

KESTO_FUZZ_TARGET(kesto_AppFramework_open_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool initialised = (ObjectStoreClassInit(), true);
    (void)initialised;
    const auto folder = fuzzdocument::ScratchFolder() / "open";
    const auto path = fuzzdocument::WriteDocument(data, size, folder);
    {
        CSketchDoc doc;
        CSketchDoc::g_bSuppressForcedAlerts = true;
        if (doc.OnOpenDocument(CString::FromUtf8(path.string()).GetString())) {
            for (CMediaElem* item = MediaDocument::GetFirstMedia(&doc); item; item = item->nextMedia) {
                try {
                    item->AddRef();
                    item->Release();
                } catch (const CException&) {
                } catch (const std::bad_alloc&) {
                }
            }
            for (CDocumentPage* list : {doc.GetFirstPage(), doc.GetFirstSymbol()})
                for (CDocumentPage* page = list; page; page = page->GetNextPage()) {
                    page->AddRef();
                    page->Release();
                }
        }
        doc.OnCloseDocument(false);
        doc.DeleteContents();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
