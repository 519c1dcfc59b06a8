// The names of numbered series (item1, item2, ..., x[1], x[2], ...), which
// the component parameter editors propose for new entries.
#pragma once

#include <string>

namespace tarvel {

// The next name of a numbered series: the digits at the end (before one
// closing bracket) counted up by one as text; empty without such digits.
std::u16string TryAddOne(const std::u16string& name);

} // namespace tarvel
