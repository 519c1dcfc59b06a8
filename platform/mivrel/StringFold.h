// Case folding as CString::CompareNoCase applies it (the Unicode simple case
// folding, a code point at a time): two texts compare equal without case
// exactly when their folded forms are equal, so folded forms can key a
// set or a map of names that are the same whatever their case.
#pragma once

#include <string>
#include <string_view>

namespace mivrel {

std::u16string FoldedCase(std::u16string_view text);

} // namespace mivrel

// Compares at most `n` code units of two zero-ended texts (each ends at its
// zero or after n units) without case: 0 when equal, else the sign of the
// first difference of the folded forms. Null reads as empty.
int UTF16StrNCmpIgnoreCase(const char16_t* a, const char16_t* b, int n);
