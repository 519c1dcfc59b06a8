// Reads the input as an SWC package: the zip package, its catalog and the
// first byte of its movie, into compiled clip items of a document. Whatever
// it makes is removed again; nothing may crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "SwcImport/SwcImporter.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "mivrel/String.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_SwcImport_fuzzer)(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        ObjectStoreClassInit();
        return "/tmp/kesto-swc-fuzz-" + std::to_string(::getpid()) + ".swc";
    }();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    static CSketchDoc* doc = MakeHeldDocument().release();
    {
        CSwcImporter importer(doc);
        TVectorOfLibraryItems items;
        importer.Import(CString::FromUtf8(path), items);
        (void)importer.IsSwcAS3();
        for (CLibraryItem* item : items)
            item->Destroy();
    }
    std::remove(path.c_str());
    return 0;
}
