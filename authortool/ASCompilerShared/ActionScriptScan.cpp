/*
 * Reads one text token by token for the editors and normalises small pieces of text. PushStream
 * sets the text and zeroes the running position; GetToken moves that position on by the length of
 * each token it reads, so positions hold only for tokens read in order from the start. The static
 * name-list check uses a scanner of its own and leaves the caller's untouched.
 */
#include "ASCompilerShared/ActionScriptScan.h"

#include <string>
#include <string_view>

#include "ASCompilerShared/AsScan.h"
#include "ASCompilerShared/AsStream.h"

// ----- The editors' scanner

CActionScriptScan::CActionScriptScan() : m_scanner(std::make_unique<AsScan>(nullptr)) {}

CActionScriptScan::~CActionScriptScan() = default;

void CActionScriptScan::PushStream(const char16_t* text)
{
    m_scanner->ClearStreamStack();
    m_position = 0;
    m_scanner->PushStream(new AsStrStream(text ? text : u"", u"", 0, 0xFFFFFFFFu));
}

void CActionScriptScan::GetToken(CActionScriptToken& token)
{
    AsScan::Token read;
    m_scanner->GetToken(read);
    token.id = read.type;
    token.text = read.text;
    token.length = AsScan::GetTokenStr(read).GetLength();
    // Taken before this token's length is added, so it is where the token starts: lengths 3 and 1
    // give positions 0 and 3.
    token.position = m_position;
    token.quote = read.type == AsScan::kTokenString ? read.quote : 0;
    m_position += read.length;
}

bool CActionScriptScan::IsValidIdentifier(const char16_t* text)
{
    return AsScan::IsValidIdentifier(text ? text : u"", false);
}

CString CActionScriptScan::UnescapeStringLiteral(const char16_t* text)
{
    return AsScan::UnescapeStringLiteral(text ? text : u"", false);
}

bool CActionScriptScan::IsNameList(const CString& text, const char16_t* separators)
{
    CActionScriptScan scan;
    scan.PushStream(text);
    CActionScriptToken token;
    scan.GetToken(token);
    if (token.id != AsScan::kTokenIdentifier)
        return false;
    const std::u16string_view allowed(separators ? separators : u"");
    for (;;) {
        scan.GetToken(token);
        if (token.id == AsScan::kTokenEndOfFile)
            return true;
        // Ids 1 to 127 stand for the character itself here. After a separator an identifier must
        // follow, so "a.b" passes and "a." fails.
        if (token.id < 1 || token.id > 127 || allowed.find(static_cast<char16_t>(token.id)) == std::u16string_view::npos)
            return false;
        scan.GetToken(token);
        if (token.id != AsScan::kTokenIdentifier)
            return false;
    }
}

// ----- Text functions

CString WideStrToCString(const char16_t* text)
{
    return CString(text ? text : u"");
}

CString FixCRLF(const char16_t* text)
{
    const std::u16string_view in(text ? text : u"");
    std::u16string out;
    out.reserve(in.size() + in.size() / 8);
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        // A lone LF gets its CR at once, a lone CR its LF when the next character is seen: a CR b
        // LF becomes a CR LF b CR LF.
        if (c == u'\n' && (i == 0 || in[i - 1] != u'\r'))
            out += u'\r';
        else if (c != u'\n' && i > 0 && in[i - 1] == u'\r')
            out += u'\n';
        out += c;
    }
    return CString(std::move(out));
}
