/*
 * Keeps component packages in memory, one entry per content hash, and moves them between files,
 * the binary archive and the document folder. The cache owns its entries and hands out borrowed
 * pointers, which end with ClearAll or the cache itself. Packages come in through GetSwcForPath or
 * a load, and AddSwcToCache folds equal hashes into one entry. References from library items may
 * arrive before the packages they name, so they wait in a list until ResolvePendingReferences
 * matches them by hash. Both document writers store just the entries whose GetUsedForExport is
 * true.
 */
#include "Components/SwcCache.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "Components/ComponentDefinition.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSHandler.h"
#include "wadrel/QELTError.h"

#include "Utility/Hashing.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

// The schema written by every save; a load refuses a package record with a higher one.
constexpr uint8_t kSwcSchema = 2;
constexpr uint8_t kCacheSchema = 0;

// A count read from a record can be no more than the bytes of the stream.
void SwcCheckCount(CArchive& ar, uint64_t count)
{
    // This bounds the allocation that a damaged count could ask for: in a file of 1000 bytes a
    // count of 1001 raises the exception. An archive without a file has length 0 here, so any
    // count above 0 is refused.
    const uint64_t length = ar.GetFile() ? ar.GetFile()->GetLength() : 0;
    if (count > length)
        AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
}

}  // namespace

void CSwc::AddReference(CLibraryItem* item)
{
    // An item is listed once however often it is added, so one RemoveReference takes it out
    // completely.
    if (std::find(m_references.begin(), m_references.end(), item) == m_references.end())
        m_references.push_back(item);
}

void CSwc::RemoveReference(CLibraryItem* item)
{
    auto it = std::find(m_references.begin(), m_references.end(), item);
    if (it != m_references.end())
        m_references.erase(it);
}

void CSwc::SetDefinitions(const std::vector<CString>& names)
{
    // Names are added behind those already held and duplicates stay, so a second call extends the
    // list and does not replace it.
    m_definitions.insert(m_definitions.end(), names.begin(), names.end());
}

bool CSwc::HasDefinition(const CString& name) const
{
    return std::find(m_definitions.begin(), m_definitions.end(), name) != m_definitions.end();
}

void CSwc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSwcSchema << m_hash << static_cast<uint32_t>(m_bytes.size());
        if (!m_bytes.empty())
            ar.Write(m_bytes.data(), m_bytes.size());
        ar << static_cast<uint32_t>(m_definitions.size());
        for (const CString& name : m_definitions)
            ar << name;
        return;
    }
    uint8_t schema = 0;
    uint32_t count = 0;
    ar >> schema >> m_hash >> count;
    SwcCheckCount(ar, count);
    std::vector<uint8_t> bytes(count);
    if (count)
        ar.ReadExact(bytes.data(), bytes.size());
    // The member is replaced after the whole block was read, so data that ends early leaves the
    // old bytes in place.
    m_bytes = std::move(bytes);
    if (schema > kSwcSchema)
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    // A record of schema 0 ends after the bytes; reading on would take the next record's data for
    // names.
    if (schema == 0)
        return;
    uint32_t names = 0;
    ar >> names;
    SwcCheckCount(ar, names);
    for (uint32_t i = 0; i < names; ++i) {
        CString name;
        ar >> name;
        m_definitions.push_back(name);
    }
    if (schema == 1) {
        // Older records carry a second list that is read and dropped.
        uint32_t dropped = 0;
        ar >> dropped;
        SwcCheckCount(ar, dropped);
        for (uint32_t i = 0; i < dropped; ++i) {
            CString name;
            ar >> name;
        }
    }
}

CString CSwc::GetComponentName() const
{
    // The name comes from the first item that refers to the package and stays empty when there is
    // none.
    CString name;
    if (const CLibraryItem* item = GetFirstUser())
        item->GetNameForLibrary(name);
    return name;
}

namespace {

// The name of a file's bytes in a document: "swc-" and the hash, each unit
// that is not a letter or digit as "_" and four hexadecimal digits, so that
// no two hashes share a name; a missing or overlong hash gets a unique name.
CString SwcBinName(const CString& hash)
{
    CString binName;
    // With at most 40 units of up to five characters each, plus "swc-" and ".swc", a name made
    // from a hash never exceeds 208 characters.
    if (hash.IsEmpty() || hash.GetLength() > 40) {
        XKSUtilities::GetUniqueBinFilename(binName, CString(u"swc"));
        return binName;
    }
    std::u16string name = u"swc-";
    for (int i = 0; i < hash.GetLength(); ++i) {
        const char16_t c = hash[i];
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
            name += c;
        } else {
            // The hash "a/b" gives "swc-a_002fb.swc", as "/" is 002f. The underscore is itself
            // escaped, to "_005f", so a literal one cannot be mistaken for the start of an escape.
            static const char16_t* digits = u"0123456789abcdef";
            name += u'_';
            for (int shift = 12; shift >= 0; shift -= 4)
                name += digits[(c >> shift) & 15];
        }
    }
    return CString(name + u".swc");
}

