// Opens the input as an in-memory package and reads it into a drawing
// document as opening does: the main file with the reading handler, the
// symbol files it reads at once, the dependency cache, every symbol left for
// later (the cache of a fuzzed package rarely reads), and the pre-scan.
// Text fields measure with the fixture fonts.
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "XKS/InMemoryPKGFileSystem.h"
#include "XKSBinding/KestoXKS.h"
#include "XKSBinding/KestoXKSOpen.h"
#include "XKS/WadrelClient.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <memory>

KESTO_FUZZ_TARGET(kesto_XKSBinding_read_fuzzer)(const uint8_t* data, size_t size)
{
    static fonttest::ManagedFonts* fonts = new fonttest::ManagedFonts(fonttest::StandardFonts(), false);
    (void)fonts;
    static const bool initialised = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)initialised;
    auto fs = std::make_unique<InMemoryPKG_QELTFileSystem>(reinterpret_cast<const char*>(data),
                                                           static_cast<unsigned long>(size));
    wadr::CXKSFile* file = nullptr;
    if (!wadr::CWadrel::OpenXKS("kestoMemoryFile.ksa", wadr::kContainerRead, file, fs.get(), nullptr, nullptr) &&
        file) {
        HeldDocument doc = MakeHeldDocument();
        CKestoXKSHandler::SetProcessingXKSFile(true);
        XKSReadResult result;
        try {
            ReadXKSIntoDocument(HeldModel(*doc), file, CString(u"kestoMemoryFile.ksa"), false, 2.2f, result);
        } catch (...) {
        }
        CKestoXKSHandler::SetProcessingXKSFile(false);
        wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
        XKSDocumentDump(doc.get());
        DeleteHeldContents(*doc);
    }
    fs->mainFile().detachData();
    return 0;
}
