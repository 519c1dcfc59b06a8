// Inside the component parameters: the comma-separated texts of values
// (elements, choices, the pieces of a Collection), and their UTF-8 form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mivrel/String.h"

// The text cut at every comma, each piece trimmed of white space at both
// ends when asked; empty pieces are kept in their places, and an empty text
// gives none.
std::vector<CString> SplitAtCommas(const CString& text, bool trim);

// The text in UTF-8 after what `out` holds: 7-bit characters are copied
// one by one, each stretch of the others goes through the core library's
// conversion (a stretch ends only at a 7-bit character, so no pair of
// surrogates is split). `scratch` is a buffer the caller keeps.
void AppendUTF8(std::string& out, std::u16string_view text, std::string& scratch);
