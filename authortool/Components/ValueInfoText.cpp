// The display text of a parameter value.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Components/ValueInfo.h"
#include "Utility/CStringZ.h"

namespace {

CString Localized(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

// Reads like atoi: blanks, a sign, then digits up to the first other
// character; no digits give 0. Saturates rather than overflowing.
long long LeadingInteger(const CString& text)
{
    // Blanks are the space and U+0009 to U+000D, so a tab or a line break before the number is
    // passed over too.
    const std::u16string& s = text.Str();
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    long long value = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        // A digit is taken only while the value is below 10^15, so the result never exceeds
        // 9999999999999999. Later digits are still stepped over but change nothing, and the
        // negation below cannot overflow.
        if (value < 1000000000000000LL)
            value = value * 10 + (s[i] - u'0');
    }
    return negative ? -value : value;
}

// Each remainder drops the larger units before dividing: 3723004 gives 01:02:03.004. Hours are not
// wrapped at 24 and widen past two digits when needed.
CString CueTime(long long milliseconds)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld.%03lld", milliseconds / 3600000,
                  milliseconds % 3600000 / 60000, milliseconds % 60000 / 1000, milliseconds % 1000);
    return CString::FromUtf8(buffer);
}

// Only the exact text "0" lets the kind be shown; an empty text counts as disabled. A kind other
// than 0, 1 or 2 gives an empty text, which leaves the last field of the cue blank.
CString CueKind(const CString& disabled, long long kind)
{
    if (disabled != CString(u"0"))
        return Localized("$$$/IDS_KESTO_TYPE_DISABLED=Disabled");
    switch (kind) {
    case 0:
        return Localized("$$$/IDS_KESTO_TYPE_EVENT=Event");
    case 1:
        return Localized("$$$/IDS_KESTO_TYPE_NAVIGATION=Navigation");
    case 2:
        return Localized("$$$/private/IDS_KESTO_TYPE_AS=ActionScript");
    default:
        return CString();
    }
}

} // namespace

// Made for display only: names and values are joined as they stand, without escaping, so a comma
// inside a value looks like a separator.
CString ValueInfo::ToString() const
{
    CString text;
    switch (m_valueType) {
    case kValueTypeArray:
        text = u"[";
        for (int i = 0; i < GetCount(); ++i) {
            if (i > 0)
                text += u',';
            text += GetValue(i);
        }
        text += u']';
        return text;
    case kValueTypeObject:
        text = u"{";
        for (int i = 0; i < GetCount(); ++i) {
            if (i > 0)
                text += u',';
            text += GetName(i);
            text += u": ";
            text += GetValue(i);
        }
        text += u'}';
        return text;
    case kValueTypeList:
        return GetValue();
    case kValueTypeCollection:
        text = u"[";
        for (int item = 0; item < GetCollectionItemCount(); ++item) {
            if (item > 0)
                text += u',';
            text += u'{';
            for (int attribute = 0; attribute < GetCollectionItemAttributeCount(); ++attribute) {
                if (attribute > 0)
                    text += u',';
                text += GetCollectionItemAttributeName(attribute);
                text += u':';
                text += GetCollectionItemValue(item, attribute);
            }
            text += u'}';
        }
        text += u']';
        return text;
    // Cue points are a flat run of elements, and `part` counts the place within one cue. Place,
    // not name, decides the meaning: time, name, kind, disabled. The values 1500, Intro, 1, 0 give
    // {Intro,00:00:01.500, then the Navigation label and }.
    case kValueTypeVideoCuePoints: {
        if (GetCount() == 0)
            return Localized("$$$/IDS_SKIN_NONE=None");
        text = u"[";
        int part = 0;
        long long time = 0;
        long long kind = 0;
        CString name;
        // The index cannot tell whether a comma is due, since several elements make one entry.
        bool written = false;
        for (int i = 0; i < GetCount(); ++i) {
            const CString elementName = GetName(i);
            if (elementName == u"n" || elementName == u"t" || elementName == u"d") {
                const CString value = GetValue(i);
                switch (part) {
                case 0:
                    time = LeadingInteger(value);
                    break;
                case 1:
                    name = value;
                    break;
                case 2:
                    kind = LeadingInteger(value);
                    break;
                // The fourth element completes the cue, and only here is it written; a run that
                // ends earlier shows nothing for its last cue.
                default:
                    if (written)
                        text += u',';
                    text += u'{';
                    text += name;
                    text += u',';
                    text += CueTime(time);
                    text += u',';
                    text += CueKind(value, kind);
                    text += u'}';
                    written = true;
                    break;
                }
                // Elements with other names do not reach this step, so they leave the place in the
                // cue unchanged.
                part = part == 3 ? 0 : part + 1;
            } else if (elementName == u"p") {
                // The value of "p" is how many following elements to pass over: "2" at index 4
                // moves on to index 7 after the loop's own step. A count as large as the list or
                // larger just ends the loop, without narrowing a huge number to int.
                const long long skip = LeadingInteger(GetValue(i));
                if (skip > 0)
                    i += skip >= GetCount() ? GetCount() : static_cast<int>(skip);
            }
        }
        text += u']';
        return text;
    }
    case kValueTypeVideoSkin:
    case kValueTypeVideoPreview: {
        // Only the first element is shown; a skin's second one holds its live-preview path.
        const CString skin = GetCount() > 0 ? GetValue(0) : CString();
        if (skin.IsEmpty() || skin.CompareNoCase(u"None") == 0)
            return Localized("$$$/IDS_SKIN_NONE=None");
        return skin;
    }
    default:
        return GetCount() > 0 ? GetValue(0) : CString();
    }
}
