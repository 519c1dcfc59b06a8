/*
 * Keeps a package and its temporary files as byte buffers behind the library's file interface. The
 * file system owns one main file and a name-keyed table of temporary files; callers receive small
 * forwarding references, so the data outlives the reference that was used to reach it. Position,
 * mode, size and buffer live in the shared file object, which means that two references to one
 * file move each other's position. A file may start on borrowed bytes, and the first write or
 * effective truncation replaces them with a buffer of its own. A write that fails for size or
 * allocation reports back to the owning file system through its exhausted flag.
 */
#include "XKS/InMemoryPKGFileSystem.h"

#include "XKS/SampleFileSystem.h"

#include <algorithm>
#include <cstring>
#include <new>

// --- files ------------------------------------------------------------------

InMemory_QELTFile::InMemory_QELTFile(xqelt::IQELTFileSystem* owner, const char* bytes, unsigned long length)
    : m_owner(owner),
      m_mode(bytes && length > 0 ? xqelt::kQELTOpenRead : xqelt::kQELTOpenWrite),
      m_capacity(bytes ? length : 0),
      m_size(bytes ? length : 0),
      m_data(const_cast<char*>(bytes)),
      m_ownsData(false)
{
}

// Frees the buffer only when this file allocated it; borrowed bytes are left to whoever lent them.
InMemory_QELTFile::~InMemory_QELTFile()
{
    releaseData();
}

// Leaves the file empty but usable: a later write finds no owned buffer and allocates a new one.
// Calling it twice does no harm, because the pointer is null and ownership is cleared after the
// first call.
void InMemory_QELTFile::releaseData()
{
    // The only buffers with m_ownsData set come from new[] in write and truncate, hence the array
    // delete.
    if (m_ownsData)
        delete[] m_data;
    m_data = nullptr;
    m_ownsData = false;
    m_capacity = m_size = m_position = 0;
}

// Forgets the pointer, so a caller who wants the bytes must fetch them with getFileData first. If
// the file had made its own buffer by then, that buffer came from new[] and has to be released
// with delete[].
void InMemory_QELTFile::detachData()
{
    m_data = nullptr;
    m_ownsData = false;
    m_capacity = m_size = m_position = 0;
}

// Lends the buffer without copying it. The pointer stays good only until the next write that grows
// the file, an effective truncate, releaseData or the file's destruction. On false both outputs
// are left untouched.
bool InMemory_QELTFile::getFileData(const char*& bytes, unsigned long& size) const
{
    // The capacity test matters after truncate(0), which leaves a small non-null buffer with a
    // capacity of 0; the pointer alone would make such a file look as if it held data.
    if (!m_data || m_capacity == 0)
        return false;
    bytes = m_data;
    size = static_cast<unsigned long>(m_size);
    return true;
}

// Reuses the same file object for a new opening. Write mode empties the file first, the other
// modes keep its bytes, and in each case the position returns to the start. References handed out
// earlier see the new name, mode and position too.
void InMemory_QELTFile::reopen(const std::string& name, int mode)
{
    m_name = name;
    // Emptying borrowed bytes does not touch them: truncate switches the file to a buffer of its
    // own.
    if (mode == xqelt::kQELTOpenWrite)
        truncate(0);
    m_mode = mode;
    m_position = 0;
}

