// UTF-16 and UTF-8 paths and texts of the harness's own files.
#pragma once

#include "revozodod/UTF.h"

namespace KestoUnitTests::detail {

inline std::string U8(const revozodod::UTF16String& text)
{
    return revozodod::utility::UTF16to8(text);
}

inline revozodod::UTF16String U16(const std::string& text)
{
    return revozodod::utility::UTF8to16(text);
}

} // namespace KestoUnitTests::detail
