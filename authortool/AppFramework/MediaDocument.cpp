#include "AppFramework/MediaDocument.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "AppFramework/SketchDoc.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "History/Undo.h"
#include "AppFramework/LibraryDocument.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/StringUtilities.h"
#include "Utility/TraceHost.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/SampleFileSystem.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSIOFile.h"

namespace {

// Switches keep-media-loaded off for its lifetime.
class MediaUnloadScope
{
public:
    explicit MediaUnloadScope(CMediaDocumentState* state) : m_state(state), m_was(state->keepMediaLoaded)
    {
        m_state->keepMediaLoaded = false;
    }
    ~MediaUnloadScope() { m_state->keepMediaLoaded = m_was; }
    MediaUnloadScope(const MediaUnloadScope&) = delete;
    MediaUnloadScope& operator=(const MediaUnloadScope&) = delete;

private:
    CMediaDocumentState* m_state;
    bool m_was;
};

// Undo recording off for the scope's lifetime.
class MediaDocUndoOff
{
public:
    MediaDocUndoOff() : m_was(CUndoTransaction::m_undoDisabled) { CUndoTransaction::m_undoDisabled = true; }
    ~MediaDocUndoOff() { CUndoTransaction::m_undoDisabled = m_was; }
    MediaDocUndoOff(const MediaDocUndoOff&) = delete;
    MediaDocUndoOff& operator=(const MediaDocUndoOff&) = delete;

private:
    bool m_was;
};

CString MediaDocExtensionOf(const CString& path)
{
    const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    const int dot = path.ReverseFind(u'.');
    return dot > slash ? path.Mid(dot + 1) : CString();
}

// A failed content read of an XKS document, reported once per item.
void MediaDocReportFailedRead(CSketchDoc* doc, CMediaElem* item)
{
    if (item->loadFailureReported)
        return;
    CString path;
    item->GetPath(path);
    std::u16string message;
    if (path.IsEmpty()) {
        message = LoadLocalizedText("$$$/IDS_LOADPAGE_OTHER=Could not load scene into memory. Your document may be "
                                    "damaged.");
    } else {
        const std::u16string text = path.Str();
        const std::u16string* values[10] = {&text};
        message = ReplacePlaceholders(LoadLocalizedText("$$$/IDS_FAILED_PAGE_LOAD=Unable to load library item "
                                                        "^Q@0^Q.  Please delete and re-create (or re-import) this "
                                                        "item."),
                                      values);
    }
    SketchUtilities::AppendMessageToTrace(message.c_str());
    item->loadFailureReported = true;
}

void MediaDocReadXKS(CSketchDoc* doc, CMediaElem* item)
{
    if (!SketchUtilities::FileExists(item->GetCachedXksMediaFilename())) {
        MediaDocument::XKSDocumentFile document(doc);
        item->ReadCachedXksMediaFileFromXKS(document.get());
    }
    const CString cached = item->GetCachedXksMediaFilename();
    if (MediaDocExtensionOf(cached).CompareNoCase(u"dat") != 0) {
        item->FreeContents();
        AfxThrowNotSupportedException();
    }
    CXksIoFile file(CXksIoFile::kXksIoPlainFile);
    if (!file.Open(cached.Str().c_str(), CXksIoFile::kXksIoRead, nullptr, 0, nullptr))
        AfxThrowFileException(CFileException::fileNotFound, -1, cached);
    item->FreeContents();
    item->PrepareToSerializeXKSContent(file);
    bool read = false;
    {
        MediaDocUndoOff off;
        read = item->ReadXKSContent(file);
    }
    file.Close();
    if (!read) {
        MediaDocReportFailedRead(doc, item);
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    }
    item->contentModified = false;
}

void MediaDocWriteXKS(CSketchDoc* doc, CMediaElem* item)
{
    const CString cached = item->GetCachedXksMediaFilename();
    CXksIoFile file(CXksIoFile::kXksIoPlainFile);
    bool written = !cached.IsEmpty() && file.Open(cached.Str().c_str(), CXksIoFile::kXksIoWrite, nullptr, 0, nullptr);
    if (written) {
        item->contentStored = true;
        written = item->WriteXKSContent(file);
    }
    file.Close();
    if (!written) {
        // The working file keeps what it had; the content stays in memory.
        item->contentStored = false;
        item->cachedMediaFile.Empty();
        AfxThrowFileException(CFileException::genericException, -1, cached);
    }
    // The working file is now newer than the document's copy.
    item->xksContentModified = true;
    if (doc->IsOwnFolderSave())
        item->contentModified = false;
}

std::atomic<int> gMediaDocTempFolderCounter{0};

}  // namespace