// Makes sure that an owned buffer reaches the end of the write, then copies and advances. The
// method is const because the interface demands it, so the state it changes is mutable or reached
// through a const_cast. Every failure returns before the file's contents or position change.
bool InMemory_QELTFile::write(const void* buffer, int length) const
{
    // Must come before the cast below, which would turn a negative length into an enormous count.
    if (length < 0)
        return false;
    uint64_t count = static_cast<uint64_t>(length);
    uint64_t end = m_position + count;
    // The cast gives null when the owner is absent or is another kind of file system; the write
    // then still fails properly, but nobody's exhausted flag is set.
    auto* owner = dynamic_cast<const InMemoryPKG_QELTFileSystem*>(m_owner);
    // Taking the smaller of the two limits means that s_sizeLimit can lower the ceiling but never
    // raise it above kMaxSize. A write ending exactly at the limit is still accepted.
    if (end > std::min<uint64_t>(s_sizeLimit, kMaxSize)) {
        if (owner)
            owner->setMemoryExhausted();
        return false;
    }
    // Bytes lent by the caller are never written into: the first write copies them.
    if (!m_ownsData || m_capacity - std::min(m_capacity, m_position) < count) {
        // Small files get one 32768-byte buffer. Beyond that the capacity doubles until the write
        // fits, so many small appends do not each copy the whole file: an empty file given 40000
        // bytes goes from 32768 to 65536.
        uint64_t capacity = 32768;
        if (end > 32768 || m_capacity > 32768) {
            capacity = std::max<uint64_t>(m_capacity, 32768);
            while (capacity < end)
                capacity *= 2;
            // Doubling can overshoot the ceiling: an end of 70000000 takes the capacity from
            // 67108864 to 134217728, which is cut to 104857600. The cut buffer still holds the
            // write, because the limit check above has already bounded its end.
            capacity = std::min<uint64_t>(capacity, kMaxSize);
        }
        // The nothrow form turns a failed allocation into a false return and the exhausted flag,
        // instead of an exception passing through the library's interface.
        char* grown = new (std::nothrow) char[capacity];
        if (!grown) {
            if (owner)
                owner->setMemoryExhausted();
            return false;
        }
        // Clears the part that neither the old bytes nor this write will fill, so unused capacity
        // holds zeros and not leftover memory.
        std::memset(grown, 0, capacity);
        if (m_data)
            std::memcpy(grown, m_data, std::min(m_capacity, capacity));
        // m_ownsData is the one member changed here that is not mutable, so it has to be set
        // through a cast.
        auto* self = const_cast<InMemory_QELTFile*>(this);
        // The old buffer may go only now, after its bytes were copied. A borrowed one is simply
        // dropped, since its lender still owns it.
        if (self->m_ownsData)
            delete[] m_data;
        m_data = grown;
        self->m_ownsData = true;
        m_capacity = capacity;
    }
    // With a count of 0 the caller's buffer is not looked at.
    if (count)
        std::memcpy(m_data + m_position, buffer, count);
    m_position = end;
    // Overwriting earlier bytes must not shorten the file: with a size of 100, writing 10 bytes at
    // position 20 moves the position to 30 and leaves the size at 100.
    m_size = std::max(m_size, m_position);
    return true;
}

// A short read is a success: count tells how many bytes arrived, and it is 0 once the position has
// reached the end of the buffer. Only a negative length fails, and then count is not set.
bool InMemory_QELTFile::read(void* buffer, int length, int& count) const
{
    if (length < 0)
        return false;
    // The bound is the buffer's capacity, and the comparison avoids an unsigned wrap when the
    // position is already past it.
    uint64_t available = m_capacity > m_position ? m_capacity - m_position : 0;
    uint64_t n = std::min<uint64_t>(available, static_cast<uint64_t>(length));
    if (n)
        std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    // The narrowing cannot lose anything, because n is at most length, which was an int.
    count = static_cast<int>(n);
    return true;
}

// Out-of-range targets are clamped, not refused; only an unknown origin returns false. Seeking
// never enlarges the buffer.
bool InMemory_QELTFile::seek(int64_t offset, xqelt::QELT_SeekOrigin origin) const
{
    switch (origin) {
    case xqelt::kQELTSeekSet:
        // With a capacity of 32768, an offset of 40000 lands on 32768 and an offset of -5 lands on
        // 0.
        m_position = offset < 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(offset), m_capacity);
        return true;
    case xqelt::kQELTSeekCur:
        // Forward and backward moves are handled apart because the position is unsigned: from
        // position 10, an offset of -25 must stop at 0 and not wrap to a huge value.
        if (offset > 0)
            m_position = std::min<uint64_t>(m_position + static_cast<uint64_t>(offset), m_capacity);
        else if (offset < 0)
            m_position = static_cast<uint64_t>(-offset) >= m_position ? 0 : m_position - static_cast<uint64_t>(-offset);
        return true;
    case xqelt::kQELTSeekEnd:
        // The end is m_size, the furthest point written, and not the capacity. A positive offset
        // stays there; with a size of 100, an offset of -30 gives 70.
        if (offset > 0)
            m_position = m_size;
        else
            m_position = static_cast<uint64_t>(-offset) >= m_size ? 0 : m_size - static_cast<uint64_t>(-offset);
        return true;
    default:
        return false;
    }
}

bool InMemory_QELTFile::tell(int64_t& position) const
{
    position = static_cast<int64_t>(m_position);
    return true;
}

