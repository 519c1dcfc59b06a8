// Internal to Utility: small UTF-8 / UTF-16 helpers shared by the utility sources.
#pragma once

#include <string>
#include <string_view>

#include "revozodod/UTF.h"

namespace kesto::utility_internal {

// Decodes UTF-8; malformed sequences become U+FFFD, code points above U+FFFF
// become surrogate pairs.
inline std::u16string Utf8ToUtf16(std::string_view text) { return revozodod::utility::UTF8to16(text); }

// Encodes UTF-16; an unpaired surrogate becomes U+FFFD.
inline std::string Utf16ToUtf8(std::u16string_view text) { return revozodod::utility::UTF16to8(text); }

// ASCII-only case folding (A-Z to a-z), used where the rules ask for it.
inline char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

}  // namespace kesto::utility_internal
