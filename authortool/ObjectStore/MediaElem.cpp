/*
 * Keeps a media item's record, its names and its loaded content in step with the document that
 * owns it. Create gives the item a number and a stream name and can link it into the document's
 * media list; Serialize stores and restores its fields. Content is counted: AddRef loads it on
 * first use, Release lowers the count, and Flush writes changes back before freeing. Changes of
 * label, path or folder also tell the library and the dependency cache, because symbols store the
 * item's old name or path. Destroy undoes these ties in a fixed order and deletes the item.
 */
#include "ObjectStore/MediaElem.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "Library/LibraryController.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "Components/SwcCache.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/MultiByteText.h"
#include "Utility/PathUtilities.h"
#include "Utility/TraceHost.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

IMPLEMENT_SERIAL(CMediaElem, CObject, 1)

namespace {

constexpr KsaSchemaVersion kMediaElemSchemas[] = {{5, 5}, {6, 7}, {7, 10}};

int64_t SystemClock()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// The stream name plus ".dat" becomes a file name, so dots, slashes and other path characters have
// to stay out of it. ReadString applies this test to each character it reads.
bool IsStreamNameCharacter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u' ';
}

std::u16string Localized(const char* key)
{
    return LoadLocalizedText(key);
}

std::u16string WithValue(const char* key, const CString& value)
{
    // The text is held in a local so that the pointer in the table stays valid during the call.
    // Just the first of the ten slots is filled, which is the one a template reaches as @0.
    const std::u16string text = value.Str();
    const std::u16string* values[10] = {&text};
    return ReplacePlaceholders(LoadLocalizedText(key), values);
}

bool FileExists(const CString& path)
{
    CFileStatus status;
    // An empty path is answered without asking the file system, so callers may pass a working file
    // name that was not set yet.
    return !path.IsEmpty() && SketchUtilities::GetFileStatus(path, status);
}

void RemoveFile(const CString& path)
{
    if (FileExists(path))
        std::remove(path.ToUtf8().c_str());
}

CString FileNameOf(const CString& path)
{
    // Either separator counts, whichever comes last: "a/b\c.wav" gives "c.wav". Without a
    // separator both searches give a negative index and the whole text is the name; a path ending
    // in a separator gives an empty name.
    const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

const KsaSchemaTable CMediaElem::verArray = kMediaElemSchemas;
// Name for the next item only: Create takes it and empties it again.
CString CMediaElem::s_presetStreamName;
bool CMediaElem::s_bInsideLoadMediaFileFromXKS = false;
bool CMediaElem::s_bForceExport = false;
bool CMediaElem::s_UseSingleAlert = false;
int32_t CMediaElem::s_OutOfMemoryCount = 0;
int64_t (*CMediaElem::s_clock)() = &SystemClock;

CMediaElem::CMediaElem() : m_modTime(CTime::GetCurrentTime())
{
}

CMediaElem::~CMediaElem()
{
    // Both names may be empty here, either because no file was made or because Destroy has already
    // removed it; RemoveFile then does nothing.
    RemoveFile(cachedMediaFile);
    RemoveFile(cachedSourceFile);
}

void CMediaElem::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCMediaElem(this);
}

void CMediaElem::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCMediaElem(this);
}

// ----- The record ---------------------------------------------------------

void CMediaElem::SerializeCString(CArchive& ar, int schema, CString& text)
{
    CKsaVersion::SerializeCString(ar, schema, text, verArray, m_UnicodeKSAVersion);
}

void CMediaElem::WriteString(CArchive& ar, int schema, const CString& name)
{
    const int length = name.GetLength();
    if (length > kMaxStreamName)
        return;
    // Unicode schemas store a one-byte count followed by that many 16-bit units, so the count is
    // in characters and not in bytes.
    if (schema >= m_UnicodeKSAVersion) {
        ar << static_cast<uint8_t>(length);
        for (int i = 0; i < length; ++i)
            ar << static_cast<uint16_t>(name[i]);
        return;
    }
    // Stream names are letters, digits and spaces: one byte each in every
    // code page.
    std::string bytes;
    // One byte goes out per unit, whatever the unit is, so the count written below equals the
    // length of the name.
    for (int i = 0; i < length; ++i)
        bytes += static_cast<char>(name[i] < 0x80 ? name[i] : u'?');
    ar << static_cast<uint8_t>(bytes.size());
    ar.Write(bytes.data(), bytes.size());
}

