/*
 * Moves bytes between a file and typed values through one buffer, and builds on that a format for
 * counts, texts, classes and graphs of objects. Classes and objects draw numbers from one shared
 * counter; the writer remembers them in maps, the reader in an array, and a later mention is
 * stored as the number alone. Both sides therefore have to take numbers at the same points of the
 * stream. Format errors are raised as CArchiveException, and after a failed ReadObject the archive
 * gives out no more objects. Close has to be called to learn of write errors.
 */
#include "mivrel/Archive.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

// The first word of a reference tells its kind: 0 is null, 0xFFFF a class described in full,
// 0x7FFF a number that follows in 32 bits. Otherwise the top bit separates classes from objects,
// so class 5 is 0x8005 and object 5 is 0x0005.
constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
// Short numbers end at 0x7FFE: class number 0x7FFF with the class bit set would read as 0xFFFF,
// the new-class tag.
constexpr uint16_t kLongTag = 0x7FFF;
constexpr uint32_t kLongClassTag = 0x80000000u;
// Highest number the counter may hand out; past it the long form would
// collide with the class flag.
constexpr uint32_t kMaxMapCount = 0x3FFFFFFE;
// Longest registered class name read from an archive.
constexpr uint16_t kMaxClassNameLength = 255;
// Texts are read in slices of this many bytes, so a damaged length cannot
// make the reader reserve memory the data does not back.
constexpr size_t kReadSlice = 64 * 1024;

} // namespace

// Keyed by address, so an object must stay alive until storing ends: a new one at a reused address
// would be written as a reference to the old one.
struct CArchive::StoreMaps
{
    std::unordered_map<const CObject*, uint32_t> objects;
    std::unordered_map<const CRuntimeClass*, uint32_t> classes;
};

// Counts one level of object nesting for as long as a record is read or written.
class CArchiveDepthGuard
{
public:
    CArchiveDepthGuard(int& depth, int maxDepth) : m_depth(depth)
    {
        // Checked before the increment: a constructor that throws runs no destructor, so the count
        // stays balanced. With a limit of 64, depths 0 to 63 pass and the 65th level fails.
        if (depth >= maxDepth)
            AfxThrowArchiveException(CArchiveException::tooDeep, nullptr);
        ++m_depth;
    }
    ~CArchiveDepthGuard() { --m_depth; }
    CArchiveDepthGuard(const CArchiveDepthGuard&) = delete;
    CArchiveDepthGuard& operator=(const CArchiveDepthGuard&) = delete;

private:
    int& m_depth;
};

CArchive::CArchive(CFile* file, unsigned mode, int bufferSize, void*)
    : m_file(file), m_loading((mode & load) != 0), m_noFlushOnDelete((mode & bNoFlushOnDelete) != 0)
{
    // Zero and negative sizes also become 128, since the maximum is taken before the cast.
    m_buffer.resize(static_cast<size_t>(std::max(bufferSize, 128)));
    // The tag 0 means null, so number 0 cannot name an entry and gets a placeholder slot.
    m_loadArray.resize(1);
    if (!m_loading)
        m_store = std::make_unique<StoreMaps>();
}

CArchive::~CArchive()
{
    // While loading, nothing is given back to the file here; that takes Flush or Close. With
    // bNoFlushOnDelete, bytes still buffered are dropped.
    if (!m_closed && m_file && !m_loading && !m_noFlushOnDelete) {
        try {
            FlushBuffer();
        } catch (...) {
            // A destructor cannot report; Close reports write failures.
        }
    }
}

void CArchive::Fail(int cause) const
{
    // Close and Abort clear m_file, so a failure after them carries no file name.
    CString name = m_file ? m_file->GetFilePath() : CString();
    AfxThrowArchiveException(cause, name.IsEmpty() ? nullptr : name.GetString());
}

void CArchive::CheckStoring() const
{
    if (m_closed || !m_file)
        Fail(CArchiveException::genericException);
    if (m_loading)
        Fail(CArchiveException::readOnly);
}

void CArchive::CheckLoading() const
{
    if (m_closed || !m_file)
        Fail(CArchiveException::genericException);
    if (!m_loading)
        Fail(CArchiveException::writeOnly);
}

