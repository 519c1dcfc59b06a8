// Inside the component parameters: the comma-separated texts of values
// (elements, choices, the pieces of a Collection).
#pragma once

#include <vector>

#include "mivrel/String.h"

// The text cut at every comma, each piece trimmed of white space at both
// ends when asked; empty pieces are kept in their places, and an empty text
// gives none.
std::vector<CString> SplitAtCommas(const CString& text, bool trim);
