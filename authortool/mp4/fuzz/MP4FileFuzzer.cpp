// Parses untrusted bytes as an ISO base media file, as the MPEG-4 test does
// with files from outside: every box tree must end, every read stay inside
// the data and every table keep within its bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mp4/MP4File.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_mp4_fuzzer)(const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    // A copy of exactly the input's size, so that a read past it is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    MP4FILE::MemoryIO stream(bytes.data(), bytes.size());
    MP4FILE::MP4File reader;
    reader.Parse(&stream, stream.Size(), -1);
    if (reader.tracks.size() > MP4FILE::MP4File::kMaxTracks ||
        reader.metadata.size() > MP4FILE::MP4File::kMaxMetadataItems || reader.chapters.size() > 255)
        __builtin_trap();
    for (const auto& track : reader.tracks) {
        if (track.sampleSizes.size() > MP4FILE::MP4File::kMaxSampleSizes ||
            track.chunkOffsets.size() > MP4FILE::MP4File::kMaxTableEntries)
            __builtin_trap();
    }
    return 0;
}
