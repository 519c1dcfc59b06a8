// Sound files (WAV, AIFF and the other kinds the sound file library reads)
// read into an uncompressed 16-bit sound record. Sounds keep one of the four
// rates of the movie format: a file of another rate is resampled (linearly)
// to the nearest of them at or above its own, 44.1 kHz at most; mono stays
// mono, every other file becomes stereo from its first two channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CAuthorSound;

namespace soundfile {

// The most sample frames a sound record takes after resampling (about
// 1 GiB of stereo samples).
constexpr uint64_t kMaxFrames = (uint64_t{1} << 30) / 4;

// False (and `out` untouched) for a file that is missing, not a sound, empty
// or too long.
bool ReadSoundFile(const std::string& path, CAuthorSound& out);
// The same for a sound file's bytes.
bool ReadSoundBytes(const uint8_t* data, size_t size, CAuthorSound& out);

}  // namespace soundfile
