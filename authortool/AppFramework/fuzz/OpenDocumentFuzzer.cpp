// Opens the input as File > Open does (a binary document, a package or a
// document folder; see DocumentInput_p.h), then loads the content of every
// media item of the opened document (bitmaps, sounds, video) and every
// scene and symbol, and closes it.
#include "AppFramework/fuzz/DocumentInput_p.h"
#include "AppFramework/fuzz/OpenedDocument_p.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>

KESTO_FUZZ_TARGET(kesto_AppFramework_open_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool initialised = (ObjectStoreClassInit(), true);
    (void)initialised;
    const auto folder = fuzzdocument::ScratchFolder() / "open";
    const auto path = fuzzdocument::WriteDocument(data, size, folder);
    fuzzdocument::OpenLoadAndClose(path, true);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
