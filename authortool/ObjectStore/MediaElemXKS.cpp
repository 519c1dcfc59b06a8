// The XKS half of media items: the working content file and source copy in
// the document's XKS temporary folder, their traffic with the document
// ("bin" and LIBRARY), the media record of the item element, and the
// re-import of a media file stored in a document.
#include "ObjectStore/MediaElemXKS.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>

#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryXKS.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/LibraryFileProcs.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "Preferences/KSPreferences.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSIOFile.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

constexpr size_t kXksLocalBlock = 32768;
// The rename of a library item.
constexpr EDIT_TYPE kRenameLibraryItem = 240;
// The rename copy keeps a buffer of this size on the stack, while the larger kXksLocalBlock
// buffers are allocated on the heap.
constexpr unsigned kXksAssetBlock = 8192;

// Undo recording off for the scope's lifetime.
class XksUndoOff
{
public:
    // The former value is kept and put back, not simply reset to false, so an inner scope that
    // ends does not turn recording on again while an outer one still wants it off.
    XksUndoOff() : m_was(CUndoTransaction::m_undoDisabled) { CUndoTransaction::m_undoDisabled = true; }
    ~XksUndoOff() { CUndoTransaction::m_undoDisabled = m_was; }
    XksUndoOff(const XksUndoOff&) = delete;
    XksUndoOff& operator=(const XksUndoOff&) = delete;

private:
    bool m_was;
};

// A local file closed with the scope.
struct XksLocalFile
{
    explicit XksLocalFile(std::FILE* f) : file(f) {}
    // An explicit Close() beforehand is harmless: the member is then null and the second call does
    // nothing. Callers close early when they have to delete or replace the file inside the scope.
    ~XksLocalFile() { Close(); }
    XksLocalFile(const XksLocalFile&) = delete;
    XksLocalFile& operator=(const XksLocalFile&) = delete;
    // The member is cleared before the close, so that no path reads it
    // after (GCC 12 at -O3 warns of a use after the close otherwise).
    void Close()
    {
        if (std::FILE* f = std::exchange(file, nullptr))
            std::fclose(f);
    }
    std::FILE* file;
};

// One templated deleter serves both stream kinds. The open calls hand the stream back through a
// raw pointer, which the callers put straight into one of the two owners below.
struct XksDeleteStream
{
    template <class S>
    void operator()(S* stream) const
    {
        delete stream;
    }
};
using XksInputStream = std::unique_ptr<xqelt::IQELTInputStream, XksDeleteStream>;
using XksOutputStream = std::unique_ptr<xqelt::IQELTOutputStream, XksDeleteStream>;

// Reports a record of the format library; true when it is a fatal error.
bool XksReport(xqelt::QELTError* error)
{
    return xqelt::PrintWriterResult(error);
}

// Reports a record and throws it when fatal.
void XksCheck(xqelt::QELTError* error)
{
    // What is thrown is the pointer itself, so handlers for std::exception or CException do not
    // catch it; a caller needs a handler for xqelt::QELTError* or a catch-all.
    if (XksReport(error))
        throw error;
}

std::FILE* XksOpenLocal(const CString& path, const char* mode)
{
    // The result is null for an empty path as well as for a failed open, so every user tests the
    // file member before reading or writing.
    return path.IsEmpty() ? nullptr : std::fopen(path.ToUtf8().c_str(), mode);
}

bool XksExists(const CString& path)
{
    return !path.IsEmpty() && SketchUtilities::FileExists(path);
}

void XksRemoveLocal(const CString& path)
{
    if (XksExists(path))
        std::remove(path.ToUtf8().c_str());
}

// A file that a copy may read: a regular file the process can read.
bool XksIsReadableRegularFile(const CString& path)
{
    if (path.IsEmpty())
        return false;
    const std::string utf8 = path.ToUtf8();
    std::error_code error;
    // The overload with an error code reports a missing path as false instead of throwing. Folders
    // are refused here too, before a copy is tried on them.
    return std::filesystem::is_regular_file(utf8, error) && ::access(utf8.c_str(), R_OK) == 0;
}

void XksMakeFolderOf(const CString& path)
{
    // A failure to create the folder is not reported here; it shows when the file inside is opened
    // for writing.
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path.ToUtf8()).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, error);
}

CString XksFileNameOf(const CString& path)
{
    // Both separators count, whichever comes last: "a/b\c.png" gives "c.png". Without a separator
    // both searches give -1 and the whole path is the name; a path that ends in a separator gives
    // an empty name.
    const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

// The extension of the file name part (after its last "."); empty when it
// has none or holds anything but letters and digits.
CString XksSafeExtensionOf(const CString& path)
{
    // Looking at the file name alone keeps a dot in a folder name out of it: "v1.2/logo" has no
    // extension, "clip.tar.gz" has "gz". The text ends up in names of files on disk, which is why
    // anything but ASCII letters and digits yields an empty result.
    const CString name = XksFileNameOf(path);
    const int dot = name.ReverseFind(u'.');
    if (dot < 0)
        return CString();
    const CString extension = name.Mid(dot + 1);
    for (int i = 0; i < extension.GetLength(); ++i) {
        const char16_t c = extension[i];
        const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!alnum)
            return CString();
    }
    return extension;
}

bool XksDontCopySourceMedia()
{
    return kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"DontCopySourceMediaFileIntoXks", 0) != 0;
}

