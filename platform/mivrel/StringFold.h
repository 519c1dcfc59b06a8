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
