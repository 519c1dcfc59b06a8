/*
 * Holds the bytes of one SWF movie and moves them between memory, plain files, component packages,
 * the binary archive and the document folder. Getters such as GetSwfData, and the writers, first
 * run ProcessDeferredSwcLoad, so a movie known by its package path turns into one with bytes on
 * first need. The byte pointer, its count and the ownership flag belong together: DropBytes resets
 * them as one, and replaced bytes are freed just when the flag says they are owned. The change
 * count ties the cached hash to the content it was computed from, so code that alters the content
 * must raise the count or clear m_hashValid.
 */
#include "Components/SmartClipMovie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Components/ComponentDefinition.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Hashing.h"
#include "Utility/PathUtilities.h"
#include "XKS/XKSConversions.h"
#include "minizip/ZipArchive.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "revozodod/FileSupport.h"

namespace {

constexpr KsaSchemaVersion kMovieSchemas[] = {{0, 6}, {1, 6}, {2, 6}, {3, 7}};

bool IsWebMovieName(const CString& name)
{
    CString lower = name;
    lower.MakeLower();
    return lower.Find(u"http://") == 0 || lower.Find(u"https://") == 0;
}

char* NewMovieNameUtf8(const CString& text)
{
    const std::string utf8 = text.ToUtf8();
    char* copy = new char[utf8.size() + 1];
    std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
    return copy;
}

// Zero bytes give null instead of an empty allocation. Callers rely on this when they set the
// count to 0 for a null result.
unsigned char* CopyMovieBytes(const unsigned char* bytes, uint32_t count)
{
    if (!bytes || count == 0)
        return nullptr;
    auto* copy = new unsigned char[count];
    std::memcpy(copy, bytes, count);
    return copy;
}

} // namespace

const KsaSchemaTable CSmartClipMovie::verArray{kMovieSchemas};

bool HasSwfSignature(const unsigned char* bytes, size_t count)
{
    if (!bytes || count < 3 || bytes[1] != 'W' || bytes[2] != 'S')
        return false;
    return bytes[0] == 'F' || bytes[0] == 'C' || bytes[0] == 'Z';
}

bool ReadComponentFile(const CString& path, uint32_t maxBytes, bool swf, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (path.IsEmpty())
        return false;
    const std::string name = path.ToUtf8();
    // Non-blocking, so that a pipe or a device named by a document cannot
    // hold the program; the kind is checked on the open file.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<uint64_t>(info.st_size) <= maxBytes;
    if (ok) {
        // The size comes from the file, so the allocation can fail. The exception is caught here
        // because the descriptor still has to be closed below.
        try {
            bytes.resize(static_cast<size_t>(info.st_size));
        } catch (...) {
            ok = false;
        }
    }
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means that the file ended before the size measured above, for example because it
        // was cut short meanwhile. That counts as a failure, so a partial content is never
        // returned.
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // An empty file passes without the signature test and gives true with no bytes; with the test
    // it fails, as fewer than three bytes carry no signature.
    if (ok && swf && !HasSwfSignature(bytes.data(), bytes.size()))
        ok = false;
    if (!ok)
        bytes.clear();
    return ok;
}

CSmartClipMovie::CSmartClipMovie() = default;

// Delegating to the default constructor gives the members their initial values first; the
// assignment starts with DropBytes, which reads the byte pointer and the ownership flag.
CSmartClipMovie::CSmartClipMovie(const CSmartClipMovie& other) : CSmartClipMovie()
{
    *this = other;
}

CSmartClipMovie& CSmartClipMovie::operator=(const CSmartClipMovie& other)
{
    if (this == &other)
        return *this;
    // This also empties the deferred path, which is why the other movie's path is copied at the
    // end. The copy made below is this movie's own even when the other one merely shares its
    // bytes.
    DropBytes();
    ++m_changeCount;
    m_documentPage = other.m_documentPage;
    m_swfPage = other.m_swfPage;
    m_fileName = other.m_fileName;
    if (other.m_bytes && other.m_byteCount > 0) {
        m_bytes = CopyMovieBytes(other.m_bytes, other.m_byteCount);
        m_byteCount = other.m_byteCount;
        m_ownsBytes = true;
    }
    ++m_changeCount;
    m_deferredSwcPath = other.m_deferredSwcPath;
    return *this;
}

