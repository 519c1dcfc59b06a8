// CString: the class library's text type. It holds UTF-16 code units
// (char16_t); UTF-8 appears only at the edges (file names, XML, logs) through
// ToUtf8/FromUtf8. A `const char*` given to a constructor or an operator is
// read as UTF-8.
//
// Indexes and lengths count UTF-16 code units. Ordering (operator<, Compare)
// is by code unit value; CompareNoCase and MakeLower/MakeUpper use the
// Unicode simple case mappings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

class CString;

namespace mivrel {

// One argument of CString::Format. Built implicitly from numbers, characters,
// UTF-16 and UTF-8 texts and CStrings, so that a format never reads an
// argument of the wrong kind.
struct FormatArg
{
    enum Kind { kSigned, kUnsigned, kDouble, kText16, kText8, kPointer };
    Kind kind;
    union {
        long long i;
        unsigned long long u;
        double d;
        const char16_t* s16;
        const char* s8;
        const void* p;
    };

    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    FormatArg(T v) : kind(kSigned), i(v) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T>, int> = 0>
    FormatArg(T v) : kind(kUnsigned), u(v) {}
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T v) : kind(kSigned), i(static_cast<long long>(v)) {}
    FormatArg(float v) : kind(kDouble), d(v) {}
    FormatArg(double v) : kind(kDouble), d(v) {}
    FormatArg(const char16_t* v) : kind(kText16), s16(v) {}
    FormatArg(const char* v) : kind(kText8), s8(v) {}
    FormatArg(const CString& v);
    FormatArg(const std::u16string& v) : kind(kText16), s16(v.c_str()) {}
    FormatArg(const std::string& v) : kind(kText8), s8(v.c_str()) {}
    FormatArg(const void* v) : kind(kPointer), p(v) {}
};

} // namespace mivrel

class CString
{
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const char16_t* text);
    CString(const char16_t* text, int length);
    CString(const char* utf8);
    CString(char16_t ch, int repeat = 1);
    CString(std::u16string text) : m_text(std::move(text)) {}
    CString(std::u16string_view text) : m_text(text) {}
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char16_t* text);
    CString& operator=(const char* utf8);
    CString& operator=(char16_t ch);

    static CString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;

    // The text as a zero-terminated UTF-16 string; valid until the next change.
    operator const char16_t*() const { return m_text.c_str(); }
    const char16_t* GetString() const { return m_text.c_str(); }
    const std::u16string& Str() const { return m_text; }
    std::u16string_view View() const { return m_text; }

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    char16_t GetAt(int index) const;
    void SetAt(int index, char16_t ch);
    char16_t operator[](int index) const { return GetAt(index); }

    CString& operator+=(const CString& text);
    CString& operator+=(const char16_t* text);
    CString& operator+=(const char* utf8);
    CString& operator+=(char16_t ch);
    void Append(const char16_t* text, int length);
    void AppendChar(char16_t ch) { m_text.push_back(ch); }

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char16_t* b);
    friend CString operator+(const char16_t* a, const CString& b);
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);
    friend CString operator+(const CString& a, char16_t b);
    friend CString operator+(char16_t a, const CString& b);

    // <0, 0, >0 as this text orders before, equal to or after the other.
    int Compare(const char16_t* other) const;
    int CompareNoCase(const char16_t* other) const;

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const char16_t* b);
    friend bool operator==(const CString& a, const char* b);
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }
    friend bool operator>(const CString& a, const CString& b) { return a.m_text > b.m_text; }
    friend bool operator<=(const CString& a, const CString& b) { return a.m_text <= b.m_text; }
    friend bool operator>=(const CString& a, const CString& b) { return a.m_text >= b.m_text; }

    // Searches return the index of the first match at or after `start`, or -1.
    int Find(char16_t ch, int start = 0) const;
    int Find(const char16_t* sub, int start = 0) const;
    int ReverseFind(char16_t ch) const;
    int FindOneOf(const char16_t* chars) const;

    // Extraction clamps out-of-range arguments to the text.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char16_t* chars) const;
    CString SpanExcluding(const char16_t* chars) const;
    // The next token after `start` delimited by any of `delims`; `start` moves
    // past it, and becomes -1 with an empty result when no token is left.
    CString Tokenize(const char16_t* delims, int& start) const;

    CString& MakeLower();
    CString& MakeUpper();
    CString& MakeReverse();

    // Number of replacements made.
    int Replace(char16_t from, char16_t to);
    int Replace(const char16_t* from, const char16_t* to);
    int Remove(char16_t ch);
    // New length.
    int Insert(int index, char16_t ch);
    int Insert(int index, const char16_t* text);
    int Delete(int index, int count = 1);

    // Without an argument white space is trimmed.
    CString& TrimLeft();
    CString& TrimLeft(char16_t ch);
    CString& TrimLeft(const char16_t* chars);
    CString& TrimRight();
    CString& TrimRight(char16_t ch);
    CString& TrimRight(const char16_t* chars);
    CString& Trim();
    CString& Trim(char16_t ch);
    CString& Trim(const char16_t* chars);

    // printf-style: %d %i %u %x %X %o %c %s %f %e %g %p %%, with flags, width,
    // precision and the length letters h, l, ll (ignored: every argument
    // carries its own kind). %s takes any text argument (UTF-16, UTF-8 or
    // CString); a missing or mismatched argument prints nothing.
    template <class... Args>
    void Format(const char16_t* format, const Args&... args)
    {
        const mivrel::FormatArg list[] = {mivrel::FormatArg(args)..., mivrel::FormatArg(0)};
        FormatList(format, list, sizeof...(Args));
    }
    template <class... Args>
    void Format(const char* formatUtf8, const Args&... args)
    {
        const mivrel::FormatArg list[] = {mivrel::FormatArg(args)..., mivrel::FormatArg(0)};
        FormatList(FromUtf8(formatUtf8).GetString(), list, sizeof...(Args));
    }
    template <class... Args>
    void AppendFormat(const char16_t* format, const Args&... args)
    {
        CString more;
        more.Format(format, args...);
        *this += more;
    }
    void FormatList(const char16_t* format, const mivrel::FormatArg* args, size_t count);

    // Direct access: GetBuffer gives room for at least `minLength` units plus a
    // terminator; ReleaseBuffer sets the length (-1: up to the first zero).
    char16_t* GetBuffer(int minLength = 0);
    char16_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    std::u16string m_text;
};

inline mivrel::FormatArg::FormatArg(const CString& v) : kind(kText16), s16(v.GetString()) {}

inline bool operator==(const CString& a, const char16_t* b)
{
    return a.Compare(b) == 0;
}

template <>
struct std::hash<CString>
{
    size_t operator()(const CString& s) const noexcept { return std::hash<std::u16string>()(s.Str()); }
};

namespace mivrel {

// Conversions between UTF-8 and UTF-16. Malformed input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

} // namespace mivrel
