// Stand-in for the editor-facing classes of the document-bound compiler,
// holding what the stored statements use to check themselves: the texts of
// numbered messages and field names, and identifier and dotted-name checks.
// The document-bound compiler replaces this header's content; callers keep
// including it.
#pragma once

#include "ASCompiler/shared/AsMsgs.h"
#include "mivrel/String.h"

// The message texts as the editor asks for them.
class CActionScriptMessage
{
public:
    static bool GetErrorMessage(int id, CString& text) { return AsMsgs::GetErrorMessage(id, text); }
    static CString GetErrorMessage(int id) { return AsMsgs::GetErrorMessage(id); }
    static CString GetFieldText(int id) { return AsMsgs::GetFieldText(id); }
};

struct CActionScriptToken
{
    // 500 an identifier, 501 the end of the text, a keyword's id for a
    // reserved word, 502 a number or string literal, otherwise the code of a
    // single character.
    int type = 501;
    CString text;
};

// The editor's scanner over one text: blanks and line breaks between tokens
// are skipped.
class CActionScriptScan
{
public:
    static constexpr int kIdentifier = 500;
    static constexpr int kEnd = 501;
    static constexpr int kLiteral = 502;

    void PushStream(const char16_t* text);
    void GetToken(CActionScriptToken& token);

    // True when the text is one identifier and no reserved word.
    static bool IsValidIdentifier(const char16_t* text);
    // True when the text is an identifier followed by any number of
    // separators and identifiers, then its end; separators are the
    // characters of `separators` (".": a dotted name).
    static bool IsNameList(const CString& text, const char16_t* separators = u".");

private:
    CString m_text;
    int m_position = 0;
};
