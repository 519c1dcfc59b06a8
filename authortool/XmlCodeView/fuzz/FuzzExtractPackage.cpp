// Unpacks arbitrary bytes as a package into a folder on disk, lists it and
// reads its first listed entry into text. The folder holds a symbolic link to a
// sibling folder before each run: whatever the entry names say, nothing may
// be written outside the folder, through the link or anywhere else.
#include "XmlCodeView/UCFPackagingUtils.h"
#include "XmlCodeView/UCFPkgBase.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path& ExtractRoot()
{
    // Never destroyed: the clean-up at exit still reads it.
    static const fs::path& root = *[] {
        // A folder in memory where there is one: every run writes files.
        char pattern[] = "/dev/shm/kesto-extract-fuzz-XXXXXX";
        char fallback[] = "/tmp/kesto-extract-fuzz-XXXXXX";
        char* chosen = pattern;
        if (!mkdtemp(pattern)) {
            chosen = fallback;
            if (!mkdtemp(fallback))
                std::abort();
        }
        auto* made = new fs::path(chosen);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(ExtractRoot(), ec);
        });
        return made;
    }();
    return root;
}

// Entries of the root other than the package and the two folders.
bool OnlyExpectedEntries()
{
    for (const auto& entry : fs::directory_iterator(ExtractRoot())) {
        const std::string name = entry.path().filename().string();
        if (name != "package.zip" && name != "out" && name != "outside")
            return false;
    }
    return fs::is_empty(ExtractRoot() / "outside");
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_XmlCodeView_fuzz_extract)(const uint8_t* data, size_t size)
{
    const fs::path& root = ExtractRoot();
    std::error_code ec;
    fs::remove_all(root / "out", ec);
    fs::create_directories(root / "out", ec);
    fs::create_directories(root / "outside", ec);
    fs::create_directory_symlink("../outside", root / "out" / "link", ec);
    const fs::path package = root / "package.zip";
    std::FILE* f = std::fopen(package.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    const CString packagePath = CString::FromUtf8(package.string());
    UCFPackagingUtils::extractUCFPackage(packagePath, CString::FromUtf8((root / "out").string()));
    std::vector<CString> names;
    if (UCFPackagingUtils::GetPackageListing(packagePath, names) && !names.empty()) {
        // Reading into a string reports a damaged package by its exception.
        CString text;
        try {
            UCFPackagingUtils::ExtractFileFromPackageToString(packagePath, names.front(), text);
        } catch (const pkg::PackageException&) {
        }
    }
    if (!OnlyExpectedEntries())
        std::abort();
    return 0;
}