// Reads what WriteString stores and throws an archive exception for a name that breaks the rules.
// The result is assigned on the last line, so after a throw the caller's string still has its
// former value.
void CMediaElem::ReadString(CArchive& ar, int schema, CString& name)
{
    uint8_t count = 0;
    ar >> count;
    // This bound comes before the reads because the fixed buffers below hold kMaxStreamName units
    // and one terminator.
    if (count == 0 || count > kMaxStreamName)
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    std::u16string text;
    if (schema >= m_UnicodeKSAVersion) {
        for (int i = 0; i < count; ++i) {
            uint16_t unit = 0;
            ar >> unit;
            text += static_cast<char16_t>(unit);
        }
    } else {
        char bytes[kMaxStreamName + 1] = {};
        ar.ReadExact(bytes, count);
        char16_t units[kMaxStreamName + 1] = {};
        const int produced = CUTFConversion::MBCharToWideChar(bytes, count, units, kMaxStreamName, -1);
        // A negative result from the conversion becomes an empty text, which then fails the length
        // comparison below, as the count is at least 1.
        text.assign(units, static_cast<size_t>(std::max(produced, 0)));
        // The decoded text ends at its first zero.
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
    }
    // Matters for the one-byte form, where a zero byte or a multi-byte sequence makes the text
    // shorter: 5 bytes that decode to 4 characters are refused. The Unicode loop appends exactly
    // `count` units.
    if (text.size() != count)
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    for (char16_t c : text)
        if (!IsStreamNameCharacter(c))
            AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    name = CString(std::move(text));
}

// Storing and loading must go through the fields in the same order. Loading tests the schema
// before each later addition, so an added field needs its own test and belongs after the existing
// ones.
void CMediaElem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(verArray, ar);
        ar << schema;
        WriteString(ar, schema, streamName);
        SerializeCString(ar, schema, m_label);
        ar << mediaNumber;
        // With a clip context the record gets the full path, worked out from the library
        // document's path. The item's own m_sourcePath is left as it is.
        if (theClipContext) {
            const CString base = GetLibraryDocumentPath(GetDocModel());
            CString absolute = m_sourcePath;
            CreateFullPath(&absolute, base, m_sourcePath);
            SerializeCString(ar, schema, absolute);
        } else {
            SerializeCString(ar, schema, m_sourcePath);
        }
        // The time takes 32 unsigned bits and is widened without a sign on loading, so a value
        // such as 3000000000 comes back unchanged and not as a negative time.
        ar << static_cast<uint32_t>(m_modTime.GetTime());
        CLibraryItem::Serialize(ar);
        // Field and record both get zero, so the item in memory agrees with what was just stored.
        openedPathBase = 0;
        ar << int32_t{0};
        return;
    }

    uint8_t schema = 0;
    ar >> schema;
    CKsaVersion::CheckSchema(verArray, schema);
    ReadString(ar, schema, streamName);
    SerializeCString(ar, schema, m_label);
    ar >> mediaNumber;
    if (schema >= 2)
        SerializeCString(ar, schema, m_sourcePath);
    if (schema >= 3) {
        uint32_t time = 0;
        ar >> time;
        m_modTime = CTime(static_cast<int64_t>(time));
    }
    if (schema >= 4)
        CLibraryItem::Serialize(ar);
    if (schema >= 5)
        ar >> openedPathBase;
    // Paths may have been stored with backslashes; from here on the item holds them with forward
    // slashes.
    m_sourcePath.Replace(u'\\', u'/');
    SetSketchDoc(DocumentModelOf(ar));
}

CArchive& operator>>(CArchive& ar, CMediaElem*& item)
{
    item = mivrel::DynamicDowncast<CMediaElem>(ar.ReadObject(RUNTIME_CLASS(CMediaElem)));
    return ar;
}

// ----- The library's questions -------------------------------------------

bool CMediaElem::Equal(CMediaElem* other)
{
    // Labels alone decide: two items with different sources or content are equal when their names
    // match.
    return other && other->m_label == m_label;
}

void CMediaElem::GetPath(CString& out) const
{
    out.Empty();
    GetLibraryPath(out);
}

bool CMediaElem::GetSourceFileTime(CString& text) const
{
    text.Empty();
    if (m_sourcePath.IsEmpty())
        return false;
    // This is the time recorded in the item, not the one the file has now. The answer is true even
    // when the text comes out empty, as it does for a time of zero.
    text = CalcTimeText(m_modTime);
    return true;
}