// A handler call's answer: printed; false when it stops the writing.
bool SwcCallGoesOn(xqelt::QELTError* result)
{
    return !xqelt::PrintWriterResult(result);
}

}  // namespace

bool CSwc::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file)
{
    if (!handler)
        return false;
    // A plain name that is already set is kept, so a package read from a document folder is
    // written back under the same file name.
    if (m_binName.IsEmpty() || !IsPlainBinName(m_binName))
        m_binName = SwcBinName(m_hash);
    // The bytes are written before the element that names them, so a failed write leaves no
    // element pointing to an absent file. A package without bytes still gets its element, with an
    // empty href.
    if (!m_bytes.empty() &&
        !XKSUtilities::WriteBinaryToXKSPackage(file, m_binName, static_cast<const void*>(m_bytes.data()), m_bytes.size()))
        return false;
    const std::string hash = m_hash.ToUtf8();
    const std::string href = m_bytes.empty() ? std::string() : m_binName.ToUtf8();
    if (!SwcCallGoesOn(handler->startSwc(hash.c_str(), href.c_str())))
        return false;
    bool ok = true;
    if (!m_definitions.empty()) {
        if (!SwcCallGoesOn(handler->startProperty(static_cast<wadr::CXKSPropertyType>(5))))
            return false;
        for (const CString& name : m_definitions) {
            // An empty name ends the names there and fails the element.
            if (name.IsEmpty()) {
                // The loop ends but the calls below still close the property and the element, so
                // the output stays well nested although the result is false.
                ok = false;
                break;
            }
            if (!SwcCallGoesOn(handler->addClassDefinition(name.ToUtf8().c_str())))
                return false;
        }
        if (!SwcCallGoesOn(handler->endProperty(static_cast<wadr::CXKSPropertyType>(5))))
            return false;
    }
    if (!SwcCallGoesOn(handler->endSwc()))
        return false;
    return ok;
}

bool CSwc::ReadXKS(wadr::CXKSFile* file, const CString& hash, const CString& binName,
                   const std::vector<CString>& definitions)
{
    // The hash and the names are taken over even when the bytes cannot be read; the result tells
    // only whether bytes arrived.
    m_hash = hash;
    m_binName = binName;
    bool read = false;
    if (!binName.IsEmpty() && IsPlainBinName(binName)) {
        std::vector<uint8_t> bytes;
        if (XKSUtilities::ReadBinaryFromXKSPackage(file, binName, bytes) && !bytes.empty()) {
            m_bytes = std::move(bytes);
            read = true;
        }
    }
    // An emptied name makes WriteXKS derive a new one from the hash.
    if (!IsPlainBinName(binName))
        m_binName.Empty();
    SetDefinitions(definitions);
    return read;
}

void CSwc::RemoveSwcFromXksPackage(wadr::CXKSFile* file)
{
    // A name that is not one plain file name is never looked up, so nothing but an item directly
    // under the bin root can be deleted.
    if (!file || m_binName.IsEmpty() || !IsPlainBinName(m_binName))
        return;
    const std::string name = m_binName.ToUtf8();
    if (name.empty())
        return;
    wadr::IKSItem* item = nullptr;
    if (!file->findFolderItem(name.c_str(), item, wadr::kRootBin) && item)
        file->deleteFolder(item);
}

CSwcCache::~CSwcCache()
{
    ClearAll();
}

std::vector<CSwc*> CSwcCache::GetFiles() const
{
    // The pointers are borrowed: the vector may be kept, but its entries die with ClearAll.
    std::vector<CSwc*> files;
    files.reserve(m_map.size());
    for (const auto& [hash, swc] : m_map)
        files.push_back(swc);
    return files;
}

CSwc* CSwcCache::GetSwcForHash(const CString& hash) const
{
    auto it = m_map.find(hash);
    return it == m_map.end() ? nullptr : it->second;
}

CSwc* CSwcCache::AddSwcToCache(const CString& hash, CSwc* swc)
{
    // The cache takes ownership of the package in either case. When the hash is known the passed
    // object is deleted and the present entry returned, so callers must go on with the result and
    // not with their own pointer.
    auto it = m_map.find(hash);
    if (it != m_map.end()) {
        if (swc != it->second)
            delete swc;
        return it->second;
    }
    m_map.emplace(hash, swc);
    return swc;
}

namespace {

// The file's size and modification time; false when it cannot be asked.
bool SwcFileStamp(const CString& path, uint64_t& size, int64_t& time)
{
    std::error_code error;
    const std::filesystem::path file(path.ToUtf8());
    size = std::filesystem::file_size(file, error);
    if (error)
        return false;
    const auto stamp = std::filesystem::last_write_time(file, error);
    if (error)
        return false;
    time = static_cast<int64_t>(stamp.time_since_epoch().count());
    return true;
}

}  // namespace

