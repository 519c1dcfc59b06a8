// Installed-language selection.
#pragma once

#include "mivrel/String.h"

class CArchive;

// The process-wide language picker. `first` is the product locale (for
// example "ja_JP"), set by SetLocale at start-up; `second` is the locale of
// the interface texts (for example "en_US"), which names the language
// folders of the configuration. Both are empty until set.
class LangPicker {
public:
    static LangPicker& GetInstance();

    void SetLocale(const CString& locale) { first = locale; }
    void SetUILocale(const CString& locale) { second = locale; }
    const CString& GetLocale() const { return first; }
    const CString& GetUILocale() const { return second; }
    // The interface locale, or the system's locale while none is set.
    CString GetUILocaleOrDefault() const;

    CString first;
    CString second;
};

class UTFMap {
public:
    // Language ids: 1 English, 2 French, 3 German, 4 Japanese, 5 Korean,
    // 6 Simplified Chinese, 7 Traditional Chinese, 8 Spanish, 9 Italian,
    // 22 Czech, 24 Dutch, 51 Polish, 52 Portuguese, 55 Russian, 62 Swedish,
    // 67 Turkish. Source 0: from the user's preferred languages (the locale
    // environment); otherwise from the localised "$$$/IDS_LANGUAGE_ID" name.
    // 1 when nothing matches.
    static int GetSystemLanguage(int source);
    // The writing-script code of the system language (0 when none).
    static int GetSystemScript();
    // One character in a code page (-1: the system's) as a 16-bit value:
    // one byte as itself, two as first * 256 + second; 0 without a form.
    static unsigned short WideWordToMBWord(int codePage, unsigned short ch, bool);
    // The SWF language code of a font character set: 128 gives 2 (Japanese),
    // 129 gives 3 (Korean), 134 gives 4 (Simplified Chinese), 136 gives 5
    // (Traditional Chinese), any other 1 (Latin).
    static int GetLanguageEnum(int charset);
    // Swaps the two bytes of `count` units in place.
    static void SwapUTF16Bytes(unsigned short* text, int count);
    // Reads a multibyte action text (MBCString form) and converts it.
    static void ReadActionsFromArchive(CArchive& ar, CString& text, int);
};
