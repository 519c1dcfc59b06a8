/*
 * Implements a file held in one memory buffer, with m_position, m_length and m_capacity taking the
 * place of a descriptor. Write and SetLength pass through Grow before touching bytes, so the
 * buffer may move and earlier pointers into it go stale. m_owned decides whether Release frees the
 * buffer, and m_growBytes of zero marks a buffer of fixed size.
 */
#include "mivrel/File.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "mivrel/Exceptions.h"

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(size_t growBytes) : m_growBytes(growBytes == 0 ? 1024 : growBytes)
{
}

CMemFile::CMemFile(uint8_t* buffer, size_t size, size_t growBytes)
{
    Attach(buffer, size, growBytes);
}

CMemFile::~CMemFile()
{
    Release();
}

// Leaves an empty file that owns its buffer, so the next Grow can allocate from nothing.
void CMemFile::Release()
{
    if (m_owned)
        std::free(m_buffer);
    m_buffer = nullptr;
    m_capacity = m_length = m_position = 0;
    m_owned = true;
}

void CMemFile::Attach(uint8_t* buffer, size_t size, size_t growBytes)
{
    Release();
    m_buffer = buffer;
    // The whole attached buffer counts as content, so reading works at once and appending needs
    // growth.
    m_capacity = m_length = buffer ? size : 0;
    m_position = 0;
    m_growBytes = growBytes;
    // A growable attached buffer came from malloc and is ours from now on.
    m_owned = growBytes != 0;
}

// Ownership passes to the caller, who must free a malloc buffer. The object stays usable as an
// empty, growable file.
uint8_t* CMemFile::Detach()
{
    uint8_t* buffer = m_buffer;
    m_buffer = nullptr;
    m_capacity = m_length = m_position = 0;
    m_owned = true;
    if (m_growBytes == 0)
        m_growBytes = 1024;
    return buffer;
}

bool CMemFile::Open(const char16_t*, unsigned, CFileException*)
{
    AfxThrowNotSupportedException();
}

CFile* CMemFile::Duplicate() const
{
    AfxThrowNotSupportedException();
}

void CMemFile::LockRange(uint64_t, uint64_t)
{
    AfxThrowNotSupportedException();
}

void CMemFile::UnlockRange(uint64_t, uint64_t)
{
    AfxThrowNotSupportedException();
}

void CMemFile::Grow(size_t needed)
{
    if (needed <= m_capacity)
        return;
    if (m_growBytes == 0)
        AfxThrowMemoryException();
    size_t capacity = m_capacity;
    while (capacity < needed) {
        // Each step is half the capacity or m_growBytes, whichever is larger. From empty with
        // 1024, a need of 3000 goes 1024, 2048, 3072.
        size_t step = capacity / 2 > m_growBytes ? capacity / 2 : m_growBytes;
        if (capacity > SIZE_MAX - step)
            AfxThrowMemoryException();
        capacity += step;
    }
    // The result is kept apart from m_buffer because a failed realloc leaves the old block alive,
    // still to be freed by Release.
    auto* bigger = static_cast<uint8_t*>(std::realloc(m_owned ? m_buffer : nullptr, capacity));
    if (!bigger)
        AfxThrowMemoryException();
    if (!m_owned && m_buffer)
        std::memcpy(bigger, m_buffer, m_length);
    m_buffer = bigger;
    m_capacity = capacity;
    m_owned = true;
}

size_t CMemFile::Read(void* buffer, size_t count)
{
    if (m_position >= m_length || count == 0)
        return 0;
    size_t n = m_length - m_position < count ? m_length - m_position : count;
    std::memcpy(buffer, m_buffer + m_position, n);
    m_position += n;
    return n;
}

void CMemFile::Write(const void* buffer, size_t count)
{
    if (count == 0)
        return;
    if (count > SIZE_MAX - m_position)
        AfxThrowMemoryException();
    size_t end = m_position + count;
    Grow(end);
    // After a seek past the end the gap must read as zeros: with length 10 and position 15,
    // writing 5 bytes clears 10 to 14 and makes the length 20.
    if (m_position > m_length)
        std::memset(m_buffer + m_length, 0, m_position - m_length);
    std::memcpy(m_buffer + m_position, buffer, count);
    m_position = end;
    if (end > m_length)
        m_length = end;
}

uint64_t CMemFile::Seek(int64_t offset, int origin)
{
    int64_t base = origin == current ? static_cast<int64_t>(m_position)
                                     : (origin == end ? static_cast<int64_t>(m_length) : 0);
    // Rejects places before the start and sums beyond INT64_MAX. Places past the end are allowed;
    // reading there returns 0.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
        AfxThrowFileException(CFileException::badSeek, EINVAL, m_path);
    m_position = static_cast<size_t>(base + offset);
    return m_position;
}

void CMemFile::SetLength(uint64_t length)
{
    if (length > SIZE_MAX)
        AfxThrowMemoryException();
    size_t n = static_cast<size_t>(length);
    Grow(n);
    // Shrinking keeps the capacity and the old bytes, so growing again has to clear them.
    if (n > m_length)
        std::memset(m_buffer + m_length, 0, n - m_length);
    m_length = n;
    if (m_position > m_length)
        m_position = m_length;
}

void CMemFile::Close()
{
    Release();
    m_growBytes = m_growBytes == 0 ? 1024 : m_growBytes;
}

void CMemFile::Abort()
{
    Close();
}

bool CMemFile::GetStatus(CFileStatus& status) const
{
    status = CFileStatus();
    status.m_size = m_length;
    return true;
}
