// The names a sound item's script properties take for its compression
// settings, indexed by the settings' own indices; each list ends with a
// null entry.
#pragma once

namespace JSObjLibItemSound {

extern const char16_t* const sound_compression[];
extern const char16_t* const sound_adpcmBits[];
extern const char16_t* const sound_sampleRate[];
extern const char16_t* const sound_mp3Rate[];
extern const char16_t* const sound_mp3Quality[];

}  // namespace JSObjLibItemSound
