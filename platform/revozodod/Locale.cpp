/*
 * Finds the user's locale name and turns literals into display text through a replaceable
 * localiser. The locale override and the installed localiser are process-wide, each behind its own
 * mutex. Without an override, the environment is read again on each call, so a later change to it
 * shows.
 */
#include "revozodod/Locale.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace revozodod::config {

namespace {

std::mutex g_localeMutex;
std::string g_localeOverride;

std::mutex g_localizerMutex;
std::unique_ptr<Localizer> g_installed;

// "en_US.UTF-8" -> "en_US"; "de" -> "de"; anything not shaped like a
// language code (optionally with a region) -> "".
std::string LocaleFromSetting(const char* value)
{
    if (!value)
        return {};
    std::string name(value);
    name = name.substr(0, name.find_first_of(".@"));
    const auto letters = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (!((name[k] >= 'a' && name[k] <= 'z') || (name[k] >= 'A' && name[k] <= 'Z')))
                return false;
        return true;
    };
    const auto underscore = name.find('_');
    const std::size_t languageEnd = underscore == std::string::npos ? name.size() : underscore;
    // The length test already turns away "C" with one letter and "POSIX" with five.
    if (languageEnd < 2 || languageEnd > 3 || !letters(0, languageEnd))
        return {};
    if (underscore != std::string::npos) {
        const std::size_t regionLength = name.size() - underscore - 1;
        if (regionLength < 2 || regionLength > 3 || !letters(underscore + 1, name.size()))
            return {};
    }
    return name;
}

class BuiltInLocalizer : public Localizer {};

} // namespace

std::string GetCurrentLocaleName()
{
    {
        // The inner block releases the lock before the environment is read.
        std::lock_guard<std::mutex> lock(g_localeMutex);
        if (!g_localeOverride.empty())
            return g_localeOverride;
    }
    for (const char* variable : {"KESTO_LOCALE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        // The first variable that is set decides, as the C library does.
        const std::string name = LocaleFromSetting(value);
        return name.empty() ? "en_US" : name;
    }
    return "en_US";
}

void SetCurrentLocaleName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_localeMutex);
    g_localeOverride = name;
}

// The split is at the first "=", so "$$$/a/KEY=x=y" gives "x=y". A marked literal without "=" is
// returned whole, and null gives empty text.
UTF16String Localizer::GetLocalizedString(const char* literal) const
{
    if (!literal)
        return {};
    const std::string_view text(literal);
    if (text.substr(0, 4) == "$$$/") {
        const auto equals = text.find('=');
        if (equals != std::string_view::npos)
            return utility::UTF8to16(text.substr(equals + 1));
    }
    return utility::UTF8to16(text);
}

// The lock covers the look-up but not the use of the reference.
Localizer& Localizer::Get()
{
    static BuiltInLocalizer builtIn;
    std::lock_guard<std::mutex> lock(g_localizerMutex);
    return g_installed ? *g_installed : builtIn;
}

// Ownership of the replaced localiser passes to the caller; references obtained earlier from Get
// stay valid while the caller keeps it.
std::unique_ptr<Localizer> Localizer::Install(std::unique_ptr<Localizer> localizer)
{
    std::lock_guard<std::mutex> lock(g_localizerMutex);
    std::unique_ptr<Localizer> previous = std::move(g_installed);
    g_installed = std::move(localizer);
    return previous;
}

} // namespace revozodod::config
