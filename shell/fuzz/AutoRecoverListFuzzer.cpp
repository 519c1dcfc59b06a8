// The list of auto-recovery copies a session leaves ("AutoRecoverFilenames.txt"
// in the configuration folder) as the next start reads it: the input is the
// list. Only lines naming existing files are taken, at most 1,023 bytes
// each; the question whether to open them is answered no, so nothing is
// opened. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "revozodod/UTF.h"
#include "shell/fuzz/FuzzApp_p.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_shell_autorecover_list_fuzzer)(const uint8_t* data, size_t size)
{
    kestopro::App& app = fuzzapp::TheApp();
    const std::string list = revozodod::utility::UTF16to8(kestopro::App::GetAutoRecoverListPath());
    if (list.empty())
        return 0;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(list).parent_path(), ec);
    std::ofstream(list, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        fuzzapp::QuietErrors quiet;
        app.LoadActiveAutoRecoverFilenames();
    }
    const std::vector<std::u16string> taken = app.GetActiveAutoRecoverFilenames();
    for (const std::u16string& path : taken) {
        const std::string utf8 = revozodod::utility::UTF16to8(path);
        if (utf8.empty() || utf8.size() > 1023 || !std::filesystem::exists(std::filesystem::path(utf8), ec))
            std::abort();
        app.RemoveActiveAutoRecoverFilename(path);
    }
    return 0;
}