CMediaDocumentState::~CMediaDocumentState()
{
    if (!xksTempFolder.IsEmpty())
        SketchUtilities::DeleteDeep(xksTempFolder);
}

CMediaDocumentState* GetMediaDocumentState(CSketchDoc* doc)
{
    return IsLiveSketchDoc(doc) ? &doc->MediaState() : nullptr;
}

void ForgetMediaDocument(CSketchDoc* doc)
{
    if (CMediaDocumentState* state = GetMediaDocumentState(doc)) {
        if (!state->xksTempFolder.IsEmpty())
            SketchUtilities::DeleteDeep(state->xksTempFolder);
        *state = CMediaDocumentState();
    }
}

void CMediaStorage::ReadMedia(CSketchDoc* doc, CMediaElem* item)
{
    auto found = streams.find(item->streamName.Str());
    if (found == streams.end())
        AfxThrowFileException(CFileException::fileNotFound, -1, item->streamName);
    item->FreeContents();
    const std::string& bytes = found->second;
    if (auto* bits = dynamic_cast<CMediaBits*>(item); bits && bits->jpegDataLength == 0)
        bits->jpegDataLength = CMediaBits::JpegLengthOfContent(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                               bytes.size(), bytes.size(), true);
    CMemFile file(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())), bytes.size());
    CArchive ar(&file, CArchive::load);
    ar.SetDocument(doc);
    item->SerializeContent(ar);
    item->contentModified = false;
}

void CMediaStorage::WriteMedia(CSketchDoc* doc, CMediaElem* item)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetDocument(doc);
        item->SerializeContent(ar);
        ar.Close();
    }
    streams[item->streamName.Str()] =
        std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetLength()));
    item->contentStored = true;
    if (!doc || doc->IsOwnFolderSave())
        item->contentModified = false;
}

namespace MediaDocument {

void AddMedia(CSketchDoc* doc, CMediaElem* item, CMediaElem* after)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state || !item)
        return;
    if (!after) {
        after = state->firstMedia;
        while (after && after->nextMedia)
            after = after->nextMedia;
    }
    if (!after) {
        item->prevMedia = nullptr;
        item->nextMedia = nullptr;
        state->firstMedia = item;
        return;
    }
    item->prevMedia = after;
    item->nextMedia = after->nextMedia;
    if (after->nextMedia)
        after->nextMedia->prevMedia = item;
    after->nextMedia = item;
}

void UpdateMedia(CSketchDoc* doc)
{
    if (GetMediaDocumentState(doc))
        doc->UpdateMedia();
}

CMediaElem* GetFirstMedia(CSketchDoc* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return state ? state->firstMedia : nullptr;
}

uint16_t TakeMediaNumber(CSketchDoc* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return state ? state->nextMediaNumber++ : 1;
}

bool KeepMediaLoaded(CSketchDoc* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return !state || state->keepMediaLoaded;
}

void ReadMedia(CSketchDoc* doc, CMediaElem* item, bool)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state)
        return;
    if (state->xksDocument)
        MediaDocReadXKS(doc, item);
    else
        state->storage->ReadMedia(doc, item);
}

void WriteMedia(CSketchDoc* doc, CMediaElem* item)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state)
        return;
    if (state->xksDocument)
        MediaDocWriteXKS(doc, item);
    else
        state->storage->WriteMedia(doc, item);
}

void FlushMedia(CSketchDoc* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state)
        return;
    MediaUnloadScope scope(state);
    for (CMediaElem* item = state->firstMedia; item; item = item->nextMedia)
        if (item->useCount == 0)
            item->Flush(false);
}

void FlushAll(CSketchDoc* doc)
{
    if (!doc)
        return;
    doc->FlushPages();
    {
        CMediaDocumentState* state = GetMediaDocumentState(doc);
        MediaUnloadScope scope(state);
        doc->FlushSymbols();
    }
    doc->FlushMedia();
    FlushMedia(doc);
}

