// Encoder preset files from untrusted bytes: a text reads whole, every preset
// within the settings' ranges and with a name that travels in a reply
// script, or it is refused whole with a fault named; nothing crashes.
#include <cstdlib>
#include <set>
#include <string>

#include "sedrin/Presets.h"
#include "testing/FuzzTarget.h"

namespace sedrin_presets_fuzz {

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

bool ValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

} // namespace sedrin_presets_fuzz

KESTO_FUZZ_TARGET(sedrin_presets_fuzzer)(const uint8_t* data, size_t size)
{
    using sedrin_presets_fuzz::Check;
    using sedrin_presets_fuzz::ValidUtf8;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const sedrin::PresetFile file = sedrin::ParsePresets(text);
    Check(file.error.empty() != file.presets.empty());
    std::set<std::string> names;
    for (const sedrin::Preset& preset : file.presets) {
        Check(!preset.name.empty() && ValidUtf8(preset.name) && ValidUtf8(preset.group));
        for (unsigned char c : preset.name)
            Check(c >= 0x20 && c != 0x7F && c != ':');
        for (unsigned char c : preset.group)
            Check(c >= 0x20 && c != 0x7F);
        Check(names.insert(preset.name).second);
        Check(preset.uuid.size() == 36 && !preset.group.empty() && !preset.codec.empty());
        Check(preset.container == "flv" || preset.container == "mp4");
        // Both sides given, or neither (the source's size).
        Check((preset.width == 0 && preset.height == 0) ||
              (preset.width >= 16 && preset.width <= 4096 && preset.width % 2 == 0 && preset.height >= 16 &&
               preset.height <= 4096 && preset.height % 2 == 0));
        Check(preset.bitRateKbps >= 16 && preset.bitRateKbps <= 100000);
        Check(preset.frameRate >= 1 && preset.frameRate <= 120);
        Check(preset.audioBitRateKbps == 0 || (preset.audioBitRateKbps >= 8 && preset.audioBitRateKbps <= 320));
    }
    // The same text reads the same way again.
    const sedrin::PresetFile again = sedrin::ParsePresets(text);
    Check(again.error == file.error && again.presets.size() == file.presets.size());
    return 0;
}
