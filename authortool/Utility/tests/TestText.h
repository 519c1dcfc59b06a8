// Test helpers: readable UTF-16 in assertions.
#pragma once

#include <ostream>
#include <string>

#include "Utility/UtfText_p.h"
#include "mivrel/String.h"

// GoogleTest looks this overload up by argument type when a failed check prints a CString.
inline void PrintTo(const CString& s, std::ostream* os)
{
    *os << "CString \"" << s.ToUtf8() << '"';
}

inline std::string U8(const std::u16string& s)
{
    return kesto::utility_internal::Utf16ToUtf8(s);
}

inline std::string U8(const CString& s)
{
    return s.ToUtf8();
}

// Null gives empty text. Without this overload a char16_t literal would be ambiguous between the
// two above.
inline std::string U8(const char16_t* s)
{
    return kesto::utility_internal::Utf16ToUtf8(s ? s : u"");
}
