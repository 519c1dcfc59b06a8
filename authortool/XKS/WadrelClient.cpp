/*
 * Opens and closes containers, and works on an open one, by calling through tables of function
 * pointers fetched from the library. The first call to open or close fills the container table,
 * and opening also checks the library version. A successful open wraps the library handle in a
 * CXKSFile, which in turn hands out stream wrappers and CKSXmlTree objects. Failures found on this
 * side are written to static records and returned by address, while the library's own errors are
 * passed on as they come. An allocator reaches a new object through a static that the constructor
 * takes and clears.
 */
#include "XKS/WadrelClient.h"

#include "XKS/WadrelClientAdapters.h"
#include "XKS/XKCoreDocAttributes.h"
#include "wadrel/WadrelTables.h"

#include <cstring>
#include <new>

namespace wadr {

using xqelt::QELTError;
using namespace wadrel;

WadrelWord CWadrel::sInterface[kContainersTableLength];
const WadrelWord* CWadrel::sAPI = nullptr;
bool CWadrel::sIsInited = false;
QELTError CWadrel::sQELTError;

WadrelWord CXKSFile::sInterface[kFileTableLength];
bool CXKSFile::sIsInited = false;
xqelt::QELTAllocator* CXKSFile::sAllocator = nullptr;
// Separate from the record of CWadrel, so a failure reported here does not overwrite one reported
// by an open or close.
QELTError CXKSFile::sQELTError;

namespace {

// Copies `count` words of an interface into a client table (zero when the
// library gives none).
void CopyInterface(int32_t id, WadrelWord* into, int count)
{
    const WadrelWord* table = nullptr;
    // A nonzero status and a null table both count as no interface. The zeroed words let later
    // code test an entry for null, as the CKSXmlTree destructor does.
    if (Wadrel_GetAPI(id, &table) != 0 || !table) {
        std::memset(into, 0, sizeof(WadrelWord) * count);
        return;
    }
    // Reads exactly count words, so the table length constants must not exceed what the library's
    // table holds.
    for (int i = 0; i < count; ++i)
        into[i] = table[i];
}

QELTError* ClientFailure(QELTError& record, int64_t kind, int64_t number)
{
    // The record is used again for each failure, so it is reset before the new values go in.
    record.reset();
    record.set(kind, number, xqelt::kQELTSeverityError);
    return &record;
}

}  // namespace

// --- CWadrel ---------------------------------------------------------------------

int CWadrel::InitClient()
{
    sAPI = sInterface;
    CopyInterface(kAPIContainers, sInterface, kContainersTableLength);
    // Set even when the library gave no table: the open and close calls then go on with zeroed
    // words and do not ask again.
    sIsInited = true;
    return 0;
}

bool CWadrel::LibraryVersionOK()
{
    // The version call fills four outputs, and only the last one is used for the decision.
    const void* a = nullptr;
    const void* b = nullptr;
    const void* c = nullptr;
    const void* record = nullptr;
    if (Wadrel_GetVersion(&a, &b, &c, &record) != 0 || !record)
        return false;
    const auto* version = static_cast<const VersionRecord*>(record);
    // The two limits differ at the edge: a library version equal to its minimum passes, but a
    // format version equal to kFormatVersionFloor is refused.
    return version->libraryVersion >= kMinimumLibraryVersion && version->formatVersion > kFormatVersionFloor;
}

QELTError* CWadrel::OpenXKS(const char* path, CWadrel_Container_OpenMode mode, CXKSFile*& out,
                            xqelt::IQELTFileSystem* fileSystem, const char* docName, xqelt::QELTAllocator* allocator)
{
    if (!sIsInited)
        InitClient();
    // Comes before the open entry is used, so a library that is too old is not asked to open
    // anything. The same check guards OpenXKSCustom.
    if (!LibraryVersionOK())
        return ClientFailure(sQELTError, xqelt::kQELTErrorUnclassified, 6);
    auto open = WordAs<containers::OpenFn>(sAPI[containers::kOpen]);
    void* handle = nullptr;
    // The adapter table goes along only with a real file system; when fileSystem is null the
    // library gets null for both.
    QELTError* error = open(path, mode, &handle, fileSystem, docName, fileSystem ? WQELTFileSystem_Interface : nullptr);
    if (error)
        return error;
    // Success without a handle returns null and leaves out as it was, so a caller should set out
    // to null beforehand and test it afterwards.
    if (handle) {
        // Has to stand right before the construction, because the CXKSFile constructor reads this
        // static and sets it back to null.
        CXKSFile::sAllocator = allocator;
        out = new CXKSFile(handle, mode);
    }
    return nullptr;
}

QELTError* CWadrel::OpenXKSCustom(const void* containerId, CWadrel_Container_OpenMode mode, CXKSFile*& out,
                                  ICustomContainerFactory* factory, const char* docName,
                                  xqelt::QELTAllocator* allocator)
{
    if (!sIsInited)
        InitClient();
    if (!LibraryVersionOK())
        return ClientFailure(sQELTError, xqelt::kQELTErrorUnclassified, 6);
    if (!factory)
        return ClientFailure(sQELTError, xqelt::kQELTErrorUnclassified, 4);
    ICustomContainer* container = nullptr;
    // container starts null, so a factory that answers 0 without giving a container fails in the
    // same way as one with a nonzero status.
    if (factory->openCustomContainer(containerId, mode, container, allocator) != 0 || !container) {
        sQELTError.set(xqelt::kQELTErrorImport, 2, xqelt::kQELTSeverityError);
        return &sQELTError;
    }
    auto open = WordAs<containers::OpenCustomFn>(sAPI[containers::kOpenCustom]);
    void* handle = nullptr;
    QELTError* error = open(container, WCustomContainer_Interface, mode, &handle, docName);
    // Until the library has given a handle the container belongs to this function, so both bad
    // outcomes delete it. If the handle is missing but error is null, the answer is null and out
    // is unchanged. After a success the container is left to the library, which holds the Delete
    // entry in WCustomContainer_Interface.
    if (error || !handle) {
        delete container;
        return error;
    }
    CXKSFile::sAllocator = allocator;
    out = new CXKSFile(handle, mode);
    return nullptr;
}

// Update mode and a save path must go together. With both, the container is saved and then closed;
// with neither, it is only closed. With just one of them, such as a read container given a path,
// nothing is saved, the container is still closed, and writer error 9 is returned.
QELTError* CWadrel::CloseXKS(CXKSFile* file, const char* savePath, const char* newDocName, const char* oldDocName)
{
    if (!sIsInited)
        InitClient();
    if (!file)
        return ClientFailure(sQELTError, xqelt::kQELTErrorUnclassified, 1);
    QELTError* disagreement = nullptr;
    if (file->mode() == kContainerUpdate && savePath) {
        auto saveAs = WordAs<containers::SaveAsFn>(sAPI[containers::kSaveAs]);
        if (QELTError* error = saveAs(file->handle(), savePath, newDocName, oldDocName))
            return error;  // the container stays open
    } else if (file->mode() == kContainerUpdate || savePath) {
        sQELTError.set(xqelt::kQELTErrorWriter, 9, xqelt::kQELTSeverityError);
        disagreement = &sQELTError;
    }
    auto close = WordAs<containers::CloseFn>(sAPI[containers::kClose]);
    // The handle is read from file, so the library's close has to come before the delete.
    QELTError* error = close(file->handle());
    delete file;
    // A mismatch of mode and path takes precedence over an error from the close itself.
    return disagreement ? disagreement : error;
}

// --- CKSXmlTree --------------------------------------------------------------------

WadrelWord CKSXmlTree::sInterface[kXmlTreeTableLength];
bool CKSXmlTree::sIsInited = false;
xqelt::QELTAllocator* CKSXmlTree::sAllocator = nullptr;

// m_interface may point at sInterface before the words are there: the table is static and is
// filled in place by the first construction, so the pointer stays right.
CKSXmlTree::CKSXmlTree(void* handle) : m_interface(sInterface), m_handle(handle), m_allocator(sAllocator)
{
    sAllocator = nullptr;
    if (!sIsInited) {
        CopyInterface(kAPIXmlTree, sInterface, kXmlTreeTableLength);
        sIsInited = true;
    }
}

CKSXmlTree::~CKSXmlTree()
{
    // The entry is null when the library gave no table; the handle is then left alone.
    if (auto release = WordAs<xmltree::ReleaseFn>(m_interface[xmltree::kRelease]))
        release(m_handle);
}

QELTError* CKSXmlTree::getTagCount(int& count)
{
    int32_t value = 0;
    // The library writes to a local, so count changes only after a success.
    QELTError* error = WordAs<xmltree::TagCountFn>(m_interface[xmltree::kTagCount])(m_handle, &value);
    if (!error)
        count = value;
    return error;
}

// Callback for getTagByIndex, which passes its own this as tree. Exceptions must end here because
// the caller is the library; an attribute that cannot be stored is skipped and the answer is still
// 0.
int32_t CKSXmlTree::AddAttribute(void* tree, const char* name, const char* value)
{
    try {
        auto* self = static_cast<CKSXmlTree*>(tree);
        // m_filling is null outside a tag lookup, so a call at another time stores nothing. A null
        // name is skipped, while a null value is stored as an empty string.
        if (self->m_filling && name)
            self->m_filling->emplace(name, value ? value : "");
    } catch (...) {
    }
    return 0;
}

QELTError* CKSXmlTree::getTagByIndex(int index, const char*& name, const char*& value, int& attributeCount,
                                     std::map<std::string, std::string>& attributes)
{
    int32_t count = 0;
    // Tells AddAttribute where to store during the call below. The map is not cleared first, so
    // names already in it remain with their old values.
    m_filling = &attributes;
    QELTError* error = WordAs<xmltree::TagByIndexFn>(m_interface[xmltree::kTagByIndex])(
        m_handle, index, &name, &value, &count, this, &CKSXmlTree::AddAttribute);
    m_filling = nullptr;
    // Copied on failure too, as 0 if the library wrote nothing. This is the library's number and
    // can be larger than the growth of the map, for instance when a name comes twice.
    attributeCount = count;
    return error;
}

QELTError* CKSXmlTree::getValueAsBoolean(const char* key, bool& value)
{
    int32_t raw = 0;
    QELTError* error = WordAs<xmltree::ValueAsBooleanFn>(m_interface[xmltree::kValueAsBoolean])(m_handle, key, &raw);
    // Only 1 means true: a raw 2 or -1 gives false.
    if (!error)
        value = raw == 1;
    return error;
}

QELTError* CKSXmlTree::getValueAsInteger(const char* key, int& value)
{
    int32_t raw = 0;
    QELTError* error = WordAs<xmltree::ValueAsIntegerFn>(m_interface[xmltree::kValueAsInteger])(m_handle, key, &raw);
    if (!error)
        value = raw;
    return error;
}

QELTError* CKSXmlTree::getValueAsDouble(const char* key, double& value)
{
    // The entry writes straight into the caller's variable, so unlike the integer and boolean
    // forms nothing here shields value on a failure.
    return WordAs<xmltree::ValueAsDoubleFn>(m_interface[xmltree::kValueAsDouble])(m_handle, key, &value);
}

// --- CXKSFile ----------------------------------------------------------------------

CXKSFile::CXKSFile(void* handle, CWadrel_Container_OpenMode mode)
    : m_interface(sInterface), m_handle(handle), m_allocator(sAllocator), m_mode(mode)
{
    sAllocator = nullptr;
    if (!sIsInited) {
        CopyInterface(kAPIFile, sInterface, kFileTableLength);
        sIsInited = true;
    }
}

CXKSFile::~CXKSFile()
{
    // Clears the handover slot if it holds this file's allocator, so the static does not keep the
    // pointer beyond the file.
    if (sAllocator == m_allocator)
        sAllocator = nullptr;
}

QELTError* CXKSFile::refuseReadOnly()
{
    return ClientFailure(sQELTError, xqelt::kQELTErrorUnclassified, 10);
}

QELTError* CXKSFile::preParseXKSFileVersion(CXKCoreDocAttributes& out, const char* path)
{
    auto fn = WordAs<file::PreParseVersionFn>(entry(file::kPreParseVersion));
    // The locals start with the present values of out, so a field the library does not write keeps
    // what it had.
    const char* version = out.m_xksVersion;
    const char* application = out.m_applicationName;
    const char* platform = out.m_platform;
    const char* creator = out.m_creatorInfo;
    int32_t major = out.m_majorVersion, minor = out.m_minorVersion, build = out.m_buildNumber;
    QELTError* error = fn(m_handle, path, &version, &application, &platform, &creator, &major, &minor, &build);
    // Written back before the error is looked at, so out can be partly changed when the call
    // fails.
    out.m_xksVersion = version;
    out.m_applicationName = application;
    out.m_platform = platform;
    out.m_creatorInfo = creator;
    out.m_majorVersion = major;
    out.m_minorVersion = minor;
    out.m_buildNumber = build;
    return error;
}

QELTError* CXKSFile::addFolder(const char* path, IKSItem*& out, CXKS_FolderPathRoot root)
{
    // Refused before the library is called, so the container and out stay unchanged. The other
    // folder changes and the write opens in this class test the mode in the same place.
    if (m_mode == kContainerRead)
        return refuseReadOnly();
    return WordAs<file::AddFolderFn>(entry(file::kAddFolder))(m_handle, path, &out, root);
}

QELTError* CXKSFile::deleteFolder(IKSItem* item)
{
    if (m_mode == kContainerRead)
        return refuseReadOnly();
    return WordAs<file::DeleteFolderFn>(entry(file::kDeleteFolder))(m_handle, item);
}

QELTError* CXKSFile::moveFolder(IKSItem* item, const char* newPath, CXKS_FolderPathRoot root)
{
    if (m_mode == kContainerRead)
        return refuseReadOnly();
    return WordAs<file::MoveFolderFn>(entry(file::kMoveFolder))(m_handle, item, newPath, root);
}

QELTError* CXKSFile::copyFolder(IKSItem* item, const char* path, IKSItem*& out, bool flag, CXKS_FolderPathRoot root)
{
    if (m_mode == kContainerRead)
        return refuseReadOnly();
    return WordAs<file::CopyFolderFn>(entry(file::kCopyFolder))(m_handle, item, path, &out, flag ? 1 : 0, root);
}

QELTError* CXKSFile::nextFolderItem(IKSItem* item, IKSItem*& next, CXKS_FolderPathRoot root)
{
    // Looking up items changes nothing, so there is no mode test and the call works on a read-only
    // container too.
    return WordAs<file::NextFolderItemFn>(entry(file::kNextFolderItem))(m_handle, item, &next, root);
}

QELTError* CXKSFile::findFolderItem(const char* path, IKSItem*& out, CXKS_FolderPathRoot root)
{
    return WordAs<file::FindFolderItemFn>(entry(file::kFindFolderItem))(m_handle, path, &out, root);
}

// Shared end of the read opens. A library error goes back as it is with out unchanged; otherwise
// the new wrapper owns stream and releases it through entry 1 when deleted.
QELTError* CXKSFile::wrapInput(QELTError* error, void* stream, const WadrelWord* table, xqelt::IQELTInputStream*& out)
{
    if (error)
        return error;
    try {
        out = new ZXKSClientInputStream(stream, table);
    } catch (...) {
        // No wrapper took over the stream, so it would stay open if it were not released here.
        // Word 0 holds the number of entries, so word 1 may be read only if that number is at
        // least 1.
        if (table && reinterpret_cast<uintptr_t>(table[0]) >= 1)
            if (auto release = WordAs<instream::DeleteFn>(table[1]))
                release(stream);
        sQELTError.reset();
        sQELTError.m_type = xqelt::kQELTErrorImport;
        sQELTError.m_number = 9;
        return &sQELTError;
    }
    return nullptr;
}

QELTError* CXKSFile::wrapOutput(QELTError* error, void* stream, const WadrelWord* table,
                                xqelt::IQELTOutputStream*& out)
{
    if (error)
        return error;
    try {
        out = new ZXKSClientOutputStream(stream, table);
    } catch (...) {
        // Same release as in wrapInput, with the entry type of an output stream.
        if (table && reinterpret_cast<uintptr_t>(table[0]) >= 1)
            if (auto release = WordAs<outstream::DeleteFn>(table[1]))
                release(stream);
        sQELTError.reset();
        sQELTError.m_type = xqelt::kQELTErrorWriter;
        sQELTError.m_number = 10;
        return &sQELTError;
    }
    return nullptr;
}

QELTError* CXKSFile::openReadAsset(const char* path, xqelt::IQELTInputStream*& out, CXKS_FolderPathRoot root)
{
    // Word 0 announces nine entries, which makes ten words, and the rest start null. If table
    // still points here after the call, the wrapper finds no entry to use. The wrapper copies the
    // words, so this array may end with the function.
    WadrelWord local[10] = {reinterpret_cast<WadrelWord>(uintptr_t{9})};
    const WadrelWord* table = local;
    void* stream = nullptr;
    QELTError* error =
        WordAs<file::OpenReadAssetFn>(entry(file::kOpenReadAsset))(m_handle, path, &stream, &table, root);
    return wrapInput(error, stream, table, out);
}

QELTError* CXKSFile::openReadAsset(IKSItem* item, xqelt::IQELTInputStream*& out)
{
    WadrelWord local[10] = {reinterpret_cast<WadrelWord>(uintptr_t{9})};
    const WadrelWord* table = local;
    void* stream = nullptr;
    QELTError* error =
        WordAs<file::OpenReadAssetItemFn>(entry(file::kOpenReadAssetItem))(m_handle, item, &stream, &table);
    return wrapInput(error, stream, table, out);
}

QELTError* CXKSFile::openWriteAsset(const char* path, xqelt::IQELTOutputStream*& out, const char* mimeType, bool flag,
                                    CXKS_CompressionMethod method, CXKS_FolderPathRoot root, const uint32_t* modStamp,
                                    bool flag2)
{
    if (m_mode == kContainerRead)
        return refuseReadOnly();
    // An output stream has six entries, so seven words with the count.
    WadrelWord local[7] = {reinterpret_cast<WadrelWord>(uintptr_t{6})};
    const WadrelWord* table = local;
    void* stream = nullptr;
    QELTError* error = WordAs<file::OpenWriteAssetFn>(entry(file::kOpenWriteAsset))(
        m_handle, path, &stream, &table, mimeType, flag ? 1 : 0, method, root, modStamp, flag2 ? 1 : 0);
    return wrapOutput(error, stream, table, out);
}

QELTError* CXKSFile::openWriteAsset(IKSItem* item, xqelt::IQELTOutputStream*& out, CXKS_CompressionMethod method,
                                    const uint32_t* modStamp, bool flag)
{
    if (m_mode == kContainerRead)
        return refuseReadOnly();
    WadrelWord local[7] = {reinterpret_cast<WadrelWord>(uintptr_t{6})};
    const WadrelWord* table = local;
    void* stream = nullptr;
    QELTError* error = WordAs<file::OpenWriteAssetItemFn>(entry(file::kOpenWriteAssetItem))(
        m_handle, item, &stream, &table, method, modStamp, flag ? 1 : 0);
    return wrapOutput(error, stream, table, out);
}

QELTError* CXKSFile::openReadReserved(CXKS_Reserved_Files kind, xqelt::IQELTInputStream*& out)
{
    WadrelWord local[10] = {reinterpret_cast<WadrelWord>(uintptr_t{9})};
    const WadrelWord* table = local;
    void* stream = nullptr;
    QELTError* error =
        WordAs<file::OpenReadReservedFn>(entry(file::kOpenReadReserved))(m_handle, kind, &stream, &table);
    return wrapInput(error, stream, table, out);
}

QELTError* CXKSFile::parseReservedFile(CXKS_Reserved_Files kind, CKSXmlTree*& out)
{
    void* tree = nullptr;
    QELTError* error = WordAs<file::ParseReservedFileFn>(entry(file::kParseReservedFile))(m_handle, kind, &tree);
    if (error)
        return error;
    try {
        // Hands this file's allocator to the tree; set right before the construction, as for a
        // CXKSFile.
        CKSXmlTree::sAllocator = m_allocator;
        out = new CKSXmlTree(tree);
    } catch (...) {
        sQELTError.reset();
        sQELTError.m_type = xqelt::kQELTErrorImport;
        sQELTError.m_number = 9;
        return &sQELTError;
    }
    return nullptr;
}

QELTError* CXKSFile::openWriteReserved(CXKS_Reserved_Files kind, xqelt::IQELTOutputStream*& out,
                                       CXKS_CompressionMethod method, const uint32_t* modStamp)
{
    if (m_mode == kContainerRead)
        return refuseReadOnly();
    WadrelWord local[7] = {reinterpret_cast<WadrelWord>(uintptr_t{6})};
    const WadrelWord* table = local;
    void* stream = nullptr;
    QELTError* error = WordAs<file::OpenWriteReservedFn>(entry(file::kOpenWriteReserved))(m_handle, kind, &stream,
                                                                                           &table, method, modStamp);
    return wrapOutput(error, stream, table, out);
}

QELTError* CXKSFile::checkReferences(IXKSRefCheck* check, const char* path)
{
    // The table's entries call found, missing and external on check, so check has to point to a
    // live object during the call.
    return WordAs<file::CheckFn>(entry(file::kCheckReferences))(m_handle, check, path, WXKSRefCheck_Interface);
}

QELTError* CXKSFile::checkAssets(IXKSRefCheck* check, const char* path)
{
    return WordAs<file::CheckFn>(entry(file::kCheckAssets))(m_handle, check, path, WXKSRefCheck_Interface);
}

int CXKSFile::EncodeModDateTime(uint32_t& out, int year, int month, int day, int hour, int minute, int second)
{
    // The year has seven bits, so the last one is 1980 + 127 = 2107. The day is tested against 31
    // whatever the month.
    if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return -1;
    // Seconds are stored halved to fit five bits. For 2004-05-06 07:08:09 the fields are 24, 5, 6,
    // 7, 8 and 4, which gives 0x30A63904.
    out = (static_cast<uint32_t>(year - 1980) << 25) | (static_cast<uint32_t>(month) << 21) |
          (static_cast<uint32_t>(day) << 16) | (static_cast<uint32_t>(hour) << 11) |
          (static_cast<uint32_t>(minute) << 5) | static_cast<uint32_t>(second / 2);
    return 0;
}

int CXKSFile::DecodeModDateTime(uint32_t value, int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    // The masks follow the field widths: four bits for the month, five for the day and hour, six
    // for the minute and five for the halved seconds; the year is what remains above bit 24.
    int m = static_cast<int>((value >> 21) & 0xF);
    int d = static_cast<int>((value >> 16) & 0x1F);
    int h = static_cast<int>((value >> 11) & 0x1F);
    int mi = static_cast<int>((value >> 5) & 0x3F);
    int s = static_cast<int>(value & 0x1F);
    // The fields can hold more than a date allows, such as month 15 or hour 31. Five bits cannot
    // exceed day 31, so only 0 is tested there. A halved second of 30 would mean 60 and is
    // refused, and a stamp of 0 fails on its month.
    if (m < 1 || m > 12 || d == 0 || h > 23 || mi > 59 || s > 29)
        return -1;
    year = static_cast<int>(value >> 25) + 1980;
    month = m;
    day = d;
    hour = h;
    minute = mi;
    second = s * 2;
    return 0;
}

}  // namespace wadr
