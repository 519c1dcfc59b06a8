// The folder-format half of the media part: the content of a folder-format
// document's media items lives in working content files and in the
// document's XKS file, reached through the format library's client.
#include "AppFramework/MediaDocument.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/StringUtilities.h"
#include "Utility/TraceHost.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKSBinding/KestoXKS.h"
#include "XKS/SampleFileSystem.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSIOFile.h"

namespace {

// Undo recording off for the scope's lifetime.
class MediaDocUndoOff
{
public:
    // The flag is static and shared, so the earlier value is put back rather than false; a guard
    // inside another one then leaves undo off for the outer scope.
    MediaDocUndoOff() : m_was(CUndoTransaction::m_undoDisabled) { CUndoTransaction::m_undoDisabled = true; }
    ~MediaDocUndoOff() { CUndoTransaction::m_undoDisabled = m_was; }
    MediaDocUndoOff(const MediaDocUndoOff&) = delete;
    MediaDocUndoOff& operator=(const MediaDocUndoOff&) = delete;

private:
    bool m_was;
};

// Gives the text after the last dot, without the dot, but only if that dot comes after the last
// separator: "bin/a.dat" gives "dat", while "my.dir/file" and "file" give an empty string.
CString MediaDocExtensionOf(const CString& path)
{
    const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    const int dot = path.ReverseFind(u'.');
    return dot > slash ? path.Mid(dot + 1) : CString();
}

// A failed content read of an XKS document, reported once per item.
void MediaDocReportFailedRead(CDocumentModel* doc, CMediaElem* item)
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
        // Entry 0 fills @0 in the message; the other nine stay null. The array holds a pointer to
        // `text`, which must live until the call is done.
        const std::u16string* values[10] = {&text};
        message = ReplacePlaceholders(LoadLocalizedText("$$$/IDS_FAILED_PAGE_LOAD=Unable to load library item "
                                                        "^Q@0^Q.  Please delete and re-create (or re-import) this "
                                                        "item."),
                                      values);
    }
    SketchUtilities::AppendMessageToTrace(message.c_str());
    item->loadFailureReported = true;
}

// Loads an item's content from its working file, fetching that file from the document first if it
// does not exist. An existing working file is used as it is, because MediaDocWriteXKS may have
// made it newer than the document's copy. Failure is reported by an exception.
void MediaDocReadXKS(CDocumentModel* doc, CMediaElem* item)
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
    // Opened before FreeContents, so a working file that cannot be opened leaves the content in
    // memory as it was.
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

void MediaDocWriteXKS(CDocumentModel* doc, CMediaElem* item)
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
    // Unless this is a save to the document's own folder, contentModified is left as it was, while
    // xksContentModified is set in either case.
    if (doc->IsOwnFolderSave())
        item->contentModified = false;
}

// Gives the document's open container, or null. While a document reader is active its file is
// returned and `opened` is left untouched, as that file belongs to the reader; the caller must
// therefore start `opened` at false. It turns true before the attempt to open, so the result must
// still be tested for null.
wadr::CXKSFile* MediaDocOpenXKSFile(CDocumentModel* doc, bool& opened)
{
    wadr::CXKSFile* file = nullptr;
    if (CKestoXKSHandler* reader = CKestoXKSHandler::m_pDOMDocumentHandler)
        return reader->GetFile();
    const CString path = MediaDocument::GetPathName(doc);
    if (!doc || path.IsEmpty())
        return nullptr;
    // The document's own lock on its file (CSketchDoc::LockXKSFile, a shared
    // lock) stays while the file is read here.
    opened = true;
    wadr::CWadrel::InitClient();
    const std::string utf8 = path.ToUtf8();
    xqelt::QELTError* error = nullptr;
    try {
        if (doc->IsFolderFormat()) {
            // A folder-format document is opened by its folder, not by the file its path names:
            // "/a/b/doc" gives "/a/b", and a bare "doc" gives ".".
            std::string folder = utf8;
            const size_t slash = folder.find_last_of('/');
            folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
            error = wadr::CWadrel::OpenXKSCustom(folder.c_str(), wadr::kContainerRead, file,
                                                 wadr::getExplodedXKSContainerFactory(), nullptr, nullptr);
        } else {
            error = wadr::CWadrel::OpenXKS(utf8.c_str(), wadr::kContainerRead, file,
                                           Sample_QELTFileSystem::getInstance(), nullptr, nullptr);
        }
    } catch (...) {
        file = nullptr;
    }
    if (error && xqelt::PrintWriterResult(error)) {
        // An open that reports an error may still have produced a file object; it is closed here,
        // so the caller gets null and has nothing to release.
        if (file)
            wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
        file = nullptr;
    }
    return file;
}

void MediaDocCloseXKSFile(wadr::CXKSFile* file)
{
    wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
}

}  // namespace

void InstallXKSMediaHooks()
{
    // Hands the four functions over in one call, so that the object tree can reach folder-format
    // content through pointers without including the XKS code.
    MediaDocument::XKSMediaHooks hooks;
    hooks.readContent = MediaDocReadXKS;
    hooks.writeContent = MediaDocWriteXKS;
    hooks.openFile = MediaDocOpenXKSFile;
    hooks.closeFile = MediaDocCloseXKSFile;
    MediaDocument::SetXKSMediaHooks(hooks);
}
