// Opens the input as a binary document: the compound file, the document
// record of "Contents" and every page stream it names.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "mivrel/String.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_AppFramework_ksa_fuzzer)(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        ObjectStoreClassInit();
        return "/tmp/kesto-ksa-fuzz-" + std::to_string(::getpid()) + ".ksa";
    }();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    {
        CSketchDoc doc;
        CSketchDoc::g_bSuppressForcedAlerts = true;
        if (doc.OnOpenDocument(CString::FromUtf8(path).GetString())) {
            for (CDocumentPage* list : {doc.GetFirstPage(), doc.GetFirstSymbol()})
                for (CDocumentPage* page = list; page; page = page->GetNextPage()) {
                    page->AddRef();
                    page->Release();
                }
        }
        doc.OnCloseDocument(false);
        doc.DeleteContents();
    }
    std::remove(path.c_str());
    return 0;
}
