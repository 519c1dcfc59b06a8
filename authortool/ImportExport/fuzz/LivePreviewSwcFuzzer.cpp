// Reads the input as an SWC package through the live-preview path: its
// components become compiled clip items of a held document, and each item
// then links its live preview twice over, as the program does. First from
// the package (the document's package cache reads the file, the linker is
// handed its hash and answers with the package's own catalog and movie, as
// the compiler's linker does with the package it reads; the item reads
// that catalog and keeps the movie), then from its component movie (the
// item's live-preview or compiled-clip movie, read from the package, goes
// to the linker, whose movie the item keeps). Whatever it makes is removed
// again; nothing may crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Components/ComponentDefinition.h"
#include "Components/SwcCache.h"
#include "SwcImport/SwcImporter.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "mivrel/String.h"
#include "testing/FuzzTarget.h"

namespace {

// The largest movie the linker stand-in hands back, as the compiler's
// answers are capped.
constexpr size_t kMaxLinkedMovieBytes = 16u << 20;

// Links as the compiler's linker does: from the package of the hash the
// document's cache holds, or from the movie it is given.
class PackageLinker : public ISwfPageCompiler, public IComponentCompiler {
public:
    const CSwcImporter* package = nullptr;

    bool LinkLivePreviewForClassFromSwc(CSketchDoc* doc, const CString& hash, const CString&, std::string& catalog,
                                        std::vector<uint8_t>& livePreview) override
    {
        CSwcCache* cache = doc ? HeldModel(*doc)->GetSwcCacheIfAny() : nullptr;
        CSwc* swc = cache && !hash.IsEmpty() ? cache->GetSwcForHash(hash) : nullptr;
        if (!swc || swc->GetBytes().empty() || !package)
            return false;
        std::string movie;
        if (!package->ReadEntry("catalog.xml", CSwcImporter::kMaxCatalogBytes, catalog))
            return false;
        if (package->ReadEntry("library.swf", kMaxLinkedMovieBytes, movie))
            livePreview.assign(movie.begin(), movie.end());
        return true;
    }
    bool GenerateClassXML(CSketchDoc*, const CString&, std::string&) override { return false; }
    bool LinkLivePreviewFromSwf(CSketchDoc*, const uint8_t* swf, size_t length, std::vector<uint8_t>& linked) override
    {
        if (!swf || length > kMaxLinkedMovieBytes)
            return false;
        linked.assign(swf, swf + length);
        return true;
    }
};

} // namespace

KESTO_FUZZ_TARGET(fuzz_live_preview_swc)(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        ObjectStoreClassInit();
        return "/tmp/kesto-live-preview-fuzz-" + std::to_string(::getpid()) + ".swc";
    }();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    // A document of its own each time: its package cache knows a file by
    // its size and time, which two inputs may share.
    HeldDocument held = MakeHeldDocument();
    CSketchDoc* doc = held.get();
    static PackageLinker linker;
    ISwfPageCompiler* const pageCompiler = GetSwfPageCompiler();
    IComponentCompiler* const componentCompiler = GetComponentCompiler();
    SetSwfPageCompiler(&linker);
    SetComponentCompiler(&linker);
    {
        CSwcImporter importer(doc);
        linker.package = &importer;
        TVectorOfLibraryItems items;
        importer.Import(CString::FromUtf8(path), items);
        for (CLibraryItem* item : items) {
            auto* page = dynamic_cast<CSwfPage*>(item);
            if (!page)
                continue;
            SRECT bounds;
            RectSetEmpty(&bounds);
            try {
                page->GetBounds(&bounds);
            } catch (...) {
                // A package that does not load leaves the item as it was.
            }
            (void)page->CreateBriselLivePreview(doc);
        }
        linker.package = nullptr;
        for (CLibraryItem* item : items)
            item->Destroy();
    }
    SetSwfPageCompiler(pageCompiler);
    SetComponentCompiler(componentCompiler);
    std::remove(path.c_str());
    return 0;
}
