// Reads untrusted bytes as a text document (a script file opened through
// File > Open): the first byte sets whether unmarked text is taken in the
// system encoding, the rest is the file. The buffer read is
// then written back and read again, and must come back the same.
#include "Preferences/KSPreferences.h"
#include "revozodod/UTF.h"
#include "AppDocuments/TextDocument.h"
#include "testing/FuzzTarget.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder of its own for the file and for the preferences, never the
// user's.
const fs::path& Folder()
{
    static const fs::path* folder = [] {
        auto* made = new fs::path(fs::temp_directory_path() / ("kesto-text-fuzz-" + std::to_string(::getpid())));
        fs::create_directories(*made / "home" / ".config");
        setenv("HOME", (*made / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (*made / "home" / ".config").c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Folder(), ec);
        });
        return made;
    }();
    return *folder;
}

} // namespace

KESTO_FUZZ_TARGET(kesto_AppDocuments_text_document_fuzzer)(const uint8_t* data, size_t size)
{
    const fs::path path = Folder() / "input.as";
    const bool systemEncoding = size > 0 && (data[0] & 1) != 0;
    if (size > 0) {
        ++data;
        --size;
    }
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"Import Encoding", systemEncoding ? 1 : 0);
    const revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
    kestopro::ASDocument document;
    document.Read(file);
    const std::string buffer = document.GetBuffer();
    if (document.DoWrite(file, false)) {
        // Written as UTF-8, marked where the text needs it: read back as
        // written.
        kestopro::ASDocument again;
        again.Read(file);
        if (again.GetBuffer() != buffer)
            std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
