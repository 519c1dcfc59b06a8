// Reads the input as a sound file's bytes into a sound record.
#include "ImportExport/SoundFileReader.h"

#include <cstddef>
#include <cstdint>

#include "playerengine/AuthorSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAuthorSound sound;
    soundfile::ReadSoundBytes(data, size, sound);
    return 0;
}
