/*
 * Implements the in-memory side of compound storage: byte streams with a position, and a storage
 * that maps names to shared byte vectors. A stream holds a reference to the same vector as the
 * storage's working map, so its writes are seen at once by the storage and by other streams on
 * that content. Commit writes the file first if there is a path, then copies the working contents
 * to the committed ones of a transacted storage; Revert copies them back. Streams and storages
 * start with one reference, owned by the caller, and delete themselves when Release brings the
 * count to 0.
 */
#include "corvanequib/Corvanequib.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace corvanequib {

// CorvanequibFile.cpp: the compound file on disk.
int32_t WriteFileAtomically(const Storage& storage);

namespace {

bool Writable(uint32_t mode)
{
    // The low two bits hold the access: 0x1012 gives 2, read and write. The value 3 matches
    // neither mode and counts as not writable.
    return (mode & 0x3) == kModeWrite || (mode & 0x3) == kModeReadWrite;
}

// UTF-16 code units of a UTF-8 name (a four-byte sequence counts two).
size_t Utf16Length(const char* name)
{
    size_t units = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        // Continuation bytes (10xxxxxx) add nothing, so the two bytes C3 A9 count as one unit.
        if ((*p & 0xC0) == 0x80)
            continue;
        units += *p >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace

Stream::Stream(std::shared_ptr<std::vector<uint8_t>> data, bool writable) : m_data(std::move(data)), m_writable(writable)
{
}

// A short read is a success, and *read tells how much came: with 10 bytes, position 8 and count 5
// it copies 2. At or past the end it copies 0.
int32_t Stream::Read(void* buffer, uint32_t count, uint32_t* read)
{
    if (read)
        *read = 0;
    if (!buffer && count)
        return kErrInvalidFunction;
    const uint64_t size = m_data->size();
    const uint64_t available = m_position < size ? size - m_position : 0;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, available));
    // With nothing to copy, buffer may be null and the position may lie past the data, so no
    // pointer is formed from either.
    if (n)
        std::memcpy(buffer, m_data->data() + m_position, n);
    m_position += n;
    if (read)
        *read = n;
    return kOK;
}

int32_t Stream::Write(const void* buffer, uint32_t count, uint32_t* written)
{
    if (written)
        *written = 0;
    if (!m_writable)
        return kErrAccessDenied;
    if (!buffer && count)
        return kErrInvalidFunction;
    if (m_position > std::numeric_limits<uint32_t>::max())
        return kErrInvalidParameter;
    // Position and count both fit in 32 bits here, so the 64-bit sum cannot overflow.
    const uint64_t end = m_position + count;
    // Writing past the end fills the gap with zeros: size 4, position 10 and count 2 give size 12,
    // with bytes 4 to 9 zero.
    if (end > m_data->size())
        m_data->resize(end);
    if (count)
        std::memcpy(m_data->data() + m_position, buffer, count);
    m_position = end;
    if (written)
        *written = count;
    return kOK;
}

int32_t Stream::Seek(int64_t offset, SeekOrigin origin, uint64_t* position)
{
    int64_t base = 0;
    switch (origin) {
    case kSeekSet:
        base = 0;
        break;
    case kSeekCur:
        base = static_cast<int64_t>(m_position);
        break;
    case kSeekEnd:
        base = static_cast<int64_t>(m_data->size());
        break;
    default:
        return kErrInvalidParameter;
    }
    // Refuses a target before the start or beyond the int64_t range, testing the latter by
    // subtraction so the check itself cannot overflow. A refused seek leaves the position alone; a
    // target past the end is accepted.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset))
        return kErrInvalidParameter;
    m_position = static_cast<uint64_t>(base + offset);
    if (position)
        *position = m_position;
    return kOK;
}

int32_t Stream::SetSize(uint64_t size)
{
    if (!m_writable)
        return kErrAccessDenied;
    if (size > std::numeric_limits<uint32_t>::max())
        return kErrInvalidParameter;
    // Growth adds zeros. The position stays put, even if the data now ends before it, and other
    // streams on this content see the new size.
    m_data->resize(size);
    return kOK;
}

int32_t Stream::Stat(uint64_t* size) const
{
    if (!size)
        return kErrInvalidFunction;
    *size = m_data->size();
    return kOK;
}

int32_t Stream::LockRegion(uint64_t offset, uint64_t count, uint32_t)
{
    // Equal regions may be recorded more than once; each then needs its own unlock.
    m_locks.emplace_back(offset, count);
    return kOK;
}

int32_t Stream::UnlockRegion(uint64_t offset, uint64_t count, uint32_t)
{
    // Offset and count must both match: a lock of (0, 100) is not released by unlocking (0, 50).
    auto it = std::find(m_locks.begin(), m_locks.end(), std::make_pair(offset, count));
    if (it == m_locks.end())
        return kErrAccessDenied;
    m_locks.erase(it);
    return kOK;
}

int32_t Stream::Commit(uint32_t)
{
    return kOK;
}

int32_t Stream::Revert()
{
    return kOK;
}

int32_t Stream::Clone(Stream** out)
{
    if (!out)
        return kErrInvalidFunction;
    // The clone starts with one reference of its own, for the caller to release. Locks stay with
    // the original.
    auto* clone = new Stream(m_data, m_writable);
    clone->m_position = m_position;
    *out = clone;
    return kOK;
}