CSwc* CSwcCache::GetSwcForPath(const CString& path, bool load)
{
    uint64_t size = 0;
    int64_t time = 0;
    // The stamp is taken before the file is read. If the file is changed in between, the memo
    // holds the older time, and the next call sees a difference and reads again.
    const bool stamped = SwcFileStamp(path, size, time);
    auto known = m_paths.find(path);
    if (known != m_paths.end()) {
        // Only while the file is the one that was read.
        if (stamped && known->second.size == size && known->second.time == time) {
            if (CSwc* swc = GetSwcForHash(known->second.hash))
                return swc;
        }
        // The memo is stale, or its package has left the map, as after ClearAll. It is removed
        // even when no loading is wanted.
        m_paths.erase(known);
    }
    if (!load)
        return nullptr;
    std::unique_ptr<CSwc> swc = ReadSwcFileUncached(path);
    if (!swc)
        return nullptr;
    const CString hash = swc->GetHash();
    // A size that differs from the bytes read means that the file changed after the stamp, so no
    // memo is kept and the next call reads it again.
    if (stamped && size == swc->GetBytes().size())
        m_paths[path] = PathMemo{hash, size, time};
    return AddSwcToCache(hash, swc.release());
}

CSwc* CSwcCache::CopySwc(const CSwc* swc)
{
    if (!swc)
        return nullptr;
    // The caller owns the copy, which is not entered in any cache. References and the bin name are
    // not carried over.
    auto* copy = new CSwc;
    copy->SetBytes(swc->GetBytes());
    copy->SetHash(swc->GetHash());
    copy->SetDefinitions(swc->GetDefinitions());
    return copy;
}

void CSwcCache::SwapInValidChars(CString& text)
{
    // "ab/c.d" becomes "ab_c-d". This cannot be undone, since "ab_c-d" itself gives the same text.
    text.Replace(u'/', u'_');
    text.Replace(u'.', u'-');
}

std::unique_ptr<CSwc> CSwcCache::ReadSwcFileUncached(const CString& path)
{
    if (path.IsEmpty())
        return nullptr;
    CFile file;
    if (!file.Open(path.GetString(), CFile::modeRead))
        return nullptr;
    const uint64_t length = file.GetLength();
    // Empty and oversized files are refused before the buffer is allocated.
    if (length == 0 || length > kMaxSwcFileSize)
        return nullptr;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (file.Read(bytes.data(), bytes.size()) != bytes.size())
        return nullptr;
    auto swc = std::make_unique<CSwc>();
    // The hash must be taken first, because the next line moves the bytes away.
    swc->SetHash(SketchUtilities::MD5HashData(bytes.data(), static_cast<unsigned long>(bytes.size())));
    swc->SetBytes(std::move(bytes));
    return swc;
}

void CSwcCache::AddReference(const CString& hash, CLibraryItem* item)
{
    // The item is noted without a lookup, since its package may not be loaded yet. The pointer is
    // borrowed and has to stay valid until the list is resolved.
    m_pending.emplace_back(hash, item);
}

void CSwcCache::ResolvePendingReferences()
{
    for (const auto& [hash, item] : m_pending) {
        if (CSwc* swc = GetSwcForHash(hash))
            swc->AddReference(item);
    }
    // References whose hash matched no entry are dropped here as well, so the packages must be in
    // the map before this runs.
    m_pending.clear();
}

void CSwcCache::RemoveAllReferences()
{
    for (auto& entry : m_map) {
        if (entry.second)
            entry.second->RemoveAllReferences();
    }
    // The flag stays set until the next save, by Serialize or WriteXKS, clears it.
    m_rebuilding = true;
}

void CSwcCache::RemoveAllReferences(wadr::CXKSFile* file)
{
    RemoveAllReferences();
    // The entries and their bytes stay in the map, so a following WriteXKS can put back the files
    // of those still in use.
    for (auto& entry : m_map) {
        if (entry.second)
            entry.second->RemoveSwcFromXksPackage(file);
    }
}

bool CSwcCache::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file)
{
    m_rebuilding = false;
    std::vector<CSwc*> used;
    for (auto& entry : m_map) {
        if (entry.second && entry.second->GetUsedForExport())
            used.push_back(entry.second);
    }
    // With nothing in use the write succeeds without an element, and even a null handler is
    // accepted.
    if (used.empty())
        return true;
    if (!handler || !SwcCallGoesOn(handler->startProperty(static_cast<wadr::CXKSPropertyType>(36))))
        return false;
    for (CSwc* swc : used) {
        if (!swc->WriteXKS(handler, file))
            return false;
    }
    return SwcCallGoesOn(handler->endProperty(static_cast<wadr::CXKSPropertyType>(36)));
}

