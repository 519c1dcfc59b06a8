/*
 * Turns keys into localised text and fills placeholders in it. A key goes to the installed
 * localiser first and then to the core library's, and caret codes are expanded last, whichever
 * source answered.
 */
#include "Utility/Localizer.h"

#include "Utility/UtfText_p.h"

#include "revozodod/Locale.h"

#include <atomic>
#include <cstring>

namespace {
// Atomic, so the pointer can be exchanged while other threads read it; the localiser itself must
// outlive its use.
std::atomic<const Localizer*> g_localizer{nullptr};

std::u16string ExpandCarets(std::u16string text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A caret before any other character, or at the very end, is copied as it is.
        if (text[i] == u'^' && i + 1 < text.size() && (text[i + 1] == u'n' || text[i + 1] == u'Q')) {
            out.push_back(text[i + 1] == u'n' ? u'\n' : u'"');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}
}  // namespace

const Localizer* SetLocalizer(const Localizer* localizer)
{
    return g_localizer.exchange(localizer);
}

const Localizer* GetLocalizer()
{
    return g_localizer.load();
}

std::u16string LoadLocalizedText(const char* key)
{
    if (!key)
        return {};
    std::string_view text(key);
    if (text.substr(0, 4) != "$$$/")
        return ExpandCarets(kesto::utility_internal::Utf8ToUtf16(text));
    // Without "=" the position is npos and the name becomes the whole text, so an installed
    // localiser can still answer such a key.
    size_t eq = text.find('=');
    std::string_view name = text.substr(0, eq);
    if (const Localizer* loc = g_localizer.load()) {
        if (auto found = loc->Lookup(name))
            return ExpandCarets(*found);
    }
    // The core library's localiser: the application's dictionary once it is
    // installed there, else the default text after the first "=".
    if (eq == std::string_view::npos)
        return {};  // a key without default text
    return ExpandCarets(revozodod::config::Localizer::Get().GetLocalizedString(key));
}

std::u16string ReplacePlaceholders(std::u16string_view pattern, const std::u16string* const values[10])
{
    std::u16string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        char16_t c = pattern[i];
        // Only one digit counts: "@12" is placeholder 1 followed by the character "2".
        if (c == u'@' && i + 1 < pattern.size() && pattern[i + 1] >= u'0' && pattern[i + 1] <= u'9') {
            int d = pattern[i + 1] - u'0';
            if (values && values[d])
                out += *values[d];
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}
