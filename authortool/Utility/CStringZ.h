// CStringZ: a CString that loads localised texts by key (see Localizer.h).
#pragma once

#include <optional>

#include "mivrel/String.h"

class CStringZ : public CString {
public:
    CStringZ() = default;
    // Holds the text as given; no key is looked up.
    CStringZ(const char16_t* text) : CString(text ? text : u"") {}
    CStringZ(const CString& text) : CString(text) {}

    // The localised text of the key, or its default text. Never fails.
    bool LoadString(const char* key);

    // Loads like LoadString (a text that is no key is the pattern itself),
    // then replaces "@0" to "@9" by the values in one pass; values not given,
    // and empty ones, leave their placeholder empty.
    CStringZ& ReplaceInString(const char* key, const CString& p0, const CString& p1 = CString(),
                              const CString& p2 = CString(), const CString& p3 = CString(),
                              const CString& p4 = CString(), const CString& p5 = CString(),
                              const CString& p6 = CString(), const CString& p7 = CString(),
                              const CString& p8 = CString(), const CString& p9 = CString());
    // Integers are written in decimal ("%i").
    CStringZ& ReplaceInString(const char* key, int p0, std::optional<int> p1 = {}, std::optional<int> p2 = {},
                              std::optional<int> p3 = {}, std::optional<int> p4 = {}, std::optional<int> p5 = {},
                              std::optional<int> p6 = {}, std::optional<int> p7 = {}, std::optional<int> p8 = {},
                              std::optional<int> p9 = {});
    // Byte texts are read as UTF-8.
    CStringZ& ReplaceInString(const char* key, const char* p0, const char* p1 = nullptr, const char* p2 = nullptr,
                              const char* p3 = nullptr, const char* p4 = nullptr, const char* p5 = nullptr,
                              const char* p6 = nullptr, const char* p7 = nullptr, const char* p8 = nullptr,
                              const char* p9 = nullptr);

private:
    CStringZ& Fill(const char* key, const std::u16string* const values[10]);
};
