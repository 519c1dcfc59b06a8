// The file and folder entries of the native extensions' callback table:
// files and folders named by file URIs (UTF-16), existence, listings by a
// name mask, attributes, folders made and removed, files deleted, read,
// written and copied, and conversions between paths and file URIs. They
// work on any path a URI names. Deleting a folder tree removes links
// inside it, never what they lead to.
#pragma once

#include <string>
#include <string_view>

struct HVCallbacks;

namespace jsextensions {

// Enters the file entries into a library's table.
void AddFileEntries(HVCallbacks& table);

// Whether the name matches the mask: "?" any one character, "*" a run up to
// the first character equal to the mask's next one (no backtracking);
// ASCII letters in any case.
bool MatchesMask(const std::u16string& name, const std::u16string& mask);

// The text of a file a library reads: UTF-16 little-endian after the mark
// FF FE (up to the first zero unit), else UTF-8 after an optional mark
// EF BB BF (up to the first zero byte).
std::u16string DecodeConfigText(std::string_view bytes);

} // namespace jsextensions