// Copies a local file into an output stream in blocks; true when every
// byte was taken.
bool XksCopyToStream(std::FILE* from, xqelt::IQELTOutputStream& to)
{
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kXksLocalBlock]);
    for (;;) {
        const size_t got = std::fread(buffer.get(), 1, kXksLocalBlock, from);
        // A zero count means either the end of the file or a read error, and ferror tells them
        // apart. A file that is empty from the start copies as a success.
        if (got == 0)
            return !std::ferror(from);
        if (to.writeBytes(buffer.get(), got) != got)
            return false;
    }
}

bool XksCopyFromStream(xqelt::IQELTInputStream& from, std::FILE* to)
{
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kXksLocalBlock]);
    for (;;) {
        const size_t got = from.readBytes(buffer.get(), kXksLocalBlock);
        // A zero count is taken as the end of the stream. False therefore stands for a local write
        // that came up short, and the callers then delete the partial file.
        if (got == 0)
            return true;
        if (std::fwrite(buffer.get(), 1, got, to) != got)
            return false;
    }
}

// The modification time of a local file as the format library's packed
// local date and time; false when it cannot be had.
bool XksPackedModTime(const CString& path, uint32_t& stamp)
{
    CFileStatus status;
    if (!SketchUtilities::GetFileStatus(path, status))
        return false;
    std::tm local{};
    if (!status.m_mtime.GetLocalTm(local))
        return false;
    // The tm fields count years from 1900 and months from 0, so March 2021 arrives as 121 and 2
    // and is passed on as 2021 and 3.
    return wadr::CXKSFile::EncodeModDateTime(stamp, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                             local.tm_hour, local.tm_min, local.tm_sec) == 0;
}

CString XksFromUtf8(const char* text)
{
    return text ? CString::FromUtf8(text) : CString();
}

}  // namespace

// Each character other than an ASCII letter, a digit or a blank becomes "0", so the length stays
// the same: "my-clip.1" turns into "my0clip01". The mapping is not reversible, and different names
// can meet: "a-b" and "a_b" both give "a0b". With cut set, the result is also limited to
// kMaxStreamName characters.
CString MakeValidStreamName(const CString& name, bool cut)
{
    std::u16string out;
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name[i];
        const bool keep =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ';
        out += keep ? c : u'0';
    }
    if (cut && out.size() > static_cast<size_t>(CMediaElem::kMaxStreamName))
        out.resize(CMediaElem::kMaxStreamName);
    return CString(std::move(out));
}

// ----- The media record -----------------------------------------------------

CXKSMediaRecord::CXKSMediaRecord()
{
    record.m_flag4 = true;
}

CXKSMediaRecord::~CXKSMediaRecord()
{
    // The destructor body runs before the members are destroyed, so the text that m_mediaHref
    // points to in sourcePath still exists during this call.
    libxks::FreeItemTexts(record);
}

void CMediaElem::SetLinkageForXKSMediaItem(CXKSMediaRecord& out)
{
    SetLinkageForXKSItem(out.record);
    SetLibraryItemIdForXKSItem(out.record);
    out.sourcePath = m_sourcePath.ToUtf8();
    // The record borrows the text of out.sourcePath. The pointer holds for as long as out lives
    // and its sourcePath is not changed, so the path has to be assigned first.
    out.record.m_mediaHref = out.sourcePath.c_str();
    // The time is cut to 32 bits. The reading side widens it as an unsigned value, so 2147483648,
    // stored as -2147483648, comes back as 2147483648.
    out.record.m_mediaValue1 = static_cast<int32_t>(m_modTime.GetTime());
    // The stored value is the reverse of the member: 0 is written as 1 and 1 as 0, and
    // GetLinkageForXKSMediaItem turns them back. Any other value leaves the record's field as it
    // was, so both methods have to change together.
    if (openedPathBase == 0)
        out.record.m_mediaValue2 = 1;
    else if (openedPathBase == 1)
        out.record.m_mediaValue2 = 0;
    out.record.m_mediaValue3 = static_cast<int32_t>(assetModStamp);
    out.record.m_mediaValue4 = static_cast<int32_t>(static_cast<uint32_t>(assetSize));
}

void CMediaElem::GetLinkageForXKSMediaItem(const wadr::CXKSDOMMediaItem& in)
{
    GetLinkageForXKSItem(in);
    GetLibraryItemIdForXKSItem(in);
    // Without a path in the record the item keeps the source path it already has; the time, size
    // and checksum below are taken over regardless.
    if (in.m_mediaHref) {
        CString path = CString::FromUtf8(in.m_mediaHref);
        path.Replace(u'\\', u'/');
        // The search starts at index 1, so a path whose one double slash is the leading pair, such
        // as "//server/share", is left alone. The loop is needed because one pass over "a////b"
        // still leaves "a//b".
        if (path.Find(u"//", 1) > 0) {
            while (path.Find(u"//", 0) >= 0)
                path.Replace(u"//", u"/");
        }
        m_sourcePath = path;
    }
    // Going through uint32_t first prevents sign extension, which would turn a late time into a
    // negative one.
    m_modTime = CTime(static_cast<int64_t>(static_cast<uint32_t>(in.m_mediaValue1)));
    if (in.m_mediaValue2 == 1)
        openedPathBase = 0;
    else if (in.m_mediaValue2 == 0)
        openedPathBase = 1;
    assetModStamp = static_cast<uint32_t>(in.m_mediaValue3);
    assetSize = static_cast<uint32_t>(in.m_mediaValue4);
}

// ----- Names and paths --------------------------------------------------------

