/*
 * Turns a text key and up to ten values into a finished string. LoadString and Fill both fetch the
 * text through LoadLocalizedText; the ReplaceInString overloads only bring their arguments into
 * one form, an array of ten string pointers, and hand it to Fill. Fill then replaces the
 * placeholders and stores the result in this object.
 */
#include "Utility/CStringZ.h"

#include "Utility/Localizer.h"
#include "Utility/UtfText_p.h"

#include <string>

bool CStringZ::LoadString(const char* key)
{
    // Assigns to the CString part directly, so no temporary CStringZ is built through the
    // converting constructors.
    static_cast<CString&>(*this) = CString(LoadLocalizedText(key));
    return true;
}

// A null entry stands for a value that was not given. The pointers are used only during the call,
// so the caller's strings need to live no longer than that.
CStringZ& CStringZ::Fill(const char* key, const std::u16string* const values[10])
{
    std::u16string pattern = LoadLocalizedText(key);
    static_cast<CString&>(*this) = CString(ReplacePlaceholders(pattern, values));
    return *this;
}

CStringZ& CStringZ::ReplaceInString(const char* key, const CString& p0, const CString& p1, const CString& p2,
                                    const CString& p3, const CString& p4, const CString& p5, const CString& p6,
                                    const CString& p7, const CString& p8, const CString& p9)
{
    const std::u16string* values[10] = {&p0.Str(), &p1.Str(), &p2.Str(), &p3.Str(), &p4.Str(),
                                        &p5.Str(), &p6.Str(), &p7.Str(), &p8.Str(), &p9.Str()};
    return Fill(key, values);
}

CStringZ& CStringZ::ReplaceInString(const char* key, int p0, std::optional<int> p1, std::optional<int> p2,
                                    std::optional<int> p3, std::optional<int> p4, std::optional<int> p5,
                                    std::optional<int> p6, std::optional<int> p7, std::optional<int> p8,
                                    std::optional<int> p9)
{
    // The array index is the placeholder number: with 3 and 10, the pattern "@0 of @1" becomes "3
    // of 10".
    const std::optional<int> given[10] = {p0, p1, p2, p3, p4, p5, p6, p7, p8, p9};
    // Owns the converted texts that values points into. The array has a fixed size, so the
    // addresses stay valid until Fill returns.
    std::u16string texts[10];
    const std::u16string* values[10] = {};
    for (int i = 0; i < 10; ++i) {
        if (given[i]) {
            CString t;
            t.Format(u"%i", *given[i]);
            texts[i] = t.Str();
            values[i] = &texts[i];
        }
    }
    return Fill(key, values);
}

CStringZ& CStringZ::ReplaceInString(const char* key, const char* p0, const char* p1, const char* p2, const char* p3,
                                    const char* p4, const char* p5, const char* p6, const char* p7, const char* p8,
                                    const char* p9)
{
    const char* given[10] = {p0, p1, p2, p3, p4, p5, p6, p7, p8, p9};
    std::u16string texts[10];
    const std::u16string* values[10] = {};
    for (int i = 0; i < 10; ++i) {
        // A null argument keeps its null pointer, while "" becomes a pointer to an empty string.
        if (given[i]) {
            texts[i] = kesto::utility_internal::Utf8ToUtf16(given[i]);
            values[i] = &texts[i];
        }
    }
    return Fill(key, values);
}
