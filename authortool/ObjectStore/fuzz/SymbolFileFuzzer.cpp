// Reads the item of a symbol file from arbitrary XML into a symbol page of
// a document folder (a plain symbol's or a component's attributes, the
// component definition's child elements, movies from binary files that
// are not there), then writes the page again as a symbol file. Nothing
// read may leave the library folder or be left behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "ObjectStore/tests/SymbolFileReader.h"
#include "XKS/MemContainer.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSReaderInterface.h"
#include "wadrel/WadrelEventIO.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_symbol_file_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)registered;

    static int container = 0;
    wadr::CXKSFile* file = nullptr;
    if (wadr::CWadrel::OpenXKSCustom(&container, wadr::kContainerNew, file, wadr::getMemContainerFactory(), nullptr,
                                     nullptr) != nullptr ||
        !file)
        std::abort();
    {
        const HeldDocument held = MakeHeldDocument();
        SetHeldFolderFormat(*held, true);
        CDocumentModel* doc = HeldModel(*held);
        CDocumentPage page(doc);
        page.SetSymbolNumber(1);
        page.SetLabel(u"Symbol 1");
        doc->SetFirstSymbol(&page);
        xkstest::SymbolFileReader reader(&page, file);
        reader.keepCalls = false;
        wadrel::events::ParseXml(reinterpret_cast<const char*>(data), size, wadr::GetZXKS_READER_Interface(), &reader,
                                 "LIBRARY/Symbol 1.xml");
        // What was read is kept inside the library folder.
        const CString stored = page.GetSavedXksLibraryPath();
        if (!stored.IsEmpty() && !IsSafeLibraryPath(stored))
            std::abort();
        xkstest::XKSRecorder main;
        main.keepCalls = false;
        page.SetModified(true);
        page.WriteXKSSymbol(&main, file, 0);
        doc->SetFirstSymbol(nullptr);
        page.FreeContents();
        ForgetMediaDocument(doc);
    }
    wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
    CPicObj::FreeLostList(true);
    return 0;
}