const CString& CMediaElem::GetCachedXksMediaFilename()
{
    // The name is built on first use from the stream name. It stays empty while there is no stream
    // name or no temporary folder, so callers have to expect an empty path.
    if (cachedMediaFile.IsEmpty() && !streamName.IsEmpty())
        SetCachedXksMediaFilename(streamName + u".dat");
    return cachedMediaFile;
}

void CMediaElem::SetCachedXksMediaFilename(const CString& name)
{
    const CString folder = MediaDocument::GetXksTempFolder(GetDocModel());
    // The name is appended directly, so the folder text has to bring its own trailing separator.
    // Without a folder the member is cleared rather than left with a bare name, which would
    // resolve against the current directory.
    if (name.IsEmpty() || folder.IsEmpty())
        cachedMediaFile.Empty();
    else
        cachedMediaFile = folder + name;
}

bool CMediaElem::GetCachedXksMediaFilenameHref(std::string& out)
{
    // The result is the bare file name used as the key under "bin". When there is no temporary
    // folder, the name is formed from the stream name instead, so an entry can still be looked up.
    // The return value is true in every case; out is empty when there is neither a working file
    // name nor a stream name.
    CString name = XksFileNameOf(GetCachedXksMediaFilename());
    if (name.IsEmpty() && !streamName.IsEmpty())
        name = streamName + u".dat";
    out = name.ToUtf8();
    return true;
}

// The item's library path gets the extension of its media file, taken from the source path, then
// the working copy, then the path last saved. "art/logo" with the source "/x/logo.png" becomes
// "art/logo.png", and "art/logo.jpg" becomes "art/logo.png" as well. An extension that differs
// only in case is kept. The result is both stored in out and returned.
CString CMediaElem::GetXksLibraryPath(CString& out)
{
    CLibraryItem::GetXksLibraryPath(out);
    CString extension = XksSafeExtensionOf(m_sourcePath);
    if (extension.IsEmpty())
        extension = XksSafeExtensionOf(cachedSourceFile);
    if (extension.IsEmpty())
        extension = XksSafeExtensionOf(GetSavedXksLibraryPath());
    const int slash = out.ReverseFind(u'/');
    const int dot = out.ReverseFind(u'.');
    // A dot before the last slash belongs to a folder, so "v1.2/logo" has no extension of its own.
    CString own = dot > slash ? out.Mid(dot + 1) : CString();
    // A text with a blank after the dot is part of the name, not an
    // extension: "alpha.png copy" keeps its " copy", which keeps it apart
    // from the file of "alpha.png".
    if (own.Find(u' ') >= 0)
        own.Empty();
    if (!extension.IsEmpty() && extension.CompareNoCase(own) != 0) {
        out = out.Left(out.GetLength() - own.GetLength());
        // After an extension was cut off, its dot is still there: "logo.jpg" leaves "logo.". A
        // name without one needs the dot added, and so does "alpha.png copy", which ends as
        // "alpha.png copy.png".
        if (out.IsEmpty() || out[out.GetLength() - 1] != u'.')
            out += u".";
        out += extension;
    }
    out.Replace(u'\\', u'/');
    return out;
}

void CMediaElem::BuildCachedXksSourceFilename(const CString& source)
{
    const CString folder = MediaDocument::GetXksTempFolder(GetDocModel());
    if (folder.IsEmpty() || streamName.IsEmpty()) {
        // Without a document there is no temporary folder to hold a copy.
        cachedSourceFile.Empty();
        return;
    }
    // The subfolder named after the stream keeps items apart whose library paths end in the same
    // file name, such as "a/logo.png" and "b/logo.png". The copy bears the name from the library
    // path, not that of the file it is made from.
    const CString streamFolder = folder + MakeValidStreamName(streamName, true);
    std::error_code error;
    std::filesystem::create_directories(streamFolder.ToUtf8(), error);
    CString path;
    GetXksLibraryPath(path);
    cachedSourceFile = streamFolder + u"/" + XksFileNameOf(path);
}

// On entry out holds the document's path, on return the path of the item's file below LIBRARY.
// "/docs/a/a.ext" with the item "art/logo.png" gives "/docs/a/LIBRARY/art/logo.png"; an empty text
// gives "./LIBRARY/art/logo.png", relative to the document.
void CMediaElem::GetExplodedLibraryPathName(CString& out)
{
    CString folder;
    const int slash = out.ReverseFind(u'/');
    if (out.IsEmpty() || slash < 0)
        folder = u"./";
    else if (slash == 0)
        folder = u"/";
    else
        folder = out.Left(slash + 1);
    // The saved path comes first because the file on disk still bears that name after the item was
    // renamed, until the next save. An item not saved before has just its current path.
    CString path = GetSavedXksLibraryPath();
    if (path.IsEmpty())
        GetXksLibraryPath(path);
    out = folder + u"LIBRARY/" + path;
    out.Replace(u'\\', u'/');
}

// ----- The source copy --------------------------------------------------------

