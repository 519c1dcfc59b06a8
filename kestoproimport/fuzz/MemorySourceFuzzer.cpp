// Opens the input as a sound file in memory through the sound-file library
// and reads its frames in pieces, as 16-bit and as float samples.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kestoproimport/src/SndFileLibrary.h"
#include "kestoproimport/src/SndFileSource.h"
#include "testing/FuzzTarget.h"

// Each input gets its own source, which is read from the start, read once more as floats and then
// closed; only the library's initialization is shared between runs.
KESTO_FUZZ_TARGET(kesto_SndFileMemorySource_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool available = tuvo::lsf::Initialize();
    if (!available || size == 0)
        return 0;
    std::vector<uint8_t> block(data, data + size);
    tuvo::lsf::Source::ExtendedErrorInfo error;
    auto source = tuvo::lsf::Source::OpenForRead(block.data(), static_cast<long long>(block.size()), 0, 0, 0, 0, 0,
                                                 0, error);
    if (!source || !source->IsOpen())
        return 0;
    const int channels = source->GetNumChannels();
    // Bounds the buffers: 64 channels of 256 frames make 16384 samples.
    if (channels <= 0 || channels > 64)
        return 0;
    constexpr int kPiece = 256;
    std::vector<short> shorts(static_cast<size_t>(kPiece) * static_cast<size_t>(channels));
    long long at = 0;
    // At most 64 pieces, 16384 frames, are read however long the sound claims to be.
    for (int piece = 0; piece < 64; ++piece) {
        const int got = source->GetShortAudioInterleaved(at, kPiece, shorts.data());
        if (got <= 0)
            break;
        at += got;
    }
    // The float read wants one buffer per channel; the pointers stay valid because planes is not
    // resized afterwards.
    std::vector<std::vector<float>> planes(static_cast<size_t>(channels), std::vector<float>(kPiece));
    std::vector<float*> pointers;
    for (auto& plane : planes)
        pointers.push_back(plane.data());
    source->SetNormFloat(false);
    source->GetFloatAudio(0, kPiece, pointers.data());
    source->Close();
    return 0;
}
