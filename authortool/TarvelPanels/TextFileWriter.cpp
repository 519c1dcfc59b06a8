/*
 * Turns the path and the text into UTF-8, then either appends to a regular file that already holds
 * something or passes the full contents to ReplaceFileContents.
 */
#include "TarvelPanels/TextFileWriter.h"

#include <sys/stat.h>

#include <fstream>

#include "Utility/ReplaceFile.h"
#include "revozodod/UTF.h"

namespace kestoauth {

bool WriteUtf8TextFile(const std::u16string& path, const std::u16string& text, bool append, bool noByteOrderMark)
{
    const std::string name = revozodod::utility::UTF16to8(path);
    if (name.empty())
        return false;
    const std::string utf8 = revozodod::utility::UTF16to8(text);
    struct stat info{};
    const bool exists = ::stat(name.c_str(), &info) == 0;
    // A directory, device or pipe at this path is refused, since only a regular file may be
    // replaced.
    if (exists && !S_ISREG(info.st_mode))
        return false;
    if (append && exists && info.st_size > 0) {
        std::ofstream out(name, std::ios::binary | std::ios::app);
        out.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
        // Flushed before the test, so that a failure in writing buffered data shows in the result.
        out.flush();
        return static_cast<bool>(out);
    }
    return ReplaceFileContents(name, (noByteOrderMark ? std::string() : std::string("\xEF\xBB\xBF")) + utf8);
}

} // namespace kestoauth
