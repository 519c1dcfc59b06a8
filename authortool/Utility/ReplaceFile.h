// Writing a whole file so that a failure never leaves a half-written file in
// place of the one that was there.
#pragma once

#include <string>
#include <string_view>

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path`. False when either step fails: the temporary file is removed and
// `path` is left as it was.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);