void CMediaElem::GetKindForLibrary(CString& kind, bool english)
{
    kind = english ? CString(u"Unknown") : CString(Localized("$$$/ID_UNKNOWNSTRING=Unknown"));
}

void CMediaElem::GetUsageStringForLibrary(CString& usage) const
{
    usage.Format(u"%d", GetUsageForLibrary());
}

bool CMediaElem::IsEditableWithExternalEditor()
{
    // A bitmap qualifies without a source path, since CreateImageLinkForLaunchAndEdit can make a
    // file for it; other kinds need a path.
    return IsMediaBits() || !m_sourcePath.IsEmpty();
}

bool CMediaElem::IsEditableWithKalloway()
{
    if (!IsEditableWithExternalEditor())
        return false;
    // "sounds/Door.WAV" gives "WAV", which matches because case is ignored. Without a dot the
    // extension is empty and matches nothing; for "a.b/clip" it is "b/clip", which matches nothing
    // either.
    const int dot = m_sourcePath.ReverseFind(u'.');
    const CString extension = dot < 0 ? CString() : m_sourcePath.Mid(dot + 1);
    return extension.CompareNoCase(u"mp3") == 0 || ExtensionIsImportableByLibsndfile(extension);
}

bool CMediaElem::ExtensionIsImportableByLibsndfile(const CString& extension)
{
    static const char16_t* const kExtensions[] = {u"wav", u"aif", u"aifc", u"aiff", u"au",
                                                  u"snd", u"ogg", u"oga", u"flac", u"sd2"};
    for (const char16_t* known : kExtensions)
        if (extension.CompareNoCase(known) == 0)
            return true;
    return false;
}

bool CMediaElem::NeedsUpdating()
{
    if (m_sourcePath.IsEmpty())
        return false;
    CFileStatus status;
    if (!SketchUtilities::GetFileStatus(GetAbsPathName(), status))
        return false;
    // A different time is enough, so replacing the source with an older file also counts as a
    // change. A source that cannot be found answers false above, as there is nothing to update
    // from.
    return GetModTime() != status.m_mtime;
}

void CMediaElem::SetSketchDoc(CDocumentModel* doc)
{
    SetDocument(doc);
}

void CMediaElem::BroadcastUsageChange()
{
    if (CLibraryController* controller = GetLibraryController(GetDocModel()))
        controller->ItemChanged(this, false, false);
}

void CMediaElem::Update(int flags)
{
    CDocumentModel* doc = GetDocModel();
    if (!doc)
        return;
    // Tests one bit of the flags: kUpdateReloaded is 6 and contains the 4 of kUpdateContent, so
    // the library is told; kUpdateSmoothing is 2 and skips this.
    if (flags & kUpdateContent)
        BroadcastUsageChange();
    // Pages and symbols are two separate chains linked the same way, and an instance can sit in
    // either.
    for (CDocumentPage* list : {doc->GetFirstPage(), doc->GetFirstSymbol()})
        for (CDocumentPage* page = list; page; page = page->GetNextPage())
            if (CPicPage* root = page->GetContent())
                UpdateObj(root, flags);
}

// ----- Registration and loading -------------------------------------------

void CMediaElem::Create(CDocumentModel* doc, bool addToDocument)
{
    // Document and media number come first because TakeFreeStreamName searches the one and builds
    // the name from the other.
    SetSketchDoc(doc);
    mediaNumber = MediaDocument::TakeMediaNumber(doc);
    // A preset name is used without a check against the document's other items; whoever sets it
    // has to make sure that it is free.
    if (!s_presetStreamName.IsEmpty()) {
        streamName = s_presetStreamName.Left(kMaxStreamName);
        s_presetStreamName.Empty();
    } else {
        TakeFreeStreamName(doc);
    }
    // With no working file name, the next use derives one from the stream name just given.
    cachedMediaFile.Empty();
    contentModified = true;
    xksContentModified = true;
    if (doc && addToDocument) {
        // Undo is recorded before the media list changes.
        CLibraryItem::SaveUndo(1);
        MediaDocument::AddMedia(doc, this, nullptr);
        MediaDocument::UpdateMedia(doc);
    }
}

