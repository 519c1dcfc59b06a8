// What the editors use of the compiler: its scanner over one text (tokens
// for colouring, identifier and dotted-name checks, unescaped literals),
// its message and field texts, and two text functions. It needs nothing of
// the document, so the stored statement lists below the document use it.
#pragma once

#include <memory>

#include "ASCompilerShared/AsMsgs.h"
#include "mivrel/String.h"

class AsScan;

// The text of message ids and field names as the editors ask for them.
class CActionScriptMessage {
public:
    static bool GetErrorMessage(int id, CString& text) { return AsMsgs::GetErrorMessage(id, text); }
    static CString GetErrorMessage(int id) { return AsMsgs::GetErrorMessage(id); }
    static CString GetFieldText(int id) { return AsMsgs::GetFieldText(id); }
};

// One token for the editors.
struct CActionScriptToken {
    // The scanner's token id; -1 when it gave none.
    int id = -1;
    CString text;
    // Length of the token's source form.
    int length = 0;
    int position = 0;
    // The quote of a string literal, else 0.
    char16_t quote = 0;
};

// The compiler's scanner, without a compile context, over one text.
class CActionScriptScan {
public:
    CActionScriptScan();
    ~CActionScriptScan();
    CActionScriptScan(const CActionScriptScan&) = delete;
    CActionScriptScan& operator=(const CActionScriptScan&) = delete;

    // The caller keeps the text alive while it reads tokens.
    void PushStream(const char16_t* text);
    void GetToken(CActionScriptToken& token);
    // One identifier, no reserved word.
    static bool IsValidIdentifier(const char16_t* text);
    CString UnescapeStringLiteral(const char16_t* text);
    // True when the text is an identifier followed by any number of
    // separators and identifiers, then its end; separators are the
    // characters of `separators` (".": a dotted name).
    static bool IsNameList(const CString& text, const char16_t* separators = u".");

private:
    std::unique_ptr<AsScan> m_scanner;
    // Characters read so far: the next token's position.
    int m_position = 0;
};

// A copy of the text (empty for null).
CString WideStrToCString(const char16_t* text);
// Every line end made CR LF; a CR at the very end stays alone.
CString FixCRLF(const char16_t* text);