void CArchive::FlushBuffer()
{
    if (m_bufferPos > 0) {
        size_t n = m_bufferPos;
        // Emptied before the write: if the file throws, a later flush, such as the destructor's,
        // does not send the same bytes again.
        m_bufferPos = 0;
        m_file->Write(m_buffer.data(), n);
    }
}

void CArchive::Flush()
{
    if (m_closed || !m_file)
        return;
    if (m_loading) {
        // Give back what was read ahead, so the file stands right after the
        // last byte taken from the archive.
        size_t unread = m_bufferEnd - m_bufferPos;
        // With 256 bytes buffered and 100 of them taken, the file moves back by 156.
        m_bufferPos = m_bufferEnd = 0;
        if (unread > 0)
            m_file->Seek(-static_cast<int64_t>(unread), CFile::current);
        // The end seen earlier may no longer hold after a seek, so the next Read has to ask the
        // file again.
        m_eof = false;
    } else {
        FlushBuffer();
    }
}

void CArchive::Close()
{
    if (m_closed)
        return;
    // If this throws, the archive stays open with m_file still set. The file itself is not closed
    // here.
    Flush();
    m_closed = true;
    m_file = nullptr;
}

// Drops buffered bytes without touching the file. Later reads and writes then fail, and the
// destructor has nothing to flush.
void CArchive::Abort()
{
    m_closed = true;
    m_file = nullptr;
    m_bufferPos = m_bufferEnd = 0;
}

// Returns fewer bytes than asked at the end of the data instead of failing; ReadExactThroughFile
// turns a short count into an error.
size_t CArchive::Read(void* buffer, size_t count)
{
    CheckLoading();
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        if (m_bufferPos == m_bufferEnd) {
            if (m_eof)
                break;
            size_t remaining = count - done;
            // The buffer is empty here, so a large rest can go straight to the caller's memory in
            // the right order. With a 256-byte buffer holding 10 bytes, a request for 1000 copies
            // 10 and reads 990 directly. A short direct read counts as the end of the data.
            if (remaining >= m_buffer.size()) {
                size_t n = m_file->Read(out + done, remaining);
                done += n;
                if (n < remaining)
                    m_eof = true;
                break;
            }
            size_t n = m_file->Read(m_buffer.data(), m_buffer.size());
            m_bufferPos = 0;
            m_bufferEnd = n;
            // A partly filled buffer is not yet the end; that is settled when a refill brings
            // nothing.
            if (n == 0) {
                m_eof = true;
                break;
            }
        }
        size_t n = std::min(m_bufferEnd - m_bufferPos, count - done);
        std::memcpy(out + done, m_buffer.data() + m_bufferPos, n);
        m_bufferPos += n;
        done += n;
    }
    return done;
}

void CArchive::ReadExactThroughFile(void* buffer, size_t count)
{
    if (Read(buffer, count) != count)
        Fail(CArchiveException::endOfFile);
}

void CArchive::WriteThroughFile(const void* buffer, size_t count)
{
    CheckStoring();
    // Compared by subtraction so that a huge count cannot overflow a sum; this relies on
    // m_bufferPos not exceeding the buffer size.
    if (count <= m_buffer.size() - m_bufferPos) {
        std::memcpy(m_buffer.data() + m_bufferPos, buffer, count);
        m_bufferPos += count;
        return;
    }
    // Older bytes go out first to keep the stream in order. With 200 of 256 bytes used, a write of
    // 100 flushes the 200 and starts the buffer anew, while one of 256 or more bypasses it.
    FlushBuffer();
    if (count >= m_buffer.size()) {
        m_file->Write(buffer, count);
    } else {
        std::memcpy(m_buffer.data(), buffer, count);
        m_bufferPos = count;
    }
}

// Counts and texts.

void CArchive::WriteCount(size_t count)
{
    // 0xFFFF is the escape for the long form: 65534 takes two bytes, 65535 is written as 0xFFFF
    // and then its 32-bit value.
    if (count < 0xFFFF) {
        *this << static_cast<uint16_t>(count);
    } else {
        if (count > 0xFFFFFFFFu)
            Fail(CArchiveException::bufferFull);
        *this << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(count);
    }
}

size_t CArchive::ReadCount()
{
    uint16_t word;
    *this >> word;
    if (word != 0xFFFF)
        return word;
    uint32_t dword;
    *this >> dword;
    // This is whatever the data claims, up to 4294967295, so a caller should not reserve memory by
    // it.
    return dword;
}