CSmartClipMovie::~CSmartClipMovie()
{
    DropBytes();
}

void CSmartClipMovie::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCSmartClipMovie(this);
}

void CSmartClipMovie::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCSmartClipMovie(this);
}

bool CSmartClipMovie::operator==(const CSmartClipMovie& other) const
{
    if (m_fileName != other.m_fileName || m_byteCount != other.m_byteCount)
        return false;
    return m_byteCount == 0 || std::memcmp(m_bytes, other.m_bytes, m_byteCount) == 0;
}

// The deferred path goes with the bytes, since a pending load would otherwise replace whatever is
// set next. The file name, the pages and the change count stay, so callers raise the count
// themselves.
void CSmartClipMovie::DropBytes()
{
    if (m_bytes && m_ownsBytes)
        delete[] m_bytes;
    m_bytes = nullptr;
    m_byteCount = 0;
    m_ownsBytes = true;
    m_deferredSwcPath.Empty();
    m_hashValid = false;
}

void CSmartClipMovie::SetFileName(const CString& name)
{
    m_fileName = name;
    ++m_changeCount;
}

void CSmartClipMovie::SetDocumentPage(CDocumentPage* page)
{
    m_documentPage = page;
    ++m_changeCount;
}

void CSmartClipMovie::SetSwfPage(CSwfPage* page)
{
    m_swfPage = page;
    ++m_changeCount;
}

void CSmartClipMovie::SetSwfData(unsigned char* bytes, unsigned int count, bool copy)
{
    // The caller's buffer may be the movie's own.
    if (!(bytes == m_bytes && !copy)) {
        // The copy is made before the old bytes are dropped, because the source may lie in the
        // buffer that DropBytes frees.
        unsigned char* taken = copy ? CopyMovieBytes(bytes, count) : bytes;
        DropBytes();
        m_bytes = taken;
    }
    m_byteCount = m_bytes ? count : 0;
    m_ownsBytes = true;
    // The same buffer may have been handed in again with other content, so the raised count is
    // what makes GetHash compute anew in that case.
    m_changeCount += 2;
}

// The file is read into a local vector first, so a refused file leaves the bytes, the hash and a
// pending package path as they were.
bool CSmartClipMovie::ReadSWFFromFile(const CString& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadComponentFile(path, kMaxComponentMovieBytes, true, bytes))
        return false;
    DropBytes();
    m_bytes = CopyMovieBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    m_byteCount = static_cast<uint32_t>(bytes.size());
    m_changeCount += 2;
    return true;
}

void CSmartClipMovie::ClearSwfData()
{
    DropBytes();
    ++m_changeCount;
}

void CSmartClipMovie::TransferData(CSmartClipMovie& from, bool share)
{
    if (&from == this)
        return;
    // True when both movies already point to one buffer. It must not be dropped then, as the
    // pointer taken from the other movie below would be left dangling.
    const bool same = m_bytes != nullptr && m_bytes == from.m_bytes;
    if (!same) {
        DropBytes();
        ++m_changeCount;
    }
    m_documentPage = from.m_documentPage;
    m_swfPage = from.m_swfPage;
    m_fileName = from.m_fileName;
    m_bytes = from.m_bytes;
    m_byteCount = from.m_byteCount;
    if (share) {
        // One buffer already in common keeps its owner.
        if (!same)
            m_ownsBytes = m_bytes == nullptr;
    } else {
        // The bytes change hands with their owner: a movie that only shared
        // them does not make this one free them a second time.
        m_ownsBytes = same ? (m_ownsBytes || from.m_ownsBytes) : from.m_ownsBytes;
        from.m_bytes = nullptr;
        from.m_byteCount = 0;
        from.m_ownsBytes = true;
        from.m_hashValid = false;
        ++from.m_changeCount;
    }
    m_hashValid = false;
    ++m_changeCount;
    m_deferredSwcPath = from.m_deferredSwcPath;
}

const unsigned char* CSmartClipMovie::GetSwfData()
{
    ProcessDeferredSwcLoad();
    return m_bytes;
}

unsigned int CSmartClipMovie::GetSwfLength()
{
    ProcessDeferredSwcLoad();
    return m_byteCount;
}

