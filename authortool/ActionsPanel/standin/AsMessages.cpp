/*
 * Splits a script text into tokens and uses that to check identifiers and separated name lists.
 * PushStream must come first; each GetToken then moves the position past one token and goes on
 * reporting the end once the text is used up. The two static checks run a scanner of their own, so
 * they leave a caller's scanner where it was.
 */
#include "ActionsPanel/standin/AsMessages.h"

#include <string_view>

#include "ASCompiler/shared/AsKeywords.h"

namespace {

// Letters as the C library classifies them up to code 255; every code
// above counts as a letter.
bool IsNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$' || c > 255;
}

bool IsNameChar(char16_t c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9');
}

bool IsTokenGap(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

}  // namespace

void CActionScriptScan::PushStream(const char16_t* text)
{
    m_text = CString(text ? text : u"");
    m_position = 0;
}

void CActionScriptScan::GetToken(CActionScriptToken& token)
{
    const std::u16string& s = m_text.Str();
    const size_t n = s.size();
    size_t i = static_cast<size_t>(m_position);
    while (i < n && IsTokenGap(s[i]))
        ++i;
    token.text = CString();
    if (i >= n) {
        token.type = kEnd;
        m_position = static_cast<int>(i);
        return;
    }
    const size_t start = i;
    const char16_t c = s[i];
    if (IsNameStart(c)) {
        while (i < n && IsNameChar(s[i]))
            ++i;
        token.text = CString(s.substr(start, i - start));
        int id = 0;
        token.type = AsKeywords::GetInstance()->LookupKeyword(token.text, id) ? id : kIdentifier;
        // A keyword is told by its id alone; its text is cleared.
        if (token.type != kIdentifier)
            token.text = CString();
    } else if (c >= u'0' && c <= u'9') {
        while (i < n && (IsNameChar(s[i]) || s[i] == u'.'))
            ++i;
        token.type = kLiteral;
        token.text = CString(s.substr(start, i - start));
    } else if (c == u'"' || c == u'\'') {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // literal. After a final backslash `i` may pass the end, and the next line brings it back
        // to `n`.
        for (++i; i < n && s[i] != c; ++i)
            if (s[i] == u'\\')
                ++i;
        i = i < n ? i + 1 : n;
        token.type = kLiteral;
        token.text = CString(s.substr(start, i - start));
    } else {
        ++i;
        // Codes above 255 were taken as names, so a single-character type stays below 500 and
        // cannot be mistaken for the named types or a keyword id.
        token.type = c;
    }
    m_position = static_cast<int>(i);
}

bool CActionScriptScan::IsValidIdentifier(const char16_t* text)
{
    CActionScriptScan scan;
    scan.PushStream(text);
    CActionScriptToken token;
    scan.GetToken(token);
    // Comparing with the whole text refuses " a" and "a.b", although both begin with an
    // identifier.
    if (token.type != kIdentifier || token.text != CString(text ? text : u""))
        return false;
    scan.GetToken(token);
    return token.type == kEnd;
}

bool CActionScriptScan::IsNameList(const CString& text, const char16_t* separators)
{
    CActionScriptScan scan;
    scan.PushStream(text);
    CActionScriptToken token;
    scan.GetToken(token);
    if (token.type != kIdentifier)
        return false;
    for (;;) {
        scan.GetToken(token);
        if (token.type == kEnd)
            return true;
        // The range test comes before the cast, so a keyword such as 525 in "a if" is never
        // searched for as a character.
        if (token.type < 1 || token.type > 127 ||
            std::u16string_view(separators).find(static_cast<char16_t>(token.type)) == std::u16string_view::npos)
            return false;
        // A separator needs a name after it: "a.b" passes, "a." and "a.if" do not.
        scan.GetToken(token);
        if (token.type != kIdentifier)
            return false;
    }
}