void CArchive::WriteStringLength(size_t length, bool wide)
{
    if (wide)
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFE);
    // The top values of the short forms serve as escapes: 254 is one byte, 255 becomes 0xFF and a
    // 16-bit 255, and 65534 needs the 32-bit form because 0xFFFE is the UTF-16 marker. The length
    // counts code units, not bytes.
    if (length < 0xFF) {
        *this << static_cast<uint8_t>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(length);
    } else if (length < 0xFFFFFFFFu) {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(length);
    } else {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(0xFFFFFFFFu)
              << static_cast<uint64_t>(length);
    }
}

size_t CArchive::ReadStringLength(bool& wide)
{
    wide = false;
    for (;;) {
        uint8_t byte;
        *this >> byte;
        if (byte < 0xFF)
            return byte;
        uint16_t word;
        *this >> word;
        if (word == 0xFFFE) {
            // The UTF-16 marker comes once, before the length.
            if (wide)
                Fail(CArchiveException::genericException);
            wide = true;
            continue;
        }
        if (word < 0xFFFE)
            return word;
        uint32_t dword;
        *this >> dword;
        if (dword < 0xFFFFFFFFu)
            return dword;
        uint64_t qword;
        *this >> qword;
        // Half the range leaves room to double the length for two-byte units without wrapping
        // size_t.
        if (qword > SIZE_MAX / 2)
            Fail(CArchiveException::endOfFile);
        return static_cast<size_t>(qword);
    }
}

CArchive& CArchive::operator<<(const CString& s)
{
    size_t n = static_cast<size_t>(s.GetLength());
    WriteStringLength(n, true);
    const char16_t* p = s.GetString();
    uint8_t chunk[512];
    size_t i = 0;
    while (i < n) {
        size_t k = 0;
        // The low byte goes first whatever the byte order of the machine: u'A' becomes 41 00. A
        // chunk holds 256 units, so 600 go out as 256, 256 and 88.
        for (; k < sizeof chunk / 2 && i < n; ++k, ++i) {
            chunk[2 * k] = static_cast<uint8_t>(p[i]);
            chunk[2 * k + 1] = static_cast<uint8_t>(p[i] >> 8);
        }
        Write(chunk, 2 * k);
    }
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    bool wide = false;
    size_t length = ReadStringLength(wide);
    // Read in slices through a small buffer, so that a damaged length costs
    // no more memory than the data that is there.
    std::u16string text;
    text.reserve(std::min(length, kReadSlice));
    uint8_t slice[1024];
    const size_t unitSize = wide ? 2 : 1;
    size_t remaining = length;
    while (remaining > 0) {
        // A slice holds 1024 narrow or 512 wide units, so 3000 narrow ones arrive as 1024, 1024
        // and 952.
        const size_t units = std::min(remaining, sizeof slice / unitSize);
        ReadExact(slice, units * unitSize);
        const size_t at = text.size();
        text.resize(at + units);
        char16_t* out = text.data() + at;
        if (wide) {
            for (size_t i = 0; i < units; ++i)
                out[i] = static_cast<char16_t>(slice[2 * i] | (slice[2 * i + 1] << 8));
        } else {
            // The 8-bit form is taken as Latin-1.
            for (size_t i = 0; i < units; ++i)
                out[i] = static_cast<char16_t>(slice[i]);
        }
        remaining -= units;
    }
    // Assigned after the last slice, so a read that fails midway leaves the caller's text as it
    // was.
    s = CString(std::move(text));
    return *this;
}

// Classes and objects.

uint32_t CArchive::NextIndex()
{
    if (m_mapCount >= kMaxMapCount)
        Fail(CArchiveException::badIndex);
    return m_mapCount++;
}

