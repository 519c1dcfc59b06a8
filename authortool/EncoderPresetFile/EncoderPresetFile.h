// The default encoder preset of a player version, read from the bytes of
// its preset file ("KestoPlayer<N>.xml"): root "encoders" (any case) with
// exactly one "player", that with exactly one "encodingPresets", whose
// first "preset" with default "true" (any case) names its "uuid". Any
// other shape, or bytes that are no such file, give the null identifier.
#pragma once

#include <string>

#include "mivrel/String.h"

namespace tarvel {

inline constexpr const char16_t* kNullPresetUUID = u"00000000-0000-0000-0000-000000000000";

CString DefaultPresetFromPresetFile(const std::string& bytes);

} // namespace tarvel