bool CMediaElem::CacheSourceFileForXKS(const char16_t* sourceText)
{
    // During a re-import the source is a temporary file that LoadMediaFileFromXKS deletes
    // afterwards, so no copy is made of it.
    if (s_bInsideLoadMediaFileFromXKS || updatingFromSource)
        return true;
    const CString source(sourceText ? sourceText : u"");
    // A source that already is the working copy has to end here: the steps below delete the
    // working copy first, and there would be nothing left to copy from.
    if (!cachedSourceFile.IsEmpty() && source.CompareNoCase(cachedSourceFile) == 0)
        return true;
    CDocumentModel* doc = GetDocModel();
    if (doc && MediaDocument::GetKsaVersionOpened(doc) < 11)
        return false;

    bool copied = false;
    if (XksIsReadableRegularFile(source) && !streamName.IsEmpty()) {
        // The old copy is deleted while its name is still known; building the new name overwrites
        // the member, and the old file would stay behind in the temporary folder.
        DeleteCachedXksSourceFileForXKS();
        BuildCachedXksSourceFilename(source);
        if (!cachedSourceFile.IsEmpty()) {
            copied = SketchUtilities::CopyFile(source, cachedSourceFile);
            if (!copied) {
                // A locked file in the target's place can make the first attempt fail, so the lock
                // is taken off and the copy tried once more. A copy that comes out locked is
                // unlocked as well, because it is replaced and deleted later.
                SketchUtilities::UnlockFile(cachedSourceFile);
                copied = SketchUtilities::CopyFile(source, cachedSourceFile);
            }
            if (copied && SketchUtilities::IsFileLocked(cachedSourceFile))
                SketchUtilities::UnlockFile(cachedSourceFile);
        }
        // A non-empty name stands for a copy that was made, so a failed attempt must not leave one
        // behind.
        if (!copied)
            cachedSourceFile.Empty();
    } else {
        cachedSourceFile.Empty();
    }

    if (doc) {
        // The working content file must hold the content before the
        // document's copy is looked at; unloaded content is left where it is.
        if (Loaded())
            MediaDocument::WriteMedia(doc, this);
        try {
            MediaDocument::XKSDocumentFile document(doc);
            ReadCachedXksMediaFileFromXKS(document.get());
        } catch (xqelt::QELTError*) {
            // The copy above stands.
        } catch (const CException&) {
        } catch (const std::exception&) {
        }
    }
    // The result speaks of the source copy alone. It is false for an unreadable source even when
    // the content file was read from the document, and errors from that reading do not change it.
    return copied;
}

void CMediaElem::DeleteCachedXksSourceFileForXKS()
{
    // File and name go together. A missing file or an empty name is fine, so the method can be
    // called without a check.
    XksRemoveLocal(cachedSourceFile);
    cachedSourceFile.Empty();
}

// ----- The content file -------------------------------------------------------

bool CMediaElem::ReadCachedXksMediaFileFromXKS(wadr::CXKSFile* file)
{
    const CString working = GetCachedXksMediaFilename();
    std::string name;
    GetCachedXksMediaFilenameHref(name);
    if (file && !working.IsEmpty()) {
        XksInputStream stream;
        try {
            wadr::IKSItem* item = nullptr;
            const bool fatal = XksReport(file->findFolderItem(name.c_str(), item, wadr::kRootBin));
            // An empty entry is passed over, because opening the working file with "wb" would wipe
            // content that is already there.
            if (!fatal && item && item->getSize() != 0) {
                xqelt::IQELTInputStream* opened = nullptr;
                const bool failed = XksReport(file->openReadAsset(name.c_str(), opened, wadr::kRootBin));
                stream.reset(opened);
                if (!failed && stream) {
                    XksMakeFolderOf(working);
                    XksLocalFile out(XksOpenLocal(working, "wb"));
                    // A partial file would pass the existence check below as good content. It is
                    // closed first, then removed.
                    if (out.file && !XksCopyFromStream(*stream, out.file)) {
                        out.Close();
                        XksRemoveLocal(working);
                    }
                }
            }
        } catch (...) {
            // The extraction ends; the working file tells what there is.
        }
    }
    if (XksExists(working)) {
        // The working file now counts as the stored content, so both modified flags are cleared
        // and WriteCachedXksMediaFileToXKS can skip the item as long as its entry exists.
        contentStored = true;
        xksContentModified = false;
        contentModified = false;
        return true;
    }
    contentStored = false;
    // With the name cleared, the next GetCachedXksMediaFilename builds it afresh from the stream
    // name.
    cachedMediaFile.Empty();
    return false;
}

bool CMediaElem::WriteCachedXksMediaFileToXKS(wadr::CXKSFile* file, const char* dataHref)
{
    if (!file || !dataHref || !*dataHref)
        return false;
    wadr::IKSItem* found = nullptr;
    // A lookup that ends in an error counts as a missing entry. That matters when saving into a
    // new file: an unmodified item has no entry there yet and still has to be written.
    xqelt::QELTError* lookup = file->findFolderItem(dataHref, found, wadr::kRootBin);
    const bool missing = lookup != nullptr || found == nullptr;
    if (!contentModified && !xksContentModified && !missing)
        return true;

    // The count taken here keeps the media in use while its content is written. Both ways out, the
    // normal one and the catch block, have to give it back and then flush, unless the document
    // keeps its media loaded.
    AddRef();
    bool ok = true;
    const CString working = GetCachedXksMediaFilename();
    try {
        // The working file is regenerated when the content changed or the file is gone. Otherwise
        // the existing one goes into the document as it is, without serializing the media again.
        if (xksContentModified || !XksExists(working)) {
            CXksIoFile out(CXksIoFile::kXksIoPlainFile);
            ok = !working.IsEmpty() &&
                 out.Open(working.Str().c_str(), CXksIoFile::kXksIoWrite, nullptr, 0, nullptr) &&
                 WriteXKSContent(out);
            out.Close();
        }
        if (XksExists(working) && (xksContentModified || missing)) {
            xqelt::IQELTOutputStream* opened = nullptr;
            // A fatal error is thrown from here and reaches the caller through the catch block,
            // which releases the use count first.
            XksCheck(file->openWriteAsset(dataHref, opened, nullptr, true, wadr::kCompressionStored, wadr::kRootBin,
                                       nullptr, false));
            XksOutputStream stream(opened);
            XksLocalFile in(XksOpenLocal(working, "rb"));
            if (stream && in.file) {
                ok = XksCopyToStream(in.file, *stream);
                if (!ok)
                    stream->abort();
            } else {
                ok = false;
            }
        }
    } catch (...) {
        --useCount;
        if (!MediaDocument::KeepMediaLoaded(GetDocModel()))
            Flush(false);
        throw;
    }
    --useCount;
    if (!MediaDocument::KeepMediaLoaded(GetDocModel()))
        Flush(false);
    // The flag is cleared for the document's own file only. After writing to some other file the
    // own file still holds the old content, so the item must stay marked for the next save.
    if (ok && MediaDocument::IsWritingOwnXKSFile(GetDocModel()))
        xksContentModified = false;
    return ok;
}