void CArchive::WriteClass(const CRuntimeClass* runtimeClass)
{
    CheckStoring();
    // The reader finds a class by its registered name and checks its schema, so a class lacking
    // either cannot be stored.
    if (!runtimeClass || runtimeClass->m_wSchema == CRuntimeClass::kNoSchema || !runtimeClass->m_lpszRegisteredName)
        Fail(CArchiveException::badClass);
    auto it = m_store->classes.find(runtimeClass);
    if (it != m_store->classes.end()) {
        uint32_t index = it->second;
        // Class 5 becomes the single word 0x8005; class 0x7FFF becomes 0x7FFF followed by
        // 0x80007FFF.
        if (index < kLongTag)
            *this << static_cast<uint16_t>(kClassTag | index);
        else
            *this << kLongTag << static_cast<uint32_t>(kLongClassTag | index);
        return;
    }
    size_t nameLength = std::strlen(runtimeClass->m_lpszRegisteredName);
    if (nameLength == 0 || nameLength > kMaxClassNameLength)
        Fail(CArchiveException::badClass);
    *this << kNewClassTag << runtimeClass->GetSchemaNumber() << static_cast<uint16_t>(nameLength);
    Write(runtimeClass->m_lpszRegisteredName, nameLength);
    // The number is taken after the class description and before the object's own number. With the
    // counter at 5, the first object of a new class uses 5 for the class and 6 for itself, and the
    // reader counts alike.
    m_store->classes.emplace(runtimeClass, NextIndex());
}

void CArchive::WriteObject(const CObject* object)
{
    CheckStoring();
    if (!object) {
        *this << kNullTag;
        return;
    }
    // An object met before is written as its number, which keeps shared objects single and lets
    // cycles end. Such references do not count towards the depth limit.
    auto it = m_store->objects.find(object);
    if (it != m_store->objects.end()) {
        uint32_t index = it->second;
        if (index < kLongTag)
            *this << static_cast<uint16_t>(index);
        else
            *this << kLongTag << index;
        return;
    }
    CArchiveDepthGuard guard(m_depth, m_maxDepth);
    WriteClass(object->GetRuntimeClass());
    // The object takes its number before its record, so that the record can
    // refer back to it.
    m_store->objects.emplace(object, NextIndex());
    const_cast<CObject*>(object)->Serialize(*this);
}

// Has three outcomes: null sets isNull, a reference to a stored object sets object, and otherwise
// the class of a new record is returned with its stored schema.
const CRuntimeClass* CArchive::ReadClassOrObject(const CRuntimeClass* expected, unsigned* schema, CObject** object,
    bool* isNull)
{
    *object = nullptr;
    *isNull = false;
    uint16_t tag;
    *this >> tag;

    uint32_t classIndex = 0;
    uint32_t objectIndex = 0;
    if (tag == kNullTag) {
        *isNull = true;
        return nullptr;
    } else if (tag == kLongTag) {
        uint32_t dword;
        *this >> dword;
        if (dword & kLongClassTag)
            classIndex = dword & ~kLongClassTag;
        else
            objectIndex = dword;
        if (classIndex == 0 && objectIndex == 0)
            Fail(CArchiveException::badIndex);
    } else if (tag == kNewClassTag) {
        uint16_t storedSchema;
        uint16_t nameLength;
        *this >> storedSchema >> nameLength;
        if (nameLength == 0 || nameLength > kMaxClassNameLength)
            Fail(CArchiveException::badClass);
        char name[kMaxClassNameLength + 1];
        ReadExact(name, nameLength);
        name[nameLength] = '\0';
        const CRuntimeClass* found = CRuntimeClass::FromName(name);
        if (!found || found->m_wSchema == CRuntimeClass::kNoSchema)
            Fail(CArchiveException::badClass);
        // A versionable class accepts an older or newer stored schema and can ask for it through
        // GetObjectSchema; others must match exactly.
        if (!found->IsVersionable() && storedSchema != found->GetSchemaNumber())
            Fail(CArchiveException::badSchema);
        uint32_t index = NextIndex();
        m_loadArray.resize(m_mapCount);
        m_loadArray[index].runtimeClass = found;
        m_loadArray[index].schema = storedSchema;
        if (expected && !found->IsDerivedFrom(expected))
            Fail(CArchiveException::badClass);
        *schema = storedSchema;
        return found;
    } else if (tag & kClassTag) {
        // 0xFFFF has this bit too, so the new-class tag has to be tested earlier.
        classIndex = tag & ~kClassTag;
    } else {
        objectIndex = tag;
    }

    if (classIndex != 0) {
        // Classes and objects share the array, so a number that belongs to an object has no
        // runtimeClass and is refused here.
        if (classIndex >= m_loadArray.size() || !m_loadArray[classIndex].runtimeClass)
            Fail(CArchiveException::badIndex);
        const LoadEntry& entry = m_loadArray[classIndex];
        if (expected && !entry.runtimeClass->IsDerivedFrom(expected))
            Fail(CArchiveException::badClass);
        *schema = entry.schema;
        return entry.runtimeClass;
    }
    if (objectIndex >= m_loadArray.size() || !m_loadArray[objectIndex].object || m_loadArray[objectIndex].dead)
        Fail(CArchiveException::badIndex);
    const LoadEntry& entry = m_loadArray[objectIndex];
    CObject* found = entry.object;
    // The class noted at creation is preferred, which answers without calling into the object.
    if (expected && !(entry.objectClass ? entry.objectClass->IsDerivedFrom(expected) : found->IsKindOf(expected)))
        Fail(CArchiveException::badClass);
    *object = found;
    return nullptr;
}

