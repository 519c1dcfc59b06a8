/*
 * Keeps a document's media list and routes content reads and writes to one of two places: the
 * in-memory streams of CMediaStorage, or the installed hooks when the document is in XKS form.
 * Nearly all functions first fetch the state through GetMediaDocumentState and fall back to a
 * neutral result when it is null. Flushes switch keepMediaLoaded off for their duration. Working
 * files live in a temporary folder whose name is made on first request and which is deleted along
 * with the state.
 */
#include "ObjectStore/MediaDocument.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ObjectStore/MediaBits.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/MediaElem.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "Utility/FileOperations.h"

namespace {

// Switches keep-media-loaded off for its lifetime.
class MediaUnloadScope
{
public:
    // Remembers the earlier value instead of assuming true, so a scope nested in another leaves
    // the switch off when it ends.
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

std::atomic<int> gMediaDocTempFolderCounter{0};

// A function-local static is built on first use, so hooks can be installed during static
// initialisation too.
MediaDocument::XKSMediaHooks& Hooks()
{
    static MediaDocument::XKSMediaHooks hooks;
    return hooks;
}

}  // namespace

CMediaDocumentState::~CMediaDocumentState()
{
    if (!xksTempFolder.IsEmpty())
        SketchUtilities::DeleteDeep(xksTempFolder);
}

// Liveness is checked before the pointer is dereferenced, so a pointer to a destroyed document
// gives null like a null one.
CMediaDocumentState* GetMediaDocumentState(CDocumentModel* doc)
{
    return IsLiveDocumentModel(doc) ? &doc->MediaState() : nullptr;
}

void ForgetMediaDocument(CDocumentModel* doc)
{
    if (CMediaDocumentState* state = GetMediaDocumentState(doc)) {
        // The folder is removed first because the assignment below replaces its path without
        // running the old state's destructor; the folder would otherwise stay on disk.
        if (!state->xksTempFolder.IsEmpty())
            SketchUtilities::DeleteDeep(state->xksTempFolder);
        *state = CMediaDocumentState();
    }
}

void CMediaStorage::ReadMedia(CDocumentModel* doc, CMediaElem* item)
{
    auto found = streams.find(item->streamName.Str());
    // Thrown before FreeContents, so an item whose stream is missing keeps the content it has.
    if (found == streams.end())
        AfxThrowFileException(CFileException::fileNotFound, -1, item->streamName);
    item->FreeContents();
    const std::string& bytes = found->second;
    // For a bitmap whose JPEG length is still 0, the length is worked out from the raw stream
    // before SerializeContent runs.
    if (auto* bits = dynamic_cast<CMediaBits*>(item); bits && bits->jpegDataLength == 0)
        bits->jpegDataLength = CMediaBits::JpegLengthOfContent(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                               bytes.size(), bytes.size(), true);
    // The cast only satisfies the parameter type: the archive loads, so the stored string is not
    // written to.
    CMemFile file(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())), bytes.size());
    CArchive ar(&file, CArchive::load);
    ar.SetDocument(doc ? doc->GetArchiveDocument() : nullptr);
    item->SerializeContent(ar);
    item->contentModified = false;
}

void CMediaStorage::WriteMedia(CDocumentModel* doc, CMediaElem* item)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetDocument(doc ? doc->GetArchiveDocument() : nullptr);
        item->SerializeContent(ar);
        // Closing flushes the archive's buffer into the file; the bytes taken below would
        // otherwise be incomplete.
        ar.Close();
    }
    streams[item->streamName.Str()] =
        std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetLength()));
    item->contentStored = true;
    // After a save elsewhere the mark stays set, so the document's own save can still tell that
    // the item changed.
    if (!doc || doc->IsOwnFolderSave())
        item->contentModified = false;
}

namespace MediaDocument {

void AddMedia(CDocumentModel* doc, CMediaElem* item, CMediaElem* after)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state || !item)
        return;
    // Null means the end of the list, found by walking from the head; it stays null only when the
    // list is empty.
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
    // The item's links are set before its neighbours', since after->nextMedia is still needed.
    // Inserting X after A in A, B gives A, X, B.
    item->prevMedia = after;
    item->nextMedia = after->nextMedia;
    if (after->nextMedia)
        after->nextMedia->prevMedia = item;
    after->nextMedia = item;
}

void UpdateMedia(CDocumentModel* doc)
{
    if (GetMediaDocumentState(doc))
        doc->UpdateMedia();
}

CMediaElem* GetFirstMedia(CDocumentModel* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return state ? state->firstMedia : nullptr;
}

uint16_t TakeMediaNumber(CDocumentModel* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    // A new state hands out 1, then 2. The counter has 16 bits, so 65535 is followed by 0.
    return state ? state->nextMediaNumber++ : 1;
}

bool KeepMediaLoaded(CDocumentModel* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    // Without a state the answer is true, matching the switch's initial value.
    return !state || state->keepMediaLoaded;
}

void ReadMedia(CDocumentModel* doc, CMediaElem* item, bool)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state)
        return;
    // XKS documents never touch the storage object. A missing hook raises an exception instead of
    // leaving the item silently unread.
    if (state->xksDocument) {
        if (!Hooks().readContent)
            AfxThrowNotSupportedException();
        Hooks().readContent(doc, item);
    }
    else
        state->storage->ReadMedia(doc, item);
}