int32_t Stream::CopyTo(Stream* target, uint64_t count, uint64_t* read, uint64_t* written)
{
    if (read)
        *read = 0;
    if (written)
        *written = 0;
    if (!target)
        return kErrInvalidFunction;
    const uint64_t size = m_data->size();
    const uint64_t available = m_position < size ? size - m_position : 0;
    const uint64_t n = std::min(count, available);
    // Write takes a 32-bit count, so a larger copy is refused before anything moves.
    if (n > std::numeric_limits<uint32_t>::max())
        return kErrInvalidParameter;
    // The bytes go through a separate buffer because the target may share this vector, and its
    // Write may reallocate it.
    std::vector<uint8_t> bytes(m_data->begin() + static_cast<std::ptrdiff_t>(m_position),
                               m_data->begin() + static_cast<std::ptrdiff_t>(m_position + n));
    // Advancing before the write matters when target is this stream: from position 2, copying 3
    // bytes reads 2 to 4 and writes them at 5 to 7. The advance stands even if the write fails.
    m_position += n;
    if (read)
        *read = n;
    uint32_t done = 0;
    const int32_t result = target->Write(bytes.data(), static_cast<uint32_t>(n), &done);
    if (written)
        *written = done;
    return result;
}

uint32_t Stream::Release()
{
    // The count is a plain integer, so references to one stream must not be changed from two
    // threads at once.
    const uint32_t left = --m_refs;
    if (!left)
        delete this;
    return left;
}

int32_t Storage::OpenStream(const char* name, uint32_t mode, Stream** out)
{
    if (!name || !out)
        return kErrInvalidFunction;
    *out = nullptr;
    auto it = m_working.find(name);
    // The name is looked up before the access check, so a missing stream is reported as not found
    // even in a read-only storage.
    if (it == m_working.end())
        return kErrFileNotFound;
    if (Writable(mode) && !Writable(m_mode))
        return kErrAccessDenied;
    *out = new Stream(it->second, Writable(mode));
    return kOK;
}

// Of the stream's mode only kModeCreate is used: the new stream is writable whatever the access
// bits say, and the storage's own mode decides whether it may be made.
int32_t Storage::CreateStream(const char* name, uint32_t mode, Stream** out)
{
    if (!name || !out)
        return kErrInvalidFunction;
    *out = nullptr;
    if (!Writable(m_mode))
        return kErrAccessDenied;
    if (!*name || Utf16Length(name) > static_cast<size_t>(kMaxStreamNameLength))
        return kErrInvalidName;
    auto it = m_working.find(name);
    if (it != m_working.end() && !(mode & kModeCreate))
        return kErrFileExists;
    // A replaced stream gets new content: streams still open on the old
    // content keep it, as the committed state of a transacted storage does.
    auto data = std::make_shared<std::vector<uint8_t>>();
    m_working[name] = data;
    *out = new Stream(data, true);
    return kOK;
}

int32_t Storage::DestroyElement(const char* name)
{
    if (!name)
        return kErrInvalidFunction;
    if (!Writable(m_mode))
        return kErrAccessDenied;
    // Only the map entry goes; streams still open on the content keep it alive through their
    // shared pointer.
    return m_working.erase(name) ? kOK : kErrFileNotFound;
}

std::vector<std::string> Storage::StreamNames() const
{
    // The order is the map's byte-wise string order, so "Z" comes before "a".
    std::vector<std::string> names;
    for (const auto& entry : m_working)
        names.push_back(entry.first);
    return names;
}

int32_t Storage::Commit(uint32_t)
{
    if (!m_path.empty()) {
        if (!Writable(m_mode))
            return kErrAccessDenied;
        // The file comes first: if writing fails, the committed contents are untouched and Revert
        // still returns to the previous commit.
        const int32_t written = WriteFileAtomically(*this);
        if (written != kOK)
            return written;
    }
    if (!(m_mode & kModeTransacted))
        return kOK;
    // Each vector is copied, not shared, or later writes through open streams would change the
    // committed state too.
    m_committed.clear();
    for (const auto& entry : m_working)
        m_committed[entry.first] = std::make_shared<std::vector<uint8_t>>(*entry.second);
    return kOK;
}

int32_t Storage::Revert()
{
    if (!(m_mode & kModeTransacted))
        return kOK;
    // The working map gets new vectors, so streams opened before the revert keep the dropped
    // content and no longer affect the storage. Callers must open them again.
    m_working.clear();
    for (const auto& entry : m_committed)
        m_working[entry.first] = std::make_shared<std::vector<uint8_t>>(*entry.second);
    return kOK;
}

uint32_t Storage::Release()
{
    const uint32_t left = --m_refs;
    // Deleting does not commit: changes to a file storage since its last Commit never reach the
    // disk.
    if (!left)
        delete this;
    return left;
}

int32_t StgCreateTempDocfile(const char* name, uint32_t mode, uint32_t, Storage** out)
{
    if (!out)
        return kErrInvalidFunction;
    *out = nullptr;
    // The storage made here has an empty path, which is what makes its Commit skip the file.
    if (name || !Writable(mode))
        return kErrInvalidFunction;
    *out = new Storage(mode);
    return kOK;
}

}  // namespace corvanequib