// Reads a class reference without creating an object. Null gives nullptr and leaves schema
// untouched; a reference to an object is an error.
const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected, unsigned* schema)
{
    CheckLoading();
    unsigned storedSchema = 0;
    CObject* object = nullptr;
    bool isNull = false;
    const CRuntimeClass* found = ReadClassOrObject(expected, &storedSchema, &object, &isNull);
    if (isNull)
        return nullptr;
    if (!found)
        Fail(CArchiveException::badIndex);
    if (schema)
        *schema = storedSchema;
    return found;
}

// Creates a new object or returns one already read, so the same pointer can come back several
// times and must not be freed once per call.
CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    CheckLoading();
    // After a failed read the numbers may name objects that were freed.
    if (m_failed)
        Fail(CArchiveException::genericException);
    unsigned schema = 0;
    CObject* object = nullptr;
    bool isNull = false;
    const CRuntimeClass* found;
    try {
        found = ReadClassOrObject(expected, &schema, &object, &isNull);
    } catch (...) {
        m_failed = true;
        throw;
    }
    if (isNull || object)
        return object;

    uint32_t index = 0;
    bool schemaPushed = false;
    try {
        // Inside the try block, so that nesting too deeply also marks the archive as failed.
        CArchiveDepthGuard guard(m_depth, m_maxDepth);
        object = found->CreateObject();
        if (!object)
            Fail(CArchiveException::badClass);
        // Told before Serialize runs, so that the hook's owner knows the object even if its record
        // fails.
        if (m_hook)
            m_hook(object, m_hookContext);
        // Numbered before its record is read, so that the record (or a record
        // inside it) can refer back to it.
        m_schemaStack.push_back(schema);
        schemaPushed = true;
        index = NextIndex();
        m_loadArray.resize(m_mapCount);
        m_loadArray[index].object = object;
        m_loadArray[index].objectClass = found;
        object->Serialize(*this);
        m_schemaStack.pop_back();
    } catch (...) {
        m_failed = true;
        if (schemaPushed)
            m_schemaStack.pop_back();
        // The size check covers a resize that threw after the number was taken.
        if (index != 0 && index < m_loadArray.size())
            m_loadArray[index].dead = true;
        // With a hook set, freeing is left to whoever collected the object; deleting it here too
        // would free it twice.
        if (object && !m_hook)
            delete object;
        throw;
    }
    return object;
}

// Gives the schema of the innermost record being read, or the largest unsigned value outside of
// one.
unsigned CArchive::GetObjectSchema() const
{
    return m_schemaStack.empty() ? static_cast<unsigned>(-1) : m_schemaStack.back();
}

void CArchive::SetObjectSchema(unsigned schema)
{
    if (!m_schemaStack.empty())
        m_schemaStack.back() = schema;
}

// Marks the object's entries dead but keeps their slots, so later numbers still fit. A reference
// to it then fails with badIndex instead of returning a stale pointer.
void CArchive::ForgetObject(const CObject* object)
{
    if (!object)
        return;
    for (LoadEntry& entry : m_loadArray)
        if (entry.object == object)
            entry.dead = true;
}

// Set it before the first ReadObject, as objects created earlier are not reported.
void CArchive::SetCreatedObjectHook(CreatedObjectHook hook, void* context)
{
    m_hook = hook;
    m_hookContext = context;
}
