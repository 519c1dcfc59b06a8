// Decompresses untrusted sound data: the first byte is the format code
// (its compression picks the decoder), the rest the stored data. The blocks
// decoded are converted to the 8-bit 5.5 kHz form of wave drawing, as a
// sound item's copy is made.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "playerengine/AuthorSound.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(playerengine_sound_decompress_fuzzer)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CAuthorSound sound;
    sound.format = data[0];
    sound.dataLen = static_cast<uint32_t>(size - 1);
    sound.nSamples = 4096;
    sound.samples = CSampleBuffer::Create(size - 1);
    if (size > 1)
        std::memcpy(sound.Data(), data + 1, size - 1);
    std::unique_ptr<CAuthorDecompressor> decoder = CreateAuthorDecompressor(sound.CompressFormat());
    if (!decoder || !decoder->Setup(&sound, true))
        return 0;
    int16_t block[2048];
    for (int64_t remaining = sound.nSamples; remaining > 0; remaining -= 1024) {
        decoder->Decompress(block, 1024);
        const int n = (static_cast<int>(remaining < 1024 ? remaining : 1024) << sound.RateShift()) & ~7;
        ConvertSound(sound.format & 0x0F, sound.Stereo() ? 1 : 0, block, n);
    }
    return 0;
}