// ----- The source copy in the document ------------------------------------------

bool CMediaElem::CopyCachedXksSourceFileToXKS(wadr::CXKSFile* file, const char* libraryHref, bool compress)
{
    // True here means that there is nothing to do, which is no failure. An unsafe library path is
    // different and gives false.
    if (XksDontCopySourceMedia() || theClipContext || !libraryHref || !*libraryHref || !file)
        return true;
    const CString href = CString::FromUtf8(libraryHref);
    if (!IsSafeLibraryPath(href))
        return false;
    CDocumentModel* doc = GetDocModel();
    // An item without a document is treated like an own save, so its working copy is dropped once
    // written. The bookkeeping at the end needs a document as well.
    const bool ownSave = !doc || doc->IsOwnFolderSave();
    bool answer = true;
    try {
        const CString oldPath = GetSavedXksLibraryPath();
        CString newPath;
        GetXksLibraryPath(newPath);

        if (XksExists(cachedSourceFile)) {
            uint32_t stamp = 0;
            bool stamped = false;
            try {
                // The time stamp is optional: when it cannot be had, a null pointer is passed and
                // the copy goes ahead.
                stamped = XksPackedModTime(cachedSourceFile, stamp);
            } catch (...) {
                stamped = false;
            }
            xqelt::IQELTOutputStream* opened = nullptr;
            XksCheck(file->openWriteAsset(libraryHref, opened, nullptr, true,
                                       compress ? wadr::kCompressionDeflated : wadr::kCompressionStored,
                                       wadr::kRootLibrary, stamped ? &stamp : nullptr, true));
            XksOutputStream stream(opened);
            XksLocalFile in(XksOpenLocal(cachedSourceFile, "rb"));
            if (in.file && stream) {
                answer = XksCopyToStream(in.file, *stream);
                // The entry's stream is ended before its size and checksum are looked up below,
                // and the local file is closed before it is deleted.
                stream.reset();
                in.Close();
                if (answer && ownSave) {
                    // The working copy goes first: pointing the source into
                    // the folder forgets its name.
                    DeleteCachedXksSourceFileForXKS();
                    CMediaDocumentState* state = GetMediaDocumentState(doc);
                    if (state && state->savingFolderForm) {
                        // The text starts empty, so the source path becomes a relative one that
                        // begins with "./LIBRARY/".
                        CString inside;
                        GetExplodedLibraryPathName(inside);
                        SetFullPathName(inside, false);
                    }
                }
            } else {
                answer = false;
            }
            UpdateFileAttributeStamp(file, libraryHref);
        } else {
            CLibraryController* controller = GetLibraryController(doc);
            // Another item may have taken over the old path, for instance after "a.png" was
            // renamed to "b.png" and a new "a.png" was imported. The entry then belongs to that
            // item and must be neither moved nor deleted.
            const bool taken = controller && controller->GetItems().GetItemWithPath(oldPath) != nullptr;
            if (!oldPath.IsEmpty() && oldPath != newPath && !taken && IsSafeLibraryPath(oldPath) &&
                IsSafeLibraryPath(newPath)) {
                // Without a working copy the entry inside the document is the source, so a rename
                // means copying it to the new path block by block and then deleting the old one.
                CXksIoFile from(CXksIoFile::kXksIoDocumentFile);
                CXksIoFile to(CXksIoFile::kXksIoDocumentFile);
                bool writeFailed = false;
                if (from.Open(oldPath.Str().c_str(), CXksIoFile::kXksIoRead, file, wadr::kRootLibrary, nullptr) &&
                    to.Open(newPath.Str().c_str(), CXksIoFile::kXksIoWrite, file, wadr::kRootLibrary, nullptr)) {
                    uint8_t buffer[kXksAssetBlock];
                    for (;;) {
                        const unsigned got = from.Read(buffer, kXksAssetBlock);
                        if (got == 0)
                            break;
                        if (!to.Write(buffer, got)) {
                            writeFailed = true;
                            break;
                        }
                    }
                } else {
                    writeFailed = true;
                }
                from.Close();
                to.Close();
                // The old entry goes only after the copy ran through; until then it may be the one
                // good version of the source file.
                if (!writeFailed) {
                    CXksIoFile remover(CXksIoFile::kXksIoDocumentFile);
                    remover.Delete(oldPath.Str().c_str(), file, wadr::kRootLibrary);
                }
            }
            CMediaDocumentState* state = GetMediaDocumentState(doc);
            const bool changingForm =
                state && state->changingForm && !MediaDocument::GetPathName(doc).IsEmpty();
            if (!changingForm)
                UpdateFileAttributeStamp(file, libraryHref);
            answer = true;
        }

        if (doc && ownSave) {
            // The saved path follows the name in the document's own file. Writing elsewhere leaves
            // it alone, since the next own save needs it to find the entry under its old name.
            if (answer && oldPath != newPath)
                SetSavedXksLibraryPath(newPath);
            MediaDocument::DeleteXKSAssetsOnNextSave(doc, false, CString(), newPath, this);
            const int slash = newPath.ReverseFind(u'/');
            // The folder is passed with its slash: "art/logo.png" gives "art/". An item at the top
            // level has no folder to name.
            if (slash >= 0)
                DeleteXKSFolderOnNextSave(doc, false, newPath.Left(slash + 1));
        }
    } catch (const CMemoryException&) {
        // Running out of memory becomes a plain false. A fatal library error thrown as
        // xqelt::QELTError* matches neither handler and goes on to the caller.
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return answer;
}

void CMediaElem::UpdateFileAttributeStamp(wadr::CXKSFile* file, const char* libraryHref)
{
    // Both values are cleared first, so a failed lookup leaves zeros and not the figures of an
    // earlier file.
    assetSize = 0;
    assetModStamp = 0;
    if (!file || !libraryHref)
        return;
    wadr::IKSItem* item = nullptr;
    if (XksReport(file->findFolderItem(libraryHref, item, wadr::kRootLibrary)) || !item)
        return;
    // The size and checksum of the source copy: opening the document later
    // imports the copy again when either changed.
    assetSize = item->getSize();
    uint32_t stamp = 0;
    if (item->getCRC32(stamp))
        assetModStamp = stamp;
}

// ----- Reading ------------------------------------------------------------------

bool CMediaElem::SetToDelayLoadFromXKS(const char* dataHref)
{
    if (!dataHref || !*dataHref)
        return false;
    XksUndoOff off;
    const CString href = CString::FromUtf8(dataHref);
    CString name = XksFileNameOf(href);
    const int nameDot = name.ReverseFind(u'.');
    if (nameDot >= 0)
        name = name.Left(nameDot);
    streamName = MakeValidStreamName(name, true);

    const int dot = href.ReverseFind(u'.');
    // The whole reference is flattened into one file name, with just its last dot kept: "sub/M
    // 1.dat" becomes "sub0M 1.dat", so the file lies directly in the temporary folder. The stream
    // name uses the last part alone, "M 1".
    CString working = MakeValidStreamName(dot < 0 ? href : href.Left(dot), false);
    if (dot >= 0)
        working += u"." + MakeValidStreamName(href.Mid(dot + 1), false);
    SetCachedXksMediaFilename(working);

    CDocumentModel* doc = GetDocModel();
    try {
        if (g_processingXKSFile) {
            // While a file is being read, items are appended behind the last one, which keeps them
            // in the order of the file. An empty list gives null here, and the item is then added
            // with no predecessor.
            CMediaElem* last = MediaDocument::GetFirstMedia(doc);
            while (last && last->nextMedia)
                last = last->nextMedia;
            MediaDocument::AddMedia(doc, this, last);
            mediaNumber = MediaDocument::TakeMediaNumber(doc);
        } else {
            CLibraryItem::SaveUndo(1);
            MediaDocument::AddMedia(doc, this, nullptr);
            MediaDocument::UpdateMedia(doc);
        }
    } catch (...) {
        return false;
    }
    xksContentModified = false;
    contentModified = false;
    return true;
}

// ----- Writing a program-made bitmap as the source copy -------------------------

bool CMediaElem::SerializeBinaryAssetToXKS(wadr::CXKSFile* file, const char16_t* libraryPathText)
{
    const CString libraryPath(libraryPathText ? libraryPathText : u"");
    // The last three characters are taken as the extension: "Art/Logo.PNG" gives "png". Each must
    // be an ASCII letter or digit, so "pic.gz", which gives ".gz", is refused before a temporary
    // file is made.
    CString extension = libraryPath.Right(3);
    extension.MakeLower();
    bool ok = !libraryPath.IsEmpty() && IsSafeLibraryPath(libraryPath) && file;
    for (int i = 0; ok && i < extension.GetLength(); ++i) {
        const char16_t c = extension[i];
        ok = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    }
    if (!ok) {
        std::printf("error - CMediaElem::SerializeBinaryAssetToXKS() - exporting media file failed.\n");
        return false;
    }
    // The export's copy lives in a private folder of its own while it is
    // copied into the package.
    const CLibraryTemporaryFile holder(extension);
    CString temporary = holder.Path();
    if (temporary.IsEmpty()) {
        std::printf("error - CMediaElem::SerializeBinaryAssetToXKS() - exporting media file failed.\n");
        return false;
    }
    bool exported = false;
    if (extension == u"flv")
        exported = XKSUtilities::DoFlvFileExportFromLibrary(this, temporary);
    else if (extension == u"swc")
        exported = true;
    else
        exported = libraryfiles::ExportFromLibrary(this, temporary, -1);
    if (!exported) {
        std::printf("error - CMediaElem::SerializeBinaryAssetToXKS() - exporting media file failed.\n");
        XksRemoveLocal(temporary);
        return false;
    }
    // A step above can report success without having written anything, as
    // DoFlvFileExportFromLibrary does for an item that is no video stream. So the file itself is
    // looked for.
    if (!XksExists(temporary)) {
        std::printf("error - CMediaElem::SerializeBinaryAssetToXKS() - file verification on media file failed\n");
        return false;
    }
    const std::string href = libraryPath.ToUtf8();
    xqelt::IQELTOutputStream* opened = nullptr;
    const bool fatal = XksReport(file->openWriteAsset(href.c_str(), opened, nullptr, true, wadr::kCompressionDeflated,
                                                   wadr::kRootLibrary, nullptr, true));
    XksOutputStream stream(opened);
    {
        // The enclosing block closes the local file before it is removed further down.
        XksLocalFile in(XksOpenLocal(temporary, "rb"));
        if (in.file) {
            std::printf("Copying local file to package.\n\n");
            if (stream && !fatal)
                XksCopyToStream(in.file, *stream);
        } else {
            std::printf("error - CMediaElem::SerializeBinaryAssetToXKS() - Unable to open local file.\n");
        }
    }
    stream.reset();
    XksRemoveLocal(temporary);
    return true;
}

// ----- Read-only checks -----------------------------------------------------------

void CMediaElem::CanWriteModifiedItemToXKS(const unsigned short* documentFolder, std::vector<CString>* readOnlyFiles)
{
    const CString folder(documentFolder ? reinterpret_cast<const char16_t*>(documentFolder) : u"");
    // The file in "bin" is rewritten for changed content, so an unchanged item is not held up by a
    // read-only file there.
    if (xksContentModified)
        check_for_read_only_file_in_exploded_XKS_package(folder, kXksSubFolderBin, XksFileNameOf(GetCachedXksMediaFilename()),
                                                          readOnlyFiles);
    if (XksDontCopySourceMedia())
        return;
    CString current;
    GetXksLibraryPath(current);
    CString target;
    // These are the two cases in which CopyCachedXksSourceFileToXKS touches the LIBRARY folder: a
    // working copy waits to be written, or the item was renamed since the last save. In both the
    // file at the current path is the one written.
    if (XksExists(cachedSourceFile))
        target = current;
    else if (!GetSavedXksLibraryPath().IsEmpty() && GetSavedXksLibraryPath() != current)
        target = current;
    if (!target.IsEmpty())
        check_for_read_only_file_in_exploded_XKS_package(folder, kXksSubFolderLibrary, target, readOnlyFiles);
}

// ----- External editing -------------------------------------------------------------

bool CMediaElem::ExtractFileForExternalEditing()
{
    // Finds or makes a file that an external editor can open and points the source path at it. In
    // a folder-format document the working copy comes first, then the file below LIBRARY. After
    // that comes the existing source file, and last, for bitmaps, a newly exported PNG.
    CDocumentModel* doc = GetDocModel();
    if (doc && MediaDocument::IsXKSDocument(doc) && doc->IsFolderFormat()) {
        if (XksExists(cachedSourceFile)) {
            if (m_sourcePath.CompareNoCase(cachedSourceFile) != 0)
                SetFullPathName(cachedSourceFile, false);
            return true;
        }
        const CString documentPath = MediaDocument::GetPathName(doc);
        if (!documentPath.IsEmpty()) {
            CString relative;
            GetExplodedLibraryPathName(relative);
            CString absolute = relative;
            CreateFullPath(&absolute, documentPath, relative);
            if (XksExists(absolute)) {
                // The source path may already name this file in its absolute or its relative form.
                // Either one counts, and the path is then left as it is.
                if (m_sourcePath.CompareNoCase(absolute) != 0 && m_sourcePath.CompareNoCase(relative) != 0) {
                    SetFullPathName(absolute, false);
                    // No working copy exists on this path, so the call just clears a leftover
                    // name.
                    DeleteCachedXksSourceFileForXKS();
                }
                return true;
            }
        }
    }
    // A source file that is there already is edited where it is.
    if (!m_sourcePath.IsEmpty() && XksExists(GetAbsPathName()))
        return true;
    if (IsMediaBits()) {
        // The former path is kept to tell whether the import really linked the item to the new
        // file; success without a changed path does not count.
        const CString before = m_sourcePath;
        if (CreateImageLinkForLaunchAndEdit(this) && m_sourcePath != before) {
            const CString oldPath = GetSavedXksLibraryPath();
            if (m_sourcePath.CompareNoCase(oldPath) != 0 && doc) {
                // The old library path is captured before the label changes, because that is the
                // name of the file to be deleted on the next save. With an undo context the steps
                // form one transaction; without one they run directly.
                auto rename = [&] {
                    SaveUndo();
                    SetLabel(XksFileNameOf(m_sourcePath));
                    MediaDocument::DeleteXKSAssetsOnNextSave(doc, true, CString(), oldPath, nullptr);
                };
                if (CDocumentPage* page = doc->GetUndoContext()) {
                    TransactionBlock block(page);
                    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kRenameLibraryItem));
                    rename();
                    block.EndTransaction();
                } else {
                    rename();
                }
            }
            return true;
        }
    }
    if (m_sourcePath.IsEmpty()) {
        const std::u16string text = m_sourcePath.Str();
        const std::u16string* values[10] = {&text};
        SketchUtilities::DisplayMessageBox(
            ReplacePlaceholders(LoadLocalizedText("$$$/IDS_LAUNCH_ERR_NOFILE=The file @0 does not exist, unable "
                                                  "to launch external editor. To fix the link to the external "
                                                  "media file, click the Update button in the library item's "
                                                  "properties dialog."),
                                values)
                .c_str(),
            0, false);
    }
    return false;
}

