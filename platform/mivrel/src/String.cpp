/*
 * Implements CString as a wrapper around a std::u16string, with lengths and indexes counted in
 * UTF-16 units. Text given as char is taken as UTF-8 and converted on entry, and null pointers
 * mostly pass through ViewOf, which makes them empty text. Out-of-range positions are clamped or
 * answered with a neutral value instead of throwing. Case changes and caseless comparison go
 * through MapCodePoints, which applies ICU's single-character mappings.
 */
#include "mivrel/String.h"
#include "mivrel/StringFold.h"

#include <algorithm>
#include <cstring>

#include <unicode/uchar.h>

#include "revozodod/UTF.h"

namespace mivrel {

// Text conversion is the core library's; the class library only forwards.
std::u16string Utf8ToUtf16(std::string_view in)
{
    return revozodod::utility::UTF8to16(in);
}

std::string Utf16ToUtf8(std::u16string_view in)
{
    return revozodod::utility::UTF16to8(in);
}

} // namespace mivrel

namespace {

std::u16string_view ViewOf(const char16_t* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

// The range from tab to carriage return covers 0x09 to 0x0D; the other values are Unicode spaces
// and line separators.
bool IsSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Applies a per-code-point mapping; surrogate pairs are mapped as one code point.
template <class F>
std::u16string MapCodePoints(std::u16string_view in, F map)
{
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        // The bound on i + 1 comes before the read of the next unit, so a high surrogate at the
        // very end is treated as unpaired.
        bool pair = cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF;
        // For D83D DE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the branch below
        // splits it back the same way.
        if (pair)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
        // Unpaired surrogates bypass the mapping and are copied unchanged.
        char32_t m = (cp >= 0xD800 && cp <= 0xDFFF) ? cp : static_cast<char32_t>(map(static_cast<UChar32>(cp)));
        if (m >= 0x10000) {
            m -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (m >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (m & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(m));
        }
        if (pair)
            ++i;
    }
    return out;
}

int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

CString::CString(const char16_t* text) : m_text(ViewOf(text))
{
}

// Copies exactly length units, zeros included, so text needs no terminator. A null pointer or a
// length below 1 gives an empty string.
CString::CString(const char16_t* text, int length)
{
    if (text && length > 0)
        m_text.assign(text, static_cast<size_t>(length));
}

CString::CString(const char* utf8)
{
    if (utf8)
        m_text = mivrel::Utf8ToUtf16(utf8);
}

CString::CString(char16_t ch, int repeat)
{
    if (repeat > 0)
        m_text.assign(static_cast<size_t>(repeat), ch);
}

CString& CString::operator=(const char16_t* text)
{
    // The copy is complete before m_text changes, so text may point into this string's own buffer.
    m_text = std::u16string(ViewOf(text));
    return *this;
}

CString& CString::operator=(const char* utf8)
{
    m_text = utf8 ? mivrel::Utf8ToUtf16(utf8) : std::u16string();
    return *this;
}

CString& CString::operator=(char16_t ch)
{
    m_text.assign(1, ch);
    return *this;
}

CString CString::FromUtf8(std::string_view utf8)
{
    return CString(mivrel::Utf8ToUtf16(utf8));
}

std::string CString::ToUtf8() const
{
    return mivrel::Utf16ToUtf8(m_text);
}

// Returns 0 outside the string, which looks the same as a stored zero character.
char16_t CString::GetAt(int index) const
{
    if (index < 0 || index >= GetLength())
        return 0;
    return m_text[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char16_t ch)
{
    if (index >= 0 && index < GetLength())
        m_text[static_cast<size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& text)
{
    m_text += text.m_text;
    return *this;
}

CString& CString::operator+=(const char16_t* text)
{
    m_text += ViewOf(text);
    return *this;
}

CString& CString::operator+=(const char* utf8)
{
    if (utf8)
        m_text += mivrel::Utf8ToUtf16(utf8);
    return *this;
}

CString& CString::operator+=(char16_t ch)
{
    m_text.push_back(ch);
    return *this;
}

void CString::Append(const char16_t* text, int length)
{
    if (text && length > 0)
        m_text.append(text, static_cast<size_t>(length));
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.m_text + b.m_text);
}

CString operator+(const CString& a, const char16_t* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char16_t* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char16_t b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char16_t a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

// A null pointer equals an empty string.
bool operator==(const CString& a, const char* b)
{
    return a.m_text == (b ? mivrel::Utf8ToUtf16(b) : std::u16string());
}

// Orders by UTF-16 unit, not by language: U+1F600, which begins with 0xD83D, sorts before U+FF21.
// The result is exactly -1, 0 or 1.
int CString::Compare(const char16_t* other) const
{
    return Sign(View().compare(ViewOf(other)));
}

// Folds one code point to one code point, so expansions do not happen: "ß" does not match "ss".
std::u16string mivrel::FoldedCase(std::u16string_view text)
{
    return MapCodePoints(text, [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
}

// Compares at most n units of each text, stopping earlier at a terminator. With n of zero or less
// both sides are empty and the result is 0.
int UTF16StrNCmpIgnoreCase(const char16_t* a, const char16_t* b, int n)
{
    auto prefix = [n](const char16_t* text) {
        std::u16string_view view;
        if (text && n > 0) {
            size_t length = 0;
            // The limit is tested before the unit is read, so a text without a terminator is not
            // read beyond n units.
            while (length < static_cast<size_t>(n) && text[length])
                ++length;
            view = std::u16string_view(text, length);
        }
        return view;
    };
    return Sign(mivrel::FoldedCase(prefix(a)).compare(mivrel::FoldedCase(prefix(b))));
}

int CString::CompareNoCase(const char16_t* other) const
{
    return Sign(mivrel::FoldedCase(m_text).compare(mivrel::FoldedCase(ViewOf(other))));
}

int CString::Find(char16_t ch, int start) const
{
    if (start < 0)
        start = 0;
    if (start >= GetLength())
        return -1;
    size_t p = m_text.find(ch, static_cast<size_t>(start));
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char16_t* sub, int start) const
{
    if (start < 0)
        start = 0;
    // A start equal to the length is allowed here, unlike in the single-character search, so an
    // empty sub is found there: searching "abc" from 3 gives 3.
    if (start > GetLength() || !sub)
        return -1;
    size_t p = m_text.find(ViewOf(sub), static_cast<size_t>(start));
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char16_t ch) const
{
    size_t p = m_text.rfind(ch);
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char16_t* chars) const
{
    if (!chars || !*chars)
        return -1;
    size_t p = m_text.find_first_of(ViewOf(chars));
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

CString CString::Mid(int first) const
{
    // The full length is more than enough as a count; the other overload cuts it to what remains.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // A negative first becomes 0 without shortening count, so Mid(-2, 3) of "hello" is "hel".
    if (first < 0)
        first = 0;
    if (count < 0)
        count = 0;
    if (first >= GetLength())
        return CString();
    // Written as a subtraction so that a huge count cannot overflow: Mid(3, 10) of "hello" takes 2
    // units and gives "lo".
    if (count > GetLength() - first)
        count = GetLength() - first;
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    if (count < 0)
        count = 0;
    if (count > GetLength())
        count = GetLength();
    return Mid(GetLength() - count, count);
}

// Returns the leading run made up of the given characters. An empty or null set gives an empty
// result, whereas SpanExcluding then returns the whole string.
CString CString::SpanIncluding(const char16_t* chars) const
{
    size_t p = m_text.find_first_not_of(ViewOf(chars));
    return Left(p == std::u16string::npos ? GetLength() : static_cast<int>(p));
}

CString CString::SpanExcluding(const char16_t* chars) const
{
    size_t p = m_text.find_first_of(ViewOf(chars));
    return Left(p == std::u16string::npos ? GetLength() : static_cast<int>(p));
}

// Call repeatedly with the same start variable until it becomes -1. For "a,b" and start 0 it
// returns "a" with start 2, then "b" with start 3, then an empty string with -1. Leading
// delimiters are skipped, so empty tokens do not appear.
CString CString::Tokenize(const char16_t* delims, int& start) const
{
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    std::u16string_view d = ViewOf(delims);
    size_t from = m_text.find_first_not_of(d, static_cast<size_t>(start));
    if (from == std::u16string::npos) {
        start = -1;
        return CString();
    }
    size_t to = m_text.find_first_of(d, from);
    if (to == std::u16string::npos)
        to = m_text.size();
    // Steps over the delimiter that ended the token; at the end of the text there is none, and
    // start equals the length, so the last token is still reported as valid.
    start = static_cast<int>(to == m_text.size() ? to : to + 1);
    return CString(m_text.substr(from, to - from));
}

CString& CString::MakeLower()
{
    m_text = MapCodePoints(m_text, [](UChar32 c) { return u_tolower(c); });
    return *this;
}

CString& CString::MakeUpper()
{
    m_text = MapCodePoints(m_text, [](UChar32 c) { return u_toupper(c); });
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_text.begin(), m_text.end());
    return *this;
}

int CString::Replace(char16_t from, char16_t to)
{
    int count = 0;
    for (char16_t& c : m_text) {
        if (c == from) {
            c = to;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const char16_t* from, const char16_t* to)
{
    std::u16string_view f = ViewOf(from);
    std::u16string_view t = ViewOf(to);
    // An empty pattern would match at every position without advancing, so it is refused.
    if (f.empty())
        return 0;
    int count = 0;
    std::u16string out;
    size_t pos = 0;
    for (;;) {
        // Searches the unchanged original, so inserted text is not scanned again and matches do
        // not overlap: replacing "aa" with "b" in "aaa" gives "ba" and a count of 1. A null to
        // deletes the matches.
        size_t hit = m_text.find(f, pos);
        if (hit == std::u16string::npos)
            break;
        out.append(m_text, pos, hit - pos);
        out.append(t);
        pos = hit + f.size();
        ++count;
    }
    // Without a match the text is left untouched and the partial copy is dropped.
    if (count > 0) {
        out.append(m_text, pos, std::u16string::npos);
        m_text.swap(out);
    }
    return count;
}

int CString::Remove(char16_t ch)
{
    size_t before = m_text.size();
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, char16_t ch)
{
    // A zero character is not inserted; the length comes back unchanged.
    if (ch == 0)
        return GetLength();
    // The character itself rather than a one-character string: GCC 12 at
    // -O3 cannot bound the length of the latter and reports an overflow.
    if (index < 0)
        index = 0;
    if (index > GetLength())
        index = GetLength();
    m_text.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char16_t* text)
{
    if (index < 0)
        index = 0;
    if (index > GetLength())
        index = GetLength();
    m_text.insert(static_cast<size_t>(index), ViewOf(text));
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    if (count > 0 && index < GetLength()) {
        // Limits the count to what follows index: Delete(3, 10) on "hello" leaves "hel" and
        // returns 3.
        if (count > GetLength() - index)
            count = GetLength() - index;
        m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    }
    return GetLength();
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_text.size() && IsSpace(m_text[i]))
        ++i;
    m_text.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char16_t ch)
{
    size_t i = 0;
    while (i < m_text.size() && m_text[i] == ch)
        ++i;
    m_text.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(const char16_t* chars)
{
    size_t p = m_text.find_first_not_of(ViewOf(chars));
    // npos means that every character is in the set, so everything goes. An empty set finds
    // position 0 and removes nothing.
    m_text.erase(0, p == std::u16string::npos ? m_text.size() : p);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_text.size();
    while (n > 0 && IsSpace(m_text[n - 1]))
        --n;
    m_text.resize(n);
    return *this;
}

CString& CString::TrimRight(char16_t ch)
{
    size_t n = m_text.size();
    while (n > 0 && m_text[n - 1] == ch)
        --n;
    m_text.resize(n);
    return *this;
}

CString& CString::TrimRight(const char16_t* chars)
{
    size_t p = m_text.find_last_not_of(ViewOf(chars));
    // p is the last character to keep, hence the + 1; when there is none, the string becomes
    // empty.
    m_text.resize(p == std::u16string::npos ? 0 : p + 1);
    return *this;
}

CString& CString::Trim()
{
    // The right side goes first, so the erase at the front has fewer characters to move.
    return TrimRight().TrimLeft();
}

CString& CString::Trim(char16_t ch)
{
    return TrimRight(ch).TrimLeft(ch);
}

CString& CString::Trim(const char16_t* chars)
{
    return TrimRight(chars).TrimLeft(chars);
}

// Grows the text to minLength with zeros and does not shrink it, so GetLength reports the padded
// size until ReleaseBuffer is called. The pointer holds only until the string is next changed.
char16_t* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_text.resize(static_cast<size_t>(minLength));
    return m_text.data();
}

char16_t* CString::GetBufferSetLength(int length)
{
    m_text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0) {
        // A negative length means up to the first zero. After GetBuffer(10) on "abc" with nothing
        // written, that is index 3 and "abc" is restored; without a zero the length stays.
        size_t z = m_text.find(char16_t(0));
        if (z != std::u16string::npos)
            m_text.resize(z);
    } else if (static_cast<size_t>(newLength) <= m_text.size()) {
        // Reached only for lengths within the current text; a larger value is ignored, so this
        // call cannot extend the string.
        m_text.resize(static_cast<size_t>(newLength));
    }
}
