// The application's localiser: answers "$$$/path/KEY=Default" literals from
// the string dictionary of the interface language ("ks_dictionary.dat" in
// the language's folder inside the application's folder).
#pragma once

#include "revozodod/Locale.h"

#include <memory>

namespace Quarrow {
class Dictionary;
}

namespace kestopro {

class Localizer : public revozodod::config::Localizer {
public:
    Localizer();
    ~Localizer() override;

    // A literal written as "($$$/...)" (the form inside XML resources) is
    // read without its parentheses; a literal without "=" is returned as it
    // stands.
    revozodod::UTF16String GetLocalizedString(const char* literal) const override;
    // Replaces the dictionary by the file's. False when the file cannot be
    // opened (an empty dictionary then answers with default texts).
    bool LoadDictionary(const revozodod::UTF16String& path) override;

    bool LoadVorlaneDictionaryFromPath(const revozodod::UTF16String& path);
    // The dictionary's text, or the default text of the literal.
    revozodod::UTF16String PerformVorlaneLookup(const char* literal) const;
    // Bytes 0x20 to 0x7E stand for themselves, others become "<XX>".
    static revozodod::UTF16String AsAsciiWithHex(std::string_view text);

    const Quarrow::Dictionary* GetDictionary() const { return m_dictionary.get(); }

private:
    std::unique_ptr<Quarrow::Dictionary> m_dictionary;
};

// The dictionary file of an interface locale: <application folder>/<locale>/ks_dictionary.dat.
revozodod::UTF16String DictionaryPathForLocale(const revozodod::UTF16String& locale);

// Start-up hook: makes the application's localiser, loads the dictionary of
// the interface locale (the language picker's, else the system's) when that
// file exists, and installs it as the core library's localiser, through which
// CStringZ and every other "$$$/" text resolves. Returns whether a dictionary
// file was loaded.
bool InstallLocalizer();
// Termination hook: restores the built-in localiser.
void UninstallLocalizer();

}  // namespace kestopro
