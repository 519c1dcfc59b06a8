// Fuzzed ".kbx" text through the sample plug-in's reader, the module calls
// it makes and the document they change.
#include <cstddef>
#include <cstdint>

#include "SketchView/tests/SceneDocument.h"
#include "BoxReader.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "services/importersdk/modules/Modules.h"
#include "testing/FuzzTarget.h"

namespace kbxfuzz {

// What the import added to the library, which the test document does not
// free itself.
void FreeLibrary(CSketchDoc& doc)
{
    // The pages are gathered before any is deleted, because GetNextPage could not be called on a
    // page the loop had already freed.
    std::vector<CDocumentPage*> symbols;
    for (CDocumentPage* page = doc.GetFirstSymbol(); page; page = page->GetNextPage())
        symbols.push_back(page);
    for (CDocumentPage* page : symbols) {
        // Each page leaves the library and is orphaned while it still exists; the delete comes
        // last.
        if (CLibraryController* library = doc.GetLibraryController())
            library->Remove(page);
        page->Orphan();
        delete page;
    }
    // Folders go after the symbols that were taken out of the library above.
    if (CLibraryController* library = doc.GetLibraryController())
        library->DeleteAllFolders();
}

} // namespace kbxfuzz

KESTO_FUZZ_TARGET(kesto_ImporterSDK_kbx_fuzzer)(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    importersdk::InstallModules();
    sketchviewtest::SceneDocument s;
    CPicLayer* layer = s.d.AddLayer({1}, u"Base");
    s.view.SetPage(&s.d.scene);
    ZNXKestoApplication* context = ZNXKestoApplication::GetInstance();
    context->SetView(&s.view);
    context->SetDocPage(&s.d.scene);
    context->SetLayer(layer);
    context->SetFrame(layer->FindFrame(0));
    ZNXMAC access;
    BoxModules modules;
    // If the modules are not acquired, the import is skipped but the teardown below still runs.
    if (AcquireBoxModules(&access, modules)) {
        g_bImporting = true;
        // The bytes carry no terminating zero, so the length goes with them; at 4096 or less it
        // fits the cast.
        ImportBoxText(modules, reinterpret_cast<const char*>(data), static_cast<unsigned long>(size));
        g_bImporting = false;
    }
    ZNXCleanupLibraryIDs();
    s.d.doc.FreeTransactions(0);
    kbxfuzz::FreeLibrary(s.d.doc);
    // The context comes from GetInstance and outlasts this call, while the view and scene die with
    // `s`; pointers left set would dangle into the next input.
    context->SetView(nullptr);
    context->SetDocPage(nullptr);
    context->SetLayer(nullptr);
    context->SetFrame(nullptr);
    return 0;
}
