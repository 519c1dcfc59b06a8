// Text output streams of UTF-16 text: the console writes through
// UTF16OutputStream, and oUTF16StringStream collects text in memory.
//
// Numbers are written as a default-formatted standard stream writes them:
// integers in decimal, floating-point values with six significant digits in
// the shorter of fixed and exponent form ("%g").

#pragma once

#include "revozodod/UTF.h"

#include <cstdint>
#include <sstream>

namespace revozodod {
namespace utility {

class UTF16OutputStream {
public:
    virtual ~UTF16OutputStream() = default;

    UTF16OutputStream& Write(std::u16string_view text)
    {
        DoWrite(text);
        return *this;
    }

    UTF16OutputStream& operator<<(std::u16string_view text) { return Write(text); }
    UTF16OutputStream& operator<<(const UTF16String& text) { return Write(text); }
    UTF16OutputStream& operator<<(const char16_t* text) { return Write(text ? text : u""); }
    UTF16OutputStream& operator<<(char16_t c) { return Write(std::u16string_view(&c, 1)); }
    // 8-bit text is taken as UTF-8.
    UTF16OutputStream& operator<<(std::string_view text);
    UTF16OutputStream& operator<<(const UTF8String& text) { return *this << std::string_view(text); }
    UTF16OutputStream& operator<<(const char* text) { return *this << std::string_view(text ? text : ""); }
    UTF16OutputStream& operator<<(char c) { return *this << std::string_view(&c, 1); }
    UTF16OutputStream& operator<<(bool value); // "1" or "0", as a standard stream
    UTF16OutputStream& operator<<(int value) { return WriteSigned(value); }
    UTF16OutputStream& operator<<(long value) { return WriteSigned(value); }
    UTF16OutputStream& operator<<(long long value) { return WriteSigned(value); }
    UTF16OutputStream& operator<<(unsigned value) { return WriteUnsigned(value); }
    UTF16OutputStream& operator<<(unsigned long value) { return WriteUnsigned(value); }
    UTF16OutputStream& operator<<(unsigned long long value) { return WriteUnsigned(value); }
    UTF16OutputStream& operator<<(float value) { return *this << static_cast<double>(value); }
    UTF16OutputStream& operator<<(double value);

protected:
    virtual void DoWrite(std::u16string_view text) = 0;

private:
    UTF16OutputStream& WriteSigned(long long value);
    UTF16OutputStream& WriteUnsigned(unsigned long long value);
};

} // namespace utility

using utility::UTF16OutputStream;

// Collects written text in memory.
class oUTF16StringStream : public UTF16OutputStream {
public:
    oUTF16StringStream() = default;
    explicit oUTF16StringStream(UTF16String initial) : m_text(std::move(initial)) {}

    const UTF16String& str() const { return m_text; }
    void str(UTF16String text) { m_text = std::move(text); }
    void clear() { m_text.clear(); }

protected:
    void DoWrite(std::u16string_view text) override { m_text.append(text); }

private:
    UTF16String m_text;
};

// UTF-8 text collected in memory.
using oUTF8StringStream = std::ostringstream;

} // namespace revozodod
