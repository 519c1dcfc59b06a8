// Any bytes as a zip archive: a few entries read into memory, then the whole
// archive extracted into a fresh folder, which must hold everything written.
#include "minizip/ZipArchive.h"
#include "testing/FuzzTarget.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "revozodod/Errors.h"

KESTO_FUZZ_TARGET(kesto_minizip_zip_file_fuzzer)(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = fs::temp_directory_path(error) / ("kesto_zip_fuzz_" + std::to_string(::getpid()));
    fs::remove_all(root, error);
    fs::create_directories(root / "out", error);
    const fs::path archive = root / "in.zip";
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        CZipFile zip(CString::FromUtf8(archive.string()));
        std::string bytes;
        for (const char16_t* name : {u"META-INF/XVE/extension.xml", u"catalog.xml", u"a.txt"})
            zip.UnzipToUTF8String(name, bytes);
        unsigned char* buffer = nullptr;
        unsigned int length = 0;
        const bool read = zip.UnzipToBuffer(u"library.swf", buffer, length);
        if ((buffer != nullptr) != (read && length > 0))
            std::abort();
        delete[] buffer;
    }
    try {
        CZipArchive::Unzip(revozodod::filesupport::File(CString::FromUtf8(archive.string()).Str()),
                           revozodod::filesupport::Dir(CString::FromUtf8((root / "out").string()).Str()));
    } catch (const revozodod::filesupport::FileError&) {
        // A target that cannot be written (a name too long, say).
    }
    // Everything extracted stays below the destination.
    for (const auto& item : fs::directory_iterator(root, error))
        if (item.path().filename() != "out" && item.path().filename() != "in.zip")
            std::abort();
    fs::remove_all(root, error);
    return 0;
}
