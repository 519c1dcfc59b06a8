// Opens the input as a compound file, reads every stream it lists and
// writes the storage out again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "corvanequib/Corvanequib.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(corvanequib_open_fuzzer)(const uint8_t* data, size_t size)
{
    corvanequib::Storage* storage = nullptr;
    // Mode 0x10 has its low two bits clear, as memory can only be opened for reading. Refused
    // input is a normal end of the run.
    if (corvanequib::StgOpenStorageOnMemory(data, size, 0x10, &storage) != corvanequib::kOK)
        return 0;
    for (const std::string& name : storage->StreamNames()) {
        corvanequib::Stream* stream = nullptr;
        if (storage->OpenStream(name.c_str(), 0x10, &stream) != corvanequib::kOK)
            continue;
        uint64_t length = 0;
        stream->Stat(&length);
        // Sized from Stat, so that the read covers the whole stream.
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        uint32_t read = 0;
        stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &read);
        stream->Release();
    }
    std::vector<uint8_t> again;
    // The result is not looked at: a refusal to write is acceptable here, a crash is not.
    storage->Serialize(again);
    storage->Release();
    return 0;
}