bool CMediaElem::StreamNameTaken(CDocumentModel* doc, const CString& name)
{
    if (!doc)
        return false;
    const CString file = name + u".dat";
    // The next save deletes this file, so an item that took the name now would lose its content
    // then.
    if (doc->IsXKSAssetQueuedForDeletion(file.GetString()))
        return true;
    for (CMediaElem* other = MediaDocument::GetFirstMedia(doc); other; other = other->nextMedia) {
        if (other == this)
            continue;
        // Case is ignored because some file systems treat "m 7 1000.dat" and "M 7 1000.dat" as one
        // file.
        if (other->streamName.CompareNoCase(name) == 0)
            return true;
        // The working file, once named, keeps its name when the stream is
        // renamed; before that it follows the stream name.
        const CString& cached = other->cachedMediaFile;
        const int slash = std::max(cached.ReverseFind(u'/'), cached.ReverseFind(u'\\'));
        if (!cached.IsEmpty() && cached.Mid(slash + 1).CompareNoCase(file) == 0)
            return true;
    }
    return false;
}

// Counts the clock value up until a name is free. Media number 7 at clock 1000 tries "M 7 1000",
// then "M 7 1001". The longest result, a five-digit number with a ten-digit clock, has 18
// characters, so the cut to kMaxStreamName removes nothing. Without a document the first name is
// accepted.
void CMediaElem::TakeFreeStreamName(CDocumentModel* doc)
{
    const unsigned clock = static_cast<unsigned>(s_clock());
    for (unsigned serial = 0;; ++serial) {
        CString name;
        name.Format(u"M %u %u", static_cast<unsigned>(mediaNumber), clock + serial);
        name = name.Left(kMaxStreamName);
        if (!StreamNameTaken(doc, name)) {
            streamName = name;
            return;
        }
    }
}

void CMediaElem::AddRef()
{
    // The count rises even when loading is skipped or fails, so every AddRef needs its Release,
    // and callers have to test Loaded() before they use the content.
    ++useCount;
    CDocumentModel* doc = GetDocModel();
    if (Loaded() || !doc || loading)
        return;
    // Reading may lead back to AddRef on this same item; the flag makes that inner call only
    // count.
    loading = true;
    enum class Failure { none, memory, other };
    auto attempt = [&]() {
        try {
            MediaDocument::ReadMedia(doc, this, false);
            return Failure::none;
        } catch (const CMemoryException&) {
            return Failure::memory;
        } catch (const std::bad_alloc&) {
            return Failure::memory;
        } catch (const CException&) {
            return Failure::other;
        }
    };
    Failure failure = attempt();
    // Low memory is the one failure worth a second try: other media is flushed to make room and
    // the read runs once more.
    if (failure == Failure::memory) {
        try {
            MediaDocument::FlushAll(doc);
        } catch (const CException&) {
            // The sweep only frees what it can; the retry tells.
        }
        failure = attempt();
    }
    if (failure != Failure::none) {
        if (s_UseSingleAlert) {
            std::u16string message;
            if (failure == Failure::memory) {
                message = Localized("$$$/IDS_LOADPAGE_MEM_MULTIPLE=Could not open one or more scenes probably "
                                    "because of low memory.  To increase available memory, close open documents.");
            } else if (!loadFailureReported) {
                // Each AddRef on an item that is still not loaded tries again, so
                // loadFailureReported keeps the same message from being repeated for it.
                CString path;
                GetPath(path);
                message = path.IsEmpty()
                              ? Localized("$$$/IDS_LOADPAGE_OTHER=Could not load scene into memory. Your document "
                                          "may be damaged.")
                              : WithValue("$$$/IDS_FAILED_PAGE_LOAD=Unable to load library item ^Q@0^Q.  Please "
                                          "delete and re-create (or re-import) this item.",
                                          path);
                loadFailureReported = true;
            }
            if (!message.empty())
                SketchUtilities::AppendMessageToTrace(message.c_str());
        } else if (failure == Failure::memory) {
            ++s_OutOfMemoryCount;
        }
    }
    loading = false;
}

void CMediaElem::Release()
{
    // The count drops before Flush, which decides by it whether the content may go.
    --useCount;
    if (MediaDocument::KeepMediaLoaded(GetDocModel()))
        return;
    Flush(false);
}

