// Test helpers: readable UTF-16 in assertions.
#pragma once

#include <ostream>
#include <string>

#include "Utility/UtfText_p.h"

inline std::string U8(const std::u16string& s)
{
    return kesto::utility_internal::Utf16ToUtf8(s);
}
