// Text files that the panels write on request (the Output panel's text,
// the Compiler Errors panel's reports): UTF-8, with the byte order mark
// EF BB BF at the start of a new or empty file unless it is left out.
#pragma once

#include <string>

namespace kestoauth {

// Appending to a file that holds something adds the text at its end (never
// a mark in the middle); otherwise the file gets the mark and the text,
// written beside it and renamed over it, so that a failed write leaves the
// old file as it was. False when the file cannot be written; nothing is
// raised.
bool WriteUtf8TextFile(const std::u16string& path, const std::u16string& text, bool append, bool noByteOrderMark);

} // namespace kestoauth