namespace {

// Writes modified content back; false when it could not be written (the
// content must then stay in memory).
bool WriteBack(CDocumentModel* doc, CMediaElem* item)
{
    try {
        MediaDocument::WriteMedia(doc, item);
        return true;
    } catch (const CException&) {
        return false;
    }
}

}  // namespace

void CMediaElem::Flush(bool writeNow)
{
    CDocumentModel* doc = GetDocModel();
    // Nobody uses the content, so it may be freed, but changes have to reach the document first.
    // In a read-only document changed content therefore stays in memory, as this is its only copy.
    if (useCount <= 0) {
        if (contentModified && Loaded() && doc) {
            // Content that cannot be written stays in memory.
            if (doc->IsReadOnly() || !WriteBack(doc, this))
                return;
        }
        FreeContents();
        return;
    }
    // The content is in use and is not freed here, whatever happens. A failed write can be ignored
    // because contents and users are still there for a later try.
    if (writeNow && contentModified && Loaded() && doc && !doc->IsReadOnly())
        WriteBack(doc, this);
}

void CMediaElem::PreLoadInstances()
{
    // Loads the content and gives up the use at once. It stays in memory if the document keeps its
    // media loaded; otherwise Release flushes it again.
    AddRef();
    Release();
}

void CMediaElem::SerializePrologue()
{
    s_OutOfMemoryCount = 0;
    s_UseSingleAlert = true;
}

void CMediaElem::SerializeEpilogue()
{
    if (s_OutOfMemoryCount > 0)
        SketchUtilities::DisplayMessageBox("$$$/IDS_LOADPAGE_MEM_MULTIPLE=Could not open one or more scenes probably because of low "
                          "memory.  To increase available memory, close open documents.",
                          0, false);
    s_OutOfMemoryCount = 0;
    s_UseSingleAlert = false;
}

// ----- Names, paths and times ---------------------------------------------

void CMediaElem::SetLabel(const char16_t* name)
{
    const CString text(name ? name : u"");
    if (text == m_label)
        return;
    CDocumentModel* doc = GetDocModel();
    if (doc) {
        // The symbols that use the item store its old name.
        doc->DirtySymbolReferencesFromSymDependCache(this);
        // Runs before m_label is assigned, so the item still carries its old name while the
        // controller is given the new one.
        if (CLibraryController* controller = GetLibraryController(doc))
            controller->RenameInCache(this, text);
    }
    m_label = text;
    if (doc)
        MediaDocument::UpdateMedia(doc);
    AssumeNewIdentity();
}

void CMediaElem::SetFullPathName(const char16_t* path, bool renameToFile)
{
    const CString text(path ? path : u"");
    if (renameToFile) {
        const CString name = FileNameOf(text);
        SetLabel(name);
    }
    // A new identity and a new working copy of the source are needed only when the path differs;
    // setting the same path again still notifies the document and the library below.
    if (text != m_sourcePath) {
        AssumeNewIdentity();
        m_sourcePath = text;
        CacheSourceFileForXKS(text);
    } else {
        m_sourcePath = text;
    }
    if (CDocumentModel* doc = GetDocModel()) {
        MediaDocument::UpdateMedia(doc);
        BroadcastUsageChange();
    }
}

void CMediaElem::SetModTime(const CTime& time, bool notifyDocument)
{
    m_modTime = time;
    if (notifyDocument && GetDocument())
        MediaDocument::UpdateMedia(GetDocModel());
}

CString CMediaElem::GetAbsPathName() const
{
    const CString base = GetLibraryDocumentPath(GetDocModel());
    CString result = m_sourcePath;
    // The full path goes into a copy, so the item keeps its path in the stored form, relative or
    // not.
    CreateFullPath(&result, base, m_sourcePath);
    return result;
}

CString CMediaElem::CalcTimeText(const CTime& time)
{
    // Times of zero or less count as not set and give an empty text. Others are shown in local
    // time on a 24-hour clock, with two spaces between date and time.
    if (time.GetTime() <= 0)
        return CString();
    std::tm local{};
    if (!time.GetLocalTm(local))
        return CString();
    char date[128] = {};
    char clock[64] = {};
    std::strftime(date, sizeof date, "%A, %B %d, %Y", &local);
    std::strftime(clock, sizeof clock, "%H:%M", &local);
    return CString(date) + u"  " + CString(clock);
}

// ----- List membership, trash and the end ---------------------------------

