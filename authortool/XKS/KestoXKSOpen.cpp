/*
 * Reads a folder or package document into a CSketchDoc and settles whether it counts as opened.
 * The version is read first, through a container opened and closed for that alone; from 2.0 on,
 * the container is opened again for the full read. That read parses the main file, then the symbol
 * dependency cache, then scans for what the parse could not settle. Fatal error records travel as
 * exceptions up to OpenDocumentAsXKS, which turns them into false. Static flags on CSketchDoc and
 * CKestoXKSHandler mark a read in progress, so the exits have to reset them.
 */
#include "XKS/KestoXKSOpen.h"

#include "Library/LibraryController.h"
#include "AppFramework/LibraryDocument.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "AppFramework/SketchDoc.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/KestoXKS.h"
#include "XKS/KestoXKSDocument.h"
#include "XKS/SampleFileSystem.h"
#include "XKS/ScanXKSHandler.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKCoreDocAttributes.h"
#include "wadrel/WadrelNames.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char* const kLoadDamaged =
    "$$$/IDS_LOADPAGE_OTHER=Could not load scene into memory. Your document may be damaged.";

// The folder that holds a document file given inside it; a folder path as
// it is. No trailing "/".
CString ContainerPathOf(const CString& path, bool folder)
{
    // With `folder` set, "/a/doc/doc.xks" gives "/a/doc" and a bare "doc.xks" gives "."; "/a/doc/"
    // only loses its slash. A package path keeps its file name.
    CString p = path;
    // Stopping at length 1 keeps a lone "/" from becoming an empty path, which OpenDocumentAsXKS
    // refuses.
    while (p.GetLength() > 1 && p.GetAt(p.GetLength() - 1) == u'/')
        p = p.Left(p.GetLength() - 1);
    if (!folder)
        return p;
    const int n = p.GetLength();
    if (n > 4 && p.Mid(n - 4).CompareNoCase(u".xks") == 0) {
        const int slash = p.ReverseFind(u'/');
        return slash > 0 ? p.Left(slash) : CString(u".");
    }
    return p;
}

xqelt::QELTError* OpenContainer(const std::string& containerPath, bool folder, wadr::CXKSFile*& file)
{
    // Cleared before the call so that callers can test the pointer whatever the open returns.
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
    // PrintWriterResult decides what is fatal; for other records the caller simply carries on.
    if (e && xqelt::PrintWriterResult(e))
        throw e;
}

void LoadEverySymbolLeftForLater(CSketchDoc* doc, wadr::CXKSFile* file)
{
    CLibraryController* controller = GetLibraryController(doc);
    if (!controller)
        return;
    const TVectorOfLibraryItems items = controller->GetItems();
    for (CLibraryItem* item : items) {
        if (!item->IsLibraryDocumentPage())
            continue;
        auto* page = static_cast<CDocumentPage*>(item);
        // A page without an include path names no file to read, so it is passed over.
        if (page->IsDelayLoad() && !page->GetIncludeHref().IsEmpty())
            LoadSymbolFromXKS(page, doc, file);
    }
}

void Show(XKSOpenOutcome& outcome, const CString& text)
{
    outcome.messages.push_back(text.Str());
    SketchUtilities::DisplayMessageBox(text.GetString(), 0, !CSketchDoc::g_bSuppressForcedAlerts);
}

}  // namespace

int OpenedVersionCharacter(float version)
{
    if (CompareXksVersions(version, 2.3f) >= 0)
        return 'K';
    if (CompareXksVersions(version, 2.2f) >= 0)
        return 'J';
    if (CompareXksVersions(version, 2.1f) >= 0)
        return 'I';
    if (CompareXksVersions(version, 2.0f) >= 0)
        return 'H';
    return 'G';
}

xqelt::QELTError* LoadSymbolFromXKS(CDocumentPage* page, CSketchDoc* doc, wadr::CXKSFile* file)
{
    // Null also comes back when nothing was read, so it does not prove that the symbol was loaded.
    if (!page || !file)
        return nullptr;
    const CString href = page->GetIncludeHref();
    // A running handler means this load is nested in another parse. Asking it about the path stops
    // a symbol that leads back to itself from being read without end.
    CKestoXKSHandler* outer = CKestoXKSHandler::m_pDOMDocumentHandler;
    if (outer && outer->IsParsingPackage(href))
        return nullptr;
    // The delay mark goes first: the read takes the page's own layer over.
    const std::string hrefText = href.ToUtf8();
    page->SetToDelayLoadFromXKS(nullptr);
    // The path was copied before the mark was cleared and is set again here, so the page keeps it
    // whatever the clearing did.
    page->SetIncludeHrefUTF8(hrefText.c_str());
    // The third argument is true only for an outermost read, as it is for the main document.
    CKestoXKSHandler handler(doc, file, outer == nullptr, false, href.GetString());
    const std::string path = std::string(wadrel::names::kLibraryRoot) + hrefText;
    return file->parseXMLFile(&handler, path.c_str());
}

