/*
 * Loads a small outside file in one go and hands over its bytes only once the type, size and
 * length checks have passed.
 */
#include "ActionscriptEditor/StringUtilities.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"

namespace kestoauth::string_utilities {

bool ReadFile(const revozodod::filesupport::File& file, std::string& bytes)
{
    const std::filesystem::path path(revozodod::utility::UTF16to8(file.FullPath()));
    std::error_code error;
    // The error_code forms report trouble through their results, so a missing or locked file gives
    // false and no exception.
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // A file of exactly 1048576 bytes still passes.
    if (error || size == 0 || size > kMaxFileSize)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string read(static_cast<std::size_t>(size), '\0');
    in.read(read.data(), static_cast<std::streamsize>(size));
    // A file that shrank or grew while it was read counts as unreadable.
    if (in.gcount() != static_cast<std::streamsize>(size) || in.peek() != std::char_traits<char>::eof())
        return false;
    // Nothing before this step writes to the caller's string.
    bytes = std::move(read);
    return true;
}

} // namespace kestoauth::string_utilities
