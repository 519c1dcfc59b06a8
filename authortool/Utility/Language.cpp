/*
 * Finds out which language the program runs in and converts text for older formats. The interface
 * locale falls back to the system's, and a locale or a localised language name becomes a numeric
 * id, from which the script code is derived. The remaining functions turn single characters into
 * code page values, swap byte order and read multibyte text from an archive.
 */
#include "Utility/Language.h"

#include "Utility/Localizer.h"
#include "Utility/MultiByteText.h"

#include "revozodod/Locale.h"

#include <cstring>
#include <string>

LangPicker& LangPicker::GetInstance()
{
    static LangPicker picker;
    return picker;
}

CString LangPicker::GetUILocaleOrDefault() const
{
    if (!second.IsEmpty())
        return second;
    return CString::FromUtf8(revozodod::config::GetCurrentLocaleName());
}

namespace {

struct LanguageName {
    const char* name;
    const char* prefix;  // locale prefix
    int id;
};

const LanguageName kLanguages[] = {
    {"English", "en", 1},         {"French", "fr", 2},      {"German", "de", 3},     {"Japanese", "ja", 4},
    {"Korean", "ko", 5},          {"Chinese_Simplified", "zh_CN", 6},                 {"Chinese_Traditional", "zh_TW", 7},
    {"Spanish", "es", 8},         {"Italian", "it", 9},     {"Czech", "cs", 22},     {"Dutch", "nl", 24},
    {"Polish", "pl", 51},         {"Portuguese", "pt", 52}, {"Russian", "ru", 55},   {"Swedish", "sv", 62},
    {"Turkish", "tr", 67},
};

}  // namespace

int UTFMap::GetSystemLanguage(int source)
{
    if (source == 0) {
        std::string locale = revozodod::config::GetCurrentLocaleName();
        // Chinese is decided by region before the table is searched: "zh_HK" gives 7, while
        // "zh_CN" or a bare "zh" gives 6.
        if (locale.rfind("zh_TW", 0) == 0 || locale.rfind("zh_HK", 0) == 0)
            return 7;
        if (locale.rfind("zh", 0) == 0)
            return 6;
        // Only two-letter prefixes take part, so "de_AT" matches "de" and gives 3. The two longer
        // Chinese entries serve the search by name below.
        for (const auto& l : kLanguages)
            if (std::strlen(l.prefix) == 2 && locale.rfind(l.prefix, 0) == 0)
                return l.id;
        return 1;
    }
    std::u16string name = LoadLocalizedText("$$$/IDS_LANGUAGE_ID=English");
    for (const auto& l : kLanguages) {
        // Widening char by char works because the names in the table are plain ASCII.
        std::string n = l.name;
        if (name == std::u16string(n.begin(), n.end()))
            return l.id;
    }
    return 1;
}

int UTFMap::GetSystemScript()
{
    // Goes by the locale, not by the localised name: "ja_JP" gives id 4 and so script 1.
    switch (GetSystemLanguage(0)) {
    case 4: return 1;
    case 5: return 3;
    case 6: return 25;
    case 7: return 2;
    case 12: return 4;
    case 13: return 24;
    case 18: return 13;
    case 30: return 6;
    case 31: return 11;
    case 32: return 5;
    case 37: return 16;
    case 45: return 17;
    case 63: return 14;
    case 65: return 15;
    case 66: return 21;
    case 71: return 30;
    default: return 0;
    }
}

unsigned short UTFMap::WideWordToMBWord(int codePage, unsigned short ch, bool)
{
    char16_t c = char16_t(ch);
    char buf[8];
    int n = CUTFConversion::WideCharToMBChar(&c, 1, buf, sizeof buf, codePage);
    if (n == 1) {
        // A "?" that was not asked for stands for a character the code page lacks; a real question
        // mark is kept.
        if (buf[0] == '?' && c != u'?')
            return 0;
        return static_cast<unsigned char>(buf[0]);
    }
    // The bytes 0x82 0xA0 give 0x82A0. Without the unsigned casts a signed char would spread its
    // sign bit over the high byte.
    if (n == 2)
        return static_cast<unsigned short>((static_cast<unsigned char>(buf[0]) << 8) | static_cast<unsigned char>(buf[1]));
    return 0;
}

int UTFMap::GetLanguageEnum(int charset)
{
    switch (charset) {
    case 128: return 2;
    case 129: return 3;
    case 134: return 4;
    case 136: return 5;
    default: return 1;
    }
}

void UTFMap::SwapUTF16Bytes(unsigned short* text, int count)
{
    if (!text)
        return;
    for (int i = 0; i < count; ++i)
        text[i] = static_cast<unsigned short>((text[i] >> 8) | (text[i] << 8));
}

void UTFMap::ReadActionsFromArchive(CArchive& ar, CString& text, int)
{
    MBCString mb;
    ar >> mb;
    mb.getCString(text);
}
