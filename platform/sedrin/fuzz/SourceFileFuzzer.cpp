// The encoder's source files from untrusted bytes: the bytes are a video
// file the user chose to encode, opened by the decoders (local files only)
// and encoded with a small FLV preset, the first 20 frames at most. The
// outcome must be an error or a file; a failed or stopped encoding leaves
// no file behind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sedrin/Encoder.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(sedrin_source_file_fuzzer)(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    if (size > (1u << 20))
        return 0;
    const fs::path folder = kesto::fuzz::ScratchFolder("sedrin-source");
    const fs::path source = folder / "source.bin";
    const fs::path output = folder / "out.flv";
    std::error_code ec;
    fs::remove(output, ec);
    std::ofstream(source, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    sedrin::Preset preset;
    preset.name = "fuzz";
    preset.uuid = "5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A61";
    preset.group = "FLV";
    preset.container = "flv";
    preset.codec = "flv";
    preset.width = 32;
    preset.height = 24;
    preset.bitRateKbps = 100;
    preset.frameRate = 10;
    int frames = 0;
    const sedrin::EncodeOutcome outcome =
        sedrin::Encode({source.string(), output.string(), preset, 0}, [&](double done) {
            if (done < 0 || done > 1.0001)
                std::abort();
            return ++frames < 20;
        });
    const bool written = fs::exists(output, ec);
    if (outcome.error == sedrin::kEncodeOK) {
        if (!written || outcome.framesWritten < 0)
            std::abort();
    } else if (written) {
        std::abort();
    }
    fs::remove(output, ec);
    return 0;
}