void WriteMedia(CDocumentModel* doc, CMediaElem* item)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state)
        return;
    if (state->xksDocument) {
        if (!Hooks().writeContent)
            AfxThrowNotSupportedException();
        Hooks().writeContent(doc, item);
    }
    else
        state->storage->WriteMedia(doc, item);
}

void FlushMedia(CDocumentModel* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state)
        return;
    MediaUnloadScope scope(state);
    // The next pointer is read after Flush returns, so flushing must not unlink or delete the
    // item. Items in use are skipped.
    for (CMediaElem* item = state->firstMedia; item; item = item->nextMedia)
        if (item->useCount == 0)
            item->Flush(false);
}

// Pages are flushed with the switch as it stands, symbols with it off. The inner block restores it
// before the document's own FlushMedia; the last call then sweeps the media list under a scope of
// its own.
void FlushAll(CDocumentModel* doc)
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

void DeleteXKSAssetsOnNextSave(CDocumentModel* doc, bool add, const CString& assetName, const CString& itemPath,
                               CLibraryItem* item)
{
    // A document already destroyed (its state gone) queues nothing.
    if (GetMediaDocumentState(doc))
        doc->DeleteXKSAssetsOnNextSave(add, assetName.GetString(), itemPath.GetString(), item);
}

bool IsXKSDocument(CDocumentModel* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return state && state->xksDocument;
}

int GetKsaVersionOpened(CDocumentModel* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return state ? state->ksaVersionOpened : 0;
}

int GetXKSDocumentType(CDocumentModel* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return state ? state->xksDocumentType : 0;
}

CString GetXksTempFolder(CDocumentModel* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state)
        return CString();
    // The name is chosen once and then reused, so paths built from it stay valid. The process id
    // and counter keep documents apart: the first one in process 4242 gets "kesto-xks-4242-1/"
    // below the temporary directory. Nothing is created on disk here.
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

// The name depends on the process id alone, so another process that knows the id can work it out.
std::string WorkingFolderOfCopy(long pid)
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    return (base / ("kesto-xks-copy-" + std::to_string(pid))).string();
}

bool TakeWorkingFilesOfItsOwn(CDocumentModel* doc)
{
    namespace fs = std::filesystem;
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state)
        return true;
    const fs::path folder = WorkingFolderOfCopy(static_cast<long>(getpid()));
    std::error_code error;
    // A leftover folder from an earlier process with the same id is cleared first, because
    // create_directory returns false for one that already exists.
    fs::remove_all(folder, error);
    if (!fs::create_directory(folder, error))
        return false;
    fs::permissions(folder, fs::perms::owner_all, error);
    const std::string shared = state->xksTempFolder.ToUtf8();
    int outside = 0;
    // The file keeps its name (the document's entries are named after it)
    // and its place below the temporary folder; one from elsewhere goes
    // into a folder of its own.
    auto take = [&](CString& file) {
        if (file.IsEmpty())
            return;
        const std::string path = file.ToUtf8();
        fs::path own;
        // The shared prefix ends with "/", and the path must be longer, so the remainder is a real
        // relative name. With the prefix "/tmp/kesto-xks-4242-1/", the file
        // "/tmp/kesto-xks-4242-1/bin/a.dat" becomes "bin/a.dat" below the new folder.
        if (!shared.empty() && path.size() > shared.size() && path.compare(0, shared.size(), shared) == 0)
            own = folder / path.substr(shared.size());
        else
            own = folder / std::to_string(++outside) / fs::path(path).filename();
        // Keeps its own error code, so one file that cannot be linked or copied does not stop the
        // others or change the result.
        std::error_code ec;
        fs::create_directories(own.parent_path(), ec);
        if (fs::exists(fs::path(path), ec)) {
            fs::create_hard_link(fs::path(path), own, ec);
            if (ec) {
                ec.clear();
                fs::copy_file(fs::path(path), own, fs::copy_options::overwrite_existing, ec);
            }
        }
        // Set even when no file existed, so a file written later under this name also lands in the
        // copy's folder.
        file = CString::FromUtf8(own.string());
    };
    for (CMediaElem* item = state->firstMedia; item; item = item->nextMedia) {
        take(item->cachedMediaFile);
        take(item->cachedSourceFile);
    }
    // From here on the state's destructor removes the copy's folder and leaves the shared one
    // alone.
    state->xksTempFolder = CString::FromUtf8(folder.string() + "/");
    return true;
}

bool IsWritingOwnXKSFile(CDocumentModel* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return state && state->xksDocumentType == 1 && state->saving && !state->writingCopy;
}

CString GetPathName(CDocumentModel* doc)
{
    return GetLibraryDocumentPath(doc);
}

XKSDocumentFile::XKSDocumentFile(CDocumentModel* doc)
{
    if (Hooks().openFile)
        m_file = Hooks().openFile(doc, m_opened);
}

XKSDocumentFile::~XKSDocumentFile()
{
    // A file the hook returned without setting m_opened belongs to someone else and stays open.
    if (m_opened && m_file && Hooks().closeFile)
        Hooks().closeFile(m_file);
}

void SetXKSMediaHooks(const XKSMediaHooks& hooks)
{
    // Replaces the whole set: a hook left null in the argument is uninstalled.
    Hooks() = hooks;
}

}  // namespace MediaDocument