bool CreateImageLinkForLaunchAndEdit(CMediaElem* item)
{
    if (!item || !item->IsMediaBits())
        return false;
    const CString absolute = item->GetAbsPathName();
    // An item whose source file still exists needs no new link, so false is also the answer when
    // nothing is missing.
    if (!absolute.IsEmpty() && XksExists(absolute))
        return false;
    CString name = item->GetLabel();
    const int dot = name.ReverseFind(u'.');
    // A dot at the very start is part of the name: ".logo" stays whole, "logo.jpg" becomes "logo".
    if (dot > 0)
        name = name.Left(dot);
    SketchUtilities::MakeValidFilename(name, false);
    if (name.IsEmpty() || name.Find(u'/') >= 0)
        name = u"Bitmap";
    const CString folder = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig);
    if (folder.IsEmpty())
        return false;
    CString candidate = folder + name + u".png";
    // Each round cuts the four characters of ".png" and adds a suffix: "logo.png", "logo-1.png",
    // "logo-1-1.png". After 1000 rounds the search stops, and the check that follows refuses a
    // name still in use, so an existing file is not overwritten.
    for (int tries = 0; XksExists(candidate) && tries < 1000; ++tries)
        candidate = candidate.Left(candidate.GetLength() - 4) + u"-1.png";
    if (XksExists(candidate) || !libraryfiles::ExportFromLibrary(item, candidate, -1))
        return false;
    auto* bits = static_cast<CMediaBits*>(item);
    bits->tempImageLink = true;
    return libraryfiles::ImportPNGIntoItem(candidate, bits);
}

