// Inside the library: the text forms of event values in the XML.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace wadrel::events {

// The growing text of a writer. Appending is a capacity check and a copy;
// the storage grows with realloc, which moves the pages of a large block
// instead of copying the bytes, so a long text costs no copy per doubling.
//
// The appends are always inlined: most pieces are literals of two to ten
// bytes, whose length the compiler then knows, so the copy becomes a store or
// two instead of calls to strlen and memcpy. Left to itself, clang keeps
// operator+=(const char*) out of line and the writer pays both calls for
// every '="' and "/>". Growing is rare and stays out of line.
class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer() { std::free(m_data); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const char* data() const { return m_data != nullptr ? m_data : ""; }
    std::string_view view() const { return {data(), m_size}; }
    // Drops everything after the first `size` bytes.
    void resize(size_t size)
    {
        if (size < m_size) {
            m_size = size;
        }
    }

    [[gnu::always_inline]] void append(const char* text, size_t length)
    {
        // An empty piece may come with no text at all.
        if (length == 0) {
            return;
        }
        if (m_capacity - m_size < length) {
            grow(length);
        }
        std::memcpy(m_data + m_size, text, length);
        m_size += length;
    }
    [[gnu::always_inline]] TextBuffer& operator+=(std::string_view text)
    {
        append(text.data(), text.size());
        return *this;
    }
    [[gnu::always_inline]] TextBuffer& operator+=(const char* text) { return *this += std::string_view(text); }
    [[gnu::always_inline]] TextBuffer& operator+=(const std::string& text) { return *this += std::string_view(text); }
    [[gnu::always_inline]] TextBuffer& operator+=(char c)
    {
        if (m_size == m_capacity) {
            grow(1);
        }
        m_data[m_size++] = c;
        return *this;
    }

private:
    [[gnu::noinline]] void grow(size_t more)
    {
        size_t capacity = m_capacity < 4096 ? 4096 : m_capacity;
        while (capacity - m_size < more) {
            capacity *= 2;
        }
        void* data = std::realloc(m_data, capacity);
        if (data == nullptr) {
            throw std::bad_alloc();
        }
        m_data = static_cast<char*>(data);
        m_capacity = capacity;
    }

    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Appends the shortest decimal form that reads back to exactly `value`;
// "NaN", "Infinity" and "-Infinity" for the special values.
void AppendReal(TextBuffer& out, double value);
// Reads a whole text as a real; false when it is not one.
bool ParseReal(std::string_view text, double& value);
// True when `text` reads back as a real bit for bit equal to `value` (any NaN
// matches any NaN of the same sign).
bool TextMatchesReal(const char* text, double value);

// Reads a whole text as a decimal integer in [lo, hi].
bool ParseInteger(std::string_view text, int64_t lo, int64_t hi, int64_t& value);

// UTF-8 that XML 1.0 can carry: well formed, no surrogates, no C0 control
// characters but tab, line feed and carriage return, no U+FFFE or U+FFFF.
bool IsXmlText(std::string_view text);

// Escapes for an attribute value (quotes, markup, and the white space that
// attribute normalisation would change) and for character data.
void AppendEscapedAttribute(TextBuffer& out, std::string_view text);
void AppendEscapedContent(TextBuffer& out, std::string_view text);

}  // namespace wadrel::events