bool CSmartClipMovie::IsSwfEmbedded()
{
    ProcessDeferredSwcLoad();
    return m_bytes != nullptr && m_byteCount > 0;
}

bool CSmartClipMovie::SwfExists()
{
    ProcessDeferredSwcLoad();
    if (m_bytes && m_byteCount > 0)
        return true;
    return !GetFullPath().IsEmpty();
}

CString CSmartClipMovie::GetFullPath() const
{
    // The document page decides when both pages are set; the SWF page is used as the owner only
    // without it.
    const CLibraryItem* item = m_documentPage ? static_cast<const CLibraryItem*>(m_documentPage)
                                              : static_cast<const CLibraryItem*>(m_swfPage);
    CDocumentModel* doc = item ? item->GetDocModel() : nullptr;
    if (!doc || m_fileName.IsEmpty())
        return CString();
    // The replacement works on a copy, so the stored name keeps its spelling. "clips\a.swf"
    // becomes "clips/a.swf", while "Disk:clips:a.swf" becomes "Disk/clips/a.swf" and is then
    // resolved as a relative name.
    CString name = m_fileName;
    name.Replace(u"\\", u"/");
    name.Replace(u":", u"/");
    auto found = [](const CString& path) {
        const revozodod::filesupport::File file{path.GetString()};
        return file.Exists() ? CString(file.FullPath()) : CString();
    };
    if (name.GetLength() > 0 && name[0] == u'/') {
        if (CString path = found(name); !path.IsEmpty())
            return path;
    }
    const CString& docPath = doc->GetPathName();
    if (!docPath.IsEmpty()) {
        CString resolved;
        CreateFullPath(&resolved, docPath, name);
        if (CString path = found(resolved); !path.IsEmpty())
            return path;
    }
    // The file name at the end fills the position that the document's own name has in the call
    // above; it is a base for resolving and is not itself looked up.
    const CString libraries = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig) +
                              CString(u"libraries/dummy.ksa");
    CString resolved;
    CreateFullPath(&resolved, libraries, name);
    if (CString path = found(resolved); !path.IsEmpty())
        return path;
    return CString();
}

CString CSmartClipMovie::GetHash()
{
    // The hash covers the bytes as they stand and does not start a pending load. It is computed
    // again when the change count has moved since the last time, or when the flag was cleared
    // without a new count.
    if (!m_hashValid || m_hashChangeCount != m_changeCount) {
        m_hash = SketchUtilities::MD5HashData(m_bytes, m_bytes ? m_byteCount : 0);
        m_hashChangeCount = m_changeCount;
        m_hashValid = true;
    }
    return m_hash;
}

void CSmartClipMovie::ProcessDeferredSwcLoad()
{
    if (m_deferredSwcPath.IsEmpty())
        return;
    // A copy is needed because DropBytes below empties the member.
    const CString swcPath = m_deferredSwcPath;
    if (!m_fileName.IsEmpty()) {
        CZipFile zip;
        unsigned char* data = nullptr;
        unsigned int size = 0;
        // Only a package that is a regular file is opened, and only a movie
        // taken from it.
        struct stat info {};
        const std::string name = swcPath.ToUtf8();
        if (::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && zip.Open(swcPath) &&
            zip.UnzipToBuffer(m_fileName, data, size)) {
            if (size > 0 && size <= kMaxComponentMovieBytes && HasSwfSignature(data, size)) {
                DropBytes();
                m_bytes = data;
                m_byteCount = size;
                ++m_changeCount;
                // Until now the file name was the entry's name inside the package. It is replaced
                // once the bytes are held, and a failed unpacking leaves it alone.
                m_fileName = SketchUtilities::GetTemporaryFilename(CString(u"swf"));
                // The movie owns the buffer from here on; the null keeps the delete[] below from
                // freeing it.
                data = nullptr;
            }
            delete[] data;
        }
    }
    if (m_swfPage && m_swfPage->GetActionScriptVersion() >= 3) {
        try {
            m_swfPage->ProcessDeferredSwcLoadAS3();
        } catch (int) {
            // The page keeps its own failure; the movie stands as it is.
        }
    }
    // Cleared on success and failure alike, which is what limits the load to one attempt.
    m_deferredSwcPath.Empty();
}

// ----- The binary record -----------------------------------------------------

