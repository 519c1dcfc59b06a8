/*
 * Copies bytes between a caller and a memory buffer; a read is cut short at the end, a write that
 * does not fit is refused whole.
 */
#include "encryption/ByteStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace revozodod::filesupport {

size_t MemoryIByteStream::Read(void* dest, size_t count)
{
    const size_t n = std::min(count, m_bytes.size() - m_pos);
    if (n)
        std::memcpy(dest, m_bytes.data() + m_pos, n);
    m_pos += n;
    return n;
}

void MemoryOByteStream::Write(const void* src, size_t count)
{
    // Subtracting cannot wrap, since m_length never exceeds the size.
    if (count > m_bytes.size() - m_length)
        throw std::length_error("output buffer full");
    if (count)
        std::memcpy(m_bytes.data() + m_length, src, count);
    m_length += count;
}

}  // namespace revozodod::filesupport
