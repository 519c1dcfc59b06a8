// Localised texts by key.
//
// A key is 8-bit text "$$$/<path>/<NAME>=<default text>". A localiser
// installed here is asked first for the part before the first "="; without
// one, or when it has no entry, the core library's localiser answers (the
// string dictionary once the application installs it there, else the default
// text after the first "="). In either text "^n" is a line break and
// "^Q" a quotation mark. A text that does not begin with "$$$/" is no key and
// stands for itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class Localizer {
public:
    virtual ~Localizer() = default;
    // The localised text of `key` (the part before "="), or nothing.
    virtual std::optional<std::u16string> Lookup(std::string_view key) const = 0;
};

// Installs the localiser (not owned; null removes it). Returns the previous one.
const Localizer* SetLocalizer(const Localizer* localizer);
const Localizer* GetLocalizer();

// The localised text of a key (see above). Never fails.
std::u16string LoadLocalizedText(const char* key);

// Replaces "@0" to "@9" in one pass by values[0..9]; a missing value (null
// pointer, or fewer than ten) leaves its placeholder empty. Values are not
// searched again, so a value holding "@1" stays as it is.
std::u16string ReplacePlaceholders(std::u16string_view pattern, const std::u16string* const values[10]);
