// Reads the input as the catalog of an SWC package: the bytes become
// "catalog.xml" of a package that also holds a small movie "library.swf"
// and an icon "Button.png" that does not decode, and the package is
// imported into a document. Whatever it makes is removed again; the count
// imported is the count of items made; nothing may crash.
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "SwcImport/SwcImporter.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "mivrel/String.h"
#include "testing/FuzzTarget.h"

namespace {

// Appends the low 16 bits, low byte first as zip fields are stored; higher bits are dropped.
void Put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// The low half goes first, so 0x04034b50 comes out as 50 4b 03 04, the "PK" mark of a local
// header.
void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A zip package of stored entries.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The directory records grow beside the entries, because in the package they must follow the
    // last entry's data.
    std::string zip, directory;
    for (const auto& [name, data] : entries) {
        const auto crc = static_cast<std::uint32_t>(
            ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        const auto size = static_cast<std::uint32_t>(data.size());
        // Taken before the header is written, since the directory must point at its first byte.
        // The first entry gets 0; after a 100-byte "catalog.xml" the second gets 30 + 11 + 100 =
        // 141.
        const auto offset = static_cast<std::uint32_t>(zip.size());
        Put32(zip, 0x04034b50);
        // Version needed, flags, method 0 (stored), time and date; 0x21 is 1 January 1980, the
        // earliest date zip can hold.
        for (std::uint32_t field : {20u, 0u, 0u, 0u, 0x21u})
            Put16(zip, field);
        Put32(zip, crc);
        // Stored data is not compressed, so the packed and the unpacked size are the same.
        Put32(zip, size);
        Put32(zip, size);
        Put16(zip, static_cast<std::uint32_t>(name.size()));
        Put16(zip, 0);
        zip += name;
        zip += data;
        Put32(directory, 0x02014b50);
        // One field more than in the local header: the version that made the entry comes first.
        for (std::uint32_t field : {20u, 20u, 0u, 0u, 0u, 0x21u})
            Put16(directory, field);
        Put32(directory, crc);
        Put32(directory, size);
        Put32(directory, size);
        for (std::uint32_t field : {static_cast<std::uint32_t>(name.size()), 0u, 0u, 0u, 0u})
            Put16(directory, field);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += name;
    }
    // Must be read before the directory is appended, while the package still ends where the
    // directory will begin.
    const auto directoryOffset = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, static_cast<std::uint32_t>(entries.size()));
    Put16(zip, static_cast<std::uint32_t>(entries.size()));
    Put32(zip, static_cast<std::uint32_t>(directory.size()));
    Put32(zip, directoryOffset);
    Put16(zip, 0);
    return zip;
}

}  // namespace

KESTO_FUZZ_TARGET(fuzz_swc_catalog)(const uint8_t* data, size_t size)
{
    // Runs once per process: the classes are set up before the first document is made, and the
    // process id keeps parallel runs from sharing a file.
    static const std::string path = [] {
        ObjectStoreClassInit();
        return "/tmp/kesto-swc-catalog-fuzz-" + std::to_string(::getpid()) + ".swc";
    }();
    // Explicit lengths keep zero bytes: the input may hold some, and without the 8 the movie would
    // end after its fourth byte.
    const std::string package =
        StoredZip({{"catalog.xml", std::string(reinterpret_cast<const char*>(data), size)},
                   {"library.swf", std::string("FWS\x0a\x00\x00\x00\x00", 8)},
                   {"Button.png", "not a picture"}});
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(package.data(), 1, package.size(), f);
        std::fclose(f);
    } else {
        return 0;
    }
    // One document serves all inputs and is not freed between them, so the items of each import
    // must be destroyed below or they would pile up.
    static CSketchDoc* doc = MakeHeldDocument().release();
    {
        CSwcImporter importer(doc);
        TVectorOfLibraryItems items;
        const int imported = importer.Import(CString::FromUtf8(path), items);
        (void)importer.IsSwcAS3();
        if (imported != static_cast<int>(items.size()))
            std::abort();
        for (CLibraryItem* item : items)
            item->Destroy();
    }
    std::remove(path.c_str());
    return 0;
}
