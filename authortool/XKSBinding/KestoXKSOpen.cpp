/*
 * Opens a document container, reads its main file into a document model and loads symbols whose
 * contents were left for later. A full read runs the handler first, then the symbol dependency
 * cache, and last a scan limited to the questions still open. Symbols can also be loaded singly,
 * through the file of a read in progress or through a container opened just for that. Library
 * reports pass through PrintWriterResult, and the ones it marks as fatal make an open or close
 * fail or are thrown during a read.
 */
#include "XKSBinding/KestoXKSOpen.h"

#include "Library/LibraryController.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/DocumentModel.h"
#include "Utility/TraceHost.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKSBinding/KestoXKS.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKS/SampleFileSystem.h"
#include "XKSBinding/ScanXKSHandler.h"
#include "XKS/WadrelClient.h"
#include "XKSBinding/XKSBindingInstall.h"
#include "wadrel/WadrelNames.h"

#include <cstdio>
#include <memory>

namespace {

const char* const kLoadDamaged =
    "$$$/IDS_LOADPAGE_OTHER=Could not load scene into memory. Your document may be damaged.";

// A folder is opened through its own container factory, a packed file through the file system
// object. The file pointer is nulled first, so callers can test it whatever the report says.
xqelt::QELTError* OpenContainer(const std::string& containerPath, bool folder, wadr::CXKSFile*& file)
{
    file = nullptr;
    if (folder)
        return wadr::CWadrel::OpenXKSCustom(containerPath.c_str(), wadr::kContainerRead, file,
                                           wadr::getExplodedXKSContainerFactory(), nullptr, nullptr);
    return wadr::CWadrel::OpenXKS(containerPath.c_str(), wadr::kContainerRead, file,
                                  Sample_QELTFileSystem::getInstance(), nullptr, nullptr);
}

// The library error check: a fatal record is raised.
void CheckRecord(xqelt::QELTError* e)
{
    // The report pointer itself is thrown, so a handler must catch xqelt::QELTError* or
    // everything. Reports that are not fatal pass without effect.
    if (e && xqelt::PrintWriterResult(e))
        throw e;
}

void LoadEverySymbolLeftForLater(CDocumentModel* doc, wadr::CXKSFile* file)
{
    CLibraryController* controller = GetLibraryController(doc);
    if (!controller)
        return;
    // The list is copied, so the loop does not depend on the controller's own list staying
    // unchanged while symbols load.
    const TVectorOfLibraryItems items = controller->GetItems();
    for (CLibraryItem* item : items) {
        if (!item->IsLibraryDocumentPage())
            continue;
        auto* page = static_cast<CDocumentPage*>(item);
        // Only a page still waiting and with a file reference of its own can be loaded; without
        // the reference there is nothing to read from.
        if (page->IsDelayLoad() && !page->GetIncludeHref().IsEmpty())
            page->LoadFromXKS(doc, file, &ReadSymbolFileWithBinding);
    }
}

}  // namespace

// Writes the stored reason of each damaged symbol to the trace. Symbols that are damaged but carry
// no reason are left out.
void TraceDamagedItems(CDocumentModel* doc)
{
    CLibraryController* controller = GetLibraryController(doc);
    if (!controller)
        return;
    for (CLibraryItem* item : controller->GetItems()) {
        if (!item->IsLibraryDocumentPage())
            continue;
        const auto* page = static_cast<const CDocumentPage*>(item);
        if (page->IsContentDamaged() && !page->GetDamageReason().IsEmpty())
            SketchUtilities::AppendMessageToTrace(page->GetDamageReason().GetString());
    }
}

