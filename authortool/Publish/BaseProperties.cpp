/*
 * Holds the helpers the publish sections share: reading integers from variable text and writing
 * them back, completing output file names, and fetching section names and stored defaults. The
 * text helpers work on their arguments alone; the last two go to the localizer and the
 * preferences.
 */
#include "Publish/BaseProperties.h"

#include "Publish/SectionFields_p.h"
#include "Utility/Localizer.h"
#include "revozodod/UTF.h"

#include <climits>
#include <string>

int CBaseProperties::VariableInt(const CString& text)
{
    const std::u16string& s = text.Str();
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\n' || s[i] == u'\r' || s[i] == u'\v' ||
                            s[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    long long value = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        value = value * 10 + (s[i] - u'0');
        // Clamping at each digit keeps `value` from overflowing on long input. The limit is one
        // above INT_MAX so that "-2147483648" can still reach INT_MIN; a positive 2147483648 is
        // cut to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

void ConvertIntegerToString(int value, CString& text)
{
    text = CString(std::to_string(value).c_str());
}

CString AddFileExtension(CString& path, const CString& extension)
{
    if (path.IsEmpty())
        return path;
    path.Trim();
    const int length = extension.GetLength();
    if (path.GetLength() >= length) {
        const CString end = path.Right(length);
        CString upper = extension;
        upper.MakeUpper();
        // Mixed case does not count as a match: with ".html", "a.HTML" stays as it is but "a.Html"
        // becomes "a.Html.html".
        if (end == extension || end == upper)
            return path;
    }
    const bool pathDot = !path.IsEmpty() && path.Str().back() == u'.';
    const bool extensionDot = !extension.IsEmpty() && extension.Str().front() == u'.';
    if (!pathDot && !extensionDot)
        path += u".";
    path += extension;
    return path;
}

CString publishsections::SectionName(const char* entry)
{
    return CString(LoadLocalizedText(entry));
}

int publishsections::StoredPreferenceInt(const char16_t* prefs, const char16_t* key, int fallback)
{
    using kestoprocore::KSPreferences;
    // The property list is keyed by UTF-8 text, hence the conversion; GetProfileInt takes the
    // UTF-16 key.
    if (!KSPreferences::GetInstanceBySection(prefs)->m_propList.HasKey(revozodod::utility::UTF16to8(key)))
        return fallback;
    return KSPreferences::GetProfileInt(prefs, key, fallback);
}
