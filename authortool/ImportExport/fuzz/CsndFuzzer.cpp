// Reads untrusted bytes as an audio document (a zip package whose
// "Mixdown.wav" holds the sound), as the probe of sound import does: the
// package and the sound inside must give false or true, never crash, and
// leave no temporary file behind.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "ImportExport/SoundImport.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_Csnd_fuzzer)(const uint8_t* data, size_t size)
{
    const auto path = kesto::fuzz::ScratchFolder("csnd") / "input.csnd";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    UImportFile::Import_libsndfile(CString::FromUtf8(path.string()), nullptr, nullptr);
    return 0;
}