// The file must stay open for the whole call, since the symbols and the scan read from it after
// the main file. A fatal parse report leaves as an exception, a lesser one sets parseError and the
// steps below still run.
void ReadXKSIntoDocument(CDocumentModel* doc, wadr::CXKSFile* file, const CString& containerPath, bool folder,
                         float version, XKSReadResult& out)
{
    out = XKSReadResult();
    auto handler = std::make_unique<CKestoXKSHandler>(doc, file, true, false, nullptr);
    xqelt::QELTError* e = file->parseXMLFile(handler.get(), nullptr);
    // A read that reached the end met every event of the main file, the
    // scan's events among them.
    const bool quietRead = !e && !CKestoXKSHandler::m_xksParsingError && !handler->SawScannedEvent();
    if (e || CKestoXKSHandler::m_xksParsingError) {
        SketchUtilities::AppendMessageToTrace(kLoadDamaged);
        TraceDamagedItems(doc);
        // Set before CheckRecord, which may throw, so a caller that catches the exception still
        // finds the flag in out.
        out.parseError = true;
        CheckRecord(e);
    }
    out.richText = handler->HasVeldsparText();
    out.delayedSymbols = handler->HasDelayedSymbols();
    out.armature = handler->HasArmature();

    // The cache is matched against the item map the read has just filled, so it cannot come
    // earlier. If it is unusable, the symbols left for later are loaded now.
    out.cacheRead = doc->ReadSymDependCacheXKS(containerPath, folder, file, CKestoXKSHandler::m_LibraryItemMap);
    if (!out.cacheRead)
        LoadEverySymbolLeftForLater(doc, file);

    // Each bit is a question for the scan. Fonts are asked about only when the document does not
    // already know that some are missing.
    int mode = doc->HasMissingFonts() ? 0 : CXKSScan::kMissingFonts;
    // Adding 0.5 rounds to the nearest hundredth. A float 2.29 is slightly below its decimal value
    // and would be cut to 228; rounded it gives 229 and passes the test below, while 2.30 gives
    // 230 and does not.
    const auto hundredths = static_cast<int64_t>(static_cast<double>(version) * 100.0 + 0.5);
    if (hundredths <= 229 && out.delayedSymbols) {
        if (!out.richText)
            mode |= CXKSScan::kRichText;
        if (!out.armature)
            mode |= CXKSScan::kArmature;
    }
    out.scanMode = mode;
    if (mode) {
        // After a quiet read the scan would answer no to every question.
        std::unique_ptr<CXKSScan> scan(quietRead && CXKSScan::SkipsAfterAQuietRead()
                                           ? new CXKSScan(doc, mode)
                                           : CXKSScan::RunScan(file, doc, mode));
        // Scan answers are only ever added: a yes from the read or from the document is not taken
        // back by a no here.
        if (!doc->HasMissingFonts() && scan->m_foundMissingFont)
            doc->SetHasMissingFonts(true);
        out.missingFonts = doc->HasMissingFonts();
        out.richText = out.richText || scan->m_foundRichText;
        out.armature = out.armature || scan->m_foundArmature;
    }
}

// Returns true only with an open file in hand. A report that is not fatal leaves the file open and
// still counts as success.
bool OpenXKSContainerForReading(const CString& containerPath, bool folder, wadr::CXKSFile*& file,
                                std::string* reason)
{
    file = nullptr;
    xqelt::QELTError* e = OpenContainer(containerPath.ToUtf8(), folder, file);
    if (e && xqelt::PrintWriterResult(e)) {
        // The text is copied before the container is closed, while the report is still at hand.
        // After a fatal report a file that was opened anyway is closed, and the pointer is nulled
        // so the caller cannot use it.
        if (reason && e->m_message)
            *reason = e->m_message;
        if (file)
            wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
        file = nullptr;
    }
    return file != nullptr;
}

// A null file counts as closed. False means the library gave a fatal report while closing.
bool CloseXKSContainer(wadr::CXKSFile* file)
{
    if (!file)
        return true;
    xqelt::QELTError* e = wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
    return !(e && xqelt::PrintWriterResult(e));
}

// Success is judged by the page itself: true means it is no longer waiting to be loaded. A null
// argument or a document without a path gives false.
bool LoadDelayedSymbol(CDocumentModel* doc, CDocumentPage* page)
{
    if (!doc || !page)
        return false;
    // While the document is being read, its open file serves.
    if (CKestoXKSHandler* reader = CKestoXKSHandler::m_pDOMDocumentHandler;
        reader && CKestoXKSHandler::m_pXKSModel == doc && reader->GetFile()) {
        // An exception passes through to the caller on this path, and the file is left open
        // because the running read owns it.
        page->LoadFromXKS(doc, reader->GetFile(), &ReadSymbolFileWithBinding);
        return !page->IsDelayLoad();
    }
    const CString path = doc->GetRootPathName();
    if (path.IsEmpty())
        return false;
    wadr::CXKSFile* file = nullptr;
    if (!OpenXKSContainerForReading(path, doc->IsUncompressed(), file))
        return false;
    bool ok = false;
    // Any exception is turned into false, so the container opened above is closed on failure as
    // well as on success.
    try {
        page->LoadFromXKS(doc, file, &ReadSymbolFileWithBinding);
        ok = !page->IsDelayLoad();
    } catch (...) {
        ok = false;
    }
    CloseXKSContainer(file);
    return ok;
}