bool ReadXKSIntoDocument(CSketchDoc* doc, wadr::CXKSFile* file, const CString& containerPath, bool folder,
                         float version, XKSReadResult& out)
{
    out = XKSReadResult();
    auto handler = std::make_unique<CKestoXKSHandler>(doc, file, true, false, nullptr);
    // A null path asks for the container's main file; symbols pass their own path instead.
    xqelt::QELTError* e = file->parseXMLFile(handler.get(), nullptr);
    if (e || CKestoXKSHandler::m_xksParsingError) {
        SketchUtilities::AppendMessageToTrace(kLoadDamaged);
        // Set before CheckRecord, which may throw, so a caller that passed its own result still
        // sees it. When the record is not fatal the read goes on and still returns true.
        out.parseError = true;
        CheckRecord(e);
    }
    out.richText = handler->HasVeldsparText();
    out.delayedSymbols = handler->HasDelayedSymbols();
    out.armature = handler->HasArmature();

    if (!ReadSymDependCacheFromXKS(file, containerPath, folder, CKestoXKSHandler::m_LibraryItemMap, out.cache))
        LoadEverySymbolLeftForLater(doc, file);

    // Fonts are scanned for only while the document has none marked missing; one already known
    // settles the question.
    int mode = doc->HasMissingFonts() ? 0 : CXKSScan::kMissingFonts;
    // Rounded, not cut: 2.3f is stored slightly below 2.3, so plain truncation would give 229 and
    // send a 2.3 document down the older path below.
    const auto hundredths = static_cast<int64_t>(static_cast<double>(version) * 100.0 + 0.5);
    // Before 2.3, symbols left for later may hold rich text or an armature that the parse did not
    // meet. Only a flag still false needs the scan.
    if (hundredths <= 229 && out.delayedSymbols) {
        if (!out.richText)
            mode |= CXKSScan::kRichText;
        if (!out.armature)
            mode |= CXKSScan::kArmature;
    }
    out.scanMode = mode;
    if (mode) {
        std::unique_ptr<CXKSScan> scan(CXKSScan::RunScan(file, doc, mode));
        if (!doc->HasMissingFonts() && scan->m_foundMissingFont)
            doc->SetHasMissingFonts(true);
        out.missingFonts = doc->HasMissingFonts();
        // Combined with the parse's answer, because a feature already found was not asked of the
        // scan.
        out.richText = out.richText || scan->m_foundRichText;
        out.armature = out.armature || scan->m_foundArmature;
    }
    return true;
}

bool OpenDocumentAsXKS(CSketchDoc* doc, const CString& path, bool folder, float version, XKSReadResult* result)
{
    CKestoXKSHandler::SetProcessingXKSFile(true);
    const CString containerPath = ContainerPathOf(path, folder);
    if (!doc || containerPath.IsEmpty()) {
        CKestoXKSHandler::SetProcessingXKSFile(false);
        return false;
    }
    // Saved and put back, not just cleared, so that an open made during an import leaves the outer
    // state as it was.
    const bool importing = CSketchDoc::s_isImporting;
    CSketchDoc::s_isImporting = true;
    wadr::CXKSFile* file = nullptr;
    XKSReadResult local;
    bool ok = false;
    try {
        CheckRecord(OpenContainer(containerPath.ToUtf8(), folder, file));
        // No record but no file either: any throw will do, since the handler below catches
        // everything.
        if (!file)
            throw 1;
        doc->SetFolderFormat(folder);
        ReadXKSIntoDocument(doc, file, containerPath, folder, version, result ? *result : local);
        xqelt::QELTError* closing = wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
        // Nulled before the closing record is checked; otherwise a fatal one would make the catch
        // block close the same file twice.
        file = nullptr;
        CheckRecord(closing);
        ok = true;
    } catch (...) {
        if (file)
            wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
        ok = false;
    }
    CSketchDoc::s_isImporting = importing;
    // Reading fills the document through its normal objects, so the modified mark is cleared once
    // the content is complete.
    if (ok)
        doc->SetModifiedFlag(false, false);
    CKestoXKSHandler::SetProcessingXKSFile(false);
    return ok;
}

