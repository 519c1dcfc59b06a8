// The binary drawing document: the compound file with its stream "Contents"
// (the document record) and one stream per scene and symbol page and per
// media item, read when an item is first needed; opening such documents,
// saving them for the older targets 8, 9 and 10, Save As with its version
// warnings, and the version names.
#include "AppFramework/SketchDocKSA.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>

#include "AppFramework/FileKinds.h"
#include "AppFramework/LibraryDocument.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "Components/SwcCache.h"
#include "ASCompiler/paths/ClassPathLists.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include "ObjectStore/PrimitiveConversion.h"
#include "ColorManagement/ColorList.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryItemRef.h"
#include "Library/LinkageProps.h"
#include "MFCInfrastructure/OleStreamFile.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Colors.h"
#include "Utility/CStringZ.h"
#include "Utility/FileOperations.h"
#include "Utility/KSAStorage.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/MultiByteText.h"
#include "Utility/PathUtilities.h"
#include "mivrel/Archive.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"
#include "corvanequib/Corvanequib.h"
#include "XKSBinding/KestoXKSOpen.h"

namespace {

// Storage modes.
constexpr uint32_t kModeStreamReadWrite = 0x12;
// Stored streams are opened with kModeStreamReadWrite first and with this mode second, so that a
// document whose file refuses writing can still be read.
constexpr uint32_t kModeStreamRead = 0x10;
constexpr uint32_t kModeStreamCreate = 0x1011;
// OpenBinaryDocument tries this mode first and turns to kModeOpenRead only after an access-denied
// error.
constexpr uint32_t kModeOpenReadWrite = 0x10022;
constexpr uint32_t kModeOpenRead = 0x10000;
constexpr uint32_t kModeCreateFile = 0x11012;
constexpr uint32_t kModeTemporary = 0x4011012;

// '/' is 47. A record with schema 46 holds its texts as multibyte strings, one with schema 47
// holds them as UTF-16. The value belongs to the file format, so another one would misread
// existing documents.
constexpr int kUnicodeChar = '/';
// 'K' is 75, the highest schema the reader accepts. A new block gated above 75 in SerializeBody or
// SerializeTail cannot be reached on loading until this value is raised with it.
constexpr int kNewestChar = 'K';
constexpr int kArchiveBuffer = 4096;
// The cap on the reserved texts read in the block of schema 53: a stored count of 5000 reads 101
// texts and goes on.
constexpr int kMaxReservedStrings = 101;
// This counts the terminating zero too. The text buffers and the length check on reading share it,
// so an accepted length fits the buffer.
constexpr uint16_t kMaxCreatorText = 256;
// These four words are stored ahead of the creator text, and the first three also appear in it, as
// "13.0 build 808". The reader takes exactly four words, so the length of this array is part of
// the format.
constexpr uint16_t kCreatorStamp[4] = {13, 0, 808, 0};

// The bytes left to read can be no more than the stored stream's length.
uint64_t StreamLength(CArchive& ar)
{
    // An archive without a file has length 0, and CheckCount then accepts no count but zero.
    return ar.GetFile() ? ar.GetFile()->GetLength() : 0;
}

// Stops a damaged count before it sizes a buffer or drives a loop. The bound is the length of the
// whole stream, not of what is left: in a stream of 4096 bytes a count of 5000 throws, while 4000
// passes even near the end, and the reads that follow have to fail instead. It suits elements that
// take at least one byte each.
void CheckCount(CArchive& ar, int64_t count)
{
    if (count < 0 || static_cast<uint64_t>(count) > StreamLength(ar))
        AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
}

// Stores opaque bytes behind a 16-bit length, so three bytes take five in the stream. Loading
// replaces what the vector held.
void SerializeHandle(CArchive& ar, std::vector<uint8_t>& handle)
{
    if (ar.IsStoring()) {
        // The length field has 16 bits. Without this cap a block of 65536 bytes would store the
        // length 0 and still write its bytes, and whatever follows would be read from the wrong
        // place.
        const size_t count = std::min<size_t>(handle.size(), 0xFFFF);
        ar << static_cast<uint16_t>(count);
        if (count)
            ar.Write(handle.data(), count);
        return;
    }
    uint16_t count = 0;
    ar >> count;
    // The check stands before the assignment, so a refused length leaves the vector as it was.
    CheckCount(ar, count);
    handle.assign(count, 0);
    if (count)
        ar.ReadExact(handle.data(), count);
}

// The count may be 8 at most, the size of the buffer; the calls here pass 1 and 4.
void SkipBytes(CArchive& ar, size_t count)
{
    uint8_t bytes[8] = {};
    ar.ReadExact(bytes, count);
}

// The storing counterpart of SkipBytes, with the same limit of 8. Both must be called with the
// same counts under the same schema gates, or the reader loses its place.
void WriteZeros(CArchive& ar, size_t count)
{
    const uint8_t bytes[8] = {};
    ar.Write(bytes, count);
}

// A string map of the record: the archive's count, then keys and values,
// multibyte or UTF-16.
void SerializeStringMap(CArchive& ar, std::map<CString, CString>& map, bool multibyte)
{
    if (ar.IsStoring()) {
        ar.WriteCount(map.size());
        // A std::map runs in key order, so equal settings are stored in the same order whatever
        // order they were made in.
        for (const auto& [key, value] : map) {
            if (multibyte)
                ar << MBCString(key) << MBCString(value);
            else
                ar << key << value;
        }
        return;
    }
    const size_t count = ar.ReadCount();
    // The cast also catches huge counts: a value too large for int64_t turns negative and is
    // refused.
    CheckCount(ar, static_cast<int64_t>(count));
    for (size_t i = 0; i < count; ++i) {
        CString key, value;
        if (multibyte) {
            MBCString k, v;
            ar >> k >> v;
            k.getCString(key);
            v.getCString(value);
        } else {
            ar >> key >> value;
        }
        // A key stored twice keeps its later value. Entries already in the map stay unless the
        // stream has the same key, so callers pass an empty map.
        map[key] = value;
    }
}

// The discarded object map of the record. Documents write it empty; a
// stored object there has no owner, so a map that holds one is refused.
void SerializeEmptyObjectMap(CArchive& ar, bool multibyte)
{
    if (ar.IsStoring()) {
        ar.WriteCount(0);
        return;
    }
    (void)multibyte;
    // The count is still read, because it takes its place in the stream even when it is zero.
    if (ar.ReadCount() != 0)
        AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
}

std::u16string Localized(const char* key)
{
    return LoadLocalizedText(key);
}

std::u16string Fill(const char* key, const std::u16string& a, const std::u16string& b = std::u16string())
{
    // The array has ten slots and two are set here, so the texts given to Fill can use @0 and @1.
    // A text with @0 alone leaves the second value, empty by default, unused.
    const std::u16string* values[10] = {&a, &b};
    return ReplacePlaceholders(LoadLocalizedText(key), values);
}

// Puts a pointer back when the scope ends, by return or by exception. The slot is a reference, so
// the write reaches the static itself and not a copy of it.
struct RestoreOnExit
{
    CDocumentModel*& slot;
    CDocumentModel* value;
    ~RestoreOnExit() { slot = value; }
};

}  // namespace

// ---------------------------------------------------------------------------
// State, names and simple questions

CSketchDocKSAState& CSketchDoc::KSAState()
{
    // The state is made on first use. SerializeBody and SerializeTail share it, so the printer
    // data and the settings block read from a document are still there to be written by its next
    // save.
    if (!m_ksa)
        m_ksa = std::make_unique<CSketchDocKSAState>();
    return *m_ksa;
}

// The numbers grow with the release but not in even steps: 11 is followed by 115, 120 and 130.
// Tests such as target < 130 need only their order. A number not listed gives an empty name, which
// leaves a gap in the message that uses it.
CString CSketchDoc::VersionName(int version)
{
    const char* key = nullptr;
    switch (version) {
    case 8:
        key = "$$$/private/IDS_VERSIONYARREL3=Kesto 8";
        break;
    case 9:
        key = "$$$/private/IDS_VERSION9=Kesto Dunmere3";
        break;
    case 10:
        key = "$$$/private/IDS_VERSION10=Kesto Dunmere4";
        break;
    case 11:
        key = "$$$/private/IDS_VERSION11=Kesto Dunmere5";
        break;
    case 115:
        key = "$$$/private/IDS_VERSION115=Kesto Dunmere5.5";
        break;
    case 120:
        key = "$$$/private/IDS_VERSION120=Kesto Dunmere6";
        break;
    case 130:
        key = "$$$/private/IDS_VERSION130=Kesto Ostwyn";
        break;
    default:
        return CString();
    }
    return CString(Localized(key));
}

// ReadPage asks this before it opens a stream. One of the two storages is enough, since while a
// save runs they may be different files.
bool CSketchDoc::HasBinaryPageStorage() const
{
    return !m_isXKS && (m_currentStorage || m_rootStorage);
}

