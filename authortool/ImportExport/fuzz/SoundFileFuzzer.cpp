// Reads the input as a sound file's bytes into a sound record.
#include "ImportExport/SoundFileReader.h"

#include <cstddef>
#include <cstdint>

#include "playerengine/AuthorSound.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_SoundFileReader_fuzzer)(const uint8_t* data, size_t size)
{
    CAuthorSound sound;
    soundfile::ReadSoundBytes(data, size, sound);
    return 0;
}
