// Reads UTF-8 text from a byte stream line by line as UTF-16.
//
// The stream is read in chunks of the buffer size (at least 4 bytes). At the
// start a UTF-8 byte-order mark (EF BB BF) or the bytes FF FE are skipped and
// remembered. CR, LF and CR LF end a line, also when the pair is split
// between chunks; a line end at the very end adds no empty line. A UTF-8
// sequence split between chunks decodes whole; characters above U+FFFF come
// out as surrogate pairs; malformed bytes become U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CFile;

class UTF8toUTF16LineReader {
public:
    // The stream is not owned.
    UTF8toUTF16LineReader(CFile* stream, unsigned bufferSize);
    ~UTF8toUTF16LineReader();
    UTF8toUTF16LineReader(const UTF8toUTF16LineReader&) = delete;
    UTF8toUTF16LineReader& operator=(const UTF8toUTF16LineReader&) = delete;

    bool HasMoreLines();
    std::u16string GetNextLine();
    bool StreamHasBOM() const { return m_hasBOM; }

private:
    // Reads and decodes the next chunk; false at the end of the stream.
    bool ReadChunk();

    CFile* m_stream;
    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_pending;  // an incomplete sequence held back
    std::u16string m_text;           // decoded, not yet returned
    size_t m_pos = 0;
    uint64_t m_streamPos = 0;
    bool m_atEnd = false;
    bool m_hasBOM = false;
};
