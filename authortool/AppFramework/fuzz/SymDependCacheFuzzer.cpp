// Reads the input as a document's symbol dependency cache file, with two
// symbols of the document known by their library paths.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "AppFramework/SymDependCache.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "XKS/MemContainer.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSIOFile.h"
#include "testing/FuzzTarget.h"
#include "AppFramework/SketchDocModel.h"

KESTO_FUZZ_TARGET(kesto_AppFramework_symdepend_fuzzer)(const uint8_t* data, size_t size)
{
    static bool initialised = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)initialised;
    const HeldDocument docHeld = MakeHeldDocument();
    CSketchDoc& doc = *docHeld;
    CDocumentPage first(ModelOf(&doc));
    first.CreateEmpty(ModelOf(&doc), true);
    CDocumentPage second(ModelOf(&doc));
    second.CreateEmpty(ModelOf(&doc), true);
    // Keyed by library path: were both symbols to answer the same path, the second would replace
    // the first and the map would hold one entry.
    std::map<CString, CLibraryItem*> byPath;
    for (CDocumentPage* page : {&first, &second}) {
        CString path;
        page->GetLibraryPath(path);
        byPath[path] = page;
    }
    static int containerId = 0;
    wadr::CXKSFile* file = nullptr;
    // A result other than zero means failure; a null file is checked as well, since everything
    // below writes to or reads from it.
    if (wadr::CWadrel::OpenXKSCustom(&containerId, wadr::kContainerNew, file, wadr::getMemContainerFactory(), nullptr,
                                     nullptr) ||
        !file)
        return 0;
    {
        // The block closes the writer and ends its life before the cache reads the same container.
        CXksIoFile out(CXksIoFile::kXksIoDocumentFile);
        if (out.Open(CSymDependCache::kFileName, CXksIoFile::kXksIoWrite, file, 1, nullptr))
            out.Write(data, static_cast<unsigned>(size));
        out.Close();
    }
    CSymDependCache cache;
    const bool ok = cache.ReadXKS(CString(u"/nowhere/Doc"), true, file, byPath);
    // A read must either succeed and need no rebuild, or fail, ask for a rebuild and leave no
    // entries. A failed read that keeps 3 entries traps, as does a successful one that still asks
    // for a rebuild.
    if (ok != !cache.MustRebuild() || (!ok && cache.GetEntryCount() != 0))
        __builtin_trap();
    // Removal runs after either outcome, so it is also tried on a cache left empty by a failed
    // read.
    cache.DeleteSymbol(&first);
    wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
    return 0;
}
