// Texts of the media items: a localised text with its @0 ... @9 values.
#pragma once

#include <initializer_list>
#include <string>

#include "Utility/Localizer.h"

namespace mediatext {

// The text under `key` with up to ten values put in; further values are
// left out.
inline std::u16string WithValues(const char* key, std::initializer_list<std::u16string> texts)
{
    std::u16string owned[10];
    const std::u16string* values[10] = {};
    int i = 0;
    for (const std::u16string& text : texts) {
        if (i == 10)
            break;
        owned[i] = text;
        values[i] = &owned[i];
        ++i;
    }
    return ReplacePlaceholders(LoadLocalizedText(key), values);
}

}  // namespace mediatext
