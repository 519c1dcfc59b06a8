// UTF-16 text, the string form used throughout the program, and its
// conversions to and from UTF-8 (the form of file names, XML and the
// command line).
//
// Malformed input never throws and never reads past its end: every
// ill-formed UTF-8 subsequence and every unpaired surrogate becomes
// U+FFFD REPLACEMENT CHARACTER (one per maximal ill-formed subpart, as
// Unicode recommends). The bool forms of the conversions report whether
// the input was well formed.

#pragma once

#include <string>
#include <string_view>

namespace revozodod {

using UTF16String = std::u16string;
using UTF8String = std::string;

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

namespace utility {

// UTF-16 to UTF-8; unpaired surrogates become EF BF BD.
UTF8String UTF16to8(std::u16string_view text);
// As above; returns false when the text held an unpaired surrogate.
bool UTF16to8(std::u16string_view text, UTF8String& out);

// UTF-8 to UTF-16; overlong forms, surrogates encoded in UTF-8, values above
// U+10FFFF, stray continuation bytes and truncated sequences become U+FFFD.
UTF16String UTF8to16(std::string_view text);
// As above; returns false when the text was not well-formed UTF-8.
bool UTF8to16(std::string_view text, UTF16String& out);

bool IsValidUTF8(std::string_view text);
bool IsValidUTF16(std::u16string_view text);

// Widens 7-bit text; a byte of 0x80 or above becomes U+FFFD.
UTF16String AsciiToUTF16(std::string_view text);

} // namespace utility
} // namespace revozodod
