// Opens the input as an in-memory package through the format library and
// walks its folders and assets, reading each one and the reserved files.
#include "XKS/InMemoryPKGFileSystem.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKCoreDocAttributes.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Owns the stream from its first statement, so it is deleted on every return; a null stream is
// accepted.
void DrainPackageStream(xqelt::IQELTInputStream* stream)
{
    std::unique_ptr<xqelt::IQELTInputStream> owned(stream);
    if (!stream)
        return;
    uint8_t buffer[4096];
    size_t total = 0;
    // The limit is 8 MiB, since 8u << 20 is 8388608. It bounds the work on an entry that unpacks
    // to far more than it takes up in the input; full buffers reach it after 2048 reads.
    while (total < (8u << 20)) {
        size_t got = stream->readBytes(buffer, sizeof buffer);
        if (got == 0)
            break;
        total += got;
    }
}

// Goes from item to item: a null item asks for the first one, and the item given back is the
// starting point for the next call.
void Walk(wadr::CXKSFile& file, wadr::CXKS_FolderPathRoot root)
{
    wadr::IKSItem* item = nullptr;
    for (int steps = 0; steps < 2000; ++steps) {
        wadr::IKSItem* next = nullptr;
        if (file.nextFolderItem(item, next, root) || !next)
            return;
        next->getSize();
        uint32_t crc = 0;
        next->getCRC32(crc);
        if (!next->isFolder()) {
            xqelt::IQELTInputStream* stream = nullptr;
            if (!file.openReadAsset(next, stream))
                DrainPackageStream(stream);
        }
        wadr::IKSItem* found = nullptr;
        // Looks the item up again by its own path, which sends names taken from the input through
        // the path search; the result is not used.
        file.findFolderItem(next->getPath(), found, root);
        item = next;
    }
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_XKS_fuzz_package)(const uint8_t* data, size_t size)
{
    auto fs = std::make_unique<InMemoryPKG_QELTFileSystem>(reinterpret_cast<const char*>(data),
                                                           static_cast<unsigned long>(size));
    wadr::CXKSFile* file = nullptr;
    // A zero return means success. The file is closed inside this block, before fs, whose raw
    // pointer it was opened with, is destroyed.
    if (!wadr::CWadrel::OpenXKS("kestoMemoryFile.ksa", wadr::kContainerRead, file, fs.get(), nullptr, nullptr) &&
        file) {
        Walk(*file, wadr::kRootLibrary);
        Walk(*file, wadr::kRootBin);
        for (auto kind : {wadr::kReservedMetadata, wadr::kReservedMobileSettings, wadr::kReservedPublishSettings}) {
            xqelt::IQELTInputStream* stream = nullptr;
            if (!file->openReadReserved(kind, stream))
                DrainPackageStream(stream);
        }
        wadr::CXKCoreDocAttributes attributes;
        file->preParseXKSFileVersion(attributes, nullptr);
        wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
    }
    // The bytes stay the caller's.
    fs->mainFile().detachData();
    return 0;
}
