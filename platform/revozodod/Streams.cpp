/*
 * Turns bools, numbers and 8-bit text into UTF-16 and hands each piece to Write, which passes it
 * on to the derived stream's DoWrite. Numbers are formatted into a stack buffer first and then
 * widened, so no locale affects them.
 */
#include "revozodod/Streams.h"

#include <charconv>

namespace revozodod::utility {

UTF16OutputStream& UTF16OutputStream::operator<<(std::string_view text)
{
    return Write(UTF8to16(text));
}

UTF16OutputStream& UTF16OutputStream::operator<<(bool value)
{
    return Write(value ? u"1" : u"0");
}

UTF16OutputStream& UTF16OutputStream::WriteSigned(long long value)
{
    // The longest values, such as -9223372036854775808, take 20 characters, so to_chars cannot run
    // out of room here. It writes no terminator, so the length comes from result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Write(AsciiToUTF16(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer))));
}

UTF16OutputStream& UTF16OutputStream::WriteUnsigned(unsigned long long value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Write(AsciiToUTF16(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer))));
}

UTF16OutputStream& UTF16OutputStream::operator<<(double value)
{
    // As "%g" writes it, but never with the decimal comma of a user's locale.
    char buffer[64];
    // Six significant digits: 0.1 gives "0.1" and 1234567.0 gives "1.23457e+06".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return Write(AsciiToUTF16(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer))));
}

} // namespace revozodod::utility