// ----- XKSUtilities ------------------------------------------------------------------

namespace XKSUtilities {

CMediaElem* GetItemByName(CDocumentModel* doc, CString name)
{
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia) {
        // Items in the trash folder keep their labels, so without this test a deleted item could
        // be found in place of the live one. Of several matches the first in list order wins, and
        // upper and lower case are the same.
        if (item->GetParentID() == kTrashFolderID)
            continue;
        if (item->GetLabel().CompareNoCase(name) == 0)
            return item;
    }
    return nullptr;
}

bool DoFlvFileExportFromLibrary(CMediaElem* item, CString& path)
{
    // For an item that is no video stream there is nothing to export, and true is returned with no
    // file written. Callers have to check for the file themselves.
    if (!item || !item->IsMediaVideoStream())
        return true;
    // Embedded video items write themselves as FLV (nothing is left of a
    // write that failed).
    static_cast<CMediaVideoStream*>(item)->ExportFLV(path.GetString());
    return SketchUtilities::FileExists(path);
}

// Brings a media file from the document's LIBRARY back as a new item: the entry is extracted to a
// temporary file, imported, found again by the name the import reports, and passed to the handler
// for naming. The result is null when one of these steps fails. Undo recording is off throughout.
CMediaElem* LoadMediaFileFromXKS(MediaItemNamer* handler, wadr::CXKSFile* file, CDocumentModel* doc,
                                 const char* itemName, const char* sourceHref, const char* dataHref)
{
    XksUndoOff off;
    CString source = XksFromUtf8(sourceHref);
    source.Replace(u'\\', u'/');
    const int dot = source.ReverseFind(u'.');
    if (dot < 0 || !file || !IsSafeLibraryPath(source))
        return nullptr;
    CString extension = XksSafeExtensionOf(source);
    if (extension.IsEmpty())
        return nullptr;
    extension.MakeLower();
    // The stored file is read back from a private folder of its own.
    const CLibraryTemporaryFile holder(extension);
    const CString temporary = holder.Path();
    if (temporary.IsEmpty())
        return nullptr;
    {
        const std::string href = source.ToUtf8();
        xqelt::IQELTInputStream* opened = nullptr;
        const bool fatal = XksReport(file->openReadAsset(href.c_str(), opened, wadr::kRootLibrary));
        XksInputStream stream(opened);
        if (stream && !fatal) {
            XksLocalFile out(XksOpenLocal(temporary, "wb"));
            if (out.file && !XksCopyFromStream(*stream, out.file)) {
                out.Close();
                // With the partial file gone, the existence check below fails and nothing is
                // imported from it.
                XksRemoveLocal(temporary);
            }
        }
    }
    CMediaElem* item = nullptr;
    if (XksExists(temporary)) {
        // The flag is shared by all media items. It makes CacheSourceFileForXKS return at once,
        // and it has to be reset right after the import so that later imports get their source
        // copy again.
        CMediaElem::s_bInsideLoadMediaFileFromXKS = true;
        bool imported = false;
        CString name;
        try {
            const CString data = XksFromUtf8(dataHref);
            if (!data.IsEmpty()) {
                CString stream = XksFileNameOf(data);
                const int streamDot = stream.ReverseFind(u'.');
                if (streamDot >= 0)
                    stream = stream.Left(streamDot);
                // The stream name is taken from the "bin" reference, so "bin/M 1.dat" presets "M
                // 1". Without a reference the preset is emptied, so that no earlier name is
                // carried over.
                CMediaElem::s_presetStreamName = MakeValidStreamName(stream, true);
            } else {
                CMediaElem::s_presetStreamName.Empty();
            }
            imported = libraryfiles::ImportForXKS(doc, temporary, name);
        } catch (const CException&) {
            imported = false;
        }
        CMediaElem::s_bInsideLoadMediaFileFromXKS = false;
        CMediaElem::s_presetStreamName.Empty();
        if (imported) {
            // The import returns a name and not the item, hence the search. It can come back
            // empty, so the item is tested before the handler gets it.
            item = GetItemByName(doc, name);
            if (item && handler)
                handler->SetMediaItemName(item, itemName);
        }
    }
    // The temporary file is removed on success and on failure alike.
    XksRemoveLocal(temporary);
    return item;
}

}  // namespace XKSUtilities