bool CSwcCache::ReadXKS()
{
    ResolvePendingReferences();
    return true;
}

void CSwcCache::ClearAll()
{
    // The path memos and the waiting references stay. A memo whose package is gone does no harm,
    // as GetSwcForPath looks its hash up in the map again.
    for (auto& entry : m_map)
        delete entry.second;
    m_map.clear();
}

void CSwcCache::WriteEmptyRecord(CArchive& ar)
{
    // These are the same values Serialize stores when no package is in use, so a load reads them
    // as an empty cache.
    ar << kCacheSchema << uint32_t(0);
}

void CSwcCache::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The used entries are gathered first because their number stands before them in the
        // record.
        std::vector<CSwc*> used;
        for (auto& entry : m_map) {
            if (entry.second && entry.second->GetUsedForExport())
                used.push_back(entry.second);
        }
        ar << kCacheSchema << static_cast<uint32_t>(used.size());
        for (CSwc* swc : used)
            swc->Serialize(ar);
        m_rebuilding = false;
        return;
    }
    uint8_t schema = 0;
    uint32_t count = 0;
    ar >> schema >> count;
    SwcCheckCount(ar, count);
    for (uint32_t i = 0; i < count; ++i) {
        auto swc = std::make_unique<CSwc>();
        swc->Serialize(ar);
        const std::vector<uint8_t>& bytes = swc->GetBytes();
        // An entry without bytes is skipped, but only after its whole record was read, so the next
        // one starts at the right place.
        if (bytes.empty())
            continue;
        // Entered under what the bytes are, not what the record says.
        const CString hash = SketchUtilities::MD5HashData(bytes.data(), static_cast<unsigned long>(bytes.size()));
        swc->SetHash(hash);
        // A package that is already cached is kept as it is; the one just read is freed with its
        // definition names.
        if (GetSwcForHash(hash))
            continue;
        AddSwcToCache(hash, swc.release());
    }
    ResolvePendingReferences();
}

namespace {

// The hash as a file name part: "/" as "_", "." as "-", then letters,
// digits, "_" and "-" only.
std::string SwcFileStem(const CString& hash)
{
    // The hash "a/b.c" gives "a_b-c". Different hashes can end in one stem, which
    // WriteOutSingleSwcFile settles by numbering the files.
    CString swapped = hash;
    CSwcCache::SwapInValidChars(swapped);
    std::string stem;
    for (char c : swapped.ToUtf8())
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            stem += c;
    return stem.empty() ? std::string("component") : stem;
}

bool SameBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    // The status is that of the path itself, so a symbolic link never counts as the same file.
    // Comparing sizes first avoids reading files that cannot match.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)) ||
        std::filesystem::file_size(path, error) != bytes.size())
        return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return held == bytes;
}

// Creates the file (never one that exists, never through a link) and writes
// the bytes; a file left half written is removed.
bool WriteNewFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only on closing, so a failed close counts as a
    // failed write and the file is removed.
    const bool closed = ::close(fd) == 0;
    if (done == bytes.size() && closed)
        return true;
    std::error_code error;
    std::filesystem::remove(path, error);
    return false;
}

}  // namespace

bool CSwcCache::WriteOutSingleSwcFile(const CSwc* swc, const CString& folder)
{
    if (!swc || folder.IsEmpty())
        return false;
    const std::filesystem::path target(folder.ToUtf8());
    std::error_code error;
    const std::string stem = SwcFileStem(swc->GetHash());
    // The names tried are "stem.swc", "stem_1.swc" and so on up to "stem_999.swc". A file that
    // already holds the same bytes ends the search with success, so repeated exports to one folder
    // add no duplicates.
    for (int n = 0; n < 1000; ++n) {
        const std::filesystem::path path = target / (stem + (n ? "_" + std::to_string(n) : std::string()) + ".swc");
        if (SameBytes(path, swc->GetBytes()) || WriteNewFile(path, swc->GetBytes()))
            return true;
        // Taken by another file (or not writable at all).
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            return false;
    }
    return false;
}

int CSwcCache::WriteOutSwcFiles(CDocumentModel* document, const CString& folder)
{
    CSwcCache* cache = document ? document->GetSwcCacheIfAny() : nullptr;
    if (!cache || folder.IsEmpty())
        return 0;
    std::error_code error;
    // The error is not examined here: without a usable folder the writes below fail and the result
    // is 0.
    std::filesystem::create_directories(std::filesystem::path(folder.ToUtf8()), error);
    int written = 0;
    // Every cached package is written, whether or not it is used for export, and files that were
    // already there with the same bytes are counted too.
    for (CSwc* swc : cache->GetFiles())
        written += WriteOutSingleSwcFile(swc, folder) ? 1 : 0;
    return written;
}