void CMediaElem::Orphan()
{
    // The list head is found through the document, so this has to run while the item still has
    // one. For A, B, C without A, the head becomes B and B loses its link back. Clearing both
    // links at the end makes a second call harmless.
    if (CMediaDocumentState* state = GetMediaDocumentState(GetDocModel())) {
        if (state->firstMedia == this)
            state->firstMedia = nextMedia;
    }
    if (prevMedia)
        prevMedia->nextMedia = nextMedia;
    if (nextMedia)
        nextMedia->prevMedia = prevMedia;
    prevMedia = nullptr;
    nextMedia = nullptr;
}

void CMediaElem::SetParentID(const TLibraryItemID& folder)
{
    // Both answers are taken before the base class changes the parent, because the step after the
    // move still needs to know where the item came from.
    const bool wasTrashed = GetParentID() == kTrashFolderID;
    const bool toTrash = folder == kTrashFolderID;
    CDocumentModel* doc = GetDocModel();
    const CString asset = FileNameOf(GetCachedXksMediaFilename());
    if (!wasTrashed && toTrash) {
        // Entering the trash queues the content file for deletion on the next save, and leaving it
        // calls the same function with false to take that back. Moves between two ordinary folders
        // do neither.
        MediaDocument::DeleteXKSAssetsOnNextSave(doc, true, asset, GetSavedXksLibraryPath(), this);
        if (doc)
            doc->DeleteSymbolFromSymDependCache(this);
    } else if (doc) {
        // The symbols that use the item store its library path.
        doc->DirtySymbolReferencesFromSymDependCache(this);
    }
    CLibraryItem::SetParentID(folder);
    if (wasTrashed && !toTrash)
        MediaDocument::DeleteXKSAssetsOnNextSave(doc, false, asset, GetSavedXksLibraryPath(), this);
}

void CMediaElem::SaveUndo()
{
    CUndoTransaction* open = CUndoTransaction::theUndo;
    // m_undoId remembers the transaction that already has this item's path, so several changes in
    // one transaction add a single undo item that holds the earliest path.
    if (open && !CUndoTransaction::m_undoDisabled && m_undoId != CUndoTransaction::theUndoId) {
        m_undoId = CUndoTransaction::theUndoId;
        open->AddItem(new CMediaElemUndoItem(this));
    }
    CLibraryItem::SaveUndo(0);
}

void CMediaElem::DropSwcReference()
{
    CDocumentModel* doc = GetDocModel();
    if (doc && !GetSwcKey().IsEmpty()) {
        // Asks for a cache only if there is one, so dropping a reference does not create it.
        if (CSwcCache* cache = doc->GetSwcCacheIfAny())
            if (CSwc* swc = cache->GetSwcForHash(GetSwcKey()))
                swc->RemoveReference(this);
    }
}

void CMediaElem::Destroy()
{
    CDocumentModel* doc = GetDocModel();
    DropSwcReference();
    if (doc) {
        doc->SetModifiedFlag(true, true);
        // Listeners are told while the item still has its document, its content and its place in
        // the list.
        ksadocmodel::messaging::GetMediaElemDestructedMessageBroadcaster().BroadcastMessage({this});
    }
    try {
        FreeContents();
    } catch (const CMemoryException&) {
        // Nothing more to free.
    }
    Orphan();
    if (doc) {
        MediaDocument::UpdateMedia(doc);
        // The names are emptied after removal so that the destructor does not try again. Without a
        // document this block is skipped and the destructor removes the files.
        RemoveFile(cachedSourceFile);
        cachedSourceFile.Empty();
        if (contentStored && !cachedMediaFile.IsEmpty()) {
            RemoveFile(cachedMediaFile);
            cachedMediaFile.Empty();
            contentStored = false;
        }
    }
    SetDocument(nullptr);
    // The item must have been created with new, and neither it nor a pointer to it may be used
    // after this call.
    delete this;
}

// ----- Undo -------------------------------------------------------------------

CMediaElemUndoItem::CMediaElemUndoItem(CMediaElem* item) : m_item(item), m_sourcePath(item->GetSourcePath())
{
}

void CMediaElemUndoItem::Apply()
{
    // Saving first records the current path in the open transaction, so that applying this item
    // can itself be reversed. The item is held by a plain pointer and has to be alive at this
    // point.
    m_item->SaveUndo();
    // Passing false restores the path alone and leaves the label as it is.
    m_item->SetFullPathName(m_sourcePath, false);
}