void CSmartClipMovie::SerializeCString(CArchive& ar, int schema, CString& text)
{
    CKsaVersion::SerializeCString(ar, schema, text, verArray, m_UnicodeKSAVersion);
}

void CSmartClipMovie::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The pending load runs before anything is written, because it can change both the file
        // name and the byte count of the record.
        ProcessDeferredSwcLoad();
        const uint8_t schema = CKsaVersion::SchemaForStore(verArray, ar);
        ar << schema;
        SerializeCString(ar, schema, m_fileName);
        ar << m_byteCount;
        if (m_byteCount > 0)
            ar.Write(m_bytes, m_byteCount);
        ar << int32_t{0};
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    // The old content goes before the schema is checked, so a refused or damaged record leaves a
    // movie without bytes and not the previous one.
    m_fileName.Empty();
    DropBytes();
    ++m_changeCount;
    CKsaVersion::CheckSchema(verArray, schema);
    if (schema >= 1) {
        SerializeCString(ar, schema, m_fileName);
        if (IsWebMovieName(m_fileName))
            m_fileName.Empty();
        uint32_t count = 0;
        ar >> count;
        // In pieces: a damaged count ends at the end of the data, not in a
        // huge allocation.
        std::vector<uint8_t> bytes;
        // A count of 150000 is read as 65536, 65536 and 18928 bytes. If the data ends early,
        // ReadExact leaves by an exception while the bytes are still in the local vector, so the
        // movie holds no part of them.
        while (bytes.size() < count) {
            uint8_t chunk[65536];
            const size_t n = std::min<size_t>(count - bytes.size(), sizeof chunk);
            ar.ReadExact(chunk, n);
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        m_bytes = CopyMovieBytes(bytes.data(), count);
        m_byteCount = m_bytes ? count : 0;
    }
    if (schema >= 2) {
        int32_t reserved = 0;
        ar >> reserved;
    }
    ++m_changeCount;
}

// ----- The document folder ---------------------------------------------------

bool CSmartClipMovie::WriteXKSInternalClip(wadr::CXKSFile* file, char*& name)
{
    ProcessDeferredSwcLoad();
    if (!m_bytes || m_byteCount == 0)
        return false;
    if (m_binName.IsEmpty())
        XKSUtilities::GetUniqueBinFilename(m_binName, CString(u"swf"));
    // The name is allocated before the write is tried, so the caller has a string to release even
    // when the result is false.
    name = NewMovieNameUtf8(m_binName);
    try {
        return XKSUtilities::WriteBinaryToXKSPackage(file, m_binName, m_bytes, m_byteCount);
    } catch (...) {
        return false;
    }
}

bool CSmartClipMovie::ReadXKSInternalClip(wadr::CXKSFile* file, const char* name)
{
    if (!name)
        return false;
    const CString binName = CString::FromUtf8(name);
    if (!IsPlainBinName(binName))
        return false;
    // The new bin name is kept even when the read below fails; only the bytes depend on its
    // success.
    m_binName = binName;
    std::vector<uint8_t> bytes(m_bytes, m_bytes + m_byteCount);
    if (!XKSUtilities::ReadBinaryFromXKSPackage(file, m_binName, bytes) || bytes.size() > UINT32_MAX)
        return false;
    unsigned char* taken = CopyMovieBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (m_bytes && m_ownsBytes)
        delete[] m_bytes;
    m_bytes = taken;
    m_byteCount = taken ? static_cast<uint32_t>(bytes.size()) : 0;
    m_ownsBytes = true;
    // The change count is not raised here, so clearing this flag is what keeps GetHash from
    // returning the hash of the old bytes.
    m_hashValid = false;
    return true;
}

bool CSmartClipMovie::WriteXKSExternalClip(char*& name)
{
    ProcessDeferredSwcLoad();
    name = m_fileName.IsEmpty() ? nullptr : NewMovieNameUtf8(m_fileName);
    return name != nullptr;
}

bool CSmartClipMovie::ReadXKSExternalClip(const char* name)
{
    // A null name leaves the present file name in place, and the result then tells whether there
    // is one.
    if (name) {
        m_fileName = CString::FromUtf8(name);
        if (IsWebMovieName(m_fileName))
            m_fileName.Empty();
    }
    return !m_fileName.IsEmpty();
}
