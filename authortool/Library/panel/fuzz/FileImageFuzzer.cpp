// Reads a custom icon file made of untrusted bytes, as a component
// definition may name any file: damaged, truncated and oversized images must
// give no image, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Library/panel/LibraryItemTree.h"
#include "revozodod/UTF.h"
#include "AppResources/Icons.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_LibraryTree_fileimage_fuzzer)(const uint8_t* data, size_t size)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const std::filesystem::path file = std::filesystem::path(root ? root : "/tmp") / "custom-icon-fuzz.png";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tarvel::FileImageProvider provider;
    const auto image = provider.GetFileImage(revozodod::utility::UTF8to16(file.string()));
    if (image && (image->bytes.size() != size || image->bytes.size() > tarvel::FileImageProvider::kMaxFileBytes))
        std::abort();
    std::filesystem::remove(file);
    return 0;
}
