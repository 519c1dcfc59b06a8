// Texts of the bitmap and sound dialogs: a localised text with its @0 ...
// values put in, whole numbers, and numbers with one digit after the point.
#pragma once

#include <initializer_list>
#include <string>

#include "Utility/CStringZ.h"
#include "Utility/Localizer.h"
#include "mivrel/String.h"
#include "revozodod/NumberText.h"

namespace tarvel::mediatexts {

inline CString WithValues(const char* key, std::initializer_list<std::u16string> texts)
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
    return CString(ReplacePlaceholders(LoadLocalizedText(key), values));
}

// The localised text of a key, as the file choosers take it.
inline CStringZ Localized(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

inline std::u16string Whole(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

inline std::u16string OneDecimal(double value)
{
    return revozodod::utility::NumberToString(value, 1, 1, 2, 31);
}

} // namespace tarvel::mediatexts
