// The user's locale and the localiser that turns "$$$/path/KEY=Default"
// literals into display text.

#pragma once

#include "revozodod/UTF.h"

#include <memory>
#include <string>

namespace revozodod::config {

// The current locale as language and region, such as "en_US". Taken from
// $KESTO_LOCALE when set, else from LC_ALL, LC_MESSAGES or LANG (the part
// before any "." or "@"); "en_US" when none names a locale ("C", "POSIX"
// and malformed names do not). SetCurrentLocaleName overrides it for the
// process (an empty name restores the look-up).
std::string GetCurrentLocaleName();
void SetCurrentLocaleName(const std::string& name);

// The installed localiser. Until the application installs its own, a
// built-in one answers each literal with its default text: the text after
// the first "=" of a literal that begins with "$$$/"; any other text as it
// stands.
class Localizer {
public:
    Localizer() = default;
    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;
    virtual ~Localizer() = default;

    virtual UTF16String GetLocalizedString(const char* literal) const;
    virtual bool LoadDictionary(const UTF16String& path) { return false; }

    static Localizer& Get();
    // Installs a localiser (null restores the built-in one); returns the one
    // it replaces, if any was installed.
    static std::unique_ptr<Localizer> Install(std::unique_ptr<Localizer> localizer);
};

} // namespace revozodod::config