bool CSketchDoc::DoesNonemptyFileExist(const char16_t* path)
{
    if (!path)
        return false;
    struct stat st {};
    // A missing path, a directory and a file of zero bytes all give false. stat follows symbolic
    // links, so a link is judged by its target.
    return ::stat(CString(path).ToUtf8().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Breaks a save off at a chosen point by throwing a disk error when the static stage matches. The
// stages are passed after the new file is created, after "Contents" is opened, before a page
// stream, before a media stream and just before the commit, so each clean-up path of a save can be
// reached.
void CSketchDoc::CheckKSAStage(KSAStage stage) const
{
    if (s_failKSAStage == stage)
        AfxThrowFileException(CFileException::hardIO, -1, m_strPathName.GetString());
}

// ---------------------------------------------------------------------------
// Texts of the record

void CSketchDoc::SerializeCString(CArchive& ar, int schemaChar, CString& text)
{
    // The schema passed in picks the encoding, not the archive, so storing and loading must pass
    // the same one: 46 goes through MBCString, 47 writes the text directly.
    if (ar.IsStoring()) {
        // The record's own character: multibyte for version 6 and older.
        if (schemaChar < kUnicodeChar)
            ar << MBCString(text);
        else
            ar << text;
        return;
    }
    if (schemaChar > kNewestChar)
        AfxThrowArchiveException(3, nullptr);
    if (schemaChar < kUnicodeChar) {
        MBCString bytes;
        ar >> bytes;
        bytes.getCString(text);
    } else {
        ar >> text;
    }
}

// ---------------------------------------------------------------------------
// Storage

void CSketchDoc::SaveToStorage(CObject* object)
{
    // The record goes into the root storage, which OnSaveDocumentBinary has already pointed at the
    // new file when there is one. A null object stores the document itself. Page and media streams
    // are created in the same storage from inside Serialize, while this stream is still open.
    COleStreamFile file;
    CFileException error;
    if (!file.CreateStream(m_rootStorage, u"Contents", kModeStreamCreate, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, u"Contents");
    CheckKSAStage(KSAStage::kContents);
    {
        // The inner scope ends the archive before the file is closed. Close flushes the last
        // buffered bytes and can fail, so it stands inside the try.
        CArchive ar(&file, CArchive::store, kArchiveBuffer);
        ar.SetDocument(this);
        try {
            if (object)
                object->Serialize(ar);
            else
                Serialize(ar);
            ar.Close();
        } catch (...) {
            // Both are aborted so that unwinding does not flush half a record. The exception
            // leaves before the commit.
            ar.Abort();
            file.Abort();
            throw;
        }
    }
    file.Close();
    CheckKSAStage(KSAStage::kCommit);
    // The commit comes after the streams are closed, and its failure counts as a failed save. A
    // missing root storage is reported the same way.
    if (!m_rootStorage || m_rootStorage->Commit(0) != 0)
        AfxThrowFileException(CFileException::genericException, -1, m_strPathName.GetString());
}

// Reads the record through the same Serialize that writes it. An exception goes on to
// OpenBinaryDocument, which then empties the document.
void CSketchDoc::LoadFromStorage()
{
    COleStreamFile file;
    CFileException error;
    if (!file.OpenStream(m_rootStorage, u"Contents", kModeStreamReadWrite, &error) &&
        !file.OpenStream(m_rootStorage, u"Contents", kModeStreamRead, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, u"Contents");
    CArchive ar(&file, CArchive::load, kArchiveBuffer);
    ar.SetDocument(this);
    try {
        Serialize(ar);
    } catch (...) {
        ar.Abort();
        file.Abort();
        throw;
    }
    ar.Close();
    // The stream may have been opened for writing, so it is let go with Abort even after a good
    // read: nothing is to be written back.
    file.Abort();
}

namespace {

// Copies a stream of one storage into another (a page whose content could
// not be read keeps its stored bytes in the new file).
bool CopyStream(KSA_IStorage* from, KSA_IStorage* to, const CString& name)
{
    // One storage given twice also returns false, although its bytes are in place already.
    // WritePages compares the storages again to tell that case from a failure.
    if (!from || !to || from == to)
        return false;
    const std::string utf8 = name.ToUtf8();
    KSA_IStream* source = nullptr;
    if (from->OpenStream(utf8.c_str(), nullptr, kModeStreamRead, 0, &source) != 0 || !source)
        return false;
    KSA_IStream* target = nullptr;
    bool ok = false;
    if (to->CreateStream(utf8.c_str(), kModeStreamCreate, 0, 0, &target) == 0 && target) {
        uint64_t size = 0, read = 0, written = 0;
        // The size is asked first, and the copy counts only when that many bytes were written. An
        // empty stream passes, with 0 written of 0.
        ok = source->Stat(&size) == 0 && source->CopyTo(target, size, &read, &written) == 0 && written == size;
        target->Release();
    }
    source->Release();
    return ok;
}

}  // namespace

// Writes the page objects into the record and the content of each into a stream of its own.
// SerializeBody uses it for scenes and for symbols, and reads both lists back until it meets a
// null object.
void CSketchDoc::WritePages(CArchive& ar, CDocumentPage* first)
{
    for (CDocumentPage* page = first; page; page = page->GetNextPage()) {
        // Pages in the trash are left out, so they are not in the document when it opens again.
        if (IsInTrash(page) || !page->AllowSerialize(ar))
            continue;
        ar.WriteObject(page);
        // The reference is held while the content is examined and written, and the local struct
        // gives it back on the throwing paths too.
        page->AddRef();
        struct Release
        {
            CDocumentPage* page;
            ~Release() { page->Release(); }
        } release{page};
        if (page->IsContentDamaged()) {
            // What the page holds now is not its stored content: the save
            // stops before the file is committed, so the file stays as it was.
            page->ReportDamagedContentSave();
            AfxThrowUserException();
        }
        // Content that can be written is serialized anew; otherwise the stored stream is carried
        // over from the file being read. In a save to the same file CopyStream returns false, but
        // the bytes are already where they belong, so the comparison of the two storages keeps
        // that from being an error.
        if (page->CanWriteContent()) {
            WritePage(page);
        } else if (!page->GetStreamName().IsEmpty() &&
                   !CopyStream(m_currentStorage, m_rootStorage, page->GetStreamName()) &&
                   m_currentStorage != m_rootStorage) {
            // Neither readable content nor stored bytes to carry over.
            AfxThrowFileException(CFileException::genericException, -1, page->GetStreamName().GetString());
        }
    }
    // The null object ends the list. Without it the reader would take the counters that follow for
    // another page.
    ar.WriteObject(nullptr);
}

void CSketchDoc::WritePage(CDocumentPage* page)
{
    // Targets from 11 up get no page stream here, and neither does a document without a root
    // storage; the page just loses its modified mark. The version is the low byte, and 130 is
    // unchanged by the mask.
    if (!m_rootStorage || (m_saveAsVersion & 0xFF) >= 11) {
        page->SetModified(false);
        return;
    }
    CheckKSAStage(KSAStage::kPages);
    COleStreamFile file;
    CFileException error;
    if (!file.CreateStream(m_rootStorage, page->GetStreamName().GetString(), kModeStreamCreate, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, page->GetStreamName().GetString());
    CArchive ar(&file, CArchive::store, kArchiveBuffer);
    ar.SetDocument(this);
    try {
        page->SerializeContent(ar);
        ar.Close();
    } catch (...) {
        ar.Abort();
        file.Abort();
        throw;
    }
    // A save that only makes a copy leaves the page modified, since the document's own file still
    // lacks the change.
    if (m_realSave)
        page->SetModified(false);
    file.Close();
}

// Fills a page from one of three sources: a symbol file left for later, an empty page when there
// is no compound file, or the page's stream. Each successful path ends with the page unmodified,
// so that reading does not count as an edit.
void CSketchDoc::ReadPage(CDocumentPage* page)
{
    // A symbol whose file a folder read left for later loads from the document.
    if (page->IsDelayLoad() && !page->GetIncludeHref().IsEmpty()) {
        // A failed load throws rather than leaving an empty page, which would look like real
        // content to a later save.
        if (!LoadDelayedSymbol(this, page))
            AfxThrowFileException(CFileException::genericException, -1, page->GetIncludeHref().GetString());
        page->SetModified(false);
        return;
    }
    if (!HasBinaryPageStorage()) {
        // The page gets an empty CPicPage, not a null content, so a page of a new document can be
        // used at once.
        page->FreeContents();
        auto* content = new CPicPage;
        page->SetContent(content);
        page->SetModified(false);
        return;
    }
    page->FreeContents();
    // Pages are read from the file the document was read from (while a save
    // to another file runs, the root storage is the new file).
    KSA_IStorage* storage = m_currentStorage ? m_currentStorage : m_rootStorage;
    COleStreamFile file;
    CFileException error;
    // A document opened read-only reads its streams read-only.
    if (!file.OpenStream(storage, page->GetStreamName().GetString(), kModeStreamReadWrite, &error) &&
        !file.OpenStream(storage, page->GetStreamName().GetString(), kModeStreamRead, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, page->GetStreamName().GetString());
    // The static is shared by all documents, so the earlier value is kept and put back: a read
    // that runs inside another returns to the outer document.
    CDocumentModel* previousDoc = s_ReadPageDoc;
    s_ReadPageDoc = this;
    RestoreOnExit restoreDoc{s_ReadPageDoc, previousDoc};
    // The guard is made after the prologue, so the epilogue runs only when the prologue succeeded.
    // Locals end in reverse order: the archive first, then the epilogue, then the restored
    // document pointer, and the file last.
    CMediaElem::SerializePrologue();
    struct Epilogue
    {
        ~Epilogue() { CMediaElem::SerializeEpilogue(); }
    } epilogue;
    CArchive ar(&file, CArchive::load, kArchiveBuffer);
    ar.SetDocument(this);
    try {
        page->SerializeContent(ar);
    } catch (...) {
        ar.Abort();
        file.Abort();
        throw;
    }
    ar.Close();
    page->SetModified(false);
    file.Abort();
}

// Follows the scheme of WritePages for media: the object goes into the record, its content into a
// stream of its own, and a null object ends the list.
void CSketchDoc::WriteMediaList(CArchive& ar, CMediaElem* first)
{
    for (CMediaElem* item = first; item; item = item->nextMedia) {
        if (IsInTrash(item) || !item->AllowSerialize(ar))
            continue;
        item->AddRef();
        struct Release
        {
            CMediaElem* item;
            ~Release() { item->Release(); }
        } release{item};
        ar.WriteObject(item);
        if (item->Loaded()) {
            CheckKSAStage(KSAStage::kMedia);
            COleStreamFile file;
            CFileException error;
            if (!file.CreateStream(m_rootStorage, item->streamName.GetString(), kModeStreamCreate, &error))
                AfxThrowFileException(error.m_cause, error.m_lOsError, item->streamName.GetString());
            // A second archive for the content, open while the record's archive waits. Each writes
            // to its own stream, so the bytes do not mix.
            CArchive content(&file, CArchive::store, kArchiveBuffer);
            content.SetDocument(this);
            try {
                item->SerializeContent(content);
                content.Close();
            } catch (...) {
                content.Abort();
                file.Abort();
                throw;
            }
            file.Close();
            item->contentStored = true;
            // The modified mark falls only in a real save; after a copy the document's own file
            // still has the older content.
            if (m_realSave)
                item->contentModified = false;
        } else if (!item->streamName.IsEmpty()) {
            CopyStream(m_currentStorage, m_rootStorage, item->streamName);
        }
    }
    ar.WriteObject(nullptr);
}

void CSketchDoc::WriteFonts(CArchive& ar)
{
    // The items are collected first because their number is stored ahead of them, and those in the
    // trash must not be counted.
    std::vector<CFontElem*> fonts;
    for (CFontElem* item = m_firstFont; item; item = item->GetNextFont())
        if (item->GetParentID() != kTrashFolderID)
            fonts.push_back(item);
    ar << uint32_t{0} << static_cast<uint32_t>(fonts.size());
    for (CFontElem* item : fonts)
        item->Serialize(ar);
}

void CSketchDoc::ReadFonts(CArchive& ar)
{
    uint32_t reserved = 0, count = 0;
    ar >> reserved >> count;
    for (uint32_t i = 0; i < count; ++i) {
        // Each item joins the font list before it reads, so a damaged
        // record leaves nothing behind that the document does not own.
        auto* item = new CFontElem;
        item->Create(this, true);
        item->Serialize(ar);
        // The controller gets the item after it has been read, when its stored properties are in
        // place.
        if (CLibraryController* controller = GetLibraryController())
            controller->Add(item);
    }
}

// ---------------------------------------------------------------------------
// The record

namespace {

// The freshness check of an object reference: the object read must be
// one the archive made for this read (not one another record owns).
struct FreshObjectProbe
{
    // The hook keeps the first object the archive creates. Null afterwards means that the read
    // gave back an object the archive already knew.
    CObject* first = nullptr;
    static void Hook(CObject* object, void* context)
    {
        auto* probe = static_cast<FreshObjectProbe*>(context);
        if (!probe->first)
            probe->first = object;
    }
};

const char* const kPublishPrefixes[] = {
    "$$$/private/IDS_PUBLISH_GIF_PROPS=PublishGifProperties",
    "$$$/private/IDS_PUBLISH_HTML_PROPS=PublishHtmlProperties",
    "$$$/private/IDS_PUBLISH_FORMAT_PROPS=PublishFormatProperties",
    "$$$/private/IDS_PUBLISH_PNG_PROPS=PublishPNGProperties",
    "$$$/private/IDS_PUBLISH_JPEG_PROPS=PublishJpegProperties",
    "$$$/private/IDS_PUBLISH_QT_PROPS=PublishQTProperties",
    "$$$/private/IDS_PUBLISH_PROFILE_PROPS=PublishProfileProperties",
    "$$$/private/IDS_PUBLISH_KESTO_PROPS=PublishKestoProperties",
};

const char16_t* const kVectorProfileKeys[] = {
    u"TopDown", u"Report", u"Protect", u"Omit Trace Actions", u"Quality", u"Stream Format",
    u"Stream Compress", u"Event Format", u"Event Compress", u"Override Sounds", u"Version",
    u"Debugging Permitted", u"Debugging Password", u"Compress Movie", u"DeblockingFilter", u"Compression Type",
};

// Whether the profile lacks any of the script 3 class path settings a
// binary document of the newest version holds, so that reading gives it
// their defaults.
bool LacksClassPathSettings(const CSketchDoc& doc, int index)
{
    // Only the result of the lookup counts, so a setting stored as an empty text is not lacking.
    // One missing key of the three is enough to give the profile its defaults.
    CString text;
    for (const char16_t* key : {u"Vector::AS3 Package Paths", u"Vector::AS3 External Library Paths",
                                u"Vector::AS3 Config Const"})
        if (!doc.LookupExportSettings(index, CString(key), text))
            return true;
    return false;
}

// The script 3 class paths of one profile as reading a binary document
// leaves them: the source path falls back to the user's default, what the
// profile's version predates gets its default (the external path and the
// configuration constants), and the library path texts become the
// profile's library path list.
void GiveProfileClassPathDefaults(CSketchDoc& doc, int index)
{
    CExportProfile* profile = doc.GetExportProfile(index);
    if (!profile)
        return;
    CString sourcePath, libPath, extLibPath, configConst;
    if (!doc.LookupExportSettings(index, CString(u"Vector::AS3 Package Paths"), sourcePath))
        sourcePath = kestoprocore::KSPreferences::GetProfileString(u"VectorDefault", u"AS3 Package Paths", u"");
    // The external path and the constants are looked up together with a found flag, so that the
    // call below can tell a missing setting from one stored empty.
    doc.LookupExportSettings(index, CString(u"Vector::AS3 Library Paths"), libPath);
    const bool extFound = doc.LookupExportSettings(index, CString(u"Vector::AS3 External Library Paths"), extLibPath);
    const bool constFound = doc.LookupExportSettings(index, CString(u"Vector::AS3 Config Const"), configConst);
    LibraryPathInfo* list =
        as3paths::SetClasspathsForDocument(&doc, sourcePath, libPath, extLibPath, extFound, configConst, constFound);
    // These two texts are written back after the call, while the library paths live on in the list
    // it returned.
    doc.SetExportSettings(index, CString(u"Vector::AS3 Package Paths"), sourcePath);
    doc.SetExportSettings(index, CString(u"Vector::AS3 Config Const"), configConst);
    // The old list is deleted before the new one takes its place. The comparison matters: had the
    // call returned the list already held, deleting it would leave the profile with a dangling
    // pointer.
    if (profile->libraryPath != list) {
        LibraryPathInfo::DeleteLinkedList(profile->libraryPath);
        profile->libraryPath = list;
    }
}

// The script 3 class paths of each profile of a document just read, and
// the known runtime shared libraries missing from its list added; one
// warning about upgraded libraries follows the last profile.
void FixUpProfileClassPaths(CSketchDoc& doc)
{
    // The current profile is kept here and set again after the loop, so that opening a document
    // does not change which profile is chosen.
    const int current = doc.GetCurrentIndex();
    const GlobalRSLPathInfoList* known = GlobalRSLPathInfoList::GetSingleton();
    // One list passes through all the profiles and gathers their warnings; if it is still null at
    // the end, no message appears.
    RSLPathInfoUpgradeWarning* warnings = nullptr;
    for (int index = 0; index < doc.GetCount(); ++index) {
        CExportProfile* profile = doc.GetExportProfile(index);
        if (!profile)
            continue;
        GiveProfileClassPathDefaults(doc, index);
        if (known) {
            CString linkage;
            doc.LookupExportSettings(index, CString(u"Vector::DefaultLibraryLinkage"), linkage);
            // The last argument comes from the linkage text: "1" passes 0, and a missing or
            // different text passes 2.
            known->AddMissingRSLsToLibraryPath(profile->libraryPath, profile->importedRSLs, warnings,
                                               linkage == CString(u"1") ? 0 : 2);
        }
    }
    doc.SetCurrentIndex(current);
    if (warnings)
        GlobalRSLPathInfoList::WarnAboutUpgradedRSLs(warnings);
}

}  // namespace

// Writes or reads the whole record. The order of the fields is the file format, so a change to one
// branch needs the same step in the other, under the same schema gate. Profiles are prepared
// before the first byte is written, because the body stores them.
void CSketchDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int target = m_saveAsVersion & 0xFF;
        // A nonzero s_storeSchemaChar overrides the schema that belongs to the target version.
        const int c = s_storeSchemaChar ? s_storeSchemaChar : SchemaCharOfVersion(target);
        // The script 3 library paths travel as texts in the profiles of the
        // version that reads them; older versions keep none of them.
        // A profile lacking some of them is first given what reading the
        // document gives it, so that the document in hand is the one that
        // opens again and writes the same.
        if (target == 10) {
            AddAS3ExportSettings();
            const int current = GetCurrentIndex();
            bool given = false;
            for (int index = 0; index < GetCount(); ++index) {
                if (LacksClassPathSettings(*this, index)) {
                    GiveProfileClassPathDefaults(*this, index);
                    given = true;
                }
            }
            SetCurrentIndex(current);
            // The defaults may have replaced library path lists after the first call turned them
            // into texts, so the texts are made once more.
            if (given)
                AddAS3ExportSettings();
        } else if (target == 8 || target == 9)
            RemoveAS3ExportSettings();
        // Header.
        ar << static_cast<uint8_t>(c);
        // At schema 75 the header takes 1 + 4 + 4 + 1 + 1 + 5 * 4 = 31 bytes; at schema 47 just
        // two of the five gates are passed and it takes 19. The reader below must step over the
        // same bytes.
        if (c >= 32)
            ar << int32_t{0};
        ar << uint32_t{0};
        if (c >= 20)
            ar << uint8_t{0};
        if (c >= 21)
            ar << uint8_t{0};
        for (int gate : {33, 43, 59, 64, 68})
            if (c >= gate)
                WriteZeros(ar, 4);
        SerializeBody(ar, c);
        SerializeTail(ar, c);
        // The document takes on the schema just written, and the target goes back to 130, so that
        // one save for an older version does not set the version of the next.
        m_openedVersionChar = c;
        m_saveAsVersion = 130;
        m_xksFormatVersion = 2.3f;
        m_creatorText.Empty();
        return;
    }

    uint8_t schema = 0;
    ar >> schema;
    const int c = schema;
    // This is set before the check, so after a refusal it still tells which schema the file had.
    m_openedVersionChar = c;
    if (c > kNewestChar)
        AfxThrowArchiveException(3, nullptr);
    if (c >= 32) {
        int32_t mapping = 0;
        ar >> mapping;
    }
    // Schema 1 has neither the rest of the header nor a body. It goes straight to SerializeTail,
    // where no gate lets a field be read, but the steps that follow loading still run.
    if (c != 1) {
        uint32_t embedded = 0;
        ar >> embedded;
        // A nonzero value ends the load after the message, and OpenBinaryDocument discards what
        // was read.
        if (embedded != 0) {
            SketchUtilities::DisplayMessageBox(
                "$$$/IDS_HAS_OLE_ERR=This document contains embedded objects that were created with the Microsoft "
                "Windows version of Kesto. These embedded objects must be deleted before opening on the Macintosh.",
                0, false);
            AfxThrowArchiveException(CArchiveException::genericException, nullptr);
        }
        if (c >= 20)
            SkipBytes(ar, 1);
        if (c >= 21)
            SkipBytes(ar, 1);
        for (int gate : {33, 43, 59, 64, 68})
            if (c >= gate)
                SkipBytes(ar, 4);
        SerializeBody(ar, c);
    }
    SerializeTail(ar, c);
}

// A gate such as c >= 30 names the first schema that holds a block. A file of schema 30 has the
// shared library address but not the blocks gated at 31 and 34, and the members of those keep the
// values they had. Blocks may only be added behind the gate of a newer schema; a block moved or
// dropped makes older files unreadable.
void CSketchDoc::SerializeBody(CArchive& ar, int c)
{
    CSketchDocKSAState& state = KSAState();
    const bool storing = ar.IsStoring();
    const bool multibyte = !storing && c < kUnicodeChar;

    // Library lists.
    if (storing) {
        // The current page is stored after the scenes, so it normally goes out as a reference to
        // an object already written. If WritePages left it out, the archive has to store a whole
        // object at that place; the reader deals with both.
        WritePages(ar, m_firstPage);
        ar << m_nextScene << m_secondPageCounter;
        ar.WriteObject(m_currentPage);
        if (c >= 14) {
            WritePages(ar, m_firstSymbol);
            ar << m_nextSymbol;
        }
        if (c >= 17) {
            try {
                WriteMediaList(ar, m_media->firstMedia);
            } catch (const CException&) {
                ar.WriteObject(nullptr);
                SketchUtilities::DisplayMessageBox(
                    "$$$/IDS_IMPORTFILE_MISCERR=One or more files were not imported because there were problems "
                    "reading them.",
                    0, false);
            }
            ar << m_media->nextMediaNumber;
            ar << static_cast<uint16_t>(m_rulerUnits);
        }
    } else {
        // An object may be listed once among scenes, symbols and media together. A second
        // reference to a page would link it into a list twice and could close the list into a
        // ring, so it is refused as damage.
        std::set<const CObject*> seen;
        auto readPage = [&]() -> CDocumentPage* {
            CDocumentPage* page = nullptr;
            ar >> page;
            if (page && !seen.insert(page).second)
                AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
            if (page)
                page->SetSketchDoc(this);
            return page;
        };
        CDocumentPage* previous = nullptr;
        while (CDocumentPage* page = readPage()) {
            // Passing the page before it keeps the stored order, and each new page joins behind
            // the last one read.
            AddPage(page, previous);
            previous = page;
        }
        ar >> m_nextScene >> m_secondPageCounter;
        {
            // The current page is one of the scenes read (a reference back).
            FreshObjectProbe probe;
            // The probe tells a reference to a scene already read from an object the archive had
            // to create here. The archive's own hook is saved and put back on both ways out, since
            // the probe lives only in this block.
            void* oldContext = nullptr;
            const CArchive::CreatedObjectHook oldHook = ar.GetCreatedObjectHook(&oldContext);
            ar.SetCreatedObjectHook(&FreshObjectProbe::Hook, &probe);
            CObject* current = nullptr;
            try {
                current = ar.ReadObject(RUNTIME_CLASS(CDocumentPage));
            } catch (...) {
                // The hook goes back first, while the probe still exists. An object created before
                // the failure has no owner, so it is deleted here; deleting null does nothing.
                ar.SetCreatedObjectHook(oldHook, oldContext);
                delete probe.first;
                throw;
            }
            ar.SetCreatedObjectHook(oldHook, oldContext);
            if (probe.first) {
                // The archive must forget the object before it is deleted, or a later reference to
                // its number would return a freed pointer.
                ar.ForgetObject(probe.first);
                delete probe.first;
                current = nullptr;
            }
            // Anything but a page from this record falls back to the first scene, which is null in
            // a document without scenes. Null is never put in the set, so a null reference falls
            // back too.
            m_currentPage = seen.count(current) ? static_cast<CDocumentPage*>(current) : m_firstPage;
        }
        if (c >= 14) {
            // Symbols form a list of their own, so the first one must not be linked behind the
            // last scene.
            previous = nullptr;
            while (CDocumentPage* page = readPage()) {
                AddSymbol(page, previous, true);
                previous = page;
            }
            ar >> m_nextSymbol;
        }
        if (c >= 17) {
            CMediaElem* previousItem = nullptr;
            for (;;) {
                CMediaElem* item = nullptr;
                ar >> item;
                if (!item)
                    break;
                if (!seen.insert(item).second)
                    AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
                if (item->IsDeprecatedObject()) {
                    ar.ForgetObject(item);
                    delete item;
                    continue;
                }
                // The item learns its document before it joins the media list and the controller.
                item->SetSketchDoc(this);
                MediaDocument::AddMedia(this, item, previousItem);
                previousItem = item;
                if (CLibraryController* controller = GetLibraryController())
                    controller->Add(item);
                RefreshLibraryWindoid();
            }
            uint16_t nextMedia = 1, units = 0;
            ar >> nextMedia >> units;
            m_media->nextMediaNumber = nextMedia;
            m_rulerUnits = units;
        }
    }

    // Stage, grid and printing.
    uint8_t paperType = static_cast<uint8_t>(m_paperType);
    uint32_t gridSpacing = static_cast<uint32_t>(m_gridSpacingX);
    if (storing) {
        ar << paperType << m_paperBounds << gridSpacing << m_drawMode << m_wrapperOption << m_storedOption2;
        if (c >= 15)
            ar << m_displayFlags << state.platformMarker;
    } else {
        ar >> paperType >> m_paperBounds >> gridSpacing >> m_drawMode >> m_wrapperOption >> m_storedOption2;
        m_paperType = paperType;
        // Up to schema 30 one spacing serves both axes, so it is copied to Y. From schema 31 a
        // later block replaces Y with its own value.
        m_gridSpacingX = m_gridSpacingY = static_cast<int32_t>(gridSpacing);
        if (c >= 15) {
            ar >> m_displayFlags >> state.platformMarker;
        } else {
            state.platformMarker = 1;
        }
        // Display flags that older schemas lack are switched on: 0x88 up to schema 16, only 0x08
        // from 17 to 39. From schema 40 the stored value stands.
        if (c <= 16)
            m_displayFlags |= 0x88;
        else if (c <= 39)
            m_displayFlags |= 0x08;
    }
    if (storing) {
        for (int32_t margin : m_printer.margins)
            ar << margin;
        ar << state.printOptions[0] << state.printOptions[1] << state.printLayout << state.printOptions[2];
        ar << state.printScale;
    } else {
        for (int32_t& margin : m_printer.margins)
            ar >> margin;
        ar >> state.printOptions[0] >> state.printOptions[1] >> state.printLayout >> state.printOptions[2];
        ar >> state.printScale;
    }
    SerializeHandle(ar, state.printerModeData);
    SerializeHandle(ar, state.printerNamesData);
    // Printer data is kept only when the platform marker is 1. It has to be read before it can be
    // dropped, since its bytes lie in front of the next field.
    if (!storing && state.platformMarker != 1) {
        state.printerModeData.clear();
        state.printerNamesData.clear();
    }
    // Records older than schema 11 end here. SerializeTail still runs for them.
    if (c < 11)
        return;
    SketchUtilities::SerializeColor(ar, m_backgroundColor);
    SketchUtilities::SerializeColor(ar, m_gridColor);
    if (c >= 13) {
        uint32_t rate = static_cast<uint32_t>(m_frameRate);
        if (storing)
            ar << rate;
        else
            ar >> rate;
        m_frameRate = static_cast<int32_t>(rate);
    }
    if (c >= 16) {
        if (storing)
            ar << state.printFrameOptions[0] << state.printFrameOptions[1] << state.printFrameOptions[2]
               << state.printFrameOption;
        else
            ar >> state.printFrameOptions[0] >> state.printFrameOptions[1] >> state.printFrameOptions[2] >>
                state.printFrameOption;
    }

    // Settings and publishing.
    if (c >= 19 && c <= 43) {
        // Schemas 19 to 43 have one flat map for the document in place of profiles, always
        // multibyte. It is read into a new profile, so the rest of the program meets one form of
        // settings.
        std::map<CString, CString> old;
        SerializeStringMap(ar, old, true);
        std::vector<CString> prefixes;
        for (const char* key : kPublishPrefixes)
            prefixes.push_back(CString(Localized(key)) + CString(u"::"));
        const int index = AddProfile(CString());
        for (const auto& [key, value] : old) {
            bool profileKey = false;
            // A key goes to the profile when it starts with one of the publish prefixes or equals
            // one of the listed Vector keys. "Vector::Quality" is taken over, while a Vector key
            // not in the list is dropped; legacyLineSpacing belongs to the document.
            for (const CString& prefix : prefixes)
                profileKey = profileKey || key.Left(prefix.GetLength()) == prefix;
            for (const char16_t* vectorKey : kVectorProfileKeys)
                profileKey = profileKey || key == CString(u"Vector::") + CString(vectorKey);
            if (profileKey)
                SetExportSettings(index, key, value);
            else if (key == CString(u"legacyLineSpacing"))
                m_legacyLineSpacing = value == CString(u"1");
        }
        const int version = KsaVersionOfChar(c);
        CString name;
        // Versions above 5 share one name, and older ones carry their number: version 4 gives
        // "Kesto 4 Settings" in the English text.
        if (version > 5) {
            name = CString(Localized("$$$/IDS_PROFILE_DFLT_YARRELNAME=Kesto Professional Settings"));
        } else {
            CString number;
            number.Format(u"%d", version);
            name = CString(Fill("$$$/IDS_PROFILE_DFLT_OLDNAME_S55=Kesto @0 Settings", number.Str()));
        }
        SetExportSettings(index, CString(u"PublishProfileProperties::name"), name);
    }
    if (c >= 45) {
        std::map<CString, CString> settings;
        // Storing writes one entry. On loading, a map without it leaves the member as it was, and
        // other keys are read and dropped.
        if (storing)
            settings[CString(u"legacyLineSpacing")] = CString(m_legacyLineSpacing ? u"1" : u"0");
        SerializeStringMap(ar, settings, multibyte);
        if (!storing) {
            auto found = settings.find(CString(u"legacyLineSpacing"));
            if (found != settings.end())
                m_legacyLineSpacing = found->second == CString(u"1");
        }
    }
    if (c >= 44) {
        if (storing) {
            SerializeAllExportSettings(ar, false);
        } else {
            int32_t count = 0;
            ar >> count;
            CheckCount(ar, count);
            for (int32_t i = 0; i < count; ++i) {
                // Profiles the document already has are filled first, and new ones are added only
                // when they run out. The name "test" is a placeholder for a profile whose settings
                // are read right after.
                if (i >= GetCount())
                    AddProfile(CString(u"test"));
                SerializeExportSettings(ar, i, c < kUnicodeChar);
            }
        }
    }
    if (c >= 19) {
        // These four values are written as -1, two empty texts and 1, and are dropped on reading.
        // They must stay, because the next block starts behind them.
        int32_t first = -1, last = 1;
        CString a, b;
        if (storing)
            ar << first;
        else
            ar >> first;
        SerializeCString(ar, c, a);
        SerializeCString(ar, c, b);
        if (storing)
            ar << last;
        else
            ar >> last;
    }
    if (c >= 21) {
        std::map<CString, CString> reserved;
        SerializeStringMap(ar, reserved, multibyte);
    }
    // Schemas 11 to 20 get this setting as "4" in every profile; the lower ones have left the
    // method already.
    if (c <= 20) {
        const CString key = CString(u"PublishKestoProperties::Version");
        for (int i = 0; i < GetCount(); ++i)
            SetExportSettings(i, key, CString(u"4"));
    }
    if (c >= 22) {
        if (storing) {
            // A document without colour lists stores empty ones, so that the reader finds both
            // records.
            CColorList empty;
            (m_colorList ? *m_colorList : empty).Serialize(ar);
            (m_specialFillList ? *m_specialFillList : empty).Serialize(ar);
        } else {
            auto colours = std::make_unique<CColorList>();
            auto fills = std::make_unique<CColorList>();
            colours->Serialize(ar);
            fills->Serialize(ar);
            if (colours->GetCount() > 0 && fills->GetCount() > 0) {
                InitColorList();
            } else {
                delete m_colorList;
                delete m_specialFillList;
                m_colorList = colours.release();
                m_specialFillList = fills.release();
            }
        }
    } else if (!storing) {
        InitColorList();
    }
    if (c >= 24) {
        // The preferences pass through a temporary object: the block is kept in the stream, but
        // nothing read from it reaches the document.
        CLibraryPrefs prefs;
        prefs.Serialize(ar);
    }
    if (c >= 25) {
        // The folders cannot be skipped, as the record does not tell their length. Without a
        // controller the whole save or load therefore fails.
        if (CLibraryController* controller = GetLibraryController())
            controller->SerializeFolders(ar);
        else
            AfxThrowArchiveException(CArchiveException::genericException, nullptr);
    }
    if (c >= 26) {
        if (storing) {
            SerializeEmptyObjectMap(ar, false);
            SerializeAllExportSettingsOb(ar, false);
        } else if (c < 44) {
            SerializeExportSettingsOb(ar, 0, false);
        } else if (c == 44) {
            SerializeAllExportSettingsOb(ar, true);
        } else {
            SerializeEmptyObjectMap(ar, c < kUnicodeChar);
            SerializeAllExportSettingsOb(ar, c < kUnicodeChar);
        }
    }
    if (c >= 27) {
        if (storing)
            ar << m_storedCounter;
        else
            ar >> m_storedCounter;
    }
    if (c >= 28) {
        SketchUtilities::SerializeColor(ar, m_guidesColor);
        // The file has a byte for each of these switches, so they pass through bytes, and a
        // nonzero byte reads as true.
        uint8_t visible = m_guidesVisible, locked = m_guidesLocked, snap = m_snapToGuides;
        if (storing) {
            ar << visible << locked << snap;
        } else {
            ar >> visible >> locked >> snap;
            m_guidesVisible = visible != 0;
            m_guidesLocked = locked != 0;
            m_snapToGuides = snap != 0;
        }
    }
    if (c >= 29) {
        if (storing)
            WriteFonts(ar);
        else
            ReadFonts(ar);
    }
    if (c >= 30) {
        CString url = GetExportURL();
        SerializeCString(ar, c, url);
        if (!storing)
            SetSharedLibURL(url);
    }
    if (c >= 31) {
        uint8_t grid = m_snapToGrid, objects = m_snapToObjects;
        // This is the Y spacing of its own; it replaces the copy of X made with the stage settings
        // above.
        uint32_t spacingY = static_cast<uint32_t>(m_gridSpacingY);
        if (storing) {
            ar << grid << objects << m_gridSnapAccuracy << m_guidesSnapAccuracy << spacingY;
        } else {
            ar >> grid >> objects >> m_gridSnapAccuracy >> m_guidesSnapAccuracy >> spacingY;
            m_snapToGrid = grid != 0;
            m_snapToObjects = objects != 0;
            m_gridSpacingY = static_cast<int32_t>(spacingY);
        }
    }
    if (c >= 34) {
        SerializeCString(ar, c, m_templateDescription);
        SerializeCString(ar, c, m_templateFilename);
    }
}

// Continues the record and does the work that has to follow the body. It also runs for schemas
// that have no body or a short one, so the steps outside the gates must cope with an empty
// document.
void CSketchDoc::SerializeTail(CArchive& ar, int c)
{
    CSketchDocKSAState& state = KSAState();
    const bool storing = ar.IsStoring();
    if (c >= 35) {
        if (storing)
            ar << m_previewFrame;
        else
            ar >> m_previewFrame;
    }
    if (c >= 36) {
        int32_t reserved = 0;
        if (storing) {
            ar << reserved << m_snapToPixels;
        } else {
            ar >> reserved >> m_snapToPixels;
        }
    }

    if (!storing) {
        // After the body.
        m_currentStorage = m_rootStorage;
        // Only schema 32 needs its export type worked out. Pages and sounds get b = 0 without a
        // shared library address and 2 with one, other items 1 and 3. The formula turns 0, 1, 2, 3
        // into 5, 0, 7, 6.
        if (c == 32) {
            std::vector<CLibraryItem*> items;
            BuildLibraryItemList(items, 0x0F);
            for (CLibraryItem* item : items) {
                CLinkageProps* linkage = item->GetLinkageProps();
                if (!linkage || linkage->GetLinkageType() != 1)
                    continue;
                const bool page = item->IsLibraryDocumentPage();
                auto* media = dynamic_cast<CMediaElem*>(item);
                const bool sound = media && media->IsMediaSound();
                const int b = (!page && !sound ? 1 : 0) + (GetExportURL().IsEmpty() ? 0 : 2);
                linkage->SetExportType(static_cast<unsigned char>((b ^ 1) + (b != 1 ? 4 : 0)));
            }
        }
        m_saveAsVersion = 130;
        m_xksFormatVersion = 2.3f;
        m_creatorText.Empty();
    }

    // The last argument is 2 when storing and for schemas from 47 up; schemas 38 to 46 pass 0.
    if (c >= 38)
        m_accessibleInfo.Serialize(ar, storing || c >= kUnicodeChar ? 2 : 0);
    if (c >= 39) {
        int32_t breakpoints = m_breakpointCount;
        if (storing)
            ar << breakpoints;
        else
            ar >> breakpoints;
        m_breakpointCount = breakpoints;
    }
    if (c >= 46) {
        uint8_t align = m_snapAlign, vcenter = m_snapAlignVCenter, hcenter = m_snapAlignHCenter,
                border = m_snapAlignBorder;
        if (storing) {
            ar << align << vcenter << hcenter << border << m_snapAlignHSpacing << m_snapAlignVSpacing
               << m_snapAlignBorderSpacing;
        } else {
            ar >> align >> vcenter >> hcenter >> border >> m_snapAlignHSpacing >> m_snapAlignVSpacing >>
                m_snapAlignBorderSpacing;
            m_snapAlign = align != 0;
            m_snapAlignVCenter = vcenter != 0;
            m_snapAlignHCenter = hcenter != 0;
            m_snapAlignBorder = border != 0;
            SetSnapAlignSpacings(m_snapAlignHSpacing, m_snapAlignVSpacing, m_snapAlignBorderSpacing);
        }
    }
    if (c >= 48) {
        // A placeholder byte, written as 1 and dropped on reading. Its gate also marks where the
        // library controller is set up again.
        uint8_t reserved = 1;
        if (storing)
            ar << reserved;
        else
            ar >> reserved;
        if (!storing)
            if (CLibraryController* controller = GetLibraryController()) {
                // The controller starts again from the folders read; the
                // symbols, media and fonts read before them stay its items
                // (the Library panel lists the controller's items).
                const TVectorOfLibraryItems read = controller->GetItems();
                // The items are held in a copy of the controller's list, because this call starts
                // the controller afresh.
                controller->SetDocument(this);
                for (CLibraryItem* item : read)
                    controller->Add(item);
            }
    }
    if (c >= 50) {
        // One byte tells whether the data follows. Zero on loading leaves an existing object
        // alone, and a nonzero byte reads into it or into a new one.
        uint8_t present = m_persistentData ? 1 : 0;
        if (storing) {
            ar << present;
            if (present)
                m_persistentData->Serialize(ar);
        } else {
            ar >> present;
            if (present) {
                if (!m_persistentData)
                    m_persistentData = new CPersistentData;
                m_persistentData->Serialize(ar);
            }
        }
    }
    if (c >= 51) {
        int32_t mode = m_tabOrderMode;
        if (storing)
            ar << mode;
        else
            ar >> mode;
        m_tabOrderMode = mode;
    }
    if (c >= 52) {
        int32_t kind = m_type;
        if (storing)
            ar << kind;
        else
            ar >> kind;
        m_type = kind;
    }
    if (c >= 53) {
        if (storing) {
            // Stands for an empty block: flag 1, count 0, an empty text, 0 and another empty text.
            // The reader takes the same five values, then as many further texts as the count says,
            // and keeps none of them.
            ar << int32_t{1} << int32_t{0} << CString() << int32_t{0} << CString();
        } else {
            int32_t flag = 0;
            ar >> flag;
            if (flag != 0) {
                int32_t n = 0, reserved = 0;
                CString text;
                ar >> n >> text >> reserved >> text;
                // A negative count becomes 0 and a large one is cut to the cap, so the number of
                // reads stays bounded.
                const int32_t strings = std::min(std::max(n, 0), kMaxReservedStrings);
                for (int32_t i = 0; i < strings; ++i)
                    ar >> text;
            }
        }
    }
    if (c >= 54) {
        if (storing) {
            if (m_storedText.IsEmpty())
                ar << int32_t{0};
            else
                ar << int32_t{1} << m_storedText;
        } else {
            int32_t flag = 0;
            ar >> flag;
            // The text follows only when the flag is exactly 1; otherwise the member keeps its
            // value.
            if (flag == 1)
                ar >> m_storedText;
        }
    }
    if (c >= 56) {
        int32_t option = m_storedOption ? 1 : 0;
        if (storing) {
            ar << option;
        } else {
            ar >> option;
            m_storedOption = option != 0;
            if (CLibraryController* controller = GetLibraryController())
                controller->FixUpMacFolders(false);
        }
    }
    if (c >= 58)
        SerializeCString(ar, c, m_metadataXML);
    if (c >= 60)
        SerializeCString(ar, c, m_mobileSettings);
    if (c >= 61) {
        int32_t reserved = 0;
        if (storing)
            ar << reserved;
        else
            ar >> reserved;
    }
    if (c >= 62) {
        if (storing) {
            // The block is carried through unread: three ids, a fixed array, a name and raw bytes
            // behind their size. A document that came with one is saved with the same values.
            ar << int32_t{state.hasSettingsBlock ? 1 : 0};
            if (state.hasSettingsBlock) {
                ar << state.settingsId1 << state.settingsId2 << state.settingsId3;
                ar.Write(state.settingsId4, sizeof state.settingsId4);
                CString name = state.settingsName;
                SerializeCString(ar, c, name);
                ar << static_cast<int32_t>(state.settingsData.size());
                if (!state.settingsData.empty())
                    ar.Write(state.settingsData.data(), state.settingsData.size());
            }
        } else {
            int32_t present = 0;
            ar >> present;
            state.hasSettingsBlock = present != 0;
            if (state.hasSettingsBlock) {
                ar >> state.settingsId1 >> state.settingsId2 >> state.settingsId3;
                ar.ReadExact(state.settingsId4, sizeof state.settingsId4);
                SerializeCString(ar, c, state.settingsName);
                int32_t size = 0;
                ar >> size;
                CheckCount(ar, size);
                // The size is checked first, since -1 would turn into an enormous length here. The
                // bytes go into a local vector, so a failed read does not touch the ones held.
                std::vector<uint8_t> data(static_cast<size_t>(size));
                if (size)
                    ar.ReadExact(data.data(), data.size());
                state.settingsData = std::move(data);
            }
        }
    }
    if (c >= 63) {
        if (storing)
            ar << m_storedPairInt << m_storedPairFloat;
        else
            ar >> m_storedPairInt >> m_storedPairFloat;
    }
    // Only schema 65 has this extra number. A test for 65 and later would take four bytes of the
    // next block in newer files.
    if (c == 65 && !storing) {
        int32_t reserved = 0;
        ar >> reserved;
    }
    if (c >= 66) {
        // The cache of component files (an empty record without a cache).
        if (storing) {
            // Storing asks for a cache without making one, and an empty record keeps the layout if
            // there is none. Loading has a record to take in, so it makes the cache when needed.
            if (CSwcCache* cache = GetSwcCacheIfAny())
                cache->Serialize(ar);
            else
                CSwcCache::WriteEmptyRecord(ar);
        } else {
            GetSwcCache()->Serialize(ar);
        }
    }
    if (!storing) {
        // The profile repairs wait until the profiles have been read, and they apply to records of
        // every schema, including those too old for the blocks around them.
        FixUpProfileClassPaths(*this);
        signed char found = 0;
        const int as = GetPublishProfileInt(u"Vector", u"ActionScriptVersion", -1, &found);
        const int version = GetPublishProfileInt(u"Vector", u"Version", -1, &found);
        // ActionScript 3 with a version from 1 to 8 is raised to 9. A missing version reads as -1
        // and stays missing.
        if (as == 3 && version >= 1 && version <= 8)
            WritePublishProfileInt(u"Vector", u"Version", 9);
        // A missing setting is written out as 0, so that a later lookup with another default does
        // not change how an older document behaves. The strict setting below gets the same
        // treatment.
        if (GetPublishProfileInt(u"Vector", u"AS3AutoDeclare", -1) == -1)
            WritePublishProfileInt(u"Vector", u"AS3AutoDeclare", 0);
        if (GetPublishProfileInt(u"Vector", u"AS3Strict", -1) == -1)
            WritePublishProfileInt(u"Vector", u"AS3Strict", 0);
    }
    if (c >= 67) {
        if (storing) {
            for (uint16_t word : kCreatorStamp)
                ar << word;
            char text[kMaxCreatorText] = {};
            std::snprintf(text, sizeof text, "Saved by Corvane Kesto %s %d.%d build %d timecount = %d", "Mac Intel",
                          kCreatorStamp[0], kCreatorStamp[1], kCreatorStamp[2], static_cast<int>(std::time(nullptr)));
            // The stored length includes the terminating zero. snprintf cuts the text to fit the
            // buffer, so the length cannot pass the limit the reader checks.
            const uint16_t n = static_cast<uint16_t>(std::strlen(text) + 1);
            ar << n;
            ar.Write(text, n);
        } else {
            uint16_t words[4] = {};
            for (uint16_t& word : words)
                ar >> word;
            uint16_t n = 0;
            ar >> n;
            // Writers never store more; a longer one is a damaged record.
            if (n > kMaxCreatorText)
                AfxThrowArchiveException(3, nullptr);
            // The text is read only to get past it, and neither it nor the four words are kept.
            char text[kMaxCreatorText] = {};
            if (n)
                ar.ReadExact(text, n);
        }
    }
    if (c >= 69) {
        if (storing)
            ar << m_viewAngle3D;
        else
            ar >> m_viewAngle3D;
    }
    if (c >= 70) {
        if (storing)
            ar << m_vanishingPoint;
        else
            ar >> m_vanishingPoint;
    }
    if (c >= 71) {
        if (storing)
            ar << m_keepFocalLength;
        else
            ar >> m_keepFocalLength;
    }
    if (!storing) {
        // Names are settled last, when symbols, media, fonts and folders have all been read. Each
        // media item is checked against the combined list, not just against other media.
        std::vector<CLibraryItem*> media;
        BuildLibraryItemList(media, 4);
        std::vector<CLibraryItem*> all;
        BuildLibraryItemList(all, 47);
        TVectorOfLibraryItems list;
        list.assign(all.begin(), all.end());
        for (CLibraryItem* item : media)
            list.ResolveNameConflict(item);
    }
}

// ---------------------------------------------------------------------------
// Media of binary documents

namespace {

// Reads a media item's content from its stream in the document's storage.
// Content let go of before it was saved (the memory sweep writes it back
// first) is kept in memory until the next save writes it into the file:
// until then it is read from there and stays modified.
class CCompoundMediaStorage : public CMediaStorage
{
public:
    void WriteMedia(CDocumentModel* model, CMediaElem* item) override
    {
        // The base class may clear the mark when it takes the content, but the file has not
        // received it yet.
        const bool modified = item->contentModified;
        CMediaStorage::WriteMedia(model, item);
        item->contentModified = modified;
    }
    void ReadMedia(CDocumentModel* model, CMediaElem* item) override
    {
        // Looked up before the file, because a copy held in memory is newer than a stored stream
        // of the same name.
        if (streams.count(item->streamName.Str())) {
            CMediaStorage::ReadMedia(model, item);
            item->contentModified = true;
            return;
        }
        CSketchDoc* doc = SketchDocOf(model);
        // The current storage comes first for the same reason as in ReadPage: during a save to
        // another file the root storage is the unfinished new one.
        KSA_IStorage* storage = doc ? (doc->GetCurrentStorage() ? doc->GetCurrentStorage() : doc->GetRootStorage())
                                    : nullptr;
        COleStreamFile file;
        CFileException error;
        if (!file.OpenStream(storage, item->streamName.GetString(), kModeStreamReadWrite, &error) &&
            !file.OpenStream(storage, item->streamName.GetString(), kModeStreamRead, &error)) {
            // The item is emptied before the exception, so a failed read does not leave part of
            // its content behind.
            item->FreeContents();
            AfxThrowFileException(error.m_cause, error.m_lOsError, item->streamName.GetString());
        }
        const uint64_t length = file.GetLength();
        std::string bytes(static_cast<size_t>(length), '\0');
        const size_t read = file.Read(bytes.data(), bytes.size());
        // A short read shrinks the buffer, so no zero bytes are added to the content.
        bytes.resize(read);
        file.Abort();
        // The bytes are lent to the base class, which looks for them by stream name. They are
        // removed once read; left in place, they would make the next read take this content for
        // unsaved and mark it modified.
        streams[item->streamName.Str()] = std::move(bytes);
        CMediaStorage::ReadMedia(model, item);
        streams.erase(item->streamName.Str());
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Opening

// Reads the binary document at `path` into this document; false when it is
// no compound file or cannot be read (nothing of it is kept then).
bool CSketchDoc::OpenBinaryDocument(const char16_t* pathArg)
{
    // Zero means a compound file. A reason recorded earlier is kept, as the first failure tells
    // more than those that follow from it.
    if (StgIsStorageFileFSRef(pathArg) != 0) {
        if (m_openFailure.IsEmpty())
            m_openFailure = UnreadableDocumentReason(pathArg);
        return false;
    }
    m_isXKS = false;
    // From here on the former contents are gone, even if the new file cannot be opened. The
    // objects are deleted before the storage they were read from is released.
    DeleteContents();
    ReleaseRootStorage();
    SetModifiedFlag(true);
    m_ownsContents = true;
    try {
        // Opened for reading only when writing is refused: a file that
        // cannot be read is read once, never twice (each read of a damaged
        // compound file may cost the storage library memory it never
        // gives back).
        KSA_IStorage* storage = nullptr;
        const int32_t opened = BexwStgOpenStorage(pathArg, nullptr, kModeOpenReadWrite, nullptr, 0, &storage);
        if (opened != 0 && (opened != corvanequib::kErrAccessDenied ||
                            BexwStgOpenStorage(pathArg, nullptr, kModeOpenRead, nullptr, 0, &storage) != 0)) {
            // A compound file whose directory cannot be read: damaged.
            m_openFailure = UnreadableDocumentReason(pathArg);
            AfxThrowFileException(CFileException::genericException, -1, pathArg);
        }
        // Both members point to one storage with one reference. Code that releases them has to
        // compare them first, as OnSaveDocumentBinary does.
        m_rootStorage = storage;
        m_currentStorage = storage;
        // Set before the record is read, so that an item asked for its content finds this file and
        // not the storage of the former document.
        m_media->storage = std::make_unique<CCompoundMediaStorage>();
        LoadFromStorage();
        // The flag was true during the load; a document just read counts as unchanged.
        SetModifiedFlag(false);
        return true;
    } catch (const CException& e) {
        if (m_openFailure.IsEmpty())
            m_openFailure = e.GetErrorMessage();
        // After a failure the document is empty and has no storage, and m_openFailure holds the
        // reason for the caller to show.
        DeleteContents();
        ReleaseRootStorage();
        return false;
    }
}

// ---------------------------------------------------------------------------
// Saving

bool CSketchDoc::OnSaveDocumentBinary(const char16_t* pathArg)
{
    const bool wasLocked = IsXKSFileLocked();
    UnlockXKSFile();
    // Copied because the member goes back to true below, before the last use of the value.
    const bool realSave = m_realSave;
    // Compared again after the save, to find out whether storing for an older version changed
    // drawing objects in the open document.
    const int primitivesBefore = ConvertedPrimitiveCount();
    KSA_IStorage* setAside = nullptr;
    KSA_IStorage* created = nullptr;
    bool ok = false;
    try {
        // A save to the same file writes into the storage already open. With a new file, the root
        // storage becomes the target and the current storage stays the source, so pages not yet in
        // memory can be read from the old file while the new one is written.
        if (pathArg && !m_sameFileSave) {
            // The new file is written beside any file at the path and renamed
            // over it by the commit: a failure leaves that file as it was.
            if (BexwStgCreateDocfile(pathArg, kModeCreateFile, 0, &created) != 0 || !created)
                AfxThrowFileException(CFileException::genericException, -1, pathArg);
            setAside = m_rootStorage;
            // A document without a separate source reads from its former root storage during the
            // save.
            if (!m_currentStorage)
                m_currentStorage = setAside;
            m_rootStorage = created;
            CheckKSAStage(KSAStage::kCreate);
        }
        SaveToStorage(nullptr);
        ok = true;
    } catch (CException& e) {
        if (created) {
            // The former root storage is put back before the new one is released, so the document
            // does not point at a freed storage.
            if (m_rootStorage == created)
                m_rootStorage = setAside;
            created->Release();
            created = nullptr;
        }
        // Without a path the caller gets the exception; with one it is reported here and the
        // method returns false.
        if (!pathArg)
            throw;
        ReportSaveLoadException(pathArg, &e, true, 0xE516);
    }
    if (ok && pathArg) {
        if (realSave) {
            SetModifiedFlag(false);
            // The file holds every item's content now.
            m_media->storage->streams.clear();
        }
        if (created) {
            if (realSave) {
                // The new file is the document's now, and holds every page.
                if (m_currentStorage && m_currentStorage != setAside && m_currentStorage != created)
                    m_currentStorage->Release();
                if (setAside)
                    setAside->Release();
                m_currentStorage = created;
                m_isXKS = false;
                m_media->storage = std::make_unique<CCompoundMediaStorage>();
            } else {
                // For a copy the new storage is released and the document goes on with the file it
                // had.
                created->Release();
                m_rootStorage = setAside;
            }
        }
    }
    // Saving for an older version turned primitives into drawing objects in
    // the open document: it now differs from what it was.
    if (ConvertedPrimitiveCount() != primitivesBefore)
        SetModifiedFlag(true);
    // Both flags hold for one save. They return to true after success and failure alike, so the
    // next call is an ordinary save to the same file.
    m_sameFileSave = true;
    m_realSave = true;
    if (!ok) {
        // The lock given up at the start is taken again after a failure, for the document's own
        // path and not the one passed in.
        if (wasLocked)
            LockXKSFile(m_strPathName.GetString());
        m_xksSaveFailed = true;
        return false;
    }
    ksadocmodel::messaging::GetDocumentSavedMessageBroadcaster().BroadcastMessage({});
    if (realSave) {
        m_lastSavedVersion = 130;
        m_uncompressed = m_openedAsXKSFolder;
        m_writeEverythingOnNextSave = false;
    }
    return true;
}

bool CSketchDoc::GetSerializeWarning(int version, CStringArray& warnings)
{
    bool added = false;
    if (m_switchedFromASVersion > 0) {
        const std::u16string text = Fill(
            "$$$/IDS_AS2_KSA_WARN=ActionScript @0 (already set to publish as ActionScript 3.0)",
            m_switchedFromASVersion == 1 ? u"1.0" : u"2.0");
        added = CKsaVersion::AddSerializeString(warnings, CString(text)) || added;
    }
    if (version <= 11) {
        // The bounds are in twentieths of a pixel. A width of 57600 gives 2880 and is allowed,
        // 57620 gives 2881 and brings the warning; the division drops a remainder, so 57619 still
        // passes.
        const int width = (m_paperBounds.xmax - m_paperBounds.xmin) / 20;
        const int height = (m_paperBounds.ymax - m_paperBounds.ymin) / 20;
        if (width > 2880 || height > 2880) {
            CKsaVersion::AddSerializeString(
                warnings, "$$$/IDS_STAGE_SIZE_TOO_BIG_WARNING=Stage size larger than 2880 pixels");
            return true;
        }
    }
    return added;
}

// Gathers the warnings of the document, its library items and the content of each page outside the
// trash. The data-loss questions in PromptForSaveAsWarning and DoFileSaveAs are built from the
// result.
bool CSketchDoc::BuildSerializeWarningArray(int version, CStringArray& warnings)
{
    // Entries the caller already had do not count: true means that this call added some.
    const int before = warnings.GetSize();
    GetSerializeWarning(version, warnings);
    std::vector<CLibraryItem*> items;
    BuildLibraryItemList(items, 0x0F);
    for (CLibraryItem* item : items)
        item->GetSerializeWarning(version, warnings);
    for (CDocumentPage* list : {m_firstPage, m_firstSymbol}) {
        for (CDocumentPage* page = list; page; page = page->GetNextPage()) {
            if (IsInTrash(page))
                continue;
            // GetContent may have to read the page from the file, so the page is held while its
            // content is examined.
            page->AddRef();
            if (CPicPage* content = page->GetContent())
                content->GetSerializeWarning(version, warnings);
            page->Release();
        }
    }
    return warnings.GetSize() > before;
}

namespace {

std::u16string WarningLines(const CStringArray& warnings)
{
    std::u16string lines;
    for (int i = 0; i < warnings.GetSize(); ++i)
        lines += u"     - " + warnings.GetAt(i).Str() + u"\r";
    lines += u"\r";
    return lines;
}

bool AskYes(const std::u16string& question, const char* titleKey)
{
    const std::u16string title = LoadLocalizedText(titleKey);
    return SketchUtilities::DisplayMessageBoxWithTitle(question.c_str(), title.c_str(), 52, false) ==
           alertstyle::kAnswerYes;
}

}  // namespace

bool CSketchDoc::PromptForSaveAsWarning()
{
    // The save goes on unasked when the user has been warned already, when the write purpose is 1,
    // or when the document was opened in the 130 format with a format version no higher than 2.3.
    const int opened = KsaVersionOfChar(m_openedVersionChar);
    const int compare = CompareXksVersions(m_xksFormatVersion, 2.3f);
    if (m_saveAsWarned || m_writePurpose == 1 || (opened == 130 && compare <= 0))
        return true;
    m_saveAsWarned = false;
    std::u16string question;
    if (compare > 0) {
        question = Localized(
            "$$$/IDS_WARNING_DOWNGRADE_TO_CURRENT3=This file was created with a later release of Kesto Professional "
            "and might contain new features that would be lost when saved in the current format.^n^nContinue with the "
            "Save?");
    } else {
        // The question can have two parts. Version 8 brings the conversion notice and any lost
        // data; versions 115 and 120 lie above 114 and are asked about only when data would be
        // lost.
        if (opened <= 114)
            question = Fill(
                "$$$/IDS_WARNING_CONVERTTO5=This file will be converted from the older, @0 file format to @1.  You "
                "will no longer be able to open this file using the older release of Kesto.^n",
                VersionName(opened).Str(), VersionName(m_saveAsVersion).Str());
        CStringArray warnings;
        if (BuildSerializeWarningArray(m_saveAsVersion, warnings)) {
            if (!question.empty())
                question += u"\n";
            question += Fill(
                "$$$/IDS_WARNING_DATALOSS=This file contains the following data that will be lost if saved in the @0 "
                "format:^n^n@1",
                VersionName(m_saveAsVersion).Str(), WarningLines(warnings));
        }
        // With neither part there is nothing to ask, and the save goes on.
        if (!question.empty())
            question += Localized("$$$/IDS_CONTINUE_WITH_SAVE=^nContinue with the Save?");
    }
    if (!question.empty() &&
        !AskYes(question, "$$$/IDS_FUTURE_VERSION_COMPATIBILITY_TITLE=Kesto Compatibility")) {
        m_saveAsWarned = false;
        return false;
    }
    // After consent, or with no question to put, the document counts as one of the current format.
    m_saveAsVersion = 130;
    m_xksFormatVersion = 2.3f;
    m_creatorText.Empty();
    m_openedVersionChar = 'K';
    m_saveAsWarned = false;
    return true;
}

// Asks what has to be asked, fits the publish settings to the target, saves, and then takes the
// new path. There are three cases: a document from a later release, one that stays in the newest
// format, and the rest, which get the data-loss question. Null means that the user declined or the
// save failed.
CSketchDoc* CSketchDoc::DoFileSaveAs(const char16_t* pathArg, int target, bool addToRecentFiles, bool)
{
    m_tempSaveMarker = false;
    ksadocmodel::messaging::GetRemoveTempImageLinkMessageBroadcaster().BroadcastMessage({this});
    CString path(pathArg ? pathArg : u"");
    bool closeAfter = false;
    if (CompareXksVersions(m_xksFormatVersion, 2.3f) > 0) {
        const std::u16string question =
            m_creatorText.IsEmpty()
                ? Fill("$$$/IDS_WARNING_DOWNGRADE_TO_CURRENT2=This file was created with a later release of Kesto "
                       "Professional and might contain new features that would be lost when saved in the @0 format."
                       "^n^nContinue with the Save?",
                       VersionName(target).Str())
                : Fill("$$$/IDS_WARNING_DOWNGRADE_TO_CURRENT=This file was created with @0 and might contain new "
                       "features that would be lost when saved in the @1 format.^n^nContinue with the Save?",
                       m_creatorText.Str(), VersionName(target).Str());
        if (!AskYes(question, "$$$/IDS_FUTURE_VERSION_COMPATIBILITY_TITLE=Kesto Compatibility"))
            return nullptr;
        if (target <= 10 && path == m_strPathName)
            m_strPathName.Empty();
        m_creatorText.Empty();
        m_openedVersionChar = SchemaCharOfVersion(target);
        // Tells PromptForSaveAsWarning that the question has been answered, so the user is not
        // asked twice during one save.
        m_saveAsWarned = true;
    } else if (target >= 130 &&
               (target > 130 || m_openedVersionChar == -1 || m_openedVersionChar == kNewestChar)) {
        // The version is written back even when it was present, so that a default taken from the
        // opened version becomes a stored setting.
        const int player = GetPublishProfileInt(u"Vector", u"Version",
                                                CKsaVersion::LookupPlayerVersion(KsaVersionOfChar(m_openedVersionChar)));
        WritePublishProfileInt(u"Vector", u"Version", player);
    } else {
        CStringArray warnings;
        if (BuildSerializeWarningArray(target, warnings)) {
            const std::u16string question =
                Fill("$$$/IDS_WARNING_DATALOSS=This file contains the following data that will be lost if saved in "
                     "the @0 format:^n^n@1",
                     VersionName(target).Str(), WarningLines(warnings)) +
                u"\r" + Localized("$$$/IDS_CONTINUE_WITH_SAVE=^nContinue with the Save?");
            if (!AskYes(question, "$$$/IDS_LAST_VERSION_COMPATIBILITY_TITLE=Kesto Compatibility"))
                return nullptr;
        }
        m_openedVersionChar = kNewestChar;
        m_saveAsWarned = true;
        // A document saved for an older target is closed at the end.
        closeAfter = target < 130;
        if (target < 130) {
            signed char versionFound = 0, asFound = 0;
            // A missing version reads as 130 and so counts as newer than the target: for target 9
            // the test 9 < 130 holds and the setting becomes 9. The found flags tell whether the
            // settings were really there.
            const int version = GetPublishProfileInt(u"Vector", u"Version", 130, &versionFound);
            GetPublishProfileInt(u"Vector", u"ActionScriptVersion", 3, &asFound);
            if (!versionFound && !asFound) {
                WritePublishProfileInt(u"Vector", u"Version", 130);
                WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 1);
            }
            if (target == 10 || target == 11) {
                const CString player = GetPublishProfileString(u"Vector", u"External Player", u"");
                // For targets 10 and 11, "KestoPlayer10.2" is replaced by "KestoPlayer10" with
                // version 10. With another player a version of 11 also drops to 10, while 9 stays.
                if (player.CompareNoCase(u"KestoPlayer10.2") == 0) {
                    WritePublishProfileInt(u"Vector", u"Version", 10);
                    WritePublishProfileString(u"Vector", u"External Player", CString(u"KestoPlayer10"));
                } else if (version > 10) {
                    WritePublishProfileInt(u"Vector", u"Version", 10);
                }
            } else if (target <= 9 && target < version) {
                WritePublishProfileInt(u"Vector", u"Version", target);
                WritePublishProfileString(u"Vector", u"External Player", CString());
            }
        }
    }
    if (target >= 7) {
        // The default follows the opened schema: unknown gives 3, below 42 gives 1, 42 to 63 give
        // 2, and from 64 up 3. After the data-loss branch the schema is 75, so a missing setting
        // reads as 3, and target 8 then lowers it to 2.
        const int def = m_openedVersionChar == -1 ? 3 : m_openedVersionChar < '*' ? 1 : m_openedVersionChar > '?' ? 3 : 2;
        int as = GetPublishProfileInt(u"Vector", u"ActionScriptVersion", def);
        if (as == 3 && target <= 8)
            as = 2;
        WritePublishProfileInt(u"Vector", u"ActionScriptVersion", as);
    }
    // Set right before the save, since Serialize takes its schema from it and WritePage decides by
    // it whether pages get streams.
    m_saveAsVersion = target;
    m_xksSaveFailed = false;
    if (!OnSaveDocument(path.GetString())) {
        // A failed save must not leave the older target behind for the next one.
        m_saveAsVersion = 130;
        m_saveAsWarned = false;
        return nullptr;
    }
    SetPathName(path.GetString(), addToRecentFiles);
    m_saveAsWarned = false;
    m_saveAsVersion = 130;
    // Target 11 is recorded as format 2.0 and other targets as 2.3, the value that the version
    // comparisons above are made with.
    m_xksFormatVersion = target == 11 ? 2.0f : 2.3f;
    m_creatorText.Empty();
    m_lastSavedVersion = target;
    m_titleChanged.BroadcastMessage({IsModified()});
    // Closing comes last, after the path, the version and the title notice have been dealt with on
    // the open document.
    if (closeAfter)
        OnCloseDocument(false);
    return this;
}

bool CSketchDoc::IsFileWriteable(const char16_t* path, bool)
{
    if (m_saveAsVersion > 10 && !m_isXKS)
        return true;
    const bool hadStorage = m_rootStorage != nullptr;
    // The document's own storage and lock are given up before the test, so that its own hold on
    // the file is not taken for someone else's.
    ReleaseRootStorage();
    const bool wasLocked = IsXKSFileLocked();
    UnlockXKSFile();
    const CString file(path ? path : u"");
    // A path with no file yet counts as writable; nothing here tests the folder.
    const bool writable = !SketchUtilities::FileExists(file) || !SketchUtilities::IsFileLocked(file);
    if (hadStorage) {
        KSA_IStorage* storage = nullptr;
        if (BexwStgCreateTempDocfile(nullptr, kModeTemporary, 0, &storage) == 0) {
            m_rootStorage = storage;
            m_currentStorage = storage;
        }
    }
    if (wasLocked)
        LockXKSFile(m_strPathName.GetString());
    return writable;
}

// ---------------------------------------------------------------------------
// Loading every page for a while

StTempLoadAllPages* StTempLoadAllPages::s_TempAllPagesLoader = nullptr;
// Both statics describe the one loader in force. The constructor replaces them and the destructor
// clears them without restoring earlier values, so loaders are to be used one at a time.
bool StTempLoadAllPages::s_AllLoaded = false;

StTempLoadAllPages::StTempLoadAllPages(CSketchDoc* doc) : m_doc(doc)
{
    s_TempAllPagesLoader = this;
    s_AllLoaded = false;
    // A null document, or one that carries the mark, loads nothing, and the object then holds no
    // pages.
    if (!m_doc || m_doc->AllPagesLoadedMark())
        return;
    if (!LoadAllPages())
        m_doc->SetAllPagesLoadedMark(true);
}

StTempLoadAllPages::~StTempLoadAllPages()
{
    // The references are kept for the life of this object. After a failed load LoadAllPages has
    // already given them back.
    if (s_AllLoaded)
        ReleaseHeld();
    s_TempAllPagesLoader = nullptr;
    s_AllLoaded = false;
}

// Takes a reference to each page and makes it load its content. It stops at the first page that
// has none; that page is already in the list, so ReleaseHeld gives its reference back too.
bool StTempLoadAllPages::Hold(CDocumentPage* first)
{
    for (CDocumentPage* page = first; page; page = page->GetNextPage()) {
        page->AddRef();
        m_held.push_back(page);
        if (!page->GetContent())
            return false;
    }
    return true;
}

void StTempLoadAllPages::ReleaseHeld()
{
    for (CDocumentPage* page : m_held)
        page->Release();
    m_held.clear();
}

bool StTempLoadAllPages::LoadAllPages()
{
    s_AllLoaded = false;
    if (!m_doc)
        return false;
    // Symbols are tried only if the scenes loaded. Both share one list, so a failure among the
    // symbols also releases the scenes held before.
    if (!Hold(m_doc->GetFirstPage()) || !Hold(m_doc->GetFirstSymbol())) {
        ReleaseHeld();
        return false;
    }
    // Set only when scenes and symbols are both held, as the destructor relies on it to know that
    // there is something to release.
    s_AllLoaded = true;
    return true;
}