// Cuts the file by moving its leading bytes to a new buffer of exactly the wanted length. Size,
// capacity and position all become that length, so the next write appends at the cut unless the
// caller seeks first.
bool InMemory_QELTFile::truncate(int64_t length) const
{
    if (length < 0)
        return false;
    uint64_t n = static_cast<uint64_t>(length);
    // A length at or above the capacity changes nothing, not even the position, and still
    // succeeds. An empty file therefore passes truncate(0) without an allocation.
    if (n >= m_capacity)
        return true;
    // A file cut to nothing still gets a small real buffer, although its capacity is recorded as
    // 0; the next write that carries bytes then allocates a full one.
    uint64_t allocation = n == 0 ? 4 : n;
    char* shrunk = new (std::nothrow) char[allocation];
    // The old buffer has not been touched yet, so a failed allocation leaves the file as it was.
    // Unlike write, this path does not set the exhausted flag.
    if (!shrunk)
        return false;
    std::memset(shrunk, 0, allocation);
    if (n)
        std::memcpy(shrunk, m_data, n);
    auto* self = const_cast<InMemory_QELTFile*>(this);
    // Borrowed bytes are left intact for their lender; from here on the file works on its own
    // copy.
    if (self->m_ownsData)
        delete[] m_data;
    m_data = shrunk;
    self->m_ownsData = true;
    m_capacity = m_size = m_position = n;
    return true;
}

// --- the file system ------------------------------------------------------------

InMemoryPKG_QELTFileSystem::InMemoryPKG_QELTFileSystem() : InMemoryPKG_QELTFileSystem(nullptr, 0) {}

// The main file gets this object as its owner, which is how a failed write finds the flag to set.
// With null bytes or a length of 0 the main file starts out empty in write mode.
InMemoryPKG_QELTFileSystem::InMemoryPKG_QELTFileSystem(const char* bytes, unsigned long length)
{
    init();
    m_mainFile = std::make_unique<InMemory_QELTFile>(this, bytes, length);
}

// The main file and the temporary files left in the table go with the file system. References
// still held by callers carry plain pointers to them and must not be used afterwards.
InMemoryPKG_QELTFileSystem::~InMemoryPKG_QELTFileSystem() = default;

// Fills the three values that createTempFile passes on for each name, so it has to run before the
// first temporary file is made; the constructor sees to that.
void InMemoryPKG_QELTFileSystem::init()
{
    SeedTempFileNames(m_processId, m_nameCounter, m_nameKey);
}

// The name does not select anything: it is only stored as the main file's name, with null stored
// as an empty string. Each call returns a new reference to the same file, so opening again rewinds
// the references already out, and opening for writing empties the file for them as well.
xqelt::IQELTFile* InMemoryPKG_QELTFileSystem::openFile(const char* name, xqelt::QELT_OpenMode mode) const
{
    m_mainFile->reopen(name ? name : "", mode);
    return new InMemory_QELTFileRef(m_mainFile.get());
}

// Makes an empty file under a name not yet in the table and opens it for reading and writing. The
// table owns the file, so destroying the returned reference keeps the bytes; they can be reached
// again by name until deleteTempFileByName removes them.
xqelt::IQELTFile* InMemoryPKG_QELTFileSystem::createTempFile() const
{
    std::string name;
    bool fresh = false;
    // The number of tries equals the number of values a 16-bit counter can take, which bounds the
    // search when names keep colliding.
    for (int attempt = 0; attempt < 65536; ++attempt) {
        name = MakeTempFileName(m_processId, m_nameCounter, m_nameKey);
        if (!m_tempFiles.count(name)) {
            fresh = true;
            break;
        }
    }
    auto file = std::make_unique<InMemory_QELTFile>(const_cast<InMemoryPKG_QELTFileSystem*>(this), nullptr, 0);
    file->reopen(name, xqelt::kQELTOpenReadWrite);
    // Taken before the move into the table below, after which the local owner is empty.
    InMemory_QELTFile* raw = file.get();
    if (!fresh) {
        // Every name is taken: the file lives outside the table, owned by
        // the reference handed out... which never owns. Refuse instead of
        // leaking.
        return nullptr;
    }
    m_tempFiles.emplace(name, std::move(file));
    return new InMemory_QELTFileRef(raw);
}

// Finds a temporary file by its exact name and rewinds it with its bytes kept. Null comes back for
// an unknown name as well as for a refused mode.
xqelt::IQELTFile* InMemoryPKG_QELTFileSystem::reopenTempFileByName(const char* name, xqelt::QELT_OpenMode mode) const
{
    // Plain write mode is refused because reopen would empty the file. The other two tests keep
    // out values beyond the last accepted mode or below zero.
    if (!name || mode == xqelt::kQELTOpenWrite || mode > xqelt::kQELTOpenUpdate || mode < 0)
        return nullptr;
    auto it = m_tempFiles.find(name);
    if (it == m_tempFiles.end())
        return nullptr;
    it->second->reopen(name, mode);
    return new InMemory_QELTFileRef(it->second.get());
}

// Destroys the file and its bytes at once, so references to it must be finished with beforehand. A
// null or unknown name also counts as success, which lets callers delete without checking first.
bool InMemoryPKG_QELTFileSystem::deleteTempFileByName(const char* name) const
{
    if (name)
        m_tempFiles.erase(name);
    return true;
}