bool GetFileXksVersion(const CString& path, bool folder, float& version, std::string& creator)
{
    wadr::CXKSFile* file = nullptr;
    // Here any record counts as failure, fatal or not, and nothing is thrown.
    if (OpenContainer(ContainerPathOf(path, folder).ToUtf8(), folder, file) || !file)
        return false;
    wadr::CXKCoreDocAttributes core;
    xqelt::QELTError* e = file->preParseXKSFileVersion(core, nullptr);
    bool ok = e == nullptr;
    if (ok) {
        const char* text = core.m_xksVersion;
        // A missing version counts as 1.0, which OpenXKSDocumentWithChecks turns away as below
        // 2.0.
        version = text && *text ? static_cast<float>(std::atof(text)) : 1.0f;
        creator = core.m_creatorInfo ? core.m_creatorInfo : "";
    }
    wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
    return ok;
}

XKSOpenOutcome OpenXKSDocumentWithChecks(CSketchDoc* doc, const CString& path, int documentKind)
{
    XKSOpenOutcome outcome;
    if (!doc || path.IsEmpty())
        return outcome;
    // Each return after this point must put the old value back, including the early one for slides
    // and forms.
    CSketchDoc* readPage = CSketchDoc::s_ReadPageDoc;
    CSketchDoc::s_ReadPageDoc = doc;
    const int n = path.GetLength();
    const bool folder = !(n > 4 && path.Mid(n - 4) == CString(u".ksa"));
    float version = 0;
    std::string creator;
    bool loaded = false;
    if (GetFileXksVersion(path, folder, version, creator) && CompareXksVersions(version, 2.0f) >= 0) {
        loaded = OpenDocumentAsXKS(doc, path, folder, version);
        // A document read without scenes gets an empty one, so that it passes the first-page test
        // below.
        if (loaded && !doc->GetFirstPage()) {
            auto* scene = new CDocumentPage(doc);
            scene->Create(doc, false);
            xksdoc::AddScene(doc, scene, nullptr);
        }
        outcome.versionCharacter = OpenedVersionCharacter(version);
        // Strictly later than 2.3 in hundredths: 2.31 warns, 2.30 does not. The warning does not
        // stop the open.
        if (CompareXksVersions(version, 2.3f) > 0) {
            CStringZ text;
            if (creator.empty())
                text.ReplaceInString("$$$/IDS_FILE_OPEN_FUTURE_XKS2=The document '@0' was created with a later "
                                     "release of Kesto Professional and might contain new features not supported "
                                     "in this version.^n^nPlease save this document using a different filename to "
                                     "avoid losing any data.",
                                     path);
            else
                text.ReplaceInString("$$$/IDS_FILE_OPEN_FUTURE_XKS=The document '@0' was created with @1 and might "
                                     "contain new features not supported in this version of Kesto Professional.^n^n"
                                     "Please save this document using a different filename to avoid losing any "
                                     "data.",
                                     path, CString::FromUtf8(creator));
            Show(outcome, text);
        }
    }
    if (loaded && doc->GetFirstPage()) {
        // Refused only after the read, so `opened` stays false although the document already holds
        // content; callers must go by `opened`.
        if (documentKind == 1 || documentKind == 2) {
            CStringZ text;
            text.LoadString("$$$/IDS_FORMS_AND_SLIDES_NOT_SUPPORTED=Slides and Forms documents are not supported in "
                            "this version of Kesto. Please open in a previous version.");
            Show(outcome, text);
            CSketchDoc::s_ReadPageDoc = readPage;
            return outcome;
        }
        if (CLibraryController* controller = GetLibraryController(doc)) {
            // The list is local but holds pointers, so the identifiers are made unique on the
            // library's own items.
            TVectorOfLibraryItems items = controller->GetItems();
            items.EnsureItemIDsAreUnique();
        }
        outcome.opened = true;
    } else {
        CStringZ text;
        text.ReplaceInString("$$$/IDS_FILE_OPEN_FAILED=An error occurred opening file ^Q@0^Q", path);
        Show(outcome, text);
    }
    CSketchDoc::s_ReadPageDoc = readPage;
    return outcome;
}
