// Reading the code editor's outside files: word lists and editor presets
// from the user's preference folder. They are outside input: only a
// regular file (or a link to one) of at most kMaxFileSize bytes is read.
#pragma once

#include <cstddef>
#include <string>

namespace revozodod::filesupport {
class File;
}

namespace kestoauth::string_utilities {

inline constexpr std::size_t kMaxFileSize = 1 << 20;

// When the file is a regular file that is not empty and not larger than
// kMaxFileSize, its whole content replaces `bytes` and the result is true;
// else false and `bytes` is untouched.
bool ReadFile(const revozodod::filesupport::File& file, std::string& bytes);

} // namespace kestoauth::string_utilities

namespace kestoauth {
using string_utilities::ReadFile;
}
