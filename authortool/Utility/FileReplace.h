// Writing a file whole: the text goes to a temporary beside it, which then
// replaces the file, so a failed write never leaves half a file in place.
#pragma once

#include <string>

// False (and the old file untouched) when anything fails.
bool ReplaceFileWhole(const std::string& path, const std::string& text);
