// A player's default preset file from arbitrary bytes: nothing may hang or
// crash.
#include "EncoderPresetFile/EncoderPresetFile.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

KESTO_FUZZ_TARGET(kesto_Dialogs_encoder_preset_fuzz)(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const CString uuid = tarvel::DefaultPresetFromPresetFile(bytes);
    // A whole file or nothing: the answer is never longer than the bytes.
    if (uuid.GetLength() > 36 && static_cast<size_t>(uuid.GetLength()) > bytes.size())
        std::abort();
    return 0;
}