void DeleteXKSAssetsOnNextSave(CSketchDoc* doc, bool add, const CString& assetName, const CString& itemPath,
                               CLibraryItem* item)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state)
        return;
    doc->DeleteXKSAssetsOnNextSave(add, assetName.GetString(), itemPath.GetString(), item);
    auto& queue = state->assetsToDelete;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->assetName == assetName && it->itemPath == itemPath && it->item == item) {
            if (!add)
                queue.erase(it);
            return;
        }
    }
    if (add)
        queue.push_back({assetName, itemPath, item});
}

bool IsXKSDocument(CSketchDoc* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return state && state->xksDocument;
}

int GetKsaVersionOpened(CSketchDoc* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return state ? state->ksaVersionOpened : 0;
}

int GetXKSDocumentType(CSketchDoc* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return state ? state->xksDocumentType : 0;
}

CString GetXksTempFolder(CSketchDoc* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state)
        return CString();
    if (state->xksTempFolder.IsEmpty()) {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error)
            base = "/tmp";
        const std::string name = "kesto-xks-" + std::to_string(static_cast<long>(getpid())) + "-" +
                                 std::to_string(++gMediaDocTempFolderCounter);
        state->xksTempFolder = CString::FromUtf8((base / name).string() + "/");
    }
    return state->xksTempFolder;
}

bool IsWritingOwnXKSFile(CSketchDoc* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return state && state->xksDocumentType == 1 && state->saving && !state->writingCopy;
}

CString GetPathName(CSketchDoc* doc)
{
    CLibraryDocumentState* state = FindLibraryDocumentState(doc);
    return state ? state->documentPath : CString();
}

XKSDocumentFile::XKSDocumentFile(CSketchDoc* doc)
{
    if (CKestoXKSHandler* reader = CKestoXKSHandler::m_pDOMDocumentHandler) {
        m_file = reader->GetFile();
        return;
    }
    const CString path = GetPathName(doc);
    if (!doc || path.IsEmpty())
        return;
    // The document's own lock on its file (CSketchDoc::LockXKSFile, a shared
    // lock) stays while the file is read here.
    m_opened = true;
    wadr::CWadrel::InitClient();
    const std::string utf8 = path.ToUtf8();
    xqelt::QELTError* error = nullptr;
    try {
        if (doc->IsFolderFormat()) {
            std::string folder = utf8;
            const size_t slash = folder.find_last_of('/');
            folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
            error = wadr::CWadrel::OpenXKSCustom(folder.c_str(), wadr::kContainerRead, m_file,
                                                 wadr::getExplodedXKSContainerFactory(), nullptr, nullptr);
        } else {
            error = wadr::CWadrel::OpenXKS(utf8.c_str(), wadr::kContainerRead, m_file,
                                           Sample_QELTFileSystem::getInstance(), nullptr, nullptr);
        }
    } catch (...) {
        m_file = nullptr;
    }
    if (error && xqelt::PrintWriterResult(error)) {
        if (m_file)
            wadr::CWadrel::CloseXKS(m_file, nullptr, nullptr, nullptr);
        m_file = nullptr;
    }
}

XKSDocumentFile::~XKSDocumentFile()
{
    if (!m_opened)
        return;
    if (m_file)
        wadr::CWadrel::CloseXKS(m_file, nullptr, nullptr, nullptr);
}

}  // namespace MediaDocument

void check_for_read_only_file_in_exploded_XKS_package(const CString& folder, int kind, const CString& name,
                                                       std::vector<CString>* list)
{
    static const char16_t* const kFolders[] = {u"bin", u"LIBRARY", u"META-INF"};
    if (!list || kind < 1 || kind > 3 || name.IsEmpty() || !IsSafeLibraryPath(name))
        return;
    CString path = folder;
    if (!path.IsEmpty() && path[path.GetLength() - 1] != u'/')
        path += u"/";
    path += kFolders[kind - 1];
    path += u"/";
    path += name;
    if (SketchUtilities::FileExists(path) && SketchUtilities::IsFileLocked(path))
        list->push_back(path);
}
