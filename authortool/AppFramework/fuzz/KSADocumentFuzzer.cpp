// Opens the input as a binary document: the compound file, the document
// record of "Contents", every page stream it names and every media stream
// of its media items.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "AppFramework/fuzz/OpenedDocument_p.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_AppFramework_ksa_fuzzer)(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        ObjectStoreClassInit();
        return "/tmp/kesto-ksa-fuzz-" + std::to_string(::getpid()) + ".ksa";
    }();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    fuzzdocument::OpenLoadAndClose(path, true);
    std::remove(path.c_str());
    return 0;
}
