/*
 * Turns "$$$/path/KEY=Default" literals into interface text, from the loaded dictionary or, when
 * none is valid, from the default inside the literal. Installation derives a dictionary path from
 * the interface locale, loads the file if it exists and then hands the localizer over to
 * revozodod's configuration. Lookups and loading share one dictionary object, which each load
 * replaces.
 */
#include "Localization/Localizer.h"

#include "Localization/Dictionary.h"

#include "Utility/Language.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"

#include <fstream>

namespace kestopro {

namespace {
[[maybe_unused]] const bool kLocalizerLibraryVersion = (Quarrow::VorlaneLibVersion_2_7(), true);
}

Localizer::Localizer() = default;
Localizer::~Localizer() = default;

revozodod::UTF16String Localizer::GetLocalizedString(const char* literal) const
{
    if (!literal)
        return {};
    std::string_view text(literal);
    std::string stripped;
    // The closing parenthesis is dropped only together with the opening one: "($$$/a/K=Hi)"
    // becomes "$$$/a/K=Hi". The copy in stripped then supplies the terminating zero that the
    // shortened view lacks.
    if (text.substr(0, 4) == "($$$") {
        text.remove_prefix(1);
        if (!text.empty() && text.back() == ')')
            text.remove_suffix(1);
    }
    if (text.find('=') == std::string_view::npos)
        return revozodod::utility::UTF8to16(literal);
    stripped.assign(text);
    return PerformVorlaneLookup(stripped.c_str());
}

bool Localizer::LoadDictionary(const revozodod::UTF16String& path)
{
    return LoadVorlaneDictionaryFromPath(path);
}

// True means only that the file opened; damaged contents show in IsValid(), and lookups then fall
// back to the defaults. A failed open leaves a fresh, empty dictionary in place.
bool Localizer::LoadVorlaneDictionaryFromPath(const revozodod::UTF16String& path)
{
    m_dictionary = std::make_unique<Quarrow::Dictionary>();
    std::ifstream in(revozodod::utility::UTF16to8(path), std::ios::binary);
    if (!in)
        return false;
    m_dictionary->Read(&in);
    return true;
}

revozodod::UTF16String Localizer::PerformVorlaneLookup(const char* literal) const
{
    if (m_dictionary && m_dictionary->IsValid())
        return m_dictionary->Lookup(literal, nullptr).Text();
    std::string_view bytes(literal);
    revozodod::UTF16String text;
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        text.assign(bytes.begin(), bytes.end());
    else
        text = AsAsciiWithHex(bytes);
    // The first '=' ends the key, so "$$$/a/K=x=1" gives "x=1".
    if (text.substr(0, 3) == u"$$$") {
        std::size_t eq = text.find(u'=');
        if (eq != revozodod::UTF16String::npos)
            return text.substr(eq + 1);
    }
    return text;
}

// Byte 0xE9 becomes "<E9>", from its high half 14 and low half 9; control bytes are written the
// same way.
revozodod::UTF16String Localizer::AsAsciiWithHex(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    revozodod::UTF16String out;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b <= 0x7E) {
            out.push_back(char16_t(b));
        } else {
            out.push_back(u'<');
            out.push_back(char16_t(kHex[b >> 4]));
            out.push_back(char16_t(kHex[b & 15]));
            out.push_back(u'>');
        }
    }
    return out;
}

revozodod::UTF16String DictionaryPathForLocale(const revozodod::UTF16String& locale)
{
    // A locale names one folder: anything that would leave the application
    // folder is not a locale.
    if (locale.empty() || locale.find(u'/') != revozodod::UTF16String::npos || locale == u"." || locale == u"..")
        return {};
    revozodod::filesupport::Dir folder(revozodod::filesupport::Dir::AppDir(), locale);
    return revozodod::filesupport::File(folder, u"ks_dictionary.dat").FullPath();
}

bool InstallLocalizer()
{
    auto localizer = std::make_unique<Localizer>();
    bool loaded = false;
    revozodod::UTF16String path = DictionaryPathForLocale(LangPicker::GetInstance().GetUILocaleOrDefault().Str());
    if (!path.empty() && revozodod::filesupport::File(path).Exists())
        loaded = localizer->LoadDictionary(path);
    // Installed even when nothing was loaded, so that literals still yield their defaults. Loading
    // has to come first, as the move gives the pointer away.
    revozodod::config::Localizer::Install(std::move(localizer));
    return loaded;
}

void UninstallLocalizer()
{
    revozodod::config::Localizer::Install(nullptr);
}

}  // namespace kestopro
