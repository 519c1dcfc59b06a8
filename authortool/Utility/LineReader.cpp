#include "Utility/LineReader.h"

#include "Utility/UtfText_p.h"

#include "mivrel/File.h"

#include <algorithm>
#include <new>

namespace {

// The number of bytes at the end of `bytes` that start a sequence longer
// than what is there (0 when the end is complete).
size_t IncompleteTail(const std::vector<uint8_t>& bytes)
{
    size_t n = bytes.size();
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
        uint8_t c = bytes[n - back];
        if ((c & 0xC0) == 0x80)
            continue;  // a continuation byte: look further back
        size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? back : 0;
    }
    return 0;
}

}  // namespace

UTF8toUTF16LineReader::UTF8toUTF16LineReader(CFile* stream, unsigned bufferSize) : m_stream(stream)
{
    try {
        m_buffer.resize(std::max(bufferSize, 4u));
    } catch (const std::bad_alloc&) {
        m_buffer.clear();
    }
    if (m_buffer.empty() || !m_stream)
        m_atEnd = true;
}

UTF8toUTF16LineReader::~UTF8toUTF16LineReader() = default;

bool UTF8toUTF16LineReader::ReadChunk()
{
    if (m_atEnd)
        return false;
    size_t got = 0;
    try {
        got = m_stream->Read(m_buffer.data(), m_buffer.size());
    } catch (...) {
        got = 0;  // a failing stream ends the text
    }
    std::vector<uint8_t> bytes;
    bytes.swap(m_pending);
    size_t start = 0;
    if (m_streamPos == 0 && got > 0) {
        if (got >= 3 && m_buffer[0] == 0xEF && m_buffer[1] == 0xBB && m_buffer[2] == 0xBF) {
            start = 3;
            m_hasBOM = true;
        } else if (got >= 2 && m_buffer[0] == 0xFF && m_buffer[1] == 0xFE) {
            start = 2;
            m_hasBOM = true;
        }
    }
    m_streamPos += got;
    bytes.insert(bytes.end(), m_buffer.begin() + std::ptrdiff_t(start), m_buffer.begin() + std::ptrdiff_t(got));
    if (got == 0) {
        m_atEnd = true;
    } else {
        size_t tail = IncompleteTail(bytes);
        m_pending.assign(bytes.end() - std::ptrdiff_t(tail), bytes.end());
        // Erased rather than resized: GCC 12 at -O3 cannot bound the tail
        // by the size and takes the resize for a huge fill.
        bytes.erase(bytes.end() - std::ptrdiff_t(tail), bytes.end());
    }
    if (!bytes.empty()) {
        // Drop what was returned already before appending.
        m_text.erase(0, m_pos);
        m_pos = 0;
        m_text += kesto::utility_internal::Utf8ToUtf16(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    return !m_atEnd || !bytes.empty();
}

bool UTF8toUTF16LineReader::HasMoreLines()
{
    while (m_pos >= m_text.size()) {
        if (!ReadChunk())
            return false;
    }
    return true;
}

std::u16string UTF8toUTF16LineReader::GetNextLine()
{
    std::u16string line;
    while (true) {
        size_t i = m_pos;
        while (i < m_text.size() && m_text[i] != u'\r' && m_text[i] != u'\n')
            ++i;
        line.append(m_text, m_pos, i - m_pos);
        if (i < m_text.size()) {
            bool cr = m_text[i] == u'\r';
            m_pos = i + 1;
            if (cr) {
                // A LF right after the CR belongs to the same break, also
                // when it arrives with a later chunk.
                while (m_pos >= m_text.size() && ReadChunk()) {
                }
                if (m_pos < m_text.size() && m_text[m_pos] == u'\n')
                    ++m_pos;
            }
            return line;
        }
        m_pos = m_text.size();
        if (!ReadChunk())
            return line;
    }
}
